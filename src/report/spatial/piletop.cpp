/*
 * Builds the extreme-value tables that follow the per-pile output. PILETOPTAB picks a scratch row
 * for a system and quantity, writes the title and headings, then rereads PILESCRATCH. It folds the
 * chosen row of every pile into running minima and maxima with their location, then prints the
 * extreme lines. Pile-head tables use rows 1 to 4. Along-pile tables use a node row plus the depth
 * row after it, and report the depth of each extreme.
 */
#include "report/spatial/piletop.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "io/fieldread.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/envupdate.hpp"
#include "report/shared/scratchfile.hpp"

namespace trelk::report {

namespace {

// Each pile's block in PILESCRATCH is eight rows. Every row is read even when at most two are
// parsed, so the next block starts in place.
constexpr int kRowsPerPile = 8;

// What one table reads and prints.
struct Table {
  int row = 0;    // the scratch row read per pile (with its depth row for system 3)
  int m = 0;      // values read from that row
  int first = 1;  // first value printed by the extreme lines of systems 1 and 2
};

// Global quantities 1 and 2 use rows 1 and 2, and pile-axes ones rows 3 and 4. The stress (system
// 2, quantity 3) reuses row 4 with m = 7 and first = 7, so only its seventh value prints. System 3
// takes node row 5 for minima and 7 for maxima. Any other pair returns false and the caller writes
// nothing.
bool table_of(int system, int quantity, Table& t) {
  if (system == 1 && (quantity == 1 || quantity == 2)) {
    t = {quantity, 6, 1};
  } else if (system == 2 && (quantity == 1 || quantity == 2)) {
    t = {2 + quantity, 6, 1};
  } else if (system == 2 && quantity == 3) {
    t = {4, 7, 7};
  } else if (system == 3 && (quantity == 1 || quantity == 2)) {
    t = {quantity == 1 ? 5 : 7, kEnvQuantities, 1};
  } else {
    return false;
  }
  return true;
}

void title_and_heading(RunContext& ctx, int system, int quantity, const ColFlags& flags, int printopt) {
  static const io::Format tlocdisp("(/,7X,'* PILE TOP DISPLACEMENTS, LOCAL *')");
  static const io::Format tlocreac("(/,7X,'* PILE TOP REACTIONS, LOCAL *')");
  static const io::Format tglodisp("(/,7X,'* PILE TOP DISPLACEMENTS, GLOBAL *')");
  static const io::Format tgloreac("(/,7X,'* PILE TOP REACTIONS, GLOBAL *')");
  static const io::Format hlocdisp(
      "(5X,13X,' DISP. x,',A2,3X,'DISP. y,',A2,3X,'DISP. z,',A2,3X,'ROT. x,',A3,3X,'ROT. y,',A3,3X,"
      "'ROT. z,',A3,2X)");
  static const io::Format hlocreac(
      "(5X,12X,'  AXIAL,',A3,4X,'LAT. y,',A3,3X,'LAT. z,',A3,2X,'MOM x,',A3,A1,A2,1X,'MOM y,',A3,A1,A2,1X,"
      "'MOM z,',A3,A1,A2)");
  static const io::Format hglodisp(
      "(/,5X,' PILE GROUP  ',' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'DISP. Z,',A2,3X,'ROT. X,',A3,3X,'ROT. Y,',A3,"
      "3X,'ROT. Z,',A3,2X,/,6X,'**********',6(2X,'***********'))");
  static const io::Format hgloreac(
      "(/,5X,' PILE GROUP  ',' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'FOR. Z,',A3,1X,'MOM X,',A3,A1,A2,1X,'MOM Y,',A3,"
      "A1,A2,1X,'MOM Z,',A3,A1,A2,/,6X,'**********',6(2X,'***********'))");
  static const io::Format sglodisp(
      "(5X,13X,' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'DISP. Z,',A2,3X,'ROT. X,',A3,3X,'ROT. Y,',A3,"
      "3X,'ROT. Z,',A3,2X,/,6X,10X,6(2X,'***********'))");
  static const io::Format sgloreac(
      "(5X,13X,' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'FOR. Z,',A3,1X,'MOM X,',A3,A1,A2,1X,'MOM Y,',A3,"
      "A1,A2,1X,'MOM Z,',A3,A1,A2,/,6X,10X,6(2X,'***********'))");
  const auto& u = ctx.tables.unitnames;
  auto disp = [&](int ch, const io::Format& f) {
    io::write(ctx.run.units, ch, f, u.ULEN2, u.ULEN2, u.ULEN2, u.URAD, u.URAD, u.URAD);
  };
  auto reac = [&](int ch, const io::Format& f) {
    io::write(ctx.run.units, ch, f, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3,
              u.UDASH, u.ULEN2, u.UFORCEK3, u.UDASH, u.ULEN2);
  };
  // Pile-axes titles and headings reach RESULTSFILE from print option 1. Global ones go only to
  // SUMMARYFILE, plus a heading without the group column in SUMMARYSCR. For system 3 only the
  // minima table (quantity 1) writes headings; the maxima table and the stress write none.
  if (system == 2 && quantity != 3) {
    const io::Format& t = quantity == 1 ? tlocdisp : tlocreac;
    io::write(ctx.run.units, kSummaryFile, t);
    if (printopt >= 1) io::write(ctx.run.units, kResultsFile, t);
    for (int ch : {kSummaryFile, kResultsFile}) {
      if (ch == kResultsFile && printopt < 1) continue;
      if (quantity == 1) {
        disp(ch, hlocdisp);
      } else {
        reac(ch, hlocreac);
      }
    }
  } else if (system == 1) {
    io::write(ctx.run.units, kSummaryFile, quantity == 1 ? tglodisp : tgloreac);
    if (quantity == 1) {
      disp(kSummaryFile, hglodisp);
      disp(kSummaryScr, sglodisp);
    } else {
      reac(kSummaryFile, hgloreac);
      reac(kSummaryScr, sgloreac);
    }
  } else if (system == 3 && quantity == 1) {
    ENVHEADER(ctx, ctx.run.anlctl.model, 4, flags);
    if (printopt >= 2) ENVHEADER(ctx, ctx.run.anlctl.model, 3, flags);
  }
}

// The working record of one table.
struct Extremes {
  EnvVals value, depth, vmin, vmax, depmin, depmax;
  EnvLocs locmin, locmax;
  std::string label;
};

void head_lines(RunContext& ctx, int ch, const Table& t, const Extremes& e) {
  static const io::Format piles("(5X,'  Pile N. ',4X,I6,6(7X,I6))");
  // Pass 0 prints the minima and their locations, pass 1 the maxima. There is one column per value
  // from t.first to t.m, so the stress table gets one value and one pile.
  for (int pass = 0; pass < 2; ++pass) {
    const EnvVals& v = pass == 0 ? e.vmin : e.vmax;
    const EnvLocs& loc = pass == 0 ? e.locmin : e.locmax;
    PRTBLANK(ctx, ch, 5);
    ctx.run.units.append(ch, pass == 0 ? "  MINIMUM  " : "  MAXIMUM  ");
    for (int i = t.first; i <= t.m; ++i) PRTREAL(ctx, ch, 13, 4, v(i));
    PRTEOL(ctx, ch);
    std::vector<io::Item> items;
    for (int i = t.first; i <= t.m; ++i) items.emplace_back(loc(i));
    io::write(ctx.run.units, ch, piles, items.data(), items.size());
  }
}

void along_lines(RunContext& ctx, int ch, int quantity, const ColFlags& flags, const Extremes& e) {
  const bool mins = quantity == 1;
  const EnvVals& v = mins ? e.vmin : e.vmax;
  const EnvVals& d = mins ? e.depmin : e.depmax;
  const EnvLocs& loc = mins ? e.locmin : e.locmax;
  PRTBLANK(ctx, ch, 10);
  ctx.run.units.append(ch, mins ? "Min." : "Max.");
  for (int i = 1; i <= kEnvQuantities; ++i)
    if (flags(i) > 0) PRTREAL(ctx, ch, 12, 4, v(i));
  PRTEOL(ctx, ch);
  PRTBLANK(ctx, ch, 7);
  ctx.run.units.append(ch, "Pile N.  ");
  for (int i = 1; i <= kEnvQuantities; ++i) {
    if (flags(i) <= 0) continue;
    PRTINT(ctx, ch, 6, loc(i));
    PRTBLANK(ctx, ch, 6);
  }
  PRTEOL(ctx, ch);
  PRTBLANK(ctx, ch, 9);
  std::string label = e.label;
  label.resize(5, ' ');
  ctx.run.units.append(ch, label);
  for (int i = 1; i <= kEnvQuantities; ++i)
    if (flags(i) > 0) PRTREAL(ctx, ch, 12, 4, d(i));
  PRTEOL(ctx, ch);
}

// Reads the values 1..m of a pile-head row (rows 1 to 4).
bool read_head_row(std::string_view line, int m, int& pile, EnvVals& value) {
  // Columns are 1-based. The pile is in 6 to 11 and value k in a 14-column field, so value 1 is
  // read from 16 to 29 and value 7, the stress, from 100 to 113.
  if (!io::read_int_field(line, 6, 11, pile)) return false;
  for (int k = 1; k <= m; ++k)
    if (!io::read_real_field(line, 16 + 14 * (k - 1), 29 + 14 * (k - 1), value(k))) return false;
  return true;
}

// Reads a row of node extremes (5 or 7) or of their depths (6 or 8).
bool read_node_row(std::string_view line, int& pile, EnvVals& value) {
  // Here the pile takes columns 1 to 9 and each value a 12-column field every 14 columns. For
  // example, value 1 is read from 14 to 25 and value 2 from 28 to 39.
  if (!io::read_int_field(line, 1, 9, pile)) return false;
  for (int k = 1; k <= kEnvQuantities; ++k)
    if (!io::read_real_field(line, 14 + 14 * (k - 1), 25 + 14 * (k - 1), value(k))) return false;
  return true;
}

bool read_depth_row(std::string_view line, std::string& label, EnvVals& depth) {
  // The label comes from columns 6 to 10. A line too short to reach column 6 leaves it blank, and
  // resize pads it to five characters either way.
  label = line.size() >= 6 ? std::string(line.substr(5, 5)) : std::string();
  label.resize(5, ' ');
  for (int k = 1; k <= kEnvQuantities; ++k)
    if (!io::read_real_field(line, 15 + 14 * (k - 1), 25 + 14 * (k - 1), depth(k))) return false;
  return true;
}

void pile_row(RunContext& ctx, int pile, const EnvVals& value) {
  const int ch = kSummaryFile;
  PRTBLANK(ctx, ch, 5);
  PRTINT(ctx, ch, 6, pile);
  PRTBLANK(ctx, ch, 5);
  for (int k = 1; k <= 6; ++k) PRTREAL(ctx, ch, 13, 4, value(k));
  PRTEOL(ctx, ch);
}

}  // namespace

int PILETOPTAB(RunContext& ctx, int system, int quantity, int n, const ColFlags& flags, int printopt) {
  Table t;
  if (!table_of(system, quantity, t)) return 0;
  title_and_heading(ctx, system, quantity, flags, printopt);

  // With no pile read the lines show the table's own columns at 0.0, pile 1 and depth 0.0
  // under the label of the depth rows.
  Extremes e;
  for (int i = 1; i <= kEnvQuantities; ++i) {
    e.value(i) = e.depth(i) = e.vmin(i) = e.vmax(i) = e.depmin(i) = e.depmax(i) = 0.0;
    e.locmin(i) = e.locmax(i) = 1;
  }
  // The label is "x(" plus the first two characters of the length unit name plus ")", five
  // characters when the name has two. It stands until a depth row replaces it.
  e.label = "x(" + ctx.tables.unitnames.ULEN2.substr(0, 2) + ")";

  std::string path;
  if (!open_scratch(ctx, io::Access::Read, path)) return ctx.state.reportwords.status;
  std::string line;
  auto fail = [&]() {
    scratch_error(ctx, path, "READ");
    return ctx.state.reportwords.status;
  };
  // Each block k is scanned whole, even after its row is read, so the reads stay aligned with the
  // next pile. A file that ends early or a field that fails to read returns the file-error status
  // through fail.
  for (int k = 1; k <= n; ++k) {
    for (int r = 1; r <= kRowsPerPile; ++r) {
      if (!ctx.run.units.read_line(kPileScratch, line)) return fail();
      if (r != t.row) continue;
      int pile = 0;
      if (system == 3) {
        if (!read_node_row(line, pile, e.value)) return fail();
        // The depth row is consumed here and r advanced past it, so the block still counts eight
        // rows. For quantity 2 the node row is 7, the depth row 8, and the loop then ends.
        ++r;
        if (!ctx.run.units.read_line(kPileScratch, line) || !read_depth_row(line, e.label, e.depth)) return fail();
        // ENVUPDATE receives the block index k as the location, not the pile number read from the
        // row.
        ENVUPDATE(k, kEnvQuantities, e.locmin, e.locmax, e.value, e.vmin, e.vmax, e.depth, e.depmin, e.depmax);
      } else {
        if (!read_head_row(line, t.m, pile, e.value)) return fail();
        // Only the global table prints a row per pile, and only into SUMMARYFILE.
        if (system == 1) pile_row(ctx, pile, e.value);
        ENVUPDATEB(k, t.m, e.locmin, e.locmax, e.value, e.vmin, e.vmax);
      }
    }
  }
  ctx.run.units.close(kPileScratch);

  for (int ch : {kSummaryFile, kResultsFile}) {
    if (ch == kResultsFile && printopt < 2) continue;
    if (system == 3) {
      along_lines(ctx, ch, quantity, flags, e);
    } else {
      head_lines(ctx, ch, t, e);
    }
  }
  return 0;
}

}  // namespace trelk::report
