// What the planar report writers share for the two tasks of one pile: the pile's working
// copy with its planar pile-head values, and the value record of its RESULTTABLES block.
//
// The planar pile-head sets hold seven values in global axes (X displacement, Y
// displacement, slope, X force, Y force, moment, head stress) and six in pile axes (axial
// displacement, lateral displacement, slope, axial force, lateral force, moment); the
// stress of both rows of a pile is the global set's.
#pragma once

#include "core/context.hpp"
#include "model/array.hpp"
#include "report/shared/pilerows.hpp"
#include "report/shared/piletask.hpp"

namespace trelk::report {

// v := the planar head values of pile p from a pair of per-pile arrays of the PHEADVAL
// layout (PHEADVAL2/PHEADVAL1 or an envelope pair): values 1 to 3 of each group take the
// displacements, 1 to 3 of the force groups the forces and the moment, 4 to 6 are 0.
void HEADCOPY2D(const model::Array<double, 2>& global, const model::Array<double, 2>& local, int p,
                HeadRowValues& v);

// c := pile i's copy for the source minmax (0 current values, 1 minimum envelope, 2
// maximum envelope): node table, pile type's n and h, user-curve number and the planar
// head values.
void take_copy2d(const RunContext& ctx, int minmax, int i, PileCopy& c);

}  // namespace trelk::report
