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

// Two factors within this share (relative) of each other ask the same run: a run there
// gives the run already made again, and the same factor after it.
constexpr double kSameFactor = 1e-5;

bool same_factor(double a, double b) {
  return a == b || (std::isfinite(a) && std::isfinite(b) &&
                    std::fabs(a - b) <= kSameFactor * std::fmax(std::fabs(a), std::fabs(b)));
}

// Whether a run of the point asked factor f and stopped short of its load (or converged on
// no load step): asked again, it would stop again.
bool asked_and_stopped(const model::Targethist& t, double f) {
  for (int j = 1; j <= logged_runs(t); ++j)
    if (same_factor(t.THLOG(j).asked, f) && t.THLOG(j).reach < 1.0) return true;
  return false;
}

// The factor of sense s (+1 or -1) smallest in size that a run of the point asked and
// stopped short at (or converged on no load step at); s x infinity where there is none. No
// factor at or beyond it in size is asked again.
double smallest_stopped(const model::Targethist& t, double s) {
  double a = s * std::numeric_limits<double>::infinity();
  for (int j = 1; j <= logged_runs(t); ++j) {
    const auto& r = t.THLOG(j);
    if (r.reach < 1.0 && r.asked * s > 0.0 && std::fabs(r.asked) < std::fabs(a)) a = r.asked;
  }
  return a;
}

// Whether one of the n pairs of t holds factor f, or a run of the point asked it (within
// kSameFactor); reached: one of the pairs at f has the target itself for its deflection.
bool factor_run(const model::Targethist& t, int n, double f, bool& reached) {
  bool run = false;
  reached = false;
  for (int i = 1; i <= n; ++i) {
    if (!same_factor(t.THFACT(i), f)) continue;
    run = true;
    if (t.THDEFL(i) == t.THTARGET) reached = true;
  }
  for (int j = 1; j <= logged_runs(t) && !run; ++j) run = same_factor(t.THLOG(j).asked, f);
  return run;
}

// Whether factor f may be asked: finite, no run made or asked at it (within kSameFactor;
// one that reached the target itself excepted), below in size the smallest factor of its
// sense that a run asked and stopped short at, and not beyond a load of its sense that the
// group has shown it does not carry (THCARRYHI, THCARRYLO: the bound itself may be asked,
// a fresh run taking its own load steps).
bool may_ask(const model::Targethist& t, int n, double f) {
  if (!std::isfinite(f)) return false;
  bool reached = false;
  if (factor_run(t, n, f, reached) && !reached) return false;
  if (f > 0.0 && (f > t.THCARRYHI || f >= smallest_stopped(t, 1.0) || same_factor(f, smallest_stopped(t, 1.0))))
    return false;
  if (f < 0.0 && (f < t.THCARRYLO || f <= smallest_stopped(t, -1.0) || same_factor(f, smallest_stopped(t, -1.0))))
    return false;
  return true;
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

// A gap narrower than this share of the largest factor of its sense carried, between it and
// the smallest load of that sense shown not carried, holds no load worth a run: the sense is
// closed, and the target, lying beyond the deflection carried, is not reached in it. A peak
// narrower than this share of its factor is not looked at further.
constexpr double kClosed = 0.001;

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

// The width below which the gap above the largest factor c of its sense carried closes that
// sense: kClosed of c, or where nothing of that sense has been carried of the largest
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
  // The last run came at least twice as near the target as every run before it: the
  // interpolation predicts the response.
  bool gained = false;
  // Whether the interval a to b that holds the target now must be halved: the last run
  // was asked inside an interval that held it, by a factor other than its middle, did not
  // come twice as near the target as the runs before it, and the interval is not half as
  // wide as that one. A safeguarded root finder halves so, so that an interval holding the
  // target is at least halved every two runs unless the interpolation closes in on the
  // target itself (an end far steeper than the other keeps the interpolation near that
  // other end, and it creeps, its runs gaining little; a small target near a run at 0 is
  // approached run by run).
  bool halve(double a, double b) const {
    return hi > lo && !mid && !gained && std::fabs(b - a) > 0.5 * (hi - lo);
  }
};

Asked last_asked(const model::Targethist& t) {
  const int j = logged_runs(t);
  if (j == 0) return {};
  const auto& r = t.THLOG(j);
  Asked a{r.lo, r.hi, r.mid != 0, false};
  // The pair that run left, and the nearest miss of the others.
  const int n = std::min(t.THCOUNT, model::Targethist::kPairs);
  const double T = t.THTARGET;
  int k = 0;
  double before = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= n; ++i) {
    if (r.pair != 0 && t.THRUNS(i) == t.THANCHOR + j) {
      k = i;
    } else {
      before = std::fmin(before, std::fabs(t.THDEFL(i) - T));
    }
  }
  a.gained = k != 0 && std::isfinite(before) && std::fabs(t.THDEFL(k) - T) <= 0.5 * before;
  return a;
}

// The interval of the run to be asked: none, until a rule asks inside one.
void clear_ask(model::Targethist& t) {
  t.THGAPLO = 0.0;
  t.THGAPHI = 0.0;
  t.THGAPMID = 0;
  t.THRERUN = 0;
}

// A run that misses the target by no more than this share of it, where the next factor
// would lie within kSameFactor of its own, leaves no factor worth a run.
constexpr double kResolved = 1e-4;

// The factor of the next run inside the interval from p to q (either order) that holds
// the target, f the factor worked out for it (the interpolation): f where it lies strictly
// inside and may be asked; but where the last run, asked inside an interval by a factor
// other than a halving one, has not halved it (Asked), the factor that halves that
// interval whichever side of the target the run lands (within half its width of both ends)
// nearest to f, so that the interval is at least halved by every two runs; the middle
// where neither may be asked. The last allowed run (last) has no run after it to halve
// for: it takes f, the best estimate, or the middle where f may not be asked. THLOADF and
// the interval asked in (THGAPLO, THGAPHI; THGAPMID 1 for a halving factor) are set.
// False, nothing set, where none of them may be asked, or where f lands on an end whose
// run misses the target by no more than kResolved of it.
bool inside_factor(model::Targethist& t, int n, double p, double q, double f, const Asked& asked, bool last) {
  const double lo = std::fmin(p, q), hi = std::fmax(p, q);
  const auto fresh = [&](double g) { return lo < g && g < hi && may_ask(t, n, g); };
  const auto ask = [&](double g, bool halving) {
    t.THLOADF = g;
    t.THGAPLO = lo;
    t.THGAPHI = hi;
    t.THGAPMID = halving ? 1 : 0;
    return true;
  };
  const double mid = std::midpoint(lo, hi);
  // The interpolation lands on an end (within kSameFactor) whose run misses the target by
  // next to nothing: the target lies within what a factor resolves of that run.
  for (int i = 1; i <= n && std::isfinite(f); ++i)
    if ((t.THFACT(i) == lo || t.THFACT(i) == hi) && same_factor(f, t.THFACT(i)) &&
        std::fabs(t.THDEFL(i) - t.THTARGET) <= kResolved * std::fabs(t.THTARGET))
      return false;
  if (!last && asked.halve(lo, hi)) {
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
// (or the largest factor run). Where a load of that sense is known not to be carried, the
// gap from c up to u, the smaller in size of that load (THCARRYHI, THCARRYLO, which may be
// asked itself) and the smallest factor of that sense asked that stopped short (which may
// not), holds whatever the group carries beyond c: while it is wider than the closing
// width (kClosed of c), the next run lies inside it (f where it lies inside, halved as an
// interval that holds the target is, else the middle); narrower, the bound itself where
// it may still be asked (the closing run), else the sense is closed. Fresh: a factor set
// (THLOADF); Closed: the sense is closed and the deflections go one way with the factor
// (no load that the group carries gives the target); Search: no factor of that sense is
// worth a run (closed, the response turning; or the factors left already run); Open: no
// load of that sense is known not to be carried, f as limited.
enum class Beyond { Fresh, Closed, Search, Open };

Beyond beyond_factor(model::Targethist& t, int n, double& f, double s, double c, const Asked& asked, bool last) {
  const double out = reach_out(t, n, c);
  if (std::fabs(f) > out) f = s * out;
  const double b = s > 0.0 ? t.THCARRYHI : t.THCARRYLO;
  const double stopped = smallest_stopped(t, s);
  const double u = std::fabs(b) < std::fabs(stopped) ? b : stopped;
  if (!std::isfinite(u)) return Beyond::Open;
  const double w = std::fabs(u) - std::fabs(c), tol = closing_width(t, n, c);
  if (w < tol) {
    if (u == b && std::fabs(b) > std::fabs(c) && may_ask(t, n, b)) {
      t.THLOADF = b;
      return Beyond::Fresh;
    }
    return one_way(t, n) ? Beyond::Closed : Beyond::Search;
  }
  return inside_factor(t, n, c, u, f, asked, last) ? Beyond::Fresh : Beyond::Search;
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
// factor may still reach whole (rerunnable; whole: among the whole runs alone); of every
// pair where there is none.
int nearest_pair(const model::Targethist& t, int n, bool whole = false) {
  const auto nearest = [&](bool pass_over) {
    int k = 0;
    for (int i = 1; i <= n; ++i) {
      if (pass_over && t.THSHORT(i) != 0 && (whole || !rerunnable(t, n, i))) continue;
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
// from m runs that closed in on one side (closing_streak): with m >= 2 it is 2^-(m-1), else
// 1. The interpolation with the stayed end's deflection so lowered (the Illinois rule of
// regula falsi) lands nearer that end, so that a bracket closes from both sides and cannot
// creep from one. One such run is let pass, as a response curved only a little takes it to
// its target.
double stayed_weight(int m) { return m >= 2 ? std::ldexp(1.0, -(m - 1)) : 1.0; }

// The number of grid levels of the search, the spacing of the first a quarter of its
// scale and of each further level half the one before.
constexpr int kScanLevels = 2;

// Where no two of the n pairs of t (ascending in the factor) hold the target, every
// deflection lies on one side of it: the factor of the next run of the search for two
// runs that hold it, on the scale S = THSCAN (the largest factor in size the point had run
// when the search began). The search runs the factors of a grid on [-S, S], at the
// spacing S / 4 and then S / 8: of the factors of a grid that no run lies within half its
// spacing of and that may be asked, the one smallest in size (the positive one first), so
// that the search looks both ways from the factors run, out to the largest of them in size
// and no further, and the smaller loads first. False where every factor of both grids has
// a run that near.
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
        if (near || beyond_carried(t, f) || !may_ask(t, n, f)) continue;
        out = f;
        return true;
      }
    }
  }
  return false;
}

// Where every deflection of the n pairs of t (ascending in the factor) lies on one side of
// the target and the one nearest it is not at an end (of the pairs of other factors on
// both sides, each lies farther from it): the response turns back there, its peak towards
// the target lies between the two neighbours, and the next run looks there, until they are
// narrower than kClosed of the factor: at the vertex of the parabola through the three
// pairs where that lies inside, more than a tenth of its side from each of them, else the
// middle of the wider side. False where there is no such peak to look at, or no factor
// there may be asked.
bool peak_factor(model::Targethist& t, int n, double& out) {
  const double T = t.THTARGET;
  int k = 1;
  for (int i = 2; i <= n; ++i)
    if (std::fabs(t.THDEFL(i) - T) < std::fabs(t.THDEFL(k) - T)) k = i;
  int i = k - 1, j = k + 1;
  while (i >= 1 && t.THFACT(i) == t.THFACT(k)) --i;
  while (j <= n && t.THFACT(j) == t.THFACT(k)) ++j;
  if (i < 1 || j > n) return false;
  const double ek = std::fabs(t.THDEFL(k) - T);
  if (!(std::fabs(t.THDEFL(i) - T) > ek && std::fabs(t.THDEFL(j) - T) > ek)) return false;
  const double fa = t.THFACT(i), fk = t.THFACT(k), fb = t.THFACT(j);
  const double da = t.THDEFL(i), dk = t.THDEFL(k), db = t.THDEFL(j);
  const double scale = std::fmax(std::fabs(fk), closing_width(t, n, 0.0) / kClosed);
  if (fb - fa < kClosed * scale) return false;
  const double num = (fk - fa) * (fk - fa) * (dk - db) - (fk - fb) * (fk - fb) * (dk - da);
  const double den = (fk - fa) * (dk - db) - (fk - fb) * (dk - da);
  const double v = den != 0.0 ? fk - 0.5 * num / den : std::numeric_limits<double>::quiet_NaN();
  // The parabola's peak falls short of the target by far (it gains less than a quarter of
  // what the nearest pair still misses): the response turns back before the target, and
  // the runs are better spent beyond.
  if (std::isfinite(v)) {
    const auto L = [&](double x) {
      return da * (x - fk) * (x - fb) / ((fa - fk) * (fa - fb)) + dk * (x - fa) * (x - fb) / ((fk - fa) * (fk - fb)) +
             db * (x - fa) * (x - fk) / ((fb - fa) * (fb - fk));
    };
    const double dv = L(v);
    if ((dv - T) * (dk - T) > 0.0 && std::fabs(dv - dk) < 0.25 * std::fabs(T - dk)) return false;
  }
  const auto clear_of = [&](double x) {
    if (fa < x && x < fk) return x - fa > 0.1 * (fk - fa) && fk - x > 0.1 * (fk - fa);
    if (fk < x && x < fb) return x - fk > 0.1 * (fb - fk) && fb - x > 0.1 * (fb - fk);
    return false;
  };
  const double wide = fk - fa >= fb - fk ? std::midpoint(fa, fk) : std::midpoint(fk, fb);
  const double narrow = fk - fa >= fb - fk ? std::midpoint(fk, fb) : std::midpoint(fa, fk);
  for (const double g : {v, wide, narrow}) {
    if (std::isfinite(g) && (g != v || clear_of(g)) && may_ask(t, n, g)) {
      out = g;
      return true;
    }
  }
  return false;
}

// A neighbour of a bracket whose factor and the bracket's span more than this many times
// the bracket's width shows the curvature of another stretch of the response.
constexpr double kNearby = 2.0;

// The best estimate of the factor that gives the target between the adjacent pairs a and b
// (of the n, ascending in the factor) whose deflections hold it, f the plain interpolation
// between them. The states next to the bracket (the nearest pair of another factor below a,
// and above b) show the curvature of the response there: through each, with a and b, the
// inverse quadratic interpolation (the factor as a parabola in the deflection). Where every
// such neighbour gives one that is sound (its deflection continues the way of the
// bracket's, the three factors span at most kNearby times the bracket's width, the
// parabola goes one way with the deflection from the neighbour to the target, and its
// factor lies at most half-way from f to the end of the bracket it moves towards) and all
// lie on one side of f (the curvature seen on both sides agrees), the estimate is that of the
// neighbour whose deflection lies nearer the target; else (no neighbour, or states whose
// curvature disagrees or turns) f. A response that softens towards its capacity lies above
// the chord of its bracket, and the plain interpolation falls short of the target there.
double best_estimate(const model::Targethist& t, int n, int a, int b, double f) {
  const double T = t.THTARGET;
  const double fa = t.THFACT(a), fb = t.THFACT(b), da = t.THDEFL(a), db = t.THDEFL(b);
  if (!(fa < fb) || !((da - T) * (db - T) < 0.0) || !std::isfinite(f)) return f;
  // The parabola through a, b and neighbour k; NaN where it is not sound.
  const double none = std::numeric_limits<double>::quiet_NaN();
  const auto through = [&](int k) {
    const double fk = t.THFACT(k), dk = t.THDEFL(k);
    const bool continues = fk < fa ? (da - dk) * (db - da) > 0.0 : (dk - db) * (db - da) > 0.0;
    if (!continues || std::fmax(fb, fk) - std::fmin(fa, fk) > kNearby * (fb - fa)) return none;
    // Its divided differences in the deflection; its slope, linear in the deflection, of
    // the bracket's sign at the neighbour and at the target, else it turns back between
    // them.
    const double s1 = (fb - fa) / (db - da), s2 = ((fk - fb) / (dk - db) - s1) / (dk - da);
    const auto slope = [&](double d) { return s1 + s2 * ((d - da) + (d - db)); };
    if (!(slope(dk) * s1 > 0.0 && slope(T) * s1 > 0.0)) return none;
    const double g = fa + s1 * (T - da) + s2 * (T - da) * (T - db);
    // Not more than half-way from f to the end of the bracket it moves towards: a parabola
    // that moves farther bends with more curvature than the three states vouch for.
    if (!std::isfinite(g) || !(std::fabs(g - f) <= 0.5 * std::fabs((g > f ? fb : fa) - f))) return none;
    return g;
  };
  int i = a - 1, j = b + 1;
  while (i >= 1 && t.THFACT(i) == fa) --i;
  while (j <= n && t.THFACT(j) == fb) ++j;
  double e = none, near = 0.0;
  int side = 0;
  for (const int k : {i, j}) {
    if (k < 1 || k > n) continue;
    const double g = through(k);
    const int sg = g > f ? 1 : g < f ? -1 : 0;
    if (std::isnan(g) || sg == 0 || (side != 0 && sg != side)) return f;
    side = sg;
    const double miss = std::fabs(t.THDEFL(k) - T);
    if (std::isnan(e) || miss < near) {
      e = g;
      near = miss;
    }
  }
  return std::isnan(e) ? f : e;
}

// Whether factor f lies within what the runs among the n pairs of t carried: between 0 and
// a whole run of its sense, or below a state of that sense that a run stopped short at
// (whose load steps carried it; the step beyond failed); f 0 where a whole run was made
// at 0.
bool within_carried(const model::Targethist& t, int n, double f) {
  for (int i = 1; i <= n; ++i) {
    const double g = t.THFACT(i);
    if (f == 0.0) {
      if (g == 0.0 && t.THSHORT(i) == 0) return true;
      continue;
    }
    if (!(g * f > 0.0)) continue;
    if (t.THSHORT(i) == 0 ? std::fabs(g) >= std::fabs(f) : std::fabs(g) > std::fabs(f)) return true;
  }
  return false;
}

// The one search: the factor of the next run (THLOADF) from the pairs and the log of the
// point's runs; last: the next run is the last allowed one. True where THLOADF is a
// factor that may be asked (or the one that reached the target), false where no factor is
// worth a run. The rules, in this order:
// - no pair: 0; one pair: the secant through the origin (TARGETINTP's; the load-case run
//   asks 1 after a single pair, next_run);
// - a state that a run stopped short at, within the tolerance of the target, that a whole
//   run may still reach: its factor (not for the last run, which no run follows);
// - two adjacent pairs that hold the target: the interpolation between them (regula
//   falsi, the end that stayed while the other closed in weighed less), the interval
//   halved by every two runs unless the interpolation's run came twice as near the target
//   (inside_factor); the last run takes the best estimate (best_estimate);
// - every deflection on one side of the target: the peak of a response that turns back
//   towards it (peak_factor), then the extrapolation along the end nearer the target,
//   bounded by twice the load carried and searched inside the gap below a load not carried
//   (beyond_factor), then the grids (search_factor).
bool aim(model::Targethist& t, bool last) {
  int n = t.THCOUNT;
  if (n > model::Targethist::kPairs) n = model::Targethist::kPairs;
  const double T = t.THTARGET;
  t.THSEARCHED = 0;
  const Asked asked = last_asked(t);
  clear_ask(t);
  if (n <= 0) {
    t.THLOADF = 0.0;
    return true;
  }
  if (n == 1) {
    t.THLOADF = one_pair(T, t.THDEFL(1), t.THFACT(1));
    return may_ask(t, n, t.THLOADF);
  }

  // Put the newest pair among the older ones, which are ascending in the factor.
  const double newdefl = t.THDEFL(n);
  const double newfact = t.THFACT(n);
  insert_newest(t, n);

  // A state that a run stopped short at, within the tolerance of the target: a run at its
  // factor, which no run has made or asked (rerunnable), reaches the target and gives the
  // point its stiffness. Not as the last run: it may stop short again.
  if (!last) {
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
  // last one on a tie); a deflection that falls with the factor is handled as the mirror
  // of one that rises.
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
  // deflection of the end on the other side drawn towards the target (stayed_weight); the
  // last run takes the plain interpolation, which best_estimate bends by the curvature of
  // the states around the bracket.
  int side = 0;
  const int m = strict && !last ? closing_streak(t, n, side) : 0;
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
    // Runs on both sides of the target. A run asked between the two that left no state of
    // the point (it converged on no load step, or stopped short with the
    // controlled-component switch) shows that load not carried, whatever the farther run
    // carried on its own load steps: the interval goes from the end smaller in size up to
    // the nearest such factor. (A run that stopped short at a state of the point is among
    // the pairs.)
    const double fa = t.THFACT(a), fb = t.THFACT(b);
    const double small = std::fabs(fa) <= std::fabs(fb) ? fa : fb, large = small == fa ? fb : fa;
    double far = large;
    for (int j = 1; j <= logged_runs(t); ++j) {
      const auto& r = t.THLOG(j);
      const bool between = (r.asked - small) * (r.asked - far) < 0.0;
      if (r.reach < 1.0 && r.pair == 0 && between) far = r.asked;
    }
    // The last allowed run: the best estimate, the curvature of the states around the
    // bracket taken in, where it lies inside the interval and may be asked.
    if (last) {
      const double e = best_estimate(t, n, a, b, f);
      if (e != f && std::fmin(small, far) < e && e < std::fmax(small, far) && may_ask(t, n, e)) f = e;
      t.THLOADF = f;
    }
    return inside_factor(t, n, small, far, f, asked, last);
  }
  // A run at the target itself: its factor, the one worth a run.
  if (bracket) return may_ask(t, n, f);

  // Every deflection on one side of the target. A response that turns back towards it:
  // its peak first.
  double g = 0.0;
  if (t.THSCAN == 0.0 && peak_factor(t, n, g)) {
    t.THLOADF = g;
    return true;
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
      switch (beyond_factor(t, n, f, s, c, asked, last)) {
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
  if (!search && !searching && may_ask(t, n, f)) return true;
  // The factor worked out is that of the run nearest the target (within kSameFactor): the
  // target lies within what a factor resolves of that run, and no run is worth making.
  if (!search && !searching && same_factor(f, t.THFACT(nearest_pair(t, n, true)))) return false;
  // No two runs hold the target, and the factor worked out, or the search under way,
  // leads to no new run (or to a load the group does not carry): search for two that
  // hold it.
  if (t.THSCAN == 0.0) t.THSCAN = largest_run(t, n);
  if (!search_factor(t, n, g)) return false;
  t.THLOADF = g;
  t.THSEARCHED = 1;
  return true;
}

}  // namespace

bool target_factor(model::Targethist& t) { return aim(t, false); }

void record_target_pair(model::Targethist& t) {
  const double reach = std::isnan(t.THREACH) ? 0.0 : std::clamp(t.THREACH, 0.0, 1.0);
  // A run that reached its whole load, or (without the controlled-component switch) part
  // of it, left a state of the point: the pair of the level it reached.
  const bool state = reach >= 1.0 || (reach > 0.0 && t.THDOFONLY == 0);
  // The level of the step that failed, at or above the level reached; where the run reports
  // one below it (a step of a pass of its load steps thrown away, below the pass it kept),
  // the whole load asked: a bound never set below the state the run carried, which would
  // close the gap above it unsearched. The whole load asked where the run left no state.
  double failed = 0.0;
  if (state && reach < 1.0) {
    failed = t.THFAILED >= reach ? std::fmin(t.THFAILED, 1.0) : 1.0;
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
  t.THFINAL = 0;
  const int n = std::min(t.THCOUNT, model::Targethist::kPairs);
  if (t.THRUNMAX > 0 && t.THMADE >= t.THRUNMAX) return NextRun::None;
  if (n <= 0) {
    t.THLOADF = 0.0;
    clear_ask(t);
    // A point whose run at factor 0 left no state has nothing to go on from.
    return asked_and_stopped(t, 0.0) ? NextRun::None : NextRun::Fresh;
  }
  insert_newest(t, n);
  // The last allowed run has no run after it: it keeps to what the runs show the group
  // carries.
  const bool last = t.THRUNMAX > 1 && t.THMADE + 1 >= t.THRUNMAX;
  const int near = nearest_pair(t, n, last);
  // The run nearest the target again, the run the point ends on (THFINAL; not where it is
  // made whole at the level of a state that a run stopped short at with runs left after
  // it: a run there that stops short in turn leaves the point to go on).
  const auto repeat = [&](int why) {
    clear_ask(t);
    t.THLOADF = t.THFACT(near);
    t.THREPEAT = t.THRUNS(near);
    t.THREPEATWHY = why;
    t.THRERUN = t.THSHORT(near);
    t.THFINAL = t.THRERUN != 0 && !last ? 0 : 1;
    return NextRun::Repeat;
  };
  // Whether the run nearest the target is to be made again for the point to end on: it is
  // not the run made last (after it the point ran others, or the last run left no state),
  // or it is a state that a run stopped short at.
  const bool again = t.THRUNS(near) != t.THANCHOR + logged_runs(t) || t.THSHORT(near) != 0;

  bool fresh = false;
  if (n == 1) {
    // The load-case run runs factor 1.0 after a single pair (below a load that the group
    // has shown it does not carry: between the pair and it).
    const Asked asked = last_asked(t);
    clear_ask(t);
    double f = 1.0;
    t.THLOADF = f;
    const double c = largest_carried(t, n, 1.0);
    if (beyond_factor(t, n, f, 1.0, c, asked, last) == Beyond::Fresh) {
      fresh = true;
    } else {
      t.THLOADF = 1.0;
      fresh = !beyond_carried(t, 1.0) && may_ask(t, 1, 1.0);
    }
  } else {
    fresh = aim(t, last);
  }
  int why = 3;
  // The last allowed run: a factor aimed at the target (not one of the search's grids),
  // where the runs show that the group carries it: within a whole run of its sense, or
  // below a state of that sense that a run stopped short at. (After a single pair, factor
  // 1 as ever, unless a run of its sense has stopped short.)
  if (fresh && last) {
    const bool shown = n >= 2 || std::isfinite(smallest_stopped(t, t.THLOADF >= 0.0 ? 1.0 : -1.0));
    if (shown && (t.THSEARCHED != 0 || !within_carried(t, n, t.THLOADF))) {
      fresh = false;
      why = 1;
    }
  }
  if (fresh) return NextRun::Fresh;
  clear_ask(t);
  // No factor worth a run: the point ends on its run nearest the target; where two of its
  // runs hold the target (a jump between them that no factor resolves), as where the runs
  // are used up: not for want of a load that gives it.
  for (int i = 2; i <= n && why == 3; ++i)
    if ((t.THDEFL(i - 1) - t.THTARGET) * (t.THDEFL(i) - t.THTARGET) < 0.0) why = 1;
  if (again) return repeat(why);
  t.THREPEATWHY = why;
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
