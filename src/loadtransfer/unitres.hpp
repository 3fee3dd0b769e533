// Maximum unit side friction and tip resistance estimated from the soil.
//
// When the soil data give no maximum skin friction or tip resistance at a depth, they are
// estimated from the soil-model code, the soil strength and the pile kind: an adhesion
// factor alpha times the cohesion for clays, a beta or earth-pressure rule for sands, a
// bearing factor Nq for sand tips and 9 c for clay tips.
//
// AXUNITRES gives the estimates of both pile kinds at one depth (the soil table of the
// input report). The curve generation uses the same rules per point and at the tip, with
// depth measured from the pile's ground line, one pile kind at a time, and the batter
// adjustment; those rules are the functions below AXUNITRES, shared by the load-settlement
// analysis and the axial distribution of a pile.
//
// Friction angles are in radians. Constants act as their single-precision values.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::loadtransfer {

// Estimates at coordinate x for the soil-model code of the layer. fflag / qflag are 1 when
// the side / tip estimates were computed and 0 when the soil data give a value at x (the
// estimates are then 0). A soil lookup that sets status ends the routine at once.
void AXUNITRES(RunContext& ctx, int code, double x, int& fflag, double& fdriven, double& fdrilled, int& qflag,
               double& qdriven, double& qdrilled, int& status);

// ---- The rules, as pure functions ----

// Adhesion factor of driven piles: psi = c / z / gamma (at least 1e-10), 0.5/sqrt(psi) up
// to psi 1, 0.5/psi^0.25 beyond; 1.0 when below 0.5 for a soft clay (c < 3.47 psi in US
// customary units, c < 24 kPa in SI; no such rule in consistent units).
double alpha_factor(int unitsys, double c, double z, double gamma);

// Depth in feet (US customary) or in units of 0.3048 m (SI) of a distance dist; 0 in
// consistent units.
double beta_depth(int unitsys, double dist);

// Side-friction coefficient of drilled shafts in sand: 1.5 - 0.135 sqrt(zft), within
// 0.25 .. 1.2.
double beta_factor(double zft);

// Bearing factor Nq from the friction angle (radians), linear between 8, 12, 20, 40 and 50
// at 20, 25, 30, 35 and 40 degrees and flat outside.
double bearing_nq(double phi);

// Unit tip resistance of a drilled shaft in sand: 0.1 below 0.5236 rad; 222.2 / 1530
// (US / SI) up to 0.628 rad and 555.56 / 3830 beyond; in consistent units gamma z Nq.
// sand_value is false in consistent units above 0.5236 rad (the case the tip-force rule
// leaves unestimated).
double drilled_sand_tip(int unitsys, double phi, double gamma, double z, double nq, bool& sand_value);

// Side friction of a driven pile by code (fmax for codes 5 and 12, 0 for codes without a
// rule). batter is the factor of the sand rule: 0.8, or 0.8 cos(theta) + sin(theta) for a
// batter pile when the input asks for the adjustment.
double driven_side_friction(int unitsys, int code, double c, double phi, double gamma, double z, double batter,
                            double fmax);

// Side friction of a drilled shaft by code (fmax for codes 5 and 12, 0 for codes without a
// rule).
double drilled_side_friction(int code, double c, double gamma, double z, double zft, double fmax);

// ---- The rules of the curve generation ----

// Maximum unit side friction of a curve point at coordinate x, z below the ground line
// (z >= 0): fmax from the soil data, replaced by the estimate of the pile kind while below
// 1e-10. refdist is the distance from the reference depth of beta (the ground line or the
// pile head); theta the batter angle (used when the batter switch is on).
double curve_point_tmax(RunContext& ctx, int kind, int code, double x, double z, double refdist, double theta,
                        double fmax, int& status);

// Tip capacity of the load-settlement analysis: A x the maximum tip resistance at the tip,
// replaced by the estimates times A while below 1e-10. code is the tip code and becomes 3
// when the soil at the tip is cohesive (c > 0.1, phi < 1e-4); zt the depth of the tip below
// the ground line; c and phi the soil at the tip (already looked up).
double curve_tip_capacity(RunContext& ctx, int kind, int& code, double xt, double zt, double area, double c,
                          double phi, int& status);

}  // namespace trelk::loadtransfer
