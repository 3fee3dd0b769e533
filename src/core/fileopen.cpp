#include "core/fileopen.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/context.hpp"
#include "model/channels.hpp"
#include "shared/logtexts.hpp"
#include "trelk.h"

namespace trelk::run {

namespace fs = std::filesystem;

std::string file_path(const RunContext& ctx, int r) {
  const std::string name = ctx.run.filenames.name(r);
  if (name.empty()) return name;
  const fs::path p(name);
  if (p.is_absolute() || ctx.run.workdir.empty() || ctx.run.workdir == ".") return name;
  return (fs::path(ctx.run.workdir) / p).string();
}

int open_path(RunContext& ctx, int c, const std::string& path, io::Access access, io::Form form, bool big_buffer) {
  if (path.empty()) return ENOENT;
  return ctx.run.units.open(c, path, access, form, big_buffer);
}

bool scratch_record(int r) {
  switch (r) {
    case model::frec::STIFFPOINTS:
    case model::frec::PUSHPOINTS:
    case model::frec::PILESCRATCH:
    case model::frec::EQSTIFFFILE:
    case model::frec::WARNSCRATCH:
    case model::frec::SUMMARYSCR:
      return true;
    default:
      return false;
  }
}

int open_file(RunContext& ctx, int c, int r, io::Access access, io::Form form, bool big_buffer) {
  if (access == io::Access::Write && scratch_record(r)) access = io::Access::Scratch;
  const int err = open_path(ctx, c, file_path(ctx, r), access, form, big_buffer);
  if (err != 0 || r != model::frec::INPUTDATA) return err;
  // The input data file that the host looked at and names by its descriptor: the file
  // opened must be that very file (compared before anything of it is read), or the run
  // reads nothing of it. A variable that named no open file when the call began has no
  // file to compare with.
  const HandedFile& in = handover(ctx).input();
  if (!in.named) return 0;
  struct stat h {};
  const bool named = in.fd >= 0 && ::fstat(in.fd, &h) == 0;
  return ctx.run.units.keep_if_same(c, named ? &h : nullptr);
}

const Handover& handover(RunContext& ctx) {
  if (!ctx.run.handover.taken()) ctx.run.handover.take();
  return ctx.run.handover;
}

bool open_progress(RunContext& ctx) {
  const int err = open_file(ctx, model::fch::PROGRESSFILE, model::frec::PROGRESSFILE, io::Access::Replace);
  if (err == 0) return true;
  io::Units& u = ctx.run.units;
  if ((err == io::kOthersToWrite || err == ELOOP) && !ctx.run.progress_refusal_said && u.is_open(model::fch::RUNTIMEFILE)) {
    ctx.run.progress_refusal_said = true;
    u.write_line(model::fch::RUNTIMEFILE, "     ** WARNING **  THE PROGRESS FILE " + file_path(ctx, model::frec::PROGRESSFILE) +
                                              " IS NOT WRITTEN: THE RUN GOES ON WITHOUT PROGRESS RECORDS" +
                                              open_refusal(ctx, err));
    u.flush(model::fch::RUNTIMEFILE);
  }
  return false;
}

namespace {

// Calls lookup(buffer, size) with a buffer of the size the system suggests (hint), twice as
// large while the lookup answers ERANGE, up to max bytes; the lookup's answer.
template <class Lookup>
int with_buffer(long hint, std::size_t max, Lookup lookup) {
  std::vector<char> buf(static_cast<std::size_t>(hint > 0 ? hint : 4096));
  for (;;) {
    const int err = lookup(buf.data(), buf.size());
    if (err != ERANGE || buf.size() >= max) return err;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

bool user_account(uid_t uid, std::string& name, gid_t& gid) {
  bool found = false;
  with_buffer(::sysconf(_SC_GETPW_R_SIZE_MAX), 1u << 20, [&](char* buf, std::size_t size) {
    struct passwd pw {};
    struct passwd* got = nullptr;
    const int err = ::getpwuid_r(uid, &pw, buf, size, &got);
    if (err == 0 && got != nullptr) {
      name = pw.pw_name;
      gid = pw.pw_gid;
      found = true;
    }
    return err;
  });
  return found;
}

bool group_account(gid_t gid, std::string& name, std::vector<std::string>& members) {
  bool found = false;
  with_buffer(::sysconf(_SC_GETGR_R_SIZE_MAX), 1u << 24, [&](char* buf, std::size_t size) {
    struct group gr {};
    struct group* got = nullptr;
    const int err = ::getgrgid_r(gid, &gr, buf, size, &got);
    if (err == 0 && got != nullptr) {
      name = gr.gr_name;
      members.clear();
      for (char** m = gr.gr_mem; m != nullptr && *m != nullptr; ++m) members.emplace_back(*m);
      found = true;
    }
    return err;
  });
  return found;
}

std::string user_name(uid_t uid) {
  const std::string number = std::to_string(static_cast<unsigned long>(uid));
  std::string name;
  gid_t gid = 0;
  return user_account(uid, name, gid) ? name + " (" + number + ")" : number;
}

namespace {

// What a file of mode is, as a refusal names it.
const char* kind_word(mode_t mode) {
  if (S_ISLNK(mode)) return "SYMBOLIC LINK";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISDIR(mode)) return "FOLDER";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "DEVICE";
  if (S_ISSOCK(mode)) return "SOCKET";
  return "FILE";
}

// The system's reason err in capitals, as the runtime log's words stand.
std::string reason(int err) {
  std::string r = std::strerror(err);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// What stood under the name of a refused opening, as a refusal names it ("THE FIFO OF
// ANOTHER USER, NAME (UID)"); empty when nothing stood there.
std::string refused_what(const io::Refusal& r) {
  if (!r.present) return std::string();
  struct stat st {};
  st.st_mode = r.mode;
  st.st_uid = r.uid;
  return what_stands(st);
}

}  // namespace

std::string what_stands(const struct stat& st) {
  const bool others = st.st_uid != ::geteuid();
  return std::string("THE ") + kind_word(st.st_mode) + (others ? " OF ANOTHER USER, " : " OF THE RUN'S USER, ") +
         user_name(st.st_uid);
}

std::string descriptor_path(int fd) {
  if (fd < 0) return std::string();
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string handed_name(const char* variable, int number) {
  return std::string(variable) + (number >= 0 ? " (" + std::to_string(number) + ")" : " (NO DESCRIPTOR NUMBER)");
}

namespace {
std::string in_call_folder(const RunContext& ctx, const std::string& p);  // below
}  // namespace

std::string open_refusal(const RunContext& ctx, int err, const std::string& remedy) {
  io::Refusal r = ctx.run.units.last_refusal();
  // The latest refusal of the table is this one's when it returned err; otherwise nothing
  // was seen of what stands under this name, and nothing is said of it.
  const bool seen = r.err == err;
  if (!seen) r = io::Refusal{};
  const std::string what = refused_what(r);
  const bool others = r.present && r.uid != ::geteuid();
  const std::string kind = r.present ? kind_word(r.mode) : "FILE";
  // What the user can do about what stands under the name: remove it (its owner, where it
  // is another user's), or, for a folder or device, which the run cannot take, name
  // another file.
  const bool removable = !r.present || !(S_ISDIR(r.mode) || S_ISCHR(r.mode) || S_ISBLK(r.mode));
  const std::string remove = removable ? "REMOVE THE " + kind + (others ? ", OR HAVE ITS OWNER REMOVE IT," : "") +
                                             " AND RUN AGAIN"
                                       : std::string("GIVE THE FILE ANOTHER NAME, OR RUN IN ANOTHER FOLDER");
  if (err == io::kOthersToWrite)
    return " (" + (what.empty() ? std::string("A FILE OF ANOTHER USER") : what) +
           ", " TRELK_TEXT_MAY_NOT_REMOVE ": IT WRITES ONLY INTO FILES IT MAKES OR OF ITS OWN; " + remove + ")";
  if (err == io::kOthersToRead)
    return " (" + (what.empty() ? std::string("A FILE OR LINK OF ANOTHER USER") : what) +
           ": THE RUN READS ONLY A FILE OF ITS OWN OR A LINK IT MADE; " +
           (remedy.empty() ? std::string("COPY THE FILE INTO ONE OF YOUR OWN") : remedy) + ")";
  if (err == io::kNotExpected) {
    // A number under which the host held no open file when the call began gives nothing
    // to compare with: the host's number is at fault, not the file under the name.
    const HandedFile& in = ctx.run.handover.input();
    if (in.named && in.fd < 0)
      return " (" + (what.empty() ? std::string("A FILE") : what) + ", NOT READ: " +
             handed_name(TRELK_INPUT_FD_VARIABLE, in.number) +
             " NAMES NO OPEN FILE OF THE HOST'S, SO THE RUN HAS NO INPUT THE HOST LOOKED AT TO COMPARE IT WITH. THE"
             " HOST'S NUMBER IS AT FAULT, NOT THE FILE: HAVE THE HOST HOLD THE INPUT IT LOOKED AT OPEN THROUGH THE CALL"
             " AND NAME THAT DESCRIPTOR IN TRELK_INPUT_FD (OR LEAVE THE VARIABLE UNSET), AND RUN AGAIN)";
    // The host's file is the input it looked at where the system still gives it the
    // input's path (or that path removed): another file was put under the name since.
    // Otherwise the host may have named another file of its own, which no copy of the
    // input mends: what it named is said, with both ways on.
    // (The input's path with its folder resolved and its own last name kept, a link under
    // it not followed, or wholly resolved.)
    const std::string named = descriptor_path(in.fd);
    const fs::path path(in_call_folder(ctx, file_path(ctx, model::frec::INPUTDATA)));
    std::error_code e1, e2;
    const std::string kept = (fs::weakly_canonical(path.parent_path(), e1) / path.filename()).string();
    const std::string whole = fs::weakly_canonical(path, e2).string();
    bool the_input = false;
    for (const std::string& p : {kept, whole})
      the_input = the_input || (!named.empty() && (named == p || named == p + " (deleted)"));
    const std::string head = " (" + (what.empty() ? std::string("A FILE") : what) +
                             ", NOT THE INPUT THE HOST LOOKED AT AND NAMED IN TRELK_INPUT_FD";
    if (the_input || named.empty())
      return head + ": ANOTHER FILE WAS PUT UNDER ITS NAME SINCE; NOTHING OF IT WAS READ. COPY THE INPUT INTO A"
                    " FOLDER OF YOUR OWN AND RUN AGAIN)";
    return head + " (" + std::to_string(in.number) + "), WHICH IS " + named +
           "; NOTHING OF IT WAS READ. WHERE THAT IS THE INPUT, ANOTHER FILE WAS PUT UNDER ITS NAME SINCE: COPY THE"
           " INPUT INTO A FOLDER OF YOUR OWN AND RUN AGAIN; ELSE THE HOST'S NUMBER IS AT FAULT: HAVE THE HOST NAME THE"
           " DESCRIPTOR OF THE INPUT IT LOOKED AT IN TRELK_INPUT_FD, AND RUN AGAIN)";
  }
  // A link under the name of a file to write: refused as ELOOP, or, in a sticky folder
  // that others may write, by the system itself for another user's link (EACCES).
  const bool link_met = r.present && S_ISLNK(r.mode) && (err == EACCES || err == EPERM);
  if (err == ELOOP || link_met)
    return " (" + (what.empty() ? std::string("A SYMBOLIC LINK") : what) +
           ": THE RUN WRITES NOTHING THROUGH A LINK; " + (r.present ? remove : "REMOVE THE LINK AND RUN AGAIN") + ")";
  if (err == io::kNotRegular)
    return " (" + (what.empty() ? std::string("NOT A REGULAR FILE") : what + ", NOT A REGULAR FILE") +
           ": THE RUN KEEPS WHAT IT READS BACK ONLY IN REGULAR FILES; " + remove + ")";
  if (err == io::kNotOwn)
    return " (" + (what.empty() ? std::string("THE FILE OF ANOTHER USER") : what) +
           ": THE RUN KEEPS WHAT IT READS BACK ONLY IN FILES OF ITS OWN; " + remove + ")";
  if (err == io::kReplaced)
    return " (REPLACED OR REMOVED DURING THE RUN: THE RUN READS BACK ONLY THE FILE IT WROTE; " +
           (!seen         ? std::string()
            : what.empty() ? std::string("NOTHING STANDS UNDER ITS NAME NOW; ")
                           : what + ", STANDS UNDER ITS NAME NOW; ") +
           "LEAVE THE RUN'S FILES AS THEY ARE WHILE IT RUNS, AND RUN AGAIN)";
  // The system's reason, with what stands under the name; nothing more where nothing does
  // (a missing folder on the way: the name says it).
  if (err == 0 || what.empty()) return "";
  return " (" + what + ": " + reason(err) + "; " + remove + ")";
}

std::string refusal_of(const RunContext& ctx, const std::string& path) {
  const io::Refusal r = ctx.run.units.last_refusal();
  if (r.err == 0 || r.path != path) return std::string();
  return open_refusal(ctx, r.err);
}

namespace {

// The path by which a name of the run is looked at in the folder the call entered: a
// relative name through that folder's descriptor (/proc/self/fd/N/NAME, which the system
// resolves to the folder itself whatever the working directory is now); any other name,
// or any name where the call entered no folder or /proc is not there, as it stands.
std::string in_call_folder(const RunContext& ctx, const std::string& p) {
  const int dir = ctx.run.folderlock.folder();
  if (p.empty() || dir < 0 || fs::path(p).is_absolute()) return p;
  if (!ctx.run.workdir.empty() && ctx.run.workdir != ".") return p;
  const std::string folder = "/proc/self/fd/" + std::to_string(dir);
  if (::access(folder.c_str(), F_OK) != 0) return p;
  return folder + "/" + p;
}

}  // namespace

bool same_file(const RunContext& ctx, const std::string& in_a, const std::string& in_b) {
  const std::string a = in_call_folder(ctx, in_a), b = in_call_folder(ctx, in_b);
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(fs::path(a), ea);
  const fs::path cb = fs::weakly_canonical(fs::path(b), eb);
  if (!ea && !eb && ca == cb) return true;
  if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
  std::error_code ee;
  return fs::equivalent(fs::path(a), fs::path(b), ee) && !ee;  // hard links, other spellings
}

}  // namespace trelk::run
