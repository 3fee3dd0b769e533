/*
 * Solves the piles through run_pile_loop with one ThreadScratch per thread. PILETRANS gives each
 * pile its transfer matrices, the cap displacement is carried to the head, and the pile routine's
 * answer is carried back into that pile's own PHEADFVEC or PHEADKGRP slots. Those slots are
 * cleared before the loop and summed in pile order after it, and the loop's status is folded in
 * last.
 */
#include "analysis/groupforce.hpp"

#include <omp.h>

#include <array>
#include <memory>
#include <vector>

#include "analysis/pileloop.hpp"
#include "core/context.hpp"
#include "kernels/matkernels.hpp"
#include "kernels/ompthreads.hpp"
#include "kernels/piletrans.hpp"
#include "pile/pileevents.hpp"
#include "pile/pileresp.hpp"

namespace trelk::analysis {

namespace {

// One thread's work space: the pile solutions' arrays and the pile's matrices.
struct ThreadScratch {
  pile::PileRespScratch resp;
  // Each 36-value array holds a 6 x 6 matrix by columns; a holds the first of the two products
  // that carry the head stiffness to the cap origin.
  std::array<double, 36> F{}, T{}, R{}, RT{}, Kh{}, a{}, Kp{};
  std::array<double, 6> ucopy{}, head{}, reac{}, out{};
};

template <typename Body>
int pile_loop(RunContext& ctx, int n, Body body) {
  return run_pile_loop<ThreadScratch>(ctx, n, body);
}

}  // namespace

void FVEC(RunContext& ctx, CapVec force, CapVecIn u, int& status) {
  auto& A = ctx.run.arrays;
  const model::PileCall call = ctx.state.pilecall;  // the settings every pile's solution is handed
  const int n = ctx.run.numconst.npiles;
  for (double& f : force) f = 0.0;
  std::array<double, 6> ucopy{};
  // Every pile's thread reads this local copy rather than the caller's span.
  for (std::size_t i = 0; i < 6; ++i) ucopy[i] = u[i];
  for (int p = 1; p <= n; ++p) {
    for (int i = 1; i <= 6; ++i) A.PHEADFVEC(p, i, 1) = 0.0;
  }
  // With no piles the force stays zero and the status word is left as it came.
  if (n < 1) return;

  const double t0 = omp_get_wtime();
  const int loop_status = pile_loop(ctx, n, [&](int p, ThreadScratch& w, pile::PileEvents& ev, int& st) {
    PILETRANS(ctx, p, w.F, w.T, w.R, w.RT);
    MATVEC6(w.head, w.T, ucopy);
    pile::PILERESP(ctx, p, w.reac, w.head, w.R, w.RT, st, ev, w.resp, call);
    if (st != 0) return;
    MATVEC6(w.out, w.F, w.reac);
    for (int i = 1; i <= 6; ++i) A.PHEADFVEC(p, i, 1) = w.out[static_cast<std::size_t>(i - 1)];
  });
  ctx.run.ompctl.PARTIME += omp_get_wtime() - t0;

  for (int p = 1; p <= n; ++p) {
    for (int i = 1; i <= 6; ++i) force[static_cast<std::size_t>(i - 1)] += A.PHEADFVEC(p, i, 1);
  }
  if (status == 0) status = loop_status;
}

void STIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status) {
  auto& A = ctx.run.arrays;
  const model::PileCall call = ctx.state.pilecall;  // the settings every pile's solution is handed
  const int n = ctx.run.numconst.npiles;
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
    pile::PILEKNUM(ctx, p, w.Kh, w.head, du, iter, numflag, w.R, w.RT, st, ev, w.resp, call);
    // Carried to the cap origin: T^T Kh T, whatever the pile's status.
    TRANSF6(w.a, w.Kh, w.T, 6);
    TRANSF6(w.Kp, w.F, w.a, 6);
    for (int j = 1; j <= 6; ++j) {
      // Kp is stored by columns, so entry (i, j) is at (j - 1) 6 + (i - 1).
      for (int i = 1; i <= 6; ++i) A.PHEADKGRP(p, i, j) = w.Kp[static_cast<std::size_t>((j - 1) * 6 + (i - 1))];
    }
  });
  const double dt = omp_get_wtime() - t0;
  // The result and equivalent-stiffness passes count as print processing.
  if (call.storemode == 0) {
    ctx.run.ompctl.PARTIME += dt;
  } else {
    ctx.run.ompctl.PRTTIME += dt;
  }

  // S views the caller's K as a 6 x 6 matrix with leading dimension 6, so the piles' stiffnesses
  // are added straight into K.
  Mat1<double> S{K, 6};
  for (int p = 1; p <= n; ++p) {
    for (int j = 1; j <= 6; ++j) {
      for (int i = 1; i <= 6; ++i) S(i, j) += A.PHEADKGRP(p, i, j);
    }
  }
  // This comes after the sums, so a status word already non-zero on entry is kept, and K is still
  // formed when a pile fails.
  if (status == 0) status = loop_status;
}

}  // namespace trelk::analysis
