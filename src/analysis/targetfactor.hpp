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
//   turning back or leading away), the factor is searched for among and beyond the
//   factors run: each interval between adjacent factors, and a step beyond each end as
//   wide as the interval at that end, is given the least distance from the target that a
//   response twice as steep as the steepest between the runs could reach there; the one
//   that could come nearest is run (between two runs where the slopes from its ends
//   meet, kept in the middle half; beyond an end at the end of the step), so that the
//   runs spread out no faster than they fill in and two of them come to hold the target
//   where the response reaches it;
// - otherwise (no interval could reach the target, or a bracket whose two factors have no
//   double between them) there is no factor worth a run: the factor stays as worked out
//   and false is returned.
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
