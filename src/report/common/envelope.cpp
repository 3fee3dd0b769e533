/*
 * Resets the cap and pile envelope accumulators before a series of load cases. ZEROENV clears
 * whole leading blocks of the per-pile arrays through clear_piles, which relies on the pile index
 * varying slowest. ZEROENV2D instead clears only the leading entries of each pile element by
 * element, so the rest keep their values.
 */
#include "report/common/envelope.hpp"

#include <algorithm>

namespace trelk::report {

namespace {

// Zeroes piles 1 to n of a per-pile array. The pile index varies slowest, so these piles
// are one contiguous block from the pile's first element on.
template <int N>
void clear_piles(model::Array<double, N>& a, int n) {
  if (!a.allocated() || n < 1) return;
  // The pile count is capped at the array's first extent, so an n larger than the allocation never
  // writes past the data.
  const long piles = std::min<long>(n, a.extent(1));
  const std::size_t per_pile = a.size() / static_cast<std::size_t>(a.extent(1));
  std::fill_n(a.data(), static_cast<std::size_t>(piles) * per_pile, 0.0);
}

}  // namespace

void ZEROENV(RunContext& ctx) {
  model::Capenv& c = ctx.state.capenv;
  c.CAPPMAX.fill(0.0);
  c.CAPUMAX.fill(0.0);
  c.CAPPMIN.fill(0.0);
  c.CAPUMIN.fill(0.0);

  const int n = ctx.run.numconst.npiles;
  model::ModelArrays& a = ctx.run.arrays;
  clear_piles(a.PHEADMAX1, n);
  clear_piles(a.PHEADMIN1, n);
  clear_piles(a.PHEADMAX2, n);
  clear_piles(a.PHEADMIN2, n);
  clear_piles(a.NODERESA, n);
  clear_piles(a.NODERESB, n);
}

void ZEROENV2D(RunContext& ctx) {
  model::Capenv& c = ctx.state.capenv;
  for (int i = 1; i <= 3; ++i) c.CAPPMAX(i) = c.CAPUMAX(i) = c.CAPPMIN(i) = c.CAPUMIN(i) = 0.0;
  model::ModelArrays& a = ctx.run.arrays;
  // The cap values above are cleared even when these pile arrays are not allocated.
  if (!a.PHEADMAX1.allocated() || !a.NODERESA.allocated()) return;
  // The count is capped by PHEADMAX1's first extent alone, and that cap is used for all six pile
  // arrays.
  const int n = std::min<int>(ctx.run.numconst.npiles, static_cast<int>(a.PHEADMAX1.extent(1)));
  if (n < 1) return;
  for (int p = 1; p <= n; ++p) {
    for (int i = 1; i <= 7; ++i) a.PHEADMAX2(p, i) = a.PHEADMIN2(p, i) = a.PHEADMAX1(p, i) = a.PHEADMIN1(p, i) = 0.0;
    for (int s = 1; s <= model::kNodeSlots; ++s)
      for (int q = 1; q <= 8; ++q) a.NODERESA(p, s, q) = a.NODERESB(p, s, q) = 0.0;
  }
}

}  // namespace trelk::report
