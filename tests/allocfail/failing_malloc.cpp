// A malloc of this test program that fails once, at the N-th allocation after it is armed,
// and a record of the file openings made meanwhile.
//
// The program's own malloc, calloc, realloc and aligned allocations take the place of the
// C library's for the whole process (the engine's library, the C++ library's operator
// new, the threading run time) and hand every call on to the C library's own, but for the
// one that is made to fail: it returns no memory, as a system out of memory does.
#include "failing_malloc.hpp"

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_count{0};
std::atomic<long> g_fail_at{0};

using FopenFn = std::FILE* (*)(const char*, const char*);
FopenFn g_fopen = nullptr;
allocfail::Opening g_openings[allocfail::kMaxOpenings];
std::atomic<int> g_nopen{0};

// The engine opens the files it writes or reads back at the system level (open, or openat
// in the run folder) and then makes the stream (fdopen), whose allocation is the opening's
// first: the path of the latest open of each descriptor is kept (without allocating) for
// the record of fdopen.
using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using FdopenFn = std::FILE* (*)(int, const char*);
OpenFn g_open = nullptr;
OpenatFn g_openat = nullptr;
FdopenFn g_fdopen = nullptr;
constexpr int kPathSlots = 1024;
char g_fd_path[kPathSlots][allocfail::kPathChars];

// The C library's fopen, open and fdopen, looked up once before main (the lookup may
// allocate).
__attribute__((constructor)) void find_fopen() {
  g_fopen = reinterpret_cast<FopenFn>(::dlsym(RTLD_NEXT, "fopen"));
  g_open = reinterpret_cast<OpenFn>(::dlsym(RTLD_NEXT, "open"));
  g_openat = reinterpret_cast<OpenatFn>(::dlsym(RTLD_NEXT, "openat"));
  g_fdopen = reinterpret_cast<FdopenFn>(::dlsym(RTLD_NEXT, "fdopen"));
}

void record(const char* path, const char* mode) {
  if (!g_armed.load(std::memory_order_relaxed)) return;
  const int i = g_nopen.fetch_add(1);
  if (i >= allocfail::kMaxOpenings) return;
  allocfail::Opening& o = g_openings[i];
  o.before = g_count.load();
  std::strncpy(o.mode, mode, sizeof o.mode - 1);
  o.mode[sizeof o.mode - 1] = '\0';
  std::strncpy(o.path, path, sizeof o.path - 1);
  o.path[sizeof o.path - 1] = '\0';
}

// Counts an allocation while armed; true for the one that fails.
bool fails() {
  if (!g_armed.load(std::memory_order_relaxed)) return false;
  const long n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n != g_fail_at.load(std::memory_order_relaxed)) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

namespace allocfail {

void arm(long fail_at) {
  g_count = 0;
  g_nopen = 0;
  g_fail_at = fail_at;
  g_armed = true;
}

int openings() { return g_nopen.load() < kMaxOpenings ? g_nopen.load() : kMaxOpenings; }

const Opening& opening(int i) { return g_openings[i]; }

long disarm() {
  g_armed = false;
  return g_count.load();
}

}  // namespace allocfail

extern "C" {

void* malloc(std::size_t n) { return fails() ? nullptr : __libc_malloc(n); }

void* calloc(std::size_t n, std::size_t size) { return fails() ? nullptr : __libc_calloc(n, size); }

void* realloc(void* p, std::size_t n) { return fails() ? nullptr : __libc_realloc(p, n); }

void* memalign(std::size_t align, std::size_t n) { return fails() ? nullptr : __libc_memalign(align, n); }

void* aligned_alloc(std::size_t align, std::size_t n) { return fails() ? nullptr : __libc_memalign(align, n); }

std::FILE* fopen(const char* path, const char* mode) {
  record(path, mode);
  return g_fopen(path, mode);
}

namespace {
mode_t mode_of(int flags, va_list ap) {
  return ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

void keep_path(int fd, const char* path) {
  if (fd >= 0 && fd < kPathSlots) {
    std::strncpy(g_fd_path[fd], path, allocfail::kPathChars - 1);
    g_fd_path[fd][allocfail::kPathChars - 1] = '\0';
  }
}
}  // namespace

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t m = mode_of(flags, ap);
  va_end(ap);
  const int fd = g_open(path, flags, m);
  keep_path(fd, path);
  return fd;
}

int openat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t m = mode_of(flags, ap);
  va_end(ap);
  const int fd = g_openat(dir, path, flags, m);
  keep_path(fd, path);
  return fd;
}

std::FILE* fdopen(int fd, const char* mode) {
  record(fd >= 0 && fd < kPathSlots ? g_fd_path[fd] : "", mode);
  return g_fdopen(fd, mode);
}

int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (fails()) return ENOMEM;
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
