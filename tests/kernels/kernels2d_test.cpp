// The planar cap-vector kernels: norms, the 3 x 3 product, the point-of-definition
// constraints and transfer, the markers.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/context.hpp"
#include "kernels/matkernels.hpp"

using namespace trelk;
using namespace trelk::analysis;

namespace {

// UVNORMS2D gives the Euclidean length of the two translations (3, 4 give 5) and the absolute
// rotation; UVMAXABS2D gives the largest absolute translation (|-4| = 4) instead.
TEST(Kernels2D, Norms) {
  const std::array<double, 3> x{3.0, 4.0, -2.0};
  double t = 0.0, r = 0.0;
  UVNORMS2D(x, t, r);
  EXPECT_EQ(t, 5.0);
  EXPECT_EQ(r, 2.0);
  const std::array<double, 3> y{3.0, -4.0, -2.0};
  UVMAXABS2D(y, t, r);
  EXPECT_EQ(t, 4.0);
  EXPECT_EQ(r, 2.0);
}

TEST(Kernels2D, MatrixVectorProductAndCopy) {
  // M by columns: rows (1 2 3), (4 5 6), (7 8 10)
  const std::array<double, 9> M{1, 4, 7, 2, 5, 8, 3, 6, 10};
  const std::array<double, 3> b{1.0, -1.0, 2.0};
  std::array<double, 3> a{}, c{};
  // Row 1 of a = M b: 1 * 1 + 2 * (-1) + 3 * 2 = 5.
  MATVEC3(a, M, b);
  EXPECT_EQ(a[0], 1.0 - 2.0 + 6.0);
  EXPECT_EQ(a[1], 4.0 - 5.0 + 12.0);
  EXPECT_EQ(a[2], 7.0 - 8.0 + 20.0);
  VECCOPY3(a, c);
  EXPECT_EQ(c, a);
}

// A symmetric 3 x 3 matrix stored by columns, used as the upper left block of A in the constraint
// tests.
const std::array<double, 9> K{10, 1, 2, 1, 20, 3, 2, 3, 30};

TEST(Kernels2D, AllLoadsGivenBordersKWithTheIdentity) {
  std::array<double, 36> A;
  // Filled with 7 so that every entry of the 6 x 6 result must be written.
  A.fill(7.0);
  const std::array<double, 2> P{2.0, 5.0};
  const std::array<int, 3> flags{1, 1, 1};
  PNTCONSTR2D(A, K, P, flags);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      const double v = A[static_cast<std::size_t>((j - 1) * 6 + i - 1)];
      if (i <= 3 && j <= 3) {
        EXPECT_EQ(v, K[static_cast<std::size_t>((j - 1) * 3 + i - 1)]);
      } else {
        EXPECT_EQ(v, i == j ? 1.0 : 0.0) << i << " " << j;
      }
    }
  std::array<double, 6> R, W;
  R.fill(9.0);
  W.fill(9.0);
  const std::array<double, 3> r{1, 2, 3}, f{4, 5, 6}, D{7, 8, 9}, u{0.1, 0.2, 0.3};
  // With every flag 1, R keeps r and W keeps f in slots 1 to 3, and slots 4 to 6 of both become
  // zero.
  PNTRESID2D(R, W, r, f, D, u, P, flags);
  EXPECT_EQ(R, (std::array<double, 6>{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(W, (std::array<double, 6>{4, 5, 6, 0, 0, 0}));
}

TEST(Kernels2D, PrescribedDisplacementsAreConstraintRows) {
  std::array<double, 36> A{};
  const std::array<double, 2> P{2.0, 5.0};  // X, Y
  const std::array<int, 3> flags{0, 0, 0};
  PNTCONSTR2D(A, K, P, flags);
  const auto at = [&](int i, int j) { return A[static_cast<std::size_t>((j - 1) * 6 + i - 1)]; };
  // Constraint row k by column: X translation minus Y times rotation (-5 = -Y), Y translation plus
  // X times rotation (2 = X), then the rotation alone; it appears in rows 4 to 6 and, transposed,
  // in columns 4 to 6, with a zero lower right block.
  const double c[3][3] = {{1, 0, -5.0}, {0, 1, 2.0}, {0, 0, 1}};
  for (int k = 1; k <= 3; ++k) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(at(3 + k, j), c[k - 1][j - 1]);
      EXPECT_EQ(at(j, 3 + k), c[k - 1][j - 1]);
    }
    for (int j = 4; j <= 6; ++j) EXPECT_EQ(at(3 + k, j), 0.0);
  }
  // the gap between the prescribed and the present point displacement
  std::array<double, 6> R{}, W{};
  const std::array<double, 3> r{1, 2, 3}, f{4, 5, 6}, D{7, 8, 9}, u{0.1, 0.2, 0.3};
  PNTRESID2D(R, W, r, f, D, u, P, flags);
  // R(4) = D1 - (u1 - Y u3) = 7 - (0.1 - 1.5) = 8.4.
  EXPECT_DOUBLE_EQ(R[3], 7.0 - (0.1 - 5.0 * 0.3));
  EXPECT_DOUBLE_EQ(R[4], 8.0 - (0.2 + 2.0 * 0.3));
  EXPECT_DOUBLE_EQ(R[5], 9.0 - 0.3);
  // For a prescribed displacement W carries D in slots 4 to 6.
  EXPECT_EQ(W[3], 7.0);
  EXPECT_EQ(W[5], 9.0);
  // a flag other than 0 or 1 counts as load given here
  const std::array<int, 3> two{2, 2, 2};
  // A is not cleared first, so these checks also show that row 4 is rewritten to the identity
  // pattern.
  PNTCONSTR2D(A, K, P, two);
  EXPECT_EQ(at(4, 4), 1.0);
  EXPECT_EQ(at(4, 1), 0.0);
}

TEST(Kernels2D, RotationRowAtTheOrigin) {
  std::array<double, 36> A{};
  const std::array<double, 2> P{0.0, 0.0};
  const std::array<int, 3> flags{1, 1, 0};
  // With X = Y = 0 the rotation row keeps only its 1 in column 3, and A(6, 6) stays zero.
  PNTCONSTR2D(A, K, P, flags);
  EXPECT_EQ(A[0 * 6 + 5], 0.0);  // A(6, 1)
  EXPECT_EQ(A[1 * 6 + 5], 0.0);  // A(6, 2)
  EXPECT_EQ(A[2 * 6 + 5], 1.0);  // A(6, 3)
  EXPECT_EQ(A[5 * 6 + 5], 0.0);  // A(6, 6)
}

TEST(Kernels2D, TransferToThePoint) {
  const std::array<double, 3> u{0.1, 0.2, 0.01}, G{100.0, 200.0, 300.0};
  std::array<double, 3> F{1.0, 2.0, 3.0}, up{-9, -9, -9}, fp{-9, -9, -9};
  int moved = -1;
  // at the origin nothing is written
  PNTTOORIG2D(u, F, std::array<double, 2>{0.0, 0.0}, up, fp, G, std::array<int, 3>{1, 1, 1}, moved);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(up, (std::array<double, 3>{-9, -9, -9}));
  EXPECT_EQ(fp, (std::array<double, 3>{-9, -9, -9}));
  EXPECT_EQ(F, (std::array<double, 3>{1, 2, 3}));
  // loads from the origin: the point moment F3 - X F2 + Y F1
  const std::array<double, 2> P{2.0, 5.0};
  // Flags 0 move u to the point (0.1 - 5 * 0.01, 0.2 + 2 * 0.01) and give the moment 3 - 2 * 2 + 5
  // * 1 = 4.
  PNTTOORIG2D(u, F, P, up, fp, G, std::array<int, 3>{0, 0, 0}, moved);
  EXPECT_EQ(moved, 1);
  EXPECT_DOUBLE_EQ(up[0], 0.1 - 5.0 * 0.01);
  EXPECT_DOUBLE_EQ(up[1], 0.2 + 2.0 * 0.01);
  EXPECT_EQ(up[2], 0.01);
  EXPECT_EQ(fp, (std::array<double, 3>{1.0, 2.0, 3.0 - 4.0 + 5.0}));
  // only the flag 1 gives loads: 2 is treated as displacement given
  PNTTOORIG2D(u, F, P, up, fp, G, std::array<int, 3>{2, 2, 2}, moved);
  EXPECT_EQ(fp, (std::array<double, 3>{1.0, 2.0, 4.0}));
  // given loads replace the forces at the origin too, the moment from the entry values
  PNTTOORIG2D(u, F, P, up, fp, G, std::array<int, 3>{1, 1, 1}, moved);
  EXPECT_EQ(fp, G);
  EXPECT_EQ(F, (std::array<double, 3>{100.0, 200.0, 3.0}));
}

TEST(Kernels2D, Markers) {
  auto ctx = std::make_unique<RunContext>();
  ctx->tables.unitnames.UBLANK = " ";
  ctx->tables.unitnames.USTAR = "*";
  std::array<char, 3> m{}, n{};
  // Flag 0 puts USTAR in n and the blank in m; the flags 1 and -1 both put USTAR in m and the
  // blank in n.
  DOFFLAGS2D(*ctx, std::array<int, 3>{0, 1, -1}, m, n);
  EXPECT_EQ(m, (std::array<char, 3>{' ', '*', '*'}));
  EXPECT_EQ(n, (std::array<char, 3>{'*', ' ', ' '}));
}

}  // namespace
