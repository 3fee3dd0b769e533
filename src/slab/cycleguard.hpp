// The guard of the slab's Newton iteration against a cycle between two states.
//
// A pile's head force is not everywhere a smooth function of its head displacement: the
// lateral solution of a pile stops at the first iterate whose deflections change by less
// than the pile tolerance, so where the number of those iterations changes, the force
// jumps (by about a tenth of a kN under a tolerance of 1e-5 m). Where the load of a level
// falls inside such a jump, no state carries it exactly: from the state on one side the
// Newton correction lands on the other side, from there it comes back, and the iteration
// alternates between the two states for ever, its correction and residual repeating
// every second iteration.
//
// The guard watches the corrections of an attempt after its first (which applies the
// step's load). It acts once a correction swings back over the previous one (nearly
// opposite: a cosine of at most -0.9; within a factor of 1.5 in size) while the residual it
// was solved from has kept its size (fallen by less than 1 %, grown by at most a factor of
// 1.5) and lies above round-off (more than 1e-8 of the attempt's first residual). That
// correction is halved, which puts the state midway between the two, and every later
// correction of the attempt is held within a step length that starts at that half and is
// halved again whenever a correction turns back against the one before (a negative dot
// product): the states close in on the jump as a bisection does, and the corrections fall
// below the tolerance. An iteration on its way to convergence has its residual fall by more
// from one iteration to the next (a fall of 1 % an iteration takes some 460 iterations to
// gain two digits): the guard leaves it exactly as it was. Nor does it act where the
// residual grows by more than half from one iteration to the next (an iteration that
// diverges), or where the corrections are solved from round-off: they swing about where the
// tangent does not hold the slab (a mechanism), and no state there is more an answer than
// another.
#pragma once

#include <cstddef>
#include <span>

namespace trelk::slab {

class CycleGuard {
 public:
  // At an attempt's start: no correction seen; off (on = false) the guard leaves every
  // correction as it is.
  void reset(bool on);
  // The correction d just solved from a residual of norm r. prev is the guard's store of
  // the previous correction as applied, as long as d (only the guard writes it). Scales d
  // in place where the guard acts and keeps it in prev; returns the factor applied to d (1
  // when untouched).
  double check(std::span<double> d, std::span<double> prev, double r);
  // True once the guard has acted in the attempt.
  bool engaged() const { return engaged_; }

 private:
  bool on_ = true;
  int seen_ = 0;           // corrections of the attempt seen so far
  bool engaged_ = false;   // a swing was found: the step length holds
  double prevr_ = 0.0;     // the residual norm the previous correction was solved from
  double firstr_ = 0.0;    // the residual norm of the attempt's first correction
  double radius_ = 0.0;    // the step length once engaged
};

}  // namespace trelk::slab
