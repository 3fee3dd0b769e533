// The flexibility estimation of the cap (analysis kinds 1 to 10): the points of a case,
// one degree of freedom at a time, each loaded alone at every value of the case's level
// list, and the ending of the cap analyses for such a run (ESTMODE 2): the point records
// on PUSHPOINTS and STIFFPOINTS and the status line.
//
// The load-case run calls run_flexibility_points for the points before the total-load
// point; the cap analyses call the ending for a run of ESTMODE 2 (both models), and the
// failure records from their failure ending.
#pragma once

#include <functional>
#include <span>

#include "drivers/capstate.hpp"
#include "drivers/capstate2d.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The records of the failure ending of a run of ESTMODE 2 with ndof degrees of freedom
// (6 spatial, 3 planar): on PUSHPOINTS two records with the index -LOOPINDEX and zeros
// (ndof + 1 values, then ndof), on STIFFPOINTS LOOPINDEX and the unit vector of PTINDEX.
// A point file that cannot be written sets the file-error status.
void estimation_failure_records(RunContext& ctx, int ndof, int& status);

// The ending of a run of ESTMODE 2 of the spatial cap analysis, after the warnings on
// failing piles. load is the load argument of CAPSOLVE as the load-step loop left it (the
// load of the last level attempted). When no step converged: the failure ending (the
// records above, "    3 NO CONVERGENCE ON PILE CAP", the lines of a pushover point and
// the failed state of a target run). Otherwise the records of degree of freedom
// j = PTINDEX at the level reached: the applied load(j) and the displacements, then the
// displacements divided by load(j) (raw when |load(j)| is below 1e-14) on both files; the
// status line 1 at the full load, else 2 with the percentage reached, and then the load is
// that of the reached level (START times the full load), so that each column pairs a
// displacement with the load that produced it, and the STIFFPOINTS record takes the index
// -LOOPINDEX, which the stiffness report marks. The caller's common exit follows.
void estimation_ending(RunContext& ctx, const CapLoopState& st, std::span<const double, 6> load, int& status);

// The same for the planar cap analysis: load is the full load of CAPSOLVE2D (vertical,
// horizontal, moment); the applied load is FA of the loop at the full load, START times
// the full load after a partial solution.
void estimation_ending_2d(RunContext& ctx, const CapLoopState2D& st, std::span<const double, 3> load,
                          int& status);

// One cap analysis run of the current case with the load prepared by the caller (the
// load-case run hands in CAPSOLVE or CAPSOLVE2D with the rest of its arguments; a test
// may hand in a scripted analysis). load: six components, the planar ones in 1 to 3.
using CapRun = std::function<void(RunContext& ctx, std::span<double, 6> load, int& status)>;

// What the points of a flexibility estimation need of the case.
struct FlexibilityCase {
  int ndof = 6;        // 3 planar, 6 spatial
  int model = 3;       // model word of ANLCTL: 2 planar, 3 spatial
  int report_sw1 = 0;  // 1: CAPSTFREP writes the stiffness report
  int report_sw2 = 0;  // 1: in its diagonal form
};

// The settings of a case of kind 1 to 10 that the points read: the level list of case k
// (as the input echo completed it: a case without levels has the ten default levels)
// copied into NLEVELS and PTLEVEL, and PTCOUNT := ndof + 1.
void flexibility_case_settings(RunContext& ctx, int k, int ndof);

// The points 1 to ndof of a flexibility estimation and the report before the total-load
// point: the heading, STIFFPOINTS opened, then for every degree of freedom P the node
// loads and soil movements zeroed, ESTMODE 2, CAPSTFDOF (a degree of freedom without
// applied force has no run), PUSHPOINTS opened, NLEVELS runs with the load 0 but in
// component P (PTLEVEL(L) times base(P)) and the runtime and status lines, PUSHOVERTAB;
// at last CAPSTFREP. load is the working load handed to every run; base the case's load at
// the cap origin. pushpoints_open: 1 while PUSHPOINTS is open. A non-zero status after a
// run (or a point file that cannot be opened or read) returns at once with the point files
// closed. On return PTINDEX is PTCOUNT and ESTMODE 0: the total-load point follows.
void run_flexibility_points(RunContext& ctx, const FlexibilityCase& fc, std::span<double, 6> load,
                            std::span<const double, 6> base, int& pushpoints_open, const CapRun& analyse,
                            int& status);

}  // namespace trelk::analysis
