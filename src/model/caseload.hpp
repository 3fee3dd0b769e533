// Tests on the load of a case at the cap.
#pragma once

#include <cmath>

namespace trelk::model {

// Pure torsion of a load at the cap: f holds the six components (forces along X, Y, Z,
// then moments about X, Y, Z) in f[0] .. f[5]. 1 when |moment about X| > 1e-14 and every
// other component is at most 1e-14 in magnitude; otherwise 0.
inline int TORSIONONLY(const double* f) {
  // The threshold is the exact double 1e-14.
  constexpr double tol = 1e-14;
  if (!(std::fabs(f[3]) > tol)) return 0;
  for (int k : {0, 1, 2, 4, 5}) {
    if (!(std::fabs(f[k]) <= tol)) return 0;
  }
  return 1;
}

}  // namespace trelk::model
