// The endings of the planar cap analysis after its load-step loop: the warnings on piles
// that may fail, the outputs of the special runs, the cap tables, the status line and the
// result pass.
#pragma once

#include <span>

#include "drivers/capstate2d.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The arguments are those of CAPSOLVE2D; st holds the values the load-step loop left.
void capsolve2d_ending(RunContext& ctx, CapLoopState2D& st, int kind, int& status, std::span<double, 3> loadout,
                       std::span<double, 3> dispout, std::span<double, 3> load, std::span<double, 3> ptload,
                       std::span<double, 3> ptdisp, std::span<double, 2> ptcoord, std::span<int, 3> dofflags);

}  // namespace trelk::analysis
