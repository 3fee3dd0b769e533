// The curve file: pile geometry and lateral springs.
#include "soil/pyplot.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/modelarrays.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "soil/pycurve.hpp"
#include "soil/sectprops.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

namespace {

using model::fch::CURVEDATA;

// 1e-6 as a single: the in-soil test.
constexpr double kInSoilTol = 9.999999974752427e-7;
// Point count of a builder's own deflection ladder, used whenever the curve file has no deflection
// list.
constexpr int kLadderPoints = 17;
constexpr int kMaxPoints = 50;

// A pile type index the type tables hold; any other pile gets zero length, so no segments, and
// zero section values.
bool type_ok(int p) { return p >= 1 && p <= model::kMaxPileTypes; }

// Points of a half-segment curve: the curve file's list, or the builders' ladders.
int curve_points(const RunContext& ctx) {
  const auto& cf = ctx.input.curvefile;
  // A list counts only when the list switch is positive and the list has points; its count is then
  // capped by both curve-file bounds, kInCurveFileDefl and kInCurveFilePoints.
  if (cf.dlsw > 0 && cf.nd > 0) return std::min({cf.nd, model::kInCurveFileDefl, model::kInCurveFilePoints});
  return kLadderPoints;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Records.

const io::Format& curve_fmt_header() {
  static const io::Format f("(3I10)");
  return f;
}
const io::Format& curve_fmt_values() {
  static const io::Format f("(1P,10X,6(1X,G15.8))");
  return f;
}
const io::Format& curve_fmt_node() {
  static const io::Format f("(I10,F10.4)");
  return f;
}
const io::Format& curve_fmt_point() {
  static const io::Format f("(1P,I10,2(1X,G15.8))");
  return f;
}

void CURVEREC(RunContext& ctx, const io::Format& fmt, std::initializer_list<io::Item> items) {
  // Form 0 goes through the Fortran-style format; any other form packs the items back to back into
  // one binary record whose length is the byte count.
  if (ctx.input.curvefile.form == 0) {
    io::write(ctx.run.units, CURVEDATA, fmt, items.begin(), items.size());
    return;
  }
  std::vector<unsigned char> rec;
  rec.reserve(items.size() * 8);
  for (const io::Item& it : items) {
    if (it.kind == io::Item::Int) {
      // Integers are narrowed to 32 bits and reals copied as 8-byte doubles, both in the host byte
      // order, since memcpy keeps the bytes as they lie in memory.
      const std::int32_t v = static_cast<std::int32_t>(it.i);
      unsigned char b[4];
      std::memcpy(b, &v, 4);
      rec.insert(rec.end(), b, b + 4);
    } else if (it.kind == io::Item::Real) {
      unsigned char b[8];
      std::memcpy(b, &it.d, 8);
      rec.insert(rec.end(), b, b + 8);
    } else {
      // Strings go in as their raw characters, with no length prefix or padding.
      rec.insert(rec.end(), it.s.begin(), it.s.end());
    }
  }
  ctx.run.units.write_record(CURVEDATA, rec.data(), static_cast<std::uint32_t>(rec.size()));
}

// ---------------------------------------------------------------------------------------
// Node springs.

double spring_value_at(const SpringCurve& b, double x) {
  const int n = b.n;
  // An empty curve reads as 0 everywhere, and a single point as its own y at every x.
  if (n < 1) return 0.0;
  if (n == 1) return b.y(1);
  int k = n;
  // Finds the first point from 2 on whose x is at or beyond the target; past the last point k
  // stays n, so the line through points n - 1 and n is extended. Example: x = (0, 1, 3), y = (0,
  // 10, 20) read at 2 gives k = 3 and 10 + 1 * 10 / 2 = 15.
  for (int i = 2; i <= n; ++i) {
    if (b.x(i) >= x) {
      k = i;
      break;
    }
  }
  const double dx = b.x(k) - b.x(k - 1);
  // Two points at the same x would divide by zero, so the later point's y is returned instead.
  if (dx == 0.0) return b.y(k);
  return b.y(k - 1) + (x - b.x(k - 1)) * (b.y(k) - b.y(k - 1)) / dx;
}

void spring_sum(const SpringCurve& first, const SpringCurve& second, SpringCurve& out) {
  // An empty curve on either side picks first as the base; otherwise the curve ending at the
  // smaller x sets the points, and the other curve is read at the base curve's x values.
  const bool take_first = first.n < 1 || second.n < 1 || first.x(first.n) <= second.x(second.n);
  const SpringCurve& base = take_first ? first : second;
  const SpringCurve& other = take_first ? second : first;
  // Built in a local and copied at the end, so out may be first or second itself, as PYPLOT passes
  // the spring as both an input and the output.
  SpringCurve r;
  r.n = base.n;
  for (int k = 1; k <= base.n; ++k) {
    r.x(k) = base.x(k);
    r.y(k) = base.y(k) + spring_value_at(other, base.x(k));
  }
  out = r;
}

void write_mirrored(RunContext& ctx, const SpringCurve& s) {
  const int n = s.n;
  int k = 0;
  // Row numbers run from 1 to 2n - 1. For n = 3 the rows are k = 1, 2 for points 3, 2 negated,
  // then k = 3, 4, 5 for points 1, 2, 3, so point 1 is written once and unnegated.
  for (int m = n; m >= 2; --m) CURVEREC(ctx, curve_fmt_point(), {++k, -s.x(m), -s.y(m)});
  for (int m = 1; m <= n; ++m) CURVEREC(ctx, curve_fmt_point(), {++k, s.x(m), s.y(m)});
}

// ---------------------------------------------------------------------------------------

void PLOTGEOM(RunContext& ctx, int pile, int& status) {
  const auto& A = ctx.run.arrays;
  const int p = A.PILEPROP(pile);
  const bool typed = type_ok(p);
  const double L = typed ? ctx.tables.piletypes.PTLENGTH(p) : 0.0;
  const int ncf = ctx.input.curvefile.ncf;
  // Without segments h is 0, and the header and pile records are written with no segment records
  // after them.
  const double h = ncf >= 1 ? L / ncf : 0.0;
  const double PI = ctx.run.numconst.pi;
  // Model 3 takes the spatial layout: three head coordinates and three rows of three direction
  // cosines instead of two of two.
  const bool spatial = ctx.run.anlctl.model == 3;
  const auto& V = curve_fmt_values();

  CURVEREC(ctx, curve_fmt_header(), {pile, ncf, 0});
  if (!spatial) {
    // With a pile angle of 0, a is pi / 2 and the two rows are (0, 1) and (-1, 0).
    const double a = PI / 2.0 - A.PILEANGLE(pile);
    CURVEREC(ctx, V, {L});
    CURVEREC(ctx, V, {A.PILEX(pile), A.PILEY(pile)});
    CURVEREC(ctx, V, {std::cos(a), std::sin(a)});
    CURVEREC(ctx, V, {-std::sin(a), std::cos(a)});
  } else {
    const double al = A.PILEALPHA(pile), be = A.PILEBETA(pile);
    CURVEREC(ctx, V, {L});
    CURVEREC(ctx, V, {A.PILEX(pile), A.PILEY(pile), A.PILEZ(pile)});
    CURVEREC(ctx, V, {std::sin(be), std::cos(be) * std::cos(al), std::cos(be) * std::sin(al)});
    CURVEREC(ctx, V, {-std::cos(be), std::sin(be) * std::cos(al), std::sin(be) * std::sin(al)});
    CURVEREC(ctx, V, {0.0, -std::sin(al), std::cos(al)});
  }

  for (int j = 1; j <= ncf; ++j) {
    const double xm = A.PILEX(pile) + (j - 1) * h + h / 2.0;
    CURVEREC(ctx, curve_fmt_node(), {j, xm});
    double b = 0.0, area = 0.0, i1 = 0.0, i2 = 0.0, e = 0.0, gj = 0.0;
    // Section values stay 0 for a pile type the tables do not hold or one with no sections; I2 and
    // GJ are read only for the spatial layout.
    if (typed && ctx.tables.piletypes.PTNSECT(p) >= 1) {
      b = PSECTDIAM(ctx, pile, p, xm);
      area = PSECTAREA(ctx, pile, p, xm);
      i1 = PSECTMOI1(ctx, pile, p, xm);
      e = PSECTSTEP(ctx, pile, p, xm);
      if (spatial) {
        i2 = PSECTMOI2(ctx, pile, p, xm);
        gj = PSECTPROP3D(ctx, pile, p, xm);
      }
    }
    if (spatial) {
      CURVEREC(ctx, V, {b, area, i1, i2, e, gj});
    } else {
      CURVEREC(ctx, V, {b, area, i1, e});
    }
  }
}

void PYPLOT(RunContext& ctx, int pile, int& status) {
  auto& A = ctx.run.arrays;
  const auto& cf = ctx.input.curvefile;
  auto& pt = ctx.state.curvepoint;
  // The layer count is reset from the run constants and clamped to the table size before any
  // builder runs.
  ctx.tables.soillayers.NLAYER = std::clamp(ctx.run.numconst.nlayers, 0, model::kMaxSoilLayers);
  ctx.state.pyreport.curveout = 1;
  const bool list = cf.dlsw > 0 && cf.nd > 0;
  // Without a list npts is 0 while n is still 17, the ladder length the half curves are copied
  // with.
  ctx.state.pyreport.npts = list ? curve_points(ctx) : 0;
  const int n = curve_points(ctx);

  const int p = A.PILEPROP(pile);
  const bool typed = type_ok(p);
  const double L = typed ? ctx.tables.piletypes.PTLENGTH(p) : 0.0;
  const int ncf = cf.ncf;
  const double h = ncf >= 1 ? L / ncf : 0.0;
  const double x0 = A.PILEX(pile);
  const double ground = A.PILEGROUND(pile), headx = A.PILEHEADX(pile);
  const int nl = ctx.tables.soillayers.NLAYER;

  std::vector<double> DEFL(model::kNodeSlots + 1, 0.0), ESEC(DEFL), SMOV1(DEFL), SMOV2(DEFL), FSMOV(DEFL),
      PREAC(DEFL);

  CURVEREC(ctx, curve_fmt_header(), {pile, ncf + 1, 1});
  SpringCurve above;
  bool above_in = false;  // no soil above node 1

  for (int j = 1; j <= ncf + 1; ++j) {
    const double X = x0 + (j - 1) * h;
    CURVEREC(ctx, curve_fmt_node(), {j, X});

    // A node starts from the half curve of the segment above it, carried over from the previous
    // pass; node 1 has none.
    SpringCurve spring = above;
    const bool spring_above_in = above_in;
    above_in = false;
    bool in_soil;

    if (j <= ncf) {
      const double xm = X + h / 2.0;
      // Node 1 at the midpoint, node 2 shifted by the same amount.
      const double dd = xm - A.NODEDEPTH(pile, 1);
      const double dp = xm - A.NODEXP(pile, 1);
      // Shifting node 2 by the same amount keeps the node spacing, which the builders read as
      // NODEDEPTHV(2) - NODEDEPTHV(1) for their layer sums.
      A.NODEDEPTH(pile, 1) = xm;
      A.NODEDEPTH(pile, 2) += dd;
      A.NODEXP(pile, 1) = xm;
      A.NODEXP(pile, 2) += dp;

      // The layer holding the midpoint as the only layer, node 1 its only node.
      int k = 0;
      // Strict test: a midpoint lying exactly on a layer bottom belongs to the layer below it.
      for (int L2 = 1; L2 <= nl; ++L2) {
        if (ctx.tables.soillayers.XBOT(L2) > xm) {
          k = L2;
          break;
        }
      }
      SpringCurve below;
      bool below_in = false;
      // k is 0 when the midpoint lies below every layer bottom; the half curve then stays empty
      // and counts as not in soil.
      if (k >= 1 && typed && ctx.tables.soillayers.KSOIL(k) != soilcode::kUserCurves) {
        for (int L2 = 1; L2 <= model::kSoilLayers; ++L2) A.LAYNODE2(pile, L2) = 0;
        A.LAYNODE2(pile, k) = 1;
        A.LAYNODE1(pile, k) = 1;
        // Cleared rows, and the in-soil flag and depth of the midpoint: a builder that
        // returns at once (after an earlier failure) leaves a zero curve behind.
        for (int m = 1; m <= model::kInCurveFilePoints; ++m) pt.ptdefl(m) = pt.ptres(m) = 0.0;
        // Depth of the midpoint below the ground line, measured from the pile head coordinate; the
        // in-soil flag needs at least the 1e-6 tolerance.
        const double z = xm - ground - headx;
        pt.ptdepth = z;
        pt.ptinsoil = z >= kInSoilTol ? 1 : 0;
        PYCURVE(ctx, p, status, pile, pile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
        below.n = n;
        for (int m = 1; m <= n; ++m) {
          below.x(m) = pt.ptdefl(m);
          // Resistance per length times half the segment length: with h = 3 each p is scaled by
          // 1.5.
          below.y(m) = pt.ptres(m) * (h / 2.0);
        }
        // Both tests read back the values stored in ctx.state.curvepoint after PYCURVE has run.
        below_in = pt.ptinsoil == 1 && pt.ptdepth >= kInSoilTol;
      }
      // The half curves are summed only when both are in soil; otherwise the node keeps the half
      // curve below alone, and that curve's flag decides whether any points are written.
      if (spring_above_in && below_in) {
        spring_sum(below, spring, spring);
      } else {
        spring = below;
      }
      in_soil = below_in;
      // The half curve below becomes the half curve above for the next node.
      above = below;
      above_in = below_in;
    } else {
      // The tip: the half curve above alone, tested by the tip coordinate; without an
      // in-soil half curve above there is no spring.
      in_soil = X >= kInSoilTol && spring_above_in;
    }

    // The curve kind left by the most recent PYCURVE call; at the tip, and at a node whose segment
    // had no builder call, it comes from an earlier call.
    const int kind = pt.ptkind;
    if (!in_soil) {
      CURVEREC(ctx, curve_fmt_header(), {0, 0, kind});
      continue;
    }
    // n points give 2n - 1 mirrored rows, because point 1 is shared by both halves.
    CURVEREC(ctx, curve_fmt_header(), {1, 2 * n - 1, kind});
    write_mirrored(ctx, spring);
  }
}

}  // namespace trelk::soil
