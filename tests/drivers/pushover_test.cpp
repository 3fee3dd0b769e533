// The pushover points of a load case and the pushover endings of the two cap analyses, on
// scripted analyses: the load, prescribed values and loads along the piles that each point
// hands to its run; the level the ending reports (full load, part of the load, no step),
// its status line, the result pass and the report; the lines of the point files.
#include "drivers/pushover.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "run/inputedit.hpp"

namespace trelk::analysis {
namespace {

namespace fch = model::fch;
namespace frec = model::frec;
namespace tu = testutil;

// Shared fixture: each test gets a freshly allocated model, its own temporary directory with the
// output channels opened as files, a spatial model with one pile, and load case 1 as the only
// case.
class Pushover : public ::testing::Test {
 protected:
  void SetUp() override {
    int st = 0;
    // The model arrays must be allocated, with a status of 0, before any test or callback touches
    // NDDLOAD1 and the other arrays along the pile.
    model::ALLOCMODEL(*ctx, st);
    ASSERT_EQ(st, 0);
    dir_ = tu::make_temp_dir("pushover");
    ASSERT_FALSE(dir_.empty());
    ctx->run.workdir = dir_;
    // The ending tests open this scratch record inside the work directory. One test swaps in a
    // path whose directory does not exist, to force the open to fail.
    ctx->run.filenames.records(frec::PILESCRATCH) = "pile.scr";
    // Every channel is written to a file in the temporary directory with the ".out" suffix, so
    // text() can read it back through the same channel path.
    ASSERT_TRUE(tu::open_channels(*ctx, dir_,
                                  {fch::RUNTIMEFILE, fch::RESULTSFILE, fch::SUMMARYFILE, fch::RESULTTABLES,
                                   fch::STATUSFILE, fch::STIFFDUMP, fch::ITERTRACE},
                                  ".out"));
    // Model 3 gives the six-component spatial case; the KeepFlags test and end2d() switch to model
    // 2 for the three-component planar case.
    ctx->run.anlctl.model = 3;
    ctx->run.numconst.npiles = 1;
    ctx->run.numconst.tol14 = 1e-14;
    ctx->state.casecount.caseno = 1;
    edit_input(*ctx).runcount.ncases = 1;
  }
  void TearDown() override {
    // The units are closed before the model is freed and the directory removed, so no open file is
    // left in the directory being deleted.
    ctx->run.units.close_all();
    int st = 0;
    model::FREEMODEL(*ctx, st);
    tu::remove_dir(dir_);
  }

  // The channel is flushed before reading so buffered writes are on disk. Each call returns the
  // whole file written so far, not just what was added since the last call.
  std::string text(int ch) {
    ctx->run.units.flush(ch);
    return tu::read_file(tu::channel_path(dir_, ch, ".out"));
  }
  std::vector<std::string> lines(int ch) { return tu::lines_of(text(ch)); }
  // Lines are compared whole and exactly, so leading blanks in the expected text matter.
  bool has_line(int ch, const std::string& line) {
    for (const auto& l : lines(ch))
      if (l == line) return true;
    return false;
  }

  // A case with the pushover switch and the given factors; every keep flag 0.
  void pushover_case(const std::vector<double>& factors) {
    model::CaseSettings& s = edit_input(*ctx).caseset.lcase(1);
    s.pushsw = 1;
    s.npush = static_cast<int>(factors.size());
    for (std::size_t i = 0; i < factors.size(); ++i) s.pushfactors(static_cast<int>(i) + 1) = factors[i];
    // Flags 1 to 8 are cleared so each test sets only the flags it checks.
    for (int f = 1; f <= 8; ++f) s.keepflags(f) = 0;
    // PTCOUNT starts at 1 (the total-load point); copy_pushover_settings adds one point per
    // factor, giving 4 for three factors.
    ctx->state.stepctl.PTCOUNT = 1;
  }

  model::ModelArrays& A() { return ctx->run.arrays; }

  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();

 private:
  std::string dir_;
};

// ---- The settings and the points of a case ---------------------------------------------

TEST_F(Pushover, SettingsAddThePointsAndCopyFactorsAndFlags) {
  pushover_case({0.25, 0.5, 0.75});
  // One keep flag is set so the test can see that the flags reach KEEPFLAGS.
  edit_input(*ctx).caseset.lcase(1).keepflags(4) = 1;
  copy_pushover_settings(*ctx, 1);
  const auto& sc = ctx->state.stepctl;
  EXPECT_EQ(sc.PUSHSW, 1);
  EXPECT_EQ(sc.NPUSH, 3);
  EXPECT_EQ(sc.PTCOUNT, 4);  // three pushover points and the total-load point
  EXPECT_EQ(sc.PTFACTOR(2), 0.5);
  EXPECT_EQ(sc.KEEPFLAGS(4), 1);
}

// With the switch off, PTCOUNT stays at 1 and the 7.0 planted in PTFACTOR(1) survives, which shows
// that no factor was copied.
TEST_F(Pushover, SwitchOffAddsNoPointAndCopiesNoFactor) {
  pushover_case({0.25, 0.5});
  edit_input(*ctx).caseset.lcase(1).pushsw = 0;
  ctx->state.stepctl.PTFACTOR(1) = 7.0;
  copy_pushover_settings(*ctx, 1);
  EXPECT_EQ(ctx->state.stepctl.PTCOUNT, 1);
  EXPECT_EQ(ctx->state.stepctl.PTFACTOR(1), 7.0);
}

// What the scripted analysis saw at each run.
struct Seen {
  int point, levelpts, estmode, loopindex;
  std::array<double, 6> load, ptload, ptdisp;
  double dload, smove;
};

// Drives run_pushover_points with a scripted reload and analysis. The analysis reads the fixture's
// own arrays, so each Seen record shows what the driver left in them just before the run.
class PushoverPoints : public Pushover {
 protected:
  void SetUp() override {
    Pushover::SetUp();
    // Base cap load, one distinct value per slot, so a scaled slot and a kept slot can be told
    // apart.
    base = {10.0, 20.0, 30.0, 40.0, 50.0, 60.0};
    saved_ptload = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    saved_ptdisp = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  }

  // The reload puts the case's loads back: the base copies and 2.0 / 3.0 along the pile.
  bool run() {
    // The settings are copied on every run() so PTCOUNT, NPUSH, the factors and the flags reflect
    // what the test set up just before.
    copy_pushover_settings(*ctx, 1);
    const PushoverVectors v{load, base, ptload, ptdisp, saved_ptload, saved_ptdisp};
    auto reload = [this] {
      ++reloads;
      // Every node along the pile gets the same values, so the value read at node 5 shows only the
      // scaling done by the driver.
      for (int j = 1; j <= 201; ++j) {
        A().NDDLOAD1(1, j) = 2.0;
        A().NDSMOV1(1, j) = 3.0;
      }
      load = {-1, -1, -1, -1, -1, -1};  // overwritten from the base load before the run
    };
    auto analyse = [this] {
      const auto& sc = ctx->state.stepctl;
      seen.push_back({sc.PTINDEX, ctx->state.pilecase.levelpts, sc.ESTMODE, sc.LOOPINDEX, load, ptload, ptdisp,
                      A().NDDLOAD1(1, 5), A().NDSMOV1(1, 5)});
      // The fail_at-th call (counting from 1) reports failure; with fail_at at 0 every call
      // succeeds.
      return static_cast<int>(seen.size()) != fail_at;
    };
    return run_pushover_points(*ctx, 1, v, reload, analyse);
  }

  std::array<double, 6> load{}, base{}, ptload{}, ptdisp{}, saved_ptload{}, saved_ptdisp{};
  std::vector<Seen> seen;
  int reloads = 0;
  int fail_at = 0;
};

// With factors 0.25, 0.5 and 2.0 there are three runs and three reloads. Flag 4 keeps slot 3
// (force Z) at 30.0 and flag 8 keeps the soil movement at 3.0, while the distributed load scales:
// at the second point it is 2.0 × 0.5 = 1.0 and the load is {5, 10, 30, 20, 25, 30}.
TEST_F(PushoverPoints, ThreeFactorsRunThreePointsWithTheFreeComponentsScaled) {
  pushover_case({0.25, 0.5, 2.0});
  edit_input(*ctx).caseset.lcase(1).keepflags(4) = 1;  // force Z kept
  edit_input(*ctx).caseset.lcase(1).keepflags(8) = 1;  // soil movement kept
  ASSERT_TRUE(run());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(reloads, 3);
  const double f[3] = {0.25, 0.5, 2.0};
  for (int p = 0; p < 3; ++p) {
    const Seen& s = seen[static_cast<std::size_t>(p)];
    EXPECT_EQ(s.point, p + 1);
    EXPECT_EQ(s.levelpts, 1);
    EXPECT_EQ(s.estmode, 0);
    EXPECT_EQ(s.loopindex, 1);
    const std::array<double, 6> expect{10 * f[p], 20 * f[p], 30.0, 40 * f[p], 50 * f[p], 60 * f[p]};
    EXPECT_EQ(s.load, expect) << "point " << p + 1;
    EXPECT_DOUBLE_EQ(s.dload, 2.0 * f[p]);
    EXPECT_EQ(s.smove, 3.0);
  }
  // levelpts is 1 during every run and back to 0 once the points are done.
  EXPECT_EQ(ctx->state.pilecase.levelpts, 0);

  // One banner, the runtime and status lines of every point, the STIFFDUMP point lines.
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_NE(rt.find("\n     * INCREMENTAL/PUSHOVER ANALYSIS *\n"), std::string::npos) << rt;
  // The first and last occurrences of the banner coincide, so it is written once, not once per
  // point.
  EXPECT_EQ(rt.find("* INCREMENTAL/PUSHOVER ANALYSIS *"), rt.rfind("* INCREMENTAL/PUSHOVER ANALYSIS *"));
  EXPECT_NE(rt.find("\n     INCREMENTAL/PUSHOVER ANALYSIS, POINT :    3/   3 FACTOR :      2.00000\n"),
            std::string::npos)
      << rt;
  EXPECT_EQ(lines(fch::STATUSFILE),
            (std::vector<std::string>{"      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    1/   3 FACTOR :      0.25000",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    2/   3 FACTOR :      0.50000",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    3/   3 FACTOR :      2.00000"}));
  // Each point's line carries a five-wide point number.
  EXPECT_EQ(lines(fch::STIFFDUMP),
            (std::vector<std::string>{"     POINT=    1", "     POINT=    2", "     POINT=    3"}));
  EXPECT_TRUE(has_line(fch::RESULTSFILE, "     * INCREMENTAL/PUSHOVER ANALYSIS *"));
  EXPECT_TRUE(has_line(fch::RESULTTABLES, "     * INCREMENTAL/PUSHOVER ANALYSIS *"));
}

// A case given at a point of definition: the prescribed values start from their saved
// copies at every point and follow the factor where the component is not kept.
TEST_F(PushoverPoints, PrescribedValuesFollowTheFactor) {
  // The 9s placed in ptload must not show through: the second point starts from the saved copies.
  // Slot 2 is 2.0 × 0.25 = 0.5, not 0.5 × 0.25 from the first point's value, and slot 1 stays at
  // its saved 1.0 because X is kept.
  pushover_case({0.5, 0.25});
  edit_input(*ctx).loadinput.lcase(1).CASEPTDEF = 1;
  edit_input(*ctx).caseset.lcase(1).keepflags(1) = 1;  // X kept
  ptload = {9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(run());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].ptload, (std::array<double, 6>{1.0, 0.5, 0.75, 1.0, 1.25, 1.5}));
  EXPECT_EQ(seen[1].ptdisp, (std::array<double, 6>{0.1, 0.05, 0.075, 0.1, 0.125, 0.15}));
}

// The keep flags follow the input order of the components (X, Y, about Z, Z, about Y,
// about X), as the echo names them; the cap slots run X, Y, Z, about X, about Y, about Z.
struct KeepCase {
  // Model number for the run.
  int model;
  int flag;  // the one keep flag set
  int slot;  // the one cap slot that keeps its full value
};

// One run at factor 0.5 per case; only the mapped slot and the slots beyond the model's components
// keep the full base value.
class KeepFlags : public PushoverPoints, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepFlags, KeepTheNamedComponent) {
  const KeepCase& k = GetParam();
  ctx->run.anlctl.model = k.model;
  pushover_case({0.5});
  edit_input(*ctx).caseset.lcase(1).keepflags(k.flag) = 1;
  ASSERT_TRUE(run());
  ASSERT_EQ(seen.size(), 1u);
  // Slots beyond the model's components are expected untouched. For KeepCase{3, 3, 6}, flag 3
  // (about Z) keeps slot 6, giving {5, 10, 15, 20, 25, 60}.
  const int ndof = k.model == 2 ? 3 : 6;
  for (int c = 1; c <= 6; ++c) {
    const double b = base[static_cast<std::size_t>(c - 1)];
    const double expect = (c == k.slot || c > ndof) ? b : 0.5 * b;
    EXPECT_EQ(seen[0].load[static_cast<std::size_t>(c - 1)], expect) << "slot " << c;
  }
}

// The spatial cases map flags 3 to 6 onto slots 6, 3, 5 and 4. The planar cases map flags 1 to 3
// straight onto slots 1 to 3.
INSTANTIATE_TEST_SUITE_P(Pushover, KeepFlags,
                         ::testing::Values(KeepCase{3, 1, 1}, KeepCase{3, 2, 2}, KeepCase{3, 3, 6},
                                           KeepCase{3, 4, 3}, KeepCase{3, 5, 5}, KeepCase{3, 6, 4},
                                           KeepCase{2, 1, 1}, KeepCase{2, 2, 2}, KeepCase{2, 3, 3}));

// The second run takes place (two records) but no third follows. Its STIFFDUMP line is absent, so
// only the point whose run succeeded has its line there. levelpts is reset on this early return
// too.
TEST_F(PushoverPoints, AFailedRunEndsThePointsAtOnce) {
  pushover_case({0.25, 0.5, 0.75});
  fail_at = 2;
  EXPECT_FALSE(run());
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(lines(fch::STIFFDUMP), (std::vector<std::string>{"     POINT=    1"}));
  EXPECT_EQ(ctx->state.pilecase.levelpts, 0);
}

// Flag 7 keeps the distributed load at its reloaded 2.0, while the soil movement, without flag 8,
// follows the factor: 3.0 × 0.5 = 1.5.
TEST_F(PushoverPoints, DistributedLoadKeptWhenItsFlagIsSet) {
  pushover_case({0.5});
  edit_input(*ctx).caseset.lcase(1).keepflags(7) = 1;
  ASSERT_TRUE(run());
  EXPECT_EQ(seen[0].dload, 2.0);
  EXPECT_EQ(seen[0].smove, 1.5);
}

// With PTINDEX 1 nothing is written. With PTINDEX 4 each of the four channels gets the heading in
// its own layout of blank lines.
TEST_F(Pushover, TotalLoadLinesOnlyAfterOtherPoints) {
  ctx->state.stepctl.PTINDEX = 1;
  total_load_lines(*ctx);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "");
  ctx->state.stepctl.PTINDEX = 4;
  total_load_lines(*ctx);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "\n     ANALYSIS DUE TO TOTAL LOAD\n");
  EXPECT_EQ(text(fch::ITERTRACE), "     ANALYSIS DUE TO TOTAL LOAD\n");
  EXPECT_EQ(text(fch::RESULTSFILE), "\n\n     * ANALYSIS DUE TO TOTAL LOAD *\n\n");
  EXPECT_EQ(text(fch::SUMMARYFILE), "\n\n     * ANALYSIS DUE TO TOTAL LOAD *\n\n");
}

// ---- The endings ---------------------------------------------------------------------

class PushoverEnding : public Pushover {
 protected:
  // The ending is for pushover point 2 of 3 at factor 0.5, which is what the "N: 2 FACTOR :
  // 0.5000" lines show.
  void SetUp() override {
    Pushover::SetUp();
    auto& sc = ctx->state.stepctl;
    sc.PTINDEX = 2;
    sc.PTCOUNT = 4;
    sc.NPUSH = 3;
    sc.PTFACTOR(2) = 0.5;
    ctx->state.pilecase.levelpts = 1;
    // Saved copies of the loads along the pile (what NODECOPY kept at entry) and the
    // soil-movement profile of the case.
    for (int j = 1; j <= 201; ++j) {
      // The saved pile loads are 4.0 and 6.0. The current ones are left at 75 % of them (3.0 and
      // 4.5), as after a last attempt at 75 %.
      A().NDLOADB1(1, j) = 4.0;
      A().NDLOADA1(1, j) = 6.0;
      A().NDDLOAD1(1, j) = 4.0 * 0.75;
      A().NDSMOV1(1, j) = 6.0 * 0.75;
    }
    // Two soil-movement levels. At 50 % the pass should see worky(1) = 8.0 × 0.5 = 4 and workz(2)
    // = -2.0 × 0.5 = -1.
    edit_input(*ctx).pileglobals.nsmv = 2;
    ctx->state.smovelevel.casey(1) = 8.0;
    ctx->state.smovelevel.casez(2) = -2.0;

    // Scripted spatial result pass. It records the store mode, whether the scratch file is open
    // and the working values at node 7, returns F = -1000 u, and hands back pass_status.
    pass.force = [this](RunContext& c, std::span<double, 6> F, std::span<const double, 6> u, int& status) {
      ++forces;
      mode_in_pass = c.state.pilecall.storemode;
      scratch_open = c.run.units.is_open(fch::PILESCRATCH);
      dload_in_pass = A().NDDLOAD1(1, 7);
      smove_in_pass = A().NDSMOV1(1, 7);
      worky_in_pass = c.state.smovelevel.worky(1);
      workz_in_pass = c.state.smovelevel.workz(2);
      for (std::size_t k = 0; k < 6; ++k) F[k] = -1000.0 * u[k];
      status = pass_status;
    };
    // The planar pass returns F = +1000 u, with the opposite sign to the spatial one. The
    // constrained planar test relies on this to get {100, 200, 3} from U.
    pass.force2d = [this](RunContext& c, std::span<double, 3> F, std::span<const double, 3> u, int& status) {
      ++forces;
      mode_in_pass = c.state.pilecall.storemode;
      scratch_open = c.run.units.is_open(fch::PILESCRATCH);
      dload_in_pass = A().NDDLOAD1(1, 7);
      for (std::size_t k = 0; k < 3; ++k) F[k] = 1000.0 * u[k];
      status = pass_status;
    };
    // report_after_pass keeps the pass count at report time, so the tests can check that the
    // report follows the pass. report_status lets a test make the report fail.
    pass.report = [this](RunContext& c) {
      ++reports;
      report_after_pass = forces;
      mode_in_report = c.state.pilecall.storemode;
      c.state.reportwords.status = report_status;
    };
  }

  void end3d() {
    capsolve_pushover_ending(*ctx, st, 0, status, loadout, dispout, load, ptload, ptdisp, ptcoord, flags, pass);
  }
  // The planar ending sees only the first three slots of each six-slot array and the first two of
  // ptcoord.
  void end2d() {
    ctx->run.anlctl.model = 2;
    capsolve2d_pushover_ending(*ctx, st2, 0, status, std::span<double, 3>(loadout.data(), 3),
                               std::span<double, 3>(dispout.data(), 3), std::span<double, 3>(load.data(), 3),
                               std::span<double, 3>(ptload.data(), 3), std::span<double, 3>(ptdisp.data(), 3),
                               std::span<double, 2>(ptcoord.data(), 2), std::span<int, 3>(flags.data(), 3), pass);
  }

  CapLoopState st;
  CapLoopState2D st2;
  int status = 0;
  std::array<double, 6> loadout{}, dispout{}, load{}, ptload{}, ptdisp{};
  std::array<double, 3> ptcoord{};
  std::array<int, 6> flags{};
  PushoverPass pass;
  int forces = 0, reports = 0, report_after_pass = -1;
  int mode_in_pass = -1, mode_in_report = -1;
  bool scratch_open = false;
  double dload_in_pass = 0, smove_in_pass = 0, worky_in_pass = 0, workz_in_pass = 0;
  int pass_status = 0, report_status = 0;
};

// The spatial loop after its last step converged on the full load.
TEST_F(PushoverEnding, SpatialFullLoad) {
  // SSTOP 1 with START 1.0 is the converged full-load case. The outputs are L0 and u as they
  // stand, the pass and the report run in store mode 1, and both the mode and the scratch file are
  // reset afterwards.
  st.SSTOP = 1;
  st.step = 3;
  st.START = 1.0;
  st.L0 = {100, 200, 300, 400, 500, 600};
  load = st.L0;
  st.u = {0.1, 0.2, 0.3, 0.004, 0.005, 0.006};
  end3d();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    1 ANALYSIS COMPLETED"});
  EXPECT_EQ(forces, 1);
  EXPECT_EQ(mode_in_pass, 1);
  EXPECT_TRUE(scratch_open);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(report_after_pass, 1);
  EXPECT_EQ(mode_in_report, 1);
  EXPECT_EQ(loadout, st.L0);
  EXPECT_EQ(dispout, st.u);
  EXPECT_EQ(ctx->state.pilecall.storemode, 0);
  EXPECT_FALSE(ctx->run.units.is_open(fch::PILESCRATCH));
  EXPECT_TRUE(has_line(fch::RESULTSFILE, "       N:    2  FACTOR :    0.5000"));
  EXPECT_TRUE(has_line(fch::RESULTTABLES, "        1   N:    2  FACTOR :    0.5000"));
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("COULD NOT GET SOLUTION"), std::string::npos);
  EXPECT_EQ(text(fch::RESULTSFILE).find("PARTIAL POINT"), std::string::npos);
  // The loads along the pile are left as the last iteration had them.
  EXPECT_EQ(dload_in_pass, 3.0);
}

// The spatial loop that ended on the smallest step after converging at 50 % (its last
// attempt was at 75 %): everything at 50 %.
TEST_F(PushoverEnding, SpatialPartialSolutionReportsTheLevelReached) {
  // START 0.5 drives the result: loadout is 0.5 × L0 rather than the 75 % left in load. The pile
  // values are rebuilt from the saved copies: 4.0 × 0.5 = 2.0 and 6.0 × 0.5 = 3.0.
  st.SSTOP = -1;
  st.step = 3;
  st.START = 0.5;
  st.L0 = {100, 200, 300, 400, 500, 600};
  for (std::size_t k = 0; k < 6; ++k) load[k] = 0.75 * st.L0[k];
  st.u = {0.1, 0.2, 0.3, 0.004, 0.005, 0.006};
  end3d();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD"});
  EXPECT_EQ(loadout, (std::array<double, 6>{50, 100, 150, 200, 250, 300}));
  EXPECT_EQ(dispout, st.u);
  EXPECT_EQ(dload_in_pass, 2.0);  // 4.0 saved, at 50 %
  EXPECT_EQ(smove_in_pass, 3.0);  // 6.0 saved, at 50 %
  EXPECT_EQ(worky_in_pass, 4.0);
  EXPECT_EQ(workz_in_pass, -1.0);
  EXPECT_NE(text(fch::RUNTIMEFILE).find("  RESULTS ARE FOR    50.00% OF THE TOTAL LOAD"), std::string::npos);
  EXPECT_EQ(reports, 1);
  // The point's record is marked with the level reached.
  for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE})
    EXPECT_TRUE(has_line(ch, "     ** PARTIAL POINT **  SOLUTION AT    50.00 % OF THE LOAD OF THE POINT")) << ch;
}

// No converged step, either way: the failure ending, no result pass, no report.
struct NoStep {
  const char* label;
  int sstop, s;
  double start;
};

class PushoverSpatialNoStep : public PushoverEnding, public ::testing::WithParamInterface<NoStep> {};

TEST_P(PushoverSpatialNoStep, TakesTheFailureEnding) {
  const NoStep& k = GetParam();
  st.SSTOP = k.sstop;
  st.step = k.s;
  st.START = k.start;
  end3d();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    3 NO CONVERGENCE ON PILE CAP"});
  // The summary and the results get the same four lines: a blank, the point line, and the two
  // failure lines.
  EXPECT_EQ(lines(fch::SUMMARYFILE),
            (std::vector<std::string>{"", "       N:    2  FACTOR :    0.5000", "    ** SOLUTION NOT ACHIEVED ",
                                      "    ** NO CONVERGENCE ON PILE CAP"}));
  EXPECT_EQ(lines(fch::RESULTSFILE),
            (std::vector<std::string>{"", "       N:    2  FACTOR :    0.5000", "    ** SOLUTION NOT ACHIEVED ",
                                      "    ** NO CONVERGENCE ON PILE CAP"}));
  EXPECT_EQ(forces, 0);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(ctx->state.pilecall.storemode, 0);
}

// Both ways of reaching no converged step: ending on the smallest step within step 1 (SSTOP -1,
// step 1), or never entering a step (SSTOP 0, step 0).
INSTANTIATE_TEST_SUITE_P(Pushover, PushoverSpatialNoStep,
                         ::testing::Values(NoStep{"SmallestStepInStepOne", -1, 1, 0.0},
                                           NoStep{"FirstStepAboveTheLoad", 0, 0, 0.0}),
                         [](const auto& i) { return std::string(i.param.label); });

// Point of definition: the load is the negated group force, of the last solve at the
// full load, of the result pass at part of the load.
TEST_F(PushoverEnding, SpatialPointOfDefinitionFullLoad) {
  // At the full load the load is the negation of the first six entries of f12: -(-7) = 7 and so
  // on. The seventh entry, 0.5, does not reach the output.
  st.SSTOP = 1;
  st.step = 2;
  st.START = 1.0;
  st.ptmode = 1;
  st.u = {1, 2, 3, 4, 5, 6};
  st.rep.last.f12 = {-7, -8, -9, -10, -11, -12, 0.5, 0, 0, 0, 0, 0};
  end3d();
  EXPECT_EQ(loadout, (std::array<double, 6>{7, 8, 9, 10, 11, 12}));
}

// At part of the load, the load comes from the scripted pass: -(-1000 × u) gives {1000, …, 6000}.
// The prescribed displacements are scaled by START: 0.25 × {0.4, 0, 0, 0, 0, 0.8} = {0.1, 0, 0, 0,
// 0, 0.2}.
TEST_F(PushoverEnding, SpatialPointOfDefinitionPartial) {
  st.SSTOP = -1;
  st.step = 2;
  st.START = 0.25;
  st.ptmode = 1;
  st.D0 = {0.4, 0, 0, 0, 0, 0.8};
  st.u = {1, 2, 3, 4, 5, 6};
  st.rep.last.f12 = {-7, -8, -9, -10, -11, -12, 0.5, 0, 0, 0, 0, 0};
  end3d();
  EXPECT_EQ(loadout, (std::array<double, 6>{1000, 2000, 3000, 4000, 5000, 6000}));
  EXPECT_EQ(ptdisp, (std::array<double, 6>{0.1, 0, 0, 0, 0, 0.2}));
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    2 SOLUTION AT    25.00 % OF THE TOTAL LOAD"});
}

// The directory in this path does not exist, so opening the scratch file fails. The ending returns
// kStatusFileError before any pass or report, and still resets the store mode.
TEST_F(PushoverEnding, ScratchFileThatCannotBeOpenedEndsWithTheFileError) {
  ctx->run.filenames.records(frec::PILESCRATCH) = "no/such/dir/pile.scr";
  st.SSTOP = 1;
  st.step = 1;
  st.START = 1.0;
  end3d();
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_EQ(forces, 0);
  EXPECT_EQ(reports, 0);
  EXPECT_NE(text(fch::RUNTIMEFILE).find("     THE PILE SCRATCH FILE CANNOT BE OPENED: "), std::string::npos);
  EXPECT_EQ(ctx->state.pilecall.storemode, 0);
}

TEST_F(PushoverEnding, FailedPassWritesNoReportAndAFailedReportEndsTheRun) {
  st.SSTOP = 1;
  st.step = 1;
  st.START = 1.0;
  // A nonzero pass status is handed back unchanged, and neither the report nor the point line in
  // the results is written.
  pass_status = 104;
  end3d();
  EXPECT_EQ(status, 104);
  EXPECT_EQ(reports, 0);
  EXPECT_FALSE(has_line(fch::RESULTSFILE, "       N:    2  FACTOR :    0.5000"));

  // The status is cleared by hand before the second call so that only the report's failure can set
  // it.
  status = 0;
  pass_status = 0;
  report_status = kStatusFileError;
  end3d();
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_EQ(ctx->state.pilecall.storemode, 0);
}

// ---- Planar ---------------------------------------------------------------------------

TEST_F(PushoverEnding, PlanarFullLoad) {
  // In the converged planar ending the load comes from FA and the displacements from U. The 99 in
  // slot 6 of load lies outside the three-slot span and plays no part.
  st2.SSTOP = kStepsConverged;
  st2.step = 2;
  st2.START = 1.0;
  load = {10, 20, 30, 0, 0, 99};
  st2.FA = {10, 20, 30};
  st2.U = {0.1, 0.2, 0.003};
  end2d();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    1 ANALYSIS COMPLETED"});
  EXPECT_EQ(forces, 1);
  EXPECT_TRUE(scratch_open);
  EXPECT_EQ(mode_in_pass, 1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(report_after_pass, 1);
  EXPECT_EQ((std::array<double, 3>{loadout[0], loadout[1], loadout[2]}), (std::array<double, 3>{10, 20, 30}));
  EXPECT_EQ((std::array<double, 3>{dispout[0], dispout[1], dispout[2]}), st2.U);
  EXPECT_EQ(ctx->state.pilecall.storemode, 0);
  EXPECT_TRUE(has_line(fch::SUMMARYFILE, "       N:    2  FACTOR :    0.5000"));
}

TEST_F(PushoverEnding, PlanarPartialSolution) {
  // FA holds the failed attempt at 75 %; the output follows START instead: 0.5 × {10, 20, 30} =
  // {5, 10, 15}. The distributed load is rebuilt as 4.0 × 0.5 = 2.0.
  st2.SSTOP = kStepsSmallest;
  st2.step = 3;
  st2.START = 0.5;
  load = {10, 20, 30, 0, 0, 99};
  st2.FA = {7.5, 15, 22.5};  // the failed attempt at 75 %
  st2.U = {0.1, 0.2, 0.003};
  end2d();
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD"});
  EXPECT_EQ((std::array<double, 3>{loadout[0], loadout[1], loadout[2]}), (std::array<double, 3>{5, 10, 15}));
  EXPECT_EQ(dload_in_pass, 2.0);
  for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE})
    EXPECT_TRUE(has_line(ch, "     ** PARTIAL POINT **  SOLUTION AT    50.00 % OF THE LOAD OF THE POINT")) << ch;
}

// With CONSTR set and W6SET marking W6 as filled, the full-load output is the first three entries
// of W6.
TEST_F(PushoverEnding, PlanarConstrainedTakesTheResistingForce) {
  st2.SSTOP = kStepsConverged;
  st2.step = 1;
  st2.START = 1.0;
  st2.CONSTR = 1;
  st2.rep.last.W6SET = 1;
  st2.rep.last.W6 = {3, 4, 5, 0.1, 0, 0};
  st2.U = {0.1, 0.2, 0.003};
  end2d();
  EXPECT_EQ((std::array<double, 3>{loadout[0], loadout[1], loadout[2]}), (std::array<double, 3>{3, 4, 5}));

  // Part of the load: the resisting force of the result pass (scripted 1000 u).
  st2.SSTOP = kStepsSmallest;
  // At part of the load the output is the scripted +1000 U = {100, 200, 3}. The prescribed
  // displacements are 0.5 × D0 = {0.1, 0, 0.005}.
  st2.step = 2;
  st2.START = 0.5;
  st2.D0 = {0.2, 0.0, 0.01};
  end2d();
  EXPECT_EQ((std::array<double, 3>{loadout[0], loadout[1], loadout[2]}), (std::array<double, 3>{100, 200, 3}));
  EXPECT_EQ((std::array<double, 3>{ptdisp[0], ptdisp[1], ptdisp[2]}), (std::array<double, 3>{0.1, 0.0, 0.005}));
}

// One planar no-step case: a test label, the SSTOP value and the step count.
struct NoStep2D {
  const char* label;
  int ending, nstep;
};

class PushoverPlanarNoStep : public PushoverEnding, public ::testing::WithParamInterface<NoStep2D> {};

TEST_P(PushoverPlanarNoStep, TakesTheFailureEnding) {
  st2.SSTOP = GetParam().ending;
  st2.step = GetParam().nstep;
  end2d();
  EXPECT_EQ(lines(fch::STATUSFILE), std::vector<std::string>{"    3 NO CONVERGENCE ON PILE CAP"});
  EXPECT_TRUE(has_line(fch::SUMMARYFILE, "    ** SOLUTION NOT ACHIEVED "));
  EXPECT_TRUE(has_line(fch::RESULTSFILE, "    ** NO CONVERGENCE ON PILE CAP"));
  EXPECT_EQ(forces, 0);
  EXPECT_EQ(reports, 0);
}

// These are the planar counterparts of the spatial no-step cases, using the named step endings
// kStepsSmallest and kStepsNotEntered.
INSTANTIATE_TEST_SUITE_P(Pushover, PushoverPlanarNoStep,
                         ::testing::Values(NoStep2D{"SmallestStepInStepOne", kStepsSmallest, 1},
                                           NoStep2D{"FirstStepAboveTheLoad", kStepsNotEntered, 0}),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace trelk::analysis
