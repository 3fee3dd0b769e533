// What one pile's solution raises for the whole run, kept per pile.
//
// The single-pile routines run inside the parallel pile loops, where the words shared by
// all piles (the run status, the solver status SOLVSTAT, the three FAILCOUNT counters)
// and the files that several piles write to must not depend on which thread finishes
// first. So a pile's routines never touch them directly: they raise into the pile's own
// PileEvents, and the group loop, once its parallel loop has ended, hands the events of
// every pile to FLUSHPILE in pile order. That gives
//   - the run status of the lowest-numbered failing pile (a status already set stays),
//   - SOLVSTAT by its priority (a 1 or 5 replaces 0 or 4, a 4 replaces only 0), a tie
//     between 1 and 5 going to the lowest-numbered pile,
//   - exact failure counts,
//   - every warning and message written whole, in pile order and, within a pile, in the
//     order raised,
// the same for every thread count.
//
// A PileEvents is per-pile or per-thread scratch: reset it before the pile's work. It
// keeps its buffers across resets, so a thread that reuses one allocates only when a
// pile raises more text than any pile before it (warnings are rare).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

// The FAILCOUNT counters, in their order.
inline constexpr int kFailBearing = 1;
inline constexpr int kFailPullout = 2;
inline constexpr int kFailTorsion = 3;

// Solver status values that the single-pile routines raise (SOLVSTAT).
inline constexpr int kSolvNone = 0;
inline constexpr int kSolvPileOpen = 1;         // a lateral pile solution did not close
inline constexpr int kSolvAxialNoConverge = 4;  // an axial distribution did not converge
inline constexpr int kSolvShortCurves = 5;      // user p-y curves shorter than a pile

// True when solver status `value` replaces the stored `cur`: a failed pile (1, 5) also
// replaces the milder 4; anything else replaces only 0.
constexpr bool solver_status_replaces(int cur, int value) {
  if (value == 0 || value == cur) return false;
  return (value == kSolvPileOpen || value == kSolvShortCurves) ? (cur == 0 || cur == kSolvAxialNoConverge)
                                                                : cur == 0;
}

class PileEvents {
 public:
  // One record: whole lines for one channel, written together.
  struct Record {
    int channel = 0;
    std::size_t begin = 0, end = 0;  // its lines in the text buffer, joined by '\n'
  };

  // Forget everything raised so far and start for `pile`.
  void reset(int pile) {
    pile_ = pile;
    status_ = 0;
    solvstat_ = 0;
    fail_.fill(0);
    text_.clear();
    records_.clear();
  }

  int pile() const { return pile_; }

  // The first non-zero run status raised for the pile (0: none).
  int status() const { return status_; }
  void raise_status(int code) {
    if (status_ == 0) status_ = code;
  }

  // The pile's solver status, by the priority of SOLVSTAT.
  int solver_status() const { return solvstat_; }
  void raise_solver_status(int value) {
    if (solver_status_replaces(solvstat_, value)) solvstat_ = value;
  }

  // Failure counts of the pile: counter kFailBearing, kFailPullout or kFailTorsion.
  int failures(int counter) const { return fail_(counter); }
  void count_failure(int counter) { ++fail_(counter); }

  // Keep a record for `channel`: `text` is its lines joined by '\n' (no final line end;
  // an empty line is an empty piece).
  void add_record(int channel, std::string_view text) {
    Record r;
    r.channel = channel;
    r.begin = text_.size();
    text_.append(text);
    r.end = text_.size();
    records_.push_back(r);
  }

  int record_count() const { return static_cast<int>(records_.size()); }
  // Record i, 1 to record_count(): its channel and its text (lines joined by '\n').
  int record_channel(int i) const { return records_[static_cast<std::size_t>(i - 1)].channel; }
  std::string_view record_text(int i) const {
    const Record& r = records_[static_cast<std::size_t>(i - 1)];
    return std::string_view(text_).substr(r.begin, r.end - r.begin);
  }

  // Nothing raised: no status, no solver status, no count, no record.
  bool empty() const {
    return status_ == 0 && solvstat_ == 0 && fail_(1) == 0 && fail_(2) == 0 && fail_(3) == 0 && records_.empty();
  }

 private:
  int pile_ = 0;
  int status_ = 0;
  int solvstat_ = 0;
  model::FixedArray<int, 1, 3> fail_;
  std::string text_;
  std::vector<Record> records_;
};

// Hands one pile's events to the run: its records to their channels, each written whole
// and in the order raised; its counts added to FAILCOUNT; its solver status into SOLVSTAT
// by priority; its status into `status` when that is still 0. Called after the parallel
// loop, for the piles in pile order. A channel that is not open writes nothing.
void FLUSHPILE(RunContext& ctx, const PileEvents& ev, int& status);

}  // namespace trelk::pile
