// The number of load cycles as the weak-rock and liquefied-sand builders leave it.
#include "soil/cycles.hpp"
#include "model/codes.hpp"

#include <algorithm>

#include "core/context.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

double cycles_rule(double n, bool weakrock, bool liqsand) {
  // Weak rock changes only an exact 0, so a negative count stays as it is. With both layer kinds
  // present, -2 still becomes 1 through the liquefied-sand rule.
  if (weakrock && n == 0.0) n = 1.0;
  if (liqsand && n <= 0.0) n = 1.0;
  return n;
}

void PYCYCLES(RunContext& ctx) {
  const auto& sl = ctx.tables.soillayers;
  // The layer count is clamped to the table's size, and layers are numbered from 1.
  const int nl = std::clamp(sl.NLAYER, 0, model::kMaxSoilLayers);
  bool weakrock = false, liqsand = false;
  for (int L = 1; L <= nl; ++L) {
    weakrock = weakrock || sl.KSOIL(L) == soilcode::kWeakRock;
    liqsand = liqsand || sl.KSOIL(L) == soilcode::kLiquefiedSand;
  }
  ctx.run.anlctl.ncycles = cycles_rule(ctx.run.anlctl.ncycles, weakrock, liqsand);
}

}  // namespace trelk::soil
