#include "slab/slabaxes.hpp"

namespace trelk::slab {

namespace {

// Slab degree i + 1 is pile-group degree kFrom[i] + 1 times kSign[i].
constexpr int kFrom[6] = {2, 1, 0, 4, 5, 3};
constexpr double kSign[6] = {1.0, 1.0, -1.0, -1.0, 1.0, -1.0};

// s x, with 0 + or 0 - so that a zero never keeps a minus sign.
double signed_copy(double s, double x) { return s > 0.0 ? 0.0 + x : 0.0 - x; }

}  // namespace

double SLABAXES(int i, int j) {
  if (i < 1 || i > 6 || j < 1 || j > 6) return 0.0;
  return kFrom[i - 1] == j - 1 ? kSign[i - 1] : 0.0;
}

std::array<double, 36> slab_axes_by_columns() {
  std::array<double, 36> t{};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) t[static_cast<std::size_t>((j - 1) * 6 + (i - 1))] = SLABAXES(i, j);
  return t;
}

std::array<double, 6> to_slab(std::span<const double, 6> g) {
  std::array<double, 6> s{};
  for (std::size_t i = 0; i < 6; ++i) s[i] = signed_copy(kSign[i], g[static_cast<std::size_t>(kFrom[i])]);
  return s;
}

std::array<double, 6> to_group(std::span<const double, 6> s) {
  std::array<double, 6> g{};
  for (std::size_t i = 0; i < 6; ++i) g[static_cast<std::size_t>(kFrom[i])] = signed_copy(kSign[i], s[i]);
  return g;
}

}  // namespace trelk::slab
