// Group reduction factors for closely spaced piles.
//
// A pile in the wake of another, or close beside it, mobilises less soil resistance.
// GRPPMULT1 computes the p-multiplier PFACTP1 of every pile for a lateral load along Y,
// GRPPMULT2 the multiplier PFACTP2 for a load along Z; sign (+1 or -1) is the direction of
// the load or of the cap movement. The y-multipliers PFACTY1 / PFACTY2 are 1.
//
// The routines work on segments, one per actual pile: a spatial pile is one segment at
// (PILEY, PILEZ); a planar row standing for m piles (PILENROW) is m segments at PILEY,
// placed out of plane symmetrically about the row's line at the row's spacing PILESPACE
// (odd m at 0, +S, -S, +2S, ...; even m at +S/2, -S/2, +3S/2, ...). A row standing for
// no pile (m < 1) has no segment and keeps the factors 1. The list is sized to the model.
// Each segment's factor is the product of the pair factors of every other segment (in
// segment order); a pile's factor is the mean over its segments.
//
// The cap analysis calls the routines in every iteration for the senses of the pile heads'
// movement (group_factors_blend: both senses). The factors depend only on the pile
// positions, rows, diameters, the diameter option and the sign, so each routine keeps the
// factors of each sign in the run context, together with the model values they came from:
// a call on an unchanged model copies them, and any change of those values recomputes
// them. Results are bitwise the same either way.
#pragma once

#include <vector>

#include "model/grpcache.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

// Piles that the segments of a model may stand for in all (the sum of the rows' m): the
// input check refuses a model beyond it, and the routines keep the factors 1 beyond it.
inline constexpr long kMaxGroupSegments = 25000;

// The cache of the factors lives in the run context (model/grpcache.hpp).
using model::GrpFactorCache;

void GRPPMULT1(RunContext& ctx, const double& sign);
void GRPPMULT2(RunContext& ctx, const double& sign);

// The factors of a direction blended from its two senses: every pile takes plus_share (0 to
// 1) of its factor for the positive sense and the rest of its factor for the negative one
// (0.5: their mean, no leading row), into the pair GRPPMULT1 (alongz false) or GRPPMULT2
// (alongz true) writes; the y-multipliers are 1. A share of 1 or 0 gives the factors of
// that sense bit for bit.
void group_factors_blend(RunContext& ctx, double plus_share, bool alongz);

// The pair factor of segment a against segment b: u and o are the offsets of a from b
// along and across the load, in diameters.
double GRPPAIR(double u, double o, double sign);

// Input check, once the pile rows are read: with group factors asked for (control value
// 8 = 1), the planar rows may stand for at most kMaxGroupSegments piles in all.
void GRPROWCHECK(RunContext& ctx, int& status);

}  // namespace trelk::soil
