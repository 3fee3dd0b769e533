// Stiff clay p-y curves with free water (code 2).
#include "soil/pystiffwater.hpp"
#include "soil/pycache.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

StiffWaterCurve stiffwater_curve(int loadkind, double c, double ca, double gamma, double e50, double k,
                                 double As, double Ac, double b, double zeq) {
  StiffWaterCurve cv;
  cv.loadkind = loadkind;
  cv.As = As;
  cv.Ac = Ac;

  // Ultimate resistance: the wedge from the average cohesion, the flow from the cohesion
  // at the node.
  cv.pct = (sp(2.0) * ca + gamma * zeq) * b + sp(2.83) * ca * zeq;
  cv.pcd = sp(11.0) * c * b;
  cv.pc = std::min(cv.pct, cv.pcd);

  // Residual ratio of the layer sum.
  if (loadkind == 1) {
    cv.R = sp(1.225) * std::sqrt(As) - sp(0.75) * As - sp(0.411);
  } else if (loadkind == 0) {
    cv.R = sp(0.936) * Ac - sp(0.418) * As;
  } else {
    cv.R = 0.0;
  }

  cv.y50 = e50 * b;
  cv.yp = sp(4.1) * As * cv.y50;
  cv.Ki = k * zeq;
  return cv;
}

double StiffWaterCurve::p(double y) const {
  double pv;
  if (loadkind == 1) {
    // Static: each boundary belongs to the lower segment.
    const double ya = As * y50;
    if (y <= ya) {
      pv = sp(0.5) * pc * std::sqrt(y / y50);
    } else if (y <= sp(6.0) * As * y50) {
      // The segments join. At 6 As y50 the softening term is 0.055 * 5^1.25 = 0.411, matching the
      // start of the next segment. Its slope over the 12 As y50 to 18 As y50 takes off 0.75 As pc.
      pv = sp(0.5) * pc * std::sqrt(y / y50) - sp(0.055) * pc * std::pow(y / ya - 1.0, sp(1.25));
    } else if (y <= sp(18.0) * As * y50) {
      pv = sp(0.5) * pc * std::sqrt(sp(6.0) * As) - sp(0.411) * pc -
           (sp(0.0625) * pc / y50) * (y - sp(6.0) * As * y50);
    } else {
      pv = sp(0.5) * pc * std::sqrt(sp(6.0) * As) - sp(0.75) * As * pc - sp(0.411) * pc;
    }
  } else {
    // Cyclic (also any loading kind other than static).
    if (y <= sp(0.6) * yp) {
      // t is 1 at y = 0 and 0 at the peak 0.45 yp. At 0.6 yp, t = 1/3 gives 1 - (1/3)^2.5 = 0.936,
      // which is where the linear segment starts.
      const double t = std::fabs((y - sp(0.45) * yp) / (sp(0.45) * yp));
      pv = Ac * pc * (1.0 - std::pow(t, sp(2.5)));
    } else if (y <= sp(1.8) * yp) {
      pv = sp(0.936) * Ac * pc - (sp(0.085) * pc / y50) * (y - sp(0.6) * yp);
    } else {
      // The residual value equals the linear segment at 1.8 yp: 0.085 * 1.2 yp / y50.
      pv = sp(0.936) * Ac * pc - sp(0.102) * pc * yp / y50;
    }
  }
  // The Ki y cut makes every curve pass through p = 0 at y = 0.
  return std::min(pv, Ki * y);
}

double StiffWaterCurve::ladder(int k) const {
  if (k < 1 || k > 17) return 0.0;
  double y = 0.0;
  if (loadkind == 1) {
    const double ay = As * y50;
    // Static steps of 0.5 As y50 up to k = 13 reach 6 As y50. Steps of 4 to k = 16 reach 18 As
    // y50, and k = 17 is 26 As y50.
    for (int i = 2; i <= k; ++i) {
      if (i <= 13) {
        y += sp(0.5) * ay;
      } else if (i <= 16) {
        y += sp(4.0) * ay;
      } else {
        y += sp(8.0) * ay;
      }
    }
    return y;
  }
  // Cyclic steps of 0.05 yp reach 0.6 yp at k = 13 and 1.8 yp at k = 16. k = 17 jumps to 10 yp.
  if (k == 17) return sp(10.0) * yp;
  for (int i = 2; i <= k; ++i) y += (i <= 13 ? sp(0.05) : sp(0.4)) * yp;
  return y;
}

// ---------------------------------------------------------------------------------------
// The builder.

bool StiffWaterBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  c_ = COHESIONAT(ctx, nd.x, status);
  if (status != 0) return false;
  // The average must run before the layer-1 override so that the trapezoid integral keeps
  // advancing.
  if (!avg_.average(ctx, nd, c_, ca_, status)) return false;
  if (nd.layer == 1) ca_ = AVGCOHESION(ctx, nd.x, status);
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  const int units = ctx.run.numconst.unitsys;
  e50_ = E50AT(ctx, nd.x);
  if (e50_ <= 0.0) E50STIFFDEF(c_, e50_, units);
  k_ = SUBGRADEKAT(ctx, nd.x);
  if (k_ <= 0.0) KSTIFFDEF(c_, k_, units, nd.loadkind);
  return true;
}

void StiffWaterBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  t.b = nd.b;
  t.c = c_;
  t.ca = ca_;
  t.gamma = gamma_;
}

bool StiffWaterBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  // The depth factors at zeq; with the cap width while the frame builds the cap's curves.
  double As, Ac;
  // Uses the width-based depth factors in pass 1 or while the frame builds the cap member's
  // curves.
  if (nd.pass == 1 || ctx.state.capmemstate.member == 1) {
    As = DEPTHFACA2(ctx, nd.pile, nd.zdpos, nd.b);
    Ac = DEPTHFACB2(ctx, nd.pile, nd.zdpos, nd.b);
  } else {
    As = DEPTHFACA(ctx, nd.pile, nd.type, nd.zdpos);
    Ac = DEPTHFACB(ctx, nd.pile, nd.type, nd.zdpos);
  }
  cv_ = stiffwater_curve(nd.loadkind, c_, ca_, gamma_, e50_, k_, As, Ac, nd.b, nd.zeq);
  // Shifts the last pc into pcprev_ for the trapezoid of layer_sum_term. On the first node of a
  // call pcprev_ is still 0.
  pcprev_ = pclast_;
  pclast_ = cv_.pc;
  return true;
}

void StiffWaterBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  using model::fch::ECHOFILE;
  static const io::Format head(
      "(/,9X,'DEPTH BELOW GS',6X,'DIAM',8X,'C',9X,'CAVG',6X,'GAMMA',8X,'E50',/,"
      "15X,A2,13X,A2,5X,2(A3,A1,2A2,A1,2X),A3,A1,2A2,A1,/,"
      "9X,F10.2,5X,F10.3,3(1X,E10.2),E12.4)");
  static const io::Format facs("(9X,'AS =',F5.2,',',4X,'AC =',F5.2,',',4X,'EQ. DEPTH =',F8.2,1X,A2)");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  const double cp = run::KIPFROMLB(ctx, run::CNVMUL144(ctx, c_));
  const double cap = run::KIPFROMLB(ctx, run::CNVMUL144(ctx, ca_));
  const double gp = run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_));
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, u.USQ,
            u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, u.USQ, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,
            run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b), cp, cap, gp, e50_);
  // Reports As and Ac as stored in the curve, so they are the values of the last curve call.
  io::write(ctx.run.units, ECHOFILE, facs, cv_.As, cv_.Ac, run::CNVDIV12(ctx, nd.zeq), u.ULARGE2);
}

// ---------------------------------------------------------------------------------------

void PYSTIFFWATER(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                  NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // Code 2 has a single builder.
  StiffWaterBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
