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
  // The order in which each recorded pair was run (1 for the first pair of the point,
  // the anchor of a later point included; moved along with its pair): which end of a
  // bracket has stayed while the other closed in.
  FixedArray<int, 1, kPairs> THRUNS;
  // 0 until no two runs of the point hold the target and the factor worked out is one
  // already run; then the largest factor in size that the point had run, the scale of the
  // search for a factor that may reach the target (TARGETINTP). Set to 0 at every point.
  double THSCAN = 0.0;

  // A run that stops short of its load (it converged on part of it, the status line 2 of
  // an ordinary run) is a run of the point at the level it reached: its pair holds the
  // deflection there and the factor asked times the fraction reached. THREACH: the
  // fraction of its load that the last run reached (1 for the whole; set to 1 before every
  // run, the cap analysis lowers it). THSHORT(i): 1 for a pair that such a run left (no run
  // has been made at its factor), else 0; moved along with its pair.
  double THREACH = 1.0;
  FixedArray<int, 1, kPairs> THSHORT;
  // The factors beyond which the point's group carries no load: the smallest positive and
  // the largest negative factor (in size) that a run stopped short at; +/- infinity while
  // no run of that sense has stopped short. No factor beyond them is asked.
  double THCARRYHI = std::numeric_limits<double>::infinity();
  double THCARRYLO = -std::numeric_limits<double>::infinity();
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
