// PILESINK: warnings and statuses of a parallel pile loop, in pile order.
//
// Inside a parallel loop over piles the threads finish their piles in any order. Records
// that a pile writes (the beyond-curve warnings of the soil lookups, the builders'
// zero-strength and zero-friction blocks, the user-curve shortfall) and the status a pile
// raises must not depend on that order: the files and the status word of a run are the
// same on 1, 2, 4 or 8 threads. The sink of the run context (ctx.run.sink) does that:
//
//   ctx.run.sink.begin_loop(npiles, team.threads(m));   // serial, before the loop
//   team.run(m, ...) over the piles:               // (analysis/pileloop.hpp does this)
//     ctx.run.sink.set_pile(p);                 // first thing of every pile
//     ... solve pile p; every warning goes through ctx.run.sink (below) ...
//     ctx.run.sink.pile_status(p, st);          // a pile's own status (0: none)
//   status = ctx.run.sink.end_loop(ctx.run.units);  // serial: records flushed in pile order,
//                                           // the lowest failing pile's status returned
//
// begin_loop is told the threads that will run the piles; a thread is known by its id,
// so a pile solved on the calling thread alone, or work nested inside a pile on the same
// thread, keeps that thread's pile. A thread the loop was not told of writes at once.
//
// Writers: one record through a template with write(u, ch, fmt, items...) while holding
// guard(u, ch), or warn(u, ch, fmt, items...) for a single record (guard and write). While
// a loop runs, write() keeps the record in the buffer of the pile that the calling thread
// set with set_pile (only that thread touches it: no lock is needed and guard() returns
// an empty guard). When no loop runs (the serial report and curve-file writers, tests),
// write() writes at once and guard() holds the channel's line lock, as every writer from
// a parallel region that builds lines must (io/units.hpp).
//
// Solver status words shared by piles (ANLCTL's SOLVSTAT) are combined with
// combine_solver_status: a failed solution (1, 5) replaces 0 and the milder 4, any other
// value replaces only 0; nothing else overwrites a failure already there.
//
// The buffers grow while the first loop runs and are reused by the next ones (cleared,
// not freed); a pile that writes nothing allocates nothing.
#pragma once

#include <atomic>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "io/format.hpp"
#include "io/units.hpp"

namespace trelk::io {

class PileSink {
 public:
  // Loop mode for piles 1..npiles solved by the given threads (the first one usually
  // the calling thread); without threads, by the calling thread alone.
  void begin_loop(int npiles, std::span<const std::thread::id> threads);
  void begin_loop(int npiles);
  // The pile that the calling thread works on now (0: none).
  void set_pile(int pile);

  // Flush every pile's records in pile order, then leave loop mode. Returns the status of
  // the lowest-numbered pile whose status is not 0 (0 when none failed).
  int end_loop(Units& u);
  // Ends the loop writing nothing: every pile's records are dropped (a loop cut short by
  // a stop request, whose records depend on how far each thread got).
  void drop_loop();
  bool in_loop() const { return in_loop_; }

  // A pile's own status: the first value other than 0 stands.
  void pile_status(int pile, int status);
  int status_of(int pile) const;

  // A pile's solver status (SOLVSTAT values), by the priority of combine_solver_status.
  // The owner of a loop that rebuilds SOLVSTAT in pile order reads it back after the loop.
  void pile_solver_status(int pile, int value);
  int solver_status_of(int pile) const;

  // Write the records pile `pile` has kept so far, in the order raised, and forget them.
  // For a loop owner that interleaves the sink's records with records of its own, pile by
  // pile, after the parallel loop and before end_loop.
  void flush_pile(Units& u, int pile);

  // How many records the calling thread has raised through the sink: while a loop runs and
  // the thread works on a pile, the records kept for that pile; otherwise every record
  // written at once, by any thread. A routine compares it before and after a piece of work
  // to learn whether the work wrote anything (a count that moved for another thread's
  // records only errs on the side of "it did").
  unsigned long records_raised();

  // Held by a writer around its records: the channel's line lock when no loop runs.
  std::unique_lock<std::mutex> guard(Units& u, int ch);

  template <typename... A>
    requires(std::is_constructible_v<Item, const A&> && ...)
  void write(Units& u, int ch, const Format& f, const A&... a) {
    std::vector<Record>* buf = buffer_of_thread();
    if (buf == nullptr) {
      direct_.fetch_add(1, std::memory_order_relaxed);
      io::write(u, ch, f, a...);
      return;
    }
    buf->push_back(Record{ch, format_to_string(f, a...)});
  }

  // One free-format record (io::write_list), kept or written as write() does.
  template <typename... A>
    requires(std::is_constructible_v<Item, const A&> && ...)
  void write_list(Units& u, int ch, const A&... a) {
    const Item items[] = {Item(a)...};
    std::vector<Record>* buf = buffer_of_thread();
    if (buf == nullptr) {
      direct_.fetch_add(1, std::memory_order_relaxed);
      io::write_list(u, ch, items, sizeof...(A));
      return;
    }
    buf->push_back(Record{ch, list_to_string(items, sizeof...(A))});
  }

  // A group of records already formatted, its lines joined by '\n', kept or written (under
  // the caller's guard) as write() does.
  void write_text(Units& u, int ch, std::string text);

  template <typename... A>
    requires(std::is_constructible_v<Item, const A&> && ...)
  void warn(Units& u, int ch, const Format& f, const A&... a) {
    auto g = guard(u, ch);
    write(u, ch, f, a...);
  }

 private:
  struct Record {
    int ch;
    std::string text;  // the record's lines, joined by '\n'
  };
  struct Pile {
    std::vector<Record> records;
    int status = 0;
    int solvstat = 0;
  };
  std::vector<Record>* buffer_of_thread();
  Pile* pile_of_thread();
  // The calling thread's slot in thread_pile_ (-1: none).
  int thread_slot() const;

  bool in_loop_ = false;
  int npiles_ = 0;
  std::vector<Pile> piles_;                 // by pile, 1..npiles in [0..npiles-1]
  std::vector<std::thread::id> threads_;    // the threads that run the piles
  std::vector<int> thread_pile_;            // by slot of threads_
  std::atomic<unsigned long> direct_{0};    // records written at once, by any thread
};

// Combine a solver status into a word that several piles may write at once.
void combine_solver_status(int& word, int value);

}  // namespace trelk::io
