// The run folder of a run: made where it is missing, locked, and cleared of an earlier
// run's files by a plan that is checked whole before its first change; then Names.dat and
// the stop file are written there.
#pragma once

#include <string>

#include "runfiles.hpp"

namespace trelk::cli {

// Makes the run folder, opens it (run.folder_fd, held to the end of the program: the
// folder every file of the run is made and read through) and takes its lock (the lock
// file's descriptor lock_fd, also held to the end, is named to the engine in
// TRELK_LOCK_FD), replaces the files of an earlier run by the plan, copies the
// moment-curvature data beside the input in, and writes the stop file and Names.dat
// (names: its text). 0 when the folder is ready, else the exit code, with the reason said
// on standard error.
int prepare_folder(Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd);

// How write_run_file writes a file of the run: Regular, a regular file written in place
// or made afresh; StopFile, the same, or a FIFO (a host may read the requests as a pipe),
// written without waiting; Fresh, made anew (O_EXCL), readable by others but writable by
// this user alone whatever the umask (Names.dat, whose old file the plan removed).
enum class Kind { Regular, StopFile, Fresh };

// Writes text into the file f of the run folder open on dir (f itself when dir is -1)
// without following a symbolic link: a regular file there is written in place, a missing
// one is created afresh (it cannot be made through a link planted meanwhile), and a FIFO
// is written only for Kind::StopFile, never waiting (one without a reader takes trelk's
// "0" nowhere, and takes a stop request held open by trelk: its descriptor is then left in
// kept, when given, for trelk to close once the engine has read it). Anything else in the
// way (a link, a folder, a device) is refused. False with why (the reason, naming no
// file) when the file cannot be written.
bool write_run_file(int dir, const fs::path& f, const std::string& text, Kind kind, std::string& why,
                    int* kept = nullptr);

}  // namespace trelk::cli
