#include "listing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "shared/hosttexts.hpp"
#include "folder.hpp"
#include "logview.hpp"
#include "shared/logtexts.hpp"
#include "text.hpp"
#include "trelk.h"

namespace trelk::cli {

namespace {

// "load case 1", "load cases 1, 2 and 4", "load combination 1", "the input", joined.
std::string analyses_named(const std::vector<std::string>& where) {
  std::vector<std::string> cases, combs;
  bool input = false;
  for (const std::string& w : where) {
    if (w.empty()) {
      input = true;
    } else {
      (w.rfind(TRELK_TEXT_LOAD_COMB, 0) == 0 ? combs : cases).push_back(trim(w.substr(w.find(':') + 1)));
    }
  }
  const auto list = [](const std::vector<std::string>& v, const char* one, const char* many) {
    std::string t = v.size() == 1 ? one : many;
    for (std::size_t i = 0; i < v.size(); ++i) t += (i == 0 ? " " : i + 1 == v.size() ? " and " : ", ") + v[i];
    return t;
  };
  std::vector<std::string> parts;
  if (input) parts.push_back("the input");
  if (!cases.empty()) parts.push_back(list(cases, "load case", "load cases"));
  if (!combs.empty()) parts.push_back(list(combs, "load combination", "load combinations"));
  std::string t;
  for (std::size_t i = 0; i < parts.size(); ++i) t += (i == 0 ? "" : ", ") + parts[i];
  return t;
}

// True when a report file holds nothing but the heading of the reports: the banner, the
// file names and the date block (and the summary's empty heading), as the files of a run
// that ended while reading its input do. Only small files are read.
bool heading_only(int dir, const fs::path& f, std::uintmax_t size) {
  if (size > 16384) return false;
  const std::vector<std::string> lines = split_lines(read_all(dir, f));
  std::size_t i = 0;
  bool block = false, dated = false;
  for (; i < lines.size() && !dated; ++i) {
    const std::string t = trim(lines[i]);
    if (t == TRELK_TEXT_DATE_BLOCK) block = true;
    if (block && t.rfind(TRELK_TEXT_DATE, 0) == 0) dated = true;
  }
  if (!dated) return false;
  for (; i < lines.size(); ++i) {
    const std::string t = trim(lines[i]);
    if (!t.empty() && t != TRELK_TEXT_SUMMARY_HEADING) return false;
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

// Runs of one kind in an analysis: how many, and the first of them as the status file
// names it.
struct RunsOfKind {
  std::string run;     // the line naming the first run, when the analysis had several runs
  std::string status;  // its status line
  int count = 0;
};

// A load case or combination of the status file with a run that did not end at the full
// load, or with a stiffness point whose target deflection was not reached.
struct Unfinished {
  std::string head;    // "LOAD CASE :     1" or "LOAD COMB. :     1", as the file has it
  std::string name;    // the case or combination name of the runtime log
  int runs = 0;        // the runs of the analysis with a final status line (code 10 is a step)
  RunsOfKind open;     // the runs that did not reach their whole load
  RunsOfKind missed;   // the last runs of target points accepted outside the tolerance (code 11)
  int skipped = 0;     // the runs not analysed, as the input asks (status code 9)
};

// The analyses of the status file that are not results at the full load: those that did
// not reach it, those whose target deflections were not all reached (every run at its whole
// load), and apart from them those the input asks not to analyse.
struct Analyses {
  std::vector<Unfinished> open;
  std::vector<Unfinished> missed;
  std::vector<Unfinished> skipped;
  std::vector<Unfinished> written;  // cap-slab option 2: the slab model written
};

// The load cases and combinations of the status file with a run that did not reach its
// whole load or its target. Status codes that do not count: 1 (the whole load reached), 5
// (a degree of freedom of a flexibility estimation without load, skipped) and 10 (a step
// of a target-deflection control, which another run of the same point follows); 9 (not
// analysed, as the input asks) is no failure either: an analysis whose runs all say so is
// listed apart. Code 11 (a target-deflection point whose last run, at its whole load, was
// accepted outside the target's tolerance) marks a target not reached; every other code
// counts as a run that did not reach its whole load, whatever its number. An analysis with a run line and no status line after it was cut short by
// the end of the run, unless the runtime log says that the cap-slab option 2 wrote its slab
// model (it analyses nothing and writes no status line): such an analysis is listed apart
// with its model files. Of several such runs the first is shown.
Analyses analyses(int dir, const fs::path& status_file, const LogView& log) {
  const auto& names = log.names;
  const auto& models = log.models;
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
    RunsOfKind& kind = code == 11 ? cur.missed : cur.open;
    if (++kind.count == 1) {
      kind.run = run;
      kind.status = status;
    }
  };
  auto name_it = [&] {
    if (const auto at = names.find(cur.head); at != names.end()) cur.name = at->second;
  };
  auto close_analysis = [&] {
    if (!in_analysis) return;
    const std::string cut = "(no status line: the run ended during this analysis)";
    const bool model = models.count(cur.head) != 0;
    if ((run_open || cur.runs == 0) && model && cur.open.count == 0 && cur.missed.count == 0) {
      name_it();
      out.written.push_back(cur);
      in_analysis = false;
      return;
    }
    if (run_open || cur.runs == 0) close_run(cut, -1);
    name_it();
    if (cur.open.count > 0) out.open.push_back(cur);
    if (cur.missed.count > 0) out.missed.push_back(cur);
    if (cur.open.count == 0 && cur.missed.count == 0 && cur.skipped == cur.runs) out.skipped.push_back(cur);
    in_analysis = false;
  };
  for (const std::string& line : split_lines(read_all(dir, status_file))) {
    const std::string t = trim(line);
    if (t.rfind(kCaseHead, 0) == 0 || t.rfind(kCombHead, 0) == 0) {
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

// The number of a heading line "LOAD CASE :     k" (comb false) or "LOAD COMB. :     c" (comb
// true), whatever the blanks around the colon (the echo's TABLE C has more); -1 for any
// other line.
long heading_number(const std::string& line, bool comb) {
  const std::string t = trim(line);
  const std::string word = comb ? TRELK_TEXT_LOAD_COMB : TRELK_TEXT_LOAD_CASE;
  if (t.rfind(word, 0) != 0) return -1;
  const std::string rest = trim(t.substr(word.size()));
  if (rest.empty() || rest[0] != ':') return -1;
  const std::string num = trim(rest.substr(1));
  if (num.empty() || num.size() > 6 || num.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(num);
}

// The load cases and combinations of the input (the headings of TABLE C of the echo, each
// with its name under it) that have no heading in the status file: a run that ended early
// (a stop, an error) never came to them.
struct NotStarted {
  std::vector<long> cases, combs;
};

NotStarted not_started(int dir, const fs::path& echo, const fs::path& status_file) {
  std::vector<long> seen_cases, seen_combs;
  for (const std::string& line : split_lines(read_all(dir, status_file))) {
    if (const long k = heading_number(line, false); k >= 0) seen_cases.push_back(k);
    if (const long c = heading_number(line, true); c >= 0) seen_combs.push_back(c);
  }
  NotStarted out;
  const std::vector<std::string> lines = split_lines(read_all(dir, echo));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string next = trim(lines[i + 1]);
    const long k = heading_number(lines[i], false), c = heading_number(lines[i], true);
    if (k >= 0 && next.rfind(TRELK_TEXT_CASE_NAME, 0) == 0 &&
        std::find(seen_cases.begin(), seen_cases.end(), k) == seen_cases.end())
      out.cases.push_back(k);
    if (c >= 0 && next.rfind(TRELK_TEXT_COMB_NAME, 0) == 0 &&
        std::find(seen_combs.begin(), seen_combs.end(), c) == seen_combs.end())
      out.combs.push_back(c);
  }
  return out;
}

// "load case 4", "load cases 3 and 4", "load cases 10 to 29", "load cases 1, 5 to 7 and 9":
// the numbers, three or more in a row as a range.
std::string numbers_named(const std::vector<long>& v, const char* one, const char* many) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < v.size();) {
    std::size_t j = i;
    while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
    if (j >= i + 2) {
      items.push_back(std::to_string(v[i]) + " to " + std::to_string(v[j]));
    } else {
      for (std::size_t k = i; k <= j; ++k) items.push_back(std::to_string(v[k]));
    }
    i = j + 1;
  }
  std::string t = v.size() == 1 ? one : many;
  for (std::size_t i = 0; i < items.size(); ++i) t += (i == 0 ? " " : i + 1 == items.size() ? " and " : ", ") + items[i];
  return t;
}

// Why the engine did not follow the run folder's Names.dat (the status of a refused
// Names.dat): trelk made it afresh, its own and writable by no other user, and named it to
// the engine, so what the engine found there was put in its place after trelk wrote it,
// or its mode was changed since. The rule itself in the engine's words.
std::string names_refusal_reason(const Run& r) {
  const fs::path names = r.folder / "Names.dat";
  struct stat st {}, made {};
  std::string kind;
  if (!stat_in(r.folder_fd, names, st)) {
    kind = "it is missing";
  } else if (!S_ISREG(st.st_mode)) {
    kind = "it is " + what_and_whose(st);
  } else if (st.st_uid != ::geteuid()) {
    kind = "it is the file of " + whose(st.st_uid);
  } else if (r.names_fd >= 0 && ::fstat(r.names_fd, &made) == 0 && !same_entry(made, st)) {
    kind = "it is a file of the same user, but not the one trelk made";
  } else if ((st.st_mode & S_IWOTH) != 0) {
    kind = "other users may write it";
  } else if ((st.st_mode & S_IWGRP) != 0) {
    kind = "its group may write it";
  } else {
    kind = "it is not the one trelk made";
  }
  return "the run folder's Names.dat " + names.string() + " was replaced after trelk wrote it: " + kind + "; " +
         TRELK_TEXT_NAMES_RULE + ", and wrote nothing. trelk writes Names.dat afresh at every run: run again, and "
         "where another user changes the run folder meanwhile, choose a folder of your own with -d";
}

// What stands under the name f of the run folder open on dir that the engine could not
// open as a file of the run, as st gives it (a link not followed); empty when nothing
// there keeps it out. A file it writes: a folder, a link, another user's file, one the
// user may not write; the moment-curvature data (read) only a folder, a link or file of
// another user.
std::string open_fault(int dir, const fs::path& f, const struct stat& st, bool read) {
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISLNK(st.st_mode) && (!read || st.st_uid != ::geteuid()))
    return st.st_uid == ::geteuid() ? "it is a symbolic link, which is not followed"
                                    : "it is a symbolic link of " + whose(st.st_uid) + ", which is not followed";
  if (st.st_uid != ::geteuid())
    return S_ISREG(st.st_mode) ? "it is the file of " + whose(st.st_uid) : "it is " + what_and_whose(st);
  if (!read && !may_write_in(dir, f)) return std::strerror(errno);
  return std::string();
}

// Why the engine gave the file-error status without a word in the runtime log, when the
// host can tell: Names.dat removed during the run; an output named like the input; else
// the first file of the engine's opening order that is missing, is a folder, a link,
// another user's or may not be written (the opening stops there, before the runtime log
// when it comes first); else a write that failed, the file system full. Each file is
// looked at under its name in the run folder, a link not followed: what the engine met.
// refusal: the reason refuses the input (its full path, by which the engine opens it, that
// the user cannot reach), said on standard error as every refusal.
std::string file_error_reason(const Run& r, bool& refusal) {
  refusal = false;
  const int dir = r.folder_fd;
  {
    const fs::path names = r.folder / "Names.dat";
    struct stat st {};
    if (!stat_in(dir, names, st)) {
      return "the run folder's Names.dat " + names.string() +
             " was removed after trelk wrote it: the engine found no list of the run's files, and wrote nothing";
    }
  }
  for (const FileKind& k : kKinds) {
    if (k.record == 18 || k.record == 27) continue;  // only read
    if (same_file(dir, r.file(k), r.input)) {
      return "the input file " + r.input.string() + " has the name of the " + k.what + " file (" + k.ext +
             ") of its run folder; rename it or choose another run folder with -d";
    }
  }
  // The input is the engine's first opening: where it failed, the engine wrote nothing
  // into the runtime log (it opens that file later). What stands under the input's name
  // now (the path trelk named to the engine) says why, and what to do.
  struct stat log_st {};
  const bool log_empty = r.log_fd < 0 || (::fstat(r.log_fd, &log_st) == 0 && log_st.st_size == 0);
  if (log_empty) {
    const std::string in = r.input.string();
    struct stat st {};
    if (::lstat(r.input_found.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        return "the input file " + in + " was removed during the run, after trelk looked at it: nothing stands under "
               "its name now, and the engine read nothing of it. Put the input back under its name and run again";
      }
      return "the input file " + in + " cannot be reached: " + std::strerror(errno) +
             ". Give the path of an input that you may read and run again";
    }
    if (::access(r.input_found.c_str(), R_OK) != 0) {
      const int err = errno;
      const std::string step = st.st_uid == ::geteuid()
                                   ? "Give yourself read permission on it (chmod u+r " + in + ") and run again"
                                   : std::string("Have its owner let you read it and run again");
      return "the input file " + in + " cannot be read: it is " + what_and_whose(st) + " (" + std::strerror(err) +
             "). " + step;
    }
    // trelk reached the input from where it was started; the engine opens it by the name
    // Names.dat gives, a full path, which a folder on the way that the user may not search
    // (above the folder trelk was started in) closes to it.
    std::string named;
    if (input_record(r, named) && fs::path(named).is_absolute() &&
        ::faccessat(AT_FDCWD, named.c_str(), R_OK, AT_EACCESS) != 0) {
      const int err = errno;
      refusal = true;
      return "the input file " + in + " cannot be reached by its full path " + named + " (" + std::strerror(err) +
             "), by which the engine opens it from the run folder" +
             (err == EACCES ? ": a folder on the way may not be searched by you" : "") +
             ". Run trelk where you may reach the input from /, or copy the input into a folder of your own, and run "
             "again";
    }
  }
  // The engine's opening order: the files that stay open, the moment-curvature data among
  // them (read, or made empty where there is none).
  for (int record : {6, 7, 8, 9, 10, 11, 12, 14, 27, 22, 23, 25, 26}) {
    const fs::path f = r.file_of(record);
    const char* what = "";
    for (const FileKind& k : kKinds)
      if (k.record == record) what = k.what;
    const std::string head = "the " + std::string(what) + " file " + f.string() + " cannot be opened: ";
    struct stat st {};
    if (!stat_in(dir, f, st)) {
      const bool writable = ::faccessat(dir >= 0 ? dir : AT_FDCWD, dir >= 0 ? "." : r.folder.c_str(), W_OK | X_OK,
                                        AT_EACCESS) == 0;
      return head + (writable ? std::string("it could not be created") : std::string(std::strerror(errno)));
    }
    if (const std::string fault = open_fault(dir, f, st, record == 27); !fault.empty()) return head + fault;
  }
  const fs::path log = r.file_of(10);
  struct statvfs vfs {};
  if ((dir >= 0 ? ::fstatvfs(dir, &vfs) : ::statvfs(r.folder.c_str(), &vfs)) == 0 && vfs.f_bavail == 0) {
    return "the runtime log " + log.string() + " and the other files of the run could not be written: " +
           std::strerror(ENOSPC);
  }
  return "a write to a file of the run failed: the runtime log " + log.string() + " holds no end message";
}

// The stage files that the run wrote: those that were not in the folder before it, or have
// changed since (before: slab_files of the folder before the run), in list order.
std::vector<fs::path> slab_files_written(const Run& r, const SlabSnapshot& before) {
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

// The slab model files among the stage files written (in list order) of the case or
// combination whose heading is head ("LOAD CASE :     k", "LOAD COMB. :     c"): NAME-caseK
// or NAME-combC, or NAME alone in a run of one case or combination; the finite-element
// input (.sfe) first, then the keyword layout (.skw).
std::vector<fs::path> model_files(const Run& r, const std::string& head, const std::vector<fs::path>& written) {
  const long group = head.rfind(TRELK_TEXT_LOAD_COMB, 0) == 0 ? 2 : 1;
  long number = -1;
  const std::string num = trim(head.substr(head.find(':') + 1));
  if (!num.empty() && num.size() <= 6 && num.find_first_not_of("0123456789") == std::string::npos) number = std::stol(num);
  std::vector<fs::path> out;
  for (const std::array<long, 2> at : {std::array<long, 2>{group, number}, std::array<long, 2>{0, 0}}) {
    for (const long kind : {1L, 0L}) {  // kSlabKinds: .sfe, then .skw
      for (const fs::path& f : written) {
        std::array<long, 3> key{};
        if (slab_file(r.stem, f.filename().string(), key) && key[0] == at[0] && key[1] == at[1] && key[2] == kind)
          out.push_back(f);
      }
    }
    if (!out.empty()) break;
  }
  return out;
}

// The runtime log that the listing reads: the run's own, the file trelk made before the
// run and holds open (run.log_fd), read through that descriptor whatever now stands under
// its name; or, where the engine wrote nothing into that file and a regular file of the
// user's own with no other name stands under the log's name, that file (remade): another
// file was put in the place of trelk's before the engine opened the log, and the engine,
// which never writes into another user's file, made its log afresh there; or, where trelk
// made none (the input stands under the log's name), the regular file under the name.
// What stands under the name when it is not the run's log is said, never read.
struct RunLog {
  int fd = -1;
  bool opened = false;   // fd opened here, closed with this
  std::string replaced;  // what stands in the log's place ("a FIFO", ...); empty when nothing does
  bool removed = false;  // nothing stands under the log's name
  bool remade = false;   // the engine made its log afresh in the place of trelk's (fd: that log)
  RunLog() = default;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog() {
    if (opened) ::close(fd);
  }
  bool changed() const { return removed || !replaced.empty(); }
  std::string said(const fs::path& log) const {
    if (removed) return "the runtime log " + log.string() + " was removed during the run";
    return "the runtime log " + log.string() + " was replaced during the run by " + replaced + ", which is not read";
  }
};

void open_run_log(const Run& run, RunLog& l) {
  const fs::path log = run.file_of(10);
  struct stat named {}, own {};
  const bool there = stat_in(run.folder_fd, log, named);
  const auto kind = [](const struct stat& st) -> std::string {
    return S_ISLNK(st.st_mode)    ? "a symbolic link"
           : S_ISFIFO(st.st_mode) ? "a FIFO"
           : S_ISREG(st.st_mode)  ? "another regular file"
                                  : "another kind of file";
  };
  if (run.log_fd >= 0 && ::fstat(run.log_fd, &own) == 0) {
    l.fd = run.log_fd;
    if (!there) {
      l.removed = true;
    } else if (!S_ISREG(named.st_mode) || !same_entry(named, own)) {
      l.replaced = kind(named);
      // trelk's file is held open, so no other file takes its number: one of the user's
      // own under the name, with no other name (no other file of the user's linked there),
      // where trelk's stayed empty, is the log the engine made afresh.
      if (own.st_size == 0 && S_ISREG(named.st_mode) && named.st_uid == ::geteuid() && named.st_nlink == 1) {
        const int fd = ::openat(run.folder_fd, log.filename().c_str(), kReadFlags);
        struct stat got {};
        if (fd >= 0 && ::fstat(fd, &got) == 0 && same_entry(got, named) && got.st_uid == ::geteuid()) {
          l.fd = fd;
          l.opened = true;
          l.remade = true;
          l.replaced.clear();
        } else if (fd >= 0) {
          ::close(fd);
        }
      }
    }
    return;
  }
  if (!there) return;
  if (!S_ISREG(named.st_mode)) {
    l.replaced = kind(named);
    return;
  }
  const int fd = run.folder_fd >= 0 ? ::openat(run.folder_fd, log.filename().c_str(), kReadFlags)
                                    : ::open(log.c_str(), kReadFlags);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    l.fd = fd;
    l.opened = true;
  } else if (fd >= 0) {
    ::close(fd);
  }
}

}  // namespace

SlabSnapshot slab_files(const Run& r) {
  SlabSnapshot out;
  // The folder trelk locked, listed and looked at through its descriptor; each entry a
  // regular file (a link is not followed).
  for (const fs::path& f : slab_entries(r.folder_fd, r.folder, r.stem)) {
    struct stat st {};
    if (!stat_in(r.folder_fd, f, st) || !S_ISREG(st.st_mode)) continue;
    out.emplace_back(f, std::pair<long long, long>(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  }
  return out;
}

void print_listing(const Run& run, int status, const SlabSnapshot& slab_before) {
  const int dir = run.folder_fd;
  const fs::path log = run.file_of(10);
  // The run's own log, whatever stands under its name now; what does is said, not read.
  RunLog own;
  open_run_log(run, own);
  struct stat own_st {};
  const bool have_log = own.fd >= 0 && ::fstat(own.fd, &own_st) == 0;
  const LogView view = have_log ? read_log(own.fd) : LogView{};
  if (own.changed() && have_log && own_st.st_size > 0)
    std::printf("trelk: %s; what follows is from the log the run wrote\n", visible(own.said(log)).c_str());
  if (own.remade)
    std::printf("trelk: another file was put under the name of the runtime log %s after trelk made it, before the "
                "engine opened it; the engine wrote its whole log afresh in its place, a file of your own, and what "
                "follows is from it\n",
                visible(log.string()).c_str());
  // The end message of the status, as the runtime log holds it (with the fault's text
  // under it after an internal error).
  const std::vector<std::string>& msg = view.end;
  for (const std::string& l : msg) std::printf("%s\n", visible(l).c_str());
  // After any error, what the engine wrote about it (an input error: the section, the line
  // and its text, the reason; an analysis error: its warning, such as the depth beyond a
  // curve), so that nobody has to look for it in the log.
  const bool failed = status != TRELK_STATUS_COMPLETED && status != TRELK_STATUS_STOPPED;
  // A lock file put in the place of the one trelk locked: the engine's words are for its
  // host (trelk, which holds its lock of the folder); trelk says what the user does.
  const std::string lock_fault = status == TRELK_STATUS_FOLDER_BUSY ? lock_file_fault(dir, run.lock_fd) : std::string();
  const std::vector<std::string> err = failed && lock_fault.empty() ? view.error : std::vector<std::string>{};
  if (!err.empty()) {
    std::printf("\nthe runtime log %s says:\n", visible(log.string()).c_str());
    for (const std::string& l : err) std::printf("%s\n", visible(l).c_str());
  }
  if (status == TRELK_STATUS_ALLOC_FAIL) {
    std::printf("trelk: the engine ran out of memory (status %d)\n", status);
  } else if (status == TRELK_STATUS_FILE_ERROR && err.empty()) {
    // An input that the engine cannot reach by the name trelk gave it is refused as every
    // refusal is, on standard error.
    bool refusal = false;
    const std::string reason = visible(file_error_reason(run, refusal));
    std::fprintf(refusal ? stderr : stdout, "trelk: %s (status %d)\n", reason.c_str(), status);
  } else if (status == TRELK_STATUS_NAMES_REFUSED) {
    std::printf("trelk: %s (status %d)\n", visible(names_refusal_reason(run)).c_str(), status);
  } else if (status == TRELK_STATUS_INPUT_ERROR && err.empty()) {
    std::printf("trelk: an error in the input data file (status %d); see %s\n", status, visible(log.string()).c_str());
  } else if (status == TRELK_STATUS_FOLDER_BUSY) {
    // trelk held the folder's lock through the call, so no other run can hold it: a lock
    // file put in the place of the one trelk locked (a FIFO, a link) is what the engine
    // could not lock.
    if (!lock_fault.empty()) {
      // The engine's rule in words that fit what stands there: a regular file is refused
      // for being another file than the one locked (the engine, holding that file's lock
      // itself, writes why into the runtime log), anything else for being no regular file.
      struct stat now {};
      const bool regular = stat_in(dir, run.folder / TRELK_LOCK_FILE, now) && S_ISREG(now.st_mode);
      const char* rule = regular ? "the engine runs only under the lock of the file that trelk locked, which no longer "
                                   "stands under that name, so it read nothing and wrote only why into the runtime log"
                                 : "the engine takes the lock only on a regular file that it may read, so it read and "
                                   "wrote nothing";
      std::printf("trelk: the run folder's lock file %s was replaced after trelk locked the folder: %s; %s (status "
                  "%d). Remove %s (or have its owner remove it) and run again\n",
                  visible((run.folder / TRELK_LOCK_FILE).string()).c_str(), lock_fault.c_str(), rule, status,
                  visible((run.folder / TRELK_LOCK_FILE).string()).c_str());
    } else {
      std::printf("trelk: another run holds the run folder %s; nothing was read or written (status %d)\n",
                  visible(run.folder.string()).c_str(), status);
    }
  } else if (msg.empty() && own.changed()) {
    // Something put in the log's place during the run: not read (a FIFO would hold trelk,
    // a link would lead to another file, another file is not the run's).
    std::printf("trelk: the run ended with status %d; %s\n", status, visible(own.said(log)).c_str());
  } else if (msg.empty()) {
    std::printf("trelk: the run ended with status %d\n", status);
  } else if (failed && err.empty()) {
    std::printf("trelk: the runtime log %s holds the run's messages up to the error (status %d)\n",
                visible(log.string()).c_str(), status);
  }

  // The warnings that the run wrote into the runtime log (the error's own message aside):
  // how many, and the first few, so that no warning stays unseen in the log. A run refused
  // for a busy folder wrote no log: the one there is the other run's.
  if (have_log && status != TRELK_STATUS_FOLDER_BUSY) {
    const WarningTally found =
        warnings(own.fd, std::min(view.end_line, err.empty() ? static_cast<std::size_t>(-1) : view.error_from));
    if (found.total > 0) {
      // Each different warning once, with how often the log holds it and where.
      const std::size_t shown = found.first.size();
      std::string head = "the run wrote " + std::to_string(found.total) + " warning" + (found.total == 1 ? "" : "s") +
                         " into the runtime log " + visible(log.string());
      if (found.more) {
        head += ", more than " + std::to_string(found.different) + " different";
      } else if (found.different < found.total) {
        head += ", " + std::to_string(found.different) + " different";
      }
      head += shown < found.different || found.more ? "; the first " + std::to_string(shown) + ":" : ":";
      std::printf("\n%s\n", head.c_str());
      for (const WarningGroup& g : found.first) {
        for (const std::string& l : g.lines) std::printf("%s\n", visible(l).c_str());
        const std::string times = g.count == 1 ? "once" : std::to_string(g.count) + " times";
        std::printf("     (%s, %s)\n", times.c_str(), visible(analyses_named(g.where)).c_str());
      }
    }
  }

  // The stage files of the cap slab that the run wrote.
  const std::vector<fs::path> written_now = slab_files_written(run, slab_before);

  // The load cases and combinations whose solution is partial or missing, so that none of
  // them is taken for a result, and apart from them those the input asks not to analyse.
  const fs::path status_file = run.file_of(11);
  if (struct stat sta {}; stat_in(dir, status_file, sta) && S_ISREG(sta.st_mode)) {
    const Analyses found = analyses(dir, status_file, view);
    if (!found.written.empty()) std::printf("\n");
    for (const Unfinished& u : found.written) {
      std::string line = "slab model written, not analysed (cap-slab option 2): " + u.head;
      if (!u.name.empty()) line += "  " + u.name;
      // The model files of the case that the run wrote into the folder: the finite-element
      // input, then the keyword layout.
      std::string files;
      for (const fs::path& f : model_files(run, u.head, written_now)) {
        if (!files.empty()) files += " and ";
        files += f.string();
      }
      line += ": " + (files.empty() ? std::string("no model file of it in the run folder") : files);
      std::printf("%s\n", visible(line).c_str());
    }
    if (!found.skipped.empty() || !found.open.empty() || !found.missed.empty()) std::printf("\n");
    for (const Unfinished& u : found.skipped) {
      std::string line = "not analysed, as the input asks: " + u.head;
      if (!u.name.empty()) line += "  " + u.name;
      std::printf("%s\n", visible(line).c_str());
    }
    // One line per analysis: its head, its name, and the first run of the kind listed.
    const auto line_of = [](const char* what, const Unfinished& u, const RunsOfKind& k) {
      std::string line = std::string(what) + u.head;
      if (!u.name.empty()) line += "  " + u.name;
      line += ": ";
      if (u.runs > 1) line += k.run + ": ";
      line += k.status;
      // Of the runs with a final status line: a step of a target-deflection control (code
      // 10), which another run of its point follows, is no run of its own.
      if (u.runs > 1)
        line += " (" + std::to_string(k.count) + " of " + std::to_string(u.runs) + " runs with a final status)";
      return line;
    };
    const auto& stops = view.stops;
    for (const Unfinished& u : found.open) {
      std::printf("%s\n", visible(line_of("not completed: ", u, u.open)).c_str());
      // A cap slab that stopped short: under it, why, as after a failed run.
      for (const auto& [head, why] : stops)
        if (head == u.head)
          for (const std::string& l : why) std::printf("%s\n", visible(l).c_str());
    }
    // Every run of these reached its whole load: what failed is the target of a point.
    for (const Unfinished& u : found.missed)
      std::printf("%s\n", visible(line_of("target not reached: ", u, u.missed)).c_str());
    if (!found.open.empty())
      std::printf("%zu load case(s) or combination(s) not completed at the full load; see %s\n", found.open.size(),
                  visible(status_file.string()).c_str());
    if (!found.missed.empty())
      std::printf("%zu load case(s) with a stiffness point whose target deflection was not reached; see %s\n",
                  found.missed.size(), visible(status_file.string()).c_str());
    if (!found.open.empty() || !found.missed.empty())
      std::printf("the reason of each is in the runtime log %s, under the case's heading\n",
                  visible(log.string()).c_str());
    // After a stop or an error, the cases and combinations of the input that the run never
    // came to, so that none of them is taken for done.
    if (status != TRELK_STATUS_COMPLETED) {
      const NotStarted ns = not_started(dir, run.file_of(6), status_file);
      std::string what;
      if (!ns.cases.empty()) what = numbers_named(ns.cases, "load case", "load cases");
      if (!ns.combs.empty())
        what += (what.empty() ? "" : ", ") + numbers_named(ns.combs, "load combination", "load combinations");
      if (!what.empty()) std::printf("not started (the run ended before them): %s\n", what.c_str());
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
  // Each a regular file of the user's own in the folder locked (a link under a name of the
  // run is none of its files, nor is another user's file, which the engine never writes).
  const auto size_of = [&](const fs::path& f) -> std::uintmax_t {
    struct stat st {};
    return stat_in(dir, f, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
               ? static_cast<std::uintmax_t>(st.st_size)
               : 0;
  };
  for (const FileKind& k : kKinds) {
    if (!k.report) continue;
    const fs::path f = run.file(k);
    // The runtime log listed only when it is the run's own.
    const std::uintmax_t size =
        k.record != 10 ? size_of(f) : !own.changed() && have_log ? static_cast<std::uintmax_t>(own_st.st_size) : 0;
    if (size == 0 || same_file(dir, f, run.input)) continue;
    if (status != TRELK_STATUS_COMPLETED && heading_only(dir, f, size)) continue;
    list(f, size, k.what);
  }
  for (const fs::path& f : written_now) {
    const std::uintmax_t size = size_of(f);
    if (size == 0) continue;
    std::array<long, 3> key{};
    slab_file(run.stem, f.filename().string(), key);
    list(f, size, kSlabKinds[key[2]].what);
  }
  if (!any) std::printf("no report files written\n");
}

}  // namespace trelk::cli
