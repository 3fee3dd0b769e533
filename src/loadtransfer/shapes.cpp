/*
 * Builds ten-point side-friction and tip curves, from ratio tables or closed forms, picks among
 * them by pile kind and soil-model code, and reads values off finished curves by linear
 * interpolation. The builders only fill the caller's curve. QWCURVE is the only routine that
 * writes output, and only its warning after qw_shape reports a failure. tz_at and tip_load_at
 * expect point 1 at the origin and movements in non-decreasing order.
 */
#include "loadtransfer/shapes.hpp"
#include "model/codes.hpp"

#include <cmath>

#include "core/context.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"

namespace trelk::loadtransfer {

namespace soilcode = model::soilcode;

namespace {

// Fill points 2..10 with z = zr(i) x zscale and t = tr(i) x tmax; point 1 is the origin.
void fill_ratio(const double (&zr)[9], const double (&tr)[9], double zscale, double tmax, TzCurve& c) {
  c.t(1) = 0.0;
  c.z(1) = 0.0;
  for (int i = 0; i < 9; ++i) {
    // Each ratio is rounded to single precision before scaling, e.g. TZCLAYDS with D = 2, tmax =
    // 1.5 gives point 2 at z = 0.002, t = 0.765.
    c.z(i + 2) = sp(zr[i]) * zscale;
    c.t(i + 2) = sp(tr[i]) * tmax;
  }
}

// Movement ratios of the drilled-shaft shapes (times the diameter).
constexpr double kDsZ[9] = {0.001, 0.002, 0.003, 0.005, 0.006, 0.008, 0.012, 0.016, 0.10};
constexpr double kClayDsT[9] = {0.51, 0.72, 0.90, 0.925, 0.945, 0.955, 0.925, 0.90, 0.835};
constexpr double kSandDsT[9] = {0.335, 0.58, 0.72, 0.86, 0.91, 0.95, 0.965, 0.96, 0.95};
constexpr double kApiZ[9] = {0.0016, 0.0031, 0.0057, 0.008, 0.01, 0.02, 0.03, 0.05, 0.10};
constexpr double kApiT[9] = {0.30, 0.50, 0.75, 0.90, 1.00, 0.80, 0.80, 0.80, 0.80};
// Driven pile: movements in inches.
constexpr double kDrivenZ[9] = {0.01, 0.02, 0.04, 0.06, 0.08, 0.12, 0.16, 0.5, 10.0};
constexpr double kDrivenT[9] = {0.18, 0.38, 0.79, 0.97, 1.00, 0.97, 0.93, 0.93, 0.93};
// Hyperbolic shape: movements in inches.
constexpr double kHyperZ[9] = {0.01, 0.02, 0.04, 0.06, 0.08, 0.12, 0.16, 0.5, 2.5};

// Tip curves.
constexpr double kSandDrivenW[9] = {0.0001, 0.005, 0.01, 0.05, 0.1, 0.2, 0.4, 0.8, 5.0};
constexpr double kSandDrivenWSI[9] = {2.54e-6, 0.000127, 0.000254, 0.00127, 0.00254,
                                      0.00508, 0.01016, 0.02032, 0.127};
constexpr double kDsTipW[9] = {0.005, 0.01, 0.015, 0.025, 0.03, 0.04, 0.05, 0.07, 0.10};
constexpr double kSandDsQ[9] = {0.175, 0.345, 0.485, 0.65, 0.73, 0.88, 1.015, 1.195, 1.46};
constexpr double kClayDsQ[9] = {0.395, 0.56, 0.70, 0.865, 0.90, 0.95, 0.97, 0.98, 0.99};
constexpr double kUserClayW[9] = {0.002, 0.013, 0.042, 0.073, 0.10, 0.12, 0.15, 0.18, 0.20};
constexpr double kUserClayQ[9] = {0.25, 0.5, 0.75, 0.9, 1, 1, 1, 1, 1};

constexpr const char* kE50Text = "THE VALUE OF E50 AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE";
constexpr const char* kCohText = "THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE";

}  // namespace

void TZCLAYDS(double D, double tmax, TzCurve& c) { fill_ratio(kDsZ, kClayDsT, D, tmax, c); }

void TZSANDDS(double D, double tmax, TzCurve& c) { fill_ratio(kDsZ, kSandDsT, D, tmax, c); }

void TZAPICLAY(double D, double tmax, TzCurve& c) { fill_ratio(kApiZ, kApiT, D, tmax, c); }

void TZDRIVEN(int unitsys, double tmax, TzCurve& c) {
  // Movements stay in inches in US units and are otherwise scaled by 0.0254, e.g. 0.5 becomes
  // 0.0127.
  fill_ratio(kDrivenZ, kDrivenT, unitsys == kUnitsUS ? 1.0 : sp(0.0254), tmax, c);
}

void TZHYPER(int unitsys, double& tmax, double phi, TzCurve& c) {
  // The floor keeps tmax from being zero, since z / tmax divides by it.
  if (tmax <= 1e-15) tmax = sp(0.001);
  // Initial stiffness from the friction angle: plateaus joined by ramps of 1333.3 per
  // degree (the ramps stop just short of the next plateau).
  const double ramp = sp(1333.3);
  double k0;
  // Piecewise in phi, e.g. phi = 30 gives 6000 + 2 x 1333.3 = 8666.6, and phi = 31 gives 9999.9,
  // just short of the 10000 plateau.
  if (phi <= 28.0) {
    k0 = 6000.0;
  } else if (phi <= 31.0) {
    k0 = 6000.0 + ramp * (phi - 28.0);
  } else if (phi <= 32.0) {
    k0 = 10000.0;
  } else if (phi <= 34.0) {
    k0 = 10000.0 + ramp * (phi - 32.0);
  } else if (phi <= 35.0) {
    k0 = 14000.0;
  } else if (phi <= 38.0) {
    k0 = 14000.0 + ramp * (phi - 35.0);
  } else {
    k0 = 18000.0;
  }
  c.t(1) = 0.0;
  c.z(1) = 0.0;
  if (unitsys == kUnitsUS) {
    for (int i = 0; i < 9; ++i) {
      const double z = sp(kHyperZ[i]);
      c.z(i + 2) = z;
      // Hyperbola with initial slope k0 / 144 and asymptote tmax, e.g. tmax = 1, k0 = 6000, z =
      // 0.01 gives 0.01 / (0.01 + 0.024), about 0.294.
      c.t(i + 2) = z / (z / tmax + 144.0 / k0);
    }
  } else {
    // Work in psf-like units (x 20.88), then back, with the movements in inches
    // converted to metres afterwards.
    const double f = sp(20.88);
    const double T = f * tmax;
    for (int i = 0; i < 9; ++i) {
      const double z = sp(kHyperZ[i]);
      c.t(i + 2) = (z / (z / T + 1.0 / k0)) / f;
      c.z(i + 2) = z * sp(0.0254);
    }
    // tmax is written back after passing through the 20.88 scaling and its inverse.
    tmax = T / f;
  }
}

void TZSELECT(int unitsys, int kind, int code, double D, double& tmax, double phi, TzCurve& c) {
  const bool drilled = kind == kDrilledShaft;
  switch (code) {
    case 4:
    case 7:
    case 8:
      if (drilled)
        TZSANDDS(D, tmax, c);
      else
        TZHYPER(unitsys, tmax, phi, c);
      return;
    case 5:
      if (!drilled)
        TZAPICLAY(D, tmax, c);
      else if (phi > 1.0)
        TZSANDDS(D, tmax, c);
      else
        TZCLAYDS(D, tmax, c);  // at or below 1 degree the point is taken as clay
      return;
    case 12:
      if (drilled)
        TZCLAYDS(D, tmax, c);
      else
        TZAPICLAY(D, tmax, c);
      return;
    default:
      // 0 to 3, 6, 9, 10, 11, 13, 14, and any code outside the table: the clay shapes.
      if (drilled)
        TZCLAYDS(D, tmax, c);
      else
        TZDRIVEN(unitsys, tmax, c);
      return;
  }
}

// Sand-like codes are 4, 7, 8, 9, 11 and 12, plus any code above 14; everything else, including
// negative codes, is clay-like.
bool tip_is_sandlike(int code) {
  switch (code) {
    case 4:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
      return true;
    default:
      return code > 14;
  }
}

int qw_shape(int unitsys, int kind, int code, double qtip, double d1, double dtip, double e50,
             double phideg, TipCurve& tip) {
  const bool drilled = kind == kDrilledShaft;
  // Reference movement 0.05 D1, kept in the curve. For a driven sand tip the load reaches qtip at
  // this movement.
  const double wref = sp(0.05) * d1;
  auto fill = [&](const double (&wr)[9], double wscale, const double (&qr)[9]) {
    for (int i = 0; i < 9; ++i) {
      tip.w(i + 2) = sp(wr[i]) * wscale;
      tip.q(i + 2) = sp(qr[i]) * qtip;
    }
  };
  if (tip_is_sandlike(code)) {
    if (drilled) {
      fill(kDsTipW, d1, kSandDsQ);
    } else {
      // The exponent falls with the friction angle. q = qtip (w / wref)^p, so with p = 0.5 a
      // movement of wref / 4 carries qtip / 2. These movements are fixed, not scaled by D1.
      const double p = phideg <= 31.0 ? 0.5 : (phideg <= 38.0 ? sp(0.333) : 0.25);
      const double(&wr)[9] = unitsys == kUnitsSI ? kSandDrivenWSI : kSandDrivenW;
      for (int i = 0; i < 9; ++i) {
        const double w = sp(wr[i]);
        tip.w(i + 2) = w;
        tip.q(i + 2) = qtip * std::pow(w / wref, p);
      }
    }
  } else if (drilled) {
    fill(kDsTipW, d1, kClayDsQ);
  } else if (code == soilcode::kUserCurves) {
    fill(kUserClayW, d1, kUserClayQ);
  } else {
    if (std::abs(e50) < 1e-14) return kStatusLsE50Zero;
    if (std::abs(qtip) < 1e-14) return kStatusLsCohesionZero;
    // Clay-like driven tip: q = k sqrt(w) reaches qtip at W = (qtip / k)^2 = 8 Dtip e50, e.g. Dtip
    // = 1, e50 = 0.01 gives W = 0.08. Points 2..8 lie at W/8..7W/8, and points 9 and 10 (W and
    // 10W) hold qtip.
    const double k = 0.5 * qtip / std::sqrt(2.0 * dtip * e50);
    const double W = (qtip / k) * (qtip / k);
    for (int i = 2; i <= 8; ++i) {
      tip.w(i) = (i - 1) * W / 8.0;
      tip.q(i) = k * std::sqrt(tip.w(i));
    }
    tip.w(9) = W;
    tip.w(10) = 10.0 * W;
    tip.q(9) = qtip;
    tip.q(10) = qtip;
  }
  tip.q(1) = 0.0;
  tip.w(1) = 0.0;
  tip.wref = wref;
  return 0;
}

const char* qw_failure_text(int status) {
  if (status == kStatusLsE50Zero) return kE50Text;
  if (status == kStatusLsCohesionZero) return kCohText;
  return "";
}

void QWCURVE(RunContext& ctx, int kind, int code, double qtip, double d1, double dtip, double e50,
             double phideg, TipCurve& tip, int& status) {
  const int st = qw_shape(ctx.run.numconst.unitsys, kind, code, qtip, d1, dtip, e50, phideg, tip);
  // On success the status word is left as it was.
  if (st == 0) return;
  status = st;
  static const io::Format fmt("(/,29X,\"**** WARNING ****\",/,5X,A)");
  const char* text = qw_failure_text(st);
  io::write(ctx.run.units, model::fch::RESULTSFILE, fmt, text);
  io::write(ctx.run.units, model::fch::RUNTIMEFILE, fmt, text);
}

double tz_at(const TzCurve& c, double w) {
  // The curve is held constant beyond its last point and before its first.
  if (w >= c.z(kCurvePoints)) return c.t(kCurvePoints);
  if (w <= c.z(1)) return c.t(1);
  // First point beyond w; the one before it lies at or below w, so the span is positive.
  int i = 2;
  while (c.z(i) <= w) ++i;
  return c.t(i - 1) + (w - c.z(i - 1)) * (c.t(i) - c.t(i - 1)) / (c.z(i) - c.z(i - 1));
}

double tip_load_at(const TipCurve& tip, double w) {
  if (!(w > tip.w(1))) return tip.q(1);
  int i = 2;
  while (i < kCurvePoints && tip.w(i) < w) ++i;
  const double span = tip.w(i) - tip.w(i - 1);
  if (!(span > 0.0)) return tip.q(i);  // a degenerate last segment: no slope to extend
  return tip.q(i - 1) + (w - tip.w(i - 1)) * (tip.q(i) - tip.q(i - 1)) / span;
}

}  // namespace trelk::loadtransfer
