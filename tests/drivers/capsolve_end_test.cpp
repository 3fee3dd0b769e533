// The endings of the spatial cap analysis after its load-step loop: the status line, the
// cap tables (TABLE L) in the four report files, the warnings on piles that may fail, the
// result pass and the hand-over to the report writer. Each test builds a four-pile group
// in a run context, sets the values the load-step loop leaves by hand and calls the
// ending directly.
#include "drivers/capsolve_end.hpp"
#include "drivers/capsolve.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/groupforce.hpp"
#include "analysis/targetfactor.hpp"
#include "capstiff/eqstiff.hpp"
#include "capstiff/pointfiles.hpp"
#include "common/golden.hpp"
#include "core/status.hpp"
#include "model/channels.hpp"
#include "model/codes.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "report/common/labels.hpp"
#include "report/common/print.hpp"
#include "run/inputedit.hpp"

namespace llptest {
namespace {

using trelk::analysis::capsolve_ending;
using trelk::analysis::CapLoopState;
namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;

constexpr int kSummary = fch::SUMMARYFILE;
constexpr int kScr = fch::SUMMARYSCR;
constexpr int kTables = fch::RESULTTABLES;
constexpr int kStatus = fch::STATUSFILE;
constexpr int kWarn = fch::WARNSCRATCH;

constexpr double kSlope = 1e5;  // lb/in of the linear load-settlement curves

class CapEnding : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kSummary, kScr, kTables, kStatus}, ".out"));
    ctx.run.workdir = dir_;
    ctx.run.filenames.records(frec::PILESCRATCH) = "pile.scr";
    ctx.run.filenames.records(frec::WARNSCRATCH) = "warn.scr";
    ctx.run.filenames.records(frec::PROGRESSFILE) = "progress.txt";
    ctx.run.filenames.loaded = true;
    ctx.seams.procs = [] { return 4; };
    trelk::report::COLLABELS(ctx, 3);
    ctx.state.casecount.caseno = 1;
    edit_input(ctx).runcount.ncases = 2;
    ctx.state.stepctl.PTCOUNT = 1;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.state.capctl.CAPTOL = 1e-5;
    ctx.state.capctl.PRINTOPT = 1;
    ctx.state.capctl.PRINTSTEP = 5;
    // A test that runs several cases calls TearDown and SetUp between them: each starts
    // with a clear status and clear counters.
    status = 0;
    ctx.state.pilestatus.failcount.fill(0);
    ctx.state.pilestatus.solvstat = 0;
    group();
  }

  // Four vertical piles with pinned heads at Y, Z = (+-36 in, +-36 in), 600 in long in one
  // layer of soft clay, on the linear load-settlement curve of slope kSlope.
  void group() {
    soil({Layer{0.0, 2000.0, trelk::model::soilcode::kSoftClay, 2.0, 0.035, 0.02}});
    piletest::add_user_ls_curve(ctx, {{-10.0, -10.0 * kSlope}, {0.0, 0.0}, {10.0, 10.0 * kSlope}});
    const double y[4] = {36.0, -36.0, -36.0, 36.0};
    const double z[4] = {36.0, 36.0, -36.0, -36.0};
    for (int p = 1; p <= 4; ++p) {
      make_pile(p, 600.0, 30, 1e10, 10.0, 0.0, 1);
      ctx.run.arrays.PILEY(p) = y[p - 1];
      ctx.run.arrays.PILEZ(p) = z[p - 1];
      ctx.run.arrays.PILELSUSER(p) = 1;
    }
    ctx.run.numconst.npiles = 4;
  }

  // The values a load-step loop leaves after one converged step to the full load: the cap
  // settles u1 under the vertical load 2e5 lb.
  void converged(double u1) {
    st = CapLoopState{};
    st.SSTOP = 1;
    st.step = 1;
    st.i = 2;
    st.START = st.TCUR = st.DT = 1.0;
    st.u = {u1, 0.0, 0.0, 0.0, 0.0, 0.0};
    st.L0 = {2e5, 0.0, 0.0, 0.0, 0.0, 0.0};
    st.F = {-4.0 * kSlope * u1, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < 6; ++k) load[k] = st.L0[k] * st.TCUR;
  }

  void end(int kind = 0) { capsolve_ending(ctx, st, kind, status, loadout, dispout, load, ptload, ptdisp, pc, flags); }

  std::string file(const std::string& name) { return trelk::testutil::read_file(dir_ + "/" + name); }

  // The part of a report written by the ending itself: everything up to the end of the
  // first line holding `mark` and `extra` lines more (-1: up to the line before it); the
  // whole text when `mark` does not occur.
  static std::string upto(const std::string& text, const std::string& mark, int extra = 0) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) return text;
    if (extra < 0) return text.substr(0, text.rfind('\n', at) + 1);
    std::size_t end = text.find('\n', at);
    for (int k = 0; k < extra && end != std::string::npos; ++k) end = text.find('\n', end + 1);
    return end == std::string::npos ? text : text.substr(0, end + 1);
  }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  CapLoopState st;
  int status = 0;
  std::array<double, 6> loadout{}, dispout{}, load{}, ptload{}, ptdisp{};
  std::array<double, 3> pc{};
  std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
};

// ---- Equilibrium and the result pass ------------------------------------------------------

// By hand: four equal piles share the vertical load, each settles 2e5 / (4 x 1e5) = 0.5 in.
// At that settlement the result pass stores every pile's head values and node results,
// and the global head forces X add up to the load of TABLE L.
TEST_F(CapEnding, ResultPassStoresEveryPileAndBalancesTheLoad) {
  converged(0.5);
  ctx.state.casecount.envcount = 1;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);

  const auto& A = ctx.run.arrays;
  double sum = 0.0;
  for (int p = 1; p <= 4; ++p) {
    EXPECT_DOUBLE_EQ(A.PHEADVAL2(p, 1), 0.5) << p;     // head displacement X, global
    EXPECT_DOUBLE_EQ(A.PHEADVAL1(p, 1), 0.5) << p;     // axial head displacement, pile axes
    EXPECT_NEAR(std::fabs(A.PHEADVAL1(p, 7)), 5e4, 1e-6) << p;  // axial head force
    EXPECT_NEAR(std::fabs(A.PHEADVAL2(p, 7)), 5e4, 1e-6) << p;
    EXPECT_NEAR(std::fabs(A.NODERES(p, 4, 18)), 5e4, 1e-6) << p;  // axial force at the head node
    sum += A.PHEADVAL2(p, 7);
  }
  // The piles carry the applied load: the head forces X equal it in sum, sign and all.
  EXPECT_NEAR(sum, 2e5, ctx.state.capctl.CAPTOL * 2e5);

  // TABLE L carries the load (2e5, 0, ...) and the displacement; the envelope and the
  // envelope counter take the run once.
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 2e5);
  EXPECT_EQ(ctx.state.capenv.CAPPMIN(1), 2e5);
  EXPECT_EQ(ctx.state.capenv.CAPUMAX(1), 0.5);
  EXPECT_EQ(ctx.state.casecount.envcount, 2);
  EXPECT_EQ(load[0], 2e5);
  const std::string tables = text(kTables);
  EXPECT_NE(tables.find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *\n        200000.000             0.00000000"),
            std::string::npos)
      << tables;

  // The report writer ran with the case's print option and node step: the pile blocks.
  EXPECT_EQ(ctx.state.reportwords.PRINTOPT, 1);
  EXPECT_EQ(ctx.state.reportwords.PRINTSTEP, 5);
  EXPECT_EQ(count(tables, "* PILE GROUP *"), 4);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  EXPECT_NE(text(kRuntime).find("\n          NUMBER OF GLOBAL ITERATIONS =    2\n\n"), std::string::npos);
}

// The load-step loop ended on the first step, larger than the whole load: no iteration
// ran, the results are those of zero cap displacement at 0 % of the load.
TEST_F(CapEnding, FirstStepAboveTheWholeLoadReportsZeroDisplacement) {
  converged(0.0);
  st.SSTOP = 0;
  st.step = 0;
  st.i = 0;
  st.START = 0.0;
  st.TCUR = st.DT = 1.5;
  for (int p = 1; p <= 4; ++p) ctx.run.arrays.PHEADVAL2(p, 7) = 99.0;
  end();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), "    2 SOLUTION AT     0.00 % OF THE TOTAL LOAD\n");
  const std::string results = text(kResults);
  EXPECT_NE(results.find("\n          NUMBER OF GLOBAL ITERATIONS =    0\n"), std::string::npos);
  EXPECT_NE(results.find("\n     ** WARNING **    TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD\n"
                         "                      RESULTS ARE FOR     0.00% OF THE TOTAL LOAD\n\n"),
            std::string::npos)
      << results;
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(ctx.run.arrays.PHEADVAL2(p, 7), 0.0) << p;
  for (double v : load) EXPECT_EQ(v, 0.0);
}

// ---- The status line by the level reached ------------------------------------------------

struct LevelCase {
  const char* name;
  int sstop, s;
  double start;
  const char* line;
  bool warned;
};

class Level : public CapEnding, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(Level, StatusLineFollowsTheLevelReached) {
  const LevelCase& c = GetParam();
  converged(0.5);
  st.SSTOP = c.sstop;
  st.step = c.s;
  st.START = c.start;
  st.u[0] = 0.5 * c.start;
  // Node loads and the soil-movement profile as a later, failed step left them.
  auto& A = ctx.run.arrays;
  for (int j = 1; j <= 31; ++j) {
    A.NDLOADB1(1, j) = 2.0 * j;
    A.NDLOADA2(3, j) = 0.01 * j;
    A.NDDLOAD1(1, j) = 0.75 * A.NDLOADB1(1, j);
    A.NDSMOV2(3, j) = 0.75 * A.NDLOADA2(3, j);
  }
  edit_input(ctx).pileglobals.nsmv = 2;
  ctx.state.smovelevel.casey(1) = 0.4;
  ctx.state.smovelevel.casez(2) = -0.2;
  ctx.state.smovelevel.worky(1) = 0.3;
  ctx.state.smovelevel.workz(2) = -0.15;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(text(kStatus), std::string(c.line) + "\n");
  EXPECT_DOUBLE_EQ(load[0], 2e5 * c.start);
  const std::string warning = "TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD";
  for (int ch : {kRuntime, kResults, kSummary}) EXPECT_EQ(text(ch).find(warning) != std::string::npos, c.warned) << ch;
  if (c.warned) {
    // The loads along the piles, the node soil movement and the profile in use are at
    // the level reached.
    for (int j = 1; j <= 31; ++j) {
      EXPECT_DOUBLE_EQ(A.NDDLOAD1(1, j), c.start * 2.0 * j) << j;
      EXPECT_DOUBLE_EQ(A.NDSMOV2(3, j), c.start * 0.01 * j) << j;
    }
    EXPECT_DOUBLE_EQ(ctx.state.smovelevel.worky(1), 0.4 * c.start);
    EXPECT_DOUBLE_EQ(ctx.state.smovelevel.workz(2), -0.2 * c.start);
  } else {
    EXPECT_EQ(A.NDDLOAD1(1, 3), 4.5);
    EXPECT_EQ(ctx.state.smovelevel.worky(1), 0.3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CapEnding, Level,
    ::testing::Values(
        // A first step 0.25 that converged at 0.5 and failed beyond it.
        LevelCase{"Half", -1, 3, 0.5, "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD", true},
        LevelCase{"WithinTolerance", 1, 4, 1.0 - 5e-15, "    1 ANALYSIS COMPLETED", false},
        LevelCase{"Full", 1, 4, 1.0, "    1 ANALYSIS COMPLETED", false},
        LevelCase{"JustShort", -1, 4, 1.0 - 2e-14, "    2 SOLUTION AT   100.00 % OF THE TOTAL LOAD", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A reported state beyond the range of the model ----------------------------------------

// The cap states of the table against the four 600 in piles of the fixture and the bound of
// 0.25 rad, the figures in E13.5 worked out by hand. A spatial state has its translation in
// values 1 to 3 and its rotation in 4 to 6; a planar one its translation in 1 and 2 and its
// rotation in 3. Each part counts by its size, not by its largest component, and a state
// on the bound is within it.
struct RangeCase {
  const char* name;
  std::vector<double> u;
  const char* translation;  // the figure line, or "" when nothing is said
  const char* rotation;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class Range : public CapEnding, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, StateBeyondTheRangeIsSaidWithItsFigures) {
  const RangeCase& c = GetParam();
  trelk::analysis::range_warning(ctx, c.u);
  const std::string pad(22, ' ');
  std::string expected;
  if (*c.translation != '\0')
    expected = std::string("\n     ** WARNING **  THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL\n") + pad +
               "CAP TRANSLATION " + c.translation + ", LONGEST PILE   0.60000E+03\n" + pad + "CAP ROTATION    " +
               c.rotation + ", BOUND (RAD)    0.25000E+00\n\n";
  for (int ch : {kRuntime, kResults, kSummary}) {
    ctx.run.units.flush(ch);
    EXPECT_EQ(trelk::testutil::read_file(trelk::testutil::channel_path(dir_, ch, ".out")), expected)
        << c.name << ", channel " << ch;
  }
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    CapEnding, Range,
    ::testing::Values(
        // A settlement longer than the piles, with no turn at all.
        RangeCase{"SettlesBeyondThePiles", {601.0, 0, 0, 0, 0, 0}, "  0.60100E+03", "  0.00000E+00"},
        RangeCase{"SettlesWithinThePiles", {599.0, 0, 0, 0, 0, 0.2}, "", ""},
        // 360.6 and 480 in sideways: each within 600 in, together 600.36 in.
        RangeCase{"SidewaysByItsSize", {0, 360.6, 480.0, 0, 0, 0}, "  0.60036E+03", "  0.00000E+00"},
        RangeCase{"SidewaysOnThePileLength", {0, 360.0, 480.0, 0, 0, 0}, "", ""},
        // 0.15, 0.2 and 0.01 rad: each within 0.25 rad, together 0.25020 rad.
        RangeCase{"TurnsByItsSize", {0, 1.0, 0, 0.15, 0.2, 0.01}, "  0.10000E+01", "  0.25020E+00"},
        RangeCase{"TurnsWithinTheBound", {10.0, 0, 0, 0.1, 0.2, 0}, "", ""},
        // Planar: vertical, horizontal, rotation.
        RangeCase{"PlanarSettlesBeyondThePiles", {0, 601.0, 0.0}, "  0.60100E+03", "  0.00000E+00"},
        RangeCase{"PlanarTurnsBeyondTheBound", {3.0, 4.0, -0.26}, "  0.50000E+01", "  0.26000E+00"},
        RangeCase{"PlanarWithinTheRange", {360.0, 479.0, 0.24}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- No load step converged ---------------------------------------------------------------

struct FailCase {
  const char* name;
  int levelpts, targeton;
};

class NoStep : public CapEnding, public ::testing::WithParamInterface<FailCase> {};

TEST_P(NoStep, WritesLineThreeAndNothingElse) {
  const FailCase& c = GetParam();
  converged(0.5);
  st.SSTOP = -1;
  st.step = 1;
  st.START = 0.0;
  ctx.state.pilecase.levelpts = c.levelpts;
  ctx.state.stepctl.PTCOUNT = 4;
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.PTFACTOR(2) = 0.75;
  ctx.state.targethist.THACTIVE = c.targeton;
  ctx.state.targethist.THSTATE = 2;
  ctx.state.casecount.envcount = 3;
  ctx.state.pilecall.storemode = 1;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), "    3 NO CONVERGENCE ON PILE CAP\n");
  const std::string results = text(kResults), summary = text(kSummary);
  if (c.levelpts > 0) {
    EXPECT_EQ(summary,
              "\n       N:    2  FACTOR :    0.7500\n"
              "    ** SOLUTION NOT ACHIEVED \n    ** NO CONVERGENCE ON PILE CAP\n");
    EXPECT_EQ(results,
              "\n       N:    2  FACTOR :    0.7500\n"
              "    ** SOLUTION NOT ACHIEVED \n    ** NO CONVERGENCE ON PILE CAP\n");
  } else {
    EXPECT_EQ(summary, "");
    EXPECT_EQ(results, "");
  }
  EXPECT_EQ(text(kTables), "");
  EXPECT_EQ(text(kScr), "");
  // No result pass, no report, the envelope untouched.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/pile.scr"));
  EXPECT_EQ(ctx.run.arrays.PHEADVAL2(1, 1), 0.0);
  EXPECT_EQ(ctx.state.casecount.envcount, 3);
  EXPECT_EQ(ctx.state.targethist.THSTATE, c.targeton == 1 ? -1 : 2);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

INSTANTIATE_TEST_SUITE_P(CapEnding, NoStep,
                         ::testing::Values(FailCase{"Ordinary", 0, 0}, FailCase{"PushoverPoint", 1, 0},
                                           FailCase{"TargetPoint", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Piles that may fail ---------------------------------------------------------------------

struct FailPiles {
  const char* name;
  int rule;     // control value 19
  int anlkind;  // 0 an ordinary case; 1 the total-load run of an estimation case
};

class MayFail : public CapEnding, public ::testing::WithParamInterface<FailPiles> {};

// Piles 1 and 3 on a curve that ends at 0.2 in: the last force evaluation at 0.5 in
// counts them in bearing and keeps their warnings in WARNSCRATCH.
TEST_P(MayFail, WarnsCopiesThePileWarningsAndGoesOn) {
  const FailPiles& c = GetParam();
  piletest::add_user_ls_curve(ctx, {{-0.2, -2e4}, {0.0, 0.0}, {0.2, 2e4}});
  ctx.run.arrays.PILELSUSER(1) = ctx.run.arrays.PILELSUSER(3) = 2;
  ctx.run.anlctl.ctl(19) = c.rule;
  ctx.state.pilecase.anlkind = c.anlkind;
  converged(0.5);
  ASSERT_EQ(ctx.run.units.open(kWarn, dir_ + "/warn.scr", trelk::io::Access::Write), 0);
  ctx.state.pilecall.inforce = 1;
  std::array<double, 6> f{};
  trelk::analysis::FVEC(ctx, f, st.u, status);
  ctx.state.pilecall.inforce = 0;
  ctx.run.units.close(kWarn);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ctx.state.pilestatus.failcount(1), 2);
  const std::vector<std::string> scratch = trelk::testutil::lines_of(file("warn.scr"));
  ASSERT_EQ(scratch.size(), 6u);
  ASSERT_NE(scratch[1].find("PILE GROUP    1"), std::string::npos) << scratch[1];
  ASSERT_NE(scratch[4].find("PILE GROUP    3"), std::string::npos) << scratch[4];
  // The runtime file as the iterations leave it is not this test's business.
  ctx.run.units.close(kRuntime);
  ASSERT_EQ(ctx.run.units.open(kRuntime, trelk::testutil::channel_path(dir_, kRuntime, ".out"), trelk::io::Access::Write),
            0);

  end();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 3);

  std::string copied;
  for (std::string l : scratch) {
    l.resize(256, ' ');
    copied += l + "\n";
  }
  const std::string long_warning =
      "\n     ** WARNING **  SOME PILES MAY FAIL IN BEARING!\n"
      "                    AXIAL DISPLACEMENT ESTIMATED IS LARGER THAN\n"
      "                    MAXIMUM DISPLACEMENT DEFINED IN AXIAL LOAD-DISPLACEMENT CURVE\n";
  const std::string short_warning = c.rule == 1 ? "\n     ** WARNING **  SOME PILES REACHED MAXIMUM IN BEARING!\n"
                                                : "\n     ** WARNING **  SOME PILES MAY FAIL IN BEARING!\n";
  const std::string results = text(kResults), runtime = text(kRuntime);
  EXPECT_EQ(runtime.substr(0, short_warning.size() + copied.size()), short_warning + copied) << runtime;
  if (c.anlkind <= 0) {
    EXPECT_EQ(results.substr(0, long_warning.size() + copied.size()), long_warning + copied) << results;
  } else {
    EXPECT_EQ(results.find("WARNING"), std::string::npos);
    EXPECT_EQ(results.find("PILE GROUP    1"), std::string::npos);
  }
  // The analysis goes on: the status line, TABLE L and the result pass.
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  EXPECT_NE(results.find("* TABLE L *"), std::string::npos);
  EXPECT_EQ(ctx.run.arrays.PHEADVAL2(2, 1), 0.5);
}

INSTANTIATE_TEST_SUITE_P(CapEnding, MayFail,
                         ::testing::Values(FailPiles{"Ordinary", 0, 0}, FailPiles{"OrdinaryCapacity", 1, 0},
                                           FailPiles{"Estimation", 0, 1}, FailPiles{"EstimationCapacity", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three counters in their order, each with its long and short warning; a run of the
// target-deflection control whose point is finished (state 0) that met failing piles keeps
// its state (the run converged) and reports as an ordinary run, handing its load and
// displacement back.
TEST_F(CapEnding, EveryCounterInOrderAndTheTargetStateKept) {
  converged(0.5);
  ctx.state.pilestatus.failcount(1) = 1;
  ctx.state.pilestatus.failcount(2) = 0;
  ctx.state.pilestatus.failcount(3) = 1;
  trelk::testutil::write_file(dir_ + "/warn.scr", "\n  bearing of pile 2\n  x\n\n  torsion of pile 4\n  y\n");
  ctx.state.targethist.THACTIVE = 1;
  ctx.state.targethist.THSTATE = 0;
  end();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.targethist.THSTATE, 0);
  EXPECT_EQ(loadout, (std::array<double, 6>{2e5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dispout, st.u);
  const std::string runtime = text(kRuntime);
  const std::size_t b = runtime.find("FAIL IN BEARING!"), t = runtime.find("FAIL IN TORSION!");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(t, std::string::npos);
  EXPECT_LT(b, t);
  EXPECT_EQ(runtime.find("PULL OUT"), std::string::npos);
  const std::size_t p2 = runtime.find("  bearing of pile 2"), p4 = runtime.find("  torsion of pile 4");
  EXPECT_LT(t, p2);
  EXPECT_LT(p2, p4);
  const std::string results = text(kResults);
  EXPECT_NE(results.find("TORSIONAL ROTATION ESTIMATED IS LARGER/SMALLER\n"
                         "                    THAN MAXIMUM/MINIMUM ROTATION DEFINED IN TORQUE-ROTATION CURVE\n"),
            std::string::npos);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
}

// Every counter alone, in both forms of control value 19: the long warning in the results
// report and the short one in the runtime file, byte for byte, each followed by the pile
// warning copied from WARNSCRATCH.
TEST_F(CapEnding, WarningTextsOfEveryCounter) {
  const char* const long_texts[3] = {
      "\n     ** WARNING **  SOME PILES MAY FAIL IN BEARING!\n"
      "                    AXIAL DISPLACEMENT ESTIMATED IS LARGER THAN\n"
      "                    MAXIMUM DISPLACEMENT DEFINED IN AXIAL LOAD-DISPLACEMENT CURVE\n",
      "\n     ** WARNING **  SOME PILES MAY FAIL IN PULL OUT!\n"
      "                    AXIAL DISPLACEMENT ESTIMATED IS SMALLER THAN\n"
      "                    MINIMUM DISPLACEMENT DEFINED IN AXIAL LOAD-DISPLACEMENT CURVE\n",
      "\n     ** WARNING **  SOME PILES MAY FAIL IN TORSION!\n"
      "                    TORSIONAL ROTATION ESTIMATED IS LARGER/SMALLER\n"
      "                    THAN MAXIMUM/MINIMUM ROTATION DEFINED IN TORQUE-ROTATION CURVE\n"};
  const char* const short_texts[2][3] = {
      {"\n     ** WARNING **  SOME PILES MAY FAIL IN BEARING!\n",
       "\n     ** WARNING **  SOME PILES MAY FAIL IN PULL OUT!\n",
       "\n     ** WARNING **  SOME PILES MAY FAIL IN TORSION!\n"},
      {"\n     ** WARNING **  SOME PILES REACHED MAXIMUM IN BEARING!\n",
       "\n     ** WARNING **  SOME PILES REACHED MAXIMUM IN PULL OUT!\n",
       "\n     ** WARNING **  SOME PILES REACHED MAXIMUM IN TORSION!\n"}};
  std::string copied;
  for (const char* l : {"", "     pile warning", "     its values"}) {
    std::string line = l;
    line.resize(256, ' ');
    copied += line + "\n";
  }
  for (int rule = 0; rule <= 1; ++rule) {
    for (int w = 1; w <= 3; ++w) {
      TearDown();
      SetUp();
      converged(0.5);
      ctx.run.anlctl.ctl(19) = rule;
      ctx.state.pilestatus.failcount(w) = 1;
      trelk::testutil::write_file(dir_ + "/warn.scr", "\n     pile warning\n     its values\n");
      end();
      ASSERT_EQ(status, 0);
      EXPECT_EQ(ctx.state.pilestatus.solvstat, 3);
      const std::string results = text(kResults), runtime = text(kRuntime);
      const std::string want_results = long_texts[w - 1] + copied;
      const std::string want_runtime = short_texts[rule][w - 1] + copied;
      EXPECT_EQ(results.substr(0, want_results.size()), want_results) << rule << " " << w;
      EXPECT_EQ(runtime.substr(0, want_runtime.size()), want_runtime) << rule << " " << w;
    }
  }
}

// ---- Files of the ending that fail -----------------------------------------------------------

TEST_F(CapEnding, WarningScratchThatCannotBeReadEndsTheRun) {
  struct {
    const char* name;
    const char* content;  // nullptr: no file
  } cases[] = {{"missing", nullptr}, {"short", "\n  one line of three\n"}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    converged(0.5);
    ctx.state.pilestatus.failcount(2) = 1;
    if (c.content) trelk::testutil::write_file(dir_ + "/warn.scr", c.content);
    end();
    EXPECT_EQ(status, trelk::kStatusFileError) << c.name;
    const std::string runtime = text(kRuntime);
    EXPECT_NE(runtime.find("     **** FILE ERROR ****\n     THE WARNING SCRATCH FILE CANNOT BE "), std::string::npos)
        << c.name << runtime;
    EXPECT_NE(runtime.find(dir_ + "/warn.scr"), std::string::npos) << c.name;
    EXPECT_EQ(text(kStatus), "") << c.name;
    EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  }
}

TEST_F(CapEnding, PileScratchThatCannotBeOpenedEndsTheRun) {
  converged(0.5);
  std::filesystem::create_directory(dir_ + "/pile.scr");  // a folder where the file should go
  ctx.state.casecount.envcount = 1;
  end();
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_NE(text(kRuntime).find("     THE PILE SCRATCH FILE CANNOT BE OPENED: " + dir_ + "/pile.scr"),
            std::string::npos);
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
  EXPECT_EQ(ctx.run.arrays.PHEADVAL2(1, 1), 0.0);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// ---- The target ending -------------------------------------------------------------------

// A run of a stiffness-level point under the target-deflection control, with EQSTIFFFILE
// opened and headed as the load-case run leaves it: target 0.5 in on the vertical
// displacement (degree of freedom 1), tolerance 5 %.
class CapTarget : public CapEnding {
 protected:
  void SetUp() override {
    CapEnding::SetUp();
    ctx.run.filenames.records(frec::EQSTIFFFILE) = "eq.txt";
    ASSERT_EQ(ctx.run.units.open(fch::EQSTIFFFILE, dir_ + "/eq.txt", trelk::io::Access::Write), 0);
    ctx.run.units.write_line(fch::EQSTIFFFILE, "LOAD CASE :     1");
    auto& th = ctx.state.targethist;
    th = {};
    th.THACTIVE = 1;
    th.THDOF = 1;
    th.THTARGET = 0.5;
    th.THTOLPCT = 5.0;
    ctx.state.stepctl.PTCOUNT = 3;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.state.stepctl.LOOPINDEX = 1;
  }

  std::vector<std::string> eq_lines() {
    ctx.run.units.close(fch::EQSTIFFFILE);
    return trelk::testutil::lines_of(file("eq.txt"));
  }

  // A fresh fixture whose run ended below its load: the loop's end (sstop), its step
  // counter s and the level reached start, the step halved to 0.005 (the step that failed
  // twice that above the level), the load of the last step tried 0.75 of the whole; the
  // point's state and target are set (a stopped run reaches 0.25 in, the target, all the
  // same), nothing handed back yet.
  void stopped_run(int sstop, int s, double start, int state) {
    TearDown();
    SetUp();
    converged(0.25);
    st.SSTOP = sstop;
    st.step = s;
    st.START = start;
    st.DT = 0.005;
    for (std::size_t k = 0; k < 6; ++k) load[k] = 0.75 * st.L0[k];
    ctx.state.targethist.THSTATE = state;
    ctx.state.targethist.THTARGET = 0.25;
    loadout.fill(-1.0);
  }

  // A checked run outside the tolerance after end(): ended at once as not moved (state 0,
  // THMISSED 2, "11" in the status file), or left for a further run (state 2, "10").
  void expect_not_moved(bool not_moved) {
    const auto& th = ctx.state.targethist;
    ASSERT_EQ(status, 0) << text(kRuntime);
    EXPECT_EQ(th.THMISSED, not_moved ? 2 : 0);
    EXPECT_EQ(th.THSTATE, not_moved ? 0 : 2);
    EXPECT_EQ(text(kStatus), not_moved ? "    11 TARGET NOT REACHED\n" : "    10 ANALYSIS COMPLETED\n");
  }

  // The springs of the file read back as the load-case run reads them.
  void read_back() {
    int st_read = 0;
    ctx.run.units.close(fch::EQSTIFFFILE);
    trelk::capstiff::EQSTIFFIN(ctx, st_read);
    ASSERT_EQ(st_read, 0) << text(kRuntime);
  }
};

struct TargetStateCase {
  const char* name;
  int state;
  double u1, target;
  const char* runtime;     // the runtime file as the ending leaves it
  const char* statusline;  // the status file
  int state_after;
  bool springs;  // the matrix and the pile springs written
};

class TargetState : public CapTarget, public ::testing::WithParamInterface<TargetStateCase> {};

// The state table of the target check with the error worked out by hand: 0.55 in against
// 0.5 in is 10 % (beyond 5 %), 0.5 against 0.49 is 0.01 / 0.49 = 2.0408 %, and a negative
// target -0.5 reached as -0.55 is 10 % as well, not "within tolerance". An accepted run
// writes the matrix and the springs of the pass at its displacement: every pile of the
// vertical settlement u1 carries 1e5 x u1 on its curve of slope 1e5 lb/in.
TEST_P(TargetState, CheckTheDeflectionAndWriteTheSprings) {
  const TargetStateCase& c = GetParam();
  converged(c.u1);
  ctx.state.targethist.THSTATE = c.state;
  ctx.state.targethist.THTARGET = c.target;
  ctx.state.pilecall.storemode = 1;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  auto& th = ctx.state.targethist;
  EXPECT_EQ(th.THSTATE, c.state_after);
  EXPECT_EQ(th.THACHIEVED, c.u1);
  EXPECT_EQ(loadout, (std::array<double, 6>{2e5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dispout, st.u);
  EXPECT_EQ(text(kRuntime), c.runtime);
  EXPECT_EQ(text(kStatus), c.statusline);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  // No TABLE L, no report, no envelope run.
  EXPECT_EQ(text(kResults), "");
  EXPECT_EQ(text(kTables), "");
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
  const std::vector<std::string> eq = eq_lines();
  if (!c.springs) {
    EXPECT_EQ(eq, std::vector<std::string>{"LOAD CASE :     1"});
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/pile.scr"));  // no pass
    return;
  }
  ASSERT_EQ(eq.size(), 2u + 6u + 4u * (5u + 31u));
  EXPECT_EQ(eq[1], "     * EQV. STIFFNESS MATRIX AT ORIGIN *");
  EXPECT_EQ(eq[8], "* PILE GROUP *     1");
  read_back();
  for (int p = 1; p <= 4; ++p) {
    EXPECT_NEAR(std::fabs(ctx.run.arrays.EQKTOP1(p)), kSlope * c.u1, 1e-6) << p;  // axial force
    EXPECT_NEAR(ctx.run.arrays.EQKTOP2(p), kSlope, 1e-3) << p;                   // axial secant stiffness
  }
  EXPECT_EQ(ctx.state.reportwords.PRINTOPT, 1);
  EXPECT_EQ(ctx.state.reportwords.PRINTSTEP, 5);
}

INSTANTIATE_TEST_SUITE_P(
    CapEnding, TargetState,
    ::testing::Values(
        TargetStateCase{"TotalLoadBasis", 3, 0.5, 0.3, "", "    1 ANALYSIS COMPLETED\n", 0, true},
        TargetStateCase{"WithinTolerance", 2, 0.5, 0.49,
                        "\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:      0.50000 TARGET DEF.:      0.49000 "
                        "ERROR(%):      2.0408\n",
                        "    1 ANALYSIS COMPLETED\n", 0, true},
        TargetStateCase{"OutsideTolerance", 2, 0.55, 0.5,
                        "\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:      0.55000 TARGET DEF.:      0.50000 "
                        "ERROR(%):     10.0000\n",
                        "    10 ANALYSIS COMPLETED\n", 2, false},
        TargetStateCase{"NegativeTarget", 2, -0.55, -0.5,
                        "\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:     -0.55000 TARGET DEF.:     -0.50000 "
                        "ERROR(%):     10.0000\n",
                        "    10 ANALYSIS COMPLETED\n", 2, false},
        TargetStateCase{"LastAllowedRunWithinTolerance", 1, 0.5, 0.49,
                        "\n     STIFFNESS ESTIMATION,  MAX. ITER. REACHED,  COMPUTED DEF.:      0.50000 TARGET DEF.:"
                        "      0.49000 ERROR(%):      2.0408\n",
                        "    1 ANALYSIS COMPLETED\n", 1, true},
        // accepted all the same, outside the tolerance: the warning with the value
        // reached, and the status line of a target not reached
        TargetStateCase{"LastAllowedRun", 1, 0.55, 0.5,
                        "\n     STIFFNESS ESTIMATION,  MAX. ITER. REACHED,  COMPUTED DEF.:      0.55000 TARGET DEF.:"
                        "      0.50000 ERROR(%):     10.0000\n"
                        "     ** WARNING **  TARGET NOT REACHED, VALUE REACHED =      0.55000 IN , TARGET =      0.50000 "
                        "IN , ERROR(%) =    10.0000\n"
                        "     ** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET, ITER 0 AT LOAD FACTOR "
                        "    0.00000\n",
                        "    11 TARGET NOT REACHED\n", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotMovedCase {
  const char* name;
  int state, dof;
  double rz;                  // the cap's rotation about Z (the settlement is 0.55 in)
  double earlier, factor;     // the recorded run: its deflection and its factor
  bool not_moved;             // the point ends as one whose load does not move the dof
};

class TargetNotMoved : public CapTarget, public ::testing::WithParamInterface<NotMovedCase> {};

void PrintTo(const NotMovedCase& c, std::ostream* os) { *os << c.name; }

// A checked run outside the tolerance whose deflection lies within round-off of the
// recorded run at another factor ends its point: the load does not move the degree of
// freedom. Round-off is 1e-9 of the size of the movement: for the settlement of 0.55 in,
// 5.5e-10 in; for the rotation about Z of 1e-3 rad of these heads (farthest at 36 sqrt 2
// = 50.912 in from the origin), 1e-9 x (0.55 + 1e-3 x 50.912) / 50.912 = 1.1803e-11 rad.
// The run at factor 1.0 is compared with a run at factor 0.5; a recorded run at the same
// factor shows nothing. A point that ends so is accepted (its springs written), its status
// line 11, with the warning that names the degree of freedom instead of the value reached.
TEST_P(TargetNotMoved, EndsThePointOnlyWithinRoundOff) {
  const NotMovedCase& c = GetParam();
  converged(0.55);
  st.u[5] = c.rz;
  auto& th = ctx.state.targethist;
  th.THSTATE = c.state;
  th.THDOF = c.dof;
  th.THTARGET = c.dof == 1 ? 0.5 : 2e-3;
  th.THCOUNT = 1;
  th.THDEFL(1) = c.earlier;
  th.THFACT(1) = c.factor;
  th.THLOADF = 1.0;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  const std::string runtime = text(kRuntime);
  const std::string warning = c.dof == 1 ? "     ** WARNING **  TARGET NOT REACHED: THE LOAD OF THE POINT DOES NOT MOVE "
                                           "DISPLACEMENT X (DEGREE OF FREEDOM 1)\n"
                                         : "     ** WARNING **  TARGET NOT REACHED: THE LOAD OF THE POINT DOES NOT MOVE "
                                           "ROTATION Z (DEGREE OF FREEDOM 6)\n";
  if (c.not_moved) {
    EXPECT_EQ(th.THMISSED, 2);
    EXPECT_EQ(th.THSTATE, c.state == 2 ? 0 : 1);
    EXPECT_NE(runtime.find("ERROR(%):"), std::string::npos) << runtime;
    EXPECT_EQ(runtime.substr(runtime.size() - std::min(runtime.size(), warning.size())), warning) << runtime;
    EXPECT_EQ(runtime.find("VALUE REACHED"), std::string::npos) << runtime;
    EXPECT_EQ(text(kStatus), "    11 TARGET NOT REACHED\n");
    EXPECT_GT(eq_lines().size(), 1u);
  } else {
    EXPECT_EQ(th.THMISSED, c.state == 1 ? 1 : 0);
    EXPECT_EQ(th.THSTATE, c.state);
    EXPECT_EQ(runtime.find("DOES NOT MOVE"), std::string::npos) << runtime;
    EXPECT_EQ(text(kStatus), c.state == 2 ? "    10 ANALYSIS COMPLETED\n" : "    11 TARGET NOT REACHED\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    CapEnding, TargetNotMoved,
    ::testing::Values(NotMovedCase{"SameDeflectionAtAnotherFactor", 2, 1, 0.0, 0.55, 0.5, true},
                      NotMovedCase{"WithinRoundOff", 2, 1, 0.0, 0.55 + 5.4e-10, 0.5, true},
                      NotMovedCase{"BeyondRoundOff", 2, 1, 0.0, 0.55 + 5.6e-10, 0.5, false},
                      NotMovedCase{"SameFactorOnly", 2, 1, 0.0, 0.55, 1.0, false},
                      NotMovedCase{"LastAllowedRun", 1, 1, 0.0, 0.55, 0.5, true},
                      NotMovedCase{"LastAllowedRunMoved", 1, 1, 0.0, 0.25, 0.5, false},
                      NotMovedCase{"RotationWithinRoundOff", 2, 6, 1e-3, 1e-3 - 1.17e-11, 0.5, true},
                      NotMovedCase{"RotationBeyondRoundOff", 2, 6, 1e-3, 1e-3 - 1.19e-11, 0.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With several recorded runs the point ends only when the deflection reached lies within
// round-off (5.5e-10 in for the settlement of 0.55 in) of every one of them: a run that
// moved the degree of freedom, wherever it stands in the record, shows that the load moves
// it.
TEST_F(CapTarget, NotMovedOnlyWhenEveryRecordedRunIsWithinRoundOff) {
  struct Pairs {
    const char* name;
    double defl[3], fact[3];
    bool not_moved;
  };
  const Pairs cases[] = {
      {"all three within round-off", {0.55, 0.55 + 5e-10, 0.55 - 5e-10}, {0.0, 0.5, 2.0}, true},
      {"the first moved", {0.30, 0.55, 0.55}, {0.0, 0.5, 2.0}, false},
      {"the middle one moved", {0.55, 0.30, 0.55}, {0.0, 0.5, 2.0}, false},
      {"the last one moved", {0.55, 0.55, 0.30}, {0.0, 0.5, 2.0}, false},
  };
  for (const Pairs& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    converged(0.55);
    auto& th = ctx.state.targethist;
    th.THSTATE = 2;
    th.THDOF = 1;
    th.THTARGET = 0.5;
    th.THCOUNT = 3;
    for (int i = 1; i <= 3; ++i) {
      th.THDEFL(i) = c.defl[i - 1];
      th.THFACT(i) = c.fact[i - 1];
    }
    th.THLOADF = 1.0;
    end();
    expect_not_moved(c.not_moved);
  }
}

// Round-off is measured against the movement that the change of the factor made (the
// change of the cap's displacement from the recorded run), not against the cap's whole
// movement, most of which the components that the factor does not scale make (the
// controlled-component switch). The run at factor 1 settles the cap 0.55 in, as the run
// recorded at factor 0 did; the two differ in Y and Z alone, the target on Z (degree of
// freedom 3) 5e-4 in:
//  - Z moved 1.6e-12 in, the whole change between the runs: the load moves Z (1e-9 of the
//    whole movement, 5.5e-10 in, would have taken it for round-off);
//  - Z moved 0.9e-12 in while the load moved Y by 1e-3 in: within 1e-9 x 1e-3 = 1e-12 in,
//    round-off: the load does not move Z; 1.1e-12 in is beyond it;
//  - the displacement of the recorded run to the last digit (the factor scales a component
//    of 0): a movement of nothing, whose floor is 0, with the same Z: not moved; any change
//    of Z at all, 1e-30 in, shows a movement.
TEST_F(CapTarget, RoundOffIsThatOfTheMovementTheFactorMade) {
  struct Case {
    const char* name;
    double y, z;    // the run at factor 1: Y and Z (the settlement 0.55 in)
    double y0, z0;  // the run recorded at factor 0
    bool not_moved;
  };
  const Case cases[] = {
      {"the controlled component alone moves Z", 0.0, 1.6e-12, 0.0, 0.0, false},
      {"Z within round-off of the movement along Y", 1e-3, 0.9e-12, 0.0, 0.0, true},
      {"Z beyond round-off of the movement along Y", 1e-3, 1.1e-12, 0.0, 0.0, false},
      {"a movement of nothing", 0.25, 3e-13, 0.25, 3e-13, true},
      {"Z alone changed by 1e-30 in", 0.25, 1e-30, 0.25, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    converged(0.55);
    st.u[1] = c.y;
    st.u[2] = c.z;
    auto& th = ctx.state.targethist;
    th.THSTATE = 2;
    th.THDOF = 3;
    th.THDOFONLY = 1;
    th.THTARGET = 5e-4;
    th.THCOUNT = 1;
    th.THDEFL(1) = c.z0;
    th.THFACT(1) = 0.0;
    th.THMOVES(1) = {0.55, c.y0, c.z0, 0.0, 0.0, 0.0};
    th.THLOADF = 1.0;
    end();
    expect_not_moved(c.not_moved);
    // the run's displacement is kept for the pair the load-case run records
    EXPECT_EQ(th.THMOVE, (std::array<double, 6>{0.55, c.y, c.z, 0.0, 0.0, 0.0}));
  }
}

// The layout of the file: the case line, the title, six rows of 5 blanks and six fields of
// 19 columns (119 characters, row r holding K(r, 1..6) of the matrix stored by columns),
// then a block per pile: header, head title, head values, along-pile title, spacing
// (600 in / 30 = 20 in) and 31 node lines.
TEST_F(CapTarget, FileLayoutOfTheMatrixAndThePileBlocks) {
  converged(0.5);
  ctx.state.targethist.THSTATE = 3;
  for (std::size_t c = 0; c < 6; ++c)
    for (std::size_t r = 0; r < 6; ++r) st.K_eq[c * 6 + r] = (r == c) ? -4e4 * static_cast<double>(r + 1) : 0.0;
  st.K_eq[1 * 6 + 0] = 1.25;   // K(1, 2)
  st.K_eq[0 * 6 + 1] = -2.5;   // K(2, 1)
  st.K = {};                    // the iteration's own tangent is not what the file gets
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  const std::vector<std::string> eq = eq_lines();
  ASSERT_EQ(eq.size(), 152u);
  EXPECT_EQ(eq[0], "LOAD CASE :     1");
  EXPECT_EQ(eq[1], "     * EQV. STIFFNESS MATRIX AT ORIGIN *");
  // By the column writer's rule (5 significant digits): -40000 with one decimal, 1.25 with
  // five, each right-aligned in 19 columns.
  EXPECT_EQ(eq[2].substr(0, 5 + 19 + 19), "     " + std::string(11, ' ') + "-40000.0" + std::string(12, ' ') + "1.25000");
  for (std::size_t r = 0; r < 6; ++r) {
    const std::string& row = eq[2 + r];
    ASSERT_EQ(row.size(), 119u) << r;
    EXPECT_EQ(row.substr(0, 5), "     ") << r;
    // Each field holds the value of K(r, c); blanks inside a field carry no meaning.
    for (std::size_t c = 0; c < 6; ++c) {
      const double want = st.K_eq[c * 6 + r];
      EXPECT_DOUBLE_EQ(std::stod(row.substr(5 + 19 * c, 19)), want) << r << " " << c;
    }
  }
  for (int p = 1; p <= 4; ++p) {
    const std::size_t b = 8 + static_cast<std::size_t>(p - 1) * 36;
    char head[32];
    std::snprintf(head, sizeof head, "* PILE GROUP *%6d", p);
    EXPECT_EQ(eq[b], head);
    EXPECT_EQ(eq[b + 1], "       * PILE TOP EQUIVALENT STIFFNESSES");
    EXPECT_EQ(eq[b + 3], "       * EQUIVALENT STIFFNESSES ALONG PILE");
    EXPECT_DOUBLE_EQ(std::stod(eq[b + 4].substr(6, 16)), 20.0);
    EXPECT_DOUBLE_EQ(std::stod(eq[b + 5 + 30].substr(6, 16)), 600.0);  // the tip node at 30 x 20 in
  }
}

// The choice of the ending for the last allowed run of a target point (state 1) that did
// not reach the full load. Without any converged level (the first step above the whole
// load, or the smallest step within the first one) the failure ending: status line 3 and
// the point marked failed. At part of the load (converged at 50 %, the last attempt at
// 75 %) the run has failed as well: it is reported as an ordinary run at the level
// reached, its load and displacement handed back are those of that level, and no springs
// are written.
TEST_F(CapTarget, RunBelowTheFullLoadMarksThePointFailed) {
  struct {
    const char* name;
    int sstop, s;
    double start;
    const char* statusline;
    bool table_l;
  } cases[] = {{"no step", 0, 0, 0.0, "    3 NO CONVERGENCE ON PILE CAP\n", false},
               {"smallest step at once", -1, 1, 0.0, "    3 NO CONVERGENCE ON PILE CAP\n", false},
               {"half the load", -1, 3, 0.5, "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n", true}};
  for (const auto& c : cases) {
    stopped_run(c.sstop, c.s, c.start, 1);  // the target met at the level reached, all the same
    end();
    ASSERT_EQ(status, 0) << c.name << text(kRuntime);
    EXPECT_EQ(text(kStatus), c.statusline) << c.name;
    EXPECT_EQ(ctx.state.targethist.THSTATE, -1) << c.name;
    EXPECT_EQ(eq_lines(), std::vector<std::string>{"LOAD CASE :     1"}) << c.name;
    EXPECT_EQ(text(kResults).find("* TABLE L *") != std::string::npos, c.table_l) << c.name;
    EXPECT_EQ(text(kRuntime).find("STIFFNESS ESTIMATION"), std::string::npos) << c.name;
    if (c.table_l) {
      EXPECT_EQ(loadout, (std::array<double, 6>{1e5, 0, 0, 0, 0, 0})) << c.name;
      EXPECT_EQ(dispout, st.u) << c.name;
      EXPECT_EQ(ctx.state.targethist.THACHIEVED, 0.25) << c.name;
    } else {
      EXPECT_EQ(loadout[0], -1.0) << c.name;  // nothing handed back
    }
  }
}

// A run of a target point with runs after it (state 2) that did not reach the full load is
// a run of the point at the level it reached. At part of the load (converged at 50 % of
// the factor 2) the deflection there and the fraction reached go to the record
// (THACHIEVED, THMOVE, THREACH), the runtime log says so with the factor of that level
// (1.0), the status line is "10 SOLUTION AT 50.00 %", the state stays 2 (the next run
// follows), and nothing is reported: no TABLE L, no springs. Without a converged level
// (the smallest step, 0.005 of the load, halved below the smallest, failed) the group does
// not carry 0.01 of the load: the bound of that sense of the factor is 0.02, the status
// line "10 NO CONVERGENCE ON PILE CAP", the state stays 2, and the run leaves no pair.
TEST_F(CapTarget, RunBelowTheFullLoadIsARunOfThePointAtTheLevelItReached) {
  struct {
    const char* name;
    int sstop, s;
    double start;
    const char* statusline;
    double reach;
  } cases[] = {{"smallest step at once", -1, 1, 0.0, "    10 NO CONVERGENCE ON PILE CAP\n", 0.0},
               {"half the load", -1, 3, 0.5, "    10 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n", 0.5}};
  for (const auto& c : cases) {
    stopped_run(c.sstop, c.s, c.start, 2);
    auto& th = ctx.state.targethist;
    th.THLOADF = 2.0;
    end();
    ASSERT_EQ(status, 0) << c.name << text(kRuntime);
    EXPECT_EQ(text(kStatus), c.statusline) << c.name;
    EXPECT_EQ(th.THSTATE, 2) << c.name;
    EXPECT_EQ(th.THREACH, c.reach) << c.name;
    EXPECT_EQ(eq_lines(), std::vector<std::string>{"LOAD CASE :     1"}) << c.name;
    EXPECT_FALSE(text(kResults).find("* TABLE L *") != std::string::npos) << c.name;
    if (c.reach > 0.0) {
      EXPECT_EQ(th.THACHIEVED, 0.25) << c.name;
      EXPECT_EQ(th.THMOVE, st.u) << c.name;
      EXPECT_TRUE(std::isinf(th.THCARRYHI)) << c.name;  // recorded with the pair
      EXPECT_EQ(loadout, (std::array<double, 6>{1e5, 0, 0, 0, 0, 0})) << c.name;
      // the step that failed from there: twice the step halved below the smallest
      EXPECT_EQ(th.THFAILED, 0.51) << c.name;
      EXPECT_NE(text(kRuntime).find("THE RUN STOPPED AT  50.00 % OF ITS LOAD: A RUN OF THE POINT AT THE LOAD FACTOR "
                                    "     1.00000; ITS STEP TO THE LOAD FACTOR      1.02000 FAILED"),
                std::string::npos)
          << text(kRuntime);
    } else {
      EXPECT_EQ(th.THCARRYHI, 0.02) << c.name;
      EXPECT_NE(text(kRuntime).find("THE RUN CONVERGED ON NO LOAD STEP: THE GROUP DOES NOT CARRY THE LOAD FACTOR "
                                    "     0.02000"),
                std::string::npos)
          << text(kRuntime);
    }
  }
}

// With the controlled-component switch the components that the factor does not scale stay
// at their full value in every run, so that a run that stops short holds them at the
// fraction reached too: its state is no run of the point at any factor. Stopped at half
// its load (asked at the factor 2, the step to 0.51 failing), it leaves the deflection of
// the point as it was, says in the log that it is no run of the point and that no factor
// from 2 on is asked, and its status line is "10 SOLUTION AT 50.00 %"; recorded, it leaves
// no pair and bounds the factor at 2, the factor it asked. The run at the factor 0 (the
// other components alone) that stops short ends the point: the group does not carry the
// components the factor does not scale, which the log and the results report say; its
// status line is "2 SOLUTION AT 50.00 %" and the point fails. So does one at the factor 0
// that converges on no load step.
TEST_F(CapTarget, RunThatStopsShortWithTheSwitchIsNoRunOfThePoint) {
  struct {
    const char* name;
    double factor;
    int s;
    double start;
    const char* statusline;
    int state_after;
  } cases[] = {{"factor 2", 2.0, 3, 0.5, "    10 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n", 2},
               {"factor 0", 0.0, 3, 0.5, "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n", -1},
               {"factor 0, no step", 0.0, 1, 0.0, "    3 NO CONVERGENCE ON PILE CAP\n", -1}};
  for (const auto& c : cases) {
    stopped_run(-1, c.s, c.start, 2);
    auto& th = ctx.state.targethist;
    th.THLOADF = c.factor;
    th.THDOFONLY = 1;
    th.THACHIEVED = 0.125;  // the deflection of the point's last run
    end();
    ASSERT_EQ(status, 0) << c.name << text(kRuntime);
    EXPECT_EQ(text(kStatus), c.statusline) << c.name;
    EXPECT_EQ(th.THSTATE, c.state_after) << c.name;
    const std::string fixed =
        "     ** WARNING **  THE GROUP DOES NOT CARRY THE LOAD COMPONENTS THAT THE FACTOR DOES NOT SCALE: UNDER THEM "
        "ALONE (LOAD FACTOR 0) THE RUN ";
    if (c.factor != 0.0) {
      EXPECT_EQ(th.THACHIEVED, 0.125) << c.name;
      EXPECT_EQ(th.THREACH, 0.5) << c.name;
      EXPECT_EQ(th.THFAILED, 1.0) << c.name;
      EXPECT_NE(text(kRuntime).find("THE RUN STOPPED AT  50.00 % OF ITS LOAD, THE COMPONENTS THAT THE FACTOR DOES NOT "
                                    "SCALE WITH IT: NO RUN OF THE POINT; NO LOAD FACTOR FROM      2.00000 ON IS ASKED"),
                std::string::npos)
          << text(kRuntime);
      EXPECT_EQ(text(kRuntime).find("COMPUTED DEF."), std::string::npos) << text(kRuntime);
      trelk::analysis::record_target_pair(th);
      EXPECT_EQ(th.THCOUNT, 0) << c.name;
      EXPECT_EQ(th.THCARRYHI, 2.0) << c.name;
    } else {
      const std::string end = c.start > 0.0 ? "STOPPED AT  50.00 % OF ITS LOAD; THE POINT HAS NO STIFFNESS\n"
                                            : "CONVERGED ON NO LOAD STEP; THE POINT HAS NO STIFFNESS\n";
      EXPECT_NE(text(kRuntime).find(fixed + end), std::string::npos) << c.name << text(kRuntime);
      EXPECT_NE(text(kResults).find(fixed + end), std::string::npos) << c.name << text(kResults);
    }
  }
}

// The line of a run checked against its target gives the deflection and the target with
// the digits of the warnings: a rotation of a few millionths of a radian shows (it read
// "0.0000" for both).
TEST_F(CapTarget, CheckedRunGivesTheDeflectionWithTheDigitsOfTheWarnings) {
  converged(1.6e-5);
  auto& th = ctx.state.targethist;
  th.THSTATE = 2;
  th.THTARGET = 1.5332e-5;
  th.THTOLPCT = 1.0;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_NE(text(kRuntime).find("\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:  1.60000E-05 TARGET DEF.:  1.53320E-05 "
                                "ERROR(%):      4.3569\n"),
            std::string::npos)
      << text(kRuntime);
}

// The last allowed run, aimed by the interpolation between two runs that hold the target,
// that lands farther from it than an earlier run: the point reports it (it is the last
// run made) and names the earlier run that came nearer, by their numbers on the lines of
// the runs. A run at the same factor with the same deflection, as the lines print them (a
// state that a run stopped short at, made whole), is the same run made again: not named as
// one that came nearer; the point reports its run nearest the target. A run that repeats
// the run nearest the target before the runs allowed are used up is no "MAX. ITER.
// REACHED"; the last allowed run is.
TEST_F(CapTarget, LastAllowedRunNamesTheRunThatCameNearer) {
  struct {
    const char* name;
    double factor, defl;  // the earlier run's
    int made;             // runs made before the one checked, of 3 allowed
    int repeat;           // the run it repeats (its place in the order of the runs), or 0
    const char* words;
  } cases[] = {
      {"nearer", 0.9, 0.48, 2, 0,
       "     ** WARNING **  THE POINT REPORTS ITER 2, ITS LAST ALLOWED RUN, AT LOAD FACTOR     1.20000; ITER 1 AT "
       "LOAD FACTOR     0.90000 CAME NEARER THE TARGET\n"},
      {"the same run", 1.2, 0.599999999, 2, 0,
       "     ** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET, ITER 2 AT LOAD FACTOR     1.20000\n"},
      {"a repeat before the last", 1.2, 0.6, 1, 2,
       "     ** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET: ITER 2 REPEATS ITER 1 AT LOAD FACTOR "
       "    1.20000\n"}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    converged(0.6);
    auto& th = ctx.state.targethist;
    th.THTOLPCT = 1.0;
    // the runs made: at 0 (no settlement) and the earlier run
    th.THLOADF = 0.0;
    th.THACHIEVED = 0.0;
    trelk::analysis::record_target_pair(th);
    th.THLOADF = c.factor;
    th.THACHIEVED = c.defl;
    trelk::analysis::record_target_pair(th);
    th.THRUNMAX = 3;
    th.THMADE = c.made;
    th.THSTATE = 1;
    th.THLOADF = 1.2;
    th.THREPEAT = c.repeat;
    th.THREPEATWHY = c.repeat != 0 ? 3 : 0;
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
    EXPECT_EQ(text(kStatus).substr(0, 27), "    11 TARGET NOT REACHED\n") << c.name;
    EXPECT_NE(text(kRuntime).find(c.words), std::string::npos) << c.name << text(kRuntime);
    EXPECT_EQ(text(kRuntime).find("MAX. ITER. REACHED") != std::string::npos, c.made == 2) << c.name;
  }
}

// Piles beyond the end of their curves in a run that converged: the warnings stay, the
// state of the target check does not change, and an accepted run writes its springs.
TEST_F(CapTarget, PilesBeyondTheirCurvesKeepTheState) {
  converged(0.5);
  ctx.state.pilestatus.failcount(1) = 1;
  trelk::testutil::write_file(dir_ + "/warn.scr", "\n  bearing of pile 2\n  x\n");
  ctx.state.targethist.THSTATE = 2;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 3);
  EXPECT_EQ(ctx.state.targethist.THSTATE, 0);
  const std::string runtime = text(kRuntime);
  EXPECT_NE(runtime.find("SOME PILES MAY FAIL IN BEARING!"), std::string::npos);
  EXPECT_NE(runtime.find("  bearing of pile 2"), std::string::npos);
  EXPECT_NE(runtime.find("ERROR(%):      0.0000"), std::string::npos) << runtime;
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  EXPECT_EQ(eq_lines().size(), 152u);
}

// The ordinary ending keeps the deflection reached in the controlled degree of freedom
// while the target control runs (a finished point, state 0), and only for one of the six
// cap components; an ordinary case leaves the target record alone.
TEST_F(CapTarget, OrdinaryEndingKeepsTheDeflectionReached) {
  struct {
    int active, dof;
    double want;
  } cases[] = {{1, 1, 0.5}, {1, 4, 1e-4}, {1, 6, -3e-4}, {1, 7, 99.0}, {1, 0, 99.0}, {0, 1, 99.0}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    converged(0.5);
    st.u = {0.5, 0.0, 0.0, 1e-4, 0.0, -3e-4};
    auto& th = ctx.state.targethist;
    th.THACTIVE = c.active;
    th.THSTATE = 0;
    th.THDOF = c.dof;
    th.THACHIEVED = 99.0;
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
    EXPECT_EQ(th.THACHIEVED, c.want) << c.active << " " << c.dof;
    EXPECT_EQ(th.THSTATE, 0);
    EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
    EXPECT_EQ(eq_lines().size(), 1u);
  }
}

// The equivalent-stiffness file of a target run is the same on one thread and on several.
TEST_F(CapTarget, FileDoesNotDependOnTheThreadCount) {
  std::string seen[2];
  const int procs[2] = {1, 8};
  for (int r = 0; r < 2; ++r) {
    TearDown();
    SetUp();
    const int n = procs[r];
    ctx.seams.procs = [n] { return n; };
    ctx.run.ompctl.THRLIMIT = n;
    converged(0.5);
    st.u = {0.5, 0.01, -0.02, 1e-4, 2e-4, -3e-4};
    ctx.state.targethist.THSTATE = 3;
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
    ctx.run.units.close(fch::EQSTIFFFILE);
    seen[r] = file("eq.txt");
  }
  EXPECT_EQ(seen[0].size() > 1000, true);
  EXPECT_EQ(seen[0], seen[1]);
}

// The matrix written is the tangent of the piles (and of an embedded cap) without the
// central-difference tangent of the whole group that the iterations with group factors add
// from iteration 11 on. A real load-step loop on the four piles with group factors by the
// direction of movement, its piles' tangent scripted as twice STIFF so that the step runs
// past iteration 10: from there the iteration solves with 2 STIFF + NUMSTIFF, which holds
// the vertical stiffness 3 x 4 x 1e5 lb/in; the file gets 2 x 4 x 1e5 = 8e5 lb/in (by hand:
// four linear curves of slope 1e5 in parallel, times the script's factor 2).
TEST_F(CapTarget, MatrixLeavesOutTheGroupsNumericalTangent) {
  ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {fch::ITERTRACE}, ".out"));
  ctx.run.filenames.records(frec::STOPFILE) = "stop.txt";
  ctx.run.numconst.grpopt = 2;
  for (int p = 1; p <= 4; ++p) {
    auto& A = ctx.run.arrays;
    A.PFACTP0(p) = A.PFACTY0(p) = A.PFACTP2(p) = A.PFACTY2(p) = 1.0;
    A.PFACTP1(p) = A.PFACTY1(p) = 1.0;
  }
  auto& c = ctx.state.capctl;
  c.CAPTOL = 1e-6;
  c.STEPFIRST = 1.0;
  c.STEPMIN = 0.01;
  c.CAPITMAX = 100;
  load = {2e5, 0, 0, 0, 0, 0};
  trelk::analysis::CapGroup g = trelk::analysis::pile_group();
  auto tangent = g.tangent;
  g.tangent = [&](trelk::RunContext& cx, trelk::analysis::CapMat K, trelk::analysis::CapVecIn u,
                  trelk::analysis::CapVecIn dU, int iter, int n, int& s) {
    tangent(cx, K, u, dU, iter, n, s);
    for (double& v : K) v *= 2.0;
  };
  ASSERT_TRUE(trelk::analysis::capsolve_loop(ctx, st, 0, status, load, ptload, ptdisp, pc, flags, g));
  ASSERT_EQ(status, 0) << text(kRuntime);
  ASSERT_EQ(st.SSTOP, 1);
  ASSERT_GT(st.i, 10);  // the group's numerical tangent was added
  EXPECT_NEAR(st.u[0], 0.5, 1e-5);
  // The iteration kept its own tangent; the copy for the file has no group term.
  EXPECT_NEAR(st.K[0], -12e5, 12e5 * 1e-3);
  EXPECT_NEAR(st.K_eq[0], -8e5, 8e5 * 1e-5);  // STIFF differentiates the piles numerically

  ctx.state.targethist.THSTATE = 3;
  capsolve_ending(ctx, st, 0, status, loadout, dispout, load, ptload, ptdisp, pc, flags);
  ASSERT_EQ(status, 0) << text(kRuntime);
  const std::vector<std::string> eq = eq_lines();
  ASSERT_GE(eq.size(), 8u);
  EXPECT_NEAR(std::stod(eq[2].substr(5, 19)), -8e5, 8e5 * 1e-4) << eq[2];
  for (std::size_t r = 0; r < 6; ++r) {
    for (std::size_t col = 0; col < 6; ++col)
      EXPECT_DOUBLE_EQ(std::stod(eq[2 + r].substr(5 + 19 * col, 19)),
                       std::stod(trelk::report::real_field(19, 5, st.K_eq[col * 6 + r], -4)))
          << r << " " << col;
  }
}

// A pass that cannot run (PILESCRATCH cannot be opened) ends the run without the springs
// and without a status line; the matrix rows written before it stay.
TEST_F(CapTarget, PassThatFailsWritesNoSprings) {
  converged(0.5);
  ctx.state.targethist.THSTATE = 3;
  std::filesystem::create_directory(dir_ + "/pile.scr");
  end();
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_EQ(text(kStatus), "");
  EXPECT_EQ(eq_lines().size(), 8u);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// An EQSTIFFFILE that takes nothing (a full device) ends the run with the file error
// instead of reporting the run as completed.
TEST_F(CapTarget, FileThatCannotBeWrittenEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(ctx.run.units.open(fch::EQSTIFFFILE, "/dev/full", trelk::io::Access::Write), 0);
  converged(0.5);
  ctx.state.targethist.THSTATE = 3;
  end();
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_NE(text(kRuntime).find("THE EQUIVALENT STIFFNESS FILE CANNOT BE WRITTEN"), std::string::npos);
  EXPECT_EQ(text(kStatus), "");
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// ---- The ending of a flexibility run (ESTMODE 2) ------------------------------------------

// One run of degree of freedom 1 at level index 2: the cap settled 0.5 in under 2e5 lb. The
// point records (written out by hand: 2e5 and 0.5 in G18.8 fixed form, the flexibility
// 0.5 / 2e5 = 2.5e-6 in its exponent form), status line 1, no TABLE L and no result pass.
// Without a converged step (either end of the loop): the failure records and status line 3.
TEST_F(CapEnding, FlexibilityRunWritesThePointRecords) {
  // A record: 5 blanks, the index in 5 columns, 2 blanks, G18.8 fields 3 blanks apart.
  auto rec = [](const std::string& index5, const std::vector<std::string>& fields) {
    std::string r = "     " + index5 + "  ";
    for (std::size_t i = 0; i < fields.size(); ++i) r += (i ? "   " : "") + fields[i];
    return r + "\n";
  };
  const std::string zero = "     0.0000000    ", one = "     1.0000000    ";
  const std::string load = "     200000.00    ", half = "    0.50000000    ", flex = "    2.50000000E-06";
  const std::string fail_push = rec("   -2", {zero, zero, zero, zero, zero, zero, zero}) +
                                rec("   -2", {zero, zero, zero, zero, zero, zero});
  const std::string unit = rec("    2", {one, zero, zero, zero, zero, zero});
  struct {
    const char* name;
    int sstop, s;
    std::string push, stiff;
    const char* status_line;
  } cases[] = {
      {"converged", 1, 1,
       rec("    2", {load, half, zero, zero, zero, zero, zero}) + rec("    2", {flex, zero, zero, zero, zero, zero}),
       rec("    2", {flex, zero, zero, zero, zero, zero}), "    1 ANALYSIS COMPLETED\n"},
      {"smallest step in the first step", -1, 1, fail_push, unit, "    3 NO CONVERGENCE ON PILE CAP\n"},
      {"first step above the load", 0, 0, fail_push, unit, "    3 NO CONVERGENCE ON PILE CAP\n"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    ctx.run.filenames.records(frec::STIFFPOINTS) = "case.kpt";
    ctx.run.filenames.records(frec::PUSHPOINTS) = "case.ppt";
    ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
    ASSERT_EQ(trelk::capstiff::open_pushpoints(ctx), 0);
    converged(0.5);
    st.SSTOP = c.sstop;
    st.step = c.s;
    if (c.sstop != 1) st.START = 0.0;
    ctx.state.stepctl.ESTMODE = 2;
    ctx.state.stepctl.PTCOUNT = 7;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.state.stepctl.LOOPINDEX = 2;
    ctx.state.pilecase.anlkind = 1;
    end();
    EXPECT_EQ(status, 0) << c.name;
    ctx.run.units.close(fch::STIFFPOINTS);
    ctx.run.units.close(fch::PUSHPOINTS);
    EXPECT_EQ(file("case.ppt"), c.push) << c.name;
    EXPECT_EQ(file("case.kpt"), c.stiff) << c.name;
    EXPECT_EQ(text(kStatus), c.status_line) << c.name;
    EXPECT_EQ(text(kResults).find("TABLE L"), std::string::npos) << c.name;
    EXPECT_EQ(ctx.run.arrays.PHEADVAL2(1, 1), 0.0) << c.name;
    EXPECT_EQ(ctx.state.pilecall.storemode, 0) << c.name;
  }
}

// ---- Pushover point ---------------------------------------------------------------------------

// Point 2 of three at the factor 0.5 (load 2e5 lb): the piles share it as in the ordinary
// run, 0.5 in each. The pushover report replaces TABLE L; the result pass stores the piles.
TEST_F(CapEnding, PushoverPointReportsTheStepAndRunsTheResultPass) {
  converged(0.5);
  ctx.state.pilecase.levelpts = 1;
  ctx.state.stepctl.PTCOUNT = 4;
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.NPUSH = 3;
  ctx.state.stepctl.PTFACTOR(2) = 0.5;
  ctx.state.casecount.envcount = 1;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  EXPECT_EQ(loadout, st.L0);
  EXPECT_EQ(dispout, st.u);
  double sum = 0.0;
  for (int p = 1; p <= 4; ++p) sum += ctx.run.arrays.PHEADVAL2(p, 7);
  EXPECT_NEAR(sum, 2e5, ctx.state.capctl.CAPTOL * 2e5);
  const std::string results = text(kResults), tables = text(kTables);
  EXPECT_NE(results.find("\n       N:    2  FACTOR :    0.5000\n"), std::string::npos) << results;
  EXPECT_EQ(results.find("* TABLE L *"), std::string::npos);
  EXPECT_NE(tables.find("        1   N:    2  FACTOR :    0.5000\n"), std::string::npos) << tables;
  EXPECT_EQ(ctx.state.casecount.envcount, 1);  // a pushover step is not an envelope run
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// A pushover point that converged at half its load (the last attempt was at 75 %): load,
// displacement and pile results of the 50 % level, 0.25 in per pile, and status line 2.
TEST_F(CapEnding, PushoverPointAtPartOfTheLoadReportsTheLevelReached) {
  converged(0.25);
  st.SSTOP = -1;
  st.step = 3;
  st.START = 0.5;
  for (std::size_t k = 0; k < 6; ++k) load[k] = 0.75 * st.L0[k];
  ctx.state.pilecase.levelpts = 1;
  ctx.state.stepctl.PTCOUNT = 4;
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.PTFACTOR(2) = 0.5;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(text(kStatus), "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n");
  EXPECT_EQ(loadout[0], 1e5);
  double sum = 0.0;
  for (int p = 1; p <= 4; ++p) sum += ctx.run.arrays.PHEADVAL2(p, 7);
  EXPECT_NEAR(sum, 1e5, ctx.state.capctl.CAPTOL * 1e5);
}

// The files of a pushover point are the same on one thread and on several.
TEST_F(CapEnding, PushoverPointFilesDoNotDependOnTheThreadCount) {
  std::vector<std::string> seen[2];
  const int procs[2] = {1, 8};
  for (int r = 0; r < 2; ++r) {
    TearDown();
    SetUp();
    const int n = procs[r];
    ctx.seams.procs = [n] { return n; };
    converged(0.5);
    st.u = {0.5, 0.01, -0.02, 1e-4, 2e-4, -3e-4};
    ctx.state.pilecase.levelpts = 1;
    ctx.state.stepctl.PTCOUNT = 3;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.state.stepctl.PTFACTOR(1) = 0.5;
    ctx.state.capctl.PRINTOPT = 2;
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
    seen[r] = {text(kResults), text(kSummary), text(kTables), text(kStatus), file("pile.scr")};
  }
  for (std::size_t f = 0; f < seen[0].size(); ++f) {
    EXPECT_FALSE(seen[0][f].empty()) << f;
    EXPECT_EQ(seen[0][f], seen[1][f]) << "file " << f;
  }
}

// A pushover point whose first step exceeded the whole load made no step: the failure
// ending with its pushover lines, no result pass.
TEST_F(CapEnding, PushoverPointWithoutAStepTakesTheFailureEnding) {
  converged(0.5);
  st.SSTOP = 0;
  st.step = 0;
  st.START = 0.0;
  st.u = {};
  ctx.state.pilecase.levelpts = 1;
  ctx.state.stepctl.PTINDEX = 1;
  ctx.state.stepctl.PTFACTOR(1) = 0.1;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), "    3 NO CONVERGENCE ON PILE CAP\n");
  EXPECT_NE(text(kSummary).find("\n       N:    1  FACTOR :    0.1000\n    ** SOLUTION NOT ACHIEVED \n"),
            std::string::npos);
  EXPECT_EQ(ctx.run.arrays.PHEADVAL2(1, 1), 0.0);
}

// ---- The last progress record ---------------------------------------------------------------

TEST_F(CapEnding, LastProgressRecordInItsThreeForms) {
  struct {
    const char* name;
    int kind, ptcount, ptindex, loopindex, levelpts, targeton;
    const char* want;
  } cases[] = {
      {"plain case", 0, 1, 1, 1, 0, 0, "- ANALYSIS FOR LOAD CASE   1/  2 ( 3/ 8 proc.)\n STEP:    1 COMPLETED\n\n"},
      {"plain comb", 1, 3, 3, 1, 0, 0, "- ANALYSIS FOR LOAD COMB   1/  5 ( 3/ 8 proc.)\n STEP:    1 COMPLETED\n\n"},
      // A combination never writes the POINT or DOF forms, whatever the point words hold.
      {"comb between points", 1, 3, 2, 1, 0, 0, "- ANALYSIS FOR LOAD COMB   1/  5 ( 3/ 8 proc.)\n STEP:    1 COMPLETED\n\n"},
      {"dof", 0, 7, 2, 3, 0, 0,
       "- ANALYSIS FOR LOAD CASE   1/  2 ( 3/ 8 proc.)\n DOF:  2/  3 STEP:    1 COMPLETED\n\n"},
      {"target point", 0, 5, 2, 4, 0, 1,
       "- ANALYSIS FOR LOAD CASE   1/  2 ( 3/ 8 proc.)\n POINT:  2/  4 STEP:    1 COMPLETED\n\n"},
      {"pushover point", 0, 5, 3, 1, 1, 0,
       "- ANALYSIS FOR LOAD CASE   1/  2 ( 3/ 8 proc.)\n POINT:  3/  4 STEP:    1 COMPLETED\n\n"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    converged(0.5);
    st.SSTOP = -1;  // no step converged: the shortest ending
    edit_input(ctx).runcount.ncombs = 5;
    ctx.run.ompctl.NTHREADS = 3;
    ctx.run.ompctl.NPROCS = 8;
    ctx.state.stepctl.PTCOUNT = c.ptcount;
    ctx.state.stepctl.PTINDEX = c.ptindex;
    ctx.state.stepctl.LOOPINDEX = c.loopindex;
    ctx.state.pilecase.levelpts = c.levelpts;
    ctx.state.targethist.THACTIVE = c.targeton;
    end(c.kind);
    EXPECT_EQ(file("progress.txt"), c.want) << c.name;
  }
}

// ---- Point of definition at the origin ------------------------------------------------------

TEST_F(CapEnding, PointAtTheOriginShowsTheNegatedGroupForce) {
  converged(0.5);
  st.ptmode = 1;
  st.F = {-2.5e5, 1000.0, -2000.0, 300.0, -400.0, 500.0};
  for (std::size_t k = 0; k < 6; ++k) st.rep.last.f12[k] = st.F[k];
  flags = {0, 1, 1, 1, 1, 1};
  end();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(load, (std::array<double, 6>{2.5e5, -1000.0, 2000.0, -300.0, 400.0, -500.0}));
  const std::string results = text(kResults), summary = text(kSummary);
  EXPECT_EQ(results.find("POINT OF DEFINITION"), std::string::npos);
  EXPECT_EQ(summary.find("POINT OF DEFINITION"), std::string::npos);
  EXPECT_NE(results.find("             2.50000E+05           -1000.00            2000.00 \n"), std::string::npos) << results;
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 2.5e5);
}

// A point run that ended on the smallest step (half the load reached, the last solve at a
// level that failed): the equivalent load at the origin is the negated group force of the
// level reached, to which the printed displacement belongs, not that of the failed solve.
TEST_F(CapEnding, PartialPointRunShowsTheForceOfTheLevelReached) {
  converged(0.25);
  st.ptmode = 1;
  st.SSTOP = -1;
  st.step = 2;
  st.START = 0.5;
  st.TCUR = 1.100000023841858;
  st.rep.reached.f12 = {-1e5, 1000.0, -2000.0, 300.0, -400.0, 500.0, 0, 0, 0, 0, 0, 0};
  st.rep.last.f12 = {-1.7e5, 9000.0, -8000.0, 700.0, -600.0, 900.0, 0, 0, 0, 0, 0, 0};
  end();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(load, (std::array<double, 6>{1e5, -1000.0, 2000.0, -300.0, 400.0, -500.0}));
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 1e5);
  EXPECT_NE(text(kStatus).find("    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD"), std::string::npos);
}

// The passive block of a run that ended on the smallest step shows the passive force of the
// level reached: its lines equal those of a run whose last iteration had that force.
TEST_F(CapEnding, PartialRunShowsThePassiveForceOfTheLevelReached) {
  const std::array<double, 6> reached{0.0, -1234.5, 678.25, 0.0, 0.0, 0.0}, failed{0.0, -9000.0, 50.0, 0, 0, 0};
  auto passive_lines = [&](bool partial) {
    TearDown();
    SetUp();
    converged(0.25);
    ctx.run.anlctl.ctl(3) = 1;
    edit_input(ctx).cappassin.springs = 0;
    if (partial) {
      st.SSTOP = -1;
      st.step = 2;
      st.rep.last.Fc = failed;
      st.rep.last.passive_pos = 99.0;
      st.rep.reached.Fc = reached;
      st.rep.reached.passive_pos = -7.5;
    } else {
      st.rep.last.Fc = reached;
      st.rep.last.passive_pos = -7.5;
    }
    st.START = 0.5;
    end();
    EXPECT_EQ(status, 0);
    const std::string tables = text(kTables), results = text(kResults);
    const std::size_t t = tables.find("* PASSIVE RESISTANCE IN PILE CAP *\n");
    const std::size_t r = results.find("* PASSIVE RESISTANCE IN PILE CAP *\n");
    EXPECT_NE(t, std::string::npos);
    EXPECT_NE(r, std::string::npos);
    // n lines from `at` on.
    auto lines_from = [](const std::string& text, std::size_t at, int n) {
      std::size_t end = at;
      for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
      return text.substr(at, end - at);
    };
    return lines_from(tables, t, 2) + lines_from(results, r, 4);
  };
  const std::string whole = passive_lines(false), partial = passive_lines(true);
  EXPECT_EQ(partial, whole);
  EXPECT_NE(whole.find("1234.5"), std::string::npos) << whole;
}

// ---- The print option: TABLE M headings and the passive resistance ------------------------

TEST_F(CapEnding, PrintOptionDecidesTheHeadingsAndThePassiveBlock) {
  struct {
    int printopt;
    bool heading, passive;
  } cases[] = {{-1, false, false}, {0, false, true}, {2, true, true}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    converged(0.5);
    ctx.state.capctl.PRINTOPT = c.printopt;
    ctx.run.anlctl.ctl(3) = 1;
    edit_input(ctx).cappassin.springs = 1;
    st.rep.last.Fc = {0.0, -1200.0, 300.0, 0.0, 0.0, 0.0};
    st.rep.last.passive_pos = -24.0;
    end();
    ASSERT_EQ(status, 0) << c.printopt;
    const std::string results = text(kResults), summary = text(kSummary), scr = text(kScr), tables = text(kTables);
    const std::string tablem = "\n\n\n     * TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n";
    EXPECT_EQ(results.find(tablem) != std::string::npos, c.heading) << c.printopt;
    EXPECT_EQ(summary.find(tablem) != std::string::npos, c.heading) << c.printopt;
    EXPECT_EQ(scr.find("\n     * TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n") != std::string::npos, c.heading);
    EXPECT_EQ(results.find("PASSIVE RESISTANCE") != std::string::npos, c.passive) << c.printopt;
    EXPECT_EQ(summary.find("PASSIVE RESISTANCE") != std::string::npos, c.passive) << c.printopt;
    // The compact tables always get it, unconverted.
    EXPECT_NE(tables.find("* PASSIVE RESISTANCE IN PILE CAP *\n"
                          "        1200.00000             300.000000            -24.0000000 \n"),
              std::string::npos)
        << tables;
    // The result pass runs whatever the print option.
    EXPECT_EQ(ctx.run.arrays.PHEADVAL2(4, 1), 0.5) << c.printopt;
  }
  // Another passive mode: no block.
  TearDown();
  SetUp();
  converged(0.5);
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 2;
  end();
  EXPECT_EQ(text(kTables).find("PASSIVE"), std::string::npos);
}

// The predefined-movement heading of the reduction factors (options 3 and 4). The factors
// printed are those in force at the displacement reported: option 4 mixes the pairs of the
// rows, here 1.0 in both directions.
TEST_F(CapEnding, ReductionFactorHeadingOfAPredefinedMovement) {
  converged(0.5);
  ctx.run.numconst.grpopt = 4;
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= 4; ++p) A.PFACTP0(p) = A.PFACTY0(p) = A.PFACTP2(p) = A.PFACTY2(p) = 1.0;
  end();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(upto(text(kSummary), "* TABLE L *", -1),
            "\n"
            "       REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS, COMBINED Y AND Z DIRECTIONS\n"
            "       USING A PREDEFINED MOVEMENT                                        \n"
            "            GROUP NO     P-FACTOR     Y-FACTOR        \n"
            "\n"
            "                1           1.0000       1.0000 \n"
            "                2           1.0000       1.0000 \n"
            "                3           1.0000       1.0000 \n"
            "                4           1.0000       1.0000 \n"
            "\n\n\n");
}

// ---- TABLE L byte for byte, checked by hand against the templates ---------------------------

// US customary units with forces in kips; group factors by the movement of the cap (option
// 2, each pile's pair the same in both directions, so that the mix in force at the
// displacement reported is that pair whatever the weights); a solution for half of the load
// after three steps and seven iterations; print option 1.
TEST_F(CapEnding, TableLUsKipsPartialWithReductionFactors) {
  ctx.run.anlctl.ctl(20) = 1;
  trelk::report::UNITLABELS(ctx, 1, 1);
  trelk::report::COLLABELS(ctx, 3);
  converged(0.25);
  st.SSTOP = -1;
  st.step = 3;
  st.i = 7;
  st.START = 0.5;
  st.L0 = {2e5, 1.5e4, -8000.0, 2.5e5, -1.2e6, 3e5};
  st.u = {0.25, 0.012, -0.0065, 1.2e-4, -3.4e-5, 2e-6};
  ctx.run.numconst.grpopt = 2;
  const double pf[4][2] = {{0.8123, 1.0}, {1.0, 0.95}, {0.6541, 0.8}, {0.7, 0.75}};
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= 4; ++p) {
    A.PFACTP0(p) = A.PFACTP2(p) = pf[p - 1][0];
    A.PFACTY0(p) = A.PFACTY2(p) = pf[p - 1][1];
  }
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  const std::string mark = "* TABLE M *";
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capend_us_kips_results.txt", upto(text(kResults), mark)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capend_us_kips_summary.txt", upto(text(kSummary), mark)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capend_us_kips_summaryscr.txt", upto(text(kScr), mark)));
  EXPECT_TRUE(
      trelk::golden::matches("drivers/fixtures/capend_us_kips_tables.txt", upto(text(kTables), mark, -1)));
  EXPECT_EQ(text(kStatus), "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n");
}

// SI units; a load case given at a point of definition off the origin with mixed flags;
// no group factors; the full load; print option 0; an embedded cap with its passive load.
TEST_F(CapEnding, TableLSiPointOfDefinitionWithPassiveResistance) {
  ctx.run.numconst.unitsys = 2;
  trelk::report::UNITLABELS(ctx, -1, 0);
  trelk::report::COLLABELS(ctx, 3);
  converged(0.0123);
  st.step = 4;
  st.i = 12;
  st.ptmode = 1;
  st.u = {0.0123, 0.0045, -0.0021, 0.0004, -0.0003, 0.0002};
  st.L0 = {150.0, -20.0, 10.0, -5.0, 30.0, -12.0};
  st.D0 = {0.0, 0.006, 0.0, 0.0, -0.0003, 0.0};
  st.F = {-140.0, 22.5, -8.0, 4.0, -31.25, 10.0};
  for (std::size_t k = 0; k < 6; ++k) st.rep.last.f12[k] = st.F[k];
  pc = {0.5, 1.2, -0.8};
  flags = {1, 0, 1, 1, 0, 1};
  ptload = {140.0, 0.0, 8.0, -4.0, 0.0, -10.0};
  ctx.state.capctl.PRINTOPT = 0;
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 0;
  edit_input(ctx).caprec.capeqdiam = 2.5;
  st.rep.last.Fc = {0.0, -35.5, 12.25, 0.0, 0.0, 0.0};
  st.rep.last.passive_pos = -0.45;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  // The point values at the level reached.
  EXPECT_EQ(ptdisp, (std::array<double, 6>{0.0, 0.006, 0.0, 0.0, -0.0003, 0.0}));
  EXPECT_EQ(st.PT, ptload);
  // The results report has no TABLE M heading of its own with print option 0, and the
  // report writer writes nothing to it: the whole file is the ending's.
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capend_si_point_results.txt", text(kResults)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capend_si_point_summary.txt",
                                     upto(text(kSummary), "POSITION,", 1)));
  EXPECT_TRUE(
      trelk::golden::matches("drivers/fixtures/capend_si_point_summaryscr.txt", upto(text(kScr), " ROT Z,", 1)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capend_si_point_tables.txt",
                                     upto(text(kTables), "* TABLE M *", -1)));
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
}

// ---- The whole analysis with an embedded cap ------------------------------------------------

// The load-step loop and the ending in turn, as CAPSOLVE runs them, on the four piles
// under a vertical and a lateral load, with an embedded cap: its term joins the group
// force in the balance of TABLE L, and the passive-resistance block reports the term of
// the last iteration.
class CapEmbedded : public CapEnding {
 protected:
  void SetUp() override {
    CapEnding::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {fch::ITERTRACE}, ".out"));
    ctx.run.filenames.records(frec::STOPFILE) = "stop.txt";
    ctx.run.anlctl.model = 3;
    ctx.state.capctl.CAPTOL = 1e-7;
    ctx.state.capctl.STEPFIRST = 1.0;
    ctx.state.capctl.STEPMIN = 0.01;
    ctx.state.capctl.CAPITMAX = 50;
    ctx.state.capctl.PRINTOPT = 0;
    ctx.tables.unitnames.UFORCEK3 = "LBS";
    ctx.tables.unitnames.ULARGE3 = " FT";
  }

  // The embedded-cap member: slot 5, pile type 2, 20 in deep from 10 in below the ground.
  void member() {
    constexpr int m = 5, type = 2, n = 4;
    constexpr double x0 = 10.0, L = 20.0;
    auto& A = ctx.run.arrays;
    ctx.run.anlctl.ctl(3) = 2;
    edit_input(ctx).cappassin.springs = 1;
    edit_input(ctx).arrangeinput.ntypes = 1;
    edit_input(ctx).cappassin.nincr = n;
    ctx.tables.capanl.capwid = 48.0;
    A.PILEX(m) = A.PILEHEADX(m) = x0;
    A.PILEBETA(m) = std::acos(-1.0) / 2;
    A.PILENROW(m) = 1.0;
    A.PFACTP1(m) = A.PFACTY1(m) = 1.0;
    A.PILEGROUND(m) = ctx.tables.soillayers.XTOP(1) - x0;
    ctx.tables.capmemgeom.headx = x0;
    ctx.tables.capmemgeom.thick = L;
    ctx.tables.piletypes.PTLENGTH(type) = L;
    ctx.tables.piletypes.PTNINC(type) = n;
    ctx.tables.piletypes.PTINCLEN(type) = L / n;
  }

  void solve() {
    load = load0;
    ASSERT_TRUE(trelk::analysis::capsolve_loop(ctx, st, 0, status, load, ptload, ptdisp, pc, flags,
                                               trelk::analysis::pile_group()));
    ASSERT_EQ(status, 0) << text(kRuntime);
    ASSERT_EQ(st.SSTOP, 1);
    // TABLE L balances the load with the group force plus the cap term: the group force at
    // the converged displacement, evaluated afresh, and the cap term of the last iteration.
    std::array<double, 6> G{};
    int s = 0;
    trelk::analysis::FVEC(ctx, G, st.u, s);
    ASSERT_EQ(s, 0);
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_NEAR(G[k] + st.rep.last.Fc[k] + load0[k], 0.0, 1e-3 * (1.0 + std::fabs(load0[k]))) << k + 1;
    }
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
  }

  // The passive-resistance lines: the value line of RESULTSFILE / SUMMARYFILE and that of
  // RESULTTABLES, from the term of the last iteration (US units, forces in pounds).
  std::string report_line() const {
    using trelk::report::real_field;
    const auto& r = st.rep.last;
    return "     " + real_field(19, 5, std::fabs(r.Fc[1]), -4) + real_field(19, 5, std::fabs(r.Fc[2]), -4) +
           real_field(19, 5, r.passive_pos / 12.0, -4) + real_field(19, 5, ctx.input.caprec.capeqdiam / 12.0, -4) + " ";
  }
  std::string table_line() const {
    using trelk::report::real_field;
    const auto& r = st.rep.last;
    return real_field(18, 8, std::fabs(r.Fc[1]), -7) + "     " + real_field(18, 8, std::fabs(r.Fc[2]), -7) + "     " +
           real_field(18, 8, r.passive_pos, -7) + " ";
  }

  std::array<double, 6> load0{2e5, 2e4, 0.0, 0.0, 0.0, 0.0};
};

TEST_F(CapEmbedded, MemberTermBalancesTableLAndIsReported) {
  member();
  edit_input(ctx).caprec.capeqdiam = 48.0;
  solve();
  ASSERT_LT(st.rep.last.Fc[1], -1.0);  // the member resists the movement along +Y
  EXPECT_DOUBLE_EQ(st.rep.last.passive_pos, st.rep.last.Fc[5] / st.rep.last.Fc[1]);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  for (int ch : {kResults, kSummary}) {
    const std::string t = text(ch);
    const std::string block = "\n\n\n     * PASSIVE RESISTANCE IN PILE CAP *\n\n"
                              "             HOR. LOAD Y,LBS    HOR. LOAD Z,LBS      POSITION, FT      EQ. DIAM, FT\n" +
                              report_line() + "\n";
    EXPECT_NE(t.find(block), std::string::npos) << ch << "\n" << t;
  }
  const std::string tables = text(kTables);
  EXPECT_NE(tables.find("* PASSIVE RESISTANCE IN PILE CAP *\n" + table_line() + "\n"), std::string::npos) << tables;
  // TABLE L's load line in RESULTTABLES is the applied load.
  EXPECT_NE(tables.find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *\n"), std::string::npos);
}

// With a negative print option only RESULTTABLES gets the block, and the result pass
// still stores every pile's head values.
TEST_F(CapEmbedded, NegativePrintOptionKeepsTheTableBlockAndTheResultPass) {
  member();
  ctx.state.capctl.PRINTOPT = -1;
  for (int p = 1; p <= 4; ++p) ctx.run.arrays.PHEADVAL1(p, 1) = 0.0;
  solve();
  EXPECT_EQ(text(kResults).find("PASSIVE"), std::string::npos);
  EXPECT_EQ(text(kSummary).find("PASSIVE"), std::string::npos);
  EXPECT_NE(text(kTables).find("* PASSIVE RESISTANCE IN PILE CAP *\n" + table_line() + "\n"), std::string::npos);
  double stored = 0.0;
  for (int p = 1; p <= 4; ++p) stored += std::fabs(ctx.run.arrays.PHEADVAL1(p, 1));
  EXPECT_GT(stored, 0.0);
}

// Passive mode 0: the ground line 24 in above the pile heads embeds a cap 36 in thick by
// 24 in; the piles' curves give the resistance at cap level, and the passive load joins the
// balance and is reported.
TEST_F(CapEmbedded, PassiveLoadBalancesTableLAndIsReported) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 0;
  edit_input(ctx).caprec.capthkx = 36.0;
  edit_input(ctx).caprec.capeqdiam = 60.0;
  ctx.tables.capanl.capwid = 60.0;
  for (int p = 1; p <= 4; ++p) ctx.run.arrays.PILEGROUND(p) = -24.0;
  solve();
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(ctx.run.arrays.PILEGRDX(p), -24.0) << p;
  ASSERT_LT(st.rep.last.Fc[1], 0.0);  // against the movement along +Y
  EXPECT_EQ(st.rep.last.Fc[2], 0.0);
  EXPECT_GT(st.rep.last.Fc[5], 0.0);
  EXPECT_DOUBLE_EQ(st.rep.last.passive_pos, st.rep.last.Fc[5] / st.rep.last.Fc[1]);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  const std::string block = "\n\n\n     * PASSIVE RESISTANCE IN PILE CAP *\n\n"
                            "             HOR. LOAD Y,LBS    HOR. LOAD Z,LBS      POSITION, FT      EQ. DIAM, FT\n" +
                            report_line() + "\n";
  EXPECT_NE(text(kResults).find(block), std::string::npos) << text(kResults);
  EXPECT_NE(text(kTables).find("* PASSIVE RESISTANCE IN PILE CAP *\n" + table_line() + "\n"), std::string::npos);
}

}  // namespace
}  // namespace llptest
