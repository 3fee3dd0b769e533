#include "analysis/targetfactor.hpp"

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
  // Each pair takes its run's cap displacement along.
  const double newdefl = t.THDEFL(n);
  const double newfact = t.THFACT(n);
  const std::array<double, 6> newmove = t.THMOVES(n);
  for (int i = 1; i <= n - 1; ++i) {
    if (t.THFACT(i) > newfact) {
      for (int k = n; k >= i + 1; --k) {
        t.THDEFL(k) = t.THDEFL(k - 1);
        t.THFACT(k) = t.THFACT(k - 1);
        t.THMOVES(k) = t.THMOVES(k - 1);
      }
      t.THDEFL(i) = newdefl;
      t.THFACT(i) = newfact;
      t.THMOVES(i) = newmove;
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

  const double dx = t.THDEFL(b) - t.THDEFL(a);
  double f = 0.0;
  if (dx != 0.0) f = t.THFACT(a) + (T - t.THDEFL(a)) * (t.THFACT(b) - t.THFACT(a)) / dx;
  // No slope (or one too steep to hold): fall back on the newest pair alone.
  if (dx == 0.0 || !std::isfinite(f)) f = one_pair(T, newdefl, newfact);
  t.THLOADF = f;

  // A factor already run would give the run already made again, and the same factor
  // after it: the point would go round in one run. Only a run that reached the target
  // itself is worth its factor.
  if (!factor_run(t, n, f, reached) || reached) return true;
  // Runs on both sides of the target: the middle of the bracket, which no run holds.
  if (bracket && t.THDEFL(a) != T && t.THDEFL(b) != T) {
    const double fa = t.THFACT(a), fb = t.THFACT(b);
    const double mid = std::midpoint(fa, fb);
    if (std::fmin(fa, fb) < mid && mid < std::fmax(fa, fb)) {
      t.THLOADF = mid;
      return true;
    }
  }
  return false;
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
