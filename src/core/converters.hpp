// Unit converters.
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

}  // namespace trelk::run
