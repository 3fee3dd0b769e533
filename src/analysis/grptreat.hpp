// The rule of the group factors that follow the cap's lateral movement, as a pure function
// of the state: how far each lateral direction's factors lean towards one sense (option 1,
// the factors recomputed for the movement), and how much each direction weighs in the mix
// of the two (every option that weighs by the movement: 1, 2 and the values above 4).
// PMULTDIR (pmultdir.cpp) applies it at every update of the factors, in the cap iteration,
// in the evaluations of the group tangent and at the displacement the analysis reports.
//
// The pile heads move with the cap: along Y by the translation plus the rotation times the
// head's position (uY + rZ x - rX z), along Z likewise (uZ + rX y - rY x). Along a
// direction, P is the largest movement of a head the positive way and N the largest the
// negative way (each 0 when no head moves that way). Where every head moves one way the
// leading and trailing rows are those of that sense; where a twist moves the heads both
// ways no row leads, and each pile takes the mean of its factors for the two senses. In
// between the factors follow the state continuously: the lean (P - N) / (P + N) is +1 or -1
// where all heads move one way, 0 where they move as far both ways, and a pile's factor
// along the direction is (1 + lean) / 2 of its positive sense's plus (1 - lean) / 2 of its
// negative sense's. Under a twist with a translation t along the direction, no larger than
// the twist's largest movement of a head against it, w, the lean is t / w: the mean with no
// translation, the factor of the translation's sense once it reaches w.
//
// The mix weighs each direction by the largest movement of a head along it, max(P, N):
// without a twist the size of the cap's translation along it, under a pure twist the
// twist's movement of the farthest head, alike along Y and Z for a square group.
//
// Round-off weighs nothing: the translations and rotations are measured against the size
// of the state, S = |translation| + |rotation| x (the largest distance of a head from the
// origin), and a component moves no head below the cap tolerance times S (a rotation: times
// S over that distance); beyond twice that it counts whole, and in between it grows from 0
// to its whole size, so that nothing jumps.
#pragma once

#include <array>
#include <span>

#include "kernels/capvec.hpp"

namespace trelk::analysis {

// A pile head's position (the head coordinates X, Y, Z).
struct HeadPos {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A value measured against a floor f >= 0: 0 up to f, then sign(v) 2 (|v| - f) up to 2 f,
// v itself beyond: continuous in v and f.
double beyond_floor(double v, double f);

// What the rule gives for the two lateral directions (index 0 along Y, 1 along Z).
struct GroupLean {
  // From -1 to +1: the share of the positive sense's factors is (1 + lean) / 2, that of
  // the negative sense's (1 - lean) / 2; 0 is the mean of the two.
  std::array<double, 2> lean{1.0, 1.0};
  // The weights (cY, cZ) of the mix of the two directions, not normalised.
  std::array<double, 2> weight{1.0, 0.0};
};

// The lean and weights at the cap displacement u for the pile heads `heads`, the cap
// tolerance captol (relative) and the applied load `load` (its FY and FZ are read). Without
// piles the cap's translation stands for the one head. A direction along which no head
// moves leans to the sense of the load along it (positive without one); where no head moves
// along either direction the weights are (|FY|, |FZ|), and (1, 0) without a lateral load.
GroupLean group_lean(CapVecIn u, std::span<const HeadPos> heads, double captol, CapVecIn load);

}  // namespace trelk::analysis
