// Settings and point control of the current load case or combination, written by the
// load-case run before each analysis run and read by the cap analyses.
#pragma once

#include "model/array.hpp"

namespace trelk::model {

// The cap-iteration settings of the current case or combination (ANLCTL and OMPCTL words
// of the design, kept together here).
struct Capctl {
  double CAPTOL = 0.0;     // tolerance on the convergence of the cap movement
  double STEPFIRST = 0.0;  // factor of the first load step
  double STEPMIN = 0.0;    // smallest load-step factor
  int CAPITMAX = 0;        // iteration limit of the cap analysis
  double CAPTOLDSP = 0.0;  // alternative tolerance on the cap deflection
  double CAPTOLROT = 0.0;  // alternative tolerance on the cap rotation
  int ALTTOLSW = 0;        // 1: the two alternative tolerances apply
  int PRINTSTEP = 0;       // node step of the printed results along the piles
  int PRINTOPT = 0;        // print option: 0 the cap only, 1 also the pile heads, 2 also along the piles
};

// STEPCTL: the point control of the current case. The analysis kind and LEVELPTS (1 while
// the current point is a pushover point) are kept in Pilecase (model/pilecase.hpp), where
// the pile solutions read them.
struct Stepctl {
  FixedArray<double, 1, 24> PTLEVEL;   // the case's level list
  FixedArray<double, 1, 25> PTFACTOR;  // the incremental/pushover load factors
  FixedArray<int, 1, 8> KEEPFLAGS;     // keep-constant flags of the pushover
  int NLEVELS = 0;    // values in the level list
  int ESTMODE = 0;    // 0 ordinary, total-load, stiffness-level and pushover runs; 2 flexibility run of one DOF
  int PTINDEX = 0;    // current point, 1 to PTCOUNT
  int LOOPINDEX = 0;  // current run within the point
  int PTCOUNT = 0;    // points of the case; the last is the run under the total load
  int PUSHSW = 0;     // incremental/pushover switch
  int NPUSH = 0;      // number of pushover load factors
};

}  // namespace trelk::model
