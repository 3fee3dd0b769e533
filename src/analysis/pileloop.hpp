// The parallel loop over the piles of the group loops (FVEC, STIFF, FVEC2D).
//
// run_pile_loop<Scratch>(ctx, n, body) runs body(p, scratch, events, status) for the
// piles 1..n:
//   - the team size by OMPTHREADS for the pile count (no report cap), static schedule,
//     one pile per iteration;
//   - one Scratch per thread, made once per call before the loop;
//   - one PileEvents per pile; the run's sink (ctx.sink) in loop mode, set to the pile;
//     each pile's status word starts at 0 and is raised into its events;
//   - after the loop, pile by pile in pile order: the sink's records of the pile, its sink
//     solver status, then its events (FLUSHPILE: records, FAILCOUNT, SOLVSTAT, status);
//     SOLVSTAT is rebuilt from what each pile kept, so that a value a callee combined
//     directly inside the loop cannot depend on the thread order.
// Returns the status of the lowest-numbered failing pile (0: none). The files, SOLVSTAT,
// the counters and the status are the same for every thread count.
#pragma once

#include <omp.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/ompthreads.hpp"
#include "pile/pileevents.hpp"
#include "run/context.hpp"

namespace trelk::analysis {

template <typename Scratch, typename Body>
int run_pile_loop(RunContext& ctx, int n, Body body) {
  OMPTHREADS(ctx, ctx.ompctl.THRLIMIT, ctx.ompctl.NTHREADS, ctx.ompctl.NTHREADSMAX, n, 0);
  const int nt = THREADCOUNT(ctx);
  std::vector<std::unique_ptr<Scratch>> scratch(static_cast<std::size_t>(nt));
  for (auto& s : scratch) s = std::make_unique<Scratch>();
  std::vector<pile::PileEvents> events(static_cast<std::size_t>(n));

  const int solvstat0 = ctx.anlctl.solvstat;
  ctx.sink.parallel_piles(n, nt, [&](int p) {
    const int t = omp_get_thread_num();
    pile::PileEvents& ev = events[static_cast<std::size_t>(p - 1)];
    ev.reset(p);
    int st = 0;
    body(p, *scratch[static_cast<std::size_t>(t)], ev, st);
    ev.raise_status(st);
  });

  ctx.anlctl.solvstat = solvstat0;
  int status = 0;
  for (int p = 1; p <= n; ++p) {
    ctx.sink.flush_pile(ctx.units, p);
    const int sv = ctx.sink.solver_status_of(p);
    if (pile::solver_status_replaces(ctx.anlctl.solvstat, sv)) ctx.anlctl.solvstat = sv;
    if (status == 0) status = ctx.sink.status_of(p);
    pile::FLUSHPILE(ctx, events[static_cast<std::size_t>(p - 1)], status);
  }
  ctx.sink.end_loop(ctx.units);
  return status;
}

}  // namespace trelk::analysis
