// The endings of the spatial cap analysis after its load-step loop: the warnings on piles
// that may fail, the choice of the ending, the status line, the cap tables and the result
// pass.
#pragma once

#include <span>

#include "analysis/capstate.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The arguments are those of CAPSOLVE; st holds the values the load-step loop left.
void capsolve_ending(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> loadout,
                     std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
                     std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags);

}  // namespace trelk::analysis
