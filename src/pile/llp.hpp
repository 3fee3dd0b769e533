// The laterally loaded pile of the spatial model: a finite-difference beam-column on
// nonlinear soil springs in two bending planes with axial force.
//
// LLP takes one pile, the prescribed head deflection and head slope of each bending plane
// (plane 1: local x-y, deflection along y, bending about z; plane 2: local x-z), the
// axial force N and the torque T at the head, and returns the head shear and head moment
// of each plane. The planes share the axial force and the soil moduli; each has its own
// rigidity, head condition ("PIN" 1, "FIX" 2, "RES" any other code, with the rotational
// head spring), distributed load and soil movement.
//
// Each iteration solves both planes by a forward recursion y(i) = A + B y(i+1) + C y(i+2)
// from the head, a 2 by 2 system for the two points below the tip (zero moment and zero
// shear with the axial-force term at the tip) and back substitution; then the soil
// moduli are taken again from the p-y curves at the resultant deflection of every node
// (user curves when the lateral-curve option asks for them). The iteration has closed
// when no deflection of nodes 0..n of either plane changed by PILETOL or more; the first
// iteration never closes. With the nonlinear-EI switch (control value 9) the rigidities
// are secant values of the sections' moment-curvature data, updated before the solution
// (EIPREVIT 1) or after it.
//
// What is stored depends on the write mode of the call settings (WRITEMODE,
// call.storemode, model/pilecall.hpp): 0 nothing;
// 2 the equivalent stiffnesses EQKTOPC and EQKALONG; 1 the pile-head records (PHEADUPD)
// and the 29 node quantities: formed as node columns of the scratch, gathered into the
// node record by SAVELLPVEC and stored by SAVELLPNODE.
//
// A solution that does not close within PITERMAX iterations raises the no-closure
// warning (to RESULTSFILE for an ordinary analysis without a level list, always to
// RUNTIMEFILE) and the solver status 1 into the pile's events, and returns the head
// values 0. In the result pass (write mode 1) such a pile still stores the results of its
// last iteration, so that no result of an earlier case stands for the current one.
//
// A non-zero status of the p-y curves ends the call with that status (also raised into
// the events).
//
// Everything a call works on is in the caller's LlpScratch (one per thread, made once
// per parallel loop): no allocation per call or per iteration. The only writes outside
// the scratch go to the pile's own rows of the model arrays.
#pragma once

#include <array>
#include <span>

#include "model/modelarrays.hpp"
#include "model/pilecall.hpp"
#include "pile/noderes.hpp"
#include "pile/pileevents.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

// A node array of the lateral solution by NODE SLOT: element s is slot s (node k in
// slot k + 4; element 0 unused). Element s + 3 of the p-y spans is node number s.
using LlpSlots = NodeColumn;

struct LlpScratch {
  LlpSlots y1, y2, y1old, y2old;  // deflections
  LlpSlots R1, R2, hinge1, hinge2;  // rigidities and plastic-hinge flags
  LlpSlots Q, Es;                 // axial force, secant soil modulus
  LlpSlots q1, q2, s1, s2, w1, w2;  // distributed load, soil movement, load term
  LlpSlots A, B, C;               // recursion coefficients (one plane at a time)
  LlpSlots defl, fsmov, preac;    // p-y service arrays
  LlpSlots th1, th2, M1, M2, V1, V2, p1, p2, stress, rm, rv;  // results
  LlpSlots ax, axf, gx, gy;       // node columns: axial movement and force, global X, Y
  LlpSlots gz, yr, gr, mz, my, mr, vr, r1, r2, rr;  // spatial node columns: global Z, the resultant
                                  // deflections (pile axes, global), the moments as recorded and their
                                  // resultant, the shear resultant, the soil reactions and their resultant
  LlpSlots zero{};                // no soil movement: what the p-y curves are handed in moving
                                  // soil, where they read the relative deflection (never written)
  NodeRecord rec;                 // the 29 node quantities of the result pass
  int iterations = 0;             // iterations of the last call
};

void LLP(RunContext& ctx, int pile, double y01, double theta1, double y02, double theta2, double N, double T,
         double& V1, double& V2, double& M1, double& M2, int& status, std::span<const double, 6> ldisp,
         std::span<const double, 36> rot, const NodeSlots& axmove, const NodeSlots& axforce, PileEvents& ev,
         LlpScratch& w, const model::PileCall& call);

}  // namespace trelk::pile
