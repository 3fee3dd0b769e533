// Step records of the analyses that run the cap once per point: the banner of an
// incremental (pushover) case, the record of each converged incremental point, and the
// record of each point of a stiffness estimation at points.
//
// All three write to RESULTSFILE, SUMMARYFILE and RESULTTABLES; RESULTTABLES gets the
// values as computed, the two reports forces and moments through KIPFROMLB. Load and
// displacement vectors hold six values (cap slot order); the first ndof are written, 3
// for the planar model (model word 2), 6 otherwise.
#pragma once

#include <span>
#include <string>

#include "capstiff/target.hpp"
#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// The heading of an incremental case, on the reports, RESULTTABLES and the runtime file
// (flushed).
void PUSHBANNER(RunContext& ctx);

// The record of converged incremental point `step` run at load factor `factor`: the
// equivalent concentrated load and the displacement of the cap at the origin. `reached` is
// the fraction of the point's load the analysis reached (1 for a complete point); below 1
// the two reports mark the point under its step line with the percentage reached and say
// that its loads (the kept ones included) and displacements are those of that level.
// `under_heading` (the point's pile failures) follows on both reports, line by line, after
// the step line and the mark, before the load and displacement; before it, on each report,
// the words the point's analysis wrote there (`results_words`, `summary_words`: its
// warnings, line by line), so that they stand under the point they belong to.
void PUSHOVEROUT(RunContext& ctx, int model, int step, double factor, analysis::CapVecIn load,
                 analysis::CapVecIn disp, double reached = 1.0, std::span<const std::string> under_heading = {},
                 std::span<const std::string> results_words = {}, std::span<const std::string> summary_words = {});

// The record of point `point` of a stiffness estimation at points: its level (not the
// iterated load factor), the target line of the target-deflection control, the load and
// the displacement of its last analysis run. np is the number of point levels of `row`. A
// point accepted outside its tolerance (THMISSED 1) has the warning "TARGET NOT REACHED"
// with the value reached under each target line, a point whose load does not move its
// degree of freedom (THMISSED 2) the warning "TARGET NOT REACHED: THE LOAD OF THE POINT
// DOES NOT MOVE ..." there, a point whose runs found no factor that could reach its
// target (THMISSED 3) both the warning "TARGET NOT REACHED" with the value reached and
// "TARGET NOT REACHED: THE RUNS AT LOAD FACTORS FROM ..." with what its runs gave there
// and the largest factors the group carried ("THE GROUP CARRIED ..."); a point missed for
// either reason says which of its runs it reports ("THE POINT REPORTS ...");
// a point steered to its target (basis 1) whose accepted run has a negative factor has
// "LOAD REVERSED" with the factor there.
void CAPSTEPOUT(RunContext& ctx, int np, int model, int point, double level, double achieved, double target,
                const PointRow& row, analysis::CapVecIn load, analysis::CapVecIn disp);

}  // namespace trelk::capstiff
