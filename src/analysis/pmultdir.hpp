// Group reduction factors by the direction of the cap's lateral movement.
//
// Every pile holds two pairs of group factors (p- and y-multiplier): pair 0 (PFACTP0,
// PFACTY0) for movement along Y and pair 2 (PFACTP2, PFACTY2) for movement along Z.
// PMULTDIR sets the pair in force, pair 1 (PFACTP1, PFACTY1), which the lateral soil
// models read, to the mix of the two weighted by a direction (cY, cZ) of unit length:
//   PFACTP1 = sqrt((PFACTP0 cY)^2 + (PFACTP2 cZ)^2), PFACTY1 likewise.
// By the group-factor option (numconst.grpopt):
//   1  recompute both directions (GRPPMULT1, GRPPMULT2) for the pile heads' movement,
//      pair 0 := pair 1; weights from that movement (below);
//   2  pairs as they stand; weights from the pile heads' movement;
//   3  recompute for the senses of the predefined movement (grpfac1, grpfac2), pair 0 :=
//      pair 1; weights from the predefined movement;
//   4  pairs as they stand; weights from the predefined movement;
//   other positive values: as 2.
// Predefined weights: (|grpfac1|, |grpfac2|), else (1, 1); zero tests are exact; a zero
// (also -0.0) predefined component counts as positive.
//
// The movement weights (every option but 3 and 4) are those of the rule of grptreat.hpp:
// along each direction the largest movement of a pile head either way, max(P, N), a
// translation or rotation at round-off level against the size of the state moving no head;
// where no head moves, (|load(2)|, |load(3)|), else (1, 0). Where the cap does not rotate
// every head moves as the cap translates, and the weights are (|u(2)|, |u(3)|) (a component
// below the round-off floor counting as none); under a twist they are the twist's movement
// of the farthest heads along Y and along Z, whatever round-off the translations carry and
// whatever the iteration, so that a group that a quarter turn about X maps onto itself
// mixes both directions alike.
//
// Option 1 follows the pile heads' movement at u by the same rule, a function of the state
// alone: each direction's factors blended from its two senses by the lean of the heads'
// movement along it (the mean where a twist moves them as far both ways, the factors of one
// sense where all move that way). Every call at the same u gives the same factors, so the
// evaluations of the group tangent (NUMSTIFF) see how they change with the movement, and
// the factors that the cap analysis reports are those of the displacement it reports (its
// endings bring them up to date there).
//
// The cap iteration calls it at the start of every iteration, and the group tangent
// NUMSTIFF before each of its group-force evaluations. It runs on the calling thread,
// between the parallel pile loops, never inside one.
#pragma once

#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// u: cap displacement; load: the applied load of the current level (only the direction of
// its FY and FZ is read). The factors are a function of these alone, never of the
// iteration count. Does nothing when the group-factor option is 0 or less (the factors of
// a run without group factors are never mixed).
void PMULTDIR(RunContext& ctx, CapVecIn u, CapVecIn load);

}  // namespace trelk::analysis

namespace trelk::analysis {

// The planar twin of PMULTDIR for group-factor option 1: the factors in force (pair 1,
// which the planar rows read) recomputed along Y for the movement of the rows' heads at
// the planar cap displacement U (vertical, horizontal, rotation), by the rule of option 1
// of the spatial model (grptreat.hpp) with the rotation about Z: a head at X moves along Y
// by U(2) + U(3) X. Each row takes (1 + lean) / 2 of its factor for the positive sense and
// the rest of its factor for the negative one, so that a row and the piles of its spatial
// twin carry the same factors; without movement the sense of load(2), the horizontal load.
// Rows standing for no pile move nothing. The planar cap analysis calls it before every
// group-force evaluation of its iteration and once more at the displacement it reports.
// Does nothing for every other option (their factors stay as the input echo left them).
void PMULTDIR2D(RunContext& ctx, std::span<const double, 3> U, std::span<const double, 3> load);

}  // namespace trelk::analysis
