// Group-factor option 1 (the factors recomputed for the senses of the cap's lateral
// movement): the treatment of each lateral direction that an analysis ends with must agree
// with the state it ends in.
//
// Under a torsion moment the pile heads move about the cap's twist, and the leading and
// trailing rows that a sense names change the cap's translation across it: the factors of
// one sense can move the cap the other way, and a state whose heads move both ways along a
// direction has no leading row along it at all. So the treatment is decided from the state
// an analysis ends in (the level reached), by the rules of analysis/grptreat.hpp: along
// each direction, heads that all move one way call for that sense, heads that move both
// ways for no leading row (every pile the mean of its factors for the two senses), heads
// that stand for either. The first analysis (the senses of the movement, as the iterations
// decided them at the level reached; the pure-torsion rule's positive senses where it set
// them) is checked exactly as every repeated analysis is (its fixed treatment). An
// analysis whose treatment agrees stands. Otherwise the cap analysis (CAPSOLVE) repeats it
// from the start with the treatment the state calls for, fixed for all its iterations;
// when that treatment was analysed before, with no leading row along each direction that
// disagreed; when that was analysed too, no state agrees with its treatment: a warning,
// and the endings report the analysis as not converged (status line 3, no results).
//
// GroupTreatments keeps the treatments analysed for one call of the cap analysis and writes
// the runtime log's words: the repeats, and for every analysis under a twist (a torsion
// moment in the load, or a repeat) the treatment that stands.
#pragma once

#include <vector>

#include "analysis/grptreat.hpp"
#include "drivers/capstate.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// How the pile heads move along Y and Z at the cap displacement u (the heads of the
// model's piles, the cap's translation floor of the cap tolerance).
EndState end_state(const RunContext& ctx, CapVecIn u);

// What follows an analysis.
enum class TreatmentVerdict {
  Stands,            // its treatment agrees with its end state (or no level was reached)
  Repeat,            // repeat it with the treatment now fixed (GrpSense::analysis)
  NoConsistentState  // no treatment agrees with the state it gives
};

// The treatments of the analyses of one call of the cap analysis with group-factor option
// 1. Its end clears the fixed treatment, so that the next call starts with the senses of
// the movement.
class GroupTreatments {
 public:
  explicit GroupTreatments(RunContext& ctx) : ctx_(ctx) {}
  ~GroupTreatments();
  GroupTreatments(const GroupTreatments&) = delete;
  GroupTreatments& operator=(const GroupTreatments&) = delete;

  // After an analysis that ended in the state st: its verdict, with the runtime log's
  // words (the repeat and its fixed treatment; the treatment that stands; the warning of no
  // consistent state, also in the results and summary of an ordinary analysis). On Repeat
  // the next treatment is in force for the next analysis.
  TreatmentVerdict after_analysis(const CapLoopState& st);

 private:
  RunContext& ctx_;
  std::vector<Treatment> tried_;  // the fixed treatments analysed so far
};

}  // namespace trelk::analysis
