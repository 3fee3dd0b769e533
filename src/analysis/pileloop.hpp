// The one door to the parallel regions of a run: every loop over the piles (FVEC, STIFF,
// FVEC2D, the pile-head stiffness dump) and the two tasks of the result reports run on
// the run's worker team (ctx.run.team, model/workteam.hpp) through the routines below; no
// other code starts threads.
//
// run_piles(ctx, n, m, body) runs body(p, t) for the piles 1..n on m threads (t: the
// thread's number, 0 .. m-1), each taking a block of consecutive piles:
//   - the run's sink (ctx.run.sink) is put in loop mode for the threads that run the piles and
//     set to each pile before its body; the caller flushes it and ends the loop;
//   - an exception thrown by a pile's body stays in the loop: the other piles run on, and
//     the exception of the lowest-numbered failing pile is returned (null: none), for the
//     caller to throw once it has put its records in pile order and ended the sink's loop.
//
// pile_team(n, nt) is the team of a loop of n piles under the thread rule's nt: one
// thread for every kPilesPerThread piles, at least one, at most nt, so that a small
// group runs on the calling thread alone and wakes no worker.
//
// run_pile_loop<Scratch>(ctx, n, body) runs body(p, scratch, events, status) for the
// piles 1..n:
//   - the thread rule (OMPTHREADS) for the pile count (no report cap), then pile_team;
//   - one Scratch per thread, kept by the team for the whole run (ctx.run.team.scratch);
//   - one PileEvents per pile; each pile's status word starts at 0 and is raised into
//     its events;
//   - after the loop, pile by pile in pile order: the sink's records of the pile, its sink
//     solver status, then its events (FLUSHPILE: records, FAILCOUNT, SOLVSTAT, status);
//     SOLVSTAT is rebuilt from what each pile kept, so that a value a callee combined
//     directly inside the loop cannot depend on the thread order; then the exception of
//     the lowest failing pile, if any, is thrown again.
// Returns the status of the lowest-numbered failing pile (0: none). The files, SOLVSTAT,
// the counters and the status are the same for every thread count. A stop request seen
// during the loop (ctx.run.stoprequest, which a pile's long iteration reads) drops the
// loop's records unwritten and returns the stopped status.
//
// run_tasks(ctx, k, nt, task) runs task(0) .. task(k - 1) on min(k, nt) threads (with
// one thread in turn, task 0 first), and throws again the exception of the lowest task
// that threw, once every task has ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "kernels/ompthreads.hpp"
#include "pile/pileevents.hpp"

namespace trelk::analysis {

// Piles that one thread of a loop takes at the least: below that, a thread more costs
// more in waking and waiting than it saves (on a busy machine a woken worker may wait for
// a processor longer than a small loop takes). The report writers' two tasks follow the
// same rule for their pile count.
inline constexpr int kPilesPerThread = 16;

inline int pile_team(int n, int nt) { return std::clamp(n / kPilesPerThread, 1, std::max(nt, 1)); }

template <typename Body>
std::exception_ptr run_piles(RunContext& ctx, int n, int m, Body&& body) {
  m = ctx.run.team.reserve(std::clamp(m, 1, std::max(n, 1)));
  ctx.run.sink.begin_loop(n, ctx.run.team.threads(m));
  std::vector<std::exception_ptr> failed(static_cast<std::size_t>(std::max(n, 0)));
  ctx.run.team.run(m, [&](int t) {
    const int first = 1 + static_cast<int>(static_cast<long long>(t) * n / m);
    const int last = static_cast<int>(static_cast<long long>(t + 1) * n / m);
    for (int p = first; p <= last; ++p) {
      try {
        ctx.run.sink.set_pile(p);
        body(p, t);
      } catch (...) {
        failed[static_cast<std::size_t>(p - 1)] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr& e : failed) {
    if (e) return e;
  }
  return nullptr;
}

template <typename Scratch, typename Body>
int run_pile_loop(RunContext& ctx, int n, Body body) {
  OMPTHREADS(ctx, ctx.run.ompctl.THRLIMIT, ctx.run.ompctl.NTHREADS, ctx.run.ompctl.NTHREADSMAX, n, 0);
  const int m = ctx.run.team.reserve(pile_team(n, THREADCOUNT(ctx)));
  std::vector<Scratch*> scratch(static_cast<std::size_t>(m));
  for (int t = 0; t < m; ++t) scratch[static_cast<std::size_t>(t)] = &ctx.run.team.scratch<Scratch>(t);
  std::vector<pile::PileEvents> events(static_cast<std::size_t>(n));

  const int solvstat0 = ctx.state.pilestatus.solvstat;
  const std::exception_ptr failed = run_piles(ctx, n, m, [&](int p, int t) {
    pile::PileEvents& ev = events[static_cast<std::size_t>(p - 1)];
    ev.reset(p);
    int st = 0;
    body(p, *scratch[static_cast<std::size_t>(t)], ev, st);
    ev.raise_status(st);
  });

  ctx.state.pilestatus.solvstat = solvstat0;
  // A stop seen while the piles ran ends their solutions where each stood: nothing of
  // this evaluation is written (which piles had ended before the stop depends on the
  // threads), and the loop's status is the stopped status, whatever the piles raised.
  if (ctx.run.stoprequest.seen()) {
    ctx.run.sink.drop_loop();
    if (failed) std::rethrow_exception(failed);
    return kStatusStopped;
  }
  int status = 0;
  for (int p = 1; p <= n; ++p) {
    ctx.run.sink.flush_pile(ctx.run.units, p);
    const int sv = ctx.run.sink.solver_status_of(p);
    if (pile::solver_status_replaces(ctx.state.pilestatus.solvstat, sv)) ctx.state.pilestatus.solvstat = sv;
    if (status == 0) status = ctx.run.sink.status_of(p);
    pile::FLUSHPILE(ctx, events[static_cast<std::size_t>(p - 1)], status);
  }
  ctx.run.sink.end_loop(ctx.run.units);
  if (failed) std::rethrow_exception(failed);
  return status;
}

template <typename Task>
void run_tasks(RunContext& ctx, int k, int nt, Task&& task) {
  if (k < 1) return;
  const int m = ctx.run.team.reserve(std::clamp(nt, 1, k));
  std::vector<std::exception_ptr> failed(static_cast<std::size_t>(k));
  ctx.run.team.run(m, [&](int t) {
    for (int i = t; i < k; i += m) {
      try {
        task(i);
      } catch (...) {
        failed[static_cast<std::size_t>(i)] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace trelk::analysis
