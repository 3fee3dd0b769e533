// Opening a file of the run's set by its record of Names.dat. Every stage that opens or
// reopens a file of the set during the run (scratch files read back, point files, the
// equivalent stiffness file) and every file of the cap-slab stage takes its name through
// these routines and opens it on the run's table of units (io::Units), so this header
// belongs to the floor that every subsystem may include. Three files of the run are
// opened elsewhere, each by a routine of its own: Names.dat (run/files.cpp, through the
// descriptor of the folder the call entered and locked), the stop file
// (core/stoprequest.hpp, read once per poll without waiting) and the lock file
// (core/folderlock.hpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "core/handover.hpp"
#include "io/units.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// The path by which record r's file is opened: its name without trailing blanks,
// relative names taken relative to the run's working folder. Empty when the name is.
std::string file_path(const RunContext& ctx, int r);

// The one opening of a file of the run: channel c on the file at path (io::Units::open).
// Every file the run writes or reads back is opened without following a symbolic link
// (io::Access); only the files it just reads may be links. Returns 0 or a positive error
// code (ENOENT for an empty path; ELOOP for a link under the name of a file to write,
// to create or to read back; io::kNotRegular for a scratch file or a file read back that
// is no regular file; io::kNotOwn for one of another user; io::kReplaced for one whose
// name no longer leads to the file the run made there; io::kOthersToWrite for a file of
// another user to write that the run may not remove; io::kOthersToRead for a file or
// link of another user read as the user's own).
int open_path(RunContext& ctx, int c, const std::string& path, io::Access access,
              io::Form form = io::Form::Formatted, bool big_buffer = false);

// True for the records of the scratch files (the stiffness and pushover points, the pile
// rows, the equivalent springs, the warnings of the pile loop, the summary tables): files
// the run writes for itself and reads back, which must be regular files.
bool scratch_record(int r);

// Open channel c on the file named by record r (open_path on file_path); a scratch file
// (scratch_record) to write is opened as io::Access::Scratch, so that anything but a
// regular file under its name (a FIFO, a device) is refused with io::kNotRegular. The
// input data file, where the host names the one it looked at (TRELK_INPUT_FD of trelk.h),
// stays open only when it is that very file (io::kNotExpected otherwise, nothing of it
// read). Returns 0 or a positive error code (also for an empty name).
int open_file(RunContext& ctx, int c, int r, io::Access access, io::Form form = io::Form::Formatted,
              bool big_buffer = false);

// What a failed opening's error code adds to the message that names the file: what stood
// under the name (a file, FIFO, symbolic link, folder, device or socket) and whose it was
// (the run's user or another user, by name and number, as the refusal saw it:
// io::Units::last_refusal, when that refusal is the latest of the run's table), why the
// run does not take it and what the user can do: for a link under the name, that the run
// does not write through it; for a scratch file or a file read back that is no regular
// file, that it must be one; for one of another user, that it must be the run's own; for
// one replaced or removed during the run, that the run reads back only the file it wrote,
// and what stands there now; for an input data file that is not the one the host named, its
// owner and how to go on; for a file of another user that the run would write and may
// not remove, the rule and how to go on; for a file or link of another user read, the rule
// and `remedy` when given, else a copy of one's own; for any other error the system's
// reason. Empty for 0.
std::string open_refusal(const RunContext& ctx, int err, const std::string& remedy = {});

// What the entry st is and whose, as a refusal names it: "THE FIFO OF ANOTHER USER, NAME
// (UID)", "THE FILE OF THE RUN'S USER, NAME (UID)", a symbolic link, folder, device or
// socket the same way.
std::string what_stands(const struct stat& st);

// The path the system gives the open file fd (/proc/self/fd): a file removed since it was
// opened ends in " (deleted)", a pipe reads "pipe:[N]"; empty where the system gives none.
std::string descriptor_path(int fd);

// How a refusal names what the host names in `variable` (a variable of HandedFile, whose
// number it holds): "TRELK_STOP_FD (7)", or "TRELK_STOP_FD (NO DESCRIPTOR NUMBER)".
std::string handed_name(const char* variable, int number);

// open_refusal of the run's latest refused opening when it was of path (as opened); empty
// otherwise. For the messages of stages that keep no error code.
std::string refusal_of(const RunContext& ctx, const std::string& path);

// Open the progress file (record 13) for one record, replacing what it held; false when it
// cannot be opened, and the record is then skipped (the status stays as it is). The first
// time in a run that a progress file of another user or a symbolic link under its name is
// refused, the runtime log says so with a warning naming the file and the reason, once: a
// host or its user who watches the file sees no record, and the log tells why. A FIFO
// without a reader (a host that reads the records as a pipe when it likes) is skipped
// without a word.
bool open_progress(RunContext& ctx);

// The system's account of user uid: its name and primary group; false when it has none.
bool user_account(uid_t uid, std::string& name, gid_t& gid);

// The system's account of group gid: its name and listed members; false when it has none.
bool group_account(gid_t gid, std::string& name, std::vector<std::string>& members);

// The name of the user uid as the system's accounts give it, followed by its number in
// parentheses; the number alone for a user they do not know.
std::string user_name(uid_t uid);

// True when the two paths name the same file (the same resolved path, or the same file
// on disk). Stages that make file names of their own check them against the file set
// with it. A relative name is looked at in the folder the call entered, through its
// descriptor, as the run opens it: a host's thread that changes the working directory
// meanwhile changes no answer.
bool same_file(const RunContext& ctx, const std::string& a, const std::string& b);

// The files the host hands over by descriptor (core/handover.hpp), as the call took them
// at its start; taken now when it did not (a stage run alone, as tests run them).
const Handover& handover(RunContext& ctx);

}  // namespace trelk::run
