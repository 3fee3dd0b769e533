/*
 * Forms the cap tangent by central differences of the group force; the first overload passes FVEC
 * to the second.
 */
#include "analysis/numstiff.hpp"

#include <array>
#include <cmath>

#include "analysis/groupforce.hpp"
#include "analysis/pmultdir.hpp"
#include "core/context.hpp"
#include "pile/diffsteps.hpp"

namespace trelk::analysis {

void NUMSTIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
              int& status) {
  NUMSTIFF(ctx, K, u, dU, load, iter, numflag, status, FVEC);
}

void NUMSTIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
              int& status, const CapForce& fvec) {
  // The lengths of the last increment's translation and rotation parts, together with iter and
  // numflag, pick the difference steps.
  const double dt = std::sqrt(dU[0] * dU[0] + dU[1] * dU[1] + dU[2] * dU[2]);
  const double dr = std::sqrt(dU[3] * dU[3] + dU[4] * dU[4] + dU[5] * dU[5]);
  const pile::DiffSteps st = pile::difference_steps(ctx.run.numconst.unitsys, numflag, iter, dt, dr);
  const std::array<double, 6> h{st.t, st.t, st.t, st.r, st.r, st.r};

  std::array<double, 6> w{u[0], u[1], u[2], u[3], u[4], u[5]};
  std::array<std::array<double, 6>, 6> fplus{}, fminus{};
  // Each evaluation moves one component, refreshes the group factors at that point and evaluates
  // the force, then restores w[j] so that the next column starts again from u.
  auto evaluate = [&](std::size_t j, double sign, std::array<double, 6>& out) {
    w[j] = u[j] + sign * h[j];
    PMULTDIR(ctx, w, load);
    fvec(ctx, out, w, status);
    w[j] = u[j];
  };
  for (std::size_t j = 0; j < 6; ++j) evaluate(j, 1.0, fplus[j]);
  for (std::size_t j = 0; j < 6; ++j) evaluate(j, -1.0, fminus[j]);
  for (std::size_t j = 0; j < 6; ++j) {
    // Column j is stored at j x 6; for example, with h = 0.01, F+ = 5 and F- = 3 the entry is 2 /
    // 0.01 x 0.5 = 100.
    for (std::size_t i = 0; i < 6; ++i) K[j * 6 + i] = (fplus[j][i] - fminus[j][i]) / h[j] * 0.5;
  }
}

}  // namespace trelk::analysis
