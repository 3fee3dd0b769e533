// Force-displacement and flexibility tables of one degree of freedom of a flexibility
// estimation.
#include "capstiff/pushtab.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "capstiff/channels.hpp"
#include "capstiff/pointfiles.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

namespace {

// The two records of one level: record 1 (index, applied value, displacements) and the
// flexibility coefficients of record 2 with its index.
struct Level {
  int n1 = 0;
  double value = 0.0;
  std::array<double, 6> disp{};
  int n2 = 0;
  std::array<double, 6> coef{};
};

// Heading of the force-displacement table (RESULTSFILE).
void force_heading(RunContext& ctx, bool planar, int d) {
  const auto& u = ctx.tables.unitnames;
  const std::string& F = u.UFORCEK3;
  const std::string& L = u.ULEN2;
  const std::string& R = u.URAD;
  const std::string& D = u.UDASH;
  if (planar && d < 3) {
    static const io::Format f(
        "(/,5X,'    N',7X,'FORCE,',A3,5X,'VERT. DISP,',A2,4X,'HOR. DISP Y,',A2,4X,'ROTATION Z,',A3)");
    io::write(ctx.run.units, kResultsFile, f, F, L, L, R);
  } else if (planar) {
    static const io::Format f(
        "(/,5X,'    N',5X,'MOMENT,',A3,A1,A2,3X,'VERT. DISP,',A2,4X,'HOR. DISP Y,',A2,4X,'ROTATION Z,',A3)");
    io::write(ctx.run.units, kResultsFile, f, F, D, L, L, L, R);
  } else if (d < 4) {
    static const io::Format f(
        "(/,5X,'    N',5X,'FORCE,',A3,1X,/,5X,'     ',5X,'DISP X,',A2,1X,5X,'DISP Y,',A2,1X,5X,'DISP Z,',A2,1X,5X,"
        "'ROT X,',A3,1X,5X,'ROT Y,',A3,1X,5X,'ROT Z,',A3)");
    io::write(ctx.run.units, kResultsFile, f, F, L, L, L, R, R, R);
  } else {
    static const io::Format f(
        "(/,5X,'    N',2X,'MOMENT,',A3,A1,A2,/,5X,'     ',5X,'DISP X,',A2,1X,5X,'DISP Y,',A2,1X,5X,'DISP Z,',A2,1X,"
        "5X,'ROT X,',A3,1X,5X,'ROT Y,',A3,1X,5X,'ROT Z,',A3)");
    io::write(ctx.run.units, kResultsFile, f, F, D, L, L, L, L, R, R, R);
  }
}

// Heading of the flexibility table (label line and unit line) on one channel.
void coef_heading(RunContext& ctx, int ch, bool planar, int d, int ndof) {
  const auto& u = ctx.tables.unitnames;
  const std::string& F = u.UFORCEK3;
  const std::string& L = u.ULEN2;
  const std::string& R = u.URAD;
  const std::string& D = u.UDASH;
  const std::string& S = u.USLASH;
  std::vector<io::Item> labels;
  for (int i = 1; i <= ndof; ++i) {
    labels.emplace_back("S");
    labels.emplace_back(i);
    labels.emplace_back(d);
  }
  static const io::Format lab2("(/,5X,'    N',2X,6(9X,A1,I1,I1,6X))");
  static const io::Format lab3("(/,5X,'    N',6(9X,A1,I1,I1,3X))");
  io::write(ctx.run.units, ch, planar ? lab2 : lab3, labels.data(), labels.size());
  if (planar && d < 3) {
    static const io::Format f("(5X,'     ',5X,5X,A2,A1,A3,7X,5X,A2,A1,A3,7X,4X,A3,A1,A3,7X)");
    io::write(ctx.run.units, ch, f, L, S, F, L, S, F, R, S, F);
  } else if (planar) {
    static const io::Format f("(5X,'     ',5X,4X,A2,A1,A2,A1,A3,9X,A2,A1,A2,A1,A3,8X,A3,A1,A2,A1,A3,8X)");
    io::write(ctx.run.units, ch, f, L, S, L, D, F, L, S, L, D, F, R, S, L, D, F);
  } else if (d < 4) {
    static const io::Format f(
        "(1X,'       ',1X,7X,A2,A1,A3,2X,7X,A2,A1,A3,2X,7X,A2,A1,A3,2X,6X,A3,A1,A3,2X,6X,A3,A1,A3,2X,6X,A3,A1,A3)");
    io::write(ctx.run.units, ch, f, L, S, F, L, S, F, L, S, F, R, S, F, R, S, F, R, S, F);
  } else {
    static const io::Format f(
        "(1X,'       ',1X,5X,A2,A1,A2,A1,A3,1X,5X,A2,A1,A2,A1,A3,1X,5X,A2,A1,A2,A1,A3,1X,5X,A3,A1,A2,A1,A3,5X,A3,A1,"
        "A2,A1,A3,5X,A3,A1,A2,A1,A3)");
    io::write(ctx.run.units, ch, f, L, S, L, D, F, L, S, L, D, F, L, S, L, D, F, R, S, L, D, F, R, S, L, D, F, R, S, L, D,
              F);
  }
}

// A level that did not converge, on one channel.
void no_convergence(RunContext& ctx, int ch, int n) {
  static const io::Format f("(5X,I5,5X,'NO CONVERGENCE ON PILE CAP')");
  io::write(ctx.run.units, ch, f, -n);
}

// The start of a row with its index: I5 after 5 blanks (planar, followed by 2 open blanks)
// or 5 blanks and the index in 5 characters (spatial).
void row_start(RunContext& ctx, int ch, bool planar, int n) {
  static const io::Format f("(5X,I5,2X,\\)");
  if (planar) {
    io::write(ctx.run.units, ch, f, n);
    report::PRTBLANK(ctx, ch, 5);
  } else {
    report::PRTBLANK(ctx, ch, 5);
    report::PRTINT(ctx, ch, 5, n);
  }
}

// A row of values in the columns of the tables: 14 characters and 4 blanks each
// (planar) or 15 characters each (spatial), 5 significant digits.
void value_cols(RunContext& ctx, int ch, bool planar, std::span<const double> values) {
  for (double x : values) {
    report::PRTREAL(ctx, ch, planar ? 14 : 15, 5, x);
    if (planar) report::PRTBLANK(ctx, ch, 4);
  }
}

// Reads the two records per level of PUSHPOINTS into levels. False when the file cannot be
// opened or read (the error is then reported).
bool read_levels(RunContext& ctx, int nlev, int ndof, std::vector<Level>& levels, int& open_flag, int& status) {
  io::Units& u = ctx.run.units;
  u.close(kPushPoints);
  open_flag = 0;
  if (open_points_read(ctx, kPushPoints, kPushPointsRecord) != 0) {
    point_file_error(ctx, kPushPoints, kPushPointsRecord, "OPENED", status);
    return false;
  }
  open_flag = 1;
  const std::size_t nd = static_cast<std::size_t>(ndof);
  std::array<double, 7> rec1{};
  // The levels grow as their records are read, so a level count the file does not back
  // never reserves more than the file holds.
  for (int l = 1; l <= nlev; ++l) {
    Level& lv = levels.emplace_back();
    if (!read_point(ctx, kPushPoints, lv.n1, std::span<double>(rec1.data(), nd + 1)) ||
        !read_point(ctx, kPushPoints, lv.n2, std::span<double>(lv.coef.data(), nd))) {
      point_file_error(ctx, kPushPoints, kPushPointsRecord, "READ", status);
      open_flag = 0;
      return false;
    }
    lv.value = rec1[0];
    for (std::size_t i = 0; i < nd; ++i) lv.disp[i] = rec1[i + 1];
  }
  u.close(kPushPoints);
  open_flag = 0;
  return true;
}

}  // namespace

void PUSHOVERTAB(RunContext& ctx, const int& mode, const int& d, const int& nlev, const int& model, const int& ndof,
                 int& open_flag, int& status) {
  if (mode != 2) return;
  io::Units& u = ctx.run.units;
  // A degree of freedom or a count the tables cannot hold: no tables, the file closed.
  if ((ndof != 3 && ndof != 6) || d < 1 || d > ndof) {
    u.close(kPushPoints);
    open_flag = 0;
    return;
  }
  const bool planar = model == 2;
  const std::size_t nd = static_cast<std::size_t>(ndof);

  // Every record is read and checked before the first line is written, so a damaged file
  // leaves no partial table.
  std::vector<Level> levels;
  if (!read_levels(ctx, nlev, ndof, levels, open_flag, status)) return;

  static const io::Format row14("(5X,I5,2X,\\)");

  force_heading(ctx, planar, d);
  for (const Level& lv : levels) {
    if (lv.n1 <= 0) {
      no_convergence(ctx, kResultsFile, lv.n1);
    } else {
      row_start(ctx, kResultsFile, planar, lv.n1);
      report::PRTREAL(ctx, kResultsFile, planar ? 14 : 15, 5, run::KIPFROMLB(ctx, lv.value));
      report::PRTEOL(ctx, kResultsFile);
      report::PRTBLANK(ctx, kResultsFile, planar ? 29 : 10);
      value_cols(ctx, kResultsFile, planar, std::span<const double>(lv.disp.data(), nd));
      report::PRTEOL(ctx, kResultsFile);
    }
    io::write(u, kResultTables, row14, lv.n1);
    report::PRTBLANK(ctx, kResultTables, 2);
    report::PRTREAL(ctx, kResultTables, 18, 8, lv.value);
    report::PRTBLANK(ctx, kResultTables, 4);
    report::PRTREAL(ctx, kResultTables, 18, 8, lv.disp[static_cast<std::size_t>(d - 1)]);
    report::PRTBLANK(ctx, kResultTables, 4);
    for (std::size_t i = 0; i < nd; ++i) {
      report::PRTREAL(ctx, kResultTables, 18, 8, lv.disp[i]);
      report::PRTBLANK(ctx, kResultTables, 4);
    }
    report::PRTEOL(ctx, kResultTables);
  }

  coef_heading(ctx, kResultsFile, planar, d, ndof);
  coef_heading(ctx, kSummaryFile, planar, d, ndof);

  std::array<double, 6> S{};
  for (const Level& lv : levels) {
    for (int ch : {kResultsFile, kSummaryFile}) {
      if (lv.n2 <= 0) {
        no_convergence(ctx, ch, lv.n2);
        continue;
      }
      for (std::size_t i = 0; i < nd; ++i) S[i] = run::LBFROMKIP(ctx, lv.coef[i]);
      row_start(ctx, ch, planar, lv.n2);
      value_cols(ctx, ch, planar, std::span<const double>(S.data(), nd));
      report::PRTEOL(ctx, ch);
    }
  }
}

}  // namespace trelk::capstiff
