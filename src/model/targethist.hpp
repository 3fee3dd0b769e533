// TARGETHIST: the control of a stiffness estimation at points towards a target
// deflection. The load-case run sets it up at every point and records the result of every
// analysis run; the cap analyses check each run against the target; TARGETINTP chooses the
// load factor of the next run from the recorded pairs.
#pragma once

#include <array>

#include "model/array.hpp"

namespace trelk::model {

struct Targethist {
  static constexpr int kPairs = 20;  // capacity of the history

  FixedArray<double, 1, kPairs> THDEFL;  // deflection of the controlled degree of freedom per run
  FixedArray<double, 1, kPairs> THFACT;  // load factor per run, kept ascending by TARGETINTP
  double THACHIEVED = 0.0;  // deflection achieved by the last analysis run
  double THTARGET = 0.0;    // target deflection of the current point
  double THLOADF = 0.0;     // load factor of the current run
  double THDEFL0 = 0.0;     // deflection of the first pair recorded in the case (anchor)
  double THFACT0 = 0.0;     // load factor of the anchor pair
  double THTOLPCT = 0.0;    // tolerance of the target check, in percent
  int THCOUNT = 0;          // pairs held
  int THDOF = 0;            // controlled degree of freedom (model numbering)
  int THSTATE = 0;          // 3 accept, 2 check, 1 last run, 0 no check / accepted, -1 failed
  int THACTIVE = 0;         // 1 while the runs of a point are made
  int THDOFONLY = 0;        // non-zero: the factor scales only the controlled component
  int THMISSED = 0;         // 1: the last allowed run was accepted outside the tolerance;
                            // 2: the point's load does not move the degree of freedom;
                            // 3: no two runs hold the target, and the search for a
                            // factor that would reach it found none worth a run
  // The cap displacement at the origin (the model's components, the rest 0) of the last
  // run checked, of each recorded run (with its pair, moved along when the pairs are
  // reordered) and of the anchor run: the movement that the factor's load makes is the
  // change between two of them.
  std::array<double, 6> THMOVE{};
  FixedArray<std::array<double, 6>, 1, kPairs> THMOVES;
  std::array<double, 6> THMOVE0{};
  // The order in which each recorded pair was run (1 for the first pair of the point,
  // the anchor of a later point included; moved along with its pair): which end of a
  // bracket has stayed while the other closed in.
  FixedArray<int, 1, kPairs> THRUNS;
  // 0 until no two runs of the point hold the target and the factor worked out is one
  // already run; then the largest factor in size that the point had run, the scale of the
  // search for a factor that may reach the target (TARGETINTP). Set to 0 at every point.
  double THSCAN = 0.0;
};

}  // namespace trelk::model
