// The file set of a run and the protocol with the host.
//
// The host names every file of the run in Names.dat (28 records: a version text, three
// reserved records and 24 file names in a fixed order). OPENFILES reads the list into
// FILENAMES, opens the files that stay open for the whole run, writes the first progress
// record and polls the stop-request file. Every file has a fixed channel number; the
// stages that open files later take the names from FILENAMES by record number.
//
// PROGRESSFILE and STOPFILE are shared with the running host without locks: each is
// opened for one record only, so the host can read the progress and write a stop
// request at any moment. A progress record replaces the file's text without ever leaving
// it empty (io::Access::Replace), and a poll never waits on the stop file (a FIFO with
// no writer holds no request).
//
// Names.dat steers where every file of the run goes, so it is read only in the folder
// the run has locked and only when no other user could have written it or put it there:
// a regular file, not a link, of the user the run runs as, that others may not write and
// its group only when that group is the owner's own (owners_private_group), and, when the
// host names its descriptor in TRELK_NAMES_FD, the very file the host named. Any other
// ends the run with the status of a refused Names.dat (kStatusNamesRefused) before any
// file of the run is opened. Once the folder is locked, every file of the run with a
// relative name is opened in it, through its descriptor.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileopen.hpp"
#include "io/units.hpp"
#include "model/array.hpp"
#include "model/channels.hpp"
#include "model/filenames.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// Channel numbers (fch), Names.dat record numbers (frec) and FILENAMES live in the
// floor (model/channels.hpp, model/filenames.hpp); the names stay reachable from here.
namespace fch = model::fch;
namespace frec = model::frec;
using model::Filenames;

// same_file (core/fileopen.hpp) tells whether two paths name the same file.

// Take the lock of the run folder (core/folderlock.hpp), read Names.dat there, open the
// file set, write the first progress record and poll the stop request. Leaves the status
// 0, or sets 4 (stop request, every file left open), the folder-busy status (another run
// holds the run folder, another call of the process runs, or the lock can be neither
// taken nor checked: nothing read, no file opened), the status of a refused Names.dat
// (not followed: nothing opened) or the file-error status (Names.dat missing, short or
// unreadable; an output named like the input data file; a file of the set that cannot be
// opened).
void OPENFILES(RunContext& ctx, int& status);

// A user as the system's accounts know it, and a group with its listed members.
struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};
struct GroupEntry {
  std::string name;
  gid_t gid = 0;
  std::vector<std::string> members;
};

// The rule under which a Names.dat that its group may write is still followed: the group
// is the owner's own (the convention of user-private groups, under which a umask of 002
// is the default). True when the group is the owner's primary group and bears the
// owner's name, lists no member but the owner, and no user of `users` (the local password
// file) other than the owner has it as primary group. A group the system does not know,
// or an owner it does not know, is no private group (the caller does not ask).
bool owners_private_group(const Account& owner, const GroupEntry& group, const std::vector<Account>& users);

// Progress record: PROGOPEN opens PROGRESSFILE by its name (false when it cannot be
// opened: the record is then skipped); the writer writes the record on channel
// fch::PROGRESSFILE and PROGCLOSE closes it, which puts the record in place of what the
// file held. PROGWRITE does all three for a record of the given lines.
bool PROGOPEN(RunContext& ctx);
void PROGCLOSE(RunContext& ctx);
void PROGWRITE(RunContext& ctx, std::initializer_list<std::string_view> lines);

// The stop poll, STOPPOLL, is one routine for every poller of the run: core/stoprequest.hpp.

}  // namespace trelk::run
