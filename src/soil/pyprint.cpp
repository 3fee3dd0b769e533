// The printed p-y curve report.
#include "soil/pyprint.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <vector>

#include "io/format.hpp"
#include "model/modelarrays.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/pycurve.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

namespace {

using model::fch::ECHOFILE;
using model::fch::PLOTFILE;

// 1e-6 as a single: the ground-line test.
constexpr double kGroundTol = 9.999999974752427e-7;

// Points of a builder's own deflection ladder.
constexpr int kLadderPoints = 17;

// A pile group index within the model's pile arrays.
bool pile_ok(int g) { return g >= 1 && g <= model::kMaxPiles; }

// Length of the pile's type; 0 for a type the model does not hold.
double pile_length(const RunContext& ctx, int g) {
  const int p = ctx.run.arrays.PILEPROP(g);
  if (p < 1 || p > model::kMaxPileTypes) return 0.0;
  return ctx.tables.piletypes.PTLENGTH(p);
}

// NLAYER is clamped to the table size, so the layer loops below stay inside the layer tables.
int layer_count(const RunContext& ctx) { return std::clamp(ctx.tables.soillayers.NLAYER, 0, model::kMaxSoilLayers); }

// Top of the first layer and bottom of the last (both 0 without layers).
double soil_top(const RunContext& ctx) { return ctx.tables.soillayers.XTOP(1); }
double soil_bottom(const RunContext& ctx) {
  const int nl = layer_count(ctx);
  // Without layers the bottom falls back to XTOP(1), the same value soil_top returns.
  return nl >= 1 ? ctx.tables.soillayers.XBOT(nl) : ctx.tables.soillayers.XTOP(1);
}

// The first layer whose bottom lies below H, 0 when none does.
int layer_below(const RunContext& ctx, double H) {
  const int nl = layer_count(ctx);
  // Strict test: at a depth equal to XBOT(1) = XTOP(2), this returns layer 2 while layer_holding
  // returns layer 1.
  for (int k = 1; k <= nl; ++k)
    if (ctx.tables.soillayers.XBOT(k) > H) return k;
  return 0;
}

// The first layer that holds H (top <= H <= bottom), 0 when none does.
int layer_holding(const RunContext& ctx, double H) {
  const int nl = layer_count(ctx);
  // Inclusive at both ends, so a boundary depth belongs to the upper layer; that layer's soil code
  // picks the printed title and decides the user-curve note.
  for (int k = 1; k <= nl; ++k)
    if (ctx.tables.soillayers.XTOP(k) <= H && H <= ctx.tables.soillayers.XBOT(k)) return k;
  return 0;
}

// The notes and headers (the prefix of the notes is spelt out in each).
#define PY_PREFIX "/,/,9X,'CURVE NUMBER              =',I5,/,/,9X,'PILE GROUP NUMBER         =',I5,/,/,9X,"

// Written for a cap-level request after the first when only one cap curve is allowed (embedded-cap
// option 1).
void note_n2(RunContext& ctx, int i, double H) {
  static const io::Format f(
      "(/,/,9X,'CURVE NUMBER              =',I5,/,/,9X,'AT PILE CAP LEVEL, DEPTH  =',F10.2,1X,A2,/,/,9X,"
      "'CURVE NOT GENERATED SINCE ONLY ONE CURVE ',/,9X,'AT PILE CAP LEVEL CAN BE PRINTED ')");
  io::write(ctx.run.units, ECHOFILE, f, i, run::CNVDIV12(ctx, H), ctx.tables.unitnames.ULARGE2);
}

// The notes that give the depth and a second position.
enum class DepthNote { AboveGround, BelowTip, AboveCap, AbovePile, SoilTop, SoilBottom };

void note_depth(RunContext& ctx, DepthNote kind, int i, int g, double H, double second) {
  static const io::Format n3("(" PY_PREFIX
                             "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,  ',F10.2,1X,A2,',',/,9X,"
                             "'IS ABOVE OR EQUAL TO THE SOIL GROUND ','FOR REQUIRED PILE, ',F10.2,1X,A2)");
  static const io::Format n4("(" PY_PREFIX
                             "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,  ',F10.2,1X,A2,',',/,9X,"
                             "'IS BELOW TIP OF REQUIRED PILE, ',F10.2,1X,A2)");
  static const io::Format n5("(" PY_PREFIX
                             "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,  ',F10.2,1X,A2,',',/,9X,"
                             "'IS ABOVE TOP OF PILE CAP, ',F10.2,1X,A2)");
  static const io::Format n6("(" PY_PREFIX
                             "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,  ',F10.2,1X,A2,',',/,9X,"
                             "'IS ABOVE TOP OF REQUIRED PILE, ',F10.2,1X,A2)");
  static const io::Format nt("(" PY_PREFIX
                             "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,  ',F10.2,1X,A2,',',/,9X,"
                             "'IS ABOVE OR EQUAL TO THE DEFINED SOIL TOP, ',F10.2,1X,A2)");
  static const io::Format nb("(" PY_PREFIX
                             "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,     ',F10.2,1X,A2,',',/,9X,"
                             "'IS BELOW OR EQUAL TO THE DEFINED SOIL BOTTOM, ',F10.2,1X,A2)");
  const io::Format* f = &nb;
  switch (kind) {
    case DepthNote::AboveGround: f = &n3; break;
    case DepthNote::BelowTip: f = &n4; break;
    case DepthNote::AboveCap: f = &n5; break;
    case DepthNote::AbovePile: f = &n6; break;
    case DepthNote::SoilTop: f = &nt; break;
    case DepthNote::SoilBottom: f = &nb; break;
  }
  const auto& u = ctx.tables.unitnames.ULARGE2;
  // Each note prints the requested depth and the position it was tested against, both passed
  // through CNVDIV12 and labelled with the large length unit.
  io::write(ctx.run.units, ECHOFILE, *f, i, g, run::CNVDIV12(ctx, H), u, run::CNVDIV12(ctx, second), u);
}

void note_user_set(RunContext& ctx, int i, int g, int set) {
  static const io::Format f("(" PY_PREFIX
                            "'CURVE NOT GENERATED SINCE A USER DEFINED P-Y CURVE',/,9X,"
                            "'IS SET FOR THIS PILE (',I3,')')");
  io::write(ctx.run.units, ECHOFILE, f, i, g, set);
}

void note_user_layer(RunContext& ctx, int i, int g, double H, int layer) {
  static const io::Format f("(" PY_PREFIX
                            "'CURVE NOT GENERATED SINCE REQUIRED DEPTH,     ',F10.2,1X,A2,',',/,9X,"
                            "'IS WITHIN LAYER ',I3,', WHICH IS SET AS USER DEFINED P-Y CURVES')");
  io::write(ctx.run.units, ECHOFILE, f, i, g, run::CNVDIV12(ctx, H), ctx.tables.unitnames.ULARGE2, layer);
}

// A cap-level curve names no pile group, only its number, its depth and its point count.
void header_cap(RunContext& ctx, int i, double H, int q) {
  static const io::Format f(
      "(/,/,9X,'CURVE NUMBER              =',I5,/,/,9X,'AT PILE CAP LEVEL, DEPTH  =',F10.2,1X,A2,/,/,9X,"
      "'NUMBER OF POINTS ON CURVE =',I5)");
  io::write(ctx.run.units, ECHOFILE, f, i, run::CNVDIV12(ctx, H), ctx.tables.unitnames.ULARGE2, q);
}

void header_generated(RunContext& ctx, int i, int g, double H, int q) {
  static const io::Format f("(" PY_PREFIX
                            "'DEPTH BELOW ORIGIN        =',F10.2,1X,A2,/,/,9X,"
                            "'NUMBER OF POINTS ON CURVE =',I5)");
  io::write(ctx.run.units, ECHOFILE, f, i, g, run::CNVDIV12(ctx, H), ctx.tables.unitnames.ULARGE2, q);
}

#undef PY_PREFIX

void plot_record(RunContext& ctx, int i, int g, int q) {
  static const io::Format f("(I5,I5,I5)");
  io::write(ctx.run.units, PLOTFILE, f, i, g, q);
}

}  // namespace

// Codes not listed here, and 0 for a depth in no layer, return an empty title, and PYPRINT then
// prints no title line.
const char* pycurve_title(int code) {
  switch (code) {
    case soilcode::kSoftClay: return "SOFT CLAY CRITERIA";
    case soilcode::kStiffClayWater: return "STIFF CLAY WITH FREE WATER CRITERIA";
    case soilcode::kStiffClay: return "STIFF CLAY WITHOUT FREE WATER CRITERIA";
    case soilcode::kSand: return "SAND CRITERIA";
    case soilcode::kVuggyLimestone: return "VUGGY LIMESTONE CRITERIA";
    case soilcode::kSilt: return "SILT CRITERIA";
    case soilcode::kApiSand: return "API SAND CRITERIA";
    case soilcode::kWeakRock: return "WEAK ROCK CRITERIA";
    case soilcode::kStiffClayK: return "STIFF CLAY W/O FREE WATER, WITH INITIAL K VALUE";
    case soilcode::kLiquefiedSand: return "LIQUEFIED SAND CRITERIA";
    case soilcode::kElastic: return "ELASTIC SUBGRADE CRITERIA";
    case soilcode::kSoftClayJ: return "SOFT CLAY WITH USER DEFINED J CRITERIA";
    case soilcode::kSoftClayK: return "MOD. SOFT CLAY WITH INITIAL K VALUE CRITERIA";
    default: return "";
  }
}

void pyprint_outcomes(RunContext& ctx) {
  const auto& rq = ctx.input.pyrequests;
  auto& outcome = ctx.state.pyreport.outcome;
  const auto& A = ctx.run.arrays;
  const int n = std::clamp(rq.nreq, 0, model::kInPyRequests);
  const int capopt = ctx.run.anlctl.embedded_cap_ctl();
  const double t = ctx.input.caprec.capthkx;

  for (int i = 1; i <= n; ++i) {
    const auto& r = rq.req(i);
    // Every request starts as a curve, including one whose pile is out of range, which the report
    // loop then skips.
    outcome(i) = kPyOutcomeCurve;
    const int g = r.pile;
    if (!pile_ok(g)) continue;
    const double H = r.depth;
    const double headx = A.PILEHEADX(g);
    // Later tests overwrite earlier ones, so the last test that holds wins: a depth at or above
    // the pile head is marked AbovePile (or AboveCap) even when it is also above the ground, and
    // below-tip beats above-ground.
    if (H - A.PILEGROUND(g) - headx <= kGroundTol) outcome(i) = kPyOutcomeAboveGround;
    if (H > pile_length(ctx, g) + headx) outcome(i) = kPyOutcomeBelowTip;
    // With an embedded cap only depths at or above the cap top headx - t are refused; without a
    // cap, depths at or above the head are refused.
    if (capopt > 0) {
      if (H <= headx - t) outcome(i) = kPyOutcomeAboveCap;
    } else {
      if (H <= headx) outcome(i) = kPyOutcomeAbovePile;
    }
  }

  // Cap level: within the cap thickness above the head. With option 1 only the first such
  // request gets its curve.
  if (capopt <= 0) return;
  bool seen = false;
  for (int i = 1; i <= n; ++i) {
    const auto& r = rq.req(i);
    if (outcome(i) != kPyOutcomeCurve || !pile_ok(r.pile)) continue;
    const double headx = A.PILEHEADX(r.pile);
    // The first pass already marked H <= headx - t, so the band that gets here is headx - t < H <=
    // headx. Example: headx = 10 and t = 2 take depths above 8 up to 10.
    if (!(headx - t <= r.depth && r.depth <= headx)) continue;
    // Option 1 keeps only the first cap-level request in request order; higher options give every
    // such request its own cap curve.
    if (capopt == 1 && seen) {
      outcome(i) = kPyOutcomeCapAgain;
    } else {
      outcome(i) = kPyOutcomeCap;
      seen = true;
    }
  }
}

void PYPRINT(RunContext& ctx, int& status) {
  auto& A = ctx.run.arrays;
  const auto& rq = ctx.input.pyrequests;
  auto& report = ctx.state.pyreport;
  // The same reset PYPLOT makes: the layer count comes from the run constants, clamped to the
  // table size.
  ctx.tables.soillayers.NLAYER = std::clamp(ctx.run.numconst.nlayers, 0, model::kMaxSoilLayers);
  ctx.state.pyreport.curveout = 1;

  pyprint_outcomes(ctx);

  const int n = std::clamp(rq.nreq, 0, model::kInPyRequests);
  static const io::Format echo_head("(/,/,5X,'* GENERATED P-Y CURVES *',/,/,5X,'NUMBER OF CURVES  :',I5)");
  static const io::Format plot_head("(5X,'* GENERATED P-Y CURVES *',/,5X,I5)");
  // The count on both files covers every request, including those that end in a note.
  io::write(ctx.run.units, ECHOFILE, echo_head, n);
  io::write(ctx.run.units, PLOTFILE, plot_head, n);

  // The node arrays of the frame's calls; their contents do not matter in report mode.
  std::vector<double> DEFL(model::kNodeSlots + 1, 0.0), ESEC(DEFL), SMOV1(DEFL), SMOV2(DEFL), FSMOV(DEFL),
      PREAC(DEFL);

  const int nl = layer_count(ctx);
  for (int i = 1; i <= n; ++i) {
    const auto& r = rq.req(i);
    const int g = r.pile;
    if (!pile_ok(g)) continue;  // refused when the input is read
    const double H = r.depth;
    const int code = report.outcome(i);

    // Node 1 at the requested depth; node 2 keeps its spacing.
    const double dd = H - A.NODEDEPTH(g, 1);
    const double dp = H - A.NODEXP(g, 1);
    // Shifting node 2 by the same dd keeps the original spacing, the d1 that the builders use for
    // their layer sums.
    A.NODEDEPTH(g, 1) = H;
    A.NODEDEPTH(g, 2) += dd;
    A.NODEXP(g, 1) = H;
    A.NODEXP(g, 2) += dp;

    report.current = i;
    // The request's own point count, clamped to the table size; 0 means the 17-point ladder, as q
    // below shows.
    report.npts = std::clamp(r.npts, 0, model::kInPyReqDefl);

    // The one layer the frame visits, with node 1 as its only node. A depth below every
    // layer ends with a note and marks nothing.
    const int k = layer_below(ctx, H);
    // When k is 0 the LAYNODE marks of the previous request stay in place; such a depth lies at or
    // below the last layer bottom, or there are no layers, so only a note follows.
    if (k >= 1) {
      for (int L = 1; L <= model::kSoilLayers; ++L) A.LAYNODE2(g, L) = 0;
      A.LAYNODE2(g, k) = 1;
      A.LAYNODE1(g, k) = 1;
    }

    const int h = layer_holding(ctx, H);
    const int hcode = h >= 1 ? ctx.tables.soillayers.KSOIL(h) : 0;
    // U is the pile's user p-y set; it blocks the curve only when the user-curve control is also
    // on.
    const int U = A.PILEPYSET(g);
    const int q = report.npts > 0 ? report.npts : kLadderPoints;
    const double headx = A.PILEHEADX(g);

    bool note = true;
    // Outcomes from pyprint_outcomes are handled first; Curve and Cap both fall to the default, so
    // a cap-level request is still tested against the soil extent and for user curves.
    switch (code) {
      case kPyOutcomeCapAgain:
        note_n2(ctx, i, H);
        break;
      case kPyOutcomeAboveGround:
        note_depth(ctx, DepthNote::AboveGround, i, g, H, A.PILEGROUND(g) + headx);
        break;
      case kPyOutcomeBelowTip:
        note_depth(ctx, DepthNote::BelowTip, i, g, H, pile_length(ctx, g) + headx);
        break;
      case kPyOutcomeAboveCap:
        note_depth(ctx, DepthNote::AboveCap, i, g, H, headx - ctx.input.caprec.capthkx);
        break;
      case kPyOutcomeAbovePile:
        note_depth(ctx, DepthNote::AbovePile, i, g, H, headx);
        break;
      default:
        // Order matters: no layers, or a depth at or above the soil top, notes first; then the
        // soil bottom; then a user set on the pile; then a layer of user curves.
        if (nl < 1 || H <= soil_top(ctx)) {
          note_depth(ctx, DepthNote::SoilTop, i, g, H, soil_top(ctx));
        } else if (H >= soil_bottom(ctx)) {
          note_depth(ctx, DepthNote::SoilBottom, i, g, H, soil_bottom(ctx));
        } else if (U > 0 && ctx.run.anlctl.user_py_ctl() > 0) {
          note_user_set(ctx, i, g, U);
        } else if (hcode == soilcode::kUserCurves) {
          note_user_layer(ctx, i, g, H, h);
        } else {
          note = false;
        }
        break;
    }
    if (note) {
      // A note writes a plot record with 0 points, so the plot file keeps one record per request.
      plot_record(ctx, i, g, 0);
      continue;
    }

    // The curve.
    if (code == kPyOutcomeCap) {
      header_cap(ctx, i, H, q);
    } else {
      header_generated(ctx, i, g, H, q);
    }
    // The plot record carries the point count q, and the builder's point rows follow it on the
    // plot file.
    plot_record(ctx, i, g, q);
    const char* title = pycurve_title(hcode);
    if (title[0] != '\0') {
      static const io::Format tf("(/,9X,'P-Y CURVE COMPUTED USING ',A)");
      io::write(ctx.run.units, ECHOFILE, tf, title);
    }
    const int type = A.PILEPROP(g);
    // A pile type the tables do not hold gets its headers and title but no curve rows.
    if (type < 1 || type > model::kMaxPileTypes) continue;
    // Runs the builder of the marked layer with node 1 at H, which writes its header and points to
    // the echo and plot files.
    PYCURVE(ctx, type, status, g, g, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  }
}

}  // namespace trelk::soil
