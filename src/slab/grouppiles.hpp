// The pile springs of the slab answered by the pile-group model: the head stiffness of a
// pile by central differences (PILEKNUM, the fixed steps of numeric-tangent flag 1, the
// head displacement as the reference displacement) and its head force (PILERESP), at a
// head displacement in pile-group axes.
//
// The slab solution asks for one pile at a time on the calling thread. Each evaluation
// starts from a status of 0 and hands what the pile raises for the run (warnings,
// failure counts, the solver status, its status) on at once, in the order raised, as a
// group loop does after its parallel loop. An attempt of the slab solution asks for
// every pile many times (the central differences of the stiffness, every iteration), so
// a warning that a pile has already written in the current attempt (the same text to the
// same file) is not written again until the next attempt. The first non-zero status that
// a pile returned is kept (first_status); the stage itself takes a failing pile's status
// from the solution's result, which ignores the evaluations of the final report pass.
//
// Once refined (SlabPileResponse::refine), every evaluation closes the lateral solutions at
// kFineClosure of the pile tolerance (Pilecase::closetol, set for the evaluation and put
// back after it); the pile tolerance stays the small-deflection floor of the p-y curves, so
// the piles are the same model, their forces closed finer. SlabPileResponse::unrefine
// closes them at the pile tolerance again. SlabPileResponse::closed_force evaluates a pile
// closed finer than the closure in use without a trace in the run: its warnings are
// dropped, its counts and status kept from the run, and the evaluation counts no failure
// (as outside the iteration's own force evaluation) and keeps no node results.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "slab/pilesprings.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

class GroupPileResponse {
 public:
  explicit GroupPileResponse(RunContext& ctx);
  ~GroupPileResponse();
  GroupPileResponse(const GroupPileResponse&) = delete;
  GroupPileResponse& operator=(const GroupPileResponse&) = delete;

  const SlabPileResponse& response() const { return resp_; }
  // The final pass of a solution (SlabPileResponse::report): from here on the piles are
  // asked as in a rigid cap iteration's own force evaluation, so that a pile beyond the end
  // of its axial (or torsional) curve is counted in FAILCOUNT, the counters starting from
  // 0, and its warning kept in the warning scratch file, opened afresh, for the ending to
  // name it. end_report ends the pass and closes the file: false, with the reason, when
  // the file could not be opened or written (nothing counted then).
  void begin_report();
  bool end_report(std::string& why);
  // The first non-zero status a pile returned (0: none).
  int first_status() const { return first_status_; }

 private:
  struct Work;
  int stiffness(int pile, std::span<const double, 6> ug, int iter, std::span<double, 36> kg);
  int force(int pile, std::span<const double, 6> ug, std::span<double, 6> fg);
  int closed_force(int pile, std::span<const double, 6> ug, double share, std::span<double, 6> fg);
  int finish(int pile, int st);
  bool refine();

  RunContext& ctx_;
  std::unique_ptr<Work> w_;
  SlabPileResponse resp_;
  int first_status_ = 0;
  double closetol_ = 0.0;  // the closure of the lateral solutions once refined; 0 before
  // The warnings written in the current attempt: pile, channel, text.
  std::set<std::tuple<int, int, std::string>> written_;
  bool reporting_ = false;  // the final pass runs, the warning scratch file open
  std::string report_error_;
};

}  // namespace trelk::slab
