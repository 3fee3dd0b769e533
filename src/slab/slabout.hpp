// Results of the slab solution after every converged increment (the displacement and
// reaction tables, the stress resultants at the Gauss points with their extremes and the
// nodal averages of the step data) and the final pass over the pile points.
#pragma once

#include <array>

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
// times level, the fraction of it that the solution reached.
void SLABPILES(RunContext& ctx, Slabsolution& s, const model::Array<double, 1>& ASDIS, const SlabPileResponse* piles,
               int iter, double level = 1.0, const std::array<double, 6>* load = nullptr);

}  // namespace trelk::slab
