#include "analysis/grptreat.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace trelk::analysis {

double movement_sense(double v) { return v < 0.0 ? -1.0 : 1.0; }

double movement_floor(double captol, CapVecIn u) { return captol * std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]); }

StepSense decide_sense(StepSense prev, double m, double l, int iter, double floor) {
  const bool moves = std::fabs(m) > floor;
  if (iter <= 1) return StepSense{moves ? movement_sense(m) : (l != 0.0 ? movement_sense(l) : 1.0), 0};
  if (moves && movement_sense(m) != prev.sense && prev.changes < 1) return StepSense{movement_sense(m), prev.changes + 1};
  return prev;
}

HeadsMove heads_move(CapVecIn u, int d, std::span<const HeadPos> heads, double floor) {
  const double m = u[static_cast<std::size_t>(d + 1)];
  bool plus = false, minus = false;
  auto count = [&](double h) {
    if (h > floor) plus = true;
    if (h < -floor) minus = true;
  };
  if (heads.empty()) count(m);
  for (const HeadPos& p : heads) {
    // The head's movement along the direction: the translation plus (rotation x position).
    count(d == 0 ? m + u[5] * p.x - u[3] * p.z : m + u[3] * p.y - u[4] * p.x);
  }
  if (plus && minus) return HeadsMove::BothWays;
  if (plus) return HeadsMove::Positive;
  return minus ? HeadsMove::Negative : HeadsMove::Still;
}

namespace {

bool direction_agrees(double t, HeadsMove h) {
  switch (h) {
    case HeadsMove::Still: return true;
    case HeadsMove::Positive: return t == 1.0;
    case HeadsMove::Negative: return t == -1.0;
    case HeadsMove::BothWays: return t == 0.0;
  }
  return false;
}

bool was_tried(const Treatment& t, std::span<const Treatment> tried) {
  return std::find(tried.begin(), tried.end(), t) != tried.end();
}

}  // namespace

bool treatment_agrees(const Treatment& in_force, const EndState& ends) {
  return direction_agrees(in_force[0], ends[0]) && direction_agrees(in_force[1], ends[1]);
}

Treatment called_treatment(const EndState& ends) {
  Treatment t{};
  for (std::size_t d = 0; d < 2; ++d) t[d] = ends[d] == HeadsMove::Positive ? 1.0 : ends[d] == HeadsMove::Negative ? -1.0 : 0.0;
  return t;
}

std::optional<Treatment> next_treatment(const Treatment& in_force, const EndState& ends,
                                        std::span<const Treatment> tried) {
  const Treatment called = called_treatment(ends);
  if (!was_tried(called, tried)) return called;
  Treatment none = called;
  for (std::size_t d = 0; d < 2; ++d)
    if (!direction_agrees(in_force[d], ends[d])) none[d] = 0.0;
  if (!was_tried(none, tried)) return none;
  return std::nullopt;
}

std::array<bool, 2> weighing_directions(CapVecIn u, double floor) {
  return {std::fabs(u[1]) > floor, std::fabs(u[2]) > floor};
}

std::array<double, 2> fixed_treatment_weights(CapVecIn u, const std::array<bool, 2>& weighs) {
  const double cY = weighs[0] ? std::fabs(u[1]) : 0.0, cZ = weighs[1] ? std::fabs(u[2]) : 0.0;
  if (cY == 0.0 && cZ == 0.0) return {1.0, 1.0};
  return {cY, cZ};
}

}  // namespace trelk::analysis
