#include "analysis/capsolve.hpp"

#include "analysis/notbuilt.hpp"
#include "run/context.hpp"

namespace trelk::analysis {

void CAPSOLVE(RunContext& ctx, int& /*kind*/, int& /*index*/, int& status, std::span<double, 6> /*loadout*/,
              std::span<double, 6> /*dispout*/, std::span<double, 6> /*load*/, std::span<double, 6> /*ptload*/,
              std::span<double, 6> /*ptdisp*/, std::span<double, 3> /*ptcoord*/, std::span<int, 6> /*dofflags*/) {
  not_built(ctx, "THE CAP ANALYSIS OF THE SPATIAL MODEL", status);
}

}  // namespace trelk::analysis
