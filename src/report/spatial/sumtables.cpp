/*
 * Writes the summary tables of a run from PILESCRATCH. SUMTABLES calls ENVTABLE for the global
 * head tables, the pile-axes head tables with the stress, and the along-pile minima and maxima,
 * each section under its title. Each ENVTABLE call opens the scratch file and reads all eight rows
 * of each pile's block. It prints the pile's line for the chosen row into SUMMARYFILE and folds
 * the values into running extremes. It then closes the file and writes the extreme lines to
 * SUMMARYFILE and SUMMARYSCR. A nonzero status from any table ends SUMTABLES with no later table.
 */
#include "report/spatial/sumtables.hpp"

#include <array>
#include <string>
#include <string_view>

#include "io/fieldread.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/envupdate.hpp"
#include "report/shared/scratchfile.hpp"

namespace trelk::report {

namespace {

constexpr int kRowsPerPile = 8;  // R1 to R4, D1 to D4

// What one table reads and prints.
struct Table {
  int row = 0;    // the value row of a block (1 to 4 R1 to R4, 5 D1, 7 D3); the next row
                  // carries the distances of an along-pile table
  int m = 0;      // values read from that row
  int first = 1;  // first value printed (pile-head tables)
};

// Head rows are numbered 2(system − 1) + quantity. Global displacements read row 1, global
// reactions row 2, local displacements row 3 and local reactions row 4. The stress reuses row 4
// for its seventh value, and the along-pile tables read D1 (row 5) or D3 (row 7).
bool table_of(int system, int quantity, Table& t) {
  if ((system == 1 || system == 2) && (quantity == 1 || quantity == 2)) {
    t = {2 * (system - 1) + quantity, 6, 1};
  } else if (system == 2 && quantity == 3) {
    t = {4, 7, 7};  // the stress: the seventh value of R4
  } else if (system == 3 && (quantity == 1 || quantity == 2)) {
    t = {quantity == 1 ? 5 : 7, kEnvQuantities, 1};
  } else {
    return false;
  }
  return true;
}

// The working record of one table.
struct Work {
  // value holds the last row read, and vmin/vmax with locmin/locmax the running extremes. m starts
  // at 1 and becomes the table's count only when a row is read, which the extreme lines depend on.
  EnvVals value, distance, vmin, vmax;
  EnvLocs locmin, locmax;
  int m = 1;
  int pile = 0;
  std::string label;
};

// ---- titles and headings ---------------------------------------------------------

void head_titles(RunContext& ctx, int system, int quantity) {
  static const io::Format disp18("(7X,'* PILE TOP DISPLACEMENTS *')");
  static const io::Format reac18("(/,7X,'* PILE TOP REACTIONS *')");
  static const io::Format gdisp30("(/,7X,'* PILE TOP DISPLACEMENTS, GLOBAL *')");
  static const io::Format greac30("(/,7X,'* PILE TOP REACTIONS, GLOBAL *')");
  static const io::Format ldisp30("(/,7X,'* PILE TOP DISPLACEMENTS, LOCAL *')");
  static const io::Format lreac30("(/,7X,'* PILE TOP REACTIONS, LOCAL *')");
  static const io::Format gdisp(
      "(/,5X,' PILE GROUP  ',' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'DISP. Z,',A2,3X,'ROT. X,',A3,3X,'ROT. Y,',A3,"
      "3X,'ROT. Z,',A3,2X,/,6X,'**********',6(2X,'***********'))");
  static const io::Format greac(
      "(/,5X,' PILE GROUP  ',' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'FOR. Z,',A3,1X,'MOM X,',A3,'-',A2,1X,'MOM Y,',A3,"
      "'-',A2,1X,'MOM Z,',A3,'-',A2,/,6X,'**********',6(2X,'***********'))");
  static const io::Format ldisp(
      "(/,5X,' PILE GROUP  ',' DISP. x,',A2,3X,'DISP. y,',A2,3X,'DISP. z,',A2,3X,'ROT. x,',A3,3X,'ROT. y,',A3,"
      "3X,'ROT. z,',A3,2X,/,6X,'**********',6(2X,'***********'))");
  static const io::Format lreac(
      "(/,5X,' PILE GROUP ','  AXIAL,',A3,4X,'LAT. y,',A3,3X,'LAT. z,',A3,1X,'MOM x,',A3,'-',A2,1X,'MOM y,',A3,"
      "'-',A2,1X,'MOM z,',A3,'-',A2,/,6X,'**********',6(2X,'***********'))");
  static const io::Format stress(
      "(/,5X,' PILE GROUP ',2X,'STRESS,',A3,'/',A2,'**','2',/,6X,'**********',2X,'****************')");
  static const io::Format gdisp30h(
      "(5X,13X,' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'DISP. Z,',A2,3X,'ROT. X,',A3,3X,'ROT. Y,',A3,"
      "3X,'ROT. Z,',A3,2X,/,6X,10X,6(2X,'***********'))");
  static const io::Format greac30h(
      "(5X,13X,' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'FOR. Z,',A3,1X,'MOM X,',A3,'-',A2,1X,'MOM Y,',A3,"
      "'-',A2,1X,'MOM Z,',A3,'-',A2,/,6X,10X,6(2X,'***********'))");
  static const io::Format ldisp30h(
      "(5X,13X,' DISP. x,',A2,3X,'DISP. y,',A2,3X,'DISP. z,',A2,3X,'ROT. x,',A3,3X,'ROT. y,',A3,"
      "3X,'ROT. z,',A3,2X,/,6X,10X,6(2X,'***********'))");
  static const io::Format lreac30h(
      "(5X,12X,'  AXIAL,',A3,4X,'LAT. y,',A3,3X,'LAT. z,',A3,1X,'MOM x,',A3,'-',A2,1X,'MOM y,',A3,"
      "'-',A2,1X,'MOM z,',A3,'-',A2,/,6X,10X,6(2X,'***********'))");

  const auto& u = ctx.tables.unitnames;
  auto disp = [&](int ch, const io::Format& f) {
    io::write(ctx.run.units, ch, f, u.ULEN2, u.ULEN2, u.ULEN2, u.URAD, u.URAD, u.URAD);
  };
  auto reac = [&](int ch, const io::Format& f) {
    // Nine names fill the reaction heading: three forces, then a force and a length for each of
    // the three moments, with the dash supplied by the format.
    io::write(ctx.run.units, ch, f, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.ULEN2, u.UFORCEK3, u.ULEN2,
              u.UFORCEK3, u.ULEN2);
  };

  if (quantity == 3) {  // the stress: no title, its heading in SUMMARYFILE only
    io::write(ctx.run.units, kSummaryFile, stress, u.UFORCEK3, u.ULEN2);
    return;
  }
  // SUMMARYFILE gets the short title and the heading with the group column. SUMMARYSCR gets the
  // title naming the axes and a heading without that column.
  const bool global = system == 1;
  if (quantity == 1) {
    io::write(ctx.run.units, kSummaryFile, disp18);
    io::write(ctx.run.units, kSummaryScr, global ? gdisp30 : ldisp30);
    disp(kSummaryFile, global ? gdisp : ldisp);
    disp(kSummaryScr, global ? gdisp30h : ldisp30h);
  } else {
    io::write(ctx.run.units, kSummaryFile, reac18);
    io::write(ctx.run.units, kSummaryScr, global ? greac30 : lreac30);
    reac(kSummaryFile, global ? greac : lreac);
    reac(kSummaryScr, global ? greac30h : lreac30h);
  }
}

void along_titles(RunContext& ctx, int quantity, const ColFlags& flags) {
  static const io::Format mins("(/,7X,'* MINIMUM VALUES AND LOCATIONS *')");
  static const io::Format maxs("(/,7X,'* MAXIMUM VALUES AND LOCATIONS *')");
  io::write(ctx.run.units, kSummaryFile, quantity == 1 ? mins : maxs);
  ENVHEADER(ctx, ctx.run.anlctl.model, 1, flags);
  // SUMMARYSCR has one heading for both tables: the minimum lines, then the maximum lines.
  if (quantity == 1) ENVHEADER(ctx, ctx.run.anlctl.model, 2, flags);
}

// ---- reading the rows back ----------------------------------------------------------

// R1 to R4: the pile number in columns 6 to 11, value k in columns 16 + 14(k - 1) to
// 29 + 14(k - 1) (the field takes in the two blanks before the written value).
bool read_head_row(std::string_view line, int m, int& pile, EnvVals& value) {
  // Worked columns: value 1 is in 16 to 29, value 6 in 86 to 99, and the stress, value 7, in 100
  // to 113.
  if (!io::read_int_field(line, 6, 11, pile)) return false;
  for (int k = 1; k <= m; ++k)
    if (!io::read_real_field(line, 16 + 14 * (k - 1), 29 + 14 * (k - 1), value(k))) return false;
  return true;
}

// D1 and D3: the pile number in columns 1 to 9, value k in columns 14 + 14(k - 1) to
// 25 + 14(k - 1).
bool read_node_row(std::string_view line, int& pile, EnvVals& value) {
  // Worked columns: value 1 is in 14 to 25 and value 2 in 28 to 39.
  if (!io::read_int_field(line, 1, 9, pile)) return false;
  for (int k = 1; k <= kEnvQuantities; ++k)
    if (!io::read_real_field(line, 14 + 14 * (k - 1), 25 + 14 * (k - 1), value(k))) return false;
  return true;
}

// D2 and D4: the label in columns 6 to 10, distance k in columns 15 + 14(k - 1) to
// 25 + 14(k - 1).
bool read_distance_row(std::string_view line, std::string& label, EnvVals& distance) {
  // A line of five characters or fewer gives an empty label. That label, or one cut short before
  // column 10, is padded with blanks to five.
  label.assign(line.size() > 5 ? line.substr(5, 5) : std::string_view());
  label.resize(5, ' ');
  for (int k = 1; k <= kEnvQuantities; ++k)
    if (!io::read_real_field(line, 15 + 14 * (k - 1), 25 + 14 * (k - 1), distance(k))) return false;
  return true;
}

// ---- the lines of SUMMARYFILE and SUMMARYSCR ------------------------------------------

void head_pile_row(RunContext& ctx, const Table& t, const Work& w) {
  const int ch = kSummaryFile;
  PRTBLANK(ctx, ch, 5);
  // The pile gets 6 columns between 5-blank margins, then values first to m in 13 columns with 4
  // decimals. For the stress that is the seventh value alone.
  PRTINT(ctx, ch, 6, w.pile);
  PRTBLANK(ctx, ch, 5);
  for (int k = t.first; k <= w.m; ++k) PRTREAL(ctx, ch, 13, 4, w.value(k));
  PRTEOL(ctx, ch);
}

void node_pile_row(RunContext& ctx, const ColFlags& flags, const Work& w) {
  const int ch = kSummaryFile;
  // Node rows put the pile in 8 columns and print only the quantities whose flag is positive, each
  // 12 wide with 4 decimals.
  PRTBLANK(ctx, ch, 1);
  PRTINT(ctx, ch, 8, w.pile);
  PRTBLANK(ctx, ch, 1);
  for (int i = 1; i <= kEnvQuantities; ++i)
    if (flags(i) > 0) PRTREAL(ctx, ch, 12, 4, w.value(i));
  PRTEOL(ctx, ch);
}

void distance_row(RunContext& ctx, const ColFlags& flags, const Work& w) {
  const int ch = kSummaryFile;
  PRTBLANK(ctx, ch, 5);
  ctx.run.units.append(ch, w.label);
  for (int i = 1; i <= kEnvQuantities; ++i)
    if (flags(i) > 0) PRTREAL(ctx, ch, 12, 4, w.distance(i));
  PRTEOL(ctx, ch);
}

// Four lines: the minima, their piles, the maxima, their piles; columns first to last.
void head_extremes(RunContext& ctx, int ch, int first, int last, const Work& w) {
  static const io::Format piles("(5X,'  Pile N. ',4X,I6,6(7X,I6))");
  for (int pass = 0; pass < 2; ++pass) {
    const EnvVals& v = pass == 0 ? w.vmin : w.vmax;
    const EnvLocs& loc = pass == 0 ? w.locmin : w.locmax;
    PRTBLANK(ctx, ch, 5);
    ctx.run.units.append(ch, pass == 0 ? "  MINIMUM  " : "  MAXIMUM  ");
    for (int i = first; i <= last; ++i) PRTREAL(ctx, ch, 13, 4, v(i));
    PRTEOL(ctx, ch);
    // The pile numbers sit in a fixed array of seven, the most one row carries (m is 6 or 7). The
    // count handed to write stops at the last column printed.
    std::array<io::Item, 7> items{io::Item(0), io::Item(0), io::Item(0), io::Item(0),
                                  io::Item(0), io::Item(0), io::Item(0)};
    std::size_t n = 0;
    for (int i = first; i <= last && n < items.size(); ++i) items[n++] = io::Item(loc(i));
    io::write(ctx.run.units, ch, piles, items.data(), n);
  }
}

// Two lines: the minima (quantity 1) or the maxima (2) of the selected quantities and
// their piles.
void along_extremes(RunContext& ctx, int ch, int quantity, const ColFlags& flags, const Work& w) {
  const bool mins = quantity == 1;
  const EnvVals& v = mins ? w.vmin : w.vmax;
  const EnvLocs& loc = mins ? w.locmin : w.locmax;
  PRTBLANK(ctx, ch, 6);
  ctx.run.units.append(ch, mins ? "Min." : "Max.");
  for (int i = 1; i <= kEnvQuantities; ++i)
    if (flags(i) > 0) PRTREAL(ctx, ch, 12, 4, v(i));
  PRTEOL(ctx, ch);
  PRTBLANK(ctx, ch, 3);
  ctx.run.units.append(ch, "Pile N.  ");
  for (int i = 1; i <= kEnvQuantities; ++i) {
    if (flags(i) <= 0) continue;
    PRTINT(ctx, ch, 6, loc(i));
    PRTBLANK(ctx, ch, 6);
  }
  PRTEOL(ctx, ch);
}

}  // namespace

int ENVTABLE(RunContext& ctx, int system, int quantity, int n, const ColFlags& flags) {
  Table t;
  if (!table_of(system, quantity, t)) return 0;
  if (system == 3) {
    along_titles(ctx, quantity, flags);
  } else {
    head_titles(ctx, system, quantity);
  }

  Work w;
  for (int i = 1; i <= kEnvQuantities; ++i) {
    w.value(i) = w.distance(i) = w.vmin(i) = w.vmax(i) = 0.0;
    w.locmin(i) = w.locmax(i) = 1;
  }

  std::string path;
  if (!open_scratch(ctx, io::Access::Read, path)) return ctx.state.reportwords.status;
  auto fail = [&]() {
    scratch_error(ctx, path, "READ");
    return ctx.state.reportwords.status;
  };

  std::string line;
  bool read_any = false;
  for (int k = 1; k <= n; ++k) {
    for (int r = 1; r <= kRowsPerPile; ++r) {
      if (!ctx.run.units.read_line(kPileScratch, line)) return fail();
      if (r == t.row) {
        w.m = t.m;
        // The table's count is set before parsing, so head_pile_row and ENVUPDATEB see m rather
        // than the initial 1.
        const bool ok = system == 3 ? read_node_row(line, w.pile, w.value) : read_head_row(line, w.m, w.pile, w.value);
        if (!ok) return fail();
        if (system == 3) {
          node_pile_row(ctx, flags, w);
        } else {
          head_pile_row(ctx, t, w);
        }
        // The block index k is passed as the location, so the extreme lines name piles by their
        // order in the scratch file.
        ENVUPDATEB(k, w.m, w.locmin, w.locmax, w.value, w.vmin, w.vmax);
        read_any = true;
      } else if (system == 3 && r == t.row + 1) {
        if (!read_distance_row(line, w.label, w.distance)) return fail();
        distance_row(ctx, flags, w);
      }
    }
  }
  // A read failure flagged on the channel after the loop also yields the file-error status.
  if (ctx.run.units.read_failed(kPileScratch)) return fail();
  ctx.run.units.close(kPileScratch);
  ctx.run.units.end_line(kSummaryFile);

  if (system == 3) {
    // Along-pile extremes go to both channels. Head extremes go to SUMMARYSCR as well, except for
    // the stress, whose heading was written only to SUMMARYFILE.
    for (int ch : {kSummaryFile, kSummaryScr}) along_extremes(ctx, ch, quantity, flags, w);
  } else {
    // Columns first to m; before any row the count is still its initial 1 and the lines
    // show the table's first column alone.
    const int last = read_any ? w.m : t.first;
    head_extremes(ctx, kSummaryFile, t.first, last, w);
    if (quantity != 3) head_extremes(ctx, kSummaryScr, t.first, last, w);
  }
  return 0;
}

int SUMTABLES(RunContext& ctx, int n, const ColFlags& flags) {
  static const io::Format global(
      "(/,/,7X,'THE GLOBAL STRUCTURAL COORDINATE SYSTEM',/,7X,'---------------------------------------',/)");
  static const io::Format local(
      "(/,/,7X,'THE PILE COORDINATE SYSTEM (LOCAL AXES)',/,7X,'---------------------------------------',/)");
  static const io::Format effects("(/,7X,'* EFFECTS FOR LATERALLY LOADED PILE *   ')");
  // A negative pile count becomes zero. Each table then reads no block and prints its titles and
  // extreme lines of zeros with pile 1.
  if (n < 0) n = 0;

  io::write(ctx.run.units, kSummaryFile, global);
  // Each table's status is checked at once: a nonzero one is returned, and no later title or table
  // is written.
  for (int q = 1; q <= 2; ++q)
    if (const int st = ENVTABLE(ctx, 1, q, n, flags); st != 0) return st;
  io::write(ctx.run.units, kSummaryFile, local);
  for (int q = 1; q <= 3; ++q)
    if (const int st = ENVTABLE(ctx, 2, q, n, flags); st != 0) return st;
  // The effects heading goes to both channels ahead of the along-pile tables, which write their
  // extremes to both.
  io::write(ctx.run.units, kSummaryFile, effects);
  io::write(ctx.run.units, kSummaryScr, effects);
  for (int q = 1; q <= 2; ++q)
    if (const int st = ENVTABLE(ctx, 3, q, n, flags); st != 0) return st;
  return 0;
}

}  // namespace trelk::report
