// The host's stop request: the one poll of the stop file (STOPPOLL), and the request as
// the long loops of a run read it.
//
// The driver, the load-case run and the cap analyses poll the stop file at their own
// moments (once before the input is read, once per cap iteration, before and after each
// case), all through STOPPOLL. A loop that can run long
// between those moments (the lateral iteration of a pile under a large iteration limit,
// the slab solution's iterations and attempts) asks here instead, cheaply: a loop's own
// counter lets it look only every kEvery-th time, and the file itself is read at most
// once per interval (100 ms) by whichever thread comes first, the others going on. A
// request seen once, by any poll, stays seen for the rest of the call, so every loop
// then ends at its next look and the run ends in order with the stopped status.
//
// The file is read as every poll reads it (read_stop_file): the first item, free-format,
// and only the integer 1 asks for a stop; a missing file or one holding anything else is
// no request. No read ever waits: a FIFO with no writer, or one whose writer has written
// nothing yet, holds no request. A host may also hand its request over a file of its
// own that it holds open (TRELK_STOP_FD_VARIABLE of trelk.h): every look reads that file
// too, from its start, and a 1 in either is a request. Safe to call from every thread of
// a pile loop.
#pragma once

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace trelk {
struct RunContext;
}

namespace trelk::run {

class StopRequest {
 public:
  // A loop looks at the request every kEvery-th count.
  static constexpr long kEvery = 8;

  StopRequest() = default;
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  // The stop file of the run (the path of record 18 of Names.dat, a relative one in the
  // folder open on dir); empty: none to read. held: the descriptor of the host's own
  // request file (read_held_request), -1 for none.
  void arm(std::string path, int dir = AT_FDCWD, int held = -1) {
    path_ = std::move(path);
    dir_ = dir;
    held_ = held;
  }
  // The descriptor of the host's own request file; -1 when the host hands none.
  int held() const { return held_; }
  // True once a stop was asked for, by any poll of the run.
  bool seen() const { return seen_.load(std::memory_order_relaxed); }
  // A stop request found by the driver's or a cap analysis's own poll.
  void set() { seen_.store(true, std::memory_order_relaxed); }
  // The look of a long loop at its count-th pass: true when a stop was asked for.
  bool poll(long count) {
    if (seen()) return true;
    if (count % kEvery != 0) return false;
    return check();
  }
  // A look without a counter (a loop whose passes are long): reads the file when the
  // interval since the last read has passed.
  bool check();
  // The least time between two reads of the file (tests may shorten it).
  void set_interval(std::chrono::nanoseconds interval) { interval_ns_ = interval.count(); }

 private:
  std::string path_;
  int dir_ = AT_FDCWD;
  int held_ = -1;
  std::atomic<bool> seen_{false};
  std::atomic<std::int64_t> next_ns_{0};
  std::mutex read_;
  std::int64_t interval_ns_ = 100'000'000;
};

// The value of a stop file's text as the poll reads it: the first item when it is an
// integer (blanks and line ends before it skipped, a repeat count r* before it taken
// off, a blank, comma, slash or line end or the end of the text after it), 0 otherwise.
int stop_value(const char* text, std::size_t n);

// The stop file at path read as every poll of the run reads it (the driver's, the
// load-case run's and the cap analyses' polls, and the looks of the long loops): opened
// without waiting (a FIFO with no writer holds no request, a device gives what it has),
// its first item read whatever blanks and line ends stand before it; its value
// (stop_value), 0 when the file cannot be opened or read or is a folder. A relative path
// is taken in the folder open on dir (the run folder), or in the working directory.
int read_stop_file(const std::string& path, int dir = AT_FDCWD);

// The host's own request file, open on fd (the descriptor a host names in
// TRELK_STOP_FD_VARIABLE, which it holds through the call): read as the stop file is, from
// its start (pread: the host's descriptor keeps its offset), and only when it is a regular
// file; its value, 0 for anything else or when fd is -1.
int read_held_request(int fd);

// The host's own request file as the call took it at its start (core/handover.hpp: the
// engine's duplicate of the descriptor that the host names in TRELK_STOP_FD_VARIABLE),
// when it is an open regular file; -1 otherwise (no variable, or one that named no such
// file: no request comes that way, as none comes from a missing stop file).
int handed_stop_fd(RunContext& ctx);

// Why the host's own request file (the descriptor that the host names in
// TRELK_STOP_FD_VARIABLE, as the call took it at its start) cannot carry a request: the
// variable holds no descriptor number, or names no open file of the host's, or a file that
// is no regular file, or one open only for writing or only by its path (O_PATH), which no
// poll can read; the text names the variable, what stands there and whose (the host's
// file by the path the system gives it) and the step that mends it. Empty when the host
// names none, or one that every poll can read. A host that asks for its stop through a
// file the run cannot read would wait for the stop in vain: the run does not start.
std::string handed_stop_refusal(RunContext& ctx);

// The stop poll of the driver, the load-case run and the cap analyses: the value of
// STOPFILE (record 18 of Names.dat) as read_stop_file reads it, or 1 when the host's own
// request file holds a request (read_held_request); only 1 asks for a stop,
// and the poller then sets the status to 4. A stop already seen by any poll or long loop
// of the run (ctx.run.stoprequest), or a work budget spent (ctx.run.workbudget, which
// counts every poll), answers 1 without a read; a request found is kept in
// ctx.run.stoprequest for the rest of the run. The seam stoppolled is called with the
// value of every read.
int STOPPOLL(RunContext& ctx);

}  // namespace trelk::run
