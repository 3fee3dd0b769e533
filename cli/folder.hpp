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

}  // namespace trelk::cli
