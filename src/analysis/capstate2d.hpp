// What the load-step loop of the planar cap analysis hands to its endings: the values of
// one call that the warnings on failing piles, the special-run outputs, the cap tables,
// the status line and the result pass read after the loop. Nothing here outlives the call.
#pragma once

#include <array>

namespace trelk::analysis {

// How the load-step loop of the planar cap analysis ended.
inline constexpr int kLoopNotEntered2D = 0;   // the first step exceeded the whole load: no step made
inline constexpr int kLoopConverged2D = 1;    // the last step converged (at the full load)
inline constexpr int kLoopSmallestStep2D = -1;  // a step failed at the smallest step size

// SOLVSTAT after a singular cap tangent.
inline constexpr int kSolvSingularCap = 2;

struct CapLoopState2D {
  int ENDING = kLoopNotEntered2D;  // how the loop ended (the constants above)
  int NSTEP = 0;                   // step counter at the end (1 when no step converged at all)
  int ITER = 0;                    // number of the last iteration made (0 when none was made)
  int CONSTR = 0;                  // 1 in a constrained run (a case with a point of definition)
  int SMOVE = 0;                   // 1 when any node of any pile carries a soil movement
  int W6SET = 0;                   // 1 once a constrained iteration has been solved (W6 is then set)

  double START = 0.0;  // last converged load level (0 at entry)
  double TCUR = 0.0;   // load level of the last step (1.1 after the end at the smallest step)
  double DT = 0.0;     // step size at the end

  std::array<double, 3> U{};   // displacement of the origin at START
  std::array<double, 3> FA{};  // applied load of the last iteration (the full load when none was made)
  std::array<double, 3> F{};   // resisting force of the last main evaluation (group force less the cap term)
  std::array<double, 9> K{};   // last tangent, by columns, as formed (before the averaging of iteration 1)
  std::array<double, 6> W6{};  // W6 of the last solved constrained iteration: resisting force, prescribed point displacements
  std::array<double, 6> W6conv{};  // W6 of the last iteration of the last converged step (the level START)
  std::array<double, 3> D0{};  // prescribed point displacements at entry (the full values)
  std::array<double, 3> PT{};  // point loads at the level of the last iteration

  // Passive resistance of an embedded cap at the last main evaluation: the horizontal
  // load and its position (equivalent lateral load: the trapezoid's resultant; cap
  // member: |FM2| and FM3 / FM2), and the two means over the piles of the equivalent
  // lateral load (ground-line position and soil resistance at cap level).
  double HP = 0.0;
  double HPPOS = 0.0;
  double HPconv = 0.0;     // HP and HPPOS of the last iteration of the last converged step
  double HPPOSconv = 0.0;
  double GM = 0.0;
  double PM = 0.0;
};

// True when the load-step loop reached no converged level: it ended on the smallest step
// within its first step, or it was never entered (a first step above the whole load).
inline bool no_step_converged(const CapLoopState2D& st) {
  return st.ENDING == kLoopNotEntered2D || (st.ENDING == kLoopSmallestStep2D && st.NSTEP <= 1);
}

}  // namespace trelk::analysis
