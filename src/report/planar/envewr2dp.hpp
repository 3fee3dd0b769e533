// The pile results of one run of the planar incremental (pushover) analysis.
//
// In this order: the RESULTTABLES heading; for every pile in pile order its block in
// RESULTTABLES (task A) and, in the other task of the pile, its eight rows in PILESCRATCH
// and its hinge count (task B); then, read back from PILESCRATCH, the extreme tables of
// the pile tops in pile axes, the effects heading and the extremes of the minima and
// maxima along the piles with their depths; last, when a pile has a plastic hinge, the
// table of plastic hinges. No per-pile table goes to RESULTSFILE.
//
// Threads as in ENVEWR2D: one region of at most two threads per pile, task A before B
// with one thread; the hinge counter is written by task B only.
#pragma once

#include "core/context.hpp"
#include "report/shared/alongpile.hpp"

namespace trelk::report {

// The report of the run just analysed (current values; print option of the run in
// ctx.state.reportwords.PRINTOPT: 0 nothing on RESULTSFILE; 1 the titles and headings of the
// pile-top extreme tables; 2 also their extreme lines, the effects heading, the
// along-pile extremes and the hinge table). PILESCRATCH and report-file failures as
// ENVEWR2D: message in RUNTIMEFILE, ctx.state.reportwords.status set, no later table.
void ENVEWR2DP(RunContext& ctx);

// One extreme table over piles 1 to n of PILESCRATCH: a = 2 the pile tops in pile axes
// (b = 1 displacements, 2 reactions with the stress), a = 3 along the piles (b = 1 the
// smallest of the piles' minima, 2 the largest of their maxima, each with its pile and
// its depth along that pile, columns whose flag is positive). Everything goes to
// SUMMARYFILE; RESULTSFILE gets the titles and headings of a = 2 from print option 1 and
// everything else from option 2. Any other pair writes nothing. Returns 0 or the
// file-error status (the table stops where the reading failed).
int PILETOPTAB2D(RunContext& ctx, int a, int b, int n, int model, const ColFlags& flags, int printopt);

}  // namespace trelk::report
