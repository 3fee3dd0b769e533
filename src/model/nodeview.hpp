// Typed views of the node arrays of one pile, so that an array indexed one way cannot be
// passed where the other is expected.
//
// - NodeView: by node number, element j = node j (1 = the head, n + 1 = the tip); element
//   0 is unused. The p-y frame, the builders and the solvers' node arrays use it.
// - SlotView: by node slot, node k (0 = head) in slot k + 4, as NODERES and the
//   deflection and modulus arrays of the user-curve routines hold them.
//
// Both are built from a std::span (implicitly, so the arrays of a caller convert where
// they are meant), read and write like it, and check their index in debug builds
// (unoptimised, or with TRELK_CHECK_NODE_VIEWS defined). A
// SlotView never converts to a NodeView, nor the other way (tests/model/nodeview_test.cpp).
#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <type_traits>

namespace trelk::model {

struct ByNodeNumber {};  // element j = node j, element 0 unused
struct ByNodeSlot {};    // node k in slot k + 4

template <typename T, typename Index>
class IndexedView;

template <typename V>
inline constexpr bool is_indexed_view = false;
template <typename T, typename Index>
inline constexpr bool is_indexed_view<IndexedView<T, Index>> = true;

template <typename T, typename Index>
class IndexedView {
 public:
  using element_type = T;
  constexpr IndexedView() = default;
  constexpr IndexedView(std::span<T> s) : s_(s) {}  // NOLINT: implicit on purpose
  // Any contiguous array (a std::vector, a std::array) except a view of the other kind.
  template <typename C>
    requires(!is_indexed_view<std::remove_cvref_t<C>> && !std::is_same_v<std::remove_cvref_t<C>, std::span<T>> &&
             std::is_constructible_v<std::span<T>, C&>)
  constexpr IndexedView(C& c) : s_(c) {}  // NOLINT: implicit on purpose
  template <typename U>
    requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>)
  constexpr IndexedView(IndexedView<U, Index> v) : s_(v.span()) {}  // NOLINT: to const

  constexpr T& operator[](std::size_t i) const {
#if defined(TRELK_CHECK_NODE_VIEWS) || (!defined(NDEBUG) && !defined(__OPTIMIZE__))
    assert(i >= 1 && i < s_.size());
#endif
    return s_[i];
  }
  constexpr std::size_t size() const { return s_.size(); }
  constexpr bool empty() const { return s_.empty(); }
  constexpr T* data() const { return s_.data(); }
  constexpr auto begin() const { return s_.begin(); }
  constexpr auto end() const { return s_.end(); }
  constexpr std::span<T> span() const { return s_; }

 private:
  std::span<T> s_;
};

template <typename T>
using NodeView = IndexedView<T, ByNodeNumber>;
template <typename T>
using SlotView = IndexedView<T, ByNodeSlot>;

// The slot of node k (0 = head) in a SlotView.
constexpr std::size_t node_slot(int k) { return static_cast<std::size_t>(k + 4); }

}  // namespace trelk::model
