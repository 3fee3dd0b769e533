#include "pile/pileresp.hpp"

#include <cmath>

#include "core/context.hpp"
#include "pile/diffsteps.hpp"
#include "pile/pilesoil.hpp"

namespace trelk::pile {

namespace {

// y := M x for a 6 x 6 matrix by columns; y(i) summed over j = 1..6 in that order.
void mat6(std::span<double, 6> y, std::span<const double, 36> M, std::span<const double, 6> x) {
  for (std::size_t i = 0; i < 6; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < 6; ++j) s += M[j * 6 + i] * x[j];
    y[i] = s;
  }
}

}  // namespace

void PILERESP(RunContext& ctx, int pile, std::span<double, 6> reaction, std::span<const double, 6> head,
              std::span<const double, 36> R, std::span<const double, 36> RT, int& status, PileEvents& ev,
              PileRespScratch& w, const model::PileCall& call) {
  auto& A = ctx.run.arrays;
  for (double& r : reaction) r = 0.0;

  // Local displacement dx, dy, dz, rx, ry, rz in pile axes.
  auto& d = w.local;
  mat6(d, RT, head);

  // Axial force along the pile, scaled by the pile's axial factor.
  w.axmove.fill(0.0);
  w.axforce.fill(0.0);
  double N = 0.0;
  AXIALRESP(ctx, pile, N, d, w.axmove, w.axforce, status, ev, w.axial, call);
  N *= A.PILEAXFAC(pile);

  // Torque. A pinned head (either plane) transmits no torque, so its twist is not looked
  // up at all: no torsion warning and no torsion failure for a torque that does not exist.
  double T = 0.0;
  if (A.PILECONN(pile) != kHeadPin && A.PILECONNY(pile) != kHeadPin) TORSRESP(ctx, pile, T, d, ev, call);

  PILESOIL(ctx, pile, status, ev);
  if (status != 0) return;

  // Plane 1 takes dy with the head slope -rz, plane 2 dz with +ry.
  double V1 = 0.0, V2 = 0.0, M1 = 0.0, M2 = 0.0;
  LLP(ctx, pile, d[1], -d[5], d[2], d[4], N, T, V1, V2, M1, M2, status, d, R, w.axmove, w.axforce, ev, w.llp,
      call);
  if (status != 0) return;

  const double n = A.PILENROW(pile);
  auto& l = w.lreac;
  l[0] = -n * N;
  l[1] = -n * V1;
  l[2] = -n * V2;
  l[3] = -n * T;
  l[4] = n * M2;
  l[5] = -n * M1;
  mat6(reaction, R, l);
}

void PILEKNUM(RunContext& ctx, int pile, std::span<double, 36> K, std::span<const double, 6> head,
              std::span<const double, 6> dU, int iter, int numflag, std::span<const double, 36> R,
              std::span<const double, 36> RT, int& status, PileEvents& ev, PileRespScratch& w,
              const model::PileCall& call) {
  const double dt = std::sqrt(dU[0] * dU[0] + dU[1] * dU[1] + dU[2] * dU[2]);
  const double dr = std::sqrt(dU[3] * dU[3] + dU[4] * dU[4] + dU[5] * dU[5]);
  // The sideways movement of the head by the twist (rotation about X) at its distance from
  // the cap's X axis.
  const double arm = std::hypot(ctx.run.arrays.PILEY(pile), ctx.run.arrays.PILEZ(pile));
  const DiffSteps st =
      pile_head_steps(ctx.run.numconst.unitsys, numflag, iter, dt, dr, std::fabs(head[3]) * arm);

  auto& x = w.pert;
  for (std::size_t i = 0; i < 6; ++i) x[i] = head[i];
  // Unperturbed evaluation (its reaction is not used).
  PILERESP(ctx, pile, w.fplus, x, R, RT, status, ev, w, call);

  // All six "+" evaluations come before the six "-" ones; the "+" reactions are kept in K
  // until the "-" ones arrive.
  for (int sign : {1, -1}) {
    for (std::size_t j = 0; j < 6; ++j) {
      const double s = j < 3 ? st.t : st.r;
      x[j] = head[j] + sign * s;
      PILERESP(ctx, pile, sign > 0 ? w.fplus : w.fminus, x, R, RT, status, ev, w, call);
      x[j] = head[j];
      std::span<double, 6> col(K.data() + j * 6, 6);
      if (sign > 0) {
        for (std::size_t i = 0; i < 6; ++i) col[i] = w.fplus[i];
      } else {
        for (std::size_t i = 0; i < 6; ++i) col[i] = (col[i] - w.fminus[i]) / s * 0.5;
      }
    }
  }
}

}  // namespace trelk::pile
