// What the load-step loop of the planar cap analysis hands to its endings: the values of
// one call that the warnings on failing piles, the special-run outputs, the cap tables,
// the status line and the result pass read after the loop. Nothing here outlives the call.
#pragma once

#include <array>

#include "drivers/loadsteps.hpp"

namespace trelk::analysis {

// SOLVSTAT after a singular cap tangent.
inline constexpr int kSolvSingularCap = 2;

// The values of the last solve that the cap table and the passive block report.
struct CapReported2D {
  int W6SET = 0;               // 1 once a constrained iteration has been solved (W6 is then set)
  // W6 of the last solved constrained iteration: resisting force, prescribed point displacements
  std::array<double, 6> W6{};
  // Passive resistance of an embedded cap at the last main evaluation: the horizontal
  // load and its position (equivalent lateral load: the trapezoid's resultant; cap
  // member: |FM2| and FM3 / FM2).
  double HP = 0.0;
  double HPPOS = 0.0;
};

// The load steps (how the loop ended, the step counter at the end, 1 when no step
// converged at all; START, TCUR, DT) and:
struct CapLoopState2D : LoadSteps {
  int ITER = 0;    // number of the last iteration made (0 when none was made)
  int CONSTR = 0;  // 1 in a constrained run (a case with a point of definition)
  int SMOVE = 0;   // 1 when any node of any pile carries a soil movement

  std::array<double, 3> U{};   // displacement of the origin at START
  std::array<double, 3> FA{};  // applied load of the last iteration (the full load when none was made)
  std::array<double, 3> F{};   // resisting force of the last main evaluation (group force less the cap term)
  std::array<double, 9> K{};   // last tangent, by columns, as formed (before the averaging of iteration 1)
  std::array<double, 3> D0{};  // prescribed point displacements at entry (the full values)
  std::array<double, 3> PT{};  // point loads at the level of the last iteration

  Kept<CapReported2D> rep;  // W6 and the passive resistance, last and at the level reached
  // The two means over the piles of the equivalent lateral load (ground-line position and
  // soil resistance at cap level) of the last main evaluation.
  double GM = 0.0;
  double PM = 0.0;
};

}  // namespace trelk::analysis
