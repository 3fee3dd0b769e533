// The pile results of one report of the planar model: the load case or combination just
// analysed, or an envelope over the load cases or over the combinations.
//
// In this order: for an envelope, its headings (RESULTSFILE, SUMMARYFILE, RESULTTABLES,
// STATUSFILE with "    1 CALCULATED AND PRINTED"), its TABLE L of the cap values at the
// origin and the TABLE M headings; the TABLE M record of RESULTTABLES; for every pile in
// pile order its block in RESULTTABLES and, in the other task of the pile, its eight rows
// in PILESCRATCH and, by the print option, its pile-top tables (option 1 and above) and
// its table of effects along the pile (option 2) in RESULTSFILE; then the six summary
// tables read back from PILESCRATCH.
//
// Threads: the piles follow one another; each pile is one parallel region of at most two
// threads (the thread rule with the report flag) running two tasks, A (RESULTTABLES) and
// B (PILESCRATCH, RESULTSFILE), on a static schedule of chunk 1, so that with one thread
// A runs before B. The tasks read only the pile's working copy, taken before the region,
// and write different channels: every file receives the piles in pile order whatever the
// thread count. The wall time of the regions is added to PRTTIME.
//
// Units: RESULTTABLES takes the values as stored; RESULTSFILE, SUMMARYFILE, SUMMARYSCR
// and PILESCRATCH take forces, moments and stresses through KIPFROMLB. Displacements and
// rotations are never converted.
#pragma once

#include "core/context.hpp"

namespace trelk::report {

// kind: 0 the run just analysed (print option and node step from ctx.state.reportwords), 1 the
// envelope over the load cases, 2 over the combinations (their own print options and
// steps of RUNCOUNT). minmax: 0 the current values (PHEADVAL2, PHEADVAL1, NODERES), 1 the
// minimum envelope (PHEADMIN2, PHEADMIN1, NODERESA and the minima of CAPENV), 2 the
// maximum (PHEADMAX2, PHEADMAX1, NODERESB, the maxima of CAPENV). The envelope headings
// and TABLE L are written for kind 1 or 2 with minmax 1 or 2.
//
// When PILESCRATCH (record 17 of Names.dat) cannot be opened, written or read back, the
// file-error message goes to RUNTIMEFILE, ctx.state.reportwords.status takes the file-error
// status and no later table of the report is written; the caller moves that status into
// the run's status word. A report file that fails a write (checked after the piles and
// at the end) takes the same path, its message naming the file.
void ENVEWR2D(RunContext& ctx, int kind, int minmax);

}  // namespace trelk::report
