// The pile results of one run of the incremental (pushover) analysis, spatial model.
//
// In this order: the RESULTTABLES heading; for every pile in pile order its block in
// RESULTTABLES (task A) and, in the other task of the pile, its eight rows in PILESCRATCH
// and its hinge counts (task B); then, read back from PILESCRATCH, the extreme tables of
// the pile heads in pile axes and of the minima and maxima along the piles; last the table
// of plastic hinges when a pile has one.
//
// Threads: every pile is one parallel region of the two tasks on at most two threads (the
// thread rule with the report flag); with one thread A runs before B. The tasks write
// different channels and only read the pile's working copy, and the regions run pile
// after pile, so every file receives the piles in pile order whatever the thread count.
// The wall time of the regions is added to PRTTIME.
#pragma once

#include "core/context.hpp"
#include "report/shared/alongpile.hpp"

namespace trelk::report {

// The report of the run just analysed (print option of the current case in
// ctx.state.reportwords). When PILESCRATCH cannot be opened, written or read back, the message
// goes to RUNTIMEFILE, ctx.state.reportwords.status holds the file-error status and no later
// table is written; the caller moves that status into the run's status word.
void ENVEWRP(RunContext& ctx);

// The extreme tables of the run: pile-head displacements and reactions in pile axes, the
// heading of the effects along the piles (SUMMARYFILE, and RESULTSFILE from print option
// 2), the minima and the maxima along the piles of the selected quantities. comb, allusers
// and model are not used by the tables. Returns 0 or the file-error status of the first
// table that could not read PILESCRATCH (no later table is written).
int PRTLLPHEAD(RunContext& ctx, int n, int comb, int allusers, int model, const ColFlags& flags, int printopt);

}  // namespace trelk::report
