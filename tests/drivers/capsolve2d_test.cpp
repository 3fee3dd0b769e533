// The load-step loop of the planar cap analysis: the step control (levels, clipping,
// halving and the retry of a failed clipped step), the Newton iteration with its tangent
// by central differences, the cap term of an embedded cap, the bordered solve of a
// constrained case, the convergence tests and the records of the iteration.
#include "drivers/capsolve2d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/golden.hpp"
#include "core/status.hpp"
#include "drivers/capstate2d.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "run/inputedit.hpp"

namespace capsolve2dtest {
namespace {

using trelk::RunContext;
using trelk::sp;
using trelk::analysis::CapForces2D;
using trelk::analysis::CapLoopState2D;
using trelk::analysis::capsolve2d_loop;
namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;
namespace tu = trelk::testutil;

using V3 = std::array<double, 3>;
using M3 = std::array<double, 9>;

constexpr int kItertrace = fch::ITERTRACE;
constexpr int kRuntime = fch::RUNTIMEFILE;
constexpr int kResults = fch::RESULTSFILE;
constexpr int kStatus = fch::STATUSFILE;
constexpr int kWarn = fch::WARNSCRATCH;

// A planar model around the loop: the files of the iteration in a fresh folder, one load
// case of three, and a group force that tests replace by a linear one with hooks.
class CapLoop2D : public llptest::LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ctx.run.anlctl.model = 2;
    ctx.seams.procs = [] { return 4; };
    ASSERT_TRUE(tu::open_channels(ctx, dir_, {kItertrace, kStatus}, ".out"));
    ctx.run.filenames.records(frec::PROGRESSFILE) = dir_ + "/progress.txt";
    ctx.run.filenames.records(frec::STOPFILE) = dir_ + "/stop.txt";
    ctx.run.filenames.records(frec::WARNSCRATCH) = dir_ + "/warn.txt";
    auto& cc = ctx.state.capctl;
    cc.CAPTOL = 1e-4;
    cc.STEPFIRST = 1.0;
    cc.STEPMIN = 0.1;
    cc.CAPITMAX = 20;
    ctx.state.casecount.caseno = 1;
    edit_input(ctx).runcount.ncases = 3;
    edit_input(ctx).runcount.ncombs = 2;
    ctx.state.stepctl.PTCOUNT = 1;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.run.ompctl.NTHREADS = 2;
    ctx.run.ompctl.NPROCS = 4;
    // the profile of soil movement carries the step level to the test forces (one point
    // at the case level 1.0 becomes the step level in every iteration); the nodes carry
    // none, so the convergence test is not held back
    edit_input(ctx).pileglobals.nsmv = 1;
    ctx.state.smovelevel.casey(1) = 1.0;
  }

  // The level of the current step, as the iteration sets the profile.
  double level() const { return ctx.state.smovelevel.worky(1); }

  // The linear test group: F = Kg U, every call counted; `hook` may change F, the
  // status word and the shared words after the product.
  CapForces2D forces() {
    CapForces2D f;
    f.group = [this](RunContext& c, std::span<double, 3> F, std::span<const double, 3> U, int& status) {
      ++group_calls;
      if (c.state.pilecall.inforce == 1) ++main_calls;
      for (int r = 0; r < 3; ++r) F[r] = Kg[r] * U[0] + Kg[3 + r] * U[1] + Kg[6 + r] * U[2];
      if (hook) hook(c, F, U, status);
    };
    f.member = [this](RunContext&, std::span<double, 3> F, std::span<const double, 3> U, int& status) {
      ++member_calls;
      for (int r = 0; r < 3; ++r) F[r] = Km[r] * U[0] + Km[3 + r] * U[1] + Km[6 + r] * U[2];
      if (member_status != 0) status = member_status;
    };
    return f;
  }

  bool run(V3 load, int kind = 0) {
    status = 0;
    return capsolve2d_loop(ctx, kind, status, load, ptload, ptdisp, ptcoord, flags, st, forces());
  }

  std::string file(const std::string& name) { return tu::read_file(dir_ + "/" + name); }

  // TCUR of every STEP line of the runtime file, in order.
  std::vector<double> step_levels() {
    std::vector<double> v;
    for (const std::string& l : tu::lines_of(text(kRuntime))) {
      if (l.rfind("     STEP ", 0) == 0) v.push_back(std::stod(l.substr(23, 10)));
    }
    return v;
  }

  M3 Kg{524288.0, 0, 0, 0, 131072.0, 0, 0, 0, 16777216.0};  // 2^19, 2^17, 2^24 on the diagonal
  M3 Km{};
  std::function<void(RunContext&, std::span<double, 3>, std::span<const double, 3>, int&)> hook;
  int group_calls = 0, main_calls = 0, member_calls = 0, member_status = 0;
  int status = 0;
  CapLoopState2D st;
  V3 ptload{}, ptdisp{};
  std::array<double, 2> ptcoord{};
  std::array<int, 3> flags{1, 1, 1};
};

double at(const M3& K, int i, int j) { return K[static_cast<std::size_t>((j - 1) * 3 + (i - 1))]; }

// ---- Step control ---------------------------------------------------------------------

TEST_F(CapLoop2D, LinearGroupConvergesAtTheSecondIteration) {
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_EQ(st.step, 1);
  EXPECT_EQ(st.ITER, 2);
  EXPECT_EQ(st.START, 1.0);
  EXPECT_EQ(st.U, (V3{0.5, 0.0, 0.0}));
  EXPECT_EQ(st.FA, (V3{262144.0, 0.0, 0.0}));
  EXPECT_EQ(main_calls, 2);
  // Seven evaluations per iteration, and one at the state the step accepts (its balance).
  EXPECT_EQ(group_calls, 14 + 1);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  EXPECT_EQ(ctx.state.pilecall.inforce, 0);
}

struct LevelCase {
  const char* name;
  double first;
  double fail_at;  // the first visit of this level fails (0: none)
  std::vector<double> levels;
  int nstep;
};

class StepLevels : public CapLoop2D, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(StepLevels, FollowTheStepControl) {
  const LevelCase& c = GetParam();
  ctx.state.capctl.STEPFIRST = c.first;
  ctx.state.capctl.STEPMIN = 0.01;
  bool failed = false;
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) {
    if (!failed && x.state.pilecall.inforce == 1 && std::fabs(level() - c.fail_at) < 1e-9) {
      failed = true;
      x.state.pilestatus.solvstat = 1;  // a lateral solution did not close
    }
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  const auto levels = step_levels();
  ASSERT_EQ(levels.size(), c.levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], c.levels[k], 1e-12) << k;
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_EQ(st.START, 1.0);  // the last step ends exactly at the full load
  EXPECT_EQ(st.step, c.nstep);
  EXPECT_NEAR(st.U[0], 0.5, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepLevels,
    ::testing::Values(LevelCase{"thirds", 0.3, 0.0, {0.3, 0.6, 0.9, 1.0}, 4},
                      // 0.6 fails after 0.3 converged: retried at 0.45 with the same step number
                      LevelCase{"retry", 0.3, 0.6, {0.3, 0.6, 0.45, 0.6, 0.75, 0.9, 1.0}, 6},
                      // the clipped last step fails: retried at 0.95, never below 0.9
                      LevelCase{"clipped", 0.3, 1.0, {0.3, 0.6, 0.9, 1.0, 0.95, 1.0}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapLoop2D, AFirstStepAboveTheWholeLoadMakesNoIteration) {
  ctx.state.capctl.STEPFIRST = 1.5;
  ASSERT_TRUE(run({100.0, 200.0, 300.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsNotEntered);
  EXPECT_EQ(st.ITER, 0);
  EXPECT_EQ(st.step, 0);
  EXPECT_EQ(st.START, 0.0);
  EXPECT_EQ(st.FA, (V3{100.0, 200.0, 300.0}));  // the full load
  EXPECT_EQ(group_calls, 0);
  EXPECT_EQ(text(kRuntime), "\n     GLOBAL ITERATIONS\n");
  EXPECT_EQ(text(kItertrace), "");
}

TEST_F(CapLoop2D, NoIterationLimitHalvesEveryStepDownToTheSmallest) {
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 0.2;
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  EXPECT_EQ(st.step, 1);
  EXPECT_EQ(st.ITER, 1);
  EXPECT_EQ(st.START, 0.0);
  EXPECT_EQ(st.U, (V3{0.0, 0.0, 0.0}));
  EXPECT_EQ(st.TCUR, sp(1.1));
  EXPECT_EQ(st.DT, 0.125);
  EXPECT_EQ(main_calls, 3);  // 1.0, 0.5, 0.25: one iteration each
  EXPECT_EQ(step_levels(), (std::vector<double>{1.0, 0.5, 0.25}));
}

TEST_F(CapLoop2D, OneIterationMoreThanTheLimitCanConverge) {
  ctx.state.capctl.CAPITMAX = 1;
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_EQ(st.ITER, 2);
}

// Soil movement at the nodes: nothing converges before the twelfth iteration.
TEST_F(CapLoop2D, SoilMovementHoldsTheTestUntilTheTwelfthIteration) {
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.NDSMOV1(1, 5) = 0.01;
  for (int limit : {11, 10}) {
    ctx.state.capctl.CAPITMAX = limit;
    ctx.state.capctl.STEPMIN = 0.6;
    main_calls = 0;
    ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
    EXPECT_EQ(st.SMOVE, 1);
    if (limit == 11) {
      EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
      EXPECT_EQ(st.ITER, 12);
    } else {
      EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
      EXPECT_EQ(st.ITER, 11);
      EXPECT_EQ(main_calls, 11);
    }
  }
}

// The soil movement at the nodes follows the ramp from the converged level to the step
// level over the first ten iterations, the distributed loads the step level at once.
TEST_F(CapLoop2D, NodeLoadsAtTheStepLevelSoilMovementOnTheRamp) {
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.NDSMOV1(1, 5) = 1.0;
  ctx.run.arrays.NDDLOAD1(1, 5) = 1.0;
  ctx.state.capctl.STEPFIRST = 0.5;
  ctx.state.capctl.CAPITMAX = 12;
  std::vector<std::pair<double, double>> seen;
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) {
    if (x.state.pilecall.inforce == 1) seen.emplace_back(x.run.arrays.NDDLOAD1(1, 5), x.run.arrays.NDSMOV1(1, 5));
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  ASSERT_EQ(seen.size(), 24u);  // two steps of twelve iterations
  for (int i = 1; i <= 12; ++i) {
    const auto [dl, sm] = seen[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(dl, 0.5);
    EXPECT_DOUBLE_EQ(sm, i <= 10 ? i * 0.5 / 10.0 : 0.5) << i;
    const auto [dl2, sm2] = seen[static_cast<std::size_t>(i + 11)];
    EXPECT_EQ(dl2, 1.0);
    EXPECT_DOUBLE_EQ(sm2, i <= 10 ? 0.5 + i * 0.5 / 10.0 : 1.0) << i;
  }
}

// The bearing and pull-out counts and SOLVSTAT start afresh in every iteration, so they
// hold what the last main evaluation found; the torsion count only at the entry.
TEST_F(CapLoop2D, CountersHoldTheLastMainEvaluation) {
  ctx.state.pilestatus.failcount.fill(9);
  int n = 0;
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) {
    if (x.state.pilecall.inforce != 1) return;
    ++n;
    x.state.pilestatus.failcount(1) += 1;
    x.state.pilestatus.failcount(2) += 2;
    if (n == 1) {
      x.state.pilestatus.failcount(3) = 7;
      x.state.pilestatus.solvstat = 4;
    }
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ctx.state.pilestatus.failcount(1), 1);
  EXPECT_EQ(ctx.state.pilestatus.failcount(2), 2);
  EXPECT_EQ(ctx.state.pilestatus.failcount(3), 7);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 0);
}

// ---- The tangent ----------------------------------------------------------------------

struct StepCase {
  int unitsys;
  double h;
};

class Perturbations : public CapLoop2D, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Perturbations, SixDisplacementsInTheirOrderAndSizes) {
  ctx.run.numconst.unitsys = GetParam().unitsys;
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  std::vector<V3> us;
  hook = [&](RunContext&, std::span<double, 3>, std::span<const double, 3> U, int&) {
    us.push_back({U[0], U[1], U[2]});
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  const double h = GetParam().h, r = 1.0000000222353253e-8;
  ASSERT_EQ(us.size(), 7u);
  const std::vector<V3> want{{0, 0, 0}, {-h, 0, 0}, {0, -h, 0}, {0, 0, -r}, {h, 0, 0}, {0, h, 0}, {0, 0, r}};
  EXPECT_EQ(us, want);
}

INSTANTIATE_TEST_SUITE_P(Systems, Perturbations,
                         ::testing::Values(StepCase{1, 9.999999747378752e-6}, StepCase{2, 2.5399999051378116e-7},
                                           StepCase{3, 9.999999747378752e-6}));

// The tangent retained is the central difference as formed; the solve of iteration 1
// averages its coupling terms.
TEST_F(CapLoop2D, TangentOfALinearGroupAndItsAveragingInTheFirstIteration) {
  // a non-symmetric linear group, by columns
  Kg = {524288.0, 65536.0, 0.0, 0.0, 131072.0, 0.0, 0.0, 0.0, 16777216.0};
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(st.K[static_cast<std::size_t>(k)], Kg[static_cast<std::size_t>(k)], 1e-6);
  // the solve used K12 = K21 = 32768: dU = K^-1 (262144, 0, 0)
  const double det = 524288.0 * 131072.0 - 32768.0 * 32768.0;
  const auto lines = tu::lines_of(text(kItertrace));
  ASSERT_GE(lines.size(), 6u);
  const std::string& dd = lines[5];
  ASSERT_EQ(dd.substr(0, 5), "DDV  ");
  EXPECT_NEAR(std::stod(dd.substr(5, 18)), 262144.0 * 131072.0 / det, 1e-9);
  EXPECT_NEAR(std::stod(dd.substr(23, 18)), -262144.0 * 32768.0 / det, 1e-9);
}

// A singular tangent: the two warnings, SOLVSTAT 2, the step halved, and no second
// warning at the end on the smallest step.
TEST_F(CapLoop2D, SingularTangentWarnsAndHalvesTheStep) {
  Kg = {1.0, 0, 0, 0, 0.0, 0, 0, 0, 1.0};
  ctx.state.capctl.STEPMIN = 0.4;
  ASSERT_TRUE(run({1.0, 1.0, 0.0}));
  EXPECT_EQ(ctx.state.pilestatus.solvstat, trelk::analysis::kSolvSingularCap);
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  EXPECT_EQ(main_calls, 2);  // 1.0, then 0.5
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_singular_results.txt", text(kResults)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_singular_runtime.txt", text(kRuntime)));
}

// A single pile moving with soft clay, as the cap sees it: a stiff linear part (the
// tangent of such a pile at 5 mm, kN/m, kN and kN m/rad) and a part rising like a cube
// root from the answer (Y = 0.005 m, no rotation), read as its secant below 1e-9 as the
// lateral solutions read such curves below the pile tolerance; nothing applied but the
// movement. A tangent over the nominal difference steps (2.54e-7 m, 1e-8 rad) is a chord
// across the answer: the iteration circles it and the step never converges (100
// iterations, then the smallest step). Once an increment has swung back, the tangent
// follows the increments: the step converges, within the cap tolerance of the answer.
TEST_F(CapLoop2D, ACubeRootResponseAtTheAnswerConverges) {
  ctx.run.numconst.unitsys = 2;
  ctx.state.pilecase.piletol = 1e-9;
  ctx.state.capctl.CAPTOL = 1e-5;
  ctx.state.capctl.CAPITMAX = 100;
  ctx.state.capctl.STEPMIN = 1.0;
  hook = [](RunContext&, std::span<double, 3> F, std::span<const double, 3> U, int&) {
    auto root = [](double d) { return std::fabs(d) >= 1e-9 ? std::cbrt(d) : d * 1e6; };
    const double y = U[1] - 0.005, t = U[2], c = 5e-6;
    F[1] = 1.76e6 * (y + c * root(y)) + 1.0e6 * t;
    F[2] = 1.0e6 * y + 6.7e5 * (t + c * root(t));
  };
  ASSERT_TRUE(run({0.0, 0.0, 0.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_EQ(st.step, 1);
  EXPECT_LT(st.ITER, 40);
  EXPECT_NEAR(st.U[1], 0.005, 1e-5 * 0.005);
  EXPECT_LT(std::fabs(st.U[2]), 1e-9);
  EXPECT_EQ(st.U[0], 0.0);
}

// The warning of the end at the smallest step, by SOLVSTAT; on RESULTSFILE for an ordinary
// case and a pushover point (LEVELPTS 1, whose ending moves it under the point's heading),
// not for an estimation.
struct WarnCase {
  int solvstat;
  int anlkind, levelpts;
  const char* text;  // the warning's lines (each ends with a line end)
  bool to_results;
};

class StopWarnings : public CapLoop2D, public ::testing::WithParamInterface<WarnCase> {};

TEST_P(StopWarnings, ChosenBySolverStatus) {
  const WarnCase& c = GetParam();
  ctx.state.pilecase.anlkind = c.anlkind;
  ctx.state.pilecase.levelpts = c.levelpts;
  ctx.state.capctl.CAPITMAX = 3;
  ctx.state.capctl.STEPMIN = 0.75;
  hook = [&](RunContext& x, std::span<double, 3> F, std::span<const double, 3>, int&) {
    if (x.state.pilecall.inforce == 1) x.state.pilestatus.solvstat = c.solvstat;
    // a cube-root spring: Newton's corrections grow, the iteration limit ends the step
    if (c.solvstat == 0 || c.solvstat == 4) F[0] = 524288.0 * std::cbrt(F[0] / 524288.0);
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  const std::string rt = text(kRuntime);
  const std::string want = c.text;
  ASSERT_GE(rt.size(), want.size());
  EXPECT_EQ(rt.substr(rt.size() - want.size()), want);
  EXPECT_EQ(text(kResults), c.to_results ? want : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StopWarnings,
    ::testing::Values(
        WarnCase{1, 0, 0, "\n\n     ** WARNING **  NO CLOSURE ON LATERAL PILE ANALYSIS    \n\n", true},
        WarnCase{5, 0, 0, "\n\n     ** WARNING **  P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)\n\n", true},
        WarnCase{0, 0, 0, "\n\n     ** WARNING **  PILE CAP DISPL DOES NOT CONVERGE AFTER,    3  ITERATIONS\n\n", true},
        WarnCase{4, 0, 0, "\n\n     ** WARNING **  PILE CAP DISPL DOES NOT CONVERGE AFTER,    3  ITERATIONS\n\n", true},
        WarnCase{1, 3, 0, "\n\n     ** WARNING **  NO CLOSURE ON LATERAL PILE ANALYSIS    \n\n", false},
        WarnCase{1, 0, 1, "\n\n     ** WARNING **  NO CLOSURE ON LATERAL PILE ANALYSIS    \n\n", true}));

// SOLVSTAT 4 (an axial distribution that did not settle) does not fail an iteration.
TEST_F(CapLoop2D, AxialNonConvergenceAloneDoesNotFailTheIteration) {
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) { x.state.pilestatus.solvstat = 4; };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_EQ(st.ITER, 2);
}

// SOLVSTAT 1 raised by a tangent evaluation ends the step too.
TEST_F(CapLoop2D, AFailedPileSolutionInTheTangentEndsTheStep) {
  ctx.state.capctl.STEPMIN = 0.6;
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) {
    if (x.state.pilecall.inforce == 0) x.state.pilestatus.solvstat = 5;
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  EXPECT_EQ(main_calls, 1);
  EXPECT_EQ(text(kItertrace), "\n 1\n");  // no tangent records
}

// ---- Records --------------------------------------------------------------------------

// A converged run of the linear group, in US units with forces in kips and in SI: the
// runtime lines, the trace and the last progress record.
struct GoldenCase {
  const char* name;
  int unitsys;
  int kips;
};

class Records : public CapLoop2D, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(Records, ByteForByte) {
  const GoldenCase& c = GetParam();
  ctx.run.numconst.unitsys = c.unitsys;
  ctx.run.anlctl.ctl(1) = c.unitsys;
  ctx.run.anlctl.ctl(20) = c.kips;
  ctx.state.capctl.ALTTOLSW = 1;
  ctx.state.capctl.CAPTOLDSP = 1e-3;
  ctx.state.capctl.CAPTOLROT = 1e-5;
  Kg = {524288.0, 0.0, 0.0, 0.0, 131072.0, 0.0, 0.0, 0.0, 16777216.0};
  ASSERT_TRUE(run({262144.0, 32768.0, -4194304.0}));
  EXPECT_EQ(st.ITER, 2);
  // the records carry no units: one text for both systems (the SI step of the tangent
  // changes the differences below the printed digits)
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_converged_runtime.txt", text(kRuntime)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_converged_trace.txt", text(kItertrace)));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_progress_plain.txt", file("progress.txt")));
}

INSTANTIATE_TEST_SUITE_P(Units, Records,
                         ::testing::Values(GoldenCase{"us_kips", 1, 1}, GoldenCase{"si", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The progress record of the last iteration in its six forms.
struct ProgressCase {
  const char* name;
  int kind;
  int ptindex, ptcount, loopindex, levelpts, target;
  const char* text;
};

class ProgressForms : public CapLoop2D, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressForms, ByteForByte) {
  const ProgressCase& c = GetParam();
  ctx.state.stepctl.PTINDEX = c.ptindex;
  ctx.state.stepctl.PTCOUNT = c.ptcount;
  ctx.state.stepctl.LOOPINDEX = c.loopindex;
  ctx.state.pilecase.levelpts = c.levelpts;
  ctx.state.targethist.THACTIVE = c.target;
  ctx.state.casecount.caseno = 2;
  ctx.state.capctl.STEPFIRST = 0.6;
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}, c.kind));
  EXPECT_EQ(file("progress.txt"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ProgressForms,
    ::testing::Values(
        ProgressCase{"plain_case", 0, 1, 1, 0, 0, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 2/ 4 proc.)\n STEP:    2 TCUR:    1.0000 ITERATION:    2\n\n"},
        ProgressCase{"last_point_comb", 1, 4, 4, 2, 1, 1,
                     "- ANALYSIS FOR LOAD COMB   2/  2 ( 2/ 4 proc.)\n STEP:    2 TCUR:    1.0000 ITERATION:    2\n\n"},
        ProgressCase{"levels_case", 0, 2, 4, 7, 1, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 2/ 4 proc.)\n POINT:  2/  3 STEP:    2 TCUR:    1.000 "
                     "ITERATION:    2\n\n"},
        ProgressCase{"target_comb", 1, 2, 4, 7, 0, 1,
                     "- ANALYSIS FOR LOAD COMB   2/  2 ( 2/ 4 proc.)\n POINT:  2/  7 STEP:    2 TCUR:    1.000 "
                     "ITERATION:    2\n\n"},
        ProgressCase{"dof_case", 0, 3, 4, 5, 0, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 2/ 4 proc.)\n DOF:  3/  5 STEP:    2 TCUR:    1.0000 "
                     "ITERATION:    2\n\n"},
        ProgressCase{"dof_comb", 1, 3, 4, 5, 0, 0,
                     "- ANALYSIS FOR LOAD COMB   2/  2 ( 2/ 4 proc.)\n DOF:  3/  5 STEP:    2 TCUR:    1.0000 "
                     "ITERATION:    2\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop request ends the analysis right after the iteration's progress record.
TEST_F(CapLoop2D, StopRequestEndsRightAfterTheProgressRecord) {
  tu::write_file(dir_ + "/stop.txt", "1\n");
  EXPECT_FALSE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, trelk::kStatusStopped);
  EXPECT_EQ(group_calls, 0);
  EXPECT_EQ(file("progress.txt"),
            "- ANALYSIS FOR LOAD CASE   1/  3 ( 2/ 4 proc.)\n STEP:    1 TCUR:    1.0000 ITERATION:    1\n\n");
  EXPECT_EQ(text(kRuntime), "\n     GLOBAL ITERATIONS\n     STEP     1, TCUR     1.0000, DTCUR     1.0000\n");
  EXPECT_EQ(text(kItertrace), "");
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

TEST_F(CapLoop2D, OtherStopFileContentsDoNotStop) {
  for (const char* s : {"0\n", "2\n", "stop\n", ""}) {
    tu::write_file(dir_ + "/stop.txt", s);
    EXPECT_TRUE(run({262144.0, 0.0, 0.0})) << s;
    EXPECT_EQ(status, 0) << s;
  }
}

// A progress file that cannot be opened skips the record; a missing stop file is no
// request.
TEST_F(CapLoop2D, UnopenableProgressAndMissingStopFileAreSkipped) {
  ctx.run.filenames.records(frec::PROGRESSFILE) = dir_ + "/missing/progress.txt";
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
}

// A status set by the main evaluation ends the analysis at once.
TEST_F(CapLoop2D, AStatusFromTheMainEvaluationEndsAtOnce) {
  ctx.state.capctl.STEPFIRST = 0.5;
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int& s) {
    if (x.state.pilecall.inforce == 1 && level() == 1.0) s = trelk::kStatusPileBelowLayers2D;
  };
  EXPECT_FALSE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, trelk::kStatusPileBelowLayers2D);
  // Step 1: two iterations and its balance; step 2: its main evaluation.
  EXPECT_EQ(group_calls, 14 + 1 + 1);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  EXPECT_EQ(ctx.state.pilecall.inforce, 0);
  const std::string rt = text(kRuntime);
  const std::string last = "     STEP     2, TCUR     1.0000, DTCUR     0.5000\n";
  ASSERT_GE(rt.size(), last.size());
  EXPECT_EQ(rt.substr(rt.size() - last.size()), last);
}

// A status set by a tangent evaluation ends it at once as well: the tangent would be
// formed from forces that are not defined.
TEST_F(CapLoop2D, AStatusFromATangentEvaluationEndsAtOnce) {
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int& s) {
    if (x.state.pilecall.inforce == 0) s = trelk::kStatusPileBelowLayers2D;
  };
  EXPECT_FALSE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, trelk::kStatusPileBelowLayers2D);
  EXPECT_EQ(group_calls, 2);
  EXPECT_EQ(text(kItertrace), "\n 1\n");
}

// The warning scratch file holds the warnings of the latest main evaluation only.
TEST_F(CapLoop2D, WarningScratchHoldsTheLatestMainEvaluation) {
  int n = 0;
  hook = [&](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) {
    if (x.state.pilecall.inforce == 1) x.run.units.write_line(kWarn, "warning of evaluation " + std::to_string(++n));
  };
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(file("warn.txt"), "warning of evaluation 2\n");
  EXPECT_FALSE(ctx.run.units.is_open(kWarn));
}

TEST_F(CapLoop2D, AWarningScratchThatCannotBeOpenedIsAFileError) {
  ctx.run.filenames.records(frec::WARNSCRATCH) = dir_ + "/missing/warn.txt";
  EXPECT_FALSE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_EQ(group_calls, 0);
  EXPECT_NE(text(kRuntime).find("     THE WARNING SCRATCH FILE CANNOT BE OPENED: " + dir_ + "/missing/warn.txt\n"),
            std::string::npos);
}

// ---- Embedded cap ---------------------------------------------------------------------

struct CountCase {
  int capopt, mode;
  int group_per_iteration, member_per_iteration;
};

class EvaluationCount : public CapLoop2D, public ::testing::WithParamInterface<CountCase> {};

TEST_P(EvaluationCount, PerIteration) {
  const CountCase& c = GetParam();
  ctx.run.anlctl.ctl(3) = c.capopt;
  edit_input(ctx).cappassin.springs = c.mode;
  ctx.run.numconst.npiles = 1;
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  ASSERT_EQ(st.ITER, 2);
  // Two iterations, and the balance of the accepted state: the group force and, for the
  // embedded-cap member, the member's force.
  EXPECT_EQ(group_calls, 2 * c.group_per_iteration + 1);
  EXPECT_EQ(member_calls, 2 * c.member_per_iteration + (c.member_per_iteration > 0 ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Caps, EvaluationCount,
                         ::testing::Values(CountCase{0, 0, 7, 0}, CountCase{1, 0, 13, 0}, CountCase{1, 1, 13, 7},
                                           CountCase{2, 0, 13, 0}, CountCase{1, 2, 7, 0}));

// The equivalent lateral load of an embedded cap (hand values: a trapezoid from 40 at the
// top of the loaded height 20 to 120 at its bottom).
class Passive : public CapLoop2D {
 protected:
  void SetUp() override {
    CapLoop2D::SetUp();
    ctx.run.anlctl.ctl(3) = 1;
    edit_input(ctx).cappassin.springs = 0;
    edit_input(ctx).caprec.capthkx = 20.0;
    ctx.run.numconst.npiles = 2;
    ctx.run.arrays.PILEHEADX(1) = 2.0;
    ctx.run.arrays.PILEHEADX(2) = 6.0;
    ctx.run.arrays.PILEX(2) = 99.0;
    hook = [this](RunContext& x, std::span<double, 3>, std::span<const double, 3>, int&) {
      x.run.arrays.PILEGRDX(1) = grd[0];
      x.run.arrays.PILEGRDX(2) = grd[1];
      x.run.arrays.PILEGRDX1(1) = 100.0;
      x.run.arrays.PILEGRDX1(2) = 140.0;
    };
  }
  std::array<double, 2> grd{-20.0, -40.0};  // mean -30: embedded 30, deeper than the cap is thick
};

TEST_F(Passive, ZeroHorizontalDisplacementCountsAsPositive) {
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({0.0, 0.0, 0.0}));
  EXPECT_EQ(st.GM, -30.0);
  EXPECT_EQ(st.PM, 120.0);
  const double H = 1600.0, pos = 6.0 - 25.0 / 3.0, M = -H * pos;
  EXPECT_DOUBLE_EQ(st.rep.last.HP, H);
  EXPECT_DOUBLE_EQ(st.rep.last.HPPOS, pos);
  // F = G - P with P = (0, -H, M), G = 0 at the origin
  EXPECT_EQ(st.F[0], 0.0);
  EXPECT_DOUBLE_EQ(st.F[1], H);
  EXPECT_DOUBLE_EQ(st.F[2], -M);
  // across U2 = 0 the sign of the load turns: the cap tangent is -H/h in 22 and M/h in 32
  const double h = 9.999999747378752e-6;
  EXPECT_NEAR(at(st.K, 2, 2), 131072.0 + H / h, 1e-3);
  EXPECT_NEAR(at(st.K, 3, 2), -M / h, 1e-3);
  EXPECT_NEAR(at(st.K, 1, 1), 524288.0, 1e-6);
  EXPECT_EQ(ctx.run.anlctl.capdefl, 0.0);
}

TEST_F(Passive, ShallowerThanTheCapLoadsTheEmbeddedHeight) {
  grd = {-8.0, -12.0};  // embedded 10 < 20: a triangle from 0 to 120
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({0.0, 0.0, 0.0}));
  const double H = 600.0, pos = 6.0 - 10.0 / 3.0;
  EXPECT_DOUBLE_EQ(st.rep.last.HP, H);
  EXPECT_DOUBLE_EQ(st.rep.last.HPPOS, pos);
  EXPECT_DOUBLE_EQ(st.F[2], H * pos);
}

// The load turns with the movement; the reported passive load is its magnitude, as that
// of the cap member on springs.
TEST_F(Passive, NegativeHorizontalDisplacementTurnsTheLoad) {
  ASSERT_TRUE(run({0.0, -5.0e4, 0.0}));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  ASSERT_LT(st.U[1], 0.0);
  EXPECT_DOUBLE_EQ(st.rep.last.HP, 1600.0);
  EXPECT_DOUBLE_EQ(st.rep.last.HPPOS, 6.0 - 25.0 / 3.0);
  EXPECT_DOUBLE_EQ(ctx.run.anlctl.capdefl, std::fabs(st.U[1]));
}

// The balance of the state a step accepts takes the equivalent passive load of that state,
// from the means of its own evaluation, not from those of the iterate before it. Here the
// soil resistance at cap level follows the cap (PM = -k U2 on every pile, the cap embedded
// 10 below its thickness of 20, the load at a third of it: H = 5 PM, M = 0), so that the
// cap term carries 0.9 of the group's resistance along Y the other way; the tangent, taken
// at the means of each evaluation, does not see it, and the iteration closes on the answer
// U* = FY / (0.1 x 2^17) by 0.9 per iteration: U2 after iteration n is U* (1 - 0.9^n), its
// state out of balance by 0.9^n of the load. With a cap tolerance of 0.05 (a balance
// tolerance of 0.1) the increments pass from iteration 12 on (0.1 x 0.9^11 / (1 - 0.9^12)
// = 0.0437), where the state is out of balance by 0.9^12 = 28 % of the load; with the
// means of the iterate before, that state would balance to round-off and be accepted. The
// step goes on to iteration 22, the first whose state is within 10 % (0.9^22 = 0.0985),
// and that state balances its load with its own passive load, as worked out here.
TEST_F(Passive, TheBalanceTakesThePassiveLoadOfTheStateItself) {
  grd = {-8.0, -12.0};  // embedded 10
  ctx.run.arrays.PILEHEADX(2) = 10.0 / 3.0;  // the load at a third of the embedded height: M = 0
  const double K = 131072.0, k = 0.9 * K / 5.0;
  hook = [this, k](RunContext& x, std::span<double, 3>, std::span<const double, 3> U, int&) {
    x.run.arrays.PILEGRDX(1) = grd[0];
    x.run.arrays.PILEGRDX(2) = grd[1];
    x.run.arrays.PILEGRDX1(1) = -k * U[1];
    x.run.arrays.PILEGRDX1(2) = -k * U[1];
  };
  ctx.state.capctl.CAPTOL = 0.05;
  ctx.state.capctl.CAPITMAX = 60;
  const double FY = 65536.0, Ustar = FY / (0.1 * K);
  ASSERT_TRUE(run({0.0, FY, 0.0}));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_EQ(st.ITER, 22);
  EXPECT_NEAR(st.U[1], Ustar * (1.0 - std::pow(0.9, 22)), 1e-9 * Ustar);
  // The out-of-balance force of the state reported, with the passive load of that state.
  const double H = 5.0 * (-k * st.U[1]);
  const double R2 = FY - (K * st.U[1] + H);
  EXPECT_LE(std::fabs(R2), 0.1 * FY);
  EXPECT_GT(std::fabs(R2), 0.09 * FY);
  EXPECT_NE(text(kRuntime).find("THE INCREMENTS PASS, THE STATE DOES NOT CARRY THE LOAD"), std::string::npos);
}

struct GroundCase {
  double mean;
  int capopt;
  bool loaded;
};

class PassiveGround : public Passive, public ::testing::WithParamInterface<GroundCase> {};

// Whatever record form chose the equivalent lateral load (embedded-cap option 1, or 2 and 3
// with the springs flag 0), an embedded cap is loaded.
TEST_P(PassiveGround, OnlyAnEmbeddedCapIsLoaded) {
  grd = {GetParam().mean, GetParam().mean};
  ctx.run.anlctl.ctl(3) = GetParam().capopt;
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({0.0, 0.0, 0.0}));
  if (GetParam().loaded) {
    EXPECT_GT(st.rep.last.HP, 0.0);
  } else {
    EXPECT_EQ(st.rep.last.HP, 0.0);
    EXPECT_EQ(st.rep.last.HPPOS, 6.0);  // the head coordinate of pile n
    EXPECT_EQ(st.F, (V3{0.0, 0.0, 0.0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Grounds, PassiveGround,
                         ::testing::Values(GroundCase{0.0, 1, false}, GroundCase{-9.999999974752427e-7, 1, false},
                                           GroundCase{-1.0000001e-6, 1, true}, GroundCase{5.0, 1, false},
                                           GroundCase{-30.0, 2, true}, GroundCase{-30.0, 3, true},
                                           GroundCase{5.0, 3, false}));

// The cap member on springs: its force subtracted, its tangent by the same differences.
TEST_F(CapLoop2D, CapMemberForceAndTangent) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 1;
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.PILEX(1) = 7.0;
  Km = {0.0, 0.0, 0.0, 0.0, -65536.0, 32768.0, 0.0, 0.0, 0.0};  // F2 = -65536 U2, F3 = 32768 U2
  ASSERT_TRUE(run({0.0, 65536.0, 0.0}));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  // resisting force (131072 + 65536) U2 = 65536
  EXPECT_NEAR(st.U[1], 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(at(st.K, 2, 2), 131072.0 + 65536.0, 1e-6);
  EXPECT_NEAR(at(st.K, 3, 2), -32768.0, 1e-6);
  EXPECT_NEAR(st.rep.last.HP, 65536.0 / 3.0, 1e-6);
  EXPECT_NEAR(st.rep.last.HPPOS, -0.5, 1e-12);  // FM3 / FM2
}

TEST_F(CapLoop2D, CapMemberAtRestReportsThePileCoordinate) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 1;
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.PILEX(1) = 7.0;
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(st.rep.last.HP, 0.0);
  EXPECT_EQ(st.rep.last.HPPOS, 7.0);
}

TEST_F(CapLoop2D, AFailingCapMemberEndsTheAnalysis) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 1;
  ctx.run.numconst.npiles = 1;
  member_status = trelk::kStatusPileBelowLayers;
  EXPECT_FALSE(run({262144.0, 0.0, 0.0}));
  EXPECT_EQ(status, trelk::kStatusPileBelowLayers);
  EXPECT_EQ(member_calls, 1);
}

// ---- Constrained runs -----------------------------------------------------------------

class Constrained : public CapLoop2D {
 protected:
  void SetUp() override {
    CapLoop2D::SetUp();
    edit_input(ctx).loadinput.lcase(1).CASEPTDEF = 1;
  }
};

// Every load given at the point: the same iterations and displacements as the plain run.
TEST_F(Constrained, AllLoadsGivenEqualsThePlainSolve) {
  Kg = {524288.0, 65536.0, 0.0, 65536.0, 131072.0, 0.0, 0.0, 0.0, 16777216.0};
  const V3 load{262144.0, 65536.0, 8388608.0};
  edit_input(ctx).loadinput.lcase(1).CASEPTDEF = 0;
  ASSERT_TRUE(run(load));
  const V3 plainU = st.U;
  const int plainIter = st.ITER;
  edit_input(ctx).loadinput.lcase(1).CASEPTDEF = 1;
  flags = {1, 1, 1};
  ptcoord = {2.0, 3.0};
  ASSERT_TRUE(run(load));
  EXPECT_EQ(st.CONSTR, 1);
  EXPECT_EQ(st.ITER, plainIter);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(st.U[k], plainU[k], 1e-12);
  EXPECT_EQ(st.rep.last.W6SET, 1);
  for (int k = 3; k < 6; ++k) EXPECT_EQ(st.rep.last.W6[k], 0.0);
}

// A constrained run that ends on the smallest step keeps the resisting force of the level
// reached: the step to 0.5 converges (a linear group: the force there is half the load),
// the steps beyond run out of iterations (a force that jumps between iterations) and leave
// the last solve at a level that failed.
TEST_F(Constrained, EndingOnTheSmallestStepKeepsTheForceOfTheLevelReached) {
  flags = {1, 1, 1};
  ptcoord = {2.0, 3.0};
  ctx.state.capctl.STEPFIRST = 0.5;
  ctx.state.capctl.STEPMIN = 0.2;
  ctx.state.capctl.CAPITMAX = 3;
  hook = [&](RunContext& c, std::span<double, 3> F, std::span<const double, 3>, int&) {
    if (level() > 0.55 && c.state.pilecall.inforce == 1) F[0] += (main_calls % 2 == 0 ? 5e4 : -5e4);
  };
  const V3 load{262144.0, 65536.0, 8388608.0};
  ptload = load;
  ASSERT_TRUE(run(load));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  EXPECT_EQ(st.START, 0.5);
  EXPECT_EQ(st.rep.last.W6SET, 1);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(st.rep.reached.W6[k], 0.5 * load[k], 1e-6 * load[k]) << k + 1;
  // the last solve belongs to a failed level beyond 0.5
  EXPECT_GT(std::fabs(st.rep.last.W6[0] - st.rep.reached.W6[0]), 1e-3 * load[0]);
}

// A constrained run whose iterate runs away: the vertical load is given at the point, the
// horizontal displacement and the rotation are held there. The piles give out vertically at
// 0.01 (5242.88, two thirds of the load). Just beyond that the differences are taken over a
// nearly flat force, so that the iterate runs some 1e5 out; there they are taken over the
// piles' stiffness again, each increment (0.005) then passing the ratio test while the
// piles carry a third of the load less than the load, a row that no point force takes up.
// That state is not accepted: the steps are cut, and by hand the run ends on the smallest
// step at 0.625 (1.0 and 0.75 do not converge), where the piles carry 0.625 of the load at
// 0.625 x 1.5 x 0.01 = 0.009375 and the point stands where it is held.
TEST_F(Constrained, AnIterateThatRunsAwayIsNotAccepted) {
  constexpr double kGiveOut = 0.01;
  const double k = Kg[0];
  flags = {1, 0, 0};
  ptcoord = {2.0, 3.0};
  ptdisp = {0.0, 0.01, 0.002};
  const V3 load{1.5 * k * kGiveOut, 0.0, 0.0};
  ptload = load;
  double main_u = 0.0;  // the vertical displacement of the latest main evaluation
  hook = [&](RunContext& c, std::span<double, 3> F, std::span<const double, 3> U, int&) {
    if (c.state.pilecall.inforce == 1) {
      main_u = U[0];
      F[0] = k * std::clamp(U[0], -kGiveOut, kGiveOut);
    } else if (std::fabs(main_u) > kGiveOut && std::fabs(main_u) < 10.0 * kGiveOut) {
      F[0] = 1e-7 * k * U[0];
    }
  };
  ASSERT_TRUE(run(load));
  ASSERT_EQ(st.CONSTR, 1);
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  EXPECT_EQ(st.START, 0.625);
  EXPECT_NEAR(st.U[0], 0.009375, 1e-12);
  EXPECT_NEAR(st.U[2], 0.625 * 0.002, 1e-12);
  EXPECT_NEAR(st.U[1] + 2.0 * st.U[2], 0.625 * 0.01, 1e-12);
  EXPECT_NE(text(kRuntime).find("THE STATE DOES NOT CARRY THE LOAD"), std::string::npos);
}

// A point at the origin is still solved with the bordered system.
TEST_F(Constrained, PointAtTheOriginUsesTheBorderedSystem) {
  flags = {0, 1, 1};
  ptdisp = {0.25, 0.0, 0.0};
  ctx.state.capctl.STEPFIRST = 0.5;
  ASSERT_TRUE(run({0.0, 0.0, 0.0}));
  EXPECT_NEAR(st.U[0], 0.25, 1e-12);
  EXPECT_EQ(ptdisp[0], 0.25);  // TCUR times the value at entry
  EXPECT_EQ(st.D0[0], 0.25);
  EXPECT_EQ(st.rep.last.W6SET, 1);
  EXPECT_NEAR(st.rep.last.W6[0], 524288.0 * 0.25, 1e-6);  // the resisting force of the last solved iteration
  EXPECT_EQ(st.rep.last.W6[3], 0.25);
  const std::string trace = text(kItertrace);
  EXPECT_NE(trace.find("\nSE  1"), std::string::npos);
  EXPECT_NE(trace.find("\nDDUV "), std::string::npos);
  EXPECT_EQ(trace.find("\nDDV  "), std::string::npos);
}

// A displacement prescribed at a point off the origin is met there by the rigid cap.
TEST_F(Constrained, PrescribedDisplacementsMetAtThePoint) {
  flags = {1, 0, 0};
  ptcoord = {2.0, 3.0};
  ptdisp = {0.0, 0.01, 0.002};
  Kg = {524288.0, 65536.0, 0.0, 65536.0, 131072.0, 0.0, 0.0, 0.0, 16777216.0};
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_NEAR(st.U[1] + 2.0 * st.U[2], 0.01, 1e-6 * 0.01);
  EXPECT_NEAR(st.U[2], 0.002, 1e-6 * 0.002);
}

// The trace of a constrained run: the bordered matrix, the six-value vectors with their
// keys (U1 - 4 U3 = 0.75 prescribed at the point (2, 4), no load: the constraint force
// -2^18 holds U = (0.5, 0, -0.0625)). One iteration: its numbers are exact.
TEST_F(Constrained, TraceOfTheBorderedSolve) {
  flags = {0, 1, 1};
  ptcoord = {2.0, 4.0};
  ptdisp = {0.75, 0.0, 0.0};
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({0.0, 0.0, 0.0}));
  EXPECT_EQ(st.ITER, 1);
  EXPECT_EQ(st.rep.last.W6, (std::array<double, 6>{0.0, 0.0, 0.0, 0.75, 0.0, 0.0}));
  EXPECT_TRUE(trelk::golden::matches("drivers/fixtures/capsolve2d_constrained_trace.txt", text(kItertrace)));
}

// A singular bordered matrix: the warnings and the halved step, as for the plain solve.
TEST_F(Constrained, SingularBorderedMatrix) {
  Kg = {0.0, 0, 0, 0, 1.0, 0, 0, 0, 1.0};
  flags = {1, 1, 1};
  ctx.state.capctl.STEPMIN = 0.6;
  ASSERT_TRUE(run({1.0, 0.0, 0.0}));
  EXPECT_EQ(ctx.state.pilestatus.solvstat, trelk::analysis::kSolvSingularCap);
  EXPECT_EQ(st.rep.last.W6SET, 0);
  EXPECT_EQ(st.SSTOP, trelk::analysis::kStepsSmallest);
  EXPECT_EQ(text(kResults), "     ** WARNING **  DETERMINANT OF STIFFNESS MATRIX IS ZERO\n\n");
}

// A combination never takes the constrained road.
TEST_F(Constrained, ACombinationIsNeverConstrained) {
  flags = {0, 0, 0};
  ASSERT_TRUE(run({262144.0, 0.0, 0.0}, 1));
  EXPECT_EQ(st.CONSTR, 0);
  EXPECT_EQ(st.U, (V3{0.5, 0.0, 0.0}));
}

// In iteration 1 the coupling terms are limited row by row after the averaging.
TEST_F(Constrained, CouplingLimitedInTheFirstIteration) {
  // rows (4, 10, -10), (10, 2, 3), (-10, 3, 8) scaled by 2^16
  const double s = 65536.0;
  Kg = {4 * s, 10 * s, -10 * s, 10 * s, 2 * s, 3 * s, -10 * s, 3 * s, 8 * s};
  flags = {1, 1, 1};
  ctx.state.capctl.CAPITMAX = 0;
  ctx.state.capctl.STEPMIN = 1.0;
  ASSERT_TRUE(run({s, 0.0, 0.0}));
  const auto lines = tu::lines_of(text(kItertrace));
  // empty, the number, three SS rows, then six SE rows
  ASSERT_GE(lines.size(), 11u);
  const double want[3][3] = {{4, 1, -2}, {1, 2, 1}, {-2, 1, 8}};
  for (int r = 0; r < 3; ++r) {
    const std::string& l = lines[static_cast<std::size_t>(5 + r)];
    ASSERT_EQ(l.substr(0, 5), "SE  " + std::to_string(r + 1));
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(std::stod(l.substr(5 + 18 * static_cast<std::size_t>(c), 18)), want[r][c] * s, 1e-3) << r << c;
  }
}

// ---- The real group force -------------------------------------------------------------

// Two vertical rows of two pinned piles each at H = -48 and +48 on linear
// load-settlement curves of slope 1e5 under 2e5 settle by 0.5 with no sway or rotation.
class TwoRows : public CapLoop2D {
 protected:
  void SetUp() override {
    CapLoop2D::SetUp();
    edit_input(ctx).pileglobals.nsmv = 0;
    piletest::add_user_ls_curve(ctx, {{-1.0, -1e5}, {0.0, 0.0}, {1.0, 1e5}});
    ctx.run.numconst.npiles = 2;
    for (int p = 1; p <= 2; ++p) {
      make_pile(p, 1200.0, 60, 1e10, 10.0, -0.5, 1);
      ctx.run.arrays.PILELSUSER(p) = 1;
      ctx.run.arrays.PILENROW(p) = 2.0;
    }
    ctx.run.arrays.PILEHORZ(1) = -48.0;
    ctx.run.arrays.PILEHORZ(2) = 48.0;
    soil({subgrade(-0.5, 2000.0, 1000.0)});
  }
  bool run_real(V3 load) {
    status = 0;
    return capsolve2d_loop(ctx, 0, status, load, ptload, ptdisp, ptcoord, flags, st,
                           trelk::analysis::cap_forces_2d());
  }
};

TEST_F(TwoRows, SettleUnderAVerticalLoad) {
  ASSERT_TRUE(run_real({2e5, 0.0, 0.0}));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  EXPECT_NEAR(st.U[0], 0.5, ctx.state.capctl.CAPTOL * 0.5);
  EXPECT_NEAR(st.U[1], 0.0, 1e-12);
  EXPECT_NEAR(st.U[2], 0.0, 1e-12);
  // rotation: four piles at 48 on 1e5 each
  EXPECT_NEAR(at(st.K, 3, 3), 4 * 1e5 * 48.0 * 48.0, 1e-6 * 4 * 1e5 * 48.0 * 48.0);
  EXPECT_NEAR(at(st.K, 1, 1), 4e5, 1e-6 * 4e5);
}

// Rows at unequal offsets: the vertical load also turns the cap, the settlement and the
// rotation are coupled through the axial springs, and on linear springs the tangent is
// symmetric (the reciprocity of an elastic structure). The pinned heads carry no sway
// under a vertical load, so the axial force does not enter the lateral solutions.
TEST_F(TwoRows, TangentOnLinearSpringsIsSymmetric) {
  ctx.run.arrays.PILEHORZ(2) = 96.0;
  ASSERT_TRUE(run_real({2e5, 0.0, 0.0}));
  ASSERT_EQ(st.SSTOP, trelk::analysis::kStepsConverged);
  ASSERT_GT(std::fabs(st.U[2]), 1e-6);
  ASSERT_GT(std::fabs(at(st.K, 1, 3)), 1e6);
  for (int i = 1; i <= 3; ++i) {
    for (int j = i + 1; j <= 3; ++j) {
      const double scale = std::max(std::fabs(at(st.K, i, j)), std::fabs(at(st.K, j, i)));
      EXPECT_NEAR(at(st.K, i, j), at(st.K, j, i), 1e-6 * scale) << i << j;
    }
  }
  // the axial coupling: dG1/dU3 = -sum PILENROW k H = -2e5 (96 - 48)
  EXPECT_NEAR(at(st.K, 1, 3), -2e5 * 48.0, 1e-6 * 2e5 * 48.0);
  // the settlement and rotation of the axial springs alone: K11 U1 + K13 U3 = 2e5,
  // K13 U1 + K33 U3 = 0 (row heads at H = a and b, each row k = PILENROW 1e5)
  const double k = 2e5, a = -48.0, b = 96.0;
  const double K11 = 2 * k, K13 = -k * (a + b), K33 = k * (a * a + b * b);
  const double det = K11 * K33 - K13 * K13;
  EXPECT_NEAR(st.U[0], 2e5 * K33 / det, 1e-4 * 2e5 * K33 / det);
  EXPECT_NEAR(st.U[2], -2e5 * K13 / det, 1e-4 * std::fabs(2e5 * K13 / det));
}

// The entry point: after the loop the endings take over (the status line, the iteration
// count and the result pass).
TEST_F(TwoRows, EntryHandsOnToTheEndings) {
  ctx.run.filenames.records(frec::PILESCRATCH) = dir_ + "/piles.txt";
  int kind = 0, word = 0;
  std::array<double, 3> loadout{}, dispout{}, load{2e5, 0.0, 0.0};
  trelk::analysis::CAPSOLVE2D(ctx, kind, word, status, loadout, dispout, load, ptload, ptdisp, ptcoord, flags);
  EXPECT_EQ(status, 0);
  const std::string rt = text(kRuntime);
  EXPECT_NE(rt.find("     ITERATION    2\n"), std::string::npos);
  EXPECT_NE(rt.find("          NUMBER OF GLOBAL ITERATIONS =    2\n"), std::string::npos);
  EXPECT_EQ(text(kStatus), "    1 ANALYSIS COMPLETED\n");
  EXPECT_EQ(ctx.state.pilecall.storemode, 1);
}

// A pile below the deepest soil layer: the analysis ends at the first evaluation with its
// status, WRITEMODE 0, no status line and no report.
TEST_F(TwoRows, APileBelowTheSoilEndsTheAnalysisAtOnce) {
  soil({subgrade(-0.5, 600.0, 1000.0)});
  int kind = 0, word = 0;
  std::array<double, 3> loadout{}, dispout{}, load{2e5, 0.0, 0.0};
  ctx.state.pilecall.storemode = 1;
  trelk::analysis::CAPSOLVE2D(ctx, kind, word, status, loadout, dispout, load, ptload, ptdisp, ptcoord, flags);
  EXPECT_EQ(status, trelk::kStatusPileBelowLayers2D);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  EXPECT_EQ(text(kStatus), "");
  EXPECT_EQ(text(kItertrace), "");
  EXPECT_EQ(text(kRuntime).find("NOT AVAILABLE"), std::string::npos);
}

}  // namespace
}  // namespace capsolve2dtest
