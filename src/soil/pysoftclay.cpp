// Soft clay p-y curves (codes 1, 13, 14).
#include "soil/pysoftclay.hpp"
#include "soil/pycache.hpp"
#include "model/codes.hpp"

#include <cmath>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

namespace {

// Codes 1 and 13 take the line Kmax y below this deflection, and Kmax is the curve's secant at
// this deflection.
constexpr double kTol14 = 1e-14;  // small-deflection bound of the numeric constants
// Transition depths below this bound, and NaN, are replaced by the width b.
constexpr double kTol6 = 1e-6;    // model tolerance of the numeric constants

}  // namespace

// For example, a US c of 5 lb/in2 lies between s and 2s, which gives 0.01. The 2s–4s and 4s–8s
// classes share 0.005.
double softclay_e50_default(double c, int unitsys) {
  double s;
  if (unitsys == model::unitsys::kUS) {
    s = sp(3.472222);  // 500 lb/ft2 in lb/in2
  } else if (unitsys == model::unitsys::kSI) {
    s = sp(23.94013);  // 500 lb/ft2 in kPa
  } else {
    return sp(0.001);
  }
  if (c < s) return sp(0.02);
  if (c < 2.0 * s) return sp(0.01);
  if (c < 4.0 * s) return sp(0.005);
  if (c < 8.0 * s) return sp(0.005);
  return sp(0.004);
}

double softclay_k_default(double c, double k, int unitsys, int loadkind) {
  // Loading kind 1 takes the static table and 0 takes the cyclic one. For example, a US c of 10
  // lb/in2 falls in class 1, which gives 500 static or 200 cyclic.
  if (loadkind != 0 && loadkind != 1) return k;
  double s;
  int cls;
  if (unitsys == model::unitsys::kUS) {
    s = sp(6.944444);  // 1000 lb/ft2 in lb/in2
  } else if (unitsys == model::unitsys::kSI) {
    s = sp(47.88026);  // 1000 lb/ft2 in kPa
  } else {
    return k;
  }
  if (c < s) {
    cls = 0;
  } else if (c < 2.0 * s) {
    cls = 1;
  } else if (c < 4.0 * s) {
    cls = 2;
  } else {
    cls = 3;
  }
  static constexpr double kUsCyclic[4] = {100.0, 200.0, 400.0, 800.0};
  static constexpr double kUsStatic[4] = {250.0, 500.0, 1000.0, 2000.0};
  static constexpr double kSiCyclic[4] = {27144.7109375, 54289.421875, 108578.84375, 217157.6875};
  static constexpr double kSiStatic[4] = {67861.78125, 135723.5625, 271447.125, 542894.25};
  if (unitsys == model::unitsys::kUS) return loadkind == 1 ? kUsStatic[cls] : kUsCyclic[cls];
  return loadkind == 1 ? kSiStatic[cls] : kSiCyclic[cls];
}

SoftClayCurve softclay_curve(int code, int loadkind, double c, double gamma, double e50, double J,
                             double k, double b, double zeq) {
  SoftClayCurve cv;
  cv.code = code;
  cv.loadkind = loadkind;
  cv.zeq = zeq;

  // Ultimate resistance: wedge near the surface, flow (9 c b) below.
  double Np = 0.0;
  // With c <= 0, Np stays 0 and so pu = 0. For example, c = 5, gamma = 0.04, zeq = 100, J = 0.5
  // and b = 24 give Np ≈ 3 + 0.8 + 2.08 = 5.88 and pu ≈ 706.
  if (c > 0.0) Np = sp(3.0) + gamma * zeq / c + J * zeq / b;
  cv.pu = (Np > sp(9.0)) ? sp(9.0) * c * b : Np * c * b;

  // For example, e50 = 0.01 and b = 24 give y50 = 0.6.
  cv.y50 = sp(2.5) * e50 * b;

  // Transition depth of the cyclic curve. A degenerate value (no cohesion and no unit
  // weight gives 0 / 0) is replaced by b like any value below the tolerance.
  cv.xr = sp(6.0) * c * b / (gamma * b + J * c);
  // The negated test also catches the NaN of 0 / 0.
  if (!(cv.xr >= kTol6)) cv.xr = b;
  cv.pr = sp(0.72) * cv.pu * zeq / cv.xr;

  if (code == soilcode::kSoftClayK) {
    cv.Ki = k * zeq;
  } else {
    // 0.5 pu (y / y50)^(1/3) / y equals (0.5 pu / y50)(y50 / y)^(2/3), so at y = 1e-14 the line
    // Kmax y meets the curve without a jump.
    cv.Kmax = (sp(0.5) * cv.pu / cv.y50) * std::pow(cv.y50 / kTol14, sp(2.0 / 3.0));
  }
  return cv;
}

double SoftClayCurve::p(double y) const {
  // Code 14 skips the small-deflection line and relies on the cut by Ki y at the end.
  if (code != soilcode::kSoftClayK && y < kTol14) return Kmax * y;
  double pv;
  const double third = sp(1.0 / 3.0);
  // At 3 y50 the cube root gives 0.5 × 3^(1/3) ≈ 0.72 pu, which is the cyclic value pc, so the
  // cyclic branch starts continuous.
  if (y <= sp(3.0) * y50) {
    pv = sp(0.5) * pu * std::pow(y / y50, third);
  } else if (loadkind == 1) {
    // At 8 y50 the cube root reaches 0.5 × 2 = 1, so the plateau pu joins without a jump.
    pv = (y <= sp(8.0) * y50) ? sp(0.5) * pu * std::pow(y / y50, third) : pu;
  } else {
    const double pc = sp(0.72) * pu;
    // At or below xr the cyclic curve stays at 0.72 pu. Above xr it falls linearly from 0.72 pu at
    // 3 y50 to pr at 15 y50, over a span of 12 y50.
    if (zeq >= xr) {
      pv = pc;
    } else if (y > sp(15.0) * y50) {
      pv = pr;
    } else {
      pv = pc + (y - sp(3.0) * y50) * (pr - pc) / (sp(12.0) * y50);
    }
  }
  if (code == soilcode::kSoftClayK) pv = std::fmin(pv, Ki * y);
  return pv;
}

double SoftClayCurve::layer_sum_term(double d) const {
  if (loadkind == 1) return d * pu;
  if (loadkind == 0) return d * sp(0.72) * pu;
  return 0.0;
}

// ---------------------------------------------------------------------------------------
// The builder.

bool SoftClayBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  // Returns false as soon as a lookup sets a nonzero status.
  c_ = COHESIONAT(ctx, nd.x, status);
  if (status != 0) return false;
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  e50_ = E50AT(ctx, nd.x);
  if (e50_ <= 0.0) e50_ = softclay_e50_default(c_, ctx.run.numconst.unitsys);
  // Codes other than 13 and 14 take J = 0.5.
  J_ = (code_ == soilcode::kSoftClayJ || code_ == soilcode::kSoftClayK) ? JRQDAT(ctx, nd.x) : sp(0.5);
  // The reset leaves k = 0 for codes 1 and 13, which never read Ki.
  k_ = 0.0;
  if (code_ == soilcode::kSoftClayK) {
    k_ = SUBGRADEKAT(ctx, nd.x);
    if (k_ <= 0.0) k_ = softclay_k_default(c_, k_, ctx.run.numconst.unitsys, nd.loadkind);
  }
  b_ = nd.b;
  return true;
}

void SoftClayBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  t.b = nd.b;
  t.c = c_;
  t.gamma = gamma_;
  t.J = J_;
}

bool SoftClayBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  // The curve build cannot fail and leaves status untouched.
  cv_ = softclay_curve(code_, nd.loadkind, c_, gamma_, e50_, J_, k_, nd.b, nd.zeq);
  return true;
}

double SoftClayBuilder::ladder(int k) const {
  static constexpr double kFrac[17] = {0.0,  0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.10, 0.15,
                                       0.225, 0.30,   0.40,   0.50,   0.65, 0.80, 1.0,  1.2};
  if (k < 1 || k > 17) return 0.0;
  // The fractions scale 8 y50, where the static curve reaches pu, so point 16 lies at 8 y50 and
  // point 17 lies beyond it. For example, y50 = 0.6 puts point 2 at 0.0012.
  return sp(kFrac[k - 1]) * (sp(8.0) * cv_.y50);
}

void SoftClayBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  using model::fch::ECHOFILE;
  static const io::Format head1(
      "(/,9X,'DEPTH BELOW GS',6X,'DIAM',9X,'C',9X,'GAMMA',9X,'E50',/,"
      "15X,A2,13X,A2,7X,A3,A1,A2,A2,A1,4X,A3,A1,A2,A2,A1)");
  static const io::Format headj(
      "(/,9X,'DEPTH BELOW GS',6X,'DIAM',9X,'C',9X,'GAMMA',9X,'E50',11X,'J',/,"
      "15X,A2,13X,A2,7X,A3,A1,A2,A2,A1,4X,A3,A1,A2,A2,A1)");
  static const io::Format vals1("(8X,F10.2,6X,F10.3,3X,E11.4,2X,E11.4,1X,E12.4)");
  static const io::Format valsj("(8X,F10.2,6X,F10.3,3X,E11.4,2X,E11.4,1X,E12.4,E12.4)");
  static const io::Format eqd("(13X,'EQ. DEPTH =',F8.2,1X,A2)");
  const auto& u = ctx.tables.unitnames;
  // Codes 13 and 14 add a J column to the heading and values.
  const bool withj = code_ == soilcode::kSoftClayJ || code_ == soilcode::kSoftClayK;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, ECHOFILE, withj ? headj : head1, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2,
            u.UPOW, u.USQ, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube);
  const double zp = run::CNVDIV12(ctx, nd.z);
  const double bp = run::CNVMUL1E3(ctx, nd.b);
  const double cp = run::KIPFROMLB(ctx, run::CNVMUL144(ctx, c_));
  const double gp = run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_));
  if (withj) {
    io::write(ctx.run.units, ECHOFILE, valsj, zp, bp, cp, gp, e50_, J_);
  } else {
    io::write(ctx.run.units, ECHOFILE, vals1, zp, bp, cp, gp, e50_);
  }
  io::write(ctx.run.units, ECHOFILE, eqd, run::CNVDIV12(ctx, nd.zeq), u.ULARGE2);
}

void SoftClayBuilder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  PyBuilder::report_row(ctx, nd, k, yr, pr);
  // Beyond the origin point, a ladder deflection below 1e-14 prints the modulus the curve used
  // there: Kmax, or Ki for code 14.
  if (k > 1 && yr < 1e-14) {
    static const io::Format warn(
        "(/,29X,'**** WARNING ****',/,5X,'DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM',/,5X,"
        "'USED A SOIL MODULUS OF ',E12.4)");
    io::write(ctx.run.units, model::fch::ECHOFILE, warn, cv_.small_modulus());
  }
}

// ---------------------------------------------------------------------------------------

void PYSOFTCLAY(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // Each entry builds a fresh builder for its code and hands it to the frame's layer loop.
  SoftClayBuilder m(1);
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

void PYSOFTCLAYJ(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  SoftClayBuilder m(13);
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

void PYSOFTCLAYK(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  SoftClayBuilder m(14);
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
