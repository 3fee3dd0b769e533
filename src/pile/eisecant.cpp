/*
 * Sets each node's secant flexural rigidity R and a 0/1 plastic flag in hinge from the curvature
 * along the pile. EISECANT takes the second difference of the deflections y at each node, finds
 * the node's moment-curvature set, and applies one of three rules. A node with no set uses the
 * section's elastic-plastic properties. An elastic-plastic set uses a yield pair taken at zero
 * axial force. A tabulated set takes the secant on the level curve for axial force N, blended with
 * the next level. Entries a rule does not reach keep the caller's values. The NODEINTERP routines
 * map distributed-load or soil-movement tables onto the nodes through interp.
 */
#include "pile/eisecant.hpp"

#include <cmath>
#include <cstddef>

#include "core/context.hpp"
#include "io/single_precision.hpp"
#include "soil/sectprops.hpp"

namespace trelk::pile {

namespace {

// A curvature below this is taken as 0.
constexpr double kZeroCurv = sp(1e-15);

using model::McSet;
using model::McSetCurve;

// A level's range runs from its own axial force to the next level's; the last level's range has
// zero width.
double lower_bound(const McSet& s, int l) { return s.curve(l).axial; }
double upper_bound(const McSet& s, int l) {
  const int m = s.curve.size();
  return l < m ? s.curve(l + 1).axial : s.curve(m).axial;
}

// One yield pair (curvature, moment) of an elastic-plastic set: point `pt` of the
// level's elastic-plastic description, or of the pair of levels interpolated to zero
// axial force.
struct Yield {
  double phi = 0.0, m = 0.0;
};

// A point past the level's elastic-plastic count reads as 0.
Yield yield_at(const McSet& s, int l1, int l2, int pt) {
  const McSetCurve& a = s.curve(l1);
  const auto val = [&](const McSetCurve& c, bool moment) {
    if (pt > c.epnpts) return 0.0;
    return moment ? c.epmom(pt) : c.epcurv(pt);
  };
  Yield y{val(a, false), val(a, true)};
  if (l2 == 0) return y;
  const McSetCurve& b = s.curve(l2);
  const double lo = lower_bound(s, l1), up = upper_bound(s, l1);
  // f is where zero falls between l1's axial force and the next level's. For levels at -100 and
  // 300, f = 100 / 400 = 0.25, so the pair moves a quarter of the way toward l2.
  const double f = (0.0 - lo) / (up - lo);
  y.phi += (val(b, false) - y.phi) * f;
  y.m += (val(b, true) - y.m) * f;
  return y;
}

// Secant M / phi on the tabulated curve of level l; false when the curve has no points.
bool table_secant(const McSet& s, int l, double phi, double& ei) {
  const McSetCurve& c = s.curve(l);
  const int u = c.npts;
  if (u < 1) return false;
  const auto P = [&](int j) { return c.curv(j); };
  const auto M = [&](int j) { return c.mom(j); };
  // At or below the first point: a negative first curvature keeps the moment M(1); a zero first
  // curvature falls back to the second point's secant.
  if (phi <= P(1)) {
    if (P(1) < 0.0) {
      ei = M(1) / phi;
    } else if (P(1) == 0.0) {
      if (u < 2 || P(2) == 0.0) return false;  // no secant at the origin
      ei = M(2) / P(2);
    } else {
      ei = M(1) / P(1);
    }
    return true;
  }
  for (int j = 1; j < u; ++j) {
    if (P(j) < phi && phi <= P(j + 1)) {
      if (phi == 0.0) {
        // exactly 0 inside the table: the secant of the tabulated point above it
        for (int i = j + 1; i <= u; ++i) {
          if (P(i) > 0.0) {
            ei = M(i) / P(i);
            return true;
          }
        }
        return false;
      }
      // For P = 0, 0.002, 0.004, M = 0, 100, 150 and phi = 0.003: j = 2, M = 125 and ei is about
      // 41667.
      ei = (M(j) + (phi - P(j)) * (M(j + 1) - M(j)) / (P(j + 1) - P(j))) / phi;
      return true;
    }
  }
  // A curvature of exactly 0 beyond the table has no secant.
  if (phi == 0.0) return false;
  ei = M(u) / phi;  // beyond the last point the moment stays at its last value
  return true;
}

}  // namespace

void EISECANT(RunContext& ctx, int pile, int plane, double N, std::span<double> R, std::span<const double> y,
              std::span<double> hinge) {
  const auto& A = ctx.run.arrays;
  const int type = A.PILEPROP(pile);
  const int n = ctx.tables.piletypes.PTNINC(type);
  const double h = ctx.tables.piletypes.PTINCLEN(type);
  const double h2 = h * h;
  const bool nonsym = ctx.run.anlctl.nonsymmetric_ctl() == 1;
  const int nsets = ctx.tables.mcsets.set.size();
  // When a node's divisor is not positive, it reuses the rigidity carried over from an earlier
  // node in this call.
  double last_ep = 0.0;  // the last rigidity of the elastic-plastic rule in this call
  int prev_level = 0;    // the tabulated level of the previous node (0: none yet)

  for (int k = 0; k <= n; ++k) {
    const std::size_t s = static_cast<std::size_t>(k + 4);
    // Node k sits in slot k + 4. Its curvature is the central second difference of slots s - 1, s
    // and s + 1 over h squared, so y must reach slot n + 5.
    double phi = (y[s + 1] - 2.0 * y[s] + y[s - 1]) / h2;
    // Symmetric sections use only the magnitude of the curvature.
    if (!nonsym) phi = std::fabs(phi);
    if (std::fabs(phi) < kZeroCurv) phi = 0.0;

    const double x = A.NODEXP(pile, k + 1);
    const int t = plane == 0 ? soil::PSECTMCTAB1(ctx, pile, type, x) : soil::PSECTMCTAB2(ctx, pile, type, x);

    // A table number of 0, or one past the sets, means the node has no table.
    if (t == 0 || t > nsets) {
      if (soil::PSECTEPFLAG(ctx, pile, type, x) != 0) {
        const double php = plane == 0 ? soil::PSECTCURV1(ctx, pile, type, x) : soil::PSECTCURV2(ctx, pile, type, x);
        const double mp = plane == 0 ? soil::PSECTMPL1(ctx, pile, type, x) : soil::PSECTMPL2(ctx, pile, type, x);
        double div;
        // For php 0.01, mp 500 and phi 0.02 the node is a hinge and R = 500 / 0.02 = 25000.
        if (php > phi) {
          hinge[s] = 0.0;
          div = php;
        } else {
          hinge[s] = 1.0;
          div = phi;
        }
        if (div > 0.0) last_ep = mp / div;
        R[s] = last_ep;
      } else {
        hinge[s] = 0.0;
      }
      continue;
    }

    const McSet& set = ctx.tables.mcsets.set(t);
    const int m = set.curve.size();
    if (m < 1) continue;

    if (set.epflag == 1) {
      // Levels at zero axial force.
      int l1 = 1, l2 = 0;
      // If the second level's axial force is already at or above zero, level 1 is used alone. If
      // the last level is at or below zero, it is used alone. Otherwise the bracketing pair is
      // used, and the loop keeps its last match.
      if (m == 1 || upper_bound(set, 1) >= 0.0) {
        l1 = 1;
      } else if (lower_bound(set, m) <= 0.0) {
        l1 = m;
      } else {
        for (int i = 1; i < m; ++i) {
          if (lower_bound(set, i) <= 0.0 && 0.0 < upper_bound(set, i)) {
            l1 = i;
            l2 = i + 1;
          }
        }
      }
      if (!nonsym) {
        const Yield yv = yield_at(set, l1, l2, 2);
        const bool elastic = phi < yv.phi;
        const double div = elastic ? yv.phi : phi;
        if (div > 0.0) R[s] = yv.m / div;  // a zero divisor (no yield data) keeps the rigidity
        hinge[s] = elastic ? 0.0 : 1.0;
      } else if (l2 != 0) {
        const Yield yv = yield_at(set, l1, l2, phi < 0.0 ? 2 : 4);
        const bool elastic = phi < 0.0 ? phi > yv.phi : phi < yv.phi;
        const double div = elastic ? yv.phi : phi;
        if (div != 0.0) R[s] = yv.m / div;
        hinge[s] = elastic ? 0.0 : 1.0;
      } else {
        hinge[s] = 0.0;
      }
      continue;
    }

    // Tabulated set: the level of the axial force.
    int l = 0;
    // N at or below the second level's force takes level 1; N at or above the last level's takes
    // the last. If no range holds N, the previous node's level is used.
    if (m == 1 || N <= upper_bound(set, 1)) {
      l = 1;
    } else if (N >= lower_bound(set, m)) {
      l = m;
    } else {
      for (int i = 1; i <= m; ++i) {
        if (lower_bound(set, i) <= N && N < upper_bound(set, i)) {
          l = i;
          break;
        }
      }
      if (l == 0) l = prev_level;
    }
    if (l == 0) continue;
    prev_level = l;
    double ei = 0.0;
    if (!table_secant(set, l, phi, ei)) continue;
    if (l < m && N > lower_bound(set, l)) {
      double ei2 = 0.0;
      const double B = lower_bound(set, l), B2 = lower_bound(set, l + 1);
      // The two secants are blended linearly in N. For B = 0, B2 = 1000, N = 250, ei = 4000 and
      // ei2 = 2000, the result is 3500.
      if (B2 != B && table_secant(set, l + 1, phi, ei2)) ei = ei2 - (B2 - N) * (ei2 - ei) / (B2 - B);
    }
    R[s] = ei;
  }
}

namespace {

// Node j goes to out[j + 1]. Node positions are measured from the pile head. A count of 0 leaves
// zeros.
void interp(const RunContext& ctx, int pile, int count, const model::Array<double, 2>& pos,
            const model::Array<double, 2>& val, std::span<double> out) {
  const auto& A = ctx.run.arrays;
  const int n = ctx.tables.piletypes.PTNINC(A.PILEPROP(pile));
  const double tol = ctx.run.numconst.tol5;
  const double head = A.PILEHEADX(pile);
  if (count > model::kNodeCols) count = model::kNodeCols;
  int i = 2;
  for (int j = 0; j <= n; ++j) {
    const std::size_t e = static_cast<std::size_t>(j + 1);
    if (e >= out.size()) break;
    double v = 0.0;
    const double x = A.NODEXP(pile, j + 1) - head;
    if (count == 1) {
      // With one tabulated position, only nodes within tol of it take its value.
      if (std::fabs(x - pos(pile, 1)) <= tol) v = val(pile, 1);
    } else if (count >= 2 && x >= pos(pile, 1) && x <= pos(pile, count)) {
      while (i < count && pos(pile, i) < x) ++i;
      const double p0 = pos(pile, i - 1), p1 = pos(pile, i);
      const double v0 = val(pile, i - 1), v1 = val(pile, i);
      // Positions closer than tol are averaged instead of divided.
      if (std::fabs(p1 - p0) < tol) {
        v = 0.5 * (v0 + v1);
      } else {
        v = v0 + (x - p0) * (v1 - v0) / (p1 - p0);
      }
    }
    out[e] = v;
  }
}

}  // namespace

// The first two routines read the distributed-load tables and the last two the soil-movement
// tables, each against its own position array.
void NODEINTERP(const RunContext& ctx, int pile, std::span<double> out) {
  const auto& A = ctx.run.arrays;
  interp(ctx, pile, A.PILEDLDFLG(pile), A.NDDLOAD3, A.NDDLOAD2, out);
}
void NODEINTERP2(const RunContext& ctx, int pile, std::span<double> out) {
  const auto& A = ctx.run.arrays;
  interp(ctx, pile, A.PILEDLDFLG(pile), A.NDDLOAD3, A.NDDLOAD1, out);
}
void NODEINTERP3(const RunContext& ctx, int pile, std::span<double> out) {
  const auto& A = ctx.run.arrays;
  interp(ctx, pile, A.PILESMVFLG(pile), A.NDSMOV3, A.NDSMOV2, out);
}
void NODEINTERP4(const RunContext& ctx, int pile, std::span<double> out) {
  const auto& A = ctx.run.arrays;
  interp(ctx, pile, A.PILESMVFLG(pile), A.NDSMOV3, A.NDSMOV1, out);
}

}  // namespace trelk::pile
