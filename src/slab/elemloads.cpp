/*
 * Adds every load kind of the input to the per-element right-hand sides, each scaled by a linear
 * ramp between TINI and TEND. Also scatters element vectors into a nodal vector. Row 6(k - 1) + d
 * always stands for element node k and degree d.
 */
#include "slab/elemloads.hpp"

#include <cmath>
#include <cstdlib>

#include "core/context.hpp"
#include "io/format.hpp"
#include "slab/edges.hpp"
#include "slab/elemlib.hpp"

namespace trelk::slab {

namespace {
constexpr double kTiny = 1.0000000031710769e-30;  // single-precision 1e-30, widened
}

double LOADFACTOR(const Slabctl& c) {
  const double span = c.TEND - c.TINI;
  if (span == 0.0) return 1.0;
  // Not clamped: TINI = 0, TEND = 10 and TCUR = 2.5 give 0.25, while TCUR = 12 gives 1.2.
  return (c.TCUR - c.TINI) / span;
}

bool ELEMLOADS(RunContext& ctx, Slabsolution& s, model::Array<double, 2>& ELEMRHS) {
  static const io::Format fdrow("(' ',3X,'DISTRIBUTED LOAD ',I5,': ELEMENT OUT OF RANGE')");
  static const io::Format ferow("(' ',3X,'EDGE LOAD ',I5,': ELEMENT, SIDE OR DEGREE OF FREEDOM OUT OF RANGE')");
  const Slabctl& c = s.ctl;
  Slabarrays& a = s.a;
  Slabshape& sh = s.shape;
  const int nelem = c.NELEM, nnode = c.NNODE, ngaus = c.NGAUS;
  const double f = LOADFACTOR(c);

  // Nodal loads: once, at the first element position of the node.
  for (int r = 1; r <= c.NNLOD; ++r) {
    const int n = a.NLODNODE(r);
    int fe = 0, fk = 0;
    // Stops at the first element holding the node, so a nodal load is added only once however many
    // elements share it.
    for (int e = 1; e <= nelem && fe == 0; ++e) {
      for (int k = 1; k <= nnode; ++k) {
        if (a.ELEMNODES(k, e) == n) {
          fe = e;
          fk = k;
          break;
        }
      }
    }
    // A node that no element holds drops its load without a message.
    if (fe == 0) continue;
    for (int d = 1; d <= 6; ++d) {
      const double v = f * a.NLODVAL(d, r);
      // Node position 3, degree 2 lands in row 6 * 2 + 2 = 14. Components below kTiny in magnitude
      // are skipped.
      if (std::fabs(v) >= kTiny) ELEMRHS(6 * (fk - 1) + d, fe) += v;
    }
  }
  // Distributed loads: the consistent load vector.
  for (int r = 1; r <= c.NDLOD; ++r) {
    const int e = a.DLODELEM(r);
    if (e < 1 || e > nelem) {
      io::write(ctx.run.units, sch::SLABLIST, fdrow, r);
      return false;
    }
    // ELEMXY must hold this element's coordinates before JACOB2 reads them.
    for (int k = 1; k <= nnode; ++k) {
      const int n = a.ELEMNODES(k, e);
      sh.ELEMXY(1, k) = a.NODEXY(1, n);
      sh.ELEMXY(2, k) = a.NODEXY(2, n);
    }
    int g = 0;
    for (int i = 1; i <= ngaus; ++i) {
      for (int j = 1; j <= ngaus; ++j) {
        ++g;
        SHAPEFN(sh, sh.GAUSSPOS(i), sh.GAUSSPOS(j), nnode);
        double det = 0.0;
        if (!JACOB2(ctx, s, e, det, g)) return false;
        // This is the area weight of the point; multiplying by SHAPEVAL spreads the intensity onto
        // the nodes.
        const double dv = sh.GAUSSWT(i) * sh.GAUSSWT(j) * det;
        for (int k = 1; k <= nnode; ++k) {
          for (int d = 1; d <= 6; ++d) {
            const double v = f * a.DLODVAL(d, r);
            if (std::fabs(v) >= kTiny) ELEMRHS(6 * (k - 1) + d, e) += sh.SHAPEVAL(k) * dv * v;
          }
        }
      }
    }
  }
  // Concentrated loads, by the shape functions at the point.
  for (int r = 1; r <= c.NCLOD; ++r) {
    const int e = a.CLODELEM(r);
    // Unlike a distributed load, an out-of-range element here is skipped without a message.
    if (e < 1 || e > nelem) continue;
    SHAPEFN(sh, a.CLODXY(1, r), a.CLODXY(2, r), nnode);
    for (int k = 1; k <= nnode; ++k) {
      for (int d = 1; d <= 6; ++d) {
        const double v = f * a.CLODVAL(d, r);
        if (std::fabs(v) >= kTiny) ELEMRHS(6 * (k - 1) + d, e) += sh.SHAPEVAL(k) * v;
      }
    }
  }
  // Edge loads, integrated along their own side and scaled like the other loads.
  for (int r = 1; r <= c.NELOD; ++r) {
    const int e = a.ELODROW(1, r), sigma = a.ELODROW(2, r), d = a.ELODROW(3, r);
    if (e < 1 || e > nelem || sigma < 1 || sigma > 4 || d < 1 || d > 6) {
      io::write(ctx.run.units, sch::SLABLIST, ferow, r);
      return false;
    }
    for (int i = 1; i <= ngaus; ++i) {
      EdgePoint ep;
      // The side was checked above, so the return value is not needed.
      EDGEPOINT(s, e, sigma, sh.GAUSSPOS(i), ep);
      double q = 0.0;
      // The intensity at the point is interpolated from the side's nodal values by the same shape
      // values.
      for (int t = 0; t < ep.count; ++t) q += ep.n[t] * a.ELODVAL(t + 1, r);
      const double w = f * q * sh.GAUSSWT(i) * ep.len;
      for (int t = 0; t < ep.count; ++t) ELEMRHS(6 * (ep.pos[t] - 1) + d, e) += ep.n[t] * w;
    }
  }
  return true;
}

void ASSEMBVEC(const Slabsolution& s, const model::Array<double, 2>& E, model::Array<double, 1>& G) {
  for (int e = 1; e <= s.ctl.NELEM; ++e) {
    for (int k = 1; k <= s.ctl.NNODE; ++k) {
      const int n = std::abs(s.a.ELEMNODES(k, e));
      // 6L keeps the global index in long. Degrees above NDOFN are not transferred. Node 4, degree
      // 3 goes to G(21).
      for (int d = 1; d <= s.ctl.NDOFN; ++d) G(6L * (n - 1) + d) += E(6 * (k - 1) + d, e);
    }
  }
}

}  // namespace trelk::slab
