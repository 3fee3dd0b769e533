// Integration along a side of a slab element, shared by the edge springs and the edge
// loads.
#pragma once

#include "slab/records.hpp"

namespace trelk::slab {

// One point of side sigma (1 to 4) of element e at side parameter xi, the side running
// from its first corner (element position sigma) to its second (sigma + 1, or 1 for
// side 4) through its mid-side node (sigma + 4, present when NNODE > 4).
struct EdgePoint {
  int pos[3] = {0, 0, 0};       // element positions: first corner, second corner, mid-side
  double n[3] = {0.0, 0.0, 0.0};  // 1-D shape values of these three positions
  int count = 2;                  // 3 with a mid-side node
  double len = 0.0;               // length factor |d(x, y)/dxi| of the side at the point
};

// Fills p from the side-1 shape functions (SHAPEFN at (xi, -1)) and the coordinates of
// the side's own nodes (NODEXY of the nodes of element e). False for a side outside 1..4.
bool EDGEPOINT(Slabsolution& s, int e, int sigma, double xi, EdgePoint& p);

}  // namespace trelk::slab
