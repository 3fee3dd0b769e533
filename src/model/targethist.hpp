// TARGETHIST: the control of a stiffness estimation at points towards a target
// deflection. The load-case run sets it up at every point and records the result of every
// analysis run; the cap analyses check each run against the target; TARGETINTP chooses the
// load factor of the next run from the recorded pairs.
#pragma once

#include <array>
#include <limits>

#include "model/array.hpp"

namespace trelk::model {

struct Targethist {
  static constexpr int kPairs = 20;  // capacity of the history

  FixedArray<double, 1, kPairs> THDEFL;  // deflection of the controlled degree of freedom per run
  FixedArray<double, 1, kPairs> THFACT;  // load factor per run, kept ascending by TARGETINTP
  double THACHIEVED = 0.0;  // deflection achieved by the last analysis run
  double THTARGET = 0.0;    // target deflection of the current point
  double THLOADF = 0.0;     // load factor of the current run
  double THDEFL0 = 0.0;     // deflection of the first pair recorded in the case (anchor)
  double THFACT0 = 0.0;     // load factor of the anchor pair
  double THTOLPCT = 0.0;    // tolerance of the target check, in percent
  int THCOUNT = 0;          // pairs held
  int THDOF = 0;            // controlled degree of freedom (model numbering)
  int THSTATE = 0;          // 3 accept, 2 check, 1 last run, 0 no check / accepted, -1 failed
  int THACTIVE = 0;         // 1 while the runs of a point are made
  int THDOFONLY = 0;        // non-zero: the factor scales only the controlled component
  int THMISSED = 0;         // 1: the last allowed run was accepted outside the tolerance;
                            // 2: the point's load does not move the degree of freedom;
                            // 3: no load that the group carries gives the target: no two
                            // runs hold it, and the search for a factor that would reach
                            // it found none worth a run
  // The cap displacement at the origin (the model's components, the rest 0) of the last
  // run checked, of each recorded run (with its pair, moved along when the pairs are
  // reordered) and of the anchor run: the movement that the factor's load makes is the
  // change between two of them.
  std::array<double, 6> THMOVE{};
  FixedArray<std::array<double, 6>, 1, kPairs> THMOVES;
  std::array<double, 6> THMOVE0{};
  // The place of each recorded pair's run in the order of the point's runs (its number on
  // the "ITER :" line plus 1: 1 for the anchor of a later point; moved along with its
  // pair): which end of a bracket has stayed while the other closed in.
  FixedArray<int, 1, kPairs> THRUNS;
  // 0 until no two runs of the point hold the target and the factor worked out is one
  // already run; then the largest factor in size that the point had run, the scale of the
  // search for a factor that may reach the target (TARGETINTP). Set to 0 at every point.
  double THSCAN = 0.0;

  // A run that stops short of its load (it converged on part of it, the status line 2 of
  // an ordinary run) is a run of the point at the level it reached: its pair holds the
  // deflection there and the factor asked times the fraction reached (not so with the
  // controlled-component switch, where the components that the factor does not scale
  // stopped at that fraction too: such a run leaves no pair). THREACH: the fraction of its
  // load that the last run reached (1 for the whole, 0 for none; set to 1 before every run,
  // the cap analysis lowers it). THFAILED: the level, as a fraction of its load, of the
  // step that failed where the last run stopped short (0 before every run; 1 where the run
  // leaves no pair, so that the factor asked is what it shows not carried). THSHORT(i): 1
  // for a pair that such a run left (no whole run has been made at its factor), else 0;
  // moved along with its pair.
  double THREACH = 1.0;
  double THFAILED = 0.0;
  FixedArray<int, 1, kPairs> THSHORT;
  // The runs of the current point in the order made, THLOGN of them (the anchor pair of a
  // later point, a run of the first point, is not one): the factor each asked, the
  // fraction of its load it reached (THREACH), the level of the step that failed
  // (THFAILED), the interval it was asked in (THGAPLO, THGAPHI, THGAPMID), whether it left
  // a pair (1) or no state of the point (0), and whether it was asked at the factor of a
  // state that a run stopped short at (THRERUN). THANCHOR: 1
  // where the point started from the anchor pair, so that its runs are numbered from 1
  // ("ITER :"), else 0 (from 0).
  struct Run {
    double asked = 0.0;
    double reach = 1.0;
    double failed = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    int mid = 0;
    int pair = 1;
    int rerun = 0;
  };
  FixedArray<Run, 1, kPairs> THLOG;
  int THLOGN = 0;
  int THANCHOR = 0;
  // The loads that the point's group has shown it does not carry, beyond the largest
  // factor of each sense that a run carried: the smallest positive and the largest negative
  // factor (in size) of a step that failed in a run that stopped short or converged on no
  // load step (or of the factor such a run asked, where its step lies within what another
  // run carried); +/- infinity while there is none. Set from THLOG as each run is
  // recorded.
  double THCARRYHI = std::numeric_limits<double>::infinity();
  double THCARRYLO = -std::numeric_limits<double>::infinity();
  // The factors between which the current run was asked, where it was asked inside a pair
  // of runs that hold the target or between the largest factor carried and a load not
  // carried beyond it (THGAPLO < THGAPHI; both 0 otherwise), and THGAPMID 1 where it was
  // their middle (set with THLOADF, logged with the run): the next run takes the middle
  // where this run has not halved them.
  double THGAPLO = 0.0;
  double THGAPHI = 0.0;
  int THGAPMID = 0;
  // The size of the point's load at the factor f is sqrt(THSIZE0^2 + f^2 THSIZE1^2): THSIZE0
  // that of the components that the factor does not scale (0 without the
  // controlled-component switch), THSIZE1 that of those it scales, at the factor 1 (forces,
  // and moments over the largest distance of a pile head from the origin). The
  // extrapolation asks no load more than twice the size of the largest carried.
  double THSIZE0 = 0.0;
  double THSIZE1 = 1.0;
  // 1 where the current run is asked at the factor of a state that a run stopped short at,
  // to reach it whole (set with THLOADF, logged with the run): a state that such a run
  // stops short at in turn is not asked again.
  int THRERUN = 0;
  // The runs allowed to the point and the runs made of it so far (set by the load-case run
  // before each run): the last allowed run repeats the run nearest the target where that
  // is not the last run made.
  int THRUNMAX = 0;
  int THMADE = 0;
  // 1 where the factor that TARGETINTP gave is one of the search for two runs that hold
  // the target (a factor of its grids), else 0.
  int THSEARCHED = 0;
  // The run that the current run repeats, by its place in the order of the runs (THRUNS;
  // 0: the current run repeats none), and why the point ends on it (or, where no run
  // follows, on the run made last): 1 the runs allowed are used up, 3 no load the group
  // carries gives the target.
  int THREPEAT = 0;
  int THREPEATWHY = 0;
  // 1 where the point ends on the current run whatever it gives (set by the search with
  // THLOADF): a run that repeats the run nearest the target; it is checked as the last
  // allowed run is.
  int THFINAL = 0;
  // What the ending of a point that missed its target says of the run it reports (set by
  // the check of the run accepted): the run's place in the order of the runs; kind 0 it is
  // the run of the point nearest the target, 1 it repeats the run `other` (nearest), 2 it
  // is the last allowed run and the run `other`, at the factor other_fact, came nearer.
  struct Ending {
    int run = 0;
    int kind = 0;
    int other = 0;
    double other_fact = 0.0;
  };
  Ending THEND;
};

}  // namespace trelk::model
