/*
 * Implements the floor ramp and the group lean. group_lean measures the state, ramps each lateral
 * translation and rotation against a floor scaled by that measure, and then takes each direction's
 * largest positive and negative head movement.
 */
#include "analysis/grptreat.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace trelk::analysis {

double beyond_floor(double v, double f) {
  const double a = std::fabs(v);
  // Because the test is negated, a NaN also gives 0.
  if (!(a > f)) return 0.0;
  if (a >= 2.0 * f) return v;
  return std::copysign(2.0 * (a - f), v);
}

GroupLean group_lean(CapVecIn u, std::span<const HeadPos> heads, double captol, CapVecIn load) {
  double extent = 0.0;
  for (const HeadPos& p : heads) extent = std::max(extent, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
  const double size = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) +
                      std::sqrt(u[3] * u[3] + u[4] * u[4] + u[5] * u[5]) * extent;
  const double ft = captol * size;
  // With every head at the origin fr is 0, so any non-zero rotation counts whole.
  const double fr = extent > 0.0 ? ft / extent : 0.0;
  const double ty = beyond_floor(u[1], ft), tz = beyond_floor(u[2], ft);
  const double rx = beyond_floor(u[3], fr), ry = beyond_floor(u[4], fr), rz = beyond_floor(u[5], fr);

  GroupLean g;
  for (std::size_t d = 0; d < 2; ++d) {
    double P = 0.0, N = 0.0;
    auto add = [&](double h) {
      P = std::max(P, h);
      N = std::max(N, -h);
    };
    if (heads.empty()) add(d == 0 ? ty : tz);
    for (const HeadPos& p : heads) add(d == 0 ? ty + rz * p.x - rx * p.z : tz + rx * p.y - ry * p.x);
    // For example, P = 3 and N = 1 give a lean of 0.5.
    g.lean[d] = P + N > 0.0 ? (P - N) / (P + N) : (load[d + 1] < 0.0 ? -1.0 : 1.0);
    g.weight[d] = std::max(P, N);
  }
  if (g.weight[0] == 0.0 && g.weight[1] == 0.0) {
    g.weight = {std::fabs(load[1]), std::fabs(load[2])};
    if (g.weight[0] == 0.0 && g.weight[1] == 0.0) g.weight = {1.0, 0.0};
  }
  return g;
}

}  // namespace trelk::analysis
