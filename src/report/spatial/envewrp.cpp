/*
 * Writes the incremental report's pile results for the spatial model. For each pile it takes a
 * working copy and hands it to two tasks in one parallel region: task A writes the pile's
 * RESULTTABLES block, and task B writes its PILESCRATCH rows and hinge counts. After the last pile
 * the scratch rows are closed and PRTLLPHEAD reads them back into the extreme tables. The hinge
 * table follows only when some hinge was counted. Failing to open or close PILESCRATCH, or a
 * nonzero table status, ends the report there.
 */
#include "report/spatial/envewrp.hpp"

#include <omp.h>

#include <memory>
#include <string>

#include "analysis/pileloop.hpp"
#include "io/format.hpp"
#include "kernels/ompthreads.hpp"
#include "model/codes.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/hinges.hpp"
#include "report/shared/pilerows.hpp"
#include "report/shared/piletask.hpp"
#include "report/shared/scratchfile.hpp"
#include "report/spatial/piletop.hpp"

namespace trelk::report {

namespace {

using Settings = PileTaskSettings;

double wall(const RunContext& ctx) { return ctx.seams.clock ? ctx.seams.clock() : omp_get_wtime(); }

// Task A: the pile's block in RESULTTABLES, values as stored.
void task_a(RunContext& ctx, const Settings& s, const PileCopy& c) {
  pile_block(ctx, s, c, 6, BlockForm::Incremental);
}

// Task B: the pile's rows in PILESCRATCH and its hinge counts.
void task_b(RunContext& ctx, const Settings& s, const PileCopy& c, int& hz, int& hy) {
  PILEROWS(ctx, c.pile, 6, c.head);
  DEPTHTABLE(ctx, c.pile, c.L, s.model, c.h, c.T);
  HINGECNT2D(ctx, c.pile, hz, c.L, c.T);
  HINGECNT(ctx, c.pile, hy, c.L, c.T);
}

}  // namespace

// The pile-axes displacements and reactions come first, then the effects heading, then the minima
// and maxima along the piles. The pile-axes stress table is not among them. The first nonzero
// status is passed on, and no later heading or table is written.
int PRTLLPHEAD(RunContext& ctx, int n, int /*comb*/, int /*allusers*/, int /*model*/, const ColFlags& flags,
               int printopt) {
  static const io::Format effects("(/,7X,'* EFFECTS FOR LATERALLY LOADED PILE *   ')");
  for (int q = 1; q <= 2; ++q) {
    const int st = PILETOPTAB(ctx, 2, q, n, flags, printopt);
    if (st != 0) return st;
  }
  io::write(ctx.run.units, kSummaryFile, effects);
  if (printopt > 1) io::write(ctx.run.units, kResultsFile, effects);
  for (int q = 1; q <= 2; ++q) {
    const int st = PILETOPTAB(ctx, 3, q, n, flags, printopt);
    if (st != 0) return st;
  }
  return 0;
}

void ENVEWRP(RunContext& ctx) {
  static const io::Format tables("(2X,'    * COMPUTATION ON INDIVIDUAL PILE *')");
  static const io::Format hinges("(/,7X,'* FORMATION OF PLASTIC HINGES IN PILES *   ')");
  static const io::Format hingeft("(/,7X,' PILE     DIR          DEPTH  (FT)         ')");
  static const io::Format hingem("(/,7X,' PILE     DIR          DEPTH  (M)          ')");
  const int n = report_piles(ctx);
  const Settings s = pile_task_settings(ctx, 0);
  const int printopt = s.printopt;
  const int allusers = LSCURVEFLAG(ctx, n);

  io::write(ctx.run.units, kResultTables, tables);

  std::string path;
  if (!open_scratch(ctx, io::Access::Write, path)) return;

  // One region per pile: task A on the first thread, task B on the second (with one
  // thread A, then B). Only task B touches the hinge counters and the pile's hinge rows.
  int hz = 0, hy = 0;
  // One copy serves every pile: take_copy overwrites each of its fields before that pile's tasks
  // start.
  auto c = std::make_unique<PileCopy>();
  for (int i = 1; i <= n; ++i) {
    take_copy(ctx, 0, i, *c);
    // The thread setup is redone before every pile's region, and the count it leaves decides the
    // team handed to run_tasks.
    analysis::OMPTHREADS(ctx, ctx.run.ompctl.THRLIMIT, ctx.run.ompctl.NTHREADS, ctx.run.ompctl.NTHREADSMAX, n, 1);
    const int nt = analysis::THREADCOUNT(ctx);
    const PileCopy& pc = *c;
    const double t0 = wall(ctx);
    analysis::run_tasks(ctx, 2, analysis::pile_team(n, nt), [&](int task) {
      if (task == 0) {
        task_a(ctx, s, pc);
      } else {
        task_b(ctx, s, pc, hz, hy);
      }
    });
    // Only the time inside the regions is added to PRTTIME; taking the copies is not counted.
    ctx.run.ompctl.PRTTIME += wall(ctx) - t0;
  }
  // The hinge rows use the last pile's slot count and increment length. With no pile these are the
  // copy's defaults, 4 and 0.0.
  const int lastL = c->L;
  const double lasth = c->h;

  if (!close_scratch_rows(ctx, path)) return;

  ColFlags flags;
  ENVSELECT(ctx, 0, allusers, s.axvar, s.model, flags);
  if (PRTLLPHEAD(ctx, n, s.comb, allusers, s.model, flags, printopt) != 0) return;

  // The hinge heading and rows are written only when task B counted at least one hinge in either
  // direction.
  if (hz + hy < 1) return;
  const io::Format& head = ctx.run.numconst.unitsys == model::unitsys::kUS ? hingeft : hingem;
  io::write(ctx.run.units, kSummaryFile, hinges);
  io::write(ctx.run.units, kSummaryFile, head);
  if (printopt > 1) {
    io::write(ctx.run.units, kResultsFile, hinges);
    io::write(ctx.run.units, kResultsFile, head);
  }
  HINGEROWS(ctx, lastL, 0, lasth);
  PRTYDIR(ctx);
}

}  // namespace trelk::report
