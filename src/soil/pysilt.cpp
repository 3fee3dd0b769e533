// Silt p-y curves (code 7).
#include "soil/pysilt.hpp"
#include "soil/pycache.hpp"

#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "report/common/print.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace {

// Friction angles below this bound, in radians, stop the curve build with the zero-friction status
// at every node except the one flagged first.
constexpr double kZeroPhi = 1e-10;                  // zero-friction test (a full double)
// The slope test compares cos²(0) − cos²(phi), which is sin²(phi), with this bound: phi = 30°
// gives 0.25 and passes, while phi = 0 gives 0 and fails.
constexpr double kSlopeTol = 1.000000013351432e-10; // slope test (1e-10 as a single)

}  // namespace

// Builds the frictional and cohesive parts, then picks the shape by where the initial line Ki y
// first meets the curve: before ym gives shape 1, on the straight segment gives shape 2, at or
// past yu gives shape 3, and any other case falls back to shape 1.
SiltCurve silt_curve(double gamma, double c, double phi, double k, double b, double z, double zeq, double A,
                     double B, double pi) {
  SiltCurve cv;
  const SandAngles a = sand_angles(phi, pi);
  cv.A = A;
  cv.B = B;
  cv.k = k;
  // The initial modulus grows with the equivalent depth, so zeq <= 0 makes Ki <= 0 and leads to
  // the zero curve below.
  cv.Ki = k * zeq;

  // Frictional part: leading factor at the true depth, bracket at zeq.
  cv.pst = gamma * z * sand_wedge_bracket(a, zeq, b);
  cv.psd = gamma * z * sand_flow_factor(a, b);
  // The lesser of the wedge and flow forms governs, as in the sand model.
  cv.pphi = std::fmin(cv.pst, cv.psd);

  // Cohesive part (soft clay with J = 0.5); no cohesion, no cohesive part.
  if (c > 0.0) {
    // For example, gamma zeq / c = 4 and zeq / b = 2 give Np = 4 + 3 + 1 = 8, which is below the
    // cap, so pc = 8 c b.
    cv.Np = gamma * zeq / c + sp(3.0) + sp(0.5) * zeq / b;
    cv.pc = (cv.Np < sp(9.0)) ? cv.Np * c * b : sp(9.0) * c * b;
  } else {
    // An infinite Np marks a layer without cohesion.
    cv.Np = std::numeric_limits<double>::infinity();
    cv.pc = 0.0;
  }

  cv.ym = b / sp(60.0);
  cv.yu = sp(3.0) * b / sp(80.0);
  cv.pu = A * cv.pphi;
  // pm carries the cohesive part but pu does not, so cohesion can make pm exceed pu and the
  // straight segment fall (m < 0).
  cv.pm = sp(1.5) * cv.pphi + cv.pc;

  // The negated tests also catch NaN. The zero curve still gets shape 1 and yk = 2b so that the
  // report ladder spreads its points.
  if (!(cv.Ki > 0.0) || !(b > 0.0)) {
    cv.zero = true;
    cv.shape = 1;
    cv.yk = sp(2.0) * b;
    return cv;
  }

  const double Ki = cv.Ki, ym = cv.ym, yu = cv.yu, pm = cv.pm, pu = cv.pu;
  // For example, pm = 10, pu = 16, ym = 0.4 and yu = 0.9 give m = 6 / 0.5 = 12.
  cv.m = (pu - pm) / (yu - ym);
  const double m = cv.m;
  // The negated test sends a NaN pm here as well.
  if (!(pm > 0.0)) {
    // No resistance at ym: the parabola is 0.
    cv.n = 1.0;
    cv.e = 1.0;
    cv.C = 0.0;
    cv.yk = 0.0;
  } else if (m == 0.0) {
    // pu = pm: the parabola flattens into the line p = pm, met by the initial line at pm / Ki.
    cv.n = std::numeric_limits<double>::infinity();
    cv.e = 0.0;
    cv.C = pm;
    cv.yk = pm / Ki;
  } else {
    // Continuing the example, n = 10 / (12 × 0.4) ≈ 2.083, e ≈ 0.48 and C = 10 / 0.4^0.48 ≈ 15.5,
    // so the parabola reaches pm exactly at ym.
    cv.n = pm / (std::fabs(m) * ym);
    cv.e = 1.0 / cv.n;
    cv.C = pm / std::pow(ym, cv.e);
    if (cv.n == 1.0) {
      // The parabola is the line C y: followed from the origin when flatter than Ki y.
      cv.yk = (cv.C < Ki) ? 0.0 : ym;
    } else {
      // Solves Ki y = C y^e: y^(1−e) = C / Ki, so y = (C / Ki)^(n/(n−1)). With Ki = 100 the
      // example gives yk ≈ 0.0277 < ym, which is shape 1.
      cv.yk = std::pow(cv.C / Ki, cv.n / (cv.n - 1.0));
    }
  }

  if (cv.yk >= 0.0 && cv.yk < ym) {
    cv.shape = 1;
    return cv;
  }
  // Crossing of Ki y with pm + m (y − ym): Ki y = pm + m y − m ym gives y = (pm − m ym) / (Ki −
  // m).
  cv.y2 = (pm - ym * m) / (Ki - m);
  if (ym <= cv.y2 && cv.y2 < yu) {
    cv.shape = 2;
    return cv;
  }
  // Where the initial line reaches the plateau pu.
  cv.y3 = pu / Ki;
  cv.shape = (cv.y3 >= yu) ? 3 : 1;
  return cv;
}

double SiltCurve::p(double y) const {
  // In every shape below, each branch is cut to Ki y through fmin.
  if (zero) return 0.0;
  const double line = Ki * y;
  switch (shape) {
    case 2:
      if (y <= y2) return line;
      // Ki y2 equals pm + m (y2 − ym), because y2 is the crossing, so the segment starts on the
      // initial line.
      if (y <= yu) return std::fmin(line, Ki * y2 + m * (y - y2));
      return std::fmin(line, pu);
    case 3:
      if (y <= y3) return line;
      return std::fmin(line, pu);
    default:
      if (y <= yk) return line;
      // C is 0 only when pm <= 0, and then the parabola section is 0.
      if (y <= ym) return std::fmin(line, (C == 0.0) ? 0.0 : C * std::pow(y, e));
      if (y <= yu) return std::fmin(line, pm + m * (y - ym));
      return std::fmin(line, pu);
  }
}

double SiltCurve::ladder(int k) const {
  // Point 1 is the origin, and points outside 1..17 are 0.
  if (k <= 1 || k > 17) return 0.0;
  switch (shape) {
    case 2:
      // Points 1 to 9 split [0, y2] into eighths, points 10 to 14 step by sixths of (y2, yu), and
      // point 15 lands on yu.
      if (k <= 9) return (k - 1) * y2 / 8.0;
      if (k <= 14) return y2 + (k - 9) * (yu - y2) / 6.0;
      if (k == 15) return yu;
      if (k == 16) return sp(1.1) * yu;
      return sp(1.2) * yu;
    case 3:
      // Twelfths up to y3 itself at point 13, then steps beyond it.
      if (k <= 12) return (k - 1) * y3 / 12.0;
      if (k == 13) return y3;
      if (k == 14) return sp(1.05) * y3;
      if (k == 15) return sp(1.1) * y3;
      if (k == 16) return sp(1.15) * y3;
      return sp(1.2) * y3;
    default:
      if (k <= 12) {
        // When yk lies well below ym, points 2 and 3 are yk / 2 and yk, and points 4 to 12 step by
        // tenths toward ym. Otherwise points 1 to 7 take sixths of yk and points 8 to 12 take
        // sixths of the gap to ym.
        if (yk <= sp(0.75) * ym) {
          if (k == 2) return yk / 2.0;
          if (k == 3) return yk;
          return yk + (k - 3) * (ym - yk) / 10.0;
        }
        if (k <= 7) return (k - 1) * yk / 6.0;
        return yk + (k - 7) * (ym - yk) / 6.0;
      }
      if (k == 13) return ym;
      if (k == 14) return (2.0 * ym + yu) / 3.0;
      if (k == 15) return (ym + 2.0 * yu) / 3.0;
      if (k == 16) return yu;
      return sp(1.2) * yu;
  }
}

void write_silt_slope_block(RunContext& ctx, int channel) {
  // Written from inside the parallel pile loops: through the run's warning sink.
  static const io::Format fmt(
      "(/,/,7X,'WARNING-------The Angle of the slope can not',/,"
      "7X,'              be greater than the internal  ',/,"
      "7X,'              friction angle of the silt.   ',/)");
  ctx.run.sink.warn(ctx.run.units, channel, fmt);
}

// ---------------------------------------------------------------------------------------
// The builder.

bool SiltBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  // A status already set on entry, or set by any lookup, ends the node. The lookups run in the
  // order gamma, c, phi and k.
  if (status != 0) return false;
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  c_ = COHESIONAT(ctx, nd.x, status);
  if (status != 0) return false;
  phi_ = PHIAT(ctx, nd.x, status);
  if (status != 0) return false;
  k_ = SUBGRADEKAT(ctx, nd.x);
  // A k of 0 or less goes to KCLAYDEF together with this node's gamma, c, phi, unit system and
  // loading kind.
  if (k_ <= 0.0) KCLAYDEF(gamma_, c_, phi_, k_, ctx.run.numconst.unitsys, nd.loadkind);
  pi_ = ctx.run.numconst.pi;
  return true;
}

void SiltBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  sand_eqdepth_terms(sand_angles(phi_, pi_), nd.b, gamma_, nd.z, nd.loadkind, t);
  // The sand terms carry only the friction; the cohesion is added so that the equivalent depth of
  // a lower layer sees both.
  t.c = c_;
}

bool SiltBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  using model::fch::ECHOFILE;
  using model::fch::RUNTIMEFILE;
  // The zero-friction block goes to both the echo and runtime channels before the run status is
  // set.
  if (!nd.first && phi_ < kZeroPhi) {
    write_zero_phi_block(ctx, ECHOFILE, "SILT");
    write_zero_phi_block(ctx, RUNTIMEFILE, "SILT");
    status = kStatusSiltZeroPhi;
    return false;
  }
  // The ground surface is level: the slope angle 0 may not exceed the friction angle.
  const double c0 = std::cos(0.0), cp = std::cos(phi_);
  // Because cos 0 = 1 the test is sin²(phi) < tol, so it also stops a near-zero phi at the node
  // that the check above skips.
  if (c0 * c0 - cp * cp < kSlopeTol) {
    write_silt_slope_block(ctx, RUNTIMEFILE);
    write_silt_slope_block(ctx, ECHOFILE);
    status = kStatusSiltSlope;
    return false;
  }
  const double A = sand_table_at(ctx, nd, sand_A(nd.loadkind));
  const double B = sand_table_at(ctx, nd, sand_B(nd.loadkind));
  cv_ = silt_curve(gamma_, c_, phi_, k_, nd.b, nd.z, nd.zeq, A, B, pi_);
  // Shifting after silt_curve makes layer_sum_term a trapezoid over consecutive nodes: tprev 2,
  // tcur 4 and d = 0.5 give 1.5.
  tprev_ = tcur_;
  tcur_ = cv_.A * cv_.pphi;
  return true;
}

void SiltBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  using model::fch::ECHOFILE;
  static const io::Format head(
      "(/,/,5X,'DEPTH',6X,'DIAM',6X,'PHI',2X,'GAMMA AVG',8X,'A',9X,'B',5X,'Puc',7X,'Puf',/,"
      "7X,A2,8X,A2,12X,A3,A1,A2,A2,A1,22X,A3,A1,A2,4X,A3,A1,A2,/,"
      "2F10.2,F10.1,E10.3,2F10.2,2E10.3)");
  static const io::Format eqd("(13X,'EQ. DEPTH =',F8.2,1X,A2)");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  // Only the first character of UCUBE is printed. phi is shown in degrees, Puc is pc and Puf is
  // pphi.
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,
            u.UFORCEK3, u.USLASH, u.USMALL2, u.UFORCEK3, u.USLASH, u.USMALL2, run::CNVDIV12(ctx, nd.z),
            run::CNVMUL1E3(ctx, nd.b), phi_ * 180.0 / pi_, run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_)),
            cv_.A, cv_.B, run::KIPFROMLB(ctx, cv_.pc), run::KIPFROMLB(ctx, cv_.pphi));
  io::write(ctx.run.units, ECHOFILE, eqd, run::CNVDIV12(ctx, nd.zeq), u.ULARGE2);
}

void PYSILT(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
            NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // A fresh builder per call starts tprev_ and tcur_ at 0, so the first node's trapezoid pairs its
  // value with 0.
  SiltBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
