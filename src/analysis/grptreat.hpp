// The rules of group-factor option 1 about the senses of the cap's lateral movement, as
// pure functions of the values they are given: the sense of a movement and the floor below
// which a movement has none, the senses the iteration decides, how the pile heads move
// along a direction at a cap displacement, the treatment of a direction that such a state
// calls for, whether a treatment agrees with it, the treatment of the next analysis, and
// the weights of the mix under a fixed treatment. PMULTDIR (pmultdir.cpp) and the check of
// an analysis' end state (drivers/grpsenses.cpp) both use them, so each rule is written
// once.
//
// A treatment of the two lateral directions (index 0 along Y, 1 along Z) gives each a
// sense, +1 or -1 (the factors of the leading and trailing rows of that sense), or 0: no
// leading row (every pile takes the mean of its factors for the two senses).
#pragma once

#include <array>
#include <optional>
#include <span>

#include "kernels/capvec.hpp"

namespace trelk::analysis {

using Treatment = std::array<double, 2>;

// The sense of a movement: -1 when it is negative, +1 otherwise (zero and -0.0 count as
// positive).
double movement_sense(double v);

// A lateral movement at or below this size has no sense: the cap tolerance (relative)
// times the size of the cap's translation u(1..3).
double movement_floor(double captol, CapVecIn u);

// The sense of one direction as the iterations of a load step decide it, and the number of
// its reversals in the step so far.
struct StepSense {
  double sense = 1.0;
  int changes = 0;
};

// The sense at iteration iter from the one before (prev): at a step's first iteration the
// sense of the movement m where it is beyond the floor, else that of the load component l
// along the direction, else positive, with no reversal yet; later the sense of a movement
// beyond the floor that reverses it, at most once in the step (under a torsion moment the
// movement that one sense's factors give may point the other way, and the leading and
// trailing rows would swap in every iteration); otherwise the sense stands.
StepSense decide_sense(StepSense prev, double m, double l, int iter, double floor);

// A pile head's position (the head coordinates X, Y, Z).
struct HeadPos {
  double x = 0.0, y = 0.0, z = 0.0;
};

// How the pile heads move along a direction at a cap displacement.
enum class HeadsMove {
  Still,     // no head moves beyond the floor
  Positive,  // every head that moves beyond the floor moves the positive way
  Negative,  // ... the negative way
  BothWays,  // heads move beyond the floor both ways (the twist outweighs the translation)
};

// The movement of the heads along direction d (0: Y, 1: Z) at the cap displacement u: the
// translation plus the rotation times the head's position; beyond the floor it has a sense.
// With no piles the cap's translation stands for the one head.
HeadsMove heads_move(CapVecIn u, int d, std::span<const HeadPos> heads, double floor);

// The end state of an analysis along both directions.
using EndState = std::array<HeadsMove, 2>;

// A treatment agrees with an end state when, along each direction, the heads that move all
// move with its sense, or move both ways where it has no leading row; heads that stand
// agree with any treatment.
bool treatment_agrees(const Treatment& in_force, const EndState& ends);

// The treatment an end state calls for: the sense of heads that all move one way, no
// leading row where they move both ways or stand.
Treatment called_treatment(const EndState& ends);

// The treatment of the next analysis after one whose treatment in_force disagrees with its
// end state ends, the fixed treatments already analysed being `tried`: the treatment the
// end state calls for; when that was tried, the one without a leading row along each
// direction that disagrees (and as called along the others); when that was tried as well,
// none (no state agrees with its treatment).
std::optional<Treatment> next_treatment(const Treatment& in_force, const EndState& ends,
                                        std::span<const Treatment> tried);

// The directions whose translation counts in the mix under a fixed treatment at the cap
// displacement u: those whose translation is beyond the floor. One at or below it (round-off
// under a twist, of any sign and ratio) weighs nothing.
std::array<bool, 2> weighing_directions(CapVecIn u, double floor);

// The weights (cY, cZ) of the mix under a fixed treatment: a direction that weighs takes
// the size of the translation along it, the other nothing; where neither weighs, the two
// weigh alike (45 degrees, as a pure torsion late in the iteration). Not normalised.
std::array<double, 2> fixed_treatment_weights(CapVecIn u, const std::array<bool, 2>& weighs);

}  // namespace trelk::analysis
