// The run folder of a run: made where it is missing, locked, and cleared of an earlier
// run's files by a plan that is checked whole before its first change; then Names.dat and
// the stop file are written there.
#pragma once

#include <string>

#include "runfiles.hpp"

namespace trelk::cli {

// Makes the run folder, takes its lock (held by the returned descriptor to the end of the
// program, and named to the engine in TRELK_LOCK_FD), replaces the files of an earlier run
// by the plan, copies the moment-curvature data beside the input in, and writes the stop
// file and Names.dat (names: its text). 0 when the folder is ready, else the exit code,
// with the reason said on standard error.
int prepare_folder(const Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd);

// Writes text into the file f of the run folder without following a symbolic link: a
// regular file there is written in place, a missing one is created afresh (it cannot be
// made through a link planted meanwhile), and a FIFO is written only where fifo_ok (the
// stop file, which a host may read as a pipe). Anything else in the way (a link, a
// folder, a device) is refused. False with why (the reason, naming no file) when the file
// cannot be written.
bool write_run_file(const fs::path& f, const std::string& text, bool fifo_ok, std::string& why);

}  // namespace trelk::cli
