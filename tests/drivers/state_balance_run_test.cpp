// Whole runs of a battered 3 x 3 group near its capacity: 16 in steel pipes, 40 ft long, 3 ft
// apart, in soft clay (cohesion 500 psf at the top, 1,000 psf at 60 ft), the eight outer
// piles leaning 10 degrees outwards, the middle one upright; the beyond-the-curve rule 0
// (a plunging pile drops its load). Near capacity the Newton iterate of a step can run away:
// the cap's movement in the step grows a thousandfold while each increment stays small
// against it, so the ratio of the two passes. Such a state is not accepted: a run reports
// only levels whose pile-head forces carry the level's load, checked here by summing the
// head forces and their moments about the cap origin in all six components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "drivers/run_numbers.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/driver.hpp"
#include "run/run_fixture.hpp"

namespace state_balance_run_test {

using namespace trelk;
using namespace trelk::testing_run;
using run_numbers::num;

constexpr double kSpacing = 36.0;  // in, the heads' spacing along Y and Z

struct Load {
  double fy = 0.0, mx = 0.0;  // lb, lb-in at the cap origin
  int grpopt = 0;             // group-factor option
  double first = 0.5;         // first load step
};

std::string input(const Load& l) {
  std::ostringstream s;
  s << "BATTERED 3 X 3 GROUP OF STEEL PIPES IN SOFT CLAY\nSPATIAL MODEL, US CUSTOMARY UNITS\n";
  s << "SECTION 1\n1 3 0 0 0 0 0 " << l.grpopt << " 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0\n";
  s << "SECTION 2\n10.0 10.0 3.0 0.0 0.0 0\nSECTION 3\n1 0 0 1 0\n0 0 0 1 0 100 100\n";
  s << "1e-05 1e-05 " << num(l.first) << " 0.01\nCASE ONE\n";
  s << "1 0 0 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n0\n0 1 6*0 1 2*0 1 2*0 1 10*0\n";
  s << "1\n0.0 " << num(l.fy) << " 0.0 0.0 0.0 " << num(l.mx) << " 0.0 0.0 0.0\n0\n0\n0\n0\n";
  s << "SECTION 4\n0 0 0 1 0\nSECTION 5\n0\nSECTION 6\n0\nSECTION 7\n9\n";
  for (int a = -1; a <= 1; ++a) {
    for (int b = -1; b <= 1; ++b) {
      // Heads at (Y, Z) = 3 ft (a, b); an outer pile leans 10 degrees away from the middle.
      const bool middle = a == 0 && b == 0;
      const double alpha = middle ? 0.0 : std::atan2(b, a) * 180.0 / std::acos(-1.0);
      s << "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 " << 3 * a << ".0 " << 3 * b << ".0 "
        << num(alpha) << " " << (middle ? "90.0" : "80.0") << " 0.0 0.0\n";
    }
  }
  s << "SECTION 8\n1\n1 1\n50 40.0 1\n0.0 40.0 1\n";
  s << "SECTION 9\n1\n0 0 1 0\nSTEEL PIPE 16 IN OD, 0.5 IN WALL\n16.0 15.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
  s << "11.2E6 24.35 731.9 731.9 0.0 1.639E10 4.326E6 263000.0 29.0E6 0.0 50.27 0 4.326E6 263000.0 0\n";
  s << "0 0 0.0 0 0 0\nNONE\n";
  s << "SECTION 10\n1\n1 1\n0.0 60.0\n2 9\n";
  s << "50.0 500.0 0.0 0.0 0.0 0.02 0.5 0.0 0.0\n50.0 1000.0 0.0 0.0 0.0 0.02 0.5 0.0 0.0\n";
  s << "SECTION 13\n1\n1\nSECTION 14\n1\n1\nSECTION 17\n0\nSECTION 18\n0\nSECTION 19\n0\n";
  return s.str();
}

// The load level of the status file: 1 after "ANALYSIS COMPLETED", else the percentage of
// "SOLUTION AT", taken to the nearest 1/4096 (the levels of halved steps from 0.5 or 0.25
// are such fractions; the file prints two decimals).
double level_of(const std::string& sta) {
  const auto at = sta.find("SOLUTION AT");
  if (at == std::string::npos) return sta.find("1 ANALYSIS COMPLETED") != std::string::npos ? 1.0 : -1.0;
  double pct = -1.0;
  std::sscanf(sta.c_str() + at + 11, "%lf", &pct);
  return std::round(pct / 100.0 * 4096.0) / 4096.0;
}

struct Outcome {
  double level = -1.0;
  std::vector<double> cap;
  double imbalance[6] = {0, 0, 0, 0, 0, 0};  // head forces and moments less the level's load
  std::string log, res, sum, sta;
};

class StateBalance : public RunFolder {
 protected:
  Outcome run(const Load& l, const std::string& sub) {
    int status = -1;
    auto out = run_whole(sub, input(l), 2, status);
    EXPECT_EQ(status, kStatusOk) << out["out.log"];
    Outcome o;
    o.sta = out["out.sta"];
    o.log = out["out.log"];
    o.res = out["out.res"];
    o.sum = out["out.sum"];
    o.level = level_of(o.sta);
    o.cap = steel_pipe_input::cap_disp(out["out.tab"]);
    const auto tops = steel_pipe_input::pile_tops(out["out.tab"]);
    EXPECT_EQ(tops.size(), 9u);
    double S[6] = {0, 0, 0, 0, 0, 0};
    std::size_t p = 0;
    for (int a = -1; a <= 1; ++a) {
      for (int b = -1; b <= 1; ++b, ++p) {
        if (p >= tops.size() || tops[p].size() < 12) continue;
        const double y = a * kSpacing, z = b * kSpacing;
        const double* f = &tops[p][6];
        const double* m = &tops[p][9];
        S[0] += f[0];
        S[1] += f[1];
        S[2] += f[2];
        S[3] += m[0] + y * f[2] - z * f[1];  // the heads lie at X = 0
        S[4] += m[1] + z * f[0];
        S[5] += m[2] - y * f[0];
      }
    }
    const double L[6] = {0.0, l.fy, 0.0, l.mx, 0.0, 0.0};
    for (int k = 0; k < 6; ++k) o.imbalance[k] = S[k] - o.level * L[k];
    return o;
  }

  // Every component of the reported state's out-of-balance force within 1e-4 of the size
  // of the level's load (forces, and moments over the group's half diagonal).
  static void expect_balanced(const Outcome& o, const Load& l, const std::string& what) {
    ASSERT_GT(o.level, 0.0) << what << "\n" << o.sta;
    const double arm = std::hypot(kSpacing, kSpacing);
    const double size = o.level * std::hypot(l.fy, l.mx / arm);
    for (int k = 0; k < 6; ++k)
      EXPECT_LE(std::fabs(o.imbalance[k]), 1e-4 * size * (k < 3 ? 1.0 : arm))
          << what << ", component " << k + 1 << ", level " << o.level << ", cap Y " << (o.cap.size() > 1 ? o.cap[1] : 0);
  }
};

constexpr const char* kNote = "THE INCREMENTS PASS, THE STATE DOES NOT CARRY THE LOAD";

// Under FY = 860 kips the step from 0.75 towards 0.8125 runs away: the cap goes 3.3e6 in along
// Y and turns 2.4e4 rad about X while each increment stays below 1e-5 of the step's movement.
// That state is refused; the run reports a level whose heads carry its load.
TEST_F(StateBalance, LateralLoadAtCapacityReportsABalancedLevel) {
  const Load l{860000.0, 0.0, 0, 0.5};
  const Outcome o = run(l, "lateral");
  EXPECT_NE(o.log.find(kNote), std::string::npos) << "the runaway step was not refused";
  expect_balanced(o, l, "lateral");
  ASSERT_EQ(o.cap.size(), 6u);
  // The reported cap moves less than its piles are long (480 in).
  EXPECT_LT(std::fabs(o.cap[1]), 480.0);
}

// A pure twist of 94,000 kip-in with group-factor option 1: from a first step of 0.5 the
// iterate ran away (cap 1e6 in, rotations 1e4 rad, the heads missing the load by 5.5e7
// lb-in); from 0.25 the steps reach a balanced level. Both report balanced levels.
TEST_F(StateBalance, PureTwistWithOption1ReportsABalancedLevel) {
  for (double first : {0.5, 0.25}) {
    const Load l{0.0, 9.4e7, 1, first};
    const Outcome o = run(l, "twist" + num(first));
    expect_balanced(o, l, "twist, first step " + num(first));
    ASSERT_EQ(o.cap.size(), 6u);
    EXPECT_LT(std::fabs(o.cap[3]), std::acos(-1.0)) << "first step " << first;
  }
}

// FY = 800 kips converges in its two steps as it did: the ratio test and the balance agree,
// no step is refused, the cap's state is that of the run before the balance was tested
// (41.2169345 in along Y, -0.17666377 rad about Z, to the printed digits), and the heads
// carry the whole load.
TEST_F(StateBalance, NormallyConvergingRunIsUnchanged) {
  const Load l{800000.0, 0.0, 0, 0.5};
  const Outcome o = run(l, "normal");
  EXPECT_EQ(o.log.find(kNote), std::string::npos);
  EXPECT_NE(o.sta.find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << o.sta;
  expect_balanced(o, l, "normal");
  ASSERT_EQ(o.cap.size(), 6u);
  EXPECT_EQ(o.cap[1], 41.2169345);
  EXPECT_EQ(o.cap[5], -0.17666377);
  EXPECT_EQ(o.log.find("BEYOND THE RANGE OF THE MODEL"), std::string::npos);
}

// A twist of 80,000 kip-in with option 1 from a first step of 1.0 completes, balanced, with
// the cap turned 0.574 rad (33 degrees) about X: beyond the small-rotation range (0.25 rad).
// The status stays; the runtime log, the results and the summary say it with the figures.
TEST_F(StateBalance, StateBeyondTheRangeIsSaid) {
  const Load l{0.0, 8.0e7, 1, 1.0};
  const Outcome o = run(l, "range");
  EXPECT_NE(o.sta.find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << o.sta;
  expect_balanced(o, l, "range");
  ASSERT_EQ(o.cap.size(), 6u);
  const double turn = std::sqrt(o.cap[3] * o.cap[3] + o.cap[4] * o.cap[4] + o.cap[5] * o.cap[5]);
  ASSERT_GT(turn, 0.25);
  // The report's E13.5 form: 0.57376E+00.
  char figure[32];
  const int e = static_cast<int>(std::floor(std::log10(turn))) + 1;
  std::snprintf(figure, sizeof figure, "%.5fE%+03d", turn / std::pow(10.0, e), e);
  for (const std::string* text : {&o.log, &o.res, &o.sum}) {
    const auto at = text->find("THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL");
    ASSERT_NE(at, std::string::npos);
    const std::string block = text->substr(at, 400);
    EXPECT_NE(block.find("LONGEST PILE   0.48000E+03"), std::string::npos) << block;
    EXPECT_NE(block.find(figure), std::string::npos) << figure << "\n" << block;
    EXPECT_NE(block.find("BOUND (RAD)    0.25000E+00"), std::string::npos) << block;
  }
}

// The planar model: three rows of three of the same pipes, 10 ft long, at Y = -3, 0 and 3 ft,
// the outer rows leaning 10 degrees outwards, under FY = 500 kips. The steps stop at 21.88 %
// of the load with the cap turned 0.320 rad: the status stays, the state balances its
// level's load in its three components, and the turn beyond 0.25 rad is said.
std::string planar_input(const std::string& fy = "500000.0", const std::string& length = "10.0") {
  std::ostringstream s;
  s << "BATTERED ROWS OF STEEL PIPES IN SOFT CLAY\nPLANAR MODEL, US CUSTOMARY UNITS\n";
  s << "SECTION 1\n1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0\n";
  s << "SECTION 2\n10.0 10.0 3.0 0.0 0.0 0\nSECTION 3\n1 0 0 1 0\n0 0 0 1 0 100 100\n";
  s << "1e-05 1e-05 0.5 0.01\nCASE ONE\n";
  s << "1 0 0 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n0\n0 1 6*0 1 2*0 1 2*0 1 10*0\n";
  s << "1\n0.0 " << fy << " 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n0\n0\n";
  s << "SECTION 4\n0 0 0 1 0\nSECTION 5\n0\nSECTION 6\n0\nSECTION 7\n3\n";
  for (int a = -1; a <= 1; ++a)
    s << "2 3 1 0 0 0 1\n0.0 3.0 1.0 1.0 1.0\n0.0 " << 3 * a << ".0 " << 10 * a << ".0 0.0\n";
  s << "SECTION 8\n1\n1 1\n50 " << length << " 1\n0.0 " << length << " 1\n";
  s << "SECTION 9\n1\n0 0 1 0\nSTEEL PIPE 16 IN OD, 0.5 IN WALL\n16.0 15.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
  s << "11.2E6 24.35 731.9 731.9 0.0 1.639E10 4.326E6 263000.0 29.0E6 0.0 50.27 0 4.326E6 263000.0 0\n";
  s << "0 0 0.0 0 0 0\nNONE\n";
  s << "SECTION 10\n1\n1 1\n0.0 60.0\n2 9\n";
  s << "50.0 500.0 0.0 0.0 0.0 0.02 0.5 0.0 0.0\n50.0 1000.0 0.0 0.0 0.0 0.02 0.5 0.0 0.0\n";
  s << "SECTION 13\n1\n1\nSECTION 17\n0\nSECTION 18\n0\nSECTION 19\n0\n";
  return s.str();
}

TEST_F(StateBalance, PlanarStateBeyondTheRangeIsSaid) {
  int status = -1;
  auto out = run_whole("planar", planar_input(), 2, status);
  ASSERT_EQ(status, kStatusOk) << out["out.log"];
  const double level = level_of(out["out.sta"]);
  ASSERT_GT(level, 0.0) << out["out.sta"];
  EXPECT_LT(level, 1.0);
  const auto cap = steel_pipe_input::cap_disp(out["out.tab"]);
  ASSERT_EQ(cap.size(), 3u);
  // Each row stands for three piles: its head forces (FX, FY, M) count three times; the
  // moment about the origin takes FX at the row's Y.
  const auto tops = steel_pipe_input::pile_tops(out["out.tab"]);
  ASSERT_EQ(tops.size(), 3u);
  double S[3] = {0, 0, 0};
  for (int a = -1; a <= 1; ++a) {
    const auto& t = tops[static_cast<std::size_t>(a + 1)];
    ASSERT_GE(t.size(), 6u);
    S[0] += 3.0 * t[3];
    S[1] += 3.0 * t[4];
    S[2] += 3.0 * (t[5] - a * kSpacing * t[3]);
  }
  const double load = level * 500000.0;
  EXPECT_NEAR(S[0], 0.0, 1e-4 * load);
  EXPECT_NEAR(S[1], load, 1e-4 * load);
  EXPECT_NEAR(S[2], 0.0, 1e-4 * load * kSpacing);
  const double turn = std::fabs(cap[2]);
  ASSERT_GT(turn, 0.25);
  char figure[32];
  const int e = static_cast<int>(std::floor(std::log10(turn))) + 1;
  std::snprintf(figure, sizeof figure, "%.5fE%+03d", turn / std::pow(10.0, e), e);
  for (const char* f : {"out.log", "out.res", "out.sum"}) {
    const std::string& text = out[f];
    const auto at = text.find("THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL");
    ASSERT_NE(at, std::string::npos) << f;
    const std::string block = text.substr(at, 400);
    EXPECT_NE(block.find("LONGEST PILE   0.12000E+03"), std::string::npos) << block;
    EXPECT_NE(block.find(figure), std::string::npos) << figure << "\n" << block;
  }
}

// Near capacity the guarded load steps can end short, the plain ones (run again from the
// start without the swing guard) shorter still: then the guarded pass stands, as it ended,
// and is not run a third time. The battered 3 x 3 group above under FY = 893 kips (1.05
// of its lateral capacity of about 850 kips) and the battered rows (40 ft long) under FY
// = 1,100 kips. Each analysis makes two passes of the load steps, the guarded one and the
// plain one, and the log has no load step after it says that the guarded pass stands; the
// level reported (status line 2) is the one the guarded pass reached, above the plain
// one's; the results report holds the guarded pass's words, the warnings that its load
// steps wrote (line for line those of the log before the steps started again), not the
// plain pass's; and the state reported carries the level's load.
struct GuardedCase {
  const char* name;
  bool planar;
};

void PrintTo(const GuardedCase& c, std::ostream* os) { *os << c.name; }

class GuardedPassStands : public StateBalance, public ::testing::WithParamInterface<GuardedCase> {
 protected:
  // A whole run as run_whole makes it, with the count of the passes of the load steps.
  std::map<std::string, std::string> run_counting(const std::string& sub, const std::string& in, long& passes,
                                                  int& status) const {
    const fs::path d = dir_ / sub;
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", in);
    auto ctx = fixed_context(d);
    ctx->seams.procs = [] { return 2; };
    status = -1;
    run::RUNANALYSIS(*ctx, status);
    passes = ctx->state.steppasses;
    return snapshot(d);
  }
  // The "** WARNING **" lines of text, in order.
  static std::vector<std::string> warnings(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);)
      if (line.find("** WARNING **") != std::string::npos) v.push_back(line);
    return v;
  }
  // The percentage of the first "label ... x %" after `from` in text.
  static double percent(const std::string& text, const std::string& label, std::size_t from = 0) {
    const auto at = text.find(label, from);
    if (at == std::string::npos) return -1.0;
    return std::atof(text.c_str() + at + label.size());
  }
};

TEST_P(GuardedPassStands, AsItEndedWithoutARun) {
  const GuardedCase& c = GetParam();
  const std::string in = c.planar ? planar_input("1100000.0", "40.0") : input(Load{893000.0, 0.0, 0, 0.5});
  long passes = 0;
  int status = -1;
  auto out = run_counting(c.name, in, passes, status);
  ASSERT_EQ(status, kStatusOk) << out["out.log"];
  EXPECT_EQ(passes, 2);

  const std::string& log = out["out.log"];
  const std::string again = "THE LOAD STEPS START AGAIN WITHOUT THE SWING GUARD";
  const std::string stands = "THE PASS WITH THE SWING GUARD STANDS, TAKEN BACK AS IT ENDED: WITHOUT IT THE STEPS "
                             "REACHED LESS";
  const auto a = log.find(again), b = log.find(stands);
  ASSERT_NE(a, std::string::npos) << log;
  ASSERT_NE(b, std::string::npos) << log;
  ASSERT_LT(a, b);
  EXPECT_EQ(log.find("     STEP ", b), std::string::npos) << "a load step after the guarded pass was taken back";
  EXPECT_EQ(log.find("START AGAIN", a + again.size()), std::string::npos);
  const double guarded = percent(log, "THE PASS THROWN AWAY REACHED", a);
  const double plain = percent(log, "THE PASS THROWN AWAY REACHED", b);
  EXPECT_GT(guarded, plain);
  EXPECT_NEAR(percent(out["out.sta"], "SOLUTION AT"), guarded, 1e-9) << out["out.sta"];

  // The words of the guarded pass: its warnings in the log, before the steps started again
  // (the log opens with those of the input and the case heading, which the results report
  // does not hold), are the results report's up to the end of the analysis on its level.
  const std::size_t head = log.find("GLOBAL ITERATIONS");
  ASSERT_NE(head, std::string::npos);
  const std::vector<std::string> first = warnings(log.substr(head, a - head));
  const std::vector<std::string> second = warnings(log.substr(a, b - a));
  const std::string& res = out["out.res"];
  const auto end = res.find("TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD");
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> reported = warnings(res.substr(0, end));
  // the end on the smallest step and what it names follow the pass's own words
  const auto cause = std::find_if(reported.begin(), reported.end(), [](const std::string& l) {
    return l.find("NO CLOSURE ON LATERAL PILE ANALYSIS") != std::string::npos ||
           l.find("PILE CAP DISPL DOES NOT CONVERGE") != std::string::npos ||
           l.find("THE LAST LOAD STEP TRIED") != std::string::npos;
  });
  reported.erase(cause, reported.end());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(reported, first);
  EXPECT_NE(reported, second);

  // The state reported carries its level's load.
  const double level = level_of(out["out.sta"]);
  const auto tops = steel_pipe_input::pile_tops(out["out.tab"]);
  if (c.planar) {
    ASSERT_EQ(tops.size(), 3u);
    double S[3] = {0, 0, 0};
    for (int r = -1; r <= 1; ++r) {
      const auto& t = tops[static_cast<std::size_t>(r + 1)];
      ASSERT_GE(t.size(), 6u);
      S[0] += 3.0 * t[3];
      S[1] += 3.0 * t[4];
      S[2] += 3.0 * (t[5] - r * kSpacing * t[3]);
    }
    const double load = level * 1100000.0;
    EXPECT_NEAR(S[0], 0.0, 1e-4 * load);
    EXPECT_NEAR(S[1], load, 1e-4 * load);
    EXPECT_NEAR(S[2], 0.0, 1e-4 * load * kSpacing);
  } else {
    ASSERT_EQ(tops.size(), 9u);
    double S[6] = {0, 0, 0, 0, 0, 0};
    std::size_t p = 0;
    for (int r = -1; r <= 1; ++r) {
      for (int q = -1; q <= 1; ++q, ++p) {
        ASSERT_GE(tops[p].size(), 12u);
        const double y = r * kSpacing, z = q * kSpacing;
        const double* f = &tops[p][6];
        const double* m = &tops[p][9];
        S[0] += f[0];
        S[1] += f[1];
        S[2] += f[2];
        S[3] += m[0] + y * f[2] - z * f[1];
        S[4] += m[1] + z * f[0];
        S[5] += m[2] - y * f[0];
      }
    }
    const double load = level * 893000.0, arm = std::hypot(kSpacing, kSpacing);
    const double want[6] = {0.0, load, 0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(S[k], want[k], 1e-4 * load * (k < 3 ? 1.0 : arm)) << "component " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(NearCapacity, GuardedPassStands,
                         ::testing::Values(GuardedCase{"spatial", false}, GuardedCase{"planar", true}),
                         [](const ::testing::TestParamInfo<GuardedCase>& i) { return std::string(i.param.name); });

}  // namespace state_balance_run_test

namespace state_balance_run_test {

// The twist of 80,000 kip-in with option 1 (the state beyond the range above) as the
// second point of a pushover (factors 0.5 and 1.0) and as the second level of a flexibility
// estimation (levels 0.5 and 1.0, the twist its only loaded degree of freedom). Each point
// reports a cap state: the first turns 0.12 rad, within the range; the second 0.574 rad,
// beyond it. The warning stands once for the second point, with the figures of the state
// that point reports, in the runtime log, the results and the summary, and not for the
// first. (The total-load run after the points has its own, from the ordinary ending.)
struct PointEnding {
  const char* name;
  const char* settings;  // the case's settings C
  const char* records;   // the records after the load line
  const char* log_first, *log_second;  // the log's headings of the two points
  const char* report_first;            // where the points' part of the results and summary begins
  const char* state_second;            // the second point's part of the results
  const char* state_row;               // there, the line before its printed cap state
};

void PrintTo(const PointEnding& e, std::ostream* os) { *os << e.name; }

std::string point_input(const PointEnding& e) {
  std::string s = input(Load{0.0, 8.0e7, 1, 1.0});
  const std::string settings = "CASE ONE\n1 0 0 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
  const std::string records = num(8.0e7) + " 0.0 0.0 0.0\n0\n0\n0\n0\n";
  const auto a = s.find(settings);
  const auto b = s.find(records);
  if (a == std::string::npos || b == std::string::npos) return "";
  s.replace(b + records.size() - 8, 8, e.records);
  s.replace(a, settings.size(), e.settings);
  return s;
}

// The text between the first from and the next to after it (to the end without one).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const auto a = text.find(from);
  if (a == std::string::npos) return "";
  const auto b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The first line after the one holding marker that holds six numbers and nothing else.
std::vector<double> six_after(const std::string& text, const std::string& marker) {
  auto at = text.find(marker);
  while (at != std::string::npos) {
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    const auto end = text.find('\n', at + 1);
    std::istringstream row(text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    std::vector<double> v;
    std::string word;
    bool numbers = true;
    while (row >> word) {
      char* stop = nullptr;
      const double x = std::strtod(word.c_str(), &stop);
      if (*stop != '\0') numbers = false;
      v.push_back(x);
    }
    if (numbers && v.size() == 6) return v;
    at = end;
  }
  return {};
}

class PointRange : public RunFolder, public ::testing::WithParamInterface<PointEnding> {};

TEST_P(PointRange, StateBeyondTheRangeOfAPointIsSaidForThatPoint) {
  const PointEnding& e = GetParam();
  const std::string in = point_input(e);
  ASSERT_FALSE(in.empty());
  int status = -1;
  auto out = run_whole(e.name, in, 2, status);
  ASSERT_EQ(status, kStatusOk) << out["out.log"];
  const std::string warning = "THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL";
  const std::string total = "ANALYSIS DUE TO TOTAL LOAD";

  // The second point's state as its block prints it: the size of its rotation, by hand.
  const std::string points = between(out["out.res"], e.report_first, total);
  const auto u = six_after(points.substr(std::min(points.find(e.state_second), points.size())), e.state_row);
  ASSERT_EQ(u.size(), 6u) << points;
  const double turn = std::sqrt(u[3] * u[3] + u[4] * u[4] + u[5] * u[5]);
  ASSERT_GT(turn, 0.25);
  char figure[64];
  const int x = static_cast<int>(std::floor(std::log10(turn))) + 1;
  std::snprintf(figure, sizeof figure, "CAP ROTATION      %.5fE%+03d", turn / std::pow(10.0, x), x);

  const std::string log = out["out.log"];
  EXPECT_EQ(count_of(between(log, e.log_first, e.log_second), warning), 0u) << "the first point is within the range";
  const std::string second = between(log, e.log_second, total);
  EXPECT_EQ(count_of(second, warning), 1u) << second;
  EXPECT_NE(second.find(figure), std::string::npos) << figure;
  for (const char* f : {"out.res", "out.sum"}) {
    const std::string part = between(out[f], e.report_first, total);
    EXPECT_EQ(count_of(part, warning), 1u) << f << "\n" << part;
    const std::string block = part.substr(std::min(part.find(warning), part.size()), 400);
    EXPECT_NE(block.find(figure), std::string::npos) << f << ": " << figure << "\n" << block;
    EXPECT_NE(block.find("LONGEST PILE   0.48000E+03"), std::string::npos) << f << "\n" << block;
    EXPECT_NE(block.find("BOUND (RAD)    0.25000E+00"), std::string::npos) << f << "\n" << block;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PointRange,
    ::testing::Values(
        // A pushover: the warning under the second point's heading, with its state.
        PointEnding{"pushover", "CASE ONE\n1 0 0 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 1 2\n",
                    "0\n0\n2\n0.5\n1.0\n0 0 0 0 0 0 0 0\n0\n", "POINT :    1/   2", "POINT :    2/   2",
                    "* INCREMENTAL/PUSHOVER ANALYSIS *", "N:    2  FACTOR",
                    "* DISPLACEMENT OF PILE CAP AT ORIGIN *"},
        // A flexibility estimation: the warning under the twist's heading, before its table,
        // whose second row prints the state.
        PointEnding{"estimation", "CASE ONE\n1 1 1 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n",
                    "0\n2\n0.5\n1.0\n0\n0\n", "DOF :     4 POINT :     1", "DOF :     4 POINT :     2",
                    "DOF   : 4 (MOMENT X)", "DOF   : 4 (MOMENT X)",
                    "         2        80000.0"}),
    [](const ::testing::TestParamInfo<PointEnding>& i) { return std::string(i.param.name); });

// The same twist as a stiffness point steered to a target: the rotation about X of 0.5 rad
// per unit level (one level, 1.0), within 1 %, in at most six runs. The control runs the
// load at other factors until a run's rotation is within the tolerance: runs whose cap
// turns beyond the range (0.574 rad at the factor 1) and that are not accepted report no
// state and say nothing; the accepted run's state, within 1 % of 0.5 rad, is said once.
TEST_F(StateBalance, StiffnessPointSaysTheRangeOfTheAcceptedRunOnly) {
  std::string in = input(Load{0.0, 8.0e7, 1, 1.0});
  const std::string settings = "CASE ONE\n1 0 0 0 0 0 0 0\n";
  const std::string records = num(8.0e7) + " 0.0 0.0 0.0\n0\n0\n0\n0\n";
  const auto a = in.find(settings);
  const auto b = in.find(records);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  in.replace(b + records.size() - 8, 8, "0\n13\n1.0\n1\n4\n0\n0\n0\n0.5\n0\n0\n1.0\n6\n0\n0\n0\n0\n");
  in.replace(a, settings.size(), "CASE ONE\n1 11 0 0 0 0 0 0\n");
  int status = -1;
  auto out = run_whole("stiffness", in, 2, status);
  ASSERT_EQ(status, kStatusOk) << out["out.log"];
  const std::string warning = "THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL";
  const std::string total = "ANALYSIS DUE TO TOTAL LOAD";
  const std::string run = "STIFFNESS ESTIMATION, ITER :";
  const std::string computed = "COMPUTED DEF.:";

  // The log, run by run: the rotation each run computed, and its warnings.
  const std::string log = out["out.log"].substr(0, out["out.log"].find(total));
  std::vector<std::string> runs;
  for (auto at = log.find(run); at != std::string::npos;) {
    const auto next = log.find(run, at + 1);
    runs.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_GE(runs.size(), 3u);
  auto turned = [&](const std::string& r) {
    const auto at = r.find(computed);
    return at == std::string::npos ? -1.0 : std::strtod(r.c_str() + at + computed.size(), nullptr);
  };
  int beyond_not_accepted = 0;
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
    EXPECT_EQ(count_of(runs[k], warning), 0u) << runs[k];
    if (turned(runs[k]) > 0.25) ++beyond_not_accepted;
  }
  EXPECT_GT(beyond_not_accepted, 0);  // the case shows what it is meant to
  const std::string& accepted = runs.back();
  const double reached = turned(accepted);
  EXPECT_NEAR(reached, 0.5, 0.005);
  EXPECT_EQ(count_of(accepted, warning), 1u) << accepted;

  // The figure of the warning: the accepted run's rotation (the log prints four decimals).
  auto figure_of = [&](const std::string& text) {
    const auto at = text.find("CAP ROTATION");
    return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + 12, nullptr);
  };
  EXPECT_NEAR(figure_of(accepted.substr(std::min(accepted.find(warning), accepted.size()))), reached, 5e-5);
  for (const char* f : {"out.res", "out.sum"}) {
    const std::string part = between(out[f], "* PILE CAP STIFFNESS ESTIMATION *", total);
    EXPECT_EQ(count_of(part, warning), 1u) << f << "\n" << part;
    EXPECT_NEAR(figure_of(part.substr(std::min(part.find(warning), part.size()))), reached, 5e-5) << f;
  }
}

}  // namespace state_balance_run_test
