// API sand p-y curves (code 8).
#include "soil/pyapisand.hpp"
#include "soil/pycache.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "report/common/print.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace {

constexpr double kZeroPhi = 1e-10;   // no friction angle
constexpr double kNoDepth = 1e-10;   // an equivalent depth below this has no curve

}  // namespace

// These are the three coefficients of the API ultimate resistance, built from the friction angle
// and earth-pressure coefficients that sand_angles gives with kApiPi.
ApiCoefs api_coefs(double phi) {
  const SandAngles a = sand_angles(phi, kApiPi);
  const double tp = std::tan(a.phi), ta = std::tan(a.alpha), tb = std::tan(a.beta);
  const double sb = std::sin(a.beta), ca = std::cos(a.alpha);
  const double t2 = tb * tb;
  ApiCoefs c;
  c.C1 = tb * (a.K0 * (tp * sb * (1.0 / ca + 1.0) - ta) + t2 * ta);
  c.C2 = t2 - a.Ka;
  c.C3 = t2 * t2 * (a.K0 * tp + t2) - a.Ka;
  return c;
}

ApiSandCurve apisand_curve(double gamma, double phi, double k, double b, double z, double zeq, int loadkind,
                           int unitsys) {
  ApiSandCurve cv;
  const ApiCoefs c = api_coefs(phi);
  cv.k = k;
  // A modulus of 0 or less is replaced by the one KSANDFIT fits from phi and gamma in the run's
  // unit system.
  if (cv.k <= 0.0) KSANDFIT(phi, gamma, cv.k, unitsys);
  cv.Ki = cv.k * zeq;
  // zt is the depth where the two resistances meet: setting C1·zeq + C2·b equal to C3·b gives zeq
  // = (C3 − C2)·b / C1.
  cv.zt = (c.C3 - c.C2) * b / c.C1;
  cv.pshallow = (c.C1 * zeq + c.C2 * b) * gamma * z;
  cv.pdeep = c.C3 * b * gamma * z;
  cv.pu = (zeq > cv.zt) ? cv.pdeep : cv.pshallow;
  // Load kind 1 takes A = 3 − 0.8·zeq/b with a floor of 0.9; zeq/b = 1 gives 2.2, and zeq/b = 3
  // gives 0.6, raised to 0.9. Every other kind takes 0.9.
  cv.A = (loadkind == 1) ? std::max(sp(0.9), sp(3.0) - sp(0.8) * zeq / b) : sp(0.9);
  cv.puA = cv.A * cv.pu;
  // No depth, no resistance (no friction angle) or no modulus: no curve.
  cv.yr = (zeq >= kNoDepth && cv.k > 0.0 && cv.puA > 0.0) ? cv.puA / cv.k / zeq : 0.0;
  // yr makes the initial slope of puA·tanh(y/yr), which is puA/yr, equal to k·zeq. A non-finite
  // yr, for example when C1 is 0, becomes 0, meaning no curve.
  if (!std::isfinite(cv.yr)) cv.yr = 0.0;
  return cv;
}

double ApiSandCurve::p(double y) const {
  // A yr of 0 or less gives p = 0 at every deflection.
  if (!(yr > 0.0)) return 0.0;
  return puA * std::tanh(y / yr);
}

double ApiSandCurve::ladder(int k) const {
  // Deflections where p reaches about 95 %, 99 % and 99.99 % of puA.
  const double y95 = sp(1.8317807) * yr;
  const double y99 = sp(2.646653) * yr;
  const double y9999 = sp(4.951636) * yr;
  // Points 1 to 11 step from 0 to y95 in tenths. Points 12 to 17 go on to 1.2·y9999, and any point
  // outside 1 to 17 gives 0.
  if (k <= 1 || k > 17) return 0.0;
  if (k <= 11) return (k - 1) * y95 / 10.0;
  switch (k) {
    case 12: return (y95 + y99) / 2.0;
    case 13: return y99;
    case 14: return (y9999 + 2.0 * y99) / 3.0;
    case 15: return (2.0 * y9999 + y99) / 3.0;
    case 16: return y9999;
    default: return sp(1.2) * y9999;
  }
}

// ---------------------------------------------------------------------------------------
// The builder.

bool ApiSandBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  // Each lookup stops at the first nonzero status, so later properties are not read after a
  // failure.
  if (status != 0) return false;
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  (void)COHESIONAT(ctx, nd.x, status);  // the curve has no cohesion; the lookup's check still applies
  if (status != 0) return false;
  phi_ = PHIAT(ctx, nd.x, status);
  if (status != 0) return false;
  // The modulus lookup takes no status; a value of 0 or less later falls back to KSANDFIT in
  // apisand_curve.
  k_ = SUBGRADEKAT(ctx, nd.x);
  return true;
}

void ApiSandBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  // The equivalent depth uses the same sand angles as the curve, so zeq and the coefficients
  // match.
  sand_eqdepth_terms(sand_angles(phi_, kApiPi), nd.b, gamma_, nd.z, nd.loadkind, t);
}

bool ApiSandBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  // Below the layer's first node a zero friction angle is an input error. (At the first
  // node the curve is simply 0.)
  if (!nd.first && phi_ < kZeroPhi) {
    // The zero-angle block is written to both the runtime file and the echo file before the status
    // is set.
    write_zero_phi_block(ctx, model::fch::RUNTIMEFILE, "SAND");
    write_zero_phi_block(ctx, model::fch::ECHOFILE, "SAND");
    status = kStatusSandZeroPhi;
    return false;
  }
  cv_ = apisand_curve(gamma_, phi_, k_, nd.b, nd.z, nd.zeq, nd.loadkind, ctx.run.numconst.unitsys);
  return true;
}

void ApiSandBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  using model::fch::ECHOFILE;
  static const io::Format head(
      "(/,/,5X,'DEPTH',6X,'DIAM',6X,'PHI',2X,'GAMMA AVG',8X,'A',9X,'B',5X,'PCT',7X,'PCD',/,"
      "7X,A2,8X,A2,12X,A3,A1,A2,A2,A1,/,"
      "2F10.2,F10.1,E10.3,2F10.2,2E10.3)");
  static const io::Format eqd("(13X,'EQ. DEPTH =',F8.2,1X,A2)");
  const auto& u = ctx.tables.unitnames;
  // Only the first character of the cube unit name is printed.
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,
            run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b), phi_ * 180.0 / kApiPi,
            run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_)), cv_.A, 0.0, run::KIPFROMLB(ctx, cv_.pshallow),
            run::KIPFROMLB(ctx, cv_.pdeep));
  io::write(ctx.run.units, ECHOFILE, eqd, run::CNVDIV12(ctx, nd.zeq), u.ULARGE2);
}

void PYAPISAND(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
               NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // A fresh builder for each call, so no gamma, phi, modulus or curve carries over from another
  // layer or pile.
  ApiSandBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
