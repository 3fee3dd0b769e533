// Sand p-y curves (code 4) and the pieces of the sand family.
#include "soil/pysand.hpp"
#include "soil/pycache.hpp"

#include <cmath>
#include <mutex>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace {

// A friction angle below this has no wedge: the curve constants would be 0 / 0.
constexpr double kZeroPhi = 1e-10;

// Passes each of the ten literal values through sp, so every table below holds the same rounded
// values wherever it is read.
std::array<double, 10> sp_table(const double (&v)[10]) {
  std::array<double, 10> t{};
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>(i)] = sp(v[i]);
  return t;
}

// The depth-ratio column shared by the A and B tables, paired entry for entry with them.
const double kZd[10] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
const double kAStatic[10] = {2.83, 2.48, 2.11, 1.76, 1.48, 1.23, 1.06, 0.90, 0.88, 0.88};
const double kBStatic[10] = {2.14, 1.83, 1.54, 1.27, 1.05, 0.86, 0.71, 0.53, 0.50, 0.50};
const double kACyclic[10] = {0.75, 0.93, 1.07, 1.11, 1.03, 0.98, 0.94, 0.90, 0.88, 0.88};
const double kBCyclic[10] = {0.53, 0.72, 0.83, 0.86, 0.82, 0.77, 0.70, 0.55, 0.55, 0.55};

}  // namespace

// Built on the first call only; the C++ rules for function-local statics make that first build
// happen once even when the pile loops run in parallel.
const std::array<double, 10>& sand_zd() {
  static const std::array<double, 10> t = sp_table(kZd);
  return t;
}

// A loadkind of 1 selects the static column; every other value, not only 2, selects the cyclic
// one. sand_B makes the same choice.
const std::array<double, 10>& sand_A(int loadkind) {
  static const std::array<double, 10> s = sp_table(kAStatic);
  static const std::array<double, 10> c = sp_table(kACyclic);
  return loadkind == 1 ? s : c;
}

const std::array<double, 10>& sand_B(int loadkind) {
  static const std::array<double, 10> s = sp_table(kBStatic);
  static const std::array<double, 10> c = sp_table(kBCyclic);
  return loadkind == 1 ? s : c;
}

// Pass 1, or a cap member in progress, reads the table through USERZDTAB2 with the node width;
// every other node reads it through USERZDTAB with the soil type.
double sand_table_at(RunContext& ctx, const PyNode& nd, const std::array<double, 10>& values) {
  if (nd.pass == 1 || ctx.state.capmemstate.member == 1) {
    return USERZDTAB2(ctx, nd.pile, nd.zdpos, nd.b, values, sand_zd());
  }
  return USERZDTAB(ctx, nd.pile, nd.type, nd.zdpos, values, sand_zd());
}

// Angles are in radians, with pi supplied by the caller. For phi = pi/6 (30 degrees): alpha =
// pi/12, beta = pi/3, and Ka = tan^2(pi/6) = 1/3. K0 is fixed at 0.4 whatever phi is.
SandAngles sand_angles(double phi, double pi) {
  SandAngles a;
  a.phi = phi;
  a.alpha = phi / 2.0;
  a.beta = pi / 4.0 + phi / 2.0;
  a.K0 = sp(0.4);
  const double t = std::tan(pi / 4.0 - phi / 2.0);
  a.Ka = t * t;
  return a;
}

// Gives the wedge resistance per unit of gamma times depth; sand_node multiplies it by gamma zeq
// to get pst. tan(beta - phi) = tan(pi/4 - phi/2) is a divisor here, which is why curve refuses
// phi below kZeroPhi.
double sand_wedge_bracket(const SandAngles& a, double H, double b) {
  const double tp = std::tan(a.phi), ta = std::tan(a.alpha), tb = std::tan(a.beta);
  const double tbp = std::tan(a.beta - a.phi);
  const double sb = std::sin(a.beta), ca = std::cos(a.alpha);
  return a.K0 * H * tp * sb / (tbp * ca) + (tb / tbp) * (b + H * tb * ta) + a.K0 * H * tb * (tp * sb - ta) -
         a.Ka * b;
}

// t4 * t4 is tan^8(beta). sand_node scales this factor by gamma at the true depth z, whereas the
// wedge uses the equivalent depth zeq.
double sand_flow_factor(const SandAngles& a, double b) {
  const double tb = std::tan(a.beta), tp = std::tan(a.phi);
  const double t4 = tb * tb * tb * tb;
  return a.Ka * b * (t4 * t4 - 1.0) + a.K0 * b * tp * t4;
}

// Fills the terms the equivalent-depth pass needs; only the A column of this load kind is passed,
// with its depth ratios.
void sand_eqdepth_terms(const SandAngles& a, double b, double gamma, double z, int loadkind, EqDepthTerms& t) {
  t.b = b;
  t.gamma = gamma;
  t.phi = a.phi;
  t.alpha = a.alpha;
  t.beta = a.beta;
  t.K0 = a.K0;
  t.Ka = a.Ka;
  const double tb = std::tan(a.beta);
  t.tan2beta = tb * tb;
  t.z = z;
  t.avals = sand_A(loadkind);
  t.azd = sand_zd();
}

// ---------------------------------------------------------------------------------------

SandCurve sand_curve(double pu, double pm, double Ki, double b, double zeq) {
  SandCurve cv;
  cv.pu = pu;
  cv.pm = pm;
  // ym = b/60 and yu = 3b/80 depend on the width alone. For b = 24, ym = 0.4 and yu = 0.9.
  cv.ym = b / sp(60.0);
  cv.yu = sp(3.0) * b / sp(80.0);
  // The negated tests also send NaN depths and widths to the zero curve.
  if (!(zeq > 0.0) || !(b > 0.0)) {
    // No depth (or no width): no curve constants, a zero curve.
    cv.zero = true;
    cv.Ki = 0.0;
    cv.yk = sp(2.0) * b;
    return cv;
  }
  cv.Ki = Ki;
  cv.m = (pu - pm) / (cv.yu - cv.ym);
  if (!(pm > 0.0) || !(cv.m > 0.0)) {
    // No resistance to shape a parabola (no unit weight): the parabola is 0.
    cv.n = 1.0;
    cv.C = 0.0;
    cv.yk = 0.0;
    return cv;
  }
  // n and C make the parabola C y^(1/n) pass through (ym, pm) with slope m there. yk is where it
  // crosses the initial line Ki y. For example, pu = 88, pm = 50, ym = 0.4 and yu = 0.9 give m =
  // 76 and n ≈ 1.645.
  cv.n = pm / (cv.m * cv.ym);
  cv.C = pm / std::pow(cv.ym, 1.0 / cv.n);
  if (cv.n == 1.0) {
    // The parabola is the line C y: the initial line stays below it up to ym when it is
    // the flatter one, else the curve follows C y from the origin.
    cv.yk = (cv.C < Ki) ? 0.0 : cv.ym;
  } else {
    cv.yk = std::pow(cv.C / Ki, cv.n / (cv.n - 1.0));
  }
  return cv;
}

// The segments are: pu from yu on; the line between ym and yu; the parabola between yk and ym; the
// initial line below yk. The final fmin keeps every segment at or below Ki y.
double SandCurve::p(double y) const {
  if (zero) return 0.0;
  double pv;
  if (y >= ym) {
    pv = (y >= yu) ? pu : pm + m * (y - ym);
  } else if (yk < y) {
    pv = (C == 0.0) ? 0.0 : C * std::pow(y, 1.0 / n);
  } else {
    pv = Ki * y;
  }
  return std::fmin(pv, Ki * y);
}

// k = 1 gives 0, k = 2 gives base/2 and k = 3 gives base. k = 4..12 step by tenths toward ym, so k
// = 12 stops at 0.9 of the way. Then come ym, the two thirds between ym and yu, yu, and 1.2 yu.
// Any k outside 1..17 gives 0.
double SandCurve::ladder(int k) const {
  const double base = (yk <= ym) ? yk : ym / 10.0;
  if (k <= 1 || k > 17) return 0.0;
  if (k == 2) return base / 2.0;
  if (k == 3) return base;
  if (k <= 12) return base + (ym - base) * (k - 3) / 10.0;
  switch (k) {
    case 13: return ym;
    case 14: return (yu + 2.0 * ym) / 3.0;
    case 15: return (2.0 * yu + ym) / 3.0;
    case 16: return yu;
    default: return sp(1.2) * yu;
  }
}

SandNode sand_node(double gamma, double phi, double k, double b, double z, double zeq, double A, double B,
                   int unitsys, double pi) {
  SandNode nd;
  const SandAngles a = sand_angles(phi, pi);
  nd.k = k;
  // A subgrade modulus of zero or less lets KSANDFIT set k from phi, gamma and the unit system.
  if (nd.k <= 0.0) KSANDFIT(phi, gamma, nd.k, unitsys);
  const double Ki = nd.k * zeq;
  nd.pst = gamma * zeq * sand_wedge_bracket(a, zeq, b);
  nd.psd = gamma * z * sand_flow_factor(a, b);
  // The smaller of the wedge and flow resistances governs; A and B scale it into pu and pm.
  const double ps = std::fmin(nd.pst, nd.psd);
  nd.A = A;
  nd.B = B;
  nd.cv = sand_curve(A * ps, B * ps, Ki, b, zeq);
  return nd;
}

void write_zero_phi_block(RunContext& ctx, int channel, const char* soil) {
  // Written from inside the parallel pile loops: through the run's warning sink.
  static const io::Format fmt(
      "(/,7X,'--------------------WARNING----------------------',/,"
      "7X,'THE FRICTION ANGLE IS 0 FOR ',A4,' ACCORING TO THE INPUT',/,"
      "7X,'DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.')");
  // The soil name is printed through an A4 edit descriptor.
  ctx.run.sink.warn(ctx.run.units, channel, fmt, std::string_view(soil));
}

// ---------------------------------------------------------------------------------------
// The builder.

bool SandBuilder::lookup(RunContext& ctx, const PyNode& nd, int& status) {
  // Every read is followed by a status check. The stored gamma, phi, k and pi feed eqdepth_terms,
  // curve and report_header, so lookup has to succeed before any of them is called.
  if (status != 0) return false;
  gamma_ = AVGUNITWT(ctx, nd.x, status);
  if (status != 0) return false;
  phi_ = PHIAT(ctx, nd.x, status);
  if (status != 0) return false;
  k_ = SUBGRADEKAT(ctx, nd.x);
  pi_ = ctx.run.numconst.pi;
  return true;
}

void SandBuilder::eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const {
  sand_eqdepth_terms(sand_angles(phi_, pi_), nd.b, gamma_, nd.z, nd.loadkind, t);
}

bool SandBuilder::curve(RunContext& ctx, const PyNode& nd, int& status) {
  // The curve needs a friction angle: without one the wedge has no shape.
  if (phi_ < kZeroPhi) {
    write_zero_phi_block(ctx, model::fch::RUNTIMEFILE, "SAND");
    write_zero_phi_block(ctx, model::fch::ECHOFILE, "SAND");
    status = kStatusSandZeroPhi;
    return false;
  }
  const double A = sand_table_at(ctx, nd, sand_A(nd.loadkind));
  const double B = sand_table_at(ctx, nd, sand_B(nd.loadkind));
  node_ = sand_node(gamma_, phi_, k_, nd.b, nd.z, nd.zeq, A, B, ctx.run.numconst.unitsys, pi_);
  return true;
}

// The header reads node_, so it is only meaningful after curve has succeeded for this node. Phi is
// printed in degrees, and the equivalent depth goes on its own line after the header.
void SandBuilder::report_header(RunContext& ctx, const PyNode& nd) {
  using model::fch::ECHOFILE;
  static const io::Format head(
      "(/,11X,'DEPTH BELOW GS',6X,'DIAM',6X,'PHI',5X,'GAMMA',10X,'A',9X,'B',15X,'PCT',7X,'PCD',/,"
      "17X,A2,13X,A2,13X,A3,A1,A2,A2,A1,/,"
      "10X,F10.2,5X,2F10.2,E10.2,2F10.2,10X,2E10.2)");
  static const io::Format eqd("(13X,'EQ. DEPTH =',F8.2,1X,A2)");
  const auto& u = ctx.tables.unitnames;
  const std::string_view cube = std::string_view(u.UCUBE).substr(0, 1);
  io::write(ctx.run.units, ECHOFILE, head, u.ULARGE2, u.USMALL2, u.UFORCEK3, u.USLASH, u.ULARGE2, u.UPOW, cube,
            run::CNVDIV12(ctx, nd.z), run::CNVMUL1E3(ctx, nd.b), phi_ * 180.0 / pi_,
            run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, gamma_)), node_.A, node_.B, run::KIPFROMLB(ctx, node_.pst),
            run::KIPFROMLB(ctx, node_.psd));
  io::write(ctx.run.units, ECHOFILE, eqd, run::CNVDIV12(ctx, nd.zeq), u.ULARGE2);
}

void SandBuilder::report_heading(RunContext& ctx, const PyNode& nd) {
  static const io::Format fmt("(/,38X,'Y',19X,'P',/,38X,A2,15X,A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, model::fch::ECHOFILE, fmt, u.ULEN2, u.UFORCEK3, u.USLASH, u.ULEN2);
}

void PYSAND(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
            NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  // A fresh builder on each call, so no state from lookup or curve carries over from one layer to
  // the next.
  SandBuilder m;
  PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
}

}  // namespace trelk::soil
