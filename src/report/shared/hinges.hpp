// Plastic hinges of the incremental analysis: the per-pile count that merges the hinge
// marks along a pile into hinges, and the rows of the table of plastic hinges.
//
// The lateral pile solution marks a node where a plastic hinge has formed with a positive
// node-result quantity 28 (z direction) or 29 (y direction). A run of marks at consecutive
// nodes is one hinge, placed at the uppermost node of the run.
//
// HINGEDEP2D/HINGENUM2D (z, both models) and HINGEDEP/HINGENUM (y, spatial model) keep the
// merged marks and the count of each pile from the last count of that pile; only slots 4
// to L of a counted pile are written, and only those are read by the rows.
#pragma once

#include "core/context.hpp"
#include "report/shared/pilerows.hpp"

namespace trelk::report {

// Copies quantity 28 of the pile's node table X (slots 4 to L, node k in slot k + 4) into
// HINGEDEP2D(i, .), keeps the first mark of every run of consecutive marks (the others
// become 0), sets HINGENUM2D(i) to the number of runs and adds 1 to `counter` when the
// pile has at least one mark. Values of 0 or below are no mark. A pile outside 1..2500
// is not counted; L is limited to the node slots (below 4 no node).
void HINGECNT2D(RunContext& ctx, int i, int& counter, int L, const NodeTable& X);

// The same from quantity 29 into HINGEDEP and HINGENUM.
void HINGECNT(RunContext& ctx, int i, int& counter, int L, const NodeTable& X);

// Rows of the z hinges of every pile in pile order, each at its own depth k*h of the
// pile's own type, to SUMMARYFILE and, when the print option of the current case is above
// 1, to RESULTSFILE. The direction column says "Z-DIR" in the spatial model and is blank
// in the planar one (model word 2). L, reserved and h are the caller's last pile's values
// and are not used: each pile's rows use its own node range and increment length.
void HINGEROWS(RunContext& ctx, int L, int reserved, double h);

// Rows of the y hinges of every pile, "Y-DIR", by the same rule.
void PRTYDIR(RunContext& ctx);

}  // namespace trelk::report
