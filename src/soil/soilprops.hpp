// Soil properties at a depth.
//
// Small lookups into the soil tables of the run (SOILLAYERS, SOILCURVES): the soil model
// of the layer holding a depth, a soil parameter at a depth, mean unit weight and mean
// cohesion from the top of the profile, depth factors tabulated against depth over pile
// diameter, and a default modulus of subgrade reaction for clay.
//
// Depths are positions measured downwards in the frame of the layer tops and bottoms and
// of the vertical node positions. Values are in internal units; friction angles in radians.
//
// A lookup with a beyond test that is asked for a depth more than 1e-8 below the end of
// its curve writes a warning to the results file and the runtime file, stores its code in
// `status` (22 to 27) and returns 0. The status word is the caller's own (one per pile
// inside the parallel pile loops); nothing else is written, and every warning record
// reaches its file whole, so the lookups may run on any number of threads at once.
#pragma once

#include "core/status.hpp"

#include <array>

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

// Run status values of a depth beyond an input curve.
using trelk::kStatusBeyondUnitWeight;  // core/status.hpp
using trelk::kStatusBeyondCohesion;  // core/status.hpp
using trelk::kStatusBeyondPhi;  // core/status.hpp
using trelk::kStatusBeyondSideFriction;  // core/status.hpp
using trelk::kStatusBeyondTipResistance;  // core/status.hpp
using trelk::kStatusBeyondBphi;  // core/status.hpp

// Soil-model code of the layer holding x; 0 above the first layer, below the last, or in a
// gap between two layers.
int LAYERTYPEAT(RunContext& ctx, double x);

// Mean effective unit weight from the top of the profile down to x (status 22 beyond).
double AVGUNITWT(RunContext& ctx, double x, int& status);

// Strength-curve columns at x by the point rule (the mean of the two sides at a layer
// step). No beyond test: below the deepest point (callers never ask) they give the value
// of the deepest point.
double SUBGRADEKAT(RunContext& ctx, double x);  // modulus of subgrade reaction k
double ROCKEMAT(RunContext& ctx, double x);     // rock-mass modulus
double E50AT(RunContext& ctx, double x);        // strain at 50 % stress
double JRQDAT(RunContext& ctx, double x);       // J factor or RQD

// Cohesion at x; at a layer step the lower layer's value unless it is 0 (status 23 beyond).
double COHESIONAT(RunContext& ctx, double x, int& status);

// Modulus of subgrade reaction for clay: k at x, or a default from the cohesion class when
// k is 0. Beyond the cohesion curve: the warning of COHESIONAT, no status, the lowest class.
double COHESIONAT2(RunContext& ctx, double x);

// Mean cohesion from the top of the profile down to x. Near the top: COHESIONAT (status 23
// beyond). Below the deepest point: a warning in the results file only and the average
// with the last segment extended.
double AVGCOHESION(RunContext& ctx, double x, int& status);

// Friction angle at x by the point rule (status 24 beyond).
double PHIAT(RunContext& ctx, double x, int& status);

// Segment rule: at a layer step the lower layer's value.
double FMAXAT(RunContext& ctx, double x, int& status);    // maximum unit side friction (25)
double TIPMAXAT(RunContext& ctx, double x, int& status);  // maximum unit tip resistance (26)
double BPHIAT(RunContext& ctx, double x, int& status);    // friction angle, no tolerance (27)

// Depth factors tabulated against z/D, z = (x - PILEGRDX(pile)) / D, linear between the
// points and extrapolated beyond them. D is the pile's diameter at x (PSECTDIAM of the pile
// and type) or the diameter given.
//   table A: z/D 0..5 -> 0.223, 0.46, 0.55, 0.59, 0.60, 0.60
//   table B: z/D 0..3 -> 0.20, 0.29, 0.30, 0.30
double DEPTHFACA(RunContext& ctx, int pile, int type, double x);
double DEPTHFACB(RunContext& ctx, int pile, int type, double x);
double DEPTHFACA2(RunContext& ctx, int pile, double x, double D);
double DEPTHFACB2(RunContext& ctx, int pile, double x, double D);
// The caller's own ten-point table: values[i] at zd[i], zd increasing.
double USERZDTAB(RunContext& ctx, int pile, int type, double x, const std::array<double, 10>& values,
                 const std::array<double, 10>& zd);
double USERZDTAB2(RunContext& ctx, int pile, double x, double D, const std::array<double, 10>& values,
                  const std::array<double, 10>& zd);

// sqrt(a^2 + b^2), a component of magnitude below 1e-24 taken as exactly 0.
double RESULTANT(double a, double b);

}  // namespace trelk::soil
