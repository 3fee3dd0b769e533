// Node geometry of a pile: the vertical position (NODEDEPTH) and the position along the
// pile axis (NODEXP) of a node, by the index n of those arrays (node k in n = k + 1, so
// n = 1 is the head).
#pragma once

#include "model/modelarrays.hpp"

namespace trelk::model {

namespace detail {
inline double node_value(const Array<double, 2>& a, int p, int n) {
  if (n >= 1) return a(p, n);
  const double v1 = a(p, 1);
  const double v2 = a(p, 2);
  return v1 + static_cast<double>(n - 1) * (v2 - v1);
}
}  // namespace detail

// The stored value for n >= 1; for n <= 0 (points above the head) the linear
// extrapolation a + (n - 1)(b - a) from the values a at n = 1 and b at n = 2.
inline double NODEDEPTHV(const ModelArrays& arrays, int p, int n) { return detail::node_value(arrays.NODEDEPTH, p, n); }
inline double NODEXPV(const ModelArrays& arrays, int p, int n) { return detail::node_value(arrays.NODEXP, p, n); }

}  // namespace trelk::model
