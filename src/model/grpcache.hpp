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

}  // namespace trelk::model
