// The cap iteration's additions to the group force and tangent of the spatial model:
// the cap term of an embedded cap and the group's numerical tangent.
//
// Cap term (an embedded cap, control value 3 > 0), by the passive mode of CAPPASSIN:
//   0  the passive force of the soil in front of the cap (CAPPASSIVE) and its tangent
//      (NUMSTIFFCAP);
//   1  the embedded-cap member's force (CAPMEMBER) and its tangent (CAPJACOB);
//   any other value: nothing.
// When added, F += Fc and K += Kc, and the position of the passive force is taken from
// the components that carry it (passive_position below); without any horizontal force it is
// the head X of the last pile.
//
// Group tangent: with group factors (option > 0), in iterations 11 to 20 of a load step,
// and later unless the load is a pure torsion moment, the tangent also takes NUMSTIFF.
// It is added to the piles' stiffness and the cap term, not put in their place: the sum
// counts the piles' stiffness twice and so shortens the Newton steps of those iterations,
// in which the direction-dependent factors make the group force non-smooth; the residual
// is exact, so the solution is that of the group force.
#pragma once

#include "analysis/capmember.hpp"
#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// Adds the cap term at u to F and K; Fc := the term (0 when none), pos := its position
// (unchanged when none). u is restored bit for bit. Returns true when a term was added.
// dU, iter, numflag: the last increment, the iteration and the difference-step flag of the
// tangent. The second form takes the group-force evaluation as a parameter (FVEC).
bool add_cap_term(RunContext& ctx, CapVec F, CapMat K, CapVec u, CapVecIn dU, int iter, int numflag, CapVec Fc,
                  double& pos, int& status);
bool add_cap_term(RunContext& ctx, CapVec F, CapMat K, CapVec u, CapVecIn dU, int iter, int numflag, CapVec Fc,
                  double& pos, int& status, const CapForce& fvec);

// Fc := the cap term's force at u alone (0 when none), without its tangent or position.
// Returns true when there is a term.
bool cap_term_force(RunContext& ctx, CapVec Fc, CapVecIn u, int& status, const CapForce& fvec);

// The position (X) of a horizontal cap force Fc: with a force along Y only Fc(6) / Fc(2),
// along Z only -Fc(5) / Fc(3), along both the height of their resultant,
// (Fc(6) Fc(2) - Fc(5) Fc(3)) / (Fc(2)^2 + Fc(3)^2), so that a direction that carries
// nothing but round-off does not decide it; none when both are 0.
double passive_position(CapVecIn Fc, double none);

// True when the tangent of iteration iter takes the group's numerical tangent: with group
// factors in force, from iteration 11 of a load step on (up to 20 under a pure torsion
// load, toronly 1).
bool group_tangent_due(const RunContext& ctx, int iter, int toronly);

// K += NUMSTIFF at u when group_tangent_due(). Returns true when added.
bool add_group_tangent(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
                       int toronly, int& status);
bool add_group_tangent(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
                       int toronly, int& status, const CapForce& fvec);

}  // namespace trelk::analysis
