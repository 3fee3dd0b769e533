/*
 * Turns the pile tolerance into translation and rotation floors, scaling rotations by the group's
 * extent, and sizes cap force vectors with moments divided by that extent.
 */
#include "analysis/capresolution.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/context.hpp"

namespace trelk::analysis {

CapResolution cap_resolution(const RunContext& ctx, bool planar) {
  CapResolution r;
  const double tol = ctx.state.pilecase.piletol;
  // A zero, negative or NaN tolerance fails this test and leaves both floors 0.
  if (!(tol > 0.0)) return r;
  r.disp = tol;

  const double L = group_extent(ctx, planar);
  if (L > 0.0) r.rot = tol / L;
  return r;
}

double group_extent(const RunContext& ctx, bool planar) {
  const auto& A = ctx.run.arrays;
  const auto& types = ctx.tables.piletypes;
  double L = 0.0;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    const double x = A.PILEX(p), y = A.PILEY(p), z = planar ? 0.0 : A.PILEZ(p);
    L = std::max(L, std::sqrt(x * x + y * y + z * z));
    const int t = A.PILEPROP(p);
    // Only types inside the table's bounds add their increment length.
    if (t >= types.PTINCLEN.lower() && t <= types.PTINCLEN.upper()) L = std::max(L, types.PTINCLEN(t));
  }
  return L;
}

double cap_force_size(std::span<const double> v, double L) {
  // Six values split into 3 forces and 3 moments; any other size splits after 2, e.g. (3, 4, 10)
  // with L = 5 gives sqrt(25 + 4).
  const std::size_t nf = v.size() == 6 ? 3 : 2;
  double f2 = 0.0, m2 = 0.0;
  for (std::size_t k = 0; k < v.size(); ++k) (k < nf ? f2 : m2) += v[k] * v[k];
  return L > 0.0 ? std::sqrt(f2 + m2 / (L * L)) : std::sqrt(f2);
}

}  // namespace trelk::analysis
