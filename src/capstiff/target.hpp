// Target-deflection control of a stiffness estimation at points: the load factor of the
// next analysis run from the recorded (deflection, load factor) pairs of TARGETHIST, and
// the report line of the target and the achieved deflection.
#pragma once

#include "model/input_records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// The point row of a case: np point levels, then the twelve parameters of the control at
// np+1 .. np+12 (basis, controlled degree of freedom, six targets per unit level,
// tolerance in percent, runs per point, axial-force switch, controlled-component switch).
using PointRow = model::FixedArray<double, 1, model::InputLimits::kLevels>;

// Value at position i of the point row; 0 for a position the row does not hold.
double point_param(const PointRow& row, int i);

// THLOADF from the pairs of TARGETHIST and THTARGET, by the rule of
// analysis::target_factor (analysis/targetfactor.hpp): 0 for no pair; the secant through
// the origin for one pair (1.0 when its deflection is at most 1e-4 in magnitude); with two
// or more the newest pair is put in its place among the ascending factors (its run's cap
// displacement, THMOVES, goes with it), then the target is interpolated on the segment of
// adjacent pairs whose deflections hold it, whether the deflection rises or falls with the
// factor, or, beyond every deflection recorded, extrapolated along the segment at the end
// nearer to it, asking no load more than twice the largest carried in that sense. The rule
// is the same for a response and its mirror (every deflection and the target negated):
// both give the same factor. A bracket closed in on from one side weighs the end on the
// other side less, and an interval holding the target that a run inside it has not halved
// is halved by the next. No factor is run twice: a factor that a recorded pair holds (one
// whose run reached the target itself apart) is replaced by the middle of the segment
// where the segment holds the target strictly between its deflections, or where no two
// pairs hold the target by a factor searched for among and beyond the factors run; where
// neither gives one, or no load that the group carries gives the target, the point has no
// factor worth a run, and false is returned. True otherwise.
bool TARGETINTP(RunContext& ctx);

// The line "name, TARGET = t unit , COMPUTED = a unit" on channel ch, or nothing when the
// case is based on the total applied load (parameter np+1 equal to 0). model 2 is planar.
void TARGETOUT(RunContext& ctx, int ch, int np, int model, double achieved, double target, const PointRow& row);

}  // namespace trelk::capstiff
