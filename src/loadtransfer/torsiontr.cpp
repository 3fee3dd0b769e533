#include "loadtransfer/torsiontr.hpp"
#include "model/codes.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "loadtransfer/axialls.hpp"
#include "model/channels.hpp"
#include "loadtransfer/march.hpp"
#include "loadtransfer/shapes.hpp"
#include "model/tables.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/status.hpp"
#include "shared/logtexts.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::loadtransfer {

namespace soilcode = model::soilcode;

namespace {

// Settling test of the mid-point twist of a segment (radians).
constexpr double kTwistTolerance = 0.0001;

// Per-call scratch: the layer points (printed only), the node curves, and the sections
// with the perimeter and, in the rigidity column, GJ.
struct TorsionScratch {
  CurveSet points;
  CurveSet nodes;
  SectionList sl;
};

const io::Format& warning_format() {
  static const io::Format f("(/,29X,\"**** WARNING ****\",/,5X,A)");
  return f;
}

void refuse(RunContext& ctx, const std::string& text, int& status) {
  io::write(ctx.run.units, model::fch::RUNTIMEFILE, warning_format(), text);
  status = kStatusInputError;
}

// A warning record to the results file and then the runtime file.
void warn_both(RunContext& ctx, const char* text) {
  io::write(ctx.run.units, model::fch::RESULTSFILE, warning_format(), text);
  io::write(ctx.run.units, model::fch::RUNTIMEFILE, warning_format(), text);
}

// The property and the pile must describe a pile that can be marched; the checks that
// pile_geometry makes, reported as a torque-curve problem.
bool check_inputs(RunContext& ctx, int property, int call, int curve, int pile, int& status) {
  const std::string lab = "TR CURVE " + std::to_string(curve) + ": ";
  if (call != 1 && call != 2) {
    refuse(ctx, lab + "CALL " + std::to_string(call) + " IS NOT 1 OR 2", status);
    return false;
  }
  if (property < 1 || property > model::kMaxPileTypes) {
    refuse(ctx, lab + "PILE PROPERTY " + std::to_string(property) + " IS NOT DEFINED", status);
    return false;
  }
  const auto& a = ctx.run.arrays;
  if (pile < 1 || !a.PILEHEADX.allocated() || pile > a.PILEHEADX.upper(1)) {
    refuse(ctx, lab + "PILE " + std::to_string(pile) + " IS NOT DEFINED", status);
    return false;
  }
  const int nl = ctx.tables.soillayers.NLAYER;
  if (nl < 1 || nl > model::kMaxSoilLayers) {
    refuse(ctx, lab + "NO SOIL LAYERS IN THE MODEL", status);
    return false;
  }
  const auto& pt = ctx.tables.piletypes;
  const int n = pt.PTNINC(property), ns = pt.PTNSECT(property);
  const double L = pt.PTLENGTH(property);
  if (ns < 1 || ns > kMaxPileSections || n < 1 || n > kMaxIncrements || !(L > 0.0) || !std::isfinite(L)) {
    refuse(ctx,
           lab + "PILE PROPERTY " + std::to_string(property) +
               " NEEDS 1 TO 20 SECTIONS, 1 TO 200 INCREMENTS AND A POSITIVE LENGTH",
           status);
    return false;
  }
  return true;
}

// Tip codes that the clay-tip checks of a driven pile look at.
bool clay_checked_tip(int code) {
  return code <= soilcode::kStiffClay || code == soilcode::kVuggyLimestone || code == soilcode::kStiffClayK || code == soilcode::kSoftClayJ || code == soilcode::kSoftClayK;
}

// Tip codes whose friction angle and unit weight are not looked up.
bool clay_tip(int code) { return code <= soilcode::kStiffClay || code == soilcode::kStiffClayK || code == soilcode::kSoftClayJ || code == soilcode::kSoftClayK; }

}  // namespace

void TORSIONTR(RunContext& ctx, int property, int call, int curve, int pile, int& status, int& count,
               TorqueBranch& torque, TorqueBranch& twist) {
  static const io::Format f_head("(/,/,5X,\"T-q CURVES, PILE PROPERTY:\",I3,/)");
  static const io::Format f_cols(
      "(10X,\"CURVE\",3X,\"N. POINTS\",5X,\"DEPTH\",11X,\"T Value\",9X,\"q Value\")");
  static const io::Format f_units(
      "(10X,5X,3X,9X,5X,\"(\",A3,\")\",10X,\"(\",A3,\"/\",A3,\")\",9X,\"(\",\"RAD\",\")\")");
  static const io::Format f_point("(8X,I5,I11,E16.4)");
  static const io::Format f_curve("(40X,E17.4,E16.4)");
  static const io::Format f_trhead(
      "(/,/,/,8X,\"TOP  MOM.     TOP MOVEMENT     TIP MOVEMENT\",5X,\"TIP  MOM.\")");
  static const io::Format f_trunits("(9X,A3,\"-\",A3,11X,\"RAD\",14X,\"RAD\",9X,A3,\"-\",A3)");
  static const io::Format f_trline("(E17.4,3E16.4)");
  static const io::Format f_gj("(/,/,\"       " TRELK_TEXT_ERROR_MARK "     GJ(TORSIONAL RIGIDITY) IS ZERO\",/,/)");
  static constexpr const char* kE50Text = "THE VALUE OF E50 AT TIP OF PILE IS EQUAL TO ZERO, TR CURVE";
  static constexpr const char* kCohText = "THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, TR CURVE";

  count = 0;
  if (!check_inputs(ctx, property, call, curve, pile, status)) return;
  PileGeometry pg;
  if (!pile_geometry(ctx, property, pile, pg, status)) return;
  const double R = pg.D1 / 2.0;  // one radius for the whole pile: the head's
  if (!(R > 0.0) || !std::isfinite(R)) {
    refuse(ctx,
           "TR CURVE " + std::to_string(curve) + ": PILE PROPERTY " + std::to_string(property) +
               " HAS NO DIAMETER AT THE HEAD",
           status);
    return;
  }

  const int units = ctx.run.numconst.unitsys;
  const auto& lay = ctx.tables.soillayers;
  auto scratch = std::make_unique<TorsionScratch>();
  CurveSet& points = scratch->points;
  CurveSet& nodes = scratch->nodes;
  SectionList& sl = scratch->sl;

  // Layer points: the top (kept e inside), middle and bottom of each layer, the first
  // layer taken from the ground line; the first point at the token maximum 1e-6. Beta of
  // drilled shafts is measured from the first point. Printed only.
  {
    const double e = units == kUnitsSI ? sp(0.00254) : sp(0.1);
    const double first = pg.g + e;
    int np = 0;
    for (int i = 1; i <= lay.NLAYER; ++i) {
      const double a = i == 1 ? pg.g : lay.XTOP(i);
      const double b = lay.XBOT(i);
      const double xs[3] = {a + e, (a + e + b) / 2.0, b - e};
      for (double x : xs) {
        ++np;
        curve_point(ctx, pg, x, lay.KSOIL(i), x - first, np == 1, points, np, status, true);
        if (status != 0) return;
      }
    }
    points.count = np;
  }

  // Nodes: node 1 at the head, node i + 1 hv below node i; node 1 at the token maximum.
  // Beta of drilled shafts is measured from the head.
  nodes.count = pg.n + 1;
  {
    double x = pg.h;
    for (int j = 1; j <= pg.n + 1; ++j) {
      if (j > 1) x += pg.dlv;
      curve_point(ctx, pg, x, soil::LAYERTYPEAT(ctx, x), x - pg.h, j == 1, nodes, j, status, true);
      if (status != 0) return;
    }
  }

  // Sections: perimeter and GJ along the pile. A rigidity of 1e-6 or less would divide
  // the twist by (nearly) zero: each such section is reported once and no curve is made.
  build_section_list(ctx, property, pg, sl);
  {
    const auto& st = *ctx.tables.psecttables;
    bool zero_gj = false;
    for (int k = 1; k <= pg.nsect; ++k) {
      sl.ae(2 * k - 1) = st.SECGJ.top(property, k);
      sl.ae(2 * k) = st.SECGJ.bot(property, k);
      if (!(sl.ae(2 * k - 1) > kGjThreshold) || !(sl.ae(2 * k) > kGjThreshold)) {
        io::write(ctx.run.units, model::fch::RESULTSFILE, f_gj);
        io::write(ctx.run.units, model::fch::RUNTIMEFILE, f_gj);
        zero_gj = true;
      }
    }
    if (zero_gj) {
      status = kStatusInputError;
      return;
    }
  }

  // Tip: only the clay-tip checks of a driven pile enter (the tip carries no torque).
  {
    const double xt = pg.h + pg.Lv;
    const int code = lay.KSOIL(tip_layer(ctx, xt));
    double e50 = soil::E50AT(ctx, xt);
    const double c = soil::COHESIONAT(ctx, xt, status);
    if (status != 0) return;
    if (e50 <= 0.0) soil::E50DEFAULT(c, e50, units);
    if (!clay_tip(code)) {
      soil::PHIAT(ctx, xt, status);
      if (status != 0) return;
      soil::AVGUNITWT(ctx, xt, status);
      if (status != 0) return;
    }
    double qmax = 0.0;
    if (code == soilcode::kVuggyLimestone || code == soilcode::kWeakRock) {
      qmax = soil::TIPMAXAT(ctx, xt, status);
      if (status != 0) return;
    }
    if (pg.kind != kDrilledShaft && clay_checked_tip(code)) {
      const double At = call == 1 ? sp(1e-4) : pg.Atip;
      double qt = 9.0 * c * At;
      if (code == soilcode::kVuggyLimestone && !(qmax * At < 1e-10)) qt = qmax * At;
      if (std::abs(e50) < 1e-14) {
        status = kStatusTrE50Zero;
        warn_both(ctx, kE50Text);
        return;
      }
      if (std::abs(qt) < 1e-14) {
        status = kStatusTrCohesionZero;
        warn_both(ctx, kCohText);
        return;
      }
    }
  }

  // The nine tip twists.
  TorqueBranch tiptwist;
  {
    constexpr double base[kTorquePoints] = {0.0001, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1.0, 2.0};
    for (int k = 1; k <= kTorquePoints; ++k) {
      double dk = sp(base[k - 1]);
      if (units == kUnitsSI) dk *= sp(0.0254);
      tiptwist(k) = dk / R;
    }
  }

  // The march from the tip for each tip twist.
  const double h = pg.dl, hv = pg.dlv;
  for (int k = 1; k <= kTorquePoints; ++k) {
    double Tb = 0.0, thb = tiptwist(k), thm = thb;
    for (int m = 1; m <= pg.n; ++m) {
      const double s = pg.L - (m - 0.5) * h;        // mid-point along the pile
      const double y = pg.h + pg.Lv - (m - 0.5) * hv;  // and vertically
      double P, GJ;
      section_at(sl, s, P, GJ);
      double Tt = Tb, tht = thb;
      for (int trial = 1;; ++trial) {
        const double u = R * thm;
        const double t = friction_at(nodes, y, u);
        const double dT = t * P * h * R;
        Tt = Tb + dT;
        tht = thb + (Tb + dT / 2.0) * h / GJ;
        const double next = thb + (Tb + (Tb + Tt) / 2.0) * (h / 4.0) / GJ;
        const bool finite = std::isfinite(next) && std::isfinite(tht) && std::isfinite(Tt);
        if (finite && !(std::abs(next - thm) > kTwistTolerance)) break;
        if (!finite || trial >= kMarchMaxTrials) {
          status = kStatusNoSettle;
          io::write(ctx.run.units, model::fch::RUNTIMEFILE, warning_format(),
                    "THE TORSIONAL LOAD TRANSFER DID NOT SETTLE: TR CURVE " + std::to_string(curve) +
                        ", PILE PROPERTY " + std::to_string(property) + ", CALL " + std::to_string(call) +
                        ", ASSUMED TIP TWIST " + std::to_string(k) + ", SEGMENT " + std::to_string(m) +
                        " FROM THE TIP");
          return;
        }
        thm = next;
      }
      Tb = Tt;
      thb = tht;
      thm = tht;
    }
    torque(k) = Tb;
    twist(k) = thb;
  }
  count = kTorquePoints;

  // Tables: the layer-point curves on the first call only (resistance x R against
  // displacement / R), the curve on both, negated on the first.
  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  if (call == 1) {
    io::write(u, model::fch::LOADXFERFILE, f_head, curve);
    io::write(u, model::fch::LOADXFERFILE, f_cols);
    io::write(u, model::fch::LOADXFERFILE, f_units, un.ULARGE3, un.UFORCE3, un.ULEN3);
    for (int p = 1; p <= points.count; ++p) {
      io::write(u, model::fch::LOADXFERFILE, f_point, p, kCurvePoints, run::CNVDIV12(ctx, points.x(p)));
      const TzCurve& c = points.curve(p);
      for (int i = 1; i <= kCurvePoints; ++i) io::write(u, model::fch::LOADXFERFILE, f_curve, c.t(i) * R, c.z(i) / R);
    }
  }
  const double sign = call == 1 ? -1.0 : 1.0;
  io::write(u, model::fch::LOADXFERFILE, f_trhead);
  io::write(u, model::fch::LOADXFERFILE, f_trunits, un.UFORCE3, un.ULEN3, un.ULEN3, un.UFORCE3);
  for (int k = 1; k <= kTorquePoints; ++k)
    io::write(u, model::fch::LOADXFERFILE, f_trline, sign * torque(k), sign * twist(k), sign * tiptwist(k), sign * 0.0);
}

}  // namespace trelk::loadtransfer
