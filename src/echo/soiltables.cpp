// The soil tables of the input echo and TABLE F.
//
// FILLSOIL turns the soil layers as read into the layer table and the parameter curves
// (two points per layer, the friction angle in radians, the columns that a soil model does
// not use set to 0) and sets the ground line of the embedded-cap member. TABLE F echoes
// the layers with the values the program would estimate where the input gives zero; the
// estimates are printed only, the tables keep the input values.
#include <string>

#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "model/codes.hpp"
#include "io/single_precision.hpp"
#include "loadtransfer/unitres.hpp"
#include "report/common/print.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "soil/soildefaults.hpp"

namespace trelk::echo {

namespace sc = model::soilcode;

namespace {

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTREAL;

// Value positions of a property point of the soil input.
enum SoilValue { kGamma = 1, kCohes = 2, kPhi = 3, kKpy = 4, kErock = 5, kE50 = 6, kJrqd = 7, kFmax = 8, kQmax = 9 };

// Strain at 50 % stress of a vuggy limestone, whatever the input.
constexpr double kVuggyE50 = sp(0.0005);

// The columns of a point that the soil-model code keeps (true) or sets to 0 (false).
struct Kept {
  bool cohes, phi, e50, k, erock, jrqd;
};

Kept kept_columns(int code) {
  switch (code) {
    case sc::kSoftClay: case sc::kStiffClay: return {true, false, true, false, false, false};
    case sc::kStiffClayWater: case sc::kStiffClayK: return {true, false, true, true, false, false};
    case sc::kSand: case sc::kApiSand: return {false, true, false, true, false, false};
    case sc::kUserCurves: case sc::kLiquefiedSand: return {false, false, false, false, false, false};
    case sc::kVuggyLimestone: return {true, false, false, false, false, false};  // e50 is set, below
    case sc::kSilt: return {true, true, true, true, false, false};
    case sc::kWeakRock: return {true, false, true, false, true, true};
    case sc::kSoftClayJ: return {true, false, true, false, false, true};
    case sc::kSoftClayK: return {true, false, true, true, false, true};
    default: return {true, true, true, true, true, true};
  }
}

// Field widths of TABLE F: a value takes 14 columns with 5 significant digits, the gap or
// marker after a top value 4; label and unit label together take 51.
constexpr int kValW = 14;
constexpr int kValD = 5;
constexpr int kGap = 4;
constexpr int kLead = 51;

// The markers of TABLE F, in the order of their notes.
enum Marker { kNone = -1, kE = 0, kK, kC, kP, kS, kR, kT, kMarkers };

struct TableF {
  RunContext& ctx;
  bool used[kMarkers] = {};

  void text(const io::Format& f) const { io::write(ctx.run.units, kEchoFile, f); }

  void marker(Marker m) {
    static const io::Format fm[kMarkers] = {
        io::Format("(' (E)',\\)"), io::Format("(' (K)',\\)"), io::Format("(' (C)',\\)"), io::Format("(' (P)',\\)"),
        io::Format("(' (S)',\\)"), io::Format("(' (R)',\\)"), io::Format("(' (T)',\\)"),
    };
    io::write(ctx.run.units, kEchoFile, fm[m]);
    used[m] = true;
  }

  // Top and bottom value of a row, each with its marker (or none), and the line end.
  void values(double top, Marker mt, double bot, Marker mb) {
    PRTREAL(ctx, kEchoFile, kValW, kValD, top);
    if (mt == kNone) {
      PRTBLANK(ctx, kEchoFile, kGap);
    } else {
      marker(mt);
    }
    PRTREAL(ctx, kEchoFile, kValW, kValD, bot);
    if (mb != kNone) marker(mb);
    PRTEOL(ctx, kEchoFile);
  }

  // A second line: the values under the top and bottom columns, either one may be absent.
  void second(bool has_top, double top, Marker mt, bool has_bot, double bot, Marker mb) {
    PRTBLANK(ctx, kEchoFile, kLead);
    if (has_top) {
      PRTREAL(ctx, kEchoFile, kValW, kValD, top);
      marker(mt);
    } else {
      PRTBLANK(ctx, kEchoFile, kValW + kGap);
    }
    if (has_bot) {
      PRTREAL(ctx, kEchoFile, kValW, kValD, bot);
      marker(mb);
    }
    PRTEOL(ctx, kEchoFile);
  }

  // Unit labels.
  void unit_long() {
    static const io::Format f("(7X,'(',A2,') ',\\)");
    io::write(ctx.run.units, kEchoFile, f, ctx.tables.unitnames.ULARGE2);
  }
  // Force per (long or short) length to the power 2 or 3.
  void unit_per(bool long_length, const char* power) {
    static const io::Format f("('(',A3,A1,A2,A2,A1,') ',\\)");
    const auto& un = ctx.tables.unitnames;
    io::write(ctx.run.units, kEchoFile, f, un.UFORCEK3, un.USLASH, long_length ? un.ULARGE2 : un.ULEN2, un.UPOW, power);
  }
  void unit_none() { { static const io::Format f_("(8X,'    ',\\)"); text(f_); } }
};

// The pile type of pile i when it names one of the tables' types, else 0.
int type_of(const RunContext& ctx, int i) {
  const int t = ctx.run.arrays.PILEPROP(i);
  return t >= 1 && t <= model::kMaxPileTypes ? t : 0;
}

}  // namespace

void FILLSOIL(RunContext& ctx) {
  auto& sl = ctx.tables.soillayers;
  auto& sc = ctx.tables.soilcurves;
  const auto& in = ctx.input.soilinput;
  const double pi = ctx.run.numconst.pi;

  const int nl = in.nlayers;
  sl.NLAYER = nl;
  for (int k = 1; k <= nl; ++k) {
    sl.KSOIL(k) = in.layer(k).code;
    sl.XTOP(k) = in.layer(k).xtop;
    sl.XBOT(k) = in.layer(k).xbot;
  }
  sc.SCNPTS = sc.SCWNPTS = 2 * nl;

  // The ground surface measured from the embedded-cap member's head.
  const int m = ctx.run.numconst.npiles + 1;
  ctx.run.arrays.PILEGROUND(m) = sl.XTOP(1) - ctx.run.arrays.PILEX(m);

  for (int k = 1; k <= nl; ++k) {
    const auto& lay = in.layer(k);
    const Kept keep = kept_columns(lay.code);
    for (int j = 1; j <= 2; ++j) {
      const int p = 2 * (k - 1) + j;
      const double x = j == 1 ? sl.XTOP(k) : sl.XBOT(k);
      sc.SCWDEPTH(p) = x;
      sc.SCDEPTH(p) = x;
      sc.SCGAMMA(p) = lay.val(j, kGamma);
      sc.SCFMAX(p) = lay.val(j, kFmax);
      sc.SCQMAX(p) = lay.val(j, kQmax);
      sc.SCPHI(p) = keep.phi ? lay.val(j, kPhi) * pi / 180.0 : 0.0;
      sc.SCCOHES(p) = keep.cohes ? lay.val(j, kCohes) : 0.0;
      sc.SCE50(p) = keep.e50 ? lay.val(j, kE50) : 0.0;
      sc.SCKPY(p) = keep.k ? lay.val(j, kKpy) : 0.0;
      sc.SCEROCK(p) = keep.erock ? lay.val(j, kErock) : 0.0;
      sc.SCJRQD(p) = keep.jrqd ? lay.val(j, kJrqd) : 0.0;
      if (lay.code == sc::kVuggyLimestone) sc.SCE50(p) = kVuggyE50;
    }
  }
}

void TABLEF(RunContext& ctx, int& status) {
  static const io::Format title_of[15] = {
      io::Format("(9X,'')"),  // no code 0
      io::Format("(9X,'THE SOIL IS A SOFT CLAY')"),
      io::Format("(9X,'THE SOIL IS A STIFF CLAY WITH FREE WATER')"),
      io::Format("(9X,'THE SOIL IS A STIFF CLAY WITHOUT FREE WATER')"),
      io::Format("(9X,'THE SOIL IS A SAND')"),
      io::Format("(9X,'THE SOIL-RESISTANCE CURVES SPECIFIED BY THE USER')"),
      io::Format("(9X,'THE LAYER IS A VUGGY LIMESTONE')"),
      io::Format("(9X,'THE SOIL IS A SILT')"),
      io::Format("(9X,'THE SOIL IS A SAND USING API CRITERIA')"),
      io::Format("(9X,'THE LAYER IS A WEAK ROCK')"),
      io::Format("(9X,'THE SOIL IS A STIFF CLAY WITHOUT FREE WATER,',' USING INITIAL K VALUE')"),
      io::Format("(9X,'THE SOIL IS A LIQUEFIED SAND')"),
      io::Format("(9X,'THE SOIL IS AN ELASTIC SUBGRADE')"),
      io::Format("(9X,'THE SOIL IS A SOFT CLAY WITH USER DEFINED J')"),
      io::Format("(9X,'THE SOIL IS A MOD. SOFT CLAY WITH INITIAL K VALUE')"),
  };
  static const io::Format title12max("(9X,'THE SOIL IS AN ELASTIC SUBGRADE WITH MAXIMUM STRESS',' TRANSFER')");
  static const io::Format ground_val("(' ',A3)");
  static const io::Format count("(/,9X,I1,' LAYER(S) OF SOIL')");
  static const io::Format layer_line("(/,9X,'LAYER',I3)");

  auto& u = ctx.run.units;
  auto& A = ctx.run.arrays;
  const auto& sl = ctx.tables.soillayers;
  const auto& sc = ctx.tables.soilcurves;
  const auto& un = ctx.tables.unitnames;
  const int unitsys = ctx.run.numconst.unitsys;
  const double pi = ctx.run.numconst.pi;
  TableF t{ctx};

  { static const io::Format f_("(/,/,/,5X,'* TABLE F *   SOIL DATA')"); t.text(f_); }
  const int nl = sl.NLAYER;
  if (nl == 0) {
    { static const io::Format f_("(/,5X,'  NO SOIL LAYERS DEFINED')"); t.text(f_); }
    return;
  }
  { static const io::Format f_("(/,/,5X,'SOILS INFORMATION')"); t.text(f_); }
  { static const io::Format f_("(/,8X,' GROUND SURFACE          =',\\)"); t.text(f_); }
  PRTREAL(ctx, kEchoFile, 13, kValD, run::CNVDIV12(ctx, sl.XTOP(1)));
  io::write(u, kEchoFile, ground_val, un.ULARGE3);
  io::write(u, kEchoFile, count, nl);

  // Pile kinds present, and whether any pile uses a generated load-settlement curve.
  const int n = ctx.run.numconst.npiles;
  bool driven = false, shaft = false, generated = false;
  for (int i = 1; i <= n; ++i) {
    const int type = type_of(ctx, i);
    const int kind = type == 0 ? 0 : ctx.tables.piletypes.PTKIND(type);
    driven = driven || kind == 1;
    shaft = shaft || kind == 2;
    generated = generated || A.PILELSUSER(i) == 0;
  }

  for (int k = 1; k <= nl; ++k) {
    const int code = sl.KSOIL(k);
    const int pt = 2 * k - 1, pb = 2 * k;  // curve points of the layer's top and bottom
    const double xt = sl.XTOP(k), xb = sl.XBOT(k);

    bool tip = false;
    for (int i = 1; i <= n; ++i) {
      const int type = type_of(ctx, i);
      if (type == 0) continue;
      const double xtip = A.PILEX(i) + ctx.tables.piletypes.PTLENGTH(type);
      tip = tip || (xt <= xtip && xtip <= xb);
    }

    io::write(u, kEchoFile, layer_line, k);
    const bool maxstress = code == sc::kElastic && (sc.SCCOHES(pt) > 0.0 || sc.SCCOHES(pb) > 0.0);
    if (maxstress) {
      io::write(u, kEchoFile, title12max);
    } else if (code >= 1 && code <= 14) {
      io::write(u, kEchoFile, title_of[code]);
    }
    { static const io::Format f_("(9X,'                              ',15X,' TOP OF LAYER    BOTTOM OF LAYER ')"); t.text(f_); }

    auto in_codes = [code](std::initializer_list<int> codes) {
      for (int c : codes)
        if (c == code) return true;
      return false;
    };
    // A row of two stored values without markers.
    auto plain = [&](double top, double bot) { t.values(top, kNone, bot, kNone); };
    auto per_area_long = [&](const model::FixedArray<double, 1, model::kMaxSoilPoints>& col, int p) {
      return run::KIPFROMLB(ctx, run::CNVMUL144(ctx, col(p)));
    };

    { static const io::Format f_("(8X,' X COORDINATE                  ',\\)"); t.text(f_); }
    t.unit_long();
    plain(run::CNVDIV12(ctx, xt), run::CNVDIV12(ctx, xb));

    { static const io::Format f_("(8X,' EFFECTIVE UNIT WEIGHT         ',\\)"); t.text(f_); }
    t.unit_per(true, "3");
    plain(run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, sc.SCGAMMA(pt))),
          run::KIPFROMLB(ctx, run::CNVMUL1728(ctx, sc.SCGAMMA(pb))));

    if (in_codes({1, 2, 3, 7, 10, 13, 14})) {
      { static const io::Format f_("(8X,' UNDRAINED COHESION, C         ',\\)"); t.text(f_); }
      t.unit_per(true, "2");
      plain(per_area_long(sc.SCCOHES, pt), per_area_long(sc.SCCOHES, pb));
    }
    if (in_codes({6, 9})) {
      { static const io::Format f_("(8X,' UNIAXIAL COMPRESSIVE STRENGTH ',\\)"); t.text(f_); }
      t.unit_per(false, "2");
      plain(run::KIPFROMLB(ctx, sc.SCCOHES(pt)), run::KIPFROMLB(ctx, sc.SCCOHES(pb)));
    }
    if (in_codes({4, 7, 8})) {
      { static const io::Format f_("(8X,' FRICTION ANGLE                ',\\)"); t.text(f_); }
      { static const io::Format f_("(2X,'(DEGREES) ',\\)"); t.text(f_); }
      plain(sc.SCPHI(pt) * 180.0 / pi, sc.SCPHI(pb) * 180.0 / pi);
    }
    if (in_codes({2, 4, 7, 8, 10, 14})) {
      double ks[2], kc[2];
      int flag[2];
      for (int j = 0; j < 2; ++j) {
        const int p = pt + j;
        int two = 0;
        ks[j] = kc[j] = 0.0;
        flag[j] = 0;
        soil::KDEFAULT(sc.SCCOHES(p), sc.SCPHI(p), sc.SCGAMMA(p), sc.SCKPY(p), ks[j], kc[j], unitsys, code, flag[j],
                       two);
        if (flag[j] == 0) ks[j] = kc[j] = sc.SCKPY(p);
        ks[j] = run::KIPFROMLB(ctx, ks[j]);
        kc[j] = run::KIPFROMLB(ctx, kc[j]);
      }
      { static const io::Format f_("(8X,' P-Y SUBGRADE MODULUS          ',\\)"); t.text(f_); }
      t.unit_per(false, "3");
      t.values(ks[0], flag[0] ? kK : kNone, ks[1], flag[1] ? kK : kNone);
      if (!in_codes({4, 8}) && (flag[0] || flag[1])) t.second(flag[0], kc[0], kC, flag[1], kc[1], kC);
    }
    if (in_codes({1, 2, 3, 7, 10, 13, 14})) {
      double e50[2];
      int flag[2];
      for (int j = 0; j < 2; ++j) {
        const int p = pt + j;
        e50[j] = 0.0;
        flag[j] = 0;
        soil::E50INDEF(sc.SCCOHES(p), sc.SCE50(p), e50[j], unitsys, code, flag[j]);
      }
      { static const io::Format f_("(8X,' STRAIN AT 50% STRESS          ',\\)"); t.text(f_); }
      t.unit_none();
      t.values(e50[0], flag[0] ? kE : kNone, e50[1], flag[1] ? kE : kNone);
    }
    if (code == sc::kWeakRock) {
      { static const io::Format f_("(8X,' YOUNG MODULUS,ER              ',\\)"); t.text(f_); }
      t.unit_per(false, "2");
      plain(run::KIPFROMLB(ctx, sc.SCEROCK(pt)), run::KIPFROMLB(ctx, sc.SCEROCK(pb)));
      { static const io::Format f_("(8X,' KRM                           ',\\)"); t.text(f_); }
      t.unit_none();
      plain(sc.SCE50(pt), sc.SCE50(pb));
      { static const io::Format f_("(8X,' RQD                           ',\\)"); t.text(f_); }
      { static const io::Format f_("(8X,'(%) ',\\)"); t.text(f_); }
      plain(sc.SCJRQD(pt), sc.SCJRQD(pb));
    }
    if (maxstress) {
      { static const io::Format f_("(8X,' MAXIMUM STRESS TRANSFER       ',\\)"); t.text(f_); }
      t.unit_per(true, "2");
      plain(per_area_long(sc.SCCOHES, pt), per_area_long(sc.SCCOHES, pb));
    }
    if (code == sc::kElastic) {
      { static const io::Format f_("(8X,' ELASTIC SUBGRADE MODULUS      ',\\)"); t.text(f_); }
      t.unit_per(false, "3");
      plain(run::KIPFROMLB(ctx, sc.SCKPY(pt)), run::KIPFROMLB(ctx, sc.SCKPY(pb)));
    }
    if (in_codes({13, 14})) {
      { static const io::Format f_("(8X,' J FACTOR                      ',\\)"); t.text(f_); }
      t.unit_none();
      plain(sc.SCJRQD(pt), sc.SCJRQD(pb));
    }

    // Estimates of side friction and tip resistance at the top and the bottom, for piles
    // with generated load-settlement curves.
    int fflag[2] = {0, 0}, qflag[2] = {0, 0};
    double fdrv[2] = {0, 0}, fdrl[2] = {0, 0}, qdrv[2] = {0, 0}, qdrl[2] = {0, 0};
    if (generated) {
      for (int j = 0; j < 2; ++j) {
        loadtransfer::AXUNITRES(ctx, code, j == 0 ? xt : xb, fflag[j], fdrv[j], fdrl[j], qflag[j], qdrv[j], qdrl[j],
                                status);
        if (status != 0) return;
      }
    }
    auto area = [&](double v) { return run::KIPFROMLB(ctx, run::CNVMUL144(ctx, v)); };
    // A row of stored values, the flagged points replaced by the estimate of the first
    // pile kind present, and the drilled-shaft estimates on a second line when both kinds
    // are present.
    auto estimated = [&](const model::FixedArray<double, 1, model::kMaxSoilPoints>& col, const int* flag,
                         const double* drv, const double* drl, Marker mdrv, Marker mdrl) {
      const double stored[2] = {col(pt), col(pb)};
      double v[2];
      Marker mk[2];
      for (int j = 0; j < 2; ++j) {
        if (flag[j] == 0) {
          v[j] = stored[j];
          mk[j] = kNone;
        } else {
          v[j] = driven ? drv[j] : drl[j];
          mk[j] = driven ? mdrv : mdrl;
        }
      }
      t.values(area(v[0]), mk[0], area(v[1]), mk[1]);
      if (driven && shaft && (flag[0] || flag[1])) {
        t.second(flag[0], area(drl[0]), mdrl, flag[1], area(drl[1]), mdrl);
      }
    };

    { static const io::Format f_("(8X,' ULTIMATE UNIT SIDE FRICTION   ',\\)"); t.text(f_); }
    t.unit_per(true, "2");
    estimated(sc.SCFMAX, fflag, fdrv, fdrl, kP, kS);

    { static const io::Format f_("(8X,' ULTIMATE UNIT TIP RESISTANCE  ',\\)"); t.text(f_); }
    t.unit_per(true, "2");
    if (tip) {
      estimated(sc.SCQMAX, qflag, qdrv, qdrl, kR, kT);
    } else {
      plain(area(sc.SCQMAX(pt)), area(sc.SCQMAX(pb)));
    }
  }

  bool any = false;
  for (bool b : t.used) any = any || b;
  if (!any) return;
  { static const io::Format f_("(/,5X,'  Notes :  Program estimated values for listed parameters',/,5X,'           if zero input values were "
         "entered:')"); t.text(f_); }
  static const io::Format notes[kMarkers] = {
      io::Format("(5X,'           (E) STRAIN AT 50% STRESS')"),
      io::Format("(5X,'           (K) P-Y SUBGRADE MODULUS for Static Loading')"),
      io::Format("(5X,'           (C) P-Y SUBGRADE MODULUS for Cyclic Loading')"),
      io::Format("(5X,'           (P) ULTIMATE UNIT SIDE FRICTION for ','Driven Piles')"),
      io::Format("(5X,'           (S) ULTIMATE UNIT SIDE FRICTION for ','Drilled Shafts')"),
      io::Format("(5X,'           (R) ULTIMATE UNIT TIP RESISTANCE for ','Driven Piles')"),
      io::Format("(5X,'           (T) ULTIMATE UNIT TIP RESISTANCE for ','Drilled Shafts')"),
  };
  for (int m = 0; m < kMarkers; ++m)
    if (t.used[m]) t.text(notes[m]);
}

void ECHOSOIL(RunContext& ctx, int& status) {
  FILLSOIL(ctx);
  TABLEF(ctx, status);
}

}  // namespace trelk::echo
