#include "clearing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "text.hpp"
#include "trelk.h"

namespace trelk::cli {

namespace {

// What a name of the run is to trelk: Output, an output of the engine's (a file, link or
// FIFO there is removed; a folder or device is left to the engine, which refuses it);
// StopFile, the stop file, which trelk writes in place where it is the user's own file it
// may write or FIFO (a host may read the requests as a FIFO); Afresh, a file trelk makes
// anew (Names.dat, the copied data, the runtime log), or data the run reads that stands
// there as nothing the run may read.
enum class Kind { Output, StopFile, Afresh };

// True when the regular file st under the name f of the folder open on dir holds exactly
// text: read only as that very file, without following a link or waiting; false when it
// cannot be read.
bool holds_text(int dir, const fs::path& f, const struct stat& st, const std::string& text) {
  if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(text.size())) return false;
  const int fd = ::openat(dir, f.filename().c_str(), kReadFlags);
  if (fd < 0) return false;
  struct stat got {};
  std::string read;
  bool ok = ::fstat(fd, &got) == 0 && same_entry(got, st);
  char buf[65536];
  while (ok && read.size() <= text.size()) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    read.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok && read == text;
}

// Where the symbolic link f of the folder open on dir leads, as its text reads; empty when
// it cannot be read.
std::string link_target(int dir, const fs::path& f) {
  std::string to(4096, '\0');
  const ssize_t n = ::readlinkat(dir, f.filename().c_str(), to.data(), to.size());
  if (n < 0) return std::string();
  to.resize(static_cast<std::size_t>(n));
  return to;
}

class Planner {
 public:
  Planner(const Run& run, int dir, const struct stat& folder_st, Clearing& c)
      : run_(run), dir_(dir), folder_st_(folder_st), c_(c) {}

  // An entry that goes: removed, or in the way where the folder lets only its owner remove
  // it.
  void remove_or_block(const fs::path& f, const struct stat& st, Blocks why = Blocks::OnlyOwner) {
    if (only_owner_removes(folder_st_, st)) {
      c_.in_the_way.push_back({f, st, why, {}});
    } else {
      c_.remove.push_back(f);
    }
  }

  // A name of the run of the kind k. Nothing is read; a link is not followed.
  void name(const fs::path& f, Kind k) {
    struct stat st {};
    if (!stat_in(dir_, f, st)) return;
    if (S_ISLNK(st.st_mode)) return remove_or_block(f, st);
    if (S_ISDIR(st.st_mode)) {
      if (k != Kind::Output) c_.in_the_way.push_back({f, st, Blocks::Folder, {}});
      return;
    }
    const bool mine = st.st_uid == ::geteuid();
    switch (k) {
      case Kind::Afresh:
        return remove_or_block(f, st);
      case Kind::StopFile:
        if (mine && (S_ISFIFO(st.st_mode) || (S_ISREG(st.st_mode) && may_write_in(dir_, f)))) return;
        return remove_or_block(f, st);
      case Kind::Output:
        break;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return;  // a device, ...: left to the engine
    remove_or_block(f, st);
  }

  // Data the run reads that trelk does not make (the moment-curvature data where none is
  // copied, a slab model). The user's own stays: a regular file, or a link of the user's
  // that leads to a file (the engine says what it cannot read there). Another user's
  // regular file is kept, never removed (it may be the only copy of a colleague's work;
  // the engine reads none of another user's, and a run that reads no such data leaves it),
  // but for an empty moment-curvature file, which holds nothing (the file the engine made
  // in that user's run of an input that read none), and goes. Anything else goes (or is in
  // the way where it may not be removed): another user's link (it could lead to any file
  // the user may read) or FIFO, and what the engine could not read as data, the user's link
  // that leads nowhere (the engine would create its file through it), a FIFO, a device or a
  // socket. A folder is left to the engine. What of another user's is kept or removed is
  // kept for the words after the run.
  void data(const fs::path& f, bool model) {
    struct stat st {}, to {};
    if (!stat_in(dir_, f, st) || S_ISDIR(st.st_mode)) return;
    const bool mine = st.st_uid == ::geteuid();
    const bool followed = S_ISLNK(st.st_mode) && ::fstatat(dir_, f.filename().c_str(), &to, 0) == 0;
    if (mine && (S_ISREG(st.st_mode) || followed)) return;
    if (!mine && S_ISREG(st.st_mode) && (model || st.st_size > 0)) {
      record({f, st, false, {}, false}, model);
      return;
    }
    const std::size_t planned = c_.remove.size();
    name(f, Kind::Afresh);
    if (mine || c_.remove.size() == planned || S_ISREG(st.st_mode)) return;
    OthersEntry e{f, st, true, {}, false};
    if (S_ISLNK(st.st_mode)) {
      e.target = link_target(dir_, f);
      e.held = followed && S_ISREG(to.st_mode) && to.st_size > 0;
    }
    record(e, model);
  }

  // The moment-curvature data trelk copies from beside the input (d) under the name f: what
  // stands there is made afresh, but for another user's file that holds other data, which
  // trelk does not remove (the same data, or an empty file, is nothing lost: two users
  // taking turns with one input and its data replace each other's copies). The input
  // owner's data itself, where the run folder is the input's own folder, is read and made
  // afresh as a copy of the user's; where the folder lets only its owner remove it, only
  // another run folder takes the copy.
  void copied_data(const fs::path& f, const DataBeside& d) {
    struct stat st {};
    if (!stat_in(dir_, f, st)) return;
    if (S_ISREG(st.st_mode) && st.st_uid != ::geteuid() && st.st_size > 0 && !holds_text(dir_, f, st, d.text)) {
      c_.in_the_way.push_back({f, st, Blocks::OthersData, {}});
      return;
    }
    if (d.in_place && !d.own_in_place && S_ISREG(st.st_mode)) return remove_or_block(f, st, Blocks::OwnersDataHere);
    name(f, Kind::Afresh);
  }

  // A file of the cap-slab stage that the run writes (the slab listing, step data and log,
  // the solution's files): a file or FIFO of the user's own is the engine's to write; a
  // link (whatever it points at) or anything of another user goes.
  void slab_output(const fs::path& f) {
    struct stat st {};
    if (!stat_in(dir_, f, st) || S_ISDIR(st.st_mode)) return;
    if (st.st_uid == ::geteuid() && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) return;
    name(f, Kind::Afresh);
  }

  // The input itself may stand under the name of an output (the engine refuses that run):
  // it is neither removed nor made afresh.
  bool is_input(const fs::path& f) const {
    struct stat st {};
    return stat_in(dir_, f, st) && S_ISREG(st.st_mode) && same_entry(st, run_.input_st);
  }

 private:
  void record(const OthersEntry& e, bool model) {
    if (model) {
      c_.others.models.push_back(e);
    } else {
      c_.others.mcv = e;
    }
  }

  const Run& run_;
  int dir_;
  const struct stat& folder_st_;
  Clearing& c_;
};

// ---- The refusal ----

// A file in a list of the run folder's files: its name in the folder, and what it is where
// that is not a regular file.
std::string listed_name(const InTheWay& e) {
  std::string n = visible(e.file.filename().string());
  if (S_ISLNK(e.st.st_mode)) n += " (a symbolic link)";
  if (S_ISFIFO(e.st.st_mode)) n += " (a FIFO)";
  if (S_ISSOCK(e.st.st_mode)) n += " (a socket)";
  if (S_ISCHR(e.st.st_mode) || S_ISBLK(e.st.st_mode)) n += " (a device)";
  return n;
}

// The refusal of one entry in the way, in one line: what it is, whose, why, and the step.
void refuse_one(const Run& run, const InTheWay& e, const DataBeside& data) {
  const std::string file = visible(e.file.string());
  const bool mine = e.st.st_uid == ::geteuid();
  const std::string owners_step = mine ? std::string("Remove it and run again, or run in another folder (-d DIR)")
                                       : std::string("Have its owner remove it and run again, or run in another "
                                                     "folder (-d DIR)");
  const std::string only_owner =
      "it is " + what_and_whose(e.st) + ", which the folder lets only its owner remove (" + std::strerror(EPERM) + ")";
  switch (e.why) {
    case Blocks::OnlyOwner:
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s; nothing in the folder was changed. %s\n",
                   file.c_str(), only_owner.c_str(), owners_step.c_str());
      return;
    case Blocks::Folder:
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: it is %s; nothing in the folder was changed. %s\n",
                   file.c_str(), what_and_whose(e.st).c_str(), owners_step.c_str());
      return;
    case Blocks::OwnersDataHere:
      std::fprintf(stderr,
                   "trelk: cannot replace %s in the run folder: %s; nothing in the folder was changed. The run reads "
                   "the data of the input's owner from a copy of your own: -d DIR runs it in another folder, into "
                   "which trelk copies it\n",
                   file.c_str(), only_owner.c_str());
      return;
    case Blocks::OthersData:
      std::fprintf(stderr,
                   "trelk: cannot replace %s in the run folder: it is %s, which holds other moment-curvature data than "
                   "the data beside the input (%s), and trelk removes no other user's data; nothing in the folder was "
                   "changed. Run in a run folder of your own (-d DIR), into which trelk copies yours, or have its "
                   "owner remove it and run again\n",
                   file.c_str(), what_and_whose(e.st).c_str(), visible(data.src.string()).c_str());
      return;
    case Blocks::LockFile: {
      const std::string lock = visible((run.folder / TRELK_LOCK_FILE).string());
      std::fprintf(stderr,
                   "trelk: the lock of the run folder %s cannot be taken (%s: %s), so another run could not be kept "
                   "out; nothing in it was changed. Remove %s (or have its owner remove it) and run again, or choose "
                   "another run folder with -d\n",
                   visible(run.folder.string()).c_str(), lock.c_str(), e.detail.c_str(), lock.c_str());
      return;
    }
  }
}

// A group of the entries in the way that one step clears: the same reason and owner.
struct Group {
  Blocks why;
  uid_t owner;
  std::vector<const InTheWay*> entries;
};

// The line of a group: how many, what, whose and why, the names, and the step.
std::string group_line(const Group& g, const DataBeside& data) {
  const std::size_t n = g.entries.size();
  const bool one = n == 1;
  const bool mine = g.owner == ::geteuid();
  std::string names;
  for (const InTheWay* e : g.entries) names += (names.empty() ? "" : " ") + listed_name(*e);
  const std::string count = std::to_string(n) + " ";
  const std::string theirs = one ? "have its owner remove it" : "have their owner remove them";
  const std::string yours = one ? "remove it" : "remove them";
  switch (g.why) {
    case Blocks::OnlyOwner:
      return count + (one ? "file of " : "files of ") + whose(g.owner) + ", which the folder lets only " +
             (one ? "its" : "their") + " owner remove (" + std::strerror(EPERM) + "): " + names + "; " + theirs;
    case Blocks::Folder:
      return count + (one ? "folder of " : "folders of ") + whose(g.owner) + ", under " +
             (one ? "the name of a file" : "names of files") + " that trelk makes: " + names + "; " +
             (mine ? yours : theirs);
    case Blocks::OwnersDataHere:
      return count + "file of the input's owner, " + whose(g.owner) +
             ", the data beside the input, which the folder lets only its owner remove: " + names +
             "; the run reads it from a copy of your own: run in another folder (-d DIR), into which trelk copies it";
    case Blocks::OthersData:
      return count + "file of " + whose(g.owner) + ", which holds other moment-curvature data than the data beside "
             "the input (" + visible(data.src.string()) + "): " + names +
             "; have its owner remove it, or run in a run folder of your own (-d DIR), into which trelk copies yours";
    case Blocks::LockFile:
      return "the lock file, whose lock cannot be taken (" + g.entries.front()->detail + "): " + names + "; " +
             (mine ? yours : theirs);
  }
  return names;
}

}  // namespace

Clearing plan_clearing(const Run& run, int dir, const struct stat& folder_st, const DataBeside& data) {
  Clearing c;
  Planner p(run, dir, folder_st, c);
  for (const FileKind& k : kKinds) {
    if (k.record == 18 || k.record == 27) continue;
    const fs::path f = run.file(k);
    if (p.is_input(f)) continue;
    p.name(f, k.record == 10 ? Kind::Afresh : Kind::Output);
  }
  if (data.copy) {
    p.copied_data(run.file_of(27), data);
  } else {
    p.data(run.file_of(27), false);
  }
  // The cap-slab stage's files of this input's name (of every load case and combination)
  // and the slab solution's files, as the folder holds them now.
  std::vector<fs::path> slab_names;
  for (const char* n : kSlabSolutionFiles) slab_names.push_back(run.folder / n);
  for (fs::path& f : slab_entries(dir, run.folder, run.stem)) slab_names.push_back(std::move(f));
  for (const fs::path& f : slab_names) {
    if (p.is_input(f)) continue;
    std::array<long, 3> key{};
    if (slab_file(run.stem, f.filename().string(), key) && kSlabKinds[key[2]].model) {
      p.data(f, true);
    } else {
      p.slab_output(f);
    }
  }
  p.name(run.file_of(18), Kind::StopFile);
  p.name(run.folder / "Names.dat", Kind::Afresh);
  return c;
}

int refuse_in_the_way(const Run& run, const struct stat& folder_st, const Clearing& c, const DataBeside& data) {
  // The other user's slab models kept that the folder lets only their owner remove: no
  // solving run reads them, and a run that writes its model could not replace them, so
  // they are named with the rest, for such a run.
  std::vector<InTheWay> models;
  for (const OthersEntry& m : c.others.models)
    if (!m.removed && only_owner_removes(folder_st, m.st)) models.push_back({m.file, m.st, Blocks::OnlyOwner, {}});
  // The other user's moment-curvature data kept: a run that reads such data ends on it
  // (trelk cannot tell before the run whether the input reads any), so it is named with
  // the rest too, with the step of its own, for such a run.
  const OthersEntry* kept_data = c.others.mcv && !c.others.mcv->removed ? &*c.others.mcv : nullptr;
  if (c.in_the_way.size() == 1 && models.empty() && kept_data == nullptr) {
    refuse_one(run, c.in_the_way.front(), data);
    return kExitCantCreate;
  }
  std::vector<Group> groups;
  for (const InTheWay& e : c.in_the_way) {
    Group* g = nullptr;
    for (Group& h : groups)
      if (h.why == e.why && h.owner == e.st.st_uid) g = &h;
    if (g == nullptr) g = &groups.emplace_back(Group{e.why, e.st.st_uid, {}});
    g->entries.push_back(&e);
  }
  // The files it cannot replace, the lock file aside (it is not replaced: its lock cannot
  // be taken, said on its own line).
  std::size_t files = 0;
  for (const InTheWay& e : c.in_the_way) files += e.why == Blocks::LockFile ? 0 : 1;
  const std::string folder = visible(run.folder.string());
  if (files > 0) {
    std::fprintf(stderr,
                 "trelk: cannot replace %zu %s in the run folder %s; nothing in the folder was changed. What stands "
                 "there, and the step that clears it:\n",
                 files, files == 1 ? "file" : "files", folder.c_str());
  } else {
    std::fprintf(stderr,
                 "trelk: the lock of the run folder %s cannot be taken; nothing in the folder was changed. What stands "
                 "there, and the step that clears it:\n",
                 folder.c_str());
  }
  for (const Group& g : groups) std::fprintf(stderr, "  %s\n", group_line(g, data).c_str());
  // The models, by owner.
  std::vector<Group> kept;
  for (const InTheWay& m : models) {
    Group* g = nullptr;
    for (Group& h : kept)
      if (h.owner == m.st.st_uid) g = &h;
    if (g == nullptr) g = &kept.emplace_back(Group{Blocks::OnlyOwner, m.st.st_uid, {}});
    g->entries.push_back(&m);
  }
  for (const Group& g : kept) {
    const bool one = g.entries.size() == 1;
    std::string names;
    for (const InTheWay* e : g.entries) names += (names.empty() ? "" : " ") + listed_name(*e);
    std::fprintf(stderr,
                 "  and %zu slab %s of %s, which a solving run leaves as %s and a run that writes its model (the "
                 "cap-slab option 2) could not replace: %s; for such a run, have %s owner remove %s too\n",
                 g.entries.size(), one ? "model" : "models", whose(g.owner).c_str(), one ? "it is" : "they are",
                 names.c_str(), one ? "its" : "their", one ? "it" : "them");
  }
  if (kept_data != nullptr) {
    const InTheWay d{kept_data->file, kept_data->st, Blocks::OthersData, {}};
    std::fprintf(stderr,
                 "  and the moment-curvature data of %s, which a run that reads moment-curvature data does not read "
                 "(trelk leaves it as it is%s): %s; for such a run, %s\n",
                 whose(kept_data->st.st_uid).c_str(), may_not_read(run.folder_fd, *kept_data) ? "; you may not read it" : "",
                 listed_name(d).c_str(), others_data_step(run.folder_fd, *kept_data, true).c_str());
  }
  std::fputs("Then run again, or run in another folder (-d DIR)\n", stderr);
  return kExitCantCreate;
}

int carry_out(int dir, const Clearing& c) {
  for (const fs::path& f : c.remove) {
    if (::unlinkat(dir, f.filename().c_str(), 0) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s\n", visible(f.string()).c_str(),
                   std::strerror(errno));
      return kExitCantCreate;
    }
  }
  return 0;
}

}  // namespace trelk::cli
