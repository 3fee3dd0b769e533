#include "capstiff/target.hpp"

#include <array>
#include <cmath>

#include "core/context.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

namespace {

// Single-precision 1e-4: below it a deflection is taken as no response.
constexpr double kSmallDefl = 9.999999747378752e-05;

// The secant through the origin of one pair, or 1.0 when its deflection is too small.
double one_pair(double target, double defl, double fact) {
  if (std::fabs(defl) > kSmallDefl) return target * fact / defl;
  return 1.0;
}

}  // namespace

double point_param(const PointRow& row, int i) {
  if (i < PointRow::lower() || i > PointRow::upper()) return 0.0;
  return row(i);
}

void TARGETINTP(RunContext& ctx) {
  auto& t = ctx.state.targethist;
  int n = t.THCOUNT;
  if (n > model::Targethist::kPairs) n = model::Targethist::kPairs;
  const double T = t.THTARGET;
  if (n <= 0) {
    t.THLOADF = 0.0;
    return;
  }
  if (n == 1) {
    t.THLOADF = one_pair(T, t.THDEFL(1), t.THFACT(1));
    return;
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
  if (a == 0) {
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
}

void TARGETOUT(RunContext& ctx, int ch, int np, int model, double achieved, double target, const PointRow& row) {
  if (point_param(row, np + 1) == 0.0) return;
  const bool planar = model == 2;
  const int d = static_cast<int>(point_param(row, np + 2));
  io::Units& u = ctx.run.units;
  const std::string& L = ctx.tables.unitnames.ULEN2;

  static const io::Format dx("(5X,'  DISPLACEMENT X,',\\)");
  static const io::Format dy("(5X,'  DISPLACEMENT Y,',\\)");
  static const io::Format dz("(5X,'  DISPLACEMENT Z,',\\)");
  static const io::Format rx("(5X,'      ROTATION X,',\\)");
  static const io::Format ry("(5X,'      ROTATION Y,',\\)");
  static const io::Format rz("(5X,'      ROTATION Z,',\\)");
  static const io::Format tgt("('  TARGET =',\\)");
  static const io::Format unit("(' ',A2,\\)");
  static const io::Format computed("(' , COMPUTED =',\\)");

  // A displacement carries the length unit: degrees of freedom 1 and 2, and 3 in the
  // spatial model (the third planar one is the rotation).
  const bool length = d >= 1 && (d < 3 || (d == 3 && !planar));
  if (d >= 1 && d <= 6) {
    const io::Format* name[6] = {&dx, &dy, planar ? &rz : &dz, &rx, &ry, &rz};
    io::write(u, ch, *name[d - 1]);
    io::write(u, ch, tgt);
    report::PRTREAL(ctx, ch, 13, 5, target);
    if (length) io::write(u, ch, unit, L);
  }
  io::write(u, ch, computed);
  report::PRTREAL(ctx, ch, 13, 5, achieved);
  if (d < 3 || (d == 3 && !planar)) io::write(u, ch, unit, L);
  report::PRTEOL(ctx, ch);
}

}  // namespace trelk::capstiff
