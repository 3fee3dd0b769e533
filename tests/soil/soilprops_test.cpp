#include "soil/soilprops.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "io/single_precision.hpp"
#include "soil_fixture.hpp"

using trelk::RunContext;
using trelk::sp;
using trelk::model::Soilcurves;
using namespace trelk::soil;
using namespace soiltest;

namespace soilprops_test {

using Column = trelk::model::FixedArray<double, 1, trelk::model::kMaxSoilPoints>;
using Lookup = double (*)(RunContext&, double, int&);

// The strength-curve lookups under one signature.
const Lookup kSubgrade = +[](RunContext& c, double x, int&) { return SUBGRADEKAT(c, x); };
const Lookup kRockEm = +[](RunContext& c, double x, int&) { return ROCKEMAT(c, x); };
const Lookup kE50 = +[](RunContext& c, double x, int&) { return E50AT(c, x); };
const Lookup kJrqd = +[](RunContext& c, double x, int&) { return JRQDAT(c, x); };

// Two layers meeting at 10: points 1..4 at depths 0, 10, 10, 20.
void two_layers(RunContext& ctx) { set_profile(ctx, {{0.0, 10.0, 1}, {10.0, 20.0, 2}}); }

// SI units, whose internal length (metres) is the input's: a depth in a warning is the
// depth looked up, followed by the unit's name.
void si_metres(RunContext& ctx) {
  ctx.run.numconst.unitsys = 2;
  ctx.tables.unitnames.ULARGE3 = "  M";
}

// The value (the depth in the input's unit and the unit's name) goes right after
// "THE VALUE OF X =".
std::string warning_block(const std::string& value, const std::string& text, const std::string& curve) {
  std::string s = "\n" + std::string(29, ' ') + "**** WARNING ****\n     THE VALUE OF X =" + value + text;
  if (!text.empty() && text.back() == '/')
    s += "     " + curve + "\n";
  else
    s += "\n     " + curve + "\n";
  return s;
}

// Numbers of a free-format line.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  const char* p = line.c_str();
  char* end = nullptr;
  for (;;) {
    const double d = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(d);
    p = end;
  }
  return v;
}


// ---------------------------------------------------------------------------------------
// A depth exactly on the step between two layers.

struct StepCase {
  const char* name;
  Lookup fn;
  Column Soilcurves::*col;
  std::array<double, 4> v;  // values at the points 0, 10 (layer 1), 10, 20 (layer 2)
  double expect;
};

class StepBetweenLayers : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepBetweenLayers, GivesTheValueOfTheEdgeRule) {
  const StepCase& c = GetParam();
  RunContext ctx;
  two_layers(ctx);
  Column& col = ctx.tables.soilcurves.*(c.col);
  for (int i = 0; i < 4; ++i) col(i + 1) = c.v[i];
  int status = 0;
  EXPECT_EQ(c.fn(ctx, 10.0, status), c.expect);
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Soil, StepBetweenLayers,
    ::testing::Values(
        // point rule: the mean of the two sides, or the non-zero side
        StepCase{"k_mean", kSubgrade, &Soilcurves::SCKPY, {1, 3, 6, 7}, 4.5},
        StepCase{"k_lower_zero", kSubgrade, &Soilcurves::SCKPY, {1, 3, 0, 7}, 3},
        StepCase{"k_upper_zero", kSubgrade, &Soilcurves::SCKPY, {1, 0, 6, 7}, 6},
        StepCase{"e50_mean", kE50, &Soilcurves::SCE50, {0.01, 0.02, 0.005, 0.004}, (0.02 + 0.005) / 2},
        StepCase{"e50_tiny_counts_as_zero", kE50, &Soilcurves::SCE50, {0.01, 0.02, 1e-21, 0.004}, 0.02},
        StepCase{"jrqd_mean", kJrqd, &Soilcurves::SCJRQD, {0.5, 0.5, 0.25, 0.25}, 0.375},
        StepCase{"em_mean", kRockEm, &Soilcurves::SCEROCK, {100, 200, 400, 500}, 300},
        StepCase{"phi_mean", PHIAT, &Soilcurves::SCPHI, {0.5, 0.6, 0.7, 0.8}, (0.6 + 0.7) / 2},
        StepCase{"phi_upper_zero", PHIAT, &Soilcurves::SCPHI, {0, 0, 0.7, 0.8}, 0.7},
        // cohesion: the lower layer, unless it is zero
        StepCase{"c_lower", COHESIONAT, &Soilcurves::SCCOHES, {1, 3, 6, 7}, 6},
        StepCase{"c_lower_zero", COHESIONAT, &Soilcurves::SCCOHES, {1, 3, 0, 7}, 3},
        StepCase{"c_upper_zero", COHESIONAT, &Soilcurves::SCCOHES, {1, 0, 6, 7}, 6},
        // segment rule: the search passes both points of the step, the lower layer's value
        StepCase{"fmax_lower", FMAXAT, &Soilcurves::SCFMAX, {1, 3, 6, 7}, 6},
        StepCase{"qmax_lower", TIPMAXAT, &Soilcurves::SCQMAX, {10, 30, 60, 70}, 60},
        StepCase{"bphi_lower", BPHIAT, &Soilcurves::SCPHI, {0.5, 0.6, 0.7, 0.8}, 0.7},
        StepCase{"fmax_lower_even_zero", FMAXAT, &Soilcurves::SCFMAX, {1, 3, 0, 7}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoilLookups, InterpolateWithinALayerAndExtrapolateAboveTheTop) {
  RunContext ctx;
  two_layers(ctx);
  auto& sc = ctx.tables.soilcurves;
  for (Column* col : {&sc.SCKPY, &sc.SCE50, &sc.SCJRQD, &sc.SCEROCK, &sc.SCPHI, &sc.SCCOHES, &sc.SCFMAX,
                      &sc.SCQMAX})
    set_column(*col, {1, 3, 5, 9});
  int status = 0;
  for (Lookup f : {kSubgrade, kE50, kJrqd, kRockEm, Lookup(PHIAT), Lookup(COHESIONAT), Lookup(FMAXAT),
                   Lookup(TIPMAXAT), Lookup(BPHIAT)}) {
    EXPECT_DOUBLE_EQ(f(ctx, 2.5, status), 1.5);
    EXPECT_DOUBLE_EQ(f(ctx, 15.0, status), 7.0);
    EXPECT_DOUBLE_EQ(f(ctx, 20.0, status), 9.0);
    EXPECT_DOUBLE_EQ(f(ctx, -5.0, status), 0.0);  // along the first segment
  }
  EXPECT_EQ(status, 0);
}

TEST(SoilLookups, LayerSearch) {
  RunContext ctx;
  set_profile(ctx, {{0.0, 10.0, 3}, {10.0, 20.0, 4}, {25.0, 30.0, 9}});
  EXPECT_EQ(LAYERTYPEAT(ctx, -0.1), 0);
  EXPECT_EQ(LAYERTYPEAT(ctx, 0.0), 3);
  EXPECT_EQ(LAYERTYPEAT(ctx, 10.0), 3);  // the first layer holding the boundary
  EXPECT_EQ(LAYERTYPEAT(ctx, 10.5), 4);
  EXPECT_EQ(LAYERTYPEAT(ctx, 22.0), 0);  // the gap between two layers
  EXPECT_EQ(LAYERTYPEAT(ctx, 30.0), 9);
  EXPECT_EQ(LAYERTYPEAT(ctx, 30.5), 0);
  RunContext empty;
  EXPECT_EQ(LAYERTYPEAT(empty, 1.0), 0);
}

// ---------------------------------------------------------------------------------------
// Below the deepest point of a curve.

struct BeyondCase {
  const char* name;
  Lookup fn;
  Column Soilcurves::*col;
  int status;
  const char* text;
  const char* curve;
  bool tolerance;  // a depth 5e-9 below the deepest point passes
};

class BeyondTheCurve : public SoilFiles, public ::testing::WithParamInterface<BeyondCase> {};

TEST_P(BeyondTheCurve, FiveNanoPassesTwentyNanoFails) {
  const BeyondCase& c = GetParam();
  two_layers(ctx);
  si_metres(ctx);
  set_column(ctx.tables.soilcurves.*(c.col), {1, 3, 5, 7});
  set_column(ctx.tables.soilcurves.SCGAMMA, {1, 3, 5, 7});

  int status = 0;
  const double near = c.fn(ctx, 20.0 + 5e-9, status);
  if (c.tolerance) {
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(near, c.status == 22 ? (20.0 + 60.0) / 20.0 : 7.0, 1e-8);
  } else {
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(near, 0.0);
  }

  RunContext& r = ctx;
  int status2 = 0;
  const double past = c.fn(r, 20.0 + 2e-8, status2);
  EXPECT_EQ(past, 0.0);
  EXPECT_EQ(status2, c.status);

  // The texts that begin without a blank get one after the unit's name.
  const std::string text = c.text[0] == ' ' ? c.text : std::string(" ") + c.text;
  const std::string block = warning_block(" 0.200E+02 M", text, c.curve);
  const std::string expect_results = c.tolerance ? block : block + block;
  EXPECT_EQ(results(), expect_results);
  const std::string rt = runtime();
  if (c.status == kStatusBeyondCohesion) {
    // Framed by two free-format lines: x and the deepest depth plus the tolerance before,
    // the point count and the deepest depth after.
    const auto lines = lines_of(rt);
    ASSERT_EQ(lines.size(), 6u) << rt;
    EXPECT_EQ(rt.substr(lines[0].size() + 1, block.size()), block);
    ASSERT_EQ(lines[0][0], ' ');
    const auto before = numbers(lines[0]);
    ASSERT_EQ(before.size(), 2u) << lines[0];
    EXPECT_NEAR(before[0], 20.0 + 2e-8, 1e-5);
    EXPECT_NEAR(before[1], 20.0 + 1e-8, 1e-5);
    const auto after = numbers(lines[5]);
    ASSERT_EQ(after.size(), 2u) << lines[5];
    EXPECT_EQ(after[0], 4.0);
    EXPECT_NEAR(after[1], 20.0, 1e-6);
  } else {
    EXPECT_EQ(rt, expect_results);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Soil, BeyondTheCurve,
    ::testing::Values(
        BeyondCase{"unit_weight", AVGUNITWT, &Soilcurves::SCGAMMA, 22, "IS BEYOND THE EXTENT OF",
                   "THE INPUT CURVE FOR UNIT WEIGHT", true},
        BeyondCase{"cohesion", COHESIONAT, &Soilcurves::SCCOHES, 23, " IS BEYOND THE EXTENT OF",
                   "THE INPUT FOR COHESION", true},
        BeyondCase{"phi", PHIAT, &Soilcurves::SCPHI, 24, " IS BEYOND THE EXTENT OF", "THE INPUT PHI CURVE", true},
        BeyondCase{"side_friction", FMAXAT, &Soilcurves::SCFMAX, 25, " IS BEYOND THE EXTENT OF",
                   "THE INPUT MAXIMUM SKIN FRICTION", true},
        BeyondCase{"tip_resistance", TIPMAXAT, &Soilcurves::SCQMAX, 26, "IS BEYOND THE EXTENT OF/",
                   "THE INPUT MAXIMUM TIP RESISTANCE", true},
        BeyondCase{"bphi", BPHIAT, &Soilcurves::SCPHI, 27, "IS BEYOND THE EXTENT OF/",
                   "THE INPUT STRENGTH CURVE, BPHI", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The depth of a warning is in the input's length unit with the unit's name: feet for
// inches inside (US customary and consistent units), metres in SI. 252 in is 21 ft. One
// blank stands between the number and the name, however the name is padded for the
// report columns.
TEST_F(SoilFiles, TheDepthOfABeyondWarningIsInTheInputLengthUnit) {
  const struct {
    int unitsys;
    const char* unit;
    double bottom, x;
    const char* value;
  } cases[] = {
      {1, " FT", 240.0, 252.0, " 0.210E+02 FT"},
      {3, "  L", 240.0, 252.0, " 0.210E+02 L"},
      {2, "  M", 20.0, 21.0, " 0.210E+02 M"},
  };
  std::string want;
  for (const auto& c : cases) {
    set_profile(ctx, {{0.0, c.bottom, 4}});
    set_column(ctx.tables.soilcurves.SCFMAX, {1.0, 1.0});
    ctx.run.numconst.unitsys = c.unitsys;
    ctx.tables.unitnames.ULARGE3 = c.unit;
    int status = 0;
    EXPECT_EQ(FMAXAT(ctx, c.x, status), 0.0);
    EXPECT_EQ(status, kStatusBeyondSideFriction);
    want += warning_block(c.value, " IS BEYOND THE EXTENT OF", "THE INPUT MAXIMUM SKIN FRICTION");
  }
  EXPECT_EQ(results(), want);
  EXPECT_EQ(runtime(), want);
}

TEST_F(SoilFiles, LookupsWithoutBeyondTestStayQuietBelowTheCurve) {
  two_layers(ctx);
  set_column(ctx.tables.soilcurves.SCKPY, {1, 3, 5, 7});
  set_column(ctx.tables.soilcurves.SCE50, {1, 3, 5, 7});
  EXPECT_EQ(SUBGRADEKAT(ctx, 50.0), 7.0);
  EXPECT_EQ(E50AT(ctx, 50.0), 7.0);
  EXPECT_EQ(results(), "");
  EXPECT_EQ(runtime(), "");
}

// ---------------------------------------------------------------------------------------
// Averages from the top of the profile.

TEST(SoilAverages, UnitWeightOverLayers) {
  RunContext ctx;
  set_profile(ctx, {{2.0, 12.0, 4}, {12.0, 22.0, 1}});
  set_column(ctx.tables.soilcurves.SCGAMMA, {0.03, 0.03, 0.06, 0.06});
  int status = 0;
  EXPECT_EQ(AVGUNITWT(ctx, 1.0, status), 0.0);                         // above the profile
  EXPECT_DOUBLE_EQ(AVGUNITWT(ctx, 7.0, status), 0.03);                 // within the first layer
  EXPECT_DOUBLE_EQ(AVGUNITWT(ctx, 17.0, status), (0.3 + 0.3) / 15.0);  // 10 ft at 0.03, 5 ft at 0.06
  EXPECT_DOUBLE_EQ(AVGUNITWT(ctx, 22.0, status), 0.045);
  EXPECT_EQ(status, 0);

  // A linear variation: the mean of a line from the top.
  set_column(ctx.tables.soilcurves.SCGAMMA, {0.0, 10.0, 10.0, 20.0});
  EXPECT_DOUBLE_EQ(AVGUNITWT(ctx, 7.0, status), 2.5);
  EXPECT_DOUBLE_EQ(AVGUNITWT(ctx, 17.0, status), (50.0 + 62.5) / 15.0);
}

TEST(SoilAverages, UnitWeightAtTheTopIsTheFirstPositiveValue) {
  RunContext ctx;
  set_profile(ctx, {{2.0, 12.0, 4}, {12.0, 22.0, 1}});
  set_column(ctx.tables.soilcurves.SCGAMMA, {0.0, 0.04, 0.06, 0.06});
  int status = 0;
  EXPECT_EQ(AVGUNITWT(ctx, 2.0, status), 0.04);
  EXPECT_EQ(AVGUNITWT(ctx, 2.0 + 5e-7, status), 0.04);
  set_column(ctx.tables.soilcurves.SCGAMMA, {0.0, 0.0, 0.0, -1.0});
  EXPECT_EQ(AVGUNITWT(ctx, 2.0, status), -1.0);  // none positive: the last value
  EXPECT_EQ(status, 0);
}

TEST_F(SoilFiles, AverageCohesionBelowTheCurveExtendsTheLastSegment) {
  set_profile(ctx, {{0.0, 10.0, 1}});
  si_metres(ctx);
  set_column(ctx.tables.soilcurves.SCCOHES, {1.0, 2.0});
  int status = 0;
  EXPECT_DOUBLE_EQ(AVGCOHESION(ctx, 4.0, status), 1.2);
  // c(z) = 1 + 0.1 z continued below 10: the integral to 12 is 12 + 0.05 * 144.
  EXPECT_DOUBLE_EQ(AVGCOHESION(ctx, 12.0, status), 19.2 / 12.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(results(), warning_block(" 0.120E+02 M", " IS BEYOND THE EXTENT OF THE/", "INPUT FOR AVERAGE COHESION"));
  EXPECT_EQ(runtime(), "");
}

TEST_F(SoilFiles, AverageCohesionAtTheTopIsTheCohesionThere) {
  set_profile(ctx, {{0.0, 10.0, 1}, {10.0, 20.0, 3}});
  set_column(ctx.tables.soilcurves.SCCOHES, {1.5, 2.0, 4.0, 4.0});
  int status = 0;
  EXPECT_EQ(AVGCOHESION(ctx, 0.0, status), 1.5);
  EXPECT_DOUBLE_EQ(AVGCOHESION(ctx, 15.0, status), (17.5 + 20.0) / 15.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(results(), "");
}

// ---------------------------------------------------------------------------------------
// Subgrade modulus of clay with its default by cohesion class.

TEST_F(SoilFiles, CohesionClassDefaultOfTheSubgradeModulus) {
  set_profile(ctx, {{0.0, 10.0, 1}, {10.0, 20.0, 3}});
  set_column(ctx.tables.soilcurves.SCCOHES, {5.0, 5.0, 40.0, 40.0});
  set_column(ctx.tables.soilcurves.SCKPY, {0.0, 0.0, 0.0, 0.0});

  ctx.run.numconst.unitsys = 1;
  EXPECT_EQ(COHESIONAT2(ctx, 5.0), 100.0);  // 5 psi
  EXPECT_EQ(COHESIONAT2(ctx, -1.0), 0.0);   // above the curve
  ctx.run.numconst.unitsys = 2;
  EXPECT_EQ(COHESIONAT2(ctx, 15.0), 27150.0);  // 40 kPa = 5.8 psi
  EXPECT_EQ(COHESIONAT2(ctx, 5.0), 50.0 * 271.5);

  // The class bounds belong to the lower class.
  ctx.run.numconst.unitsys = 3;
  const double bounds[][2] = {{sp(3.47), 50},    {3.4701, 100},   {sp(6.94), 100}, {sp(13.9), 500},
                              {sp(27.8), 1000}, {27.81, 2000}};
  for (const auto& b : bounds) {
    set_column(ctx.tables.soilcurves.SCCOHES, {b[0], b[0], b[0], b[0]});
    EXPECT_EQ(COHESIONAT2(ctx, 5.0), b[1]) << b[0];
  }

  // A given k takes precedence (above 1e-4 in magnitude).
  set_column(ctx.tables.soilcurves.SCKPY, {300.0, 300.0, 200.0, 200.0});
  EXPECT_EQ(COHESIONAT2(ctx, 5.0), 300.0);
  EXPECT_EQ(COHESIONAT2(ctx, 10.0), 250.0);
  set_column(ctx.tables.soilcurves.SCKPY, {-2e-4, -2e-4, 0, 0});
  EXPECT_EQ(COHESIONAT2(ctx, 5.0), -2e-4);
  EXPECT_EQ(results(), "");
}

TEST_F(SoilFiles, CohesionClassBeyondTheCurveWarnsWithoutStatus) {
  set_profile(ctx, {{0.0, 10.0, 1}});
  set_column(ctx.tables.soilcurves.SCCOHES, {30.0, 30.0});
  ctx.run.numconst.unitsys = 1;
  ctx.tables.unitnames.ULARGE3 = " FT";
  // k left unset (0) below the curve: the lowest class. The warning gives 11 in as feet.
  EXPECT_EQ(COHESIONAT2(ctx, 11.0), 50.0);
  const std::string block = warning_block(" 0.917E+00 FT", " IS BEYOND THE EXTENT OF", "THE INPUT FOR COHESION");
  EXPECT_EQ(results(), block);
  const std::string rt = runtime();
  const auto lines = lines_of(rt);
  ASSERT_EQ(lines.size(), 6u) << rt;
  EXPECT_EQ(rt.substr(lines[0].size() + 1, block.size()), block);
}

// ---------------------------------------------------------------------------------------
// Depth factors against z/D.

class DepthFactors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ctx.run.arrays.PILEHEADX.allocate(ctx.run.alloc, 2501));
    ASSERT_TRUE(ctx.run.arrays.PILEGRDX.allocate(ctx.run.alloc, 2501));
    // Pile 2 of type 3: one section of diameter 2 over 30, head at 0, ground line at 3.
    ctx.run.arrays.PILEGRDX(2) = 3.0;
    ctx.tables.piletypes.PTNSECT(3) = 1;
    ctx.tables.piletypes.PTLENGTH(3) = 30.0;
    ctx.tables.psecttables->SECTO(3, 1) = 30.0;
    ctx.tables.psecttables->SECDIAM.top(3, 1) = ctx.tables.psecttables->SECDIAM.bot(3, 1) = 2.0;
  }
  RunContext ctx;
};

TEST_F(DepthFactors, TablesAAndB) {
  // z/D = (x - 3) / 2
  EXPECT_NEAR(DEPTHFACA(ctx, 2, 3, 8.0), 0.57, 1e-7);   // z/D 2.5
  EXPECT_EQ(DEPTHFACA(ctx, 2, 3, 8.0), sp(0.55) + 0.5 * (sp(0.59) - sp(0.55)));
  EXPECT_EQ(DEPTHFACA(ctx, 2, 3, 3.0), sp(0.223));      // z/D 0
  EXPECT_EQ(DEPTHFACA(ctx, 2, 3, 17.0), sp(0.60));      // z/D 7: the flat end
  EXPECT_NEAR(DEPTHFACB(ctx, 2, 3, 2.0), 0.155, 1e-7);  // z/D -0.5: along the first segment
  EXPECT_EQ(DEPTHFACB(ctx, 2, 3, 103.0), sp(0.30));     // z/D 50
  EXPECT_NEAR(DEPTHFACA2(ctx, 2, 8.0, 4.0), 0.46 + 0.25 * (0.55 - 0.46), 1e-7);  // z/D 1.25
  EXPECT_NEAR(DEPTHFACB2(ctx, 2, 4.0, 0.5), 0.30, 1e-7);                          // z/D 2
}

TEST_F(DepthFactors, CallersTable) {
  std::array<double, 10> zd{}, val{};
  for (int i = 0; i < 10; ++i) {
    zd[i] = i;
    val[i] = 10.0 * i * i;
  }
  EXPECT_DOUBLE_EQ(USERZDTAB(ctx, 2, 3, 3.0 + 2.0 * 4.5, val, zd), (160.0 + 250.0) / 2);
  EXPECT_DOUBLE_EQ(USERZDTAB2(ctx, 2, 3.0 + 11.0, 1.0, val, zd), 810.0 + 2.0 * 170.0);  // beyond the last point
  EXPECT_DOUBLE_EQ(USERZDTAB2(ctx, 2, 2.0, 1.0, val, zd), -10.0);                       // before the first
}

TEST(SoilResultant, TinyComponentsCountAsZero) {
  EXPECT_EQ(RESULTANT(1e-30, 3.0), 3.0);
  EXPECT_EQ(RESULTANT(3.0, -4.0), 5.0);
  EXPECT_EQ(RESULTANT(1e-25, 1e-25), 0.0);
  EXPECT_DOUBLE_EQ(RESULTANT(1e-23, 0.0), 1e-23);
}

// ---------------------------------------------------------------------------------------
// Many piles at once: every pile keeps its own status, and the warnings (the cohesion
// warning with its frame) reach the runtime file whole, never interleaved.

TEST_F(SoilFiles, ParallelLookupsKeepTheirStatusAndWholeWarnings) {
  two_layers(ctx);
  si_metres(ctx);
  set_column(ctx.tables.soilcurves.SCCOHES, {1, 3, 5, 7});
  set_column(ctx.tables.soilcurves.SCPHI, {0.5, 0.5, 0.6, 0.6});
  constexpr int kPiles = 64;
  int status[kPiles] = {};
  double value[kPiles] = {};
  // Plain threads (each taking every eighth pile), so that a race checker sees the joins.
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int p = t; p < kPiles; p += 8) {
        // Even piles stay inside the profile, odd ones go below it, through the cohesion
        // curve or the friction-angle curve.
        const double x = (p % 2 == 0) ? 15.0 : 21.0;
        double v = 0.0;
        for (int rep = 0; rep < 4 && status[p] == 0; ++rep)
          v = ((p / 2) % 2 == 1) ? COHESIONAT(ctx, x, status[p]) : PHIAT(ctx, x, status[p]);
        value[p] = v;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int p = 0; p < kPiles; ++p) {
    if (p % 2 == 0) {
      EXPECT_EQ(status[p], 0) << p;
      EXPECT_DOUBLE_EQ(value[p], (p / 2) % 2 == 1 ? 6.0 : 0.6) << p;
    } else {
      EXPECT_EQ(status[p], (p / 2) % 2 == 1 ? kStatusBeyondCohesion : kStatusBeyondPhi) << p;
      EXPECT_EQ(value[p], 0.0);
    }
  }
  const std::string coh = warning_block(" 0.210E+02 M", " IS BEYOND THE EXTENT OF", "THE INPUT FOR COHESION");
  const std::string phi = warning_block(" 0.210E+02 M", " IS BEYOND THE EXTENT OF", "THE INPUT PHI CURVE");
  const std::string rt = runtime();
  int ncoh = 0, nphi = 0;
  std::size_t pos = 0;
  while (pos < rt.size()) {
    if (rt.compare(pos, phi.size(), phi) == 0) {
      pos += phi.size();
      ++nphi;
      continue;
    }
    // a cohesion frame: list line, block, list line
    const std::size_t eol = rt.find('\n', pos);
    ASSERT_NE(eol, std::string::npos);
    ASSERT_EQ(numbers(rt.substr(pos, eol - pos)).size(), 2u) << rt.substr(pos, 200);
    pos = eol + 1;
    ASSERT_EQ(rt.compare(pos, coh.size(), coh), 0) << rt.substr(pos, 200);
    pos += coh.size();
    const std::size_t eol2 = rt.find('\n', pos);
    ASSERT_NE(eol2, std::string::npos);
    const auto after = numbers(rt.substr(pos, eol2 - pos));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], 4.0);
    pos = eol2 + 1;
    ++ncoh;
  }
  EXPECT_EQ(ncoh, kPiles / 4);
  EXPECT_EQ(nphi, kPiles / 4);
}

}  // namespace soilprops_test
