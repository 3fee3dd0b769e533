/*
 * Marches a tip load and tip movement up a pile to its head, reading side friction and section
 * properties by linear interpolation at each segment. axial_march calls section_at once per
 * segment and friction_at once per fixed-point trial. It fills the caller's MarchResult from index
 * n + 1 (the tip) up toward 1 (the head).
 */
#include "loadtransfer/march.hpp"

#include <cmath>

namespace trelk::loadtransfer {

double friction_at(const CurveSet& nodes, double x, double w) {
  const int n = nodes.count;
  if (n < 1) return 0.0;
  // First node below x.
  int j = 1;
  while (j <= n && !(nodes.x(j) > x)) ++j;
  // Reached when even the first node lies below x, i.e. x is above every node, so no friction acts
  // there.
  if (j == 1) return 0.0;
  if (j > n) return tz_at(nodes.curve(n), w);
  const double xa = nodes.x(j - 1), xb = nodes.x(j);
  const double ta = tz_at(nodes.curve(j - 1), w);
  if (x == xa) return ta;
  const double tb = tz_at(nodes.curve(j), w);
  // Linear interpolation in depth, e.g. xa = 10, xb = 20, ta = 1, tb = 3 at x = 15 gives 2.
  return ta + (x - xa) * (tb - ta) / (xb - xa);
}

void section_at(const SectionList& sl, double s, double& perim, double& ae) {
  const int m = sl.count;
  int i = 1;
  while (i <= m && sl.dist(i) < s) ++i;
  if (i > m) {  // beyond the last section: its bottom values
    perim = sl.perim(m);
    ae = sl.ae(m);
    return;
  }
  const double span = i > 1 ? sl.dist(i) - sl.dist(i - 1) : 0.0;
  // s at or before the head (i = 1), or a zero-length pair, takes point i's values unchanged.
  if (!(span > 0.0)) {
    perim = sl.perim(i);
    ae = sl.ae(i);
    return;
  }
  const double f = (s - sl.dist(i - 1)) / span;
  perim = sl.perim(i - 1) + f * (sl.perim(i) - sl.perim(i - 1));
  ae = sl.ae(i - 1) + f * (sl.ae(i) - sl.ae(i - 1));
}

bool axial_march(const CurveSet& nodes, const SectionList& sl, const MarchGeometry& g, double tipload,
                 double tipmove, MarchResult& r, bool keep_last_trial) {
  const int n = g.n;
  double P = tipload, w = tipmove;
  r.segments = 0;
  r.failed_segment = 0;
  r.trials = 0;
  r.load(n + 1) = P;
  r.move(n + 1) = w;
  double s = g.L - g.dl / 2.0;   // mid-point of the lowest segment, along the axis
  double x = g.h + g.Lv - g.dlv / 2.0;  // and vertically
  for (int seg = 1; seg <= n; ++seg) {
    double perim, ae;
    section_at(sl, s, perim, ae);
    double wm = w;
    double Ptop = P, wtop = w;
    for (int trial = 1;; ++trial) {
      ++r.trials;
      const double t = friction_at(nodes, x, wm);
      const double F = t * perim * g.dl;
      Ptop = P + F;
      // Top movement adds the shortening under the mean load P + F / 2. The mid-point estimate
      // uses the lower half's mean load over dl / 2, e.g. P = 100, F = 20, dl = 2, ae = 1000 gives
      // wtop = w + 0.22 and wnext = w + 0.105.
      wtop = w + (P + F / 2.0) * g.dl / ae;
      const double wnext = w + (P + (P + Ptop) / 2.0) * (g.dl / 4.0) / ae;
      if (!std::isfinite(wnext) || !std::isfinite(wtop) || !std::isfinite(Ptop)) {
        r.failed_segment = seg;
        return false;
      }
      if (std::abs(wnext - wm) <= kMarchTolerance) break;
      if (trial >= kMarchMaxTrials) {
        // Only the first segment that fails to settle is recorded.
        if (r.failed_segment == 0) r.failed_segment = seg;
        if (!keep_last_trial) return false;
        break;  // the last trial stands
      }
      wm = wnext;
    }
    // Distance of the segment's lower node, half a segment below its mid-point s.
    r.lower_dist(seg) = s + g.dl / 2.0;
    P = Ptop;
    w = wtop;
    r.load(n + 1 - seg) = P;
    r.move(n + 1 - seg) = w;
    r.segments = seg;
    s -= g.dl;
    x -= g.dlv;
  }
  return r.failed_segment == 0;
}

}  // namespace trelk::loadtransfer
