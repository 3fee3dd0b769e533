// The pile-top summary tables of a planar result report, read back from PILESCRATCH.
//
// Six tables, each a full reading of the file: the pile-top displacements and reactions
// in global axes, the same in pile axes, and the minima and maxima of the node-result
// quantities along the piles with their depths. Every table prints one row per pile on
// SUMMARYFILE and ends with the smallest and largest value of every column and the pile
// where it occurs (the first pile in the file keeps a tie); titles, headings and extreme
// lines of the pile-top tables also go to SUMMARYSCR. The values are printed as the rows
// carry them (already in the report's force unit): nothing is converted here.
#pragma once

#include "core/context.hpp"
#include "report/planar/scratchread2d.hpp"
#include "report/shared/alongpile.hpp"

namespace trelk::report {

// The six tables for n piles in the order global (1,1), (1,2), pile axes (2,1), (2,2),
// along the piles (3,1), (3,2), with their system titles and the effects heading. `model`
// is passed on to the column headings. Returns 0, or the file-error status of the first
// table that could not read PILESCRATCH: that table stops where the reading failed and
// no later one is written (message in RUNTIMEFILE, ctx.state.reportwords.status set).
int SUMTABLES2D(RunContext& ctx, int n, int model, const ColFlags& flags);

// One table: a = 1 global axes, 2 pile axes (b = 1 displacements, 2 reactions), a = 3
// along the piles (b = 1 minima, 2 maxima, only the columns whose flag is positive). Any
// other pair writes nothing. Returns as SUMTABLES2D.
int ENVTABLE2D(RunContext& ctx, int a, int b, int n, int model, const ColFlags& flags);

// The four extreme lines of a pile-top table of `count` values on channel ch: "  MINIMUM "
// with the minima, "  Pile G. " with their piles, then the same for the maxima.
void head_extreme_lines2d(RunContext& ctx, int ch, int count, const Extremes2D& e);

}  // namespace trelk::report
