// What the load-step loop of the spatial cap analysis hands to its endings: the values of
// one call that the result tables, status line and result pass read after the loop.
#pragma once

#include <array>

#include "drivers/loadsteps.hpp"

namespace trelk::analysis {

// The values of the last solve that the cap table and the passive block report.
struct CapReported {
  std::array<double, 12> f12{};  // the force vector of the last point-of-definition solve
  std::array<double, 6> Fc{};    // cap term of an embedded cap (passive load or member force)
  double passive_pos = 0.0;      // position of the passive force on the embedded cap
};

// The load steps (how the loop ended, the last step number, START, TCUR, DT) and:
struct CapLoopState : LoadSteps {
  int i = 0;         // last iteration number within the step
  int ptmode = 0;    // 1 in point-of-definition mode
  int TORONLY = 0;   // 1 when only the torsion component of the load is non-zero
  int SMOVE = 0;     // 1 when any node soil movement is non-zero
  int N = 0;         // difference-step flag of the tangent routines

  std::array<double, 6> u{};   // cap displacement at the end of the loop
  std::array<double, 6> F{};   // group force of the last evaluation
  std::array<double, 6> L0{};  // the full load at entry
  std::array<double, 6> D0{};  // the full prescribed point displacements at entry
  std::array<double, 6> PT{};  // prescribed point loads times the current level
  std::array<double, 36> K{};  // last tangent before symmetrisation, by columns
  std::array<double, 12> r12{};  // residual vector of the last point-of-definition solve
  Kept<CapReported> rep;         // f12, Fc and the passive position, last and at the level reached

  // Working values of the iteration, kept here so that a caller can follow the loop.
  std::array<double, 6> Uconv{};   // cap displacement at the last converged level
  std::array<double, 6> dUstep{};  // sum of the increments of the current step
  std::array<double, 6> dU{};      // increment of the last iteration
  std::array<double, 6> R{};       // residual of the last iteration
  std::array<double, 12> X{}, X0{}, dXstep{}, dX{};  // point-of-definition unknowns (cap displacements, point forces)

  // The last tangent as the equivalent-stiffness output writes it: the piles' tangent and
  // the embedded-cap term, by columns, before symmetrisation, without the central-difference
  // tangent of the whole group that the later iterations with group factors add to K (K
  // would otherwise hold the piles' stiffness twice).
  std::array<double, 36> K_eq{};
};

}  // namespace trelk::analysis
