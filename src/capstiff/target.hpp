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

// THLOADF from the pairs of TARGETHIST and THTARGET: 0 for no pair; the secant through the
// origin for one pair (1.0 when its deflection is at most 1e-4 in magnitude); with two or
// more the newest pair (the last) is first put in its place among the ascending factors
// (after any equal factor; its run's cap displacement, THMOVES, goes with it), then the
// target is interpolated on the segment of adjacent pairs whose deflections hold it,
// whether the deflection rises or falls with the factor (of several, the one holding the
// deflection nearest the target), or, beyond every
// deflection recorded, extrapolated along the segment at the end nearer to it. The rule
// is the same for a response and its mirror (every deflection and the target negated):
// both give the same factor. For a response that rises or falls steadily an interpolated
// factor lies strictly between its segment's factors and an extrapolated one beyond every
// factor recorded, so no run repeats a factor already run unless that run's deflection is
// the target itself. A segment whose two deflections are equal has no slope: the one-pair
// rule is then applied to the newest pair, so the factor stays finite. A count above the
// capacity of the record is taken as the capacity.
void TARGETINTP(RunContext& ctx);

// The line "name, TARGET = t unit , COMPUTED = a unit" on channel ch, or nothing when the
// case is based on the total applied load (parameter np+1 equal to 0). model 2 is planar.
void TARGETOUT(RunContext& ctx, int ch, int np, int model, double achieved, double target, const PointRow& row);

}  // namespace trelk::capstiff
