// Shapes of the axial load-transfer curves.
//
// Every generated axial curve is built from ten-point curves: side-friction curves (t-z:
// unit side friction t against axial movement z) at points along a pile, and one tip
// curve (q-w: tip force q against tip movement w). Point 1 of every curve is the origin.
//
// Five side shapes exist. Four are ratio tables (TZCLAYDS, TZSANDDS, TZAPICLAY scale the
// movements by the pile diameter; TZDRIVEN has fixed movements); TZHYPER is a hyperbola
// through fixed movements whose initial stiffness grows with the friction angle. TZSELECT
// picks the shape from the pile kind and the soil-model code of the point; QWCURVE builds
// the tip curve.
//
// All of these are pure functions: they read no file, keep no state and may run on any
// thread. Only QWCURVE's wrapper writes (its two failure warnings). Constants enter the
// arithmetic as their single-precision values widened to double.
#pragma once

#include "core/status.hpp"

#include "model/array.hpp"
#include "model/codes.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::loadtransfer {

inline constexpr int kCurvePoints = 10;  // points of every side and tip curve

// Pile kinds of a pile type.
inline constexpr int kDrivenPile = 1;
inline constexpr int kDrilledShaft = 2;

// Unit systems of the model (the unit-system word).
inline constexpr int kUnitsUS = model::unitsys::kUS;
inline constexpr int kUnitsSI = model::unitsys::kSI;
inline constexpr int kUnitsConsistent = model::unitsys::kConsistent;

// Run statuses of the tip curve: a clay-like driven tip with zero strain at 50 % stress,
// or with zero tip capacity (zero cohesion).
using trelk::kStatusLsE50Zero;  // core/status.hpp
using trelk::kStatusLsCohesionZero;  // core/status.hpp

// One side curve: t(i) against z(i), points 1..10.
struct TzCurve {
  model::FixedArray<double, 1, kCurvePoints> t;
  model::FixedArray<double, 1, kCurvePoints> z;
};

// The tip curve: q(i) against w(i), points 1..10, and the reference movement
// wref = 0.05 D1 (the last assumed tip movement of the load-settlement analysis).
struct TipCurve {
  model::FixedArray<double, 1, kCurvePoints> q;
  model::FixedArray<double, 1, kCurvePoints> w;
  double wref = 0.0;
};

// Ratio shapes: z = ratio x D, t = ratio x tmax.
void TZCLAYDS(double D, double tmax, TzCurve& c);   // drilled shaft in clay
void TZSANDDS(double D, double tmax, TzCurve& c);   // drilled shaft in sand
void TZAPICLAY(double D, double tmax, TzCurve& c);  // API clay
// Driven pile: fixed movements (inches in US customary units, inches x 0.0254 otherwise).
void TZDRIVEN(int unitsys, double tmax, TzCurve& c);
// Hyperbola through fixed movements; phi in degrees. A tmax of 1e-15 or less becomes
// 0.001 first, and tmax is written back (in other than US customary units after the
// conversion round trip).
void TZHYPER(int unitsys, double& tmax, double phi, TzCurve& c);

// The side shape of a point from the pile kind (2 drilled shaft, any other value driven
// pile) and the soil-model code of the point (0: above the ground line or in no layer).
// Codes below 0 and above 14 take the clay shapes; a user-p-y point (code 5) of a drilled
// shaft takes the sand shape only when phi > 1 degree. tmax may be written (TZHYPER).
void TZSELECT(int unitsys, int kind, int code, double D, double& tmax, double phi, TzCurve& c);

// True when the tip of this soil-model code behaves like sand (q-w shapes by movement
// ratio); false for the clay-like codes.
bool tip_is_sandlike(int code);

// The tip curve without reporting: returns 0, or kStatusLsE50Zero / kStatusLsCohesionZero
// when a clay-like driven tip (code other than 5) has |e50| or |Qtip| below 1e-14 (e50
// is checked first); the curve is then not produced. phideg is the friction angle at the
// tip in degrees; D1 the diameter of the first section, Dtip that of the last.
int qw_shape(int unitsys, int kind, int code, double qtip, double d1, double dtip, double e50,
             double phideg, TipCurve& tip);

// The tip curve: qw_shape, and on failure the status word is set and the warning goes to
// the results file and then the runtime file (one whole record each).
void QWCURVE(RunContext& ctx, int kind, int code, double qtip, double d1, double dtip, double e50,
             double phideg, TipCurve& tip, int& status);

// The warning text of a tip-curve failure status (empty for other values).
const char* qw_failure_text(int status);

// Value of a side curve at movement w: linear between the two points around w; at or
// beyond the last point its t; at or before the first point its t.
double tz_at(const TzCurve& c, double w);

// Tip load of the tip curve at movement w: 0 (q(1)) when w is not above w(1); otherwise
// the straight line through the first point i >= 2 with w(i) >= w (point 10 when none)
// and the point before it, extended beyond point 10.
double tip_load_at(const TipCurve& tip, double w);

}  // namespace trelk::loadtransfer
