// Transformation matrices of a spatial pile: rigid transfer between cap origin and pile
// head, and the rotation between pile axes and global axes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "core/context.hpp"
#include "kernels/matkernels.hpp"
#include "kernels/piletrans.hpp"
#include "model/modelarrays.hpp"

namespace {

using trelk::analysis::MATVEC6;
using trelk::analysis::PILETRANS;
using Mat6 = std::array<double, 36>;
using Vec6 = std::array<double, 6>;

double at(const Mat6& m, int i, int j) { return m[static_cast<std::size_t>((j - 1) * 6 + (i - 1))]; }

class PileTrans : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(*ctx, status);
  }
  void pile(int p, double x, double y, double z, double alpha, double beta, double theta) {
    auto& A = ctx->run.arrays;
    A.PILEX(p) = x;
    A.PILEY(p) = y;
    A.PILEZ(p) = z;
    A.PILEALPHA(p) = alpha;
    A.PILEBETA(p) = beta;
    A.PILETHETA(p) = theta;
    PILETRANS(*ctx, p, F, T, R, RT);
  }
  std::unique_ptr<trelk::RunContext> ctx = std::make_unique<trelk::RunContext>();
  Mat6 F{}, T{}, R{}, RT{};
};

TEST_F(PileTrans, VerticalPileAtOriginGivesIdentities) {
  const double pi = std::acos(-1.0);
  pile(1, 0.0, 0.0, 0.0, 0.0, pi / 2, 0.0);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      const double id = i == j ? 1.0 : 0.0;
      EXPECT_EQ(at(T, i, j), id) << i << "," << j;
      EXPECT_EQ(at(F, i, j), id) << i << "," << j;
      EXPECT_NEAR(at(R, i, j), id, 1e-15) << i << "," << j;
      EXPECT_NEAR(at(RT, i, j), id, 1e-15) << i << "," << j;
    }
  }
  const auto& A = ctx->run.arrays;
  EXPECT_EQ(A.PILETRIG1(1), 1.0);  // cos THETA
  EXPECT_EQ(A.PILETRIG2(1), 0.0);  // sin THETA
  EXPECT_EQ(A.PILETRIG3(1), 1.0);  // sin BETA
  EXPECT_EQ(A.PILETRIG5(1), 0.0);  // sin ALPHA
  EXPECT_EQ(A.PILETRIG6(1), 1.0);  // cos ALPHA
}

// Rotation of the cap about X carried to a head at (0, 2, 0), and a head force carried
// back to the origin (theta x r and r x F by hand).
TEST_F(PileTrans, LeverArms) {
  pile(1, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0);
  const Vec6 rot = {0, 0, 0, 0.001, 0, 0};
  Vec6 head{};
  MATVEC6(head, T, rot);
  const Vec6 head_expected = {0, 0, 0.002, 0.001, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(head[i], head_expected[i]) << i;
  const Vec6 force = {0, 0, 10, 0, 0, 0};
  Vec6 origin{};
  MATVEC6(origin, F, force);
  const Vec6 origin_expected = {0, 0, 10, 20, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(origin[i], origin_expected[i]) << i;

  // A general head position: displacement u + theta x r, moment M + r x F.
  pile(2, 1.5, -2.0, 3.0, 0.3, 1.1, -0.4);
  const Vec6 u = {0.1, -0.2, 0.3, 0.01, -0.02, 0.03};
  MATVEC6(head, T, u);
  const double X = 1.5, Y = -2.0, Z = 3.0;
  EXPECT_NEAR(head[0], 0.1 + (-0.02 * Z - 0.03 * Y), 1e-15);
  EXPECT_NEAR(head[1], -0.2 + (0.03 * X - 0.01 * Z), 1e-15);
  EXPECT_NEAR(head[2], 0.3 + (0.01 * Y - -0.02 * X), 1e-15);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(head[i], u[i]);
}

// For any angles R is orthonormal with determinant +1, RT is its transpose, both blocks
// are equal and the first column is the pile axis (sin BETA, cos ALPHA cos BETA, sin ALPHA cos BETA).
TEST_F(PileTrans, RotationIsOrthonormalForAnyAngles) {
  const double angles[][3] = {{0.0, 0.0, 0.0},  {0.3, 1.1, -0.4}, {-2.0, 0.2, 3.0},
                              {1.0, -1.5, 0.7}, {3.1, 2.9, -2.2}, {0.5, 1.5707963267948966, 0.25}};
  int p = 0;
  for (const auto& a : angles) {
    ++p;
    pile(p, 1.0, 2.0, 3.0, a[0], a[1], a[2]);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        double dot = 0.0;
        for (int k = 1; k <= 3; ++k) dot += at(R, k, i) * at(R, k, j);
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14) << "angles " << p << " cols " << i << "," << j;
        EXPECT_EQ(at(RT, i, j), at(R, j, i));
        EXPECT_EQ(at(R, i + 3, j + 3), at(R, i, j));
        EXPECT_EQ(at(R, i + 3, j), 0.0);
        EXPECT_EQ(at(R, i, j + 3), 0.0);
      }
    }
    const double det = at(R, 1, 1) * (at(R, 2, 2) * at(R, 3, 3) - at(R, 3, 2) * at(R, 2, 3)) -
                       at(R, 1, 2) * (at(R, 2, 1) * at(R, 3, 3) - at(R, 3, 1) * at(R, 2, 3)) +
                       at(R, 1, 3) * (at(R, 2, 1) * at(R, 3, 2) - at(R, 3, 1) * at(R, 2, 2));
    EXPECT_NEAR(det, 1.0, 1e-14);
    EXPECT_NEAR(at(R, 1, 1), std::sin(a[1]), 1e-15);
    EXPECT_NEAR(at(R, 2, 1), std::cos(a[0]) * std::cos(a[1]), 1e-15);
    EXPECT_NEAR(at(R, 3, 1), std::sin(a[0]) * std::cos(a[1]), 1e-15);
  }
}

}  // namespace
