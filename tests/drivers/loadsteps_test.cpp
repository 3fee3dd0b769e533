// The load-step controller of both cap analyses, with a scripted model: the levels of
// the steps (clipped to the full load), a failed step halved and retried from the last
// converged level, the retry of a failed clipped step, the end on the smallest step with
// the warning of its cause, an abort, and the values kept at each converged level.
#include "drivers/loadsteps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"

namespace loadstepstest {
namespace {

using trelk::RunContext;
using trelk::analysis::Kept;
using trelk::analysis::LoadSteps;
using trelk::analysis::StepEnd;
using trelk::analysis::StepModel;
namespace fch = trelk::model::fch;
namespace tu = trelk::testutil;
namespace an = trelk::analysis;

// A model whose steps end as the script says at their level: the levels in `fail` fail,
// the others converge. It records the step number and level of every step, and keeps the
// level as the value its endings would report.
struct Scripted final : StepModel {
  std::vector<double> fail;
  std::function<StepEnd(const LoadSteps&)> end;  // when set, decides instead of `fail`
  std::function<bool(const LoadSteps&)> done;    // when set, the answer of step_done
  std::vector<std::pair<int, double>> steps;     // (step number, level) of every step
  double u = 0.0, u_step = 0.0;                  // "displacement": the level, kept at convergence
  int backs = 0;
  Kept<double> kept;

  StepEnd run_step(const LoadSteps& ls) override {
    steps.emplace_back(ls.step, ls.TCUR);
    u_step = ls.TCUR;
    kept.last = ls.TCUR;
    if (end) return end(ls);
    for (double f : fail) {
      if (std::fabs(ls.TCUR - f) < 1e-12) return StepEnd::Failed;
    }
    return StepEnd::Converged;
  }
  void keep_converged() override {
    u = u_step;
    kept.keep();
  }
  void back_to_converged() override {
    u_step = u;
    ++backs;
  }
  bool step_done(const LoadSteps& ls) override { return done ? done(ls) : true; }
};

class LoadStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tu::make_temp_dir("loadsteps");
    ASSERT_FALSE(dir_.empty());
    ctx = std::make_unique<RunContext>();
    ASSERT_TRUE(tu::open_channels(*ctx, dir_, {fch::RESULTSFILE, fch::RUNTIMEFILE}, ".out"));
    ctx->run.numconst.tol14 = 1e-14;
    ctx->state.capctl.STEPFIRST = 0.3;
    ctx->state.capctl.STEPMIN = 0.1;
    ctx->state.capctl.CAPITMAX = 25;
  }
  void TearDown() override {
    ctx.reset();
    tu::remove_dir(dir_);
  }
  bool run() { return an::run_load_steps(*ctx, ls, m); }
  std::string text(int ch) {
    ctx->run.units.flush(ch);
    return tu::read_file(tu::channel_path(dir_, ch, ".out"));
  }
  std::vector<double> levels() const {
    std::vector<double> v;
    for (const auto& s : m.steps) v.push_back(s.second);
    return v;
  }
  std::vector<int> numbers() const {
    std::vector<int> v;
    for (const auto& s : m.steps) v.push_back(s.first);
    return v;
  }

  std::string dir_;
  std::unique_ptr<RunContext> ctx;
  LoadSteps ls;
  Scripted m;
};

// A first step of 0.3 gives the levels 0.3, 0.6, 0.9 and exactly 1.0 (the fourth step
// cut to end on the full load); the step size is never enlarged.
TEST_F(LoadStepsTest, StepsThatDoNotDivideTheLoadEndExactlyOnIt) {
  ASSERT_TRUE(run());
  ASSERT_EQ(levels().size(), 4u);
  EXPECT_DOUBLE_EQ(levels()[0], 0.3);
  EXPECT_DOUBLE_EQ(levels()[1], 0.6);
  EXPECT_DOUBLE_EQ(levels()[2], 0.3 + 0.3 + 0.3);
  EXPECT_EQ(levels()[3], 1.0);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ls.SSTOP, an::kStepsConverged);
  EXPECT_EQ(ls.START, 1.0);
  EXPECT_DOUBLE_EQ(ls.DT, 0.3);
  EXPECT_FALSE(an::no_step_converged(ls));
  EXPECT_EQ(m.u, 1.0);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "");
}

// A step that fails at 0.6 after 0.3 converged is retried at 0.45 with the same step
// number, from the displacement of the level reached.
TEST_F(LoadStepsTest, AFailedStepIsHalvedAndRetriedFromTheLevelReached) {
  // only the first attempt at 0.6 fails; the halved size then stays
  m.end = [](const LoadSteps& ls) {
    return std::fabs(ls.TCUR - 0.6) < 1e-12 && ls.DT > 0.2 ? StepEnd::Failed : StepEnd::Converged;
  };
  ASSERT_TRUE(run());
  const std::vector<double> v = levels();
  ASSERT_EQ(v.size(), 7u);
  EXPECT_NEAR(v[2], 0.45, 1e-15);
  EXPECT_NEAR(v[3], 0.6, 1e-15);
  EXPECT_NEAR(v[4], 0.75, 1e-15);
  EXPECT_NEAR(v[5], 0.9, 1e-15);
  EXPECT_EQ(v[6], 1.0);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m.backs, 1);
  EXPECT_EQ(ls.SSTOP, an::kStepsConverged);
  EXPECT_EQ(ls.START, 1.0);
}

// The step cut to end on the full load (0.9 to 1.0) fails: it is halved as it was run, so
// the retry goes to 0.95, above the converged level 0.9, not to 1.0 - 0.15.
TEST_F(LoadStepsTest, AFailedClippedStepIsRetriedAtHalfOfWhatIsLeft) {
  ctx->state.capctl.STEPMIN = 0.01;
  m.end = [](const LoadSteps& ls) {
    return ls.TCUR == 1.0 && ls.DT > 0.2 ? StepEnd::Failed : StepEnd::Converged;
  };
  ASSERT_TRUE(run());
  const std::vector<double> v = levels();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[3], 1.0);
  EXPECT_NEAR(v[4], 0.95, 1e-15);
  EXPECT_NEAR(ls.DT, 0.05, 1e-15);
  EXPECT_EQ(v[5], 1.0);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 4, 5}));
  EXPECT_EQ(ls.START, 1.0);
}

// Below the smallest step the loop ends on the level reached with the warning of the
// cause, to the results report of an ordinary analysis and to the runtime file.
struct SmallestCase {
  int solvstat;
  int anlkind;
  const char* warning;  // "" when none
  bool to_results;
};

class SmallestStep : public LoadStepsTest, public ::testing::WithParamInterface<SmallestCase> {};

TEST_P(SmallestStep, EndsOnTheLevelReachedWithTheWarningOfItsCause) {
  const SmallestCase& c = GetParam();
  ctx->state.pilestatus.solvstat = c.solvstat;
  ctx->state.pilecase.anlkind = c.anlkind;
  m.fail = {0.6, 0.45};  // 0.3 converges; 0.6 and the retry at 0.45 fail; 0.075 < STEPMIN
  ASSERT_TRUE(run());
  EXPECT_EQ(ls.SSTOP, an::kStepsSmallest);
  EXPECT_EQ(ls.TCUR, trelk::sp(1.1));
  EXPECT_EQ(ls.START, 0.3);
  EXPECT_EQ(ls.step, 2);
  EXPECT_NEAR(ls.DT, 0.075, 1e-15);
  EXPECT_FALSE(an::no_step_converged(ls));
  EXPECT_EQ(m.u, 0.3);
  // the value of the last solve belongs to the level that failed; the reported one to 0.3
  EXPECT_NEAR(m.kept.last, 0.45, 1e-15);
  EXPECT_EQ(m.kept.reported(ls), 0.3);
  const std::string line = c.warning[0] != '\0' ? std::string("\n\n     ** WARNING **  ") + c.warning + "\n\n" : "";
  EXPECT_EQ(text(fch::RUNTIMEFILE), line);
  EXPECT_EQ(text(fch::RESULTSFILE), c.to_results ? line : "");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SmallestStep,
    ::testing::Values(SmallestCase{1, 0, "NO CLOSURE ON LATERAL PILE ANALYSIS    ", true},
                      SmallestCase{5, 0, "P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)", true},
                      SmallestCase{2, 0, "", false},
                      SmallestCase{0, 0, "PILE CAP DISPL DOES NOT CONVERGE AFTER,   25  ITERATIONS", true},
                      SmallestCase{4, 0, "PILE CAP DISPL DOES NOT CONVERGE AFTER,   25  ITERATIONS", true},
                      SmallestCase{1, 11, "NO CLOSURE ON LATERAL PILE ANALYSIS    ", false}));

// No converged level: the first step fails down to the smallest step, or the first step
// is larger than the whole load and no step is run.
TEST_F(LoadStepsTest, NoConvergedLevel) {
  m.fail = {0.3, 0.15};
  ASSERT_TRUE(run());
  EXPECT_EQ(ls.SSTOP, an::kStepsSmallest);
  EXPECT_EQ(ls.step, 1);
  EXPECT_EQ(ls.START, 0.0);
  EXPECT_TRUE(an::no_step_converged(ls));

  ctx->state.capctl.STEPFIRST = 1.5;
  m.steps.clear();
  ASSERT_TRUE(run());
  EXPECT_TRUE(m.steps.empty());
  EXPECT_EQ(ls.SSTOP, an::kStepsNotEntered);
  EXPECT_EQ(ls.step, 0);
  EXPECT_EQ(ls.TCUR, 1.5);
  EXPECT_TRUE(an::no_step_converged(ls));
}

// A step that aborts, or a refusal after a step, ends the loop at once.
TEST_F(LoadStepsTest, AnAbortEndsTheLoopAtOnce) {
  m.end = [](const LoadSteps& ls) { return ls.step == 2 ? StepEnd::Abort : StepEnd::Converged; };
  EXPECT_FALSE(run());
  EXPECT_EQ(m.steps.size(), 2u);
  EXPECT_EQ(ls.START, 0.3);

  m.end = nullptr;
  m.steps.clear();
  m.done = [](const LoadSteps& ls) { return ls.step < 3; };
  EXPECT_FALSE(run());
  EXPECT_EQ(m.steps.size(), 3u);
  EXPECT_DOUBLE_EQ(ls.START, 0.3 + 0.3 + 0.3);
}

}  // namespace
}  // namespace loadstepstest
