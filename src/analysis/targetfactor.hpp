// The load factor of the next run of a point steered to a target deflection, from the
// recorded (deflection, load factor) pairs of TARGETHIST, and the recording of a run's
// pair. The rule is TARGETINTP's (capstiff/target.hpp); it lives here, below the cap
// analyses, so that the check at the end of a run can tell whether a further run would
// have a factor the point has not yet run.
#pragma once

#include "model/targethist.hpp"

namespace trelk::analysis {

// THLOADF from the pairs of t and THTARGET: 0 for no pair; the secant through the origin
// for one pair (1.0 when its deflection is at most 1e-4 in magnitude); with two or more the
// newest pair (the last) is first put in its place among the ascending factors (after any
// equal factor; its run's cap displacement, THMOVES, and its place in the order of the
// runs, THRUNS, go with it), then the target is
// interpolated on the segment of adjacent pairs whose deflections hold it, whether the
// deflection rises or falls with the factor (of several, the one holding the deflection
// nearest the target), or, beyond every deflection recorded, extrapolated along the
// segment at the end nearer to it. A segment whose two deflections are equal has no slope:
// the one-pair rule is then applied to the newest pair. A count above the capacity of the
// record is taken as the capacity.
//
// In a bracket (adjacent pairs whose deflections hold the target strictly between them)
// whose one end has stayed while three runs or more on the side of the other end closed
// in, that end's deflection less the target is halved for each run after the second (the
// Illinois rule of regula falsi), so that the bracket closes from both sides.
//
// No factor is run twice. Where that factor is one a recorded pair already holds (a run
// with the same factor gives the same deflection, and the point would go round in the
// same run):
// - when the segment holds the target strictly between its deflections, the factor is
//   the midpoint of its two factors (no recorded factor lies between them, the pairs being
//   in order), so that the bracket halves;
// - when a recorded run at that factor reached the target itself (its deflection is the
//   target), the factor stays: no other factor does better;
// - when no two pairs hold the target (every deflection on one side of it, the response
//   turning back or leading away), the point searches for two runs that hold it, and goes
//   on searching until two do: on the scale S (THSCAN, the largest factor in size that
//   the point had run when the search began) it runs the factors of a grid on [-S, S] of
//   spacing S / 4, then of one of spacing S / 8, skipping every factor that a recorded run
//   lies within half the spacing of, the smallest in size first (of two the same size the
//   positive one), so that it looks both ways from the factors run and between them, and
//   never asks a load larger than the largest it has run;
// - otherwise (a bracket whose two factors have no double between them, or a search that
//   has run through both grids) there is no factor worth a run: the factor stays as worked
//   out and false is returned.
// True is returned when THLOADF is a factor that no recorded pair holds, or the one that
// reached the target.
bool target_factor(model::Targethist& t);

// The pair of the run just made (THACHIEVED, THLOADF) with its cap displacement THMOVE
// appended to the history, THRUNS of it the new count; the first pair of the case (THCOUNT 0) also becomes its
// anchor (THDEFL0, THFACT0, THMOVE0). A full history keeps its pairs.
void record_target_pair(model::Targethist& t);

// Whether the run that follows the run just checked would have a factor not yet run: the
// pair of the run just checked recorded on a copy of t, the factor then chosen as the
// load-case run chooses it (1.0 with one pair recorded, else target_factor).
bool next_factor_is_new(const model::Targethist& t);

}  // namespace trelk::analysis
