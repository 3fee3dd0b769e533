// Elastic subgrade p-y curves (code 12).
#include "soil/pyelastic.hpp"
#include "soil/pycache.hpp"

#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "report/common/print.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/sectprops.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

// Fills the node's curve from width, stress limit and modulus; without the plateau ye stays 0.
// Example: b = 2, st = 3, k = 10 give Ki = 20, pmax = 6, ye = 0.3.
ElasticCurve elastic_curve(double b, double st, double k) {
  ElasticCurve cv;
  cv.b = b;
  cv.st = st;
  cv.k = k;
  cv.Ki = k * b;
  cv.pmax = b * st;
  if (cv.plateau()) cv.ye = st / k;
  return cv;
}

// The two branches meet at ye, since Ki ye = k b st / k = b st; with the example, p(0.3) = 6
// either way.
double ElasticCurve::p(double y) const {
  if (plateau() && y >= ye) return pmax;
  return Ki * y;
}

double ElasticCurve::ladder(int i) const {
  if (i < 1 || i > 17) return 0.0;
  // Point 1 is always 0. With the plateau, point 11 lands on ye and points 12 to 17 lie on the
  // plateau (ye = 0.3: step 0.03, point 17 at 0.48). Without it, b = 2 gives a step of 0.00625 and
  // point 17 at 0.1.
  const double s = plateau() ? ye / sp(10.0) : b * sp(1.0 / 320.0);
  return (i - 1) * s;
}

// ---------------------------------------------------------------------------------------
// The builder.

bool ElasticBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  // Always the pile width, also where the frame would take the cap width.
  const double b = PSECTDIAM(ctx, nd.pile, nd.type, nd.xp);
  const double st = COHESIONAT(ctx, nd.x, status);
  const double k = SUBGRADEKAT(ctx, nd.x);
  // One check covers both lookups, so a stress-limit failure still runs the modulus lookup.
  // Returning before cv_ is rebuilt leaves the previous node's curve in the model.
  if (status != 0) return false;
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  cv_ = elastic_curve(b, st, k);
  return true;
}

void ElasticBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  // Not used: the model has no equivalent depth. The values are the node's.
  t.b = cv_.b;
  t.c = cv_.st;
  t.gamma = gamma_;
}

void ElasticBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  static const io::Format head(
      "(/,10X,'DEPTH BELOW GS',5X,'DIAM',8X,'ST',11X,'ES',/,"
      "16X,A2,12X,A2,6X,A3,A1,A2,A2,A1,5X,A3,A1,A2,A2,A1,1X,/,"
      "10X,F10.2,5X,F10.3,E11.2,3X,E11.2,/,/,38X,'Y',19X,'P',/,38X,A2,15X,A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, model::fch::ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULEN2, u.UPOW,
            u.USQ, u.UFORCEK3, u.USLASH, u.ULEN2, u.UPOW, cube, run::CNVDIV12(ctx, nd.z),
            run::CNVMUL1E3(ctx, cv_.b), run::KIPFROMLB(ctx, cv_.st), run::KIPFROMLB(ctx, cv_.k), u.ULEN2,
            u.UFORCEK3, u.USLASH, u.ULEN2);
}

void ElasticBuilder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  using model::fch::ECHOFILE;
  static const io::Format plot("(1P,1X,2(G15.8,2X))");
  report::PRTBLANK(ctx, ECHOFILE, 21);
  // The echo file gets the resistance through KIPFROMLB, while the PLOTFILE record receives yr and
  // pr unconverted.
  report::PRTREAL(ctx, ECHOFILE, 20, 5, yr);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, run::KIPFROMLB(ctx, pr));
  report::PRTEOL(ctx, ECHOFILE);
  io::write(ctx.run.units, model::fch::PLOTFILE, plot, yr, pr);
}

// ---------------------------------------------------------------------------------------

void PYELASTIC(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
               NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // The model lives on this stack frame only; PYBUILDLAYER copies it wherever a node's curve must
  // be kept.
  ElasticBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
