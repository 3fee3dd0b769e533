// Cap vectors and cap matrices as the cap kernels take them.
//
// Every load, displacement and switch vector of the cap has six slots: 1 along X
// (vertical), 2 along Y, 3 along Z, 4 about X, 5 about Y, 6 about Z. Square matrices
// (6 x 6, 12 x 12, n x n) are stored by columns: element (i, j) of a matrix with leading
// dimension L is entry (j - 1) L + i, counting from 1.
//
// The storage always belongs to the caller: a std::array, the storage of a FixedArray,
// or a stretch of a model array (one pile's head matrix, say). The kernels take it as a
// std::span, of fixed extent where the size is fixed (6 for a cap vector, 36 for a 6 x 6
// matrix), so that a wrong size does not compile. Inside, the views below index from 1,
// so that slot and element numbers read as the cap slot order writes them.
#pragma once

#include <cassert>
#include <cstddef>
#include <span>

namespace trelk::analysis {

using CapVec = std::span<double, 6>;           // a cap vector, written
using CapVecIn = std::span<const double, 6>;   // a cap vector, read only
using CapFlags = std::span<int, 6>;            // per-DOF switches, written
using CapFlagsIn = std::span<const int, 6>;    // per-DOF switches, read only
using CapMat = std::span<double, 36>;          // a 6 x 6 matrix by columns, written
using CapMatIn = std::span<const double, 36>;  // a 6 x 6 matrix by columns, read only
using Coord3In = std::span<const double, 3>;   // x, y, z of a point of the cap

// A vector numbered from 1: V(1) is the first element.
template <typename T, std::size_t N = std::dynamic_extent>
struct Vec1 {
  std::span<T, N> s;
  T& operator()(int i) const {
    assert(i >= 1 && static_cast<std::size_t>(i) <= s.size());
    return s[static_cast<std::size_t>(i - 1)];
  }
};

// A matrix stored by columns with leading dimension ld, numbered from 1: A(i, j) is
// element (j - 1) ld + i of the storage, counting from 1.
template <typename T>
struct Mat1 {
  std::span<T> s;
  int ld;
  T& operator()(int i, int j) const {
    const std::size_t k = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld) +
                          static_cast<std::size_t>(i - 1);
    assert(i >= 1 && j >= 1 && k < s.size());
    return s[k];
  }
};

}  // namespace trelk::analysis
