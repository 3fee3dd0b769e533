// Results of the slab solution after every converged increment (the displacement and
// reaction tables, the stress resultants at the Gauss points with their extremes and the
// nodal averages of the step data) and the final pass over the pile points.
#pragma once

#include <array>
#include <span>

#include "model/array.hpp"
#include "slab/pilesprings.hpp"
#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// SLABNODES: the step line, then the displacements ASDIS and the reactions NODEREACT of
// every node by node number, on SLABLIST. Always true (it reads nothing).
bool SLABNODES(RunContext& ctx, const Slabsolution& s, int step, double tcur, const model::Array<double, 1>& ASDIS,
               const model::Array<double, 1>& NODEREACT);

// SLABSTRESS: reads the NELEM stress-recovery records of fort3 from its start; writes
// the eight stress resultants of every Gauss point and their maxima and minima to
// SLABLIST, and the block of the step (header at step 1) to SLABSTEPS with the nodal
// averages weighted by the inverse squared distance (a node on a Gauss point takes that
// point's values). False on a missing or short record of fort3.
bool SLABSTRESS(RunContext& ctx, Slabsolution& s, int step, const model::Array<double, 1>& ASDIS,
                model::Array<double, 2>& NODESTR, model::Array<double, 1>& NODEWT);

// The head of pile point p at the total displacement U, in the slab's axes, as the
// iterations take it (slab/pilepoint.hpp: the turn about the normal is the membrane's
// in-plane rotation at the point, the mean over the elements that hold it), and the
// point's slab coordinates x, y. False (all zero) when the point lies in no element.
bool pile_head_at(Slabsolution& s, const model::Array<double, 1>& U, int p, std::array<double, 6>& us, double& x,
                  double& y);

// Adds force and moment f (pile-group axes), acting at Y = y, Z = z in the plane X = 0,
// to sum, the resultant at the cap origin.
void add_at_origin(std::array<double, 6>& sum, std::span<const double, 6> f, double y, double z);

// What the final pass put in the listing's pile-head tables: whether it tabled any head,
// the row SUM, and the largest size of a head's translation and of its rotation (each the
// length of its three components, pile-group axes) over the heads tabled.
struct PileHeadRows {
  bool any = false;
  std::array<double, 6> sum{};
  double translation = 0.0, rotation = 0.0;
};

// SLABPILES: the final pass over the pile points at the total displacement ASDIS: the
// trace of the slab and pile-group displacements of every located point and one
// pile-head force evaluation per pile (its status is not used). Nothing when PILESW or
// NCTSTI is not positive. iter is the iteration count of the last attempt.
//
// The pass ends the listing SLABLIST with the pile heads in the pile group's axes: one
// table of the head displacements and one of the forces on the heads (the opposite of
// what each pile exerts on the slab), every located pile in order; under the forces their
// sum at the cap origin (the moments of the forces taken with the heads at X = 0, where the
// slab lies), and, when load is given (the case's resultant at the origin), that load
// times level, the fraction of it that the solution reached. rows (when given) receives
// what the tables hold.
void SLABPILES(RunContext& ctx, Slabsolution& s, const model::Array<double, 1>& ASDIS, const SlabPileResponse* piles,
               int iter, double level = 1.0, const std::array<double, 6>* load = nullptr,
               PileHeadRows* rows = nullptr);

}  // namespace trelk::slab
