// Element matrices, static condensation and the planar transfer kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include "capstiff/pheadk.hpp"
#include "pheadk_fixture.hpp"

using namespace trelk::capstiff;
using pheadktest::M;

namespace {

struct Case {
  int g;
  double P;
  bool geometric;  // the axial-force terms are expected
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "{switch " << c.g << ", P " << c.P << (c.geometric ? ", with" : ", without") << " the axial-force terms}";
}

class BeamStiff : public ::testing::TestWithParam<Case> {};

TEST_P(BeamStiff, SpatialTableSymmetryAndRigidBodyModes) {
  const Case c = GetParam();
  const double EI1 = 3.0e7, EI2 = 5.0e6, EA = 2.0e5, GJ = 7.0e4, h = 2.5;
  M<12> K;
  BEAMSTIFF(EI1, EI2, EA, GJ, h, c.P, c.g, K.v);
  const double gP = c.geometric ? c.P : 0.0;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) EXPECT_EQ(K(i, j), K(j, i)) << i << "," << j;
  EXPECT_DOUBLE_EQ(K(1, 1), EA / h);
  EXPECT_DOUBLE_EQ(K(1, 7), -EA / h);
  EXPECT_DOUBLE_EQ(K(4, 10), -GJ / h);
  EXPECT_DOUBLE_EQ(K(2, 2), 12 * EI1 / (h * h * h) - gP / h);
  EXPECT_DOUBLE_EQ(K(2, 6), -6 * EI1 / (h * h) + gP / 10);
  EXPECT_DOUBLE_EQ(K(8, 12), 6 * EI1 / (h * h) - gP / 10);
  EXPECT_DOUBLE_EQ(K(6, 6), 4 * EI1 / h - 2 * gP * h / 15);
  EXPECT_DOUBLE_EQ(K(3, 5), 6 * EI2 / (h * h) - gP / 10);
  EXPECT_DOUBLE_EQ(K(9, 11), -6 * EI2 / (h * h) + gP / 10);
  EXPECT_DOUBLE_EQ(K(5, 11), 2 * EI2 / h + gP * h / 30);
  if (!c.geometric) {
    // The elastic end-rotation couplings exactly.
    EXPECT_EQ(K(5, 11), 2 * EI2 / h);
    EXPECT_EQ(K(6, 12), 2 * EI1 / h);
  }
  // No coupling between the planes, nor of axial or torsion with bending.
  for (int a : {2, 6, 8, 12})
    for (int b : {1, 3, 4, 5, 7, 9, 10, 11}) EXPECT_EQ(K(a, b), 0.0) << a << "," << b;
  // A rigid translation along y or z gives no forces, whatever P.
  for (int dof : {2, 3}) {
    for (int i = 1; i <= 12; ++i) EXPECT_NEAR(K(i, dof) + K(i, dof + 6), 0.0, 1e-9 * K(dof, dof)) << i;
  }
  // Rigid rotations of the elastic element. The upper node sits at the head side (x = 0),
  // the lower node at x = h: a rotation t about z moves it by +h t along y, a rotation t
  // about y by -h t along z; both nodes turn by t.
  if (!c.geometric) {
    for (int i = 1; i <= 12; ++i) {
      const double f = K(i, 2) * h + K(i, 6) + K(i, 12);
      EXPECT_NEAR(f, 0.0, 1e-9 * EI1) << i;
      const double fz = -K(i, 3) * h + K(i, 5) + K(i, 11);
      EXPECT_NEAR(fz, 0.0, 1e-9 * EI1) << i;
    }
  }
}

TEST_P(BeamStiff, PlanarIsTheSpatialPlaneOfTwoSixEightTwelve) {
  const Case c = GetParam();
  const double EI = 4.0e6, EA = 1.0, h = 1.7;
  M<12> K3;
  M<6> K2;
  BEAMSTIFF(EI, 9.0, EA, 1.0, h, c.P, c.g, K3.v);
  BEAMSTIFF2D(EI, EA, h, c.P, c.g, K2.v);
  const int map[6] = {1, 2, 6, 7, 8, 12};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(K2(i, j), K3(map[i - 1], map[j - 1])) << i << "," << j;
  if (!c.geometric) {
    EXPECT_EQ(K2(3, 6), 2 * EI / h);
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, BeamStiff,
                         ::testing::Values(Case{0, 0.0, false}, Case{0, 4.0e4, false}, Case{1, 0.0, false},
                                           Case{1, 4.0e4, true}, Case{1, -3.0e4, true},
                                           Case{2, 4.0e4, false}),  // only 1 switches the terms on
                         [](const auto& info) {
                           const Case& c = info.param;
                           return "Switch" + std::to_string(c.g) + (c.P > 0 ? "Compression" : c.P < 0 ? "Tension" : "NoAxialForce");
                         });

// Inverse of a 3 x 3 matrix by cofactors.
M<3> inverse3(const M<3>& a) {
  M<3> r;
  const double det = a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) -
                     a(1, 2) * (a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) +
                     a(1, 3) * (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int r1 = j % 3 + 1, r2 = (j + 1) % 3 + 1, c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
      r(i, j) = (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) / det;
    }
  return r;
}

TEST(Condense, RandomMatrixEqualsTheSchurComplement) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    M<6> K;
    for (double& v : K.v) v = u(gen);
    for (int i = 1; i <= 6; ++i) K(i, i) += 4.0;  // well away from singular; not symmetric
    M<3> K11, K12, K21, K22;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        K11(i, j) = K(i, j);
        K12(i, j) = K(i, j + 3);
        K21(i, j) = K(i + 3, j);
        K22(i, j) = K(i + 3, j + 3);
      }
    const M<3> inv = inverse3(K11);
    M<3> want;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double s = 0.0;
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) s += K21(i, a) * inv(a, b) * K12(b, j);
        want(i, j) = K22(i, j) - s;
      }
    M<3> got;
    for (double& v : got.v) v = 99.0;
    int status = 7;
    CONDENSE(K.v, got.v, 6, 3, status);
    EXPECT_EQ(status, 0);
    double scale = 0.0;
    for (double v : want.v) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.v[i], want.v[i], 1e-12 * scale) << trial << " " << i;
  }
}

TEST(Condense, ZeroPivotGivesStatusOneAndAZeroResult) {
  M<6> K;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) K(i, j) = 1.0 + i + 2 * j;
  K(1, 1) = 0.0;
  M<3> got;
  for (double& v : got.v) v = 5.0;
  int status = 0;
  CONDENSE(K.v, got.v, 6, 3, status);
  EXPECT_EQ(status, 1);
  for (double v : got.v) EXPECT_EQ(v, 0.0);
  // A later zero pivot (after elimination) ends the same way.
  M<6> L;
  for (int i = 1; i <= 6; ++i) L(i, i) = 2.0;
  L(1, 2) = L(2, 1) = 2.0;  // row 2 becomes 0 after eliminating 1
  for (double& v : got.v) v = 5.0;
  CONDENSE(L.v, got.v, 6, 3, status);
  EXPECT_EQ(status, 1);
  for (double v : got.v) EXPECT_EQ(v, 0.0);
}

TEST(Condense, NothingToEliminateCopiesTheMatrix) {
  M<3> K, out;
  for (int i = 0; i < 9; ++i) K.v[i] = i + 1.0;
  int status = 3;
  CONDENSE(K.v, out.v, 3, 3, status);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out.v[i], i + 1.0);
}

class Trans2D : public pheadktest::PileModel {};

TEST_F(Trans2D, VerticalPileAtTheOriginGivesFourIdentities) {
  M<3> HT, R, H, RT;
  for (auto* m : {&HT, &R, &H, &RT})
    for (double& v : m->v) v = 9.0;
  PILETRANS2D(*ctx, 1, HT.v, R.v, H.v, RT.v);
  for (auto* m : {&HT, &R, &H, &RT})
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ((*m)(i, j), i == j ? 1.0 : 0.0);
}

TEST_F(Trans2D, BatteredOffsetPileCarriesAHeadLoadToTheOrigin) {
  const double a = 0.3, y = 2.0, x = -1.5;
  A().PILEANGLE(4) = a;
  A().PILEHORZ(4) = y;
  A().PILEHEADX(4) = x;
  M<3> HT, R, H, RT;
  PILETRANS2D(*ctx, 4, HT.v, R.v, H.v, RT.v);
  // R's first column is the pile's axial direction; R^T R = I.
  EXPECT_DOUBLE_EQ(R(1, 1), std::cos(a));
  EXPECT_DOUBLE_EQ(R(2, 1), std::sin(a));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(RT(i, j), R(j, i));
      EXPECT_EQ(HT(i, j), H(j, i));
    }
  // A cap rotation t moves the head (X, Y) = (x, y) by t x (-y, x): H applied to (0, 0, t).
  const double t = 1e-3;
  EXPECT_DOUBLE_EQ(H(1, 3) * t, -y * t);
  EXPECT_DOUBLE_EQ(H(2, 3) * t, x * t);
  // H^T takes a head force (FX, FY, 0) to the origin moment -y FX + x FY.
  const double FX = 10.0, FY = 4.0;
  EXPECT_DOUBLE_EQ(HT(3, 1) * FX + HT(3, 2) * FY, -y * FX + x * FY);
}

TEST(Matvec3n, ProductOfMatricesByColumnsAndInPlaceUse) {
  M<3> A, B;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      A(i, j) = i + 10.0 * j;
      B(i, j) = (i == j ? 2.0 : 0.0) + (i == 1 && j == 3 ? 1.0 : 0.0);
    }
  M<3> C;
  MATVEC3N(C.v, A.v, B.v, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(C(i, 1), 2 * A(i, 1));
    EXPECT_EQ(C(i, 2), 2 * A(i, 2));
    EXPECT_EQ(C(i, 3), A(i, 1) + 2 * A(i, 3));
  }
  // out may be V itself.
  MATVEC3N(B.v, A.v, B.v, 3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(B.v[i], C.v[i]);
  // n = 0 (or less) changes nothing; n = 1 only the first column.
  M<3> D;
  for (double& v : D.v) v = 7.0;
  MATVEC3N(D.v, A.v, B.v, 0);
  MATVEC3N(D.v, A.v, B.v, -2);
  for (double v : D.v) EXPECT_EQ(v, 7.0);
  MATVEC3N(D.v, A.v, C.v, 1);
  EXPECT_EQ(D(1, 2), 7.0);
  EXPECT_EQ(D(1, 1), A(1, 1) * C(1, 1) + A(1, 2) * C(2, 1) + A(1, 3) * C(3, 1));
}

}  // namespace
