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
// equal factor; its run's cap displacement, THMOVES, its place in the order of the runs,
// THRUNS, and its mark THSHORT go with it), then the target is interpolated on the segment
// of adjacent pairs whose deflections hold it, whether the deflection rises or falls with
// the factor (of several, the one holding the deflection nearest the target), or, beyond
// every deflection recorded, extrapolated along the segment at the end nearer to it (to
// the nearest pair of another factor). A segment whose two deflections are equal has no
// slope: the one-pair rule is then applied to the newest pair. A count above the capacity
// of the record is taken as the capacity.
//
// In a bracket (adjacent pairs whose deflections hold the target strictly between them)
// closed in on from one side by three runs or more (the runs asked inside an interval by
// the interpolation whose deflections fell on one side, those asked at a halving factor
// passed over), the deflection less the target of the end on the other side is halved for
// each run after the second (the Illinois rule of regula falsi). A run asked between the
// two ends that left no state of the point (it converged on no load step, or stopped short
// with the controlled-component switch) narrows the bracket: it goes from the end smaller
// in size up to the nearest such factor.
//
// A pair that a run which stopped short of its load left (THSHORT) whose deflection lies
// within the tolerance of the target (THTOLPCT) gives its factor (of several, the nearest
// the target), where a run there may still reach it whole (no whole run has been made at
// it, no run asked there stopped short, and the run that left it was not itself asked at
// such a state's factor): a whole run there confirms it (THRERUN := 1).
//
// Beyond every deflection recorded, a factor beyond the largest of its sense that a run
// carried (c) asks no load larger than twice that of c (with the controlled-component
// switch the size of the load, THSIZE0 and THSIZE1; where nothing of that sense has been
// carried, twice that of the largest factor run). Where a load of that sense is known not
// to be carried (THCARRYHI, THCARRYLO: the step that failed in a run that stopped short or
// converged on no load step), the factor lies between c and that bound: the one worked out
// where it lies inside, else their middle; where the two lie within 1 % of c (of the
// largest factor run where c is 0), the bound itself (or 1 % above c where it is c): a run
// there that stops short closes the sense. A sense is closed where a run asked within 1 %
// above c stopped short: no load of that sense is asked beyond c, and where the deflections
// of the pairs go one way with the factor, no factor is worth a run (false is returned);
// where they turn, the search below follows.
//
// An interval that holds the target (a bracket, or c and the bound beyond it) is halved at
// least by every two runs: where the run asked inside it by the interpolation (THGAPLO,
// THGAPHI, logged with the run) has not halved it, the next run takes the factor nearest
// the one worked out that halves it whichever side of the target the run lands, and a
// factor worked out within 1 % of the interval from an end whose run misses the target by
// more than a tenth of it (a creep, the other end far steeper) takes the middle.
//
// No factor is run twice (nor a factor that a run asked and stopped short at). Where the
// factor worked out is one already run:
// - inside a bracket, the middle of the bracket (no recorded factor lies between them);
// - when a recorded run at that factor reached the target itself, the factor stays;
// - when no two pairs hold the target (every deflection on one side of it, the response
//   turning back or leading away), the point searches for two runs that hold it, and goes
//   on searching until two do: on the scale S (THSCAN, the largest factor in size that
//   the point had run when the search began) it runs the factors of a grid on [-S, S] of
//   spacing S / 4, then of one of spacing S / 8, skipping every factor that a recorded run
//   lies within half the spacing of or that lies at or beyond a load the group does not
//   carry, the smallest in size first (of two the same size the positive one; THSEARCHED
//   := 1), so that it looks both ways from the factors run and between them, and never
//   asks a load larger than the largest it has run;
// - otherwise (a bracket whose two factors have no double between them, or a search that
//   has run through both grids) there is no factor worth a run: false is returned.
// True is returned when THLOADF is a factor that no recorded pair holds, or the one that
// reached the target.
bool target_factor(model::Targethist& t);

// The run just made logged (THLOG: the factor asked, THREACH, THFAILED, the interval it
// was asked in, THRERUN) and its pair, with its cap displacement THMOVE, appended to the
// history, THRUNS of it its place in the order of the point's runs (THANCHOR and the runs
// logged): (THACHIEVED, THLOADF) for a run that reached its whole load; for a run that
// stopped short of it (THREACH below 1) the pair of the level it reached, (THACHIEVED,
// THLOADF x THREACH), marked THSHORT. A run that converged on no load step (THREACH 0), or
// that stopped short with the controlled-component switch (THDOFONLY), leaves no pair.
// THCARRYHI and THCARRYLO are then set from the runs logged: in each sense the level of
// the step that failed (THLOADF x THFAILED; the factor asked where the run left no pair)
// of the runs that stopped short, where it lies at or beyond the largest factor of that
// sense carried (else the factor asked, where that lies beyond), the smallest in size. The
// first pair of the case (THCOUNT 0) also becomes its anchor (THDEFL0, THFACT0, THMOVE0).
// A full history keeps its pairs.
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
// - no pair: factor 0 (the first run of the case's first point), None where a run at
//   factor 0 stopped short already;
// - the next run the last allowed (THRUNMAX above 1, two pairs or more) where
//   target_factor has no factor, or only one of its search: the run nearest the target
//   (among the whole runs and the states that a run at their factor may still reach
//   whole) again where it is not the run made last or is a state that a run stopped short
//   at (Repeat: THREPEAT its place in the order of the runs; THRERUN 1 for such a state),
//   else None (the point ends on the run made last); THREPEATWHY 3 where there is no
//   factor, else 1 (the runs are used up);
// - a single pair: factor 1, or where a load of that sense is known not to be carried at
//   1 or below, a factor between the pair and that load (as target_factor takes one);
// - otherwise target_factor; where it has no factor worth a run (no load the group
//   carries gives the target), the run nearest the target again as above (THREPEATWHY 3),
//   or None;
// - None also where the runs allowed are made.
// The newest pair is put in its place among the others first, as target_factor does.
NextRun next_run(model::Targethist& t);

// What follows the run just checked: its pair recorded on a copy of t, one run more made,
// then next_run; why := the copy's THREPEATWHY (why the point ends, where it does).
NextRun run_after(const model::Targethist& t, int& why);

}  // namespace trelk::analysis
