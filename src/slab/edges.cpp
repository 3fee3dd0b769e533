/*
 * Evaluates a point on side sigma by applying the side-1 shape functions at (xi, -1) to side
 * sigma's own nodes, taken in the same corner, corner, mid-side order.
 */
#include "slab/edges.hpp"

#include <cmath>
#include <cstdlib>

#include "slab/elemlib.hpp"

namespace trelk::slab {

bool EDGEPOINT(Slabsolution& s, int e, int sigma, double xi, EdgePoint& p) {
  if (sigma < 1 || sigma > 4) return false;
  const bool quad = s.ctl.NNODE > 4;
  SHAPEFN(s.shape, xi, -1.0, quad ? 8 : 4);
  p.count = quad ? 3 : 2;
  p.pos[0] = sigma;
  // Side 4 runs back to corner 1.
  p.pos[1] = sigma == 4 ? 1 : sigma + 1;
  p.pos[2] = sigma + 4;
  const int side1[3] = {1, 2, 5};
  double dx = 0.0, dy = 0.0;
  for (int i = 0; i < p.count; ++i) {
    p.n[i] = s.shape.SHAPEVAL(side1[i]);
    // The sign of the stored node number is dropped.
    const int node = std::abs(s.a.ELEMNODES(p.pos[i], e));
    const double dn = s.shape.SHAPEDER(1, side1[i]);
    dx += dn * s.a.NODEXY(1, node);
    dy += dn * s.a.NODEXY(2, node);
  }
  if (!quad) p.n[2] = 0.0;
  p.len = std::sqrt(dx * dx + dy * dy);
  return true;
}

}  // namespace trelk::slab
