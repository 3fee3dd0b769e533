#include "slab/cycleguard.hpp"

#include <algorithm>
#include <cmath>

namespace trelk::slab {

namespace {

// A swing: the cosine between two corrections at most this, ...
constexpr double kReversed = -0.9;
// ... their sizes within this factor of each other, ...
constexpr double kSizeRatio = 1.5;
// ... and the residual of the same size: fallen by less than 1 % (the two states of a
// cycle have residuals of one size but for round-off; an iteration whose residual falls by
// 1 % an iteration needs some 460 iterations to gain two digits), grown by at most the same
// factor 1.5 (an iteration whose residual grows faster diverges), ...
constexpr double kFall = 0.99;
constexpr double kGrowth = 1.5;
// ... and above the round-off of the residual, taken as this share of the attempt's first
// residual (the step's load): corrections solved from round-off swing about where the
// tangent does not hold the slab (piles beyond the ends of their curves, a mechanism), and
// no state there is more an answer than another.
constexpr double kNoise = 1e-8;

}  // namespace

void CycleGuard::reset(bool on) {
  on_ = on;
  seen_ = 0;
  engaged_ = false;
  prevr_ = 0.0;
  firstr_ = 0.0;
  radius_ = 0.0;
}

double CycleGuard::check(std::span<double> d, std::span<double> prev, double r) {
  if (!on_) return 1.0;
  const std::size_t n = std::min(d.size(), prev.size());
  double f = 1.0;
  // The attempt's first correction applies the step's load and its residual is that load:
  // the second correction is compared with nothing.
  if (seen_ >= 2) {
    double dot = 0.0, a2 = 0.0, b2 = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      dot += d[k] * prev[k];
      a2 += d[k] * d[k];
      b2 += prev[k] * prev[k];
    }
    const double a = std::sqrt(a2), b = std::sqrt(b2);
    if (a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b) && std::isfinite(dot)) {
      if (!engaged_) {
        if (dot <= kReversed * a * b && a <= kSizeRatio * b && b <= kSizeRatio * a && r >= kFall * prevr_ &&
            r <= kGrowth * prevr_ && r > kNoise * firstr_) {
          engaged_ = true;
          f = 0.5;
          radius_ = 0.5 * a;
        }
      } else {
        if (dot < 0.0) radius_ *= 0.5;
        if (a > radius_) f = radius_ / a;
      }
    }
  }
  if (f != 1.0)
    for (std::size_t k = 0; k < n; ++k) d[k] *= f;
  std::copy_n(d.begin(), n, prev.begin());
  prevr_ = r;
  if (seen_ == 0) firstr_ = r;
  ++seen_;
  return f;
}

}  // namespace trelk::slab
