#include "io/fifowrite.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "io/units.hpp"

namespace trelk::io {

namespace {

// A write into a pipe whose reader has gone fails with EPIPE and raises SIGPIPE, whose
// default ends the process: the host that called the engine. The signal is held back on
// the writing thread for the span of the write and taken away when the write raised it
// (one already waiting before is left alone).
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    held_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    sigset_t waiting;
    before_ = held_ && ::sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    if (!held_) return;
    sigset_t waiting;
    if (!before_ && ::sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1) {
      const timespec none{0, 0};
      while (::sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_, old_;
  bool held_ = false, before_ = false;
};

}  // namespace

// Writes n bytes of data to the descriptor fd, which does not wait, waiting for room at
// most wait_ms each time it takes nothing (wait_ms 0: never). The bytes written; why, when
// they are fewer: kNoReader (the pipe's reader has gone), kTookNothing (the wait ran out)
// or 0 (any other error).
std::size_t write_without_hanging(int fd, const char* data, std::size_t n, long wait_ms, int* why) {
  PipeSignalHeld held;
  std::size_t done = 0;
  int err = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        err = kTookNothing;
        break;
      }
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR) break;
      continue;
    }
    if (w < 0 && errno == EPIPE) err = kNoReader;
    break;
  }
  if (why) *why = done < n ? err : 0;
  return done;
}

// The write end of the FIFO that `held` holds (a descriptor that neither reads nor writes
// it), opened without waiting; once a process reads the FIFO, waiting for one at most
// wait_ms (0: not at all). The descriptor, or -1 with errno set (ENXIO: no process reads
// it). The FIFO is reopened through its descriptor, so that a name changed meanwhile
// leads nowhere else; without /proc, by its name in the folder base, and only when that
// is still the FIFO held.
int fifo_writer(int held, int base, const std::string& path, long wait_ms) {
  const std::string self = "/proc/self/fd/" + std::to_string(held);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(self.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = ::openat(base, path.c_str(), kFlags | O_NOFOLLOW);
      struct stat a {}, b {};
      if (fd >= 0 && (::fstat(fd, &a) != 0 || ::fstat(held, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino)) {
        ::close(fd);
        fd = -1;
        errno = ENXIO;
      }
    }
    if (fd >= 0 || errno != ENXIO) return fd;
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = ENXIO;
      return -1;
    }
    ::poll(nullptr, 0, 10);  // a reader may come: look again in 10 ms
  }
}

}  // namespace trelk::io
