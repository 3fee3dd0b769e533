// The pile-head response that the slab element stiffness asks of the pile-group model.
//
// At each pile point the slab hands the pile its head displacement in pile-group axes
// and takes back the 6 x 6 head stiffness and the head force. The response is a small
// interface so that the pile-group model (or a stand-in in a test) plugs in here.
// The pile-group side computes the stiffness by central differences with fixed steps,
// the head displacement as the reference displacement, and starts every call from a
// status of 0, so that a status left by an earlier pile never reaches the next one.
#pragma once

#include <functional>
#include <span>

namespace trelk::slab {

struct SlabPileResponse {
  // Head stiffness of pile `pile` at head displacement ug (three translations, three
  // rotations, pile-group axes), by columns: column j is the derivative of the head
  // force with respect to displacement j. `iter` is the iteration count of the attempt.
  // Returns the pile's status, 0 when it reports nothing.
  std::function<int(int pile, std::span<const double, 6> ug, int iter, std::span<double, 36> kg)> stiffness;
  // Forces and moments that pile `pile` exerts on the slab at its head for head
  // displacement ug, pile-group axes. Returns the pile's status, 0 when it reports nothing.
  std::function<int(int pile, std::span<const double, 6> ug, std::span<double, 6> fg)> force;
  // Optional: called at the start of every attempt of the time stepping and before the
  // final pass over the piles. What a pile reports (a solution that does not close, ...)
  // is reported once per attempt, however often the attempt asks for the pile.
  std::function<void()> attempt;
  // Optional: called before the final pass over the piles (after `attempt`), whose head
  // forces are the state the solution reports.
  std::function<void()> report;
  // Optional: from this call on, every pile solution closes finer than the pile
  // tolerance (kFineClosure of it), so that its force no longer jumps by some stiffness
  // times that tolerance where the solution closes one iteration sooner or later. False
  // when it cannot (it does already, or there is no pile tolerance to close finer than).
  std::function<bool()> refine;
  // Optional: from this call on, the pile solutions close at the pile tolerance again, as
  // before `refine`: the final pass over a state that converged under that closure
  // evaluates its piles under it.
  std::function<void()> unrefine;
  // Optional: true when no pile solution closes, whatever the displacement (a pile
  // tolerance of 0 or less): each ends at its iteration limit, so that no force asked is
  // a solution, and a slab that stops says this cause.
  std::function<bool()> closes_none;
  // Optional: the force that `force` gives at head displacement ug, the pile's lateral
  // solution closed at `share` of the closure in use (the pile tolerance, or kFineClosure
  // of it once refined), handing nothing on to the run (no warning, count or status reaches
  // it): what the force of the same head comes to where the solution closes finer. Returns
  // the pile's status.
  std::function<int(int pile, std::span<const double, 6> ug, double share, std::span<double, 6> fg)> closed_force;
};

// The closure of the pile solutions after SlabPileResponse::refine, as a share of the pile
// tolerance: a thousand times finer.
inline constexpr double kFineClosure = 1e-3;

}  // namespace trelk::slab
