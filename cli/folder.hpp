// The run folder of a run: made where it is missing, locked, and cleared of an earlier
// run's files by a plan that is checked whole before its first change (clearing.hpp); then
// Names.dat, the stop file and the runtime log are made there. The files trelk writes into
// it, during the run too (the stop requests of Ctrl-C), are written by one rule here.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "others.hpp"
#include "runfiles.hpp"

namespace trelk::cli {

// Prepares the run folder of a run, a step at a time, each a part of its own:
//  1. the run folder (beside the input, or -d DIR) is looked at: a symbolic link of
//     another user under its name or on the way refuses the run before anything is made;
//  2. every name the run gives a file there fits the folder's longest file name;
//  3. the moment-curvature data beside the input (the user's own or the input owner's;
//     any other user's is refused) is read, where there is some to copy;
//  4. the folder is made where it is missing, a part at a time, and opened (run.folder_fd,
//     held to the end of the program: the folder every file of the run is made and read
//     through); a user's own link to nothing, something that is not a folder and a folder
//     the user may not write are said as such;
//  5. its lock is taken (the lock file's descriptor lock_fd, also held to the end, is named
//     to the engine in TRELK_LOCK_FD); another run there refuses the run, naming its
//     process and whose it is;
//  6. the clearing of an earlier run's files is planned whole (clearing.hpp): everything
//     in the way of the run, the lock file that could not be locked among it, refuses the
//     run in one refusal, nothing changed; else the plan is carried out;
//  7. the files trelk writes are made: the copied data, the stop file, Names.dat (names:
//     its text; run.names_fd, held to the end and named to the engine in TRELK_NAMES_FD)
//     and the runtime log (run.log_fd, held to the end).
// 0 when the folder is ready, else the exit code, with the reason said on standard error.
// others, when given, takes another user's files that the run reads as data, kept or
// removed by the clearing, for say_others_files (others.hpp) to say once the run has
// shown what it read.
int prepare_folder(Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd,
                   OthersFiles* others = nullptr);

// What stands under the name of the lock file trelk.lock in the run folder open on dir
// that keeps a lock from being taken there, a link not followed ("it is a FIFO (named
// pipe)", "it is a symbolic link, which is not followed", another file of another user
// that the user may not read, ...); held: the lock file trelk locked (-1: none), which is
// no fault. Empty when what stands there is trelk's own lock file, or nothing.
std::string lock_file_fault(int dir, int held);

// Removes the runtime log that trelk made for the run when the engine wrote nothing into
// it (a run refused before it opened its files) and it still stands under its name: such
// a run leaves no log behind.
void drop_unwritten_log(const Run& run);

// How write_run_file writes a file of the run: StopFile, a regular file written in place
// or made afresh, or a FIFO (a host may read the requests as a pipe), written without
// waiting; Fresh, made anew (O_EXCL) with the permissions given (at most 0644: writable by
// this user alone whatever the umask; Names.dat and the copied moment-curvature data, whose
// old files the plan removed).
enum class Kind { StopFile, Fresh };

// Writes text into the file f of the run folder open on dir (f itself when dir is -1)
// without following a symbolic link: a regular file there is written in place (for
// Kind::StopFile only one of the user's own: another user's file or FIFO is refused), a
// missing one is created afresh (it cannot be made through a link planted meanwhile), and a FIFO
// is written only for Kind::StopFile, never waiting (one without a reader takes trelk's
// "0" nowhere, and takes a stop request held open by trelk: its descriptor is then left in
// kept, when given, for trelk to close once the engine has read it; so is the descriptor
// of a Fresh file, which trelk then holds). Anything else in the way (a link, a folder, a
// device) is refused. False with why (the reason, naming no file) when the file cannot be
// written.
bool write_run_file(int dir, const fs::path& f, const std::string& text, Kind kind, std::string& why,
                    int* kept = nullptr, mode_t mode = 0644);

// What became of a request that put_stop_request put into the stop file: written, or
// not and why not; removed says whose file trelk removed to make its own (" was the
// file of another user (uid N)"), empty when it removed none.
struct StopWrite {
  bool written = false;
  std::string why;
  std::string removed;
};

// Writes text (a stop request, or the "0" that takes one back) into the stop file f of
// the run folder open on dir, by the rule of every file the run writes: a file or FIFO of
// the user's own is written in place (write_run_file, Kind::StopFile; kept as there), a
// missing one made afresh; another user's file or FIFO is never written into: removed and
// made afresh where the folder has no sticky bit and the user may remove it, else left as
// it is. A link, a folder or a device is not written either.
StopWrite put_stop_request(int dir, const fs::path& f, const std::string& text, int* kept = nullptr);

}  // namespace trelk::cli
