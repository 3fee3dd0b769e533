// Extreme-value tables of the incremental report, read back from PILESCRATCH: the
// smallest and largest pile-head value over the piles with the pile where it occurs, and
// the smallest node minimum and largest node maximum along the piles with their pile and
// depth.
#pragma once

#include "core/context.hpp"
#include "report/shared/alongpile.hpp"

namespace trelk::report {

// One table over piles 1 to n of PILESCRATCH (each read of the file starts at its
// beginning and unneeded rows are skipped unparsed):
//   system 2 (pile axes), quantity 1 displacements, 2 reactions (forces and moments),
//   3 the stress (no title or heading);
//   system 1 (global axes), quantity 1 or 2, with one row per pile in SUMMARYFILE and the
//   heading also in SUMMARYSCR;
//   system 3 (along the piles), quantity 1 the minima, 2 the maxima of the quantities
//   whose column flag is positive, each with the depth at which it occurs.
// Everything goes to SUMMARYFILE. RESULTSFILE gets the title and heading of the pile-axes
// tables from print option 1, and everything else from print option 2. Any other pair
// writes nothing.
//
// Returns 0, or the file-error status when PILESCRATCH cannot be opened, ends before block
// n is complete or holds a needed field that does not read: the message is in RUNTIMEFILE,
// ctx.state.reportwords.status holds the status, the table stops there (no extreme lines) and the
// caller writes no later table.
int PILETOPTAB(RunContext& ctx, int system, int quantity, int n, const ColFlags& flags, int printopt);

}  // namespace trelk::report
