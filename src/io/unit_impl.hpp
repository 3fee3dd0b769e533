// The state of one channel. Internal to the io layer: the formatter writes straight into
// a unit's line and output buffer, under the unit's internal lock.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "io/units.hpp"

namespace trelk::io {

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

  // Hand the output buffer to the file (no fflush).
  void drain();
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
