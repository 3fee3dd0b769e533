// The flexibility estimation of the cap: the ending of a run of one loaded degree of
// freedom (point records on PUSHPOINTS and STIFFPOINTS, status line, the failure
// records) in both models, and the points of a case run with a scripted cap analysis.
//
// The expected records are written out by hand from the record template
// (5X,I5,2X,1P,7(G18.8,3X)): 5 blanks, the index in 5 columns, 2 blanks, then each value
// in 18 columns with 3 blanks between values (the trailing 3 blanks of the last value are
// positioning only and end no data). G18.8 prints a magnitude from 0.1 up in the fixed form
// F14.(8-k) followed by 4 blanks (k digits before the point; zero as F14.7), a smaller one
// in the form 1PE18.8.
#include "drivers/estimation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capstiff/cap_fixture.hpp"
#include "capstiff/pointfiles.hpp"
#include "core/status.hpp"
#include "drivers/capsolve.hpp"
#include "drivers/capsolve_end.hpp"
#include "echo/steps.hpp"
#include "io/single_precision.hpp"
#include "run/input.hpp"
#include "run/inputedit.hpp"

namespace estimationtest {
namespace {

using trelk::analysis::CapLoopState;
using trelk::analysis::CapLoopState2D;
using trelk::analysis::estimation_ending;
using trelk::analysis::estimation_ending_2d;
using trelk::analysis::estimation_failure_records;
using trelk::analysis::FlexibilityCase;
using trelk::analysis::run_flexibility_points;
namespace tu = trelk::testutil;
using namespace captest;

// G18.8 fields of the values used below, written out by hand.
const std::string kZero = "     0.0000000    ";
const std::string kOne = "     1.0000000    ";
const std::string kTwo = "     2.0000000    ";
const std::string kFour = "     4.0000000    ";
const std::string kHalf = "    0.50000000    ";
const std::string kQuarter = "    0.25000000    ";
const std::string kEighth = "    0.12500000    ";
const std::string k2em3 = "    2.00000000E-03";
const std::string kM4em3 = "   -4.00000000E-03";
const std::string k1em3 = "    1.00000000E-03";
const std::string kM2em3 = "   -2.00000000E-03";
const std::string k5em4 = "    5.00000000E-04";
const std::string k1em2 = "    1.00000000E-02";
const std::string kM2em2 = "   -2.00000000E-02";
const std::string k4em3 = "    4.00000000E-03";
const std::string k2p5em3 = "    2.50000000E-03";
const std::string kM5em3 = "   -5.00000000E-03";
const std::string k250 = "     250.00000    ";
const std::string k500 = "     500.00000    ";
const std::string k1000 = "     1000.0000    ";
const std::string k31p25 = "     31.250000    ";
const std::string k62p5 = "     62.500000    ";
const std::string k125 = "     125.00000    ";

// One record: index columns (I5 after 5 blanks and 2 blanks after), fields joined by 3 blanks.
std::string rec(const std::string& index5, const std::vector<std::string>& fields) {
  std::string s = "     " + index5 + "  ";
  for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "   " : "") + fields[i];
  return s + "\n";
}

class Estimation : public CapFixture {
 protected:
  void SetUp() override {
    CapFixture::SetUp();
    ctx.run.anlctl.model = 3;
    ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
    ASSERT_EQ(trelk::capstiff::open_pushpoints(ctx), 0);
  }
  std::string stiff_text() {
    ctx.run.units.close(kStiff);
    return tu::read_file(stiff_path());
  }
  std::string push_text() {
    ctx.run.units.close(kPush);
    return tu::read_file(push_path());
  }
};

// A spatial run of degree of freedom 2 at level index 3 with u = (0.5, 0.25, 0, 2e-3,
// -4e-3, 1e-3) under a load of 2.0 in component 2.
CapLoopState spatial_state(int sstop, int s, double start, double full2) {
  CapLoopState st;
  st.SSTOP = sstop;
  st.step = s;
  st.START = start;
  st.L0[1] = full2;
  st.u = {0.5, 0.25, 0.0, 2.0e-3, -4.0e-3, 1.0e-3};
  return st;
}

const std::string kSpatialPush1 = rec("    3", {kTwo, kHalf, kQuarter, kZero, k2em3, kM4em3, k1em3});
const std::string kSpatialColumn = rec("    3", {kQuarter, kEighth, kZero, k1em3, kM2em3, k5em4});

TEST_F(Estimation, SpatialFullLoadRecordsAndStatus) {
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.LOOPINDEX = 3;
  const CapLoopState st = spatial_state(1, 2, 1.0, 2.0);
  const std::array<double, 6> load{0.0, 2.0, 0.0, 0.0, 0.0, 0.0};
  int status = 0;
  estimation_ending(ctx, st, load, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(push_text(), kSpatialPush1 + kSpatialColumn);
  EXPECT_EQ(stiff_text(), kSpatialColumn);
  EXPECT_EQ(contents(kStatus), "    1 ANALYSIS COMPLETED\n");
}

// Converged at half of a load of 4.0; the last level attempted was 0.75 (load 3.0). The
// displacement at START goes with START x 4.0 = 2.0, and the status line says 50 %. The
// flexibility column takes the negated index, which the stiffness report marks.
TEST_F(Estimation, SpatialPartialSolutionPairsTheReachedLevel) {
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.LOOPINDEX = 3;
  const CapLoopState st = spatial_state(-1, 3, 0.5, 4.0);
  const std::array<double, 6> load{0.0, 3.0, 0.0, 0.0, 0.0, 0.0};
  int status = 0;
  estimation_ending(ctx, st, load, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(push_text(), kSpatialPush1 + kSpatialColumn);
  EXPECT_EQ(stiff_text(), rec("   -3", {kQuarter, kEighth, kZero, k1em3, kM2em3, k5em4}));
  EXPECT_EQ(contents(kStatus), "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n");
}

// No applied load in the estimated component: the raw displacements stand in the column.
TEST_F(Estimation, SpatialZeroLoadRecordsRawDisplacements) {
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.LOOPINDEX = 3;
  const CapLoopState st = spatial_state(1, 1, 1.0, 0.0);
  const std::array<double, 6> load{};
  int status = 0;
  estimation_ending(ctx, st, load, status);
  const std::string raw = rec("    3", {kHalf, kQuarter, kZero, k2em3, kM4em3, k1em3});
  EXPECT_EQ(push_text(), rec("    3", {kZero, kHalf, kQuarter, kZero, k2em3, kM4em3, k1em3}) + raw);
  EXPECT_EQ(stiff_text(), raw);
}

// No converged step, by either end of the loop (the smallest step within the first step,
// or a first step above the whole load): the failure records and status line 3.
struct NoStep {
  int sstop, s;
};
class SpatialNoStep : public Estimation, public ::testing::WithParamInterface<NoStep> {};

TEST_P(SpatialNoStep, FailureRecords) {
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.LOOPINDEX = 3;
  const CapLoopState st = spatial_state(GetParam().sstop, GetParam().s, 0.0, 2.0);
  const std::array<double, 6> load{0.0, 2.0, 0.0, 0.0, 0.0, 0.0};
  int status = 0;
  estimation_ending(ctx, st, load, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(push_text(), rec("   -3", {kZero, kZero, kZero, kZero, kZero, kZero, kZero}) +
                             rec("   -3", {kZero, kZero, kZero, kZero, kZero, kZero}));
  EXPECT_EQ(stiff_text(), rec("    3", {kZero, kOne, kZero, kZero, kZero, kZero}));
  EXPECT_EQ(contents(kStatus), "    3 NO CONVERGENCE ON PILE CAP\n");
}
INSTANTIATE_TEST_SUITE_P(Ends, SpatialNoStep, ::testing::Values(NoStep{-1, 1}, NoStep{0, 0}));

// The failure records alone (as the failure ending of the cap analyses writes them).
TEST_F(Estimation, PlanarFailureRecordsAlone) {
  ctx.state.stepctl.PTINDEX = 3;
  ctx.state.stepctl.LOOPINDEX = 12;
  int status = 0;
  estimation_failure_records(ctx, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(push_text(), rec("  -12", {kZero, kZero, kZero, kZero}) + rec("  -12", {kZero, kZero, kZero}));
  EXPECT_EQ(stiff_text(), rec("   12", {kZero, kZero, kOne}));
  EXPECT_EQ(contents(kStatus), "");
}

// Planar run of degree of freedom 3 (the moment) at level index 1: U = (1e-2, -2e-2, 4e-3).
CapLoopState2D planar_state(int ending, int nstep, double start, double fa3) {
  CapLoopState2D st;
  st.SSTOP = ending;
  st.step = nstep;
  st.START = start;
  st.FA = {0.0, 0.0, fa3};
  st.U = {1.0e-2, -2.0e-2, 4.0e-3};
  return st;
}

TEST_F(Estimation, PlanarFullAndPartial) {
  ctx.run.anlctl.model = 2;
  ctx.state.stepctl.PTINDEX = 3;
  ctx.state.stepctl.LOOPINDEX = 1;
  int status = 0;
  // Full load 4.0.
  const std::array<double, 3> full{0.0, 0.0, 4.0};
  estimation_ending_2d(ctx, planar_state(trelk::analysis::kStepsConverged, 3, 1.0, 4.0), full, status);
  // Converged at a quarter of 16.0; the last iteration applied half (8.0).
  const std::array<double, 3> big{0.0, 0.0, 16.0};
  estimation_ending_2d(ctx, planar_state(trelk::analysis::kStepsSmallest, 2, 0.25, 8.0), big, status);
  EXPECT_EQ(status, 0);
  const std::string p1 = rec("    1", {kFour, k1em2, kM2em2, k4em3});
  const std::string col = rec("    1", {k2p5em3, kM5em3, k1em3});
  EXPECT_EQ(push_text(), p1 + col + p1 + col);
  EXPECT_EQ(stiff_text(), col + rec("   -1", {k2p5em3, kM5em3, k1em3}));
  EXPECT_EQ(contents(kStatus), "    1 ANALYSIS COMPLETED\n    2 SOLUTION AT    25.00 % OF THE TOTAL LOAD\n");
}

class PlanarNoStep : public Estimation, public ::testing::WithParamInterface<int> {};

TEST_P(PlanarNoStep, FailureRecords) {
  ctx.run.anlctl.model = 2;
  ctx.state.stepctl.PTINDEX = 2;
  ctx.state.stepctl.LOOPINDEX = 2;
  const std::array<double, 3> load{0.0, 5.0, 0.0};
  int status = 0;
  estimation_ending_2d(ctx, planar_state(GetParam(), 1, 0.0, 5.0), load, status);
  EXPECT_EQ(push_text(), rec("   -2", {kZero, kZero, kZero, kZero}) + rec("   -2", {kZero, kZero, kZero}));
  EXPECT_EQ(stiff_text(), rec("    2", {kZero, kOne, kZero}));
  EXPECT_EQ(contents(kStatus), "    3 NO CONVERGENCE ON PILE CAP\n");
}
INSTANTIATE_TEST_SUITE_P(Ends, PlanarNoStep,
                         ::testing::Values(trelk::analysis::kStepsSmallest, trelk::analysis::kStepsNotEntered));

// A point file that cannot be written ends the run with the file-error status.
TEST_F(Estimation, UnwritablePointFileIsAFileError) {
  ctx.run.units.close(kPush);
  ASSERT_EQ(ctx.run.units.open(kPush, "/dev/full", trelk::io::Access::Write), 0);
  ctx.state.stepctl.PTINDEX = 1;
  ctx.state.stepctl.LOOPINDEX = 1;
  const std::array<double, 6> load{2.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  CapLoopState st = spatial_state(1, 1, 1.0, 2.0);
  int status = 0;
  estimation_ending(ctx, st, load, status);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_NE(contents(kRuntime).find("THE POINT FILE CANNOT BE WRITTEN"), std::string::npos);
}

// The load-step loop and the ending of the spatial cap analysis together, on linear
// springs (k2 = 2e5) whose force evaluation fails above half the load from the second
// iteration of a step on: with a first step of 0.5 the run converges at 0.5 and ends on the
// smallest step while trying 1.0, 0.75 and 0.625. The records pair the displacement at 0.5 (5e4 / 2e5 = 0.25) with the load at 0.5
// (5e4), not with the load of the last level tried; the column is 0.25 / 5e4 = 5e-6.
TEST_F(Estimation, SpatialLoopEndingAtPartOfTheLoad) {
  ASSERT_TRUE(tu::open_channels(ctx, dir_, {trelk::model::fch::ITERTRACE}, ".txt"));
  ctx.run.filenames.records(trelk::model::frec::WARNSCRATCH) = "warn.scr";
  ctx.run.filenames.records(trelk::model::frec::PROGRESSFILE) = "progress.txt";
  ctx.run.filenames.records(trelk::model::frec::STOPFILE) = "stop.txt";
  auto& cc = ctx.state.capctl;
  cc.CAPTOL = 1e-6;
  cc.STEPFIRST = 0.5;
  cc.STEPMIN = 0.1;
  cc.CAPITMAX = 20;
  ctx.state.casecount.caseno = 1;
  edit_input(ctx).runcount.ncases = 1;
  ctx.state.pilecase.anlkind = 1;
  auto& sc = ctx.state.stepctl;
  sc.PTCOUNT = 7;
  sc.PTINDEX = 2;
  sc.LOOPINDEX = 1;
  sc.ESTMODE = 2;
  constexpr std::array<double, 6> spring{1e5, 2e5, 3e5, 1e8, 2e8, 3e8};
  CapLoopState st;
  trelk::analysis::CapGroup group;
  group.force = [&](trelk::RunContext& c, trelk::analysis::CapVec F, trelk::analysis::CapVecIn u, int&) {
    if (st.TCUR > 0.5 + 1e-9 && st.i >= 2) c.state.pilestatus.solvstat = 1;
    for (std::size_t k = 0; k < 6; ++k) F[k] = -spring[k] * u[k];
  };
  group.tangent = [&](trelk::RunContext&, trelk::analysis::CapMat K, trelk::analysis::CapVecIn,
                      trelk::analysis::CapVecIn, int, int, int&) {
    for (double& x : K) x = 0.0;
    for (std::size_t k = 0; k < 6; ++k) K[k * 7] = -spring[k];
  };
  std::array<double, 6> load{0.0, 1e5, 0.0, 0.0, 0.0, 0.0}, loadout{}, dispout{}, ptload{}, ptdisp{};
  std::array<double, 3> ptcoord{};
  std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
  int status = 0;
  ASSERT_TRUE(trelk::analysis::capsolve_loop(ctx, st, 0, status, load, ptload, ptdisp, ptcoord, flags, group));
  ASSERT_EQ(st.SSTOP, -1);
  ASSERT_EQ(st.START, 0.5);
  ASSERT_GT(load[1], 5e4);  // the loop leaves the load of the last level tried
  trelk::analysis::capsolve_ending(ctx, st, 0, status, loadout, dispout, load, ptload, ptdisp, ptcoord, flags);
  EXPECT_EQ(status, 0);
  const std::string col = rec("    1", {kZero, "    5.00000000E-06", kZero, kZero, kZero, kZero});
  EXPECT_EQ(push_text(), rec("    1", {"     50000.000    ", kZero, kQuarter, kZero, kZero, kZero, kZero}) + col);
  EXPECT_EQ(stiff_text(), rec("   -1", {kZero, "    5.00000000E-06", kZero, kZero, kZero, kZero}));
  EXPECT_EQ(contents(kStatus), "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n");
}

// ---------------------------------------------------------------------------------------
// The points of a case, with a scripted cap analysis: a linear cap whose flexibility is
// diagonal, u(c) = flex(c) x load(c); some runs end at part of the load or without a
// converged step.

enum class Outcome { Full, Half, None };

struct Call {
  int P, L, estmode;
  std::array<double, 6> load;
};

class Points : public CapFixture {
 protected:
  void SetUp() override {
    CapFixture::SetUp();
    ctx.run.filenames.records(trelk::model::frec::STIFFPOINTS) = "case.kpt";
  }

  void levels(const std::vector<double>& v) {
    auto& sc = ctx.state.stepctl;
    sc.NLEVELS = static_cast<int>(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) sc.PTLEVEL(static_cast<int>(i) + 1) = v[i];
  }

  // The scripted analysis: records the call, then ends the run as the cap analysis of the
  // model would, through the estimation ending.
  trelk::analysis::CapRun scripted(int ndof) {
    return [this, ndof](trelk::RunContext& c, std::span<double, 6> load, int& status) {
      const int P = c.state.stepctl.PTINDEX, L = c.state.stepctl.LOOPINDEX;
      Call call{P, L, c.state.stepctl.ESTMODE, {}};
      for (std::size_t i = 0; i < 6; ++i) call.load[i] = load[i];
      calls.push_back(call);
      if (fail_at.first == P && fail_at.second == L) {
        status = fail_status;
        return;
      }
      Outcome o = Outcome::Full;
      if (none_at.first == P && none_at.second == L) o = Outcome::None;
      if (half_at.first == P && half_at.second == L) o = Outcome::Half;
      const double start = o == Outcome::Full ? 1.0 : o == Outcome::Half ? 0.5 : 0.0;
      if (ndof == 6) {
        CapLoopState st;
        st.SSTOP = o == Outcome::None ? -1 : 1;
        st.step = o == Outcome::None ? 1 : 2;
        st.START = start;
        for (std::size_t i = 0; i < 6; ++i) {
          st.L0[i] = load[i];
          st.u[i] = flex[i] * load[i] * start;
        }
        // the load the loop leaves: that of the last level attempted
        std::array<double, 6> last{};
        for (std::size_t i = 0; i < 6; ++i) last[i] = load[i] * (o == Outcome::Half ? 0.75 : 1.0);
        estimation_ending(c, st, last, status);
      } else {
        CapLoopState2D st;
        st.SSTOP = o == Outcome::None ? trelk::analysis::kStepsSmallest : trelk::analysis::kStepsConverged;
        st.step = o == Outcome::None ? 1 : 2;
        st.START = start;
        for (std::size_t i = 0; i < 3; ++i) {
          st.U[i] = flex[i] * load[i] * start;
          st.FA[i] = load[i] * (o == Outcome::Half ? 0.75 : 1.0);
        }
        estimation_ending_2d(c, st, std::span<const double, 3>(load.data(), 3), status);
      }
    };
  }

  std::vector<Call> calls;
  std::array<double, 6> flex{0.5, 0.25, 1.0, 2.0e-3, 4.0e-3, 0.125};
  std::pair<int, int> none_at{0, 0}, half_at{0, 0}, fail_at{0, 0};
  int fail_status = 0;
};

// The spatial case with three levels: seven points; DOF 3 has no applied force (no run,
// status line 5 for each level); the other five run three times with only their
// component loaded at level x base; the point records of every run (one without a
// converged step, one at half the load) byte for byte; the report before point 7.
TEST_F(Points, SpatialThreeLevels) {
  levels({0.5, 1.0, 2.0});
  ctx.state.stepctl.PTCOUNT = 7;
  none_at = {2, 2};
  half_at = {4, 3};
  const std::array<double, 6> base{100.0, 200.0, 0.0, 300.0, 400.0, 500.0};
  std::array<double, 6> load{};
  int open = 0, status = 0;
  run_flexibility_points(ctx, FlexibilityCase{6, 3, 1, 0}, load, base, open, scripted(6), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(ctx.state.stepctl.PTINDEX, 7);
  EXPECT_EQ(ctx.state.stepctl.ESTMODE, 0);
  EXPECT_FALSE(ctx.run.units.is_open(kStiff));
  EXPECT_FALSE(ctx.run.units.is_open(kPush));

  // Runs: DOF 1, 2, 4, 5, 6 at the three levels, ESTMODE 2, one component loaded.
  ASSERT_EQ(calls.size(), 15u);
  const int dofs[] = {1, 2, 4, 5, 6};
  const double lv[] = {0.5, 1.0, 2.0};
  for (int i = 0; i < 15; ++i) {
    const Call& c = calls[static_cast<std::size_t>(i)];
    const int P = dofs[i / 3];
    EXPECT_EQ(c.P, P);
    EXPECT_EQ(c.L, i % 3 + 1);
    EXPECT_EQ(c.estmode, 2);
    for (int k = 1; k <= 6; ++k) {
      const double want = k == P ? lv[i % 3] * base[static_cast<std::size_t>(P - 1)] : 0.0;
      EXPECT_EQ(c.load[static_cast<std::size_t>(k - 1)], want) << "run " << i << " component " << k;
    }
  }

  // STIFFPOINTS: per DOF three columns; the flexibility column is flex(P) in row P, the
  // unit vector after the run without a converged step and for the skipped DOF, and the
  // index negated after the run at half the load.
  auto col = [](const std::string& idx, int P, const std::string& v) {
    std::vector<std::string> f(6, kZero);
    f[static_cast<std::size_t>(P - 1)] = v;
    return rec(idx, f);
  };
  const std::string four = "    2.00000000E-03", five = "    4.00000000E-03";
  std::string want_stiff;
  for (const char* i : {"    1", "    2", "    3"}) want_stiff += col(i, 1, kHalf);
  want_stiff += col("    1", 2, kQuarter) + col("    2", 2, kOne) + col("    3", 2, kQuarter);
  for (const char* i : {"    1", "    2", "    3"}) want_stiff += col(i, 3, kOne);
  for (const char* i : {"    1", "    2", "   -3"}) want_stiff += col(i, 4, four);
  for (const char* i : {"    1", "    2", "    3"}) want_stiff += col(i, 5, five);
  for (const char* i : {"    1", "    2", "    3"}) want_stiff += col(i, 6, kEighth);
  EXPECT_EQ(tu::read_file(stiff_path()), want_stiff);

  // PUSHPOINTS holds the records of the last DOF (6): applied 250, 500, 1000 and the
  // displacement 0.125 x applied in component 6.
  const std::vector<std::string> z5(5, kZero);
  auto first = [&](const std::string& idx, const std::string& a, const std::string& u6) {
    return rec(idx, {a, kZero, kZero, kZero, kZero, kZero, u6});
  };
  EXPECT_EQ(tu::read_file(push_path()), first("    1", k250, k31p25) + col("    1", 6, kEighth) +
                                            first("    2", k500, k62p5) + col("    2", 6, kEighth) +
                                            first("    3", k1000, k125) + col("    3", 6, kEighth));

  // STATUSFILE: one naming line and one status line per run, status 5 for DOF 3.
  std::string want_status;
  for (int P = 1; P <= 6; ++P) {
    for (int L = 1; L <= 3; ++L) {
      want_status += "      DOF :     " + std::to_string(P) + " POINT :     " + std::to_string(L) + "\n";
      if (P == 3) {
        want_status += "    5 ANALYSIS SKIPPPED APPLIED FORCE AT CAP IS ZERO\n";
      } else if (P == 2 && L == 2) {
        want_status += "    3 NO CONVERGENCE ON PILE CAP\n";
      } else if (P == 4 && L == 3) {
        want_status += "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD\n";
      } else {
        want_status += "    1 ANALYSIS COMPLETED\n";
      }
    }
  }
  EXPECT_EQ(contents(kStatus), want_status);

  // RUNTIMEFILE: the heading, a line per run, and the stiffness report's title last. Each
  // converged run of a rotation (DOF 4 to 6: flex x applied, 0.3 rad and more) turns the
  // cap beyond the range of the model and says so, once, under its line (three lines); the
  // translations do not (without pile lengths nothing bounds them here).
  std::vector<std::string> rt;
  int beyond = 0, dof = 0;
  const auto all = lines(kRuntime);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].rfind("     DOF : ", 0) == 0) dof = std::stoi(all[i].substr(11, 5));
    if (all[i].find("THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL") != std::string::npos) {
      ++beyond;
      EXPECT_GE(dof, 4) << all[i];
      // with the empty lines before and after it
      if (!rt.empty() && rt.back().empty()) rt.pop_back();
      i += 2;
      if (i + 1 < all.size() && all[i + 1].empty()) ++i;
      continue;
    }
    rt.push_back(all[i]);
  }
  EXPECT_EQ(beyond, 9);
  ASSERT_GE(rt.size(), 17u);
  EXPECT_EQ(rt[0], "     * PILE CAP FLEXIBILITY ESTIMATION *");
  EXPECT_EQ(rt[1], "     DOF :     1 POINT :     1");
  EXPECT_EQ(rt[15], "     DOF :     6 POINT :     3");
  EXPECT_EQ(rt[16], "     * PILE CAP STIFFNESS ESTIMATION *");
  // The results report: the heading first, the stiffness report after the last DOF.
  const std::string res = contents(kResults);
  EXPECT_EQ(res.rfind("\n\n     * PILE CAP FLEXIBILITY ESTIMATION *\n", 0), 0u);
  const auto stf = res.find("* PILE CAP STIFFNESS ESTIMATION *");
  ASSERT_NE(stf, std::string::npos);
  EXPECT_GT(stf, res.find("DOF   : 6"));
  EXPECT_NE(res.find("DOF NOT CONSIDERED"), std::string::npos);
}

// The planar case: three DOFs, four points, two levels; every DOF runs.
TEST_F(Points, PlanarTwoLevels) {
  ctx.run.anlctl.model = 2;
  levels({1.0, 2.0});
  ctx.state.stepctl.PTCOUNT = 4;
  flex = {0.5, 0.25, 0.125, 0.0, 0.0, 0.0};
  const std::array<double, 6> base{2.0, 4.0, 8.0, 0.0, 0.0, 0.0};
  std::array<double, 6> load{};
  int open = 0, status = 0;
  run_flexibility_points(ctx, FlexibilityCase{3, 2, 1, 1}, load, base, open, scripted(3), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.stepctl.PTINDEX, 4);
  ASSERT_EQ(calls.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    const int P = static_cast<int>(i) / 2 + 1;
    EXPECT_EQ(calls[i].P, P);
    for (int k = 1; k <= 6; ++k) {
      const double want = k == P ? (i % 2 + 1.0) * base[static_cast<std::size_t>(P - 1)] : 0.0;
      EXPECT_EQ(calls[i].load[static_cast<std::size_t>(k - 1)], want);
    }
  }
  const std::string want_stiff = rec("    1", {kHalf, kZero, kZero}) + rec("    2", {kHalf, kZero, kZero}) +
                                 rec("    1", {kZero, kQuarter, kZero}) + rec("    2", {kZero, kQuarter, kZero}) +
                                 rec("    1", {kZero, kZero, kEighth}) + rec("    2", {kZero, kZero, kEighth});
  EXPECT_EQ(tu::read_file(stiff_path()), want_stiff);
  // The last DOF's records: applied moment 8 and 16, rotation 1 and 2.
  EXPECT_EQ(tu::read_file(push_path()),
            rec("    1", {"     8.0000000    ", kZero, kZero, kOne}) + rec("    1", {kZero, kZero, kEighth}) +
                rec("    2", {"     16.000000    ", kZero, kZero, kTwo}) + rec("    2", {kZero, kZero, kEighth}));
  EXPECT_NE(contents(kResults).find("* PILE CAP STIFFNESS ESTIMATION *"), std::string::npos);
}

// A run that ends with a non-zero status (a stop request) ends the points at once: no
// further run, the point files closed, no stiffness report.
TEST_F(Points, FailedRunEndsThePoints) {
  levels({1.0, 2.0, 3.0});
  ctx.state.stepctl.PTCOUNT = 7;
  fail_at = {2, 2};
  fail_status = 4;
  const std::array<double, 6> base{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  std::array<double, 6> load{};
  int open = 0, status = 0;
  run_flexibility_points(ctx, FlexibilityCase{6, 3, 1, 0}, load, base, open, scripted(6), status);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(calls.size(), 5u);
  EXPECT_EQ(open, 0);
  EXPECT_FALSE(ctx.run.units.is_open(kPush));
  EXPECT_FALSE(ctx.run.units.is_open(kStiff));
  EXPECT_EQ(contents(kResults).find("STIFFNESS ESTIMATION"), std::string::npos);
}

// STIFFPOINTS that cannot be opened ends the run before any run with the file error.
TEST_F(Points, UnopenableStiffPointsIsAFileError) {
  levels({1.0});
  ctx.run.filenames.records(trelk::model::frec::STIFFPOINTS) = "no-such-folder/case.kpt";
  const std::array<double, 6> base{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  std::array<double, 6> load{};
  int open = 0, status = 0;
  run_flexibility_points(ctx, FlexibilityCase{6, 3, 1, 0}, load, base, open, scripted(6), status);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(contents(kRuntime).find("THE POINT FILE CANNOT BE OPENED"), std::string::npos);
}

// A case of kind 1 without level values: the reader gives it the ten default levels, the
// settings copy takes them, and every DOF runs ten times at 0.1 (single), log10(2), ...,
// log10(10) times its base component.
TEST_F(Points, DefaultLevelsOfTableC) {
  ASSERT_TRUE(tu::open_channels(ctx, dir_, {trelk::model::fch::ECHOFILE}, ".txt"));
  auto& cs = edit_input(ctx).caseset.lcase(1);
  auto& cl = edit_input(ctx).loadinput.lcase(1);
  edit_input(ctx).runcount.ncases = 1;
  cl.name = "FLEX";
  cl.scale = 1.0;
  cl.captol = 1e-4;
  cl.piletol = 1e-5;
  cl.stepfirst = 1.0;
  cl.stepmin = 0.1;
  cs.loadkind = 1;
  cs.capitmax = 100;
  cs.pitermax = 200;
  cs.anlkind = 1;
  trelk::run::case_defaults(cs);  // as the reader completes the case
  int status = 0;
  trelk::echo::ECHOTABLEC(ctx, status);
  ASSERT_EQ(status, 0);
  trelk::analysis::flexibility_case_settings(ctx, 1, 6);
  ASSERT_EQ(ctx.state.stepctl.NLEVELS, 10);
  EXPECT_EQ(ctx.state.stepctl.PTCOUNT, 7);

  const std::array<double, 6> base{0.0, 0.0, 0.0, 0.0, 0.0, 10.0};
  std::array<double, 6> load{};
  int open = 0;
  run_flexibility_points(ctx, FlexibilityCase{6, 3, 0, 0}, load, base, open, scripted(6), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[0].load[5], 10.0 * static_cast<double>(0.1f));
  for (int L = 2; L <= 10; ++L) {
    EXPECT_DOUBLE_EQ(calls[static_cast<std::size_t>(L - 1)].load[5], 10.0 * std::log10(static_cast<double>(L)));
  }
  EXPECT_EQ(calls[9].load[5], 10.0);
  // Five skipped DOFs with ten unit-vector records each, then DOF 6's ten columns.
  EXPECT_EQ(tu::lines_of(tu::read_file(stiff_path())).size(), 60u);
}

}  // namespace
}  // namespace estimationtest
