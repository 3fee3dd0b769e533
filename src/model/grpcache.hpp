// GRPCACHE: the group reduction factors of each direction and sign, kept with the model
// values they came from, so that the cap iterations do not recompute them (filled and
// read by GRPPMULT1 / GRPPMULT2).
#pragma once

#include <vector>

namespace trelk::model {

struct GrpFactorCache {
  struct Direction {
    std::vector<double> key;      // the model values the factors belong to
    bool valid[3] = {false, false, false};  // by sign: positive, negative, other
    std::vector<double> fac[3];   // PFACT of piles 1..n, by sign
  };
  Direction dir[2];               // load along Y (GRPPMULT1), along Z (GRPPMULT2)
  std::vector<double> scratch;    // the key of the current call
};

// What group-factor option 1 keeps of the senses of the cap's lateral movement, by
// lifetime. PMULTDIR writes `step` and `iteration`; the load-step loop of the spatial cap
// analysis `reached`; the cap analysis `analysis` and NUMSTIFF `hold`.
struct GrpSense {
  // Per load step, updated at every iteration's update of the factors (never by the
  // evaluations of the group tangent): the senses in force and their reversals so far. A
  // step's first iteration starts them afresh.
  struct Step {
    double sense[2] = {1.0, 1.0};   // along Y, along Z
    int changes[2] = {0, 0};        // reversals in the load step so far
    bool late = false;              // the pure-torsion rule of the late iterations set the senses
  } step;

  // Per converged load step: the senses of the last iteration of the last converged step,
  // which the check of the analysis' end state reads after an end on the smallest step.
  // Overwritten at every converged step; not read before one.
  struct Reached {
    double sense[2] = {1.0, 1.0};
    bool late = false;
  } reached;

  // Per analysis: the treatment fixed for a repeated analysis (`fixed`: `treat` in force in
  // all its iterations, +1 or -1 a sense, 0 no leading row). Set by the cap analysis before
  // each repeated analysis and cleared when its analyses are done, so that the next case
  // starts with the senses of the movement.
  struct Analysis {
    bool fixed = false;
    double treat[2] = {1.0, 1.0};
  } analysis;

  // Per iteration, under a fixed treatment: the directions whose translation weighs in the
  // mix, decided at the iteration's own update and kept for the evaluations of its group
  // tangent; and whether the weights changed from the iteration before (the factors in
  // force then changed, and the iteration must also balance the load to converge).
  struct Iteration {
    bool weighs[2] = {false, false};
    double weights[2] = {0.0, 0.0};  // the normalised weights of the last iteration's update
    bool changed = true;             // the weights differ from those of the iteration before
  } iteration;

  // For the span of one group-tangent evaluation (NUMSTIFF): read what the iteration
  // decided, change nothing.
  bool hold = false;

  // A converged load step: the senses in force become those of the level reached.
  void keep() {
    reached.sense[0] = step.sense[0];
    reached.sense[1] = step.sense[1];
    reached.late = step.late;
  }
};

}  // namespace trelk::model
