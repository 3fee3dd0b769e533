#include "analysis/targetfactor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

// The runs of the point that t logs.
int logged_runs(const model::Targethist& t) { return std::clamp(t.THLOGN, 0, model::Targethist::kPairs); }

// Whether a run of the point asked factor f and stopped short of its load (or converged on
// no load step): asked again, it would stop again.
bool asked_and_stopped(const model::Targethist& t, double f) {
  for (int j = 1; j <= logged_runs(t); ++j)
    if (t.THLOG(j).asked == f && t.THLOG(j).reach < 1.0) return true;
  return false;
}

// Whether one of the n pairs of t holds factor f, or a run of the point asked it; reached:
// one of the pairs at f has the target itself for its deflection.
bool factor_run(const model::Targethist& t, int n, double f, bool& reached) {
  bool run = false;
  reached = false;
  for (int i = 1; i <= n; ++i) {
    if (t.THFACT(i) != f) continue;
    run = true;
    if (t.THDEFL(i) == t.THTARGET) reached = true;
  }
  for (int j = 1; j <= logged_runs(t) && !run; ++j) run = t.THLOG(j).asked == f;
  return run;
}

// Whether deflection d lies within the tolerance of the target (as the check of a run
// measures it).
bool within_tolerance(const model::Targethist& t, double d) {
  const double T = t.THTARGET;
  return std::fabs(T) > 0.0 && std::fabs(d - T) <= t.THTOLPCT / 100.0 * std::fabs(T);
}

// Whether factor f lies at or beyond a load that the group has shown it does not carry.
bool beyond_carried(const model::Targethist& t, double f) { return f >= t.THCARRYHI || f <= t.THCARRYLO; }

// The factor of sense s (+1 or -1) largest in size of the n pairs of t: the largest load of
// that sense that a run carried (a run that stopped short at the level it reached); 0
// where no pair has that sense.
double largest_carried(const model::Targethist& t, int n, double s) {
  double c = 0.0;
  for (int i = 1; i <= n; ++i)
    if (t.THFACT(i) * s > 0.0 && std::fabs(t.THFACT(i)) > std::fabs(c)) c = t.THFACT(i);
  return c;
}

// The largest factor in size of the n pairs of t.
double largest_run(const model::Targethist& t, int n) {
  double S = 0.0;
  for (int i = 1; i <= n; ++i) S = std::fmax(S, std::fabs(t.THFACT(i)));
  return S;
}

// A run asked within this share above the largest factor of its sense carried, that stops
// short of its load, shows that the group carries no load of that sense between them worth
// a run: the target, lying beyond the deflection carried, is not reached in that sense.
constexpr double kClosed = 0.01;

// The extrapolation asks no load larger than this many times the largest load of its sense
// carried (or, where none has been carried in that sense, the load of the largest factor
// run): a run asked far beyond stops within its first load steps, fractions of that huge
// load, and shows little.
constexpr double kReachOut = 2.0;

// The largest factor in size that the extrapolation asks where c is the largest factor of
// its sense carried: the one whose load is kReachOut times as large as that of c (or, where
// c is 0, of the largest factor run), the size of the load at the factor f being
// sqrt(THSIZE0^2 + f^2 THSIZE1^2). Without the controlled-component switch (THSIZE0 0)
// kReachOut times c; with it, where the component scaled is small against the rest of the
// load, far more. Infinity where no load is known (nothing bounds the factor then).
double reach_out(const model::Targethist& t, int n, double c) {
  const double f = c != 0.0 ? std::fabs(c) : largest_run(t, n);
  const double s0 = std::fabs(t.THSIZE0), s1 = std::fabs(t.THSIZE1);
  const double carried = std::hypot(s0, f * s1);
  if (!(s1 > 0.0) || !(carried > 0.0)) return std::numeric_limits<double>::infinity();
  const double out = kReachOut * carried;
  return std::sqrt(std::fmax(0.0, (out - s0) * (out + s0))) / s1;
}

// How far above the largest factor c of its sense carried a run that stops short closes
// that sense: kClosed of c, or where nothing of that sense has been carried of the largest
// factor run (of the point's own load, factor 1, where that is 0).
double closing_width(const model::Targethist& t, int n, double c) {
  double scale = std::fabs(c);
  if (scale == 0.0) scale = largest_run(t, n);
  if (scale == 0.0) scale = 1.0;
  return kClosed * scale;
}

// The factor (signed) that a run of sense s asked within the closing width above the
// largest factor c of that sense carried and that stopped short of its load, the smallest
// in size of such runs; 0 where there is none: the sense is not closed.
double closing_run(const model::Targethist& t, int n, double s, double c) {
  const double w = closing_width(t, n, c);
  double g = 0.0;
  for (int j = 1; j <= logged_runs(t); ++j) {
    const auto& r = t.THLOG(j);
    const double a = std::fabs(r.asked);
    if (r.reach >= 1.0 || !(r.asked * s > 0.0) || !(a > std::fabs(c)) || !(a <= std::fabs(c) + w)) continue;
    if (g == 0.0 || a < std::fabs(g)) g = r.asked;
  }
  return g;
}

// THCARRYHI and THCARRYLO from the runs logged and the pairs held: in each sense, of the
// runs that stopped short of their load (or converged on no load step), the level of the
// step that failed where it lies at or beyond the largest factor of that sense carried,
// else the factor the run asked where that lies beyond it, the smallest in size.
void update_bounds(model::Targethist& t) {
  const int n = std::min(t.THCOUNT, model::Targethist::kPairs);
  for (const double s : {1.0, -1.0}) {
    const double c = largest_carried(t, n, s);
    double b = s * std::numeric_limits<double>::infinity();
    for (int j = 1; j <= logged_runs(t); ++j) {
      const auto& r = t.THLOG(j);
      if (r.reach >= 1.0 || !(r.asked * s > 0.0)) continue;
      const double q = r.asked * r.failed;
      const double at = std::fabs(q) >= std::fabs(c) ? q : r.asked;
      if (std::fabs(at) >= std::fabs(c) && std::fabs(at) < std::fabs(b)) b = at;
    }
    (s > 0.0 ? t.THCARRYHI : t.THCARRYLO) = b;
  }
}

// Whether the deflections of the n pairs of t (ascending in the factor) go one way with
// the factor: never down, or never up, as the factor grows.
bool one_way(const model::Targethist& t, int n) {
  bool up = false, down = false;
  for (int i = 2; i <= n; ++i) {
    if (t.THFACT(i) == t.THFACT(i - 1)) continue;
    up = up || t.THDEFL(i) > t.THDEFL(i - 1);
    down = down || t.THDEFL(i) < t.THDEFL(i - 1);
  }
  return !(up && down);
}

// The interval that the last run made was asked in, as its entry of the log holds it, and
// whether at its middle.
struct Asked {
  double lo = 0.0, hi = 0.0;
  bool mid = false;
  // Whether the interval a to b that holds the target now must be halved: the last run
  // was asked inside an interval that held it, by a factor other than its middle, and the
  // interval is not half as wide as that one. A safeguarded root finder halves so, so
  // that an interval holding the target is at least halved every two runs whatever the
  // response (an end far steeper than the other keeps the interpolation near that other
  // end, and it creeps).
  bool halve(double a, double b) const { return hi > lo && !mid && std::fabs(b - a) > 0.5 * (hi - lo); }
};

Asked last_asked(const model::Targethist& t) {
  const int j = logged_runs(t);
  if (j == 0) return {};
  const auto& r = t.THLOG(j);
  return {r.lo, r.hi, r.mid != 0};
}

// The interval of the run to be asked: none, until a rule asks inside one.
void clear_ask(model::Targethist& t) {
  t.THGAPLO = 0.0;
  t.THGAPHI = 0.0;
  t.THGAPMID = 0;
  t.THRERUN = 0;
}

// A factor worked out inside an interval that holds the target, within this share of the
// interval from one of its ends, creeps: its run would move that end by next to nothing
// (as the interpolation does where the end beyond the target is far steeper than the
// other, a pile giving way there), and the middle halves the interval instead.
constexpr double kCreep = 0.01;

// The share of the target by which the run at that end must still miss it for such a
// factor to be a creep: an end closer than that is closing in on the target (as the
// interpolation does near it, its steps small against the interval), and the interpolation
// finishes there sooner than halvings would.
constexpr double kFar = 0.1;

// The factor of the next run inside the interval from p to q (either order) that holds
// the target, f the factor worked out for it: f where it lies strictly inside and no run
// has been made at it; but where the last run, asked inside an interval by a factor other
// than a halving one, has not halved it (Asked), the factor that halves that interval
// whichever side of the target the run lands (within half its width of both ends) nearest
// to f, the middle where that is not a factor worth a run; the middle where f does not
// lie inside. THLOADF and the interval asked in (THGAPLO, THGAPHI; THGAPMID 1 for a
// halving factor) are set. False, nothing set, where none of them is a factor not yet run.
bool inside_factor(model::Targethist& t, int n, double p, double q, double f, const Asked& asked) {
  const double lo = std::fmin(p, q), hi = std::fmax(p, q);
  bool reached = false;
  const auto fresh = [&](double g) { return lo < g && g < hi && !factor_run(t, n, g, reached); };
  const auto ask = [&](double g, bool halving) {
    t.THLOADF = g;
    t.THGAPLO = lo;
    t.THGAPHI = hi;
    t.THGAPMID = halving ? 1 : 0;
    return true;
  };
  const double mid = std::midpoint(lo, hi);
  // A factor that would move an end by less than kCreep of the interval, where the run at
  // that end misses the target by more than kFar of it, creeps (the other end far
  // steeper): the middle.
  if (std::isfinite(f) && std::fmin(std::fabs(f - lo), std::fabs(hi - f)) < kCreep * (hi - lo)) {
    const double end = std::fabs(f - lo) <= std::fabs(hi - f) ? lo : hi;
    bool far = false;
    for (int i = 1; i <= n; ++i)
      if (t.THFACT(i) == end) far = std::fabs(t.THDEFL(i) - t.THTARGET) > kFar * std::fabs(t.THTARGET);
    if (far && fresh(mid)) return ask(mid, true);
  }
  if (asked.halve(lo, hi)) {
    const double w = 0.5 * (asked.hi - asked.lo);
    const double a = hi - w, b = lo + w;
    if (a <= b && std::isfinite(f)) {
      const double g = std::clamp(f, a, b);
      if (fresh(g)) return ask(g, true);
    }
    if (fresh(mid)) return ask(mid, true);
  }
  if (fresh(f)) return ask(f, false);
  if (fresh(mid)) return ask(mid, true);
  return false;
}

// What the factor f worked out for the next run comes to where it lies beyond every load of
// its sense s that the point's runs carried (the largest, c): at most kReachOut times c
// (or the largest factor run); where a load of that sense is known not to be carried (the
// bound b), a factor between c and b: f where it lies between them and the interval has
// not to be halved (Asked), else their middle, or, where they lie within the closing
// width, b (or c and that width, where b is c): a run there that stops short closes the
// sense. Fresh: a factor set (THLOADF); Closed: the sense is closed and the deflections go
// one way with the factor (no load that the group carries gives the target); Search: no
// factor of that sense is worth a run (closed, the response turning; or the factors left
// already run); Open: no load of that sense is known not to be carried, f as limited.
enum class Beyond { Fresh, Closed, Search, Open };

Beyond beyond_factor(model::Targethist& t, int n, double& f, double s, double c, const Asked& asked) {
  const double out = reach_out(t, n, c);
  if (std::fabs(f) > out) f = s * out;
  const double b = s > 0.0 ? t.THCARRYHI : t.THCARRYLO;
  if (!std::isfinite(b)) return Beyond::Open;
  if (closing_run(t, n, s, c) != 0.0) return one_way(t, n) ? Beyond::Closed : Beyond::Search;
  const double w = std::fabs(b) - std::fabs(c), tol = closing_width(t, n, c);
  bool reached = false;
  if (w <= tol) {
    const double g = w > 0.0 ? b : c + s * tol;
    if (factor_run(t, n, g, reached)) return Beyond::Search;
    t.THLOADF = g;
    return Beyond::Fresh;
  }
  return inside_factor(t, n, c, b, f, asked) ? Beyond::Fresh : Beyond::Search;
}

// Whether pair i of the n is a state that a run stopped short at which a run asked at its
// factor may still reach whole: no whole run has been made at its factor, no run asked
// there stopped short, and the run that left it was not itself asked at the factor of such
// a state (a run that stops short there would leave another state below, and another).
bool rerunnable(const model::Targethist& t, int n, int i) {
  if (t.THSHORT(i) == 0) return false;
  for (int k = 1; k <= n; ++k)
    if (t.THSHORT(k) == 0 && t.THFACT(k) == t.THFACT(i)) return false;
  const int j = t.THRUNS(i) - t.THANCHOR;
  if (j >= 1 && j <= logged_runs(t) && t.THLOG(j).rerun != 0) return false;
  return !asked_and_stopped(t, t.THFACT(i));
}

// The pair of the n whose deflection lies nearest the target, of two as near the newer,
// among the whole runs and the states that a run stopped short at which a run at their
// factor may still reach whole (rerunnable); of every pair where there is none.
int nearest_pair(const model::Targethist& t, int n) {
  const auto nearest = [&](bool pass_over) {
    int k = 0;
    for (int i = 1; i <= n; ++i) {
      if (pass_over && t.THSHORT(i) != 0 && !rerunnable(t, n, i)) continue;
      const double e = std::fabs(t.THDEFL(i) - t.THTARGET);
      if (k == 0) {
        k = i;
        continue;
      }
      const double best = std::fabs(t.THDEFL(k) - t.THTARGET);
      if (e < best || (e == best && t.THRUNS(i) > t.THRUNS(k))) k = i;
    }
    return k;
  };
  const int k = nearest(true);
  return k != 0 ? k : nearest(false);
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

// The runs that closed in on a bracket from one side of the target: from the last run
// made back, the runs asked inside an interval that held the target by a factor other
// than its middle whose deflections lie on the side of the target of the newest of them,
// counted while they last; a run asked at the middle of its interval, or one that left no
// pair, is passed over (a run taken to the middle to halve the interval lands as it may),
// and any other run ends the count. side: +1 where they lie above the target, -1 below, 0
// where there are none.
int closing_streak(const model::Targethist& t, int n, int& side) {
  side = 0;
  int m = 0;
  for (int j = logged_runs(t); j >= 1; --j) {
    const auto& r = t.THLOG(j);
    if (!(r.hi > r.lo)) break;
    if (r.mid != 0) continue;
    int k = 0;
    for (int i = 1; i <= n; ++i)
      if (t.THRUNS(i) == t.THANCHOR + j) k = i;
    if (k == 0) continue;
    const int s = t.THDEFL(k) > t.THTARGET ? 1 : t.THDEFL(k) < t.THTARGET ? -1 : 0;
    if (side == 0) side = s;
    if (s == 0 || s != side) break;
    ++m;
  }
  return m;
}

// The weight of the deflection (less the target) of the end of a bracket on the far side
// from m runs that closed in on one side (closing_streak): with m >= 3 it is 2^-(m-2), else
// 1. The
// interpolation with the stayed end's deflection so lowered (the Illinois rule of regula
// falsi) lands nearer that end, so that a bracket closes from both sides and cannot creep
// from one. Two such runs are let pass, as a response curved only a little takes them to
// its target.
double stayed_weight(int m) { return m >= 3 ? std::ldexp(1.0, -(m - 2)) : 1.0; }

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
  const Asked asked = last_asked(t);
  clear_ask(t);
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
  // factor, which no run has made or asked (rerunnable), reaches the target and gives the
  // point its stiffness.
  {
    int k = 0;
    for (int i = 1; i <= n; ++i) {
      if (!within_tolerance(t, t.THDEFL(i)) || !rerunnable(t, n, i)) continue;
      if (k == 0 || std::fabs(t.THDEFL(i) - T) < std::fabs(t.THDEFL(k) - T)) k = i;
    }
    if (k != 0) {
      t.THLOADF = t.THFACT(k);
      t.THRERUN = 1;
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
  // Beyond them the segment at the end runs to the nearest pair of another factor (a
  // state that a run stopped short at and a whole run made at its factor have one factor,
  // and no slope between them).
  if (!bracket) {
    if (std::fabs(T - t.THDEFL(1)) < std::fabs(T - t.THDEFL(n))) {
      a = 1;
      b = 2;
      while (b < n && t.THFACT(b) == t.THFACT(a)) ++b;
    } else {
      a = n - 1;
      b = n;
      while (a > 1 && t.THFACT(a) == t.THFACT(b)) --a;
    }
  }
  // Runs on both sides of the target, neither at it: a bracket to close.
  const bool strict = bracket && t.THDEFL(a) != T && t.THDEFL(b) != T;

  // The interpolation; in a bracket closed in on from one side run after run, with the
  // deflection of the end on the other side drawn towards the target (stayed_weight).
  int side = 0;
  const int m = strict ? closing_streak(t, n, side) : 0;
  const double w = stayed_weight(m);
  double dx = t.THDEFL(b) - t.THDEFL(a);
  double f = 0.0;
  if (w == 1.0) {
    if (dx != 0.0) f = t.THFACT(a) + (T - t.THDEFL(a)) * (t.THFACT(b) - t.THFACT(a)) / dx;
  } else {
    const bool a_stayed = (t.THDEFL(a) > T ? 1 : -1) != side;
    const double ga = (t.THDEFL(a) - T) * (a_stayed ? w : 1.0), gb = (t.THDEFL(b) - T) * (a_stayed ? 1.0 : w);
    dx = gb - ga;
    if (dx != 0.0) f = t.THFACT(a) - ga * (t.THFACT(b) - t.THFACT(a)) / dx;
  }
  // No slope (or one too steep to hold): fall back on the newest pair alone.
  if (dx == 0.0 || !std::isfinite(f)) f = one_pair(T, newdefl, newfact);
  t.THLOADF = f;

  if (strict) {
    // Runs on both sides of the target: the factor worked out between them, or their
    // middle where the run asked inside the interval that held the target before has not
    // halved it (or where the factor worked out is one already run: the point would go
    // round in the same run).
    const double fa = t.THFACT(a), fb = t.THFACT(b);
    // A run asked between the two that left no state of the point (it converged on no
    // load step, or stopped short with the controlled-component switch) shows that load not
    // carried, whatever the farther run carried on its own load steps: the interval goes
    // from the end smaller in size up to the nearest such factor. (A run that stopped short
    // at a state of the point is among the pairs.)
    const double small = std::fabs(fa) <= std::fabs(fb) ? fa : fb, large = small == fa ? fb : fa;
    double far = large;
    for (int j = 1; j <= logged_runs(t); ++j) {
      const auto& r = t.THLOG(j);
      const bool between = (r.asked - small) * (r.asked - far) < 0.0;
      if (r.reach < 1.0 && r.pair == 0 && between) far = r.asked;
    }
    return inside_factor(t, n, small, far, f, asked);
  }
  if (bracket) {
    // A run at the target itself: its factor, the one worth a run.
    return !factor_run(t, n, f, reached) || reached;
  }

  // Beyond every deflection recorded. Once the search for two runs that hold the target
  // has begun, it goes on until they are found, unless the factor worked out lies beyond
  // every load of its sense carried, where a load not carried bounds it.
  const bool searching = t.THSCAN != 0.0;
  bool search = false;
  if (f != 0.0) {
    const double s = f > 0.0 ? 1.0 : -1.0;
    const double c = largest_carried(t, n, s);
    if (std::fabs(f) > std::fabs(c)) {
      switch (beyond_factor(t, n, f, s, c, asked)) {
        case Beyond::Fresh:
          return true;
        case Beyond::Closed:
          // No load of that sense that the group carries gives the target, and the
          // deflections go one way with the factor: no factor is worth a run.
          t.THLOADF = f;
          return false;
        case Beyond::Search:
          search = true;
          break;
        case Beyond::Open:
          break;
      }
    }
  }
  t.THLOADF = f;
  // A factor already run would give the run already made again, and the same factor after
  // it: the point would go round in one run. Only a run that reached the target itself is
  // worth its factor. Nor is a factor at or beyond a load that the group has shown it does
  // not carry.
  if (!search && !searching && !beyond_carried(t, f) && (!factor_run(t, n, f, reached) || reached)) return true;
  // No two runs hold the target, and the factor worked out, or the search under way,
  // leads to no new run (or to a load the group does not carry): search for two that
  // hold it.
  if (t.THSCAN == 0.0) t.THSCAN = largest_run(t, n);
  double g = 0.0;
  if (!search_factor(t, n, g)) return false;
  t.THLOADF = g;
  t.THSEARCHED = 1;
  return true;
}

void record_target_pair(model::Targethist& t) {
  const double reach = std::isnan(t.THREACH) ? 0.0 : std::clamp(t.THREACH, 0.0, 1.0);
  // A run that reached its whole load, or (without the controlled-component switch) part
  // of it, left a state of the point: the pair of the level it reached.
  const bool state = reach >= 1.0 || (reach > 0.0 && t.THDOFONLY == 0);
  // The level of the step that failed: at least the level reached (a bound set from it no
  // lower than the state carried), the whole load asked where the run left no state.
  double failed = 0.0;
  if (state && reach < 1.0) {
    failed = std::clamp(t.THFAILED, reach, 1.0);
  } else if (!state) {
    failed = reach == 0.0 && t.THFAILED > 0.0 ? std::fmin(t.THFAILED, 1.0) : 1.0;
  }
  if (t.THLOGN < model::Targethist::kPairs) {
    ++t.THLOGN;
    t.THLOG(t.THLOGN) = {t.THLOADF, reach, failed, t.THGAPLO, t.THGAPHI, t.THGAPMID, state ? 1 : 0, t.THRERUN};
  }
  // The place of the run in the order of the point's runs: after the anchor and the runs
  // logged before it.
  const int place = t.THANCHOR + std::max(t.THLOGN, 1);
  if (state && t.THCOUNT < model::Targethist::kPairs) {
    if (t.THCOUNT == 0) {
      t.THDEFL0 = t.THACHIEVED;
      t.THFACT0 = t.THLOADF;
      t.THMOVE0 = t.THMOVE;
    }
    ++t.THCOUNT;
    t.THDEFL(t.THCOUNT) = t.THACHIEVED;
    t.THFACT(t.THCOUNT) = reach < 1.0 ? t.THLOADF * reach : t.THLOADF;
    t.THMOVES(t.THCOUNT) = t.THMOVE;
    t.THSHORT(t.THCOUNT) = reach < 1.0 ? 1 : 0;
    t.THRUNS(t.THCOUNT) = place;
  }
  update_bounds(t);
}

NextRun next_run(model::Targethist& t) {
  t.THREPEAT = 0;
  t.THREPEATWHY = 0;
  const int n = std::min(t.THCOUNT, model::Targethist::kPairs);
  if (t.THRUNMAX > 0 && t.THMADE >= t.THRUNMAX) return NextRun::None;
  if (n <= 0) {
    t.THLOADF = 0.0;
    clear_ask(t);
    // A point whose run at factor 0 left no state has nothing to go on from.
    return asked_and_stopped(t, 0.0) ? NextRun::None : NextRun::Fresh;
  }
  insert_newest(t, n);
  const int near = nearest_pair(t, n);
  // The run nearest the target again: a run whole at its factor, which the point ends on
  // (THRERUN where it is a state that a run stopped short at).
  const auto repeat = [&](int why) {
    clear_ask(t);
    t.THLOADF = t.THFACT(near);
    t.THREPEAT = t.THRUNS(near);
    t.THREPEATWHY = why;
    t.THRERUN = t.THSHORT(near);
    return NextRun::Repeat;
  };
  // The last allowed run: the point ends on its run nearest the target. Where the rule
  // has no factor for it, or only one of the search (a grid's factor, which may land
  // anywhere), the run nearest the target is run again where it is not the run made
  // last (or is a state that a run stopped short at); where it is, the point ends on it
  // and the last run is not made. A factor that the interpolation or the extrapolation
  // works out is tried: it is aimed at the target.
  const bool last_allowed = t.THRUNMAX > 1 && t.THMADE + 1 >= t.THRUNMAX;
  // Whether the run nearest the target is to be made again for the point to end on: it is
  // not the run made last (after it the point ran others, or the last run left no state),
  // or it is a state that a run stopped short at.
  const bool again = t.THRUNS(near) != t.THANCHOR + logged_runs(t) || t.THSHORT(near) != 0;

  if (last_allowed && n >= 2) {
    model::Targethist aim = t;
    const bool fresh = target_factor(aim);
    if (!fresh || aim.THSEARCHED != 0) {
      const int why = fresh ? 1 : 3;
      clear_ask(t);
      if (again) return repeat(why);
      t.THREPEATWHY = why;
      return NextRun::None;
    }
  }
  // The load-case run runs factor 1.0 after a single pair (below a load that the group
  // has shown it does not carry: between the pair and it), TARGETINTP's factor otherwise.
  if (n == 1) {
    bool reached = false;
    const Asked asked = last_asked(t);
    clear_ask(t);
    double f = 1.0;
    t.THLOADF = f;
    const double c = largest_carried(t, n, 1.0);
    if (beyond_factor(t, n, f, 1.0, c, asked) == Beyond::Fresh) return NextRun::Fresh;
    t.THLOADF = 1.0;
    if (!beyond_carried(t, 1.0) && (!factor_run(t, 1, 1.0, reached) || reached)) return NextRun::Fresh;
  } else if (target_factor(t)) {
    return NextRun::Fresh;
  }
  // No factor worth a run: no load the group carries gives the target. The point ends on
  // its run nearest the target.
  if (again) return repeat(3);
  t.THREPEATWHY = 3;
  return NextRun::None;
}

double target_closing_run(const model::Targethist& t, double s, double c) {
  return closing_run(t, std::min(t.THCOUNT, model::Targethist::kPairs), s, c);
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
