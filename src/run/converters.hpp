// Unit converters and node-value helpers.
//
// The converters scale one value between the units of the input, the internal units of
// the analysis and the units of the reports, by the unit system of NUMCONST: "not SI"
// means unit system 1 or 3 (US customary or consistent units), "SI" unit system 2; in
// any other case the value is returned unchanged. Repeated factors are applied one after
// the other (x / 12 / 12, not x / 144): results that must match to the last digit
// depend on it.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::run {

double CNVMUL12(const RunContext& ctx, const double& x);    // not SI: x * 12
double CNVDIV144(const RunContext& ctx, const double& x);   // not SI: x / 12 / 12
double CNVDIV1728(const RunContext& ctx, const double& x);  // not SI: x / 12 / 12 / 12
double CNVDIV12(const RunContext& ctx, const double& x);    // not SI: x / 12
double CNVMUL144(const RunContext& ctx, const double& x);   // not SI: x * 12 * 12
double CNVMUL1728(const RunContext& ctx, const double& x);  // not SI: x * 12 * 12 * 12
double CNVDIV1E3(const RunContext& ctx, const double& x);   // SI: x / 1000
double CNVDIV1E6(const RunContext& ctx, const double& x);   // SI: x / 1000 / 1000
double CNVDIV1E12(const RunContext& ctx, const double& x);  // SI: x / 1000 four times
double CNVMUL1E3(const RunContext& ctx, const double& x);   // SI: x * 1000
double CNVMUL1E6(const RunContext& ctx, const double& x);   // SI: x * 1000 * 1000
double CNVMUL1E12(const RunContext& ctx, const double& x);  // SI: x * 1000 four times

// Internal pounds to printed kips and back: only in US customary units (unit system 1)
// with control value 20 (forces in kips) equal to 1; otherwise unchanged.
double KIPFROMLB(const RunContext& ctx, const double& x);  // x / 1000
double LBFROMKIP(const RunContext& ctx, const double& x);  // x * 1000

// Pure torsion of a load at the cap: f holds the six components (forces along X, Y, Z,
// then moments about X, Y, Z) in f[0] .. f[5]. 1 when |moment about X| > 1e-14 and every
// other component is at most 1e-14 in magnitude; otherwise 0.
int TORSIONONLY(const RunContext& ctx, const double* f);

// Vertical position (NODEDEPTH) and position along the pile axis (NODEXP) of node slot n
// of pile p: the stored value for n >= 1; for n <= 0 (points above the head) the linear
// extrapolation a + (n - 1)(b - a) from the values a at slot 1 and b at slot 2.
double NODEDEPTHV(const RunContext& ctx, int p, int n);
double NODEXPV(const RunContext& ctx, int p, int n);

}  // namespace trelk::run
