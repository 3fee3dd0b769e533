#include "io/units.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void Unit::fail() {
  if (failed) return;
  failed = true;
  if (ledger) ledger->record(path);
}

void Unit::drain() {
  if (out.empty() || !f) return;
  const std::size_t n = ledger ? ledger->allowance(path, out.size()) : out.size();
  const std::size_t done = n > 0 ? std::fwrite(out.data(), 1, n, f) : 0;
  if (done != out.size()) fail();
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
  if (last != Wr) {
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

// Opens path at the system level for a unit of the given access. A file the run writes
// (Write, and ReadOrCreate when it makes the file) and a file it reads back after writing
// it (ReadOwn) are never reached through a symbolic link: O_NOFOLLOW refuses a link under
// the name itself (ELOOP), dangling or not, so nothing is written into, created at or read
// from the place a link points to. A file to write is opened without waiting (a FIFO
// without a reader) and emptied only once it is known to be no folder. Files the run only
// reads (the input data file, the stop file, the host's moment-curvature file) may be
// links. -1 with errno set when the file cannot be opened.
int open_descriptor(const std::string& path, Access access, const char*& mode) {
  constexpr int kNoLink = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = -1;
  switch (access) {
    case Access::Read:
      mode = "rb";
      return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    case Access::ReadOwn:
      mode = "rb";
      return ::open(path.c_str(), O_RDONLY | kNoLink | O_NONBLOCK);
    case Access::ReadOrCreate:
      // The host's file when there is one (a link to it too, which is only read); made
      // afresh (O_EXCL, which never follows a link) when the name leads nowhere.
      mode = "rb";
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0 || errno != ENOENT) return fd;
      mode = "w+b";
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kNoLink, 0666);
      if (fd < 0 && errno == EEXIST) {
        struct stat ln {};
        if (::lstat(path.c_str(), &ln) == 0 && S_ISLNK(ln.st_mode)) errno = ELOOP;  // a dangling link
      }
      return fd;
    case Access::Write:
      break;
  }
  mode = "w+b";
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | kNoLink | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    err = errno;
  }
  const int fl = err == 0 ? ::fcntl(fd, F_GETFL) : -1;
  if (err == 0 && (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)) err = errno;
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

int Units::open(int ch, const std::string& path, Access access, Form form, bool big_buffer) {
  if (!valid(ch)) return EINVAL;
  close(ch);
  Unit& u = *units_[ch];
  std::lock_guard<std::mutex> g(u.mtx);
  std::string kept = path;  // copied before the file is opened: nothing to undo if it throws
  errno = 0;
  const char* mode = "rb";
  const int fd = open_descriptor(path, access, mode);
  // The system could not get the memory of the open file: memory ran out, as in any
  // other allocation of the run, and not a fault of the file.
  if (fd < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return errno ? errno : EIO;
  }
  struct stat fst;
  if (::fstat(fd, &fst) == 0 && S_ISDIR(fst.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  errno = 0;
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int err = errno;
    ::close(fd);
    if (err == ENOMEM) throw std::bad_alloc();
    return err ? err : EIO;
  }
  if (access == Access::ReadOwn) access = Access::Read;
  u.f = f;
  u.path = std::move(kept);
  u.access = access;
  u.form = form;
  u.big = big_buffer;
  u.failed = false;
  u.out_limit = big_buffer ? kBigBuffer : kSmallBuffer;
  if (u.out.capacity() < u.out_limit + 4096) u.out.reserve(u.out_limit + 4096);
  u.out.clear();
  u.line.clear();
  u.pending = 0;
  u.line_open = false;
  u.line_no = 0;
  u.last = Unit::None;
  return 0;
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
  } else {
    u.push();
    if (std::fclose(u.f) != 0) u.fail();
  }
  const bool landed = !u.failed;
  u.f = nullptr;
  u.path.clear();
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
