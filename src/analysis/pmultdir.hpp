// Group reduction factors by the direction of the cap's lateral movement.
//
// Every pile holds two pairs of group factors (p- and y-multiplier): pair 0 (PFACTP0,
// PFACTY0) for movement along Y and pair 2 (PFACTP2, PFACTY2) for movement along Z.
// PMULTDIR sets the pair in force, pair 1 (PFACTP1, PFACTY1), which the lateral soil
// models read, to the mix of the two weighted by a direction (cY, cZ) of unit length:
//   PFACTP1 = sqrt((PFACTP0 cY)^2 + (PFACTP2 cZ)^2), PFACTY1 likewise.
// By the group-factor option (numconst.grpopt):
//   1  recompute both directions (GRPPMULT1, GRPPMULT2) for the senses of u(2), u(3),
//      pair 0 := pair 1; weights from the movement;
//   2  pairs as they stand; weights from the movement;
//   3  recompute for the senses of the predefined movement (grpfac1, grpfac2), pair 0 :=
//      pair 1; weights from the predefined movement;
//   4  pairs as they stand; weights from the predefined movement;
//   other positive values: as 2.
// Movement weights: (|u(2)|, |u(3)|), else (|load(2)|, |load(3)|), else (1, 0); predefined
// weights: (|grpfac1|, |grpfac2|), else (1, 1). Zero tests are exact; a zero (also -0.0)
// displacement counts as positive. A pure torsion load after iteration 20 mixes at 45
// degrees (options 1 and 2; option 1 recomputes for the positive senses first).
//
// Option 1 decides the senses by the rules of grptreat.hpp (decide_sense). In a repeated
// analysis (grpsense.analysis.fixed, drivers/grpsenses.hpp) it takes the treatment fixed for
// it in place of the senses of the movement: per direction a sense, or no leading row (every
// pile the mean of its factors for the two senses); the weights are then those of
// fixed_treatment_weights: a translation at or below the floor weighs nothing, and where
// neither does the two directions weigh alike, so that round-off decides no mix. The
// directions that weigh are decided at the iteration's own update and kept for the
// evaluations of its group tangent (grpsense.hold).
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

// u: cap displacement; load: the applied load of the current level (only FY and FZ are
// read); iter: the cap iteration number within the load step; toronly: 1 when the load is
// a pure torsion moment. Does nothing when the group-factor option is 0 or less (the
// factors of a run without group factors are never mixed).
void PMULTDIR(RunContext& ctx, CapVecIn u, CapVecIn load, int iter, int toronly);

}  // namespace trelk::analysis
