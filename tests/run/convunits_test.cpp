// Unit converters, the node-value helpers and the conversion of the input to internal
// units.
#include <gtest/gtest.h>

#include <memory>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/caseload.hpp"
#include "model/nodegeom.hpp"
#include "run/convunits.hpp"
#include "run/inputedit.hpp"

namespace trelk::run {
namespace {

// Builds a bare context for the converters: the unit system goes into both numconst.unitsys and
// control value 1, the model into control value 2 and anlctl.model, and the kip switch into
// control value 20. Tests that call CONVUNITS use model 3 for the PILEINPR3D rows and model 2 for
// the PILEINPR2D rows.
std::unique_ptr<RunContext> context(int unitsys, int forceunit = 0, int model = 3) {
  auto ctx = std::make_unique<RunContext>();
  ctx->run.numconst.unitsys = unitsys;
  ctx->run.anlctl.ctl(1) = unitsys;
  ctx->run.anlctl.ctl(2) = model;
  ctx->run.anlctl.model = model;
  ctx->run.anlctl.ctl(20) = forceunit;
  return ctx;
}

// Sequential division, kept out of constant folding.
double seq_div(double x, double f, int times) {
  // The volatile store makes each division happen at run time and round to double after every
  // step. The expected values therefore match a converter that divides by 12 or 1000 repeatedly:
  // seq_div(125, 12, 3) is 125/12/12/12, not 125/1728.
  volatile double v = x;
  for (int i = 0; i < times; ++i) v = v / f;
  return v;
}
double seq_mul(double x, double f, int times) {
  volatile double v = x;
  for (int i = 0; i < times; ++i) v = v * f;
  return v;
}

// Each converter acts only in its own unit systems: the SI ones in system 2 and the others in
// systems 1 and 3. In systems 0 and 4 none act, so every call returns x unchanged.
TEST(Converters, ScaleByUnitSystem) {
  using Fn = double (*)(const RunContext&, const double&);
  struct Case {
    const char* name;
    Fn fn;
    bool si;      // acts in SI (true) or in the other systems (false)
    double want;  // result for x = 125 where it acts
  };
  const double x = 125.0;
  // The multiplications by 125 are exact, so literal results work for them. The divisions and the
  // SI powers are built step by step instead, because their rounding depends on how many steps are
  // taken.
  const Case cases[] = {
      {"CNVMUL12", CNVMUL12, false, 1500.0},
      {"CNVDIV144", CNVDIV144, false, seq_div(x, 12.0, 2)},
      {"CNVDIV1728", CNVDIV1728, false, seq_div(x, 12.0, 3)},
      {"CNVDIV12", CNVDIV12, false, seq_div(x, 12.0, 1)},
      {"CNVMUL144", CNVMUL144, false, 18000.0},
      {"CNVMUL1728", CNVMUL1728, false, 216000.0},
      {"CNVDIV1E3", CNVDIV1E3, true, 0.125},
      {"CNVDIV1E6", CNVDIV1E6, true, seq_div(x, 1000.0, 2)},
      {"CNVDIV1E12", CNVDIV1E12, true, seq_div(x, 1000.0, 4)},
      {"CNVMUL1E3", CNVMUL1E3, true, 125000.0},
      {"CNVMUL1E6", CNVMUL1E6, true, seq_mul(x, 1000.0, 2)},
      {"CNVMUL1E12", CNVMUL1E12, true, seq_mul(x, 1000.0, 4)},
  };
  for (int sys : {1, 2, 3, 0, 4}) {
    auto ctx = context(sys);
    for (const Case& c : cases) {
      // Derived per case: for example, CNVDIV1E3 under system 3 is expected to give 125 back, and
      // CNVMUL12 under system 2 likewise.
      const bool acts = c.si ? sys == 2 : (sys == 1 || sys == 3);
      EXPECT_EQ(c.fn(*ctx, x), acts ? c.want : x) << c.name << ", unit system " << sys;
    }
  }
}

TEST(Converters, RepeatedFactorsApplyOneAfterAnother) {
  // For these values one division by 1728 (or 144) differs in the last bit from three
  // (or two) divisions by 12.
  auto ctx = context(1);
  // This guards the premise of the EXPECT_NE below: if one division by 1728 happened to equal
  // three divisions by 12 for this value, that check would prove nothing.
  ASSERT_NE(125.0 / 1728.0, seq_div(125.0, 12.0, 3));
  EXPECT_EQ(CNVDIV1728(*ctx, 125.0), 125.0 / 12.0 / 12.0 / 12.0);
  EXPECT_NE(CNVDIV1728(*ctx, 125.0), 125.0 / 1728.0);
  ASSERT_NE(125.0 / 144.0, seq_div(125.0, 12.0, 2));
  EXPECT_EQ(CNVDIV144(*ctx, 125.0), 125.0 / 12.0 / 12.0);
  EXPECT_NE(CNVDIV144(*ctx, 125.0), 125.0 / 144.0);
}

// Kip conversion happens only with unit system 1 and switch 1, where 2500 lb becomes 2.5 kip and
// back. With switch 0 or 2, or any other system, both calls return their argument, as the kip and
// lb columns hold 2500 and 2.5.
TEST(Converters, KipsOnlyInUsCustomaryUnitsWithTheSwitch) {
  struct Case {
    int sys, sw;
    double kip, lb;  // KIPFROMLB(2500), LBFROMKIP(2.5)
  };
  const Case cases[] = {
      {1, 1, 2.5, 2500.0}, {1, 0, 2500.0, 2.5}, {1, 2, 2500.0, 2.5},
      {2, 1, 2500.0, 2.5}, {3, 1, 2500.0, 2.5},
  };
  // One context is reused across cases. Each case overwrites both the unit system and the switch,
  // so nothing carries over from the case before.
  auto ctx = context(1);
  for (const Case& c : cases) {
    ctx->run.numconst.unitsys = c.sys;
    ctx->run.anlctl.ctl(20) = c.sw;
    EXPECT_EQ(KIPFROMLB(*ctx, 2500.0), c.kip) << c.sys << " " << c.sw;
    EXPECT_EQ(LBFROMKIP(*ctx, 2.5), c.lb) << c.sys << " " << c.sw;
  }
}

TEST(Converters, TorsionOnly) {
  auto ctx = context(1);
  struct Case {
    double f[6];
    int want;
  };
  // TORSIONONLY gives 1 only when the torsion f[3] exceeds 1e-14 in magnitude and each of the
  // other five components is at most 1e-14. Negative torsion counts, and an all-zero vector gives
  // 0.
  const Case cases[] = {
      {{0, 0, 0, 5, 0, 0}, 1},
      {{0, 1e-13, 0, 5, 0, 0}, 0},
      {{0, 0, 0, 1e-15, 0, 0}, 0},
      {{0, 0, 0, -5, 0, 0}, 1},
      {{1e-14, -1e-14, 1e-14, 5, -1e-14, 1e-14}, 1},  // at the threshold counts as zero
      {{0, 0, 0, 1e-14, 0, 0}, 0},                     // torsion must exceed it
      {{0, 0, 0, 5, 0, 2e-14}, 0},
      {{3, 0, 0, 5, 0, 0}, 0},
      {{0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(model::TORSIONONLY(c.f), c.want) << c.f[0] << " " << c.f[1] << " " << c.f[5];
}

// For node indices 0 and below, the values are extrapolated linearly from nodes 1 and 2 of the
// pile. Depths 1 and 3 give a step of 2, so index 0 yields -1, index -1 yields -3 and index -3
// yields -7. The XP values 10 and 12.5 give a step of 2.5, so index 0 yields 7.5 and index -2
// yields 2.5.
TEST(Converters, NodeValuesExtrapolateAboveTheHead) {
  auto ctx = context(1);
  ASSERT_TRUE(ctx->run.arrays.NODEDEPTH.allocate(ctx->run.alloc, 3, 207));
  ASSERT_TRUE(ctx->run.arrays.NODEXP.allocate(ctx->run.alloc, 3, 207));
  ctx->run.arrays.NODEDEPTH(2, 1) = 1.0;
  ctx->run.arrays.NODEDEPTH(2, 2) = 3.0;
  ctx->run.arrays.NODEDEPTH(2, 3) = 4.5;
  ctx->run.arrays.NODEXP(2, 1) = 10.0;
  ctx->run.arrays.NODEXP(2, 2) = 12.5;
  ctx->run.arrays.NODEXP(2, 207) = 99.0;
  EXPECT_EQ(model::NODEDEPTHV(ctx->run.arrays, 2, 0), -1.0);
  EXPECT_EQ(model::NODEDEPTHV(ctx->run.arrays, 2, -1), -3.0);
  EXPECT_EQ(model::NODEDEPTHV(ctx->run.arrays, 2, -3), -7.0);
  EXPECT_EQ(model::NODEDEPTHV(ctx->run.arrays, 2, 1), 1.0);
  EXPECT_EQ(model::NODEDEPTHV(ctx->run.arrays, 2, 3), 4.5);  // stored values are not extrapolated
  EXPECT_EQ(model::NODEXPV(ctx->run.arrays, 2, 0), 7.5);
  EXPECT_EQ(model::NODEXPV(ctx->run.arrays, 2, -2), 2.5);
  // Index 207 is the last one allocated, and it is read as stored.
  EXPECT_EQ(model::NODEXPV(ctx->run.arrays, 2, 207), 99.0);
}

// ---- CONVUNITS ---------------------------------------------------------------------------

TEST(Convunits, CapLengthTimesTwelveExceptInSi) {
  // The cap's length, width, thickness and equivalent diameter are multiplied by 12 in systems 1
  // and 3 and left unchanged in system 2. A fresh context is made per system, so the values are
  // not scaled twice.
  for (int sys : {1, 2, 3}) {
    auto ctx = context(sys);
    edit_input(*ctx).caprec.capleny = 10.0;
    edit_input(*ctx).caprec.capwidz = 8.0;
    edit_input(*ctx).caprec.capthkx = 2.5;
    edit_input(*ctx).caprec.capeqdiam = 6.0;
    CONVUNITS(*ctx);
    const double f = sys == 2 ? 1.0 : 12.0;
    EXPECT_EQ(ctx->input.caprec.capleny, 10.0 * f) << sys;
    EXPECT_EQ(ctx->input.caprec.capwidz, 8.0 * f) << sys;
    EXPECT_EQ(ctx->input.caprec.capthkx, 2.5 * f) << sys;
    EXPECT_EQ(ctx->input.caprec.capeqdiam, 6.0 * f) << sys;
  }
}

// In SI, section lengths are divided by 1000, areas by 1000 twice and second moments by 1000 four
// times, each step rounded separately. Moduli and the concrete strength keep their values. Both
// models are run because proptop(4) is treated differently by model.
TEST(Convunits, SiCrossSectionInMetres) {
  for (int model : {2, 3}) {
    auto ctx = context(2, 0, model);
    auto& ps = edit_input(*ctx).psectinput;
    ps.nxsect = 2;
    auto& e = ps.xsect(1);  // elastic
    e.dimtop(1) = 600.0;
    e.dimbot(8) = 12.0;
    e.proptop(2) = 282743.0;
    e.propbot(2) = 282743.0;
    e.proptop(3) = 6.362e9;
    e.proptop(4) = 6.362e9;
    e.proptop(9) = 2.0e8;  // a modulus: not converted
    e.perimtop = 1884.96;
    e.aiscwall = 9.5;
    auto& n = ps.xsect(2);  // nonlinear
    n.nonlin = 1;
    n.nldim(10) = 50.0;
    n.nlmat(1) = 1000.0;
    n.nlmat(2) = 30000.0;  // concrete strength: not converted
    n.reinfr(1) = 2000.0;
    n.reinfr(3) = 75.0;
    n.reinfr(4) = 2.0e8;  // modulus: not converted
    n.confr(2) = 12.0;
    n.strandr(1) = 100.0;
    n.rebar(100).area = 314.0;
    n.rebar(100).c2 = -250.0;
    n.strand(1).diam = 12.7;
    CONVUNITS(*ctx);
    EXPECT_DOUBLE_EQ(e.dimtop(1), 0.6);
    EXPECT_DOUBLE_EQ(e.dimbot(8), 0.012);
    EXPECT_EQ(e.proptop(2), seq_div(282743.0, 1000.0, 2));
    EXPECT_DOUBLE_EQ(e.proptop(2), 0.282743);
    EXPECT_DOUBLE_EQ(e.propbot(2), 0.282743);
    EXPECT_EQ(e.proptop(3), seq_div(6.362e9, 1000.0, 4));
    // proptop(4) is converted only in model 3; in model 2 it keeps its input value.
    EXPECT_EQ(e.proptop(4), model == 3 ? seq_div(6.362e9, 1000.0, 4) : 6.362e9);
    EXPECT_EQ(e.proptop(9), 2.0e8);
    EXPECT_DOUBLE_EQ(e.perimtop, 1.88496);
    EXPECT_DOUBLE_EQ(e.aiscwall, 0.0095);
    EXPECT_DOUBLE_EQ(n.nldim(10), 0.05);
    EXPECT_DOUBLE_EQ(n.nlmat(1), 1.0);
    EXPECT_EQ(n.nlmat(2), 30000.0);
    EXPECT_DOUBLE_EQ(n.reinfr(1), 0.002);
    EXPECT_DOUBLE_EQ(n.reinfr(3), 0.075);
    EXPECT_EQ(n.reinfr(4), 2.0e8);
    EXPECT_DOUBLE_EQ(n.confr(2), 0.012);
    EXPECT_DOUBLE_EQ(n.strandr(1), 1e-4);
    EXPECT_DOUBLE_EQ(n.rebar(100).area, 3.14e-4);
    EXPECT_DOUBLE_EQ(n.rebar(100).c2, -0.25);
    EXPECT_DOUBLE_EQ(n.strand(1).diam, 0.0127);
  }
}

// Outside SI, CONVUNITS leaves the cross-section tables as given.
TEST(Convunits, CrossSectionsUntouchedOutsideSi) {
  auto ctx = context(1);
  edit_input(*ctx).psectinput.nxsect = 1;
  edit_input(*ctx).psectinput.xsect(1).dimtop(1) = 24.0;
  edit_input(*ctx).psectinput.xsect(1).proptop(2) = 37.0;
  CONVUNITS(*ctx);
  EXPECT_EQ(ctx->input.psectinput.xsect(1).dimtop(1), 24.0);
  EXPECT_EQ(ctx->input.psectinput.xsect(1).proptop(2), 37.0);
}

// Two layers with different codes show that conversion depends on the code. In system 1, layer
// depths are multiplied by 12. Value 1 is divided by 12 three times. Values 8 and 9, and value 2
// except in code-9 layers, are divided by 12 twice. Values 3 to 7 keep 125.
TEST(Convunits, SoilLayersPerCubicAndSquareFoot) {
  auto ctx = context(1);
  auto& si = edit_input(*ctx).soilinput;
  si.nlayers = 2;
  const int codes[] = {4, 9};
  for (int i = 1; i <= 2; ++i) {
    auto& L = si.layer(i);
    L.code = codes[i - 1];
    L.xtop = 5.0 * i;
    L.xbot = 5.0 * i + 5.0;
    for (int p = 1; p <= 3; ++p)
      for (int v = 1; v <= 9; ++v) L.val(p, v) = 125.0;
  }
  CONVUNITS(*ctx);
  // Both expectations are built step by step so that they compare bit for bit with the converter's
  // repeated divisions.
  const double w = seq_div(125.0, 12.0, 3), s = seq_div(125.0, 12.0, 2);
  for (int i = 1; i <= 2; ++i) {
    const auto& L = si.layer(i);
    EXPECT_EQ(L.xtop, 60.0 * i);
    EXPECT_EQ(L.xbot, 60.0 * i + 60.0);
    for (int p = 1; p <= 2; ++p) {
      EXPECT_EQ(L.val(p, 1), w) << "unit weight, layer " << i;
      EXPECT_EQ(L.val(p, 2), L.code == 9 ? 125.0 : s) << "cohesion, layer " << i;
      for (int v = 3; v <= 7; ++v) EXPECT_EQ(L.val(p, v), 125.0);
      EXPECT_EQ(L.val(p, 8), s);
      EXPECT_EQ(L.val(p, 9), s);
    }
    EXPECT_EQ(L.val(3, 1), 125.0);  // only the top and bottom points are converted
  }
}

// All four switches (control values 12, 5, 21 and 22) are set together, so the test shows only
// that the depths scale by 12 with them on and stay as given with them off. It does not tie a
// single switch to a single section. With the switches on, PYUSETS and RFLSETS take the set counts
// 1 and 2; with them off, both are 0.
TEST(Convunits, DepthsOfSections11To21ByTheirSwitches) {
  for (int on : {0, 1}) {
    auto ctx = context(3);
    auto& c = ctx->run.anlctl.ctl;
    c(12) = on;
    c(5) = on;
    c(21) = on;
    c(22) = on;
    edit_input(*ctx).pyrequests.nreq = 1;
    edit_input(*ctx).pyrequests.req(1).depth = 2.0;
    edit_input(*ctx).pyrequests.req(1).npts = 1;
    edit_input(*ctx).pyrequests.req(1).defl(1) = 0.5;
    auto& uc = edit_input(*ctx).usercurves;
    uc.nsets = 1;
    uc.set.resize(1);
    uc.set(1).ncurves = 2;
    uc.set(1).curve.resize(2);
    uc.set(1).curve(2).x = 3.0;
    uc.set(1).curve(2).npts = 1;
    uc.set(1).curve(2).y.resize(1);
    uc.set(1).curve(2).y(1) = 0.25;
    auto& rf = edit_input(*ctx).redfactors;
    rf.nsets = 2;
    rf.set.resize(2);
    rf.set(2).npts = 2;
    rf.set(2).depth(2) = 4.0;
    rf.set(2).pfac(2) = 0.5;
    edit_input(*ctx).pileglobals.nsmv = 2;
    edit_input(*ctx).soilmove.depth(2) = 6.0;
    edit_input(*ctx).soilmove.movy(2) = 0.75;
    edit_input(*ctx).curvefile.nd = 1;
    edit_input(*ctx).curvefile.defl(1) = 0.125;
    CONVUNITS(*ctx);
    const double f = on ? 12.0 : 1.0;
    EXPECT_EQ(ctx->input.pyrequests.req(1).depth, 2.0 * f);
    EXPECT_EQ(uc.set(1).curve(2).x, 3.0 * f);
    EXPECT_EQ(rf.set(2).depth(2), 4.0 * f);
    EXPECT_EQ(ctx->input.soilmove.depth(2), 6.0 * f);
    EXPECT_EQ(ctx->run.anlctl.PYUSETS, on ? 1 : 0);
    EXPECT_EQ(ctx->run.anlctl.RFLSETS, on ? 2 : 0);
    // Values of curves, factors, movements and deflections stay in internal units.
    EXPECT_EQ(ctx->input.pyrequests.req(1).defl(1), 0.5);
    EXPECT_EQ(uc.set(1).curve(2).y(1), 0.25);
    EXPECT_EQ(rf.set(2).pfac(2), 0.5);
    EXPECT_EQ(ctx->input.soilmove.movy(2), 0.75);
    EXPECT_EQ(ctx->input.curvefile.defl(1), 0.125);
  }
}

// The pile count comes from nrow3d in model 3 and from nrow2d in model 2. Only the length columns
// of rows within that count are multiplied by 12: columns 8, 9, 10 and 14 of the 3D form, and 2,
// 6, 7 and 9 of the 2D form. Row 3 is filled in both forms so that rows left untouched beyond the
// count show up.
TEST(Convunits, PileRowsSetsTypesAndCasesAndThePileCount) {
  for (int model : {2, 3}) {
    auto ctx = context(1, 0, model);
    auto& a = ctx->run.arrays;
    auto& al = ctx->run.alloc;
    ASSERT_TRUE(a.PILEINPR3D.allocate(al, 2501, 14));
    ASSERT_TRUE(a.PILEINPR2D.allocate(al, 2501, 9));
    ASSERT_TRUE(a.DLDSETN.allocate(al, 2500));
    ASSERT_TRUE(a.SMVSETN.allocate(al, 2500));
    ASSERT_TRUE(a.DLDSET.allocate(al, 3, 201, 2));
    ASSERT_TRUE(a.SMVSET.allocate(al, 3, 201, 2));
    ctx->run.numconst.nrow3d = 2;
    ctx->run.numconst.nrow2d = 3;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 14; ++j) a.PILEINPR3D(i, j) = 1.0;
      for (int j = 1; j <= 9; ++j) a.PILEINPR2D(i, j) = 1.0;
    }
    edit_input(*ctx).loadsets.ndldsets = 1;
    a.DLDSETN(1) = 2;
    a.DLDSET(1, 2, 1) = 5.0;
    a.DLDSET(1, 2, 2) = 7.0;
    edit_input(*ctx).loadsets.nsmvsets = 3;
    a.SMVSETN(3) = 1;
    a.SMVSET(3, 1, 1) = 2.0;
    a.SMVSET(3, 1, 2) = 0.5;
    edit_input(*ctx).arrangeinput.ntypes = 1;
    auto& t = edit_input(*ctx).arrangeinput.type(1);
    t.length = 40.0;
    t.nsect = 2;
    t.secfrom(1) = 0.0;
    t.secto(1) = 20.0;
    t.secfrom(2) = 20.0;
    t.secto(2) = 40.0;
    edit_input(*ctx).runcount.ncases = 1;
    edit_input(*ctx).caseset.lcase(1).nconc = 1;
    auto& lc = edit_input(*ctx).loadinput.lcase(1);
    auto& cl1 = lc.conload(1);
    cl1.fx = 100.0;
    cl1.mx = 600.0;
    cl1.x = 1.0;
    cl1.y = 2.0;
    cl1.z = 3.0;
    lc.conload(2).x = 9.0;  // beyond the count: untouched
    lc.CASEPTDEF = 1;
    lc.ptdef.x = 1.5;
    lc.ptdef.y = 2.5;
    lc.ptdef.z = 3.5;
    lc.ptdef.disp(1) = 0.1;
    CONVUNITS(*ctx);

    EXPECT_EQ(ctx->run.numconst.npiles, model == 3 ? 2 : 3);
    if (model == 3) {
      for (int j = 1; j <= 14; ++j) {
        const bool len = j == 8 || j == 9 || j == 10 || j == 14;
        EXPECT_EQ(a.PILEINPR3D(2, j), len ? 12.0 : 1.0) << j;
      }
      EXPECT_EQ(a.PILEINPR3D(3, 8), 1.0);  // beyond the row count
      EXPECT_EQ(a.PILEINPR2D(1, 6), 1.0);  // the other form is left alone
    } else {
      for (int j = 1; j <= 9; ++j) {
        const bool len = j == 2 || j == 6 || j == 7 || j == 9;
        EXPECT_EQ(a.PILEINPR2D(3, j), len ? 12.0 : 1.0) << j;
      }
      EXPECT_EQ(a.PILEINPR3D(1, 8), 1.0);
    }
    // In the distributed-load and soil-movement sets, only the first column (the depth) is scaled.
    // The second column keeps its value.
    EXPECT_EQ(a.DLDSET(1, 2, 1), 60.0);
    EXPECT_EQ(a.DLDSET(1, 2, 2), 7.0);
    EXPECT_EQ(a.SMVSET(3, 1, 1), 24.0);
    EXPECT_EQ(a.SMVSET(3, 1, 2), 0.5);
    EXPECT_EQ(t.length, 480.0);
    EXPECT_EQ(t.secto(1), 240.0);
    EXPECT_EQ(t.secfrom(2), 240.0);
    EXPECT_EQ(t.secto(2), 480.0);
    // Load components stay unchanged. The positions x and y are scaled by 12, while z is scaled
    // only in model 3. Only the first nconc concentrated loads are converted.
    const auto& cl = lc.conload(1);
    EXPECT_EQ(cl.fx, 100.0);
    EXPECT_EQ(cl.mx, 600.0);
    EXPECT_EQ(cl.x, 12.0);
    EXPECT_EQ(cl.y, 24.0);
    EXPECT_EQ(cl.z, model == 3 ? 36.0 : 3.0);
    EXPECT_EQ(lc.conload(2).x, 9.0);
    // The point of specified deflection has its position scaled the same way as a concentrated
    // load, z only in model 3. Its displacement is not converted.
    EXPECT_EQ(lc.ptdef.x, 18.0);
    EXPECT_EQ(lc.ptdef.y, 30.0);
    EXPECT_EQ(lc.ptdef.z, model == 3 ? 42.0 : 3.5);
    EXPECT_EQ(lc.ptdef.disp(1), 0.1);
  }
}

}  // namespace
}  // namespace trelk::run
