#include "analysis/fvec2d.hpp"

#include <omp.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "analysis/pileloop.hpp"
#include "core/context.hpp"
#include "loadtransfer/axdist.hpp"
#include "pile/axialresp.hpp"
#include "pile/llp.hpp"
#include "pile/llp2d.hpp"
#include "pile/pileevents.hpp"
#include "pile/pilesoil.hpp"

namespace trelk::analysis {

namespace {

// The work data of one thread.
struct RowScratch {
  pile::LlpScratch llp;
  loadtransfer::AxialScratch axial;
  pile::NodeSlots axmove, axforce;
};

double wall(const RunContext& ctx) { return ctx.seams.clock ? ctx.seams.clock() : omp_get_wtime(); }

// One pile row: its force in cap axes into PHEADFVEC when its status stays 0.
void row_force(RunContext& ctx, int i, const std::array<double, 3>& U, int& st, pile::PileEvents& ev,
               RowScratch& w, const model::PileCall& call) {
  auto& A = ctx.run.arrays;
  const double s = std::sin(A.PILEANGLE(i)), c = std::cos(A.PILEANGLE(i));
  const double X = A.PILEHEADX(i), H = A.PILEHORZ(i);
  const double t13 = X * s - H * c, t23 = X * c + H * s;
  // T by columns: (c, s, X s - H c), (-s, c, X c + H s), (0, 0, 1)
  const std::array<double, 9> T{c, s, t13, -s, c, t23, 0.0, 0.0, 1.0};
  const std::array<double, 3> d{c * U[0] + s * U[1] + t13 * U[2], -s * U[0] + c * U[1] + t23 * U[2], U[2]};

  double N = 0.0, V = 0.0, M = 0.0;
  pile::AXIALRESP2D(ctx, i, N, d[0], w.axmove, w.axforce, st, ev, w.axial, call);
  N *= A.PILEAXFAC(i);
  pile::PILESOIL2D(ctx, i, st, ev);
  pile::LLP2D(ctx, i, d[1], d[2], N, V, M, st, d, T, w.axmove, w.axforce, ev, w.llp, call);

  const double nrow = A.PILENROW(i);
  const std::array<double, 3> R{nrow * N, nrow * V, nrow * M};
  if (st != 0) return;
  A.PHEADFVEC(i, 1, 1) = c * R[0] - s * R[1];
  A.PHEADFVEC(i, 2, 1) = s * R[0] + c * R[1];
  A.PHEADFVEC(i, 3, 1) = t13 * R[0] + t23 * R[1] + R[2];
}

}  // namespace

void FVEC2D(RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> Uin, int& status) {
  auto& A = ctx.run.arrays;
  const model::PileCall call = ctx.state.pilecall;  // the settings every pile row's solution is handed
  // 1. Cleared results and a copy of U that no row can change.
  const std::array<double, 3> U{Uin[0], Uin[1], Uin[2]};
  F[0] = F[1] = F[2] = 0.0;
  const int n = ctx.run.numconst.npiles;
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 3; ++k) A.PHEADFVEC(i, k, 1) = 0.0;

  if (n < 1) return;

  // 2, 3. The rows in the parallel pile loop, then what they raised, in pile order.
  auto& omp = ctx.run.ompctl;
  const double t0 = wall(ctx);
  const int loopstat = run_pile_loop<RowScratch>(
      ctx, n, [&](int i, RowScratch& w, pile::PileEvents& ev, int& st) { row_force(ctx, i, U, st, ev, w, call); });
  if (status == 0) status = loopstat;

  // 4. The group force, in pile order.
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 3; ++k) F[static_cast<std::size_t>(k - 1)] += A.PHEADFVEC(i, k, 1);

  // 5. The time of the call.
  (call.storemode != 0 ? omp.PRTTIME : omp.PARTIME) += wall(ctx) - t0;
}

}  // namespace trelk::analysis
