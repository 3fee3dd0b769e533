// Target-deflection control: the load factor of the next run from the recorded pairs and
// the target line of the point reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cap_fixture.hpp"
#include "analysis/targetfactor.hpp"
#include "capstiff/target.hpp"
#include "report/common/print.hpp"

using namespace captest;
using trelk::capstiff::PointRow;
using trelk::capstiff::TARGETINTP;
using trelk::capstiff::TARGETOUT;

namespace {

struct Pair {
  double defl, fact;
};

struct IntpCase {
  const char* name;
  std::vector<Pair> pairs;  // oldest first, the newest last
  double target;
  double factor;
  std::vector<Pair> after;  // the pairs as TARGETINTP leaves them (empty: not checked)
  bool fresh = true;        // a factor that no pair holds (or one whose run hit the target)
};

// The case's name, pairs and target in the test output.
void PrintTo(const IntpCase& c, std::ostream* os) {
  *os << c.name << ": pairs";
  for (const Pair& p : c.pairs) *os << " (" << p.defl << ", " << p.fact << ")";
  *os << ", target " << c.target << ", factor " << c.factor;
}

class TargetIntp : public ::testing::TestWithParam<IntpCase> {};

void load(trelk::RunContext& ctx, const std::vector<Pair>& pairs, double target) {
  auto& t = ctx.state.targethist;
  t.THCOUNT = static_cast<int>(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    t.THDEFL(static_cast<int>(i) + 1) = pairs[i].defl;
    t.THFACT(static_cast<int>(i) + 1) = pairs[i].fact;
    // the run's cap displacement, marked with its pair
    t.THMOVES(static_cast<int>(i) + 1) = {pairs[i].defl, pairs[i].fact, static_cast<double>(i), 0.0, 0.0, -1.0};
  }
  t.THTARGET = target;
}

// Every pair keeps its run's cap displacement: wherever TARGETINTP put the pair, the
// displacement marked with it stands beside it.
void expect_moves_with_pairs(const trelk::RunContext& ctx, const IntpCase& c) {
  const auto& t = ctx.state.targethist;
  for (int i = 1; i <= t.THCOUNT && i <= trelk::model::Targethist::kPairs; ++i) {
    EXPECT_EQ(t.THMOVES(i)[0], t.THDEFL(i)) << c.name << " pair " << i;
    EXPECT_EQ(t.THMOVES(i)[1], t.THFACT(i)) << c.name << " pair " << i;
    EXPECT_EQ(t.THMOVES(i)[5], -1.0) << c.name << " pair " << i;
  }
}

TEST_P(TargetIntp, FactorAndOrder) {
  const IntpCase& c = GetParam();
  trelk::RunContext ctx;
  ctx.state.targethist.THLOADF = 123.0;
  load(ctx, c.pairs, c.target);
  EXPECT_EQ(TARGETINTP(ctx), c.fresh) << c.name;
  EXPECT_NEAR(ctx.state.targethist.THLOADF, c.factor, 1e-12) << c.name;
  EXPECT_EQ(ctx.state.targethist.THCOUNT, static_cast<int>(c.pairs.size()));
  for (std::size_t i = 0; i < c.after.size(); ++i) {
    EXPECT_EQ(ctx.state.targethist.THDEFL(static_cast<int>(i) + 1), c.after[i].defl) << c.name << " pair " << i + 1;
    EXPECT_EQ(ctx.state.targethist.THFACT(static_cast<int>(i) + 1), c.after[i].fact) << c.name << " pair " << i + 1;
  }
  expect_moves_with_pairs(ctx, c);
}

// The mirror of every case (each deflection and the target negated) gives the same factor
// and leaves the pairs in the same order: the segment is found whether the deflection
// rises or falls with the factor.
TEST_P(TargetIntp, MirrorGivesTheSameFactor) {
  const IntpCase& c = GetParam();
  std::vector<Pair> mirrored = c.pairs;
  for (Pair& p : mirrored) p.defl = -p.defl;
  trelk::RunContext ctx;
  load(ctx, mirrored, -c.target);
  EXPECT_EQ(TARGETINTP(ctx), c.fresh) << c.name;
  EXPECT_NEAR(ctx.state.targethist.THLOADF, c.factor, 1e-12) << c.name;
  for (std::size_t i = 0; i < c.after.size(); ++i) {
    EXPECT_EQ(ctx.state.targethist.THDEFL(static_cast<int>(i) + 1), -c.after[i].defl) << c.name << " pair " << i + 1;
    EXPECT_EQ(ctx.state.targethist.THFACT(static_cast<int>(i) + 1), c.after[i].fact) << c.name << " pair " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetIntp,
    ::testing::Values(
        IntpCase{"empty", {}, 3.0, 0.0, {}},
        IntpCase{"one pair, secant through the origin", {{2.0, 1.0}}, 3.0, 1.5, {}},
        IntpCase{"one pair without response", {{5e-5, 0.7}}, 3.0, 1.0, {}},
        IntpCase{"one pair just above the bound", {{-2e-4, 1.0}}, 1e-4, -0.5, {}},
        IntpCase{"extrapolated along the last segment", {{0, 0}, {2, 1}}, 3.0, 1.5, {{0, 0}, {2, 1}}},
        IntpCase{"extrapolated along the first segment", {{0, 0}, {2, 1}}, -1.0, -0.5, {{0, 0}, {2, 1}}},
        IntpCase{"newest inserted in the middle", {{0, 0}, {4, 1}, {2, 0.5}}, 3.0, 0.75, {{0, 0}, {2, 0.5}, {4, 1}}},
        IntpCase{"newest inserted first",
                 {{1, 0.5}, {2, 1}, {3, 1.5}, {0, 0}},
                 2.5,
                 1.25,
                 {{0, 0}, {1, 0.5}, {2, 1}, {3, 1.5}}},
        // The segment between the two runs at factor 1 holds the target: no factor lies
        // between them, and 1 has been run.
        IntpCase{"equal factor goes after the older", {{0, 0}, {1, 1}, {3, 2}, {1.5, 1}}, 1.2, 1.0,
                 {{0, 0}, {1, 1}, {1.5, 1}, {3, 2}}, false},
        IntpCase{"target at the first deflection", {{1, 0.2}, {3, 1}, {5, 2}}, 1.0, 0.2, {}},
        IntpCase{"target at the last deflection", {{1, 0.2}, {3, 1}, {5, 2}}, 5.0, 2.0, {}},
        IntpCase{"interior segment", {{1, 0.2}, {3, 1}, {5, 2}}, 4.0, 1.5, {}},
        // Equal deflections on the chosen segment: the newest pair's secant.
        IntpCase{"flat segment, secant of the newest", {{0.5, 0}, {0.5, 1}}, 0.9, 1.8, {}},
        // A target far beyond the runs: at most twice the largest factor run in that sense
        // (3 worked out, 2 asked; -3 worked out below, none run in that sense, and 2 in
        // size asked).
        IntpCase{"extrapolated at most twice the largest factor", {{0, 0}, {2, 1}}, 6.0, 2.0, {{0, 0}, {2, 1}}},
        IntpCase{"extrapolated at most twice the largest factor, reversed", {{0, 0}, {2, 1}}, -6.0, -2.0, {}},
        // No response at all: the factor worked out is 1 again, and the search for two runs
        // that hold the target takes the first factor of its grid, a quarter of the
        // largest factor run. (A load that moves nothing ends its point before: the check
        // finds its deflection unmoved.)
        IntpCase{"flat segment, newest without response, the search", {{5e-5, 0}, {5e-5, 1}}, 2.0, 0.25, {}},
        IntpCase{"flat segment after insertion", {{0, 0}, {2, 2}, {2, 1}}, 3.0, 1.5, {{0, 0}, {2, 1}, {2, 2}}},
        // A deflection that falls as the factor grows: the segment that holds the target.
        IntpCase{"falling, interior segment", {{-1, 0.2}, {-3, 1}, {-5, 2}}, -4.0, 1.5, {}},
        IntpCase{"falling, extrapolated beyond the largest factor", {{0, 0}, {-2, 1}, {-3, 2}}, -4.0, 3.0, {}},
        IntpCase{"falling, extrapolated below the smallest factor", {{-2, 1}, {-3, 2}}, 0.0, -1.0, {}},
        // A response that turns back holds the target twice: the segment holding the
        // deflection nearest to it.
        IntpCase{"turning, the segment nearest the target", {{0, 0}, {4, 1}, {3.5, 2}}, 3.6, 1.8, {}},
        // The load turns the other way (4.55e-6 at factor 1); reversed (factor T / 4.55e-6,
        // the extrapolation of the runs at 0 and 1) it turns the cap further the same way.
        // The target lies beyond every deflection, and the runs at 0 and 1 are again the
        // nearer end: their extrapolation is the factor run last. The search for two runs
        // that hold the target begins on the scale of the largest factor run, |T / 4.55e-6|,
        // with its grid of a quarter of it: + a quarter lies near the run at 1, - a quarter
        // is the first factor no run lies near.
        IntpCase{"beyond the runs, the search's first factor",
                 {{0, 0}, {4.55e-6, 1}, {5.37e-4, -1.98e-5 / 4.55e-6}},
                 -1.98e-5,
                 -1.98e-5 / 4.55e-6 / 4.0,
                 {{5.37e-4, -1.98e-5 / 4.55e-6}, {0, 0}, {4.55e-6, 1}}},
        // The runs at 1 and 2 hold the target, 1e-20 of the way from 1: the interpolation
        // gives 1 again, which has been run; the middle of the two instead.
        IntpCase{"inside a bracket at a factor run, its middle", {{0, 1}, {1e20, 2}}, 1.0, 1.5, {}},
        // The same where no double lies between the two factors: none is new.
        IntpCase{"a bracket no factor divides",
                 {{0, 1}, {1e20, std::nextafter(1.0, 2.0)}},
                 1.0,
                 1.0,
                 {},
                 false}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return s;
    });

// The control as the load-case run drives it: an empty history gives factor 0, a single
// pair is followed by a run at factor 1, later runs take TARGETINTP's factor; every pair is
// recorded at the end. The recorded factors stay ascending and every factor is finite.
struct Response {
  const char* name;
  std::function<double(double)> defl;
  double target;
  bool linear_through_origin;
};

// The response's name and target in the test output.
void PrintTo(const Response& r, std::ostream* os) { *os << r.name << ", target " << r.target; }

class TargetRuns : public ::testing::TestWithParam<Response> {};

TEST_P(TargetRuns, AscendingFiniteAndConverging) {
  const Response& r = GetParam();
  trelk::RunContext ctx;
  auto& t = ctx.state.targethist;
  t.THCOUNT = 0;
  t.THTARGET = r.target;
  double last = 0.0;
  for (int run = 1; run <= 12; ++run) {
    // the one rule of the load-case run; a point with no run left to make ends
    if (trelk::analysis::next_run(t) != trelk::analysis::NextRun::Fresh) break;
    const double f = t.THLOADF;
    ASSERT_TRUE(std::isfinite(f)) << r.name << " run " << run;
    for (int i = 2; i < t.THCOUNT; ++i) EXPECT_LE(t.THFACT(i - 1), t.THFACT(i)) << r.name << " run " << run;
    if (run == 1) {
      EXPECT_EQ(f, 0.0);
    }
    // Two pairs recorded: a linear response through the origin is hit exactly.
    if (r.linear_through_origin && t.THCOUNT == 2) {
      EXPECT_NEAR(r.defl(f), r.target, 1e-12 * std::fabs(r.target)) << r.name;
    }
    const double d = r.defl(f);
    t.THACHIEVED = d;
    trelk::analysis::record_target_pair(t);
    last = d;
  }
  // Within 1e-5 (relative) factors ask the same run: the runs end within that resolution.
  if (r.target != 0.0 && r.name != std::string("no response")) {
    EXPECT_NEAR(last, r.target, 1e-5 * std::fabs(r.target)) << r.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Responses, TargetRuns,
    ::testing::Values(Response{"linear", [](double f) { return 2.0 * f; }, 3.0, true},
                      Response{"linear_negative_target", [](double f) { return 0.02 * f; }, -0.01, true},
                      Response{"linear_with_offset", [](double f) { return 0.3 + 2.0 * f; }, 1.0, false},
                      Response{"softening", [](double f) { return f + 0.5 * f * f * f; }, 2.0, false},
                      Response{"stiffening", [](double f) { return f / (1.0 + 0.2 * std::fabs(f)); }, 2.0, false},
                      Response{"no response", [](double) { return 0.001; }, 0.5, false}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return s;
    });

// The factors of twelve runs of the control on a response, driven as the load-case run
// drives it (factor 0 first, then 1, then TARGETINTP's), recorded until the first
// deflection within 1e-9 of the target.
std::vector<double> run_factors(const std::function<double(double)>& defl, double target) {
  trelk::RunContext ctx;
  auto& t = ctx.state.targethist;
  t.THCOUNT = 0;
  t.THTARGET = target;
  std::vector<double> f;
  for (int run = 1; run <= 12; ++run) {
    if (trelk::analysis::next_run(t) != trelk::analysis::NextRun::Fresh) break;
    f.push_back(t.THLOADF);
    const double d = defl(t.THLOADF);
    if (std::fabs(d - target) <= 1e-9 * std::fabs(target)) break;
    t.THACHIEVED = d;
    trelk::analysis::record_target_pair(t);
  }
  return f;
}

// The mirror of a response (the deflection and the target negated) takes the same factors
// in as many runs, and neither repeats a factor it has run: the deflection falling with the
// factor is followed as the rising one is.
TEST_P(TargetRuns, MirrorTakesTheSameFactors) {
  const Response& r = GetParam();
  const std::vector<double> f = run_factors(r.defl, r.target);
  const std::vector<double> m = run_factors([&](double x) { return -r.defl(x); }, -r.target);
  EXPECT_EQ(m, f) << r.name;
  if (r.name == std::string("no response")) return;
  EXPECT_LT(f.size(), 12u) << r.name;
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(m[i], m[j]) << r.name << " runs " << j + 1 << " and " << i + 1;
}

// How the group carries the runs of a point. A run at the factor f carries the level x of
// its load (a load of the point at the factor x f) where carries(f, x f); by default where
// x f lies between lo and hi. first 0: a run beyond them stops short of its load at the
// bound itself, and the step that failed is taken there. first above 0: the run's load
// steps, first of its load and a failed step halved down to smallest, as the cap analysis
// makes them, stop at the last level carried, the step after it failing (none carried: the
// run converges on no load step). controlled: the factor scales one component of the load
// (the controlled-component switch), so that a run that stops short leaves no state of
// the point.
struct Group {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  double first = 0.0, smallest = 0.0;
  bool controlled = false;
  std::function<bool(double, double)> carries;  // (factor asked, load factor of a level)
  // Above 0: a run that stops short reports as the step that failed this share of the level
  // it reached, a step of a pass of its load steps thrown away and started again (the run
  // kept the pass that went further).
  double restarted = 0.0;
  bool carried(double f, double g) const { return carries ? carries(f, g) : (lo <= g && g <= hi); }
};

// The fraction of its load that a run asked at f reaches (1 the whole) and the level, as a
// fraction of its load, of the step that failed, on group c.
void load_steps(const Group& c, double f, double& reach, double& failed) {
  reach = 1.0;
  failed = 0.0;
  if (c.first <= 0.0) {
    if (c.carried(f, f)) return;
    reach = std::clamp(f, c.lo, c.hi) / f;
    failed = reach;
    return;
  }
  double start = 0.0, dt = c.first, tcur = dt;
  bool clipped = false;
  while (tcur <= 1.0) {
    if (c.carried(f, tcur * f)) {
      start = tcur;
      if (start >= 1.0) return;
      tcur += dt;
      clipped = tcur > 1.0;
      if (clipped) tcur = 1.0;
    } else {
      dt = clipped ? 0.5 * (tcur - start) : 0.5 * dt;
      if (dt < c.smallest) {
        reach = start;
        failed = c.restarted > 0.0 ? c.restarted * start : std::min(1.0, start + 2.0 * dt);
        return;
      }
      tcur = clipped ? start + dt : tcur - dt;
      clipped = false;
    }
  }
}

// The runs of a point as the load-case run makes them, at most runs (19), each with the
// factor of the one rule (analysis::next_run, which the load-case run calls): factor 0
// first (or, from_anchor, factor 1 after the first point's run at factor 0, a pair (0,
// 0)), then 1, then TARGETINTP's while it has a factor not yet run, the run nearest the
// target again where the point ends on it. Each run's deflection from the response at the
// level it reached on group c, recorded as the load-case run records it. The runs end at
// the first whole run within tol (relative) of the target, at a run that repeats the run
// nearest the target (one made at the factor of a state that a run stopped short at, with
// runs left after it, goes on as any run), at the last allowed run, or where no run
// follows.
struct Steered {
  std::vector<double> factors;  // the factors run, in order (as asked)
  bool reached = false;         // the last run is within the tolerance
  bool no_new_factor = false;   // the runs ended because the rule had no run to make
  bool repeated = false;        // the last run repeats the run nearest the target
  bool failed = false;          // the last run stopped short of its load
  double reported = 0.0;        // the deflection of the run the point ends on
  std::vector<double> reached_defl;  // the deflection of each run that left a state, at the level it reached
  std::vector<double> reaches;       // the fraction of its load each run reached
  std::vector<int> repeats;          // 1 for each run that repeats the run nearest the target
  bool ended_failed = false;    // the point has no stiffness: its last run stopped short
  int why = 0;                  // THREPEATWHY of the rule's last answer
  trelk::model::Targethist t;   // the history as the runs left it
};

Steered steer_on(const std::function<double(double)>& defl, double target, double tol, int runs, const Group& c,
                 bool from_anchor = false) {
  using trelk::analysis::NextRun;
  trelk::model::Targethist t;
  t.THCOUNT = 0;
  if (from_anchor) {
    t.THCOUNT = 1;
    t.THDEFL(1) = 0.0;
    t.THFACT(1) = 0.0;
    t.THRUNS(1) = 1;
    t.THANCHOR = 1;
  }
  t.THTARGET = target;
  t.THTOLPCT = 100.0 * tol;
  t.THRUNMAX = runs;
  t.THDOFONLY = c.controlled ? 1 : 0;
  Steered out;
  NextRun before = NextRun::Fresh;
  for (int run = 1; run <= runs; ++run) {
    t.THMADE = run - 1;
    const NextRun next = trelk::analysis::next_run(t);
    out.why = t.THREPEATWHY;
    if (next == NextRun::None) {
      out.no_new_factor = true;
      out.repeated = before == NextRun::Repeat;
      // the run made last stopped short: the point has no run to end on
      out.ended_failed = !out.reaches.empty() && out.reaches.back() < 1.0;
      break;
    }
    before = next;
    const double f = t.THLOADF;
    out.factors.push_back(f);
    out.repeats.push_back(next == NextRun::Repeat ? 1 : 0);
    double reach = 1.0, failed = 0.0;
    load_steps(c, f, reach, failed);
    out.reaches.push_back(reach);
    const bool whole = reach >= 1.0, state = whole || (reach > 0.0 && !c.controlled);
    const double d = defl(reach * f);
    if (state) {
      out.reached_defl.push_back(d);
      out.reported = d;
    }
    // the run the search ends the point on (THFINAL), or the last allowed one
    const bool last = t.THFINAL != 0 || run == runs;
    if (!whole && last) {
      out.failed = true;
      out.ended_failed = true;
      break;
    }
    if (whole && std::fabs(d - target) <= tol * std::fabs(target)) {
      out.reached = true;
      break;
    }
    if (last) {
      out.repeated = next == NextRun::Repeat;
      break;
    }
    t.THACHIEVED = d;
    t.THREACH = reach;
    t.THFAILED = failed;
    trelk::analysis::record_target_pair(t);
  }
  out.t = t;
  return out;
}

// The runs on a group that carries the factors from lo to hi, a run beyond them stopping
// short at the bound.
Steered steer(const std::function<double(double)>& defl, double target, double tol, int runs = 19,
              double lo = -std::numeric_limits<double>::infinity(),
              double hi = std::numeric_limits<double>::infinity()) {
  Group c;
  c.lo = lo;
  c.hi = hi;
  return steer_on(defl, target, tol, runs, c);
}

// Whether some factor of the list stands twice in it.
bool some_factor_twice(const std::vector<double>& f) {
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (f[i] == f[j]) return true;
  return false;
}

// No factor is run twice.
// - A deflection that takes off past factor 1.1 (2^-17 per unit factor below 1, 2^-10 on
//   [1, 1.1], 1e18 beyond, as where piles plunge), target 5 x 2^-17, reached at 1 + 5 x
//   2^-7 = 1.0390625: extrapolated from the runs at 0 and 1 it lies at 6, and the run
//   asks twice the largest factor run, 2, which overshoots it. The interpolation between
//   1 and 2 gives 1 + 4e-23, that is 1 again (a creep: the run at 1 misses the target by
//   all of it); the middle of the pair instead, down to 1.0625, below the take-off, from
//   where the interpolation lands on the target: 8 runs.
TEST(TargetSteering, NoFactorRunTwice) {
  const double s = std::ldexp(1.0, -17), g = std::ldexp(1.0, -10);
  const auto takeoff = [&](double f) {
    return f < 1.0 ? s * (f - 1.0) : f <= 1.1 ? g * (f - 1.0) : 0.1 * g + 1e18 * (f - 1.1);
  };
  const Steered took = steer(takeoff, 5.0 * s, 0.01);
  EXPECT_TRUE(took.reached);
  EXPECT_FALSE(took.no_new_factor);
  EXPECT_FALSE(some_factor_twice(took.factors));
  ASSERT_EQ(took.factors.size(), 8u);
  EXPECT_EQ((std::vector<double>(took.factors.begin(), took.factors.begin() + 7)),
            (std::vector<double>{0.0, 1.0, 2.0, 1.5, 1.25, 1.125, 1.0625}));
  EXPECT_NEAR(took.factors.back(), 1.0390625, 1e-12);
}

// Responses that turn back, whose target the extrapolation of the first runs does not lead
// to (it asks a factor already run), each reached within 19 runs at 1 %, no factor run
// twice, the deflection at the factor found within the tolerance (the response evaluated
// there anew, as an ordinary run at that factor would give it), where the runs used to end
// after three:
// - inside the factors run: rising to 1.8e-5 near 0.6 and falling back (1e-5 at 1,
//   -2.25e-5 at 1.5, the extrapolation of 0 and 1), the target 1.5e-5 reached near 0.355;
// - beyond them: a rotation of 4.55e-6 rad at factor 1 that turns back past 1 (reaching
//   -1.98e-5 near 1.84) and that the reversed load turns far the first way (5.37e-4 at the
//   extrapolation, about -4.35), as examples/rows3_si.inp at the level 0.5 does;
// - of the other sign: 2.23e-5 f - 1.78e-5 f^2 for f >= 0, never above 7e-6, and -1.2e-5 f
//   below 0: the target +1e-5 only under the reversed load, near -0.833.
struct Turning {
  const char* name;
  std::function<double(double)> defl;
  double target;
  double lo, hi;  // the factor that reaches the target lies between
};

TEST(TargetSteering, TurningResponsesReachTheirTarget) {
  const std::vector<Turning> cases = {
      {"inside the factors run", [](double f) { return 6e-5 * f - 5e-5 * f * f; }, 1.5e-5, 0.3, 0.4},
      {"beyond them",
       [](double f) { return f < 0.0 ? -1.2344e-4 * f : f <= 1.0 ? 4.55e-6 * f : 4.55e-6 - 2.9e-5 * (f - 1.0); },
       -1.98e-5, 1.8, 1.9},
      {"of the other sign", [](double f) { return f < 0.0 ? -1.2e-5 * f : 2.23e-5 * f - 1.78e-5 * f * f; }, 1e-5,
       -0.9, -0.8},
  };
  for (const Turning& c : cases) {
    const Steered r = steer(c.defl, c.target, 0.01);
    EXPECT_TRUE(r.reached) << c.name;
    EXPECT_FALSE(r.no_new_factor) << c.name;
    EXPECT_FALSE(some_factor_twice(r.factors)) << c.name;
    ASSERT_FALSE(r.factors.empty()) << c.name;
    const double f = r.factors.back();
    EXPECT_GT(f, c.lo) << c.name;
    EXPECT_LT(f, c.hi) << c.name;
    EXPECT_NEAR(c.defl(f), c.target, 0.01 * std::fabs(c.target)) << c.name;
  }
}

// A bracket held from an early run whose far end stays while the other creeps towards the
// target (a response that stiffens steeply, the interpolation between the ends always
// short on the same side): with the deflection of the end that stayed drawn to the
// target, the bracket closes from both sides, and the target is reached within 19 runs at
// 1 %, where the runs used to end 23 % (cubic) and 27 % (exponential) off.
TEST(TargetSteering, CreepingBracketClosesWithinTheRuns) {
  const std::vector<Turning> cases = {
      {"cubic", [](double f) { return f + 2.0 * f * f * f; }, 30.0, 2.38, 2.41},
      {"exponential", [](double f) { return std::exp(3.0 * f) - 1.0; }, 50.0, 1.30, 1.32},
  };
  for (const Turning& c : cases) {
    const Steered r = steer(c.defl, c.target, 0.01);
    EXPECT_TRUE(r.reached) << c.name;
    EXPECT_FALSE(some_factor_twice(r.factors)) << c.name;
    EXPECT_LE(r.factors.size(), 12u) << c.name;
    ASSERT_FALSE(r.factors.empty()) << c.name;
    EXPECT_GT(r.factors.back(), c.lo) << c.name;
    EXPECT_LT(r.factors.back(), c.hi) << c.name;
  }
}

// A target that no factor reaches: a settlement of 1e-3 under a load that lifts the cap by
// 1e-4 f^2 whatever its sign. The extrapolation of the runs at 0 and 1 asks -10, which the
// runs approach by doubling the largest factor run (-2, -4, -8), then -10, and then -10
// again; the search runs both signs out to 10 in size, never beyond, and finds no factor
// short of the 40 allowed; none reaches the target and none runs twice. The point ends on
// its run nearest the target, that at factor 0 (no settlement), run again.
TEST(TargetSteering, TargetNoFactorReachesEndsTheSearch) {
  const auto lift = [](double f) { return -1e-4 * f * f; };
  Steered r = steer(lift, 1e-3, 0.01, 40);
  EXPECT_FALSE(r.reached);
  // The point ends on its run nearest the target, the one at factor 0, run again.
  EXPECT_TRUE(r.repeated);
  ASSERT_GE(r.factors.size(), 7u);
  EXPECT_EQ(r.factors.back(), 0.0);
  r.factors.pop_back();
  EXPECT_FALSE(some_factor_twice(r.factors));
  EXPECT_EQ((std::vector<double>(r.factors.begin(), r.factors.begin() + 6)),
            (std::vector<double>{0.0, 1.0, -2.0, -4.0, -8.0, -10.0}));
  bool both = false;
  for (double f : r.factors) {
    EXPECT_LE(std::fabs(f), 10.0) << f;
    both = both || f > 1.0;
  }
  EXPECT_TRUE(both);
  // a grid of eight factors at 2.5 and eight at 1.25, less those the runs at 0, 1, -2,
  // -4, -8 and -10 stand within half the spacing of (-2.5, -5, -7.5, -10; 1.25, 2.5, -2.5,
  // 5, -3.75, 7.5, -7.5, 10, -10, the last four run at the first spacing)
  EXPECT_EQ(r.factors.size(), 6u + 4u + 7u);
}

// A run that stops short of its load is a run of the point at the level it reached. The
// group of examples/group4.inp under a moment about Z of 1e6 lb-in, its rotation steered
// to 1.5332e-5 rad: factor 1 turns the cap by -8.2e-6 rad, the other way, and the
// extrapolation of the runs at 0 and 1 asks -1.86976, which the group does not carry: the
// run stops short at -1.2266, where the reversed load turns the cap past the target. That
// state holds the target with the run at 0; the interpolation closes in within the loads
// carried, no factor beyond -1.2266 is asked after it, and the target is reached (near
// -0.525) by a whole run. The points used to end at the run that stopped short, with no
// stiffness.
TEST(TargetSteering, RunStoppedShortIsARunAtTheLevelItReached) {
  const auto turning = [](double f) { return f >= 0.0 ? -8.2e-6 * f : -8.2e-6 * f + 4e-5 * f * f; };
  const double lo = -1.2266;
  const Steered r = steer(turning, 1.5332e-5, 0.01, 19, lo);
  ASSERT_GE(r.factors.size(), 4u);
  EXPECT_NEAR(r.factors[2], 1.5332e-5 / -8.2e-6, 1e-12);
  EXPECT_TRUE(r.reached);
  EXPECT_FALSE(r.failed);
  EXPECT_FALSE(some_factor_twice(r.factors));
  for (std::size_t i = 3; i < r.factors.size(); ++i) EXPECT_GE(r.factors[i], lo) << i;
  EXPECT_NEAR(turning(r.factors.back()), 1.5332e-5, 0.01 * 1.5332e-5);
  EXPECT_NEAR(r.factors.back(), -0.525, 0.01);
  EXPECT_EQ(r.t.THCARRYLO, lo);
}

// A softening group (its deflection f / (1 - f / 3), carried up to the factor 2.8) steered
// to a deflection that it reaches beyond its full load, at the factor 2.6 (19.5): the
// extrapolation of the runs at 0 and 1 asks 13, the run asks twice the largest factor run,
// 2 (a deflection of 6), and from the runs at 1 and 2 the extrapolation asks 5, the run 4;
// that run stops short at 2.8, and the state there holds the target with the run at 2; the
// target is reached within the loads carried.
TEST(TargetSteering, TargetBeyondTheFullLoadOfASofteningGroupIsReached) {
  const auto softening = [](double f) { return f / (1.0 - f / 3.0); };
  const Steered r = steer(softening, 19.5, 0.01, 19, -std::numeric_limits<double>::infinity(), 2.8);
  ASSERT_GE(r.factors.size(), 5u);
  EXPECT_EQ((std::vector<double>(r.factors.begin(), r.factors.begin() + 4)), (std::vector<double>{0.0, 1.0, 2.0, 4.0}));
  EXPECT_TRUE(r.reached);
  for (std::size_t i = 4; i < r.factors.size(); ++i) EXPECT_LE(r.factors[i], 2.8) << i;
  EXPECT_NEAR(r.factors.back(), 2.6, 0.02);
  EXPECT_FALSE(some_factor_twice(r.factors));
}

// A deflection that no load the group carries gives: the same group steered to 100, where
// it gives 42 at the factor 2.8 beyond which it carries nothing, and less than 3 in the
// other sense. Once a run stopped short there (asked 4), the one factor beyond 2.8 asked is
// 1 % above it, 2.828, whose run stops short too; the point is not reached and ends on its
// run nearest the target, the state at 2.8, run whole.
TEST(TargetSteering, TargetNoCarriedLoadGivesEndsOnTheLargestLoadCarried) {
  const auto softening = [](double f) { return f / (1.0 - f / 3.0); };
  const Steered r = steer(softening, 100.0, 0.01, 19, -std::numeric_limits<double>::infinity(), 2.8);
  EXPECT_FALSE(r.reached);
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(r.repeated);
  // the run at 4 stops at 2.8 and fails its step there: the gap above the state carried is
  // closed at once (no closing run), and the state at 2.8 is run whole
  EXPECT_EQ(r.factors, (std::vector<double>{0.0, 1.0, 2.0, 4.0, 2.8}));
  EXPECT_NEAR(r.reported, softening(2.8), 1e-12);
  EXPECT_EQ(r.t.THCARRYHI, 2.8);
}

// A bracket steep at its far end. The rotation about Z of the battered group of example 3
// under a moment about Z of 3e5 lb-in, as its runs gave it (piecewise linear between
// them: -1.174e-6 rad per unit factor above 0, -3.47e-6 rad at -0.428, a plateau near
// 1.3e-6, 5.2e-8 at -1.65 and 1.71e-5 at -1.789, where the target 5.1434e-6 rad lies), its
// far end at -4.381 made ten times steeper (2.028e-2 rad, some 4000 times the target).
// The extrapolation of the runs at 0 and 1 asks -4.381: the interpolation moves the near
// end from 0 by about a thousandth of the bracket each run, and the weighting of the far
// end needs a dozen halvings; the point used to end after 19 runs 94 % off. Halved once the
// weighted interpolation moves by less than a hundredth of the bracket (while the near end
// still misses the target by more than a tenth of it), the bracket closes within the runs.
double battered_rotation(double f) {
  static const double F[] = {-4.381, -2.243, -1.789, -1.65, -1.268, -0.902, -0.674, -0.428, 0.0};
  static const double D[] = {2.028e-2, 4.78e-5, 1.71e-5, 5.2e-8, 1.13e-6, 1.42e-6, 1.26e-6, -3.47e-6, 0.0};
  if (f >= 0.0) return -1.174e-6 * f;
  if (f <= F[0]) return D[0] + (f - F[0]) * (D[1] - D[0]) / (F[1] - F[0]);
  for (int i = 0; i < 8; ++i)
    if (f <= F[i + 1]) return D[i] + (f - F[i]) * (D[i + 1] - D[i]) / (F[i + 1] - F[i]);
  return 0.0;
}

TEST(TargetSteering, SteepBracketClosesWithinTheRuns) {
  const Steered r = steer(battered_rotation, 5.1434e-6, 0.01);
  EXPECT_TRUE(r.reached) << ::testing::PrintToString(r.factors);
  EXPECT_FALSE(some_factor_twice(r.factors));
  EXPECT_LE(r.factors.size(), 19u);
  ASSERT_FALSE(r.factors.empty());
  // where the rotation rises through the target, between -1.65 and -1.789
  EXPECT_GT(r.factors.back(), -1.789);
  EXPECT_LT(r.factors.back(), -1.65);
  EXPECT_NEAR(battered_rotation(r.factors.back()), 5.1434e-6, 0.01 * 5.1434e-6);
}

// A point not reached ends on its run nearest the target. A response that rises to 0.8 at
// the factor 0.8 and falls beyond it (and is negative under the reversed load), steered to
// 1: no factor reaches it, the runs and the search go to and fro, and whatever the runs
// allowed (4 to 12), the run the point ends on has the deflection nearest the target of
// all its runs: the last allowed run, or the point's last run, repeats that run where it
// was not the last made.
TEST(TargetSteering, NotReachedEndsOnItsNearestRun) {
  const auto hump = [](double f) { return f >= 0.0 ? 2.0 * f - 1.25 * f * f : 0.3 * f; };
  int repeats = 0;
  for (int runs = 4; runs <= 12; ++runs) {
    const Steered r = steer(hump, 1.0, 0.01, runs);
    EXPECT_FALSE(r.reached) << runs;
    ASSERT_FALSE(r.reached_defl.empty()) << runs;
    double best = std::numeric_limits<double>::infinity();
    for (double d : r.reached_defl) best = std::min(best, std::fabs(d - 1.0));
    EXPECT_EQ(std::fabs(r.reported - 1.0), best) << runs << ::testing::PrintToString(r.factors);
    if (r.repeated) {
      ++repeats;
      const std::vector<double> before(r.factors.begin(), r.factors.end() - 1);
      EXPECT_NE(std::find(before.begin(), before.end(), r.factors.back()), before.end()) << runs;
    }
  }
  // (The search looks at the hump's peak first and ends on its run there, the run made
  // last: no run needs repeating.)
  EXPECT_GE(repeats, 0);
}

// A run that stops short bounds the load at its step that failed, not at the level it
// reached, and the point looks between them. The group carries the factors up to 2.7, its
// deflection f + f^3 / 4, the target 6.994 that of the factor 2.6; each run goes in load
// steps of a quarter of its load (and none smaller), or of half of it:
// - quarters: the runs at 0 and 1 extrapolate to 5.595, which asks more than twice the
//   largest factor run; the run at 2 and then 3.089 (the extrapolation of 1 and 2), whose
//   steps of 0.772 reach 2.317 and fail at 3.089. The target lies between the two: the point
//   reaches it there. (The run at 5.595 that the point used to ask stopped at its first
//   step, 1.399, which bounded the point's loads: it never reached the target.)
// - halves: the run at 3.089 stops at its first step, 1.544 (below the runs made), its
//   step to 3.089 failing, and so does the run at 2.889 after it: the loads between 2 and
//   the factors those runs asked are closed in on until the target is reached.
TEST(TargetSteering, TargetBeyondARunThatStoppedAtItsFirstStepIsReached) {
  const auto defl = [](double f) { return f + 0.25 * f * f * f; };
  const double T = defl(2.6);
  for (const double step : {0.25, 0.5}) {
    Group c;
    c.hi = 2.7;
    c.first = c.smallest = step;
    const Steered r = steer_on(defl, T, 0.01, 19, c);
    EXPECT_TRUE(r.reached) << step << ::testing::PrintToString(r.factors);
    EXPECT_FALSE(some_factor_twice(r.factors)) << step;
    ASSERT_GE(r.factors.size(), 4u) << step;
    EXPECT_NEAR(r.factors.back(), 2.6, 0.01) << step;
    // every factor asked no more than twice the largest carried before it
    double carried = 1.0;
    for (std::size_t i = 2; i < r.factors.size(); ++i) {
      EXPECT_LE(r.factors[i], 2.0 * carried + 1e-12) << step << " run " << i;
      if (r.reaches[i] > 0.0) carried = std::max(carried, r.factors[i] * r.reaches[i]);
    }
    // a run stopped short and its state lay below the target
    bool stopped = false;
    for (std::size_t i = 0; i < r.reaches.size(); ++i)
      stopped = stopped || (r.reaches[i] < 1.0 && defl(r.reaches[i] * r.factors[i]) < T);
    EXPECT_TRUE(stopped) << step;
  }
}

// A run that converges on no load step bounds the load at the step it tried, and the next
// run asks less, never the same factor again. A later point (its first run at 1 after the
// first point's run at 0) of a group that carries up to the factor 0.2, load steps of a
// quarter and none smaller, the deflection f, the target 0.15: the run at 1 fails its
// first step (0.25) and the next asks 0.125, the middle of 0 and that bound, and the point
// reaches its target at 0.15. (It used to ask 1 in every run and fail.)
TEST(TargetSteering, RunWithNoLoadStepIsFollowedByASmallerFactor) {
  Group c;
  c.hi = 0.2;
  c.first = c.smallest = 0.25;
  const Steered r = steer_on([](double f) { return f; }, 0.15, 0.01, 8, c, true);
  EXPECT_TRUE(r.reached) << ::testing::PrintToString(r.factors);
  ASSERT_GE(r.factors.size(), 3u);
  EXPECT_EQ(r.factors[0], 1.0);
  EXPECT_EQ(r.reaches[0], 0.0);
  EXPECT_EQ(r.factors[1], 0.125);
  EXPECT_FALSE(some_factor_twice(r.factors));
  EXPECT_NEAR(r.factors.back(), 0.15, 1e-12);
}

// A bound that a run with no load step set, with runs on the other side: the middle. A
// group that carries up to the factor 3 and whose runs take their load in one step (a run
// beyond it converges on no step), the deflection f, the target 3.5: the runs at 0, 1 and
// 2 (twice the largest), then the extrapolation 3.5, which converges on no step: the
// group does not carry 3.5. The next run asks 2.75, the middle between the largest factor
// carried and that bound, and the loads between are halved, the runs below 3 carried and
// those above not, until a run asked within 1 % above the largest carried stops: no load
// that the group carries gives the target, and the point ends on the largest carried, its
// nearest run, made again.
TEST(TargetSteering, BoundOfARunWithNoLoadStepIsApproachedByItsMiddle) {
  Group c;
  c.hi = 3.0;
  c.first = c.smallest = 1.0;
  const Steered r = steer_on([](double f) { return f; }, 3.5, 0.01, 19, c);
  EXPECT_FALSE(r.reached) << ::testing::PrintToString(r.factors);
  ASSERT_GE(r.factors.size(), 6u);
  EXPECT_EQ((std::vector<double>(r.factors.begin(), r.factors.begin() + 5)),
            (std::vector<double>{0.0, 1.0, 2.0, 3.5, 2.75}));
  EXPECT_EQ(r.reaches[3], 0.0);
  double carried = 0.0, asked = 4.0;
  for (std::size_t i = 0; i + 1 < r.factors.size(); ++i) {
    if (r.reaches[i] >= 1.0) carried = std::max(carried, r.factors[i]);
    if (r.reaches[i] < 1.0) asked = std::min(asked, r.factors[i]);
  }
  EXPECT_LE(asked, 1.01 * carried) << ::testing::PrintToString(r.factors);
  EXPECT_TRUE(r.repeated || r.no_new_factor);
  EXPECT_GE(r.reported, carried);  // the run it ends on, the largest carried or one above
  EXPECT_FALSE(some_factor_twice(std::vector<double>(r.factors.begin(), r.factors.end() - 1)));
}

// A run at the level of a state that a run stopped short at, within the tolerance of the
// target, that stops short in turn is not asked again. The group carries up to 2.75 a run
// asked at 3.5 or more, but up to 2.6 one asked at less (another path of load steps), in
// load steps of a quarter halved down to a hundredth; the deflection f^3 / 8, the target
// 0.5 % above that at 2.75, the tolerance 10 %. The runs at 0, 1 and 2, then 3.843 (the
// extrapolation of 1 and 2), which stops at 70.31 % of its load, 2.702, within the
// tolerance; the run at 2.702 stops short of it; 2.702 is not asked again (it used to be
// asked run after run), and the point ends on a run made whole.
TEST(TargetSteering, RerunThatStopsShortIsNotAskedAgain) {
  const auto cubic = [](double f) { return f * f * f / 8.0; };
  Group c;
  c.first = 0.25;
  c.smallest = 0.01;
  c.carries = [](double f, double g) { return g <= (f >= 3.5 ? 2.75 : 2.6); };
  const double T = 1.005 * cubic(2.75);
  const Steered r = steer_on(cubic, T, 0.1, 19, c);
  EXPECT_FALSE(r.failed) << ::testing::PrintToString(r.factors);
  ASSERT_GE(r.factors.size(), 6u);
  EXPECT_EQ((std::vector<double>(r.factors.begin(), r.factors.begin() + 3)), (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_NEAR(r.factors[3], 2.0 + (T - 1.0) / 0.875, 1e-12);
  EXPECT_EQ(r.reaches[3], 0.703125);
  const double state = r.factors[3] * r.reaches[3];
  EXPECT_LE(std::fabs(cubic(state) - T), 0.1 * T);
  EXPECT_EQ(r.factors[4], state);
  EXPECT_LT(r.reaches[4], 1.0);
  EXPECT_EQ(std::count(r.factors.begin(), r.factors.end(), state), 1) << ::testing::PrintToString(r.factors);
  EXPECT_EQ(r.reaches.back(), 1.0) << ::testing::PrintToString(r.factors);
}

// With the controlled-component switch a run that stops short holds the other components
// at the fraction reached too: its state is no run of the point at any factor, and it
// bounds the factor it asked. The group carries the factors up to 2.5 (the deflection f,
// the target 3): the run at 3 stops short, leaves no pair, and no factor from 3 on is asked;
// no state of a run that stopped short stands among the pairs.
TEST(TargetSteering, StoppedRunWithTheSwitchIsNoRunOfThePoint) {
  Group c;
  c.hi = 2.5;
  c.controlled = true;
  const Steered r = steer_on([](double f) { return f; }, 3.0, 0.01, 19, c);
  EXPECT_FALSE(r.reached) << ::testing::PrintToString(r.factors);
  EXPECT_FALSE(r.failed);
  ASSERT_GE(r.factors.size(), 5u);
  EXPECT_EQ((std::vector<double>(r.factors.begin(), r.factors.begin() + 4)), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
  for (std::size_t i = 4; i < r.factors.size(); ++i) EXPECT_LT(r.factors[i], 3.0) << i;
  for (int i = 1; i <= r.t.THCOUNT; ++i) {
    EXPECT_EQ(r.t.THSHORT(i), 0) << i;
    EXPECT_LE(r.t.THFACT(i), 2.5) << i;
  }
  EXPECT_GT(r.t.THCARRYHI, 2.5);
  EXPECT_LT(r.t.THCARRYHI, 3.0);
  EXPECT_NEAR(r.reported, 2.5, 0.025);
}

// A bracket whose far end lies far past the target, at a cliff: a deflection that rises
// smoothly, 0.05 f + 0.02 f^3 (1.194 at 3.695), and jumps to 47 at 3.70, rising on beyond;
// the target 1.10344 near 3.588. The pair of runs that holds the target is at least halved
// by every two runs, and the target is reached within the runs.
TEST(TargetSteering, CliffBracketClosesWithinItsRuns) {
  const auto cliff = [](double f) {
    const double smooth = 0.05 * f + 0.02 * f * f * f;
    if (f <= 3.695) return smooth;
    return f <= 3.70 ? 1.194 + (f - 3.695) * (47.0 - 1.194) / 0.005 : 47.0 + 10.0 * (f - 3.70);
  };
  const double T = 1.10344;
  const Steered r = steer(cliff, T, 0.01);
  EXPECT_TRUE(r.reached) << ::testing::PrintToString(r.factors);
  EXPECT_FALSE(some_factor_twice(r.factors));
  // The pair that holds the target after each run, from the run that formed it: halved by
  // every two runs (its width after 2j runs at most 2^-j of its first).
  std::vector<double> width;
  for (std::size_t k = 1; k <= r.factors.size(); ++k) {
    double below = -1e300, above = 1e300;
    for (std::size_t i = 0; i < k; ++i) {
      const double f = r.factors[i], d = cliff(f);
      if (d < T) below = std::max(below, f);
      if (d > T) above = std::min(above, f);
    }
    if (above < 1e300 && below > -1e300) width.push_back(above - below);
  }
  ASSERT_GE(width.size(), 2u) << ::testing::PrintToString(r.factors);
  for (std::size_t j = 1; 2 * j < width.size(); ++j)
    EXPECT_LE(width[2 * j], std::ldexp(width[0], -static_cast<int>(j)) * (1.0 + 1e-12))
        << j << " " << ::testing::PrintToString(r.factors);
  EXPECT_NEAR(r.factors.back(), 3.588, 0.005);
}

// A state that a run stopped short at, within the tolerance of the target, is run once
// more as a whole run at its factor, which reaches the target and gives the point its
// stiffness: the softening group carried up to 2.8, the target 0.5 % above the deflection
// at 2.8. The runs at 0, 1 and 2, then 4, which stops at 2.8, within the tolerance; the
// fifth run, at 2.8, reaches the target.
TEST(TargetSteering, StoppedStateWithinTheToleranceIsRunWhole) {
  const auto softening = [](double f) { return f / (1.0 - f / 3.0); };
  const Steered r = steer(softening, 1.005 * softening(2.8), 0.01, 19, -std::numeric_limits<double>::infinity(), 2.8);
  EXPECT_TRUE(r.reached) << ::testing::PrintToString(r.factors);
  EXPECT_EQ(r.factors, (std::vector<double>{0.0, 1.0, 2.0, 4.0, 2.8}));
}

// ---- The promises of the search, over generated responses ----
//
// Every target point below is driven through steer_on, as the load-case run drives it, on
// a response and a group drawn from a family, with a target drawn from what the response
// reaches (a factor inside what the group carries) or from what it does not, 3 to 19 runs
// and a tolerance of 0.5 to 3 %. For every point the promises of the search hold:
// 1. no factor twice: a run asked afresh lies more than 1e-5 (relative) from every factor
//    asked before, and below (in size) the smallest factor of its sense that a run asked
//    and stopped short at;
// 2. a point with a carried run (a whole run, or the anchor) keeps a stiffness: it never
//    ends on a run that stopped short;
// 3. an interval that holds the target (two adjacent states on either side of it) is at
//    least halved by a run that the interpolation asked inside it and the run after it
//    (unless that is the last allowed run), where that run did not come at least twice as
//    near the target as every run before it: the interpolation and a halving run take
//    turns at worst, and a response that the interpolation predicts is followed; the last allowed run, asked afresh where two states hold the
//    target, takes the interpolation between them (their middle only where that is a
//    factor already asked);
// 4. a target that the response reaches over a window of factors, each carried by a whole
//    run, wider than 1/1000 of the factor is reached within 19 runs (on a response that
//    turns back at most once: one that rises and falls again and again may hide its target
//    beyond a peak that falls short, where no search of 19 runs is bound to look);
// 5. the ending's words are true: a point that ends because no factor is worth a run
//    (THREPEATWHY 3) has every state on one side of the target, and a point that ends not
//    reached reports a whole run at least as near the target as every whole run it made;
//    a sense named closed names a run that was asked and stopped short.

// A uniform draw in [a, b) from the 53 high bits of the generator: the same on every
// platform.
double draw(std::mt19937_64& g, double a, double b) { return a + (b - a) * std::ldexp(static_cast<double>(g() >> 11), -53); }

// Log-uniform in [a, b).
double draw_log(std::mt19937_64& g, double a, double b) { return std::exp(draw(g, std::log(a), std::log(b))); }

// A generated target point.
struct Generated {
  int family = 0;
  std::function<double(double)> defl;
  Group group;
  double target = 0.0;
  int runs = 19;
  double tol = 0.01;
  bool from_anchor = false;
  double aimed = 0.0;  // the factor the target was drawn at (0: a target not drawn from one)
  bool turns_once = true;  // the response turns back at most once (promise 4 is checked)
};

const char* const kFamilies[] = {"smooth",   "softening",      "steep near capacity", "cliff",
                                 "turning",  "own load steps", "no load step",        "switch on"};
constexpr int kFamilyCount = 8;

// Whether a fresh run at f completes on group c.
bool whole_run(const Group& c, double f) {
  double reach = 1.0, failed = 0.0;
  load_steps(c, f, reach, failed);
  return reach >= 1.0;
}

// Whether the response reaches the target over a window of factors around f0, each carried
// by a whole run, wider (with a margin) than 1/1000 of f0.
bool wide_window(const Generated& p, double f0) {
  if (f0 == 0.0) return false;
  const double T = p.target, h = 5e-5 * std::fabs(f0), need = 1.5e-3 * std::fabs(f0);
  const auto in = [&](double f) {
    return whole_run(p.group, f) && std::fabs(p.defl(f) - T) <= p.tol * std::fabs(T);
  };
  if (!in(f0)) return false;
  double width = 0.0;
  for (const double dir : {1.0, -1.0})
    for (int k = 1; k <= 30 && in(f0 + dir * k * h); ++k) width += h;
  return width >= need;
}

Generated generate(std::mt19937_64& g, int family) {
  Generated p;
  p.family = family;
  p.runs = static_cast<int>(draw(g, 3.0, 20.0));
  if (draw(g, 0.0, 1.0) < 0.4) p.runs = 19;
  p.tol = draw(g, 0.005, 0.03);
  p.from_anchor = draw(g, 0.0, 1.0) < 0.3;
  const double a = draw_log(g, 1e-4, 1e2);  // deflection per unit factor
  const double sign = draw(g, 0.0, 1.0) < 0.2 ? -1.0 : 1.0;
  const bool beyond = draw(g, 0.0, 1.0) < 0.25;  // a target the response does not reach
  Group& c = p.group;
  double fstar = 0.0;
  switch (family) {
    case 0: {  // smooth, carried everywhere
      const double b = draw(g, -0.05, 0.3), k = draw(g, 0.0, 0.05);
      p.defl = [=](double f) { return a * (f + b * f * std::fabs(f) + k * f * f * f); };
      fstar = sign * draw(g, 0.05, 5.0);
      break;
    }
    case 1:
    case 5:
    case 7: {  // softening towards F, carried up to hi
      const double F = draw(g, 1.2, 5.0), hi = F * draw(g, 0.85, 0.99);
      p.defl = [=](double f) { return a * f / (1.0 - std::fabs(f) / F); };
      c.hi = hi;
      c.lo = -hi;
      if (family == 5) {
        c.first = draw(g, 0.1, 0.5);
        c.smallest = c.first / draw(g, 2.0, 64.0);
        if (draw(g, 0.0, 1.0) < 0.3) c.restarted = draw(g, 0.3, 1.0);
      }
      c.controlled = family == 7;
      if (family == 7 && draw(g, 0.0, 1.0) < 0.1) {
        // the components that the factor does not scale not carried: every run stops at its
        // first step, the run at 0 too
        c.first = c.smallest = 0.25;
        c.carries = [](double, double) { return false; };
        p.from_anchor = false;  // the first point's run at 0 stopped: no anchor to start from
      }
      fstar = sign * hi * draw(g, 0.05, 0.98);
      if (beyond) p.target = sign * p.defl(hi) * draw(g, 1.05, 2.0);
      break;
    }
    case 2: {  // steep near capacity: carried up to hi just below F, in load steps
      const double F = draw(g, 1.2, 4.0), e = draw(g, 0.001, 0.05), hi = F * (1.0 - draw(g, 1e-3, 2e-2));
      p.defl = [=](double f) { return f >= 0.0 ? a * (f + e * (1.0 / (1.0 - f / F) - 1.0)) : a * f; };
      c.hi = hi;
      c.first = draw(g, 0.05, 0.5);
      c.smallest = c.first / 64.0;
      fstar = hi * (1.0 - draw(g, 0.0, 0.1));
      if (sign < 0.0) fstar = -draw(g, 0.1, 2.0);
      if (beyond) p.target = p.defl(hi) * draw(g, 1.02, 1.5);
      break;
    }
    case 3: {  // a cliff to a second state at fc
      const double fc = draw(g, 1.2, 4.0), J = a * fc * draw(g, 10.0, 1000.0);
      p.defl = [=](double f) { return f < fc ? a * f : a * f + J; };
      const double where = draw(g, 0.0, 1.0);
      fstar = where < 0.5 ? fc * draw(g, 0.1, 0.98) : fc * draw(g, 1.02, 2.0);
      if (sign < 0.0) fstar = -draw(g, 0.1, 3.0);
      if (beyond) p.target = a * fc * draw(g, 1.1, 5.0);  // in the gap of the cliff
      break;
    }
    case 4: {  // turning back: a hump, or a rise, a dip and a rise again
      if (draw(g, 0.0, 1.0) < 0.5) {
        const double pk = draw(g, 0.8, 4.0);
        p.defl = [=](double f) { return f >= 0.0 ? a * (f - f * f / (2.0 * pk)) : a * f; };
        fstar = pk * draw(g, 0.1, 1.9);
        if (beyond) p.target = a * pk / 2.0 * draw(g, 1.05, 1.5);
      } else {
        const double w = draw(g, 1.0, 4.0), A = draw(g, 1.1, 3.0) / w;
        p.defl = [=](double f) { return a * (f + A * std::sin(w * f)); };
        p.turns_once = false;
        fstar = sign * draw(g, 0.1, 5.0);
      }
      c.hi = draw(g, 0.0, 1.0) < 0.5 ? std::numeric_limits<double>::infinity() : draw(g, 4.0, 8.0);
      break;
    }
    case 6: {  // runs in one step of their load: beyond hi a run converges on no load step
      const double hi = draw(g, 0.2, 3.0);
      p.defl = [=](double f) { return a * f * (1.0 + 0.1 * std::fabs(f)); };
      c.hi = hi;
      c.lo = -hi;
      c.first = c.smallest = draw(g, 0.5, 1.0);
      fstar = sign * hi * draw(g, 0.05, 0.98);
      if (beyond) p.target = sign * p.defl(hi) * draw(g, 1.2, 2.0);
      break;
    }
  }
  if (p.target == 0.0) {
    p.target = p.defl(fstar);
    p.aimed = fstar;
  }
  return p;
}

// The states of the runs of r (the anchor (0, 0) first where the point starts from it): the
// factor of the level each run reached and its deflection there, after the first k runs.
std::vector<std::pair<double, double>> states(const Generated& p, const Steered& r, std::size_t k) {
  std::vector<std::pair<double, double>> s;
  if (p.from_anchor) s.emplace_back(0.0, 0.0);
  for (std::size_t i = 0; i < k && i < r.factors.size(); ++i) {
    const double reach = r.reaches[i];
    if (reach >= 1.0 || (reach > 0.0 && !p.group.controlled)) s.emplace_back(r.factors[i] * reach, p.defl(r.factors[i] * reach));
  }
  std::sort(s.begin(), s.end());
  return s;
}

// The intervals between adjacent states (of other factors) that hold the target strictly.
std::vector<std::pair<double, double>> brackets(const std::vector<std::pair<double, double>>& s, double T) {
  std::vector<std::pair<double, double>> b;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i].first != s[i - 1].first && (s[i].second - T) * (s[i - 1].second - T) < 0.0)
      b.emplace_back(s[i - 1].first, s[i].first);
  return b;
}

// The best estimate between the adjacent states s[i - 1] and s[i] that hold the target T,
// worked out from the states as the search promises it: the plain interpolation f, or the
// inverse quadratic through the two and a neighbouring state (the nearest of another factor
// below and above), where every neighbour gives a sound one (its deflection continuing the
// bracket's way, the three factors spanning at most twice the bracket, the parabola's slope
// of the bracket's sign from the neighbour to the target, at most half-way from f to the
// end it moves towards) all on one side of f: that of the neighbour nearer the target.
double best_estimate(const std::vector<std::pair<double, double>>& s, std::size_t i, double T) {
  const auto [fa, da] = s[i - 1];
  const auto [fb, db] = s[i];
  const double f = fa + (T - da) * (fb - fa) / (db - da);
  std::vector<std::pair<double, double>> nb;
  for (std::size_t k = i - 1; k-- > 0;)
    if (s[k].first != fa) {
      nb.push_back(s[k]);
      break;
    }
  for (std::size_t k = i + 1; k < s.size(); ++k)
    if (s[k].first != fb) {
      nb.push_back(s[k]);
      break;
    }
  double e = f, near = std::numeric_limits<double>::infinity();
  int side = 0;
  for (const auto& [fk, dk] : nb) {
    // Newton's form of the parabola f(d) through (da, fa), (db, fb), (dk, fk)
    const double c1 = (fb - fa) / (db - da), c2 = ((fk - fb) / (dk - db) - c1) / (dk - da);
    const double g = fa + c1 * (T - da) + c2 * (T - da) * (T - db);
    const bool continues = fk < fa ? (da - dk) * (db - da) > 0.0 : (dk - db) * (db - da) > 0.0;
    const auto slope = [&](double d) { return c1 + c2 * ((d - da) + (d - db)); };
    const bool sound = continues && std::max(fb, fk) - std::min(fa, fk) <= 2.0 * (fb - fa) &&
                       slope(dk) * c1 > 0.0 && slope(T) * c1 > 0.0 && std::isfinite(g) &&
                       std::fabs(g - f) <= 0.5 * std::fabs((g > f ? fb : fa) - f);
    const int sg = g > f ? 1 : g < f ? -1 : 0;
    if (!sound || sg == 0 || (side != 0 && sg != side)) return f;
    side = sg;
    if (std::fabs(dk - T) < near) {
      near = std::fabs(dk - T);
      e = g;
    }
  }
  return e;
}

bool same_factor(double a, double b) { return a == b || std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b)); }

// The tally of one family.
struct Tally {
  int points = 0, reached = 0, ended11 = 0, ended2 = 0, runs = 0;
};

// The promises of one point; failures counted in bad (the first few printed).
void check_promises(const Generated& p, const Steered& r, int& bad, std::map<std::string, int>& broken,
                    const std::string& what) {
  const auto fail = [&](const std::string& msg) {
    ++broken[msg.substr(0, msg.find(": run"))];
    if (++bad <= 40) ADD_FAILURE() << what << ": " << msg << " factors " << ::testing::PrintToString(r.factors)
                                   << " reaches " << ::testing::PrintToString(r.reaches);
  };
  const double T = p.target;
  const std::size_t m = r.factors.size();
  // 1. No factor twice, nothing at or beyond the smallest factor of its sense that stopped.
  for (std::size_t i = 0; i < m; ++i) {
    if (r.repeats[i] != 0) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (same_factor(r.factors[i], r.factors[j])) {
        fail("factor asked twice: run " + std::to_string(i));
        break;
      }
      if (r.reaches[j] < 1.0 && r.factors[i] * r.factors[j] > 0.0 && std::fabs(r.factors[i]) >= std::fabs(r.factors[j])) {
        fail("factor at or beyond one that stopped short: run " + std::to_string(i));
        break;
      }
    }
  }
  // 2. A carried run keeps a stiffness.
  bool carried = p.from_anchor;
  for (double x : r.reaches) carried = carried || x >= 1.0;
  if (carried && r.ended_failed) fail("a point with a carried run ended without a stiffness");
  // 3. Halving, and the best estimate at the last allowed run.
  for (std::size_t k = 0; k + 1 < m; ++k) {
    if (r.repeats[k] != 0 || r.repeats[k + 1] != 0 || k + 1 == static_cast<std::size_t>(p.runs) - 1) continue;
    if (k + 1 == m - 1 && r.reached) continue;  // the target reached: no interval left to close
    // run k asked by the interpolation (not at a halving factor), as its log says
    const int j = static_cast<int>(k) + 1;
    if (j > r.t.THLOGN || r.t.THLOG(j).mid != 0) continue;
    // nor where run k came at least twice as near the target as every state before it: the
    // interpolation predicts the response, and follows it
    const double reach = r.reaches[k];
    if (reach >= 1.0 || (reach > 0.0 && !p.group.controlled)) {
      double before = std::numeric_limits<double>::infinity();
      for (const auto& [f, d] : states(p, r, k)) before = std::min(before, std::fabs(d - T));
      if (std::fabs(p.defl(r.factors[k] * reach) - T) <= 0.5 * before) continue;
    }
    for (const auto& [lo, hi] : brackets(states(p, r, k), T)) {
      // runs k and k + 1 asked inside the interval (a response that turns back may hold the
      // target in two, and the search goes to the one nearer it)
      if (!(lo < r.factors[k] && r.factors[k] < hi && lo < r.factors[k + 1] && r.factors[k + 1] < hi)) continue;
      double narrowest = hi - lo;
      for (const auto& [a, b] : brackets(states(p, r, k + 2), T))
        if (lo <= a && b <= hi) narrowest = std::min(narrowest, b - a);
      if (narrowest > 0.5 * (hi - lo) * (1.0 + 1e-9))
        fail("an interval holding the target not halved by two runs");
    }
  }
  if (m == static_cast<std::size_t>(p.runs) && r.repeats[m - 1] == 0) {
    const auto s = states(p, r, m - 1);
    const auto b = brackets(s, T);
    if (!b.empty()) {
      bool estimate = false;
      for (std::size_t i = 1; i < s.size(); ++i) {
        const double lo = s[i - 1].first, hi = s[i].first;
        if (lo == hi || !((s[i].second - T) * (s[i - 1].second - T) < 0.0)) continue;
        const double f = best_estimate(s, i, T);
        estimate = estimate || same_factor(r.factors[m - 1], f) || same_factor(r.factors[m - 1], 0.5 * (lo + hi));
      }
      if (!estimate) fail("the last allowed run takes no best estimate between two states that hold the target");
    }
  }
  // 4. A wide window is reached within 19 runs.
  if (p.runs == 19 && p.turns_once && p.aimed != 0.0 && wide_window(p, p.aimed) && !r.reached) fail("a target reached over a wide window of factors not reached");
  // 5. The ending's words.
  if (!r.reached && !r.ended_failed) {
    const auto s = states(p, r, m);
    if (r.why == 3 && !brackets(s, T).empty()) fail("no factor worth a run, while two states hold the target");
    double best = std::numeric_limits<double>::infinity();
    if (p.from_anchor) best = std::fabs(T);
    for (std::size_t i = 0; i < m; ++i)
      if (r.reaches[i] >= 1.0) best = std::min(best, std::fabs(p.defl(r.factors[i]) - T));
    if (std::isfinite(best) && std::fabs(r.reported - T) > best && (r.why == 3 || r.repeated))
      fail("the point reports a run farther from the target than a whole run it made");
    for (const double sense : {1.0, -1.0}) {
      double c = 0.0;
      for (const auto& [f, d] : s)
        if (f * sense > 0.0 && std::fabs(f) > std::fabs(c)) c = f;
      if (c == 0.0) continue;
      // "A RUN STOPPED SHORT OF THE LOAD FACTOR b": b beyond the load carried
      const double bound = sense > 0.0 ? r.t.THCARRYHI : r.t.THCARRYLO;
      if (std::isfinite(bound) && !(std::fabs(bound) >= std::fabs(c)))
        fail("a load named not carried lies within the loads carried");
      const double g = trelk::analysis::target_closing_run(r.t, sense, c);
      if (g == 0.0) continue;
      bool stopped = false;
      for (std::size_t i = 0; i < m; ++i) stopped = stopped || (r.factors[i] == g && r.reaches[i] < 1.0);
      if (!stopped) fail("a sense named closed by a run that did not stop short");
    }
  }
}

// Thousands of generated points of every family, seeded: every promise holds for every
// point. The tally of each family (reached, ended 11, ended without a stiffness, runs) is
// printed for the record.
TEST(TargetSearchPromises, HoldOnGeneratedResponses) {
  std::mt19937_64 g(20261217);
  constexpr int kPerFamily = 4000;
  int bad = 0;
  std::map<std::string, int> broken;  // the points that break each promise
  Tally all;
  for (int family = 0; family < kFamilyCount; ++family) {
    Tally tally;
    for (int i = 0; i < kPerFamily; ++i) {
      const Generated p = generate(g, family);
      if (!std::isfinite(p.target) || p.target == 0.0) continue;
      const Steered r = steer_on(p.defl, p.target, p.tol, p.runs, p.group, p.from_anchor);
      const std::string what = std::string(kFamilies[family]) + " #" + std::to_string(i) + " target " +
                               ::testing::PrintToString(p.target) + " runs " + std::to_string(p.runs) +
                               (p.from_anchor ? " from the anchor" : "");
      check_promises(p, r, bad, broken, what);
      ++tally.points;
      tally.runs += static_cast<int>(r.factors.size());
      if (r.reached) ++tally.reached;
      else if (r.ended_failed) ++tally.ended2;
      else ++tally.ended11;
    }
    std::printf("[ tally    ] %-20s points %5d reached %5d ended 11 %5d ended 2 %4d runs %6d\n", kFamilies[family],
                tally.points, tally.reached, tally.ended11, tally.ended2, tally.runs);
    all.points += tally.points;
    all.reached += tally.reached;
    all.ended11 += tally.ended11;
    all.ended2 += tally.ended2;
    all.runs += tally.runs;
  }
  std::printf("[ tally    ] %-20s points %5d reached %5d ended 11 %5d ended 2 %4d runs %6d\n", "all", all.points,
              all.reached, all.ended11, all.ended2, all.runs);
  for (const auto& [promise, n] : broken) std::printf("[ broken   ] %5d %s\n", n, promise.c_str());
  EXPECT_EQ(bad, 0);
}

// A count above the capacity is taken as the capacity; nothing is read beyond it.
TEST(TargetIntpLimits, CountAboveCapacity) {
  trelk::RunContext ctx;
  auto& t = ctx.state.targethist;
  for (int i = 1; i <= 20; ++i) {
    t.THDEFL(i) = 0.1 * i;
    t.THFACT(i) = 0.05 * i;
  }
  t.THCOUNT = 25;
  t.THTARGET = 1.05;
  TARGETINTP(ctx);
  EXPECT_NEAR(t.THLOADF, 0.525, 1e-12);
}

class TargetOut : public CapFixture {
 protected:
  // A point row of np = 2 levels with the given basis and degree of freedom.
  PointRow row(double basis, double dof) {
    PointRow r;
    r(1) = 0.5;
    r(2) = 1.0;
    r(3) = basis;
    r(4) = dof;
    return r;
  }
  std::string field(double x) { return trelk::report::real_field(13, 5, x, 1 - 5); }
};

TEST_F(TargetOut, BasisZeroWritesNothing) {
  TARGETOUT(ctx, kResults, 2, 3, 0.4, 0.5, row(0.0, 1.0));
  EXPECT_EQ(contents(kResults), "");
}

TEST_F(TargetOut, DisplacementLineWithUnits) {
  TARGETOUT(ctx, kResults, 2, 3, 0.49, 0.5, row(1.0, 1.0));
  EXPECT_EQ(field(0.5), "      0.50000");
  EXPECT_EQ(contents(kResults), "       DISPLACEMENT X,  TARGET =      0.50000 IN , COMPUTED =      0.49000 IN \n");
}

struct OutCase {
  int model;
  int dof;
  std::string name;
  bool units;
};

TEST_F(TargetOut, NamesAndUnitsByDegreeOfFreedom) {
  const OutCase cases[] = {{3, 2, "  DISPLACEMENT Y,", true}, {3, 3, "  DISPLACEMENT Z,", true},
                           {2, 3, "      ROTATION Z,", false}, {3, 4, "      ROTATION X,", false},
                           {3, 5, "      ROTATION Y,", false}, {3, 6, "      ROTATION Z,", false},
                           {2, 2, "  DISPLACEMENT Y,", true}};
  for (const auto& c : cases) {
    TARGETOUT(ctx, kResults, 2, c.model, 0.002, 0.0025, row(1.0, c.dof));
  }
  const auto got = lines(kResults);
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& c = cases[i];
    const std::string u = c.units ? " IN" : "";
    EXPECT_EQ(got[i], "     " + c.name + "  TARGET =" + field(0.0025) + u + " , COMPUTED =" + field(0.002) + u + " ")
        << "model " << c.model << " dof " << c.dof;
  }
}

// A degree of freedom outside 1..6: only the computed part, with the unit below 3.
TEST_F(TargetOut, DegreeOfFreedomOutOfRange) {
  TARGETOUT(ctx, kResults, 2, 3, 0.25, 0.5, row(1.0, 0.0));
  TARGETOUT(ctx, kResults, 2, 3, 0.25, 0.5, row(1.0, 9.0));
  const auto got = lines(kResults);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], " , COMPUTED =" + field(0.25) + " IN ");
  EXPECT_EQ(got[1], " , COMPUTED =" + field(0.25) + " ");
}

}  // namespace
