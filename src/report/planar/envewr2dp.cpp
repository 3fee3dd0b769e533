/*
 * Writes the per-pile output of one incremental planar run: the same pile loop as the envelope
 * writer, then four passes over the scratch file through PILETOPTAB2D, then the hinge table. Each
 * PILETOPTAB2D call reopens PILESCRATCH and scans all n piles' eight rows, keeping the extremes of
 * the selected rows in an Extremes2D. The hinge counter is the only value a task writes that is
 * used after the loop, where it decides whether the hinge table is written.
 */
#include "report/planar/envewr2dp.hpp"

#include <omp.h>

#include <memory>
#include <string>
#include <string_view>

#include "analysis/pileloop.hpp"
#include "io/format.hpp"
#include "kernels/ompthreads.hpp"
#include "model/codes.hpp"
#include "report/common/print.hpp"
#include "report/planar/pilecopy2d.hpp"
#include "report/planar/reportfiles2d.hpp"
#include "report/planar/scratchread2d.hpp"
#include "report/planar/sumtables2d.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/hinges.hpp"
#include "report/shared/pilerows.hpp"
#include "report/shared/piletask.hpp"
#include "report/shared/scratchfile.hpp"

namespace trelk::report {

namespace {

using Settings = PileTaskSettings;

double wall(const RunContext& ctx) { return ctx.seams.clock ? ctx.seams.clock() : omp_get_wtime(); }

// Task A: the pile's block in RESULTTABLES, values as stored.
void task_a(RunContext& ctx, const Settings& s, const PileCopy& c) {
  pile_block(ctx, s, c, 3, BlockForm::Incremental);
}

// Task B: the pile's rows in PILESCRATCH and its hinge count.
void task_b(RunContext& ctx, const Settings& s, const PileCopy& c, int& hingepiles) {
  PILEROWS(ctx, c.pile, 3, c.head);
  DEPTHTABLE(ctx, c.pile, c.L, s.model, c.h, c.T);
  HINGECNT2D(ctx, c.pile, hingepiles, c.L, c.T);
}

void top_titles(RunContext& ctx, int b, int printopt) {
  static const io::Format tdisp("(/,7X,'* PILE TOP DISPLACEMENTS, LOCAL *')");
  static const io::Format treac("(/,7X,'* PILE TOP REACTIONS, LOCAL *')");
  static const io::Format hdisp("(/,6X,' PILE GROUP ',' DISP. x,',A2,3X,'DISP. y,',A2,3X,'ROT. z,',A3,2X)");
  static const io::Format hreac(
      "(/,6X,' PILE GROUP ','  AXIAL,',A3,3X,'LAT. y,',A3,3X,'MOM z,',A3,A1,A2,2X,'STRESS,',A3,A1,A2,A2,A1)");
  const auto& u = ctx.tables.unitnames;
  for (int ch : {kSummaryFile, kResultsFile}) {
    // SUMMARYFILE always gets the titles; RESULTSFILE gets them only from print option 1.
    if (ch == kResultsFile && printopt < 1) continue;
    if (b == 1) {
      io::write(ctx.run.units, ch, tdisp);
      io::write(ctx.run.units, ch, hdisp, u.ULEN2, u.ULEN2, u.URAD);
    } else {
      io::write(ctx.run.units, ch, treac);
      io::write(ctx.run.units, ch, hreac, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3, u.USLASH,
                u.ULEN2, u.UPOW, u.USQ);
    }
  }
}

void along_lines(RunContext& ctx, int ch, int b, const ColFlags& flags, const Extremes2D& e) {
  // The backslash descriptor leaves the line open, so the fields that follow join it before PRTEOL
  // ends it.
  static const io::Format mins("(10X,'Min.',\\)");
  static const io::Format maxs("(10X,'Max.',\\)");
  static const io::Format piles("(7X,'Pile N.  ',\\)");
  static const io::Format label("(9X,A5,\\)");
  const bool lows = b == 1;
  const EnvVals& v = lows ? e.vmin : e.vmax;
  const EnvVals& d = lows ? e.depmin : e.depmax;
  const EnvLocs& loc = lows ? e.locmin : e.locmax;
  io::write(ctx.run.units, ch, lows ? mins : maxs);
  for (int q = 1; q <= kEnvQuantities; ++q)
    if (flags(q) > 0) PRTREAL(ctx, ch, 12, 4, v(q));
  PRTEOL(ctx, ch);
  io::write(ctx.run.units, ch, piles);
  for (int q = 1; q <= kEnvQuantities; ++q) {
    if (flags(q) <= 0) continue;
    // A 6-wide pile number plus 6 blanks keeps each location under its 12-wide value column.
    PRTINT(ctx, ch, 6, loc(q));
    PRTBLANK(ctx, ch, 6);
  }
  PRTEOL(ctx, ch);
  // The label is five characters, x( plus a two-character unit and ), as set by Extremes2D::clear.
  io::write(ctx.run.units, ch, label, e.label);
  for (int q = 1; q <= kEnvQuantities; ++q)
    if (flags(q) > 0) PRTREAL(ctx, ch, 12, 4, d(q));
  PRTEOL(ctx, ch);
}

}  // namespace

int PILETOPTAB2D(RunContext& ctx, int a, int b, int n, int model, const ColFlags& flags, int printopt) {
  // Any other pair writes nothing and reports success.
  if ((a != 2 && a != 3) || (b != 1 && b != 2)) return 0;
  Extremes2D e;
  // Extremes start at 0 with pile 1 as location, which is what prints when no row is scanned.
  e.clear(ctx);
  int st = 0;
  if (a == 2) {
    top_titles(ctx, b, printopt);
    // Displacements are scratch row 3 with three values; reactions are row 4 with four, the stress
    // being the fourth. The mask sets only that row's bit.
    const int row = 2 + b, count = b == 1 ? 3 : 4;
    st = SCRATCHSCAN2D(ctx, n, 1u << row, [&](int i, int, std::string_view line) {
      int pile = 0;
      if (!read_head_row2d(line, count, pile, e.value)) return false;
      // The location recorded is the scan index i, not the pile number read from the row.
      ENVUPDATEB(i, count, e.locmin, e.locmax, e.value, e.vmin, e.vmax);
      return true;
    });
    if (st != 0) return st;
    head_extreme_lines2d(ctx, kSummaryFile, count, e);
    // RESULTSFILE gets the extreme lines only from print option 2, although its titles came from
    // option 1.
    if (printopt > 1) head_extreme_lines2d(ctx, kResultsFile, count, e);
    return 0;
  }
  if (b == 1) {
    // The along-pile column headings are written once, before the minima; the maxima follow under
    // them.
    ENVHEADER(ctx, model, 4, flags);
    if (printopt > 1) ENVHEADER(ctx, model, 3, flags);
  }
  // Each pile's value row is followed by its depth row: b = 1 reads rows 5 and 6 (mask 96), and b
  // = 2 reads rows 7 and 8 (mask 384).
  const int vrow = b == 1 ? 5 : 7;
  int pile = 0;
  st = SCRATCHSCAN2D(ctx, n, (1u << vrow) | (1u << (vrow + 1)), [&](int i, int r, std::string_view line) {
    // The value row only fills e.value; the update waits for the depth row, which the scan
    // delivers next for the same pile.
    if (r == vrow) return read_node_row2d(line, pile, e.value);
    if (!read_depth_row2d(line, e.label, e.depth)) return false;
    ENVUPDATE(i, kEnvQuantities, e.locmin, e.locmax, e.value, e.vmin, e.vmax, e.depth, e.depmin, e.depmax);
    return true;
  });
  if (st != 0) return st;
  along_lines(ctx, kSummaryFile, b, flags, e);
  if (printopt > 1) along_lines(ctx, kResultsFile, b, flags, e);
  return 0;
}

void ENVEWR2DP(RunContext& ctx) {
  static const io::Format tables("(2X,'    * COMPUTATION ON INDIVIDUAL PILE *')");
  static const io::Format effects("(/,7X,'* EFFECTS FOR LATERALLY LOADED PILE *   ')");
  static const io::Format hinges("(/,7X,'* FORMATION OF PLASTIC HINGES IN PILES *   ')");
  static const io::Format hingeft("(/,7X,' PILE                  DEPTH  (FT)         ')");
  static const io::Format hingem("(/,7X,' PILE                  DEPTH  (M)          ')");
  const int n = report_piles(ctx);

  const Settings s = pile_task_settings(ctx, 0);
  const int printopt = s.printopt;
  const int lscurve = LSCURVEFLAG(ctx, n);

  // The heading precedes the scratch open, so it appears even when the report stops there.
  io::write(ctx.run.units, kResultTables, tables);

  std::string path;
  if (!open_scratch(ctx, io::Access::Write, path)) return;

  int hingepiles = 0;
  auto copy = std::make_unique<PileCopy>();
  for (int i = 1; i <= n; ++i) {
    take_copy2d(ctx, 0, i, *copy);
    const PileCopy& c = *copy;
    analysis::OMPTHREADS(ctx, ctx.run.ompctl.THRLIMIT, ctx.run.ompctl.NTHREADS, ctx.run.ompctl.NTHREADSMAX, n, 1);
    const int nt = analysis::THREADCOUNT(ctx);
    const double t0 = wall(ctx);
    analysis::run_tasks(ctx, 2, analysis::pile_team(n, nt), [&](int task) {
      if (task == 0) {
        task_a(ctx, s, c);
      } else {
        task_b(ctx, s, c, hingepiles);
      }
    });
    ctx.run.ompctl.PRTTIME += wall(ctx) - t0;
  }

  if (!close_scratch_rows(ctx, path)) return;
  if (report_files_failed(ctx)) return;

  ColFlags flags;
  ENVSELECT(ctx, 0, lscurve, s.axvar, s.model, flags);
  // Each call reopens and rereads PILESCRATCH; a nonzero status ends the report with that status
  // set.
  for (int b = 1; b <= 2; ++b)
    if (PILETOPTAB2D(ctx, 2, b, n, s.model, flags, printopt) != 0) return;
  io::write(ctx.run.units, kSummaryFile, effects);
  if (printopt > 1) io::write(ctx.run.units, kResultsFile, effects);
  for (int b = 1; b <= 2; ++b)
    if (PILETOPTAB2D(ctx, 3, b, n, s.model, flags, printopt) != 0) return;

  // With no hinge counted, only the report-file check remains.
  if (hingepiles < 1) {
    report_files_failed(ctx);
    return;
  }
  // US units take the feet heading, and any other system takes metres.
  const io::Format& head = ctx.run.numconst.unitsys == model::unitsys::kUS ? hingeft : hingem;
  io::write(ctx.run.units, kSummaryFile, hinges);
  io::write(ctx.run.units, kSummaryFile, head);
  if (printopt > 1) {
    io::write(ctx.run.units, kResultsFile, hinges);
    io::write(ctx.run.units, kResultsFile, head);
  }
  // copy still holds the last pile taken, pile n, when HINGEROWS reads its L and h.
  HINGEROWS(ctx, copy->L, 0, copy->h);
  report_files_failed(ctx);
}

}  // namespace trelk::report
