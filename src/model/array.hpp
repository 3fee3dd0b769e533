// Fixed-extent, 1-based arrays of the model.
//
// Indices are written in the order the model defines them, e.g. NODERES(pile, slot, qty),
// and every index starts at 1 (an array may also declare a different lower bound per
// dimension, for the few tables indexed from 0). Storage is row-major: the FIRST index
// varies slowest. Per-pile arrays put the pile first, so one pile's data is contiguous
// and threads working on different piles never share more than a boundary cache line.
//
// Large arrays are mapped straight from the system as fresh zero pages, which cost
// nothing until written, so a run on one pile pays only for what it touches (small ones
// come from calloc).
// Allocation goes through an Allocator so that tests can inject a failure.
//
// Every index is checked against its bounds (unless the build defines
// TRELK_NO_BOUNDS_CHECK). An index outside them throws BoundsError, which the driver's
// catch-all turns into a run that ends in order with an internal-error status, so a
// fault in the engine never writes outside an array nor kills the host process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/mman.h>

namespace trelk::model {

#ifdef TRELK_NO_BOUNDS_CHECK
inline constexpr bool kBoundsChecked = false;
#else
inline constexpr bool kBoundsChecked = true;
#endif

// An index outside the bounds of a model array: a fault of the engine, never of the input.
class BoundsError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Kept out of line and cold, so that a checked access costs a compare and a branch.
[[noreturn, gnu::cold, gnu::noinline]] inline void bounds_fail(int dim, long index, long lo, long hi) {
  throw BoundsError("array index out of bounds: index " + std::to_string(index) + " of dimension " +
                    std::to_string(dim) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

// Allocation hook. fail_at > 0 makes the fail_at-th allocation (counting from 1 over the
// allocator's lifetime) return null, which is how tests reach the allocation-failure path.
struct Allocator {
  long count = 0;
  long fail_at = 0;
  // Blocks from this size on are mapped straight from the system: fresh zero pages that
  // cost nothing until written, in every run of the process (the C library would
  // recycle memory freed by an earlier run and clear it, touching every page).
  static constexpr std::size_t kMapFrom = std::size_t{1} << 16;
  void* allocate(std::size_t bytes) {
    ++count;
    if (fail_at > 0 && count == fail_at) return nullptr;
    if (bytes >= kMapFrom) {
      void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      return p == MAP_FAILED ? nullptr : p;
    }
    return std::calloc(bytes ? bytes : 1, 1);
  }
  static void release(void* p, std::size_t bytes) {
    if (!p) return;
    if (bytes >= kMapFrom) {
      munmap(p, bytes);
    } else {
      std::free(p);
    }
  }
};

template <typename T, int N>
class Array {
  static_assert(N >= 1 && N <= 4, "arrays of 1 to 4 dimensions");

 public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  Array(Array&& o) noexcept { swap(o); }
  Array& operator=(Array&& o) noexcept {
    if (this != &o) {
      release();
      swap(o);
    }
    return *this;
  }
  ~Array() { release(); }

  // Allocate with the given extents (every lower bound 1). Returns false when the
  // memory cannot be had; the array is then unallocated.
  template <typename... E>
  bool allocate(Allocator& a, E... extents) {
    static_assert(sizeof...(E) == N, "one extent per dimension");
    std::array<long, N> ext{static_cast<long>(extents)...};
    std::array<long, N> lo;
    lo.fill(1);
    return allocate_bounds(a, lo, ext);
  }

  // Allocate with explicit lower bounds: dimension d runs lo[d] .. lo[d] + ext[d] - 1.
  bool allocate_bounds(Allocator& a, const std::array<long, N>& lo, const std::array<long, N>& ext) {
    release();
    std::size_t n = 1;
    for (int d = 0; d < N; ++d) n *= static_cast<std::size_t>(ext[d]);
    void* p = a.allocate(n * sizeof(T));
    if (!p) return false;
    data_ = static_cast<T*>(p);
    size_ = n;
    lo_ = lo;
    ext_ = ext;
    long s = 1;
    for (int d = N - 1; d >= 0; --d) {
      stride_[d] = s;
      s *= ext[d];
    }
    offset_ = 0;
    for (int d = 0; d < N; ++d) offset_ += lo[d] * stride_[d];
    return true;
  }

  void release() {
    Allocator::release(data_, size_ * sizeof(T));
    data_ = nullptr;
    size_ = 0;
  }

  bool allocated() const { return data_ != nullptr; }
  std::size_t size() const { return size_; }
  std::size_t bytes() const { return size_ * sizeof(T); }
  long extent(int d) const { return ext_[d - 1]; }
  long lower(int d) const { return lo_[d - 1]; }
  long upper(int d) const { return lo_[d - 1] + ext_[d - 1] - 1; }

  template <typename... I>
  T& operator()(I... idx) {
    return data_[index(idx...)];
  }
  template <typename... I>
  const T& operator()(I... idx) const {
    return data_[index(idx...)];
  }

  void fill(const T& v) {
    for (std::size_t i = 0; i < size_; ++i) data_[i] = v;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }

 private:
  template <typename... I>
  std::ptrdiff_t index(I... idx) const {
    static_assert(sizeof...(I) == N, "one index per dimension");
    std::array<long, N> ix{static_cast<long>(idx)...};
    std::ptrdiff_t k = -offset_;
    for (int d = 0; d < N; ++d) {
      if constexpr (kBoundsChecked) {
        // One unsigned compare: also catches an index below the lower bound.
        if (static_cast<unsigned long>(ix[d] - lo_[d]) >= static_cast<unsigned long>(ext_[d]))
          bounds_fail(d + 1, ix[d], lo_[d], lo_[d] + ext_[d] - 1);
      }
      k += ix[d] * stride_[d];
    }
    return k;
  }

  void swap(Array& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(lo_, o.lo_);
    std::swap(ext_, o.ext_);
    std::swap(stride_, o.stride_);
    std::swap(offset_, o.offset_);
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::array<long, N> lo_{};
  std::array<long, N> ext_{};
  std::array<long, N> stride_{};
  std::ptrdiff_t offset_ = 0;
};

// Small fixed arrays inside the records (control values, per-layer tables...), 1-based
// like the model arrays. Value semantics, so a record can be reset by assignment.
template <typename T, int Lo, int Hi>
struct FixedArray {
  static_assert(Hi >= Lo);
  T v[Hi - Lo + 1]{};
  T& operator()(int i) {
    check(i);
    return v[i - Lo];
  }
  const T& operator()(int i) const {
    check(i);
    return v[i - Lo];
  }
  static constexpr int lower() { return Lo; }
  static constexpr int upper() { return Hi; }
  void fill(const T& x) {
    for (auto& e : v) e = x;
  }

 private:
  static void check(int i) {
    if constexpr (kBoundsChecked) {
      if (i < Lo || i > Hi) bounds_fail(1, i, Lo, Hi);
    }
  }
};

template <typename T, int H1, int H2>
struct FixedArray2 {
  T v[H1 * H2]{};
  T& operator()(int i, int j) {
    check(i, j);
    return v[(i - 1) * H2 + (j - 1)];
  }
  const T& operator()(int i, int j) const {
    check(i, j);
    return v[(i - 1) * H2 + (j - 1)];
  }
  void fill(const T& x) {
    for (auto& e : v) e = x;
  }

 private:
  static void check(int i, int j) {
    if constexpr (kBoundsChecked) {
      if (i < 1 || i > H1) bounds_fail(1, i, 1, H1);
      if (j < 1 || j > H2) bounds_fail(2, j, 1, H2);
    }
  }
};

}  // namespace trelk::model
