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

// The senses of the cap's lateral movement that group-factor option 1 recomputes the
// factors for, as PMULTDIR decided them last in the current load step.
//
// An analysis whose final senses do not agree with the cap's final movement is repeated
// with a treatment of each direction fixed for the whole analysis (`fixed`): a sense
// (+1 or -1) or no leading row (0: every pile takes the mean of its factors for the two
// senses).
struct GrpSense {
  double sense[2] = {1.0, 1.0};   // along Y, along Z
  int changes[2] = {0, 0};        // reversals in the load step so far
  bool hold = false;              // the group tangent's evaluations: read, do not change
  bool late = false;              // the pure-torsion rule of the late iterations set the senses
  double reached[2] = {1.0, 1.0}; // the senses of the last iteration of the last converged step
  bool reached_late = false;      // ... and whether the pure-torsion rule set them
  bool fixed = false;             // a repeated analysis: `treat` in force in every iteration
  double treat[2] = {1.0, 1.0};   // its treatment along Y, along Z: +1, -1 or 0 (no leading row)

  // A converged load step: the senses in force become those of the level reached.
  void keep() {
    reached[0] = sense[0];
    reached[1] = sense[1];
    reached_late = late;
  }
};

}  // namespace trelk::model
