// The endings of the spatial cap analysis after its load-step loop: the warnings on piles
// that may fail, the choice of the ending, the status line, the cap tables and the result
// pass.
#pragma once

#include <span>
#include <string>

#include "drivers/capstate.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// What the endings of both models share.

// A file of a cap analysis that cannot be opened, read or written: the FILE ERROR heading
// and `what` in the runtime file, and the file-error status.
void cap_file_error(RunContext& ctx, const std::string& what, int& status);

// The group reduction factors of every pile as the last iteration left them (GFOPT > 0):
// the heading by the option (a predefined movement for 3 and 4, else the direction of the
// cap's movement; the spatial heading names both horizontal directions) in the results
// report and the summary, the factors of every pile in both and in the result tables.
void reduction_factors(RunContext& ctx, bool planar);

// The status line of the level reached: "ANALYSIS COMPLETED" at the full load; after a
// solution for part of the load (partial) the warning in the runtime file, the results
// report and the summary, the status line with the percentage reached, and the loads along
// the piles, their soil movements and the soil-movement profile put back at that level,
// so that the result pass sees the state of the reported cap.
void level_status(RunContext& ctx, bool partial, double start);

// The largest rotation of the cap (radians) within the range of the model: the pile heads
// follow the cap by its small-rotation form (u + theta x r), which misses the arc by
// 1 - sin(t) / t of the arm, 1 % at 0.25 rad, and the chord's shortening by 1 - cos(t),
// 3 % there.
inline constexpr double kRangeRotation = 0.25;

// A state reported beyond the range of the model, a result of the small-displacement model
// that means nothing: a cap translation (the size of u(1..3), planar u(1..2)) larger than
// the longest pile's length, or a cap rotation (the size of u(4..6), planar u(3)) larger
// than kRangeRotation. The warning, with the figures, goes to the runtime log, the results
// report and the summary; the status stays. u: 6 values (spatial) or 3 (planar). Every
// ending that reports a state (ordinary, target, pushover point, flexibility level) calls
// it once for that state.
void range_warning(RunContext& ctx, std::span<const double> u);
// The same for the sizes of a translation and of a rotation (the cap slab: the largest of
// its pile heads').
void range_warning(RunContext& ctx, double translation, double rotation);

// The piles that the last group-force evaluation took beyond the end of their axial or
// torsional curves (the failure counters and the warning scratch file), in the words of
// the ordinary ending: the long warnings in the results report, the short ones in the
// runtime log, then every pile's warning in both. False (with the file-error status) when
// the scratch file cannot be read back. The cap-slab stage says its reported state with it.
bool pile_failures(RunContext& ctx, int& status);

// The arguments are those of CAPSOLVE; st holds the values the load-step loop left.
void capsolve_ending(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> loadout,
                     std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
                     std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags);

}  // namespace trelk::analysis
