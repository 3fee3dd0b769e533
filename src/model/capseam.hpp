// A stand-in for the cap analysis that the load-case run calls. When set, the load-case
// run calls it in place of the cap analysis of either model, so that a test can script
// what an analysis run does (its status, the lines it writes, the envelope counter)
// and see exactly what the run handed to it.
#pragma once

#include <functional>
#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::model {

struct CapSeam {
  // kind: 0 load case, 1 load combination. status: the run status word (0 on entry).
  // loadout, dispout: the applied load and cap displacement at the final level (out).
  // load: the load at the cap origin. ptload, ptdisp, ptcoord, dofflags: the
  // point-of-definition block of the case. The vectors have the six cap slots in both
  // models; in the planar model slot 3 already holds the copy of slot 6.
  using Fn = std::function<void(RunContext& ctx, int kind, int& status, std::span<double, 6> loadout,
                                std::span<double, 6> dispout, std::span<double, 6> load,
                                std::span<double, 6> ptload, std::span<double, 6> ptdisp,
                                std::span<double, 3> ptcoord, std::span<int, 6> dofflags)>;
  Fn capsolve;
};

}  // namespace trelk::model
