/*
 * Writes the six summary tables of a planar report from the per-pile blocks of PILESCRATCH.
 * SUMTABLES2D runs the tables in a fixed order through ENVTABLE2D, which sends pile-top pairs to
 * head_table2d and along-pile pairs to along_table2d. Each table writes its titles, then lets
 * SCRATCHSCAN2D read the file once, printing each pile's row and folding it into an Extremes2D
 * with ENVUPDATEB. It ends with the minimum and maximum lines. A table whose scan fails returns
 * the scan's status at once, before its extreme lines.
 */
#include "report/planar/sumtables2d.hpp"

#include <string>
#include <string_view>

#include "io/format.hpp"
#include "report/common/print.hpp"
#include "report/shared/channels.hpp"

namespace trelk::report {

namespace {

// The value count and the scratch row of a pile-top table.
bool head_table(int a, int b, int& row, int& count) {
  // Only the four pile-top pairs map to a scratch row; any other pair leaves row and count
  // untouched and is refused.
  if ((a != 1 && a != 2) || (b != 1 && b != 2)) return false;
  // Rows R1 to R4 follow PILEROWS order: (1,1) gives 1 (global displacements), (1,2) gives 2
  // (global reactions), (2,1) gives 3 and (2,2) gives 4.
  row = 2 * (a - 1) + b;
  // Planar displacement rows carry three values; reaction rows carry the three forces followed by
  // the stress, hence 4.
  count = b == 1 ? 3 : 4;
  return true;
}

// The SUMMARYFILE title names only displacements or reactions, because SUMTABLES2D writes the
// coordinate-system title there; the SUMMARYSCR title names the axes itself. SUMMARYFILE gets the
// headings that open with PILE GROUP, SUMMARYSCR the same headings with a blank label.
void head_titles(RunContext& ctx, int a, int b) {
  static const io::Format t11("(7X,'* PILE TOP DISPLACEMENTS *')");
  static const io::Format s11("(/,7X,'* PILE TOP DISPLACEMENTS, GLOBAL *')");
  static const io::Format t12("(/,7X,'* PILE TOP REACTIONS *')");
  static const io::Format s12("(/,7X,'* PILE TOP REACTIONS, GLOBAL *')");
  static const io::Format s21("(/,7X,'* PILE TOP DISPLACEMENTS, LOCAL *')");
  static const io::Format s22("(/,7X,'* PILE TOP REACTIONS, LOCAL *')");
  static const io::Format h11(
      "(/,6X,' PILE GROUP ',' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'ROT. Z,',A3,2X,/,7X,'**********',2X,"
      "'***********',2X,'***********',2X,'***********')");
  static const io::Format g11(
      "(6X,'            ',' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'ROT. Z,',A3,2X,/,7X,'          ',2X,"
      "'***********',2X,'***********',2X,'***********')");
  static const io::Format h12(
      "(/,6X,' PILE GROUP ',' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'MOM Z,',A3,A1,A2,2X,'STRESS,',A3,A1,A2,A2,A1,/,"
      "7X,'**********',2X,'***********',2X,'***********',2X,'************',2X,'****************')");
  static const io::Format g12(
      "(6X,'            ',' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'MOM Z,',A3,A1,A2,2X,'STRESS,',A3,A1,A2,A2,A1,/,"
      "7X,'          ',2X,'***********',2X,'***********',2X,'************',2X,'****************')");
  static const io::Format h21(
      "(/,6X,' PILE GROUP ',' DISP. x,',A2,3X,'DISP. y,',A2,3X,'ROT. z,',A3,2X,/,7X,'**********',2X,"
      "'***********',2X,'***********',2X,'***********')");
  static const io::Format g21(
      "(6X,'            ',' DISP. x,',A2,3X,'DISP. y,',A2,3X,'ROT. z,',A3,2X,/,7X,'          ',2X,"
      "'***********',2X,'***********',2X,'***********')");
  static const io::Format h22(
      "(/,6X,' PILE GROUP ','  AXIAL,',A3,3X,'LAT. y,',A3,3X,'MOM z,',A3,A1,A2,2X,'STRESS,',A3,A1,A2,A2,A1,/,"
      "7X,'**********',2X,'***********',2X,'***********',2X,'************',2X,'****************')");
  static const io::Format g22(
      "(6X,'            ','  AXIAL,',A3,3X,'LAT. y,',A3,3X,'MOM z,',A3,A1,A2,2X,'STRESS,',A3,A1,A2,A2,A1,/,"
      "7X,'          ',2X,'***********',2X,'***********',2X,'************',2X,'****************')");
  const auto& u = ctx.tables.unitnames;
  const bool disp = b == 1;
  io::write(ctx.run.units, kSummaryFile, disp ? t11 : t12);
  io::write(ctx.run.units, kSummaryScr, a == 1 ? (disp ? s11 : s12) : (disp ? s21 : s22));
  const io::Format& hs = a == 1 ? (disp ? h11 : h12) : (disp ? h21 : h22);
  const io::Format& hr = a == 1 ? (disp ? g11 : g12) : (disp ? g21 : g22);
  for (int ch : {kSummaryFile, kSummaryScr}) {
    const io::Format& f = ch == kSummaryFile ? hs : hr;
    // Displacement headings take two length units and the rotation unit; reaction headings take
    // eleven unit strings for the three forces, the moment and the stress.
    if (disp) {
      io::write(ctx.run.units, ch, f, u.ULEN2, u.ULEN2, u.URAD);
    } else {
      io::write(ctx.run.units, ch, f, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3, u.USLASH,
                u.ULEN2, u.UPOW, u.USQ);
    }
  }
}

// The row of one pile of a pile-top table on SUMMARYFILE.
void head_row(RunContext& ctx, int pile, int count, const EnvVals& v) {
  // 7 + 6 + 6 columns come before the values, then each value takes 11 columns with 4 digits plus
  // two blanks, so four values end at column 71.
  const int ch = kSummaryFile;
  PRTBLANK(ctx, ch, 7);
  PRTINT(ctx, ch, 6, pile);
  PRTBLANK(ctx, ch, 6);
  for (int k = 1; k <= count; ++k) {
    PRTREAL(ctx, ch, 11, 4, v(k));
    PRTBLANK(ctx, ch, 2);
  }
  PRTEOL(ctx, ch);
}

// The selected columns of a D row (values) or of its depth row, 12 columns with 4 digits.
void selected(RunContext& ctx, int ch, const ColFlags& flags, const EnvVals& v) {
  // Only quantities with a positive flag print, so the columns line up with the ENVHEADER headings
  // built from the same flags.
  for (int q = 1; q <= kEnvQuantities; ++q)
    if (flags(q) > 0) PRTREAL(ctx, ch, 12, 4, v(q));
}

// Each pile-top table uses only one row per pile; the scan skips the other rows of the block of
// eight.
int head_table2d(RunContext& ctx, int a, int b, int n) {
  int row = 0, count = 0;
  // ENVTABLE2D has already validated the pair, so the return value is not needed here.
  head_table(a, b, row, count);
  head_titles(ctx, a, b);
  Extremes2D e;
  // With no piles the scan never calls ENVUPDATEB, and the extreme lines then show these cleared
  // values and pile 1.
  e.clear(ctx);
  // The mask selects the one scratch row; for example, (2,1) gives 1 << 3 = 8, so only R3 reaches
  // the callback.
  const int st = SCRATCHSCAN2D(ctx, n, 1u << row, [&](int i, int, std::string_view line) {
    int pile = 0;
    // A row that fails to parse makes the callback return false, which ends the scan with the
    // file-error status.
    if (!read_head_row2d(line, count, pile, e.value)) return false;
    // The printed pile is the number read from the row, while ENVUPDATEB records the scan position
    // i, so the Pile G. lines give block positions 1 to n.
    head_row(ctx, pile, count, e.value);
    ENVUPDATEB(i, count, e.locmin, e.locmax, e.value, e.vmin, e.vmax);
    return true;
  });
  // On failure the table stops after the rows already printed, and no extreme lines are written.
  if (st != 0) return st;
  static const io::Format blank("(6X,I6,6X,6(E11.4,2X))");
  io::write(ctx.run.units, kSummaryFile, blank);
  // The extreme lines go to both channels, while the rows go only to SUMMARYFILE.
  head_extreme_lines2d(ctx, kSummaryFile, count, e);
  head_extreme_lines2d(ctx, kSummaryScr, count, e);
  return 0;
}

// With b = 1 the table reads the minima rows D1 with their depths D2; with b = 2 it reads the
// maxima D3 with D4.
int along_table2d(RunContext& ctx, int b, int n, int model, const ColFlags& flags) {
  static const io::Format tmin("(/,7X,'* MINIMUM VALUES AND LOCATIONS *')");
  static const io::Format tmax("(/,7X,'* MAXIMUM VALUES AND LOCATIONS *')");
  static const io::Format label("(5X,A5,\\)");
  static const io::Format mins("(6X,'Min.',\\)");
  static const io::Format maxs("(6X,'Max.',\\)");
  static const io::Format piles("(3X,'Pile N.  ',\\)");
  static const io::Format blank("(6X,I6,6X,6(E11.4,2X))");
  const bool lows = b == 1;
  io::write(ctx.run.units, kSummaryFile, lows ? tmin : tmax);
  ENVHEADER(ctx, model, 1, flags);
  // SUMMARYSCR receives column headings only with the minima table; the maxima lines written there
  // later follow under those same headings.
  if (lows) ENVHEADER(ctx, model, 2, flags);

  Extremes2D e;
  e.clear(ctx);
  // Rows 5 and 6 are D1 and D2, and rows 7 and 8 are D3 and D4, as DEPTHTABLE writes them after
  // the four R rows.
  const int vrow = lows ? 5 : 7;
  // The mask covers the value row and the depth row after it; for the minima, (1 << 5) | (1 << 6)
  // = 96.
  const int st = SCRATCHSCAN2D(ctx, n, (1u << vrow) | (1u << (vrow + 1)), [&](int i, int r, std::string_view line) {
    const int ch = kSummaryFile;
    if (r == vrow) {
      int pile = 0;
      if (!read_node_row2d(line, pile, e.value)) return false;
      PRTBLANK(ctx, ch, 1);
      PRTINT(ctx, ch, 8, pile);
      PRTBLANK(ctx, ch, 1);
      selected(ctx, ch, flags, e.value);
      PRTEOL(ctx, ch);
      // The extremes run over all 29 quantities, including unselected ones; only flagged columns
      // are printed later.
      ENVUPDATEB(i, kEnvQuantities, e.locmin, e.locmax, e.value, e.vmin, e.vmax);
    } else {
      // The depth row carries no pile number and prints under the value row of the same pile;
      // depths do not enter the extremes.
      if (!read_depth_row2d(line, e.label, e.depth)) return false;
      // The trailing backslash keeps the line open, so the selected depths follow the label on the
      // same line.
      io::write(ctx.run.units, ch, label, e.label);
      selected(ctx, ch, flags, e.depth);
      PRTEOL(ctx, ch);
    }
    return true;
  });
  if (st != 0) return st;
  io::write(ctx.run.units, kSummaryFile, blank);
  for (int ch : {kSummaryFile, kSummaryScr}) {
    // The minima table prints vmin, the smallest of the per-pile minima; the maxima table prints
    // vmax.
    io::write(ctx.run.units, ch, lows ? mins : maxs);
    selected(ctx, ch, flags, lows ? e.vmin : e.vmax);
    PRTEOL(ctx, ch);
    io::write(ctx.run.units, ch, piles);
    const EnvLocs& loc = lows ? e.locmin : e.locmax;
    for (int q = 1; q <= kEnvQuantities; ++q) {
      if (flags(q) <= 0) continue;
      // Locations are scan positions i, six wide plus six blanks to match the 12-wide value
      // columns.
      PRTINT(ctx, ch, 6, loc(q));
      PRTBLANK(ctx, ch, 6);
    }
    PRTEOL(ctx, ch);
  }
  return 0;
}

}  // namespace

// The minimum pass is written first, then the maximum, each as a value line followed by its
// location line.
void head_extreme_lines2d(RunContext& ctx, int ch, int count, const Extremes2D& e) {
  static const io::Format minimum("(7X,'  MINIMUM ',\\)");
  static const io::Format maximum("(7X,'  MAXIMUM ',\\)");
  static const io::Format piles("(7X,'  Pile G. ',2X,6(I6,7X),I8)");
  for (int pass = 0; pass < 2; ++pass) {
    const EnvVals& v = pass == 0 ? e.vmin : e.vmax;
    const EnvLocs& loc = pass == 0 ? e.locmin : e.locmax;
    io::write(ctx.run.units, ch, pass == 0 ? minimum : maximum);
    PRTBLANK(ctx, ch, 2);
    for (int k = 1; k <= count; ++k) {
      PRTREAL(ctx, ch, 11, 4, v(k));
      PRTBLANK(ctx, ch, 2);
    }
    PRTEOL(ctx, ch);
    // Seven items cover the longest format list; count limits how many are written, which is 3 or
    // 4 for the planar tables.
    io::Item items[7] = {loc(1), loc(2), loc(3), loc(4), loc(5), loc(6), loc(7)};
    io::write(ctx.run.units, ch, piles, items, static_cast<std::size_t>(count));
  }
}

int ENVTABLE2D(RunContext& ctx, int a, int b, int n, int model, const ColFlags& flags) {
  // Along-pile pairs are checked first because head_table refuses a = 3.
  if (a == 3 && (b == 1 || b == 2)) return along_table2d(ctx, b, n, model, flags);
  int row = 0, count = 0;
  // An unknown pair writes nothing and reports success.
  if (!head_table(a, b, row, count)) return 0;
  return head_table2d(ctx, a, b, n);
}

int SUMTABLES2D(RunContext& ctx, int n, int model, const ColFlags& flags) {
  static const io::Format gsys(
      "(/,/,7X,'THE GLOBAL STRUCTURAL COORDINATE SYSTEM',/,7X,'---------------------------------------',/)");
  static const io::Format lsys(
      "(/,/,7X,'THE PILE COORDINATE SYSTEM (LOCAL AXES)',/,7X,'---------------------------------------',/)");
  static const io::Format effects("(/,7X,'* EFFECTS FOR LATERALLY LOADED PILE *   ')");
  io::write(ctx.run.units, kSummaryFile, gsys);
  // The tables stop at the first non-zero status, so later tables and headings are not written.
  for (int b = 1; b <= 2; ++b)
    if (const int st = ENVTABLE2D(ctx, 1, b, n, model, flags); st != 0) return st;
  io::write(ctx.run.units, kSummaryFile, lsys);
  for (int b = 1; b <= 2; ++b)
    if (const int st = ENVTABLE2D(ctx, 2, b, n, model, flags); st != 0) return st;
  // The effects heading goes to both channels, while the coordinate-system titles went only to
  // SUMMARYFILE.
  io::write(ctx.run.units, kSummaryFile, effects);
  io::write(ctx.run.units, kSummaryScr, effects);
  for (int b = 1; b <= 2; ++b)
    if (const int st = ENVTABLE2D(ctx, 3, b, n, model, flags); st != 0) return st;
  return 0;
}

}  // namespace trelk::report
