#include "analysis/groupforce.hpp"

#include <omp.h>

#include <array>
#include <memory>
#include <vector>

#include "analysis/matkernels.hpp"
#include "analysis/ompthreads.hpp"
#include "analysis/piletrans.hpp"
#include "pile/pileevents.hpp"
#include "pile/pileresp.hpp"
#include "run/context.hpp"

namespace trelk::analysis {

namespace {

// One thread's work space: the pile solutions' arrays and the pile's matrices.
struct ThreadScratch {
  pile::PileRespScratch resp;
  std::array<double, 36> F{}, T{}, R{}, RT{}, Kh{}, a{}, Kp{};
  std::array<double, 6> ucopy{}, head{}, reac{}, out{};
};

// Runs body(p, scratch, events, status) for the piles 1..n in a parallel loop and then
// hands on, pile by pile, what each pile raised. Returns the status of the
// lowest-numbered failing pile (0: none).
template <typename Body>
int pile_loop(RunContext& ctx, int n, Body body) {
  OMPTHREADS(ctx, ctx.ompctl.THRLIMIT, ctx.ompctl.NTHREADS, ctx.ompctl.NTHREADSMAX, n, 0);
  const int nt = THREADCOUNT(ctx);
  std::vector<std::unique_ptr<ThreadScratch>> scratch(static_cast<std::size_t>(nt));
  for (auto& s : scratch) s = std::make_unique<ThreadScratch>();
  std::vector<pile::PileEvents> events(static_cast<std::size_t>(n));

  // SOLVSTAT may be raised directly while the loop runs (in an order that depends on the
  // threads); it is rebuilt after the loop from what each pile kept, in pile order.
  const int solvstat0 = ctx.anlctl.solvstat;
  ctx.sink.begin_loop(n);
#pragma omp parallel for schedule(static) num_threads(nt)
  for (int p = 1; p <= n; ++p) {
    ctx.sink.set_pile(p);
    const int t = omp_get_thread_num();
    pile::PileEvents& ev = events[static_cast<std::size_t>(p - 1)];
    ev.reset(p);
    int st = 0;
    body(p, *scratch[static_cast<std::size_t>(t)], ev, st);
    ev.raise_status(st);
  }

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

}  // namespace

void FVEC(RunContext& ctx, CapVec force, CapVecIn u, int& status) {
  auto& A = ctx.arrays;
  const int n = ctx.numconst.npiles;
  for (double& f : force) f = 0.0;
  std::array<double, 6> ucopy{};
  for (std::size_t i = 0; i < 6; ++i) ucopy[i] = u[i];
  for (int p = 1; p <= n; ++p) {
    for (int i = 1; i <= 6; ++i) A.PHEADFVEC(p, i, 1) = 0.0;
  }
  if (n < 1) return;

  const double t0 = omp_get_wtime();
  const int loop_status = pile_loop(ctx, n, [&](int p, ThreadScratch& w, pile::PileEvents& ev, int& st) {
    PILETRANS(ctx, p, w.F, w.T, w.R, w.RT);
    MATVEC6(w.head, w.T, ucopy);
    pile::PILERESP(ctx, p, w.reac, w.head, w.R, w.RT, st, ev, w.resp);
    if (st != 0) return;
    MATVEC6(w.out, w.F, w.reac);
    for (int i = 1; i <= 6; ++i) A.PHEADFVEC(p, i, 1) = w.out[static_cast<std::size_t>(i - 1)];
  });
  ctx.ompctl.PARTIME += omp_get_wtime() - t0;

  for (int p = 1; p <= n; ++p) {
    for (int i = 1; i <= 6; ++i) force[static_cast<std::size_t>(i - 1)] += A.PHEADFVEC(p, i, 1);
  }
  if (status == 0) status = loop_status;
}

void STIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status) {
  auto& A = ctx.arrays;
  const int n = ctx.numconst.npiles;
  for (double& k : K) k = 0.0;
  std::array<double, 6> ucopy{}, du{};
  for (std::size_t i = 0; i < 6; ++i) {
    ucopy[i] = u[i];
    du[i] = dU[i];
  }
  for (int p = 1; p <= n; ++p) {
    for (int j = 1; j <= 6; ++j) {
      for (int i = 1; i <= 6; ++i) A.PHEADKGRP(p, i, j) = 0.0;
    }
  }
  if (n < 1) return;

  const double t0 = omp_get_wtime();
  const int loop_status = pile_loop(ctx, n, [&](int p, ThreadScratch& w, pile::PileEvents& ev, int& st) {
    PILETRANS(ctx, p, w.F, w.T, w.R, w.RT);
    MATVEC6(w.head, w.T, ucopy);
    pile::PILEKNUM(ctx, p, w.Kh, w.head, du, iter, numflag, w.R, w.RT, st, ev, w.resp);
    // Carried to the cap origin: T^T Kh T, whatever the pile's status.
    TRANSF6(w.a, w.Kh, w.T, 6);
    TRANSF6(w.Kp, w.F, w.a, 6);
    for (int j = 1; j <= 6; ++j) {
      for (int i = 1; i <= 6; ++i) A.PHEADKGRP(p, i, j) = w.Kp[static_cast<std::size_t>((j - 1) * 6 + (i - 1))];
    }
  });
  const double dt = omp_get_wtime() - t0;
  // The result and equivalent-stiffness passes count as print processing.
  if (ctx.anlctl.storemode == 0) {
    ctx.ompctl.PARTIME += dt;
  } else {
    ctx.ompctl.PRTTIME += dt;
  }

  Mat1<double> S{K, 6};
  for (int p = 1; p <= n; ++p) {
    for (int j = 1; j <= 6; ++j) {
      for (int i = 1; i <= 6; ++i) S(i, j) += A.PHEADKGRP(p, i, j);
    }
  }
  if (status == 0) status = loop_status;
}

}  // namespace trelk::analysis
