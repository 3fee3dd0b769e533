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
// request at any moment.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "io/units.hpp"
#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// Channel numbers of the files of the set (Names.dat itself is read on channel 31).
namespace fch {
inline constexpr int RUNTIMEFILE = 10;
inline constexpr int STIFFPOINTS = 11;
inline constexpr int PUSHPOINTS = 12;
inline constexpr int PILESCRATCH = 13;
inline constexpr int RESULTTABLES = 14;
inline constexpr int INPUTDATA = 15;
inline constexpr int RESULTSFILE = 16;
inline constexpr int PLOTFILE = 17;
inline constexpr int SUMMARYFILE = 18;
inline constexpr int STATUSFILE = 19;
inline constexpr int LOADXFERFILE = 20;
inline constexpr int PROGRESSFILE = 21;
inline constexpr int STOPFILE = 22;
inline constexpr int EQSTIFFFILE = 23;
inline constexpr int EQMATRIXFILE = 24;
inline constexpr int WARNSCRATCH = 25;
inline constexpr int ITERTRACE = 26;
inline constexpr int TZDEPTHFILE = 27;
inline constexpr int CURVEDATA = 28;
inline constexpr int STIFFDUMP = 29;
inline constexpr int SUMMARYSCR = 30;
inline constexpr int NAMESFILE = 31;
inline constexpr int ECHOFILE = 32;
inline constexpr int MOMCURVFILE = 33;
inline constexpr int TZLISTFILE = 34;
}  // namespace fch

// Record numbers of Names.dat.
namespace frec {
inline constexpr int VERSION = 1;
inline constexpr int INPUTDATA = 5;
inline constexpr int ECHOFILE = 6;
inline constexpr int RESULTSFILE = 7;
inline constexpr int SUMMARYFILE = 8;
inline constexpr int PLOTFILE = 9;
inline constexpr int RUNTIMEFILE = 10;
inline constexpr int STATUSFILE = 11;
inline constexpr int RESULTTABLES = 12;
inline constexpr int PROGRESSFILE = 13;
inline constexpr int LOADXFERFILE = 14;
inline constexpr int STIFFPOINTS = 15;
inline constexpr int PUSHPOINTS = 16;
inline constexpr int PILESCRATCH = 17;
inline constexpr int STOPFILE = 18;
inline constexpr int EQSTIFFFILE = 19;
inline constexpr int EQMATRIXFILE = 20;
inline constexpr int WARNSCRATCH = 21;
inline constexpr int ITERTRACE = 22;
inline constexpr int TZDEPTHFILE = 23;
inline constexpr int CURVEDATA = 24;
inline constexpr int STIFFDUMP = 25;
inline constexpr int SUMMARYSCR = 26;
inline constexpr int MOMCURVFILE = 27;
inline constexpr int TZLISTFILE = 28;
}  // namespace frec

// FILENAMES: the 28 records of Names.dat as read, each at its fixed length (12 for
// records 1 and 4, 256 for the others; cut when longer, padded with blanks).
struct Filenames {
  static constexpr int kRecords = 28;
  static constexpr int kNameLength = 256;
  static constexpr int kShortLength = 12;
  model::FixedArray<std::string, 1, kRecords> records;
  bool loaded = false;  // all 28 records were read

  static int length(int r) { return (r == 1 || r == 4) ? kShortLength : kNameLength; }
  // Record r without its trailing blanks (empty before Names.dat has been read).
  std::string name(int r) const;
};

// The path by which record r's file is opened: its name without trailing blanks,
// relative names taken relative to the run's working folder. Empty when the name is.
std::string file_path(const RunContext& ctx, int r);

// Open channel c on the file named by record r. Returns 0 or a positive error code
// (also for an empty name).
int open_file(RunContext& ctx, int c, int r, io::Access access, io::Form form = io::Form::Formatted,
              bool big_buffer = false);

// True when the two paths name the same file (the same resolved path, or the same file
// on disk).
bool same_file(const std::string& a, const std::string& b);

// Read Names.dat, open the file set, write the first progress record and poll the stop
// request. Leaves the status 0, or sets 4 (stop request, every file left open), or the
// file-error status (Names.dat missing or short, an output named like the input data
// file, a file of the set that cannot be opened).
void OPENFILES(RunContext& ctx, int& status);

// Progress record: PROGOPEN opens PROGRESSFILE by its name, replacing what it held
// (false when it cannot be opened: the record is then skipped); the writer writes the
// record on channel fch::PROGRESSFILE and PROGCLOSE closes it. PROGWRITE does all three
// for a record of the given lines.
bool PROGOPEN(RunContext& ctx);
void PROGCLOSE(RunContext& ctx);
void PROGWRITE(RunContext& ctx, std::initializer_list<std::string_view> lines);

// Stop poll: opens STOPFILE by its name, reads one integer free-format and closes it.
// Returns the value read, 0 when the file cannot be opened or holds no integer. Only 1
// is a stop request; the poller then sets the status to 4.
int STOPPOLL(RunContext& ctx);

}  // namespace trelk::run
