// The cap analysis of the planar model: one load case or combination, the cap's three
// displacements at the origin (vertical, horizontal, rotation) found by Newton iteration
// in load steps, then the results.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// kind: 0 load case, 1 load combination. word: carries nothing between the caller and
// this routine. status: the run status word. loadout, dispout: load and displacement at
// the origin at the end (special runs). load: the full load (vertical force, horizontal
// force, moment). ptload, ptdisp, ptcoord, dofflags: the point-of-definition block.
void CAPSOLVE2D(RunContext& ctx, int& kind, int& word, int& status, std::span<double, 3> loadout,
                std::span<double, 3> dispout, std::span<double, 3> load, std::span<double, 3> ptload,
                std::span<double, 3> ptdisp, std::span<double, 2> ptcoord, std::span<int, 3> dofflags);

}  // namespace trelk::analysis
