/*
 * Finds a pile's axial or torsional curve, either a user table or a GENCURVES row, and maps a head
 * displacement or twist onto it. Inside the curve the value is interpolated; outside it the
 * beyond-curve control gives either the end value or 0, recording a failure only in INFORCE 1
 * calls. axial_response holds the axial logic shared by the spatial and planar entry points, which
 * differ only in the displacement passed and the warning texts in their AxialTexts table. For
 * generated curves with AXVARFLAG 1 it then runs AXCURVES, AXSOLVE and AXDIST, in that order, on
 * the caller's scratch. AXIALK0 and TORSK0 reuse the same curve lookup to get slopes.
 */
#include "pile/axialresp.hpp"

#include <algorithm>
#include <cmath>

#include "core/context.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "pile/channels.hpp"

namespace trelk::pile {

namespace {

// One curve of a pile: m points of (x, y), x the displacement or rotation, y the load or
// torque; from the user tables or from a row of GENCURVES.
struct Curve {
  // Number of usable points, indexed 1 to m; 0 makes every caller answer 0.
  int m = 0;
  // Set only for GENCURVES rows; it gates the load-distribution step of axial_response.
  bool generated = false;
  // The table pointers (ux/uy) and the generated-array pointers (gx/gy) are alternatives: x() and
  // y() read the table whenever ux or uy is set.
  const model::InputList<double>* ux = nullptr;
  const model::InputList<double>* uy = nullptr;
  const model::Array<double, 2>* gx = nullptr;
  const model::Array<double, 2>* gy = nullptr;
  int row = 0;
  double x(int i) const { return ux ? (*ux)(i) : (*gx)(row, i); }
  double y(int i) const { return uy ? (*uy)(i) : (*gy)(row, i); }
};

// npts is clamped to the shorter list. For example, npts 10 with 8 displacements and 7 loads gives
// 7, and a negative npts gives 0.
int list_points(int npts, const model::InputList<double>& a, const model::InputList<double>& b) {
  return std::clamp(npts, 0, std::min(a.size(), b.size()));
}

Curve generated_curve(const model::Array<model::I32, 1>& n, const model::Array<double, 2>& x,
                      const model::Array<double, 2>& y, int f) {
  Curve c;
  // An unallocated count array or a row outside it leaves m = 0.
  if (!n.allocated() || f < 1 || f > n.upper(1)) return c;
  // The point count is also capped by the column count of the array passed as x.
  c.m = std::clamp(static_cast<int>(n(f)), 0, static_cast<int>(x.upper(2)));
  c.generated = true;
  c.gx = &x;
  c.gy = &y;
  c.row = f;
  return c;
}

// The load-displacement curve of the pile.
Curve axial_curve(const RunContext& ctx, int pile) {
  const auto& A = ctx.run.arrays;
  const int num = A.PILELSUSER(pile);
  // A negative number -f selects generated row f; 0 or a positive number beyond the table list
  // leaves an empty curve.
  if (num < 0) return generated_curve(A.LSCURVEN, A.LSCURVEY, A.LSCURVEX, -num);
  Curve c;
  const auto& ls = ctx.input.axtqcurves.ls;
  if (num >= 1 && num <= ls.size()) {
    const auto& u = ls(num);
    c.m = list_points(u.npts, u.disp, u.load);
    c.ux = &u.disp;
    c.uy = &u.load;
  }
  return c;
}

// The torque-rotation curve of the pile.
Curve torsion_curve(const RunContext& ctx, int pile) {
  const auto& A = ctx.run.arrays;
  const int num = A.PILETRUSER(pile);
  if (num < 0) return generated_curve(A.TRCURVEN, A.TRCURVEY, A.TRCURVEX, -num);
  Curve c;
  const auto& tr = ctx.input.axtqcurves.tr;
  if (num >= 1 && num <= tr.size()) {
    const auto& u = tr(num);
    c.m = list_points(u.npts, u.rot, u.torque);
    c.ux = &u.rot;
    c.uy = &u.torque;
  }
  return c;
}

// Linear interpolation at x inside the curve (x(1) <= v <= x(m)), between the first point
// k (from the second on) whose x is at least v and the point before it.
double interpolate(const Curve& c, double v) {
  if (c.m < 2) return c.y(1);
  // The search starts at the second point and stops at m. For x = 0, 1, 3 and v = 2 it stops at k
  // = 3 and returns halfway between y(2) and y(3).
  int k = 2;
  while (k < c.m && c.x(k) < v) ++k;
  const double x0 = c.x(k - 1), x1 = c.x(k);
  const double y0 = c.y(k - 1), y1 = c.y(k);
  // A repeated x returns the later point's y instead of dividing by zero.
  if (!(x1 != x0)) return y1;
  return y0 + (y1 - y0) * (v - x0) / (x1 - x0);
}

// The warning templates: spatial and planar texts of the axial cases, and the torsion
// cases.
const io::Format& fmt_bearing_fail() {
  // Function-local statics are built once, even when first reached from several pile-loop threads
  // at the same time.
  static const io::Format f(
      "(/,5X,'** WARNING **  ','APPARENT FAILURE IN BEARING    ,',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_pullout_fail() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','APPARENT FAILURE IN PULL OUT    ',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_bearing_max() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','REACHED MAXIMUM LOAD IN BEARING  ',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_pullout_max() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','REACHED MAXIMUM LOAD IN PULLOUT  ',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_bearing_fail_2d() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','APPARENT FAILURE IN BEARING     ',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_bearing_max_2d() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','MAXIMUM LOAD REACHED IN BEARING  ',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_pullout_max_2d() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','MAXIMUM LOAD REACHED IN PULLOUT  ',2X,'PILE GROUP',I5,/,20X,'AX. DISP.=',E12.4,"
      "' > ',E12.4,5X,'AX. FORCE=',E12.4)");
  return f;
}
const io::Format& fmt_torsion_fail() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','APPARENT FAILURE IN TORSION     ',2X,'PILE GROUP',I5,/,20X,'ROTATION =',E12.4,"
      "' > ',E12.4,5X,'T. MOMENT=',E12.4)");
  return f;
}
const io::Format& fmt_torsion_max() {
  static const io::Format f(
      "(/,5X,'** WARNING **  ','MAXIMUM MOMENT REACHED IN TORSION ',2X,'PILE GROUP',I5,/,20X,'ROTATION =',E12.4,"
      "' > ',E12.4,5X,'T. MOMENT=',E12.4)");
  return f;
}

// The four warnings of one model's axial response.
struct AxialTexts {
  const io::Format& (*bearing_max)();
  const io::Format& (*bearing_fail)();
  const io::Format& (*pullout_max)();
  const io::Format& (*pullout_fail)();
};
constexpr AxialTexts kSpatialTexts{fmt_bearing_max, fmt_bearing_fail, fmt_pullout_max, fmt_pullout_fail};
// The planar table reuses the spatial pull-out failure text.
constexpr AxialTexts kPlanarTexts{fmt_bearing_max_2d, fmt_bearing_fail_2d, fmt_pullout_max_2d, fmt_pullout_fail};

// A displacement beyond an end of the curve, only in the iteration's own force evaluation
// (INFORCE 1): count the pile and keep the warning (pile, displacement, end displacement
// passed, value returned).
void beyond_end(const model::PileCall& call, PileEvents& ev, int counter, const io::Format& fmt, int pile, double d,
                double end, double value) {
  // Other call kinds get the same returned value but no count and no warning.
  if (call.inforce != 1) return;
  ev.count_failure(counter);
  ev.add_record(kWarnScratch, io::format_to_string(fmt, pile, d, end, value));
}

void axial_response(RunContext& ctx, int pile, double& force, double d, NodeSlots& movement, NodeSlots& axforce,
                    int& status, PileEvents& ev, loadtransfer::AxialScratch& scratch, const AxialTexts& texts,
                    const model::PileCall& call) {
  // The outputs are cleared first, so every early return leaves zero force and zero node arrays.
  movement.fill(0.0);
  axforce.fill(0.0);
  force = 0.0;
  // A zero displacement answers 0 without looking up the curve.
  if (d == 0.0) return;
  const Curve c = axial_curve(ctx, pile);
  if (c.m < 1) return;

  const bool capacity = ctx.run.anlctl.beyond_curve_rule_ctl() == 1;
  const double first = c.x(1), last = c.x(c.m);
  // For a curve from x = -0.5 to 0.5 and d = 0.7: under the capacity rule the force is y(m) and
  // the code falls through to the distribution; otherwise the force stays 0 and the distribution
  // is skipped.
  if (d > last) {
    // Bearing side.
    if (capacity) {
      force = c.y(c.m);
      beyond_end(call, ev, kFailBearing, texts.bearing_max(), pile, d, last, force);
    } else {
      beyond_end(call, ev, kFailBearing, texts.bearing_fail(), pile, d, last, 0.0);
      return;
    }
  } else if (d < first) {
    // Pull-out side.
    if (capacity) {
      force = c.y(1);
      beyond_end(call, ev, kFailPullout, texts.pullout_max(), pile, d, first, force);
    } else {
      beyond_end(call, ev, kFailPullout, texts.pullout_fail(), pile, d, first, 0.0);
      return;
    }
  } else {
    force = interpolate(c, d);
  }

  // The load and movement along the pile, from its generated curve's transfer tables.
  if (ctx.run.anlctl.axvarflag == 1 && c.generated) {
    const int property = ctx.run.arrays.PILEPROP(pile);
    loadtransfer::AXCURVES(ctx, pile, property, d, status, scratch);
    loadtransfer::AXSOLVE(ctx, pile, property, d, status, scratch);
    loadtransfer::AXDIST(ctx, pile, property, d, status, scratch, movement, axforce);
    // The solver status is always passed on; the call status only when it is nonzero.
    ev.raise_solver_status(scratch.solvstat);
    if (status != 0) ev.raise_status(status);
    // A displacement below sp(1e-25) in magnitude is returned as the force itself; otherwise the
    // force is the distributed head slot. It is read before the PILEAXFAC scaling below, so it
    // stays unscaled.
    force = std::abs(d) < sp(1e-25) ? d : axforce(4);
    const double fac = ctx.run.arrays.PILEAXFAC(pile);
    for (int k = 1; k <= model::kNodeSlots; ++k) axforce(k) *= fac;
  }
}

// With fewer than two points the slope is 0. Mode 1 with x = -2, -1, 1, 3 stops at k = 3 and takes
// the segment from point 2 to point 3. A zero-length segment also gives 0.
double slope(const Curve& c, int mode) {
  if (c.m < 2) return 0.0;
  int k = c.m;
  if (mode == 1) {
    k = 2;
    while (k < c.m && c.x(k) < 0.0) ++k;
  }
  const int k0 = mode == 1 ? k - 1 : 1;
  const double dx = c.x(k) - c.x(k0);
  return dx != 0.0 ? (c.y(k) - c.y(k0)) / dx : 0.0;
}

}  // namespace

void AXIALRESP(RunContext& ctx, int pile, double& force, std::span<const double, 6> disp, NodeSlots& movement,
               NodeSlots& axforce, int& status, PileEvents& ev, loadtransfer::AxialScratch& scratch,
               const model::PileCall& call) {
  axial_response(ctx, pile, force, disp[0], movement, axforce, status, ev, scratch, kSpatialTexts, call);
}

void AXIALRESP2D(RunContext& ctx, int pile, double& force, double d, NodeSlots& movement, NodeSlots& axforce,
                 int& status, PileEvents& ev, loadtransfer::AxialScratch& scratch, const model::PileCall& call) {
  axial_response(ctx, pile, force, d, movement, axforce, status, ev, scratch, kPlanarTexts, call);
}

void TORSRESP(RunContext& ctx, int pile, double& torque, std::span<const double, 6> disp, PileEvents& ev,
              const model::PileCall& call) {
  torque = 0.0;
  // Unlike the axial case, a zero twist is still looked up on the curve.
  const double r = disp[3];
  const Curve c = torsion_curve(ctx, pile);
  if (c.m < 1) return;
  const bool capacity = ctx.run.anlctl.beyond_curve_rule_ctl() == 1;
  const double first = c.x(1), last = c.x(c.m);
  // Both ends are handled in one branch, and either one returns without interpolating.
  if (r > last || r < first) {
    const bool bearing = r > last;
    const double end = bearing ? last : first;
    if (capacity) {
      torque = bearing ? c.y(c.m) : c.y(1);
      beyond_end(call, ev, kFailTorsion, fmt_torsion_max(), pile, r, end, torque);
    } else {
      beyond_end(call, ev, kFailTorsion, fmt_torsion_fail(), pile, r, end, 0.0);
    }
    return;
  }
  torque = interpolate(c, r);
}

// A pile without a curve, or with a one-point curve, gets a slope of 0.
void AXIALK0(const RunContext& ctx, int pile, int mode, double& k0) { k0 = slope(axial_curve(ctx, pile), mode); }

void TORSK0(const RunContext& ctx, int pile, int mode, double& k0) { k0 = slope(torsion_curve(ctx, pile), mode); }

}  // namespace trelk::pile
