// What the spatial and the planar cap analysis share at the end of a run under the
// target-deflection control: the check of the deflection reached against the point's
// target, the warning and the status line of a target not reached, and the matrix block
// that heads the equivalent-stiffness file.
#pragma once

#include <span>

#include "model/targethist.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The check of a converged run of a stiffness-level point. u holds the cap displacement
// at the origin (ndof components, the model's numbering of THDOF). THACHIEVED := u(THDOF)
// when THDOF is one of them, and THMOVE := u (the rest 0). States 1 and 2 write the
// runtime line with the deflection reached and the target (in 13 columns with 5
// significant digits, as the warnings give them) and the error |u - T| / |T| in percent
// ("MAX. ITER. REACHED" at state 1 where the run is the last allowed, THMADE + 1 of
// THRUNMAX, or THRUNMAX is 0: not for a run that repeats the run nearest the target
// before the runs are used up); state 2 with an error beyond THTOLPCT percent
// writes "    10 ANALYSIS COMPLETED" to STATUSFILE and returns false: the load-case run
// makes a further run. Otherwise state 2 and 3 become 0, state 1 stays, and true is
// returned: the run is accepted and its stiffness output follows. A run without a degree
// of freedom or a target to compare (both refused at input) is accepted.
// The last allowed run (state 1) with an error beyond THTOLPCT percent is accepted all the
// same, with THMISSED := 1 and the warning of target_not_reached on the runtime file;
// every other checked run sets THMISSED := 0. A checked run (state 1 or 2) with an error
// beyond THTOLPCT percent whose deflection lies within round-off of that of every run
// recorded in THDEFL at another factor than THLOADF (there being one) is accepted at once
// (state 2 becomes 0): the point's load does not move the degree of freedom, and no
// factor would reach the target. THMISSED := 2 and the warning of target_not_moved go to
// the runtime file. Round-off is measured against the movement that the change of the
// factor made: 1e-9 of the size of u less the recorded run's displacement (THMOVES),
// |translation| + |rotation| x (the largest distance of a pile head from the origin), for
// a rotation over that distance; with the controlled-component switch the rest of the
// load, which moves the cap alike at every factor, drops out. A run of state 2 outside
// the tolerance after which no run would follow (run_after of analysis/targetfactor.hpp
// gives None: the run is the point's run nearest the target, and no two runs hold the
// target and the search finds no factor that could reach it, or the next run is the last
// allowed and the rule has only a factor of its search for it) is accepted at once (state
// 2 becomes 0), with THMISSED := 3 (1 where the runs are used up) and the warnings of
// target_not_reached and, for 3, target_not_found and target_carried on the runtime
// file. The last allowed run, or the run that repeats the run nearest the target
// (THREPEAT, state 1), outside the tolerance has THMISSED := THREPEATWHY of the repeat (1
// for the last allowed run otherwise), and its warnings likewise. Every run so accepted
// with THMISSED 1 or 3 has THEND noted (note_ending) and the line of target_reported on
// the runtime file. An accepted run at a negative factor has the warning of load_reversed
// on the runtime file.
bool target_accepted(RunContext& ctx, std::span<const double> u);

// The line "** WARNING **  TARGET NOT REACHED, VALUE REACHED = a unit , TARGET = t unit ,
// ERROR(%) = e" on channel ch, from THACHIEVED, THTARGET and THDOF (the length unit for a
// displacement, as on the target line of the point).
void target_not_reached(RunContext& ctx, int ch);

// The line "** WARNING **  TARGET NOT REACHED: THE LOAD OF THE POINT DOES NOT MOVE name
// (DEGREE OF FREEDOM d)" (with THDOFONLY: "THE CONTROLLED LOAD COMPONENT DOES NOT MOVE
// ...") on channel ch, name and d those of THDOF ("ROTATION Z" for the planar 3).
void target_not_moved(RunContext& ctx, int ch);

// The line "** WARNING **  TARGET NOT REACHED: THE RUNS AT LOAD FACTORS FROM f0 TO f1 GAVE
// name FROM d0 unit TO d1 unit, ALL ON ONE SIDE OF THE TARGET (DEGREE OF FREEDOM d)" on
// channel ch: the least and the greatest factor and deflection of the recorded pairs and
// of the run just accepted (THLOADF, THACHIEVED), which is not recorded; the factors in
// F12.5 (the exponent form where they do not fit), the deflections as on the line of
// target_not_reached; name and d those of THDOF ("ROTATION Z" for the planar 3). The
// point's runs found no two that hold the target and no factor that could reach it.
void target_not_found(RunContext& ctx, int ch);

// For each sense of the load in which the point ran a factor (the load of the point, and
// it reversed), the line "** WARNING **  THE GROUP CARRIED what UP TO THE LOAD FACTOR f,
// WHERE name IS d unit, AND A RUN ASKED THE LOAD FACTOR g STOPPED SHORT OF ITS LOAD"
// (where that sense is closed: g the factor of the run asked within 1/1000 above f that
// stopped short, target_closing_run), "..., AND A RUN STOPPED SHORT OF THE LOAD FACTOR b"
// (where a load of that sense is known not to be carried, b = THCARRYHI or THCARRYLO) or
// "..., THE LARGEST FACTOR RUN IN THAT SENSE" on channel ch: f the largest factor in size
// of that sense of the recorded pairs (a run that stopped short counts at the level it
// reached) and of the run just accepted (THLOADF, THACHIEVED), d its deflection; what "THE
// LOAD OF THE POINT" (with THDOFONLY "THE CONTROLLED LOAD COMPONENT"), " REVERSED" after it
// for the negative sense. The point ends so where no load the group carries gives its
// target (THMISSED 3).
void target_carried(RunContext& ctx, int ch);

// THEND of th for the run just accepted outside its tolerance (not recorded yet): its
// place in the order of the runs (after the anchor and the runs logged), and kind 1 with
// the run it repeats (THREPEAT), kind 2 with the recorded run nearer the target (of
// several the nearest; a run at the same factor with the same deflection, as the lines of
// the runs and the warnings print them, is the same run made again and not one), or kind
// 0: it is the run nearest the target.
void note_ending(model::Targethist& th);

// The line that says which run the point reports, from THEND and THLOADF, on channel ch
// (runs named by their number in the lines of the runs, "ITER :"): "** WARNING **  THE
// POINT REPORTS ITS RUN NEAREST THE TARGET, ITER n AT LOAD FACTOR f" (kind 0), "...
// NEAREST THE TARGET: ITER n REPEATS ITER k AT LOAD FACTOR f" (kind 1), or "** WARNING **
// THE POINT REPORTS ITER n, ITS LAST ALLOWED RUN, AT LOAD FACTOR f; ITER k AT LOAD FACTOR g
// CAME NEARER THE TARGET" (kind 2).
void target_reported(RunContext& ctx, int ch);

// A run of a stiffness-level point that stopped short of its load (it converged on the
// fraction reach of it, u the cap displacement there; failed the level, as a fraction of
// its load, of the step that failed from there) while further runs are allowed (state 2):
// a run of the point at the level it reached. THACHIEVED and THMOVE from u, THREACH :=
// reach, THFAILED := failed (at least reach, at most 1); the runtime lines "STIFFNESS
// ESTIMATION,  THE RUN STOPPED AT p % OF ITS LOAD: A RUN OF THE POINT AT THE LOAD FACTOR f;
// ITS STEP TO THE LOAD FACTOR q FAILED" and the deflection reached, the target and the
// error, and "    10 SOLUTION AT p % OF THE TOTAL LOAD" on STATUSFILE; the state stays 2,
// and the load-case run records the pair and runs the next factor. With the
// controlled-component switch (THDOFONLY) the components that the factor does not scale
// stopped at that fraction too: the state is no run of the point, THFAILED := 1 (the
// factor asked is what it shows not carried), THACHIEVED and THMOVE stay, and the runtime
// line says so ("... THE COMPONENTS THAT THE FACTOR DOES NOT SCALE WITH IT: NO RUN OF THE
// POINT; NO LOAD FACTOR FROM f ON IS ASKED"). True then; false (nothing done) for a run of
// any other state (the last allowed run, or the run the point ends on: the point has
// failed), or without a converged level. A run at the factor 0 with the switch (state 1 or
// 2), under the components that the factor does not scale alone, that stopped short shows
// that no run of the point completes: false, with the warning "** WARNING **  THE GROUP
// DOES NOT CARRY THE LOAD COMPONENTS THAT THE FACTOR DOES NOT SCALE: ..." on the runtime
// file and the results report (the point fails).
bool target_short(RunContext& ctx, std::span<const double> u, double reach, double failed);

// A run of a stiffness-level point that converged on no load step while further runs are
// allowed (state 2, a factor other than 0): the group does not carry the load of the
// smallest step it tried, the fraction level of the load asked (with the
// controlled-component switch the load asked). THFAILED := level (1 with the switch),
// THCARRYHI (a positive factor) or THCARRYLO (a negative one) is brought to THLOADF x
// THFAILED, THREACH := 0 (the run leaves no pair), the runtime line "STIFFNESS ESTIMATION,
// THE RUN CONVERGED ON NO LOAD STEP: THE GROUP DOES NOT CARRY THE LOAD FACTOR f" and "
// 10 NO CONVERGENCE ON PILE CAP" on STATUSFILE; the state stays 2 and the next run
// follows. True then; false (nothing done) otherwise: the point has failed (with the
// warning of target_short for a run at the factor 0 with the switch).
bool target_none_carried(RunContext& ctx, double level);

// The line "** WARNING **  LOAD REVERSED: LOAD FACTOR = f , THE LOAD OF THE POINT ACTS IN
// THE OPPOSITE SENSE" (with THDOFONLY: "THE CONTROLLED LOAD COMPONENT ACTS ...") on channel
// ch when the factor of the point's accepted run, THLOADF, is below 0: the control reached
// (or ended at) its target with the load scaled by a negative factor, that is reversed.
// Nothing otherwise.
void load_reversed(RunContext& ctx, int ch);

// The status line of an accepted run of the target control, once its stiffness output
// is written: "    1 ANALYSIS COMPLETED", or "    11 TARGET NOT REACHED" when the point
// was accepted outside its tolerance, its load does not move the degree of freedom or its
// runs found no factor that could reach the target (THMISSED 1, 2 or 3).
void target_status_line(RunContext& ctx);

// THSIZE0 and THSIZE1 of the point whose load at the factor 1 is base (the model's
// components at the cap origin): the size of the components that the factor does not scale
// and of those it scales (all of them with dofonly 0, else component dof alone), each the
// square root of the sum of the squares of its forces and of its moments over the largest
// distance of a pile head from the origin (the moments alone where the piles stand at the
// origin).
void target_load_sizes(RunContext& ctx, std::span<const double> base, int dofonly, int dof);

// "(5X,'* EQV. STIFFNESS MATRIX AT ORIGIN *')" and the ndof rows of K (ndof x ndof, by
// columns) on EQSTIFFFILE: 5 blanks and the values of the row in 19 columns with 5
// significant digits, the line ended after its last field.
void write_eq_matrix(RunContext& ctx, std::span<const double> K, int ndof);

}  // namespace trelk::analysis
