// Passive resistance of the soil in front of an embedded cap, as an equivalent lateral
// force and moment at the cap origin, and its central-difference tangent.
//
// CAPPASSIVE at a cap displacement u:
//   1. one group-force evaluation at u (its force is not used): the pile solutions store
//      per pile PILEGRDX (the ground line relative to the head, negative when the ground
//      lies above it) and PILEGRDX1 (the soil resistance at cap level for a deflection
//      equal to the cap-movement word that the previous passive evaluation left);
//   2. GM, PM := the means of PILEGRDX and PILEGRDX1 over the piles (0 without piles);
//   3. when GM < -1e-6 the cap is embedded by E = |GM|: with the cap thickness T the
//      resistance grows linearly from 0 at the ground line to PM at depth E, so the
//      loaded height is L = min(E, T) with PT = (E - T) PM / E at its top when E > T
//      (else 0); H = (PM + PT) L / 2 and, with Xn = PILEX of the last pile,
//      M = ((L/2 - Xn) PT + (PM - PT)/2 (L/3 - Xn)) L; else H = M = 0;
//   4. the cap-movement word := s = sqrt(u(2)^2 + u(3)^2); no force when s <= 1e-14;
//   5. otherwise split by the displacement shares w = |u(2)| / (|u(2)| + |u(3)|) and
//      1 - w, the force opposing the movement: F(2) = H w sY, F(6) = -M w sY,
//      F(3) = H (1 - w) sZ, F(5) = M (1 - w) sZ with sY = -1 for u(2) >= 0 (+1 else),
//      sZ likewise.
// NUMSTIFFCAP: twelve CAPPASSIVE evaluations at u + h e_j, then u - h e_j (j = 1..6), the
// steps of every numerical tangent (pile/diffsteps.hpp); no group factors are mixed here.
// Afterwards the cap-movement word holds the movement of u (the last evaluation moves a
// rotation only). All twelve run whatever the status word says.
//
// Both run on the calling thread, between the parallel pile loops.
#pragma once

#include "analysis/capmember.hpp"
#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// force := the passive force at u in the sign convention of the group force. The second
// form takes the group-force evaluation as a parameter (FVEC in the first).
void CAPPASSIVE(RunContext& ctx, CapVec force, CapVecIn u, int& status);
void CAPPASSIVE(RunContext& ctx, CapVec force, CapVecIn u, int& status, const CapForce& fvec);

// K := the tangent (6 x 6 by columns) of CAPPASSIVE at u; dU, iter, numflag choose the
// steps as for NUMSTIFF. u is not changed.
void NUMSTIFFCAP(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status);
void NUMSTIFFCAP(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status,
                 const CapForce& fvec);

}  // namespace trelk::analysis
