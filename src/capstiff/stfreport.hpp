// The results report of a flexibility estimation of the cap: at every load level the
// flexibility columns of STIFFPOINTS are gathered into the cap's flexibility matrix (or
// its diagonal), inverted into the stiffness matrix at the cap origin and printed on
// RESULTSFILE, SUMMARYFILE and RESULTTABLES.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// The report of a flexibility estimation, after the runs of every degree of freedom.
// report_sw: 1 writes the report, any other value writes nothing. form_sw: 1 the diagonal
// form, any other value the matrix form. nlev: the number of load levels (records per
// degree of freedom); ndof: 3 the planar layout, any other value the spatial one (CAPSTFOUT);
// ld: leading dimension of the working matrix (6); factors: the level factors X(1..nlev).
//
// STIFFPOINTS is closed on return in every case, so the records of a later estimation in
// the same run begin a file of their own. A level whose flexibility matrix is singular
// prints a warning in place of its tables. Components whose column at a level comes from a
// run that converged on part of the level's load only (a record with a negated index) are
// named after the tables by "WARNING : STIFFNESS VALUES FOR COMPONENT(S): ..." and
// "WERE ESTIMATED AT PART OF THE LOAD OF THIS LEVEL ONLY", beside the warning on the
// components not estimated. STIFFPOINTS that cannot be opened, or holds too
// few records or a record that does not read as an index and ndof numbers, ends the run:
// the file-error status and a message naming the file in RUNTIMEFILE.
void CAPSTFREP(RunContext& ctx, const int& report_sw, const int& form_sw, const int& nlev, const int& ndof,
               const int& ld, std::span<const double> factors, int& status);

// The same report in the layout of the spatial model; called by CAPSTFREP.
void CAPSTFOUT(RunContext& ctx, const int& report_sw, const int& form_sw, const int& nlev, const int& ndof,
               const int& ld, std::span<const double> factors, int& status);

}  // namespace trelk::capstiff
