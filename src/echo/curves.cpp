// TABLE G, H and I of the input echo: the requests to print generated p-y curves, input
// p-y curves, input and generated load-settlement and torque-rotation curves.
//
// The user p-y curves are read by the p-y builders straight from the input record
// (USERCURVES), and the user axial and torque curves by the head responses straight from
// AXTQCURVES: both keep the shape in which they were read, so the echo prints them and
// makes no copy.
//
// A generated curve f is stored in its row of GENCURVES as 2n + 1 points: points 1..n
// are the first branch (pull-out, or the negative twist) with both coordinates negated
// and in reverse order, point n + 1 is the origin, points n + 2..2n + 1 the second branch
// as the generator returns it. The curve so runs from its most negative to its most
// positive point, the order the head responses interpolate in. After this step a
// positive curve number of a pile (PILELSUSER, PILETRUSER) names a user curve and a
// negative one the generated curve |number|.
#include <algorithm>
#include <string>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "loadtransfer/axialls.hpp"
#include "loadtransfer/torsiontr.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "report/common/print.hpp"
#include "shared/logtexts.hpp"

namespace trelk::echo {

namespace {

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;

constexpr int kRuntime = model::fch::RUNTIMEFILE;

// A refusal of the echo: message on the runtime file, the status set.
void refuse(RunContext& ctx, int& status, int code, const std::string& text) {
  static const io::Format fmt("(/,29X,'" TRELK_TEXT_INPUT_ERROR "',/,5X,A)");
  io::write(ctx.run.units, kRuntime, fmt, text);
  ctx.run.units.flush(kRuntime);
  status = code;
}

bool spatial(const RunContext& ctx) { return ctx.run.anlctl.model != 2; }

void pyrequests(RunContext& ctx) {
  static const io::Format head("(/,/,5X,'* DATA TO PRINT GENERATED P-Y CURVES *')");
  static const io::Format count("(/,5X,' NUMBER OF CURVES TO PRINT : ',I5)");
  static const io::Format cols("(/,5X,'  CURVE NUMBER  ','   PILE GROUP   ','      DEPTH (',A2,')   ')");
  if (ctx.run.anlctl.py_print_ctl() != 1) return;
  auto& u = ctx.run.units;
  io::write(u, kEchoFile, head);
  const auto& pr = ctx.input.pyrequests;
  const int r = std::min(pr.nreq, static_cast<int>(model::kInPyRequests));
  if (r < 1) return;
  io::write(u, kEchoFile, count, r);
  io::write(u, kEchoFile, cols, ctx.tables.unitnames.ULARGE2);
  for (int j = 1; j <= r; ++j) {
    PRTBLANK(ctx, kEchoFile, 5);
    PRTINT(ctx, kEchoFile, 8, j);
    PRTBLANK(ctx, kEchoFile, 8);
    PRTINT(ctx, kEchoFile, 8, pr.req(j).pile);
    PRTBLANK(ctx, kEchoFile, 10);
    PRTREAL(ctx, kEchoFile, 14, 5, run::CNVDIV12(ctx, pr.req(j).depth));
    PRTEOL(ctx, kEchoFile);
  }
}

void table_g(RunContext& ctx) {
  static const io::Format head("(/,/,/,5X,'* TABLE G *   INPUT P-Y CURVES')");
  static const io::Format nsets("(/,7X,'NUM OF SETS :',I3)");
  static const io::Format set("(/,/,7X,'SET',I3,10X,'NUM OF CURVES',I3,/)");
  static const io::Format curve("(/,8X,'CURVE',\\)");
  static const io::Format dist("('DISTANCE FROM ORIGIN (X-COORD.)',\\)");
  static const io::Format unit("(A3)");
  static const io::Format cols("(12X,'POINT',13X,'P',A4,17X,'Y',A3)");
  const auto& uc = ctx.input.usercurves;
  if (ctx.run.anlctl.user_py_ctl() != 1 || uc.nsets < 1) return;
  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  io::write(u, kEchoFile, head);
  io::write(u, kEchoFile, nsets, uc.nsets);
  for (int s = 1; s <= uc.set.size(); ++s) {
    const auto& st = uc.set(s);
    io::write(u, kEchoFile, set, s, st.ncurves);
    for (int c = 1; c <= st.curve.size(); ++c) {
      const auto& cv = st.curve(c);
      io::write(u, kEchoFile, curve);
      PRTINT(ctx, kEchoFile, 8, c);
      PRTBLANK(ctx, kEchoFile, 6);
      io::write(u, kEchoFile, dist);
      PRTBLANK(ctx, kEchoFile, 3);
      PRTREAL(ctx, kEchoFile, 10, 5, run::CNVDIV12(ctx, cv.x));
      io::write(u, kEchoFile, unit, un.ULARGE3);
      io::write(u, kEchoFile, cols, un.UFORCEK4, un.ULEN3);
      const int np = std::min({cv.npts, cv.p.size(), cv.y.size()});
      for (int i = 1; i <= np; ++i) {
        PRTBLANK(ctx, kEchoFile, 10);
        PRTINT(ctx, kEchoFile, 5, i);
        PRTBLANK(ctx, kEchoFile, 11);
        PRTREAL(ctx, kEchoFile, 12, 5, cv.p(i));
        PRTBLANK(ctx, kEchoFile, 9);
        PRTREAL(ctx, kEchoFile, 12, 5, cv.y(i));
        PRTEOL(ctx, kEchoFile);
      }
    }
  }
}

// One echo row of a curve: displacement or rotation as stored, force or torque converted.
void echo_row(RunContext& ctx, double disp, double force) {
  PRTBLANK(ctx, kEchoFile, 10);
  PRTREAL(ctx, kEchoFile, 12, 5, disp);
  PRTBLANK(ctx, kEchoFile, 9);
  PRTREAL(ctx, kEchoFile, 12, 5, run::KIPFROMLB(ctx, force));
  PRTEOL(ctx, kEchoFile);
}

void curve_heading(RunContext& ctx, int f, int n) {
  static const io::Format curve("(/,8X,'CURVE',I3,10X,'NUM OF POINTS',I3,/)");
  io::write(ctx.run.units, kEchoFile, curve, f, n);
}

void axial_columns(RunContext& ctx) {
  static const io::Format cols("(7X,'DISPLACEMENT,',A3,7X,'AXIAL LOAD,',A3)");
  io::write(ctx.run.units, kEchoFile, cols, ctx.tables.unitnames.ULEN3, ctx.tables.unitnames.UFORCEK3);
}

void torque_columns(RunContext& ctx) {
  static const io::Format cols("(9X,'ROT. ANGLE,','Rad.',5X,'TORS.MOMEN,',A3,A1,A2)");
  const auto& un = ctx.tables.unitnames;
  io::write(ctx.run.units, kEchoFile, cols, un.UFORCEK3, un.UDASH, un.ULEN2);
}

// One generated curve on PLOTFILE: its heading and its points as stored.
void plot_curve(RunContext& ctx, int running, int f, int n, const model::Array<double, 2>& x,
                const model::Array<double, 2>& y) {
  static const io::Format head("(5X,3I5)");
  io::write(ctx.run.units, kPlotFile, head, running, f, n);
  for (int i = 1; i <= n; ++i) {
    PRTBLANK(ctx, kPlotFile, 10);
    PRTINT(ctx, kPlotFile, 5, i);
    PRTBLANK(ctx, kPlotFile, 11);
    PRTREAL(ctx, kPlotFile, 15, 8, x(f, i));
    PRTBLANK(ctx, kPlotFile, 9);
    PRTREAL(ctx, kPlotFile, 15, 8, y(f, i));
    PRTEOL(ctx, kPlotFile);
  }
}

// Stores the two branches of generated curve f (n points each, magnitudes growing away
// from the origin) as one curve of 2n + 1 points; returns 2n + 1.
template <class Branch>
int store_curve(model::Array<double, 2>& x, model::Array<double, 2>& y, int f, int n, const Branch& x1,
                const Branch& y1, const Branch& x2, const Branch& y2) {
  for (int i = 1; i <= n; ++i) {
    x(f, i) = -x1(n - i + 1);
    y(f, i) = -y1(n - i + 1);
    x(f, n + 1 + i) = x2(i);
    y(f, n + 1 + i) = y2(i);
  }
  x(f, n + 1) = 0.0;
  y(f, n + 1) = 0.0;
  return 2 * n + 1;
}

// True when some pile has no user curve in `user` (a curve number of 0).
bool some_zero(const RunContext& ctx, const model::Array<model::I32, 1>& user) {
  for (int i = 1; i <= ctx.run.numconst.npiles; ++i)
    if (user(i) == 0) return true;
  return false;
}

// A generator that returned more points than a row of GENCURVES holds (2n + 1 > 50), or
// none: the curve cannot be stored.
bool bad_count(RunContext& ctx, int n, int f, const char* kind, int& status) {
  if (n >= 1 && 2 * n + 1 <= model::kGenCurvePoints) return false;
  refuse(ctx, status, kStatusInternalError,
         std::string("GENERATED ") + kind + " CURVE " + std::to_string(f) + " HAS " + std::to_string(n) +
             " POINTS PER BRANCH; A CURVE HOLDS AT MOST " + std::to_string((model::kGenCurvePoints - 1) / 2));
  return true;
}

void table_h(RunContext& ctx, int& status) {
  static const io::Format head("(/,/,/,5X,'* TABLE H *   AXIAL LOAD VS DISPLACEMENT ')");
  static const io::Format user("(/,5X,'USER DEFINED',' AXIAL LOAD-DISPLACEMENT CURVES')");
  static const io::Format ncurves("(/,7X,'NUM OF CURVES',I3)");
  static const io::Format gen("(/,5X,'AXIAL LOAD-DISPLACEMENT CURVES',' GENERATED INTERNALLY ')");
  static const io::Format plothead("(5X,'* AXIAL LOAD-DISPLACEMENT CURVES *')");
  static const io::Format plotcount("(5X,I5)");
  auto& u = ctx.run.units;
  auto& A = ctx.run.arrays;
  io::write(u, kEchoFile, head);

  const auto& ax = ctx.input.axtqcurves;
  if (ctx.run.anlctl.user_axial_ctl() == 1 && ax.nls >= 1) {
    io::write(u, kEchoFile, user);
    io::write(u, kEchoFile, ncurves, ax.nls);
    for (int c = 1; c <= ax.ls.size(); ++c) {
      const auto& cv = ax.ls(c);
      curve_heading(ctx, c, cv.npts);
      axial_columns(ctx);
      const int np = std::min({cv.npts, cv.disp.size(), cv.load.size()});
      for (int i = 1; i <= np; ++i) echo_row(ctx, cv.disp(i), cv.load(i));
    }
  }

  loadtransfer::check_generated_curve_soil(ctx, status);
  if (status != 0) return;
  if (ctx.tables.soillayers.NLAYER < 1 || !some_zero(ctx, A.PILELSUSER)) return;

  const int ng = std::max(ctx.run.numconst.nlsgen, 0);
  for (int f = 1; f <= ng; ++f) A.LSGENSET(f) = A.LSGENLIST(f);
  for (int i = 1; i <= ctx.run.numconst.npiles; ++i)
    if (A.PILELSUSER(i) == 0) A.PILELSUSER(i) = -A.PILELSGEN(i);

  constexpr int tz = kTzListFile;
  if (run::open_file(ctx, tz, model::frec::TZLISTFILE, io::Access::Write) != 0) {
    // A file of the run refused, not an input error: headed as every file error is, with
    // what stood under the name and whose it was.
    const std::string name = run::file_path(ctx, model::frec::TZLISTFILE);
    ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_FILE_ERROR);
    ctx.run.units.write_line(kRuntime, "     THE FILE OF THE GENERATED AXIAL CURVE TABLES CANNOT BE OPENED: " + name +
                                           run::refusal_of(ctx, name));
    ctx.run.units.flush(kRuntime);
    status = kStatusFileError;
    return;
  }
  model::FixedArray<double, 1, loadtransfer::kBranchPoints> load1, move1, load2, move2;
  // Point 10 of the load-transfer tables is the origin of the axial distribution; the
  // tables are kept per generated curve (row f), the row AXIALLS fills and the
  // distribution reads through |PILELSUSER|.
  constexpr int kMiddle = 10;
  for (int f = 1; f <= ng; ++f) {
    const int pile = A.LSGENSET(f);
    const int type = pile >= 1 && pile <= ctx.run.numconst.npiles ? A.PILEPROP(pile) : 0;
    A.AXTRCURV1(f, kMiddle) = A.AXTRCURV2(f, kMiddle) = 0.0;
    A.AXTRCURV3(f, kMiddle) = A.AXTRCURV4(f, kMiddle) = 0.0;
    io::write_list(u, tz);
    io::write_list(u, tz, f, pile, type);
    int n1 = 0, n2 = 0;
    loadtransfer::AXIALLS(ctx, type, 1, f, pile, status, n1, load1, move1);
    if (status == 0) loadtransfer::AXIALLS(ctx, type, 2, f, pile, status, n2, load2, move2);
    if (status == 0 && n1 != n2) n1 = 0;  // branches of different lengths cannot be joined
    if (status == 0) bad_count(ctx, n1, f, "AXIAL", status);
    if (status != 0) {
      loadtransfer::note_tip_below_layers(ctx, type, pile, status);
      u.close(tz);
      return;
    }
    A.LSCURVEN(f) = store_curve(A.LSCURVEX, A.LSCURVEY, f, n2, load1, move1, load2, move2);
  }
  u.close(tz);

  io::write(u, kEchoFile, gen);
  io::write(u, kEchoFile, ncurves, ng);
  io::write(u, kPlotFile, plothead);
  io::write(u, kPlotFile, plotcount, ng);
  for (int f = 1; f <= ng; ++f) {
    const int n = A.LSCURVEN(f);
    curve_heading(ctx, f, n);
    axial_columns(ctx);
    for (int i = 1; i <= n; ++i) echo_row(ctx, A.LSCURVEY(f, i), A.LSCURVEX(f, i));
    plot_curve(ctx, f, f, n, A.LSCURVEX, A.LSCURVEY);
  }
}

void table_i(RunContext& ctx, int& status) {
  static const io::Format head("(/,/,/,5X,'* TABLE I *   TORS. MOM. VS ANGLE ROT. ')");
  static const io::Format user("(/,5X,'USER DEFINED TORQUE-ROTATION CURVE',$)");
  static const io::Format ncurves("(/,7X,'NUM OF CURVES',I3)");
  static const io::Format gen("(/,5X,'TORQUE-ROTATION CURVES',' GENERATED INTERNALLY ')");
  static const io::Format plothead("(5X,'* TORQUE-ROTATION CURVES *')");
  static const io::Format plotcount("(5X,I5)");
  auto& u = ctx.run.units;
  auto& A = ctx.run.arrays;
  io::write(u, kEchoFile, head);

  const auto& ax = ctx.input.axtqcurves;
  if (ctx.run.anlctl.user_torque_ctl() == 1 && ax.ntr >= 1) {
    io::write(u, kEchoFile, user);
    io::write(u, kEchoFile, ncurves, ax.ntr);
    for (int c = 1; c <= ax.tr.size(); ++c) {
      const auto& cv = ax.tr(c);
      curve_heading(ctx, c, cv.npts);
      torque_columns(ctx);
      const int np = std::min({cv.npts, cv.rot.size(), cv.torque.size()});
      for (int i = 1; i <= np; ++i) echo_row(ctx, cv.rot(i), cv.torque(i));
    }
  }

  if (ctx.tables.soillayers.NLAYER < 1 || !some_zero(ctx, A.PILETRUSER)) return;

  const int ng = std::max(ctx.run.numconst.ntrgen, 0);
  for (int f = 1; f <= ng; ++f) A.TRGENSET(f) = A.TRGENLIST(f);
  for (int i = 1; i <= ctx.run.numconst.npiles; ++i)
    if (A.PILETRUSER(i) == 0) A.PILETRUSER(i) = -A.PILETRGEN(i);

  loadtransfer::TorqueBranch torque1, twist1, torque2, twist2;
  for (int f = 1; f <= ng; ++f) {
    const int pile = A.TRGENSET(f);
    const int type = pile >= 1 && pile <= ctx.run.numconst.npiles ? A.PILEPROP(pile) : 0;
    int n1 = 0, n2 = 0;
    u.flush(kRuntime);
    loadtransfer::TORSIONTR(ctx, type, 1, f, pile, status, n1, torque1, twist1);
    if (status == 0) {
      u.flush(kRuntime);
      loadtransfer::TORSIONTR(ctx, type, 2, f, pile, status, n2, torque2, twist2);
    }
    if (status == 0 && n1 != n2) n1 = 0;
    if (status == 0) bad_count(ctx, n1, f, "TORQUE", status);
    if (status != 0) {
      loadtransfer::note_tip_below_layers(ctx, type, pile, status);
      return;
    }
    A.TRCURVEN(f) = store_curve(A.TRCURVEX, A.TRCURVEY, f, n2, torque1, twist1, torque2, twist2);
  }

  io::write(u, kEchoFile, gen);
  io::write(u, kEchoFile, ncurves, ng);
  io::write(u, kPlotFile, plothead);
  io::write(u, kPlotFile, plotcount, ng);
  for (int f = 1; f <= ng; ++f) {
    const int n = A.TRCURVEN(f);
    curve_heading(ctx, f, n);
    torque_columns(ctx);
    for (int i = 1; i <= n; ++i) echo_row(ctx, A.TRCURVEY(f, i), A.TRCURVEX(f, i));
    plot_curve(ctx, f, f, n, A.TRCURVEX, A.TRCURVEY);
  }
}

// A pile left without any curve of a kind (no user curve, and no generated curve because
// the model has no soil layers) would have its head response read curve 0: refused.
void check_curves(RunContext& ctx, int& status) {
  if (ctx.tables.soillayers.NLAYER >= 1) return;
  const auto& A = ctx.run.arrays;
  for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
    if (A.PILELSUSER(i) == 0) {
      refuse(ctx, status, kStatusInputError,
             "PILE " + std::to_string(i) +
                 " HAS NO LOAD-SETTLEMENT CURVE: GIVE A USER CURVE OR SOIL LAYERS TO GENERATE ONE");
      return;
    }
    if (spatial(ctx) && A.PILETRUSER(i) == 0) {
      refuse(ctx, status, kStatusInputError,
             "PILE " + std::to_string(i) +
                 " HAS NO TORQUE-ROTATION CURVE: GIVE A USER CURVE OR SOIL LAYERS TO GENERATE ONE");
      return;
    }
  }
}

}  // namespace

void ECHOCURVES(RunContext& ctx, int& status) {
  pyrequests(ctx);
  table_g(ctx);
  table_h(ctx, status);
  if (status != 0) return;
  if (spatial(ctx)) {
    table_i(ctx, status);
    if (status != 0) return;
  }
  check_curves(ctx, status);
}

}  // namespace trelk::echo
