/*
 * Scales values between input, internal and report units by the unit system read from NUMCONST at
 * each call. The factor is 12 for US and consistent units, 1000 for SI, and 1000 between pounds
 * and kips in US units under the kips control. The results therefore depend on NUMCONST and the
 * control record being set before the first conversion.
 */
#include "core/converters.hpp"
#include "model/codes.hpp"

#include <cmath>

#include "core/context.hpp"

namespace trelk::run {

namespace {

// Unit systems 1 (US customary) and 3 (consistent units) scale by 12; 2 (SI) by 1000.
bool not_si(const RunContext& ctx) { return ctx.run.numconst.unitsys == model::unitsys::kUS || ctx.run.numconst.unitsys == model::unitsys::kConsistent; }
// This is not the negation of not_si: a unit system other than 1, 2 or 3 is neither, and every
// converter then returns x unchanged.
bool is_si(const RunContext& ctx) { return ctx.run.numconst.unitsys == model::unitsys::kSI; }
bool in_kips(const RunContext& ctx) { return ctx.run.numconst.unitsys == model::unitsys::kUS && ctx.run.anlctl.kips_ctl() == 1; }

}  // namespace

double CNVMUL12(const RunContext& ctx, const double& x) { return not_si(ctx) ? x * 12.0 : x; }

// Example in US units: 288 gives 24, then 2.
double CNVDIV144(const RunContext& ctx, const double& x) {
  if (!not_si(ctx)) return x;
  double v = x / 12.0;
  return v / 12.0;
}

double CNVDIV1728(const RunContext& ctx, const double& x) {
  if (!not_si(ctx)) return x;
  double v = x / 12.0;
  v = v / 12.0;
  return v / 12.0;
}

double CNVDIV12(const RunContext& ctx, const double& x) { return not_si(ctx) ? x / 12.0 : x; }

double CNVMUL144(const RunContext& ctx, const double& x) {
  if (!not_si(ctx)) return x;
  double v = x * 12.0;
  return v * 12.0;
}

double CNVMUL1728(const RunContext& ctx, const double& x) {
  if (!not_si(ctx)) return x;
  double v = x * 12.0;
  v = v * 12.0;
  return v * 12.0;
}

double CNVDIV1E3(const RunContext& ctx, const double& x) { return is_si(ctx) ? x / 1000.0 : x; }

double CNVDIV1E6(const RunContext& ctx, const double& x) {
  if (!is_si(ctx)) return x;
  double v = x / 1000.0;
  return v / 1000.0;
}

// Four divisions make 1e12; in SI, 5e12 gives 5.
double CNVDIV1E12(const RunContext& ctx, const double& x) {
  if (!is_si(ctx)) return x;
  double v = x / 1000.0;
  v = v / 1000.0;
  v = v / 1000.0;
  return v / 1000.0;
}

double CNVMUL1E3(const RunContext& ctx, const double& x) { return is_si(ctx) ? x * 1000.0 : x; }

double CNVMUL1E6(const RunContext& ctx, const double& x) {
  if (!is_si(ctx)) return x;
  double v = x * 1000.0;
  return v * 1000.0;
}

double CNVMUL1E12(const RunContext& ctx, const double& x) {
  if (!is_si(ctx)) return x;
  double v = x * 1000.0;
  v = v * 1000.0;
  v = v * 1000.0;
  return v * 1000.0;
}

// Example: 25000 with kips on in US units gives 25; SI or consistent units return x unchanged.
double KIPFROMLB(const RunContext& ctx, const double& x) { return in_kips(ctx) ? x / 1000.0 : x; }

double LBFROMKIP(const RunContext& ctx, const double& x) { return in_kips(ctx) ? x * 1000.0 : x; }

}  // namespace trelk::run
