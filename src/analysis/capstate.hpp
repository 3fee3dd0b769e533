// What the load-step loop of the spatial cap analysis hands to its endings: the values of
// one call that the result tables, status line and result pass read after the loop.
#pragma once

#include <array>

namespace trelk::analysis {

struct CapLoopState {
  int SSTOP = 0;     // how the step loop ended: 1 last step converged, -1 ended on the smallest step, 0 not entered
  int s = 0;         // last step number
  int i = 0;         // last iteration number within the step
  double START = 0;  // last converged load level
  double TCUR = 0;   // load level aimed at by the last step
  double DT = 0;     // last step size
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
  std::array<double, 12> r12{}, f12{};  // vectors of the last point-of-definition solve
  std::array<double, 6> Fc{};  // cap term of an embedded cap (passive load or member force)
  double passive_pos = 0.0;    // position of the passive force on the embedded cap

  // Working values of the iteration, kept here so that a caller can follow the loop.
  std::array<double, 6> Uconv{};   // cap displacement at the last converged level
  std::array<double, 6> dUstep{};  // sum of the increments of the current step
  std::array<double, 6> dU{};      // increment of the last iteration
  std::array<double, 6> R{};       // residual of the last iteration
  std::array<double, 12> X{}, X0{}, dXstep{}, dX{};  // point-of-definition unknowns (cap displacements, point forces)
  int clipped = 0;                 // 1 while the current step is the one cut to end at the full load

  // The last tangent as the equivalent-stiffness output writes it: the piles' tangent and
  // the embedded-cap term, by columns, before symmetrisation, without the central-difference
  // tangent of the whole group that the later iterations with group factors add to K (K
  // would otherwise hold the piles' stiffness twice).
  std::array<double, 36> K_eq{};

  // f12 of the last iteration of the last converged step: what the cap table of a
  // point of definition reads when the loop ended on the smallest step, the last solve
  // then belonging to a level that failed.
  std::array<double, 12> f12conv{};
  // Fc and the passive position of that iteration, for the passive block in the same case.
  std::array<double, 6> Fcconv{};
  double passive_pos_conv = 0.0;
};

// True when the load-step loop reached no converged level: it ended on the smallest step
// within its first step, or it was never entered (a first step above the whole load).
inline bool no_step_converged(const CapLoopState& st) { return st.SSTOP == 0 || (st.SSTOP == -1 && st.s <= 1); }

}  // namespace trelk::analysis
