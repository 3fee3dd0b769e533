// The cap analysis of the planar model: one load case or combination, the cap's three
// displacements at the origin (vertical, horizontal, rotation) found by Newton iteration
// in load steps, then the results.
#pragma once

#include <functional>
#include <span>

#include "drivers/capstate2d.hpp"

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

// A force at the cap origin for a cap displacement U (vertical, horizontal, rotation);
// a failure sets the status word, and F is then not to be used.
using CapForce2D = std::function<void(RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> U,
                                      int& status)>;

// The two forces the load-step loop evaluates: the resisting force of the pile group and
// the force of the embedded-cap member (an embedded cap on springs).
struct CapForces2D {
  CapForce2D group;
  CapForce2D member;
};

// FVEC2D and CAPMEMBER2D.
CapForces2D cap_forces_2d();

// CAPSOLVE2D from its entry to the end of its load-step loop, with the two forces given.
// st receives what the loop hands to the endings. Returns true when the endings follow;
// false when the analysis has ended at once with the status word set (a stop request, a
// non-zero status of a force evaluation, the warning scratch file that cannot be
// opened): nothing more is then written for the analysis.
bool capsolve2d_loop(RunContext& ctx, int kind, int& status, std::span<const double, 3> load,
                     std::span<const double, 3> ptload, std::span<double, 3> ptdisp,
                     std::span<const double, 2> ptcoord, std::span<const int, 3> dofflags, CapLoopState2D& st,
                     const CapForces2D& forces);

}  // namespace trelk::analysis
