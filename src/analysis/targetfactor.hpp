// The load factor of the next run of a point steered to a target deflection, from the
// recorded (deflection, load factor) pairs of TARGETHIST, and the recording of a run's
// pair. The rule is TARGETINTP's (capstiff/target.hpp); it lives here, below the cap
// analyses, so that the check at the end of a run can tell whether a further run would
// have a factor the point has not yet run.
#pragma once

#include "model/targethist.hpp"

namespace trelk::analysis {

// THLOADF from the pairs of t and THTARGET, by the rules of the one search (next_run) for a
// run that is not the last allowed: 0 for no pair; the secant through the origin for one
// pair (1.0 when its deflection is at most 1e-4 in magnitude); with two or more the newest
// pair (the last) is first put in its place among the ascending factors (after any equal
// factor; its run's cap displacement, THMOVES, its place in the order of the runs, THRUNS,
// and its mark THSHORT go with it), then, in this order:
// - a state that a run stopped short at within the tolerance of the target, which a whole
//   run at its factor may still reach (THRERUN := 1): its factor;
// - two adjacent pairs whose deflections hold the target (of several, the one holding the
//   deflection nearest it): the interpolation between them, the end on the other side from
//   two or more runs that closed in from one side weighed less (the Illinois rule of
//   regula falsi), at least halving the interval with the run before (THGAPLO, THGAPHI,
//   THGAPMID, logged with the run) unless that run came twice as near the target as every
//   run before it; a run between them that left no state narrows it;
// - every deflection on one side of the target: the peak of a response that turns back
//   towards it (between the pairs around the one nearest the target, until narrower than
//   1/1000 of the factor); else the extrapolation along the segment at the end nearer the
//   target, asking no load above twice the largest of its sense carried (THSIZE0, THSIZE1)
//   and, below a load not carried (THCARRYHI, THCARRYLO, or a factor asked that stopped
//   short), searching the gap until it is narrower than 1/1000 of the factor (the bound
//   itself asked once where it lies within the gap's last thousandth: the closing run);
//   where the sense is closed and the deflections go one way with the factor, no factor;
//   else, or where the factor worked out is one already run, the grids of factors on
//   [-S, S] (THSCAN, THSEARCHED := 1) at the spacing S / 4 and then S / 8.
// No factor within 1e-5 (relative) of one a run made or asked, nor one at or beyond in size
// the smallest factor of its sense that a run asked and stopped short at, is returned.
// True when THLOADF is a factor that may be asked (or the one that reached the target);
// false where no factor is worth a run.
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

// The factor of sense s (+1 or -1) that a run of the point asked within 1/1000 above c, the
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

// The one search for the next run of a point steered to its target (THLOADF), from its
// history, THMADE runs made of THRUNMAX allowed (THRUNMAX 0: no limit); the load-case run
// calls it before every run, and the check of a run through run_after. Its promises stand
// in docs/architecture.md ("The target search"):
// - no pair: factor 0 (the first run of the case's first point), None where a run at
//   factor 0 stopped short already;
// - a single pair: factor 1, or where a load of that sense is known not to be carried at
//   1 or below, a factor between the pair and that load;
// - otherwise the factor of target_factor's rules; the last allowed run takes the plain
//   interpolation where two pairs hold the target, keeps no stopped state to run whole;
// - the last allowed run only between 0 and a whole run of its sense, or below a state of
//   that sense that a run stopped short at (after a single pair only where a run of that
//   sense stopped short), and never a factor of the grids: else the whole run nearest the
//   target again (THREPEATWHY 1);
// - no factor worth a run: the run nearest the target again (THREPEATWHY 3, or 1 where two
//   pairs hold the target and no factor between them is resolved);
// the run nearest the target again (Repeat; THREPEAT its place in the order of the runs,
// THRERUN 1 for a stopped state, THFINAL 1 where the point ends on it: not for a stopped
// state with runs left after it) where it is not the run made last or is a stopped state,
// else None (the point ends on the run made last); None also where the runs allowed are
// made. The newest pair is put in its place among the others first, as target_factor does.
NextRun next_run(model::Targethist& t);

// What follows the run just checked: its pair recorded on a copy of t, one run more made,
// then next_run; why := the copy's THREPEATWHY (why the point ends, where it does).
NextRun run_after(const model::Targethist& t, int& why);

}  // namespace trelk::analysis
