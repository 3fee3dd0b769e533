// The per-pile result rows of PILESCRATCH (channel 13).
//
// A report writes the file from its start, one block of eight rows per pile in ascending
// pile order, and its tables read it back afterwards, counting blocks to know the pile of
// a row. A block (PILEROWREC), columns 1-based:
//
//   R1 pile-head displacements and rotations, global axes   (5X,I6,6X,1P,6(G12.5,2X))
//   R2 pile-head forces and moments, global axes; stress    (5X,I6,6X,1P,3(G12.5,2X),3(G12.5,2X),G12.5)
//   R3 as R1 in pile axes                                   as R1
//   R4 as R2 in pile axes (the same stress)                 as R2
//   D1 smallest value of every node-result quantity         (1X,I8,2X,29(2X,E12.5))
//   D2 distance from the head at which D1's value occurs    (1X,4X,'x(',A2,')',1X,29(3X,F11.4))
//   D3 as D1 with the largest values                        as D1
//   D4 as D2 for the largest values                         as D2
//
// R rows: the pile number in columns 6-11, value k in columns 18+14(k-1) to 29+14(k-1).
// In the spatial model R1 and R3 carry six values and are 101 characters long (every
// value followed by two blanks), R2 and R4 seven values in 113 characters. The planar
// model's rows carry three and four values and end after their last value (57 and 71
// characters). D rows: the pile number in columns 2-9 (D1, D3) or the label "x(..)" in
// columns 6-10 (D2, D4), value q in columns 14+14(q-1) to 25+14(q-1); 417 characters.
// Forces, moments and stresses pass through KIPFROMLB (quantities 9 to 23 of the D rows),
// distances through CNVDIV12; displacements are written as stored.
#pragma once

#include "core/context.hpp"
#include "model/array.hpp"
#include "model/modelarrays.hpp"

namespace trelk::report {

// The node table of one pile: T(s, q), node slot s (node k in slot k + 4) by node-result
// quantity q. A report copies it out of the shared arrays once per pile.
using NodeTable = model::FixedArray2<double, model::kNodeSlots, model::kNodeQuantities>;

// T := the node results of pile p in a per-pile array of the NODERES layout (NODERES,
// NODERESA or NODERESB), every slot and quantity.
void COPYNODES(const model::Array<double, 3>& src, int p, NodeTable& T);

// A pile's head values as its block carries them: per group the displacements (and
// rotations) or the forces (and moments), in global and in pile axes, and the stress.
struct HeadRowValues {
  model::FixedArray<double, 1, 6> gdisp, gforce, ldisp, lforce;
  double stress = 0.0;
};

// v := the head values of pile p from a pair of per-pile arrays of the PHEADVAL layout
// (values 1-6 displacements and rotations, 7-12 forces and moments, 13 the stress): the
// current values PHEADVAL2 and PHEADVAL1, or an envelope pair such as PHEADMAX2 and
// PHEADMAX1. The stress is the global array's.
void HEADCOPY(const model::Array<double, 2>& global, const model::Array<double, 2>& local, int p,
              HeadRowValues& v);

// Rows R1 to R4 of pile `pile` to PILESCRATCH, which the caller has open. nval: the values
// of each group, 6 in the spatial model, 3 in the planar one (taken as 6 when not 3).
void PILEROWS(RunContext& ctx, int pile, int nval, const HeadRowValues& v);

// Rows D1 to D4 of pile `pile` to PILESCRATCH: for each quantity the smallest and largest
// value over nodes 0 to L - 4 (slots 4 to L) and the distance k*h of the node, k the
// node number, at which each occurs. The scan is strict from the head, so of equal values
// the node nearest the head is kept; the force conversion comes after the scan. `model`
// (2 planar, 3 spatial) is not used. L above the node slots is taken as the last slot; L
// below 4 leaves no node, and the rows carry zeros.
void DEPTHTABLE(RunContext& ctx, int pile, int L, int model, double h, const NodeTable& T);

}  // namespace trelk::report
