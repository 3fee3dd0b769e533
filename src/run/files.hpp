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
// a regular file, not a link, of the user the run runs as, that no other user may write.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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
// holds the run folder, or its lock can be neither taken nor checked: nothing read, no
// file opened) or the file-error status (Names.dat missing, short, or refused as another
// user's or writable by others; an output named like the input data file; a file of the
// set that cannot be opened).
void OPENFILES(RunContext& ctx, int& status);

// Progress record: PROGOPEN opens PROGRESSFILE by its name (false when it cannot be
// opened: the record is then skipped); the writer writes the record on channel
// fch::PROGRESSFILE and PROGCLOSE closes it, which puts the record in place of what the
// file held. PROGWRITE does all three for a record of the given lines.
bool PROGOPEN(RunContext& ctx);
void PROGCLOSE(RunContext& ctx);
void PROGWRITE(RunContext& ctx, std::initializer_list<std::string_view> lines);

// The stop poll, STOPPOLL, is one routine for every poller of the run: core/stoprequest.hpp.

}  // namespace trelk::run
