// A malloc of this test program that fails once, at the N-th allocation after it is armed.
//
// The program's own malloc, calloc, realloc and aligned allocations take the place of the
// C library's for the whole process (the engine's library, the C++ library's operator
// new, the threading run time) and hand every call on to the C library's own, but for the
// one that is made to fail: it returns no memory, as a system out of memory does.
#include "failing_malloc.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>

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
  g_fail_at = fail_at;
  g_armed = true;
}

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

int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (fails()) return ENOMEM;
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
