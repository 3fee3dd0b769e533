#include "slab/elemstiff.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "core/context.hpp"
#include "io/format.hpp"
#include "kernels/matkernels.hpp"
#include "slab/edges.hpp"
#include "slab/elemlib.hpp"
#include "slab/pilepoint.hpp"
#include "slab/slabaxes.hpp"

namespace trelk::slab {

namespace {

constexpr double kTiny = 1.0000000031710769e-30;  // single-precision 1e-30, widened
constexpr int kMaxEvab = 54;
constexpr int kPlateBlock = 5 * 27, kMembBlock = 3 * 18;
constexpr int kPlateDoubles = 9 * kPlateBlock, kMembDoubles = 9 * kMembBlock, kGaussDoubles = 18;

}  // namespace

bool ELEMSTIFF(RunContext& ctx, Slabsolution& s, const model::Array<double, 1>& ASDIS,
               const model::Array<double, 1>& TSDIS, model::Array<double, 2>& ELEMRHS,
               model::Array<double, 3>& ELEMKSTORE, const SlabPileResponse* piles, int iter, int& pilestatus) {
  static const io::Format fdd("('DDD  ',7E13.5)");
  static const io::Format fdd2("('DD2  ',7E13.5)");
  static const io::Format fss2("('SS2  ',I5,7E13.5)");
  static const io::Format fss("('SS   ',I5,7E13.5)");
  static const io::Format fpile("(' ',3X,'PILE ',I5,' AT SLAB ELEMENT ',I5,': PILE ANALYSIS ERROR, STATUS ',I5)");
  static const io::Format fedge("(' ',3X,'EDGE SPRING ',I5,': SIDE OR DEGREE OF FREEDOM OUT OF RANGE')");
  static const io::Format frec("(' ',3X,'STRESS-RECOVERY FILE CANNOT BE WRITTEN')");
  static const io::Format fturn("(' ',3X,'PILE ',I5,' AT SLAB ELEMENT ',I5,': ZERO OR NEGATIVE AREA AT THE PILE POINT')");
  pilestatus = 0;
  const Slabctl& c = s.ctl;
  Slabarrays& a = s.a;
  Slabshape& sh = s.shape;
  Slabwork& wk = s.work;
  const int nelem = c.NELEM, nnode = c.NNODE, nevab = c.NEVAB, ngaus = c.NGAUS;
  const int nevmem = c.NEVMEM, nevplt = c.NEVPLT;
  if (nevab > kMaxEvab || nevab != 6 * nnode || ngaus < 1 || ngaus > 3) return false;

  // Work of the call: the element matrices, the stress-recovery record (its unused
  // blocks keep what earlier elements left), the rows of nodal springs already applied.
  std::vector<double> K(kMaxEvab * kMaxEvab), Kp(27 * 27), Km(18 * 18), rec(kPlateDoubles + kMembDoubles + kGaussDoubles);
  std::vector<char> nstiused;
  // The slab-axes stiffness (and T K_g, for the trace) and force of each pile, from its
  // evaluation at the first element that holds its point.
  struct PileTerms {
    std::array<double, 36> tk{}, ks{};
    std::array<double, 6> fs{};
  };
  std::vector<PileTerms> terms;
  try {
    nstiused.assign(static_cast<std::size_t>(std::max(c.NNSTI, 0)) + 1, 0);
    if (c.PILESW > 0) terms.resize(static_cast<std::size_t>(std::max(c.NCTSTI, 0)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto KK = [&](int i, int j) -> double& { return K[(i - 1) * kMaxEvab + (j - 1)]; };
  auto KP = [&](int i, int j) -> double& { return Kp[(i - 1) * 27 + (j - 1)]; };
  auto KM = [&](int i, int j) -> double& { return Km[(i - 1) * 18 + (j - 1)]; };
  double* plate = rec.data();
  double* memb = plate + kPlateDoubles;
  double* gxy = memb + kMembDoubles;
  std::array<double, kMaxEvab + 1> u{};  // displacement of the element variables

  for (int e = 1; e <= nelem; ++e) {
    // 1. Geometry and material.
    SHAPEFN(sh, 0.0, 0.0, nnode);
    double x0 = 0.0, y0 = 0.0;
    for (int k = 1; k <= nnode; ++k) {
      const int n = std::abs(a.ELEMNODES(k, e));
      sh.ELEMXY(1, k) = a.NODEXY(1, n);
      sh.ELEMXY(2, k) = a.NODEXY(2, n);
      x0 += sh.SHAPEVAL(k) * sh.ELEMXY(1, k);
      y0 += sh.SHAPEVAL(k) * sh.ELEMXY(2, k);
      for (int d = 1; d <= 6; ++d) {
        const long v = 6L * (n - 1) + d;
        u[6 * (k - 1) + d] = ASDIS(v) + TSDIS(v);
      }
    }
    const int m = a.ELEMMAT(e);
    const double E = a.MATPROPS(1, m), nu = a.MATPROPS(2, m), h = a.MATPROPS(3, m);
    // 2.
    std::fill(K.begin(), K.end(), 0.0);
    std::fill(Kp.begin(), Kp.end(), 0.0);
    std::fill(Km.begin(), Km.end(), 0.0);
    DBEND(s, m, a.MATPROPS);
    DMEMBR(s, m, a.MATPROPS);
    // 3. Gauss loop.
    double j0 = 0.0;
    int g = 0;
    for (int i = 1; i <= ngaus; ++i) {
      for (int j = 1; j <= ngaus; ++j) {
        ++g;
        SHAPEFN(sh, sh.GAUSSPOS(i), sh.GAUSSPOS(j), nnode);
        double det = 0.0;
        if (!JACOB2(ctx, s, e, det, g)) return false;
        const double dv = det * sh.GAUSSWT(i) * sh.GAUSSWT(j);
        BBEND(s);
        DBBEND(s);
        for (int p = 1; p <= nevplt; ++p) {
          for (int q = p; q <= nevplt; ++q) {
            double sum = 0.0;
            for (int r = 1; r <= 5; ++r) sum += wk.BPLATE(r, p) * dv * wk.DBPLATE(r, q);
            KP(p, q) += sum;
          }
        }
        for (int col = 1; col <= nevplt; ++col)
          for (int r = 1; r <= 5; ++r) plate[(g - 1) * kPlateBlock + (col - 1) * 5 + (r - 1)] = wk.DBPLATE(r, col);
        const double dvm = h == 0.0 ? dv : h * dv;
        BMEMBR(s);
        DBMEMBR(s);
        for (int p = 1; p <= nevmem; ++p) {
          for (int q = p; q <= nevmem; ++q) {
            double sum = 0.0;
            for (int r = 1; r <= 3; ++r) sum += wk.BMEMB(r, p) * dvm * wk.DBMEMB(r, q);
            KM(p, q) += sum;
          }
        }
        for (int col = 1; col <= nevmem; ++col)
          for (int r = 1; r <= 3; ++r) memb[(g - 1) * kMembBlock + (col - 1) * 3 + (r - 1)] = wk.DBMEMB(r, col);
        gxy[2 * (g - 1)] = sh.GAUSSXY(1, g);
        gxy[2 * (g - 1) + 1] = sh.GAUSSXY(2, g);
        double dx = -x0, dy = -y0;
        for (int k = 1; k <= nnode; ++k) {
          dx += sh.SHAPEVAL(k) * sh.ELEMXY(1, k);
          dy += sh.SHAPEVAL(k) * sh.ELEMXY(2, k);
        }
        j0 += dv * (dx * dx + dy * dy);
      }
    }
    // 4.
    for (int p = 1; p <= nevplt; ++p)
      for (int q = 1; q < p; ++q) KP(p, q) = KP(q, p);
    for (int p = 1; p <= nevmem; ++p)
      for (int q = 1; q < p; ++q) KM(p, q) = KM(q, p);
    // 5. In-plane rotation stiffness; a zero thickness counts as unit thickness, as for
    // the membrane.
    const double gmod = (E * 0.5) / (nu + 1.0);
    const double ktheta = j0 * gmod / (h == 0.0 ? 1.0 : h);
    // 6. Assembly of membrane, plate and in-plane rotation.
    for (int k = 1; k <= nnode; ++k) {
      for (int l = 1; l <= nnode; ++l) {
        for (int p = 1; p <= 2; ++p)
          for (int q = 1; q <= 2; ++q) KK(6 * (k - 1) + p, 6 * (l - 1) + q) = KM(2 * (k - 1) + p, 2 * (l - 1) + q);
        for (int p = 1; p <= 3; ++p)
          for (int q = 1; q <= 3; ++q) KK(6 * (k - 1) + 2 + p, 6 * (l - 1) + 2 + q) = KP(3 * (k - 1) + p, 3 * (l - 1) + q);
      }
      KK(6 * k, 6 * k) = sh.SHAPEVAL(k) * ktheta;
    }
    // 7. Internal forces, before any spring.
    for (int p = 1; p <= nevab; ++p) {
      double f = 0.0;
      for (int q = 1; q <= nevab; ++q) f += KK(p, q) * u[q];
      ELEMRHS(p, e) -= f;
    }
    auto spring = [&](int var, double k) {
      KK(var, var) += k;
      ELEMRHS(var, e) -= k * u[var];
    };
    // 8.1 Nodal springs: each row once, at the first element position of its node.
    for (int k = 1; k <= nnode; ++k) {
      const int n = std::abs(a.ELEMNODES(k, e));
      for (int r = 1; r <= c.NNSTI; ++r) {
        if (nstiused[r] || a.NSTINODE(r) != n) continue;
        for (int d = 1; d <= 6; ++d) spring(6 * (k - 1) + d, a.NSTIVAL(d, r));
        nstiused[r] = 1;
      }
    }
    // 8.2 Distributed springs, lumped by the shape functions.
    for (int r = 1; r <= c.NDSTI; ++r) {
      if (a.DSTIELEM(r) != e) continue;
      int gg = 0;
      for (int i = 1; i <= ngaus; ++i) {
        for (int j = 1; j <= ngaus; ++j) {
          ++gg;
          SHAPEFN(sh, sh.GAUSSPOS(i), sh.GAUSSPOS(j), nnode);
          double det = 0.0;
          if (!JACOB2(ctx, s, e, det, gg)) return false;
          const double dv = det * sh.GAUSSWT(i) * sh.GAUSSWT(j);
          for (int k = 1; k <= nnode; ++k)
            for (int d = 1; d <= 6; ++d)
              if (std::fabs(a.DSTIVAL(d, r)) >= kTiny) spring(6 * (k - 1) + d, sh.SHAPEVAL(k) * dv * a.DSTIVAL(d, r));
        }
      }
    }
    // 8.3 Concentrated springs.
    for (int r = 1; r <= c.NCSTI; ++r) {
      if (a.CSTIELEM(r) != e) continue;
      SHAPEFN(sh, a.CSTIXY(1, r), a.CSTIXY(2, r), nnode);
      for (int k = 1; k <= nnode; ++k)
        for (int d = 1; d <= 6; ++d)
          if (std::fabs(a.CSTIVAL(d, r)) >= kTiny) spring(6 * (k - 1) + d, sh.SHAPEVAL(k) * a.CSTIVAL(d, r));
    }
    // 8.4 Edge springs, integrated along their own side.
    for (int r = 1; r <= c.NESTI; ++r) {
      if (a.ESTIROW(1, r) != e) continue;
      const int sigma = a.ESTIROW(2, r), d = a.ESTIROW(3, r);
      if (sigma < 1 || sigma > 4 || d < 1 || d > 6) {
        io::write(ctx.run.units, sch::SLABLIST, fedge, r);
        return false;
      }
      for (int i = 1; i <= ngaus; ++i) {
        EdgePoint ep;
        EDGEPOINT(s, e, sigma, sh.GAUSSPOS(i), ep);
        double q = 0.0;
        for (int t = 0; t < ep.count; ++t) q += ep.n[t] * a.ESTIVAL(t + 1, r);
        const double w = q * sh.GAUSSWT(i) * ep.len;
        for (int t = 0; t < ep.count; ++t) spring(6 * (ep.pos[t] - 1) + d, ep.n[t] * w);
      }
    }
    // 8.5 Pile springs. A pile is evaluated once, at the first element that holds its
    // point, at the point's displacement (the mean over every element that holds it);
    // each of those elements takes an equal part of its stiffness and force.
    if (c.PILESW > 0 && c.NCTSTI > 0) {
      for (int p = 1; p <= c.NCTSTI; ++p) {
        PointShare single;
        const std::span<const PointShare> shares = shares_of(s, p, single);
        if (std::none_of(shares.begin(), shares.end(), [e](const PointShare& x) { return x.elem == e; })) continue;
        if (!piles || !piles->stiffness || !piles->force) return false;
        PileTerms& pt = terms[static_cast<std::size_t>(p - 1)];
        if (a.PILEELEM(p) == e) {
          std::array<double, 6> us{}, fg{};
          std::array<double, 36> kg{}, tmp{};
          PointWeights first;
          int bad = 0;
          if (!pile_point_displacement(s, p, ASDIS, &TSDIS, us, first, bad)) {
            io::write(ctx.run.units, sch::SLABLIST, fturn, p, bad);
            return false;
          }
          const std::array<double, 6> ug = to_group(us);
          io::write(ctx.run.units, sch::SLABITER, fdd, us[0], us[1], us[2], us[3], us[4], us[5]);
          io::write(ctx.run.units, sch::SLABITER, fdd2, ug[0], ug[1], ug[2], ug[3], ug[4], ug[5]);
          int st = piles->stiffness(p, ug, iter, kg);
          if (st == 0) st = piles->force(p, ug, fg);
          if (st != 0) {
            io::write(ctx.run.units, sch::SLABLIST, fpile, p, e, st);
            io::write(ctx.run.units, sch::SLABLOG, fpile, p, e, st);
            pilestatus = st;
            return false;
          }
          // T K_g, then K_s = T K_g T' as the transpose of T (T K_g)'.
          std::array<double, 36>& tk = pt.tk;
          std::array<double, 36>& ks = pt.ks;
          const std::array<double, 36> t = slab_axes_by_columns();
          analysis::TRANSF6(tk, t, kg, 6);
          for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) tmp[j * 6 + i] = tk[i * 6 + j];
          analysis::TRANSF6(tmp, t, tmp, 6);
          for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) ks[j * 6 + i] = tmp[i * 6 + j];
          for (int i = 1; i <= 6; ++i) {
            const int ii = i - 1;
            io::write(ctx.run.units, sch::SLABITER, fss2, i, tk[ii], tk[6 + ii], tk[12 + ii], tk[18 + ii], tk[24 + ii],
                      tk[30 + ii]);
          }
          for (int i = 1; i <= 6; ++i) {
            const int ii = i - 1;
            io::write(ctx.run.units, sch::SLABITER, fss, i, ks[ii], ks[6 + ii], ks[12 + ii], ks[18 + ii], ks[24 + ii],
                      ks[30 + ii]);
          }
          // The force turned component by component: a force that has run away to
          // infinity stays infinite (a product with T's zeros would make every component
          // not a number, which the magnitude test below would drop), and the iteration
          // sees it.
          pt.fs = to_slab(fg);
        }
        const double part = 1.0 / static_cast<double>(shares.size());
        for (const PointShare& share : shares) {
          if (share.elem != e) continue;
          // The weights of pile component i (1 to 6) on element variable 6(k - 1) + d:
          // the shape function for the displacement itself, the membrane weights for the
          // turn. The pile's component i at the point is the sum over (k, d) of
          // weight(i, k, d) times the element variable (averaged over the elements that
          // hold the point), and its force goes back to the variables by the same weights.
          PointWeights w;
          if (!point_weights(s, share, w)) {
            io::write(ctx.run.units, sch::SLABLIST, fturn, p, e);
            return false;
          }
          // The tangent of that force: every pair of nodes (k, l) takes
          // weight(i, k, .) K_s(i, j) weight(j, l, .), N_k N_l K_s(i, j) for the
          // translations and plate rotations, the derivative of the out-of-balance force
          // below. (A spring put on each node's own block alone, weighted by N_k, is not
          // that derivative where the point lies inside an element: there some shape
          // functions are negative, and once the piles are stiffer than the slab the
          // tangent loses its definiteness and the iteration diverges.) On a shared node
          // each element takes its part of the same term with its own weights; what the
          // derivative holds beyond these parts, in the twist, joins one element's
          // variables with another's and is the point's coupling (below), which the
          // frontal solver assembles after the last of the elements.
          std::array<std::array<double, kMaxEvab + 1>, 6> W{};
          for (int i = 1; i <= 6; ++i)
            for (int k = 1; k <= nnode; ++k)
              for (int d = 1; d <= 6; ++d) W[i - 1][6 * (k - 1) + d] = w.weight(i, k, d);
          for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 6; ++j) {
              const double kij = pt.ks[(j - 1) * 6 + (i - 1)] * part;
              if (!(std::fabs(kij) >= kTiny)) continue;
              for (int p2 = 1; p2 <= nevab; ++p2) {
                const double wi = W[i - 1][p2];
                if (wi == 0.0) continue;
                for (int q = 1; q <= nevab; ++q) {
                  const double wj = W[j - 1][q];
                  if (wj != 0.0) KK(p2, q) -= wi * kij * wj;
                }
              }
            }
          for (int k = 1; k <= nnode; ++k)
            for (int i = 1; i <= 6; ++i) {
              const double f = pt.fs[i - 1] * part;
              if (!(std::fabs(f) >= kTiny)) continue;
              for (int d = 1; d <= 6; ++d) {
                const double wt = w.weight(i, k, d);
                if (wt != 0.0) ELEMRHS(6 * (k - 1) + d, e) += wt * f;
              }
            }
        }
      }
    }
    // 9. Store.
    for (int p = 1; p <= nevab; ++p)
      for (int q = 1; q <= nevab; ++q) ELEMKSTORE(p, q, e) = KK(p, q);
    // 10. Stress-recovery record.
    if (!ctx.run.units.write_record(sch::FORT3, rec.data(), static_cast<std::uint32_t>(rec.size() * sizeof(double)))) {
      io::write(ctx.run.units, sch::SLABLIST, frec);
      return false;
    }
  }
  // The twist stiffness of every pile on a shared point, for the term that joins the
  // variables of its elements (assembled by the frontal solver): the part each element
  // took of it, and so the whole term, is left out where it is below the bound.
  for (PointCoupling& cp : s.couplings) {
    cp.k66 = 0.0;
    if (c.PILESW <= 0 || cp.pile < 1 || cp.pile > c.NCTSTI) continue;
    PointShare single;
    const double part = 1.0 / static_cast<double>(shares_of(s, cp.pile, single).size());
    const double k66 = terms[static_cast<std::size_t>(cp.pile - 1)].ks[35];
    if (std::fabs(k66 * part) >= kTiny) cp.k66 = k66;
  }
  return true;
}

}  // namespace trelk::slab
