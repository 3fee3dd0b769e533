// Kernels of the point-of-definition system: norms, the 12 x 12 product, the augmented
// residual and matrix, and one Newton step of the augmented system.
#include "kernels/pntkernels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "kernels/matkernels.hpp"

using namespace trelk::analysis;

namespace {

TEST(PntKernels, Norms) {
  const std::array<double, 6> v{3.0, -4.0, 0.0, 0.0, -3.0, 4.0};
  double nt = -1, nr = -1;
  UVNORMS(v, nt, nr);
  EXPECT_EQ(nt, 5.0);
  EXPECT_EQ(nr, 5.0);
}

TEST(PntKernels, Matvec12IsThePlainProductByColumns) {
  std::array<double, 144> A{};
  std::array<double, 12> x{}, y{};
  for (int j = 1; j <= 12; ++j) {
    x[j - 1] = j;
    for (int i = 1; i <= 12; ++i) A[(j - 1) * 12 + (i - 1)] = 100.0 * i + j;  // A(i, j)
  }
  MATVEC12T(y, A, x);
  // sum_j (100 i + j) j = 7800 i + 650.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(y[i - 1], 7800.0 * i + 650.0) << i;
}

// A symmetric, positive definite 6 x 6 tangent.
std::array<double, 36> tangent() {
  std::array<double, 36> K{};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) K[j * 6 + i] = (i == j ? 50.0 + 10.0 * i : 1.0 / (1.0 + i + j));
  }
  return K;
}

// dX := S^-1 r12 by the cap iteration's own route: MATINV, then MATVEC12T.
std::array<double, 12> solve12(std::array<double, 144> S, const std::array<double, 12>& r) {
  int flag = -1;
  MATINV(S, 12, 12, flag);
  EXPECT_EQ(flag, 0);
  std::array<double, 12> dx{};
  MATVEC12T(dx, S, r);
  return dx;
}

TEST(PntKernels, NoConstraintGivesThePlainNewtonIncrement) {
  const auto K = tangent();
  const std::array<double, 6> R{10, -20, 5, 1, -2, 3}, F{1, 2, 3, 4, 5, 6}, D{9, 9, 9, 9, 9, 9}, u{.1, .2, .3, .01,
                                                                                                     .02, .03};
  const std::array<double, 3> p{1.0, 2.0, 3.0};
  const std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
  std::array<double, 144> S{};
  std::array<double, 12> r{}, f{};
  PNTCONSTR(S, K, p, flags);
  PNTRESID(r, f, R, F, D, u, p, flags);
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 12; ++i) {
      const double want = (i < 6 && j < 6) ? K[j * 6 + i] : (i == j ? 1.0 : 0.0);
      EXPECT_EQ(S[j * 12 + i], want) << i << "," << j;
    }
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(r[k], R[k]);
    EXPECT_EQ(f[k], F[k]);
    EXPECT_EQ(r[6 + k], 0.0);
    EXPECT_EQ(f[6 + k], 0.0);
  }
  const auto dx = solve12(S, r);
  std::array<double, 36> Ki = K;
  int flag = -1;
  MATINV(Ki, 6, 6, flag);
  ASSERT_EQ(flag, 0);
  std::array<double, 6> newton{};
  MATVEC6(newton, Ki, R);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(dx[k], newton[k], 1e-12 * std::abs(newton[k]) + 1e-15) << k;
}

TEST(PntKernels, PointAtTheOriginTiesEachDofToItself) {
  const auto K = tangent();
  const std::array<double, 3> p{0.0, 0.0, 0.0};
  const std::array<int, 6> flags{0, 1, 0, 0, 1, 0};
  std::array<double, 144> S{};
  PNTCONSTR(S, K, p, flags);
  for (int k = 1; k <= 6; ++k) {
    for (int c = 1; c <= 12; ++c) {
      double want = 0.0;
      if (flags[k - 1] == 0 && c == k) want = 1.0;
      if (flags[k - 1] != 0 && c == 6 + k) want = 1.0;
      EXPECT_EQ(S[(c - 1) * 12 + (6 + k - 1)], want) << "row " << 6 + k << " col " << c;
      EXPECT_EQ(S[(6 + k - 1) * 12 + (c - 1)], want) << "col " << 6 + k << " row " << c;
    }
  }
  const std::array<double, 6> R{}, F{}, D{1, 2, 3, 4, 5, 6}, u{.5, .5, .5, .5, .5, .5};
  std::array<double, 12> r{}, f{};
  PNTRESID(r, f, R, F, D, u, p, flags);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(r[5 + k], flags[k - 1] == 0 ? D[k - 1] - 0.5 : 0.0) << k;
    EXPECT_EQ(f[5 + k], flags[k - 1] == 0 ? D[k - 1] : 0.0) << k;
  }
}

// For a linear cap the augmented step lands the point exactly on its prescribed
// displacements (the rigid-body motion worked out with a cross product here).
TEST(PntKernels, OneStepReachesThePrescribedPointDisplacement) {
  const auto K = tangent();
  const std::array<double, 3> p{1.5, -2.0, 3.0};
  const std::array<int, 6> flags{0, 0, 1, 0, 1, 0};
  const std::array<double, 6> D{0.1, -0.05, 0.0, 0.002, 0.0, -0.003}, u{}, load{0, 0, 7, 0, -3, 0};
  std::array<double, 6> R = load;  // residual at u = 0 of a linear cap: the load
  std::array<double, 6> F{};
  std::array<double, 144> S{};
  std::array<double, 12> r{}, f{};
  PNTCONSTR(S, K, p, flags);
  PNTRESID(r, f, R, F, D, u, p, flags);
  const auto dx = solve12(S, r);
  const double t[3] = {dx[0], dx[1], dx[2]}, w[3] = {dx[3], dx[4], dx[5]};
  const double move[6] = {t[0] + (w[1] * p[2] - w[2] * p[1]), t[1] + (w[2] * p[0] - w[0] * p[2]),
                          t[2] + (w[0] * p[1] - w[1] * p[0]), w[0], w[1], w[2]};
  for (int k = 0; k < 6; ++k) {
    if (flags[k] == 0) { EXPECT_NEAR(move[k], D[k], 1e-12) << k; }
  }
  // The free degrees of freedom carry their loads: K dx + constraint forces = load there.
  std::array<double, 6> Kd{};
  std::array<double, 6> d6{dx[0], dx[1], dx[2], dx[3], dx[4], dx[5]};
  MATVEC6(Kd, K, d6);
  for (int k : {2, 4}) {
    double c = 0.0;
    for (int m = 0; m < 6; ++m) c += S[(6 + m) * 12 + k] * dx[6 + m];
    EXPECT_NEAR(Kd[k] + c, load[k], 1e-10) << k;
  }
}

}  // namespace
