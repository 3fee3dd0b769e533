#include "soil/soilprops.hpp"
#include "model/codes.hpp"

#include <cmath>
#include <mutex>
#include <string>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/tables.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/sectprops.hpp"

namespace trelk::soil {

namespace {

using Column = model::FixedArray<double, 1, model::kMaxSoilPoints>;

using model::fch::RESULTSFILE;
using model::fch::RUNTIMEFILE;

// How far a depth may lie below the deepest point of a curve before it is beyond it.
constexpr double kBeyondTol = sp(1e-8);
// A value below this counts as not given when the two sides of a layer step are combined.
constexpr double kNoValue = sp(1e-20);

// ---------------------------------------------------------------------------------------
// Beyond-curve warnings: an empty line, the heading, the value of x with the text, and the
// curve name (on the same line when the text ends in a slash). One record each, to the
// results file and then to the runtime file.

const io::Format& fmt_unit_weight() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,1X,'IS BEYOND THE EXTENT OF',/,5X,"
      "'THE INPUT CURVE FOR UNIT WEIGHT')");
  return f;
}
const io::Format& fmt_cohesion() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,' IS BEYOND THE EXTENT OF',/,5X,"
      "'THE INPUT FOR COHESION')");
  return f;
}
const io::Format& fmt_phi() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,' IS BEYOND THE EXTENT OF',/,5X,"
      "'THE INPUT PHI CURVE')");
  return f;
}
const io::Format& fmt_side_friction() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,' IS BEYOND THE EXTENT OF',/,5X,"
      "'THE INPUT MAXIMUM SKIN FRICTION')");
  return f;
}
const io::Format& fmt_tip_resistance() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,1X,'IS BEYOND THE EXTENT OF/',5X,"
      "'THE INPUT MAXIMUM TIP RESISTANCE')");
  return f;
}
const io::Format& fmt_bphi() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,1X,'IS BEYOND THE EXTENT OF/',5X,"
      "'THE INPUT STRENGTH CURVE, BPHI')");
  return f;
}
const io::Format& fmt_avg_cohesion() {
  static const io::Format f(
      "(/,29X,'**** WARNING ****',/,5X,'THE VALUE OF X =',E10.3,A,1X,'IS BEYOND THE EXTENT OF THE/',5X,"
      "'INPUT FOR AVERAGE COHESION')");
  return f;
}

// The name of the depth unit after a number: one blank and the name ("0.102E+02 M",
// "0.304E+02 FT"), whatever blanks pad the name in the report columns.
std::string depth_unit(const RunContext& ctx) {
  const std::string& u = ctx.tables.unitnames.ULARGE3;
  const auto first = u.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : " " + u.substr(first);
}

// Through the run's warning sink: kept with the pile while a pile loop runs (flushed in
// pile order), otherwise written at once under the channel's line lock. The depth is given
// in the input's length unit (feet, or metres in SI) with the unit's name.
void warn_record(RunContext& ctx, int ch, const io::Format& f, double x) {
  ctx.run.sink.warn(ctx.run.units, ch, f, run::CNVDIV12(ctx, x), depth_unit(ctx));
}

void warn_beyond(RunContext& ctx, const io::Format& f, double x) {
  warn_record(ctx, RESULTSFILE, f, x);
  warn_record(ctx, RUNTIMEFILE, f, x);
}

// The cohesion warning; in the runtime file it is framed by two free-format lines: x with
// the deepest depth plus the tolerance before it, the point count and the deepest depth
// after it. The frame is written under the channel's line lock so that the three records
// stay together (and with the pile, in a loop).
int clamp_points(int n);

void warn_cohesion(RunContext& ctx, double x) {
  const model::Soilcurves& sc = ctx.tables.soilcurves;
  const int ns = clamp_points(sc.SCNPTS);
  const double zlast = sc.SCDEPTH(ns);
  warn_record(ctx, RESULTSFILE, fmt_cohesion(), x);
  auto g = ctx.run.sink.guard(ctx.run.units, RUNTIMEFILE);
  ctx.run.sink.write_list(ctx.run.units, RUNTIMEFILE, x, zlast + kBeyondTol);
  ctx.run.sink.write(ctx.run.units, RUNTIMEFILE, fmt_cohesion(), run::CNVDIV12(ctx, x), depth_unit(ctx));
  ctx.run.sink.write_list(ctx.run.units, RUNTIMEFILE, ns, zlast);
}

// Point count of a curve, kept inside the table.
int clamp_points(int n) {
  if (n < 0) return 0;
  return n > model::kMaxSoilPoints ? model::kMaxSoilPoints : n;
}

// ---------------------------------------------------------------------------------------
// Point rule on a column of the strength curve.

enum class Step { Mean, Cohesion };

// `beyond` null: no beyond test (a depth below the deepest point plus the tolerance gives
// the deepest point's value). Otherwise *beyond is set when x lies beyond the curve.
double point_rule(const model::Soilcurves& sc, const Column& v, double x, Step step, bool* beyond) {
  const Column& z = sc.SCDEPTH;
  const int ns = clamp_points(sc.SCNPTS);
  if (ns == 0) return 0.0;
  if (ns == 1) return v(1);
  int k = 0;
  for (int i = 2; i <= ns; ++i) {
    if (z(i) >= x) {
      k = i;
      break;
    }
  }
  if (k == 0) {
    if (x > z(ns) + kBeyondTol) {
      if (beyond) {
        *beyond = true;
        return 0.0;
      }
      return v(ns);
    }
    k = ns;
  }
  if (x == z(ns)) return v(k);
  if (x == z(k)) {
    // k < ns here, since x is not the deepest depth.
    if (z(k + 1) == z(k)) {
      const double upper = v(k), lower = v(k + 1);
      if (step == Step::Cohesion) return lower < kNoValue ? upper : lower;
      if (lower < kNoValue) return upper;
      if (upper < kNoValue) return lower;
      return (upper + lower) / 2.0;
    }
    return v(k);
  }
  const double dz = z(k) - z(k - 1);
  // Only a first layer of no thickness gives an empty segment here.
  if (dz == 0.0) return x <= z(k - 1) ? v(k - 1) : v(k);
  return v(k - 1) + (x - z(k - 1)) * (v(k) - v(k - 1)) / dz;
}

// Point rule with the beyond test: warning and status on failure.
double point_tested(RunContext& ctx, const Column& v, double x, Step step, int code, const io::Format& f,
                    int& status) {
  bool beyond = false;
  const double r = point_rule(ctx.tables.soilcurves, v, x, step, &beyond);
  if (beyond) {
    if (code == kStatusBeyondCohesion)
      warn_cohesion(ctx, x);
    else
      warn_beyond(ctx, f, x);
    status = code;
    return 0.0;
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// Segment rule: the segment whose lower point is the first strictly below x, so that at a
// layer step the lower layer's segment is taken.

double segment_rule(RunContext& ctx, const Column& v, double x, bool tolerance, int code, const io::Format& f,
                    int& status) {
  const model::Soilcurves& sc = ctx.tables.soilcurves;
  const Column& z = sc.SCDEPTH;
  const int ns = clamp_points(sc.SCNPTS);
  if (ns == 0) return 0.0;
  if (ns == 1) return v(1);
  int k = 0;
  for (int i = 2; i <= ns; ++i) {
    if (z(i) > x) {
      k = i;
      break;
    }
  }
  if (k == 0) {
    if (x > z(ns) && (!tolerance || x > z(ns) + kBeyondTol)) {
      warn_beyond(ctx, f, x);
      status = code;
      return 0.0;
    }
    k = ns;
  }
  const double dz = z(k) - z(k - 1);
  if (dz < ctx.run.numconst.tol6) return (v(k - 1) + v(k)) / 2.0;
  return v(k - 1) + (x - z(k - 1)) * (v(k) - v(k - 1)) / dz;
}

// ---------------------------------------------------------------------------------------
// Average from the top of the profile T = XTOP(1) down to x over a curve (z, v) of n
// points. Returns false when x lies below the deepest point; `sum` then holds the average
// of the curve down to its deepest point (divided by x - T).

bool average_to(const Column& z, const Column& v, int n, double top, double x, double tol, double& sum) {
  const double d = x - top;
  sum = 0.0;
  for (int k = 2; k <= n; ++k) {
    const double t = z(k) - z(k - 1);
    if (z(k) <= x) {
      sum += (v(k - 1) + v(k)) / 2.0 * t / d;
      continue;
    }
    if (t >= tol) {
      const double dx = x - z(k - 1);
      const double slope = (v(k) - v(k - 1)) / t;
      sum += 0.5 * dx * (2.0 * v(k - 1) + dx * slope) / d;
    }
    return true;
  }
  return !(x > z(n));
}

// ---------------------------------------------------------------------------------------
// z/D tables.

double zd_table(RunContext& ctx, int pile, double x, double D, const double* zd, const double* val, int n) {
  const double z = (x - ctx.run.arrays.PILEGRDX(pile)) / D;
  int i = n;
  for (int j = 2; j <= n; ++j) {
    if (zd[j - 1] > z) {
      i = j;
      break;
    }
  }
  return val[i - 2] + (z - zd[i - 2]) * (val[i - 1] - val[i - 2]) / (zd[i - 1] - zd[i - 2]);
}

const double kZdA[6] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
const double kValA[6] = {sp(0.223), sp(0.46), sp(0.55), sp(0.59), sp(0.60), sp(0.60)};
const double kZdB[4] = {0.0, 1.0, 2.0, 3.0};
const double kValB[4] = {sp(0.20), sp(0.29), sp(0.30), sp(0.30)};

}  // namespace

// ---------------------------------------------------------------------------------------

int LAYERTYPEAT(RunContext& ctx, double x) {
  const model::Soillayers& sl = ctx.tables.soillayers;
  int n = sl.NLAYER;
  if (n > model::kMaxSoilLayers) n = model::kMaxSoilLayers;
  if (n < 1) return 0;
  if (x < sl.XTOP(1) || x > sl.XBOT(n)) return 0;
  for (int i = 1; i <= n; ++i)
    if (sl.XTOP(i) <= x && x <= sl.XBOT(i)) return sl.KSOIL(i);
  return 0;
}

double AVGUNITWT(RunContext& ctx, double x, int& status) {
  const model::Soilcurves& sc = ctx.tables.soilcurves;
  const int n = clamp_points(sc.SCWNPTS);
  if (n == 0) return 0.0;
  const double top = ctx.tables.soillayers.XTOP(1);
  if (x < top) return 0.0;
  if (x - top < ctx.run.numconst.tol6) {
    // At the very top: the first positive unit weight.
    for (int k = 1; k <= n; ++k)
      if (sc.SCGAMMA(k) > 0.0) return sc.SCGAMMA(k);
    return sc.SCGAMMA(n);
  }
  double sum = 0.0;
  if (average_to(sc.SCWDEPTH, sc.SCGAMMA, n, top, x, ctx.run.numconst.tol6, sum)) return sum;
  if (x > sc.SCWDEPTH(n) + kBeyondTol) {
    warn_beyond(ctx, fmt_unit_weight(), x);
    status = kStatusBeyondUnitWeight;
    return 0.0;
  }
  return sum;
}

double SUBGRADEKAT(RunContext& ctx, double x) {
  return point_rule(ctx.tables.soilcurves, ctx.tables.soilcurves.SCKPY, x, Step::Mean, nullptr);
}
double ROCKEMAT(RunContext& ctx, double x) {
  return point_rule(ctx.tables.soilcurves, ctx.tables.soilcurves.SCEROCK, x, Step::Mean, nullptr);
}
double E50AT(RunContext& ctx, double x) {
  return point_rule(ctx.tables.soilcurves, ctx.tables.soilcurves.SCE50, x, Step::Mean, nullptr);
}
double JRQDAT(RunContext& ctx, double x) {
  return point_rule(ctx.tables.soilcurves, ctx.tables.soilcurves.SCJRQD, x, Step::Mean, nullptr);
}

double COHESIONAT(RunContext& ctx, double x, int& status) {
  return point_tested(ctx, ctx.tables.soilcurves.SCCOHES, x, Step::Cohesion, kStatusBeyondCohesion, fmt_cohesion(),
                      status);
}

double COHESIONAT2(RunContext& ctx, double x) {
  const model::Soilcurves& sc = ctx.tables.soilcurves;
  if (clamp_points(sc.SCNPTS) == 0) return 0.0;
  if (x < sc.SCDEPTH(1)) return 0.0;
  const double k = point_rule(sc, sc.SCKPY, x, Step::Mean, nullptr);
  if (std::fabs(k) > sp(1e-4)) return k;

  bool beyond = false;
  double c = point_rule(sc, sc.SCCOHES, x, Step::Cohesion, &beyond);
  if (beyond) {
    warn_cohesion(ctx, x);
    c = 0.0;
  }
  const bool si = ctx.run.numconst.unitsys == model::unitsys::kSI;
  if (si) c = c / sp(6.895);  // kPa to psi
  double kc;
  if (c <= sp(3.47))
    kc = 50.0;
  else if (c <= sp(6.94))
    kc = 100.0;
  else if (c <= sp(13.9))
    kc = 500.0;
  else if (c <= sp(27.8))
    kc = 1000.0;
  else
    kc = 2000.0;
  if (si) kc = kc * sp(271.5);  // lb/in3 to kN/m3
  return kc;
}

double AVGCOHESION(RunContext& ctx, double x, int& status) {
  const model::Soilcurves& sc = ctx.tables.soilcurves;
  const int n = clamp_points(sc.SCNPTS);
  if (n == 0) return 0.0;
  const double top = ctx.tables.soillayers.XTOP(1);
  if (x < top) return 0.0;
  const double d = x - top;
  if (d < ctx.run.numconst.tol6) return COHESIONAT(ctx, x, status);
  double sum = 0.0;
  if (average_to(sc.SCDEPTH, sc.SCCOHES, n, top, x, ctx.run.numconst.tol6, sum)) return sum;
  // Below the deepest point: extend the last segment's variation down to x.
  warn_record(ctx, RESULTSFILE, fmt_avg_cohesion(), x);
  const double zl = sc.SCDEPTH(n), vl = sc.SCCOHES(n);
  double slope = 0.0;
  if (n >= 2) {
    const double t = zl - sc.SCDEPTH(n - 1);
    // A last segment of no thickness has no slope to extend: the value stays constant.
    if (t >= ctx.run.numconst.tol6) slope = (vl - sc.SCCOHES(n - 1)) / t;
  }
  const double dx = x - zl;
  return sum + 0.5 * dx * (2.0 * vl + dx * slope) / d;
}

double PHIAT(RunContext& ctx, double x, int& status) {
  return point_tested(ctx, ctx.tables.soilcurves.SCPHI, x, Step::Mean, kStatusBeyondPhi, fmt_phi(), status);
}

double FMAXAT(RunContext& ctx, double x, int& status) {
  return segment_rule(ctx, ctx.tables.soilcurves.SCFMAX, x, true, kStatusBeyondSideFriction, fmt_side_friction(), status);
}
double TIPMAXAT(RunContext& ctx, double x, int& status) {
  return segment_rule(ctx, ctx.tables.soilcurves.SCQMAX, x, true, kStatusBeyondTipResistance, fmt_tip_resistance(),
                      status);
}
double BPHIAT(RunContext& ctx, double x, int& status) {
  return segment_rule(ctx, ctx.tables.soilcurves.SCPHI, x, false, kStatusBeyondBphi, fmt_bphi(), status);
}

double DEPTHFACA(RunContext& ctx, int pile, int type, double x) {
  return zd_table(ctx, pile, x, PSECTDIAM(ctx, pile, type, x), kZdA, kValA, 6);
}
double DEPTHFACB(RunContext& ctx, int pile, int type, double x) {
  return zd_table(ctx, pile, x, PSECTDIAM(ctx, pile, type, x), kZdB, kValB, 4);
}
double DEPTHFACA2(RunContext& ctx, int pile, double x, double D) { return zd_table(ctx, pile, x, D, kZdA, kValA, 6); }
double DEPTHFACB2(RunContext& ctx, int pile, double x, double D) { return zd_table(ctx, pile, x, D, kZdB, kValB, 4); }

double USERZDTAB(RunContext& ctx, int pile, int type, double x, const std::array<double, 10>& values,
                 const std::array<double, 10>& zd) {
  return zd_table(ctx, pile, x, PSECTDIAM(ctx, pile, type, x), zd.data(), values.data(), 10);
}
double USERZDTAB2(RunContext& ctx, int pile, double x, double D, const std::array<double, 10>& values,
                  const std::array<double, 10>& zd) {
  return zd_table(ctx, pile, x, D, zd.data(), values.data(), 10);
}

double RESULTANT(double a, double b) {
  if (std::fabs(a) < sp(1e-24)) a = 0.0;
  if (std::fabs(b) < sp(1e-24)) b = 0.0;
  return std::sqrt(a * a + b * b);
}

}  // namespace trelk::soil
