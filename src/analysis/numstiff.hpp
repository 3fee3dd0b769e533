// The central-difference tangent of the whole group force of the spatial model.
//
// NUMSTIFF differences the group force (FVEC) about the cap displacement u, with the
// group reduction factors brought up to date (PMULTDIR) at every perturbed displacement,
// so that the tangent holds the change of the factors with the direction of movement.
// Twelve evaluations at u + h e_j (j = 1..6), then u - h e_j (j = 1..6), none at u itself;
// column j = (F(u + h e_j) - F(u - h e_j)) / h x 0.5. The steps h are those of every
// numerical tangent (pile/diffsteps.hpp): t for the translations, r for the rotations.
// All twelve evaluations run whatever the status word says; the caller discards the
// tangent of a failed iteration. Since the last evaluation moves a rotation only, the
// factors left in force are those of the lateral movement of u.
//
// Runs on the calling thread; its parallelism is that of the group-force evaluations.
#pragma once

#include "analysis/capmember.hpp"
#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// K := the tangent (6 x 6 by columns) at u; dU: the last cap increment (only the lengths
// of its translation and rotation parts are read); load: handed to PMULTDIR; iter: the
// cap iteration within the load step (for the difference steps); numflag: 1 selects the
// coarse steps.
// u is not changed. The second form takes the group-force evaluation as a parameter
// (FVEC in the first).
void NUMSTIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
              int& status);
void NUMSTIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
              int& status, const CapForce& fvec);

}  // namespace trelk::analysis
