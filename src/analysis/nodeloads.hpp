// Distributed loads and soil movement at the pile nodes.
//
// A load case carries records that apply a tabulated profile (a distributed-load set or
// a soil-movement set: depth along the pile from its head, value) to a range of piles.
// These routines turn them into tables along each pile, one value per node, in the
// pile's y and z directions:
//
//   distributed loads  NDDLOAD2 (y), NDDLOAD1 (z), NDDLOAD3 (station positions),
//                      PILEDLDFLG (stations of the pile's table, 0: no load)
//   soil movement      NDSMOV2 (y), NDSMOV1 (z), NDSMOV3, PILESMVFLG
//
// Station j of pile p is node j - 1, at distance (j - 1) h from the head, h being the
// increment length of the pile's type. For distributed loads given in global axes the
// component along the pile axis is not put on the tables: when the case asks for it, it
// is summed per pile into PILEDLDFAC and reaches the cap load through DLOADSUM.
//
// Calling order of the load-case run: EQLOADORIG, DLOADCASE, DLOADSUM, SMOVCASE for a
// case; EQLOADCOMB, DLOADCOMB, DLOADSUM, SMOVCOMB for a combination. All run on the
// main thread between analysis runs.
#pragma once

#include <span>

#include "model/array.hpp"
#include "model/modelarrays.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// Distributed loads of load case k at its scale factor: clears the tables of piles 1..n,
// PILEDLDFAC and DLAXFLAG, then adds the case's records.
void DLOADCASE(RunContext& ctx, int k);

// Distributed loads of load combination c: clears as DLOADCASE, then adds the records of
// every entry's case at (scale factor of the case) x (load factor of the entry).
void DLOADCOMB(RunContext& ctx, int c);

// Adds the distributed-load records of case k at the given scale to the tables.
void DLOADNODES(RunContext& ctx, int k, double scale);

// Soil movement of load case k, or of combination c: as the distributed loads, on the
// soil-movement tables (DLAXFLAG and PILEDLDFAC untouched).
void SMOVCASE(RunContext& ctx, int k);
void SMOVCOMB(RunContext& ctx, int c);

// Adds the soil-movement records of case k at the given scale to the tables.
void SMOVNODES(RunContext& ctx, int k, double scale);

// Adds to the load at the cap origin (vertical X, Y, Z, moment X, Y, Z) the axial
// resultant PILEDLDFAC of every pile, acting along the pile axis at its head, as a force
// and a moment at the origin; a planar row adds it once for each of its PILENROW piles.
// Nothing when DLAXFLAG is 0 or there are no piles.
void DLOADSUM(RunContext& ctx, std::span<double, 6> load);

// The value of set s (point counts npts, points (set, point, 1 depth / 2 value)) at the
// depth z: linear between the points, the end values within 1e-8 of the end depths,
// 0 outside the set and for a set that is not there or has fewer than two points.
double SETVALUE(const model::Array<model::I32, 1>& npts, const model::Array<double, 3>& pts, int s, double z);

}  // namespace trelk::analysis
