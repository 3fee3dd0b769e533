/*
 * Estimates maximum unit side friction and tip resistance from soil strength wherever the soil
 * data give none. AXUNITRES reads fmax at x and only when it is below 1e-10 looks up strength
 * (strength_at) and fills both the driven and drilled side estimates. It then reads the tip
 * maximum and only when that is also below 1e-10 computes tip estimates, reusing the strength
 * already fetched. curve_point_tmax and curve_tip_capacity apply the same rule functions for one
 * pile kind at a time; a lookup that sets status ends each routine at once.
 */
#include "loadtransfer/unitres.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <cmath>

#include "core/context.hpp"
#include "io/single_precision.hpp"
#include "loadtransfer/shapes.hpp"
#include "soil/soilprops.hpp"

namespace trelk::loadtransfer {

namespace soilcode = model::soilcode;

namespace {

// Soil strength at one depth, looked up once.
struct Strength {
  double gamma = 0.0, c = 0.0, phi = 0.0;
};

// Effective unit weight (mean from the surface), cohesion and friction angle at x. False
// when a lookup set the status.
bool strength_at(RunContext& ctx, double x, Strength& s, int& status) {
  // Each lookup is checked before the next, so a failed unit-weight lookup skips cohesion and
  // friction angle.
  s.gamma = soil::AVGUNITWT(ctx, x, status);
  if (status != 0) return false;
  s.c = soil::COHESIONAT(ctx, x, status);
  if (status != 0) return false;
  s.phi = soil::PHIAT(ctx, x, status);
  return status == 0;
}

// Codes whose side friction and tip follow the clay rules.
bool clay_side(int code) {
  switch (code) {
    case soilcode::kSoftClay: case soilcode::kStiffClayWater: case soilcode::kStiffClay: case soilcode::kStiffClayK: case soilcode::kLiquefiedSand: case soilcode::kSoftClayJ: case soilcode::kSoftClayK: return true;
    default: return false;
  }
}

// Tip codes estimated as 9 c.
bool tip_nine_c(int code) {
  switch (code) {
    case soilcode::kSoftClay: case soilcode::kStiffClayWater: case soilcode::kStiffClay: case soilcode::kStiffClayK: case soilcode::kSoftClayJ: case soilcode::kSoftClayK:
    // Unlike clay_side, this also takes user curves, vuggy limestone and weak rock, so those tips
    // get 9 c while their sides follow their own rules.
    case soilcode::kUserCurves: case soilcode::kVuggyLimestone: case soilcode::kWeakRock: case soilcode::kLiquefiedSand: return true;
    default: return false;
  }
}

// The soil is taken as clay at the tip when it has cohesion and no friction.
bool cohesive_tip(double c, double phi) { return c > sp(0.1) && phi < 1e-4; }

}  // namespace

double alpha_factor(int unitsys, double c, double z, double gamma) {
  // Example: c = 2, z = 10, gamma = 0.1 gives psi = 2 and alpha = 0.5 / 2^0.25 ≈ 0.42; in US units
  // c < 3.47, so alpha becomes 1.0.
  double psi = c / z / gamma;
  if (!(psi >= 1e-10)) psi = 1e-10;  // also catches 0/0 of an empty profile
  // Both branches give 0.5 at psi = 1, so alpha is continuous and falls below 0.5 only for psi >
  // 1.
  double alpha = psi <= 1.0 ? 0.5 / std::sqrt(psi) : 0.5 / std::pow(psi, 0.25);
  if (alpha < 0.5) {
    if ((unitsys == kUnitsUS && c < sp(3.47)) || (unitsys == kUnitsSI && c < 24.0)) alpha = 1.0;
  }
  return alpha;
}

double beta_depth(int unitsys, double dist) {
  if (unitsys == kUnitsUS) return dist / 12.0;
  if (unitsys == kUnitsSI) return dist / sp(0.3048);
  return 0.0;
}

double beta_factor(double zft) {
  // The max keeps sqrt off negative depths. Example: zft = 16 gives 1.5 - 0.54 = 0.96; zft = 100
  // gives 0.15, clamped to 0.25.
  const double beta = sp(1.5) - sp(0.135) * std::sqrt(std::max(zft, 1e-7));
  return std::clamp(beta, sp(0.25), sp(1.2));
}

double bearing_nq(double phi) {
  // Radians to degrees. Example: phi = 0.5 gives d ≈ 28.65 and Nq = 12 + 3.65 × 1.6 ≈ 17.84.
  const double d = sp(57.296) * phi;
  if (d <= 20.0) return 8.0;
  if (d <= 25.0) return 8.0 + (d - 20.0) * 4.0 / 5.0;
  if (d <= 30.0) return 12.0 + (d - 25.0) * 8.0 / 5.0;
  if (d <= 35.0) return 20.0 + (d - 30.0) * 20.0 / 5.0;
  if (d <= 40.0) return 40.0 + (d - 35.0) * 10.0 / 5.0;
  return 50.0;
}

double drilled_sand_tip(int unitsys, double phi, double gamma, double z, double nq, bool& sand_value) {
  sand_value = true;
  // The token 0.1 applies in every unit system and still counts as a sand value.
  if (phi < sp(0.5236)) return sp(0.1);
  const bool dense = phi >= sp(0.628);
  if (unitsys == kUnitsUS) return dense ? sp(555.56) : sp(222.2);
  if (unitsys == kUnitsSI) return dense ? 3830.0 : 1530.0;
  // Reached only in consistent units with phi of at least 0.5236.
  sand_value = false;
  return gamma * z * nq;
}

double driven_side_friction(int unitsys, int code, double c, double phi, double gamma, double z, double batter,
                            double fmax) {
  if (clay_side(code)) return alpha_factor(unitsys, c, z, gamma) * c;
  switch (code) {
    case soilcode::kVuggyLimestone:
    case soilcode::kWeakRock:
      return sp(0.1) * c;
    case soilcode::kSand:
    case soilcode::kApiSand:
      return batter * gamma * z * std::tan(phi - sp(0.087));
    case soilcode::kSilt:
      return sp(0.8) * gamma * z * std::tan(phi - sp(0.087)) + alpha_factor(unitsys, c, z, gamma) * c;
    case soilcode::kUserCurves:
    case soilcode::kElastic:
      return fmax;
    default:
      return 0.0;
  }
}

double drilled_side_friction(int code, double c, double gamma, double z, double zft, double fmax) {
  if (clay_side(code)) return sp(0.55) * c;
  switch (code) {
    case soilcode::kVuggyLimestone:
    case soilcode::kWeakRock:
      return sp(0.1) * c;
    case soilcode::kSand:
    case soilcode::kApiSand:
      return beta_factor(zft) * gamma * z;
    case soilcode::kSilt:
      return sp(0.55) * c + beta_factor(zft) * gamma * z;
    case soilcode::kUserCurves:
    case soilcode::kElastic:
      return fmax;
    default:
      return 0.0;
  }
}

void AXUNITRES(RunContext& ctx, int code, double x, int& fflag, double& fdriven, double& fdrilled, int& qflag,
               double& qdriven, double& qdrilled, int& status) {
  const int units = ctx.run.numconst.unitsys;
  const double fmax = soil::FMAXAT(ctx, x, status);
  if (status != 0) return;
  fdriven = 0.0;
  fdrilled = 0.0;

  // Depth below the top of the profile; at the very top taken as 1.
  double z = x - ctx.tables.soillayers.XTOP(1);
  // Keeps c / z / gamma in alpha_factor finite and the overburden gamma z nonzero at the profile
  // top.
  if (z < 1e-10) z = 1.0;

  Strength s;
  bool have = false;
  if (fmax >= 1e-10) {
    fflag = 0;
  } else {
    fflag = 1;
    if (!strength_at(ctx, x, s, status)) return;
    have = true;
    // The side rule here always uses the plain 0.8 factor, and beta depth is taken from z.
    fdriven = driven_side_friction(units, code, s.c, s.phi, s.gamma, z, sp(0.8), fmax);
    fdrilled = drilled_side_friction(code, s.c, s.gamma, z, beta_depth(units, z), fmax);
  }

  qflag = 0;
  qdriven = 0.0;
  qdrilled = 0.0;
  const double qmax = soil::TIPMAXAT(ctx, x, status);
  // A given tip value, or a failed lookup, leaves qflag 0 and both tip estimates 0.
  if (status != 0 || qmax >= 1e-10) return;
  if (!have && !strength_at(ctx, x, s, status)) return;
  // A tip with cohesion and no friction is treated as stiff clay, so it gets 9 c whatever the
  // layer code.
  const int wcode = cohesive_tip(s.c, s.phi) ? soilcode::kStiffClay : code;
  if (tip_nine_c(wcode)) {
    // Codes that match neither branch keep 0 but still report qflag 1.
    qdriven = qdrilled = 9.0 * s.c;
  } else if (wcode == soilcode::kSand || wcode == soilcode::kSilt || wcode == soilcode::kApiSand) {
    const double nq = bearing_nq(s.phi);
    bool sand_value;
    qdriven = s.gamma * z * nq;
    qdrilled = drilled_sand_tip(units, s.phi, s.gamma, z, nq, sand_value);
    if (wcode == soilcode::kSilt) {
      qdriven += 9.0 * s.c;
      qdrilled += 9.0 * s.c;
    }
  }
  qflag = 1;
}

double curve_point_tmax(RunContext& ctx, int kind, int code, double x, double z, double refdist, double theta,
                        double fmax, int& status) {
  const int units = ctx.run.numconst.unitsys;
  double tmax = fmax;
  // Only the driven rule lifts a zero depth to 1; the drilled rule uses z as given.
  if (kind == kDrivenPile && tmax < 1e-10) {
    Strength s;
    if (!strength_at(ctx, x, s, status)) return 0.0;
    const double zd = z < 1e-10 ? 1.0 : z;
    double batter = sp(0.8);
    if (ctx.run.anlctl.batter_ctl() == 1 && (code == soilcode::kSand || code == soilcode::kApiSand))
      batter = sp(0.8) * std::cos(theta) + std::sin(theta);
    tmax = driven_side_friction(units, code, s.c, s.phi, s.gamma, zd, batter, tmax);
  }
  if (kind == kDrilledShaft && tmax < 1e-10) {
    Strength s;
    if (!strength_at(ctx, x, s, status)) return 0.0;
    tmax = drilled_side_friction(code, s.c, s.gamma, z, beta_depth(units, refdist), tmax);
  }
  return tmax;
}

double curve_tip_capacity(RunContext& ctx, int kind, int& code, double xt, double zt, double area, double c,
                          double phi, int& status) {
  const int units = ctx.run.numconst.unitsys;
  const double given = area * soil::TIPMAXAT(ctx, xt, status);
  if (status != 0) return 0.0;
  // code is a reference, so the caller sees the changed tip code.
  if (cohesive_tip(c, phi)) code = 3;
  // The 1e-10 test applies to the force (area × unit tip value), not the unit value.
  if (given >= 1e-10) return given;
  if (tip_nine_c(code)) return 9.0 * c * area;
  // Other codes keep the given value, below 1e-10.
  if (code != soilcode::kSand && code != soilcode::kSilt && code != soilcode::kApiSand) return given;  // code 12 and codes without a rule

  const double gamma = soil::AVGUNITWT(ctx, xt, status);
  if (status != 0) return 0.0;
  const double nq = bearing_nq(phi);
  double q = given;
  if (kind == kDrivenPile) {
    const double z = zt < 1e-10 ? 1.0 : zt;
    q = gamma * z * nq * area;
  } else if (kind == kDrilledShaft) {
    bool sand_value;
    const double qs = drilled_sand_tip(units, phi, gamma, zt, nq, sand_value);
    // In consistent units with phi of 0.5236 or more sand_value is false, so q stays at the given
    // value.
    if (phi < sp(0.5236))
      q = qs;  // a token resistance, not scaled by the area
    else if (sand_value)
      q = qs * area;
  }
  // The silt cohesion term is added in every silt case, including when q kept the given value.
  if (code == soilcode::kSilt) q += 9.0 * c * area;
  return q;
}

}  // namespace trelk::loadtransfer
