// The load-step loop and Newton iteration of the spatial cap analysis, on scripted group
// models: linear springs (Newton converges at the second iteration, the displacement is
// the load divided by the stiffness), a slow tangent (the increments shrink by a fixed
// ratio), scripted failures of the force evaluation and a singular tangent. The runtime,
// trace, progress and warning files are checked line by line against the templates.
#include "drivers/capsolve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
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

// Diagonal spring stiffnesses of the scripted group (force per displacement).
constexpr std::array<double, 6> kSpring{1e5, 2e5, 3e5, 1e8, 2e8, 3e8};

class CapLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tu::make_temp_dir("caploop");
    ASSERT_FALSE(dir_.empty());
    ctx.run.workdir = dir_;
    name(frec::WARNSCRATCH, "warn.scr");
    name(frec::PROGRESSFILE, "progress.txt");
    name(frec::STOPFILE, "stop.txt");
    ASSERT_TRUE(tu::open_channels(ctx, dir_, {fch::RUNTIMEFILE, fch::RESULTSFILE, fch::ITERTRACE}, ".out"));
    auto& c = ctx.state.capctl;
    c.CAPTOL = 1e-6;
    c.STEPFIRST = 1.0;
    c.STEPMIN = 0.01;
    c.CAPITMAX = 50;
    ctx.state.casecount.caseno = 2;
    edit_input(ctx).runcount.ncases = 3;
    edit_input(ctx).runcount.ncombs = 4;
    ctx.state.stepctl.PTCOUNT = 1;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.run.ompctl.NTHREADS = 6;
    ctx.run.ompctl.NPROCS = 8;

    group.force = [this](RunContext& c, CapVec F, CapVecIn u, int& status) {
      ++calls;
      if (st.i == 1) first_levels.push_back(st.TCUR);
      iters_of_step = st.i;
      if (on_force) on_force(c, status);
      for (std::size_t k = 0; k < 6; ++k) F[k] = -kSpring[k] * u[k];
    };
    group.tangent = [this](RunContext&, CapMat K, CapVecIn, CapVecIn, int, int n, int&) {
      last_n = n;
      if (tangent) {
        tangent(K);
        return;
      }
      for (double& x : K) x = 0.0;
      for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -slow * kSpring[k];
    };
  }
  void TearDown() override {
    ctx.run.units.close_all();
    tu::remove_dir(dir_);
  }

  void name(int rec, const std::string& file) { ctx.run.filenames.records(rec) = file; }
  std::string path(const std::string& file) const { return dir_ + "/" + file; }
  std::string text(int ch) {
    ctx.run.units.flush(ch);
    return tu::read_file(tu::channel_path(dir_, ch, ".out"));
  }
  std::vector<std::string> lines(int ch) { return tu::lines_of(text(ch)); }

  bool run(int kind = 0) {
    return trelk::analysis::capsolve_loop(ctx, st, kind, status, load, ptload, ptdisp, ptcoord, flags, group);
  }

  // Expected displacement of the linear springs under load times level.
  double expect_u(int k, double level = 1.0) const {
    return load0[static_cast<std::size_t>(k - 1)] * level / kSpring[static_cast<std::size_t>(k - 1)];
  }

  RunContext ctx;
  CapLoopState st;
  CapGroup group;
  int status = 0;
  std::array<double, 6> load0{2e4, -3e4, 6e4, 1e5, 0.0, -6e5};
  std::array<double, 6> load = load0;
  std::array<double, 6> ptload{}, ptdisp{};
  std::array<double, 3> ptcoord{};
  std::array<int, 6> flags{1, 1, 1, 1, 1, 1};

  // Script hooks and what the scripted group saw.
  std::function<void(RunContext&, int&)> on_force;
  std::function<void(CapMat)> tangent;
  double slow = 1.0;  // tangent factor: 1 exact Newton, c > 1 error ratio 1 - 1/c
  int calls = 0, iters_of_step = 0, last_n = -1;
  std::vector<double> first_levels;
  int evals_all = 0;

 private:
  std::string dir_;
};

std::vector<std::string> step_lines(const std::vector<std::string>& rt) {
  std::vector<std::string> out;
  for (const auto& l : rt) {
    if (l.rfind("     STEP ", 0) == 0) out.push_back(l);
  }
  return out;
}

// ---- Load steps ------------------------------------------------------------------------

TEST_F(CapLoop, StepsThatDoNotDivideTheLoadEndExactlyOnTheFullLoad) {
  ctx.state.capctl.STEPFIRST = 0.3;
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first_levels, (std::vector<double>{0.3, 0.6, 0.3 + 0.3 + 0.3, 1.0}));
  const auto rt = lines(fch::RUNTIMEFILE);
  ASSERT_GE(rt.size(), 3u);
  EXPECT_EQ(rt[0], "");
  EXPECT_EQ(rt[1], "     GLOBAL ITERATIONS");
  EXPECT_EQ(rt[2], "");  // the empty list-directed record before each step line
  EXPECT_EQ(step_lines(rt), (std::vector<std::string>{"     STEP     1, TCUR     0.3000, DTCUR     0.3000",
                                                      "     STEP     2, TCUR     0.6000, DTCUR     0.3000",
                                                      "     STEP     3, TCUR     0.9000, DTCUR     0.3000",
                                                      "     STEP     4, TCUR     1.0000, DTCUR     0.3000"}));
  EXPECT_EQ(st.SSTOP, 1);
  EXPECT_EQ(st.step, 4);
  EXPECT_EQ(st.i, 2);  // linear springs: converged at the second iteration of every step
  EXPECT_EQ(st.START, 1.0);
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(st.u[k - 1], expect_u(k), 1e-12 * (1 + std::fabs(expect_u(k)))) << k;
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(load[k], load0[k]);  // the full load at level 1.0
}

TEST_F(CapLoop, FirstStepAboveTheWholeLoadRunsNoIteration) {
  ctx.state.capctl.STEPFIRST = 1.5;
  ASSERT_TRUE(run());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(st.SSTOP, 0);
  EXPECT_EQ(st.step, 0);
  EXPECT_EQ(st.START, 0.0);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "\n     GLOBAL ITERATIONS\n");
  EXPECT_EQ(st.L0, load0);
}

// A failing step is retried with the same step number and half the size from the last
// converged level; below STEPMIN the loop ends on TCUR 1.1 with SSTOP -1.
TEST_F(CapLoop, FailedStepsAreHalvedAndEndOnTheSmallestStep) {
  ctx.state.capctl.STEPFIRST = 0.25;
  ctx.state.capctl.STEPMIN = 0.1;
  on_force = [this](RunContext& c, int&) {
    if (st.TCUR > 0.55) c.state.pilestatus.solvstat = 1;
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first_levels, (std::vector<double>{0.25, 0.5, 0.75, 0.625}));
  EXPECT_EQ(step_lines(lines(fch::RUNTIMEFILE)),
            (std::vector<std::string>{"     STEP     1, TCUR     0.2500, DTCUR     0.2500",
                                      "     STEP     2, TCUR     0.5000, DTCUR     0.2500",
                                      "     STEP     3, TCUR     0.7500, DTCUR     0.2500",
                                      "     STEP     3, TCUR     0.6250, DTCUR     0.1250"}));
  EXPECT_EQ(st.SSTOP, -1);
  EXPECT_EQ(st.TCUR, 1.100000023841858);
  EXPECT_EQ(st.DT, 0.0625);
  EXPECT_EQ(st.START, 0.5);
  EXPECT_EQ(st.step, 3);
  // The record after the last step: its number and the last converged level.
  EXPECT_EQ(tu::read_file(path("progress.txt")),
            "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n STEP:    3 TCUR:    0.5000 COMPLETED\n\n");
  // The displacement is that of the last converged level.
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(st.u[k - 1], expect_u(k, 0.5), 1e-12 * (1 + std::fabs(expect_u(k)))) << k;
}

// The stop warning by SOLVSTAT, to RESULTSFILE for an ordinary analysis and a pushover
// point (LEVELPTS 1, whose ending moves it under the point's heading), not for an
// estimation.
struct WarnCase {
  int solvstat;  // what the failing evaluation sets (0: the step runs out of iterations)
  int anlkind, levelpts;
  std::vector<std::string> runtime_tail;  // the last lines of RUNTIMEFILE
  bool to_results;
};

class StopWarning : public CapLoop, public ::testing::WithParamInterface<WarnCase> {};

TEST_P(StopWarning, IsChosenBySolvstat) {
  const WarnCase& w = GetParam();
  ctx.state.capctl.STEPMIN = 0.6;
  ctx.state.capctl.CAPITMAX = 7;
  ctx.state.pilecase.anlkind = w.anlkind;
  ctx.state.pilecase.levelpts = w.levelpts;
  if (w.solvstat != 0) {
    on_force = [&w](RunContext& c, int&) { c.state.pilestatus.solvstat = w.solvstat; };
  } else {
    slow = 1e6;  // the increments hardly shrink: no convergence within CAPITMAX
    ctx.state.capctl.CAPTOL = 1e-30;
  }
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, -1);
  const auto rt = lines(fch::RUNTIMEFILE);
  ASSERT_GE(rt.size(), w.runtime_tail.size());
  EXPECT_EQ(std::vector<std::string>(rt.end() - static_cast<long>(w.runtime_tail.size()), rt.end()), w.runtime_tail);
  const auto res = text(fch::RESULTSFILE);
  if (w.to_results) {
    EXPECT_EQ(res, "\n\n" + w.runtime_tail[w.runtime_tail.size() - 2] + "\n\n");
  } else {
    EXPECT_EQ(res, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopWarning,
    ::testing::Values(
        WarnCase{1, 0, 0, {"", "", "     ** WARNING **  NO CLOSURE ON LATERAL PILE ANALYSIS    ", ""}, true},
        WarnCase{5, 0, 0, {"", "", "     ** WARNING **  P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)", ""}, true},
        WarnCase{0, 0, 0, {"", "", "     ** WARNING **  PILE CAP DISPL DOES NOT CONVERGE AFTER,    7  ITERATIONS", ""}, true},
        WarnCase{1, 3, 0, {"", "", "     ** WARNING **  NO CLOSURE ON LATERAL PILE ANALYSIS    ", ""}, false},
        WarnCase{5, 0, 1, {"", "", "     ** WARNING **  P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)", ""}, true}));

// The step that was cut to end on the full load fails: its retry halves the step that
// was run (0.9 to 1.0), so the retried level is 0.95, above the converged 0.9.
TEST_F(CapLoop, RetryOfTheClippedStepStaysAboveTheConvergedLevel) {
  ctx.state.capctl.STEPFIRST = 0.3;
  ctx.state.capctl.STEPMIN = 0.04;
  on_force = [this](RunContext& c, int&) {
    if (st.TCUR > 0.99) c.state.pilestatus.solvstat = 1;
  };
  ASSERT_TRUE(run());
  ASSERT_EQ(first_levels.size(), 6u);
  EXPECT_EQ(first_levels[3], 1.0);
  const double start = 0.3 + 0.3 + 0.3;
  EXPECT_EQ(first_levels[4], start + (1.0 - start) / 2.0);
  EXPECT_NEAR(first_levels[4], 0.95, 1e-15);
  EXPECT_EQ(first_levels[5], 1.0);  // clipped again after the retry converged
  // The second failure of the clipped step halves 0.05 to 0.025, below STEPMIN.
  EXPECT_EQ(st.SSTOP, -1);
  EXPECT_EQ(st.START, first_levels[4]);
  EXPECT_NEAR(st.DT, 0.025, 1e-15);
  for (std::size_t k = 3; k < first_levels.size(); ++k) EXPECT_GT(first_levels[k], start) << k;
}

// ---- Iterations and convergence ---------------------------------------------------------

TEST_F(CapLoop, IterationOneIsNeverTestedAndAxialStatusDoesNotFail) {
  on_force = [](RunContext& c, int&) { c.state.pilestatus.solvstat = trelk::kSolveStatusAxialNoConvergence; };
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, 1);
  EXPECT_EQ(st.i, 2);
  EXPECT_EQ(calls, 2 + 1);  // and the balance of the accepted state
  // Iteration 1 solved the linear model exactly; iteration 2 changed nothing.
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(st.dU[k - 1], 0.0, 1e-15 * std::fabs(expect_u(k))) << k;
  const auto rt = lines(fch::RUNTIMEFILE);
  EXPECT_EQ(std::count(rt.begin(), rt.end(), "     ITERATION    1"), 1);
  EXPECT_EQ(std::count(rt.begin(), rt.end(), "     ITERATION    2"), 1);
}

TEST_F(CapLoop, WithNodeSoilMovementNoIterationUpToElevenIsTested) {
  int s = 0;
  trelk::model::ALLOCMODEL(ctx, s);
  ASSERT_EQ(s, 0);
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.NDSMOV1(1, 5) = 0.2;
  ctx.state.capctl.STEPFIRST = 0.5;
  std::vector<double> seen;
  on_force = [&](RunContext& c, int&) {
    if (st.step == 2) seen.push_back(c.run.arrays.NDSMOV1(1, 5));
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SMOVE, 1);
  EXPECT_EQ(st.i, 12);
  // Twelve iterations and the balance of the accepted state, at the step level.
  ASSERT_EQ(seen.size(), 13u);
  // Ramped from the converged level 0.5 to the step level 1.0 over ten iterations.
  for (int i = 1; i <= 13; ++i) {
    const double f = i <= 10 ? 0.5 + i * (1.0 - 0.5) / 10.0 : 1.0;
    EXPECT_DOUBLE_EQ(seen[static_cast<std::size_t>(i - 1)], 0.2 * f) << i;
  }
  trelk::model::FREEMODEL(ctx, s);
}

// The untested iterations of the ramp run whatever CAPITMAX is; the first tested one
// that does not converge beyond CAPITMAX fails the step.
TEST_F(CapLoop, TheSoilMovementRampRunsEvenWithASmallIterationLimit) {
  int s = 0;
  trelk::model::ALLOCMODEL(ctx, s);
  ASSERT_EQ(s, 0);
  ctx.run.numconst.npiles = 1;
  ctx.run.arrays.NDSMOV2(1, 3) = -0.1;
  ctx.state.capctl.CAPITMAX = 3;
  ctx.state.capctl.STEPMIN = 0.6;
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, 1);  // linear springs: iteration 12 is the first tested and converges
  EXPECT_EQ(st.i, 12);
  slow = 1e6;
  ctx.state.capctl.CAPTOL = 1e-30;
  calls = 0;
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, -1);
  EXPECT_EQ(calls, 12);
  trelk::model::FREEMODEL(ctx, s);
}

// The increments shrink by 0.7 per iteration from 3e-3: with a cap tolerance that
// cannot be met, the step converges at iteration 41, the first one past 40 whose
// increment is below 1e-8 (1.9e-9; at 40 it is 2.7e-9, above 1e-12).
TEST_F(CapLoop, FromIterationFortyOneAnIncrementBelow1e8IsEnough) {
  load = {1000.0, 0, 0, 0, 0, 0};
  load0 = load;
  slow = 1.0 / 0.3;
  ctx.state.capctl.CAPTOL = 1e-15;
  ctx.state.capctl.CAPITMAX = 100;
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, 1);
  EXPECT_EQ(st.i, 41);
}

TEST_F(CapLoop, AlternativeTolerancesWriteMaxLineAndCount) {
  load = {1000.0, 0, 0, 0, 0, 0};
  load0 = load;
  slow = 1.0 / 0.3;
  ctx.state.capctl.CAPTOL = 1e-15;
  ctx.state.capctl.ALTTOLSW = 1;
  ctx.state.capctl.CAPTOLDSP = 1e-4;
  ctx.state.capctl.CAPTOLROT = 0.0;
  ASSERT_TRUE(run());
  // Increment 3e-3 * 0.7^(i-1): first at or below 1e-4 at i = 11 (8.5e-5).
  EXPECT_EQ(st.i, 11);
  const auto rt = lines(fch::RUNTIMEFILE);
  int max_lines = 0;
  for (const auto& l : rt) {
    if (l.rfind("                   - MaxDsp ", 0) == 0) ++max_lines;
  }
  EXPECT_EQ(max_lines, 11);
  const std::string last = rt[rt.size() - 1];
  EXPECT_EQ(last.substr(0, 28), "                   - MaxDsp ");
  EXPECT_EQ(last.substr(41, 10), ", MaxRot  ");
}

TEST_F(CapLoop, WithoutAlternativeTolerancesNoMaxLine) {
  ASSERT_TRUE(run());
  for (const auto& l : lines(fch::RUNTIMEFILE)) EXPECT_EQ(l.find("MaxDsp"), std::string::npos);
  const auto rt = lines(fch::RUNTIMEFILE);
  ASSERT_GE(rt.size(), 3u);
  EXPECT_EQ(rt[rt.size() - 2].substr(0, 28), "                   - ErrDsp ");
  EXPECT_EQ(rt[rt.size() - 1].substr(0, 28), "                   - ErrRot ");
}

TEST_F(CapLoop, AStepRunsAtMostCapitmaxPlusOneIterations) {
  slow = 1e6;
  ctx.state.capctl.CAPTOL = 1e-30;
  ctx.state.capctl.CAPITMAX = 4;
  ctx.state.capctl.STEPMIN = 0.6;
  ASSERT_TRUE(run());
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(st.i, 5);
  EXPECT_EQ(st.SSTOP, -1);
}

// SOLVSTAT 1 or 5 after the force evaluation fails the iteration at once: no tangent, no
// increment, no trace.
TEST_F(CapLoop, FailedEvaluationFailsTheStepAtOnce) {
  ctx.state.capctl.STEPMIN = 0.6;
  int tangents = 0;
  tangent = [&](CapMat K) {
    ++tangents;
    for (double& x : K) x = 0.0;
  };
  on_force = [](RunContext& c, int&) { c.state.pilestatus.solvstat = 5; };
  ASSERT_TRUE(run());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tangents, 0);
  EXPECT_EQ(text(fch::ITERTRACE), "");
}

TEST_F(CapLoop, FatalStatusOfTheForceEvaluationReturnsAtOnce) {
  on_force = [](RunContext&, int& status) { status = trelk::kStatusPileBelowLayers; };
  ctx.state.pilecall.storemode = 1;
  EXPECT_FALSE(run());
  EXPECT_EQ(status, trelk::kStatusPileBelowLayers);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  EXPECT_EQ(ctx.state.pilecall.inforce, 0);
}

TEST_F(CapLoop, InforceIsOneOnlyDuringTheForceEvaluation) {
  std::vector<int> inforce;
  on_force = [&](RunContext& c, int&) { inforce.push_back(c.state.pilecall.inforce); };
  tangent = [&](CapMat K) {
    inforce.push_back(ctx.state.pilecall.inforce);
    for (double& x : K) x = 0.0;
    for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -kSpring[k];
  };
  ASSERT_TRUE(run());
  // The balance of the accepted state is evaluated outside the iteration's own evaluation.
  EXPECT_EQ(inforce, (std::vector<int>{1, 0, 1, 0, 0}));
}

// A zero tangent: the two warnings, SOLVSTAT 2 and the step halved.
TEST_F(CapLoop, SingularTangentWarnsAndHalvesTheStep) {
  ctx.state.capctl.STEPMIN = 0.3;
  tangent = [](CapMat K) {
    for (double& x : K) x = 0.0;
  };
  ASSERT_TRUE(run());
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 2);
  EXPECT_EQ(first_levels, (std::vector<double>{1.0, 0.5}));
  const std::string warn = "     ** WARNING **  DETERMINANT OF STIFFNESS MATRIX IS ZERO";
  EXPECT_NE(text(fch::RUNTIMEFILE).find("     STEP     1, TCUR     1.0000, DTCUR     1.0000\n\n\n" + warn +
                                        "\n\n\n     STEP     1, TCUR     0.5000, DTCUR     0.5000\n"),
            std::string::npos);
  EXPECT_EQ(text(fch::RESULTSFILE), warn + "\n\n" + warn + "\n\n");
  // SOLVSTAT 2 writes no second warning at the end.
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("PILE CAP DISPL"), std::string::npos);
  EXPECT_EQ(st.SSTOP, -1);
}

// ---- Point of definition ----------------------------------------------------------------

TEST_F(CapLoop, PointWithEveryLoadPrescribedEqualsTheOrdinaryRun) {
  ctx.state.capctl.STEPFIRST = 0.5;
  ASSERT_TRUE(run());
  const CapLoopState ordinary = st;
  const std::string trace_plain = text(fch::ITERTRACE);

  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  ptcoord = {10.0, -20.0, 30.0};
  load = load0;
  first_levels.clear();
  ASSERT_TRUE(run());
  EXPECT_EQ(st.ptmode, 1);
  EXPECT_EQ(last_n, 1);
  EXPECT_EQ(st.step, ordinary.step);
  EXPECT_EQ(st.i, ordinary.i);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(st.u[k], ordinary.u[k], 1e-12 * (1 + std::fabs(ordinary.u[k]))) << k;
  for (int k = 6; k < 12; ++k) EXPECT_EQ(st.X[k], 0.0);
  EXPECT_EQ(trace_plain.find("SE "), std::string::npos);
  EXPECT_NE(text(fch::ITERTRACE).find("\nSE  1"), std::string::npos);
}

// Displacements prescribed at a point off the origin are met there by the rigid-body
// map: t + w x p.
TEST_F(CapLoop, PrescribedPointDisplacementIsMetByTheRigidBodyMap) {
  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  ctx.state.capctl.CAPTOL = 1e-10;
  ptcoord = {5.0, -40.0, 25.0};
  flags = {0, 0, 1, 1, 0, 1};
  ptdisp = {0.02, -0.01, 0.0, 0.0, 1e-4, 0.0};
  ptload = {0.0, 0.0, 5e3, 1e4, 0.0, -2e4};
  load = {0.0, 0.0, 5e3, 1e4, 0.0, -2e4};
  load0 = load;
  ASSERT_TRUE(run());
  EXPECT_EQ(st.SSTOP, 1);
  const auto& u = st.u;
  const double x = ptcoord[0], y = ptcoord[1], z = ptcoord[2];
  EXPECT_NEAR(u[0] + z * u[4] - y * u[5], 0.02, 1e-9);
  EXPECT_NEAR(u[1] - z * u[3] + x * u[5], -0.01, 1e-9);
  EXPECT_NEAR(u[4], 1e-4, 1e-12);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ptdisp[k], st.D0[k]);  // at level 1.0
  for (int k = 0; k < 6; ++k) EXPECT_EQ(st.PT[k], ptload[k]);
}

// A point-of-definition run that ends on the smallest step keeps the group force of the
// level reached: the step to 0.5 converges (exact Newton: the force there is -0.5 of the
// load), the steps beyond 0.55 run out of iterations (a tangent ten times too stiff) and
// leave the last solve at a level that failed.
TEST_F(CapLoop, PointRunEndingOnTheSmallestStepKeepsTheForceOfTheLevelReached) {
  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  ptcoord = {10.0, -20.0, 30.0};
  ctx.state.capctl.STEPFIRST = 0.25;
  ctx.state.capctl.STEPMIN = 0.1;
  ctx.state.capctl.CAPITMAX = 3;
  tangent = [this](CapMat K) {
    for (double& x : K) x = 0.0;
    const double f = st.TCUR > 0.55 ? 10.0 : 1.0;
    for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -f * kSpring[k];
  };
  ASSERT_TRUE(run());
  ASSERT_EQ(st.ptmode, 1);
  EXPECT_EQ(st.SSTOP, -1);
  EXPECT_EQ(st.START, 0.5);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(st.rep.reached.f12[k], -0.5 * load0[k], 1e-9 * std::fabs(load0[k])) << k + 1;
    // The last solve belongs to the failed level 0.625, whose force was not yet reached.
    if (load0[k] != 0.0) {
      EXPECT_GT(std::fabs(st.rep.last.f12[k] - st.rep.reached.f12[k]), 1e-3 * std::fabs(load0[k])) << k + 1;
    }
  }
}

// A point of definition holding the cap's X displacement (0.02 at the point) and its three
// rotations (0), with the loads along Y and Z prescribed there; the piles give out along Y
// at 0.1 (2e4, two thirds of the Y load). Beyond that the scripted tangent of iteration 2
// is nearly zero, so that the iterate runs 5e5 along Y; from there each increment (0.05)
// is 1e-7 of the step's movement and passes the ratio test, while the piles carry 1e4
// less than the load along Y, a row that no point force can take up. Such a state is not
// accepted: the steps are cut, and the run ends on the smallest step at the last level
// below two thirds of the load whose state balances: by hand, the steps 0.5, 0.125 and
// 0.03125 converge (1.0, 0.75, 0.6875 and 0.671875 do not), 0.65625, where the Y spring
// carries its share of the load, 0.65625 x 3e4 / 2e5 = 0.0984375, and the point stands
// where it is held.
TEST_F(CapLoop, PointRunWhoseIterateRunsAwayIsNotAccepted) {
  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  static constexpr double kGiveOut = 0.1;
  ptcoord = {5.0, -40.0, 25.0};
  flags = {0, 1, 1, 0, 0, 0};
  ptdisp = {0.02, 0.0, 0.0, 0.0, 0.0, 0.0};
  ptload = {0.0, -3e4, 6e4, 0.0, 0.0, 0.0};
  const double x = ptcoord[0], y = ptcoord[1], z = ptcoord[2];
  // The point's loads at the cap origin: the forces, and the moments p x F.
  load = {0.0, -3e4, 6e4, y * 6e4 - z * -3e4, -x * 6e4, x * -3e4};
  load0 = load;
  group.force = [this](RunContext&, CapVec F, CapVecIn u, int&) {
    ++calls;
    for (std::size_t k = 0; k < 6; ++k) F[k] = -kSpring[k] * u[k];
    F[1] = -kSpring[1] * std::clamp(u[1], -kGiveOut, kGiveOut);
  };
  tangent = [this](CapMat K) {
    for (double& v : K) v = 0.0;
    for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -kSpring[k];
    if (st.i == 2 && std::fabs(st.u[1]) > kGiveOut) K[7] = -kSpring[1] * 1e-7;
  };
  ASSERT_TRUE(run());
  ASSERT_EQ(st.ptmode, 1);
  EXPECT_EQ(st.SSTOP, -1);
  EXPECT_EQ(st.START, 0.65625);
  const auto& u = st.u;
  const double x0 = 0.02 * 0.65625;
  EXPECT_NEAR(u[1], -0.0984375, 1e-12);
  EXPECT_NEAR(u[2], 6e4 * 0.65625 / kSpring[2], 1e-12);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(u[k], 0.0, 1e-15) << k + 1;
  EXPECT_NEAR(u[0] + z * u[4] - y * u[5], x0, 1e-12);
  // The Y row carries its load with the piles alone.
  EXPECT_NEAR(-kSpring[1] * u[1], -0.65625 * load0[1], 1e-6);
  EXPECT_NE(text(fch::RUNTIMEFILE).find("THE STATE DOES NOT CARRY THE LOAD"), std::string::npos);
}

// In iteration 1 the off-diagonal terms are limited to half the diagonal of their row,
// row by row after the symmetrisation; the limited matrix is traced as the SE rows.
TEST_F(CapLoop, FirstIterationLimitsOffDiagonalTermsRowByRow) {
  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  ctx.state.capctl.CAPITMAX = 1;
  ctx.state.capctl.STEPMIN = 0.6;
  tangent = [](CapMat K) {
    for (double& x : K) x = 0.0;
    for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -kSpring[k];
    K[6] = -4e5;   // K(1,2)
    K[1] = -2e5;   // K(2,1): mean -3e5, row 1 limit 5e4
    K[13] = 3e5;   // K(2,3)
    K[8] = 3e5;    // K(3,2): row 2 limit 1e5
    K[30] = 1e6;   // K(1,6)
    K[5] = 0.0;    // K(6,1): mean 5e5, row 1 limit 5e4
  };
  run();
  // Row 1: K(1,1) -1e5, K(1,2) -5e4, K(1,6) 5e4, border S(1,7) = 1 (a prescribed load: 0).
  std::vector<std::string> se;
  for (const auto& l : lines(fch::ITERTRACE)) {
    if (l.rfind("SE ", 0) == 0) se.push_back(l);
  }
  ASSERT_GE(se.size(), 12u);
  auto val = [&](int r, int c) { return std::stod(se[static_cast<std::size_t>(r - 1)].substr(5 + 13 * (c - 1), 13)); };
  EXPECT_DOUBLE_EQ(val(1, 1), -1e5);
  EXPECT_DOUBLE_EQ(val(1, 2), -5e4);
  EXPECT_DOUBLE_EQ(val(2, 1), -5e4);
  EXPECT_DOUBLE_EQ(val(1, 6), 5e4);
  EXPECT_DOUBLE_EQ(val(6, 1), 5e4);
  EXPECT_DOUBLE_EQ(val(2, 3), 1e5);  // row 2 limits K(2,3) to 0.5 |K(2,2)|
  EXPECT_DOUBLE_EQ(val(3, 2), 1e5);
  EXPECT_DOUBLE_EQ(val(7, 7), 1.0);
}

TEST_F(CapLoop, CombinationIgnoresThePointOfDefinitionOfCaseOne) {
  ctx.state.casecount.caseno = 1;
  edit_input(ctx).loadinput.lcase(1).CASEPTDEF = 1;
  flags = {0, 0, 0, 0, 0, 0};
  ptdisp = {1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(run(1));
  EXPECT_EQ(st.ptmode, 0);
  EXPECT_EQ(last_n, 0);
  const std::string trace = text(fch::ITERTRACE);
  EXPECT_EQ(trace.find("SE "), std::string::npos);
  EXPECT_EQ(trace.find("DDUV"), std::string::npos);
  EXPECT_NE(trace.find("\nDDV  "), std::string::npos);
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(st.u[k - 1], expect_u(k), 1e-12 * (1 + std::fabs(expect_u(k)))) << k;
}

// ---- Trace, scratch and progress files ------------------------------------------------------

TEST_F(CapLoop, TraceRecordsOfAnOrdinaryIteration) {
  load = {1000.0, 0, 0, 0, 0, 0};
  load0 = load;
  ASSERT_TRUE(run());
  const auto tr = lines(fch::ITERTRACE);
  ASSERT_EQ(tr.size(), 16u);
  EXPECT_EQ(tr[0], "");
  EXPECT_EQ(tr[1], " 1");
  // Iteration 1: dU = u = 1000 / 1e5 = 0.01; R = -load; load; F = 0.
  EXPECT_EQ(tr[2], "DDV    0.10000E-01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(tr[3], "DFV   -0.10000E+04  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(tr[4], "UDV    0.10000E-01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(tr[5], "DV     0.10000E-01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(tr[6], "FV     0.10000E+04  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(tr[7], "RV     0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(tr[9], " 2");
  EXPECT_EQ(tr[15], "RV    -0.10000E+04  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
}

TEST_F(CapLoop, TraceRecordsOfAPointOfDefinitionIteration) {
  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  flags = {0, 1, 1, 1, 1, 1};
  ptdisp = {0.05, 0, 0, 0, 0, 0};
  ptcoord = {0.0, 10.0, 0.0};
  ASSERT_TRUE(run());
  ASSERT_EQ(st.i, 2);
  std::vector<std::string> keys;
  for (const auto& l : lines(fch::ITERTRACE)) keys.push_back(l.substr(0, std::min<std::size_t>(l.size(), 5)));
  std::vector<std::string> one{"", " 1"};
  for (int r = 1; r <= 9; ++r) one.push_back("SE  " + std::to_string(r));
  for (int r = 10; r <= 12; ++r) one.push_back("SE " + std::to_string(r));
  for (const char* k : {"DDUV ", "DFUV ", "UDUV ", "DUV  ", "FFUV ", "RUV  "}) one.push_back(k);
  std::vector<std::string> expect = one;
  one[1] = " 2";
  expect.insert(expect.end(), one.begin(), one.end());
  EXPECT_EQ(keys, expect);
  // Each record of the update holds twelve values.
  const auto tr = lines(fch::ITERTRACE);
  EXPECT_EQ(tr[14].size(), 5u + 12u * 13u);
  // The displacement at the point (X translation, y = 10): u1 - 10 u6 = 0.05.
  EXPECT_NEAR(st.u[0] - 10.0 * st.u[5], 0.05, 1e-12);
}

TEST_F(CapLoop, WarnScratchHoldsTheLatestEvaluationOnly) {
  on_force = [this](RunContext& c, int&) {
    c.run.units.write_line(fch::WARNSCRATCH, "WARNING OF EVALUATION " + std::to_string(calls));
  };
  ASSERT_TRUE(run());
  // Two iterations and the balance of the accepted state, outside the iteration's own
  // evaluation: the scratch file is closed then, and keeps the iteration's warnings.
  ASSERT_EQ(calls, 3);
  EXPECT_FALSE(ctx.run.units.is_open(fch::WARNSCRATCH));
  EXPECT_EQ(tu::read_file(path("warn.scr")), "WARNING OF EVALUATION 2\n");
}

struct ProgressCase {
  int kind, ptcount, ptindex, loopindex, targeton, levelpts;
  std::string iteration;  // the record of step 1, iteration 1 at level 0.5
  std::string completed;  // the record after the last step
};

class Progress : public CapLoop, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, RecordsInTheirForms) {
  const ProgressCase& p = GetParam();
  ctx.state.stepctl.PTCOUNT = p.ptcount;
  ctx.state.stepctl.PTINDEX = p.ptindex;
  ctx.state.stepctl.LOOPINDEX = p.loopindex;
  ctx.state.targethist.THACTIVE = p.targeton;
  ctx.state.pilecase.levelpts = p.levelpts;
  ctx.state.capctl.STEPFIRST = 0.5;
  std::string seen;
  on_force = [&](RunContext&, int&) {
    if (calls == 1) seen = tu::read_file(path("progress.txt"));
  };
  ASSERT_TRUE(run(p.kind));
  EXPECT_EQ(seen, p.iteration);
  EXPECT_EQ(tu::read_file(path("progress.txt")), p.completed);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Progress,
    ::testing::Values(
        ProgressCase{0, 1, 1, 1, 0, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n STEP:    1 TCUR:    0.5000 ITERATION:    1\n\n",
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n STEP:    2 TCUR:    1.0000 COMPLETED\n\n"},
        ProgressCase{1, 1, 1, 1, 0, 0,
                     "- ANALYSIS FOR LOAD COMB   2/  4 ( 6/ 8 proc.)\n STEP:    1 TCUR:    0.5000 ITERATION:    1\n\n",
                     "- ANALYSIS FOR LOAD COMB   2/  4 ( 6/ 8 proc.)\n STEP:    2 TCUR:    1.0000 COMPLETED\n\n"},
        // The last point is the run under the total load: plain.
        ProgressCase{0, 4, 4, 2, 1, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n STEP:    1 TCUR:    0.5000 ITERATION:    1\n\n",
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n STEP:    2 TCUR:    1.0000 COMPLETED\n\n"},
        // Pushover point: POINT with PTCOUNT - 1.
        ProgressCase{0, 4, 2, 1, 0, 1,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n POINT:  2/  3 STEP:    1 TCUR:    0.500 "
                     "ITERATION:    1\n\n",
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n POINT:  2/  3 STEP:    2 TCUR:    1.000 "
                     "COMPLETED\n\n"},
        // Target point: POINT with LOOPINDEX.
        ProgressCase{0, 4, 2, 5, 1, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n POINT:  2/  5 STEP:    1 TCUR:    0.500 "
                     "ITERATION:    1\n\n",
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n POINT:  2/  5 STEP:    2 TCUR:    1.000 "
                     "COMPLETED\n\n"},
        // A degree of freedom of a flexibility estimation: DOF with LOOPINDEX.
        ProgressCase{0, 7, 3, 2, 0, 0,
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n DOF:  3/  2 STEP:    1 TCUR:    0.500 "
                     "ITERATION:    1\n\n",
                     "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n DOF:  3/  2 STEP:    2 TCUR:    1.000 "
                     "COMPLETED\n\n"}));

// The record of a cap-slab iteration names the case or the combination with its own count
// (case 2 of 3, combination 2 of 4) and one thread, whatever the pile loops used.
TEST_F(CapLoop, SlabIterationRecordNamesTheCaseOrCombination) {
  trelk::analysis::slab_progress(ctx, 0, 3, 0.75, 2);
  EXPECT_EQ(tu::read_file(path("progress.txt")),
            "- ANALYSIS FOR LOAD CASE   2/  3 ( 1/ 8 proc.)\n SLAB STEP:    3 TCUR:    0.7500 ITERATION:    2\n\n");
  trelk::analysis::slab_progress(ctx, 1, 12, 1.0, 1);
  EXPECT_EQ(tu::read_file(path("progress.txt")),
            "- ANALYSIS FOR LOAD COMB   2/  4 ( 1/ 8 proc.)\n SLAB STEP:   12 TCUR:    1.0000 ITERATION:    1\n\n");
}

TEST_F(CapLoop, StopRequestDuringAnIterationEndsAtOnceWithStatus4) {
  ctx.state.capctl.STEPFIRST = 0.5;
  slow = 1e6;
  ctx.state.capctl.CAPTOL = 1e-30;
  on_force = [this](RunContext&, int&) {
    if (st.i == 2) {
      std::ofstream(path("stop.txt")) << "1\n";
    }
  };
  EXPECT_FALSE(run());
  EXPECT_EQ(status, trelk::kStatusStopped);
  EXPECT_EQ(calls, 2);
  // The record of iteration 3 was written before the poll; nothing came after it.
  EXPECT_EQ(tu::read_file(path("progress.txt")),
            "- ANALYSIS FOR LOAD CASE   2/  3 ( 6/ 8 proc.)\n STEP:    1 TCUR:    0.5000 ITERATION:    3\n\n");
  const auto rt = lines(fch::RUNTIMEFILE);
  EXPECT_EQ(rt[rt.size() - 3], "     ITERATION    2");
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
}

// The warning file that takes nothing (as on a full disk: the units' bound on that file)
// and the trace on a device that takes nothing: the run ends with the file-error status
// and a message naming the file.
TEST_F(CapLoop, WarningFileThatCannotBeWrittenEndsTheRun) {
  const std::string full = path("full.wrn");
  name(frec::WARNSCRATCH, full);
  ctx.run.units.limit_writes(0, full);
  on_force = [](RunContext& c, int&) { c.run.units.write_line(fch::WARNSCRATCH, "A WARNING OF A PILE"); };
  EXPECT_FALSE(run());
  ctx.run.units.limit_writes(-1);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(text(fch::RUNTIMEFILE)
                .find("     **** FILE ERROR ****\n     THE WARNING SCRATCH FILE CANNOT BE WRITTEN: " + full + "\n"),
            std::string::npos)
      << text(fch::RUNTIMEFILE);
}

TEST_F(CapLoop, WarningFileThatCannotBeOpenedEndsTheRun) {
  name(frec::WARNSCRATCH, "no-such-folder/warn.scr");
  EXPECT_FALSE(run());
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_EQ(calls, 0);
  EXPECT_NE(text(fch::RUNTIMEFILE).find("     THE WARNING SCRATCH FILE CANNOT BE OPENED: "), std::string::npos);
}

TEST_F(CapLoop, TraceThatCannotBeWrittenEndsTheRun) {
  ASSERT_EQ(ctx.run.units.open(fch::ITERTRACE, "/dev/full", trelk::io::Access::Write), 0);
  ctx.state.capctl.STEPFIRST = 0.5;
  EXPECT_FALSE(run());
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_EQ(st.step, 1);
  EXPECT_NE(text(fch::RUNTIMEFILE)
                .find("     **** FILE ERROR ****\n     THE ITERATION TRACE FILE CANNOT BE WRITTEN: /dev/full\n"),
            std::string::npos);
}

TEST_F(CapLoop, StopFileWithAnotherValueIsNoRequest) {
  std::ofstream(path("stop.txt")) << "2\n";
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
}

// ---- Cap-slab hand-over and the entry words ----------------------------------------------

struct SlabCase {
  int stage_status;  // what the test stage sets
};
class SlabHandOver : public CapLoop, public ::testing::WithParamInterface<SlabCase> {};

TEST_P(SlabHandOver, CallsTheStageOnceAndReturns) {
  edit_input(ctx).capmode.slabopt = 1;
  ctx.state.pilestatus.failcount(1) = 3;
  ctx.state.pilestatus.failcount(2) = 4;
  ctx.state.pilestatus.failcount(3) = 5;
  ctx.state.pilecall.storemode = 2;
  int stage_calls = 0;
  std::array<double, 6> seen{};
  int status_in = -1;
  const int set = GetParam().stage_status;
  ctx.seams.slabprobe = [&](RunContext&, std::span<const double, 6> l, int& s) {
    ++stage_calls;
    std::copy(l.begin(), l.end(), seen.begin());
    status_in = s;
    if (set != 0) s = set;
  };
  EXPECT_FALSE(run());
  EXPECT_EQ(stage_calls, 1);
  EXPECT_EQ(seen, load0);
  EXPECT_EQ(status_in, 0);
  EXPECT_EQ(status, set);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ctx.state.pilecall.storemode, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(ctx.state.pilestatus.failcount(k), 0);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "");
  EXPECT_EQ(text(fch::ITERTRACE), "");
  std::ifstream progress(path("progress.txt"));
  EXPECT_FALSE(progress.good());
}

INSTANTIATE_TEST_SUITE_P(Statuses, SlabHandOver, ::testing::Values(SlabCase{0}, SlabCase{trelk::kStatusSlabFailed}, SlabCase{41}));

// CAPSOLVE itself with the cap-slab option: the stage's status comes back and no ending
// follows (the status of 0 stays 0).
TEST_F(CapLoop, CapsolveHandsTheCaseToTheSlabStageAndReturns) {
  edit_input(ctx).capmode.slabopt = 2;
  int stage_calls = 0;
  ctx.seams.slabprobe = [&](RunContext&, std::span<const double, 6>, int&) { ++stage_calls; };
  int kind = 0, index = 7;
  std::array<double, 6> loadout{}, dispout{};
  trelk::analysis::CAPSOLVE(ctx, kind, index, status, loadout, dispout, load, ptload, ptdisp, ptcoord, flags);
  EXPECT_EQ(stage_calls, 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "");
}

// ---- Group factors by direction and the numerical tangent of the group ----------------

class CapLoopFactors : public CapLoop {
 protected:
  void SetUp() override {
    CapLoop::SetUp();
    int alloc = 0;
    trelk::model::ALLOCMODEL(ctx, alloc);
    ASSERT_EQ(alloc, 0);
    auto& A = ctx.run.arrays;
    ctx.run.numconst.npiles = 1;
    ctx.state.capctl.CAPITMAX = 200;  // one step, however slowly it converges
    A.PFACTP0(1) = 0.8;
    A.PFACTP2(1) = 0.6;
    A.PFACTY0(1) = A.PFACTY2(1) = 1.0;
    // Force evaluations by iteration, and the factor in force at each.
    on_force = [this](RunContext& c, int&) {
      if (st.i >= static_cast<int>(evals.size())) evals.resize(static_cast<std::size_t>(st.i) + 1, 0);
      ++evals[static_cast<std::size_t>(st.i)];
      if (evals[static_cast<std::size_t>(st.i)] == 1) factor.push_back(c.run.arrays.PFACTP1(1));
    };
  }
  void TearDown() override {
    int s = 0;
    trelk::model::FREEMODEL(ctx, s);
    CapLoop::TearDown();
  }
  std::vector<int> evals;      // force evaluations of iteration i (element i) of the last step
  std::vector<double> factor;  // PFACTP1(1) at the iteration's own force evaluation
};

// The factors of the first iteration come from the load's direction (the cap is at rest):
// (|FY|, |FZ|) = (3e4, 6e4). From iteration 11 each iteration adds the twelve evaluations
// of the group's numerical tangent; it is added to the tangent of the piles, so the
// Newton steps are shortened. The scripted tangent is 4 times the true one (error ratio
// 3/4 per iteration); with the group tangent added from iteration 11 it is 5 times (4/5).
TEST_F(CapLoopFactors, NumericalTangentFromIteration11AddsToThePileTangent) {
  ctx.run.numconst.grpopt = 2;
  slow = 4.0;
  ASSERT_TRUE(run());
  ASSERT_EQ(status, 0);
  EXPECT_EQ(st.SSTOP, 1);
  ASSERT_GE(evals.size(), 12u);
  // The last iteration also evaluates the balance of the state it accepts.
  for (int i = 1; i < static_cast<int>(evals.size()); ++i)
    EXPECT_EQ(evals[i], (i <= 10 ? 1 : 13) + (i == st.i ? 1 : 0)) << "iteration " << i;
  EXPECT_NEAR(factor.at(0), std::sqrt((0.64 + 4 * 0.36) / 5), 1e-15);
  // The final factor follows the direction of the converged movement.
  const double uy = std::fabs(expect_u(2)), uz = std::fabs(expect_u(3)), d = std::hypot(uy, uz);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(1), std::hypot(0.8 * uy / d, 0.6 * uz / d), 1e-6);
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(st.u[k - 1], expect_u(k), 1e-5 * (1e-6 + std::fabs(expect_u(k)))) << k;

  // The error after i iterations is e(i) = r(1) ... r(i) of the full displacement, with
  // r = 3/4 up to iteration 10 and 4/5 after it; the step converges when the last
  // increment (1 - r(i)) e(i - 1) is within CAPTOL of the sum 1 - e(i).
  int want = 0;
  double e = 1.0;
  for (int i = 1; i < 500; ++i) {
    const double r = i <= 10 ? 0.75 : 0.8;
    const double inc = (1.0 - r) * e;
    e *= r;
    if (i > 1 && inc / (1.0 - e) <= ctx.state.capctl.CAPTOL) {
      want = i;
      break;
    }
  }
  EXPECT_EQ(st.i, want);
  EXPECT_EQ(st.i, 53);  // recorded (45 without the group tangent): a change of the rule shows here
}

// A pure torsion load: from iteration 21 the group tangent is no longer added. The factors
// follow no rule of the iteration count: the pile stands at the origin, so the twist moves
// its head nowhere sideways, and with no lateral load the weights are (1, 0) before
// iteration 21 and after it.
TEST_F(CapLoopFactors, PureTorsionStopsTheNumericalTangentAfterIteration20) {
  ctx.run.numconst.grpopt = 2;
  load0 = {0, 0, 0, 1e5, 0, 0};
  load = load0;
  slow = 4.0;
  ASSERT_TRUE(run());
  ASSERT_EQ(status, 0);
  EXPECT_EQ(st.TORONLY, 1);
  ASSERT_GE(evals.size(), 22u);
  for (int i = 1; i < static_cast<int>(evals.size()); ++i) {
    EXPECT_EQ(evals[i], ((i >= 11 && i <= 20) ? 13 : 1) + (i == st.i ? 1 : 0)) << "iteration " << i;
  }
  EXPECT_EQ(factor.at(19), 0.8);  // iteration 20: no lateral movement nor load, weights (1, 0)
  EXPECT_EQ(factor.at(20), 0.8);  // iteration 21 alike
}

// Without group factors the iteration neither mixes factors nor adds the group tangent.
TEST_F(CapLoopFactors, NoGroupFactorsNoUpdateNoGroupTangent) {
  ctx.run.arrays.PFACTP1(1) = 0.5;
  slow = 4.0;
  ASSERT_TRUE(run());
  for (int i = 1; i < static_cast<int>(evals.size()); ++i) EXPECT_EQ(evals[i], i == st.i ? 2 : 1) << i;
  EXPECT_EQ(st.i, 45);  // error ratio 3/4 throughout
  EXPECT_EQ(ctx.run.arrays.PFACTP1(1), 0.5);
}

// ---- The passive force of an embedded cap ------------------------------------------------

// The scripted piles stand for a cap embedded 2.0 below the ground with a resistance of
// 10.0 at cap level; cap thickness 1.5: H = 9.375 and M = 5.625 against the movement. With
// the load along +Y (and moments) the cap moves along +Y: the passive force is
// (0, -9.375, 0, 0, 0, +5.625), and the springs balance the load plus it.
TEST_F(CapLoopFactors, PassiveForceOfAnEmbeddedCapJoinsTheBalance) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 0;
  edit_input(ctx).caprec.capthkx = 1.5;
  ctx.run.arrays.PILEX(1) = 0.0;
  on_force = [this](RunContext& c, int&) {
    ++evals_all;
    c.run.arrays.PILEGRDX(1) = -2.0;
    c.run.arrays.PILEGRDX1(1) = 10.0;
  };
  load0 = {2e4, 3e4, 0.0, 1e5, 0.0, -6e5};
  load = load0;
  ASSERT_TRUE(run());
  ASSERT_EQ(status, 0);
  const std::array<double, 6> Fc{0, -9.375, 0, 0, 0, 5.625};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(st.rep.last.Fc[k], Fc[k], 1e-12) << k + 1;
    const double want = (load0[k] + Fc[k]) / kSpring[k];
    EXPECT_NEAR(st.u[k], want, 1e-9 * (1e-9 + std::fabs(want))) << k + 1;
    // The group force with the cap term balances the load.
    EXPECT_NEAR(st.F[k] + load0[k], 0.0, 1e-6 * (1.0 + std::fabs(load0[k]))) << k + 1;
  }
  EXPECT_NEAR(st.rep.last.passive_pos, -0.6, 1e-15);
  // Kept at the converged step for the passive block of the level reached.
  EXPECT_EQ(st.rep.reached.Fc, st.rep.last.Fc);
  EXPECT_EQ(st.rep.reached.passive_pos, st.rep.last.passive_pos);
  EXPECT_DOUBLE_EQ(ctx.run.anlctl.capdefl, st.u[1] - st.dU[1]);
  // Each iteration: its own evaluation, then the passive force's and its tangent's twelve;
  // the balance of the accepted state: the group force and the passive force's.
  EXPECT_EQ(evals_all, 14 * st.i + 2);
}

// Another passive mode adds nothing and calls nothing more.
TEST_F(CapLoopFactors, EmbeddedCapWithAnotherModeAddsNothing) {
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).cappassin.springs = 3;
  ASSERT_TRUE(run());
  EXPECT_EQ(status, 0);
  for (double f : st.rep.last.Fc) EXPECT_EQ(f, 0.0);
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(st.u[k - 1], expect_u(k), 1e-12 * (1 + std::fabs(expect_u(k)))) << k;
  EXPECT_EQ(st.i, 2);
}

TEST_F(CapLoop, TorsionOnlyLoadIsFlagged) {
  load = {0, 0, 0, 5.0, 0, 0};
  load0 = load;
  ASSERT_TRUE(run());
  EXPECT_EQ(st.TORONLY, 1);
  load = {0, 1e-13, 0, 5.0, 0, 0};
  load0 = load;
  ASSERT_TRUE(run());
  EXPECT_EQ(st.TORONLY, 0);
}

}  // namespace
