// Holds a program of the tests (trelk, or the small host of host_call.cc) at a chosen
// opening of a file, so that a test can act at that moment of a run whatever the
// machine's speed: loaded into the program with LD_PRELOAD, it stands in front of the C
// library's open and openat.
//
//   TRELK_TEST_HOLD=NAME:N:MODE   the N-th opening of a file named NAME (the last part of
//                                 the path), counting only openings for reading (MODE r),
//                                 only those that read its content (MODE R: a look
//                                 through O_PATH not counted) or every opening (MODE a)
//   TRELK_TEST_HOLD_PIPE=FIFO     a FIFO of the test's
//
// At that opening the program opens the FIFO for reading (without waiting) and waits for
// one byte from the test, at most 60 s (so that a test that has gone never leaves the
// program held), then makes the opening. The test knows the program is held once it can
// open the FIFO for writing without waiting (a reader is there). Nothing else changes:
// every other opening goes straight to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);

OpenFn g_open = nullptr;
OpenatFn g_openat = nullptr;
char g_name[256];
int g_nth = 0;
bool g_any = false;
bool g_content = false;
const char* g_pipe = nullptr;
std::atomic<int> g_count{0};

__attribute__((constructor)) void find_open() {
  g_open = reinterpret_cast<OpenFn>(::dlsym(RTLD_NEXT, "open"));
  g_openat = reinterpret_cast<OpenatFn>(::dlsym(RTLD_NEXT, "openat"));
  const char* hold = std::getenv("TRELK_TEST_HOLD");
  g_pipe = std::getenv("TRELK_TEST_HOLD_PIPE");
  if (hold == nullptr || g_pipe == nullptr) return;
  const char* c1 = std::strchr(hold, ':');
  const char* c2 = c1 ? std::strchr(c1 + 1, ':') : nullptr;
  if (c2 == nullptr || static_cast<std::size_t>(c1 - hold) >= sizeof g_name) return;
  std::memcpy(g_name, hold, static_cast<std::size_t>(c1 - hold));
  g_name[c1 - hold] = '\0';
  g_nth = std::atoi(c1 + 1);
  g_any = c2[1] == 'a';
  g_content = c2[1] == 'R';
}

void maybe_hold(const char* path, int flags) {
  if (g_nth <= 0 || path == nullptr) return;
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  if (std::strcmp(base, g_name) != 0) return;
  if (!g_any && (flags & O_ACCMODE) != O_RDONLY) return;
  if (g_content && (flags & O_PATH) != 0) return;
  if (g_count.fetch_add(1) + 1 != g_nth) return;
  const int fd = g_open(g_pipe, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  pollfd p{fd, POLLIN, 0};
  for (int waited = 0; waited < 600; ++waited) {
    const int r = ::poll(&p, 1, 100);
    if (r > 0) {
      char c;
      if (::read(fd, &c, 1) == 1) break;
    }
  }
  ::close(fd);
}

mode_t mode_of(int flags, va_list ap) {
  return ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t m = mode_of(flags, ap);
  va_end(ap);
  maybe_hold(path, flags);
  return g_open(path, flags, m);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t m = mode_of(flags, ap);
  va_end(ap);
  maybe_hold(path, flags);
  return g_open(path, flags, m);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t m = mode_of(flags, ap);
  va_end(ap);
  maybe_hold(path, flags);
  return g_openat(dir, path, flags, m);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t m = mode_of(flags, ap);
  va_end(ap);
  maybe_hold(path, flags);
  return g_openat(dir, path, flags, m);
}

int __open_2(const char* path, int flags) {
  maybe_hold(path, flags);
  return g_open(path, flags);
}

int __openat_2(int dir, const char* path, int flags) {
  maybe_hold(path, flags);
  return g_openat(dir, path, flags);
}

}  // extern "C"
