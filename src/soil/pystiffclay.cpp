// Stiff clay p-y curves without free water (codes 3 and 10).
#include "soil/pystiffclay.hpp"
#include "soil/pycache.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/nodegeom.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/pysoftclay.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

namespace {

constexpr double kTol14 = 1e-14;  // small-deflection bound of the numeric constants

}  // namespace

// Each call of a builder starts on the layer's first node, which resets the running integral, so
// nd.first must come before any other node of the layer. Later nodes add a trapezoid slice from
// the previous node, read at node j - 1, to the integral and divide by the depth from the first
// node.
bool StiffCohesionAvg::average(RunContext& ctx, const PyNode& nd, double c, double& ca, int& status) {
  if (nd.first) {
    trap = 0.0;
    xfirst = nd.x;
    ca = c;
  } else {
    trap += 0.5 * (cprev + c) * (nd.x - model::NODEDEPTHV(ctx.run.arrays, nd.pile, nd.j - 1));
    const double span = nd.x - xfirst;
    // Nodes that coincide with the first node have no span to average over.
    ca = span > 0.0 ? trap / span : c;
  }
  cprev = c;
  // Report mode replaces the running average with the mean of c and the cohesion at the layer top,
  // but cprev is kept up to date first, so the integral stays usable.
  if (report_mode(ctx)) {
    const double ctop = COHESIONAT(ctx, ctx.tables.soillayers.XTOP(nd.layer), status);
    if (status != 0) return false;
    ca = 0.5 * (c + ctop);
  }
  return true;
}

// The class bounds are 1, 2 and 4 times s. For example, c = 10 lb/in2 in US units lies between s =
// 6.94 and 2 s = 13.89, which gives 0.007.
double stiffclay_e50_default(double c, double e50, int unitsys) {
  double s;
  if (unitsys == model::unitsys::kUS) {
    s = sp(6.944444);  // 1000 lb/ft2 in lb/in2
  } else if (unitsys == model::unitsys::kSI) {
    s = sp(47.88026);  // 1000 lb/ft2 in kPa
  } else {
    return e50;
  }
  if (c < s) return sp(0.011);
  if (c < 2.0 * s) return sp(0.007);
  if (c < 4.0 * s) return sp(0.005);
  return sp(0.004);
}

StiffClayCurve stiffclay_curve(int code, int loadkind, double N, double c, double ca, double gamma, double e50,
                               double k, double b, double zeq) {
  StiffClayCurve cv;
  cv.code = code;
  cv.cyclic = loadkind == 0;

  // Ultimate resistance: the wedge from the average cohesion, the flow from the cohesion
  // at the node.
  cv.pt = sp(3.0) * ca * b + gamma * b * zeq + sp(0.5) * ca * zeq;
  cv.pd = sp(9.0) * c * b;
  cv.pu = std::min(cv.pt, cv.pd);

  cv.y50 = sp(2.5) * e50 * b;
  if (cv.cyclic) {
    // When N is 0 or less, lg is 0, so the cyclic curve becomes the static one (stretch 1, yult 16
    // y50). With N = 100, lg is 2, stretch is 2.2 and yult is 35.2 y50: the curve reaches pu where
    // y / (stretch y50) = 16.
    const double lg = std::log10(N > 0.0 ? N : 1.0);
    cv.stretch = 1.0 + sp(0.6) * lg;
    cv.yult = (sp(16.0) + sp(9.6) * lg) * cv.y50;
  } else {
    cv.yult = sp(16.0) * cv.y50;
  }

  // Code 10 takes the initial line from k. Code 3 takes the secant of the fourth-root curve at y =
  // 1e-14, which is 0.5 pu (1e-14 / y50)^0.25 / 1e-14, rewritten as the product below.
  if (code == soilcode::kStiffClayK) {
    cv.Ki = k * zeq;
  } else {
    cv.Kmax = (sp(0.5) * cv.pu / cv.y50) * std::pow(cv.y50 / kTol14, sp(0.75));
  }
  return cv;
}

double StiffClayCurve::p(double y) const {
  double pv;
  if (cyclic) {
    // The cyclic branch has no yult test: the min with pu flattens the curve beyond yult.
    pv = std::min(pu, sp(0.5) * pu * std::pow(y / (stretch * y50), sp(0.25)));
  } else {
    pv = (y <= yult) ? sp(0.5) * pu * std::pow(y / y50, sp(0.25)) : pu;
  }
  // The Ki y line governs at small y, where the fourth-root curve is steeper, until it meets the
  // curve.
  if (code == soilcode::kStiffClayK) pv = std::min(pv, Ki * y);
  return pv;
}

double stiffclay_ladder(const StiffClayCurve& cv, int k) {
  static constexpr double kFrac[17] = {0.0,  0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.10, 0.15,
                                       0.225, 0.30,   0.40,   0.50,   0.65, 0.80, 1.0,  1.2};
  // k = 1 gives 0, k = 16 gives yult and k = 17 gives 1.2 yult. Any index outside 1 to 17 gives 0.
  if (k < 1 || k > 17) return 0.0;
  return sp(kFrac[k - 1]) * cv.yult;
}

// ---------------------------------------------------------------------------------------
// The builder.

bool StiffClayBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  c_ = COHESIONAT(ctx, nd.x, status);
  if (status != 0) return false;
  const double ca0 = AVGCOHESION(ctx, nd.x, status);
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  const int units = ctx.run.numconst.unitsys;
  e50_ = E50AT(ctx, nd.x);
  // The defaults apply only to values of 0 or less. Code 10 takes its k default from the soft-clay
  // routine.
  if (e50_ <= 0.0) e50_ = stiffclay_e50_default(c_, e50_, units);
  k_ = 0.0;
  if (code_ == soilcode::kStiffClayK) {
    k_ = SUBGRADEKAT(ctx, nd.x);
    if (k_ <= 0.0) k_ = softclay_k_default(c_, k_, units, nd.loadkind);
  }
  if (!avg_.average(ctx, nd, c_, ca_, status)) return false;
  if (nd.layer == 1) ca_ = ca0;
  return true;
}

void StiffClayBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  t.b = nd.b;
  t.c = c_;
  t.ca = ca_;
  t.gamma = gamma_;
}

bool StiffClayBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  cv_ = stiffclay_curve(code_, nd.loadkind, ctx.run.anlctl.ncycles, c_, ca_, gamma_, e50_, k_, nd.b, nd.zeq);
  // The layer-sum slice of these models is measured with the spacing of the pile's first
  // two nodes.
  const double dx = model::NODEDEPTHV(ctx.run.arrays, nd.pile, 2) - model::NODEDEPTHV(ctx.run.arrays, nd.pile, 1);
  const double d = layer_slice(nd.x, dx, ctx.tables.soillayers.XTOP(nd.layer), ctx.tables.soillayers.XBOT(nd.layer));
  // The term is fixed here. layer_sum_term returns it as is and ignores the d and loadkind it is
  // given.
  sumterm_ = d * cv_.pu;
  return true;
}

void StiffClayBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  using model::fch::ECHOFILE;
  static const io::Format head(
      "(/,10X,'DEPTH BELOW GS',5X,'DIAM',8X,'C',7X,'CAVG',6X,'GAMMA',7X,'E50',/,"
      "16X,A2,12X,A2,5X,3(A3,A1,A2,A2,A1,1X),/,"
      "10X,F10.2,5X,F10.3,3E10.2,E12.4)");
  static const io::Format eqd("(13X,'EQ. DEPTH =',F8.2,1X,A2)");
  const auto& u = ctx.tables.unitnames;
  // Only the first character of the cube unit name goes into the A1 field.
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  // c and ca are per-area values and gamma a per-volume value. Each goes through the matching area
  // or volume converter before the force unit is changed for the report.
  const double cp = run::KIPFROMLB(ctx, run::CNVMUL144(ctx, c_));
  const double cap = run::KIPFROMLB(ctx, run::CNVMUL144(ctx, ca_));
  const double gp = run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_));
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, u.USQ,
            u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, u.USQ, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,
            run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b), cp, cap, gp, e50_);
  io::write(ctx.run.units, ECHOFILE, eqd, run::CNVDIV12(ctx, nd.zeq), u.ULARGE2);
}

void StiffClayBuilder::report_heading(RunContext& ctx, const PyNode& nd) {
  static const io::Format fmt("(/,38X,'Y',19X,'P',/,38X,A2,15X,A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, model::fch::ECHOFILE, fmt, u.ULEN2, u.UFORCEK3, u.USLASH, u.ULEN2);
}

// ---------------------------------------------------------------------------------------

void PYSTIFFCLAY(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // Code 3: a fourth-root curve with the Kmax small-deflection modulus.
  StiffClayBuilder m(3);
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

void PYSTIFFCLAYK(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                  NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // Code 10: the same curve cut by the initial line Ki y.
  StiffClayBuilder m(10);
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
