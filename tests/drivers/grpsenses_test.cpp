// The check of group-factor option 1's senses after the load-step loop, on a scripted
// group whose lateral movement along Y is set by the senses in force: linear springs about
// an offset of 0.01 along Y that the senses choose. The load has no lateral part and the
// cap does not twist, so every pile head moves with the cap's translation.
#include "drivers/grpsenses.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "drivers/capsolve.hpp"
#include "model/channels.hpp"
#include "run/inputedit.hpp"

namespace {

using trelk::RunContext;
using trelk::analysis::CapGroup;
using trelk::analysis::CapLoopState;
using trelk::analysis::CapMat;
using trelk::analysis::CapVec;
using trelk::analysis::CapVecIn;
namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;
namespace tu = trelk::testutil;

constexpr std::array<double, 6> kSpring{1e5, 2e5, 3e5, 1e8, 2e8, 3e8};
constexpr double kOffset = 0.01;

class GroupSenses : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tu::make_temp_dir("grpsenses");
    ASSERT_FALSE(dir_.empty());
    ctx.run.workdir = dir_;
    ctx.run.filenames.records(frec::WARNSCRATCH) = "warn.scr";
    ctx.run.filenames.records(frec::PROGRESSFILE) = "progress.txt";
    ctx.run.filenames.records(frec::STOPFILE) = "stop.txt";
    ASSERT_TRUE(tu::open_channels(ctx, dir_, {fch::RUNTIMEFILE, fch::RESULTSFILE, fch::SUMMARYFILE, fch::ITERTRACE},
                                  ".out"));
    auto& c = ctx.state.capctl;
    c.CAPTOL = 1e-6;
    c.STEPFIRST = 1.0;
    c.STEPMIN = 0.01;
    c.CAPITMAX = 50;
    ctx.state.casecount.caseno = 1;
    edit_input(ctx).runcount.ncases = 1;
    ctx.state.stepctl.PTCOUNT = 1;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.run.numconst.grpopt = 1;
    ctx.run.numconst.npiles = 0;  // no pile factors to recompute: the script reads the senses

    group.force = [this](RunContext& c, CapVec F, CapVecIn u, int&) {
      ++calls;
      const auto& g = c.state.grpsense;
      const double y = offset(g.analysis.fixed ? g.analysis.treat[0] : g.step.sense[0], g.analysis.fixed);
      for (std::size_t k = 0; k < 6; ++k) F[k] = -kSpring[k] * (u[k] - (k == 1 ? y : 0.0));
    };
    group.tangent = [](RunContext&, CapMat K, CapVecIn, CapVecIn, int, int, int&) {
      for (double& x : K) x = 0.0;
      for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -kSpring[k];
    };
  }
  void TearDown() override {
    ctx.run.units.close_all();
    tu::remove_dir(dir_);
  }

  std::string text(int ch) {
    ctx.run.units.flush(ch);
    return tu::read_file(tu::channel_path(dir_, ch, ".out"));
  }

  bool run() {
    return trelk::analysis::capsolve_analyses(ctx, st, 0, status, load, ptload, ptdisp, ptcoord, flags, group);
  }

  static std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }

  // The cap's offset along Y for a sense (fixed: a repeated analysis' treatment, 0 none).
  std::function<double(double, bool)> offset;
  RunContext ctx;
  CapLoopState st;
  CapGroup group;
  int status = 0, calls = 0;
  std::array<double, 6> load{2e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  std::array<double, 6> ptload{}, ptdisp{};
  std::array<double, 3> ptcoord{};
  std::array<int, 6> flags{1, 1, 1, 1, 1, 1};

 private:
  std::string dir_;
};

// Senses that agree with the movement: the analysis stands as it ran, nothing is repeated.
TEST_F(GroupSenses, AgreeingSensesLeaveTheAnalysisAsItRan) {
  offset = [](double, bool) { return kOffset; };
  ASSERT_TRUE(run());
  const int once = calls;
  EXPECT_EQ(st.SSTOP, 1);
  EXPECT_NEAR(st.u[1], kOffset, 1e-9);
  EXPECT_EQ(ctx.state.grpsense.step.sense[0], 1.0);
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("GROUP FACTORS"), std::string::npos);
  EXPECT_EQ(calls, once);
  EXPECT_FALSE(ctx.state.grpsense.analysis.fixed);
}

// The fixed treatments in the order the repeats take them: the log's lines.
std::string repeat_line(const char* y) {
  return std::string("GROUP FACTORS (OPTION 1) FIXED FOR A REPEATED ANALYSIS, ALONG Y: ") + y +
         ", ALONG Z: NO LEADING ROW\n";
}

// Each sense moves the cap against itself, and without a leading row the cap moves along
// +Y with every head, which calls for a leading row after all: no state agrees with its
// own treatment. The first analysis ends with the negative sense and the cap moving +Y;
// the repeats take the positive sense (the cap moves -Y), the negative one (+Y again, a
// treatment analysed before), then no leading row along Y (+Y: the positive sense, tried);
// Z, along which nothing moves, has no leading row. Then the analysis is reported as one
// without a converged level, with the warning in the runtime log, the results and the
// summary.
TEST_F(GroupSenses, NoConsistentStateIsNotReportedAsCompleted) {
  offset = [](double s, bool fixed) { return fixed && s == 0.0 ? kOffset : -kOffset * s; };
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(st.no_consistent_state);
  EXPECT_TRUE(trelk::analysis::no_level_reported(st));
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_EQ(count(rt, "GROUP FACTORS (OPTION 1): THE SENSES IN FORCE DISAGREE WITH THE CAP MOVEMENT"), 1u) << rt;
  const auto a = rt.find(repeat_line("POSITIVE SENSE")), b = rt.find(repeat_line("NEGATIVE SENSE")),
             c = rt.find(repeat_line("NO LEADING ROW"));
  ASSERT_NE(a, std::string::npos) << rt;
  ASSERT_NE(b, std::string::npos) << rt;
  ASSERT_NE(c, std::string::npos) << rt;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(count(rt, "FIXED FOR A REPEATED ANALYSIS"), 3u) << rt;
  const std::string warning =
      "     ** WARNING **  GROUP FACTORS (OPTION 1): NO CAP MOVEMENT AGREES WITH THE SENSES OF ITS FACTORS";
  EXPECT_EQ(count(rt, warning), 1u) << rt;
  EXPECT_EQ(count(text(fch::RESULTSFILE), warning), 1u);
  EXPECT_EQ(count(text(fch::SUMMARYFILE), warning), 1u);
  EXPECT_EQ(rt.find("** NOTE **"), std::string::npos);
  EXPECT_EQ(rt.find("OF THE ANALYSIS THAT STANDS"), std::string::npos);
  EXPECT_FALSE(ctx.state.grpsense.analysis.fixed);
  // The repeated analyses start from the entry values of the load.
  EXPECT_EQ(load[0], 2e4);
}

// Without a leading row the cap does not move sideways: after the two senses, each of
// which moves the cap against itself, the analysis without a leading row agrees with its
// treatment; the runtime log says it stands and names the directions once.
TEST_F(GroupSenses, NoLeadingRowWhereTheCapDoesNotMoveAcross) {
  offset = [](double s, bool fixed) { return fixed && s == 0.0 ? 0.0 : -kOffset * s; };
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, 1);
  EXPECT_FALSE(st.no_consistent_state);
  EXPECT_NEAR(st.u[0], 2e4 / kSpring[0], 1e-9);
  EXPECT_NEAR(st.u[1], 0.0, 1e-12);
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_EQ(count(rt, "FIXED FOR A REPEATED ANALYSIS"), 3u) << rt;
  EXPECT_EQ(count(rt, "GROUP FACTORS (OPTION 1) OF THE ANALYSIS THAT STANDS, ALONG Y: NO LEADING ROW, ALONG Z: NO "
                      "LEADING ROW\n"),
            1u)
      << rt;
  EXPECT_EQ(count(rt, "** NOTE **  GROUP FACTORS (OPTION 1): NO LEADING ROW ALONG Y AND Z\n"
                      "                 EACH PILE TAKES THE MEAN OF ITS FACTORS FOR THE TWO SENSES"),
            1u)
      << rt;
  EXPECT_EQ(rt.find("WARNING"), std::string::npos);
}

// A repeated analysis whose factors change from iteration to iteration (the weights follow
// a lateral translation that turns: the tangent overstates the Y spring by 2 and the Z
// spring by 1.5, so the two converge at different rates) with a loose cap tolerance
// (1e-3): the increments pass the displacement test while the springs still carry some
// 1e-3 of the load less than applied. The iteration goes on until the group force
// balances the load within 1e-5 of its largest component (2e4 here: 0.2).
TEST_F(GroupSenses, RepeatedAnalysisWithChangingFactorsConvergesOnlyInBalance) {
  offset = [](double, bool) { return 0.0; };
  group.tangent = [](RunContext&, CapMat K, CapVecIn, CapVecIn, int, int, int&) {
    const std::array<double, 6> over{2.0, 2.0, 1.5, 1.0, 1.0, 1.0};
    for (double& x : K) x = 0.0;
    for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -kSpring[k] * over[k];
  };
  ctx.state.capctl.CAPTOL = 1e-3;
  ctx.state.capctl.CAPITMAX = 100;
  load = {2e4, 300.0, 500.0, 0.0, 0.0, 0.0};
  auto& g = ctx.state.grpsense;
  g.analysis.fixed = true;
  g.analysis.treat[0] = 1.0;
  g.analysis.treat[1] = 1.0;
  ASSERT_TRUE(trelk::analysis::capsolve_loop(ctx, st, 0, status, load, ptload, ptdisp, ptcoord, flags, group));
  EXPECT_EQ(st.SSTOP, 1);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(kSpring[k] * st.u[k], load[k], 0.2) << "component " << k + 1;
  g.analysis = {};
}

}  // namespace

// The analysis that a repeat throws away leaves no words in the results and the summary
// report: each group evaluation below writes a line naming whether the treatment was fixed,
// and after the repeats only the lines of a repeated analysis stand. The runtime log says,
// once for each repeat, that the load steps start again and how far the analysis thrown
// away reached (the full load, as its senses disagreed only at the end).
TEST_F(GroupSenses, ARepeatTakesBackTheWordsOfTheAnalysisItThrowsAway) {
  offset = [](double s, bool fixed) { return fixed && s == 0.0 ? 0.0 : -kOffset * s; };
  const auto force = group.force;
  group.force = [force](RunContext& c, CapVec F, CapVecIn u, int& st) {
    const char* line = c.state.grpsense.analysis.fixed ? "EVALUATION WITH THE TREATMENT FIXED" : "EVALUATION OF THE FIRST ANALYSIS";
    c.run.units.write_line(fch::RESULTSFILE, line);
    c.run.units.write_line(fch::SUMMARYFILE, line);
    force(c, F, u, st);
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, 1);
  for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE}) {
    const std::string t = text(ch);
    EXPECT_EQ(count(t, "EVALUATION OF THE FIRST ANALYSIS"), 0u) << t;
    EXPECT_GT(count(t, "EVALUATION WITH THE TREATMENT FIXED"), 0u) << t;
  }
  // Each repeated analysis says once that the steps start again: one for each treatment
  // fixed (here three, as in NoLeadingRowWhereTheCapDoesNotMoveAcross).
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_EQ(count(rt, "     THE LOAD STEPS START AGAIN WITH THE GROUP FACTORS (OPTION 1) FIXED\n"
                      "     THE PASS THROWN AWAY REACHED   100.00 % OF THE LOAD\n"),
            3u)
      << rt;
  EXPECT_EQ(count(rt, "THE LOAD STEPS START AGAIN"), count(rt, "FIXED FOR A REPEATED ANALYSIS")) << rt;
}
