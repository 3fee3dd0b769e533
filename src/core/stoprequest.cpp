#include "core/stoprequest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trelk::run {

namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The stop file's value, read without waiting: 0 when it is missing, not a regular file
// or holds no integer.
int read_stop_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st {};
  int value = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buf[128];
    ssize_t n = 0;
    do {
      n = ::read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n > 0) value = stop_value(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return value;
}

}  // namespace

int stop_value(const char* text, std::size_t n) {
  std::size_t i = 0;
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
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
  if (read_stop_file(path_) == 1) set();
  return seen();
}

}  // namespace trelk::run
