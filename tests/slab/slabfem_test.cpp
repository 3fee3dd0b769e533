// The finite-element driver: time stepping, Newton iterations, the failed-attempt
// halving, the final pile pass, and the equilibrium of a slab on linear pile springs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "slab/slabfem.hpp"
#include "slab_fixture.hpp"

namespace trelk::slab {
namespace {

// Linear pile springs of stiffness k on every degree of freedom, in pile-group axes.
// Tangents handed out between calls [bad_from, bad_to) of the stiffness are `badscale`
// times too stiff, which keeps Newton iterations from converging there; forces handed
// out between calls [inf_from, inf_to) of the force have run away to infinity.
// `attempts` counts the calls of the attempt hook.
struct LinearPiles {
  double k = 1000.0;
  long calls = 0, forces = 0, attempts = 0;
  long bad_from = 0, bad_to = 0;
  long inf_from = 0, inf_to = 0;
  double badscale = 10.0;
  std::vector<std::array<double, 6>> last_ug = std::vector<std::array<double, 6>>(16);
  SlabPileResponse resp;
  LinearPiles() {
    resp.attempt = [this] { ++attempts; };
    resp.stiffness = [this](int, std::span<const double, 6>, int, std::span<double, 36> kg) {
      const bool bad = calls >= bad_from && calls < bad_to;
      ++calls;
      for (int i = 0; i < 36; ++i) kg[i] = 0.0;
      for (int i = 0; i < 6; ++i) kg[i * 6 + i] = -k * (bad ? badscale : 1.0);
      return 0;
    };
    resp.force = [this](int p, std::span<const double, 6> ug, std::span<double, 6> fg) {
      const bool inf = forces >= inf_from && forces < inf_to;
      ++forces;
      for (int i = 0; i < 6; ++i) {
        fg[i] = inf ? -std::numeric_limits<double>::infinity() : -k * ug[i];
        last_ug[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = ug[i];
      }
      return 0;
    };
  }
};

// A 2 x 1 mesh of 8-node elements (13 nodes, 2 by 1 units) on four piles at its
// corners, loaded at its centre node 7 by the nodal load given.
std::string pile_slab(const std::string& time, const std::string& load, int pilesw = 1) {
  const slabtest::Quad8Mesh m = slabtest::quad8_mesh(2, 1);
  std::ostringstream o;
  o << " SLAB ON FOUR PILES\n";
  o << m.nodes.size() << ' ' << m.elems.size() << " 1 8 2 0 1 0 0 0 0 0 0 0 4 " << pilesw << "\n";
  o << time << "\n";
  for (std::size_t e = 0; e < m.elems.size(); ++e) {
    o << e + 1 << ' ' << e + 1 << " 1";
    for (int n : m.elems[e]) o << ' ' << n;
    o << '\n';
  }
  for (std::size_t n = 0; n < m.nodes.size(); ++n)
    o << n + 1 << ' ' << n + 1 << ' ' << m.nodes[n].first << ' ' << m.nodes[n].second << '\n';
  o << "1 3.0E+06 0.2 0.5\n";
  o << "7 " << load << "\n";
  o << "0 0\n2 0\n0 1\n2 1\n";
  return o.str();
}

struct FemRun {
  std::string dir;
  RunContext ctx;
  SlabFemResult res;
  bool ok = false;
  std::string list, steps, log, iter;

  explicit FemRun(const std::string& input, const SlabPileResponse* piles = nullptr, bool write_input = true,
                  long trace_bound = kTraceBound, SlabProgress progress = {}) {
    dir = testutil::make_temp_dir("trelk_slabfem_");
    if (write_input) testutil::write_file(dir + "/slab.inp", input);
    testutil::write_file(dir + "/gslab.dat", "KEYWORDS\n" + dir + "/slab.inp\n" + dir + "/slab.lst   \n" + dir +
                                                 "/slab.stp\n" + dir + "/slab.log\n");
    ctx.run.numconst.npiles = 10;
    SlabFemSetup setup;
    setup.dir = dir;
    setup.piles = piles;
    setup.trace_bound = trace_bound;
    setup.progress = std::move(progress);
    ok = SLABFEM(ctx, setup, &res);
    list = testutil::read_file(dir + "/slab.lst");
    steps = testutil::read_file(dir + "/slab.stp");
    log = testutil::read_file(dir + "/slab.log");
    iter = testutil::read_file(dir + "/fort.9");
  }
  ~FemRun() { testutil::remove_dir(dir); }

  // (step, TCUR, DT) of every step line of the log.
  std::vector<std::array<double, 3>> step_lines() const {
    std::vector<std::array<double, 3>> v;
    const std::regex re(R"(STEP +(\d+) +TCUR += +([-0-9.]+) +DT = +([-0-9.]+))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
      v.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return v;
  }
  int count(const std::string& text, const std::string& what) const {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST(SlabFem, PileReactionsBalanceTheLoad) {
  // Four linear piles carry the slab; at convergence the pile forces, k times the
  // displacement at each pile head, must balance the applied load in every direction.
  LinearPiles piles;
  FemRun r(pile_slab("0.25 0.0 1.0 0.01 10 0.5", "50.0 -20.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.list << r.res.message;
  EXPECT_EQ(r.res.converged, 4);
  EXPECT_EQ(r.res.solves, 8);  // a linear problem converges at the second solution
  // Pile-group axes: X = -z, Y = y, Z = x. The pile force on the slab is T fg with
  // fg = -k ug; the sums below are its negatives, the load that the piles carry.
  double fx = 0.0, fy = 0.0, fz = 0.0;
  for (int p = 1; p <= 4; ++p) {
    fx += piles.k * piles.last_ug[p][2];
    fy += piles.k * piles.last_ug[p][1];
    fz += -piles.k * piles.last_ug[p][0];
  }
  EXPECT_NEAR(fx, 50.0, 1e-6);
  EXPECT_NEAR(fy, -20.0, 1e-6);
  EXPECT_NEAR(fz, -100.0, 1e-6);
  // By symmetry about y = 0.5 under the vertical load the piles at y = 0 and y = 1 sink alike.
  EXPECT_NEAR(piles.last_ug[1][0] - piles.last_ug[3][0], piles.last_ug[2][0] - piles.last_ug[4][0], 1e-9);
  EXPECT_EQ(r.count(r.steps, "END_STEP_DATA"), 1);
  EXPECT_EQ(r.count(r.steps, "STEP_DATA\n14\n"), 1);
  // The final pass: "ITER = " record, then per pile its number, DDD and DD2.
  EXPECT_EQ(r.count(r.iter, "DDD  "), 8 * 4 + 4);
  // A force per pile and solution, one per pile for the balance of each converged
  // increment, one per pile in the final pass.
  EXPECT_EQ(piles.forces, 8 * 4 + 4 * 4 + 4);
}

struct TimeCase {
  const char* time;
  std::vector<double> ends;  // TCUR of the converged increments
};

class SlabFemTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SlabFemTime, IncrementsEndWhereTheyShould) {
  LinearPiles piles;
  FemRun r(pile_slab(GetParam().time, "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.list << r.res.message;
  const auto lines = r.step_lines();
  const auto& ends = GetParam().ends;
  ASSERT_EQ(lines.size(), ends.size()) << r.log;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(lines[i][0], static_cast<double>(i + 1));
    EXPECT_NEAR(lines[i][1], ends[i], 1e-9);
  }
  EXPECT_EQ(r.res.converged, static_cast<int>(ends.size()));
  EXPECT_EQ(r.res.solves, 2 * static_cast<int>(ends.size()));
  EXPECT_EQ(r.res.tlast, 1.0);
  EXPECT_EQ(r.count(r.steps, "\nSTEP "), static_cast<int>(ends.size()));
  // The same total load whatever the increments: the piles take it all.
  double fz = 0.0;
  for (int p = 1; p <= 4; ++p) fz += -piles.k * piles.last_ug[p][0];
  EXPECT_NEAR(fz, -100.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlabFemTime,
    ::testing::Values(TimeCase{"0.25 0.0 1.0 0.01 10 0.0001", {0.25, 0.5, 0.75, 1.0}},
                      TimeCase{"0.3 0.0 1.0 0.01 10 0.0001", {0.3, 0.6, 0.9, 1.0}},
                      // repeated addition of 0.1 stays short of 1.0: still ten increments
                      TimeCase{"0.1 0.0 1.0 0.01 10 0.0001", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
                      // an increment longer than the span is shortened to end at TEND
                      TimeCase{"5.0 0.0 1.0 0.01 10 0.0001", {1.0}},
                      // the tolerance read is not used
                      TimeCase{"0.5 0.0 1.0 0.01 0 77.0", {0.5, 1.0}}));

TEST(SlabFem, FailedAttemptHalvesFromTheLastConvergedTime) {
  // DT = 0.3: three increments converge (six solutions, 24 stiffness calls for the four
  // piles); the fourth, shortened to end at 1.0, gets bad tangents for its four solutions
  // (MAXITER = 3), then retries from 0.9 with half of its 0.1.
  LinearPiles piles;
  piles.bad_from = 24;
  piles.bad_to = 24 + 16;
  FemRun r(pile_slab("0.3 0.0 1.0 0.01 3 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.log;
  const auto lines = r.step_lines();
  const std::vector<std::array<double, 3>> want = {{1, 0.3, 0.3}, {2, 0.6, 0.3}, {3, 0.9, 0.3},
                                                   {4, 1.0, 0.3}, {4, 0.95, 0.05}, {5, 1.0, 0.05}};
  ASSERT_EQ(lines.size(), want.size()) << r.log;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lines[i][0], want[i][0]) << i;
    EXPECT_NEAR(lines[i][1], want[i][1], 1e-9) << i;
    EXPECT_NEAR(lines[i][2], want[i][2], 1e-9) << i;
  }
  EXPECT_EQ(r.res.solves, 6 + 4 + 2 + 2);
  EXPECT_EQ(r.res.converged, 5);
}

// The host is told how far the time stepping is before every iteration: the step, its
// time and the iteration, the same numbers as the step and iteration lines of the slab
// log, a failed attempt and its retry with half the increment included.
TEST(SlabFem, ProgressIsToldBeforeEveryIterationAsTheLogNumbersThem) {
  LinearPiles piles;
  piles.bad_from = 24;
  piles.bad_to = 24 + 16;
  std::vector<std::tuple<int, double, int>> told;
  FemRun r(pile_slab("0.3 0.0 1.0 0.01 3 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp, true, kTraceBound,
           [&](int step, double tcur, int iter) { told.emplace_back(step, tcur, iter); });
  ASSERT_TRUE(r.ok) << r.log;
  std::vector<std::tuple<int, double, int>> want;
  std::istringstream is(r.log);
  int step = 0;
  double tcur = 0.0;
  const std::regex step_line(R"(^STEP +(\d+) +TCUR += +([-0-9.]+))"), iter_line(R"(^ITER = +(\d+))");
  for (std::string line; std::getline(is, line);) {
    std::smatch m;
    if (std::regex_search(line, m, step_line)) {
      step = std::stoi(m[1]);
      tcur = std::stod(m[2]);
    } else if (std::regex_search(line, m, iter_line)) {
      want.emplace_back(step, tcur, std::stoi(m[1]));
    }
  }
  ASSERT_EQ(want.size(), static_cast<std::size_t>(r.res.solves)) << r.log;  // every iteration in the log
  ASSERT_EQ(told.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::get<0>(told[i]), std::get<0>(want[i])) << i;
    EXPECT_NEAR(std::get<1>(told[i]), std::get<1>(want[i]), 5e-5) << i;  // the log's four decimals
    EXPECT_EQ(std::get<2>(told[i]), std::get<2>(want[i])) << i;
  }
}

TEST(SlabFem, MinimumIncrementBeforeAnyConvergenceFails) {
  // DTMIN above DT / 2: the first failed attempt ends the time stepping; nothing has
  // been solved, so the solution fails, without the final pass or END_STEP_DATA.
  LinearPiles piles;
  piles.bad_to = 1000;
  FemRun r(pile_slab("1.0 0.0 1.0 0.6 3 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.res.solves, 4);
  const std::string msg = "error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED";
  EXPECT_NE(r.log.find(msg), std::string::npos);
  EXPECT_EQ(r.steps.find("END_STEP_DATA"), std::string::npos);
  EXPECT_EQ(piles.forces, 4 * 4);  // no final pass
}

TEST(SlabFem, MinimumIncrementAfterAConvergedOneSucceeds) {
  LinearPiles piles;
  piles.bad_from = 8;  // the second increment never converges
  piles.bad_to = 100000;
  FemRun r(pile_slab("0.5 0.0 1.0 0.2 0 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.log;
  // MAXITER = 0: two solutions per attempt; 0.5 -> 1.0 fails, 0.5 -> 0.75 fails, 0.125 < 0.2.
  EXPECT_EQ(r.res.solves, 2 + 2 + 2);
  EXPECT_EQ(r.res.converged, 1);
  EXPECT_NE(r.steps.find("END_STEP_DATA"), std::string::npos);
  EXPECT_EQ(piles.forces, 6 * 4 + 4 + 4);  // the balance of the converged increment, the final pass
}

// A converged attempt whose pile forces do not carry the load is a failed attempt. The
// piles' tangent is a thousandth of their stiffness in the first solution and a million
// times it afterwards: the first solution moves the slab a thousand times too far (the
// piles push back a thousand times the load), the second corrects it by a millionth of
// that, so the displacement test passes. The attempt fails on the balance of the pile
// forces (SUM 1000 times LOAD, the vertical 100 of the nodal load) and is halved; the
// next attempt (tangent far too stiff) reaches no convergence within MAXITER = 3, and
// 0.25 lies below DTMIN = 0.3. No increment has converged: the solution fails, and the
// end of its listing and its result say why.
TEST(SlabFem, ConvergedAttemptWhosePilesDoNotCarryTheLoadFails) {
  LinearPiles piles;
  piles.resp.stiffness = [&piles](int, std::span<const double, 6>, int, std::span<double, 36> kg) {
    const double f = piles.calls < 4 ? 1e-3 : 1e6;
    ++piles.calls;
    for (int i = 0; i < 36; ++i) kg[i] = 0.0;
    for (int i = 0; i < 6; ++i) kg[i * 6 + i] = -piles.k * f;
    return 0;
  };
  FemRun r(pile_slab("1.0 0.0 1.0 0.3 3 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.res.converged, 0);
  const auto lines = r.step_lines();
  ASSERT_EQ(lines.size(), 2u) << r.log;
  EXPECT_NEAR(lines[1][1], 0.5, 1e-12);
  // The first attempt: two solutions, then the balance.
  const std::string unbalanced = "ATTEMPT ENDED: THE PILE FORCES DO NOT BALANCE THE LOAD\n   SUM  ";
  const std::size_t at = r.log.find(unbalanced);
  ASSERT_NE(at, std::string::npos) << r.log;
  EXPECT_LT(at, r.log.find("STEP     1   TCUR   =    0.5000"));
  std::istringstream sums(r.log.substr(at + unbalanced.size()));
  std::array<double, 6> sum{}, load{};
  std::string word;
  for (double& v : sum) sums >> v;
  sums >> word;
  for (double& v : load) sums >> v;
  EXPECT_EQ(word, "LOAD");
  // The nodal load at node 7, (x, y) = (1, 0.5) of the slab, is (Z, Y) = (1, 0.5) of the
  // pile group; the slab's -z is X: FX = 100, MY = Z FX = 100, MZ = -Y FX = -50.
  const std::array<double, 6> want{100.0, 0.0, 0.0, 0.0, 100.0, -50.0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(load[i], want[i], 1e-9) << i;
  EXPECT_GT(sum[0], 100.0 * load[0]);
  // The reason at the end of the listing, as the result hands it on.
  const std::vector<std::string> reason = {
      "NO INCREMENT CONVERGED. THE LAST ATTEMPT, STEP 1 TO TIME 0.5000 (INCREMENT 0.5000):",
      "ATTEMPT ENDED: NO CONVERGENCE WITHIN THE ITERATION LIMIT",
      "error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED",
      // What to do, where the user reads the failure.
      // The model's modulus (3e6 kPa) a thousand times higher, in a model written again.
      "THE SLAB IS TOO SOFT FOR ITS LOAD, OR THE LOAD IS BEYOND WHAT ITS PILES CARRY: SOLVE THE CASE WITH THE RIGID CAP",
      "(CONTROL VALUE 4 = 0, AND THE SLAB RECORD OF SECTION 2 REMOVED) FOR THE LEVEL ITS PILES CARRY; THEN MAKE THE SLAB",
      "FAR STIFFER (ITS MODULUS SLABE A THOUSAND TIMES HIGHER, 3E+09 IN PLACE OF 3E+06) AND THE LOAD NO LARGER THAN THAT",
      "LEVEL, IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED; A SMALLER",
      "FIRST LOAD STEP (SETTINGS B OF THE CASE) GIVES AT MOST A PARTIAL SOLUTION AT A LOW LEVEL",
      "THE STIFFER SLAB MAY STILL STOP BELOW THE LEVEL THE RIGID CAP CARRIES: ITS OWN ENDING THEN SAYS WHAT TO DO"};
  EXPECT_EQ(r.res.reason, reason);
  std::string tail = "\n\n      THE SOLUTION FAILED\n";
  for (const std::string& l : reason) tail += "      " + l + "\n";
  ASSERT_GE(r.list.size(), tail.size());
  EXPECT_EQ(r.list.substr(r.list.size() - tail.size()), tail) << r.list;
}

// Piles none of whose solutions close (a pile tolerance of 0 or less): a solution that
// stops says that cause, in place of the remedy of a slab too soft where no increment
// converged (the failure above), and after the attempt that failed last where one did
// (the partial solution above: 0.5 of the load).
TEST(SlabFem, WherePilesCloseNoSolutionTheStopSaysSo) {
  const std::vector<std::string> cause = {
      "THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) IS 0 OR LESS, WHICH CLOSES NO PILE SOLUTION: EACH ENDS AT ITS",
      "ITERATION LIMIT (NO CLOSURE OF A LLP), AND THE SLAB CONVERGES ON NONE OF THEIR FORCES, WHATEVER ITS STIFFNESS, "
      "LOAD",
      "OR STEPS; GIVE THE PILE TOLERANCE A LENGTH ABOVE 0 (1E-5 M IN THE EXAMPLES)"};
  {
    SCOPED_TRACE("no increment converged");
    LinearPiles piles;
    piles.resp.closes_none = [] { return true; };
    piles.bad_from = 0;  // no increment ever converges
    piles.bad_to = 100000;
    FemRun r(pile_slab("0.5 0.0 1.0 0.3 0 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.res.converged, 0);
    std::vector<std::string> want = {
        "NO INCREMENT CONVERGED. THE LAST ATTEMPT, STEP 1 TO TIME 0.5000 (INCREMENT 0.5000):",
        "ATTEMPT ENDED: NO CONVERGENCE WITHIN THE ITERATION LIMIT",
        "error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"};
    want.insert(want.end(), cause.begin(), cause.end());
    EXPECT_EQ(r.res.reason, want) << r.log;
    std::string tail;
    for (const std::string& l : want) tail += "      " + l + "\n";
    ASSERT_GE(r.list.size(), tail.size());
    EXPECT_EQ(r.list.substr(r.list.size() - tail.size()), tail) << r.list;
  }
  {
    SCOPED_TRACE("a partial solution");
    LinearPiles piles;
    piles.resp.closes_none = [] { return true; };
    piles.bad_from = 8;  // the second increment never converges
    piles.bad_to = 100000;
    FemRun r(pile_slab("0.5 0.0 1.0 0.2 0 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_TRUE(r.res.partial);
    EXPECT_NEAR(r.res.level, 0.5, 1e-12);
    std::vector<std::string> want = {"THE LAST ATTEMPT, STEP 2 TO TIME 0.7500 (INCREMENT 0.2500):",
                                     "ATTEMPT ENDED: NO CONVERGENCE WITHIN THE ITERATION LIMIT"};
    want.insert(want.end(), cause.begin(), cause.end());
    EXPECT_EQ(r.res.reason, want) << r.log;
  }
}

// Linear piles whose force jumps: beyond a head displacement X of xs each pile resists J
// more. Under 100 down at the middle of the symmetric slab each of the four piles carries
// 25, at X = 25 / k = 0.025 below the jump and at (25 - J) / k = 0.02499 above it: with xs
// between the two, no state carries the load, and the Newton iteration lands on one side
// and then on the other for ever.
struct JumpPiles : LinearPiles {
  double xs = 0.024995, J = 0.01;
  JumpPiles() {
    resp.force = [this](int p, std::span<const double, 6> ug, std::span<double, 6> fg) {
      ++forces;
      for (int i = 0; i < 6; ++i) {
        fg[i] = -k * ug[i];
        last_ug[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = ug[i];
      }
      if (ug[0] >= xs) fg[0] -= J;
      return 0;
    };
  }
};

// The load falls inside the jump of the piles' force. The plain iteration alternated
// between the two sides until the iteration limit, every attempt at the full load did the
// same, and the time stepping ended short of it, at 0.984 of the load after six increments
// below the jump. The guard finds the swing, and the one increment converges at the jump:
// every pile head within a hair of xs, the piles carrying the load within the jump.
TEST(SlabFem, SwingAcrossAJumpOfThePileForceComesToRest) {
  JumpPiles piles;
  FemRun r(pile_slab("1.0 0.0 1.0 0.01 30 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.res.converged, 1) << r.log;
  EXPECT_EQ(r.res.level, 1.0);
  EXPECT_EQ(r.step_lines().size(), 1u) << r.log;
  EXPECT_LE(r.res.solves, 20) << r.log;
  EXPECT_EQ(r.count(r.log, "THE CORRECTION SWINGS BACK OVER THE LAST ONE"), 1) << r.log;
  double carried = 0.0;
  for (int p = 1; p <= 4; ++p) {
    const double x = piles.last_ug[static_cast<std::size_t>(p)][0];
    EXPECT_NEAR(x, piles.xs, 1e-4 * 0.025) << p;
    carried += piles.k * x + (x >= piles.xs ? piles.J : 0.0);
  }
  EXPECT_NEAR(carried, 100.0, 4.0 * piles.J);
}

// An attempt that fails after the guard cut its corrections (here the iteration limit
// of 3 comes first) is solved once more from the same state, without the guard, before
// its increment is halved; the retry fails as the plain iteration does, and the attempt
// at half the increment converges below the jump.
TEST(SlabFem, AttemptThatFailsWithItsSwingsCutIsSolvedAgainWithoutTheCut) {
  JumpPiles piles;
  FemRun r(pile_slab("1.0 0.0 1.0 0.5 3 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.log;
  const auto lines = r.step_lines();
  const std::vector<std::array<double, 3>> want = {{1, 1.0, 1.0}, {1, 1.0, 1.0}, {1, 0.5, 0.5},
                                                   {2, 1.0, 0.5}, {2, 1.0, 0.5}};
  ASSERT_EQ(lines.size(), want.size()) << r.log;
  for (std::size_t i = 0; i < want.size(); ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(lines[i][j], want[i][j], 1e-12) << i;
  EXPECT_EQ(r.res.solves, 4 + 4 + 2 + 4 + 4) << r.log;
  EXPECT_EQ(r.res.converged, 1);
  EXPECT_EQ(r.res.level, 0.5);
  // Each guarded attempt at the full load cuts its swings once and fails, and its retry
  // follows at once; the retries cut nothing.
  const std::string again = "THE ATTEMPT FAILED WITH ITS SWINGS CUT: IT IS SOLVED AGAIN WITHOUT THE CUT\n\nSTEP     ";
  EXPECT_EQ(r.count(r.log, again), 2) << r.log;
  EXPECT_EQ(r.count(r.log, "THE CORRECTION SWINGS BACK OVER THE LAST ONE"), 2) << r.log;
}

TEST(SlabFem, TimeRecordWithoutPositiveIncrementIsRefused) {
  for (const char* t : {"0.0 0.0 1.0 0.01 10 0.0001", "0.25 0.0 1.0 0.0 10 0.0001", "-0.25 0.0 1.0 0.01 10 0.0001"}) {
    LinearPiles piles;
    FemRun r(pile_slab(t, "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
    EXPECT_FALSE(r.ok) << t;
    EXPECT_NE(r.list.find("DTMIN MUST BE ABOVE ZERO"), std::string::npos) << t;
    EXPECT_EQ(r.res.solves, 0);
  }
}

TEST(SlabFem, MissingInputFails) {
  FemRun r("", nullptr, false);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.res.message.find("SLAB SOLUTION: CANNOT OPEN"), std::string::npos) << r.res.message;
  EXPECT_NE(r.res.message.find("slab.inp"), std::string::npos) << r.res.message;
}

TEST(SlabFem, NoPilePassWhenPilesAreOff) {
  // PILESW = 0: the pile points do not act; a nodal spring-free slab would float, so
  // check only that the final pass stays silent with the piles off and the solution
  // fails on the singular system without asking the piles.
  LinearPiles piles;
  FemRun r(pile_slab("1.0 0.0 1.0 0.01 10 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0", 0), &piles.resp);
  EXPECT_EQ(piles.calls, 0);
  EXPECT_EQ(piles.forces, 0);
  EXPECT_EQ(r.iter.find("DDD"), std::string::npos);
}

TEST(SlabFem, PrescribedDisplacementIsReachedAndNotAddedTwice) {
  // Node 7 held at UZ = -0.01 (no load): each increment prescribes its share, so the
  // total ends at -0.01 after two increments of two iterations each.
  std::string in = pile_slab("0.5 0.0 1.0 0.01 10 0.0001", "0.0 0.0 0.0 0.0 0.0 0.0");
  in.replace(in.find(" 1 8 2 0 1 "), 11, " 1 8 2 1 1 ");
  in.replace(in.find("1 3.0E+06"), 0, "7 0 0 1 0 0 0 0 0 -0.01 0 0 0\n");
  LinearPiles piles;
  FemRun r(in, &piles.resp);
  ASSERT_TRUE(r.ok) << r.list;
  EXPECT_EQ(r.res.converged, 2);
  EXPECT_EQ(r.res.solves, 4);
  // Last displacement table of the listing, node 7: UZ; last reaction table: Z-FORCE,
  // which the four piles balance.
  const std::vector<std::string> lines = testutil::lines_of(r.list);
  double uz = 0.0, rz = 0.0;
  int seen = 0;
  for (const std::string& l : lines) {
    if (l.find("DISPLACEMENTS") != std::string::npos) seen = 1;
    if (l.find("REACTIONS") != std::string::npos) seen = 2;
    std::istringstream s(l);
    int n;
    double v[6];
    if (!(s >> n >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) || n != 7) continue;
    (seen == 1 ? uz : rz) = v[2];
  }
  EXPECT_NEAR(uz, -0.01, 1e-12);
  // Slab z force of the piles: T fg with fg = -k ug, z = -X: k ug(X).
  double pz = 0.0;
  for (int p = 1; p <= 4; ++p) pz += piles.k * piles.last_ug[p][0];
  EXPECT_NEAR(rz + pz, 0.0, 1e-4 * std::fabs(pz));
  EXPECT_GT(std::fabs(pz), 0.0);
}

TEST(SlabFem, TraceAndLogFollowTheIterationOrder) {
  LinearPiles piles;
  FemRun r(pile_slab("1.0 0.0 1.0 0.01 10 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.list;
  const std::vector<std::string> tr = testutil::lines_of(r.iter);
  // Step line (after an empty line), then per iteration: the pile lines of the element
  // stiffness, "ITER = " with the count and step, DSDIS, TSDIS and ASDIS + TSDIS blocks
  // of 13 node lines each, the two-line iteration record.
  ASSERT_GE(tr.size(), 2u);
  EXPECT_EQ(tr[0], "");
  EXPECT_EQ(tr[1], "STEP     1   TCUR   =    1.0000  DT =     1.0000");
  std::vector<std::string> marks;
  for (const std::string& l : tr) {
    if (l.rfind(" ITER = ", 0) == 0 || l == " DSDIS" || l == " TSDIS" || l == " ASDIS + TSDIS" ||
        l.rfind("ITER =", 0) == 0 || l.rfind(std::string(12, ' ') + "ERR2 =", 0) == 0)
      marks.push_back(l.substr(0, 8));
  }
  const std::vector<std::string> one = {" ITER = ", " DSDIS", " TSDIS", " ASDIS +", "ITER =  ", "        "};
  std::vector<std::string> want;
  for (int it = 0; it < 2; ++it) want.insert(want.end(), one.begin(), one.end());
  want.push_back(" ITER = ");  // the final pile pass
  EXPECT_EQ(marks, want) << r.iter;
  // The DSDIS block: 13 node lines in (I5,7E13.5).
  const auto ds = std::find(tr.begin(), tr.end(), " DSDIS");
  ASSERT_NE(ds, tr.end());
  EXPECT_EQ(ds[1].substr(0, 5), "    1");
  EXPECT_EQ(ds[13].substr(0, 5), "   13");
  EXPECT_EQ(ds[13].size(), 5u + 6u * 13u);
  EXPECT_EQ(ds[14], " TSDIS");
  // The log: the step line, then the two-line record of every iteration, and nothing
  // else.
  const std::vector<std::string> log = testutil::lines_of(r.log);
  ASSERT_EQ(log.size(), 2u + 2u * 2u) << r.log;
  EXPECT_EQ(log[0], "");
  EXPECT_EQ(log[1], "STEP     1   TCUR   =    1.0000  DT =     1.0000");
  for (int it = 1; it <= 2; ++it) {
    EXPECT_EQ(log[static_cast<std::size_t>(2 * it)].substr(0, 18), "ITER =    " + std::to_string(it) + " ERR1 =");
    EXPECT_EQ(log[static_cast<std::size_t>(2 * it + 1)].substr(0, 18), std::string(12, ' ') + "ERR2 =");
  }
}

TEST(SlabFem, PileAnalysisErrorStopsAtOnceAndClosesEverything) {
  LinearPiles piles;
  piles.resp.force = [](int, std::span<const double, 6>, std::span<double, 6>) { return 3; };
  FemRun r(pile_slab("0.5 0.0 1.0 0.01 10 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.res.solves, 0);
  EXPECT_NE(r.list.find("PILE ANALYSIS ERROR, STATUS     3"), std::string::npos) << r.list;
  EXPECT_EQ(r.steps.find("END_STEP_DATA"), std::string::npos);
  for (int ch : {sch::INPUT, sch::SLABLIST, sch::SLABSTEPS, sch::SLABLOG, sch::FORT2, sch::FORT3, sch::FORT4,
                 sch::SLABITER})
    EXPECT_FALSE(r.ctx.run.units.is_open(ch)) << ch;
}

TEST(SlabFem, NonFiniteIterationEndsTheAttemptAtOnce) {
  // The four pile forces of the first iteration are infinite: the first attempt
  // (to 1.0, MAXITER = 10) ends after that one solution, is halved like any failed
  // attempt, and the solution then converges in two increments of 0.5.
  LinearPiles piles;
  piles.inf_to = 4;
  FemRun r(pile_slab("1.0 0.0 1.0 0.3 10 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.res.solves, 1 + 2 + 2);
  EXPECT_EQ(r.res.converged, 2);
  const std::vector<std::array<double, 3>> want = {{1, 1.0, 1.0}, {1, 0.5, 0.5}, {2, 1.0, 0.5}};
  const auto lines = r.step_lines();
  ASSERT_EQ(lines.size(), want.size()) << r.log;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lines[i][0], want[i][0]) << i;
    EXPECT_NEAR(lines[i][1], want[i][1], 1e-9) << i;
    EXPECT_NEAR(lines[i][2], want[i][2], 1e-9) << i;
  }
  // The log shows the record of the iteration that ran away, then why the attempt ended.
  const std::string ended = "ATTEMPT ENDED: AN ERROR OR A DISPLACEMENT IS NOT A FINITE NUMBER";
  EXPECT_EQ(r.count(r.log, ended), 1) << r.log;
  const std::size_t at = r.log.find("ITER =    1 ERR1 =        NaN");
  ASSERT_NE(at, std::string::npos) << r.log;
  EXPECT_LT(at, r.log.find(ended));
  EXPECT_LT(r.log.find(ended), r.log.find("STEP     1   TCUR   =    0.5000"));
  // The pile response heard of the three attempts and of the final pass.
  EXPECT_EQ(piles.attempts, 3 + 1);
}

TEST(SlabFem, RunawayBeforeAnyConvergenceEndsBelowTheMinimumIncrement) {
  // Every force is infinite: each attempt ends after its first solution; 1.0, 0.5
  // and 0.25 fail, 0.125 lies below DTMIN = 0.2, and the solution fails without a pass.
  LinearPiles piles;
  piles.inf_to = 1000000;
  FemRun r(pile_slab("1.0 0.0 1.0 0.2 100 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.res.solves, 3);
  EXPECT_EQ(r.res.converged, 0);
  EXPECT_EQ(r.count(r.log, "ATTEMPT ENDED"), 3) << r.log;
  EXPECT_NE(r.log.find("error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"), std::string::npos);
  EXPECT_EQ(piles.attempts, 3);
  EXPECT_EQ(piles.forces, 3 * 4);
}

// An attempt that plainly diverges ends long before its iteration limit (100), and the
// step is halved as after any failed attempt; every attempt diverges here, so the
// solution fails below DTMIN = 0.2 after the attempts to 1.0, 0.5 and 0.25.
//   - growing: the piles' tangent is 0.3 of their stiffness, so every Newton correction
//     overshoots by a factor 1 / 0.3 - 1 = 2.33 and the corrections grow without end (the
//     old iteration ran all 101 solutions of each attempt);
//   - runaway: piles of almost no stiffness (k = 0.001 under 100) and a tangent ten times
//     too stiff: the first correction already moves the slab 2,500 units, a thousand times
//     the slab's size (the old iteration crept on towards 25,000).
struct DivergeCase {
  const char* name;
  double k, badscale;
  int max_solves_per_attempt;
};

void PrintTo(const DivergeCase& c, std::ostream* os) { *os << c.name; }

class SlabFemDiverge : public ::testing::TestWithParam<DivergeCase> {};

TEST_P(SlabFemDiverge, DivergingAttemptEndsEarly) {
  const DivergeCase& c = GetParam();
  LinearPiles piles;
  piles.k = c.k;
  piles.badscale = c.badscale;
  piles.bad_to = 1000000;
  FemRun r(pile_slab("1.0 0.0 1.0 0.2 100 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0"), &piles.resp);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.res.converged, 0);
  EXPECT_EQ(r.count(r.log, "ATTEMPT ENDED: THE ITERATION DIVERGES"), 3) << r.log;
  EXPECT_EQ(r.step_lines().size(), 3u) << r.log;
  EXPECT_LE(r.res.solves, 3 * c.max_solves_per_attempt) << r.log;
  EXPECT_NE(r.log.find("error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlabFemDiverge,
                         ::testing::Values(DivergeCase{"Growing", 1000.0, 0.3, 15},
                                           DivergeCase{"Runaway", 0.001, 10.0, 2}),
                         [](const ::testing::TestParamInfo<DivergeCase>& i) { return std::string(i.param.name); });

// The iteration trace keeps its newest iterations: past its bound it starts again at the
// next iteration with a line saying so and the step line, so it never holds much more than
// the bound and one iteration, and it always ends with the last iterations and the final
// pile pass. Ten increments of two iterations each write some 170,000 bytes; the bound
// here is 30,000. The solution is the same as with an unbounded trace.
TEST(SlabFem, TraceKeepsItsNewestIterationsWithinItsBound) {
  LinearPiles piles, free_piles;
  const std::string in = pile_slab("0.1 0.0 1.0 0.01 10 0.0001", "0.0 0.0 -100.0 0.0 0.0 0.0");
  FemRun whole(in, &free_piles.resp);
  FemRun r(in, &piles.resp, true, 30000);
  ASSERT_TRUE(whole.ok && r.ok) << r.log;
  ASSERT_GT(whole.iter.size(), 150000u);
  // The size of one iteration in the whole trace: from one "ITER = " record to the next.
  const std::size_t a = whole.iter.find(" ITER = "), b = whole.iter.find(" ITER = ", a + 1);
  ASSERT_NE(b, std::string::npos);
  const std::size_t one = b - a;
  EXPECT_LE(r.iter.size(), 30000u + 2 * one);
  const std::vector<std::string> tr = testutil::lines_of(r.iter);
  ASSERT_GE(tr.size(), 3u);
  EXPECT_EQ(tr[0], "EARLIER ITERATIONS LEFT OUT: THE TRACE KEEPS ITS NEWEST ONES");
  EXPECT_EQ(tr[1], "");
  EXPECT_EQ(tr[2].substr(0, 5), "STEP ");
  // The bounded trace after its step line is the tail of the whole one.
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) from = r.iter.find('\n', from) + 1;
  const std::string tail = r.iter.substr(from);
  ASSERT_GE(whole.iter.size(), tail.size());
  EXPECT_EQ(whole.iter.substr(whole.iter.size() - tail.size()), tail);
  EXPECT_NE(tail.find("STEP    10   TCUR   =    1.0000"), std::string::npos);
  EXPECT_EQ(r.list, whole.list);
  EXPECT_EQ(r.steps, whole.steps);
}

// Linear piles that stand like vertical fixed-head piles: besides their own stiffness on
// every degree of freedom, a head displacement along Y goes with a moment about Z and one
// along Z with a moment about Y, with the opposite sign (a pile along X bends in the X-Y
// plane with dY/dX = theta-Z and in the X-Z plane with dZ/dX = -theta-Y). Such a pile
// is its own mirror image in the planes Y = 0 and Z = 0.
struct CoupledPiles {
  std::array<double, 36> K{};  // force on the pile = K u, by columns
  std::vector<std::array<double, 6>> last_ug = std::vector<std::array<double, 6>>(8);
  SlabPileResponse resp;
  CoupledPiles() {
    const double diag[6] = {2000.0, 800.0, 800.0, 300.0, 500.0, 500.0};
    for (int i = 0; i < 6; ++i) K[static_cast<std::size_t>(i * 6 + i)] = diag[i];
    const double c = 350.0;
    K[5 * 6 + 1] = K[1 * 6 + 5] = c;    // Y with theta-Z
    K[4 * 6 + 2] = K[2 * 6 + 4] = -c;   // Z with theta-Y
    resp.stiffness = [this](int, std::span<const double, 6>, int, std::span<double, 36> kg) {
      for (std::size_t i = 0; i < 36; ++i) kg[i] = -K[i];
      return 0;
    };
    resp.force = [this](int p, std::span<const double, 6> ug, std::span<double, 6> fg) {
      for (std::size_t i = 0; i < 6; ++i) {
        fg[i] = 0.0;
        for (std::size_t j = 0; j < 6; ++j) fg[i] -= K[j * 6 + i] * ug[j];
        last_ug[static_cast<std::size_t>(p)][i] = ug[i];
      }
      return 0;
    };
  }
};

struct MirrorCase {
  const char* name;
  const char* load;      // slab components at the centre node (u, v, w, theta-x, theta-y, theta-z)
  int pair[2][2];        // pile points that are each other's mirror images
  double sign[6];        // pile-group components: 1 kept by the mirror, -1 turned over
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << "mirror " << c.name; }

class SlabMirror : public ::testing::TestWithParam<MirrorCase> {};

// The 2 x 1 slab and its four corner piles are their own mirror image in x = 1 (the plane
// Z = const of the pile group) and in y = 0.5 (Y = const). A load that the mirror keeps
// gives mirror images of pile-head displacements, and so of pile forces.
TEST_P(SlabMirror, SymmetricLoadGivesMirrorImagePiles) {
  const MirrorCase& mc = GetParam();
  CoupledPiles piles;
  FemRun r(pile_slab("1.0 0.0 1.0 0.01 10 0.0001", mc.load), &piles.resp);
  ASSERT_TRUE(r.ok) << r.list << r.res.message;
  for (int c = 0; c < 6; ++c) {
    double scale = 0.0;
    for (int p = 1; p <= 4; ++p) scale = std::max(scale, std::fabs(piles.last_ug[p][c]));
    for (const auto& pr : mc.pair) {
      const double a = piles.last_ug[pr[0]][c], b = piles.last_ug[pr[1]][c];
      EXPECT_NEAR(a, mc.sign[c] * b, 1e-9 * scale + 1e-15) << mc.name << ": piles " << pr[0] << ", " << pr[1]
                                                            << " component " << c;
    }
  }
  // The load reached the piles: they settle, and the moment tilts the slab across the
  // mirror plane, so that the piles of the two pairs settle differently.
  const double s1 = piles.last_ug[1][0], s2 = piles.last_ug[static_cast<std::size_t>(mc.pair[1][0])][0];
  EXPECT_GT(s1, 0.0);
  EXPECT_GT(std::fabs(s1 - s2), 0.01 * s1) << mc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, SlabMirror,
    ::testing::Values(
        // Mirror Z: vertical load, FY and MZ (slab w, v, theta-y) are kept; Z, theta-X and
        // theta-Y turn over. Points 1, 2 at y = 0 and 3, 4 at y = 1 face each other.
        MirrorCase{"Z", "0.0 20.0 -100.0 0.0 30.0 0.0", {{1, 2}, {3, 4}}, {1, 1, -1, -1, -1, 1}},
        // Mirror Y: vertical load, FZ and MY (slab w, u, theta-x) are kept; Y, theta-X and
        // theta-Z turn over.
        MirrorCase{"Y", "15.0 0.0 -100.0 25.0 0.0 0.0", {{1, 3}, {2, 4}}, {1, -1, 1, -1, 1, -1}}),
    [](const ::testing::TestParamInfo<MirrorCase>& i) { return std::string(i.param.name); });

TEST(SlabFemVectors, DispnormsUsesWholeNodesOnly) {
  model::Allocator al;
  model::Array<double, 1> v;
  ASSERT_TRUE(v.allocate(al, 13));
  for (int i = 1; i <= 13; ++i) v(i) = i;
  double t = -1, r = -1;
  DISPNORMS(v, t, r, 13);
  EXPECT_DOUBLE_EQ(t, std::sqrt(1.0 + 4 + 9 + 49 + 64 + 81));
  EXPECT_DOUBLE_EQ(r, std::sqrt(16.0 + 25 + 36 + 100 + 121 + 144));
  DISPNORMS(v, t, r, 5);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(r, 0.0);
  FILLVEC(v, 13, 2.0);
  VECADD(v, v, 0);
  EXPECT_EQ(v(13), 2.0);
  VECADD(v, v, 13);
  EXPECT_EQ(v(1), 4.0);
}

}  // namespace
}  // namespace trelk::slab
