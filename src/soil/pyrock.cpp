// Rock p-y curves: weak rock (code 9) and vuggy limestone (code 6).
#include "soil/pyrock.hpp"
#include "soil/pycache.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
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
using model::fch::RUNTIMEFILE;

// Strength below which a weak-rock node after the layer's first has no strength (exact).
constexpr double kZeroStrength = 1e-10;
// The exponent of the end of the initial line (exact).
constexpr double kFourThirds = 4.0 / 3.0;

}  // namespace

// ---------------------------------------------------------------------------------------
// Weak rock.

WeakRockCurve weakrock_curve(double b, double sa, double rqd, double krm, double Em, double xr) {
  WeakRockCurve cv;
  cv.b = b;
  cv.sa = sa;
  cv.alphar = 1.0 - rqd / sp(150.0);
  cv.krm = krm;
  cv.Em = Em;
  cv.xr = xr;
  const double qavg = 2.0 * sa;  // the average compressive strength
  if (xr <= sp(3.0) * b) {
    cv.pur = cv.alphar * qavg * (b + sp(1.4) * xr);
    cv.Kir = Em * (sp(100.0) + sp(400.0) * xr / (sp(3.0) * b));
  } else {
    cv.pur = sp(5.2) * cv.alphar * qavg * b;
    cv.Kir = sp(500.0) * Em;
  }
  cv.yrm = krm * b;
  cv.ya = std::pow(0.5 * cv.pur / (std::pow(cv.yrm, 0.25) * cv.Kir), kFourThirds);
  return cv;
}

double WeakRockCurve::p(double y) const {
  if (y < ya) return Kir * y;
  return std::min(pur, 0.5 * pur * std::pow(y / yrm, 0.25));
}

double WeakRockCurve::ladder(int k) const {
  static constexpr double kFrac[14] = {0.01, 0.02, 0.04, 0.06, 0.08, 0.10, 0.2,
                                       0.3,  0.4,  0.5,  0.6,  0.7,  0.8,  0.9};
  if (k <= 1) return ya;
  if (k <= 15) return ya + sp(kFrac[k - 2]) * (sp(16.0) * yrm - ya);
  if (k == 16) return sp(16.0) * yrm;
  return sp(20.0) * yrm;
}

bool WeakRockBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  if (status != 0) return false;
  const double x = nd.x;
  const double b = nd.b;  // the pile width: the model takes no cap pass
  s_ = COHESIONAT(ctx, x, status) / 2.0;
  if (status != 0) return false;
  const double rqd = JRQDAT(ctx, x);
  if (!nd.first && s_ < kZeroStrength) {
    static const io::Format warn(
        "(/,7X,'--------------------WARNING----------------------',/,7X,"
        "'THE UNIAXIAL COMPRESION STRENGTH IS 0 FOR WEAK ROCK ',/,7X,'ACCORDING TO THE INPUT DATA.',/,7X,"
        "'PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.')");
    // Written from inside the parallel pile loops: through the run's warning sink.
    for (const int ch : {ECHOFILE, RUNTIMEFILE}) ctx.run.sink.warn(ctx.run.units, ch, warn);
    status = kStatusWeakRockZeroStrength;
    return false;
  }

  // Average half strength over the rock above the node: the running trapezoid from the
  // layer's first node (a layer whose first node stands above the ground line starts at
  // its first node in the soil).
  double sa;
  if (nd.first || !started_) {
    trap_ = 0.0;
    xfirst_ = x;
    sa = s_;
  } else {
    trap_ += 0.5 * (sprev_ + s_) * (x - xprev_);
    sa = trap_ / (x - xfirst_);
  }
  started_ = true;
  sprev_ = s_;
  xprev_ = x;
  const double top = ctx.tables.soillayers.XTOP(nd.layer);
  if (report_mode(ctx)) {
    const double stop = COHESIONAT(ctx, top, status) / 2.0;
    if (status != 0) return false;
    sa = 0.5 * (s_ + stop);
  }
  if (nd.layer == 1) {
    sa = AVGCOHESION(ctx, x, status) / 2.0;
    if (status != 0) return false;
  }

  gamma_ = AVGUNITWT(ctx, x, status);
  if (status != 0) return false;
  const double krm = E50AT(ctx, x);
  const double xr = std::min(nd.z, x - top) + sp(1e-8);
  const double Em = ROCKEMAT(ctx, x);
  cv_ = weakrock_curve(b, sa, rqd, krm, Em, xr);

  // Layer sum: the pile's node spacing times pur at every node after the layer's first,
  // and the rest of the layer below the last node.
  sumterm_ = 0.0;
  if (!nd.first) {
    const double h = model::NODEDEPTHV(ctx.run.arrays, nd.pile, 2) - model::NODEDEPTHV(ctx.run.arrays, nd.pile, 1);
    sumterm_ = h * cv_.pur;
  }
  if (nd.j == ctx.run.arrays.LAYNODE1(nd.pile, nd.layer)) sumterm_ += (ctx.tables.soillayers.XBOT(nd.layer) - x) * cv_.pur;
  return true;
}

void WeakRockBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  static const io::Format head(
      "(/,/,14X,'DEPTH',5X,'DIAM',7X,'C',8X,' PU ',3X,'GAMMA AVG',6X,'KRM',/,"
      "16X,A2,7X,A2,4X,A3,A1,A2,A2,A1,1X,A3,A1,A2,4X,A3,A1,A2,A2,A1,1X,"
      "/,10X,F10.2,F10.3,3E10.2,E12.3,/,37X,'Y',19X,'P',/,37X,A2,16X,A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2,
            u.UFORCEK3, u.USLASH, u.ULEN2, u.UPOW, u.USQ,    // C
            u.UFORCEK3, u.USLASH, u.ULEN2,                   // PU
            u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,   // GAMMA AVG
            run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b), run::KIPFROMLB(ctx, s_),
            run::KIPFROMLB(ctx, cv_.pur), run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_)), cv_.krm,
            u.ULEN2, u.UFORCEK3, u.USLASH, u.ULEN2);
}

void WeakRockBuilder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  static const io::Format echo("(21X,2E20.3)");
  static const io::Format plot("(1P,2(2X,G15.8))");
  io::write(ctx.run.units, ECHOFILE, echo, yr, run::KIPFROMLB(ctx, pr));
  io::write(ctx.run.units, PLOTFILE, plot, yr, pr);
}

// ---------------------------------------------------------------------------------------
// Vuggy limestone.

LimestoneCurve limestone_curve(double b, double su) {
  LimestoneCurve cv;
  cv.b = b;
  cv.su = su;
  cv.y1 = sp(0.0004) * b;
  cv.p1 = sp(2000.0) * su * cv.y1;
  cv.pu = b * su;
  if (su != 0.0) {
    cv.y2 = cv.y1 + (cv.pu - cv.p1) / (sp(100.0) * su);
  } else {
    cv.y2 = cv.y1 + (b - sp(2000.0) * cv.y1) / sp(100.0);
  }
  return cv;
}

double LimestoneCurve::p(double y) const {
  if (y < y1) return sp(2000.0) * su * y;
  if (y < y2) return p1 + sp(100.0) * su * (y - y1);
  return pu;
}

double LimestoneCurve::small_modulus() const { return sp(2000.0) * su; }

double LimestoneCurve::ladder(int k) const { return (k - 1) * y2 / sp(15.0); }

bool LimestoneBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  if (status != 0) return false;
  const double su = COHESIONAT(ctx, nd.x, status) / 2.0;
  if (status != 0) return false;
  AVGUNITWT(ctx, nd.x, status);  // only its status: the curve has no unit weight
  if (status != 0) return false;
  cv_ = limestone_curve(nd.b, su);
  return true;
}

void LimestoneBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  static const io::Format head(
      "(/,10X,'DEPTH BELOW GS',5X,'DIAM',8X,'C',7X,/,16X,A2,12X,A2,5X,A3,A1,A2,A2,A1,1X,/,"
      "10X,F10.2,5X,F10.3,E10.1,/,38X,'Y',19X,'P',/,38X,A2,15X,A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULEN2, u.UPOW, u.USQ,
            run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b), run::KIPFROMLB(ctx, cv_.su), u.ULEN2,
            u.UFORCEK3, u.USLASH, u.ULEN2);
}

void LimestoneBuilder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  static const io::Format plot("(1P,1X,2(G15.8,2X))");
  report::PRTBLANK(ctx, ECHOFILE, 21);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, yr);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, run::KIPFROMLB(ctx, pr));
  report::PRTEOL(ctx, ECHOFILE);
  io::write(ctx.run.units, PLOTFILE, plot, yr, pr);
}

// ---------------------------------------------------------------------------------------

void PYWEAKROCK(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // The number of load cycles is only read here: its rule for weak rock (0 becomes 1) is
  // applied once per case before the pile loop (PYCYCLES).
  WeakRockBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

void PYLIMESTONE(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  LimestoneBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
