// Liquefied sand p-y curves (code 11).
#include "soil/pyliqsand.hpp"
#include "soil/pycache.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "report/common/print.hpp"
#include "model/nodegeom.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace {

using model::fch::ECHOFILE;
using model::fch::PLOTFILE;

// kN/m to lb/in.
double kn_per_m_to_lb_per_in() { return sp(5.7143); }

// A point row of both liquefied-sand builders.
void liqsand_row(RunContext& ctx, double yr, double pr) {
  static const io::Format plot("(7X,1P,2G20.8)");
  report::PRTBLANK(ctx, ECHOFILE, 27);
  report::PRTREAL(ctx, ECHOFILE, 14, 5, yr);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, run::KIPFROMLB(ctx, pr));
  report::PRTEOL(ctx, ECHOFILE);
  io::write(ctx.run.units, PLOTFILE, plot, yr, pr);
}

}  // namespace

double liqsand_zd(bool us, bool first_layer, double z, double gamma) {
  if (first_layer) return us ? sp(0.0254) * z : z;
  return us ? sp(0.6894) * gamma * z : gamma * z / sp(10.0);
}

void liqsand_abc(double zd, double& A, double& B, double& C) {
  const double z1 = zd + 1.0;
  A = sp(3e-7) * std::pow(z1, sp(6.05));
  B = sp(2.8) * std::pow(z1, sp(0.11));
  C = sp(2.85) * std::pow(z1, -sp(0.41));
}

LiqSandCurve liqsand_curve(bool us, double zd, double b) {
  LiqSandCurve cv;
  cv.us = us;
  cv.zd = zd;
  liqsand_abc(zd, cv.A, cv.B, cv.C);
  cv.bm = us ? sp(0.0254) * b : b;
  cv.Pd = (cv.bm < sp(0.3)) ? cv.bm / sp(0.3) : sp(3.81) * std::log(cv.bm) + sp(5.6);
  cv.pa = cv.A * std::pow(sp(150.0) * cv.B, cv.C);
  // Half the width in millimetres.
  const double half = us ? sp(12.7) * cv.B * b : sp(500.0) * cv.B * b;
  cv.pb = cv.A * std::pow(half, cv.C);
  cv.pmax = cv.Pd * std::min({cv.pa, cv.pb, sp(15.0)});
  if (us) cv.pmax = cv.pmax * kn_per_m_to_lb_per_in();
  return cv;
}

double LiqSandCurve::p(double y) const {
  const double ymm = us ? sp(25.4) * y : sp(1000.0) * y;
  double pr = Pd * std::min({pa, sp(15.0), A * std::pow(B * ymm, C)});
  if (us) pr = pr * kn_per_m_to_lb_per_in();
  return std::min(pmax, pr);
}

double LiqSandCurve::ymax() const {
  return std::min(sp(150.0), std::pow(sp(15.0) / A, 1.0 / C) / B) / sp(1000.0);
}

double LiqSandCurve::ladder(int k) const {
  static constexpr double kFrac[17] = {0.0001, 0.02, 0.04, 0.08, 0.1, 0.15, 0.2, 0.25, 0.3,
                                       0.4,    0.5,  0.6,  0.7,  0.8, 0.9,  1.0, 1.1};
  const int i = std::clamp(k, 1, 17) - 1;
  double y = ymax() * sp(kFrac[i]);
  if (us) y = y * sp(1000.0) / sp(25.4);
  return y;
}

bool LiqSandBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  if (status != 0) return false;
  // The cohesion lookups are made for their status only: the curve has no cohesion.
  COHESIONAT(ctx, nd.x, status);
  if (status != 0) return false;
  AVGCOHESION(ctx, nd.x, status);
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;

  const bool us = ctx.run.numconst.unitsys == model::unitsys::kUS;
  cv_ = liqsand_curve(us, liqsand_zd(us, nd.layer == 1, nd.z, gamma_), nd.b);

  // Layer sum: the mean pmax of the node and the one before it over the pile's node
  // spacing at every node after the layer's first, and the rest of the layer below the
  // last node.
  sumterm_ = 0.0;
  if (!nd.first) {
    const double d1 = model::NODEDEPTHV(ctx.run.arrays, nd.pile, 2) - model::NODEDEPTHV(ctx.run.arrays, nd.pile, 1);
    sumterm_ = 0.5 * d1 * (pmaxprev_ + cv_.pmax);
  }
  if (nd.j == ctx.run.arrays.LAYNODE1(nd.pile, nd.layer)) sumterm_ += (ctx.tables.soillayers.XBOT(nd.layer) - nd.x) * cv_.pmax;
  pmaxprev_ = cv_.pmax;
  return true;
}

void LiqSandBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  static const io::Format head(
      "(/,9X,'Depth below ground surface       = ',F12.3,1X,A2,/,"
      "9X,'Diameter                         = ',F12.3,1X,A2,/,"
      "9X,'Gamma Avg                        = ',F12.5,1X,A3,A1,2A2,A1,/,"
      "9X,'Pu                               = ',F12.3,1X,A3,A1,A2,/,"
      "26X,'         y, ',A2,'            p, ',A3,A1,A2,/,"
      "30X,'------------       -------------')");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, ECHOFILE, head, run::CNVDIV12(ctx, nd.z), u.ULARGE2, run::CNVMUL1E3(ctx, nd.b), u.USMALL2,
            run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_)), u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,
            run::KIPFROMLB(ctx, cv_.pmax), u.UFORCEK3, u.USLASH, u.ULEN2, u.ULEN2, u.UFORCEK3, u.USLASH,
            u.ULEN2);
}

void LiqSandBuilder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  liqsand_row(ctx, yr, pr);
}

void PYLIQSAND(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
               NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // The number of load cycles is only read here: its rule for liquefied sand (0 or less
  // becomes 1) is applied once per case before the pile loop (PYCYCLES).
  LiqSandBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

// ---------------------------------------------------------------------------------------
// The variant relation.

double liqsand2_zd(bool us, double zeq, double gamma) {
  return us ? sp(0.0254) * gamma * zeq / sp(0.036) : sp(0.1) * gamma * zeq;
}

LiqSand2Curve liqsand2_curve(bool us, double zd, double b) {
  LiqSand2Curve cv;
  cv.us = us;
  cv.zd = zd;
  cv.b = b;
  liqsand_abc(zd, cv.A, cv.B, cv.C);
  cv.bm = us ? sp(0.0254) * b : b;
  cv.Pd = sp(3.81) * std::log(cv.bm) + sp(5.6);
  const double half = us ? sp(12.7) * cv.B * b : sp(500.0) * cv.B * b;
  cv.pb = cv.A * std::pow(half, cv.C);
  cv.pmax = cv.Pd * cv.pb;
  if (us) cv.pmax = cv.pmax * kn_per_m_to_lb_per_in();
  return cv;
}

double LiqSand2Curve::p(double y) const {
  const double ymm = us ? sp(25.4) * y : sp(1000.0) * y;
  double pr = Pd * std::min(A * std::pow(B * ymm, C), pb);
  if (us) pr = pr * kn_per_m_to_lb_per_in();
  return pr;
}

double LiqSand2Curve::ladder(int k) const {
  static constexpr double kFrac[17] = {0.0005, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08,
                                       0.1,    0.25,  0.5,   0.75,  1.0,   4.0,  8.0,  12.0};
  const int i = std::clamp(k, 1, 17) - 1;
  return b / sp(100.0) * sp(kFrac[i]);
}

bool LiqSand2Builder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  if (status != 0) return false;
  // The cohesion enters the report header and the equivalent depth of a lower layer
  // only: the curve has no cohesion.
  c_ = COHESIONAT(ctx, nd.x, status);
  if (status != 0) return false;
  ca_ = AVGCOHESION(ctx, nd.x, status);
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  return status == 0;
}

void LiqSand2Builder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  t.b = nd.b;
  t.c = c_;
  t.ca = ca_;
  t.gamma = gamma_;
}

bool LiqSand2Builder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  if (status != 0) return false;
  const bool us = ctx.run.numconst.unitsys == model::unitsys::kUS;
  cv_ = liqsand2_curve(us, liqsand2_zd(us, nd.zeq, gamma_), nd.b);
  // Layer sum: pmax over the pile's node spacing at every node of the layer.
  const double d1 = model::NODEDEPTHV(ctx.run.arrays, nd.pile, 2) - model::NODEDEPTHV(ctx.run.arrays, nd.pile, 1);
  sumterm_ = d1 * cv_.pmax;
  return true;
}

// The header has no template of its own: it is laid out as the soft-clay header (code 1)
// without its strain column and without the equivalent-depth line; the frame's point
// heading follows.
void LiqSand2Builder::report_header(RunContext& ctx, const PyNode& nd) {
  static const io::Format head(
      "(/,9X,'DEPTH BELOW GS',6X,'DIAM',9X,'C',9X,'GAMMA',/,15X,A2,13X,A2,7X,A3,A1,A2,A2,A1,4X,A3,A1,A2,A2,A1)");
  static const io::Format vals("(8X,F10.2,6X,F10.3,3X,E11.4,2X,E11.4)");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, u.USQ,
            u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube);
  io::write(ctx.run.units, ECHOFILE, vals, run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b),
            run::KIPFROMLB(ctx, run::CNVMUL144(ctx, c_)), run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_)));
}

void LiqSand2Builder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  liqsand_row(ctx, yr, pr);
}

void PYLIQSAND2(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  LiqSand2Builder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
