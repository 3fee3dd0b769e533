// The settings of one call of the pile solutions, and what a group evaluation leaves.
//
// The cap analyses, their endings and the pushover runs set the call settings for the
// span of a pass (the iteration's own force evaluation, the result pass, the equivalent-
// stiffness pass); each group evaluation takes them once and hands them to every pile's
// solution as a value, so that no pile solution reads a word of the run for its mode.
#pragma once

#include "model/array.hpp"

namespace trelk::model {

struct PileCall {
  // STOREMODE: what the lateral solutions keep: 0 nothing (an iteration), 1 the node
  // results of the level reached (the result pass, also without closure), 2 the pass of
  // the equivalent stiffness. A pass with 1 or 2 counts as print processing.
  int storemode = 0;
  // INFORCE: 1 for the cap iteration's own group-force evaluation, whose pile failures
  // beyond the end of an axial curve are counted and noted.
  int inforce = 0;
};

// The outcome of the last group evaluation: the solver status word and the failure
// counters that the pile loops combine in pile order.
struct Pilestatus {
  int solvstat = 0;                 // SOLVSTAT: solver status of the pile solutions
  FixedArray<int, 1, 3> failcount;  // FAILCOUNT: piles failing in bearing, pull-out, torsion
};

}  // namespace trelk::model
