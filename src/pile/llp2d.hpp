// The laterally loaded pile of the planar model: a finite-difference beam-column on
// nonlinear soil springs in the single bending plane, with axial force.
//
// LLP2D takes one pile row, the prescribed lateral head displacement y0, the head
// rotation r (the cap's rotation) and the factored axial head force N, and returns the
// lateral head force and the head moment. It shares the plane solution (forward
// recursion, tip system, back substitution), the head condition, the per-thread buffers
// (LlpScratch) and the no-closure warning with the spatial LLP; it differs in:
//   - the initial moduli: user p-y curves start from Es(node k) = k h; otherwise the p-y
//     curves at the straight profile (1 - k/n) y0 (k/n in single precision);
//   - the head conditions: "FIX" turns the pile head by the cap rotation, "RES" makes the
//     head moment equal to k (pile slope - r);
//   - the secant rigidities updated after the solution take effect with the next soil
//     update (a second rigidity array);
//   - the p-y curves read the signed deflection, turned where the soil moves the negative
//     way, so that they see the deflection relative to the soil in either direction;
//   - stresses and capacity ratios from the single-plane section values.
//
// Outputs are written only when the iteration closes. Storage by the write mode of the
// call settings (WRITEMODE, call.storemode): 0 nothing; 2 EQKTOPC and EQKALONG (an axial head displacement of at most
// 1e-14 takes the initial slope of the load-displacement curve); 1 the pile-head
// records (PHEADUPD2D) and the node record (SAVELLPVEC2D, SAVELLPNODE). A solution that
// does not close within PITERMAX iterations raises the no-closure warning and solver
// status 1; in the result pass it still stores the results of its last iteration, so no
// earlier case's values stand for the current one.
//
// Everything a call works on is in the caller's LlpScratch; the only writes outside it
// go to the pile's own rows of the model arrays.
#pragma once

#include <span>

#include "model/pilecall.hpp"
#include "pile/llp.hpp"
#include "pile/noderes.hpp"
#include "pile/pileevents.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

// d: the head displacement in pile axes (axial u, lateral, rotation), of which only u is
// read. T: the rotation from pile axes to global axes, 3 x 3 by columns.
void LLP2D(RunContext& ctx, int pile, double y0, double r, double N, double& V, double& M, int& status,
           std::span<const double, 3> d, std::span<const double, 9> T, const NodeSlots& axmove,
           const NodeSlots& axforce, PileEvents& ev, LlpScratch& w, const model::PileCall& call);

// The planar pile-head values of one result pass, each set (X displacement, Y
// displacement, slope, X force, Y force, moment in global axes; axial displacement,
// lateral displacement, slope, axial force, lateral force, moment in pile axes) with the
// head stress as value 7: PHEADVAL2 and PHEADVAL1 with their envelopes (copied while
// ENVCOUNT is 1, widened after). Values 8 to 13 are not touched.
void PHEADUPD2D(RunContext& ctx, int pile, std::span<const double, 6> global, std::span<const double, 6> local,
                double stress);

// The planar node record: cleared in every slot, then the 207 slots of each source copied
// into its column (1 axial movement, 2 deflection, 5 global X, 6 global Y, 9 moment, 12
// shear, 15 soil reaction, 18 axial force, 19 total stress, 20 rigidity, 22 distributed
// load, 24 moment ratio, 25 shear ratio, 26 slope, 28 hinge flag); the others stay 0.
struct PlanarNodeColumns {
  const LlpSlots *axmove, *defl, *gx, *gy, *moment, *shear, *reaction, *axforce, *stress, *rigidity, *load, *mratio,
      *vratio, *slope, *hinge;
};
void SAVELLPVEC2D(NodeRecord& rec, const PlanarNodeColumns& c);

}  // namespace trelk::pile
