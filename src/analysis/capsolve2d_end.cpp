/*
 * Passes the planar cap ending to not_built with the name of the results stage, which receives the
 * status word; the loop state and all output spans are left as passed in.
 */
#include "analysis/capsolve2d_end.hpp"

#include "analysis/notbuilt.hpp"
#include "run/context.hpp"

namespace trelk::analysis {

void capsolve2d_ending(RunContext& ctx, CapLoopState2D& /*st*/, int /*kind*/, int& status,
                       std::span<double, 3> /*loadout*/, std::span<double, 3> /*dispout*/,
                       std::span<double, 3> /*load*/, std::span<double, 3> /*ptload*/,
                       std::span<double, 3> /*ptdisp*/, std::span<double, 2> /*ptcoord*/,
                       std::span<int, 3> /*dofflags*/) {
  not_built(ctx, "THE RESULTS OF THE PLANAR CAP ANALYSIS", status);
}

}  // namespace trelk::analysis
