// The load steps of the two cap analyses (spatial and planar): one controller for both.
//
// The full load is applied in steps. The first step goes to STEPFIRST; a converged step
// moves the level on by the step size (never enlarged), the step that would pass the full
// load cut to end exactly on it; a failed step is halved and retried from the last
// converged level with the same step number (the step that was cut is halved as it was
// run, from the converged level to the full load); when the halved step would be smaller
// than STEPMIN the analysis ends on the level it reached, with the warning of the cause.
// A step too small to move the level on (below the resolution of the level, which a tiny
// STEPMIN or STEPFIRST can reach) ends the analysis in the same way, so that the loop
// always ends: every step raises the level or halves the step.
//
// The count of steps is bounded by what the input allows: every step is at least
// STEPMIN, as the step is never enlarged and a halved step below STEPMIN ends the loop, so
// an analysis makes at most about 1 / STEPMIN converged steps and, in all, as many halvings
// as take STEPFIRST below STEPMIN. A first step below STEPMIN would escape that bound
// (1e-300 of the load would need 1e300 steps): it is raised to STEPMIN (at most the whole
// load) with a warning before the first step. A smaller STEPMIN allows longer runs, which
// a stop request ends in order.
//
// A pass of the load steps thrown away (the swing guard's fall-back below) leaves nothing
// in the results and the summary report: the words it wrote there are taken back
// (ReportMark), and the runtime log says why the steps start again and how far the pass
// thrown away reached.
//
// Each model supplies what happens inside a step and what it keeps at a converged level
// (StepModel); the values of the last solve that its endings report go into a Kept
// record, so that after an end on the smallest step the reports belong to the level
// reached and not to the level that failed.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "drivers/reportmark.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// How the load-step loop ended.
inline constexpr int kStepsNotEntered = 0;  // the first step exceeded the whole load: no step made
inline constexpr int kStepsConverged = 1;   // the last step converged (at the full load)
inline constexpr int kStepsSmallest = -1;   // a step failed at the smallest step size (or could no longer raise the level)

// The pile failures of one force evaluation of the cap iteration: its three counters
// (FAILCOUNT: bearing, pull-out, torsion) and the records it left on the warning scratch
// file (three lines a pile).
struct PileFailures {
  std::array<int, 3> counts{};
  std::vector<std::string> lines;
  bool held = true;    // false: the scratch file could not be read back
  int iteration = 0;   // the iteration of the step whose evaluation it was
  bool any() const { return counts[0] > 0 || counts[1] > 0 || counts[2] > 0; }
};

struct LoadSteps {
  int SSTOP = kStepsNotEntered;  // how the loop ended (the constants above)
  int step = 0;                  // step number: a retried step keeps its number
  double START = 0.0;            // last converged load level (0 at entry)
  double TCUR = 0.0;             // level aimed at by the current step (1.1 after an end on the smallest step)
  double DT = 0.0;               // current step size
  bool clipped = false;          // the current step is the one cut to end on the full load
  // Where the results and the summary report stood before the first step: what the
  // passes of the load steps wrote there since (only the pass that stands is left) can be
  // taken back when the load steps start again, or moved under a pushover point's heading.
  ReportMark words;
  // The first force evaluation of the current attempt of a step (each run of a step starts
  // it afresh) that found a pile beyond the end of its axial or torsional curve.
  PileFailures first_beyond;
};

// The level of the last step that the loop tried, after an end on the smallest step: the
// step that failed was twice the one halved below the smallest (START + DT before it was
// halved).
inline double last_tried(const LoadSteps& ls) { return ls.START + 2.0 * ls.DT; }

// True when the load-step loop reached no converged level: it ended on the smallest step
// within its first step, or it was never entered (a first step above the whole load).
inline bool no_step_converged(const LoadSteps& ls) {
  return ls.SSTOP == kStepsNotEntered || (ls.SSTOP == kStepsSmallest && ls.step <= 1);
}

// The values of the last solve that the endings report, and the same values as the last
// converged step left them. The iterations write `last`; the load-step loop keeps them at
// every converged step; the endings read `reported`: the kept values when the loop ended
// on the smallest step (its last solve then belongs to the level that failed), else the
// last ones.
template <class T>
struct Kept {
  T last{};
  T reached{};
  void keep() { reached = last; }
  const T& reported(const LoadSteps& ls) const { return ls.SSTOP == kStepsSmallest ? reached : last; }
};

// The guard of the cap iteration against a swinging Newton increment. Where the cap's
// resistance rises like a root of the displacement (p-y curves with an infinite initial
// slope, a pile at rest relative to the soil), a full Newton step from one side of the
// solution lands about as far on the other: the increments reverse, their size stays, the
// residual does not fall, and the iteration swings for ever (or, a little short of a square
// root, for scores of iterations whose swing shrinks by a percent or so each). An increment
// that reverses the previous one (nearly opposite, within a factor of 1.5 in size) while
// the residual it was solved from has fallen by less than a tenth from the previous one is
// halved: the solution lies between the last two iterates, and half the increment is the
// midpoint. A Newton iteration that converges at its own rate never meets all three
// conditions (its residual falls by far more from iteration to iteration), so the guard
// leaves such runs as they are.
//
// The guard may not cost a level that the plain iteration reaches: run_load_steps falls
// back on the plain iteration where a guarded step or pass fails.
class SwingGuard {
 public:
  // At a step's start: no previous increment; the guard on or (on = false) only watching.
  void reset(bool on = true) {
    held_ = false;
    on_ = on;
    halved_ = false;
  }
  // The increment dU just solved from the residual R (both of up to six components). With
  // `comparable` false the previous residual belongs to another loading (the soil
  // movement still being ramped), and the increment is only recorded. True when dU was
  // halved.
  bool check(std::span<double> dU, std::span<const double> R, bool comparable);
  // True when an increment of the step was halved.
  bool halved() const { return halved_; }

 private:
  std::array<double, 6> prev_{};  // the previous increment as applied
  double prevR_ = 0.0;            // the norm of the residual it was solved from
  bool held_ = false;
  bool on_ = true;      // off: increments are only recorded
  bool halved_ = false;  // an increment of the step was halved
};

// The balance of a step's state. The convergence test of the increments compares each
// increment with the step's own movement; once an iterate runs away inside a step that
// movement grows without bound and the ratio falls below any tolerance while the pile
// heads carry nothing like the load. A step is therefore accepted only where, besides,
// the group force at the state the increments reached (evaluated once more) carries the
// step's load: the size of its out-of-balance force (forces, and moments over the
// group's extent, cap_force_size) at most balance_tolerance(CAPTOL) times the larger of
// the size of the load at the step's level and that of the step's first residual (which carries
// the loads along the piles and the soil movement when no load acts at the cap), plus
// the force that the tangent K gives for a movement of the absolute floors of the
// increment test (every term counted in full, |K| times the floors): an increment below
// them passes whatever its ratio (the cap's resolution, CapResolution, below which the
// group force is the pile solutions' noise; the floors after iteration 40; the
// alternative tolerances), and a state reached by such an increment may be out of
// balance by that much.
// With a point of definition the forces that hold the point at its prescribed
// displacements take up what the piles leave: the bordered system solves them whole in
// every iteration, so that the residual at the new state is, to first order, the force
// they exert on the cap (point_forces). There the out-of-balance force is the residual
// at the accepted state less the point's forces as the last iteration solved them: on the
// degrees of freedom whose load is prescribed at the point the piles alone must carry it,
// and the cap as a whole must be in equilibrium under the load, the group force and the
// point's forces. The scale takes, besides, the size of the point's forces that the
// step's first iteration solved (with no load at the cap they are all the step carries).
//
// The absolute floors of a model's increment test for one kind of component (the
// translations or the rotations): an increment at or below `increment`, a step's movement
// at or below `movement`, or, with the alternative tolerances on, a largest component at
// or below `largest`, passes whatever its ratio to the step's movement. Each model gives
// its floors from one routine, which both its increment test (passes) and the balance of
// the state such an increment reaches (allowance: a movement of the largest floor in every
// component) read, so that the two cannot part.
struct IncrementFloors {
  double increment = 0.0;
  double movement = 0.0;
  bool alternative = false;
  double largest = 0.0;
  // The test of an increment of size inc whose ratio to the step's movement tot is ratio,
  // its largest component max, against the cap tolerance tol.
  bool passes(double ratio, double tol, double inc, double tot, double max) const {
    return ratio <= tol || inc <= increment || tot <= movement || (alternative && max <= largest);
  }
  double allowance() const {
    const double a = increment > movement ? increment : movement;
    return alternative && largest > a ? largest : a;
  }
};

// The balance tolerance: 100 times the cap tolerance, at most a tenth. The increment test
// leaves a state out of balance by r / (1 - r) times the cap tolerance of the step's load
// where the iteration takes its error down by r per iteration: 4 times at r = 0.8, 99
// times at 0.99, so that every iteration that contracts keeps its result; a state whose
// iterate ran away misses the load by the load's own size or more.
inline double balance_tolerance(double captol) { return captol * 100.0 < 0.1 ? captol * 100.0 : 0.1; }

class StepBalance {
 public:
  // At the step's first iteration: its residual and load set the scale.
  void start(std::span<const double> R, std::span<const double> load, double extent);
  // The residual R against the tolerance tol (balance_tolerance), with the tangent K (n x n by columns, n the
  // size of R) and the increment floors of the translations and rotations.
  bool holds(std::span<const double> R, double tol, std::span<const double> K, double disp, double rot) const;
  // The residual that the floors allow: the size of |K| times the floors.
  double unresolved(std::span<const double> K, std::size_t n, double disp, double rot) const;
  // The size of R and the scale it is measured against (for the runtime log).
  double size(std::span<const double> R) const;
  double scale() const { return scale_; }
  // The scale raised to the size of v where that is larger (a point's forces).
  void widen(std::span<const double> v);

 private:
  double extent_ = 0.0;
  double scale_ = 0.0;
};

// The forces on the cap (at its origin) of the constraint forces lambda that hold a point
// of definition at its prescribed displacements: the coupling block (rows 1 to n, columns
// n + 1 to 2n) of the bordered matrix B (2n x 2n by columns, as the point's constraint
// kernels build it; n = 6 spatial, 3 planar) times lambda. out and lambda: n values.
void point_forces(std::span<const double> B, std::span<const double> lambda, std::span<double> out);

// The runtime line of a step whose increments pass while its state does not carry its
// load: the size of the residual and of the load it is measured against.
void unbalanced_step_note(RunContext& ctx, double residual, double scale);

// How the iterations of one step ended.
enum class StepEnd {
  Converged,  // the step converged at TCUR
  Failed,     // the step failed (iteration limit, a pile solution, a singular tangent)
  Abort,      // the analysis ends at once (a stop request, a failed evaluation, a file error)
};

// One model's part of the load-step loop.
class StepModel {
 public:
  // The step's records and its iterations at the level ls.TCUR (ls.step already counted),
  // from the displacements of the last converged level; `guarded` false runs them with
  // the swing guard off.
  virtual StepEnd run_step(const LoadSteps& ls, bool guarded) = 0;
  // After run_step: true when the swing guard halved an increment of the step.
  virtual bool swing_halved() const { return false; }
  // A converged step: its displacements become those of the level reached.
  virtual void keep_converged() = 0;
  // A failed step: back to the displacements of the last converged level.
  virtual void back_to_converged() = 0;
  // Back to the state at the loop's entry (no displacement, nothing kept), for another
  // pass of the load steps.
  virtual void restart() = 0;
  // The state a pass of the load steps ended in (its displacements, what it kept for the
  // endings and the working values of its iteration) set aside before another pass, and
  // put back, whole, when that other pass is thrown away: the pass set aside then stands
  // as it ended, without being run again.
  virtual void set_pass_aside() = 0;
  virtual void put_pass_back() = 0;
  // After every step, converged or failed; false ends the analysis at once.
  virtual bool step_done(const LoadSteps& /*ls*/) { return true; }

 protected:
  ~StepModel() = default;
};

// The load-step loop from the first step: ls starts afresh (STEPFIRST, raised to STEPMIN
// with a warning when below it; level 0) and marks the reports (ls.words). Ends
// when the level passes the full load (true), or at once when a step aborts or
// step_done refuses (false). The warning of an end on the smallest step is written here.
// Every pass of the load steps counts in the context's steppasses.
// The swing guard may not lower the level reached: a step that fails after the guard
// halved an increment is run once more with the guard off before it is halved, and a
// loop that ends on the smallest step after the guard halved an increment is run again
// from the start with the guard off (the model's restart); that plain pass stands when
// it reaches at least the level of the guarded one. Else the guarded pass stands as it
// ended, set aside before the plain pass and put back after it: the model's state
// (set_pass_aside, put_pass_back), where its steps ended, the pile failures and solver
// status of its last evaluation with the warning scratch file, the cap-deflection word,
// the loads along the piles in use and its words in the results and summary reports. The
// words of the pass that does not stand are taken back, and the runtime log says which
// pass was thrown away and how far it reached.
// After an end on the smallest step the pile failures that the endings report (the
// FAILCOUNT counters and the records of WARNSCRATCH) are those of the last force
// evaluation of the level reached, none when no step converged: never those of the
// attempt that failed. A scratch file that cannot be read back or written then ends the
// loop (false) with the file-error status in `status`.
bool run_load_steps(RunContext& ctx, LoadSteps& ls, StepModel& model, int& status);

// After the force evaluation of iteration `iteration` of a step (the warning scratch file
// closed): the first evaluation of the step's attempt that counts a pile beyond the end of
// its curve is kept in ls.first_beyond. When the loop ends on the smallest step, the piles
// kept by the attempt that ended it are named in the runtime log (and where the warning of
// that end goes, the results report), as what stopped the analysis above the level
// reached. Both models call it in every iteration.
void note_pile_failures(RunContext& ctx, LoadSteps& ls, int iteration);

// The warning of a singular cap tangent (results and runtime file); the caller sets the
// solver status.
void singular_tangent_warning(RunContext& ctx);

}  // namespace trelk::analysis
