// The state of one channel. Internal to the io layer: the formatter writes straight into
// a unit's line and output buffer, under the unit's internal lock.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "io/ownfiles.hpp"
#include "io/units.hpp"

namespace trelk::io {

// What the units of one table share about their writes: the first file whose write
// failed, the bound that tests set on the bytes the files may still take, the folder in
// which relative names are opened and the scratch files made for the run.
struct WriteLedger {
  std::mutex mtx;
  int folder = AT_FDCWD;      // the run folder's descriptor, or the working directory
  std::vector<OwnFile> own;   // the scratch files of the run, by name
  std::string first_failed;  // path of the first file whose write failed; empty when none
  int first_why = 0;         // why it failed: kNoReader, kTookNothing, or 0 (the disk, the device)
  long long room = -1;       // bytes the files may still take; -1 without a bound
  std::string only;          // the one file the bound applies to; empty: every file
  long pipe_wait_ms = 60000;  // the longest wait of a write to a FIFO or device for room
  // The latest opening the table refused: its path, its error and what stood under the
  // name (its owner and kind), as the refusal saw it; seen marks an owner and kind taken
  // at the refusal itself, before the opening that made it returns.
  Refusal refusal;
  bool seen = false;
  // Keeps what stood under a refused name (st) as the refusal saw it. The caller holds
  // the lock.
  void saw(const struct stat& st) {
    refusal.present = true;
    refusal.uid = st.st_uid;
    refusal.mode = st.st_mode;
    seen = true;
  }

  void record(const std::string& path, int why) {
    std::lock_guard<std::mutex> g(mtx);
    if (!first_failed.empty()) return;
    first_failed = path.empty() ? std::string("?") : path;
    first_why = why;
  }
  long pipe_wait() {
    std::lock_guard<std::mutex> g(mtx);
    return pipe_wait_ms;
  }
  // How many of the n bytes of a write to path the files still take.
  std::size_t allowance(const std::string& path, std::size_t n) {
    std::lock_guard<std::mutex> g(mtx);
    if (room < 0 || (!only.empty() && path != only)) return n;
    const std::size_t take = static_cast<std::size_t>(room) < n ? static_cast<std::size_t>(room) : n;
    room -= static_cast<long long>(take);
    return take;
  }
};

class Unit {
 public:
  // Public line lock: held by callers that build one line out of several appends.
  std::mutex line_mtx;
  // Internal lock: guards everything below; held for one whole record.
  std::mutex mtx;

  std::FILE* f = nullptr;
  std::string path;
  Access access = Access::Write;
  Form form = Form::Formatted;
  bool big = false;
  // The file written is no regular file (a FIFO, a device): its descriptor does not wait,
  // and a write waits for room at most the pipe wait (drain).
  bool pipe = false;
  // A FIFO written: f holds it by a descriptor that neither reads nor writes it (the run
  // is never its own reader, so that what nobody reads never vanishes into the pipe), and
  // `writer` is its write end, opened once a process reads the FIFO: at the opening when
  // one does already, else at the first write, which waits for one at most the pipe wait.
  bool fifo = false;
  int writer = -1;
  // Access::Replace: the text goes in at the close (replace_content); link_at is the name
  // under which a file made without one is linked in then.
  std::string link_at;
  // The folder in which a relative name of the unit was opened (the table's, at the open).
  int base = AT_FDCWD;
  // A write to the file has failed since it was opened: a short write, a failed flush or a
  // failed close. Kept until the channel is opened again.
  bool failed = false;
  WriteLedger* ledger = nullptr;  // the table's, set when the table is made

  // Output buffer (bytes not yet handed to the file) and its flush threshold.
  std::string out;
  std::size_t out_limit = 0;

  // The unfinished line: its text, and the blanks of an X edit that are still pending
  // (they appear only when more characters follow on the same line).
  std::string line;
  int pending = 0;
  bool line_open = false;

  long line_no = 0;           // formatted input: number of the line last read
  enum Op { None, Rd, Wr } last = None;
  std::string rdbuf;          // formatted input: reused line buffer

  bool is_open() const { return f != nullptr; }

  // Hand the output buffer to the file (no fflush). A short write marks the unit failed.
  void drain();
  // drain for a FIFO or device: each write waits for room (and a FIFO first for a
  // process that reads it) at most the pipe wait; after a failed one nothing more is
  // written.
  void drain_pipe();
  // Access::Replace at the close: the whole text written over the file's start in one
  // write, the file cut to its length (a FIFO or device takes it only at once).
  void replace_content();
  // drain, then fflush; a failure of either marks the unit failed.
  void push();
  // Marks the unit failed and records its file as the table's first failed one, with why
  // (kNoReader, kTookNothing, 0 for anything else).
  void fail(int why = 0);
  // Before a read: push pending writes and position the stream for reading.
  void to_read();
  // Before a write: position the stream for writing after reads.
  void to_write();

  // Line primitives (caller holds mtx).
  void put(std::string_view text) {
    if (!text.empty()) {
      if (pending > 0) {
        line.append(static_cast<std::size_t>(pending), ' ');
        pending = 0;
      }
      line.append(text);
    }
    line_open = true;
  }
  void finish_line() {
    to_write();
    out.append(line);
    out.push_back('\n');
    line.clear();
    pending = 0;
    line_open = false;
    if (out.size() >= out_limit) drain();
  }
};

}  // namespace trelk::io
