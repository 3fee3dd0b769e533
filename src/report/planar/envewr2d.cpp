/*
 * Writes one planar report's per-pile output: envelope headings and cap values when asked, then a
 * loop over piles, then the summary tables read back from the closed scratch file. In the loop a
 * heap-held working copy is filled for each pile, and two tasks write from it in a parallel
 * region. The copy, the settings and the line-scan flag are computed outside the regions and only
 * read inside them. Failures of the scratch file or of a report file end the report early, leaving
 * the status they set for the caller.
 */
#include "report/planar/envewr2d.hpp"

#include <omp.h>

#include <memory>
#include <string>

#include "analysis/pileloop.hpp"
#include "core/converters.hpp"
#include "io/format.hpp"
#include "kernels/ompthreads.hpp"
#include "report/common/print.hpp"
#include "report/planar/pilecopy2d.hpp"
#include "report/planar/reportfiles2d.hpp"
#include "report/planar/sumtables2d.hpp"
#include "report/shared/alongpile.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/pilerows.hpp"
#include "report/shared/piletask.hpp"
#include "report/shared/scratchfile.hpp"

namespace trelk::report {

namespace {

using Six = model::FixedArray<double, 1, 6>;

using Settings = PileTaskSettings;

// A clock seam in ctx, when set, is used in place of omp_get_wtime.
double wall(const RunContext& ctx) { return ctx.seams.clock ? ctx.seams.clock() : omp_get_wtime(); }

// ---- the envelope heading -------------------------------------------------------------

void envelope_heading(RunContext& ctx, int kind, int minmax) {
  static const io::Format title("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  static const io::Format load("(/,/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format lhead("(/,13X,'VERT. LOAD,',A4,4X,'HORI. LOAD,',A4,4X,'MOMENT,',A3,A1,A2)");
  static const io::Format disp("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  static const io::Format dhead("(/,16X,'VERTICAL,',A2,6X,'HORIZONTAL,',A2,4X,'ROTATION,',A3)");

  envelope_markers(ctx, kind, minmax);

  // The planar cap values: vertical, horizontal, moment (rotation) in slots 1 to 3.
  const bool low = minmax == 1;
  // minmax 1 selects the minima and any other value the maxima, though the call site passes only 1
  // or 2.
  const Six& P = low ? ctx.state.capenv.CAPPMIN : ctx.state.capenv.CAPPMAX;
  const Six& U = low ? ctx.state.capenv.CAPUMIN : ctx.state.capenv.CAPUMAX;
  const auto& u = ctx.tables.unitnames;
  for (int ch : {kResultsFile, kSummaryFile}) {
    io::write(ctx.run.units, ch, title);
    io::write(ctx.run.units, ch, load);
    io::write(ctx.run.units, ch, lhead, u.UFORCEK4, u.UFORCEK4, u.UFORCEK3, u.UDASH, u.ULEN2);
    PRTBLANK(ctx, ch, 8);
    // Cap forces go through KIPFROMLB; the displacements below are written as stored.
    for (int k = 1; k <= 3; ++k) PRTREAL(ctx, ch, 18, 5, run::KIPFROMLB(ctx, P(k)));
    PRTEOL(ctx, ch);
    io::write(ctx.run.units, ch, disp);
    io::write(ctx.run.units, ch, dhead, u.ULEN2, u.ULEN2, u.URAD);
    PRTBLANK(ctx, ch, 8);
    for (int k = 1; k <= 3; ++k) PRTREAL(ctx, ch, 18, 5, U(k));
    PRTEOL(ctx, ch);
  }
  table_m_headings(ctx);
  // Only the first three slots of each six-slot set are passed, the planar values.
  cap_table_rows(ctx, std::span<const double>(P.v, 3), std::span<const double>(U.v, 3));
}

// ---- task A: the pile's block in RESULTTABLES (values as stored) -----------------------

void task_a(RunContext& ctx, const Settings& s, const PileCopy& c) { pile_block(ctx, s, c, 3, BlockForm::Result); }

// ---- task B: PILESCRATCH rows and the RESULTSFILE tables -------------------------------

// The pile-top tables in global and in pile axes: displacements as stored, forces,
// moments and the stress through KIPFROMLB.
void pile_top_tables(RunContext& ctx, const PileCopy& c) {
  static const io::Format group("(/,/,7X,'* PILE GROUP *',I6)");
  static const io::Format title("(/,/,8X,'* PILE TOP DISPLACEMENTS AND REACTIONS *',/)");
  static const io::Format gsys(
      "(/,7X,'THE GLOBAL STRUCTURAL COORDINATE SYSTEM',/,7X,'---------------------------------------',/)");
  static const io::Format ghead(
      "(8X,'DISP.X,',A2,3X,'DISP.Y,',A2,5X,'SLOPE',5X,'FOR.X,',A3,3X,'FOR.Y,',A3,3X,'BM,',A3,A1,A2,3X,"
      "'STRESS,',A3,A1,A2,A2,A1,/)");
  static const io::Format lsys(
      "(/,/,7X,'THE PILE COORDINATE SYSTEM (LOCAL AXES)',/,7X,'---------------------------------------',/)");
  static const io::Format lhead(
      "(8X,'DISP.x,',A2,3X,'DISP.y,',A2,5X,'SLOPE',5X,'AXIAL,',A3,4X,'LAT,',A3,4X,'BM,',A3,A1,A2,3X,"
      "'STRESS,',A3,A1,A2,A2,A1,/)");
  const int ch = kResultsFile;
  const auto& u = ctx.tables.unitnames;
  // The force fields take the three-character force unit, as the spatial report's
  // pile-top headings do.
  auto heading = [&](const io::Format& f) {
    io::write(ctx.run.units, ch, f, u.ULEN2, u.ULEN2, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3,
              u.USLASH, u.ULEN2, u.UPOW, u.USQ);
  };
  // Each row holds 6 blanks, three displacements, three converted forces, 4 blanks and the stress,
  // all 12 wide with 4 digits; both rows print the same global-set stress.
  auto values = [&](const Six& d, const Six& f) {
    PRTBLANK(ctx, ch, 6);
    for (int k = 1; k <= 3; ++k) PRTREAL(ctx, ch, 12, 4, d(k));
    for (int k = 1; k <= 3; ++k) PRTREAL(ctx, ch, 12, 4, run::KIPFROMLB(ctx, f(k)));
    PRTBLANK(ctx, ch, 4);
    PRTREAL(ctx, ch, 12, 4, run::KIPFROMLB(ctx, c.head.stress));
    PRTEOL(ctx, ch);
  };
  io::write(ctx.run.units, ch, group, c.pile);
  io::write(ctx.run.units, ch, title);
  io::write(ctx.run.units, ch, gsys);
  heading(ghead);
  values(c.head.gdisp, c.head.gforce);
  io::write(ctx.run.units, ch, lsys);
  heading(lhead);
  values(c.head.ldisp, c.head.lforce);
}

void task_b(RunContext& ctx, const Settings& s, const PileCopy& c) {
  // The scratch rows and DEPTHTABLE run at every print option; only the RESULTSFILE tables depend
  // on it.
  PILEROWS(ctx, c.pile, 3, c.head);
  if (s.printopt > 0) pile_top_tables(ctx, c);
  // The table along the pile from print option 2 in every series.
  if (s.printopt > 1) along_pile_table(ctx, s, c);
  DEPTHTABLE(ctx, c.pile, c.L, s.model, c.h, c.T);
}

}  // namespace

void ENVEWR2D(RunContext& ctx, int kind, int minmax) {
  static const io::Format tablem("('* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
  const int n = report_piles(ctx);

  const Settings s = pile_task_settings(ctx, kind);
  const int lscurve = LSCURVEFLAG(ctx, n);

  // Kind 0 or minmax 0 skips the envelope headings and TABLE L, while TABLE M's record is written
  // in every case.
  if ((kind == 1 || kind == 2) && (minmax == 1 || minmax == 2)) envelope_heading(ctx, kind, minmax);
  io::write(ctx.run.units, kResultTables, tablem);

  std::string path;
  // When the scratch file cannot be opened the report stops before any pile.
  if (!open_scratch(ctx, io::Access::Write, path)) return;

  // One region per pile, pile after pile. The copy is taken before the region and only
  // read inside it (a node table is some 48 kB, so it belongs to the call).
  auto copy = std::make_unique<PileCopy>();
  for (int i = 1; i <= n; ++i) {
    take_copy2d(ctx, minmax, i, *copy);
    const PileCopy& c = *copy;
    // The thread setting is renewed for each pile, with the report flag 1, before its team size is
    // read.
    analysis::OMPTHREADS(ctx, ctx.run.ompctl.THRLIMIT, ctx.run.ompctl.NTHREADS, ctx.run.ompctl.NTHREADSMAX, n, 1);
    const int nt = analysis::THREADCOUNT(ctx);
    const double t0 = wall(ctx);
    // Task 0 writes RESULTTABLES, and any other task writes the scratch rows and RESULTSFILE; the
    // two only read c and s.
    analysis::run_tasks(ctx, 2, analysis::pile_team(n, nt), [&](int task) {
      if (task == 0) {
        task_a(ctx, s, c);
      } else {
        task_b(ctx, s, c);
      }
    });
    // Only the region's wall time is added; copying the pile is not counted.
    ctx.run.ompctl.PRTTIME += wall(ctx) - t0;
  }

  if (!close_scratch_rows(ctx, path)) return;
  // Report-file failures are checked before the summary tables read the scratch file back.
  if (report_files_failed(ctx)) return;

  ColFlags flags;
  ENVSELECT(ctx, s.select, lscurve, s.axvar, s.model, flags);
  if (SUMTABLES2D(ctx, n, s.model, flags) != 0) return;
  // The final check's result is not needed, since nothing follows it either way.
  report_files_failed(ctx);
}

}  // namespace trelk::report
