#include "logview.hpp"

#include <algorithm>
#include <functional>

#include "text.hpp"

namespace trelk::cli {

namespace {

// A heading line of a message in the runtime log: "**** INPUT ERROR ****",
// "**** FILE ERROR ****", "**** FATAL ERROR ****", "**** WARNING ****", ...
bool message_heading(const std::string& line) {
  const std::string t = trim(line);
  return t.size() > 8 && t.rfind("****", 0) == 0 && t.compare(t.size() - 4, 4, "****") == 0 &&
         t.find_first_not_of('*') != std::string::npos;
}

bool error_heading(const std::string& line) {
  const std::string t = trim(line);
  return t == TRELK_TEXT_INPUT_ERROR || t == TRELK_TEXT_FILE_ERROR || t == TRELK_TEXT_FATAL_ERROR;
}

// A line that opens a warning in the runtime log, in every form the engine writes one: a
// heading "**** WARNING ****" over its text, "** WARNING **  TEXT" (the analyses, the
// piles, the load steps, the cap slab), "WARNING: TEXT" (the input reader), "WARNING :
// TEXT" (the echo, the stiffness reports) and the p-y builders' "----WARNING----" over
// their text or "WARNING-------TEXT".
bool warning_start(const std::string& line) {
  const std::string t = trim(line);
  const std::size_t b = t.find_first_not_of("*- ");
  if (b == std::string::npos || t.compare(b, 7, "WARNING") != 0) return false;
  const std::size_t after = b + 7;
  return after == t.size() || t[after] == ' ' || t[after] == ':' || t[after] == '*' || t[after] == '-';
}

// The words of the runtime log under the heading of a case or combination whose slab model
// the cap-slab option 2 wrote; the files follow them.
constexpr const char* kModelWritten = TRELK_TEXT_SLAB_MODEL_WRITTEN;

// The most lines kept of one message of the log (the end message, the reason of an
// error), and the most entries kept of each list read from it (the analyses' names, their
// slab models and slab stops; a run has at most 100 load cases and 100 combinations): the
// listing reads a log of any length in memory that does not grow with it.
constexpr std::size_t kMessageLines = 200;
constexpr std::size_t kKept = 4096;

// The most lines of a warning kept (its opening line and the lines of its text under it).
constexpr std::size_t kWarningLines = 4;
// The most different warnings told apart; a log with more says "more than" that many.
constexpr std::size_t kDistinctMax = 100000;

std::string rtrim(const std::string& s) {
  const auto e = s.find_last_not_of(" \t");
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace

LogView read_log(int fd) {
  LogView v;
  // Pass 1: where the end message starts.
  std::size_t n = 0, end_line = static_cast<std::size_t>(-1);
  each_line(fd, [&](const std::string& line) {
    if (line == TRELK_TEXT_END_MARK) end_line = n;
    ++n;
    return true;
  });
  v.end_line = end_line == static_cast<std::size_t>(-1) ? n : end_line;

  // Pass 2: the end message, the error's message and the analyses.
  std::size_t i = 0;
  std::size_t err_from = static_cast<std::size_t>(-1), para_from = static_cast<std::size_t>(-1);
  std::vector<std::string> err_lines, para_lines;
  bool para_closed = false;
  std::string prev, head, stop_head;
  bool have_prev = false, stop_open = false;
  const auto keep = [](std::vector<std::string>& to, const std::string& line) {
    if (to.size() < kMessageLines) to.push_back(line);
  };
  each_line(fd, [&](const std::string& line) {
    const std::string t = trim(line);
    // The name under a case's or combination's heading.
    if (have_prev) {
      const std::string ph = trim(prev);
      const bool cs = ph.rfind(kCaseHead, 0) == 0 && t.rfind(kCaseName, 0) == 0;
      const bool cb = ph.rfind(kCombHead, 0) == 0 && t.rfind(kCombName, 0) == 0;
      if ((cs || cb) && (v.names.size() < kKept || v.names.count(ph) != 0)) v.names[ph] = trim(t.substr(t.find(':') + 1));
    }
    prev = line;
    have_prev = true;
    // The slab models written and the slab stops, under the heading they follow.
    if (t.rfind(kCaseHead, 0) == 0 || t.rfind(kCombHead, 0) == 0) {
      head = t;
      stop_open = false;
    } else if (t.rfind(TRELK_TEXT_SLAB_STOPPED, 0) == 0 && !head.empty()) {
      stop_open = v.stops.size() < kKept;
      if (stop_open) v.stops.emplace_back(head, std::vector<std::string>{line});
    } else if (stop_open && (t.rfind(TRELK_TEXT_SLAB_LAST_ATTEMPT, 0) == 0 || t.rfind(TRELK_TEXT_SLAB_ATTEMPT_ENDED, 0) == 0)) {
      keep(v.stops.back().second, line);
    } else {
      stop_open = false;
    }
    if (t.rfind(kModelWritten, 0) == 0 && !head.empty() && v.models.size() < kKept) v.models.insert(head);
    // Above the end message: the last error message, and the last paragraph's message.
    if (i < v.end_line) {
      if (error_heading(line)) {
        err_from = i;
        err_lines.assign(1, line);
      } else if (err_from != static_cast<std::size_t>(-1)) {
        keep(err_lines, line);
      }
      if (t.empty()) {
        para_closed = true;
      } else {
        if (para_closed) {
          para_from = static_cast<std::size_t>(-1);
          para_lines.clear();
          para_closed = false;
        }
        if (message_heading(line) || t.rfind(TRELK_TEXT_ERROR_MARK, 0) == 0) {
          para_from = i;
          para_lines.assign(1, line);
        } else if (para_from != static_cast<std::size_t>(-1)) {
          keep(para_lines, line);
        }
      }
    } else if (i > v.end_line) {
      keep(v.end, line);
    }
    ++i;
    return true;
  });
  if (err_from != static_cast<std::size_t>(-1)) {
    v.error = std::move(err_lines);
    v.error_from = err_from;
  } else if (para_from != static_cast<std::size_t>(-1)) {
    v.error = std::move(para_lines);
    v.error_from = para_from;
  } else {
    v.error_from = v.end_line;
  }
  while (!v.error.empty() && trim(v.error.back()).empty()) v.error.pop_back();
  return v;
}

void WarningTally::add(const Warning& w) {
  ++total;
  auto g = std::find_if(first.begin(), first.end(), [&](const WarningGroup& f) { return f.lines == w.lines; });
  if (g == first.end()) {
    std::string joined;
    for (const std::string& l : w.lines) joined += l + '\n';
    const std::size_t h = std::hash<std::string>{}(joined);
    if (seen.count(h) != 0) return;
    if (seen.size() >= kDistinctMax) {
      more = true;
      return;
    }
    seen.insert(h);
    ++different;
    // After every shown warning of its rank or a higher one: one that falls beyond the
    // shown is not kept; one kept pushes the last shown out.
    const int r = rank(w.lines);
    const auto at = std::find_if(first.begin(), first.end(), [r](const WarningGroup& f) { return rank(f.lines) > r; });
    if (static_cast<std::size_t>(at - first.begin()) >= kWarningsShown) return;
    g = first.insert(at, WarningGroup{w.lines, 0, {}});
    if (first.size() > kWarningsShown) first.pop_back();
  }
  ++g->count;
  if (g->where.size() < kKept && std::find(g->where.begin(), g->where.end(), w.where) == g->where.end())
    g->where.push_back(w.where);
}

WarningTally warnings(int fd, std::size_t end) {
  WarningTally tally;
  std::string where;
  Warning open;
  bool is_open = false, heading = false;
  std::size_t indent = 0;
  // Line i, with the line after it (none at the end of the log): a heading of a load case
  // or combination is told by the name under it.
  const auto take = [&](const std::string& line, const std::string* next) {
    const std::string head = trim(line);
    if (is_open) {
      // A heading's text stands under it; a warning of one line continues only on lines set
      // in deeper than itself (as "** WARNING **" continues its text), so that the next
      // line of the log (the input reader's next section) is not taken for its own.
      if (head.empty() || warning_start(line) || (!heading && line.find_first_not_of(' ') <= indent)) {
        tally.add(open);
        is_open = false;
      } else {
        open.lines.push_back(rtrim(line));
        if (open.lines.size() >= kWarningLines) {
          tally.add(open);
          is_open = false;
        }
      }
    }
    if (next != nullptr && ((head.rfind(kCaseHead, 0) == 0 && trim(*next).rfind(kCaseName, 0) == 0) ||
                            (head.rfind(kCombHead, 0) == 0 && trim(*next).rfind(kCombName, 0) == 0)))
      where = head;
    if (!warning_start(line)) return;
    heading = head.find_first_not_of("*- ", head.find("WARNING") + 7) == std::string::npos;
    indent = line.find_first_not_of(' ');
    open = Warning{{rtrim(line)}, where};
    is_open = true;
  };
  std::size_t i = 0;
  std::string prev;
  each_line(fd, [&](const std::string& line) {
    if (i > 0 && i - 1 < end) take(prev, &line);
    prev = line;
    return ++i <= end;
  });
  if (i > 0 && i - 1 < end) take(prev, nullptr);
  if (is_open) tally.add(open);
  return tally;
}

}  // namespace trelk::cli
