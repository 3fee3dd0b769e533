#include "analysis/capsolve_end.hpp"

#include "analysis/notbuilt.hpp"
#include "run/context.hpp"

namespace trelk::analysis {

void capsolve_ending(RunContext& ctx, CapLoopState& /*st*/, int /*kind*/, int& status, std::span<double, 6> /*loadout*/,
                     std::span<double, 6> /*dispout*/, std::span<double, 6> /*load*/, std::span<double, 6> /*ptload*/,
                     std::span<double, 6> /*ptdisp*/, std::span<double, 3> /*ptcoord*/, std::span<int, 6> /*dofflags*/) {
  ctx.anlctl.storemode = 0;
  not_built(ctx, "THE RESULTS OF THE SPATIAL CAP ANALYSIS", status);
}

}  // namespace trelk::analysis
