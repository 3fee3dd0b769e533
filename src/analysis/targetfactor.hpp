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
// A pair that a run which stopped short of its load left (THSHORT) whose deflection lies
// within the tolerance of the target (THTOLPCT) and at whose factor no whole run has been
// made gives that factor (of several, the nearest the target): a whole run there confirms
// it. No factor is worked out beyond a load the group has shown it does not carry
// (THCARRYHI, THCARRYLO): such a factor counts as one already run; where no pair holds
// that bound (a run that converged on no load step set it) and no two runs hold the
// target, the factor is the middle between the bound and the largest factor of that sense
// run (0 where none).
//
// A bracket end that has stayed while three runs or more closed in from the other side,
// whose weighted interpolation would move the other end by less than a hundredth of the
// bracket, gives the middle of the bracket instead.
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
//   lies within half the spacing of or that lies beyond a load the group does not carry,
//   the smallest in size first (of two the same size the positive one; THSEARCHED := 1),
//   so that it looks both ways from the factors run and between them, and never asks a
//   load larger than the largest it has run;
// - otherwise (a bracket whose two factors have no double between them, or a search that
//   has run through both grids) there is no factor worth a run: the factor stays as worked
//   out and false is returned.
// True is returned when THLOADF is a factor that no recorded pair holds, or the one that
// reached the target.
bool target_factor(model::Targethist& t);

// The pair of the run just made with its cap displacement THMOVE appended to the history,
// THRUNS of it the new count: (THACHIEVED, THLOADF) for a run that reached its whole
// load; for a run that stopped short of it (THREACH below 1) the pair of the level it
// reached, (THACHIEVED, THLOADF x THREACH), marked THSHORT, and the group shown to carry
// no more in that sense (THCARRYHI lowered to a positive factor, THCARRYLO raised to a
// negative one). The first pair of the case (THCOUNT 0) also becomes its anchor (THDEFL0,
// THFACT0, THMOVE0). A run that converged on no load step (THREACH 0) leaves no pair. A
// full history keeps its pairs.
void record_target_pair(model::Targethist& t);

// The factor of sense s (+1 or -1) that a run of the point asked within 1 % above c, the
// largest factor of that sense that its runs carried (of the largest factor run where c
// is 0), and that stopped short of its load or converged on no load step, the smallest in
// size of such runs: that sense is closed, the group carrying no load of it worth a run
// beyond c. 0 where there is none.
double target_closing_run(const model::Targethist& t, double s, double c);

// What the next run of a point is.
enum class NextRun {
  Fresh,   // a factor that no run of the point has made (or that reached the target)
  Repeat,  // the run nearest the target again, which the point ends on
  None,    // no run: the point ends on the run made last, its run nearest the target
};

// The one rule for the factor of the next run of a point steered to its target (THLOADF),
// from its history, THMADE runs made of THRUNMAX allowed (THRUNMAX 0: no limit); the load-
// case run calls it before every run, and the check of a run through run_after:
// - no pair: factor 0 (the first run of the case's first point);
// - the next run the last allowed (THRUNMAX above 1, two pairs or more) where
//   target_factor has no factor, or only one of its search: the run nearest the target
//   again where it is not the run made last or is a state that a run stopped short at
//   (Repeat: THREPEAT its place in the order of the runs), else None (the point ends on
//   the run made last); THREPEATWHY 3 where there is no factor, else 1 (the runs are used
//   up);
// - a single pair: factor 1;
// - otherwise target_factor; where it has no factor worth a run (no load that the group
//   carries gives the target), the run nearest the target again as above (THREPEATWHY 3),
//   or None;
// - None also where the runs allowed are made.
// The newest pair is put in its place among the others first, as target_factor does.
NextRun next_run(model::Targethist& t);

// What follows the run just checked: its pair recorded on a copy of t, one run more made,
// then next_run; why := the copy's THREPEATWHY (why the point ends, where it does).
NextRun run_after(const model::Targethist& t, int& why);

}  // namespace trelk::analysis
