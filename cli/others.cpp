#include "others.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>

#include "logview.hpp"
#include "shared/logtexts.hpp"
#include "text.hpp"
#include "trelk.h"

namespace trelk::cli {

namespace {

// True when the run's input echo (a regular file of the user's own, read without following
// a link or waiting on a FIFO) holds the heading of the moment-curvature data read: the
// heading as its own line, as the echo writes it among its tables (after the first table's
// heading), never text of the input's title, which stands above every table and may hold
// any words. The echo writes it where the run comes to read such data, also where it then
// refuses the file it found.
bool echo_read_mcv(const Run& run) {
  static const std::string kHeading = std::string("       ") + TRELK_TEXT_MCV_HEADING;
  static const std::string kTable = "     * TABLE ";
  bool read = false, tables = false;
  const int fd = ::openat(run.folder_fd, run.file_of(6).filename().c_str(), kReadFlags);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    each_line(fd, [&](const std::string& line) {
      if (line.rfind(kTable, 0) == 0) tables = true;
      std::string bare = line;
      while (!bare.empty() && bare.back() == ' ') bare.pop_back();
      read = tables && bare == kHeading;
      return !read;
    });
  }
  if (fd >= 0) ::close(fd);
  return read;
}

// True when the entry e still stands under its name as the clearing found it (the same
// file of the same owner: a new file may take the number of one removed).
bool still_stands(const Run& run, const OthersEntry& e) {
  struct stat now {};
  return stat_in(run.folder_fd, e.file, now) && same_entry(now, e.st) && now.st_uid == e.st.st_uid;
}

// What a removed entry was, as said: "P in the run folder was a symbolic link of another
// user, NAME (uid N), to T, which the run does not follow: trelk removed it (what it led
// to is as it was)", or "... was a FIFO (named pipe) of ..., which the run does not read:
// trelk removed it".
std::string removed_words(const OthersEntry& e) {
  const std::string was = visible(e.file.string()) + " in the run folder was " + what_and_whose(e.st);
  if (S_ISLNK(e.st.st_mode))
    return was + ", to " + visible(e.target) +
           ", which the run does not follow: trelk removed it (what it led to is as it was)";
  return was + ", which the run does not read: trelk removed it";
}

// True when the error that ended the run, as its runtime log says it, names the file f (by
// its name in the run folder): the run ended on that file.
bool ended_on(const LogView& log, const fs::path& f) {
  const std::string name = f.filename().string();
  for (const std::string& l : log.error)
    if (l.find(name) != std::string::npos) return true;
  return false;
}

void say_mcv(const Run& run, const OthersEntry& e, int status, const LogView& log) {
  if (!e.removed) {
    // A colleague's data, kept: said where the run came to read such data and ended on it.
    if (status != TRELK_STATUS_FILE_ERROR || !ended_on(log, e.file) || !echo_read_mcv(run) || !still_stands(run, e))
      return;
    std::string step = others_data_step(run.folder_fd, e, false);
    step[0] = 'T';
    std::fprintf(stderr,
                 "trelk: %s in the run folder is %s%s; the run reads no moment-curvature data of another user, and "
                 "trelk left it as it is. %s\n",
                 visible(e.file.string()).c_str(), what_and_whose(e.st).c_str(),
                 may_not_read(run.folder_fd, e) ? ", which you may not read" : "", step.c_str());
    return;
  }
  // A link removed that led to data: said where the run read such data (an empty file of
  // its own in its place) or ended before it read any; a completed run that read none had
  // no use for it.
  if (!e.held) return;
  const bool read = echo_read_mcv(run);
  if (!read && status == TRELK_STATUS_COMPLETED) return;
  const std::string copy = "copy what it led to (" + visible(e.target) + ") into a file of your own under this name";
  if (read) {
    std::fprintf(stderr, "trelk: %s, and the run read an empty file of its own in its place. To run with that data, %s "
                 "and run again\n", removed_words(e).c_str(), copy.c_str());
  } else {
    std::fprintf(stderr,
                 "trelk: %s; the run ended (status %d) before it read any moment-curvature data. If your input reads "
                 "such data (a nonlinear cross section), %s and run again\n",
                 removed_words(e).c_str(), status, copy.c_str());
  }
}

// True when the run's runtime log says, in the error that ended it, that the run could not
// write the file f because it may not remove the other user's file there (a run that writes
// its slab model, in a folder that lets only a file's owner remove it).
bool log_says_may_not_remove(const LogView& log, const fs::path& f) {
  const std::string name = f.filename().string();
  for (const std::string& l : log.error)
    if (l.find(TRELK_TEXT_MAY_NOT_REMOVE) != std::string::npos && l.find(name) != std::string::npos) return true;
  return false;
}

// True when the model m is the one a solving run reads (NAME.sfe, or its form of a load
// case or combination).
bool solved_model(const Run& run, const OthersEntry& m) {
  std::array<long, 3> key{};
  return slab_file(run.stem, m.file.filename().string(), key) && std::string(kSlabKinds[key[2]].ext) == ".sfe";
}

// The paths of a list of files as said: "a", "a and b", "a, b and c".
std::string listed(const std::vector<const OthersEntry*>& es) {
  std::string s;
  for (std::size_t i = 0; i < es.size(); ++i) {
    if (i > 0) s += i + 1 == es.size() ? " and " : ", ";
    s += visible(es[i]->file.string());
  }
  return s;
}

void say_models(const Run& run, const std::vector<OthersEntry>& models, int status, const LogView& log) {
  const bool failed = status == TRELK_STATUS_FILE_ERROR;
  // The other user's models kept that still stand where the run ended with the file error.
  std::vector<const OthersEntry*> standing;
  for (const OthersEntry& m : models) {
    struct stat now {};
    const bool there = stat_in(run.folder_fd, m.file, now);
    // A file of the user's own there now is another file than the other user's.
    if (there && S_ISREG(now.st_mode) && now.st_uid == ::geteuid()) {
      if (!m.removed)
        std::fprintf(stderr, "trelk: the run wrote its slab model %s in the place of %s\n",
                     visible(m.file.string()).c_str(), what_and_whose(m.st).c_str());
      else
        std::fprintf(stderr, "trelk: %s; the run wrote its own slab model there\n", removed_words(m).c_str());
      continue;
    }
    if (m.removed) {
      // Said whatever the run: what stood there is gone. How to solve a model under the
      // name, where a solving run found none there.
      std::string step;
      if (failed && solved_model(run, m) && ended_on(log, m.file))
        step = S_ISLNK(m.st.st_mode)
                   ? ". To solve the model it led to, copy that (" + visible(m.target) +
                         ") into a file of your own under this name, or write your own model with the cap-slab option "
                         "2 (control value 4), and run again"
                   : ". To solve a model under this name, copy the model into a file of your own under this name, or write "
                     "your own model with the cap-slab option 2 (control value 4), and run again";
      std::fprintf(stderr, "trelk: %s%s\n", removed_words(m).c_str(), step.c_str());
      continue;
    }
    if (failed && still_stands(run, m)) standing.push_back(&m);
  }
  if (standing.empty()) return;
  // A run that writes its slab model and could not replace one of them (its runtime log
  // says so) is told of every model of each such user that the folder lets only its owner
  // remove, once per owner, so that one round of the step clears them all; a solving run,
  // of the model it reads (.sfe).
  struct stat folder {};
  const bool known_folder = ::fstat(run.folder_fd, &folder) == 0;
  std::map<uid_t, std::vector<const OthersEntry*>> unwritable;
  bool writing = false;
  for (const OthersEntry* m : standing) writing = writing || log_says_may_not_remove(log, m->file);
  for (const OthersEntry* m : standing) {
    if (writing) {
      if (known_folder && only_owner_removes(folder, m->st)) unwritable[m->st.st_uid].push_back(m);
      continue;
    }
    if (!solved_model(run, *m) || !ended_on(log, m->file)) continue;
    // A solving run: the other user's model is kept. The step keeps it too: a copy of it
    // under its name in a run folder of the user's own, never a file put in its place.
    std::fprintf(stderr,
                 "trelk: %s in the run folder is %s; the run reads no slab model of another user, and trelk left it as "
                 "it is. To solve that model, copy it under this name into a run folder of your own and run there (-d "
                 "DIR); to write your own model (the cap-slab option 2, control value 4), run in a run folder of your "
                 "own (-d DIR), or have its owner remove it and run again\n",
                 visible(m->file.string()).c_str(), what_and_whose(m->st).c_str());
  }
  for (const auto& [uid, list] : unwritable) {
    const bool one = list.size() == 1;
    std::fprintf(stderr,
                 "trelk: %s in the run folder %s %s of %s, which the folder lets only %s owner remove: the run writes "
                 "its slab model (the cap-slab option 2, control value 4) under %s and could not replace %s, and trelk "
                 "left %s as %s %s. Have %s owner remove %s and run again, or run in a run folder of your own (-d "
                 "DIR)\n",
                 listed(list).c_str(), one ? "is" : "are", one ? "a regular file" : "regular files",
                 whose(uid).c_str(), one ? "its" : "their", one ? "this name" : "these names", one ? "it" : "them",
                 one ? "it" : "them", one ? "it" : "they", one ? "is" : "are", one ? "its" : "their",
                 one ? "it" : "them");
  }
}

}  // namespace

bool may_not_read(int dir, const OthersEntry& e) {
  return ::faccessat(dir, e.file.filename().c_str(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
}

std::string others_data_step(int dir, const OthersEntry& e, bool too) {
  const std::string with = may_not_read(dir, e) ? "to run with that data, have its owner copy it into a file that you "
                                                  "may read, and copy that under this name into a run folder of your "
                                                  "own and run there (-d DIR)"
                                                : "to run with that data, copy it under this name into a run folder of "
                                                  "your own and run there (-d DIR)";
  return with + "; to run without it, run in a run folder of your own (-d DIR), or have its owner remove it" +
         (too ? " too" : " and run again");
}

void say_others_files(const Run& run, const OthersFiles& others, int status) {
  // The error that ended the run, where it ended with the file error: the words that fit
  // a file are said only where the run ended on that file.
  const LogView log = status == TRELK_STATUS_FILE_ERROR ? read_log(run.log_fd) : LogView{};
  if (others.mcv) say_mcv(run, *others.mcv, status, log);
  say_models(run, others.models, status, log);
}

}  // namespace trelk::cli
