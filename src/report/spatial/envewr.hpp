// The pile results of one report of the spatial model: the result of the load case or
// combination just analysed, or an envelope over the load cases or the combinations.
//
// A report writes, in this order: for an envelope, its markers (RESULTSFILE, SUMMARYFILE,
// RESULTTABLES, STATUSFILE), its TABLE L of the cap values at the origin and the TABLE M
// headings; the TABLE M record of RESULTTABLES; for every pile in pile order its block in
// RESULTTABLES and, in the other task of the pile, its eight rows in PILESCRATCH and, by
// the print option, its pile-head and along-pile tables in RESULTSFILE; then the summary
// tables.
//
// Threads: the thread rule with the report flag gives at most two threads. The two tasks
// of a pile, A (RESULTTABLES) and B (PILESCRATCH and RESULTSFILE), share only read-only
// data and write different channels, so each task goes through the piles in pile order
// on a thread of its own, with its own working copy of each pile; with one thread A runs
// before B. Every file therefore receives the piles in pile order whatever the thread
// count, and each PILESCRATCH block is whole. The wall time of the region is added to
// PRTTIME.
#pragma once

#include "core/context.hpp"

namespace trelk::report {

// series: 0 the case or combination just analysed (print option and node interval from
// the report words), 1 the envelopes over the load cases, 2 over the combinations (their
// own print options and intervals). kind: 0 the current values (PHEADVAL2, PHEADVAL1,
// NODERES), 1 the minimum envelope (PHEADMIN2, PHEADMIN1, NODERESA and the minima of
// CAPENV), 2 the maximum envelope (PHEADMAX2, PHEADMAX1, NODERESB, the maxima of
// CAPENV). The envelope markers are written for series 1 or 2 with kind 1 or 2.
//
// When PILESCRATCH (record 17 of Names.dat) cannot be opened or written, the report
// writes the file-error message to RUNTIMEFILE, sets ctx.state.reportwords.status to the
// file-error status and writes no later table; the caller moves that status into the
// run's status word.
void ENVEWR(RunContext& ctx, int series, int kind);

}  // namespace trelk::report
