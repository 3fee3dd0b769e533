// CAPENV: the envelope of the cap's loads and displacements at its origin over one series
// of analyses (the load cases, then afresh the load combinations). Four groups of six
// values, each in cap slot order: 1 along X, 2 along Y, 3 along Z, 4 about X, 5 about Y,
// 6 about Z.
#pragma once

#include "model/array.hpp"

namespace trelk::model {

struct Capenv {
  FixedArray<double, 1, 6> CAPPMAX;  // group 1: largest load components (forces, moments)
  FixedArray<double, 1, 6> CAPUMAX;  // group 2: largest displacement components
  FixedArray<double, 1, 6> CAPPMIN;  // group 3: smallest load components
  FixedArray<double, 1, 6> CAPUMIN;  // group 4: smallest displacement components
};

}  // namespace trelk::model
