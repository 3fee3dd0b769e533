#include "analysis/targetfactor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace trelk::analysis {

namespace {

// Single-precision 1e-4: below it a deflection is taken as no response.
constexpr double kSmallDefl = 9.999999747378752e-05;

// The secant through the origin of one pair, or 1.0 when its deflection is too small.
double one_pair(double target, double defl, double fact) {
  if (std::fabs(defl) > kSmallDefl) return target * fact / defl;
  return 1.0;
}

// Whether one of the n pairs of t holds factor f; reached: one of them at f has the
// target itself for its deflection.
bool factor_run(const model::Targethist& t, int n, double f, bool& reached) {
  bool run = false;
  reached = false;
  for (int i = 1; i <= n; ++i) {
    if (t.THFACT(i) != f) continue;
    run = true;
    if (t.THDEFL(i) == t.THTARGET) reached = true;
  }
  return run;
}

// The weight of the deflection (less the target) of the end of bracket (a, b) that has
// stayed while the other end closed in: the runs made after it, the newest first, that
// lie on the side of the other end count; with m of them (m >= 3: it has stayed while
// three runs or more closed in from the other side) the weight is 2^-(m-2), else 1. The
// interpolation with the stayed end's deflection so lowered (the Illinois rule of regula
// falsi) lands nearer that end, so that a bracket closes from both sides and cannot creep
// from one. Two such runs are let pass, as a response curved only a little takes them to
// its target.
double stayed_weight(const model::Targethist& t, int n, int a, int b) {
  const int old = t.THRUNS(a) < t.THRUNS(b) ? a : b, other = old == a ? b : a;
  const double fo = t.THFACT(old);
  const bool up = t.THFACT(other) > fo;
  int newest = 0;
  for (int i = 1; i <= n; ++i) newest = std::max(newest, t.THRUNS(i));
  int m = 0;
  for (int run = newest; run > t.THRUNS(old); --run) {
    int k = 0;
    for (int i = 1; i <= n; ++i)
      if (t.THRUNS(i) == run) k = i;
    if (k == 0 || (up ? !(t.THFACT(k) > fo) : !(t.THFACT(k) < fo))) break;
    ++m;
  }
  return m >= 3 ? std::ldexp(1.0, -(m - 2)) : 1.0;
}

// The number of grid levels of the search, the spacing of the first a quarter of its
// scale and of each further level half the one before.
constexpr int kScanLevels = 2;

// Where no two of the n pairs of t (ascending in the factor) hold the target, every
// deflection lies on one side of it: the factor of the next run of the search for two
// runs that hold it, on the scale S = THSCAN (the largest factor in size the point had run
// when the search began). The search runs the factors of a grid on [-S, S], at the
// spacing S / 4 and then S / 8: of the factors of a grid that no run lies within half its
// spacing of, the one smallest in size (the positive one first), so that the search looks
// both ways from the factors run, out to the largest of them in size and no further, and
// the smaller loads first. False where every factor of both grids has a run that near.
bool search_factor(const model::Targethist& t, int n, double& out) {
  const double S = t.THSCAN;
  if (!(S > 0.0) || !std::isfinite(S)) return false;
  int cells = 4;
  for (int level = 1; level <= kScanLevels; ++level, cells *= 2) {
    const double h = S / cells;
    for (int k = 1; k <= cells; ++k) {
      for (const double f : {k * h, -k * h}) {
        bool near = false;
        for (int i = 1; i <= n && !near; ++i) near = std::fabs(t.THFACT(i) - f) < 0.5 * h;
        if (near) continue;
        out = f;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool target_factor(model::Targethist& t) {
  int n = t.THCOUNT;
  if (n > model::Targethist::kPairs) n = model::Targethist::kPairs;
  const double T = t.THTARGET;
  bool reached = false;
  if (n <= 0) {
    t.THLOADF = 0.0;
    return true;
  }
  if (n == 1) {
    t.THLOADF = one_pair(T, t.THDEFL(1), t.THFACT(1));
    return !factor_run(t, n, t.THLOADF, reached) || reached;
  }

  // Put the newest pair among the older ones, which are ascending in the factor.
  // Each pair takes its run's cap displacement and its place in the order of the runs along.
  const double newdefl = t.THDEFL(n);
  const double newfact = t.THFACT(n);
  const std::array<double, 6> newmove = t.THMOVES(n);
  const int newrun = t.THRUNS(n);
  for (int i = 1; i <= n - 1; ++i) {
    if (t.THFACT(i) > newfact) {
      for (int k = n; k >= i + 1; --k) {
        t.THDEFL(k) = t.THDEFL(k - 1);
        t.THFACT(k) = t.THFACT(k - 1);
        t.THMOVES(k) = t.THMOVES(k - 1);
        t.THRUNS(k) = t.THRUNS(k - 1);
      }
      t.THDEFL(i) = newdefl;
      t.THFACT(i) = newfact;
      t.THMOVES(i) = newmove;
      t.THRUNS(i) = newrun;
      break;
    }
  }

  // The segment: the adjacent pairs (in the order of the factors) whose deflections hold
  // the target between them, whichever way the deflection goes with the factor; of
  // several (a response that turns back), the one that holds the deflection nearest the
  // target. Without one the target lies beyond every deflection recorded, and it is
  // extrapolated along the segment at the end whose deflection lies nearer to it (the
  // last one on a tie). For a deflection that rises with the factor this is the first
  // segment whose upper deflection reaches the target, the first segment below the
  // recorded deflections and the last above them; a deflection that falls with the
  // factor is handled as its mirror, so that a negative target of a rising response, or
  // a target on the falling side, is found in as many runs as its mirror.
  int a = 0, b = 0;
  double best = 0.0;
  for (int k = 2; k <= n; ++k) {
    const double lo = std::fmin(t.THDEFL(k - 1), t.THDEFL(k)), hi = std::fmax(t.THDEFL(k - 1), t.THDEFL(k));
    if (!(lo <= T && T <= hi)) continue;
    const double near = std::fmin(std::fabs(T - t.THDEFL(k - 1)), std::fabs(T - t.THDEFL(k)));
    if (a == 0 || near < best) {
      a = k - 1;
      b = k;
      best = near;
    }
  }
  const bool bracket = a != 0;
  if (!bracket) {
    if (std::fabs(T - t.THDEFL(1)) < std::fabs(T - t.THDEFL(n))) {
      a = 1;
      b = 2;
    } else {
      a = n - 1;
      b = n;
    }
  }
  // Runs on both sides of the target, neither at it: a bracket to close.
  const bool strict = bracket && t.THDEFL(a) != T && t.THDEFL(b) != T;

  // The interpolation; in a bracket one of whose ends has stayed while the other closed
  // in, with the deflection of the end that stayed drawn towards the target
  // (stayed_weight).
  const double w = strict ? stayed_weight(t, n, a, b) : 1.0;
  double dx = t.THDEFL(b) - t.THDEFL(a);
  double f = 0.0;
  if (w == 1.0) {
    if (dx != 0.0) f = t.THFACT(a) + (T - t.THDEFL(a)) * (t.THFACT(b) - t.THFACT(a)) / dx;
  } else {
    const bool a_stayed = t.THRUNS(a) < t.THRUNS(b);
    const double ga = (t.THDEFL(a) - T) * (a_stayed ? w : 1.0), gb = (t.THDEFL(b) - T) * (a_stayed ? 1.0 : w);
    dx = gb - ga;
    if (dx != 0.0) f = t.THFACT(a) - ga * (t.THFACT(b) - t.THFACT(a)) / dx;
  }
  // No slope (or one too steep to hold): fall back on the newest pair alone.
  if (dx == 0.0 || !std::isfinite(f)) f = one_pair(T, newdefl, newfact);
  t.THLOADF = f;

  // A factor already run would give the run already made again, and the same factor
  // after it: the point would go round in one run. Only a run that reached the target
  // itself is worth its factor. Once the search for two runs that hold the target has
  // begun, it goes on until they are found.
  const bool searching = !bracket && t.THSCAN != 0.0;
  if (!searching && (!factor_run(t, n, f, reached) || reached)) return true;
  if (strict) {
    // Runs on both sides of the target: the middle of the bracket, which no run holds.
    const double fa = t.THFACT(a), fb = t.THFACT(b);
    const double mid = std::midpoint(fa, fb);
    if (std::fmin(fa, fb) < mid && mid < std::fmax(fa, fb)) {
      t.THLOADF = mid;
      return true;
    }
    return false;
  }
  if (bracket) return false;
  // No two runs hold the target, and the factor worked out, or the search under way,
  // leads to no new run: search for two that hold it.
  if (t.THSCAN == 0.0) {
    for (int i = 1; i <= n; ++i) t.THSCAN = std::fmax(t.THSCAN, std::fabs(t.THFACT(i)));
  }
  double g = 0.0;
  if (!search_factor(t, n, g)) return false;
  t.THLOADF = g;
  return true;
}

void record_target_pair(model::Targethist& t) {
  if (t.THCOUNT == 0) {
    t.THDEFL0 = t.THACHIEVED;
    t.THFACT0 = t.THLOADF;
    t.THMOVE0 = t.THMOVE;
  }
  if (t.THCOUNT >= model::Targethist::kPairs) return;
  ++t.THCOUNT;
  t.THDEFL(t.THCOUNT) = t.THACHIEVED;
  t.THFACT(t.THCOUNT) = t.THLOADF;
  t.THMOVES(t.THCOUNT) = t.THMOVE;
  // Pairs are only appended: the count is the place of the run in the order of the runs.
  t.THRUNS(t.THCOUNT) = t.THCOUNT;
}

bool next_factor_is_new(const model::Targethist& t) {
  model::Targethist next = t;
  record_target_pair(next);
  // The load-case run runs factor 1.0 after a single pair, TARGETINTP's factor otherwise.
  if (next.THCOUNT != 1) return target_factor(next);
  bool reached = false;
  return !factor_run(next, 1, 1.0, reached) || reached;
}

}  // namespace trelk::analysis
