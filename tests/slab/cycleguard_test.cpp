// The guard of the slab iteration against a cycle between two states: it leaves the
// corrections of an iteration that converges, diverges or swings about on round-off as
// they are, and it brings an iteration that swings across a jump of its residual to rest
// at the jump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "slab/cycleguard.hpp"

namespace trelk::slab {
namespace {

// One iteration as the guard sees it: the correction and the norm of the residual it was
// solved from.
struct Seen {
  std::vector<double> d;
  double r;
};

struct Untouched {
  const char* name;
  std::vector<Seen> seq;
};

void PrintTo(const Untouched& c, std::ostream* os) { *os << c.name; }

class GuardLeavesAlone : public ::testing::TestWithParam<Untouched> {};

// Every correction passes untouched, to the last bit: those of iterations that converge
// (the quadratic convergence of Newton's method with corrections that change sign from one
// iteration to the next; linear convergences that overshoot by 95 % and 98 % each time,
// opposite corrections of nearly equal size, the residual falling by 5 % and 2 % an
// iteration; an iteration that creeps on in one direction while its residual stays), of one
// that swings while its residual doubles each time (it diverges), and of one that swings
// on a residual at round-off (a billionth of the step's, over a tangent that does
// not hold the slab).
TEST_P(GuardLeavesAlone, EveryCorrectionPassesUntouched) {
  CycleGuard g;
  g.reset(true);
  std::vector<double> prev(2, 0.0);
  for (std::size_t i = 0; i < GetParam().seq.size(); ++i) {
    std::vector<double> d = GetParam().seq[i].d;
    EXPECT_EQ(g.check(d, prev, GetParam().seq[i].r), 1.0) << i;
    EXPECT_EQ(d, GetParam().seq[i].d) << i;
    EXPECT_EQ(prev, d) << i;
  }
  EXPECT_FALSE(g.engaged());
}

std::vector<Seen> quadratic() {
  std::vector<Seen> s{{{1.0, 0.5}, 100.0}};
  double e = 0.1;
  for (int k = 1; k < 6; ++k, e *= e) s.push_back({{(k % 2 ? -e : e), (k % 2 ? e : -e) * 0.5}, 100.0 * e});
  return s;
}

std::vector<Seen> overshooting() {
  std::vector<Seen> s{{{1.0, 1.0}, 100.0}};
  double e = 0.01, r = 1.0;
  for (int k = 1; k < 40; ++k, e *= -0.95, r *= 0.95) s.push_back({{e, -0.3 * e}, r});
  return s;
}

std::vector<Seen> overshooting_slowly() {
  std::vector<Seen> s{{{1.0, 1.0}, 100.0}};
  double e = 0.01, r = 1.0;
  for (int k = 1; k < 100; ++k, e *= -0.98, r *= 0.98) s.push_back({{e, 0.2 * e}, r});
  return s;
}

std::vector<Seen> diverging() {
  std::vector<Seen> s{{{1.0, 1.0}, 100.0}};
  double e = 0.01, r = 1.0;
  for (int k = 1; k < 12; ++k, e *= -1.2, r *= 2.0) s.push_back({{e, 0.1 * e}, r});
  return s;
}

std::vector<Seen> swinging_on_round_off() {
  std::vector<Seen> s{{{1.0, 1.0}, 100.0}};
  for (int k = 1; k < 20; ++k) s.push_back({{(k % 2 ? 0.3 : -0.3), 0.0}, 1e-7});
  return s;
}

std::vector<Seen> creeping() {
  std::vector<Seen> s{{{1.0, 0.0}, 100.0}};
  for (int k = 1; k < 20; ++k) s.push_back({{1e-3, 1e-4}, 1.0});
  return s;
}

INSTANTIATE_TEST_SUITE_P(Sequences, GuardLeavesAlone,
                         ::testing::Values(Untouched{"Quadratic", quadratic()},
                                           Untouched{"OvershootingLinear", overshooting()},
                                           Untouched{"OvershootingSlowly", overshooting_slowly()},
                                           Untouched{"Creeping", creeping()}, Untouched{"Diverging", diverging()},
                                           Untouched{"SwingingOnRoundOff", swinging_on_round_off()}),
                         [](const ::testing::TestParamInfo<Untouched>& i) { return std::string(i.param.name); });

// An exact two-state cycle: the attempt's first correction, then +v, -v, +v, ... with the
// residual the same at every second iteration. The third correction is the first that is
// compared with one after the attempt's first: it swings back over +v at an unfallen
// residual and is halved, to the midpoint of the two states.
TEST(CycleGuard, HalvesTheCorrectionThatClosesATwoStateCycle) {
  CycleGuard g;
  g.reset(true);
  std::vector<double> prev(3, 0.0);
  std::vector<double> d{5.0, 5.0, 5.0};
  EXPECT_EQ(g.check(d, prev, 1000.0), 1.0);
  d = {1e-3, -2e-3, 0.5e-3};
  EXPECT_EQ(g.check(d, prev, 0.2), 1.0);
  EXPECT_FALSE(g.engaged());
  d = {-1e-3, 2e-3, -0.5e-3};
  EXPECT_EQ(g.check(d, prev, 0.2), 0.5);
  EXPECT_TRUE(g.engaged());
  EXPECT_EQ(d, (std::vector<double>{-0.5e-3, 1e-3, -0.25e-3}));
  EXPECT_EQ(prev, d);
  // Off, the guard only looks on.
  g.reset(false);
  for (int k = 0; k < 6; ++k) {
    d = {k % 2 ? 1e-3 : -1e-3, 0.0, 0.0};
    EXPECT_EQ(g.check(d, prev, 0.2), 1.0);
  }
  EXPECT_FALSE(g.engaged());
}

// A residual that jumps across zero: P - k x - J where x passes xs, P - k x below it. Newton's
// step from below lands on the root of the upper branch, (P - J) / k, which lies below xs,
// and from there on the root of the lower branch, P / k, above xs: no state carries P, and
// the plain iteration swings between the two roots for ever. With the guard the states
// close in on xs and the corrections fall below any bound, from either side of the gap,
// however far xs lies from the middle of the two roots.
struct Gap {
  const char* name;
  double xs;  // where the residual jumps; the root of the branch below it is 0.025, above it 0.0245
};

void PrintTo(const Gap& g, std::ostream* os) { *os << g.name; }

class GuardAtAJump : public ::testing::TestWithParam<Gap> {};

TEST_P(GuardAtAJump, BringsTheIterationToRestAtTheJump) {
  const double k = 1000.0, P = 25.0, J = 0.5, xs = GetParam().xs;
  auto residual = [&](double x) { return P - k * x - (x >= xs ? J : 0.0); };
  for (bool on : {false, true}) {
    CycleGuard g;
    g.reset(on);
    std::vector<double> prev(1, 0.0);
    double x = 0.0, last = 0.0;
    for (int it = 1; it <= 60; ++it) {
      const double r = residual(x);
      std::vector<double> d{r / k};
      g.check(d, prev, std::fabs(r));
      x += d[0];
      last = std::fabs(d[0]);
    }
    if (!on) {
      // The plain iteration still swings the whole gap after sixty iterations.
      EXPECT_NEAR(last, J / k, 1e-12);
      continue;
    }
    EXPECT_TRUE(g.engaged());
    EXPECT_LT(last, 1e-9 * P / k);
    EXPECT_NEAR(x, xs, 1e-9 * P / k);
    EXPECT_LE(std::fabs(residual(x)), J);
  }
}

INSTANTIATE_TEST_SUITE_P(Gaps, GuardAtAJump,
                         ::testing::Values(Gap{"Middle", 0.02475}, Gap{"NearTheLowerBranchsRoot", 0.024999},
                                           Gap{"NearTheUpperBranchsRoot", 0.0245001}),
                         [](const ::testing::TestParamInfo<Gap>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace trelk::slab
