// TABLE C of the input echo: loads and control parameters of every load case, the envelope
// requests, the load combinations and the sets of distributed load and of soil movement.
// The default load levels and pushover factors of a case that gives none are the reader's
// (run/input_2_9.cpp); the table prints them like given ones.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "echo/channels.hpp"
#include "echo/echo.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "kernels/capload.hpp"
#include "kernels/loadtype.hpp"
#include "model/modelarrays.hpp"
#include "report/common/print.hpp"
#include "shared/logtexts.hpp"

namespace trelk::echo {

namespace {

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;
using run::CNVDIV12;
using run::KIPFROMLB;

// Must equal the A80 field of the case and combination headings, so fixed() hands io::write a name
// of exactly that width: a longer name is cut and a shorter one padded with blanks.
constexpr int kNameWidth = 80;       // case and combination names
// Must equal the A26 field of a combination entry row; a case name longer than 26 characters shows
// only its first 26 there.
constexpr int kCombNameWidth = 26;   // the part of a case name a combination entry shows
// When a stiffness level list is longer than this, its last twelve entries are read as controls
// through p(j) in stiffness(), not printed as levels.
constexpr int kStiffControls = 12;   // control values at the end of a long level list

// A text at a fixed width: cut or padded with blanks.
std::string fixed(std::string_view s, int w) {
  // Cuts first, then pads: for w = 5, "AB" becomes "AB   ", and a 30-character name with w = 26
  // keeps its first 26 characters.
  std::string t(s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(w))));
  t.resize(static_cast<std::size_t>(w), ' ');
  return t;
}

// A real truncated to an integer, held inside the range of int (a value that is not a
// number gives 0).
int trunc_int(double x) {
  // +infinity gives INT_MAX and -infinity gives INT_MIN; NaN fails both comparisons and falls
  // through to 0.
  if (!std::isfinite(x)) return x > 0 ? std::numeric_limits<int>::max() : (x < 0 ? std::numeric_limits<int>::min() : 0);
  const double t = std::trunc(x);
  // The limits are checked on the double before the cast, because casting a value outside int's
  // range to int is undefined behaviour. For example, 3e9 gives INT_MAX and -2.7 truncates to -2.
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// A count as given, limited to the extent of its table (the reader refuses larger counts).
int rows(int count, int extent) { return std::clamp(count, 0, extent); }

// The planar model prints three degrees of freedom and two coordinates; any other model word
// prints the spatial six and three.
bool planar(const RunContext& ctx) { return ctx.run.anlctl.model == 2; }

// Step 15: which results are printed, and the node interval along the piles. A
// combination writes the interval without a blank before NODE(S).
void print_selection(RunContext& ctx, int opt, int step, bool comb_form) {
  static const io::Format cap("(9X,'PRINT RESULTS ONLY AT PILE CAP')");
  static const io::Format heads("(9X,'PRINT RESULTS AT PILE CAP AND PILE HEADS')");
  static const io::Format along("(9X,'PRINT RESULTS AT PILE CAP, PILE HEADS AND',' ALONG PILES')");
  static const io::Format every("(9X,'PRINT RESULTS EVERY ',I5,' NODE(S)')");
  static const io::Format every_comb("(9X,'PRINT RESULTS EVERY ',I5,'NODE(S)')");
  auto& u = ctx.run.units;
  // A print option of 0 means the cap only, 1 the cap and pile heads, and any other value,
  // negative ones included, the cap, heads and piles.
  if (opt == 0) {
    io::write(u, kEchoFile, cap);
  } else if (opt == 1) {
    io::write(u, kEchoFile, heads);
  } else {
    io::write(u, kEchoFile, along);
  }
  // Only an option of exactly 2 adds the node-interval line, so option 3 prints the "along piles"
  // line with no interval. comb_form picks the variant that has no blank before NODE(S).
  if (opt == 2) io::write(u, kEchoFile, comb_form ? every_comb : every, step);
}

// Steps 12 to 15 for a case or a combination: loading, control parameters, the axial-
// variation and previous-rigidity lines and the print selection.
template <typename Settings, typename Loads>
void controls(RunContext& ctx, const Settings& s, const Loads& l, bool comb_form) {
  static const io::Format cyclic("(/,/,5X,'* THE LOADING IS CYCLIC *',/,/,5X,'NO. OF CYCLES =',F10.0)");
  static const io::Format statik("(/,/,5X,'* THE LOADING IS STATIC *')");
  // Any other loading, as the p-y curves take it (the reader's warning under the table
  // says the rest).
  static const io::Format other(
      "(/,/,5X,'* THE LOADING IS NEITHER STATIC NOR CYCLIC (LOADING =',I6,') *',/,5X,'  THE P-Y CURVES TAKE IT AS "
      "CYCLIC, STIFF CLAY WITHOUT FREE WATER AS STATIC')");
  static const io::Format ctl0(
      "(/,/,5X,1P,'* CONTROL PARAMETERS *',/,9X,'TOLERANCE ON CONVERGENCE OF PILE CAP MOVEMENT   ',4X,' = ',"
      "G12.5,/,9X,'TOLERANCE ON DETERMINATION OF PILE DEFLECTIONS  ',4X,' = ',G12.5,A3,/,9X,'MAX NO OF "
      "ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =',I9,/,9X,'MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE "
      "ANALYSIS   =',I9,/,9X,'FACTOR TO APPLY THE LOAD IN INCREMENTS',14X,' = ',G12.5,/,9X,'MINIMUM FACTOR "
      "FOR LOAD INCREMENTS    ',14X,' = ',G12.5)");
  static const io::Format ctl1(
      "(/,/,5X,1P,'* CONTROL PARAMETERS *',/,9X,'TOLERANCE ON CONVERGENCE OF PILE CAP MOVEMENT   ',4X,' = ',"
      "G12.5,/,9X,'ALTER. TOLERANCE CONVERGENCE PILE CAP DEFLECTION',4X,' = ',G12.5,A3,/,9X,'ALTER. "
      "TOLERANCE CONVERGENCE PILE CAP ROTATION  ',4X,' = ',G12.5,/,9X,'TOLERANCE ON DETERMINATION OF PILE "
      "DEFLECTIONS  ',4X,' = ',G12.5,A3,/,9X,'MAX NO OF ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =',I9,/,"
      "9X,'MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE ANALYSIS   =',I9,/,9X,'FACTOR TO APPLY THE LOAD IN "
      "INCREMENTS',14X,' = ',G12.5,/,9X,'MINIMUM FACTOR FOR LOAD INCREMENTS    ',14X,' = ',G12.5)");
  static const io::Format axvar(
      "(9X,'INCLUDE VARIATION OF AXIAL LOAD AT PILES')");
  static const io::Format axvar2("(9X,'* NOT FOR USER DEFINED LOAD SETTL. CURVE')");
  static const io::Format eiprev("(9X,'USE EI FROM PREVIOUS ITERATION          ')");

  // Settings and Loads are the case or combination pair. Each must have the fields read below:
  // loadkind, ncycles, alttolsw, the iteration limits, the axial and EI flags and the print
  // selection on one side, and the tolerances and step factors on the other.
  auto& u = ctx.run.units;
  const std::string& S = ctx.tables.unitnames.ULEN3;
  // A loading of 0 is cyclic and prints the cycle count, 1 is static, and any other code is
  // printed as a number with the note on how the p-y curves treat it.
  if (s.loadkind == 0) {
    io::write(u, kEchoFile, cyclic, s.ncycles);
  } else if (s.loadkind == 1) {
    io::write(u, kEchoFile, statik);
  } else {
    io::write(u, kEchoFile, other, s.loadkind);
  }

  // With alttolsw 0 the short block prints, with no cap deflection or rotation tolerances. The
  // length label S follows each pile-deflection tolerance, once in ctl0 and twice in ctl1, so the
  // argument list must match the format's A3 slots.
  if (s.alttolsw == 0) {
    io::write(u, kEchoFile, ctl0, l.captol, l.piletol, S, s.capitmax, s.pitermax, l.stepfirst, l.stepmin);
  } else {
    io::write(u, kEchoFile, ctl1, l.captol, l.captoldsp, S, l.captolrot, l.piletol, S, s.capitmax, s.pitermax,
              l.stepfirst, l.stepmin);
  }

  // Both lines print together, so the axial-variation note always carries the reminder that it
  // does not apply to user-defined load-settlement curves.
  if (s.axvarflag >= 1) {
    io::write(u, kEchoFile, axvar);
    io::write(u, kEchoFile, axvar2);
  }
  if (s.eiprevit >= 1) io::write(u, kEchoFile, eiprev);

  // Ends every case and combination block, after the loading and control lines.
  print_selection(ctx, s.printopt, s.printstep, comb_form);
}

// Step 5: the concentrated loads of case k and their resultant at the origin.
void concentrated(RunContext& ctx, int k) {
  static const io::Format title("(/,5X,'* CONCENTRATED LOADS *',/)");
  static const io::Format head2("(5X,'  NL     VERT.LOAD     HOR.LOAD      ','MOMENT      COORD X      COORD Y')");
  static const io::Format unit2("(6X,'          ',1X,A3,'       ',3X,A3,7X,2X,A3,A1,A2,'    ','    ',2X,A2,10X,A2)");
  static const io::Format head3(
      "(4X,'NL ',' VERT.LOAD HR.LOAD Y HR.LOAD Z','  MOMENT X  MOMENT Y  MOMENT Z','   COORD X   COORD Y   COORD Z')");
  static const io::Format unit3(
      "(4X,3X,4X,A3,3X,4X,A3,3X,4X,A3,3X,3X,A3,A1,A2,1X,3X,A3,A1,A2,1X,3X,A3,A1,A2,1X,3(5X,A2,3X))");
  static const io::Format eqtitle("(/,/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format eqhead2("(/,13X,' VER.LOAD X,',A3,3X,' HOR.LOAD Y,',A3,3X,' MOMENT,',A3,A1,A2)");
  static const io::Format eqforce3("(/,11X,' VER.LOAD X,',A3,5X,'HOR.LOAD Y,',A3,5X,'HOR.LOAD Z,',A3)");
  static const io::Format eqmoment3(
      "(/,11X,' MOMENT X,',A3,A1,A2,3X,' MOMENT Y,',A3,A1,A2,3X,' MOMENT Z,',A3,A1,A2)");

  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const auto& F = un.UFORCEK3;
  const auto& D = un.UDASH;
  const auto& S = un.ULEN2;
  const auto& L = un.ULARGE2;
  const auto& loads = ctx.input.loadinput.lcase(k).conload;
  // The count is clamped to the conload table: a negative count prints no rows, and a count larger
  // than the table prints only as many rows as the table holds.
  const int n = rows(ctx.input.caseset.lcase(k).nconc, model::InputLimits::kConLoads);

  io::write(u, kEchoFile, title);
  // The planar rows print five values (vertical, horizontal, moment Z, X, Y) at width 13 with 5
  // decimals. The spatial rows print nine values at width 10 with 2 decimals, so the two unit
  // lines line up with different headers.
  if (planar(ctx)) {
    io::write(u, kEchoFile, head2);
    io::write(u, kEchoFile, unit2, F, F, F, D, S, L, L);
    for (int j = 1; j <= n; ++j) {
      const model::Conload& c = loads(j);
      PRTBLANK(ctx, kEchoFile, 5);
      PRTINT(ctx, kEchoFile, 4, j);
      PRTBLANK(ctx, kEchoFile, 1);
      // Forces and moments go through KIPFROMLB and coordinates through CNVDIV12, so the printed
      // values follow the unit system of the run.
      for (double v : {KIPFROMLB(ctx, c.fx), KIPFROMLB(ctx, c.fy), KIPFROMLB(ctx, c.mz), CNVDIV12(ctx, c.x),
                       CNVDIV12(ctx, c.y)})
        PRTREAL(ctx, kEchoFile, 13, 5, v);
      PRTEOL(ctx, kEchoFile);
    }
  } else {
    io::write(u, kEchoFile, head3);
    io::write(u, kEchoFile, unit3, F, F, F, F, D, S, F, D, S, F, D, S, L, L, L);
    for (int j = 1; j <= n; ++j) {
      const model::Conload& c = loads(j);
      PRTBLANK(ctx, kEchoFile, 2);
      PRTINT(ctx, kEchoFile, 4, j);
      PRTBLANK(ctx, kEchoFile, 1);
      for (double v : {KIPFROMLB(ctx, c.fx), KIPFROMLB(ctx, c.fy), KIPFROMLB(ctx, c.fz), KIPFROMLB(ctx, c.mx),
                       KIPFROMLB(ctx, c.my), KIPFROMLB(ctx, c.mz), CNVDIV12(ctx, c.x), CNVDIV12(ctx, c.y),
                       CNVDIV12(ctx, c.z)})
        PRTREAL(ctx, kEchoFile, 10, 2, v);
      PRTEOL(ctx, kEchoFile);
    }
  }

  // The resultant in cap slot order: forces X, Y, Z, moments about X, Y, Z.
  std::array<double, 6> V{};
  // EQLOADORIG fills V for case k. It is called even when the case has no concentrated rows, so
  // the resultant block always follows the table.
  analysis::EQLOADORIG(ctx, k, V);
  io::write(u, kEchoFile, eqtitle);
  auto row = [&](double a, double b, double c) {
    PRTBLANK(ctx, kEchoFile, 8);
    // Every value of the resultant row passes through KIPFROMLB, moments included, each printed at
    // width 18 with 5 decimals.
    for (double v : {a, b, c}) PRTREAL(ctx, kEchoFile, 18, 5, KIPFROMLB(ctx, v));
    PRTEOL(ctx, kEchoFile);
  };
  if (planar(ctx)) {
    io::write(u, kEchoFile, eqhead2, F, F, F, D, S);
    // The planar resultant shows only the vertical force, the horizontal force Y and the moment
    // about Z: slots 0, 1 and 5.
    row(V[0], V[1], V[5]);
  } else {
    io::write(u, kEchoFile, eqforce3, F, F, F);
    row(V[0], V[1], V[2]);
    io::write(u, kEchoFile, eqmoment3, F, D, S, F, D, S, F, D, S);
    row(V[3], V[4], V[5]);
  }
}

// Step 6: the specified displacements or loads of case k at its point of definition.
void specified(RunContext& ctx, int k) {
  static const io::Format title("(/,5X,'* SPECIFIED DISPLACEMENTS/LOADS *',/)");
  static const io::Format dof[6] = {
      io::Format("(5X,'- DOF 1 , ',\\)"), io::Format("(5X,'- DOF 2 , ',\\)"), io::Format("(5X,'- DOF 3 , ',\\)"),
      io::Format("(5X,'- DOF 4 , ',\\)"), io::Format("(5X,'- DOF 5 , ',\\)"), io::Format("(5X,'- DOF 6 , ',\\)"),
  };
  // Labels of the planar model: DOF 1, 2 and 3 (rotation about Z).
  static const io::Format load2[3] = {
      io::Format("(5X,'VERT. LOAD,',A3,5X,\\)"),
      io::Format("(5X,'HOR. LOAD ,',A3,5X,\\)"),
      io::Format("(5X,' MOMENT Z, ',A3,A1,A2,2X,\\)"),
  };
  static const io::Format disp2[3] = {
      io::Format("(5X,'VERT. DISP,',A3,5X,\\)"),
      io::Format("(5X,'HOR. DISP.,',A3,5X,\\)"),
      io::Format("(5X,' ROTATION, RAD',5X,\\)"),
  };
  // Labels of the spatial model: DOF 1 to 6 (X, Y, Z, about X, about Y, about Z).
  static const io::Format load3[6] = {
      io::Format("(5X,'VERT. LOAD,',A3,5X,\\)"),       io::Format("(5X,'HOR.LOAD Y,',A3,5X,\\)"),
      io::Format("(5X,'HOR.LOAD Z,',A3,5X,\\)"),       io::Format("(5X,'  MOMENT X,',A3,A1,A2,2X,\\)"),
      io::Format("(5X,'  MOMENT Y,',A3,A1,A2,2X,\\)"), io::Format("(5X,'  MOMENT Z,',A3,A1,A2,2X,\\)"),
  };
  static const io::Format disp3[6] = {
      io::Format("(5X,'VERT. DISP,',A3,5X,\\)"), io::Format("(5X,'HOR.DISP Y,',A3,5X,\\)"),
      io::Format("(5X,'HOR.DISP Z,',A3,5X,\\)"), io::Format("(5X,'ROTATION X,RAD',5X,\\)"),
      io::Format("(5X,'ROTATION Y,RAD',5X,\\)"), io::Format("(5X,'ROTATION Z,RAD',5X,\\)"),
  };
  static const io::Format location("(5X,'- LOCATION',\\)");
  static const io::Format coord[3] = {
      io::Format("(5X,'  COORD. X,',A3,5X,\\)"),
      io::Format("(5X,'  COORD. Y,',A3,5X,\\)"),
      io::Format("(5X,'  COORD. Z,',A3,5X,\\)"),
  };
  // The input holds the degrees of freedom in the order X, Y, about Z, Z, about Y, about
  // X: the slot that each printed degree of freedom reads.
  static constexpr int kSlot2[3] = {1, 2, 3};
  // Printed DOF i reads input slot kSlot3[i]. For example, printed DOF 3 (horizontal Z) reads slot
  // 4, and printed DOF 4 (moment about X) reads slot 6.
  static constexpr int kSlot3[6] = {1, 2, 4, 6, 5, 3};

  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const model::Ptdef& p = ctx.input.loadinput.lcase(k).ptdef;
  const bool pl = planar(ctx);
  const int ndof = pl ? 3 : 6;
  // Index 2 is the rotation about Z in the planar model. In the spatial model indices 3 to 5 are
  // rotations, and the planar model never reads past index 2.
  const bool is_moment[6] = {false, false, pl, !pl, !pl, !pl};

  io::write(u, kEchoFile, title);
  for (int i = 0; i < ndof; ++i) {
    const int s = pl ? kSlot2[i] : kSlot3[i];
    io::write(u, kEchoFile, dof[i]);
    const io::Format& lf = pl ? load2[i] : load3[i];
    const io::Format& df = pl ? disp2[i] : disp3[i];
    // A nonzero flag means a load is given: its label takes the force unit (and the length unit
    // for a moment), and the value is converted by KIPFROMLB. Otherwise a displacement prints; a
    // rotation's label already says RAD, so only a translation takes ULEN3.
    if (p.flag(s) != 0) {
      if (is_moment[i]) {
        io::write(u, kEchoFile, lf, un.UFORCEK3, un.UDASH, un.ULEN2);
      } else {
        io::write(u, kEchoFile, lf, un.UFORCEK3);
      }
      PRTREAL(ctx, kEchoFile, 13, 5, KIPFROMLB(ctx, p.load(s)));
    } else {
      if (is_moment[i]) {
        io::write(u, kEchoFile, df);
      } else {
        io::write(u, kEchoFile, df, un.ULEN3);
      }
      // Specified displacements print as stored, with no unit conversion, unlike the loads above.
      PRTREAL(ctx, kEchoFile, 13, 5, p.disp(s));
    }
    PRTEOL(ctx, kEchoFile);
  }
  const double xyz[3] = {p.x, p.y, p.z};
  // The planar model has no Z coordinate, so only X and Y are listed.
  for (int i = 0; i < (pl ? 2 : 3); ++i) {
    io::write(u, kEchoFile, location);
    io::write(u, kEchoFile, coord[i], un.ULARGE3);
    PRTREAL(ctx, kEchoFile, 13, 5, CNVDIV12(ctx, xyz[i]));
    PRTEOL(ctx, kEchoFile);
  }
}

// Steps 7 and 11: the rows of distributed loads or soil movements. The axis code 1 reads
// "GLOBAL" for a distributed load and "LOCAL " for a soil movement. Returns whether a
// row was GLOBAL.
template <typename Table>
bool load_rows(RunContext& ctx, const Table& t, int count, int extent, bool code1_global) {
  static const io::Format head2(
      "(5X,'  NL    AXIS    INI_PILE  END_PILE','  INC_PILE    SET_Y ','   FACTOR_Y')");
  static const io::Format head3(
      "(5X,'  NL    AXIS    INI_PILE  END_PILE','  INC_PILE    SET_Y ','   FACTOR_Y     SET_Z    FACTOR_Z')");
  // The row has no line end: the set numbers and factors are appended by the PRT calls, and PRTEOL
  // closes the line.
  static const io::Format row("(5X,I4,3X,A6,3(I8,2X),4X,\\)");
  const bool pl = planar(ctx);
  io::write(ctx.run.units, kEchoFile, pl ? head2 : head3);
  bool any_global = false;
  const int n = rows(count, extent);
  for (int j = 1; j <= n; ++j) {
    const model::Dload& d = t(j);
    // For a distributed load (code1_global true), AXIS 1 reads GLOBAL and any other code LOCAL.
    // For a soil movement (false), AXIS 1 reads LOCAL and any other code GLOBAL, since false ==
    // false.
    const bool global = (d.AXIS == 1) == code1_global;
    any_global = any_global || global;
    io::write(ctx.run.units, kEchoFile, row, j, global ? "GLOBAL" : "LOCAL ", d.INI_PILE, d.END_PILE, d.INC_PILE);
    PRTBLANK(ctx, kEchoFile, 2);
    PRTINT(ctx, kEchoFile, 8, d.SET_Y);
    PRTREAL(ctx, kEchoFile, 14, 4, d.FACTOR_Y);
    if (!pl) {
      PRTINT(ctx, kEchoFile, 8, d.SET_Z);
      PRTREAL(ctx, kEchoFile, 14, 4, d.FACTOR_Z);
    }
    PRTEOL(ctx, kEchoFile);
  }
  // Only the distributed-load caller uses this result, to decide on the axial-component note.
  return any_global;
}

// One numbered level or factor row: "(5X,I4,4X,\)" and the value by 13/5.
void level_row(RunContext& ctx, int i, double v) {
  static const io::Format row("(5X,I4,4X,\\)");
  io::write(ctx.run.units, kEchoFile, row, i);
  PRTREAL(ctx, kEchoFile, 13, 5, v);
  PRTEOL(ctx, kEchoFile);
}

// Step 9: the foundation-stiffness data of a case of analysis kind 1 or more.
void stiffness(RunContext& ctx, const model::CaseSettings& s) {
  static const io::Format data_eq(
      "(/,5X,'* DATA FOR FOUNDATION STIFFNESS *',/,5X,'COMPUTED FOR EQUIVALENT ',5X,'CONCENTRATED LOAD AT "
      "ORIGIN',/)");
  static const io::Format load_levels("(/,5X,'* FOUNDATION STIFFNESS LOAD LEVELS *',/)");
  static const io::Format load_head("(5X,'  NL       LOAD LEVEL')");
  static const io::Format disp_levels("(/,5X,'* FOUNDATION STIFFNESS DISPLACEMENT LEVELS *',/)");
  static const io::Format disp_head("(5X,'  NL       DISP. LEVEL')");
  static const io::Format data("(/,5X,'* DATA FOR FOUNDATION STIFFNESS *')");
  static const io::Format axial("(/,5X,'- CONSIDER AXIAL LOADS IN PILES')");
  static const io::Format total("(/,5X,'- BASED ON TOTAL APPLIED LOAD  ')");
  static const io::Format target("(/,5X,'- BASED ON TARGET DEFLECTION   ')");
  static const io::Format dispx("(/,5X,'  DISPLACEMENT X = ',\\)");
  static const io::Format dispy("(/,5X,'  DISPLACEMENT Y = ',\\)");
  static const io::Format dispz("(/,5X,'  DISPLACEMENT Z = ',\\)");
  static const io::Format rotx("(/,5X,'  ROTATION X     = ',\\)");
  static const io::Format roty("(/,5X,'  ROTATION Y     = ',\\)");
  static const io::Format rotz("(/,5X,'  ROTATION Z     = ',\\)");
  static const io::Format unit("(' ',A2,\\)");
  static const io::Format tol("(5X,'  TOLERANCE (%)  = ',\\)");
  static const io::Format iters("(5X,'  ITERATIONS     = ',\\)");

  auto& u = ctx.run.units;
  const int v = rows(s.nlevels, model::InputLimits::kLevels);

  // A list of twelve values or fewer holds no controls: all of them print as load levels for the
  // equivalent concentrated load at the origin, and no tolerance or iteration lines follow.
  if (v <= kStiffControls) {
    io::write(u, kEchoFile, data_eq);
    io::write(u, kEchoFile, load_levels);
    io::write(u, kEchoFile, load_head);
    for (int i = 1; i <= v; ++i) level_row(ctx, i, s.levels(i));
    return;
  }

  // With 15 values, n = 3 levels print, and p(1) to p(12) read levels(4) to levels(15).
  const int n = v - kStiffControls;
  auto p = [&](int j) { return s.levels(n + j); };
  io::write(u, kEchoFile, data);
  // The axial-load line needs p(11) to equal exactly 1.0.
  if (p(11) == 1.0) io::write(u, kEchoFile, axial);
  // p(1) of zero selects the total applied load. Any other value selects a target deflection,
  // whose component is picked by p(2) and whose value comes from p(3) to p(8).
  if (p(1) == 0.0) {
    io::write(u, kEchoFile, total);
  } else {
    io::write(u, kEchoFile, target);
    const std::string& S = ctx.tables.unitnames.ULEN2;
    auto value = [&](const io::Format& f, double x, bool with_unit) {
      io::write(u, kEchoFile, f);
      PRTREAL(ctx, kEchoFile, 13, 5, x);
      if (with_unit) io::write(u, kEchoFile, unit, S);
    };
    // p(2) is truncated, so 2.7 selects case 2 and prints DISPLACEMENT Y from p(4). A code outside
    // 1 to 6 prints no value, but the line is still ended below.
    switch (trunc_int(p(2))) {
      case 1: value(dispx, p(3), true); break;
      case 2: value(dispy, p(4), true); break;
      case 3:
        // In the planar model code 3 is the rotation about Z, so it reads p(8) like code 6 rather
        // than the Z displacement in p(5).
        if (planar(ctx)) {
          value(rotz, p(8), false);
        } else {
          value(dispz, p(5), true);
        }
        break;
      case 4: value(rotx, p(6), false); break;
      case 5: value(roty, p(7), false); break;
      case 6: value(rotz, p(8), false); break;
      default: break;
    }
    PRTEOL(ctx, kEchoFile);
  }
  io::write(u, kEchoFile, tol);
  PRTREAL(ctx, kEchoFile, 12, 4, p(9));
  PRTEOL(ctx, kEchoFile);
  io::write(u, kEchoFile, iters);
  // The iteration count is stored as a real and truncated for printing, so 25.9 prints as 25.
  PRTINT(ctx, kEchoFile, 5, trunc_int(p(10)));
  PRTEOL(ctx, kEchoFile);

  // This heading must agree with the choice at p(1): a target deflection lists displacement
  // levels, and the total load lists load levels.
  if (p(1) != 0.0) {
    io::write(u, kEchoFile, disp_levels);
    io::write(u, kEchoFile, disp_head);
  } else {
    io::write(u, kEchoFile, load_levels);
    io::write(u, kEchoFile, load_head);
  }
  // Only the first n values are levels; the twelve controls after them are not listed again.
  for (int i = 1; i <= n; ++i) level_row(ctx, i, s.levels(i));
}

// Step 10: the pushover data.
void pushover(RunContext& ctx, const model::CaseSettings& s) {
  static const io::Format title("(/,5X,'* DATA FOR INCREMENTAL/PUSHOVER ','ANALYSIS *',/)");
  static const io::Format factors("(/,5X,'* INCREMENTAL/PUSHOVER LOAD FACTORS *',/)");
  static const io::Format head("(5X,'  NL       LOAD FACTOR')");
  // Keep flags 1 to 8 in input order; the planar model has no 4 to 6.
  static constexpr std::string_view kKeep[8] = {"UX, FX    ", "UY, UY    ", "RZ, MZ    ", "UZ, FZ    ",
                                                "RY, MY    ", "RX, MX    ", "D. LOAD   ", "SOIL MOVE "};

  io::write(ctx.run.units, kEchoFile, title);
  const bool pl = planar(ctx);
  for (int f = 1; f <= 8; ++f) {
    // Flags 4 to 6 (UZ, RY, RX) have no meaning in the planar model and are skipped, while flags 7
    // and 8 still print.
    if (pl && f >= 4 && f <= 6) continue;
    // Label f comes from kKeep[f - 1], since the flags count from 1 and the labels from 0.
    ECHOKEEP(ctx, s.keepflags(f), kKeep[f - 1]);
  }
  io::write(ctx.run.units, kEchoFile, factors);
  io::write(ctx.run.units, kEchoFile, head);
  // The number of factors is clamped to the pushfactors table, like the other counts in this file.
  const int n = rows(s.npush, model::InputLimits::kPushFactors);
  for (int i = 1; i <= n; ++i) level_row(ctx, i, s.pushfactors(i));
}

// Steps 4 to 15 for load case k.
void load_case(RunContext& ctx, int k) {
  static const io::Format head("(/,/,5X,'" TRELK_TEXT_LOAD_CASE "    : ',I5,/,5X,'" TRELK_TEXT_CASE_NAME "    : ',A80)");
  static const io::Format type("(5X,'LOAD TYPE    : ',A32)");
  static const io::Format scale("(5X,'SCALE FACTOR : ',\\)");
  static const io::Format skipped("(5X,'NOTE: LOAD CASE WILL NOT BE ANALYZED')");
  static const io::Format dtitle("(/,5X,'* DISTRIBUTED LOADS *',/)");
  static const io::Format note(
      "(/,5X,'NOTE: FOR GLOBAL LOADING, AXIAL ','COMPONENT IS CONSIDERED AS ','CONCENTRATED LOAD AT PILE HEAD')");
  static const io::Format stitle("(/,5X,'* SOIL MOVEMENT *',/)");

  auto& u = ctx.run.units;
  const model::CaseSettings& s = ctx.input.caseset.lcase(k);
  const model::CaseLoads& l = ctx.input.loadinput.lcase(k);

  // Both the case number and the name padded to 80 columns fill the heading's I5 and A80 fields.
  io::write(u, kEchoFile, head, k, fixed(l.name, kNameWidth));
  io::write(u, kEchoFile, type, analysis::LOADTYPENAME(s.loadtype));
  io::write(u, kEchoFile, scale);
  PRTREAL(ctx, kEchoFile, 12, 4, l.scale);
  PRTEOL(ctx, kEchoFile);
  // Only a value of exactly 1 prints the note that the case will not be analysed.
  if (s.notanalysed == 1) io::write(u, kEchoFile, skipped);

  // The sections come in this order: concentrated loads, specified point, distributed loads,
  // stiffness, pushover, soil movement and then the controls, each printed only when its count or
  // switch is 1 or more.
  if (s.nconc >= 1) concentrated(ctx, k);
  if (l.CASEPTDEF >= 1) specified(ctx, k);

  if (s.ndload >= 1) {
    io::write(u, kEchoFile, dtitle);
    const bool global = load_rows(ctx, l.dload, s.ndload, model::InputLimits::kDLoads, true);
    // The axial-component note needs both a GLOBAL row and the case's axglobal switch at 1.
    if (global && s.axglobal == 1) io::write(u, kEchoFile, note);
  }

  if (s.anlkind >= 1) stiffness(ctx, s);
  if (s.pushsw >= 1) pushover(ctx, s);

  if (s.nsmove >= 1) {
    io::write(u, kEchoFile, stitle);
    // The GLOBAL result of the soil-movement rows is discarded; no note follows them.
    load_rows(ctx, l.smove, s.nsmove, model::InputLimits::kSMoves, false);
  }

  controls(ctx, s, l, false);
}

// Step 17 for combination m.
void combination(RunContext& ctx, int m) {
  static const io::Format head("(/,5X,'" TRELK_TEXT_LOAD_COMB " : ',I5,/,5X,'" TRELK_TEXT_COMB_NAME " : ',A80)");
  static const io::Format skipped("(5X,'NOTE: LOAD COMB. WILL NOT BE ANALYZED')");
  static const io::Format rf("(5X,'BENDING RF : ',1P,G12.5,/,5X,'SHEAR RF   : ',1P,G12.5,/)");
  static const io::Format entries("(5X,'  NL     LOAD NUMBER         LOAD NAME','                  LOAD FACTOR')");
  static const io::Format entry("(5X,I4,I10,10X,A26,5X,\\)");

  auto& u = ctx.run.units;
  const model::CombSettings& s = ctx.input.caseset.lcomb(m);
  const model::CombLoads& l = ctx.input.loadinput.lcomb(m);
  io::write(u, kEchoFile, head, m, fixed(l.name, kNameWidth));
  if (s.notanalysed == 1) io::write(u, kEchoFile, skipped);
  // The bending and shear reduction factors print in 1P,G12.5 form, whatever their size.
  io::write(u, kEchoFile, rf, l.bendrf, l.shearrf);

  const int n = rows(s.nterms, model::InputLimits::kCombTerms);
  if (n >= 1) {
    io::write(u, kEchoFile, entries);
    for (int j = 1; j <= n; ++j) {
      const model::CombTerm& t = l.term(j);
      // A case number outside the table has no name to show.
      const bool known = t.caseno >= 1 && t.caseno <= model::InputLimits::kCases;
      // A case number outside the case table prints 26 blanks in place of a name, while its number
      // still prints.
      const std::string name = fixed(known ? std::string_view(ctx.input.loadinput.lcase(t.caseno).name) : "", kCombNameWidth);
      io::write(u, kEchoFile, entry, j, t.caseno, name);
      PRTREAL(ctx, kEchoFile, 12, 5, t.factor);
      PRTEOL(ctx, kEchoFile);
    }
  }
  // comb_form true makes the interval line read "NODE(S)" with no blank before it.
  controls(ctx, s, l, true);
}

// Steps 19 and 20: the points of the distributed-load or soil-movement sets; the values
// of a distributed load are forces per length.
void sets(RunContext& ctx, bool dload) {
  static const io::Format dtitle("(/,/,/,5X,'** SETS OF DISTRIBUTED LOAD **',/)");
  static const io::Format stitle("(/,/,/,5X,'** SETS OF SOIL MOVEMENT **',/)");
  static const io::Format count("(/,5X,'NUMBER OF SETS :',I5)");
  static const io::Format dset("(/,5X,'DIST. LOAD SET : ',I5)");
  static const io::Format sset("(/,5X,'SOIL MOVE. SET : ',I5)");
  static const io::Format dhead("(5X,'  NL           DEPTH         LOAD ')");
  static const io::Format shead("(5X,'  NL           DEPTH         MOVE ')");
  static const io::Format dunit("(5X,15X,'(',A2,')',8X,'(',A3,'/',A2,')')");
  static const io::Format sunit("(5X,15X,'(',A2,')',10X,'(',A2,')')");

  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const auto& A = ctx.run.arrays;
  // One routine serves both set kinds: dload picks the set count, the points-per-set table and the
  // point table together.
  const int nsets = dload ? ctx.input.loadsets.ndldsets : ctx.input.loadsets.nsmvsets;
  const auto& npts = dload ? A.DLDSETN : A.SMVSETN;
  const auto& pts = dload ? A.DLDSET : A.SMVSET;

  io::write(u, kEchoFile, dload ? dtitle : stitle);
  io::write(u, kEchoFile, count, nsets);
  // The heading shows the count as given, while the loop runs only over the clamped number of
  // sets.
  const int n = rows(nsets, model::kLoadSets);
  for (int s = 1; s <= n; ++s) {
    io::write(u, kEchoFile, dload ? dset : sset, s);
    const int np = rows(npts(s), model::kSetPoints);
    // A set with no points prints only its number line, with no header or unit line.
    if (np < 1) continue;
    io::write(u, kEchoFile, dload ? dhead : shead);
    if (dload) {
      io::write(u, kEchoFile, dunit, un.ULARGE2, un.UFORCEK3, un.ULEN2);
    } else {
      io::write(u, kEchoFile, sunit, un.ULARGE2, un.ULEN2);
    }
    for (int i = 1; i <= np; ++i) {
      // Column 1 of a point is the depth and column 2 the value. The depth goes through CNVDIV12;
      // only a distributed-load value goes through KIPFROMLB, and a soil movement prints as
      // stored.
      const double value = pts(s, i, 2);
      PRTBLANK(ctx, kEchoFile, 5);
      PRTINT(ctx, kEchoFile, 4, i);
      PRTBLANK(ctx, kEchoFile, 4);
      PRTREAL(ctx, kEchoFile, 12, 4, CNVDIV12(ctx, pts(s, i, 1)));
      PRTBLANK(ctx, kEchoFile, 2);
      PRTREAL(ctx, kEchoFile, 12, 4, dload ? KIPFROMLB(ctx, value) : value);
      PRTEOL(ctx, kEchoFile);
    }
  }
}

}  // namespace

// Takes the status word like the other table steps, but neither reads nor sets it.
void ECHOTABLEC(RunContext& ctx, int& /*status*/) {
  static const io::Format heading("(/,/,/,5X,'* TABLE C *  LOAD AND CONTROL PARAMETERS')");
  static const io::Format cases("(/,/,5X,'** LOAD CASES **',/)");
  static const io::Format ncases("(/,5X,'NUMBER OF LOAD CASES :',I5)");
  static const io::Format case_env("(/,/,5X,'** LOAD CASES ENVELOPES **',/)");
  static const io::Format combs("(/,/,/,5X,'** LOAD COMBINATIONS **',/)");
  static const io::Format ncombs("(/,5X,'NUMBER OF LOAD COMB. :',I5)");
  static const io::Format comb_env("(/,/,5X,'** LOAD COMBINATION ENVELOPES **',/)");

  auto& u = ctx.run.units;
  const auto& rc = ctx.input.runcount;
  io::write(u, kEchoFile, heading);

  if (rc.ncases >= 1) {
    io::write(u, kEchoFile, cases);
    // The number of cases prints as given; load_case runs only for the count clamped to the case
    // table.
    io::write(u, kEchoFile, ncases, rc.ncases);
    const int n = rows(rc.ncases, model::InputLimits::kCases);
    for (int k = 1; k <= n; ++k) load_case(ctx, k);
  }
  if (rc.ENVCASESW >= 1) {
    io::write(u, kEchoFile, case_env);
    // The envelope block prints only the print selection, in the case form that keeps the blank
    // before NODE(S).
    print_selection(ctx, rc.envcaseprint, rc.envcasestep, false);
  }

  if (rc.ncombs >= 1) {
    io::write(u, kEchoFile, combs);
    io::write(u, kEchoFile, ncombs, rc.ncombs);
    const int n = rows(rc.ncombs, model::InputLimits::kCombs);
    for (int m = 1; m <= n; ++m) combination(ctx, m);
  }
  if (rc.ENVCOMBSW >= 1) {
    io::write(u, kEchoFile, comb_env);
    // The combination envelope also passes comb_form false, so unlike a single combination its
    // interval line keeps the blank.
    print_selection(ctx, rc.envcombprint, rc.envcombstep, false);
  }

  // The distributed-load sets always print before the soil-movement sets, and each table prints
  // only when its set count is 1 or more.
  if (ctx.input.loadsets.ndldsets >= 1) sets(ctx, true);
  if (ctx.input.loadsets.nsmvsets >= 1) sets(ctx, false);
}

}  // namespace trelk::echo
