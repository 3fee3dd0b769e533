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

// Whether deflection d lies within the tolerance of the target (as the check of a run
// measures it).
bool within_tolerance(const model::Targethist& t, double d) {
  const double T = t.THTARGET;
  return std::fabs(T) > 0.0 && std::fabs(d - T) <= t.THTOLPCT / 100.0 * std::fabs(T);
}

// Whether factor f lies beyond a load that the group has shown it does not carry: a run of
// that sense stopped short at a smaller factor in size.
bool beyond_carried(const model::Targethist& t, double f) { return f > t.THCARRYHI || f < t.THCARRYLO; }

// The pair of the n whose deflection lies nearest the target, of two as near the newer.
int nearest_pair(const model::Targethist& t, int n) {
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    const double e = std::fabs(t.THDEFL(i) - t.THTARGET);
    if (k == 0) {
      k = i;
      continue;
    }
    const double best = std::fabs(t.THDEFL(k) - t.THTARGET);
    if (e < best || (e == best && t.THRUNS(i) > t.THRUNS(k))) k = i;
  }
  return k;
}

// The pair of the n that was run last.
int newest_pair(const model::Targethist& t, int n) {
  int k = 0;
  for (int i = 1; i <= n; ++i)
    if (k == 0 || t.THRUNS(i) > t.THRUNS(k)) k = i;
  return k;
}

// Pair n, the newest, put in its place among pairs 1 to n - 1, which are ascending in the
// factor (after any equal factor); its run's cap displacement, its place in the order of
// the runs and its mark of a run that stopped short go with it. Nothing moves where pairs
// 1 to n are ascending already.
void insert_newest(model::Targethist& t, int n) {
  const double newdefl = t.THDEFL(n);
  const double newfact = t.THFACT(n);
  const std::array<double, 6> newmove = t.THMOVES(n);
  const int newrun = t.THRUNS(n);
  const int newshort = t.THSHORT(n);
  for (int i = 1; i <= n - 1; ++i) {
    if (t.THFACT(i) > newfact) {
      for (int k = n; k >= i + 1; --k) {
        t.THDEFL(k) = t.THDEFL(k - 1);
        t.THFACT(k) = t.THFACT(k - 1);
        t.THMOVES(k) = t.THMOVES(k - 1);
        t.THRUNS(k) = t.THRUNS(k - 1);
        t.THSHORT(k) = t.THSHORT(k - 1);
      }
      t.THDEFL(i) = newdefl;
      t.THFACT(i) = newfact;
      t.THMOVES(i) = newmove;
      t.THRUNS(i) = newrun;
      t.THSHORT(i) = newshort;
      break;
    }
  }
}

// The runs of bracket (a, b) that closed in on the end that has stayed: the runs made
// after it, the newest first, that lie on the side of the other end (0 when the end run
// last has stayed: none closed in from the other side since).
int stayed_runs(const model::Targethist& t, int n, int a, int b) {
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
  return m;
}

// The weight of the deflection (less the target) of the end of a bracket that has stayed
// while m runs closed in from the other side: with m >= 3 it is 2^-(m-2), else 1. The
// interpolation with the stayed end's deflection so lowered (the Illinois rule of regula
// falsi) lands nearer that end, so that a bracket closes from both sides and cannot creep
// from one. Two such runs are let pass, as a response curved only a little takes them to
// its target.
double stayed_weight(int m) { return m >= 3 ? std::ldexp(1.0, -(m - 2)) : 1.0; }

// The share of the bracket below which a weighted interpolation is a creep: once the
// weighting has begun (three runs closed in on an end that stayed), an interpolation that
// would move the closing end by less than a hundredth of the bracket shows an end whose
// deflection is still a hundred times and more farther from the target than the other's
// (a response far steeper there, as where a pile gives way); the halvings of its weight
// that would bring it down take as many runs as the ratio has factors of two, and the
// middle of the bracket halves it in one, as safeguarded methods of regula falsi do.
constexpr double kSteep = 0.01;

// The share of the target by which the closing end must still miss it for such a creep to
// be halved: an end closer than that is closing in on the target (as a steep response's
// interpolation does near its root, its steps small against the bracket), and the
// interpolation finishes there sooner than halvings would.
constexpr double kFar = 0.1;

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
        if (near || beyond_carried(t, f)) continue;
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
  t.THSEARCHED = 0;
  if (n <= 0) {
    t.THLOADF = 0.0;
    return true;
  }
  if (n == 1) {
    t.THLOADF = one_pair(T, t.THDEFL(1), t.THFACT(1));
    return !factor_run(t, n, t.THLOADF, reached) || reached;
  }

  // Put the newest pair among the older ones, which are ascending in the factor.
  const double newdefl = t.THDEFL(n);
  const double newfact = t.THFACT(n);
  insert_newest(t, n);

  // A state that a run stopped short at, within the tolerance of the target: a run at its
  // factor, which no run has made, reaches the target and gives the point its stiffness.
  {
    int k = 0;
    for (int i = 1; i <= n; ++i) {
      if (t.THSHORT(i) == 0 || !within_tolerance(t, t.THDEFL(i))) continue;
      bool whole = false;
      for (int j = 1; j <= n; ++j) whole = whole || (t.THSHORT(j) == 0 && t.THFACT(j) == t.THFACT(i));
      if (whole) continue;
      if (k == 0 || std::fabs(t.THDEFL(i) - T) < std::fabs(t.THDEFL(k) - T)) k = i;
    }
    if (k != 0) {
      t.THLOADF = t.THFACT(k);
      return true;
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
  // (stayed_weight), or the middle of the bracket once that has not moved it.
  const int m = strict ? stayed_runs(t, n, a, b) : 0;
  const double w = stayed_weight(m);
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
  // A bracket so steep at the end that stayed that the weighted interpolation would still
  // move the other end, missing the target by more than kFar of it, by less than kSteep of
  // the bracket: its middle instead.
  if (m >= 3) {
    const double fa = t.THFACT(a), fb = t.THFACT(b);
    const bool a_stayed = t.THRUNS(a) < t.THRUNS(b);
    const double moving = a_stayed ? fb : fa, gap = std::fabs((a_stayed ? t.THDEFL(b) : t.THDEFL(a)) - T);
    if (!(std::fabs(f - moving) >= kSteep * std::fabs(fb - fa)) && gap > kFar * std::fabs(T)) {
      const double mid = std::midpoint(fa, fb);
      t.THLOADF = mid;
      return std::fmin(fa, fb) < mid && mid < std::fmax(fa, fb);
    }
  }
  // No slope (or one too steep to hold): fall back on the newest pair alone.
  if (dx == 0.0 || !std::isfinite(f)) f = one_pair(T, newdefl, newfact);
  t.THLOADF = f;

  // A factor already run would give the run already made again, and the same factor
  // after it: the point would go round in one run. Only a run that reached the target
  // itself is worth its factor. Once the search for two runs that hold the target has
  // begun, it goes on until they are found.
  const bool searching = !bracket && t.THSCAN != 0.0;
  // Nor is a factor beyond a load that the group has shown it does not carry: a run there
  // would stop short again. (A factor worked out inside a bracket lies between two runs.)
  const bool beyond = beyond_carried(t, f);
  if (!searching && beyond && !bracket) {
    // Beyond a bound that no run holds (a run that converged on no load step set it): the
    // load between the largest factor of that sense run and the bound is not known to be
    // beyond what the group carries; the middle of the two.
    const double bound = f > 0.0 ? t.THCARRYHI : t.THCARRYLO;
    bool held = false;
    double g = 0.0;
    for (int i = 1; i <= n; ++i) {
      held = held || t.THFACT(i) == bound;
      if (t.THFACT(i) * bound > 0.0 && std::fabs(t.THFACT(i)) > std::fabs(g)) g = t.THFACT(i);
    }
    const double mid = std::midpoint(g, bound);
    if (!held && std::fmin(g, bound) < mid && mid < std::fmax(g, bound) && !factor_run(t, n, mid, reached)) {
      t.THLOADF = mid;
      return true;
    }
  }
  if (!searching && !beyond && (!factor_run(t, n, f, reached) || reached)) return true;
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
  // leads to no new run (or to a load the group does not carry): search for two that
  // hold it.
  if (t.THSCAN == 0.0) {
    for (int i = 1; i <= n; ++i) t.THSCAN = std::fmax(t.THSCAN, std::fabs(t.THFACT(i)));
  }
  double g = 0.0;
  if (!search_factor(t, n, g)) return false;
  t.THLOADF = g;
  t.THSEARCHED = 1;
  return true;
}

void record_target_pair(model::Targethist& t) {
  if (!(t.THREACH > 0.0)) return;
  if (t.THCOUNT == 0) {
    t.THDEFL0 = t.THACHIEVED;
    t.THFACT0 = t.THLOADF;
    t.THMOVE0 = t.THMOVE;
  }
  // A run that converged on no load step leaves no pair (target_none_carried of
  // analysis/targetcheck.hpp bounded its sense). A run that stopped short of its load is a
  // run at the level it reached, and its sense carries no more.
  const bool short_run = t.THREACH < 1.0;
  const double f = short_run ? t.THLOADF * t.THREACH : t.THLOADF;
  if (short_run && f > 0.0) t.THCARRYHI = std::fmin(t.THCARRYHI, f);
  if (short_run && f < 0.0) t.THCARRYLO = std::fmax(t.THCARRYLO, f);
  if (t.THCOUNT >= model::Targethist::kPairs) return;
  ++t.THCOUNT;
  t.THDEFL(t.THCOUNT) = t.THACHIEVED;
  t.THFACT(t.THCOUNT) = f;
  t.THMOVES(t.THCOUNT) = t.THMOVE;
  t.THSHORT(t.THCOUNT) = short_run ? 1 : 0;
  // Pairs are only appended: the count is the place of the run in the order of the runs.
  t.THRUNS(t.THCOUNT) = t.THCOUNT;
}

NextRun next_run(model::Targethist& t) {
  t.THREPEAT = 0;
  t.THREPEATWHY = 0;
  const int n = std::min(t.THCOUNT, model::Targethist::kPairs);
  if (t.THRUNMAX > 0 && t.THMADE >= t.THRUNMAX) return NextRun::None;
  if (n <= 0) {
    t.THLOADF = 0.0;
    return NextRun::Fresh;
  }
  insert_newest(t, n);
  const int near = nearest_pair(t, n), newest = newest_pair(t, n);
  // The run nearest the target again: a run whole at its factor, which the point ends on.
  const auto repeat = [&](int why) {
    t.THLOADF = t.THFACT(near);
    t.THREPEAT = t.THRUNS(near);
    t.THREPEATWHY = why;
    return NextRun::Repeat;
  };
  // The last allowed run: the point ends on its run nearest the target. Where the rule
  // has no factor for it, or only one of the search (a grid's factor, which may land
  // anywhere), the run nearest the target is run again where it is not the run made
  // last (or is a state that a run stopped short at); where it is, the point ends on it
  // and the last run is not made. A factor that the interpolation or the extrapolation
  // works out is tried: it is aimed at the target.
  const bool last_allowed = t.THRUNMAX > 1 && t.THMADE + 1 >= t.THRUNMAX;
  const bool again = near != newest || t.THSHORT(near) != 0;
  if (last_allowed && n >= 2) {
    model::Targethist aim = t;
    const bool fresh = target_factor(aim);
    if (!fresh || aim.THSEARCHED != 0) {
      const int why = fresh ? 1 : 3;
      if (again) return repeat(why);
      t.THREPEATWHY = why;
      return NextRun::None;
    }
  }
  // The load-case run runs factor 1.0 after a single pair, TARGETINTP's factor otherwise.
  if (n == 1) {
    bool reached = false;
    t.THLOADF = 1.0;
    if (!factor_run(t, 1, 1.0, reached) || reached) return NextRun::Fresh;
  } else if (target_factor(t)) {
    return NextRun::Fresh;
  }
  // No factor worth a run: no load the group carries gives the target. The point ends on
  // its run nearest the target.
  if (again) return repeat(3);
  t.THREPEATWHY = 3;
  return NextRun::None;
}

NextRun run_after(const model::Targethist& t, int& why) {
  model::Targethist next = t;
  record_target_pair(next);
  ++next.THMADE;
  const NextRun r = next_run(next);
  why = next.THREPEATWHY;
  return r;
}

}  // namespace trelk::analysis
