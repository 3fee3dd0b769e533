// The cap analysis of the spatial model: one load case or combination, the rigid cap's six
// displacements at the origin found by Newton iteration in load steps, then the results.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// kind: 0 load case, 1 load combination. index: carried for the caller, not read.
// status: the run status word (4 on a stop request; a failed group evaluation's value).
// loadout, dispout: applied load and cap displacement at the end (special runs).
// load: the full load at the cap origin in, the load at the reached level out.
// ptload, ptdisp, ptcoord, dofflags: the point-of-definition block of the case.
void CAPSOLVE(RunContext& ctx, int& kind, int& index, int& status, std::span<double, 6> loadout,
              std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
              std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags);

}  // namespace trelk::analysis
