// The seams of a run: the hooks through which tests fix the clock, the processor count
// and the date, watch the echo, hold the run at a stop poll, and stand in for the cap
// analysis or the cap-slab stage.
// Every hook is empty in a real run; they are kept here, in one place, so that no record
// of the engine carries one.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <span>

namespace trelk {

struct RunContext;

struct Seams {
  // When set, the report banner uses this local date and time instead of the clock.
  std::optional<std::tm> fixed_time;
  // When set, the run's wall clock (seconds) reads this instead of the threading run
  // time's timer, so that tests get fixed timing reports.
  std::function<double()> clock;
  // When set, the thread rule takes the processor count from here instead of asking the
  // threading run time.
  std::function<int()> procs;
  // When set, called after each table step of the echo with the step's number and the
  // status word (tests make a step fail through it).
  std::function<void(RunContext&, int, int&)> echoprobe;

  // When set, called after every stop poll of the driver, the load-case run and the cap
  // analyses has read the stop file, with the value read (before the poll acts on it).
  // Tests hold a run there (the first poll comes once the file set is open, before the
  // input is read) and change the run's folder or its stop file while it waits; the long
  // loops' own looks (core/stoprequest.hpp) do not call it.
  std::function<void(RunContext&, int)> stoppolled;

  // When set, the load-case run calls this in place of the cap analysis of either model,
  // so that a test can script what an analysis run does (its status, the lines it writes,
  // the envelope counter) and see exactly what the run handed to it.
  // kind: 0 load case, 1 load combination. status: the run status word (0 on entry).
  // loadout, dispout: the applied load and cap displacement at the final level (out).
  // load: the load at the cap origin. ptload, ptdisp, ptcoord, dofflags: the
  // point-of-definition block of the case. The vectors have the six cap slots in both
  // models; in the planar model slot 3 already holds the copy of slot 6.
  using CapSolveFn = std::function<void(RunContext& ctx, int kind, int& status, std::span<double, 6> loadout,
                                        std::span<double, 6> dispout, std::span<double, 6> load,
                                        std::span<double, 6> ptload, std::span<double, 6> ptdisp,
                                        std::span<double, 3> ptcoord, std::span<int, 6> dofflags)>;
  CapSolveFn capsolve;

  // When set, the spatial cap analysis calls this in place of the cap-slab stage, with
  // the run's resultant at the cap origin and the status word (tests stand in for the
  // slab solution through it).
  std::function<void(RunContext&, std::span<const double, 6>, int&)> slabprobe;
};

}  // namespace trelk
