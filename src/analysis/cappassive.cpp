/*
 * Averages each pile's ground-line position and cap-level soil resistance, left by one group-force
 * evaluation, into a trapezoidal passive resultant and moment. It then splits both between Y and Z
 * by the shares of the lateral cap displacement. NUMSTIFFCAP differentiates this result by twelve
 * perturbed calls. Each call rewrites the cap-movement word, which the next group evaluation uses
 * for its resistance, so the order of calls matters.
 */
#include "analysis/cappassive.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/groupforce.hpp"
#include "core/context.hpp"
#include "io/single_precision.hpp"
#include "pile/diffsteps.hpp"

namespace trelk::analysis {

namespace {

// Mean ground line below -1e-6 (single precision) makes the cap embedded.
constexpr double kEmbedded = -sp(1e-6);
// Lateral movement at or below 1e-14 (single precision) loads nothing.
constexpr double kNoMovement = sp(1e-14);

}  // namespace

void CAPPASSIVE(RunContext& ctx, CapVec force, CapVecIn u, int& status) {
  CAPPASSIVE(ctx, force, u, status, FVEC);
}

void CAPPASSIVE(RunContext& ctx, CapVec force, CapVecIn u, int& status, const CapForce& fvec) {
  // The evaluation refreshes every pile's ground line and resistance at cap level.
  std::array<double, 6> unused{};
  fvec(ctx, unused, u, status);

  const auto& A = ctx.run.arrays;
  const int n = ctx.run.numconst.npiles;
  double GM = 0.0, PM = 0.0;
  // With no piles both means stay 0, so GM never passes the embedment test and H = M = 0.
  if (n >= 1) {
    for (int p = 1; p <= n; ++p) {
      GM += A.PILEGRDX(p);
      PM += A.PILEGRDX1(p);
    }
    GM = GM / n;
    PM = PM / n;
  }

  double H = 0.0, M = 0.0;
  if (GM < kEmbedded) {
    const double E = std::fabs(GM);
    const double T = ctx.input.caprec.capthkx;
    double L, PT;
    // Example: E = 3, T = 2, PM = 6 give L = 2, PT = (3 - 2) * 6 / 3 = 2 and H = (6 + 2) * 0.5 * 2
    // = 8.
    if (E > T) {
      L = T;
      PT = (E - T) * PM / E;
    } else {
      L = E;
      PT = 0.0;
    }
    const double Xn = A.PILEX(n);
    H = (PM + PT) * 0.5 * L;
    // The uniform part PT acts at L/2 and the triangular remainder PM - PT at L/3, each lever arm
    // taken less Xn.
    M = ((L * 0.5 - Xn) * PT + 0.5 * (PM - PT) * (L / 3.0 - Xn)) * L;
  }

  std::fill(force.begin(), force.end(), 0.0);
  const double s = std::sqrt(u[1] * u[1] + u[2] * u[2]);
  ctx.run.anlctl.capdefl = s;
  // This early return also keeps the share w below from dividing 0 by 0.
  if (std::fabs(s) <= kNoMovement) return;

  // Example: u(2) = 3, u(3) = -1 give w = 0.75, so 75% of H goes to Y with sign -1 and 25% to Z
  // with sign +1.
  const double w = std::fabs(u[1]) / (std::fabs(u[1]) + std::fabs(u[2]));
  const double sY = u[1] >= 0.0 ? -1.0 : 1.0;
  const double sZ = u[2] >= 0.0 ? -1.0 : 1.0;
  force[1] = H * w * sY;
  force[5] = -(M * w) * sY;
  force[2] = H * (1.0 - w) * sZ;
  force[4] = M * (1.0 - w) * sZ;
}

void NUMSTIFFCAP(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status) {
  NUMSTIFFCAP(ctx, K, u, dU, iter, numflag, status, FVEC);
}

void NUMSTIFFCAP(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status,
                 const CapForce& fvec) {
  // The norms of the translation and rotation parts of the last increment choose the two step
  // sizes.
  const double dt = std::sqrt(dU[0] * dU[0] + dU[1] * dU[1] + dU[2] * dU[2]);
  const double dr = std::sqrt(dU[3] * dU[3] + dU[4] * dU[4] + dU[5] * dU[5]);
  const pile::DiffSteps st = pile::difference_steps(ctx.run.numconst.unitsys, numflag, iter, dt, dr);
  const std::array<double, 6> h{st.t, st.t, st.t, st.r, st.r, st.r};

  std::array<double, 6> w{u[0], u[1], u[2], u[3], u[4], u[5]};
  std::array<std::array<double, 6>, 6> fplus{}, fminus{};
  auto evaluate = [&](std::size_t j, double sign, std::array<double, 6>& out) {
    w[j] = u[j] + sign * h[j];
    CAPPASSIVE(ctx, out, w, status, fvec);
    // Restoring the component keeps each evaluation a perturbation of one coordinate only.
    w[j] = u[j];
  };
  for (std::size_t j = 0; j < 6; ++j) evaluate(j, 1.0, fplus[j]);
  for (std::size_t j = 0; j < 6; ++j) evaluate(j, -1.0, fminus[j]);
  for (std::size_t j = 0; j < 6; ++j) {
    // Column j holds d force / d u(j) = (f+ - f-) / (2 h_j).
    for (std::size_t i = 0; i < 6; ++i) K[j * 6 + i] = (fplus[j][i] - fminus[j][i]) / h[j] * 0.5;
  }
}

}  // namespace trelk::analysis
