#include "analysis/capresolution.hpp"

#include <algorithm>
#include <cmath>

#include "core/context.hpp"

namespace trelk::analysis {

CapResolution cap_resolution(const RunContext& ctx, bool planar) {
  CapResolution r;
  const double tol = ctx.state.pilecase.piletol;
  if (!(tol > 0.0)) return r;
  r.disp = tol;

  const auto& A = ctx.run.arrays;
  const auto& types = ctx.tables.piletypes;
  double L = 0.0;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    const double x = A.PILEX(p), y = A.PILEY(p), z = planar ? 0.0 : A.PILEZ(p);
    L = std::max(L, std::sqrt(x * x + y * y + z * z));
    const int t = A.PILEPROP(p);
    if (t >= types.PTINCLEN.lower() && t <= types.PTINCLEN.upper()) L = std::max(L, types.PTINCLEN(t));
  }
  if (L > 0.0) r.rot = tol / L;
  return r;
}

}  // namespace trelk::analysis
