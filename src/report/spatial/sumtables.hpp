// The pile-top summary tables of a spatial result report, read back from PILESCRATCH.
//
// Seven tables, each a pass of its own over PILESCRATCH from its beginning: the pile-head
// displacements and reactions in global axes, the same in pile axes, the pile-head stress,
// and the minima and maxima along the piles. For every pile the table's row (value row and
// distance row along the piles), then the smallest and the largest value of every column
// over the piles with the first pile at which it occurs. Everything goes to SUMMARYFILE;
// SUMMARYSCR collects only the titles, headings and extreme lines (not those of the
// stress table), as a compact summary of every report of the run.
//
// The working record of a table is fixed (29 entries): memory does not grow with the pile
// count. Everything runs on the calling thread.
#pragma once

#include "core/context.hpp"
#include "report/shared/alongpile.hpp"

namespace trelk::report {

// The seven tables for n piles and the report's column flags, in this order: the title of
// the global system, ENVTABLE (1, 1) and (1, 2); the title of the pile system, ENVTABLE
// (2, 1), (2, 2) and (2, 3); the along-pile title, ENVTABLE (3, 1) and (3, 2).
//
// Returns 0, or the file-error status when PILESCRATCH cannot be opened or read back,
// ends before block n is complete, or holds a needed row that does not read: the message
// is in RUNTIMEFILE, ctx.state.reportwords.status holds the status (the caller moves it into the
// run's status word), the failing table stops there and no later table is written; what
// was written before stays.
int SUMTABLES(RunContext& ctx, int n, const ColFlags& flags);

// One table over piles 1 to n of PILESCRATCH. system 1 global axes, 2 pile axes, 3 along
// the piles; quantity with systems 1 and 2: 1 displacements, 2 reactions, 3 the stress
// (pile axes only, SUMMARYFILE only); with system 3: 1 minima, 2 maxima, of the
// quantities whose column flag is positive. Another pair writes nothing and returns 0.
// Returns as SUMTABLES.
//
// With no piles the extreme lines show the initial extremes 0.0 at pile 1: one column in
// the pile-head tables (the stress column in the stress table), every selected quantity
// in the along-pile tables.
int ENVTABLE(RunContext& ctx, int system, int quantity, int n, const ColFlags& flags);

}  // namespace trelk::report
