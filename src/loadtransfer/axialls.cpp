/*
 * Implements the load-settlement analysis of a pile property and the pieces that the axial
 * distribution reuses. pile_geometry reads and checks the property and pile into a PileGeometry;
 * build_section_list, build_node_curves (one curve_point per node) and build_tip_curve then fill
 * the scratch from it, in that order inside AXIALLS. AXIALLS then takes nine assumed tip
 * movements, marches each from tip to head, prints the curves and distributions, and stores the
 * branch in the AXTRCURV tables. Status is passed by reference throughout: a lookup that sets it
 * ends the current routine at once, and a refusal writes a runtime warning and sets the
 * input-error status.
 */
#include "loadtransfer/axialls.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"
#include "loadtransfer/unitres.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/status.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::loadtransfer {

namespace {

// A warning record of the runtime file: a blank line, the banner, the text.
void warn_runtime(RunContext& ctx, const std::string& text) {
  static const io::Format fmt("(/,29X,\"**** WARNING ****\",/,5X,A)");
  io::write(ctx.run.units, model::fch::RUNTIMEFILE, fmt, text);
}

// Overwrites status whatever it held, so every caller returns right after a refusal.
void refuse(RunContext& ctx, const std::string& text, int& status) {
  warn_runtime(ctx, text);
  status = kStatusInputError;
}

// Depths of the printed curve tables: feet except in SI.
double print_depth(int unitsys, double x) { return unitsys == kUnitsSI ? x : x / 12.0; }

// The heading and unit line of a t-z curve table.
void write_tz_heading(RunContext& ctx, int ch) {
  static const io::Format head(
      "(10X,\"CURVE\",3X,\"N. POINTS\",5X,\"DEPTH\",11X,\"T Value\",9X,\"Z Value\")");
  static const io::Format units(
      "(10X,5X,3X,9X,5X,\"(\",A3,\")\",11X,\"(\",A5,\")\",10X,\"(\",A3,\")\")");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, ch, head);
  io::write(ctx.run.units, ch, units, u.ULARGE3, u.USTRESS, u.ULEN3);
}

// One t-z curve of a table: its line (number, 10 points, depth) and its ten points.
void write_tz_curve(RunContext& ctx, int ch, int number, double x, const TzCurve& c) {
  static const io::Format line("(8X,I5,I11,E16.4)");
  static const io::Format point("(40X,E17.4,E16.4)");
  // Depth is converted by print_depth: x = 240 in US units prints as 20 (feet), while SI prints x
  // unchanged.
  io::write(ctx.run.units, ch, line, number, kCurvePoints, print_depth(ctx.run.numconst.unitsys, x));
  for (int i = 1; i <= kCurvePoints; ++i) io::write(ctx.run.units, ch, point, c.t(i), c.z(i));
}

}  // namespace

// Checks run in a fixed order (property range, pile allocated and in range, soil layer count, then
// sections, increments and length), and only the first failure is reported; pg is filled only
// after all checks pass.
bool pile_geometry(RunContext& ctx, int property, int pile, PileGeometry& pg, int& status) {
  auto& a = ctx.run.arrays;
  if (property < 1 || property > model::kMaxPileTypes) {
    refuse(ctx, "LS CURVE: PILE PROPERTY " + std::to_string(property) + " IS NOT DEFINED", status);
    return false;
  }
  if (pile < 1 || !a.PILEHEADX.allocated() || pile > a.PILEHEADX.upper(1)) {
    refuse(ctx, "LS CURVE: PILE " + std::to_string(pile) + " IS NOT DEFINED", status);
    return false;
  }
  const int nl = ctx.tables.soillayers.NLAYER;
  if (nl < 1 || nl > model::kMaxSoilLayers) {
    refuse(ctx, "LS CURVE OF PILE PROPERTY " + std::to_string(property) + ": NO SOIL LAYERS IN THE MODEL", status);
    return false;
  }
  const auto& pt = ctx.tables.piletypes;
  const auto& st = *ctx.tables.psecttables;
  pg.kind = pt.PTKIND(property);
  pg.n = pt.PTNINC(property);
  pg.nsect = pt.PTNSECT(property);
  pg.L = pt.PTLENGTH(property);
  // !(L > 0) refuses zero, negative and NaN lengths; isfinite refuses infinity.
  if (pg.nsect < 1 || pg.nsect > kMaxPileSections || pg.n < 1 || pg.n > kMaxIncrements || !(pg.L > 0.0) ||
      !std::isfinite(pg.L)) {
    refuse(ctx,
           "LS CURVE: PILE PROPERTY " + std::to_string(property) +
               " NEEDS 1 TO 20 SECTIONS, 1 TO 200 INCREMENTS AND A POSITIVE LENGTH",
           status);
    return false;
  }
  pg.h = a.PILEHEADX(pile);
  pg.g0 = a.PILEGROUND(pile);
  pg.g = pg.h + pg.g0;
  pg.theta = a.PILEANGLE(pile);
  // Example: L = 600, theta = 0.1 with the batter switch at 1 gives Lv = 600 cos 0.1 ≈ 597.0; with
  // n = 100, dl = 6 and dlv ≈ 5.97.
  pg.Lv = ctx.run.anlctl.batter_ctl() == 1 ? pg.L * std::cos(pg.theta) : pg.L;
  pg.dl = pg.L / pg.n;
  pg.dlv = pg.Lv / pg.n;
  // D1 and Dtip are top diameters (of the first and last section); Atip is the bottom area of the
  // last section.
  pg.D1 = st.SECDIAM.top(property, 1);
  pg.Dtip = st.SECDIAM.top(property, pg.nsect);
  pg.Atip = st.SECAREA.bot(property, pg.nsect);
  return true;
}

// Two entries per section, top at 2j - 1 and bottom at 2j; a top takes the previous section's
// SECTO, so with nsect = 2 the distances are 0, TO1, TO1, TO2. Both ends use the section's top
// modulus for AE.
void build_section_list(const RunContext& ctx, int property, const PileGeometry& pg, SectionList& sl) {
  const auto& st = *ctx.tables.psecttables;
  sl.count = 2 * pg.nsect;
  for (int j = 1; j <= pg.nsect; ++j) {
    const int top = 2 * j - 1, bot = 2 * j;
    const double e = st.SECE.top(property, j);  // one modulus per section
    sl.dist(top) = j == 1 ? 0.0 : st.SECTO(property, j - 1);
    sl.dist(bot) = st.SECTO(property, j);
    sl.perim(top) = st.SECPERIM.top(property, j);
    sl.perim(bot) = st.SECPERIM.bot(property, j);
    sl.area(top) = st.SECAREA.top(property, j);
    sl.area(bot) = st.SECAREA.bot(property, j);
    sl.ae(top) = sl.area(top) * e;
    sl.ae(bot) = sl.area(bot) * e;
    sl.diam(top) = st.SECDIAM.top(property, j);
    sl.diam(bot) = st.SECDIAM.bot(property, j);
  }
}

// z < 0 forces code 0, so tmax and phi stay 0; FMAXAT is still called first, so its failure stops
// even a point above the ground. Nothing is written to cs at idx unless every lookup succeeds.
void curve_point(RunContext& ctx, const PileGeometry& pg, double x, int code, double refdist, bool tiny_tmax,
                 CurveSet& cs, int idx, int& status, bool angle_first) {
  const double z = x - pg.h - pg.g0;  // depth below the ground line
  const double fmax = soil::FMAXAT(ctx, x, status);
  if (status != 0) return;
  double tmax = 0.0, phi = 0.0;
  if (z < 0.0) {
    code = 0;
  } else if (code != 0) {
    tmax = curve_point_tmax(ctx, pg.kind, code, x, z, refdist, pg.theta, fmax, status);
    if (status != 0) return;
    // The 1e-6 override applies only below the ground line with a nonzero code, after tmax was
    // computed, so its lookup can still set status.
    if (tiny_tmax) tmax = sp(1e-6);
    const double bphi = soil::BPHIAT(ctx, x, status);
    if (status != 0) return;
    // Radians to degrees; the two operand orders round differently, so each caller's form is kept.
    phi = angle_first ? bphi * 180.0 / sp(3.1416) : 180.0 / sp(3.1416) * bphi;
  }
  cs.x(idx) = x;
  cs.code(idx) = code;
  TZSELECT(ctx.run.numconst.unitsys, pg.kind, code, pg.D1, tmax, phi, cs.curve(idx));
  cs.tmax(idx) = tmax;
  cs.phi(idx) = phi;
}

// x starts at the head and steps dlv per node, so node n + 1 lies at h + Lv; refdist is measured
// from the head. With tiny_top only nodes 1 and 2 get the tiny tmax. A failed lookup returns with
// the later entries left as they were.
void build_node_curves(RunContext& ctx, const PileGeometry& pg, bool tiny_top, CurveSet& nodes, int& status) {
  nodes.count = pg.n + 1;
  double x = pg.h;
  for (int j = 1; j <= pg.n + 1; ++j) {
    if (j > 1) x += pg.dlv;
    const int code = soil::LAYERTYPEAT(ctx, x);
    curve_point(ctx, pg, x, code, x - pg.h, tiny_top && j <= 2, nodes, j, status);
    if (status != 0) return;
  }
}

// Example with XBOT = 10, 20, 30: xt = 5 gives 1, xt = 10 gives 2 (the first bottom beyond it), xt
// = 35 gives 3.
int tip_layer(const RunContext& ctx, double xt) {
  const auto& sl = ctx.tables.soillayers;
  if (xt < sl.XBOT(1)) return 1;
  for (int i = 2; i <= sl.NLAYER; ++i)
    if (sl.XBOT(i) > xt) return i;
  return sl.NLAYER;
}

void build_tip_curve(RunContext& ctx, const PileGeometry& pg, double area, double phi_last_deg, TipCurve& tip,
                     int& status) {
  const int units = ctx.run.numconst.unitsys;
  // The tip coordinate h + Lv, and its depth below the ground line Lv - g0, matching z = x - h -
  // g0 in curve_point.
  const double xt = pg.h + pg.Lv;
  const double zt = pg.Lv - pg.g0;
  int code = ctx.tables.soillayers.KSOIL(tip_layer(ctx, xt));
  const double c = soil::COHESIONAT(ctx, xt, status);
  if (status != 0) return;
  double e50 = soil::E50AT(ctx, xt);
  // Only a non-positive e50 from the layer data is replaced by the E50SELECT default.
  if (e50 <= 0.0) soil::E50SELECT(c, e50, code, units);
  const double phi = soil::PHIAT(ctx, xt, status);
  if (status != 0) return;
  const double qtip = curve_tip_capacity(ctx, pg.kind, code, xt, zt, area, c, phi, status);
  if (status != 0) return;
  QWCURVE(ctx, pg.kind, code, qtip, pg.D1, pg.Dtip, e50, phi_last_deg, tip, status);
}

// Example: wref = 3.2 gives tm(9) = 3.2, and in SI every point, the ninth included, is multiplied
// by 0.0254, so tm(9) = 0.08128.
void assumed_tip_movements(int unitsys, double wref, model::FixedArray<double, 1, kBranchPoints>& tm) {
  constexpr double base[8] = {0.0001, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1.0};
  for (int j = 1; j <= 8; ++j) tm(j) = sp(base[j - 1]);
  tm(9) = std::max(2.0, wref);
  if (unitsys == kUnitsSI)
    for (int j = 1; j <= kBranchPoints; ++j) tm(j) *= sp(0.0254);
}

void check_generated_curve_soil(RunContext& ctx, int& status) {
  if (ctx.run.numconst.nlsgen <= 0 && ctx.run.numconst.ntrgen <= 0) return;
  // Only the count of layers is checked, and only when a generated axial or torque curve is asked
  // for.
  if (ctx.tables.soillayers.NLAYER >= 1) return;
  refuse(ctx, "GENERATED LOAD-SETTLEMENT OR TORQUE CURVES NEED SOIL LAYERS; THE MODEL HAS NONE", status);
}

void note_tip_below_layers(RunContext& ctx, int property, int pile, int status) {
  // Acts only on the soil-lookup statuses from kStatusBeyondUnitWeight to kStatusBeyondBphi.
  if (status < kStatusBeyondUnitWeight || status > kStatusBeyondBphi) return;
  // The curve that failed read the same geometry, so this reading passes and writes nothing.
  PileGeometry pg;
  // A separate status, so reading the geometry again never changes the caller's status.
  int quiet = 0;
  if (!pile_geometry(ctx, property, pile, pg, quiet) || quiet != 0) return;
  const auto& lay = ctx.tables.soillayers;
  const double tip = pg.h + pg.Lv;
  const double bottom = lay.XBOT(lay.NLAYER);
  // Writes only when the tip is strictly below the deepest bottom; a tip exactly at it, or a NaN,
  // prints nothing.
  if (!(tip > bottom)) return;
  static const io::Format f("(5X,A,E10.3,A,A,E10.3,A)");
  // One blank and the unit's name after each depth, whatever blanks pad the name in the
  // report columns.
  const std::string& name = ctx.tables.unitnames.ULARGE3;
  const auto first = name.find_first_not_of(' ');
  // Leading blanks are dropped and one blank put in front: "   ft" becomes " ft"; an all-blank
  // name gives no unit at all.
  const std::string unit = first == std::string::npos ? std::string() : " " + name.substr(first);
  const std::string who = "PILE " + std::to_string(pile) + " (ROW " + std::to_string(pile) +
                          " OF THE PILE ROWS): ITS TIP AT X =";
  const std::string below = " LIES BELOW THE BOTTOM OF THE DEEPEST SOIL LAYER, X =";
  for (const int ch : {model::fch::RESULTSFILE, model::fch::RUNTIMEFILE})
    ctx.run.sink.warn(ctx.run.units, ch, f, who, run::CNVDIV12(ctx, tip), unit, below, run::CNVDIV12(ctx, bottom),
                      unit);
}

// npoints is zeroed first, so any early return reports no branch; direction and k are checked
// before the geometry is read.
void AXIALLS(RunContext& ctx, int property, int direction, int k, int pile, int& status, int& npoints,
             model::FixedArray<double, 1, kBranchPoints>& loads,
             model::FixedArray<double, 1, kBranchPoints>& movements) {
  static const io::Format f_tzhead3("(/,/,5X,\"T-Z CURVES, PILE PROPERTY:\",I3,/)");
  static const io::Format f_tzhead5("(/,5X,\"T-Z CURVES, PILE PROPERTY:\",I5,/)");
  static const io::Format f_qwhead("(/,5X,\"Q-W CURVE, PILE PROPERTY:\",I3,/)");
  static const io::Format f_qwcols("(9X,\"Q Value\",12X,\"W Value\")");
  static const io::Format f_qwunits("(10X,\"(\",A3,\")\",14X,\"(\",A3,\")\")");
  static const io::Format f_qwline("(E18.4,E19.4)");
  static const io::Format f_brhead(
      "(/,/,/,8X,\"TOP  LOAD     TOP MOVEMENT     TIP MOVEMENT\",5X,\"TIP  LOAD\")");
  static const io::Format f_brunits("(11X,A3,13X,A3,14X,A3,12X,A3)");
  static const io::Format f_brline("(5X,E15.7,3E15.7)");
  static const io::Format f_dphead(
      "(/,5X,\"  N  \",\"  DEPTH \",5X,\"AXIAL LOAD\",11X,\"MOVEMENT\")");
  static const io::Format f_dpunits("(13X,A3,12X,A3,16X,A3)");
  static const io::Format f_dpline("(3X,I5,F10.3,2X,E15.7,5X,E15.7)");

  npoints = 0;
  if (direction != 1 && direction != 2) {
    refuse(ctx, "LS CURVE: LOADING DIRECTION " + std::to_string(direction) + " IS NOT 1 OR 2", status);
    return;
  }
  if (k < 1 || k > model::kPileSlots) {
    refuse(ctx, "LS CURVE NUMBER " + std::to_string(k) + " IS OUT OF RANGE", status);
    return;
  }
  PileGeometry pg;
  if (!pile_geometry(ctx, property, pile, pg, status)) return;

  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const int units = ctx.run.numconst.unitsys;
  const bool pullout = direction == 1;
  // Pull-out rows are printed and stored negated; loads and movements themselves stay magnitudes.
  const double sign = pullout ? -1.0 : 1.0;

  // Per-call scratch.
  CurveSet points;  // layer points, printed only
  CurveSet nodes;   // node curves, used by the march
  SectionList sl;
  TipCurve tip;
  MarchResult mr;
  build_section_list(ctx, property, pg, sl);

  // Layer points: two at the ground line, then the top, middle and bottom of each layer
  // (kept 0.1 in or 0.00254 m inside the layer).
  if (pullout) {
    io::write(u, model::fch::LOADXFERFILE, f_tzhead3, k);
    write_tz_heading(ctx, model::fch::LOADXFERFILE);
  }
  {
    const auto& lay = ctx.tables.soillayers;
    // Keeps each layer point 0.1 in or 0.00254 m inside its layer, so the point is not read at a
    // layer boundary.
    const double e = units == kUnitsSI ? sp(0.00254) : sp(0.1);
    int np = 0;
    // Layer points measure refdist from the ground line (x - g), unlike the node curves, which
    // measure it from the head.
    auto add = [&](double x, int code, bool at_ground) {
      ++np;
      curve_point(ctx, pg, x, code, x - pg.g, at_ground, points, np, status);
      if (status == 0 && pullout) write_tz_curve(ctx, model::fch::LOADXFERFILE, np, x, points.curve(np));
      return status == 0;
    };
    // Two identical ground-line points with the tiny tmax; points.count is set only when every
    // point succeeds.
    if (!add(pg.g, lay.KSOIL(1), true) || !add(pg.g, lay.KSOIL(1), true)) return;
    for (int i = 1; i <= lay.NLAYER; ++i) {
      // Layer 1 starts at the ground line rather than at its own top.
      const double a = i == 1 ? pg.g : lay.XTOP(i);
      const double b = lay.XBOT(i);
      if (!add(a + e, lay.KSOIL(i), false) || !add((a + e + b) / 2.0, lay.KSOIL(i), false) ||
          !add(b - e, lay.KSOIL(i), false))
        return;
    }
    points.count = np;
  }

  // Node curves.
  if (pullout) {
    io::write(u, model::fch::TZLISTFILE, f_tzhead3, k);
    io::write_list(u, model::fch::TZLISTFILE, print_depth(units, pg.L), print_depth(units, pg.h), print_depth(units, pg.g0));
    io::write_list(u, model::fch::TZLISTFILE);
    write_tz_heading(ctx, model::fch::TZLISTFILE);
  }
  // The analysis itself builds node curves without the ground-line treatment of nodes 1 and 2.
  build_node_curves(ctx, pg, false, nodes, status);
  if (status != 0) return;
  if (pullout)
    for (int j = 1; j <= nodes.count; ++j) write_tz_curve(ctx, model::fch::TZLISTFILE, j, nodes.x(j), nodes.curve(j));

  // Tip curve: the pull-out branch carries practically no tip resistance.
  build_tip_curve(ctx, pg, pullout ? sp(1e-4) : pg.Atip, nodes.phi(nodes.count), tip, status);
  if (status != 0) return;
  if (!pullout) {
    io::write(u, model::fch::LOADXFERFILE, f_qwhead, k);
    io::write(u, model::fch::LOADXFERFILE, f_qwcols);
    io::write(u, model::fch::LOADXFERFILE, f_qwunits, un.UFORCE3, un.ULEN3);
    for (int i = 1; i <= kCurvePoints; ++i) io::write(u, model::fch::LOADXFERFILE, f_qwline, tip.q(i), tip.w(i));
  }

  if (pullout) {
    io::write(u, model::fch::TZDEPTHFILE, f_tzhead5, k);
    io::write_list(u, model::fch::TZDEPTHFILE, 9, 1, 9, pg.n, pg.dl);
  }

  model::FixedArray<double, 1, kBranchPoints> tipmove, tipload;
  assumed_tip_movements(units, tip.wref, tipmove);
  const MarchGeometry mg{pg.n, pg.L, pg.Lv, pg.dl, pg.dlv, pg.h};
  for (int j = 1; j <= kBranchPoints; ++j) {
    // Each march starts at the tip with the load that the q-w curve gives for the assumed
    // movement.
    tipload(j) = tip_load_at(tip, tipmove(j));
    io::write(u, model::fch::TZDEPTHFILE, f_dphead);
    io::write(u, model::fch::TZDEPTHFILE, f_dpunits, un.ULEN3, un.UFORCE3, un.ULEN3);
    const bool settled = axial_march(nodes, sl, mg, tipload(j), tipmove(j), mr);
    for (int seg = 1; seg <= mr.segments; ++seg) {
      // Segments count up from the tip: segment 1 ends at node n + 1, the tip, and segment n at
      // node 2.
      const int node = pg.n + 2 - seg;  // the segment's lower node
      io::write(u, model::fch::TZDEPTHFILE, f_dpline, seg, mr.lower_dist(seg), sign * mr.load(node), sign * mr.move(node));
    }
    // A failed march returns with npoints still 0 and the tables untouched, but the loads and
    // movements of earlier points have already been written.
    if (!settled) {
      status = kStatusNoSettle;
      warn_runtime(ctx, "THE AXIAL LOAD TRANSFER DID NOT SETTLE: LS CURVE " + std::to_string(k) +
                            ", PILE PROPERTY " + std::to_string(property) + ", DIRECTION " +
                            std::to_string(direction) + ", ASSUMED TIP MOVEMENT " + std::to_string(j) +
                            ", SEGMENT " + std::to_string(mr.failed_segment) + " FROM THE TIP");
      return;
    }
    // The head row is numbered n + 1 and printed at depth 0, with node 1's values.
    io::write(u, model::fch::TZDEPTHFILE, f_dpline, pg.n + 1, 0.0, sign * mr.load(1), sign * mr.move(1));
    loads(j) = mr.load(1);
    movements(j) = mr.move(1);
  }
  npoints = kBranchPoints;

  // The branch.
  io::write(u, model::fch::LOADXFERFILE, f_brhead);
  io::write(u, model::fch::LOADXFERFILE, f_brunits, un.UFORCE3, un.ULEN3, un.ULEN3, un.UFORCE3);
  for (int j = 1; j <= kBranchPoints; ++j)
    io::write(u, model::fch::LOADXFERFILE, f_brline, sign * loads(j), sign * movements(j), sign * tipmove(j),
              sign * tipload(j));

  // The tables of the axial distribution: pull-out in columns 9 down to 1, negated;
  // compression in columns 11 to 19.
  auto& a = ctx.run.arrays;
  // Tables are filled only when allocated and curve k is within their rows.
  if (a.AXTRCURV1.allocated() && k <= a.AXTRCURV1.upper(1)) {
    for (int j = 1; j <= kBranchPoints; ++j) {
      // Pull-out j = 1..9 fills columns 9 down to 1 and compression fills 11 to 19, so the columns
      // grow from the largest pull-out to the largest compression around column 10, which is left
      // as it was.
      const int col = pullout ? 10 - j : 10 + j;
      a.AXTRCURV1(k, col) = sign * tipload(j);
      a.AXTRCURV2(k, col) = sign * tipmove(j);
      a.AXTRCURV3(k, col) = sign * loads(j);
      a.AXTRCURV4(k, col) = sign * movements(j);
    }
  }
}

}  // namespace trelk::loadtransfer
