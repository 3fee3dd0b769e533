// Finite-element driver of the cap slab: reads the hand-over file and the finite-element
// input, and solves the slab incrementally in a pseudo-time from TINI to TEND with full
// Newton iterations per increment, the external loads growing in proportion to the time.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/array.hpp"
#include "slab/pilesprings.hpp"
#include "slab/records.hpp"
#include "slab/slabctl.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

struct SlabModelValues;

// a(i) = value for i = 1 .. n; nothing when n < 1.
void FILLVEC(model::Array<double, 1>& a, long n, double value);
// a(i) += b(i) for i = 1 .. n; nothing when n < 1.
void VECADD(model::Array<double, 1>& a, const model::Array<double, 1>& b, long n);
// Translation norm t and rotation norm r of the first n / 6 nodes of a nodal vector
// (squares added node by node in component order); t = r = 0 when there is no node.
void DISPNORMS(const model::Array<double, 1>& v, double& t, double& r, long n);

// The iteration trace fort.9 is kept to its newest iterations: once it holds more than
// this, the next iteration starts it again (with a line saying so and the step line).
inline constexpr long kTraceBound = 2L * 1024 * 1024;

// How far the time stepping is, for the host: called before every iteration with the step
// number, the time at the end of its increment (TCUR) and the iteration about to be solved
// (1 for the first of an attempt), as the slab log numbers them.
using SlabProgress = std::function<void(int step, double tcur, int iter)>;

// Where the solution finds its files and who answers for the piles.
struct SlabFemSetup {
  // Folder of gslab.dat and of the scratch files fort2, fort3, fort4 and fort.9; empty
  // for the current directory. A relative name inside gslab.dat is taken relative to it.
  std::string dir;
  // Pile-head response of the pile-group model; needed only when the input has pile
  // points and PILESW > 0.
  const SlabPileResponse* piles = nullptr;
  // The load of the case at the cap origin in pile-group axes (FX, FY, FZ, MX, MY, MZ),
  // for the sum of the pile forces at the end of the listing; none when not given.
  const std::array<double, 6>* load = nullptr;
  // What the option 2 would write into the model from the input now (slab/slabmodel.hpp),
  // for the values of the model that the input changed after it was written; none when
  // not given.
  const SlabModelValues* model = nullptr;
  // The size above which the iteration trace fort.9 starts again from its newest
  // iteration (bytes).
  long trace_bound = kTraceBound;
  // Told before every iteration; none when empty.
  SlabProgress progress;
  // The convergence tolerance of the time stepping (SLABTOL). The product always solves
  // to the fixed 0.0001; a test solves the same model to a tighter one to have the
  // answer that the printed one must approach.
  double tolerance = kSlabTol;
};

// What a solution did, for the caller and for tests.
struct SlabFemResult {
  int converged = 0;  // increments that converged
  int solves = 0;     // calls of the equation solver
  double tlast = 0.0; // time of the last converged increment (TINI when none)
  double level = 0.0; // the load factor of tlast: the fraction of the load reached
  bool partial = false;  // the time stepping ended below TEND (on success)
  // The load factor from which the pile solutions closed finer than the pile tolerance
  // (SlabPileResponse::refine), the steps having stopped there below the smallest
  // increment (0 where no increment had converged); below 0 when they never did.
  double refined = -1.0;
  bool no_input = false; // the finite-element input could not be opened (nothing written)
  bool listing = false;  // the listing SLABLIST was opened (it holds the solution or its diagnosis)
  // After a failure: the run status it asks for (the file-error status when gslab.dat
  // names files that may not be used, the status of a pile that failed inside the
  // iterations), 0 for every other failure; and the reason when no file of the solution
  // holds it (gslab.dat or a file that cannot be opened, names that may not be used, a
  // write that failed), empty otherwise.
  int status = 0;
  std::string message;
  // After a time stepping that fell below the minimum increment before any increment
  // converged: the reason, as the end of the listing says it (which attempt failed last,
  // how it ended, the minimum-increment message, what to do). After one that fell below it
  // past a converged increment (a partial solution): the attempt that failed last and how
  // it ended, then, where the state reported misses nothing, what to do (the rigid cap, a
  // stiffer slab by the state's figure). Where no pile solution closes (SlabPileResponse::closes_none), both end with
  // that cause and its remedy in place of any other. Empty otherwise. The words are
  // slab/slabending.hpp's.
  std::vector<std::string> reason;
  // A model written from other values of the input than those it is solved for: the
  // warning of a load of the model other than the case's (when the case's load is given),
  // then the warning of every other value of the model that differs from the one the option
  // 2 would write from the input now (when those are given; slab/modelcheck.hpp), each
  // naming every value that differs with both values, as the listing holds them after its
  // echo (or after the diagnosis of an input that failed, for its pile points). Empty
  // otherwise.
  std::vector<std::string> stale;
  // After a solution that reported a state (the final pass over the pile heads): whether
  // the listing tables any pile head, and the largest size of a head's translation and of
  // its rotation there (pile-group axes). On a slab that rests on its piles alone, where
  // the heads' forces (SUM) miss the model's load of the level reached by more than 1e-3
  // of its largest force (the moments as forces at the mesh's largest extent): the
  // warning, as the listing holds it under the rows SUM and LOAD, naming every component
  // that misses with both values and the miss, then its cause, decided from the state, and
  // what removes the miss (slab/slabending.hpp). Empty otherwise.
  bool heads = false;
  double head_translation = 0.0, head_rotation = 0.0;
  std::vector<std::string> miss;
};

// SLABFEM: one finite-element solution of the cap slab. True on success. Every failure
// stops at once, writes nothing more to the solution's files, frees the arrays and closes
// every file the solution opened. The five names of gslab.dat are checked as the stage
// checks them (slab/stagefiles.hpp) before any file is opened.
//
// The step lines, the iteration records and the minimum-increment message go to the
// solution's log SLABLOG (and the first two to the trace fort.9); nothing goes to the
// console. An iteration whose error or displacement norm is not a finite number ends its
// attempt at once, as a failed attempt; so does one that plainly diverges: a translation
// of the slab beyond ten times the mesh's largest extent, or a translation correction
// that has grown in each of the last three iterations to more than a thousand times the
// smallest of the attempt. An attempt whose displacements have settled fails all the
// same when the slab has moved that far (beyond ten times the mesh's largest extent: a
// settled answer of a slab too soft to carry the load), with a line and the largest
// translation in the log. It holds only when,
// on a slab that rests on its piles alone (no restraints, no springs), the forces on the
// pile heads balance the model's load at the level (within 1 % of the load's largest
// component, the moments at the mesh's largest extent as lever arm); otherwise it has
// failed, with a line and the SUM and LOAD rows in the log. An iteration that swings between
// two states (a pile force that jumps where the load of the level falls) has its
// corrections cut by the cycle guard (slab/cycleguard.hpp), with a line in the log; an
// attempt that fails after that is solved once more without the cut, with a line and its
// step line again, before its increment is halved. A time stepping that would stop below
// its smallest increment goes on from the level reached (from the start where no increment
// converged), once, with its first increment again, on pile solutions closed finer
// (SlabPileResponse::refine), with a line in the log (SlabFemResult::refined); where that
// second try converges no increment, the state and the last attempt reported are the first
// try's, the final pass evaluating the piles at the pile tolerance again
// (SlabPileResponse::unrefine), as that state converged. A pile's force jumps where its lateral
// solution closes one iteration sooner or later, by about its stiffness times the pile
// tolerance (a few tenths of a kN under stiff heads at 1e-5 m), and a soft slab turns
// such jumps into corrections far beyond its convergence test, so that its iteration
// wanders, or diverges, where the same model closed finer converges in a few iterations.
// When no increment converged,
// the listing ends with the reason (SlabFemResult::reason). Before the time stepping,
// the model's load at its full level, summed at the cap origin, is compared with the
// case's load (setup.load), and the other values of the model that the input gives with
// those the option 2 would write from it now (setup.model): where they differ the listing
// says so after its echo (SlabFemResult::stale), and the model is solved as it stands. The
// pile response hears of every attempt, and of the final pass, before its piles are asked
// (SlabPileResponse::attempt; of the final pass also SlabPileResponse::report). The state
// reported whose pile forces miss its load says so under the rows SUM and LOAD
// (SlabFemResult::miss), with the cause that slab/slabending.hpp decides from the state:
// to that end the pile forces of such a state on the pile tolerance are worked out once
// more, closed a thousand times finer (SlabPileResponse::finer_force), which leaves no
// trace in the run.
bool SLABFEM(RunContext& ctx, const SlabFemSetup& setup = {}, SlabFemResult* result = nullptr);

}  // namespace trelk::slab
