// The along-pile tables: which node-result quantities get a column, the heading rows, the
// rows of a pile's table in RESULTSFILE and the pile's compact block in RESULTTABLES.
// The report writers of both models call them (the planar ones with the model word 2).
//
// A report runs two tasks per pile at the same time: ENVCOLSEL writes RESULTTABLES in one,
// ENVSELECT, ENVHEADER and ENVDEPTHROW write RESULTSFILE (and the summaries) in the other.
// Each works on its own flags and its own line buffer, and writes its own channels.
#pragma once

#include "core/context.hpp"
#include "model/array.hpp"
#include "report/shared/pilerows.hpp"

namespace trelk::report {

// Column flags: one per node-result quantity, in the order of NODERES; a quantity gets a
// column when its flag is greater than 0.
using ColFlags = model::FixedArray<int, 1, model::kNodeQuantities>;

// Fills the column flags of a report and returns the combination number (RUNCOUNT; 0
// while the load cases run). flag 0 takes the input flags of the load case or combination
// being reported (the current index of RUNCOUNT), any other value the envelope flags of
// the load cases or of the combinations. Then: quantities 26 to 29 never; the z and y-z
// components (3, 4, 7, 8, 10, 11, 13, 14, 16, 17, 21, 23) not in the planar model
// (model 2); the axial displacement, the global displacements and the axial force (1, 5
// to 8, 18) not for a user load-settlement curve (usercurve > 0) or without axial
// variation (axvar 0); the demand-over-capacity ratios (24, 25) only for combinations.
// A current index outside the tables selects nothing.
int ENVSELECT(RunContext& ctx, int flag, int usercurve, int axvar, int model, ColFlags& flags);

// Heading rows of an along-pile table for the selected quantities. kind 0: one pile's
// table in RESULTSFILE, first column the node distance; 1 (SUMMARYFILE) and 2
// (SUMMARYSCR): first column the pile, with a row of asterisks; 3 (RESULTSFILE) and 4
// (SUMMARYFILE): first column the pile, without it. `model` is not used.
void ENVHEADER(RunContext& ctx, int model, int kind, const ColFlags& flags);

// Rows of one pile's along-pile table in RESULTSFILE, nodes 0, m, 2m, ... up to n = L - 4
// (an interval above n gives nodes 0 and n, one of 0 or less node 0 alone): the node
// distance and the selected quantities, 12 columns each with 4 digits; distances through
// CNVDIV12, quantities 9 to 23 through KIPFROMLB. Nothing for L < 4. `model` is not used.
void ENVDEPTHROW(RunContext& ctx, const ColFlags& flags, int L, int m, int model, double h, const NodeTable& T);

// The pile's compact block in RESULTTABLES, independent of the input flags: a record of
// the 29 column flags of the block (1: the column follows), then for every node 0 to
// L - 4 its distance k*h and the flagged quantities, in internal units, magnitudes below
// 1e-50 written as 0. Every quantity is flagged except: in the planar model the z and y-z
// components, the rotation y and the hinge mark y; for a user load-settlement curve
// (usercurve > 0) or without axial variation (axvar 0) the axial displacement, the global
// displacements and the axial force; for a load case (comb 0) the demand-over-capacity
// ratios.
void ENVCOLSEL(RunContext& ctx, int L, int usercurve, int axvar, int comb, int model, double h, const NodeTable& T);

}  // namespace trelk::report
