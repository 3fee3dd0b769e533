// The results report of a flexibility estimation: the stiffness matrix of the cap at
// every load level, from the flexibility columns of STIFFPOINTS.
#include "capstiff/stfreport.hpp"

#include <array>
#include <string>

#include "capstiff/channels.hpp"
#include "capstiff/pointfiles.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "io/format.hpp"
#include "kernels/capvec.hpp"
#include "kernels/matkernels.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

namespace {

using analysis::Mat1;

// Unit texts of the stiffness terms: translational rows and columns are 1..3 of the
// spatial model and 1..2 of the planar model.
struct StiffUnits {
  std::string F, L, R, S, D;
};

StiffUnits stiff_units(const RunContext& ctx) {
  const auto& u = ctx.tables.unitnames;
  return {u.UFORCEK3, u.ULEN2, u.URAD, u.USLASH, u.UDASH};
}

// The column header of the matrix form (units block and every level).
void column_header(RunContext& ctx, int ch, bool planar) {
  if (planar) {
    static const io::Format f("(5X,' DOF ',4X,7(I9,9X))");
    io::write(ctx.run.units, ch, f, 1, 2, 3);
  } else {
    static const io::Format f("(2X,'  DOF',6(I11,4X))");
    io::write(ctx.run.units, ch, f, 1, 2, 3, 4, 5, 6);
  }
}

// The header of the diagonal form (units block and every level).
void diagonal_header(RunContext& ctx, int ch, bool planar) {
  if (planar) {
    static const io::Format f("(5X,'     ',3X,3(7X,'K',I1,I1,8X))");
    io::write(ctx.run.units, ch, f, 1, 1, 2, 2, 3, 3);
  } else {
    static const io::Format f("(2X,5X,6(9X,'K',I1,I1,3X))");
    io::write(ctx.run.units, ch, f, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6);
  }
}

// The units block on one channel.
void units_block(RunContext& ctx, int ch, bool planar, bool diagonal) {
  const StiffUnits k = stiff_units(ctx);
  static const io::Format head("(/,4X,'UNITS')");
  io::write(ctx.run.units, ch, head);
  if (diagonal) {
    diagonal_header(ctx, ch, planar);
    if (planar) {
      static const io::Format f("(18X,A3,A1,A2,12X,A3,A1,A2,10X,A3,A1,A2,A1,A3)");
      io::write(ctx.run.units, ch, f, k.F, k.S, k.L, k.F, k.S, k.L, k.F, k.D, k.L, k.S, k.R);
    } else {
      static const io::Format f(
          "(11X,3X,A3,A1,A2,9X,A3,A1,A2,9X,A3,A1,A2,7X,A3,A1,A2,A1,A3,5X,A3,A1,A2,A1,A3,5X,A3,A1,A2,A1,A3)");
      io::write(ctx.run.units, ch, f, k.F, k.S, k.L, k.F, k.S, k.L, k.F, k.S, k.L, k.F, k.D, k.L, k.S, k.R, k.F, k.D,
                k.L, k.S, k.R, k.F, k.D, k.L, k.S, k.R);
    }
    return;
  }
  column_header(ctx, ch, planar);
  if (planar) {
    static const io::Format trans("(5X,I5,4X,4X,A3,A1,A2,12X,A3,A1,A2,13X,A3,A1,A3)");
    static const io::Format rot("(5X,I5,4X,6X,A3,15X,A3,11X,A3,A1,A2,A1,A3)");
    for (int i = 1; i <= 2; ++i) io::write(ctx.run.units, ch, trans, i, k.F, k.S, k.L, k.F, k.S, k.L, k.F, k.S, k.R);
    io::write(ctx.run.units, ch, rot, 3, k.F, k.F, k.F, k.D, k.L, k.S, k.R);
  } else {
    static const io::Format trans(
        "(2X,I5,3X,4X,A3,A1,A2,9X,A3,A1,A2,9X,A3,A1,A2,9X,A3,A1,A3,8X,A3,A1,A3,8X,A3,A1,A3)");
    static const io::Format rot(
        "(2X,I5,3X,6X,A3,12X,A3,12X,A3,8X,A3,A1,A2,A1,A3,5X,A3,A1,A2,A1,A3,5X,A3,A1,A2,A1,A3)");
    for (int i = 1; i <= 3; ++i) {
      io::write(ctx.run.units, ch, trans, i, k.F, k.S, k.L, k.F, k.S, k.L, k.F, k.S, k.L, k.F, k.S, k.R, k.F, k.S, k.R,
                k.F, k.S, k.R);
    }
    for (int i = 4; i <= 6; ++i) {
      io::write(ctx.run.units, ch, rot, i, k.F, k.F, k.F, k.F, k.D, k.L, k.S, k.R, k.F, k.D, k.L, k.S, k.R, k.F, k.D, k.L,
                k.S, k.R);
    }
  }
}

// One stiffness entry on RESULTSFILE or SUMMARYFILE: in kips when the report asks for
// them, except the diagonal entry of a component that was not estimated (printed as the
// inversion gives it, 1.0 for a unit-vector column).
double printed(const RunContext& ctx, double v, bool flagged_diagonal) {
  return flagged_diagonal ? v : run::KIPFROMLB(ctx, v);
}

// The stiffness tables of one level on one report channel.
void level_tables(RunContext& ctx, int ch, bool planar, bool diagonal, int ndof, const Mat1<double>& K,
                  const std::array<bool, 7>& flagged) {
  static const io::Format row_start("(5X,I5,2X,\\)");
  static const io::Format diag_start("(5X,5X,2X,\\)");
  if (diagonal) {
    diagonal_header(ctx, ch, planar);
    if (planar) {
      io::write(ctx.run.units, ch, diag_start);
      report::PRTBLANK(ctx, ch, 12);
    } else {
      report::PRTBLANK(ctx, ch, 7);
    }
    for (int h = 1; h <= ndof; ++h) {
      report::PRTREAL(ctx, ch, planar ? 14 : 15, 5, printed(ctx, K(h, h), flagged[static_cast<std::size_t>(h)]));
      if (planar) report::PRTBLANK(ctx, ch, 4);
    }
    report::PRTEOL(ctx, ch);
    return;
  }
  column_header(ctx, ch, planar);
  for (int i = 1; i <= ndof; ++i) {
    if (planar) {
      io::write(ctx.run.units, ch, row_start, i);
      report::PRTBLANK(ctx, ch, 2);
    } else {
      report::PRTBLANK(ctx, ch, 2);
      report::PRTINT(ctx, ch, 5, i);
    }
    for (int j = 1; j <= ndof; ++j) {
      const bool fd = i == j && flagged[static_cast<std::size_t>(i)];
      report::PRTREAL(ctx, ch, planar ? 14 : 15, 5, printed(ctx, K(i, j), fd));
      if (planar) report::PRTBLANK(ctx, ch, 4);
    }
    report::PRTEOL(ctx, ch);
  }
}

// A warning that names components of a level on one channel: the list of (label,
// separator) pairs, then the reason.
void component_warning(RunContext& ctx, int ch, const std::array<io::Item, 12>& pairs, std::size_t n,
                       const io::Format& why) {
  static const io::Format list("(/,5X,'WARNING : STIFFNESS VALUES FOR COMPONENT(S): ',6(A3,A2))");
  io::write(ctx.run.units, ch, list, pairs.data(), n);
  io::write(ctx.run.units, ch, why);
}

// The reason of the components not estimated at a level.
const io::Format& not_estimated() {
  static const io::Format why(
      "(5X,'WERE NOT ESTIMATED SINCE THERE WAS ','NO CONVERGENCE ON PILE CAP ','OR APPLIED FORCE AT CAP IS ZERO',"
      "/,5X,'VALUE OF 1.0 IS PRINTED FOR THE STIFFNESS(ES)',/)");
  return why;
}

// The reason of the components whose flexibility run at a level converged on part of the
// level's load only.
const io::Format& part_load() {
  static const io::Format why(
      "(5X,'WERE ESTIMATED AT PART OF THE LOAD OF THIS LEVEL ONLY',/,5X,"
      "'(NO CONVERGENCE ON PILE CAP BEYOND THE LOAD REACHED)',/)");
  return why;
}

// The (label, separator) pairs of the components listed in order[0..count): a comma and a
// blank after each label, two blanks after the last.
std::array<io::Item, 12> label_pairs(const std::array<int, 6>& order, int count);

// The stiffness of one level on RESULTTABLES, in internal units: the diagonal, then the
// rows of the matrix.
void level_table_rows(RunContext& ctx, int ndof, const Mat1<double>& K) {
  constexpr int ch = kResultTables;
  static const io::Format diag_start("(5X,5X,2X,\\)");
  static const io::Format row_start("(5X,I5,2X,\\)");
  io::write(ctx.run.units, ch, diag_start);
  report::PRTBLANK(ctx, ch, 2);
  for (int h = 1; h <= ndof; ++h) {
    report::PRTREAL(ctx, ch, 18, 8, K(h, h));
    report::PRTBLANK(ctx, ch, 4);
  }
  report::PRTEOL(ctx, ch);
  for (int i = 1; i <= ndof; ++i) {
    io::write(ctx.run.units, ch, row_start, i);
    report::PRTBLANK(ctx, ch, 2);
    for (int j = 1; j <= ndof; ++j) {
      report::PRTREAL(ctx, ch, 18, 8, K(i, j));
      report::PRTBLANK(ctx, ch, 4);
    }
    report::PRTEOL(ctx, ch);
  }
}

const char* const kLabels[7] = {"", "K11", "K22", "K33", "K44", "K55", "K66"};

std::array<io::Item, 12> label_pairs(const std::array<int, 6>& order, int count) {
  std::array<io::Item, 12> pairs{"", "", "", "", "", "", "", "", "", "", "", ""};
  for (int k = 0; k < count; ++k) {
    const int h = order[static_cast<std::size_t>(k)];
    pairs[static_cast<std::size_t>(2 * k)] = io::Item(kLabels[h]);
    pairs[static_cast<std::size_t>(2 * k + 1)] = io::Item(k + 1 < count ? ", " : "  ");
  }
  return pairs;
}

void estimation_report(RunContext& ctx, bool planar, int report_sw, int form_sw, int nlev, int ndof, int ld,
                       std::span<const double> factors, int& status) {
  io::Units& u = ctx.run.units;
  // Whatever the call writes, it leaves STIFFPOINTS closed: a later estimation of the same
  // run writes its records into a fresh file.
  if (report_sw != 1) {
    u.close(kStiffPoints);
    return;
  }
  // A call whose matrix the working storage cannot hold has nothing to report.
  if (ndof < 1 || ndof > 6 || ld < ndof || ld > 6) {
    u.close(kStiffPoints);
    return;
  }
  const bool diagonal = form_sw == 1;

  static const io::Format title2("(/,/,5X,'* PILE CAP STIFFNESS ESTIMATION *')");
  static const io::Format title0("(5X,'* PILE CAP STIFFNESS ESTIMATION *')");
  io::write(u, kResultsFile, title2);
  io::write(u, kSummaryFile, title2);
  io::write(u, kResultTables, title0);
  io::write(u, kRuntimeFile, title0);
  u.flush(kRuntimeFile);

  u.close(kStiffPoints);

  units_block(ctx, kResultsFile, planar, diagonal);
  units_block(ctx, kSummaryFile, planar, diagonal);

  std::array<double, 36> store{};
  const Mat1<double> A{std::span<double>(store), ld};
  std::array<double, 6> V{};
  std::array<double, 6> skipped{};
  const std::span<double> v(V.data(), static_cast<std::size_t>(ndof));
  const std::span<double> discard(skipped.data(), static_cast<std::size_t>(ndof));

  static const io::Format level_line("(/,4X,'   N:',I5,'  FACTOR :',F10.4)");
  static const io::Format level_line14("(4X,'   N:',I5,'  FACTOR :',F10.4)");

  for (int f = 1; f <= nlev; ++f) {
    if (open_points_read(ctx, kStiffPoints, kStiffPointsRecord) != 0) {
      point_file_error(ctx, kStiffPoints, kStiffPointsRecord, "OPENED", status);
      return;
    }
    std::array<bool, 7> flagged{};
    std::array<int, 6> order{}, part{};
    int count = 0, nparts = 0;
    store.fill(0.0);
    for (int h = 1; h <= ndof; ++h) {
      int index = 0;
      // The records of degree of freedom h: levels 1..f (the last is kept), then the rest,
      // each read in full so that a damaged record ends the report at its first level.
      for (int k = 1; k <= f; ++k) {
        if (!read_point(ctx, kStiffPoints, index, v)) {
          point_file_error(ctx, kStiffPoints, kStiffPointsRecord, "READ", status);
          return;
        }
      }
      if (V[static_cast<std::size_t>(h - 1)] == 1.0) {
        flagged[static_cast<std::size_t>(h)] = true;
        order[static_cast<std::size_t>(count)] = h;
        ++count;
      }
      // A negated index: the run of this level converged on part of its load only.
      if (index < 0) part[static_cast<std::size_t>(nparts++)] = h;
      for (int i = 1; i <= ndof; ++i) A(i, h) = 0.0;
      if (diagonal) {
        A(h, h) = V[static_cast<std::size_t>(h - 1)];
      } else {
        for (int i = 1; i <= ndof; ++i) A(i, h) = V[static_cast<std::size_t>(i - 1)];
      }
      for (int k = f + 1; k <= nlev; ++k) {
        if (!read_point(ctx, kStiffPoints, index, discard)) {
          point_file_error(ctx, kStiffPoints, kStiffPointsRecord, "READ", status);
          return;
        }
      }
    }
    u.close(kStiffPoints);

    int singular = 0;
    analysis::MATINV(std::span<double>(store), ndof, ld, singular);

    const double factor = f <= static_cast<int>(factors.size()) ? factors[static_cast<std::size_t>(f - 1)] : 0.0;
    io::write(u, kResultsFile, level_line, f, factor);
    io::write(u, kSummaryFile, level_line, f, factor);
    io::write(u, kResultTables, level_line14, f, factor);

    // A singular flexibility matrix leaves no stiffness to print: say so and go on with
    // the next level.
    if (singular != 0) {
      const char* note = "     WARNING : FLEXIBILITY MATRIX IS SINGULAR, NO STIFFNESS COMPUTED AT THIS LEVEL";
      u.write_line(kResultsFile, note);
      u.write_line(kSummaryFile, note);
      continue;
    }

    level_tables(ctx, kResultsFile, planar, diagonal, ndof, A, flagged);
    level_tables(ctx, kSummaryFile, planar, diagonal, ndof, A, flagged);

    if (count > 0) {
      const std::array<io::Item, 12> pairs = label_pairs(order, count);
      const std::size_t n = static_cast<std::size_t>(2 * count);
      component_warning(ctx, kSummaryFile, pairs, n, not_estimated());
      component_warning(ctx, kResultsFile, pairs, n, not_estimated());
    }
    if (nparts > 0) {
      const std::array<io::Item, 12> pairs = label_pairs(part, nparts);
      const std::size_t n = static_cast<std::size_t>(2 * nparts);
      component_warning(ctx, kSummaryFile, pairs, n, part_load());
      component_warning(ctx, kResultsFile, pairs, n, part_load());
    }

    level_table_rows(ctx, ndof, A);
  }
}

}  // namespace

void CAPSTFREP(RunContext& ctx, const int& report_sw, const int& form_sw, const int& nlev, const int& ndof,
               const int& ld, std::span<const double> factors, int& status) {
  if (ndof != 3) {
    CAPSTFOUT(ctx, report_sw, form_sw, nlev, ndof, ld, factors, status);
    return;
  }
  estimation_report(ctx, true, report_sw, form_sw, nlev, ndof, ld, factors, status);
}

void CAPSTFOUT(RunContext& ctx, const int& report_sw, const int& form_sw, const int& nlev, const int& ndof,
               const int& ld, std::span<const double> factors, int& status) {
  estimation_report(ctx, false, report_sw, form_sw, nlev, ndof, ld, factors, status);
}

}  // namespace trelk::capstiff
