#include "analysis/capsolve2d.hpp"

#include "analysis/notbuilt.hpp"
#include "run/context.hpp"

namespace trelk::analysis {

void CAPSOLVE2D(RunContext& ctx, int& /*kind*/, int& /*word*/, int& status, std::span<double, 3> /*loadout*/,
                std::span<double, 3> /*dispout*/, std::span<double, 3> /*load*/, std::span<double, 3> /*ptload*/,
                std::span<double, 3> /*ptdisp*/, std::span<double, 2> /*ptcoord*/, std::span<int, 3> /*dofflags*/) {
  not_built(ctx, "THE CAP ANALYSIS OF THE PLANAR MODEL", status);
}

}  // namespace trelk::analysis
