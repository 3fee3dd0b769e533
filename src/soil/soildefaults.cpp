#include "soil/soildefaults.hpp"
#include "model/codes.hpp"

#include "io/single_precision.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

namespace {

constexpr double kPi = 3.141592653589793;

bool us_or_si(int units) { return units == model::unitsys::kUS || units == model::unitsys::kSI; }

// Class steps of the cohesion tables in the internal stress unit: 500 lb/ft2 (soft) and
// 1000 lb/ft2 (stiff); 0 in the unit systems without a step, where every c >= 0 falls in
// the last class.
double soft_step(int units) {
  if (units == model::unitsys::kUS) return sp(3.472222);
  if (units == model::unitsys::kSI) return sp(23.94013);
  return 0.0;
}
double stiff_step(int units) {
  if (units == model::unitsys::kUS) return sp(6.944445);
  if (units == model::unitsys::kSI) return sp(47.88026);
  return 0.0;
}

// Class of c (1-based) against the bounds s, 2s, 4s, 8s, ...: the first interval that holds
// it, a bound belonging to the upper class; `nclass` classes in all.
int cohesion_class(double c, double s, int nclass) {
  double bound = s;
  for (int i = 1; i < nclass; ++i) {
    if (c < bound) return i;
    bound = 2.0 * bound;
  }
  return nclass;
}

// Stiff-clay k by class (1..4): [units 1 / 2][loading 0 cyclic / 1 static].
const double kStiffK[2][2][4] = {
    {{sp(100.0), sp(200.0), sp(400.0), sp(800.0)}, {sp(250.0), sp(500.0), sp(1000.0), sp(2000.0)}},
    {{sp(27144.7109375), sp(54289.421875), sp(108578.84375), sp(217157.6875)},
     {sp(67861.78125), sp(135723.5625), sp(271447.125), sp(542894.25)}},
};

// Friction addition by friction-angle class (<= 30, <= 36, over 36 degrees):
// [units 1 / 2][unit weight at or below the limit / above it].
const double kFrictionAdd[2][2][3] = {
    {{sp(20.0), sp(60.0), sp(125.0)}, {sp(25.0), sp(90.0), sp(225.0)}},
    {{sp(5428.93994140625), sp(16286.830078125), sp(33930.8984375)},
     {sp(6786.18017578125), sp(24430.240234375), sp(61075.6015625)}},
};

}  // namespace

void E50CLAYDEF(double c, double& e50, int units) {
  switch (cohesion_class(c, soft_step(units), 5)) {
    case 1: e50 = sp(0.02); break;
    case 2: e50 = sp(0.01); break;
    case 3: e50 = sp(0.005); break;
    case 4: e50 = sp(0.005); break;
    default: e50 = us_or_si(units) ? sp(0.004) : sp(0.001); break;
  }
}

void E50DEFAULT(double c, double& e50, int units) { E50CLAYDEF(c, e50, units); }

void E50STIFFDEF(double c, double& e50, int units) {
  switch (cohesion_class(c, stiff_step(units), 4)) {
    case 1: e50 = sp(0.011); break;
    case 2: e50 = sp(0.007); break;
    case 3: e50 = sp(0.005); break;
    default:
      if (us_or_si(units)) e50 = sp(0.004);
      break;
  }
}

void KSTIFFDEF(double c, double& k, int units, int loading) {
  if (!us_or_si(units) || (loading != 0 && loading != 1)) return;
  k = kStiffK[units - 1][loading][cohesion_class(c, stiff_step(units), 4) - 1];
}

void KCLAYDEF(double gamma, double c, double phi, double& k, int units, int loading) {
  KSTIFFDEF(c, k, units, loading);
  if (!us_or_si(units)) return;
  const double deg = phi * 180.0 / kPi;
  const int cls = deg <= 30.0 ? 0 : (deg <= 36.0 ? 1 : 2);
  const double limit = units == model::unitsys::kUS ? sp(0.045) : sp(12.225);
  k = k + kFrictionAdd[units - 1][gamma > limit ? 1 : 0][cls];
}

void KSANDFIT(double phi, double gamma, double& k, int units) {
  if (!us_or_si(units)) return;
  const double deg = phi * 180.0 / kPi;
  const bool wet = units == model::unitsys::kUS ? gamma <= sp(0.045) : gamma <= sp(12.225);
  const double lo = sp(27.6423);
  double v;
  if (wet) {
    if (deg < lo)
      v = sp(10.206726) * deg / lo;
    else if (deg <= 45.0)
      v = ((sp(0.0166) * deg - sp(1.55262)) * deg + sp(58.42955)) * deg - sp(769.18353);
    else
      v = sp(228.76556);
  } else {
    if (deg < lo)
      v = sp(10.206787) * deg / lo;
    else if (deg <= 45.0)
      v = (sp(0.4168) * deg - sp(8.1254)) * deg - sp(83.664);
    else
      v = sp(394.71298);
  }
  if (units == model::unitsys::kSI) {
    // The plateaus have SI values of their own; the formulas are scaled from lb/in3 to kN/m3.
    if (deg > 45.0)
      v = wet ? sp(62097.758) : sp(107143.71);
    else
      v = v * sp(271.44714);
  }
  k = v;
}

void E50SELECT(double c, double& e50, int code, int units) {
  switch (code) {
    case soilcode::kSoftClay:
    case soilcode::kSilt:
    case soilcode::kSoftClayJ:
    case soilcode::kSoftClayK: E50CLAYDEF(c, e50, units); break;
    case soilcode::kStiffClayWater:
    case soilcode::kStiffClay:
    case soilcode::kStiffClayK: E50STIFFDEF(c, e50, units); break;
    default: break;
  }
}

void E50INDEF(double c, double e50_in, double& e50_out, int units, int code, int& is_default) {
  if (e50_in > 0.0) {
    e50_out = e50_in;
    is_default = 0;
    return;
  }
  is_default = 1;
  e50_out = e50_in;
  E50SELECT(c, e50_out, code, units);
}

void KDEFAULT(double c, double phi, double gamma, double k_in, double& k_out, double& k_out2, int units, int code,
              int& is_default, int& two_values) {
  k_out = k_in;
  k_out2 = k_in;
  if (k_in > 0.0) {
    is_default = 0;
    two_values = 0;
    return;
  }
  is_default = 1;
  switch (code) {
    case soilcode::kStiffClayWater:
    case soilcode::kStiffClayK:
    case soilcode::kSoftClayK:
      KSTIFFDEF(c, k_out, units, 1);
      KSTIFFDEF(c, k_out2, units, 0);
      two_values = 1;
      break;
    case soilcode::kSilt:
      KCLAYDEF(gamma, c, phi, k_out, units, 1);
      KCLAYDEF(gamma, c, phi, k_out2, units, 0);
      two_values = 1;
      break;
    case soilcode::kSand:
    case soilcode::kApiSand:
      KSANDFIT(phi, gamma, k_out, units);
      two_values = 0;
      break;
    default: two_values = 0; break;
  }
}

}  // namespace trelk::soil
