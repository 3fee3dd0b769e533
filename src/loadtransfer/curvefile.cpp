// The axial and torsional springs of the curve file.
#include "loadtransfer/curvefile.hpp"

#include <algorithm>

#include "core/context.hpp"
#include "io/single_precision.hpp"
#include "loadtransfer/axdist.hpp"
#include "loadtransfer/shapes.hpp"
#include "loadtransfer/unitres.hpp"
#include "model/modelarrays.hpp"
#include "soil/pyplot.hpp"
#include "soil/sectprops.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::loadtransfer {

namespace {

using soil::CURVEREC;
using soil::SpringCurve;

// 1e-6 as a single: the in-soil test.
constexpr double kInSoilTol = 9.999999974752427e-7;
// Points of a mirrored spring.
constexpr int kSpringPoints = 2 * kCurvePoints - 1;

// The enumerator values are the spring-type numbers written into each pile's header record: 2 for
// axial, 3 for torsional.
enum class Spring { Axial = 2, Torsional = 3 };

// The soil-model code of a half segment: the first layer whose bottom lies below x, else
// the first layer.
int segment_code(const RunContext& ctx, double x) {
  const auto& sl = ctx.tables.soillayers;
  // NLAYER is clamped to 0..kMaxSoilLayers so that a bad count cannot index past the layer table.
  // With no layers the loop is skipped and layer 1's code is returned.
  const int nl = std::clamp(sl.NLAYER, 0, model::kMaxSoilLayers);
  for (int k = 1; k <= nl; ++k)
    if (sl.XBOT(k) > x) return sl.KSOIL(k);
  return sl.KSOIL(1);
}

// Per-pile values gathered once by pile_of. When the pile type or its section count is out of
// range, kind, L, the diameters and the tip area stay 0 and typed stays false, so every node of
// the pile is written as not in soil.
struct Pile {
  int i = 0, p = 0, kind = 0, nsect = 0, ncf = 0;
  double L = 0.0, h = 0.0, x0 = 0.0, ground = 0.0, headx = 0.0, theta = 0.0;
  double D1 = 0.0, Dtip = 0.0, Atip = 0.0;
  bool typed = false;
};

Pile pile_of(const RunContext& ctx, int i) {
  const auto& A = ctx.run.arrays;
  Pile pl;
  pl.i = i;
  pl.p = A.PILEPROP(i);
  pl.ncf = ctx.input.curvefile.ncf;
  pl.x0 = A.PILEX(i);
  pl.ground = A.PILEGROUND(i);
  pl.headx = A.PILEHEADX(i);
  pl.theta = A.PILEANGLE(i);
  if (pl.p >= 1 && pl.p <= model::kMaxPileTypes) {
    const auto& pt = ctx.tables.piletypes;
    const auto& st = *ctx.tables.psecttables;
    pl.nsect = pt.PTNSECT(pl.p);
    pl.typed = pl.nsect >= 1 && pl.nsect <= model::kMaxSections;
    if (pl.typed) {
      pl.kind = pt.PTKIND(pl.p);
      pl.L = pt.PTLENGTH(pl.p);
      pl.D1 = st.SECDIAM.top(pl.p, 1);
      pl.Dtip = st.SECDIAM.bot(pl.p, pl.nsect);
      pl.Atip = st.SECAREA.bot(pl.p, pl.nsect);
    }
  }
  // Segment length along the pile, e.g. L = 30 and NCF = 10 give h = 3. With NCF of 0 or less h is
  // 0, and springs writes one node at most.
  pl.h = pl.ncf >= 1 ? pl.L / pl.ncf : 0.0;
  return pl;
}

// The half-segment spring at midpoint xm: the t-z shape of the point as a force (axial)
// or a torque against twist (torsional). phideg receives the friction angle in degrees.
bool half_segment(RunContext& ctx, const Pile& pl, Spring kind, double xm, double z, SpringCurve& s, int& code,
                  double& phideg, int& st) {
  // The code goes back to the caller, so that the tip curve built at node NCF uses the code of
  // that node's lower half segment.
  code = segment_code(ctx, xm);
  const double D = soil::PSECTDIAM(ctx, pl.i, pl.p, xm);
  const double fmax = soil::FMAXAT(ctx, xm, st);
  if (st != 0) return false;
  double tmax = curve_point_tmax(ctx, pl.kind, code, xm, z, z, pl.theta, fmax, st);
  if (st != 0) return false;
  phideg = soil::BPHIAT(ctx, xm, st) * 180.0 / sp(3.1416);
  if (st != 0) return false;
  TzCurve c;
  // The shape is always built with the first section's diameter D1, while the force below scales
  // with the local diameter D at xm.
  TZSELECT(ctx.run.numconst.unitsys, pl.kind, code, pl.D1, tmax, phideg, c);

  const double pi = kCurveFilePi;
  // Each half-segment curve leaves this pi in the run's PI word.
  ctx.run.numconst.pi = pi;
  s.n = kCurvePoints;
  for (int k = 1; k <= kCurvePoints; ++k) {
    if (kind == Spring::Axial) {
      s.x(k) = c.z(k);
      // Force is unit friction times the half segment's shaft area pi D h / 2, e.g. t = 2, D = 1,
      // h = 3 gives 2 x pi x 1 x 3 x 0.5, about 9.42.
      s.y(k) = c.t(k) * pi * D * pl.h * 0.5;
    } else {
      // Twist is the movement divided by the radius, and torque is the force times the radius D /
      // 2, which gives pi D^2 h / 4.
      s.x(k) = c.z(k) / (D / 2.0);
      s.y(k) = c.t(k) * pi * (D * D) * pl.h / 2.0 * 0.5;
    }
  }
  return true;
}

// The axial tip curve at the tip X(NCF + 1) with the tip code of the last half segment.
bool tip_curve(RunContext& ctx, const Pile& pl, int code, double phideg_last, TipCurve& tip, int& st) {
  const int units = ctx.run.numconst.unitsys;
  // Coordinate of the tip node, PILEX + NCF h; zt is its depth below the ground line after
  // removing headx.
  const double xt = pl.x0 + pl.ncf * pl.h;
  const double zt = xt - pl.ground - pl.headx;
  double e50 = soil::E50AT(ctx, xt);
  const double c = soil::COHESIONAT(ctx, xt, st);
  if (st != 0) return false;
  // A non-positive E50 is replaced by the soil default derived from the cohesion, because QWCURVE
  // rejects a near-zero e50 for a clay-like driven tip.
  if (e50 <= 0.0) soil::E50DEFAULT(c, e50, units);
  const double phi = soil::PHIAT(ctx, xt, st);
  if (st != 0) return false;
  const double qtip = axdist_tip_capacity(ctx, pl.kind, code, xt, zt, pl.Atip, c, phi, st);
  if (st != 0) return false;
  QWCURVE(ctx, pl.kind, code, qtip, pl.D1, pl.Dtip, e50, phideg_last, tip, st);
  return st == 0;
}

void write_points(RunContext& ctx, const SpringCurve& s, const TipCurve* tip) {
  const auto& P = soil::curve_fmt_point();
  int k = 0;
  // The points from s.n down to 2 are written negated, then points 1..s.n follow, so the origin
  // lands at record s.n (10) in a 2n - 1 = 19 point mirrored spring.
  for (int m = s.n; m >= 2; --m) CURVEREC(ctx, P, {++k, -s.x(m), -s.y(m)});
  for (int m = 1; m <= s.n; ++m) {
    double f = s.y(m);
    // The tip load is added only on the positive side, from point 2 on, at that point's movement;
    // the origin keeps zero force.
    if (tip != nullptr && m >= 2) f += tip_load_at(*tip, s.x(m));
    CURVEREC(ctx, P, {++k, s.x(m), f});
  }
}

void springs(RunContext& ctx, int pile, Spring kind, int& status) {
  const Pile pl = pile_of(ctx, pile);
  const int ncf = pl.ncf;
  const auto& H = soil::curve_fmt_header();
  CURVEREC(ctx, H, {pile, ncf + 1, static_cast<int>(kind)});

  int st = 0;  // this routine's own failures
  // st goes into the caller's status only while status is 0, so an earlier failure is kept, and an
  // earlier failure alone never stops this routine.
  const auto fail = [&] {
    if (status == 0) status = st;
  };

  SpringCurve above;
  bool prev_in = false;
  TipCurve tip;
  bool have_tip = false;

  for (int j = 1; j <= ncf + 1; ++j) {
    const double X = pl.x0 + (j - 1) * pl.h;
    const double xm = X + pl.h / 2.0;
    const double z = xm - pl.ground - pl.headx;
    const bool tipnode = j == ncf + 1;
    bool in = pl.typed && z >= kInSoilTol;
    // The tip has only the half segment above: without it in soil there is no spring.
    if (tipnode) in = in && prev_in;

    CURVEREC(ctx, soil::curve_fmt_node(), {j, X});
    CURVEREC(ctx, H, {in ? 1 : 0, in ? kSpringPoints : 0});
    if (!in) {
      prev_in = false;
      continue;
    }

    SpringCurve spring;
    if (!tipnode) {
      SpringCurve below;
      int code = 0;
      double phideg = 0.0;
      if (!half_segment(ctx, pl, kind, xm, z, below, code, phideg, st)) return fail();
      if (prev_in) {
        // Both half segments are in soil, so the node's spring is their sum; without an upper one
        // the lower half segment stands alone.
        soil::spring_sum(below, above, spring);
      } else {
        spring = below;
      }
      // This half segment becomes the upper half of the next node, and the tip node reuses it
      // alone.
      above = below;
      // The tip curve is built while handling node NCF, so its failure ends the routine after that
      // node's header and count records are written.
      if (kind == Spring::Axial && j == ncf) {
        if (!tip_curve(ctx, pl, code, phideg, tip, st)) return fail();
        have_tip = true;
      }
    } else {
      spring = above;
    }
    prev_in = true;

    write_points(ctx, spring, tipnode && have_tip ? &tip : nullptr);
  }
}

}  // namespace

void AXIALLC(RunContext& ctx, int pile, int& status) { springs(ctx, pile, Spring::Axial, status); }

void TORSIONLC(RunContext& ctx, int pile, int& status) { springs(ctx, pile, Spring::Torsional, status); }

}  // namespace trelk::loadtransfer
