// The runtime log of a run as trelk's listing reads it: a line at a time, from the
// descriptor of the log the run wrote, keeping only what the listing prints (the end
// message, the reason of an error, the names of the analyses, their slab models and slab
// stops, the warnings counted with the first few different ones in full), in memory that
// does not grow with the log.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shared/logtexts.hpp"

namespace trelk::cli {

// The texts by which the files of the run are read: the engine writes them through the
// same names (shared/logtexts.hpp). The headings of a load case and a combination, and of
// the name under each, as the runtime log and the status file have them, after their
// leading blanks.
inline constexpr const char* kCaseHead = TRELK_TEXT_LOAD_CASE " :";
inline constexpr const char* kCaseName = TRELK_TEXT_CASE_NAME " :";
inline constexpr const char* kCombHead = TRELK_TEXT_LOAD_COMB " :";
inline constexpr const char* kCombName = TRELK_TEXT_COMB_NAME " :";

// What the listing takes from the runtime log, read in two passes over it (each_line).
struct LogView {
  // The number of the line that opens the end message (the last line of five blanks); the
  // number of lines when there is none.
  std::size_t end_line = 0;
  // The end message: the lines after that line.
  std::vector<std::string> end;
  // The reason of the error that ended the run, without the empty lines around it; empty
  // when the log gives none. It is the last error message ("**** INPUT ERROR ****",
  // "**** FILE ERROR ****", "**** FATAL ERROR ****") up to the end message, or else the
  // message that stands right above the end message (an analysis error's warning, such as
  // a depth beyond the extent of an input curve): its heading and the lines under it, with
  // no empty line between them and the end message; or a line "ERROR!!! ..." (a cross
  // section without torsional rigidity) standing above the end message, with empty lines
  // only between them.
  std::vector<std::string> error;
  // The number of the error message's first line (end_line when there is none).
  std::size_t error_from = 0;
  // The name of every load case ("LOAD CASE : k") and combination ("LOAD COMB. : c"),
  // keyed by that line without its indent.
  std::map<std::string, std::string> names;
  // The cases and combinations whose slab model the cap-slab option 2 wrote (keyed as the
  // names): those under whose heading the log says so. The model files themselves are
  // found in the run folder, not read from the log's line, whose names may hold any words.
  std::set<std::string> models;
  // Why the slab solution of a case or combination stopped below its full load, as the log
  // says it under the case's heading: the line that names the slab listing and, under it,
  // the attempt that failed last and how it ended.
  std::vector<std::pair<std::string, std::vector<std::string>>> stops;
};

LogView read_log(int fd);

// The different warnings printed on the console, of those the log holds.
inline constexpr std::size_t kWarningsShown = 3;

struct Warning {
  std::vector<std::string> lines;
  std::string where;  // "LOAD CASE :     k", "LOAD COMB. :     c", or empty for the input
};

// A warning as the console shows it: each different one (the same lines) once, in the
// order of its first appearance, with how often it stands in the log and the analyses it
// belongs to.
struct WarningGroup {
  std::vector<std::string> lines;
  std::size_t count = 0;
  std::vector<std::string> where;  // distinct, in order
};

// The warnings of the log, counted: how many, how many different (told apart by a hash of
// their lines), and the first kWarningsShown different ones in full, by rank.
struct WarningTally {
  std::size_t total = 0;
  std::size_t different = 0;
  bool more = false;  // more than 100,000 different: `different` is a floor
  std::vector<WarningGroup> first;
  std::unordered_set<std::size_t> seen;

  // The order in which the different warnings are shown, whatever their order in the log:
  // a reported state beyond the model's range first (0), then a cap slab's state whose pile
  // forces miss their load, with what removes the miss (1), then every other warning (2),
  // each kind in the order of the log.
  static int rank(const std::vector<std::string>& lines) {
    if (lines.empty()) return 2;
    if (lines.front().find(TRELK_TEXT_BEYOND_RANGE) != std::string::npos) return 0;
    if (lines.front().find(TRELK_TEXT_SLAB_MISS) != std::string::npos) return 1;
    return 2;
  }

  void add(const Warning& w);
};

// The warnings of the runtime log above its end message, each its lines: the opening line
// and the lines of its text under it, up to an empty line or the next warning (at most
// four lines), each without the blanks that fill it out to its record's width, and the
// analysis it belongs to (the load case or combination whose heading stands above it, or
// the input, read and echoed before the first); without those from line `skip` on (the
// error's message, printed apart).
WarningTally warnings(int fd, std::size_t end);

}  // namespace trelk::cli
