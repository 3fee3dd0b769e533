// The cap analysis of the spatial model: one load case or combination, the rigid cap's six
// displacements at the origin found by Newton iteration in load steps, then the results.
#pragma once

#include <functional>
#include <span>

#include "drivers/capstate.hpp"
#include "kernels/capvec.hpp"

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

// The two group evaluations of an iteration: the group force at a cap displacement and
// the tangent of the piles (u, last increment dU, iteration number, difference-step
// flag). CAPSOLVE uses FVEC and STIFF; a test may hand in a model of its own.
struct CapGroup {
  std::function<void(RunContext&, CapVec, CapVecIn, int&)> force;
  std::function<void(RunContext&, CapMat, CapVecIn, CapVecIn, int, int, int&)> tangent;
};
CapGroup pile_group();

// The progress record after the load-step loop (the form that ends in STEP and
// COMPLETED) with the last step number; kind as for CAPSOLVE.
void loop_progress(RunContext& ctx, int kind, int step);

// The progress record of an iteration of the cap-slab solution that takes the place of
// the cap analysis: the heading of the case (kind 0) or combination (kind 1) with one
// thread (the slab is solved on the calling thread), then the slab's step, its time and
// the iteration about to be solved, as the slab log numbers them.
void slab_progress(RunContext& ctx, int kind, int step, double tcur, int iter);

// The entry of CAPSOLVE and its load-step loop, on the state st (which the endings read).
// True when the endings follow; false when the call has already ended: the cap-slab
// stage ran, a stop request (status 4) or a failed group evaluation (its status).
bool capsolve_loop(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> load,
                   std::span<const double, 6> ptload, std::span<double, 6> ptdisp, std::span<const double, 3> ptcoord,
                   std::span<const int, 6> dofflags, const CapGroup& group);

}  // namespace trelk::analysis
