// The endings of the planar cap analysis after its load-step loop, called directly with
// the state the loop hands over: the warnings on piles that may fail and the copy of
// their pile warnings, the status lines, the cap tables with the point of definition, the
// passive resistance of an embedded cap, the result pass with the planar report, and the
// failures of the ending's own files.
//
// The model: two vertical pile rows of two piles each at H = -48 and +48 in, pinned heads,
// one linear load-settlement curve of 1e5 lb per inch; a cap displacement of 0.5 in
// straight down loads every pile with 5e4 lb, the four piles carry 2e5 lb.
#include "drivers/capsolve2d_end.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/capstate2d.hpp"
#include "capstiff/eqstiff.hpp"
#include "capstiff/pointfiles.hpp"
#include "common/golden.hpp"
#include "model/channels.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "report/common/labels.hpp"
#include "report/common/print.hpp"
#include "pile/pilesoil.hpp"
#include "core/status.hpp"
#include "run/inputedit.hpp"
#include "soil/grpfactors.hpp"

namespace capend2dtest {
namespace {

using trelk::RunContext;
using trelk::analysis::CapLoopState2D;
using trelk::analysis::capsolve2d_ending;
namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;
namespace tu = trelk::testutil;

using V3 = std::array<double, 3>;

constexpr int kRuntime = fch::RUNTIMEFILE;
constexpr int kResults = fch::RESULTSFILE;
constexpr int kSummary = fch::SUMMARYFILE;
constexpr int kScr = fch::SUMMARYSCR;
constexpr int kTables = fch::RESULTTABLES;
constexpr int kStatus = fch::STATUSFILE;

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The text up to and including the first line that holds `marker` and the `extra` lines
// after it (all of the text when no line holds the marker).
std::string through(const std::string& text, const std::string& marker, int extra = 0) {
  const std::size_t p = text.find(marker);
  if (p == std::string::npos) return text;
  std::size_t e = text.find('\n', p);
  for (int k = 0; k < extra && e != std::string::npos; ++k) e = text.find('\n', e + 1);
  return e == std::string::npos ? text : text.substr(0, e + 1);
}

// The text before the first line that holds `marker`.
std::string before(const std::string& text, const std::string& marker) {
  const std::size_t p = text.find(marker);
  if (p == std::string::npos) return text;
  const std::size_t b = text.rfind('\n', p);
  return b == std::string::npos ? std::string() : text.substr(0, b + 1);
}

class CapEnd2D : public llptest::LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ctx.run.anlctl.model = 2;
    ctx.seams.procs = [] { return 4; };
    ASSERT_TRUE(tu::open_channels(ctx, dir_, {kTables, kSummary, kStatus, kScr}, ".out"));
    ctx.run.filenames.records(frec::WARNSCRATCH) = dir_ + "/warn.txt";
    ctx.run.filenames.records(frec::PILESCRATCH) = dir_ + "/piles.txt";
    units(1, 1);
    piletest::add_user_ls_curve(ctx, {{-1.0, -1e5}, {0.0, 0.0}, {1.0, 1e5}});
    ctx.run.numconst.npiles = 2;
    for (int p = 1; p <= 2; ++p) {
      make_pile(p, 1200.0, 10, 1e10, 10.0, -0.5, 1);
      ctx.run.arrays.PILELSUSER(p) = 1;
      ctx.run.arrays.PILENROW(p) = 2.0;
    }
    ctx.run.arrays.PILEHORZ(1) = -48.0;
    ctx.run.arrays.PILEHORZ(2) = 48.0;
    soil({subgrade(-0.5, 2000.0, 1000.0)});
    ctx.run.anlctl.axvarflag = 1;
    ctx.state.casecount.caseno = 1;
    edit_input(ctx).runcount.ncases = 1;
    ctx.state.casecount.combno = 0;
    ctx.state.casecount.envcount = 1;
    for (int q = 1; q <= 25; ++q) edit_input(ctx).caseset.lcase(1).resultsel(q) = 1;
    ctx.state.capctl.PRINTOPT = 1;
    ctx.state.capctl.PRINTSTEP = 1;
    ctx.run.ompctl.THRLIMIT = 1;
    // the state of a run that converged at the full load in 4 iterations
    st.SSTOP = trelk::analysis::kStepsConverged;
    st.step = 1;
    st.ITER = 4;
    st.START = 1.0;
    st.TCUR = 2.0;
    st.DT = 1.0;
    st.U = {0.5, 0.0, 0.0};
    st.FA = load;
  }

  // unitsys 1 US customary, 2 SI; kips: the force-unit switch.
  void units(int unitsys, int kips) {
    ctx.run.numconst.unitsys = unitsys;
    ctx.run.anlctl.ctl(20) = kips;
    trelk::report::UNITLABELS(ctx, unitsys == 1 ? 1 : -1, kips);
    trelk::report::COLLABELS(ctx, 2);
  }

  void end() {
    status = 0;
    capsolve2d_ending(ctx, st, 0, status, loadout, dispout, load, ptload, ptdisp, ptcoord, flags);
  }

  std::string file(const std::string& name) { return tu::read_file(dir_ + "/" + name); }

  // The warning scratch file of the last main evaluation: one bearing and one pull-out
  // warning of three lines each, as the axial response writes them.
  void warnings_on_scratch() {
    ctx.state.pilestatus.failcount(1) = 1;
    ctx.state.pilestatus.failcount(2) = 1;
    tu::write_file(dir_ + "/warn.txt",
                   "\n"
                   "     ** WARNING **  APPARENT FAILURE IN BEARING   PILE GROUP    1\n"
                   "                    DISPLACEMENT = 0.1100E+01 > 0.1000E+01\n"
                   "\n"
                   "     ** WARNING **  APPARENT FAILURE IN PULL OUT  PILE GROUP    2\n"
                   "                    DISPLACEMENT =-0.1100E+01 <-0.1000E+01\n");
  }

  // The lines of the cap analysis's own part of every report file, one section per file:
  // the runtime and status files whole, the results and summary files through the TABLE M
  // heading, the first `scr` lines of the summary scratch (its two cap tables), the result
  // tables before the planar report's TABLE M record.
  std::string own_lines(int scr, const std::string& last = "* TABLE M *   COMPUTATION ON INDIVIDUAL PILE",
                        int extra = 0) {
    std::string scrtext;
    const auto lines = tu::ended_lines(text(kScr));
    for (int k = 0; k < scr && k < static_cast<int>(lines.size()); ++k) scrtext += lines[static_cast<std::size_t>(k)] + "\n";
    const std::string marker = "* TABLE M *   COMPUTATION ON INDIVIDUAL PILE";
    return "==== RUNTIMEFILE\n" + text(kRuntime) + "==== RESULTSFILE\n" + through(text(kResults), last, extra) +
           "==== SUMMARYFILE\n" + through(text(kSummary), last, extra) + "==== SUMMARYSCR\n" + scrtext +
           "==== RESULTTABLES\n" + before(text(kTables), marker) + "==== STATUSFILE\n" + text(kStatus);
  }

  CapLoopState2D st;
  int status = 0;
  V3 loadout{}, dispout{};
  V3 load{2e5, 0.0, 0.0};
  V3 ptload{}, ptdisp{};
  std::array<double, 2> ptcoord{};
  std::array<int, 3> flags{1, 1, 1};
};

// ---- Golden files --------------------------------------------------------------------

// US customary with kips: a constrained case (vertical load and moment given at the point
// (24, -36) in, its horizontal displacement prescribed) that converged at the full load,
// with piles that may fail in bearing and in pull-out, predefined group factors and the
// passive resistance of an embedded cap.
TEST_F(CapEnd2D, GoldenUsCustomaryKips) {
  ctx.run.numconst.grpopt = 3;
  ctx.run.arrays.PFACTP1(1) = 0.85;
  ctx.run.arrays.PFACTP1(2) = 0.7;
  ctx.run.arrays.PFACTY1(1) = ctx.run.arrays.PFACTY1(2) = 1.0;
  warnings_on_scratch();
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 0;
  ctx.tables.capanl.capwid = 96.0;
  st.rep.last.HP = 1.5e4;
  st.rep.last.HPPOS = -6.0;
  st.CONSTR = 1;
  st.rep.last.W6SET = 1;
  st.rep.last.W6 = {199000.0, 12000.0, -300000.0, 0.0, 0.25, 0.0};
  st.D0 = {0.0, 0.25, 0.0};
  st.U = {0.5, 0.25, 0.001};
  ptcoord = {24.0, -36.0};
  flags = {1, 0, 1};
  ptload = {2e5, 0.0, 6e5};
  ptdisp = st.D0;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_end_us_kips.txt", own_lines(8)));
  // the load at the origin: the given vertical load, the resisting horizontal force and
  // moment of the last solved iteration
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 2e5);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(2), 12000.0);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(3), -300000.0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 3);
}

// SI: a run that converged at half of the load, its point of definition at the origin
// (no point tables; at the origin the resisting force of the last iteration of the level
// reached, not that of the later solve at the level that failed), print option 0.
TEST_F(CapEnd2D, GoldenSiPartialLoad) {
  units(2, 0);
  ctx.state.capctl.PRINTOPT = 0;
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 3;
  st.ITER = 12;
  st.START = 0.5;
  st.TCUR = 1.1;
  st.U = {0.0125, -0.004, 0.0};
  st.CONSTR = 1;
  st.rep.last.W6SET = 1;
  st.rep.reached.W6 = {1250.0, -37.5, 4.25, 0.0, 0.0, 0.0};
  st.rep.reached.W6SET = 1;
  st.rep.last.W6 = {2900.0, -95.0, 12.5, 0.0, 0.0, 0.0};
  load = {2500.0, -80.0, 10.0};
  ptload = {2500.0, -80.0, 10.0};
  end();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_end_si.txt", own_lines(8, "OF THE TOTAL LOAD", 1)));
}
// ---- The status lines ------------------------------------------------------------------

TEST_F(CapEnd2D, NoConvergedStepWritesItsStatusLineAndNothingElse) {
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 1;
  st.ITER = 1;
  st.START = 0.0;
  st.U = {0.0, 0.0, 0.0};
  ctx.state.capenv.CAPPMAX(1) = 77.0;
  ctx.run.anlctl.ctl(3) = 1;  // an embedded cap: no passive block either
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), "    3 NO CONVERGENCE ON PILE CAP\n");
  for (int ch : {kRuntime, kResults, kSummary, kScr, kTables}) EXPECT_EQ(text(ch), "") << ch;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/piles.txt"));  // no result pass
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 77.0);
}

TEST_F(CapEnd2D, NoConvergedStepAfterFailingPilesKeepsTheirWarnings) {
  warnings_on_scratch();
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 1;
  st.START = 0.0;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), "    3 NO CONVERGENCE ON PILE CAP\n");
  const std::string results = text(kResults);
  EXPECT_TRUE(has(results, "SOME PILES, MAY FAIL IN PULL OUT!"));
  EXPECT_TRUE(has(results, "APPARENT FAILURE IN PULL OUT  PILE GROUP    2"));
  EXPECT_FALSE(has(results, "TABLE L"));
}

// A first step above the whole load makes no iteration: the results of zero displacement
// at 0 % of the load, the iteration count 0.
TEST_F(CapEnd2D, FirstStepAboveTheWholeLoadReportsZeroPercent) {
  st.SSTOP = trelk::analysis::kStepsNotEntered;
  st.step = 0;
  st.ITER = 0;
  st.START = 0.0;
  st.U = {0.0, 0.0, 0.0};
  st.FA = load;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), "    2 SOLUTION AT     0.00 % OF THE TOTAL LOAD\n");
  const std::string results = text(kResults);
  EXPECT_TRUE(has(results, "\n\n          NUMBER OF ITERATIONS =   0\n"));
  EXPECT_TRUE(has(results, "                      RESULTS ARE FOR     0.00% OF THE TOTAL LOAD\n"));
  EXPECT_TRUE(has(text(kRuntime), "\n          NUMBER OF GLOBAL ITERATIONS =    0\n\n"));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(ctx.state.capenv.CAPPMAX(k), 0.0) << k;
  EXPECT_EQ(ctx.state.casecount.envcount, 2);  // the results were reported
}

// The same in a constrained case: no iteration was solved, so the load at the origin is
// that of the level reached (zero), the given point loads at that level too.
TEST_F(CapEnd2D, ConstrainedRunWithoutASolvedIterationReportsZeroLoad) {
  st.SSTOP = trelk::analysis::kStepsNotEntered;
  st.step = 0;
  st.ITER = 0;
  st.START = 0.0;
  st.U = {0.0, 0.0, 0.0};
  st.CONSTR = 1;
  st.rep.last.W6SET = 0;
  st.rep.last.W6 = {11.0, 22.0, 33.0, 0.0, 0.0, 0.0};
  st.D0 = {0.0, 0.3, 0.0};
  ptcoord = {24.0, 12.0};
  flags = {1, 0, 1};
  ptload = {1e5, 0.0, 4e5};
  ptdisp = st.D0;
  end();
  EXPECT_EQ(status, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(ctx.state.capenv.CAPPMAX(k), 0.0) << k;
  EXPECT_EQ(ptdisp, (V3{0.0, 0.0, 0.0}));  // the prescribed displacements at the level reached
  EXPECT_TRUE(has(text(kResults), "* POINT OF DEFINITION DISPLACEMENT/LOADS *"));
}

struct StatusCase {
  const char* name;
  double start;
  int nstep;
  int ending;
  const char* line;
};

class StatusLines : public CapEnd2D, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLines, FollowTheLevelReached) {
  const StatusCase& c = GetParam();
  st.START = c.start;
  st.step = c.nstep;
  st.SSTOP = c.ending;
  st.U = {0.5 * c.start, 0.0, 0.0};
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(kStatus), std::string(c.line) + "\n");
  const bool partial = std::string(c.line).rfind("    2", 0) == 0;
  for (int ch : {kRuntime, kResults, kSummary})
    EXPECT_EQ(has(text(ch), "TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD"), partial) << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, StatusLines,
    ::testing::Values(StatusCase{"full", 1.0, 1, trelk::analysis::kStepsConverged, "    1 ANALYSIS COMPLETED"},
                      // within 1e-14 of the whole load counts as complete
                      StatusCase{"within", 1.0 - 4e-15, 3, trelk::analysis::kStepsConverged,
                                 "    1 ANALYSIS COMPLETED"},
                      StatusCase{"justbelow", 1.0 - 1e-13, 3, trelk::analysis::kStepsSmallest,
                                 "    2 SOLUTION AT   100.00 % OF THE TOTAL LOAD"},
                      StatusCase{"half", 0.5, 2, trelk::analysis::kStepsSmallest,
                                 "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD"},
                      // a step converged, the next failed: step counter 2 at the end
                      StatusCase{"quarter", 0.25, 2, trelk::analysis::kStepsSmallest,
                                 "    2 SOLUTION AT    25.00 % OF THE TOTAL LOAD"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The point of definition ---------------------------------------------------------

// At the origin: no point tables, and the load at the origin is the resisting force of
// the last solved iteration as it stands.
TEST_F(CapEnd2D, PointAtTheOriginPrintsNoPointTables) {
  st.CONSTR = 1;
  st.rep.last.W6SET = 1;
  st.rep.last.W6 = {190000.0, -2500.0, 12000.0, 0.0, 0.0, 0.0};
  ptcoord = {0.0, 0.0};
  flags = {0, 1, 0};
  ptload = {0.0, 5000.0, 0.0};
  end();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(has(text(kResults), "POINT OF DEFINITION"));
  EXPECT_FALSE(has(text(kSummary), "POINT OF DEFINITION"));
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 190000.0);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(2), -2500.0);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(3), 12000.0);
}

// All three loads given at the point, the run stopped at 40 % of the load: the load at the
// origin is the resisting force of the last iteration of the level reached (not that of the
// later solve at the level that failed) with the given point loads (at the level reached)
// in its two force components; the point loads all given.
TEST_F(CapEnd2D, AllThreeFlagsGivenTakeThePointForces) {
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 2;
  st.START = 0.4;
  st.U = {0.2, 0.01, 0.0};
  st.CONSTR = 1;
  st.rep.last.W6SET = 1;
  st.rep.reached.W6 = {79000.0, 3900.0, -15000.0, 0.0, 0.0, 0.0};
  st.rep.reached.W6SET = 1;
  st.rep.last.W6 = {99000.0, 4900.0, -19000.0, 0.0, 0.0, 0.0};
  st.D0 = {0.0, 0.0, 0.0};
  ptcoord = {36.0, 12.0};
  flags = {1, 1, 1};
  ptload = {2e5, 1e4, 5e4};
  load = {2e5, 1e4, 5e4 - 36.0 * 1e4 + 12.0 * 2e5};  // the point loads moved to the origin
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(1), 0.4 * 2e5);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(2), 0.4 * 1e4);
  EXPECT_EQ(ctx.state.capenv.CAPPMAX(3), -15000.0);
  // the point loads in kips: 80, 4 and 20 kip-in, all marked as given
  EXPECT_TRUE(has(text(kResults),
                  "             VERT. LOAD,KIPS*   HORI. LOAD,KIPS*   MOMENT,KIP-IN*\n"
                  "                     80.0000           4.00000           20.0000 \n"));
}

// ---- The passive resistance of an embedded cap ---------------------------------------

// Equivalent lateral load, no iteration made (no passive force found): a zero load at the
// head coordinate of pile n, also with print option 0 in RESULTTABLES.
TEST_F(CapEnd2D, NoPassiveForceIsAZeroLoadAtTheHeadOfTheLastPile) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 0;
  ctx.tables.capanl.capwid = 60.0;
  ctx.run.arrays.PILEHEADX(2) = -24.0;
  ctx.state.capctl.PRINTOPT = 0;
  st.SSTOP = trelk::analysis::kStepsNotEntered;
  st.step = 0;
  st.ITER = 0;
  st.START = 0.0;
  st.U = {0.0, 0.0, 0.0};
  end();
  EXPECT_EQ(status, 0);
  const std::string head = "* PASSIVE RESISTANCE IN PILE CAP *\n";
  EXPECT_TRUE(has(text(kTables), head + "        0.00000000     " + "       -24.0000000 \n"));
  EXPECT_TRUE(has(text(kResults), "              HORI. LOAD,KIP      POSITION, FT      EQ. DIAM, FT\n"
                                  "                     0.00000          -2.00000           5.00000 \n"));
}

// A run that ended on the smallest step at 50 % of the load: the passive force and its
// position are those of the level reached, not those of the last evaluation at the level
// that failed (kept apart by the loop).
TEST_F(CapEnd2D, PartialRunShowsThePassiveForceOfTheLevelReached) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 0;
  ctx.tables.capanl.capwid = 60.0;
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 3;
  st.START = 0.5;
  st.rep.reached.HP = 1250.0;
  st.rep.reached.HPPOS = -12.0;
  st.rep.last.HP = 9999.0;
  st.rep.last.HPPOS = -30.0;
  end();
  EXPECT_EQ(status, 0);
  const std::string head = "* PASSIVE RESISTANCE IN PILE CAP *\n";
  EXPECT_TRUE(has(text(kTables), head + "        1250.00000     " + "       -12.0000000 \n")) << text(kTables);
}

struct PassiveCase {
  const char* name;
  int printopt, mode;
  bool files, tables;
};

class PassiveBlock : public CapEnd2D, public ::testing::WithParamInterface<PassiveCase> {};

// The block in the results and summary files by the print option, in the result tables
// whatever it is; none for a cap that is not on the equivalent load or the member.
TEST_P(PassiveBlock, FollowsThePrintOptionAndTheMode) {
  const PassiveCase& c = GetParam();
  ctx.run.anlctl.ctl(3) = 2;
  edit_input(ctx).cappassin.springs = c.mode;
  ctx.state.capctl.PRINTOPT = c.printopt;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(has(text(kResults), "* PASSIVE RESISTANCE IN PILE CAP *"), c.files);
  EXPECT_EQ(has(text(kSummary), "* PASSIVE RESISTANCE IN PILE CAP *"), c.files);
  EXPECT_EQ(has(text(kTables), "* PASSIVE RESISTANCE IN PILE CAP *"), c.tables);
  EXPECT_EQ(has(text(kResults), "* TABLE M *"), c.printopt > 0);
}

INSTANTIATE_TEST_SUITE_P(Options, PassiveBlock,
                         ::testing::Values(PassiveCase{"negative", -1, 0, false, true},
                                           PassiveCase{"zero", 0, 1, true, true},
                                           PassiveCase{"othermode", 1, 2, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The group reduction factors -----------------------------------------------------

struct FactorCase {
  const char* name;
  int gfopt;
  int heading;  // 0 no table, 1 movement in the direction of the cap displacements, 2 predefined
};

// The case's name and option in the test output.
void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.name << " (group-factor option " << c.gfopt << ")"; }

class ReductionFactors : public CapEnd2D, public ::testing::WithParamInterface<FactorCase> {};

// The heading names the movement by the group-factor option (predefined for 3 and 4, in
// the direction of the cap displacements for 1 and 2); no table without the option. The
// factors of options 2 to 4 are printed as they stand, ahead of TABLE L, and are left
// unchanged. Those of option 1 follow the rows' movement at the displacement reported:
// for this cap, which settles without moving laterally under a load without a horizontal
// force, the rows' factors for movement along +Y, as GRPPMULT1 gives them for the sense
// +1 (two rows of one pile of 10 in, 24 in apart along Y: the leading row at +12 in
// carries more than the trailing one).
TEST_P(ReductionFactors, HeadingFollowsTheOption) {
  const FactorCase& c = GetParam();
  ctx.run.numconst.grpopt = c.gfopt;
  auto& A = ctx.run.arrays;
  A.PFACTP1(1) = 0.85;
  A.PFACTY1(1) = 1.0;
  A.PFACTP1(2) = 0.7;
  A.PFACTY1(2) = 0.9;
  if (c.gfopt == 1) {
    for (int p = 1; p <= 2; ++p) A.PILENROW(p) = 1.0;
    A.PILEY(1) = A.PILEHORZ(1) = -12.0;
    A.PILEY(2) = A.PILEHORZ(2) = 12.0;
  }
  end();
  EXPECT_EQ(status, 0);
  // The factors printed: as they stand, or those of option 1 by GRPPMULT1 afterwards.
  std::array<double, 2> fp{0.85, 0.7}, fy{1.0, 0.9};
  if (c.gfopt == 1) {
    const std::array<double, 2> shown{A.PFACTP1(1), A.PFACTP1(2)};
    trelk::soil::GRPPMULT1(ctx, 1.0);
    fp = {A.PFACTP1(1), A.PFACTP1(2)};
    fy = {1.0, 1.0};
    EXPECT_EQ(shown, fp);
    EXPECT_LT(fp[0], fp[1]);
    EXPECT_LT(fp[1], 1.0);
  }
  if (c.heading == 0) {
    for (int ch : {kResults, kSummary, kTables}) EXPECT_FALSE(has(text(ch), "REDUCTION FACTORS")) << ch;
  } else {
    const std::string blanks40(40, ' ');
    const std::string movement =
        c.heading == 2 ? "       USING A PREDEFINED MOVEMENT" + blanks40 + "\n"
                       : "       ESTIMATED USING MOVEMENT IN THE DIRECTION OF PILE CAP DISPLACEMENTS\n" + blanks40 + "\n";
    // The two factors of a row as PRTREAL writes them (w, d), 1 blank apart in the
    // reports, 4 in the result tables.
    auto row = [](double a, double b, int w, int d) {
      return trelk::report::real_field(w, d, a, 1 - d) + std::string(w == 12 ? 1 : 4, ' ') +
             trelk::report::real_field(w, d, b, 1 - d) + " \n";
    };
    const std::string block = "\n       REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS\n" + movement +
                              "            GROUP NO     P-FACTOR     Y-FACTOR        \n"
                              "\n"
                              "                1     " + row(fp[0], fy[0], 12, 4) +
                              "                2     " + row(fp[1], fy[1], 12, 4) +
                              "\n\n\n     * TABLE L *   COMPUTATION ON PILE CAP\n";
    EXPECT_EQ(text(kResults).substr(0, block.size()), block);
    EXPECT_EQ(text(kSummary).substr(0, block.size()), block);
    const std::string tables = "       *REDUCTION FACTORS FOR CLOSELY-SPACED PILE*\n"
                               "         1    " + row(fp[0], fy[0], 18, 8) +
                               "         2    " + row(fp[1], fy[1], 18, 8) +
                               "     * TABLE L *   COMPUTATION ON PILE CAP\n";
    EXPECT_EQ(text(kTables).substr(0, tables.size()), tables);
  }
  if (c.gfopt != 1) {
    EXPECT_EQ(A.PFACTP1(1), 0.85);
    EXPECT_EQ(A.PFACTY1(1), 1.0);
    EXPECT_EQ(A.PFACTP1(2), 0.7);
    EXPECT_EQ(A.PFACTY1(2), 0.9);
  }
}

INSTANTIATE_TEST_SUITE_P(Options, ReductionFactors,
                         ::testing::Values(FactorCase{"none", 0, 0}, FactorCase{"negative", -1, 0},
                                           FactorCase{"estimated1", 1, 1}, FactorCase{"estimated2", 2, 1},
                                           FactorCase{"predefined3", 3, 2}, FactorCase{"predefined4", 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What an ordinary run leaves -------------------------------------------------------

TEST_F(CapEnd2D, OrdinaryResultsLeaveTheResultPassAndTheCounters) {
  ctx.state.capctl.PRINTSTEP = 2;
  loadout = {-1.0, -1.0, -1.0};
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.pilecall.storemode, 1);
  EXPECT_EQ(ctx.state.casecount.envcount, 2);
  EXPECT_EQ(ctx.state.reportwords.PRINTSTEP, 2);  // the case's print option and node step for the report
  EXPECT_EQ(ctx.state.reportwords.PRINTOPT, 1);
  EXPECT_EQ(loadout, (V3{-1.0, -1.0, -1.0}));  // written by the special runs only
  // every pile 1e5 lb/in x 0.5 in; the four piles balance the 2e5 lb at the origin
  double sum = 0.0;
  for (int p = 1; p <= 2; ++p) {
    EXPECT_NEAR(ctx.run.arrays.PHEADVAL1(p, 4), 5e4, 1e-6) << p;
    sum += ctx.run.arrays.PILENROW(p) * ctx.run.arrays.PHEADVAL1(p, 4);
  }
  EXPECT_NEAR(sum, ctx.state.capenv.CAPPMAX(1), 1e-6);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/piles.txt"));
  EXPECT_TRUE(has(text(kTables), "* TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n* PILE GROUP *     1\n"));
}

// After a solution for part of the load the result pass sees the loads along the piles,
// the soil movement at the nodes and the soil-movement profile at the level reached.
TEST_F(CapEnd2D, PartialSolutionPutsTheSoilMovementAtTheLevelReached) {
  edit_input(ctx).pileglobals.nsmv = 2;
  auto& lv = ctx.state.smovelevel;
  lv.casey(1) = 0.02;
  lv.casey(2) = 0.04;
  lv.casez(1) = 0.0;
  lv.casez(2) = 0.01;
  lv.worky(1) = 0.015;  // left at the level 0.75 that failed
  lv.worky(2) = 0.03;
  lv.workz(2) = 0.0075;
  auto& A = ctx.run.arrays;
  A.NDLOADA1(1, 5) = 0.01;  // kept soil movement and distributed load at a node of pile 1
  A.NDSMOV1(1, 5) = 0.0075;
  A.NDLOADB1(1, 5) = 2.0;
  A.NDDLOAD1(1, 5) = 1.5;
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 2;
  st.START = 0.5;
  st.U = {0.25, 0.0, 0.0};
  end();
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(lv.worky(1), 0.01);
  EXPECT_DOUBLE_EQ(lv.worky(2), 0.02);
  EXPECT_DOUBLE_EQ(lv.workz(1), 0.0);
  EXPECT_DOUBLE_EQ(lv.workz(2), 0.005);
  EXPECT_DOUBLE_EQ(A.NDSMOV1(1, 5), 0.005);
  EXPECT_DOUBLE_EQ(A.NDDLOAD1(1, 5), 1.0);
}

TEST_F(CapEnd2D, CompletedRunLeavesTheSoilMovementAtTheFullLoad) {
  edit_input(ctx).pileglobals.nsmv = 1;
  ctx.state.smovelevel.casey(1) = 0.02;
  ctx.state.smovelevel.worky(1) = 0.02;
  ctx.run.arrays.NDLOADA1(1, 5) = 0.01;
  ctx.run.arrays.NDSMOV1(1, 5) = 0.01;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.smovelevel.worky(1), 0.02);
  EXPECT_EQ(ctx.run.arrays.NDSMOV1(1, 5), 0.01);
}

struct TargetCase {
  const char* name;
  int active, state, dof;
  bool written;
};

class TargetRecord : public CapEnd2D, public ::testing::WithParamInterface<TargetCase> {};

// The deflection reached is kept for the target control only while it runs, and only for
// one of the three cap components; an ordinary run writes no word of the target record.
TEST_P(TargetRecord, WrittenOnlyByTheTargetControl) {
  const TargetCase& c = GetParam();
  st.U = {0.5, 0.125, 0.002};
  auto& th = ctx.state.targethist;
  th.THACTIVE = c.active;
  th.THSTATE = c.state;
  th.THDOF = c.dof;
  th.THACHIEVED = 99.0;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(th.THACHIEVED, c.written ? st.U[static_cast<std::size_t>(c.dof - 1)] : 99.0);
  EXPECT_EQ(th.THSTATE, c.state);
  EXPECT_EQ(th.THDOF, c.dof);
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetRecord,
                         ::testing::Values(TargetCase{"ordinary", 0, 0, 2, false},
                                           TargetCase{"ordinaryDofAbove3", 0, 0, 5, false},
                                           TargetCase{"ordinaryStateLeft", 0, 3, 3, false},
                                           TargetCase{"finished", 1, 0, 2, true},
                                           TargetCase{"failed", 1, -1, 3, true},
                                           TargetCase{"dofAbove3", 1, 0, 5, false},
                                           TargetCase{"dofZero", 1, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Failures ---------------------------------------------------------------------------

// A pile row that fails in the result pass ends the routine without the pile tables.
TEST_F(CapEnd2D, StatusAfterTheResultPassEndsWithoutThePileTables) {
  soil({subgrade(-0.5, 1000.0, 1000.0)});  // the piles reach below the deepest layer
  end();
  EXPECT_EQ(status, trelk::pile::kStatusBelowSoil2D);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  EXPECT_TRUE(has(text(kResults), "* TABLE L *"));
  EXPECT_FALSE(has(text(kTables), "* TABLE M *"));
  EXPECT_FALSE(has(text(kResults), "* PILE GROUP *"));
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
}

// The pile scratch file is opened by the result pass: a name that cannot be opened is a
// file error.
TEST_F(CapEnd2D, PileScratchThatCannotBeOpenedIsAFileError) {
  const std::string path = dir_ + "/no/such/folder/piles.txt";
  ctx.run.filenames.records(frec::PILESCRATCH) = path;
  end();
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_TRUE(has(text(kRuntime), "     **** FILE ERROR ****\n     THE PILE SCRATCH FILE CANNOT BE OPENED: " + path + "\n"));
  EXPECT_FALSE(has(text(kTables), "* TABLE M *"));
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
}

// A report that fails leaves its status in the report words; the ending moves it into
// the run's status word.
// (Here the pile scratch file takes nothing more, as on a full disk: the units' bound on
// that file.)
TEST_F(CapEnd2D, ReportFailureBecomesTheRunStatus) {
  const std::string full = dir_ + "/full.txt";
  ctx.run.filenames.records(frec::PILESCRATCH) = full;
  ctx.run.units.limit_writes(0, full);
  end();
  ctx.run.units.limit_writes(-1);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_TRUE(has(text(kRuntime), "THE PILE SCRATCH FILE CANNOT BE WRITTEN: " + full)) << text(kRuntime);
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
}

struct ScratchCase {
  const char* name;
  const char* content;  // nullptr: no file
  const char* message;
};

class WarningScratch : public CapEnd2D, public ::testing::WithParamInterface<ScratchCase> {};

TEST_P(WarningScratch, ThatCannotBeReadBackIsAFileError) {
  const ScratchCase& c = GetParam();
  ctx.state.pilestatus.failcount(1) = 1;
  if (c.content) tu::write_file(dir_ + "/warn.txt", c.content);
  end();
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_TRUE(has(text(kRuntime),
                  std::string("     **** FILE ERROR ****\n     ") + c.message + ": " + dir_ + "/warn.txt\n"));
  EXPECT_EQ(text(kStatus), "");
  EXPECT_FALSE(has(text(kResults), "TABLE L"));
}

INSTANTIATE_TEST_SUITE_P(Files, WarningScratch,
                         ::testing::Values(ScratchCase{"missing", nullptr, "THE WARNING SCRATCH FILE CANNOT BE OPENED"},
                                           ScratchCase{"short", "\n     ** WARNING **  ONE\n",
                                                       "THE WARNING SCRATCH FILE CANNOT BE READ BACK"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpecialCase {
  const char* name;
  int estmode, levelpts, active, state;
  bool converged;
  int want;
  const char* statusline;
};

class SpecialRuns : public CapEnd2D, public ::testing::WithParamInterface<SpecialCase> {};

// The endings of the special runs by their kind; the ordinary results of a target run
// whose point is finished (state 0 or below) follow as for an ordinary run, and a target
// run without a converged step takes the failure ending.
TEST_P(SpecialRuns, EndByTheirKind) {
  const SpecialCase& c = GetParam();
  ctx.state.stepctl.ESTMODE = c.estmode;
  ctx.state.pilecase.levelpts = c.levelpts;
  ctx.state.targethist.THACTIVE = c.active;
  ctx.state.targethist.THSTATE = c.state;
  if (!c.converged) {
    st.SSTOP = trelk::analysis::kStepsSmallest;
    st.START = 0.0;
  }
  end();
  EXPECT_EQ(status, c.want);
  EXPECT_EQ(text(kStatus), c.statusline);
  EXPECT_FALSE(has(text(kRuntime), "     NOT AVAILABLE IN THIS BUILD: "));
  if (c.active == 1 && !c.converged) {
    EXPECT_EQ(ctx.state.targethist.THSTATE, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SpecialRuns,
    ::testing::Values(SpecialCase{"pushover", 0, 1, 0, 0, true, 0, "    1 ANALYSIS COMPLETED\n"},
                      SpecialCase{"targetFinished", 0, 0, 1, 0, true, 0, "    1 ANALYSIS COMPLETED\n"},
                      SpecialCase{"pushoverFailed", 0, 1, 0, 0, false, 0, "    3 NO CONVERGENCE ON PILE CAP\n"},
                      SpecialCase{"targetFailed", 0, 0, 1, 2, false, 0, "    3 NO CONVERGENCE ON PILE CAP\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The target ending ---------------------------------------------------------------------

// A run of a stiffness-level point under the target-deflection control with EQSTIFFFILE
// opened and headed as the load-case run leaves it: target 0.5 in on the vertical
// displacement (degree of freedom 1), tolerance 5 %. The last tangent holds distinct
// values, K(r, c) = 10 r + c, by columns.
class CapTarget2D : public CapEnd2D {
 protected:
  void SetUp() override {
    CapEnd2D::SetUp();
    ctx.run.filenames.records(frec::EQSTIFFFILE) = dir_ + "/eq.txt";
    ASSERT_EQ(ctx.run.units.open(fch::EQSTIFFFILE, dir_ + "/eq.txt", trelk::io::Access::Write), 0);
    ctx.run.units.write_line(fch::EQSTIFFFILE, "LOAD CASE :     1");
    auto& th = ctx.state.targethist;
    th = {};
    th.THACTIVE = 1;
    th.THDOF = 1;
    th.THTARGET = 0.5;
    th.THTOLPCT = 5.0;
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t r = 0; r < 3; ++r) st.K[c * 3 + r] = 10.0 * static_cast<double>(r + 1) + static_cast<double>(c + 1);
  }
  std::vector<std::string> eq_lines() {
    ctx.run.units.close(fch::EQSTIFFFILE);
    return tu::lines_of(file("eq.txt"));
  }
};

struct Target2DCase {
  const char* name;
  int state;
  double u1, target;
  const char* runtime;
  const char* statusline;
  int state_after;
  bool springs;
};

class TargetState2D : public CapTarget2D, public ::testing::WithParamInterface<Target2DCase> {};

// The state table with the error worked out by hand (0.55 against 0.5: 10 %; 0.5 against
// 0.49: 2.0408 %; a negative target -0.5 reached as -0.55: 10 %, not "within tolerance").
// An accepted run writes the title, three rows of 62 characters (5 blanks and K(r, 1..3) in
// 19 columns) and a block per pile row: every pile of the settlement u1 carries 1e5 x u1 on
// its curve of slope 1e5 lb/in, its secant stiffness 1e5 lb/in.
TEST_P(TargetState2D, CheckTheDeflectionAndWriteTheSprings) {
  const Target2DCase& c = GetParam();
  st.U = {c.u1, 0.0, 0.0};
  ctx.state.targethist.THSTATE = c.state;
  ctx.state.targethist.THTARGET = c.target;
  ctx.state.pilecall.storemode = 1;
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(ctx.state.targethist.THSTATE, c.state_after);
  EXPECT_EQ(ctx.state.targethist.THACHIEVED, c.u1);
  EXPECT_EQ(loadout, st.FA);
  EXPECT_EQ(dispout, st.U);
  EXPECT_EQ(text(kRuntime), c.runtime);
  EXPECT_EQ(text(kStatus), c.statusline);
  EXPECT_EQ(text(kResults), "");
  EXPECT_EQ(text(kTables), "");
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
  const std::vector<std::string> eq = eq_lines();
  if (!c.springs) {
    EXPECT_EQ(eq, std::vector<std::string>{"LOAD CASE :     1"});
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/piles.txt"));
    return;
  }
  ASSERT_EQ(eq.size(), 2u + 3u + 2u * (5u + 11u));
  EXPECT_EQ(eq[1], "     * EQV. STIFFNESS MATRIX AT ORIGIN *");
  // Row r holds K(r, 1..3): 11, 12, 13 / 21, 22, 23 / 31, 32, 33, by the column writer's
  // rule with 5 - 1 = 4 decimals for a value of decimal exponent 1, right-aligned in 19
  // columns.
  const std::string pad(12, ' ');
  EXPECT_EQ(eq[2], "     " + pad + "11.0000" + pad + "12.0000" + pad + "13.0000");
  EXPECT_EQ(eq[3], "     " + pad + "21.0000" + pad + "22.0000" + pad + "23.0000");
  EXPECT_EQ(eq[4], "     " + pad + "31.0000" + pad + "32.0000" + pad + "33.0000");
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(eq[static_cast<std::size_t>(r)].size(), 62u);
  EXPECT_EQ(eq[5], "* PILE GROUP *     1");
  EXPECT_EQ(eq[6], "       * PILE TOP EQUIVALENT STIFFNESSES");
  EXPECT_EQ(eq[21], "* PILE GROUP *     2");
  int st_read = 0;
  trelk::capstiff::EQSTIFFIN(ctx, st_read);
  ASSERT_EQ(st_read, 0) << text(kRuntime);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_NEAR(std::fabs(ctx.run.arrays.EQKTOP1(p)), 1e5 * c.u1, 1e-6) << p;
    EXPECT_NEAR(ctx.run.arrays.EQKTOP2(p), 1e5, 1e-3) << p;
  }
  EXPECT_EQ(ctx.state.reportwords.PRINTOPT, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Target, TargetState2D,
    ::testing::Values(
        Target2DCase{"TotalLoadBasis", 3, 0.5, 0.3, "", "    1 ANALYSIS COMPLETED\n", 0, true},
        Target2DCase{"WithinTolerance", 2, 0.5, 0.49,
                     "\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:      0.50000 TARGET DEF.:      0.49000 "
                     "ERROR(%):      2.0408\n",
                     "    1 ANALYSIS COMPLETED\n", 0, true},
        Target2DCase{"OutsideTolerance", 2, 0.55, 0.5,
                     "\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:      0.55000 TARGET DEF.:      0.50000 "
                     "ERROR(%):     10.0000\n",
                     "    10 ANALYSIS COMPLETED\n", 2, false},
        Target2DCase{"NegativeTarget", 2, -0.55, -0.5,
                     "\n     STIFFNESS ESTIMATION,  COMPUTED DEF.:     -0.55000 TARGET DEF.:     -0.50000 "
                     "ERROR(%):     10.0000\n",
                     "    10 ANALYSIS COMPLETED\n", 2, false},
        Target2DCase{"LastAllowedRunWithinTolerance", 1, 0.5, 0.49,
                     "\n     STIFFNESS ESTIMATION,  MAX. ITER. REACHED,  COMPUTED DEF.:      0.50000 TARGET DEF.:"
                     "      0.49000 ERROR(%):      2.0408\n",
                     "    1 ANALYSIS COMPLETED\n", 1, true},
        // accepted all the same, outside the tolerance: the warning with the value
        // reached, and the status line of a target not reached
        Target2DCase{"LastAllowedRun", 1, 0.55, 0.5,
                     "\n     STIFFNESS ESTIMATION,  MAX. ITER. REACHED,  COMPUTED DEF.:      0.55000 TARGET DEF.:"
                     "      0.50000 ERROR(%):     10.0000\n"
                     "     ** WARNING **  TARGET NOT REACHED, VALUE REACHED =      0.55000 IN , TARGET =      0.50000 "
                     "IN , ERROR(%) =    10.0000\n"
                     "     ** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET, ITER 0 AT LOAD FACTOR "
                     "    0.00000\n",
                     "    11 TARGET NOT REACHED\n", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The planar model: a target on the rotation (degree of freedom 3) whose run turns the cap
// by the 1e-3 rad of the recorded run at another factor ends the point, accepted with the
// warning that names the rotation about Z; a recorded rotation of 0.8e-3 rad shows that the
// load turns the cap, and a further run follows.
TEST_F(CapTarget2D, RotationTheLoadDoesNotMoveEndsThePoint) {
  for (const double earlier : {1e-3, 0.8e-3}) {
    SCOPED_TRACE(earlier);
    TearDown();
    SetUp();
    auto& th = ctx.state.targethist;
    st.U = {0.5, 0.0, 1e-3};
    th.THSTATE = 2;
    th.THDOF = 3;
    th.THTARGET = 2e-3;
    th.THCOUNT = 1;
    th.THDEFL(1) = earlier;
    th.THFACT(1) = 0.5;
    th.THLOADF = 1.0;
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
    const std::string runtime = text(kRuntime);
    const std::string warning =
        "     ** WARNING **  TARGET NOT REACHED: THE LOAD OF THE POINT DOES NOT MOVE ROTATION Z (DEGREE OF FREEDOM 3)\n";
    if (earlier == 1e-3) {
      EXPECT_EQ(th.THSTATE, 0);
      EXPECT_EQ(th.THMISSED, 2);
      EXPECT_NE(runtime.find(warning), std::string::npos) << runtime;
      EXPECT_EQ(text(kStatus), "    11 TARGET NOT REACHED\n");
    } else {
      EXPECT_EQ(th.THSTATE, 2);
      EXPECT_EQ(th.THMISSED, 0);
      EXPECT_EQ(runtime.find("DOES NOT MOVE"), std::string::npos) << runtime;
      EXPECT_EQ(text(kStatus), "    10 ANALYSIS COMPLETED\n");
    }
  }
}

// The last allowed run of a target point (state 1) that did not reach the full load has
// failed: without a converged level the failure ending (status line 3); at part of the
// load the ordinary results at the level reached (status line 2), the load and
// displacement of that level handed back. Neither writes springs.
TEST_F(CapTarget2D, RunBelowTheFullLoadMarksThePointFailed) {
  struct {
    const char* name;
    int ending, nstep;
    double start;
    const char* statusline;
    bool table_l;
  } cases[] = {{"no step", trelk::analysis::kStepsNotEntered, 0, 0.0, "    3 NO CONVERGENCE ON PILE CAP\n", false},
               {"smallest step at once", trelk::analysis::kStepsSmallest, 1, 0.0,
                "    3 NO CONVERGENCE ON PILE CAP\n", false},
               {"half the load", trelk::analysis::kStepsSmallest, 3, 0.5,
                "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n", true}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    st.SSTOP = c.ending;
    st.step = c.nstep;
    st.START = c.start;
    st.U = {0.25, 0.0, 0.0};
    st.FA = {1.5e5, 0.0, 0.0};  // the load of the last attempt, at 75 %
    ctx.state.targethist.THSTATE = 1;
    ctx.state.targethist.THTARGET = 0.25;  // met at the level reached, all the same
    loadout.fill(-1.0);
    end();
    ASSERT_EQ(status, 0) << c.name << text(kRuntime);
    EXPECT_EQ(text(kStatus), c.statusline) << c.name;
    EXPECT_EQ(ctx.state.targethist.THSTATE, -1) << c.name;
    EXPECT_EQ(eq_lines(), std::vector<std::string>{"LOAD CASE :     1"}) << c.name;
    EXPECT_EQ(has(text(kResults), "* TABLE L *"), c.table_l) << c.name;
    EXPECT_FALSE(has(text(kRuntime), "STIFFNESS ESTIMATION")) << c.name;
    if (c.table_l) {
      EXPECT_EQ(loadout, (V3{1e5, 0.0, 0.0})) << c.name;
      EXPECT_EQ(dispout, st.U) << c.name;
    } else {
      EXPECT_EQ(loadout[0], -1.0) << c.name;
    }
  }
}

// A run of a target point with runs after it (state 2) that did not reach the full load is
// a run of the point at the level it reached, as in the spatial model: at 50 % of the
// factor 2 the record takes the deflection and the fraction, the status line is "10
// SOLUTION AT 50.00 %", the state stays 2 and nothing is reported; without a converged
// level (the smallest step, 0.005, failed) the bound of the factor is 0.02 and the status
// line "10 NO CONVERGENCE ON PILE CAP".
TEST_F(CapTarget2D, RunBelowTheFullLoadIsARunOfThePointAtTheLevelItReached) {
  struct {
    const char* name;
    int ending, nstep;
    double start;
    const char* statusline;
    double reach;
  } cases[] = {{"smallest step at once", trelk::analysis::kStepsSmallest, 1, 0.0,
                "    10 NO CONVERGENCE ON PILE CAP\n", 0.0},
               {"half the load", trelk::analysis::kStepsSmallest, 3, 0.5,
                "    10 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n", 0.5}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    st.SSTOP = c.ending;
    st.step = c.nstep;
    st.START = c.start;
    st.DT = 0.005;
    st.U = {0.25, 0.0, 0.0};
    st.FA = {1.5e5, 0.0, 0.0};
    auto& th = ctx.state.targethist;
    th.THSTATE = 2;
    th.THLOADF = 2.0;
    th.THTARGET = 0.25;
    loadout.fill(-1.0);
    end();
    ASSERT_EQ(status, 0) << c.name << text(kRuntime);
    EXPECT_EQ(text(kStatus), c.statusline) << c.name;
    EXPECT_EQ(th.THSTATE, 2) << c.name;
    EXPECT_EQ(th.THREACH, c.reach) << c.name;
    EXPECT_EQ(eq_lines(), std::vector<std::string>{"LOAD CASE :     1"}) << c.name;
    EXPECT_FALSE(has(text(kResults), "* TABLE L *")) << c.name;
    if (c.reach > 0.0) {
      EXPECT_EQ(th.THACHIEVED, 0.25) << c.name;
      EXPECT_EQ(loadout, (V3{1e5, 0.0, 0.0})) << c.name;
      EXPECT_EQ(dispout, st.U) << c.name;
      EXPECT_TRUE(has(text(kRuntime), "THE RUN STOPPED AT  50.00 % OF ITS LOAD")) << text(kRuntime);
    } else {
      EXPECT_EQ(th.THCARRYHI, 0.02) << c.name;
      EXPECT_TRUE(has(text(kRuntime), "THE RUN CONVERGED ON NO LOAD STEP")) << text(kRuntime);
    }
  }
}

// A pile row that fails in the equivalent-stiffness pass ends the run with its status,
// without the springs and without a status line.
TEST_F(CapTarget2D, PassThatFailsWritesNoSprings) {
  soil({subgrade(-0.5, 1000.0, 1000.0)});  // the piles reach below the deepest layer
  ctx.state.targethist.THSTATE = 3;
  end();
  EXPECT_EQ(status, trelk::pile::kStatusBelowSoil2D);
  EXPECT_EQ(text(kStatus), "");
  EXPECT_EQ(eq_lines().size(), 5u);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// The equivalent-stiffness file of a target run is the same on one thread and on eight.
TEST_F(CapTarget2D, FileDoesNotDependOnTheThreadCount) {
  std::string seen[2];
  for (int run = 0; run < 2; ++run) {
    TearDown();
    SetUp();
    ctx.seams.procs = [] { return 8; };
    ctx.run.ompctl.THRLIMIT = run == 0 ? 1 : 8;
    st.U = {0.5, 0.2, 0.001};
    ctx.state.targethist.THSTATE = 3;
    end();
    ASSERT_EQ(status, 0) << text(kRuntime);
    ctx.run.units.close(fch::EQSTIFFFILE);
    seen[run] = file("eq.txt");
  }
  EXPECT_GT(seen[0].size(), 1000u);
  EXPECT_EQ(seen[0], seen[1]);
}

// A run of one loaded degree of freedom of a flexibility estimation (ESTMODE 2, DOF 1 at
// level index 1): the point records (written out by hand: 2e5 and 0.5 in the G18.8 fixed
// form, the flexibility 0.5 / 2e5 = 2.5e-6 in its exponent form) and status line 1, no
// TABLE L. Without a converged step (the smallest step within the first step, or a first
// step above the load): the failure records and status line 3.
TEST_F(CapEnd2D, EstimationRunWritesThePointRecords) {
  auto rec = [](const std::string& index5, const std::vector<std::string>& fields) {
    std::string r = "     " + index5 + "  ";
    for (std::size_t i = 0; i < fields.size(); ++i) r += (i ? "   " : "") + fields[i];
    return r + "\n";
  };
  const std::string zero = "     0.0000000    ", one = "     1.0000000    ";
  const std::string fail_push = rec("   -1", {zero, zero, zero, zero}) + rec("   -1", {zero, zero, zero});
  struct {
    const char* name;
    int ending;
    std::string push, stiff;
    const char* statusline;
  } cases[] = {
      {"converged", trelk::analysis::kStepsConverged,
       rec("    1", {"     200000.00    ", "    0.50000000    ", zero, zero}) +
           rec("    1", {"    2.50000000E-06", zero, zero}),
       rec("    1", {"    2.50000000E-06", zero, zero}), "    1 ANALYSIS COMPLETED\n"},
      {"smallest step", trelk::analysis::kStepsSmallest, fail_push, rec("    1", {one, zero, zero}),
       "    3 NO CONVERGENCE ON PILE CAP\n"},
      {"not entered", trelk::analysis::kStepsNotEntered, fail_push, rec("    1", {one, zero, zero}),
       "    3 NO CONVERGENCE ON PILE CAP\n"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    ctx.run.workdir = dir_;
    ctx.run.filenames.records(frec::STIFFPOINTS) = "case.kpt";
    ctx.run.filenames.records(frec::PUSHPOINTS) = "case.ppt";
    ctx.run.filenames.loaded = true;
    ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
    ASSERT_EQ(trelk::capstiff::open_pushpoints(ctx), 0);
    ctx.state.stepctl.ESTMODE = 2;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.state.stepctl.LOOPINDEX = 1;
    ctx.state.pilecase.anlkind = 1;
    st.SSTOP = c.ending;
    if (c.ending != trelk::analysis::kStepsConverged) st.START = 0.0;
    end();
    EXPECT_EQ(status, 0) << c.name;
    ctx.run.units.close(fch::STIFFPOINTS);
    ctx.run.units.close(fch::PUSHPOINTS);
    EXPECT_EQ(file("case.ppt"), c.push) << c.name;
    EXPECT_EQ(file("case.kpt"), c.stiff) << c.name;
    EXPECT_EQ(text(kStatus), c.statusline) << c.name;
    EXPECT_FALSE(has(text(kResults), "TABLE L")) << c.name;
  }
}

// A pushover level: the report of the step at the level reached (here half the load, the
// failed attempt above it), the result pass on PILESCRATCH, status line 2.
TEST_F(CapEnd2D, PushoverLevelAtPartOfTheLoad) {
  ctx.state.pilecase.levelpts = 1;
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.PTCOUNT = 3;
  ctx.state.stepctl.PTFACTOR(2) = 0.8;
  st.SSTOP = trelk::analysis::kStepsSmallest;
  st.step = 3;
  st.START = 0.5;
  st.U = {0.25, 0.0, 0.0};
  end();
  ASSERT_EQ(status, 0) << text(kRuntime);
  EXPECT_EQ(text(kStatus), "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n");
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(loadout[k], 0.5 * load[k]) << k;
    EXPECT_EQ(dispout[k], st.U[k]) << k;
  }
  EXPECT_TRUE(has(text(kResults), "\n       N:    2  FACTOR :    0.8000\n"));
  EXPECT_EQ(text(kResults).find("* TABLE L *"), std::string::npos);
  EXPECT_FALSE(file("piles.txt").empty());
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// Piles that may fail in a target run that converged: the warnings stay, the state of the
// target check does not change by them (here the target is met: the point is finished).
TEST_F(CapEnd2D, FailingPilesInATargetRunKeepTheState) {
  warnings_on_scratch();
  ctx.state.targethist.THACTIVE = 1;
  ctx.state.targethist.THSTATE = 2;
  ctx.state.targethist.THDOF = 1;
  ctx.state.targethist.THTARGET = 0.5;
  ctx.state.targethist.THTOLPCT = 1.0;
  end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 3);
  EXPECT_EQ(ctx.state.targethist.THSTATE, 0);
  EXPECT_TRUE(has(text(kRuntime), "APPARENT FAILURE IN PULL OUT  PILE GROUP    2"));
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
}

// ---- Threads ------------------------------------------------------------------------------

TEST_F(CapEnd2D, SameFilesOnOneAndOnEightThreads) {
  ctx.seams.procs = [] { return 8; };
  ctx.state.capctl.PRINTOPT = 2;
  warnings_on_scratch();
  st.U = {0.5, 0.2, 0.001};
  const CapLoopState2D given = st;
  std::vector<std::string> files[2];
  for (int run = 0; run < 2; ++run) {
    ctx.run.ompctl.THRLIMIT = run == 0 ? 1 : 8;
    ctx.state.casecount.envcount = 1;
    ctx.state.pilestatus.solvstat = 0;
    st = given;
    ASSERT_TRUE(tu::open_channels(ctx, dir_, {kRuntime, kResults, kTables, kSummary, kStatus, kScr}, ".out"));
    end();
    ASSERT_EQ(status, 0);
    for (int ch : {kRuntime, kResults, kTables, kSummary, kStatus, kScr}) files[run].push_back(text(ch));
    files[run].push_back(file("piles.txt"));
  }
  for (std::size_t k = 0; k < files[0].size(); ++k) EXPECT_EQ(files[0][k], files[1][k]) << k;
}

}  // namespace
}  // namespace capend2dtest
