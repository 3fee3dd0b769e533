// The load-step controller of both cap analyses, with a scripted model: the levels of
// the steps (clipped to the full load), a failed step halved and retried from the last
// converged level, the retry of a failed clipped step, the end on the smallest step with
// the warning of its cause, an abort, and the values kept at each converged level.
#include "drivers/loadsteps.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/capresolution.hpp"
#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"
#include "model/filenames.hpp"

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
  std::function<void(const LoadSteps&)> piles;   // when set, the pile failures of the step's evaluation
  std::function<bool(const LoadSteps&)> swings;  // when set, the guard halves an increment of a guarded step
  RunContext* speaks = nullptr;                  // when set, every step writes a line to the results report
  std::vector<std::pair<int, double>> steps;     // (step number, level) of every step
  std::vector<bool> guards;                      // whether each step ran guarded
  double u = 0.0, u_step = 0.0;                  // "displacement": the level, kept at convergence
  int backs = 0;
  int restarts = 0;
  bool halved = false;
  Kept<double> kept;

  StepEnd run_step(const LoadSteps& ls, bool guarded) override {
    steps.emplace_back(ls.step, ls.TCUR);
    guards.push_back(guarded);
    halved = guarded && swings && swings(ls);
    u_step = ls.TCUR;
    kept.last = ls.TCUR;
    if (piles) piles(ls);
    if (speaks) {
      char line[64];
      std::snprintf(line, sizeof line, "STEP %d AT %.4f %s", ls.step, ls.TCUR, guarded ? "GUARDED" : "PLAIN");
      speaks->run.units.write_line(fch::RESULTSFILE, line);
    }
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
  bool swing_halved() const override { return halved; }
  void restart() override {
    u = u_step = 0.0;
    kept = {};
    ++restarts;
  }
  void set_pass_aside() override {
    aside_u = u;
    aside_u_step = u_step;
    aside_kept = kept;
    ++asides;
  }
  void put_pass_back() override {
    u = aside_u;
    u_step = aside_u_step;
    kept = aside_kept;
    ++put_backs;
  }
  bool step_done(const LoadSteps& ls) override { return done ? done(ls) : true; }

  double aside_u = 0.0, aside_u_step = 0.0;
  Kept<double> aside_kept;
  int asides = 0, put_backs = 0;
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
  bool run() { return an::run_load_steps(*ctx, ls, m, status); }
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
  int status = 0;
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

void PrintTo(const SmallestCase& c, std::ostream* os) {
  *os << "{solver status " << c.solvstat << ", analysis kind " << c.anlkind << ", warning \"" << c.warning << "\""
      << (c.to_results ? ", also in the results" : "") << "}";
}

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

// A smallest step below the resolution of the level reached: the halving stops where a
// step no longer raises the level, and the analysis ends there as on the smallest step,
// instead of "converging" for ever on the level it already holds.
TEST_F(LoadStepsTest, AStepBelowTheResolutionOfTheLevelEndsTheLoop) {
  ctx->state.capctl.STEPFIRST = 0.5;
  ctx->state.capctl.STEPMIN = 1e-300;
  m.end = [](const LoadSteps& s) { return s.TCUR > 0.5 ? StepEnd::Failed : StepEnd::Converged; };
  m.done = [this](const LoadSteps&) { return m.steps.size() < 10000; };  // the old loop's guard in this test
  ASSERT_TRUE(run());
  EXPECT_EQ(ls.SSTOP, an::kStepsSmallest);
  EXPECT_EQ(ls.START, 0.5);
  EXPECT_EQ(m.kept.reported(ls), 0.5);
  // One converged step and one failed attempt per halving down to the level's resolution
  // (2^-53 of it).
  EXPECT_LE(m.steps.size(), 60u);
  EXPECT_NE(text(fch::RUNTIMEFILE).find("PILE CAP DISPL DOES NOT CONVERGE"), std::string::npos);
}

// The count of steps is bounded by the smallest step: a first step below it is raised to
// it (at most the whole load), with a warning, once in the runtime file and once in the
// results report of an ordinary analysis. A first step of 1e-300 (which would need 1e300
// steps) with a smallest step of 0.01 thus takes the 100 steps of 0.01 to the full load;
// a smallest step above the load makes the first step the whole load. (The guard in
// step_done stands in for a stop request of a run that would not end.)
TEST_F(LoadStepsTest, AFirstStepBelowTheSmallestIsRaisedToIt) {
  struct Case {
    double first, smallest;
    std::size_t steps;  // steps to the full load
    double level1;      // the level of the first step
  };
  bool again = false;
  for (const Case c : {Case{1e-300, 0.01, 100, 0.01}, Case{0.25, 2.0, 1, 1.0}}) {
    if (std::exchange(again, true)) {
      TearDown();
      SetUp();
    }
    ctx->state.capctl.STEPFIRST = c.first;
    ctx->state.capctl.STEPMIN = c.smallest;
    m = Scripted{};
    m.done = [this](const LoadSteps&) { return m.steps.size() < 100000; };
    ASSERT_TRUE(run());
    ASSERT_FALSE(m.steps.empty());
    EXPECT_EQ(m.steps.front().second, c.level1);
    // 100 additions of 0.01 reach 1.0 within rounding: the last step may be one more,
    // clipped to the full load.
    EXPECT_GE(m.steps.size(), c.steps);
    EXPECT_LE(m.steps.size(), c.steps + 1);
    EXPECT_EQ(ls.SSTOP, an::kStepsConverged);
    EXPECT_EQ(ls.START, 1.0);
    const std::string warning = "** WARNING **  THE FIRST LOAD STEP";
    for (int ch : {fch::RUNTIMEFILE, fch::RESULTSFILE}) {
      const std::string t = text(ch);
      const auto at = t.find(warning);
      ASSERT_NE(at, std::string::npos) << t;
      EXPECT_EQ(t.find(warning, at + 1), std::string::npos) << t;
      EXPECT_NE(t.find("IS BELOW THE SMALLEST LOAD STEP"), std::string::npos) << t;
    }
  }
}

// No step limit beyond what the smallest step allows: steps of 0.001 (0.1 % of the load)
// halved twice to 0.00025 on their way reach the full load, in more than 1000 step numbers
// and without a warning. A first step halved down to just above the smallest (0.5 to
// 0.5 / 4096 above 1e-4) reaches it too, and the count of attempts stays within 1 / STEPMIN
// converged steps plus the halvings from STEPFIRST to STEPMIN.
TEST_F(LoadStepsTest, SmallStepsWithHalvingsReachTheFullLoad) {
  struct Case {
    double first, smallest, fails_above;  // a step fails while its size is above fails_above
    double from;                          // ... at levels above `from`
  };
  bool again = false;
  for (const Case c : {Case{0.001, 1e-6, 0.0003, 0.5}, Case{0.5, 1e-4, 2e-4, 0.0}}) {
    if (std::exchange(again, true)) {
      TearDown();
      SetUp();
    }
    ctx->state.capctl.STEPFIRST = c.first;
    ctx->state.capctl.STEPMIN = c.smallest;
    m = Scripted{};
    m.end = [c](const LoadSteps& s) { return s.TCUR > c.from && s.DT > c.fails_above ? StepEnd::Failed : StepEnd::Converged; };
    m.done = [this](const LoadSteps&) { return m.steps.size() < 100000; };
    ASSERT_TRUE(run());
    EXPECT_EQ(ls.SSTOP, an::kStepsConverged) << c.first;
    EXPECT_EQ(ls.START, 1.0) << c.first;
    EXPECT_GT(ls.step, 1000) << c.first;
    const double bound = std::ceil(1.0 / c.smallest) + 1.0 + std::log2(c.first / c.smallest) + 1.0;
    EXPECT_LE(static_cast<double>(m.steps.size()), bound) << c.first;
    EXPECT_EQ(text(fch::RUNTIMEFILE), "") << c.first;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SmallestStep,
    ::testing::Values(SmallestCase{1, 0, "NO CLOSURE ON LATERAL PILE ANALYSIS    ", true},
                      SmallestCase{5, 0, "P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)", true},
                      SmallestCase{2, 0, "", false},
                      SmallestCase{0, 0, "PILE CAP DISPL DOES NOT CONVERGE AFTER,   25  ITERATIONS", true},
                      SmallestCase{4, 0, "PILE CAP DISPL DOES NOT CONVERGE AFTER,   25  ITERATIONS", true},
                      SmallestCase{1, 11, "NO CLOSURE ON LATERAL PILE ANALYSIS    ", false}),
    [](const auto& info) {
      return "SolverStatus" + std::to_string(info.param.solvstat) + "Kind" + std::to_string(info.param.anlkind);
    });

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

// The pile failures that the endings report after an end on the smallest step are those
// of the level reached, not those of the attempt that failed: the counters and the
// records of the warning scratch file as the last evaluation of the level reached left
// them, nothing when no level converged. A loop that ends on the full load keeps those
// of its last evaluation. Each evaluation below writes, as the iterations do, the
// scratch file afresh: one bearing failure and one more per 0.3 of the level, a pull-out failure
// from 0.4 on, each as its three records naming the level.
// The piles that the attempt which ended the loop took beyond their curves (as its first
// evaluation to find any wrote them, noted by the model's iteration) are named apart, in
// the runtime log and the results report, under a heading with that attempt's level.
struct FailureCase {
  const char* label;
  std::vector<double> fail;  // levels whose steps fail
  std::array<int, 3> counts;
  const char* level;   // the level the kept records name ("" for none)
  const char* beyond;  // the level of the attempt whose piles are named apart ("" for none)
};

class PileFailures : public LoadStepsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PileFailures, AreThoseOfTheLevelReported) {
  const FailureCase& c = GetParam();
  const std::string scratch = dir_ + "/warn.scr";
  ctx->run.filenames.records(trelk::model::frec::WARNSCRATCH) = scratch;
  m.fail = c.fail;
  m.piles = [&](const LoadSteps& s) {
    auto& u = ctx->run.units;
    ASSERT_EQ(u.open(fch::WARNSCRATCH, scratch, trelk::io::Access::Write), 0);
    char lvl[16];
    std::snprintf(lvl, sizeof lvl, "%.4f", s.TCUR);
    const int bearing = 1 + static_cast<int>(s.TCUR / 0.3 + 1e-9), pullout = s.TCUR >= 0.4 ? 1 : 0;
    for (int k = 0; k < bearing + pullout; ++k) {
      u.write_line(fch::WARNSCRATCH, "");
      u.write_line(fch::WARNSCRATCH, std::string(k < bearing ? "BEARING AT " : "PULL OUT AT ") + lvl);
      u.write_line(fch::WARNSCRATCH, "  AX. DISP.");
    }
    u.close(fch::WARNSCRATCH);
    ctx->state.pilestatus.failcount(1) = bearing;
    ctx->state.pilestatus.failcount(2) = pullout;
    ctx->state.pilestatus.failcount(3) = 0;
    an::note_pile_failures(*ctx, ls, 1);
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
  for (int ch : {fch::RUNTIMEFILE, fch::RESULTSFILE}) {
    const std::string t = text(ch);
    const std::string head = "** WARNING **  THE LAST LOAD STEP TRIED, TO";
    if (*c.beyond == '\0') {
      EXPECT_EQ(t.find(head), std::string::npos) << t;
      continue;
    }
    const std::string at = std::string(c.beyond);
    const auto h = t.find(head + "   " + at + " % OF THE LOAD, TOOK PILES BEYOND THE END OF THEIR CURVES\n"
                          "                    (FOUND IN ITS ITERATION    1); THE ANALYSIS STOPS BELOW THAT LEVEL\n");
    ASSERT_NE(h, std::string::npos) << t;
    EXPECT_EQ(t.find(head, h + 1), std::string::npos) << t;
    const std::string lvl = "0." + at.substr(0, 2) + "00";  // 45.00 % -> 0.4500
    EXPECT_NE(t.find("\nBEARING AT " + lvl + "\n  AX. DISP.\n", h), std::string::npos) << t;
  }
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(ctx->state.pilestatus.failcount(k), c.counts[static_cast<std::size_t>(k - 1)]) << k;
  const int n = c.counts[0] + c.counts[1] + c.counts[2];
  if (n == 0) return;  // the endings read nothing from the file
  const std::vector<std::string> lines = tu::lines_of(tu::read_file(scratch));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(3 * n));
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(lines[static_cast<std::size_t>(3 * k + 1)],
              std::string(k < c.counts[0] ? "BEARING AT " : "PULL OUT AT ") + c.level);
    EXPECT_EQ(lines[static_cast<std::size_t>(3 * k + 2)], "  AX. DISP.");
  }
}

INSTANTIATE_TEST_SUITE_P(
    LoadSteps, PileFailures,
    ::testing::Values(FailureCase{"SmallestStepAfterALevel", {0.6, 0.45}, {2, 0, 0}, "0.3000", "45.00"},
                      FailureCase{"NoLevelReached", {0.3, 0.15}, {0, 0, 0}, "", "15.00"},
                      FailureCase{"FullLoad", {}, {4, 1, 0}, "1.0000", ""}),
    [](const auto& i) { return std::string(i.param.label); });

// A scratch file that cannot be written when the failures of the level reached are put
// back ends the loop with the file error, not with the records of the failed attempt.
TEST_F(LoadStepsTest, PileFailuresThatCannotBePutBackEndTheLoopWithTheFileError) {
  const std::string scratch = dir_ + "/warn.scr";
  ctx->run.filenames.records(trelk::model::frec::WARNSCRATCH) = scratch;
  m.fail = {0.6, 0.45};
  m.piles = [&](const LoadSteps& s) {
    ASSERT_EQ(ctx->run.units.open(fch::WARNSCRATCH, scratch, trelk::io::Access::Write), 0);
    ctx->run.units.write_line(fch::WARNSCRATCH, "W");
    ctx->run.units.close(fch::WARNSCRATCH);
    ctx->state.pilestatus.failcount(1) = 1;
    // after the last attempt the file can no longer be replaced
    if (s.TCUR < 0.5 && s.TCUR > 0.4) ctx->run.filenames.records(trelk::model::frec::WARNSCRATCH) = dir_ + "/no/such.scr";
  };
  EXPECT_FALSE(run());
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_NE(text(fch::RUNTIMEFILE).find("THE WARNING SCRATCH FILE CANNOT BE OPENED: "), std::string::npos);
}

// An analysis whose first step (never enlarged) makes it take 10,000 load steps or more
// says before its first step, in the runtime log, how many it takes at least: 1 / first
// step, the first step raised to the smallest when below it. Fewer steps say nothing.
TEST_F(LoadStepsTest, ManyStepsAreSaidBeforeTheFirst) {
  struct Case {
    double first, smallest;
    const char* says;  // the count and the step, or "" for no warning
  };
  bool again = false;
  for (const Case c : {Case{1e-6, 1e-6, "    1000000 LOAD STEPS: ITS FIRST LOAD STEP  1.000E-06"},
                       Case{1e-4, 1e-5, "      10000 LOAD STEPS: ITS FIRST LOAD STEP  1.000E-04"},
                       Case{3e-5, 1e-5, "      33334 LOAD STEPS: ITS FIRST LOAD STEP  3.000E-05"},
                       Case{1e-300, 2e-5, "      50000 LOAD STEPS: ITS FIRST LOAD STEP  2.000E-05"},
                       Case{1.1e-4, 1e-5, ""}, Case{0.25, 0.01, ""}}) {
    if (std::exchange(again, true)) {
      TearDown();
      SetUp();
    }
    SCOPED_TRACE(c.first);
    ctx->state.capctl.STEPFIRST = c.first;
    ctx->state.capctl.STEPMIN = c.smallest;
    m = Scripted{};
    m.done = [](const LoadSteps&) { return false; };  // the test needs the first step only
    EXPECT_FALSE(run());
    ASSERT_EQ(m.steps.size(), 1u);
    const std::string t = text(fch::RUNTIMEFILE);
    const std::string head = "     ** WARNING **  THIS ANALYSIS TAKES AT LEAST";
    if (*c.says == '\0') {
      EXPECT_EQ(t.find(head), std::string::npos) << t;
      continue;
    }
    EXPECT_NE(t.find("\n" + head + std::string(c.says) +
                     " IS NEVER ENLARGED;\n                    EACH STEP WRITES ITS ITERATIONS TO THIS FILE AND TO "
                     "THE ITERATION TRACE\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(text(fch::RESULTSFILE).find(head), std::string::npos);
  }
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

// The guard never lowers the level reached. A step that fails after the guard halved an
// increment is run once more without the guard, from the same level, before it is halved:
// at 0.6 the guarded attempt fails, the plain one converges, and the loop goes on.
TEST_F(LoadStepsTest, AGuardedStepThatFailsIsRunOnceMoreWithoutTheGuard) {
  m.swings = [](const LoadSteps& ls) { return std::fabs(ls.TCUR - 0.6) < 1e-12; };
  m.end = [this](const LoadSteps&) { return m.halved ? StepEnd::Failed : StepEnd::Converged; };
  ASSERT_TRUE(run());
  const std::vector<double> v = levels();
  ASSERT_EQ(v.size(), 5u);
  EXPECT_NEAR(v[1], 0.6, 1e-15);
  EXPECT_NEAR(v[2], 0.6, 1e-15);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 2, 3, 4}));
  EXPECT_EQ(m.guards, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(m.backs, 1);
  EXPECT_EQ(m.restarts, 0);
  EXPECT_EQ(ls.SSTOP, an::kStepsConverged);
  EXPECT_EQ(ls.START, 1.0);
}

// A loop that ends on the smallest step after the guard halved an increment (here in the
// converged step at 0.3, which sends the guarded steps on a path that fails from 0.6 on)
// is run again from the start without the guard. The plain pass reaches the full load and
// stands: its levels and state are the reported ones, without a warning. The words of the
// guarded pass (each step writes one line to the results report) are taken back: only
// those of the plain pass stand; the runtime log says once why the steps start again and
// how far the guarded pass reached.
TEST_F(LoadStepsTest, AGuardedLoopThatEndsShortIsRunAgainWithoutTheGuard) {
  m.speaks = ctx.get();
  m.swings = [](const LoadSteps& ls) { return std::fabs(ls.TCUR - 0.3) < 1e-12; };
  m.end = [this](const LoadSteps& ls) {
    return m.restarts == 0 && ls.TCUR > 0.4 ? StepEnd::Failed : StepEnd::Converged;
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(m.restarts, 1);
  EXPECT_EQ(ls.SSTOP, an::kStepsConverged);
  EXPECT_EQ(ls.START, 1.0);
  EXPECT_EQ(m.u, 1.0);
  // the guarded pass: 0.3, then 0.6 and its retry at 0.45 fail; the plain pass from 0.3
  // to the full load, no step guarded
  const std::vector<double> v = levels();
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(std::vector<bool>(m.guards.begin() + 3, m.guards.end()), std::vector<bool>(4, false));
  EXPECT_EQ(v[3], 0.3);
  EXPECT_EQ(v[6], 1.0);
  EXPECT_EQ(text(fch::RUNTIMEFILE),
            "\n     THE LOAD STEPS START AGAIN WITHOUT THE SWING GUARD: IT HALVED AN INCREMENT AND THE STEPS ENDED "
            "BELOW THE FULL LOAD\n     THE PASS THROWN AWAY REACHED    30.00 % OF THE LOAD\n");
  EXPECT_EQ(text(fch::RESULTSFILE),
            "STEP 1 AT 0.3000 PLAIN\nSTEP 2 AT 0.6000 PLAIN\nSTEP 3 AT 0.9000 PLAIN\nSTEP 4 AT 1.0000 PLAIN\n");
}

// When the plain pass reaches less than the guarded one, the guarded pass stands as it
// ended: it is not run again (two passes, its steps not repeated), and what it left is put
// back in place of what the plain pass left: the model's state (its displacement and the
// values kept for the endings), where its steps ended, its words in the results report
// (once, the plain pass's taken back), the pile failures and solver status of its last
// evaluation with the warning scratch file, the cap-deflection word and the soil movement
// in use; the warning of the end on the smallest step is that of its cause (no closure,
// where the plain pass's last cause was short curves). The runtime log says why the steps
// started again and that the guarded pass stands, each with the level of the pass thrown
// away.
TEST_F(LoadStepsTest, APlainPassThatReachesLessLeavesTheGuardedOneAsItEnded) {
  const std::string scratch = dir_ + "/warn.scr";
  ctx->run.filenames.records(trelk::model::frec::WARNSCRATCH) = scratch;
  m.speaks = ctx.get();
  m.swings = [](const LoadSteps& ls) { return std::fabs(ls.TCUR - 0.3) < 1e-12; };
  // guarded passes fail above 0.8 and end at 0.75; the plain one fails above 0.5 and
  // ends at 0.45
  m.end = [this](const LoadSteps& ls) {
    const double limit = m.restarts == 1 ? 0.5 : 0.8;
    return ls.TCUR > limit ? StepEnd::Failed : StepEnd::Converged;
  };
  // every evaluation leaves its pass and level in the words of the run
  m.piles = [&](const LoadSteps& s) {
    const bool plain = m.restarts == 1;
    auto& u = ctx->run.units;
    ASSERT_EQ(u.open(fch::WARNSCRATCH, scratch, trelk::io::Access::Write), 0);
    char line[64];
    std::snprintf(line, sizeof line, "%s PILE AT %.4f", plain ? "PLAIN" : "GUARDED", s.TCUR);
    u.write_line(fch::WARNSCRATCH, "");
    u.write_line(fch::WARNSCRATCH, line);
    u.write_line(fch::WARNSCRATCH, "  AX. DISP.");
    u.close(fch::WARNSCRATCH);
    ctx->state.pilestatus.failcount(1) = plain ? 0 : 1;
    ctx->state.pilestatus.failcount(2) = plain ? 1 : 0;
    ctx->state.pilestatus.solvstat = plain ? trelk::kSolveStatusShortUserCurves : 1;
    ctx->run.anlctl.capdefl = plain ? -s.TCUR : s.TCUR;
    ctx->state.smovelevel.worky(1) = plain ? -s.TCUR : s.TCUR;
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.restarts, 1);
  EXPECT_EQ(m.asides, 1);
  EXPECT_EQ(m.put_backs, 1);
  EXPECT_EQ(ctx->state.steppasses, 2);
  // the guarded pass: 0.3, 0.6, 0.9 (fails), 0.75, 0.9 (fails), 0.075 < STEPMIN; the plain
  // pass: 0.3, 0.6 (fails), 0.45, 0.6 (fails); nothing after it
  const std::vector<double> v = levels();
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(m.guards, (std::vector<bool>{true, true, true, true, true, false, false, false, false}));
  EXPECT_EQ(ls.SSTOP, an::kStepsSmallest);
  EXPECT_NEAR(ls.START, 0.75, 1e-15);
  EXPECT_EQ(ls.step, 4);
  EXPECT_NEAR(m.u, 0.75, 1e-15);
  EXPECT_NEAR(m.kept.reported(ls), 0.75, 1e-15);
  EXPECT_NEAR(ctx->run.anlctl.capdefl, 0.9, 1e-15);
  EXPECT_NEAR(ctx->state.smovelevel.worky(1), 0.9, 1e-15);
  // the pile failures of the guarded pass's level reached (0.75) put back for the endings
  EXPECT_EQ(ctx->state.pilestatus.failcount(1), 1);
  EXPECT_EQ(ctx->state.pilestatus.failcount(2), 0);
  EXPECT_EQ(tu::read_file(scratch), "\nGUARDED PILE AT 0.7500\n  AX. DISP.\n");
  const std::string line = "\n\n     ** WARNING **  NO CLOSURE ON LATERAL PILE ANALYSIS    \n\n";
  EXPECT_EQ(text(fch::RUNTIMEFILE),
            "\n     THE LOAD STEPS START AGAIN WITHOUT THE SWING GUARD: IT HALVED AN INCREMENT AND THE STEPS ENDED "
            "BELOW THE FULL LOAD\n     THE PASS THROWN AWAY REACHED    75.00 % OF THE LOAD\n"
            "\n     THE PASS WITH THE SWING GUARD STANDS, TAKEN BACK AS IT ENDED: WITHOUT IT THE STEPS REACHED LESS\n"
            "     THE PASS THROWN AWAY REACHED    45.00 % OF THE LOAD\n" +
                line);
  EXPECT_EQ(text(fch::RESULTSFILE),
            "STEP 1 AT 0.3000 GUARDED\nSTEP 2 AT 0.6000 GUARDED\nSTEP 3 AT 0.9000 GUARDED\nSTEP 3 AT 0.7500 "
            "GUARDED\nSTEP 4 AT 0.9000 GUARDED\n" +
                line);
}

// Newton's method on a scalar response r(x) = g(x - s), from x = s + 0.3, with the swing
// guard: a root response (the resistance of piles at rest relative to soft clay) swings
// between s + 0.3 and s - 0.3 for ever under plain Newton; the guard halves the first
// swing, which lands on the root (the midpoint). A response on which Newton
// converges (overshooting, its residual falling) is left untouched.
TEST(SwingGuard, HalvesASwingOnARootResponseAndLeavesAConvergingNewtonAlone) {
  const double s = 0.02;
  auto root = [](double d) { return std::copysign(std::sqrt(std::fabs(d)), d); };
  auto root_slope = [](double d) { return 0.5 / std::sqrt(std::fabs(d)); };
  auto at = [](double d) { return std::atan(d); };
  auto at_slope = [](double d) { return 1.0 / (1.0 + d * d); };
  struct Run {
    double x;
    int halved;
  };
  auto newton = [&](auto g, auto slope, bool guarded, int iters) {
    trelk::analysis::SwingGuard guard;
    guard.reset();
    Run run{s + 0.3, 0};
    for (int i = 0; i < iters && run.x != s; ++i) {
      std::array<double, 1> R{-g(run.x - s)};
      std::array<double, 1> dU{R[0] / slope(run.x - s)};
      if (guarded && guard.check(dU, R, true)) ++run.halved;
      run.x += dU[0];
    }
    return run;
  };
  // Plain Newton on the root response: still 0.3 off after 20 iterations.
  EXPECT_NEAR(std::fabs(newton(root, root_slope, false, 20).x - s), 0.3, 1e-12);
  const Run guarded = newton(root, root_slope, true, 20);
  EXPECT_NEAR(guarded.x, s, 1e-12);
  EXPECT_GE(guarded.halved, 1);  // once more for a rounding-level swing left over
  // atan from 0.3 off: the iterates alternate in sign, the residual falls; never halved.
  const Run atan_run = newton(at, at_slope, true, 8);
  EXPECT_NEAR(atan_run.x, s, 1e-12);
  EXPECT_EQ(atan_run.halved, 0);
  // A response a little short of a square root (exponent 0.505): plain Newton swings about
  // the root with an amplitude that shrinks by 2 % an iteration, its residual falling by
  // 1 %; the guard halves those swings and reaches the root.
  auto near_root = [](double d) { return std::copysign(std::pow(std::fabs(d), 0.505), d); };
  auto near_root_slope = [](double d) { return 0.505 * std::pow(std::fabs(d), -0.495); };
  EXPECT_GT(std::fabs(newton(near_root, near_root_slope, false, 20).x - s), 0.1);
  EXPECT_NEAR(newton(near_root, near_root_slope, true, 20).x, s, 1e-9);
  // Residuals that do not compare (another loading): only recorded, never halved.
  trelk::analysis::SwingGuard guard;
  std::array<double, 1> d1{-0.6}, r1{-1.0}, d2{0.6}, r2{1.0};
  EXPECT_FALSE(guard.check(d1, r1, false));
  EXPECT_FALSE(guard.check(d2, r2, false));
  EXPECT_DOUBLE_EQ(d2[0], 0.6);
}

// ---- The balance of a step's state ----------------------------------------------------------

// The size of a cap force, its moments over the group's extent L, by hand: spatial forces 1
// to 3 and moments 4 to 6, planar forces 1 and 2 and the moment 3; without an extent the
// forces alone.
TEST(StepBalanceSize, ForcesAndMomentsOverTheExtent) {
  const std::array<double, 6> f{3.0, 0.0, 4.0, 0.0, 0.0, 0.0};
  const std::array<double, 6> m{0.0, 0.0, 0.0, 6.0, 0.0, 8.0};
  const std::array<double, 3> planar{3.0, 4.0, 10.0};
  EXPECT_DOUBLE_EQ(an::cap_force_size(f, 2.0), 5.0);
  EXPECT_DOUBLE_EQ(an::cap_force_size(m, 2.0), 5.0);
  EXPECT_DOUBLE_EQ(an::cap_force_size(planar, 2.0), std::sqrt(50.0));
  EXPECT_DOUBLE_EQ(an::cap_force_size(planar, 0.0), 5.0);
  // 100 times the cap tolerance, at most a tenth.
  EXPECT_DOUBLE_EQ(an::balance_tolerance(1e-4), 1e-2);
  EXPECT_DOUBLE_EQ(an::balance_tolerance(5e-3), 0.1);
}

// The scale is the larger of the sizes of the load and of the first residual, widened by a
// point's forces; the allowance of the floors is |K| times the floors, each column by the
// floor of its own degree of freedom (translations, then rotations). By hand, L = 2:
// K = diag(100, 200, 300, 1000, 1000, 1000) with K(1, 4) = -50, floors 0.01 and 0.001 give
// the forces (1 + 0.05, 2, 3) and the moments (1, 1, 1): sqrt(1.05^2 + 4 + 9 + 3 / 4).
TEST(StepBalanceSize, ScaleAndTheAllowanceOfTheFloors) {
  std::array<double, 36> K{};
  const double diag[6] = {100.0, 200.0, 300.0, 1000.0, 1000.0, 1000.0};
  for (std::size_t k = 0; k < 6; ++k) K[k * 7] = diag[k];
  K[3 * 6 + 0] = -50.0;  // row 1, column 4
  const std::array<double, 6> load{0.0, 30.0, 40.0, 0.0, 0.0, 0.0};     // size 50
  const std::array<double, 6> first{0.0, 0.0, 0.0, 0.0, 120.0, 160.0};  // size 100 over L = 2
  an::StepBalance b;
  b.start(first, load, 2.0);
  EXPECT_DOUBLE_EQ(b.scale(), 100.0);
  const double allowance = std::sqrt(1.05 * 1.05 + 4.0 + 9.0 + 0.75);
  EXPECT_DOUBLE_EQ(b.unresolved(K, 6, 0.01, 0.001), allowance);
  // At the tolerance 0.01: 1 + the allowance, along X.
  const double edge = 1.0 + allowance;
  EXPECT_TRUE(b.holds(std::array<double, 6>{edge * (1.0 - 1e-12), 0, 0, 0, 0, 0}, 0.01, K, 0.01, 0.001));
  EXPECT_FALSE(b.holds(std::array<double, 6>{edge * (1.0 + 1e-12), 0, 0, 0, 0, 0}, 0.01, K, 0.01, 0.001));
  b.widen(std::array<double, 6>{300.0, 400.0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(b.scale(), 500.0);
  b.widen(load);
  EXPECT_DOUBLE_EQ(b.scale(), 500.0);

  // Planar: translations 1 and 2, the rotation 3; K(2, 3) = 40 counts at the rotation's floor.
  std::array<double, 9> K3{10.0, 0.0, 0.0, 0.0, 20.0, 0.0, 0.0, 40.0, 1000.0};
  an::StepBalance p;
  p.start(std::array<double, 3>{0.0, 0.0, 0.0}, std::array<double, 3>{6.0, 8.0, 0.0}, 0.0);
  EXPECT_DOUBLE_EQ(p.scale(), 10.0);
  // (10 x 0.1, 20 x 0.1 + 40 x 0.01) = (1, 2.4), without an extent the moment not counted.
  EXPECT_DOUBLE_EQ(p.unresolved(K3, 3, 0.1, 0.01), std::hypot(1.0, 2.4));
}

// The forces of a point's constraint forces on the cap: the coupling block of the bordered
// matrix (rows 1 to n, columns n + 1 to 2n) times lambda, by hand for n = 3.
TEST(StepBalanceSize, PointForcesAreTheCouplingBlockTimesLambda) {
  std::array<double, 36> B{};
  for (double& v : B) v = 99.0;  // every other block: must not count
  const double C[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {-3.0, 2.0, 1.0}};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t k = 0; k < 3; ++k) B[(3 + k) * 6 + r] = C[r][k];
  const std::array<double, 3> lambda{5.0, 7.0, 11.0};
  std::array<double, 3> out{};
  an::point_forces(B, lambda, out);
  EXPECT_EQ(out, (std::array<double, 3>{5.0, 7.0, -15.0 + 14.0 + 11.0}));
}

}  // namespace
}  // namespace loadstepstest
