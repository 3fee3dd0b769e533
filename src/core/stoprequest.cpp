#include "core/stoprequest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "model/channels.hpp"
#include "trelk.h"

namespace trelk::run {

namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The most of the stop file that is looked through for its first item: a request stands
// at its start, after a few blanks or line ends.
constexpr std::size_t kStopBytes = 1 << 20;

// The value of the request that read_some gives, piece by piece (a count of bytes put
// into buf, 0 at the end or when nothing more comes now, -1 on an error): blanks and line
// ends before the first item, however many (up to kStopBytes), and the item up to the
// character that ends it.
template <class ReadSome>
int request_value(ReadSome read_some) {
  std::string text;
  std::size_t first = std::string::npos;
  while (text.size() < kStopBytes) {
    char buf[4096];
    const ssize_t n = read_some(buf, std::min(sizeof buf, kStopBytes - text.size()), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a FIFO or device with nothing more now
    const std::size_t from = text.size();
    text.append(buf, static_cast<std::size_t>(n));
    if (first == std::string::npos) {
      for (std::size_t i = from; i < text.size(); ++i)
        if (!blank(text[i])) {
          first = i;
          break;
        }
    }
    // An item is at most a sign, a repeat count and a number: 64 characters after its
    // start tell it.
    if (first != std::string::npos && text.size() >= first + 64) break;
  }
  return stop_value(text.data(), text.size());
}

}  // namespace

int read_stop_file(const std::string& path, int dir) {
  if (path.empty()) return 0;
  // Without waiting: a FIFO opens at once (one with no writer holds no request), and a
  // read finds only what stands in it; a device answers what it has.
  const int fd = ::openat(dir, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st {};
  int value = 0;
  if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode))
    value = request_value([fd](char* buf, std::size_t n, std::size_t) { return ::read(fd, buf, n); });
  ::close(fd);
  return value;
}

int read_held_request(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return request_value([fd](char* buf, std::size_t n, std::size_t at) {
    return ::pread(fd, buf, n, static_cast<off_t>(at));
  });
}

int handed_stop_fd(RunContext& ctx) {
  const int fd = handover(ctx).stop().fd;
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fd : -1;
}

std::string handed_stop_refusal(RunContext& ctx) {
  const HandedFile& h = handover(ctx).stop();
  if (!h.named) return std::string();
  const std::string name = handed_name(TRELK_STOP_FD_VARIABLE, h.number);
  struct stat st {};
  std::string fault;
  if (h.fd < 0 || ::fstat(h.fd, &st) != 0) {
    fault = name + " NAMES NO OPEN FILE OF THE HOST'S";
  } else {
    // The host's file by the path the system gives its descriptor (a file in memory, or one
    // removed, as the system names it), what it is and whose.
    const std::string path = descriptor_path(h.fd);
    const std::string where = path.empty() ? std::string() : path + ", ";
    const int flags = ::fcntl(h.fd, F_GETFL);
    const char* why = !S_ISREG(st.st_mode)                                ? ", NOT A REGULAR FILE"
                      : flags >= 0 && (flags & O_PATH) != 0              ? ", OPEN ONLY BY ITS PATH (O_PATH)"
                      : flags >= 0 && (flags & O_ACCMODE) == O_WRONLY ? ", OPEN FOR WRITING ONLY"
                                                                          : nullptr;
    if (why == nullptr) return std::string();
    fault = name + " NAMES " + where + what_stands(st) + why;
  }
  return "THE HOST'S STOP REQUEST FILE CANNOT BE READ: " + fault +
         ": NO STOP REQUEST COULD REACH THE RUN THROUGH IT, AND THE RUN DID NOT START. HOLD A REGULAR FILE OPEN FOR "
         "READING AND WRITING (O_RDWR; A FILE IN MEMORY FROM memfd_create IS ONE) THROUGH THE CALL AND NAME THAT "
         "DESCRIPTOR IN TRELK_STOP_FD (OR LEAVE THE VARIABLE UNSET), AND RUN AGAIN";
}

int stop_value(const char* text, std::size_t n) {
  std::size_t i = 0;
  while (i < n && blank(text[i])) ++i;
  // A repeat count (r*value, free format) stands for r copies of the value after it.
  {
    std::size_t j = i;
    while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > i && j < n && text[j] == '*') i = j + 1;
  }
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t first = i;
  long v = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9' && v < 1000000000L) v = 10 * v + (text[i++] - '0');
  if (i == first) return 0;
  if (i < n && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == ',' ||
                 text[i] == '/')) {
    return 0;
  }
  return static_cast<int>(negative ? -v : v);
}

bool StopRequest::check() {
  if (seen()) return true;
  if (path_.empty()) return false;
  const std::int64_t now = now_ns();
  if (now < next_ns_.load(std::memory_order_relaxed)) return false;
  std::unique_lock<std::mutex> g(read_, std::try_to_lock);
  if (!g.owns_lock()) return false;  // another thread reads it now
  next_ns_.store(now + interval_ns_, std::memory_order_relaxed);
  if (read_stop_file(path_, dir_) == 1 || read_held_request(held_) == 1) set();
  return seen();
}

int STOPPOLL(RunContext& ctx) {
  // A stop that a long loop or an earlier poll saw is a stop here too.
  if (ctx.run.stoprequest.seen()) return 1;
  if (ctx.run.workbudget.spent()) {
    ctx.run.stoprequest.set();
    return 1;
  }
  int value = read_stop_file(file_path(ctx, model::frec::STOPFILE), ctx.run.units.folder());
  if (value != 1 && read_held_request(ctx.run.stoprequest.held()) == 1) value = 1;
  if (ctx.seams.stoppolled) ctx.seams.stoppolled(ctx, value);
  if (value == 1) ctx.run.stoprequest.set();
  return value;
}

}  // namespace trelk::run
