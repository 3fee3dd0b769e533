#include "io/units.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/fifowrite.hpp"
#include "io/ownfiles.hpp"
#include "io/unit_impl.hpp"

namespace trelk::io {

namespace {
constexpr std::size_t kSmallBuffer = 64 * 1024;
constexpr std::size_t kBigBuffer = 4 * 1024 * 1024;
const std::string kEmpty;

void put_le32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
std::uint32_t get_le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
}  // namespace

void Unit::fail(int why) {
  if (failed) return;
  failed = true;
  if (ledger) ledger->record(path, why);
}

void Unit::drain() {
  if (out.empty() || !f) return;
  if (pipe) {
    drain_pipe();
    return;
  }
  const std::size_t n = ledger ? ledger->allowance(path, out.size()) : out.size();
  const std::size_t done = n > 0 ? std::fwrite(out.data(), 1, n, f) : 0;
  if (done != out.size()) fail();
  out.clear();
}

void Unit::drain_pipe() {
  // After a write that did not land the file takes nothing more: the run does not wait on
  // it again.
  if (!failed) {
    const long wait = ledger ? ledger->pipe_wait() : 60000;
    if (fifo && writer < 0) writer = fifo_writer(fileno(f), base, path, wait);
    if (fifo && writer < 0) {
      fail(errno == ENXIO ? kNoReader : 0);
    } else {
      const std::size_t n = ledger ? ledger->allowance(path, out.size()) : out.size();
      int why = 0;
      if (write_without_hanging(fifo ? writer : fileno(f), out.data(), n, wait, &why) != out.size()) fail(why);
    }
  }
  out.clear();
}

void Unit::replace_content() {
  const std::size_t n = ledger ? ledger->allowance(path, out.size()) : out.size();
  int fd = fileno(f);
  int made = -1;
  if (!link_at.empty()) {
    // Made under no name: linked in with its text already in it. Where that cannot be done
    // (no /proc, a name made meanwhile) the name is opened as any other time.
    const bool wrote = write_without_hanging(fd, out.data(), n, 0) == out.size();
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (wrote && ::linkat(AT_FDCWD, self.c_str(), base, link_at.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      out.clear();
      return;
    }
    if (!wrote) {
      fail();
      out.clear();
      return;
    }
    made = ::openat(base, link_at.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    // A file or FIFO of another user made under the name meanwhile is not written into.
    struct stat theirs {};
    if (made >= 0 && (::fstat(made, &theirs) != 0 || of_others(theirs))) {
      ::close(made);
      made = -1;
    }
    if (made < 0) {
      out.clear();  // skipped, as a progress record that cannot be opened is
      return;
    }
    fd = made;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // The new text over the old, in one write from the start, then the old text's tail cut
    // off: the file never stands empty.
    std::size_t done = 0;
    while (done < n) {
      const ssize_t w = ::pwrite(fd, out.data() + done, n - done, static_cast<off_t>(done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    if (done != out.size() || ::ftruncate(fd, static_cast<off_t>(done)) != 0) fail();
  } else {
    // A FIFO or a device takes the text when it can at once; a record it cannot take is
    // skipped, as one whose file cannot be opened is.
    write_without_hanging(fd, out.data(), n, 0);
  }
  if (made >= 0) ::close(made);
  out.clear();
}

void Unit::push() {
  if (!f) return;
  drain();
  if (std::fflush(f) != 0 || (access == Access::Write && std::ferror(f) != 0)) fail();
}

void Unit::to_read() {
  if (last == Wr) {
    push();
    std::fseek(f, 0, SEEK_CUR);
  }
  last = Rd;
}

void Unit::to_write() {
  // A replaced text and a FIFO or device are written whole by the unit itself (their
  // file is never cut here).
  if (last != Wr && access != Access::Replace && !pipe) {
    // A sequential write after reads, a rewind or a backspace starts at the current
    // position, and the file ends after it: what followed is cut off, as in any
    // sequential file.
    long pos = std::ftell(f);
    std::fseek(f, pos < 0 ? 0 : pos, SEEK_SET);
    if (pos >= 0) {
      std::fflush(f);
      if (ftruncate(fileno(f), pos) != 0) { /* keep going: the write still lands */ }
    }
  }
  last = Wr;
}

Units::Units() : ledger_(std::make_unique<WriteLedger>()) {
  units_.reserve(kMaxChannel + 1);
  for (int i = 0; i <= kMaxChannel; ++i) {
    units_.push_back(std::make_unique<Unit>());
    units_.back()->ledger = ledger_.get();
  }
}

Units::~Units() { close_all(); }

namespace {

bool valid(int ch) { return ch >= 0 && ch <= Units::kMaxChannel; }

// Opens path at the system level for a unit of the given access, a relative name in the
// folder base. A file the run writes (Write, Scratch, Replace, and ReadOrCreate when it
// makes the file) and a file it reads back after writing it (ReadOwn) are never reached
// through a symbolic link: O_NOFOLLOW refuses a link under the name itself (ELOOP),
// dangling or not, so nothing is written into, created at or read from the place a link
// points to. No opening waits (a FIFO without its other end, a device): a file to write
// is emptied only once it is known to be a regular file of the user's own or made by the
// run (open_not_others); a scratch file or a file read back is the run's own
// (open_scratch, open_own). The files the run only reads may be links: the input data
// file and the stop file any link, the moment-curvature file and a slab model (ReadMine,
// ReadOrCreate) only the user's own link or file (open_mine). A FIFO to write is held by
// a descriptor that neither reads nor writes it (fifo set; its write end is the unit's
// own): opening it for reading and writing, as a regular file is, would make the run its
// own reader. -1 with errno set when the file cannot be opened; link_at set when a
// Replace file was made under no name (linked in at its close).
int open_descriptor(int base, const std::string& path, Access access, const char*& mode, std::string& link_at,
                    WriteLedger& ledger, bool& fifo) {
  constexpr int kNoLink = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = -1;
  struct stat st {};
  switch (access) {
    case Access::Read:
    case Access::ReadMine: {
      // The opening does not wait for a FIFO's writer; the reads of a pipe that a host
      // writes into do.
      mode = "rb";
      fd = access == Access::Read ? ::openat(base, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)
                                  : open_mine(base, path, ledger);
      if (fd < 0) return -1;
      set_blocking(fd);
      return fd;
    }
    case Access::ReadOwn:
      mode = "rb";
      return open_own(base, path, ledger);
    case Access::Scratch:
      mode = "w+b";
      return open_scratch(base, path, ledger);
    case Access::ReadOrCreate:
      // The host's file when there is one (the user's own, or where a link of the user's
      // own leads; a FIFO read without ever waiting); made afresh (O_EXCL, which never
      // follows a link) when the name leads nowhere.
      mode = "rb";
      fd = open_mine(base, path, ledger);
      if (fd >= 0) {
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) set_blocking(fd);
        return fd;
      }
      if (errno != ENOENT) return fd;
      mode = "w+b";
      fd = ::openat(base, path.c_str(), O_RDWR | O_CREAT | O_EXCL | kNoLink, 0666);
      if (fd < 0 && errno == EEXIST) {
        struct stat ln {};
        if (::fstatat(base, path.c_str(), &ln, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(ln.st_mode))
          errno = ELOOP;  // a dangling link
      }
      return fd;
    case Access::Replace:
      mode = "wb";
      return open_not_others(base, path, ledger, [&]() -> int {
        link_at.clear();
        int d = ::openat(base, path.c_str(), O_WRONLY | kNoLink | O_NONBLOCK);
        if (d >= 0) {
          if (::fstat(d, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(d);
            return refused(EISDIR);
          }
          return d;  // its text is replaced at the close, never emptied first
        }
        if (errno != ENOENT) return -1;
        // Missing: made under no name in its folder, and linked in with its text at the
        // close; where the file system has no such files, made by its name.
        d = ::openat(base, folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (d >= 0) {
          link_at = path;
          return d;
        }
        d = ::openat(base, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kNoLink | O_NONBLOCK, 0666);
        if (d < 0 && errno == EEXIST) {
          struct stat ln {};
          if (::fstatat(base, path.c_str(), &ln, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(ln.st_mode))
            errno = ELOOP;  // a dangling link
        }
        return d;
      });
    case Access::Write:
      break;
  }
  // A FIFO under the name is looked at first through a descriptor that touches neither
  // end of it; one that appears between the look and the opening is taken as such too.
  fd = open_not_others(base, path, ledger, [&]() -> int {
    fifo = false;
    for (int look = 0; look < 2; ++look) {
      int d = ::openat(base, path.c_str(), O_PATH | kNoLink);
      if (d >= 0 && ::fstat(d, &st) == 0 && S_ISFIFO(st.st_mode)) {
        mode = "rb";  // the holder's stream, never read: the unit writes through its write end
        fifo = true;
        return d;
      }
      if (d >= 0) ::close(d);
      mode = "w+b";
      d = ::openat(base, path.c_str(), O_RDWR | O_CREAT | kNoLink | O_NONBLOCK, 0666);
      if (d < 0) return -1;
      if (::fstat(d, &st) != 0 || !S_ISFIFO(st.st_mode)) return d;
      ::close(d);
    }
    return refused(EAGAIN);  // a name that keeps turning into a FIFO and back
  });
  if (fd < 0) return -1;
  if (fifo) return fd;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    // a FIFO or device keeps its O_NONBLOCK
  } else if (::ftruncate(fd, 0) != 0) {
    err = errno;
  } else if (!set_blocking(fd)) {
    err = errno;
  }
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

int Units::refuse(const std::string& path, int err) {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  Refusal& r = ledger_->refusal;
  if (!ledger_->seen) {
    struct stat st {};
    r.present = ::fstatat(ledger_->folder, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    r.uid = r.present ? st.st_uid : 0;
    r.mode = r.present ? st.st_mode : 0;
  }
  ledger_->seen = false;
  r.path = path;
  r.err = err;
  return err;
}

int Units::open(int ch, const std::string& path, Access access, Form form, bool big_buffer) {
  if (!valid(ch)) return EINVAL;
  close(ch);
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  std::string kept = path;  // copied before the file is opened: nothing to undo if it throws
  errno = 0;
  const char* mode = "rb";
  std::string link_at;
  const int base = folder();
  bool fifo = false;
  {
    std::lock_guard<std::mutex> l(ledger_->mtx);
    ledger_->seen = false;
  }
  const int fd = open_descriptor(base, path, access, mode, link_at, *ledger_, fifo);
  // The system could not get the memory of the open file: memory ran out, as in any
  // other allocation of the run, and not a fault of the file.
  if (fd < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return refuse(kept, errno ? errno : EIO);
  }
  struct stat fst {};
  if (::fstat(fd, &fst) != 0) fst.st_mode = S_IFREG;
  if (S_ISDIR(fst.st_mode)) {
    ::close(fd);
    return refuse(kept, EISDIR);
  }
  // A process that reads the FIFO already gets its write end now, as it would from a
  // regular opening; otherwise the first write waits for one. A FIFO the run may not
  // write is refused here, as any file it may not write.
  int writer = -1;
  if (fifo) {
    writer = fifo_writer(fd, base, kept, 0);
    if (writer < 0 && errno != ENXIO) {
      const int err = errno;
      ::close(fd);
      if (err == ENOMEM) throw std::bad_alloc();
      return refuse(kept, err ? err : EIO);
    }
  }
  errno = 0;
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int err = errno;
    ::close(fd);
    if (writer >= 0) ::close(writer);
    if (err == ENOMEM) throw std::bad_alloc();
    return refuse(kept, err ? err : EIO);
  }
  if (access == Access::ReadOwn || access == Access::ReadMine) access = Access::Read;
  if (access == Access::Scratch) access = Access::Write;
  u.f = f;
  u.pipe = (access == Access::Write) && !S_ISREG(fst.st_mode);
  u.fifo = fifo;
  u.writer = writer;
  u.link_at = std::move(link_at);
  u.base = base;
  u.path = std::move(kept);
  u.access = access;
  u.form = form;
  u.big = big_buffer;
  u.failed = false;
  // A replaced text is kept whole until the close, which writes it in one go.
  u.out_limit = access == Access::Replace ? static_cast<std::size_t>(-1) : big_buffer ? kBigBuffer : kSmallBuffer;
  if (access != Access::Replace && u.out.capacity() < u.out_limit + 4096) u.out.reserve(u.out_limit + 4096);
  u.out.clear();
  u.line.clear();
  u.pending = 0;
  u.line_open = false;
  u.line_no = 0;
  u.last = Unit::None;
  return 0;
}

int Units::keep_if_same(int ch, const struct stat* expected) {
  if (!valid(ch)) return EINVAL;
  struct stat st {};
  std::string path;
  {
    Unit& u = *units_[ch];
    std::lock_guard<std::mutex> g(u.mtx);
    if (!u.f) return EBADF;
    if (::fstat(fileno(u.f), &st) != 0) return errno ? errno : EIO;
    path = u.path;
  }
  if (expected != nullptr && st.st_dev == expected->st_dev && st.st_ino == expected->st_ino) return 0;
  close(ch);
  // The refusal names what stands under the name, a link not followed (a link is named as
  // the link, with its own owner, not as the file it leads to): what the user finds there
  // and removes; the file opened, as its descriptor saw it, where nothing stands there now.
  std::lock_guard<std::mutex> g(ledger_->mtx);
  struct stat under {};
  ledger_->saw(::fstatat(ledger_->folder, path.c_str(), &under, AT_SYMLINK_NOFOLLOW) == 0 ? under : st);
  ledger_->seen = false;
  ledger_->refusal.path = path;
  ledger_->refusal.err = kNotExpected;
  return kNotExpected;
}

bool Units::close(int ch) {
  if (!valid(ch)) return true;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (!u.f) return true;
  // An unfinished line is ended when its file is closed.
  if (u.form == Form::Formatted && u.line_open) u.finish_line();
  if (u.access == Access::Read) {
    std::fclose(u.f);
  } else if (u.access == Access::Replace) {
    u.replace_content();
    if (std::fclose(u.f) != 0) u.fail();
  } else {
    u.push();
    // A FIFO that took nothing is still closed from the writer's side, so that a process
    // that waits in its opening to read it goes on and finds its end.
    if (u.fifo && u.writer < 0 && !u.failed) u.writer = fifo_writer(fileno(u.f), u.base, u.path, 0);
    if (u.writer >= 0) ::close(u.writer);
    if (std::fclose(u.f) != 0) u.fail();
  }
  const bool landed = !u.failed;
  u.writer = -1;
  u.fifo = false;
  u.f = nullptr;
  u.path.clear();
  u.link_at.clear();
  u.pipe = false;
  u.line.clear();
  u.pending = 0;
  u.line_open = false;
  u.line_no = 0;
  u.last = Unit::None;
  // Give back a big buffer; keep a small one for the next open.
  if (u.out.capacity() > kSmallBuffer * 2) std::string().swap(u.out);
  return landed;
}

void Units::close_all() {
  for (int ch = 0; ch <= kMaxChannel; ++ch) close(ch);
  std::lock_guard<std::mutex> g(ledger_->mtx);
  for (const OwnFile& o : ledger_->own)
    if (o.kept >= 0) ::close(o.kept);
  ledger_->own.clear();
  ledger_->folder = AT_FDCWD;
}

void Units::set_folder(int dirfd) {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  ledger_->folder = dirfd;
}

int Units::folder() const {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  return ledger_->folder;
}

void Units::flush(int ch) {
  if (!valid(ch)) return;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (!u.f) return;
  u.push();
}

bool Units::write_failed(int ch) {
  if (!valid(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (!u.f) return false;
  u.push();
  return u.failed;
}

std::string Units::failed_file() const {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  return ledger_->first_failed;
}

int Units::failed_why() const {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  return ledger_->first_why;
}

Refusal Units::last_refusal() const {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  return ledger_->refusal;
}

long Units::pipe_wait() const { return ledger_->pipe_wait(); }

void Units::set_pipe_wait(long milliseconds) {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  ledger_->pipe_wait_ms = milliseconds < 0 ? 0 : milliseconds;
}

void Units::limit_writes(long long bytes, std::string only) {
  std::lock_guard<std::mutex> g(ledger_->mtx);
  ledger_->room = bytes < 0 ? -1 : bytes;
  ledger_->only = std::move(only);
}

long Units::mark(int ch) {
  if (!is_open(ch)) return -1;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (u.form == Form::Formatted && u.line_open) u.finish_line();
  u.push();
  return u.failed ? -1 : std::ftell(u.f);
}

bool Units::cut(int ch, long pos) {
  if (!is_open(ch) || pos < 0) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.out.clear();
  u.line.clear();
  u.pending = 0;
  u.line_open = false;
  std::fflush(u.f);
  std::clearerr(u.f);
  const bool ok = ftruncate(fileno(u.f), pos) == 0 && std::fseek(u.f, pos, SEEK_SET) == 0;
  u.last = Unit::None;
  u.failed = !ok;
  return ok;
}

long Units::tell(int ch) {
  if (!is_open(ch)) return -1;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (u.failed || u.line_open || u.access == Access::Read || u.last == Unit::Rd) return -1;
  const long base = std::ftell(u.f);
  return base < 0 ? -1 : base + static_cast<long>(u.out.size());
}

bool Units::take_back(int ch, long pos, std::string* taken) {
  if (!is_open(ch) || pos < 0) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (u.failed || u.access == Access::Read || u.last == Unit::Rd) return false;
  const long base = std::ftell(u.f);
  if (base < 0 || pos > base + static_cast<long>(u.out.size())) return false;
  std::string text;
  if (pos >= base) {
    // Still in the output buffer: nothing of it has reached the file.
    const auto keep = static_cast<std::size_t>(pos - base);
    if (taken) text.assign(u.out, keep, std::string::npos);
    u.out.resize(keep);
  } else {
    // Part of it is in the file: hand the rest over, read it back from the position and
    // cut the file there.
    u.push();
    const long end = std::ftell(u.f);
    bool ok = !u.failed && end >= pos;
    if (ok && taken) {
      text.resize(static_cast<std::size_t>(end - pos));
      ok = std::fseek(u.f, pos, SEEK_SET) == 0 && std::fread(text.data(), 1, text.size(), u.f) == text.size();
    }
    // The seek ends the read (its buffer dropped) before the file is cut under it.
    ok = ok && std::fseek(u.f, pos, SEEK_SET) == 0 && ftruncate(fileno(u.f), pos) == 0;
    u.last = Unit::None;
    if (!ok) {
      u.fail();
      return false;
    }
  }
  if (u.line_open) text.append(u.line);
  u.line.clear();
  u.pending = 0;
  u.line_open = false;
  if (taken) *taken = std::move(text);
  return true;
}

bool Units::read_failed(int ch) {
  if (!valid(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  return u.f != nullptr && std::ferror(u.f) != 0;
}

bool Units::is_open(int ch) const { return valid(ch) && units_[ch]->f != nullptr; }

bool Units::is_formatted(int ch) const { return is_open(ch) && units_[ch]->form == Form::Formatted; }

const std::string& Units::path(int ch) const { return is_open(ch) ? units_[ch]->path : kEmpty; }

int Units::reopen_read(int ch) {
  if (!is_open(ch)) return EBADF;
  std::string p = units_[ch]->path;
  Form form = units_[ch]->form;
  bool big = units_[ch]->big;
  close(ch);
  return open(ch, p, Access::ReadOwn, form, big);
}

void Units::append(int ch, std::string_view text) {
  if (!is_open(ch)) return;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.put(text);
}

void Units::end_line(int ch) {
  if (!is_open(ch)) return;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.finish_line();
}

void Units::write_line(int ch, std::string_view text) {
  if (!is_open(ch)) return;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.put(text);
  u.finish_line();
}

bool Units::has_open_line(int ch) const { return is_open(ch) && units_[ch]->line_open; }

std::mutex& Units::lock(int ch) {
  if (!valid(ch)) ch = 0;
  return units_[ch]->line_mtx;
}

bool Units::read_line(int ch, std::string& line) {
  line.clear();
  if (!is_open(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.to_read();
  int c;
  bool any = false;
  while ((c = getc_unlocked(u.f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // A read that failed within the line leaves it incomplete: no line (read_failed tells).
  if (c == EOF && std::ferror(u.f) != 0) {
    line.clear();
    return false;
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++u.line_no;
  return true;
}

long Units::line_number(int ch) const { return valid(ch) ? units_[ch]->line_no : 0; }

bool Units::write_record(int ch, const void* data, std::uint32_t bytes) {
  if (!is_open(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.to_write();
  unsigned char len[4];
  put_le32(len, bytes);
  u.out.append(reinterpret_cast<const char*>(len), 4);
  if (bytes) u.out.append(static_cast<const char*>(data), bytes);
  u.out.append(reinterpret_cast<const char*>(len), 4);
  if (u.out.size() >= u.out_limit) u.drain();
  return true;
}

bool Units::read_record(int ch, std::vector<unsigned char>& out) {
  out.clear();
  if (!is_open(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  u.to_read();
  unsigned char len[4];
  long start = std::ftell(u.f);
  if (std::fread(len, 1, 4, u.f) != 4) {
    std::fseek(u.f, start, SEEK_SET);
    return false;
  }
  std::uint32_t n = get_le32(len);
  // Refuse a length beyond the end of the file before allocating for a large record.
  if (n > (1u << 20)) {
    struct stat st;
    long here = std::ftell(u.f);
    if (here < 0 || ::fstat(fileno(u.f), &st) != 0 ||
        static_cast<unsigned long long>(n) + 4 > static_cast<unsigned long long>(st.st_size - here)) {
      std::fseek(u.f, start, SEEK_SET);
      return false;
    }
  }
  out.resize(n);
  unsigned char tail[4];
  if ((n && std::fread(out.data(), 1, n, u.f) != n) || std::fread(tail, 1, 4, u.f) != 4 ||
      get_le32(tail) != n) {
    out.clear();
    std::fseek(u.f, start, SEEK_SET);
    return false;
  }
  return true;
}

bool Units::rewind(int ch) {
  if (!is_open(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (u.form == Form::Formatted && u.line_open) u.finish_line();
  u.push();
  std::fseek(u.f, 0, SEEK_SET);
  u.last = Unit::None;
  u.line_no = 0;
  return true;
}

bool Units::backspace(int ch) {
  if (!is_open(ch)) return false;
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  if (u.form == Form::Formatted && u.line_open) u.finish_line();
  u.push();
  long pos = std::ftell(u.f);
  if (pos <= 0) return pos == 0;  // at the start: nothing to step over
  if (u.form == Form::Unformatted) {
    if (pos < 8) return false;
    unsigned char tail[4];
    std::fseek(u.f, pos - 4, SEEK_SET);
    if (std::fread(tail, 1, 4, u.f) != 4) return false;
    long n = static_cast<long>(get_le32(tail));
    long back = pos - 8 - n;
    if (back < 0) {
      std::fseek(u.f, pos, SEEK_SET);
      return false;
    }
    std::fseek(u.f, back, SEEK_SET);
  } else {
    // Step back over the line that ends just before pos.
    long p = pos - 1;  // the '\n' of the previous line (or its last character)
    while (p > 0) {
      std::fseek(u.f, p - 1, SEEK_SET);
      int c = std::fgetc(u.f);
      if (c == '\n') break;
      --p;
    }
    std::fseek(u.f, p, SEEK_SET);
    if (u.line_no > 0) --u.line_no;
  }
  u.last = Unit::None;
  return true;
}

Unit* Units::unit(int ch) { return is_open(ch) ? units_[ch].get() : nullptr; }

}  // namespace trelk::io
