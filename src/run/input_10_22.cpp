// Readers of input sections 10 to 22: soil layers, p-y print requests, user p-y curves,
// the lists of generated curves, user axial and torque curves, moment-curvature data,
// reduction factors along depth, the soil-movement profile and the curve-file
// selections.
//
// Every count is checked against the extent of the table it fills before anything is
// stored; a count beyond it ends the reading with the input-error status and a message
// naming the section. A count of 0 or less reads nothing and is stored as 0 where the
// section says so; where it gives a negative count no meaning (sections 10 to 12), a
// negative count is refused at its own line (count_not_negative).
#include <cmath>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "model/codes.hpp"
#include "model/input_soil_records.hpp"
#include "run/input.hpp"
#include "run/inputedit.hpp"
#include "shared/logtexts.hpp"

namespace trelk::run {

namespace {

// Read one record; on failure report it and return false.
bool read_rec(RunContext& ctx, InputCursor& cur, int& status, std::initializer_list<io::Target> t) {
  io::ReadError err;
  if (cur.in.read(t, err)) return true;
  input_error(ctx, cur, err, status);
  return false;
}

// The same for a record built as a list of targets (a list of none still takes a line).
bool read_rec(RunContext& ctx, InputCursor& cur, int& status, const std::vector<io::Target>& t) {
  io::ReadError err;
  if (cur.in.read(t, err)) return true;
  input_error(ctx, cur, err, status);
  return false;
}

// Check a count against its extent; a count of 0 or less becomes 0.
bool count_ok(RunContext& ctx, InputCursor& cur, int& status, int section, const char* what, int& n,
              int limit) {
  if (n > limit) {
    input_error(ctx, cur,
                "SECTION " + std::to_string(section) + ": " + what + " " + std::to_string(n) +
                    " EXCEEDS THE LIMIT OF " + std::to_string(limit),
                status);
    return false;
  }
  if (n < 0) n = 0;
  return true;
}

// The soil models that take the friction angle (value 3 of a property point): sand, silt,
// API sand and the elastic subgrade with its maximum stress transfer.
bool uses_friction_angle(int code) {
  namespace sc = model::soilcode;
  return code == sc::kSand || code == sc::kSilt || code == sc::kApiSand || code == sc::kElastic;
}
// Below 90 degrees: the largest angle a message can show as "OUTSIDE 0 TO 89.9999".
constexpr double kMaxFrictionAngle = 89.9999;

// np records of two reals (a(i), b(i)), after the count has been checked.
bool read_pairs(RunContext& ctx, InputCursor& cur, int& status, int np, model::InputList<double>& a,
                model::InputList<double>& b) {
  a.resize(np);
  b.resize(np);
  for (int i = 1; i <= np; ++i) {
    if (!read_rec(ctx, cur, status, {&a(i), &b(i)})) return false;
  }
  return true;
}

}  // namespace

// ---- Section 10: soil layers -------------------------------------------------------------

void READSEC10(RunContext& ctx, InputCursor& cur, int& status) {
  auto& si = edit_input(ctx).soilinput;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_not_negative(ctx, cur, 0, n, "NUMBER OF SOIL LAYERS", status)) return;
  if (!count_ok(ctx, cur, status, 10, "NUMBER OF SOIL LAYERS", n, model::kInSoilLayers)) return;
  si.nlayers = n;
  ctx.run.numconst.nlayers = n;
  for (int i = 1; i <= n; ++i) {
    auto& L = si.layer(i);
    const std::string layer = "LAYER " + std::to_string(i) + ": ";
    if (!read_rec(ctx, cur, status, {&L.number, &L.code})) return;
    // A code outside those of the models is built as soft clay. It is kept as soft clay's
    // own code, so that every reader of the code (the curves, the load transfer, the echo)
    // takes the layer alike, and warned of: a typing slip must not pass unseen.
    if (L.code < model::soilcode::kFirst || L.code > model::soilcode::kLast) {
      value_warning(ctx, cur, 1,
                    "SECTION 10: " + layer + "SOIL MODEL = " + std::to_string(L.code) + " IS NOT ONE OF " +
                        std::to_string(model::soilcode::kFirst) + " TO " + std::to_string(model::soilcode::kLast) +
                        "; THE LAYER IS BUILT AS SOFT CLAY (SOIL MODEL " +
                        std::to_string(model::soilcode::kSoftClay) + ")");
      L.code = model::soilcode::kSoftClay;
    }
    if (!read_rec(ctx, cur, status, {&L.xtop, &L.xbot})) return;
    if (!length_ok(ctx, cur, 0, L.xtop, layer + "X AT THE TOP", status) ||
        !length_ok(ctx, cur, 1, L.xbot, layer + "X AT THE BOTTOM", status))
      return;
    int m = 0, v = 0;
    if (!read_rec(ctx, cur, status, {&m, &v})) return;
    if (!count_not_negative(ctx, cur, 0, m, layer + "NUMBER OF PROPERTY POINTS", status) ||
        !count_not_negative(ctx, cur, 1, v, layer + "NUMBER OF VALUES PER PROPERTY POINT", status))
      return;
    if (!count_ok(ctx, cur, status, 10, "NUMBER OF PROPERTY POINTS OF A LAYER", m, model::kInSoilPoints)) return;
    if (!count_ok(ctx, cur, status, 10, "NUMBER OF VALUES PER PROPERTY POINT", v, model::kInSoilValues)) return;
    L.npts = m;
    L.nvals = v;
    for (int k = 1; k <= m; ++k) {
      std::vector<io::Target> t;
      t.reserve(static_cast<std::size_t>(v));
      for (int j = 1; j <= v; ++j) t.emplace_back(&L.val(k, j));
      if (!read_rec(ctx, cur, status, t)) return;
      // The friction angle of the models that use it: a soil's angle of internal friction
      // lies from 0 to below 90 degrees (its tangent is the ratio of shear to normal stress).
      if (v >= 3 && uses_friction_angle(L.code) &&
          !angle_ok(ctx, cur, 2, L.val(k, 3), 0.0, kMaxFrictionAngle,
                    layer + "POINT " + std::to_string(k) + ": FRICTION ANGLE", status))
        return;
    }
  }
}

// ---- Section 11: p-y print requests -------------------------------------------------------

void READSEC11(RunContext& ctx, InputCursor& cur, int& status) {
  auto& pr = edit_input(ctx).pyrequests;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_not_negative(ctx, cur, 0, n, "NUMBER OF P-Y PRINT REQUESTS", status)) return;
  if (!count_ok(ctx, cur, status, 11, "NUMBER OF P-Y PRINT REQUESTS", n, model::kInPyRequests)) return;
  pr.nreq = n;
  for (int i = 1; i <= n; ++i) {
    auto& r = pr.req(i);
    if (!read_rec(ctx, cur, status, {&r.pile, &r.depth})) return;
    if (!length_ok(ctx, cur, 1, r.depth, "P-Y PRINT REQUEST " + std::to_string(i) + ": DEPTH", status)) return;
    int q = 0;
    if (!read_rec(ctx, cur, status, {&q})) return;
    if (!count_ok(ctx, cur, status, 11, "NUMBER OF DEFLECTIONS OF A P-Y PRINT REQUEST", q, model::kInPyReqDefl))
      return;
    r.npts = q;
    if (q > 0) {
      std::vector<io::Target> t;
      for (int j = 1; j <= q; ++j) t.emplace_back(&r.defl(j));
      if (!read_rec(ctx, cur, status, t)) return;
    }
  }
}

// ---- Section 12: user p-y curves ------------------------------------------------------------

void READSEC12(RunContext& ctx, InputCursor& cur, int& status) {
  auto& uc = edit_input(ctx).usercurves;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_not_negative(ctx, cur, 0, n, "NUMBER OF USER P-Y CURVE SETS", status)) return;
  if (!count_ok(ctx, cur, status, 12, "NUMBER OF USER P-Y CURVE SETS", n, model::kInPySets)) return;
  uc.nsets = n;
  uc.set.resize(n);
  for (int s = 1; s <= n; ++s) {
    auto& S = uc.set(s);
    int d = 0;
    if (!read_rec(ctx, cur, status, {&S.number, &d})) return;
    if (!count_not_negative(ctx, cur, 1, d, "USER P-Y SET " + std::to_string(s) + ": NUMBER OF CURVES", status))
      return;
    if (!count_ok(ctx, cur, status, 12, "NUMBER OF CURVES OF A USER P-Y SET", d, model::kInPyCurves)) return;
    S.ncurves = d;
    S.curve.resize(d);
    for (int c = 1; c <= d; ++c) {
      auto& C = S.curve(c);
      if (!read_rec(ctx, cur, status, {&C.x})) return;
      if (!length_ok(ctx, cur, 0, C.x, "USER P-Y SET " + std::to_string(s) + ": DISTANCE FROM ORIGIN", status)) return;
      int np = 0;
      if (!read_rec(ctx, cur, status, {&np})) return;
      if (!count_not_negative(ctx, cur, 0, np,
                              "USER P-Y SET " + std::to_string(s) + ": CURVE " + std::to_string(c) +
                                  ": NUMBER OF POINTS",
                              status))
        return;
      if (!count_ok(ctx, cur, status, 12, "NUMBER OF POINTS OF A USER P-Y CURVE", np, model::kInPyPoints)) return;
      C.npts = np;
      if (!read_pairs(ctx, cur, status, np, C.y, C.p)) return;
    }
  }
}

// ---- Sections 13 and 14: lists of generated curves ------------------------------------------

namespace {

void read_gen_list(RunContext& ctx, InputCursor& cur, int& status, int section, model::Array<model::I32, 1>& list,
                   int& count) {
  int g = 0;
  if (!read_rec(ctx, cur, status, {&g})) return;
  if (!count_ok(ctx, cur, status, section, "NUMBER OF CURVES TO GENERATE", g, model::kInGenList)) return;
  count = g;
  for (int k = 1; k <= g; ++k) {
    int v = 0;
    if (!read_rec(ctx, cur, status, {&v})) return;
    list(k) = v;
  }
}

}  // namespace

void READSEC13(RunContext& ctx, InputCursor& cur, int& status) {
  read_gen_list(ctx, cur, status, 13, ctx.run.arrays.LSGENLIST, ctx.run.numconst.nlsgen);
}

void READSEC14(RunContext& ctx, InputCursor& cur, int& status) {
  read_gen_list(ctx, cur, status, 14, ctx.run.arrays.TRGENLIST, ctx.run.numconst.ntrgen);
}

// ---- Sections 15 and 16: user load-displacement and torque-rotation curves ------------------

void READSEC15(RunContext& ctx, InputCursor& cur, int& status) {
  auto& ax = edit_input(ctx).axtqcurves;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_ok(ctx, cur, status, 15, "NUMBER OF USER LOAD-DISPLACEMENT CURVES", n, model::kInAxCurves)) return;
  ax.nls = n;
  ax.ls.resize(n);
  for (int c = 1; c <= n; ++c) {
    auto& C = ax.ls(c);
    int np = 0;
    if (!read_rec(ctx, cur, status, {&C.number, &np})) return;
    if (!count_ok(ctx, cur, status, 15, "NUMBER OF POINTS OF A LOAD-DISPLACEMENT CURVE", np, model::kInAxPoints))
      return;
    C.npts = np;
    if (!read_pairs(ctx, cur, status, np, C.load, C.disp)) return;
  }
}

void READSEC16(RunContext& ctx, InputCursor& cur, int& status) {
  auto& ax = edit_input(ctx).axtqcurves;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_ok(ctx, cur, status, 16, "NUMBER OF USER TORQUE-ROTATION CURVES", n, model::kInAxCurves)) return;
  ax.ntr = n;
  ax.tr.resize(n);
  for (int c = 1; c <= n; ++c) {
    auto& C = ax.tr(c);
    int np = 0;
    if (!read_rec(ctx, cur, status, {&C.number, &np})) return;
    if (!count_ok(ctx, cur, status, 16, "NUMBER OF POINTS OF A TORQUE-ROTATION CURVE", np, model::kInAxPoints))
      return;
    C.npts = np;
    if (!read_pairs(ctx, cur, status, np, C.torque, C.rot)) return;
  }
}

// ---- Sections 17 to 19: moment-curvature data ----------------------------------------------

void READSEC17(RunContext& ctx, InputCursor& cur, int& status) {
  auto& mc = edit_input(ctx).mcurves;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_ok(ctx, cur, status, 17, "NUMBER OF MOMENT-CURVATURE SETS", n, model::kInMcUserSets)) return;
  mc.nusersets = n;
  mc.user.resize(n);
  for (int s = 1; s <= n; ++s) {
    auto& S = mc.user(s);
    int nc = 0;
    if (!read_rec(ctx, cur, status, {&S.number, &nc})) return;
    if (!count_ok(ctx, cur, status, 17, "NUMBER OF CURVES OF A MOMENT-CURVATURE SET", nc, model::kInMcCurves)) return;
    S.ncurves = nc;
    S.curve.resize(nc);
    for (int c = 1; c <= nc; ++c) {
      auto& C = S.curve(c);
      if (!read_rec(ctx, cur, status, {&C.axial})) return;
      int np = 0;
      if (!read_rec(ctx, cur, status, {&C.first, &np})) return;
      if (!count_ok(ctx, cur, status, 17, "NUMBER OF POINTS OF A MOMENT-CURVATURE CURVE", np, model::kInMcPoints))
        return;
      C.npts = np;
      if (!read_pairs(ctx, cur, status, np, C.mom, C.curv)) return;
    }
  }
}

namespace {

// One set of section 18 or 19: the set record, then per curve its real records, in
// section 19 its integer records, its point count and its points.
bool read_mc_section_set(RunContext& ctx, InputCursor& cur, int& status, int section, model::McSectionSet& S) {
  const bool nonsym = ctx.run.anlctl.nonsymmetric_ctl() == 1;
  int nc = 0;
  if (!read_rec(ctx, cur, status, {&S.number, &nc})) return false;
  if (!count_ok(ctx, cur, status, section, "NUMBER OF CURVES OF A MOMENT-CURVATURE SET", nc, model::kInMcCurves))
    return false;
  S.ncurves = nc;
  S.curve.resize(nc);
  for (int c = 1; c <= nc; ++c) {
    auto& C = S.curve(c);
    if (!read_rec(ctx, cur, status, {&C.r1})) return false;
    if (!read_rec(ctx, cur, status, {&C.r2})) return false;
    if (nonsym && !read_rec(ctx, cur, status, {&C.r3})) return false;
    if (section == 19) {
      if (!read_rec(ctx, cur, status, {&C.i1})) return false;
      if (nonsym && !read_rec(ctx, cur, status, {&C.i2})) return false;
    }
    int np = 0;
    if (!read_rec(ctx, cur, status, {&C.first, &np})) return false;
    if (!count_ok(ctx, cur, status, section, "NUMBER OF POINTS OF A MOMENT-CURVATURE CURVE", np, model::kInMcPoints))
      return false;
    C.npts = np;
    if (!read_pairs(ctx, cur, status, np, C.mom, C.curv)) return false;
  }
  return true;
}

void read_mc_sections(RunContext& ctx, InputCursor& cur, int& status, int section, model::McSectionData& D) {
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_ok(ctx, cur, status, section, "NUMBER OF MOMENT-CURVATURE SETS", n, model::kInMcSectionSets)) return;
  D.nsets = n;
  D.dir1.resize(n);
  D.dir2.resize(0);
  for (int s = 1; s <= n; ++s) {
    if (!read_mc_section_set(ctx, cur, status, section, D.dir1(s))) return;
  }
  // The sets of the second bending direction follow in the spatial model only.
  if (ctx.run.anlctl.model_ctl() != 3) return;
  D.dir2.resize(n);
  for (int s = 1; s <= n; ++s) {
    if (!read_mc_section_set(ctx, cur, status, section, D.dir2(s))) return;
  }
}

}  // namespace

void READSEC18(RunContext& ctx, InputCursor& cur, int& status) {
  read_mc_sections(ctx, cur, status, 18, edit_input(ctx).mcurves.sec18);
}

void READSEC19(RunContext& ctx, InputCursor& cur, int& status) {
  read_mc_sections(ctx, cur, status, 19, edit_input(ctx).mcurves.sec19);
}

// ---- Section 20: reduction factors along depth ----------------------------------------------

void READSEC20(RunContext& ctx, InputCursor& cur, int& status) {
  auto& rf = edit_input(ctx).redfactors;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  if (!count_ok(ctx, cur, status, 20, "NUMBER OF SETS OF REDUCTION FACTORS", n, model::kInRflSets)) return;
  rf.nsets = n;
  rf.set.resize(n);
  for (int s = 1; s <= n; ++s) {
    auto& S = rf.set(s);
    int np = 0;
    if (!read_rec(ctx, cur, status, {&S.number, &np})) return;
    if (!count_ok(ctx, cur, status, 20, "NUMBER OF POINTS OF A SET OF REDUCTION FACTORS", np, model::kInRflPoints))
      return;
    S.npts = np;
    for (int i = 1; i <= np; ++i) {
      if (!read_rec(ctx, cur, status, {&S.depth(i), &S.pfac(i), &S.yfac(i)})) return;
      if (!length_ok(ctx, cur, 0, S.depth(i), "SET " + std::to_string(s) + ": DEPTH", status)) return;
    }
  }
}

// ---- Section 21: soil-movement profile -------------------------------------------------------

void READSEC21(RunContext& ctx, InputCursor& cur, int& status) {
  auto& sm = edit_input(ctx).soilmove;
  edit_input(ctx).pileglobals.nsmv = 0;
  int n = 0;
  if (!read_rec(ctx, cur, status, {&n})) return;
  // The per-pile profiles of the pile solutions hold 25 points.
  if (!count_ok(ctx, cur, status, 21, "NUMBER OF SOIL-MOVEMENT POINTS", n, model::kInSoilMovePoints)) return;
  for (int i = 1; i <= n; ++i) {
    if (!read_rec(ctx, cur, status, {&sm.depth(i), &sm.movy(i), &sm.movz(i)})) return;
    if (!length_ok(ctx, cur, 0, sm.depth(i), "POINT " + std::to_string(i) + ": DEPTH", status)) return;
  }
  // The case-level and working rows start as the input values.
  auto& level = ctx.state.smovelevel;
  for (int i = 1; i <= n; ++i) {
    level.casey(i) = sm.movy(i);
    level.casez(i) = sm.movz(i);
    level.worky(i) = sm.movy(i);
    level.workz(i) = sm.movz(i);
  }
  edit_input(ctx).pileglobals.nsmv = n;
}

// ---- Section 22: curve-file selections ----------------------------------------------------

void READSEC22(RunContext& ctx, InputCursor& cur, int& status) {
  auto& cf = edit_input(ctx).curvefile;
  if (!read_rec(ctx, cur, status, {&cf.ncf, &cf.dlsw, &cf.wlsw})) return;
  // The writers cut every pile into NCF equal segments (h = L / NCF).
  if (cf.ncf < 1) {
    input_error(ctx, cur,
                "SECTION 22: NUMBER OF CURVE-FILE SEGMENTS " + std::to_string(cf.ncf) + " IS LESS THAN 1",
                status);
    return;
  }
  // As many segments as a pile has increments at most: a larger count describes nothing
  // finer and would keep the writers busy for as long as it asks.
  if (!count_ok(ctx, cur, status, 22, "NUMBER OF CURVE-FILE SEGMENTS", cf.ncf, model::kInCurveFileSegs)) return;
  if (cf.dlsw == 1) {
    int nd = 0;
    if (!read_rec(ctx, cur, status, {&nd})) return;
    if (!count_ok(ctx, cur, status, 22, "NUMBER OF CURVE-FILE DEFLECTIONS", nd, model::kInCurveFileDefl)) return;
    // Two half-segment curves are summed by interpolation between their points, which
    // needs at least two; an empty list leaves the builders' own ladders.
    if (nd == 1) {
      input_error(ctx, cur, "SECTION 22: A CURVE-FILE DEFLECTION LIST NEEDS AT LEAST 2 VALUES", status);
      return;
    }
    cf.nd = nd;
    for (int i = 1; i <= nd; ++i) {
      if (!read_rec(ctx, cur, status, {&cf.defl(i)})) return;
    }
  }
  if (cf.wlsw == 1) {
    int nw = 0;
    if (!read_rec(ctx, cur, status, {&nw})) return;
    if (nw < 0) nw = 0;
    cf.nw = nw;
    // The second list is read and not kept.
    for (int i = 1; i <= nw; ++i) {
      double x = 0.0;
      if (!read_rec(ctx, cur, status, {&x})) return;
    }
  }
}

// ---- Checks across sections, once the whole file is read -----------------------------------

namespace {

constexpr int kRuntime = 10;  // RUNTIMEFILE

void check_error(RunContext& ctx, const std::string& what, int& status) {
  ctx.run.units.write_line(kRuntime, "");
  ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_INPUT_ERROR);
  ctx.run.units.write_line(kRuntime, "     " + what);
  ctx.run.units.flush(kRuntime);
  status = kStatusInputError;
}

// The pile rows of the model in use: the planar rows in the planar model, the spatial
// rows in the spatial model, none for any other model value.
int pile_rows(const RunContext& ctx) {
  const int m = ctx.run.anlctl.model_ctl();
  if (m == 2) return ctx.run.numconst.nrow2d;
  if (m == 3) return ctx.run.numconst.nrow3d;
  return 0;
}

// Columns of a pile row, by model.
struct RowRefs {
  int prop, pyset, lsuser, truser, rflset, lsgen, trgen;
  double headx, angle_deg;  // head X (vertical) and inclination of the axis from the vertical
};

RowRefs row_refs(const RunContext& ctx, int i) {
  const auto& a = ctx.run.arrays;
  RowRefs r{};
  if (ctx.run.anlctl.model_ctl() == 2) {
    r.prop = a.PILEINP2D(i, 3);
    r.pyset = a.PILEINP2D(i, 4);
    r.lsuser = a.PILEINP2D(i, 5);
    r.truser = 0;
    r.rflset = a.PILEINP2D(i, 6);
    r.lsgen = a.PILEINP2D(i, 7);
    r.trgen = 0;
    r.headx = a.PILEINPR2D(i, 6);
    r.angle_deg = a.PILEINPR2D(i, 8);
  } else {
    r.prop = a.PILEINP3D(i, 3);
    r.pyset = a.PILEINP3D(i, 4);
    r.lsuser = a.PILEINP3D(i, 5);
    r.truser = a.PILEINP3D(i, 6);
    r.rflset = a.PILEINP3D(i, 7);
    r.lsgen = a.PILEINP3D(i, 9);
    r.trgen = a.PILEINP3D(i, 10);
    r.headx = a.PILEINPR3D(i, 8);
    r.angle_deg = 90.0 - a.PILEINPR3D(i, 12);  // BETA is the inclination from the horizontal
  }
  return r;
}

// Whether pile i can reach soil layer k, in the input's units (before conversion). The
// pile set-up numbers nodes in every layer whose top lies at or above the pile tip
// (layers above the head get virtual nodes), so such a layer is met. The tip lies the
// pile type's length below the head, times the cosine of the batter when control value
// 15 adjusts depths for batter piles. A pile whose type is not in the input is taken to
// meet every layer.
bool pile_meets_layer(const RunContext& ctx, const RowRefs& r, const model::SoilLayerIn& L) {
  const auto& ar = ctx.input.arrangeinput;
  if (r.prop < 1 || r.prop > ar.ntypes) return true;
  double reach = ar.type(r.prop).length;
  if (ctx.run.anlctl.batter_ctl() == 1) reach *= std::cos(r.angle_deg * 3.141592653589793 / 180.0);
  const double tip = r.headx + reach;
  // A small allowance keeps a layer whose top lies on the tip among those met after the
  // conversion to internal units.
  const double tol = 1e-9 * (1.0 + std::fabs(tip));
  return L.xtop <= tip + tol;
}

}  // namespace

void check_sections_10_22(RunContext& ctx, int& status) {
  const auto& c = ctx.run.anlctl.ctl;
  const int n = pile_rows(ctx);
  const auto npile_text = [&] { return "; THE MODEL HAS " + std::to_string(n) + " PILE(S)"; };

  // Section 11: every p-y print request names a pile of the model.
  if (c(12) == 1) {
    for (int i = 1; i <= ctx.input.pyrequests.nreq; ++i) {
      const int g = ctx.input.pyrequests.req(i).pile;
      if (g < 1 || g > n) {
        check_error(ctx,
                    "SECTION 11 (P-Y PRINT REQUESTS): REQUEST " + std::to_string(i) + " NAMES PILE " +
                        std::to_string(g) + npile_text(),
                    status);
        return;
      }
    }
  }

  // Sections 13 and 14: every generated curve is defined by a pile of the model.
  const struct {
    int section;
    const model::Array<model::I32, 1>& list;
    int count;
  } lists[] = {{13, ctx.run.arrays.LSGENLIST, ctx.run.numconst.nlsgen}, {14, ctx.run.arrays.TRGENLIST, ctx.run.numconst.ntrgen}};
  for (const auto& l : lists) {
    for (int k = 1; k <= l.count; ++k) {
      const int g = l.list(k);
      if (g < 1 || g > n) {
        check_error(ctx,
                    "SECTION " + std::to_string(l.section) + " (GENERATED CURVES): ENTRY " + std::to_string(k) +
                        " NAMES PILE " + std::to_string(g) + npile_text(),
                    status);
        return;
      }
    }
  }

  // The curves and sets that the pile rows name must exist.
  const int npysets = c(5) == 1 ? ctx.input.usercurves.nsets : 0;
  const int nlsuser = c(6) == 1 ? ctx.input.axtqcurves.nls : 0;
  const int ntruser = c(7) == 1 ? ctx.input.axtqcurves.ntr : 0;
  const bool spatial = c(2) == 3;
  const bool generated = ctx.input.soilinput.nlayers >= 1;  // curves are generated only with soil layers
  for (int i = 1; i <= n; ++i) {
    const RowRefs r = row_refs(ctx, i);
    const std::string pile = "PILE " + std::to_string(i);
    if (c(5) == 1 && r.pyset > npysets) {
      check_error(ctx,
                  "SECTION 12 (USER P-Y CURVES): " + pile + " NAMES P-Y CURVE SET " + std::to_string(r.pyset) +
                      "; " + std::to_string(npysets) + " SET(S) GIVEN",
                  status);
      return;
    }
    if (r.lsuser > nlsuser || r.lsuser < 0) {
      check_error(ctx,
                  "SECTION 15 (USER LOAD-DISPLACEMENT CURVES): " + pile + " NAMES CURVE " +
                      std::to_string(r.lsuser) + "; " + std::to_string(nlsuser) + " CURVE(S) GIVEN",
                  status);
      return;
    }
    if (spatial && (r.truser > ntruser || r.truser < 0)) {
      check_error(ctx,
                  "SECTION 16 (USER TORQUE-ROTATION CURVES): " + pile + " NAMES CURVE " +
                      std::to_string(r.truser) + "; " + std::to_string(ntruser) + " CURVE(S) GIVEN",
                  status);
      return;
    }
    if (generated && r.lsuser == 0 && (r.lsgen < 1 || r.lsgen > ctx.run.numconst.nlsgen)) {
      check_error(ctx,
                  "SECTION 13 (GENERATED CURVES): " + pile + " USES GENERATED LOAD-SETTLEMENT CURVE " +
                      std::to_string(r.lsgen) + "; " + std::to_string(ctx.run.numconst.nlsgen) + " CURVE(S) LISTED",
                  status);
      return;
    }
    if (generated && spatial && r.truser == 0 && (r.trgen < 1 || r.trgen > ctx.run.numconst.ntrgen)) {
      check_error(ctx,
                  "SECTION 14 (GENERATED CURVES): " + pile + " USES GENERATED TORQUE-ROTATION CURVE " +
                      std::to_string(r.trgen) + "; " + std::to_string(ctx.run.numconst.ntrgen) + " CURVE(S) LISTED",
                  status);
      return;
    }
    if (c(21) == 1 && r.rflset > ctx.input.redfactors.nsets) {
      check_error(ctx,
                  "SECTION 20 (REDUCTION FACTORS ALONG DEPTH): " + pile + " NAMES SET " + std::to_string(r.rflset) +
                      "; " + std::to_string(edit_input(ctx).redfactors.nsets) + " SET(S) GIVEN",
                  status);
      return;
    }
  }

  // Section 10: a layer of user p-y curves (soil-model code 5) takes every pile's curves
  // from the pile's own set, so the user curves must be given and every pile that meets
  // the layer must name one of their sets.
  for (int k = 1; k <= ctx.input.soilinput.nlayers; ++k) {
    const auto& L = ctx.input.soilinput.layer(k);
    if (L.code != 5) continue;
    const std::string layer = "SECTION 10 (SOIL LAYERS): LAYER " + std::to_string(k) + " (USER P-Y CURVES, CODE 5)";
    if (c(5) != 1) {
      check_error(ctx, layer + " NEEDS THE USER P-Y CURVES OF SECTION 12 (CONTROL VALUE 5 = 1)", status);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      const RowRefs r = row_refs(ctx, i);
      if (r.pyset >= 1 && r.pyset <= npysets) continue;
      if (!pile_meets_layer(ctx, r, L)) continue;
      check_error(ctx,
                  layer + ": PILE " + std::to_string(i) + " MEETS THE LAYER AND NAMES NO USER P-Y CURVE SET (P-Y CURVE " +
                      std::to_string(r.pyset) + "; " + std::to_string(npysets) + " SET(S) GIVEN)",
                  status);
      return;
    }
  }
}

}  // namespace trelk::run
