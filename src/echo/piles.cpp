// TABLE D of the input echo and the per-pile model: the pile rows as read become the
// per-pile arrays (slots 1 to n), the embedded-cap member takes slot n + 1, and the
// angles go from degrees to radians, here and nowhere else.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "model/modelarrays.hpp"
#include "report/common/print.hpp"

namespace trelk::echo {

namespace {

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// Text of a head-connection code; another code is shown as its number.
std::string conn_text(int code) {
  switch (code) {
    case 1: return "PIN";
    case 2: return "FIX";
    case 3: return "RES";
    default: {
      std::string s = std::to_string(code);
      return s.size() > 3 ? std::string(3, '*') : std::string(3 - s.size(), ' ') + s;
    }
  }
}

// A curve column of the first table: the user curve with "U" when one is given, else the
// generated curve with "G".
struct CurveRef {
  int number;
  const char* letter;
};
CurveRef curve_ref(int user, int generated) { return user != 0 ? CurveRef{user, "U"} : CurveRef{generated, "G"}; }

// Number of rows the arrays can hold (the input reader refuses more).
int row_count(int rows) { return std::clamp(rows, 0, model::kMaxPiles); }

// The lowest head X of piles 1 to n: the first pile's, then the smaller of it and each
// further pile's (a comparison that cannot be decided keeps the value held); 0 without
// piles.
double lowest_head(const RunContext& ctx, int n) {
  double low = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double x = ctx.run.arrays.PILEX(i);
    if (i == 1 || x < low) low = x;
  }
  return low;
}

void heading(RunContext& ctx) {
  static const io::Format f("(/,/,/,5X,'* TABLE D *   ARRANGEMENT OF PILE GROUPS')");
  io::write(ctx.run.units, kEchoFile, f);
}

}  // namespace

void ECHOARRANGE(RunContext& ctx, int& status) {
  if (ctx.run.anlctl.model == 2) {
    ECHOPILES2D(ctx);
  } else {
    ECHOPILES(ctx);
  }
}

// ---------------------------------------------------------------------------------------
// Spatial model: one row per pile.

void ECHOPILES(RunContext& ctx) {
  static const io::Format head1(
      "(/,3X,'  GROUP  CONN.Z-Z   CONN.Y-Y   PILE PROP ',' P-Y CURVE  L-S CURVE  T-R CURVE  R-F-L SET ')");
  static const io::Format head1ax(
      "(/,3X,'  GROUP  CONN.Z-Z   CONN.Y-Y   PILE PROP ',' P-Y CURVE  L-S CURVE  T-R CURVE  R-F-L SET ',"
      "' FACT.AX.LD')");
  static const io::Format row1("(3X,I5,3X,4X,A3,4X,4X,A3,4X,1X,I5,5X,1X,I5,6X,I5,1X,A1,4X,I5,1X,A1,3X,1X,I5)");
  static const io::Format row1ax(
      "(3X,I5,3X,4X,A3,4X,4X,A3,4X,1X,I5,5X,1X,I5,6X,I5,1X,A1,4X,I5,1X,A1,3X,1X,I5,5X,1X,F10.4)");
  static const io::Format head2(
      "(/,5X,'GROUP',1X,2X,'CorX,',A2,4X,'CorY,',A2,4X,'CorZ,',A2,1X,' ALPHA,',A3,1X,'  BETA,',A3,1X,' THETA,',A3,"
      "2X,'GROUND,',A2,1X,'SPz,',A3,A1,A2,1X,'SPy,',A3,A1,A2)");

  auto& A = ctx.run.arrays;
  auto& u = ctx.run.units;
  const bool axcol = ctx.run.anlctl.axial_factor_col_ctl() != 0;

  heading(ctx);
  io::write(u, kEchoFile, axcol ? head1ax : head1);

  const int n = row_count(ctx.run.numconst.nrow3d);
  ctx.run.numconst.npiles = n;
  for (int i = 1; i <= n; ++i) {
    A.PILECONN(i) = A.PILEINP3D(i, 1);
    A.PILECONNY(i) = A.PILEINP3D(i, 2);
    A.PILEPROP(i) = A.PILEINP3D(i, 3);
    A.PILEPYSET(i) = A.PILEINP3D(i, 4);
    A.PILELSUSER(i) = A.PILEINP3D(i, 5);
    A.PILETRUSER(i) = A.PILEINP3D(i, 6);
    A.PILERFLSET(i) = A.PILEINP3D(i, 7);
    A.PILEICOL8(i) = A.PILEINP3D(i, 8);  // kept as read; the model does not use it
    A.PILELSGEN(i) = A.PILEINP3D(i, 9);
    A.PILETRGEN(i) = A.PILEINP3D(i, 10);
    A.PILESPRZ(i) = A.PILEINPR3D(i, 1);
    A.PILESPRY(i) = A.PILEINPR3D(i, 2);
    A.PFACTP1(i) = A.PFACTP0(i) = A.PILEINPR3D(i, 3);
    A.PFACTY1(i) = A.PFACTY0(i) = A.PILEINPR3D(i, 4);
    A.PFACTP2(i) = A.PILEINPR3D(i, 5);
    A.PFACTY2(i) = A.PILEINPR3D(i, 6);
    A.PILEAXFAC(i) = A.PILEINPR3D(i, 7);
    A.PILEX(i) = A.PILEINPR3D(i, 8);
    A.PILEY(i) = A.PILEINPR3D(i, 9);
    A.PILEZ(i) = A.PILEINPR3D(i, 10);
    A.PILEALPHA(i) = A.PILEINPR3D(i, 11);
    A.PILEBETA(i) = A.PILEINPR3D(i, 12);
    A.PILETHETA(i) = A.PILEINPR3D(i, 13);
    A.PILEANG3(i) = 0.0;
    A.PILEGROUND(i) = A.PILEINPR3D(i, 14);
    A.PILEHEADX(i) = A.PILEINPR3D(i, 8);
    A.PILENROW(i) = 1.0;
  }

  // The embedded-cap member: a vertical member whose head lies one cap thickness above
  // the lowest pile head.
  const int m = n + 1;
  const double thick = ctx.input.caprec.capthkx;
  const double x = lowest_head(ctx, n) - thick;
  A.PILEX(m) = x;
  A.PILEY(m) = A.PILEZ(m) = 0.0;
  A.PILEALPHA(m) = A.PILETHETA(m) = A.PILEANG3(m) = 0.0;
  A.PILEBETA(m) = kHalfPi;
  A.PILEHEADX(m) = x;
  A.PILEANGLE(m) = 0.0;
  A.PILENROW(m) = 1.0;
  ctx.tables.capmemgeom = model::Capmemgeom{x, thick, ctx.tables.capanl.capwid};
  ctx.run.numconst.pi = kPi;

  for (int i = 1; i <= n; ++i) {
    const CurveRef ls = curve_ref(A.PILELSUSER(i), A.PILELSGEN(i));
    const CurveRef tr = curve_ref(A.PILETRUSER(i), A.PILETRGEN(i));
    const std::string c1 = conn_text(A.PILECONN(i));
    const std::string c2 = conn_text(A.PILECONNY(i));
    if (axcol) {
      io::write(u, kEchoFile, row1ax, i, c1, c2, A.PILEPROP(i), A.PILEPYSET(i), ls.number, ls.letter, tr.number,
                tr.letter, A.PILERFLSET(i), A.PILEAXFAC(i));
    } else {
      io::write(u, kEchoFile, row1, i, c1, c2, A.PILEPROP(i), A.PILEPYSET(i), ls.number, ls.letter, tr.number,
                tr.letter, A.PILERFLSET(i));
    }
  }

  const auto& un = ctx.tables.unitnames;
  const auto& L = un.ULARGE2;
  io::write(u, kEchoFile, head2, L, L, L, un.UDEG, un.UDEG, un.UDEG, L, un.UFORCEK3, un.UDASH, un.ULEN2,
            un.UFORCEK3, un.UDASH, un.ULEN2);
  for (int i = 1; i <= n; ++i) {
    PRTBLANK(ctx, kEchoFile, 4);
    PRTINT(ctx, kEchoFile, 4, i);
    PRTBLANK(ctx, kEchoFile, 2);
    PRTREAL(ctx, kEchoFile, 10, 3, run::CNVDIV12(ctx, A.PILEX(i)));
    const double rest[] = {
        run::CNVDIV12(ctx, A.PILEY(i)), run::CNVDIV12(ctx, A.PILEZ(i)),      A.PILEALPHA(i),
        A.PILEBETA(i),                  A.PILETHETA(i),                      run::CNVDIV12(ctx, A.PILEGROUND(i)),
        run::KIPFROMLB(ctx, A.PILESPRZ(i)), run::KIPFROMLB(ctx, A.PILESPRY(i)),
    };
    for (double v : rest) {
      PRTBLANK(ctx, kEchoFile, 1);
      PRTREAL(ctx, kEchoFile, 10, 3, v);
    }
    PRTEOL(ctx, kEchoFile);
  }

  // Degrees to radians, once.
  for (int i = 1; i <= n; ++i) {
    A.PILEBETA(i) = A.PILEBETA(i) * kPi / 180.0;
    A.PILEALPHA(i) = A.PILEALPHA(i) * kPi / 180.0;
    A.PILETHETA(i) = A.PILETHETA(i) * kPi / 180.0;
    A.PILEANGLE(i) = kHalfPi - A.PILEBETA(i);
    A.PILEANG3(i) = 0.0;
  }
}

// ---------------------------------------------------------------------------------------
// Planar model: one row per pile row of the plane.

void ECHOPILES2D(RunContext& ctx) {
  static const io::Format head1(
      "(/,7X,'GROUP   CONNECT   NO OF PILE   PILE PROP ','   P-Y CURVE    L-S CURVE    R-F-L SET')");
  static const io::Format head1ax(
      "(/,7X,'GROUP   CONNECT   NO OF PILE   PILE PROP ','   P-Y CURVE    L-S CURVE    R-F-L SET   ',"
      "'FACT. AXIAL LOAD')");
  static const io::Format row1("(5X,I5,7X,A3,5X,I5,8X,I5,7X,I5,7X,I5,1X,A1,7X,I5)");
  static const io::Format row1ax("(5X,I5,7X,A3,5X,I5,8X,I5,7X,I5,7X,I5,1X,A1,7X,I5,6X,F10.4)");
  static const io::Format head2(
      "(/,7X,'GROUP',5X,'VERT,',A2,7X,'HOR,',A2,4X,'SLOPE,',A2,A1,A2,3X,'GROUND,',A2,2X,'SPRING,',A3,A1,A2,2X,"
      "'SPACING,',A2)");

  auto& A = ctx.run.arrays;
  auto& u = ctx.run.units;
  const bool axcol = ctx.run.anlctl.axial_factor_col_ctl() != 0;

  heading(ctx);
  io::write(u, kEchoFile, axcol ? head1ax : head1);

  const int n = row_count(ctx.run.numconst.nrow2d);
  ctx.run.numconst.npiles = n;
  for (int i = 1; i <= n; ++i) {
    A.PILECONN(i) = A.PILEINP2D(i, 1);
    A.PILENROW(i) = static_cast<double>(A.PILEINP2D(i, 2));
    A.PILEPROP(i) = A.PILEINP2D(i, 3);
    A.PILEPYSET(i) = A.PILEINP2D(i, 4);
    A.PILELSUSER(i) = A.PILEINP2D(i, 5);
    A.PILERFLSET(i) = A.PILEINP2D(i, 6);
    A.PILELSGEN(i) = A.PILEINP2D(i, 7);
    A.PILESPRZ(i) = A.PILEINPR2D(i, 1);
    A.PILESPACE(i) = A.PILEINPR2D(i, 2);
    A.PFACTP1(i) = A.PILEINPR2D(i, 3);
    A.PFACTY1(i) = A.PILEINPR2D(i, 4);
    A.PILEAXFAC(i) = A.PILEINPR2D(i, 5);
    A.PILEX(i) = A.PILEINPR2D(i, 6);
    A.PILEY(i) = A.PILEINPR2D(i, 7);
    A.PILEALPHA(i) = A.PILEINPR2D(i, 8);
    A.PILEGROUND(i) = A.PILEINPR2D(i, 9);
  }

  const int m = n + 1;
  const double thick = ctx.input.caprec.capthkx;
  const double x = lowest_head(ctx, n) - thick;
  A.PILEX(m) = x;
  A.PILEY(m) = 0.0;
  A.PILEALPHA(m) = 0.0;
  A.PILEHEADX(m) = x;
  A.PILEHORZ(m) = 0.0;
  A.PILEANGLE(m) = 0.0;
  A.PILENROW(m) = 1.0;
  ctx.tables.capmemgeom = model::Capmemgeom{x, thick, ctx.tables.capanl.capwid};
  // Every analysis reads the full-precision PI, also a model of no pile rows (whose
  // embedded-cap member is still analysed).
  ctx.run.numconst.pi = kPi;

  for (int i = 1; i <= n; ++i) {
    const CurveRef ls = curve_ref(A.PILELSUSER(i), A.PILELSGEN(i));
    const std::string c = conn_text(A.PILECONN(i));
    const int nrow = static_cast<int>(A.PILENROW(i));
    if (axcol) {
      io::write(u, kEchoFile, row1ax, i, c, nrow, A.PILEPROP(i), A.PILEPYSET(i), ls.number, ls.letter,
                A.PILERFLSET(i), A.PILEAXFAC(i));
    } else {
      io::write(u, kEchoFile, row1, i, c, nrow, A.PILEPROP(i), A.PILEPYSET(i), ls.number, ls.letter,
                A.PILERFLSET(i));
    }
  }

  const auto& un = ctx.tables.unitnames;
  const auto& L = un.ULARGE2;
  const auto& S = un.ULEN2;
  io::write(u, kEchoFile, head2, L, L, S, un.USLASH, S, L, un.UFORCEK3, un.UDASH, S, L);

  for (int i = 1; i <= n; ++i) {
    A.PILEHEADX(i) = A.PILEX(i);
    A.PILEHORZ(i) = A.PILEY(i);
    A.PILEANGLE(i) = A.PILEALPHA(i);
  }
  for (int i = 1; i <= n; ++i) {
    // Degrees to radians, once.
    A.PILEALPHA(i) = A.PILEALPHA(i) * kPi / 180.0;
    A.PILEANGLE(i) = A.PILEALPHA(i);
    PRTBLANK(ctx, kEchoFile, 5);
    PRTINT(ctx, kEchoFile, 5, i);
    PRTBLANK(ctx, kEchoFile, 3);
    const double cols[] = {
        run::CNVDIV12(ctx, A.PILEHEADX(i)),  run::CNVDIV12(ctx, A.PILEHORZ(i)), std::tan(A.PILEALPHA(i)),
        run::CNVDIV12(ctx, A.PILEGROUND(i)), run::KIPFROMLB(ctx, A.PILESPRZ(i)), run::CNVDIV12(ctx, A.PILESPACE(i)),
    };
    for (double v : cols) PRTREAL(ctx, kEchoFile, 13, 5, v);
    PRTEOL(ctx, kEchoFile);
  }
}

}  // namespace trelk::echo
