// trelk: the host program of the engine.
//
//   trelk [-d DIR] [--] INPUT
//
// checks that INPUT is a regular file, prepares a run folder (by default beside INPUT,
// named after it) under the folder's lock, writes Names.dat there with the names of every
// file of the run derived from INPUT's name, runs ITRELK in that folder, shows the
// progress while the run goes, turns Ctrl-C into a stop request, and at the end prints the
// end message, the reason of an error as the runtime log holds it, the load cases and
// combinations whose status lines say they did not reach their whole load (and apart those
// not analysed on purpose and those whose cap-slab model was written), and the report files
// written (the cap-slab stage's files among them); text from the run's files is
// printed with its control characters escaped. The exit status is the run's status.
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "trelk.h"

namespace fs = std::filesystem;

namespace {

// The files of a run, by record of Names.dat (5 to 28): one fixed extension per kind.
struct FileKind {
  int record;
  const char* ext;   // appended to the input's name without its extension
  const char* what;
  bool report;       // a file for the user to read after the run
};

constexpr FileKind kKinds[] = {
    {6, ".ech", "input echo", true},
    {7, ".res", "results", true},
    {8, ".sum", "summary", true},
    {9, ".plt", "curves for plotting", true},
    {10, ".log", "runtime log", true},
    {11, ".sta", "status of every analysis", true},
    {12, ".tab", "compact result tables", true},
    {13, ".prg", "progress (latest record)", false},
    {14, ".ltr", "load-transfer tables", true},
    {15, ".kpt", "scratch: stiffness points", false},
    {16, ".ppt", "scratch: pushover points", false},
    {17, ".pls", "scratch: pile result rows", false},
    {18, ".stop", "stop request", false},
    {19, ".eqk", "scratch: equivalent pile springs", false},
    {20, ".eqm", "equivalent stiffness matrices", true},
    {21, ".wrn", "scratch: warnings of the pile loop", false},
    {22, ".itr", "trace of the cap iteration", true},
    {23, ".tzd", "t-z tables along depth", true},
    {24, ".crv", "curve file", true},
    {25, ".kdp", "pile-head stiffness dump", true},
    {26, ".sms", "scratch: summary tables", false},
    {27, ".mcv", "moment-curvature data (read)", false},
    {28, ".tzl", "generated axial curve tables", true},
};

constexpr const char* kVersion = "TRELK 1.0";
constexpr std::size_t kNameLength = 256;  // characters of a file name in Names.dat

// Exit codes of the host itself (the engine's statuses are 0 to 36 and 101 and up).
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;
constexpr int kExitCantCreate = 73;

volatile sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: trelk [-d DIR] INPUT\n"
               "\n"
               "Runs the pile-group analysis of the input data file INPUT.\n"
               "\n"
               "The run folder (by default beside INPUT, named after it without its\n"
               "extension; NAME.run when INPUT has none) receives Names.dat and every\n"
               "file of the run, named after INPUT with one extension per kind\n"
               "(.ech echo, .res results, .sum summary, .log runtime log, ...).\n"
               "A moment-curvature file NAME.mcv beside INPUT is copied in.\n"
               "\n"
               "While the run goes the latest progress record is shown; Ctrl-C asks the\n"
               "engine to stop (it ends in order with status 4); a second Ctrl-C kills.\n"
               "At the end the end message, the reason of an error as the runtime log\n"
               "NAME.log gives it, the load cases and combinations that did not reach\n"
               "their whole load and those the input asks not to analyse (from the status\n"
               "file NAME.sta) and the report files written are printed.\n"
               "\n"
               "One run at a time in a run folder: trelk and the engine lock the file\n"
               "trelk.lock there (every user who may run in the folder can take it), and\n"
               "a second run on a busy folder, or one that may not replace a file of an\n"
               "earlier run, changes nothing.\n"
               "\n"
               "options:\n"
               "  -d DIR   use DIR as the run folder (also -dDIR)\n"
               "  -h       show this help (also --help)\n"
               "  --       end of the options (for an INPUT whose name starts with -)\n"
               "\n"
               "exit status: the status of the run, whose end message is in NAME.log:\n"
               "  0        completed (some load cases may still be listed as not completed)\n"
               "  4        stopped on request (Ctrl-C)\n"
               "  3, 13, 21 to 36\n"
               "           an analysis error: the end message and the log say which\n"
               "  101      the engine ran out of memory\n"
               "  102      a file of the run cannot be opened, read or written\n"
               "  103      an error in the input data file (the log names the line)\n"
               "  104      an iterative march did not settle\n"
               "  105      an internal error of the engine (a fault to report)\n"
               "  106      the finite-element solution of the cap slab failed (NAME.slt)\n"
               "  107      another run holds the run folder\n"
               "(README.md, \"The host program trelk\", says more); and trelk's own:\n"
               "  64       wrong usage\n"
               "  66       INPUT missing or not a regular file\n"
               "  73       the run folder cannot be prepared, or another run is using it\n");
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_all(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Text of the run's files (the input's lines as the runtime log quotes them, case names)
// as the console may show it: every control character and every byte that is not part
// of a well-formed UTF-8 character is written as \xHH, so that no input can move the
// cursor, retitle or clear the terminal, or dump raw bytes on it. Well-formed characters
// (accents, symbols) pass unchanged, C1 controls (U+0080 to U+009F) excepted; the files
// keep the text as read.
std::string visible(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of a well-formed sequence starting here (0 when it is not one): no
    // overlong form, no surrogate, nothing above U+10FFFF.
    std::size_t len = 0;
    const auto cont = [&](std::size_t k) { return i + k < n && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    const unsigned char c1 = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0;
    if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      len = 2;
      if (c == 0xC2 && c1 < 0xA0) len = 0;  // a C1 control
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      len = 3;
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) len = 0;
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      len = 4;
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) len = 0;
    }
    if (len == 0) {
      escape(c);
      ++i;
      continue;
    }
    out.append(s, i, len);
    i += len;
  }
  return out;
}

// The progress record as one line: its non-empty lines, trimmed, joined.
std::string progress_text(const std::string& content) {
  std::string out;
  for (const std::string& l : split_lines(content)) {
    const std::string t = trim(l);
    if (t.empty()) continue;
    if (!out.empty()) out += " | ";
    out += t;
  }
  return out;
}

// The progress record in the fewest columns, for the live status line: the fixed words
// shortened ("- ANALYSIS FOR LOAD CASE" to "CASE", "ITERATION:" to "ITER", ...) and runs
// of blanks closed, so that the step and iteration numbers fit a narrow terminal.
std::string compact_progress(const std::string& text) {
  static const std::pair<const char*, const char*> kShort[] = {
      {"- ANALYSIS FOR LOAD CASE", "CASE"}, {"- ANALYSIS FOR LOAD COMB.", "COMB"},
      {"- ANALYSIS FOR LOAD COMB", "COMB"}, {"- ANALYSIS", "ANALYSIS"},
      {" proc.)", ")"},                     {"ITERATION:", "ITER"},
      {"TCUR:", "TCUR"},                      {"STEP:", "STEP"},
      {"POINT:", "POINT"},                  {"DOF:", "DOF"},
      {" | ", " "},
  };
  std::string s = text;
  for (const auto& [from, to] : kShort) {
    const std::string f = from;
    for (std::size_t at = s.find(f); at != std::string::npos; at = s.find(f, at + std::strlen(to)))
      s.replace(at, f.size(), to);
  }
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '(' || out.back() == '/')) continue;
    if ((c == '/' || c == ')') && !out.empty() && out.back() == ' ') out.pop_back();
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The live status line in at most width columns: the elapsed time and the compact
// record; when even that is too wide, the time goes first, then the record's start, so
// that its end (the step and the iteration) stays in view.
std::string status_line(double secs, const std::string& text, std::size_t width) {
  char head[32];
  std::snprintf(head, sizeof head, "[%.1f s] ", secs);
  const std::string record = compact_progress(text);
  if (std::strlen(head) + record.size() <= width) return head + record;
  if (record.size() <= width) return record;
  return record.substr(record.size() - width);
}

int terminal_width() {
  winsize w{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 10) return w.ws_col;
  return 80;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  if (!ea && !eb && ca == cb) return true;
  std::error_code ee;
  return fs::equivalent(a, b, ee) && !ee;
}

// The lines of the end message in the runtime log: everything after its last line of
// five blanks.
std::vector<std::string> end_message(const fs::path& log) {
  const std::vector<std::string> lines = split_lines(read_all(log));
  std::size_t from = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == "     ") {
      from = i + 1;
      break;
    }
  }
  return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end());
}

// A heading line of a message in the runtime log: "**** INPUT ERROR ****",
// "**** FILE ERROR ****", "**** FATAL ERROR ****", "**** WARNING ****", ...
bool message_heading(const std::string& line) {
  const std::string t = trim(line);
  return t.size() > 8 && t.rfind("****", 0) == 0 && t.compare(t.size() - 4, 4, "****") == 0 &&
         t.find_first_not_of('*') != std::string::npos;
}

bool error_heading(const std::string& line) {
  const std::string t = trim(line);
  return t == "**** INPUT ERROR ****" || t == "**** FILE ERROR ****" || t == "**** FATAL ERROR ****";
}

// The reason of the error that ended the run, as the runtime log holds it, without the
// empty lines around it; empty when the log gives none. It is the last error message
// ("**** INPUT ERROR ****", "**** FILE ERROR ****", "**** FATAL ERROR ****") up to the
// end message, or else the message that stands right above the end message (an analysis
// error's warning, such as a depth beyond the extent of an input curve): its heading and
// the lines under it, with no empty line between them and the end message; or a line
// "ERROR!!! ..." (a cross section without torsional rigidity) standing above the end
// message, with empty lines only between them.
std::vector<std::string> error_message(const fs::path& log) {
  const std::vector<std::string> lines = split_lines(read_all(log));
  std::size_t end = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == "     ") {
      end = i;
      break;
    }
  }
  while (end > 0 && trim(lines[end - 1]).empty()) --end;
  std::size_t from = end;
  for (std::size_t i = end; i-- > 0;) {
    if (error_heading(lines[i])) {
      from = i;
      break;
    }
  }
  if (from == end) {
    for (std::size_t i = end; i-- > 0;) {
      if (trim(lines[i]).empty()) break;
      if (message_heading(lines[i]) || trim(lines[i]).rfind("ERROR!!!", 0) == 0) {
        from = i;
        break;
      }
    }
  }
  return std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(end));
}

// True when a report file holds nothing but the heading of the reports: the banner, the
// file names and the date block (and the summary's empty heading), as the files of a run
// that ended while reading its input do. Only small files are read.
bool heading_only(const fs::path& f, std::uintmax_t size) {
  if (size > 16384) return false;
  const std::vector<std::string> lines = split_lines(read_all(f));
  std::size_t i = 0;
  bool block = false, dated = false;
  for (; i < lines.size() && !dated; ++i) {
    const std::string t = trim(lines[i]);
    if (t == "Time and Date of Analysis") block = true;
    if (block && t.rfind("Date:", 0) == 0) dated = true;
  }
  if (!dated) return false;
  for (; i < lines.size(); ++i) {
    const std::string t = trim(lines[i]);
    if (!t.empty() && t != "*****     SUMMARY FOR LOAD CASES AND COMBINATIONS      *****") return false;
  }
  return true;
}

// A line of the status file whose first word is a number is a status line; the number is
// its code (1 the run reached the full load, 10 a step of a target-deflection control that
// another run of the same point follows, 11 a target-deflection point accepted outside its
// tolerance).
bool status_code(const std::string& line, int& code) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 6) return false;
  code = std::stoi(word);
  return true;
}

// A load case or combination of the status file with a run that did not end at the full
// load.
struct Unfinished {
  std::string head;    // "LOAD CASE :     1" or "LOAD COMB. :     1", as the file has it
  std::string name;    // the case or combination name of the runtime log
  std::string run;     // the line naming the run shown, when the analysis had several runs
  std::string status;  // its status line
  int runs = 0;        // the runs of the analysis
  int open = 0;        // the runs that did not reach their whole load
  int skipped = 0;     // the runs not analysed, as the input asks (status code 9)
};

// The analyses of the status file that are not results at the full load: those that did
// not reach it, and apart from them those the input asks not to analyse.
struct Analyses {
  std::vector<Unfinished> open;
  std::vector<Unfinished> skipped;
  std::vector<Unfinished> written;  // cap-slab option 2: the slab model written (in `status`)
};

// The words of the runtime log under the heading of a case or combination whose slab model
// the cap-slab option 2 wrote; the files follow them.
constexpr const char* kModelWritten = "CAP SLAB MODEL WRITTEN: ";

// The name of every load case ("LOAD CASE : k") and combination ("LOAD COMB. : c") in the
// runtime log, keyed by that line without its indent.
std::vector<std::pair<std::string, std::string>> analysis_names(const fs::path& log) {
  std::vector<std::pair<std::string, std::string>> names;
  const std::vector<std::string> lines = split_lines(read_all(log));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string head = trim(lines[i]), next = trim(lines[i + 1]);
    const bool cs = head.rfind("LOAD CASE :", 0) == 0 && next.rfind("CASE NAME :", 0) == 0;
    const bool cb = head.rfind("LOAD COMB. :", 0) == 0 && next.rfind("COMB. NAME :", 0) == 0;
    if (cs || cb) names.emplace_back(head, trim(next.substr(next.find(':') + 1)));
  }
  return names;
}

// The slab models that the cap-slab option 2 wrote, by case or combination ("LOAD CASE : k"
// or "LOAD COMB. : c" as analysis_names keys them): the files that the runtime log names
// under the heading, up to the "; " that ends them.
std::vector<std::pair<std::string, std::string>> slab_models(const fs::path& log) {
  std::vector<std::pair<std::string, std::string>> models;
  std::string head;
  for (const std::string& line : split_lines(read_all(log))) {
    const std::string t = trim(line);
    if (t.rfind("LOAD CASE :", 0) == 0 || t.rfind("LOAD COMB. :", 0) == 0) head = t;
    if (t.rfind(kModelWritten, 0) == 0 && !head.empty()) {
      const std::string files = t.substr(std::strlen(kModelWritten));
      models.emplace_back(head, files.substr(0, files.find("; ")));
    }
  }
  return models;
}

// The load cases and combinations of the status file with a run that did not reach its
// whole load or its target. Status codes that do not count: 1 (the whole load reached), 5
// (a degree of freedom of a flexibility estimation without load, skipped) and 10 (a step
// of a target-deflection control, which another run of the same point follows); 9 (not
// analysed, as the input asks) is no failure either: an analysis whose runs all say so is
// listed apart. Every other code counts, whatever its number (11, a target not reached,
// among them). An analysis with a run line and no status line after it was cut short by
// the end of the run, unless the runtime log says that the cap-slab option 2 wrote its slab
// model (it analyses nothing and writes no status line): such an analysis is listed apart
// with its model files. Of several such runs the first is shown.
Analyses analyses(const fs::path& status_file, const fs::path& log) {
  const auto names = analysis_names(log);
  const auto models = slab_models(log);
  Analyses out;
  Unfinished cur;
  bool in_analysis = false, run_open = false;
  std::string run;
  auto close_run = [&](const std::string& status, int code) {
    ++cur.runs;
    if (code == 1 || code == 5) return;
    if (code == 9) {
      ++cur.skipped;
      return;
    }
    if (++cur.open == 1) {
      cur.run = run;
      cur.status = status;
    }
  };
  auto close_analysis = [&] {
    if (!in_analysis) return;
    const std::string cut = "(no status line: the run ended during this analysis)";
    const auto model = std::find_if(models.begin(), models.end(), [&](const auto& m) { return m.first == cur.head; });
    if ((run_open || cur.runs == 0) && model != models.end() && cur.open == 0) {
      cur.status = model->second;
      for (const auto& [head, name] : names)
        if (head == cur.head) cur.name = name;
      out.written.push_back(cur);
      in_analysis = false;
      return;
    }
    if (run_open || cur.runs == 0) close_run(cut, -1);
    if (cur.open > 0 || cur.skipped == cur.runs) {
      for (const auto& [head, name] : names)
        if (head == cur.head) cur.name = name;
      (cur.open > 0 ? out.open : out.skipped).push_back(cur);
    }
    in_analysis = false;
  };
  for (const std::string& line : split_lines(read_all(status_file))) {
    const std::string t = trim(line);
    if (t.rfind("LOAD CASE :", 0) == 0 || t.rfind("LOAD COMB. :", 0) == 0) {
      close_analysis();
      cur = Unfinished{};
      cur.head = t;
      in_analysis = true;
      run_open = false;
      run.clear();
      continue;
    }
    if (!in_analysis) continue;
    int code = 0;
    if (status_code(line, code)) {
      if (code != 10) close_run(t, code);
      run_open = false;
    } else if (!line.empty() && line[0] == ' ') {
      run = t;
      run_open = true;
    } else {
      close_analysis();  // an envelope marker or the heading of the combinations
    }
  }
  close_analysis();
  return out;
}

// The lock of the run folder (the file trelk.lock there): an exclusive flock, which the
// engine takes too. It belongs to the open file, so trelk holds it from before it changes
// anything in the folder until it has printed its listing, and names the descriptor to
// the engine (TRELK_LOCK_FD), which then runs under it. The file is made with the
// permissions of the run's other files and opened for reading where it may not be
// written: every user who may run in the folder can take the lock. The system drops the
// lock with the process, so a killed run never blocks the next.
enum class Lock { Held, Busy, Refused, Unlocked };

int open_lock_file(const fs::path& path) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int first = errno;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) errno = first;
  }
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// The process that holds a flock on the file of fd, from the system's table of locks; 0
// when it cannot be told.
long flock_holder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%ju", major(st.st_dev), minor(st.st_dev), static_cast<std::uintmax_t>(st.st_ino));
  std::ifstream in("/proc/locks");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string n, kind, adv, mode, pid, dev;
    if (!(w >> n >> kind) || kind != "FLOCK") continue;  // "->" marks a waiter
    if (!(w >> adv >> mode >> pid >> dev) || dev != id) continue;
    char* end = nullptr;
    const long v = std::strtol(pid.c_str(), &end, 10);
    if (*end == '\0' && v > 0) return v;
  }
  return 0;
}

Lock lock_folder(const fs::path& folder, int& fd, std::string& why) {
  const fs::path path = folder / "trelk.lock";
  fd = open_lock_file(path);
  if (fd < 0) {
    why = errno == EINVAL ? std::string("it is not a regular file") : std::string(std::strerror(errno));
    return Lock::Refused;
  }
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  const int err = r == 0 ? 0 : errno;
  long holder = 0;
  if (err == 0) {
    // A process that holds the record lock (fcntl) that hosts took before holds the folder too.
    struct flock who {};
    who.l_type = F_WRLCK;
    who.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &who) != 0 || who.l_type == F_UNLCK) return Lock::Held;
    holder = who.l_pid;
  } else if (err == EWOULDBLOCK) {
    holder = flock_holder(fd);
  }
  ::close(fd);
  fd = -1;
  if (err == 0 || err == EWOULDBLOCK) {
    why = holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
    return Lock::Busy;
  }
  why = std::strerror(err);
  return err == ENOLCK || err == EOPNOTSUPP ? Lock::Unlocked : Lock::Refused;
}

struct Run {
  fs::path input;   // as given
  fs::path folder;  // run folder
  std::string stem;
  fs::path file(const FileKind& k) const { return folder / (stem + k.ext); }
  fs::path file_of(int record) const {
    for (const FileKind& k : kKinds)
      if (k.record == record) return file(k);
    return fs::path();
  }
};

// The name of the input data file as Names.dat gives it: absolute when that fits the
// record, else relative to the run folder.
bool input_record(const Run& r, std::string& name) {
  std::error_code ec;
  const fs::path abs = fs::absolute(r.input, ec);
  name = abs.lexically_normal().string();
  if (name.size() <= kNameLength) return true;
  name = fs::relative(abs, fs::absolute(r.folder), ec).string();
  return !ec && !name.empty() && name.size() <= kNameLength;
}

// Why a name cannot stand in Names.dat (a record per line, trailing blanks dropped, at
// most kNameLength characters); empty when it can.
std::string name_fault(const std::string& s) {
  if (s.empty()) return "a name may not be empty";
  if (s.find('\n') != std::string::npos || s.find('\r') != std::string::npos) return "a name may not hold a line end";
  if (s.back() == ' ') return "a name may not end with a blank";
  if (s.size() > kNameLength) return "at most " + std::to_string(kNameLength) + " characters";
  return std::string();
}

bool may_write(const fs::path& p) { return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

// Why the engine gave the file-error status without a word in the runtime log, when the
// host can tell: an output named like the input; else the first file of the engine's
// opening order that is missing, is a folder or may not be written (the opening stops
// there, before the runtime log when it comes first); else a write that failed, the
// file system full.
std::string file_error_reason(const Run& r) {
  for (const FileKind& k : kKinds) {
    if (k.record == 18 || k.record == 27) continue;  // only read
    if (same_file(r.input, r.file(k))) {
      return "the input file " + r.input.string() + " has the name of the " + k.what + " file (" + k.ext +
             ") of its run folder; rename it or choose another run folder with -d";
    }
  }
  if (::access(r.input.c_str(), R_OK) != 0) {
    return "the input file " + r.input.string() + " cannot be read: " + std::strerror(errno);
  }
  for (int record : {6, 7, 8, 9, 10, 11, 12, 14, 22, 23, 25, 26}) {
    const fs::path f = r.file_of(record);
    const char* what = "";
    for (const FileKind& k : kKinds)
      if (k.record == record) what = k.what;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(f, ec);
    if (fs::is_directory(st)) return "the " + std::string(what) + " file " + f.string() + " cannot be opened: it is a folder";
    if (!fs::exists(st)) {
      const std::string why = may_write(r.folder) ? std::string("it could not be created") : std::strerror(errno);
      return "the " + std::string(what) + " file " + f.string() + " cannot be opened: " + why;
    }
    if (!may_write(f)) return "the " + std::string(what) + " file " + f.string() + " cannot be opened: " + std::strerror(errno);
  }
  const fs::path log = r.file_of(10);
  struct statvfs vfs {};
  if (::statvfs(r.folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0) {
    return "the runtime log " + log.string() + " and the other files of the run could not be written: " +
           std::strerror(ENOSPC);
  }
  return "a write to a file of the run failed: the runtime log " + log.string() + " holds no end message";
}

// The files of the cap-slab stage in the run folder: NAME, NAME-caseK or NAME-combK with
// one of five extensions, NAME the input's name without its extension.
struct SlabKind {
  const char* ext;
  const char* what;
};

constexpr SlabKind kSlabKinds[] = {
    {".skw", "cap slab: slab model, keyword layout"},
    {".sfe", "cap slab: slab model, finite-element input"},
    {".slt", "cap slab: listing of the slab solution"},
    {".sst", "cap slab: step data of the slab solution"},
    {".slg", "cap slab: log of the slab solution"},
};

// The order of a stage file in the list (the input's own first, then the load cases, then
// the combinations, each by number, and by kind), with its kind; false for any other name.
bool slab_file(const std::string& stem, const std::string& name, std::array<long, 3>& key) {
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
  const std::string rest = name.substr(stem.size());
  for (long k = 0; k < static_cast<long>(std::size(kSlabKinds)); ++k) {
    const std::string ext = kSlabKinds[k].ext;
    if (rest.size() < ext.size() || rest.compare(rest.size() - ext.size(), ext.size(), ext) != 0) continue;
    const std::string tag = rest.substr(0, rest.size() - ext.size());
    if (tag.empty()) {
      key = {0, 0, k};
      return true;
    }
    for (const auto& [word, group] : {std::pair<const char*, long>{"-case", 1}, std::pair<const char*, long>{"-comb", 2}}) {
      const std::string w = word;
      const std::string num = tag.substr(std::min(tag.size(), w.size()));
      if (tag.rfind(w, 0) == 0 && !num.empty() && num.size() <= 6 &&
          num.find_first_not_of("0123456789") == std::string::npos) {
        key = {group, std::stol(num), k};
        return true;
      }
    }
  }
  return false;
}

// The stage files of the run folder with their modification times.
std::vector<std::pair<fs::path, fs::file_time_type>> slab_files(const Run& r) {
  std::vector<std::pair<fs::path, fs::file_time_type>> out;
  std::error_code ec;
  for (fs::directory_iterator it(r.folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::array<long, 3> key{};
    if (!slab_file(r.stem, it->path().filename().string(), key)) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    const auto t = fs::last_write_time(it->path(), e2);
    if (!e2) out.emplace_back(it->path(), t);
  }
  return out;
}

// The stage files that the run wrote: those that were not in the folder before it, or have
// changed since (before: slab_files of the folder before the run), in list order.
std::vector<fs::path> slab_files_written(const Run& r, const std::vector<std::pair<fs::path, fs::file_time_type>>& before) {
  std::vector<std::pair<std::array<long, 3>, fs::path>> found;
  for (const auto& [p, t] : slab_files(r)) {
    const auto old = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == p; });
    if (old != before.end() && old->second == t) continue;
    std::array<long, 3> key{};
    slab_file(r.stem, p.filename().string(), key);
    found.emplace_back(key, p);
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Run run;
  std::string dir_opt;
  static const option kLong[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages below name the program as "trelk"
  for (int c; (c = getopt_long(argc, argv, ":hd:", kLong, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        usage(stdout);
        return 0;
      case 'd':
        dir_opt = optarg;
        break;
      case ':':
        std::fprintf(stderr, "trelk: -d needs a folder\n");
        usage(stderr);
        return kExitUsage;
      default:
        if (optopt != 0) {
          std::fprintf(stderr, "trelk: unknown option -%c\n", optopt);
        } else {
          std::fprintf(stderr, "trelk: unknown option %s\n", argv[optind - 1]);
        }
        usage(stderr);
        return kExitUsage;
    }
  }
  if (argc - optind > 1) {
    std::fprintf(stderr, "trelk: one input file only\n");
    usage(stderr);
    return kExitUsage;
  }
  if (argc - optind < 1 || argv[optind][0] == '\0') {
    usage(stderr);
    return kExitUsage;
  }
  run.input = argv[optind];

  // Ctrl-C asks the engine to stop; SA_RESETHAND makes a second one end the program.
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
  // A console that goes away (a pipe into `head`) must not end the run: writes to it then
  // fail, and trelk stops writing to it, lets the run end whole and exits with its status.
  signal(SIGPIPE, SIG_IGN);

  // The input must be a regular file (or a link to one): a folder, a FIFO, a device or a
  // socket is refused at once, before anything waits on it.
  struct stat in_st {};
  if (::stat(run.input.c_str(), &in_st) != 0) {
    std::fprintf(stderr, "trelk: no input data file %s (%s)\n", visible(run.input.string()).c_str(),
                 std::strerror(errno));
    return kExitNoInput;
  }
  if (!S_ISREG(in_st.st_mode)) {
    const char* kind = S_ISDIR(in_st.st_mode)    ? "a folder"
                       : S_ISFIFO(in_st.st_mode) ? "a FIFO (named pipe)"
                       : S_ISSOCK(in_st.st_mode) ? "a socket"
                       : S_ISCHR(in_st.st_mode) || S_ISBLK(in_st.st_mode) ? "a device"
                                                                          : "not a regular file";
    std::fprintf(stderr, "trelk: the input %s is %s; give an input data file (a regular file)\n",
                 visible(run.input.string()).c_str(), kind);
    return kExitNoInput;
  }
  std::error_code ec;
  const fs::path in_dir = run.input.has_parent_path() ? run.input.parent_path() : fs::path(".");
  run.stem = run.input.stem().string();
  const bool has_ext = run.input.has_extension() && !run.stem.empty();
  if (run.stem.empty()) run.stem = run.input.filename().string();
  run.folder = dir_opt.empty() ? in_dir / (has_ext ? run.stem : run.stem + ".run") : fs::path(dir_opt);

  // Names.dat: version, three reserved records, the input and the 23 derived names; made
  // before anything else, so that a name that cannot stand there leaves nothing behind.
  std::string input_name;
  if (!input_record(run, input_name)) {
    std::fprintf(stderr, "trelk: the input's path cannot be named in Names.dat (at most %zu characters)\n",
                 kNameLength);
    return kExitCantCreate;
  }
  if (const std::string fault = name_fault(input_name); !fault.empty()) {
    std::fprintf(stderr, "trelk: the input's path %s cannot be named in Names.dat: %s\n", visible(input_name).c_str(),
                 fault.c_str());
    return kExitCantCreate;
  }
  std::string names = std::string(kVersion) + "\n\n\n\n" + input_name + "\n";
  for (const FileKind& k : kKinds) {
    const std::string n = run.stem + k.ext;
    if (const std::string fault = name_fault(n); !fault.empty()) {
      std::fprintf(stderr, "trelk: the name %s cannot be used in Names.dat: %s\n", visible(n).c_str(), fault.c_str());
      return kExitCantCreate;
    }
    names += n + "\n";
  }

  if (fs::exists(run.folder, ec) && !fs::is_directory(run.folder, ec)) {
    std::fprintf(stderr, "trelk: %s exists and is not a folder\n", visible(run.folder.string()).c_str());
    return kExitCantCreate;
  }
  std::error_code made;
  fs::create_directories(run.folder, made);
  if (!fs::is_directory(run.folder, ec)) {
    const std::string why = made ? made.message() : (ec ? ec.message() : std::string("it is not a folder"));
    std::fprintf(stderr, "trelk: cannot create the run folder %s: %s\n", visible(run.folder.string()).c_str(),
                 why.c_str());
    return kExitCantCreate;
  }

  // One run at a time in the folder: the lock is taken before anything in it changes, and
  // a run going on there (another trelk, or another host's engine) is left alone. It is
  // held to the end of the listing; the engine runs under it.
  int lock_fd = -1;
  std::string lock_why;
  switch (lock_folder(run.folder, lock_fd, lock_why)) {
    case Lock::Busy:
      std::fprintf(stderr,
                   "trelk: the run folder %s is in use by another run%s; nothing in it was changed. Wait until that "
                   "run has ended, or choose another run folder with -d\n",
                   visible(run.folder.string()).c_str(), lock_why.c_str());
      return kExitCantCreate;
    case Lock::Refused:
      std::fprintf(stderr,
                   "trelk: the lock of the run folder %s cannot be taken (%s: %s), so another run could not be kept "
                   "out; nothing in it was changed\n",
                   visible(run.folder.string()).c_str(), visible((run.folder / "trelk.lock").string()).c_str(),
                   lock_why.c_str());
      return kExitCantCreate;
    case Lock::Unlocked:
      std::fprintf(stderr,
                   "trelk: the file system of the run folder %s has no locks (%s): the run goes on unlocked, and "
                   "nothing keeps another run out of the folder meanwhile\n",
                   visible(run.folder.string()).c_str(), lock_why.c_str());
      break;
    case Lock::Held:
      ::setenv("TRELK_LOCK_FD", std::to_string(lock_fd).c_str(), 1);
      break;
  }

  // The files of an earlier run are replaced: an output is removed (what is listed at the
  // end is then this run's), or emptied where it may be written but not removed; the stop
  // file and Names.dat are written where they may be, else replaced. A symbolic link under
  // a name of the run is removed, whatever it points at, so that nothing is written outside
  // the folder (a link under the moment-curvature name stays when it leads to data and
  // nothing is copied over it). Every change is checked before the first is made: a file
  // that can be neither replaced nor written refuses the run with the folder as found.
  const fs::path mcv_src = in_dir / (run.stem + ".mcv");
  const fs::path mcv_dst = run.file_of(27);
  const bool copy_mcv = fs::is_regular_file(mcv_src, ec) && !same_file(mcv_src, mcv_dst);
  const fs::path stop_file = run.file_of(18);
  const fs::path progress_file = run.file_of(13);
  const fs::path names_file = run.folder / "Names.dat";
  struct stat dir_st {};
  const bool folder_ok = ::stat(run.folder.c_str(), &dir_st) == 0 &&
                         ::faccessat(AT_FDCWD, run.folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const int folder_errno = errno;
  if (!folder_ok) {
    std::fprintf(stderr, "trelk: cannot write into the run folder %s: %s; nothing in it was changed\n",
                 visible(run.folder.string()).c_str(), std::strerror(folder_errno));
    return kExitCantCreate;
  }
  // Why the entry st of the folder may not be removed; empty when it may.
  const auto removal_fault = [&](const struct stat& st) -> std::string {
    const uid_t me = ::geteuid();
    if ((dir_st.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir_st.st_uid != me)
      return std::string(std::strerror(EPERM)) + " (the folder lets only a file's owner remove it)";
    return std::string();
  };
  enum class How { Remove, Empty };
  std::vector<std::pair<fs::path, How>> plan;
  std::string refusal;
  fs::path refused;
  const auto plan_file = [&](const fs::path& f, bool in_place) {
    struct stat st {};
    if (!refusal.empty() || ::lstat(f.c_str(), &st) != 0) return;
    const std::string fault = removal_fault(st);
    if (S_ISLNK(st.st_mode)) {
      if (!fault.empty()) refusal = fault, refused = f;
      else plan.emplace_back(f, How::Remove);
      return;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return;  // a folder, ...: left to the engine
    if (in_place && may_write(f)) return;
    if (fault.empty()) {
      plan.emplace_back(f, How::Remove);
    } else if (S_ISREG(st.st_mode) && may_write(f)) {
      plan.emplace_back(f, How::Empty);
    } else {
      refusal = may_write(f) ? fault : std::string(std::strerror(errno));
      refused = f;
    }
  };
  for (const FileKind& k : kKinds) {
    const fs::path f = run.file(k);
    if (k.record == 18 || k.record == 27) continue;
    if (fs::is_regular_file(fs::symlink_status(f, ec)) && same_file(f, run.input)) continue;
    plan_file(f, false);
  }
  // The moment-curvature file is replaced only by a copy; otherwise only a link that leads
  // nowhere goes (the engine would create its file through it).
  if (copy_mcv || (fs::is_symlink(fs::symlink_status(mcv_dst, ec)) && !fs::exists(mcv_dst, ec)))
    plan_file(mcv_dst, copy_mcv);
  plan_file(stop_file, true);
  plan_file(names_file, true);
  if (!refusal.empty()) {
    std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s; nothing in the folder was changed\n",
                 visible(refused.string()).c_str(), refusal.c_str());
    return kExitCantCreate;
  }
  for (const auto& [f, how] : plan) {
    bool ok = true;
    if (how == How::Remove) {
      ok = fs::remove(f, ec) && !ec;
    } else {
      const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      ok = fd >= 0;
      if (ok) ::close(fd);
      if (!ok) ec.assign(errno, std::generic_category());
    }
    if (!ok) {
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s\n", visible(f.string()).c_str(),
                   ec.message().c_str());
      return kExitCantCreate;
    }
  }
  // The moment-curvature data beside the input, when there is some.
  if (copy_mcv && !fs::copy_file(mcv_src, mcv_dst, fs::copy_options::overwrite_existing, ec)) {
    std::fprintf(stderr, "trelk: cannot copy %s to %s: %s\n", visible(mcv_src.string()).c_str(),
                 visible(mcv_dst.string()).c_str(), ec.message().c_str());
    return kExitCantCreate;
  }
  const std::string stop_text = "0\n";
  for (const auto& [f, text] : {std::pair<const fs::path*, const std::string*>{&stop_file, &stop_text}, {&names_file, &names}}) {
    errno = 0;
    if (!write_all(*f, *text)) {
      std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s\n", visible(f->string()).c_str(),
                   std::strerror(errno ? errno : EIO));
      return kExitCantCreate;
    }
  }

  // The stage files of the cap slab already in the folder (an earlier run's, the models
  // that a solving run reads among them), so that the list at the end shows this run's.
  const auto slab_before = slab_files(run);

  // The engine works in the run folder; it runs on its own thread, which never takes
  // the interrupt, while this one watches the progress and the keyboard.
  const fs::path here = fs::current_path(ec);
  fs::current_path(run.folder, ec);
  if (ec) {
    std::fprintf(stderr, "trelk: cannot enter the run folder %s\n", visible(run.folder.string()).c_str());
    return kExitCantCreate;
  }
  const fs::path progress_here = progress_file.filename();
  const fs::path stop_here = stop_file.filename();

  // The engine thread says when it is done, so that the display loop, which looks at the
  // progress file at its own pace, returns as soon as the engine does.
  std::atomic<bool> done{false};
  std::mutex done_mutex;
  std::condition_variable done_cv;
  int status = 0;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  std::thread engine([&] {
    status = ITRELK(TRELK_HOST_KEY1, TRELK_HOST_KEY2);
    {
      std::lock_guard<std::mutex> lock(done_mutex);
      done = true;
    }
    done_cv.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  const bool live = isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  std::string shown;
  bool stop_sent = false;
  bool line_open = false;
  for (;;) {
    const bool finished = done.load();
    if (g_interrupted && !stop_sent) {
      stop_sent = write_all(stop_here, "1\n");
      if (line_open) std::fputc('\n', stderr);
      line_open = false;
      std::fprintf(stderr, "trelk: stop requested; the run ends in order (Ctrl-C again to kill)\n");
    }
    const std::string text = visible(progress_text(read_all(progress_here)));
    if (!text.empty() && text != shown && !std::ferror(stderr)) {
      shown = text;
      if (live) {
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string line = status_line(secs, text, static_cast<std::size_t>(terminal_width() - 1));
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        line_open = true;
      } else {
        std::fprintf(stderr, "progress: %s\n", text.c_str());
      }
      std::fflush(stderr);
    }
    if (finished) break;
    std::unique_lock<std::mutex> lock(done_mutex);
    done_cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load(); });
  }
  engine.join();
  if (line_open) std::fputc('\n', stderr);
  fs::current_path(here, ec);

  // The end message of the status, as the runtime log holds it (with the fault's text
  // under it after an internal error).
  const fs::path log = run.file_of(10);
  const bool have_log = fs::is_regular_file(log, ec);
  const std::vector<std::string> msg = have_log ? end_message(log) : std::vector<std::string>{};
  for (const std::string& l : msg) std::printf("%s\n", visible(l).c_str());
  // After any error, what the engine wrote about it (an input error: the section, the line
  // and its text, the reason; an analysis error: its warning, such as the depth beyond a
  // curve), so that nobody has to look for it in the log.
  const bool failed = status != TRELK_STATUS_COMPLETED && status != TRELK_STATUS_STOPPED;
  const std::vector<std::string> err = failed && have_log ? error_message(log) : std::vector<std::string>{};
  if (!err.empty()) {
    std::printf("\nthe runtime log %s says:\n", visible(log.string()).c_str());
    for (const std::string& l : err) std::printf("%s\n", visible(l).c_str());
  }
  if (status == TRELK_STATUS_ALLOC_FAIL) {
    std::printf("trelk: the engine ran out of memory (status %d)\n", status);
  } else if (status == TRELK_STATUS_FILE_ERROR && err.empty()) {
    std::printf("trelk: %s (status %d)\n", visible(file_error_reason(run)).c_str(), status);
  } else if (status == TRELK_STATUS_INPUT_ERROR && err.empty()) {
    std::printf("trelk: an error in the input data file (status %d); see %s\n", status, visible(log.string()).c_str());
  } else if (status == TRELK_STATUS_FOLDER_BUSY) {
    std::printf("trelk: another run holds the run folder %s; nothing was read or written (status %d)\n",
                visible(run.folder.string()).c_str(), status);
  } else if (msg.empty()) {
    std::printf("trelk: the run ended with status %d\n", status);
  } else if (failed && err.empty()) {
    std::printf("trelk: the runtime log %s holds the run's messages up to the error (status %d)\n",
                visible(log.string()).c_str(), status);
  }

  // The load cases and combinations whose solution is partial or missing, so that none of
  // them is taken for a result, and apart from them those the input asks not to analyse.
  const fs::path status_file = run.file_of(11);
  if (fs::is_regular_file(status_file, ec)) {
    const Analyses found = analyses(status_file, log);
    if (!found.written.empty()) std::printf("\n");
    for (const Unfinished& u : found.written) {
      std::string line = "slab model written, not analysed (cap-slab option 2): " + u.head;
      if (!u.name.empty()) line += "  " + u.name;
      // The files as the runtime log names them, a relative name in the run folder.
      std::string files;
      for (std::size_t at = 0; at <= u.status.size();) {
        std::size_t to = u.status.find(" AND ", at);
        if (to == std::string::npos) to = u.status.size();
        const fs::path f = u.status.substr(at, to - at);
        if (!files.empty()) files += " and ";
        files += (f.is_absolute() ? f : run.folder / f).string();
        at = to + 5;
      }
      line += ": " + files;
      std::printf("%s\n", visible(line).c_str());
    }
    if (!found.skipped.empty() || !found.open.empty()) std::printf("\n");
    for (const Unfinished& u : found.skipped) {
      std::string line = "not analysed, as the input asks: " + u.head;
      if (!u.name.empty()) line += "  " + u.name;
      std::printf("%s\n", visible(line).c_str());
    }
    for (const Unfinished& u : found.open) {
      std::string line = "not completed: " + u.head;
      if (!u.name.empty()) line += "  " + u.name;
      line += ": ";
      if (u.runs > 1) line += u.run + ": ";
      line += u.status;
      if (u.runs > 1) line += " (" + std::to_string(u.open) + " of " + std::to_string(u.runs) + " runs)";
      std::printf("%s\n", visible(line).c_str());
    }
    if (!found.open.empty()) {
      std::printf("%zu load case(s) or combination(s) not completed at the full load; see %s\n", found.open.size(),
                  visible(status_file.string()).c_str());
      std::printf("the reason of each is in the runtime log %s, under the case's heading\n",
                  visible(log.string()).c_str());
    }
  }

  // The files written. After an error or a stop they are the files of an incomplete run,
  // and a file that holds only the heading of the reports (the banner and the date) is not
  // offered as a report.
  std::printf("\nrun folder: %s\n", visible(run.folder.string()).c_str());
  bool any = false;
  // One row of the listing, under the heading that the first row brings.
  const auto list = [&](const fs::path& f, std::uintmax_t size, const char* what) {
    if (!any) {
      if (status == TRELK_STATUS_COMPLETED) {
        std::printf("report files written:\n");
      } else {
        std::printf("files of the incomplete run (status %d; their results are partial or missing):\n", status);
      }
    }
    any = true;
    std::printf("  %-40s %10ju bytes  %s\n", visible(f.string()).c_str(), size, what);
  };
  for (const FileKind& k : kKinds) {
    if (!k.report) continue;
    const fs::path f = run.file(k);
    if (!fs::is_regular_file(f, ec) || same_file(f, run.input)) continue;
    const auto size = fs::file_size(f, ec);
    if (ec || size == 0) continue;
    if (status != TRELK_STATUS_COMPLETED && heading_only(f, size)) continue;
    list(f, static_cast<std::uintmax_t>(size), k.what);
  }
  for (const fs::path& f : slab_files_written(run, slab_before)) {
    const auto size = fs::file_size(f, ec);
    if (ec || size == 0) continue;
    std::array<long, 3> key{};
    slab_file(run.stem, f.filename().string(), key);
    list(f, static_cast<std::uintmax_t>(size), kSlabKinds[key[2]].what);
  }
  if (!any) std::printf("no report files written\n");
  std::fflush(stdout);

  return (status >= 0 && status <= 255) ? status : 255;
}
