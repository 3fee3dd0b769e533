// Incremental (pushover) runs of a load case: the load factors of the case run as further
// points before the run under the total load, and the ending of the cap analyses for such
// a point (the result pass at the reached level and the report of the pushover step).
//
// The load-case run calls copy_pushover_settings when it copies a case's settings,
// run_pushover_points for the pushover points of the case and total_load_lines before its
// total-load point; the two cap analyses call their pushover ending after the load-step
// loop when LEVELPTS is positive, and pushover_failure_lines in their failure ending.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/capstate.hpp"
#include "drivers/capstate2d.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The result pass and the report of a pushover step. Empty members take the engine's own:
// FVEC (spatial) or FVEC2D (planar) and ENVEWRP or ENVEWR2DP; tests script them.
struct PushoverPass {
  std::function<void(RunContext&, std::span<double, 6>, std::span<const double, 6>, int&)> force;
  std::function<void(RunContext&, std::span<double, 3>, std::span<const double, 3>, int&)> force2d;
  std::function<void(RunContext&)> report;
};

// The pile failures of a pushover point as an ordinary run at its state writes them to the
// results report (the warnings on the piles that may fail, then the pile warnings copied
// from the warning scratch file), line by line. The cap analyses' endings keep them in
// place of writing them, and the pushover ending writes them under the point's heading in
// the results and the summary report, so that they stand with the point they describe.
using PointLines = std::vector<std::string>;

// Appends the lines of `text` (joined by '\n', as a format writes them) to `lines`.
void keep_point_lines(PointLines& lines, std::string_view text);

// The pushover lines of the failure ending (no converged step), on SUMMARYFILE and on
// RESULTSFILE: the point's heading with its factor (the results report has it too, so
// that the lines below stand under their own point), the words the point's analysis wrote
// to that report since `words` (its warnings), then "SOLUTION NOT ACHIEVED".
void pushover_failure_lines(RunContext& ctx, const ReportMark& words);

// The words the point's analysis wrote to the results and the summary report since
// `words`, taken back to stand under the point's heading, line by line.
struct PointReportWords {
  PointLines results;
  PointLines summary;
};
PointReportWords lift_point_words(RunContext& ctx, const ReportMark& words);

// The ending of a pushover point of the spatial cap analysis (the arguments are those of
// CAPSOLVE). No converged step: status line 3 and the failure lines. Otherwise the level
// reached (the full load, or START after a partial solution, with the node loads, the node
// soil movements and the soil-movement profile put back at START), its status line (1, or
// 2 with the percentage reached), the result pass with WRITEMODE 1 and PILESCRATCH open,
// PUSHOVEROUT with the load and displacement of that level (loadout, dispout) and the
// point's pile failures `failures` under its heading, ENVEWRP. In point-of-definition mode
// the load is the negated group force at the reached level. WRITEMODE is 0 on return.
void capsolve_pushover_ending(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> loadout,
                              std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
                              std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags,
                              const PushoverPass& pass = {}, std::span<const std::string> failures = {});

// The same for the planar cap analysis (the arguments are those of CAPSOLVE2D). In a
// constrained run the load is the resisting force: that of the last solved iteration at
// the full load, that of the result pass at a partial level.
void capsolve2d_pushover_ending(RunContext& ctx, CapLoopState2D& st, int kind, int& status,
                                std::span<double, 3> loadout, std::span<double, 3> dispout,
                                std::span<double, 3> load, std::span<double, 3> ptload, std::span<double, 3> ptdisp,
                                std::span<double, 2> ptcoord, std::span<int, 3> dofflags,
                                const PushoverPass& pass = {}, std::span<const std::string> failures = {});

// The pushover settings of load case k into STEPCTL: PUSHSW and NPUSH (at most the 25
// slots of the factor table) and, with the switch on, the factors, the eight keep flags
// and NPUSH further points (PTCOUNT is raised by NPUSH).
void copy_pushover_settings(RunContext& ctx, int k);

// The vectors of the load-case run that a pushover point sets before its run (six slots,
// cap order; the planar model uses slots 1 to 3).
struct PushoverVectors {
  std::span<double, 6> load;                // the load handed to the cap analysis
  std::span<const double, 6> base;          // the base load after the reload
  std::span<double, 6> ptload, ptdisp;      // working prescribed point loads and displacements
  std::span<const double, 6> saved_ptload;  // their saved copies after the reload
  std::span<const double, 6> saved_ptdisp;
};

// The pushover points 1 to NPUSH of load case k (points of STEPCTL; the total-load point
// PTCOUNT follows in the load-case run). Each point: LEVELPTS 1, the banner at point 1,
// ESTMODE 0, reload() (the case's loads afresh, base and saved copies set), no target
// history; then its one run: the load := base load, the prescribed values := saved
// values, every component whose keep flag is 0 times the point's factor (load and, for a
// case with a point of definition, the prescribed values), the node distributed loads and
// node soil movements times the factor unless kept, the runtime and status lines, and
// analyse() (the run itself: false when it ended with a non-zero status); after it the
// STIFFDUMP point line. Returns false at once when a run fails (the caller's status holds
// why), true after the last point; LEVELPTS is 0 on return.
bool run_pushover_points(RunContext& ctx, int k, const PushoverVectors& v, const std::function<void()>& reload,
                         const std::function<bool()>& analyse);

// The lines that open the total-load point when it is not the first point of the case:
// RUNTIMEFILE and ITERTRACE (flushed), RESULTSFILE and SUMMARYFILE. The status line of the
// point is the load-case run's own.
void total_load_lines(RunContext& ctx);

}  // namespace trelk::analysis
