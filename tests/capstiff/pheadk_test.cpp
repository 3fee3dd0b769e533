// Pile-head stiffness of the spatial and planar beam-column models: closed forms of a
// beam on Winkler springs and of a propped cantilever, the head connections, the
// structure of the matrix and the STIFFDUMP blocks.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/channels.hpp"
#include "kernels/ompthreads.hpp"
#include "capstiff/pheadk.hpp"
#include "common/fixture_util.hpp"
#include "pheadk_fixture.hpp"

using namespace trelk::capstiff;
using pheadktest::M;

namespace {

constexpr int kPin = 1, kFix = 2, kRes = 3;

class PheadK : public pheadktest::PileModel {
 protected:
  // Springs of a uniform soil modulus k (force per unit length per unit displacement)
  // lumped by tributary length, as the equivalent-stiffness reader lumps them.
  void winkler(int p, double k) {
    const int n = ctx->tables.piletypes.PTNINC(A().PILEPROP(p));
    const double h = ctx->tables.piletypes.PTINCLEN(A().PILEPROP(p));
    for (int j = 1; j <= n + 1; ++j) A().EQKNODE(p, j) = k * h * ((j == 1 || j == n + 1) ? 0.5 : 1.0);
  }
  M<6> spatial(int p, int g = 0) {
    M<6> K;
    PHEADK(*ctx, p, g, K.v);
    return K;
  }
  M<3> planar(int p, int g = 0) {
    M<3> K;
    PHEADK2D(*ctx, p, g, K.v);
    return K;
  }
};

// A long pile on uniform Winkler springs: the head of a semi-infinite beam on an elastic
// foundation has the stiffness [[4 EI b^3, 2 EI b^2], [2 EI b^2, 2 EI b]] (lateral force
// and moment against displacement and rotation), b = (k / 4 EI)^(1/4); with the rotation
// released, 2 EI b^3.
TEST_F(PheadK, LongPileOnWinklerSpringsMatchesTheClosedForm) {
  const double EI = 1e10, k = 1000.0;
  type(1, 200, 600.0, EI);
  pile(1, 1);
  winkler(1, k);
  const double b = std::pow(k / (4 * EI), 0.25);
  ASSERT_GT(b * 600.0, 7.0);  // long enough to count as semi-infinite
  const M<3> K = planar(1);
  EXPECT_NEAR(K(2, 2), 4 * EI * b * b * b, 1e-3 * 4 * EI * b * b * b);
  EXPECT_NEAR(std::fabs(K(2, 3)), 2 * EI * b * b, 2e-3 * 2 * EI * b * b);
  EXPECT_NEAR(K(3, 3), 2 * EI * b, 2e-3 * 2 * EI * b);
  // The spatial model gives the same in both planes, with the sign pattern of the table:
  // the lateral-rotation couplings of the two planes are of opposite sign.
  const M<6> S = spatial(1);
  EXPECT_NEAR(S(2, 2), K(2, 2), 1e-9 * K(2, 2));
  EXPECT_NEAR(S(3, 3), K(2, 2), 1e-9 * K(2, 2));
  EXPECT_NEAR(S(6, 6), K(3, 3), 1e-9 * K(3, 3));
  EXPECT_NEAR(S(5, 5), K(3, 3), 1e-9 * K(3, 3));
  EXPECT_NEAR(S(2, 6), K(2, 3), 1e-9 * std::fabs(K(2, 3)));
  EXPECT_NEAR(S(3, 5), -K(2, 3), 1e-9 * std::fabs(K(2, 3)));
  // Pinned head: 2 EI b^3.
  A().PILECONN(1) = kPin;
  const M<3> Kp = planar(1);
  EXPECT_NEAR(Kp(2, 2), 2 * EI * b * b * b, 2e-3 * 2 * EI * b * b * b);
}

// One element (n = 1) with a huge tip spring is a beam pinned at the tip: with the head
// rotation held its lateral stiffness is 3 EI / L^3 and its rotational stiffness 3 EI / L,
// plus the head spring on the lateral term. The element takes the rigidity of the head
// (nodes 0 and 0): the tip rigidity does not enter.
TEST_F(PheadK, SingleElementTakesBothSpringsAndTheHeadRigidity) {
  const double L = 2.0, EI = 8.0, k0 = 5.0;
  type(1, 1, L, EI, 1000 * EI, EI, 1000 * EI);
  pile(1, 1);
  A().EQKNODE(1, 1) = k0;
  A().EQKNODE(1, 2) = 1e18;
  const M<3> K = planar(1);
  EXPECT_NEAR(K(2, 2), 3 * EI / (L * L * L) + k0, 1e-9);
  EXPECT_NEAR(K(3, 3), 3 * EI / L, 1e-9);
  const M<6> S = spatial(1);
  EXPECT_NEAR(S(2, 2), 3 * EI / (L * L * L) + k0, 1e-9);
  EXPECT_NEAR(S(3, 3), 3 * EI / (L * L * L) + k0, 1e-9);
  EXPECT_NEAR(S(5, 5), 3 * EI / L, 1e-9);
}

// Rigidities at nodes 0, 0, 1, ..., n-1: with EI growing linearly from the head, two
// elements take EI(0) and (EI(0) + EI(1)) / 2; a chain built by hand from these must give
// the same head matrix.
TEST_F(PheadK, ElementRigiditiesAreTheMeansOfTheNodesAbove) {
  type(1, 2, 4.0, 100.0, 500.0, 100.0, 500.0);  // EI at nodes 0, 1, 2: 100, 300, 500
  pile(1, 1);
  for (int j = 1; j <= 3; ++j) A().EQKNODE(1, j) = 10.0 * j;
  const M<3> K = planar(1);
  // By hand: lower element EI 200, upper element EI 100, h = 2.
  M<6> ke;
  M<3> kc;
  int st = 0;
  BEAMSTIFF2D(200.0, 1.0, 2.0, 0.0, 0, ke.v);
  ke(2, 2) += 30.0;
  ke(5, 5) += 20.0;
  CONDENSE(ke.v, kc.v, 6, 3, st);
  M<6> ku;
  BEAMSTIFF2D(100.0, 1.0, 2.0, 0.0, 0, ku.v);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ku(i, j) += kc(i, j);
  ku(5, 5) += 10.0;
  M<3> want;
  CONDENSE(ku.v, want.v, 6, 3, st);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) EXPECT_NEAR(K(i, j), want(i, j), 1e-12 * std::fabs(want(2, 2))) << i << j;
}

// The planar model takes the rigidities at the vertical node positions: a battered pile
// whose depths are shortened by c = cos(a) sees a rigidity growing by g per unit length
// as one growing by g c along a vertical pile; the spatial model takes the positions
// along the axis and is not affected.
TEST_F(PheadK, PlanarRigiditiesAtTheVerticalNodePositions) {
  const double c = std::cos(0.4), L = 12.0, E0 = 1.0e5, E1 = 9.0e5;
  type(1, 6, L, E0, E1, E0, E1);
  type(2, 6, L, E0, E0 + (E1 - E0) * c, E0, E0 + (E1 - E0) * c);
  pile(1, 1);
  pile(2, 2);
  for (int p = 1; p <= 2; ++p) winkler(p, 30.0);
  const M<6> axial = spatial(1);
  for (int k = 0; k <= 6; ++k) A().NODEDEPTH(1, k + 1) = k * 2.0 * c;
  const M<3> battered = planar(1), scaled = planar(2);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(battered.v[i], scaled.v[i], 1e-12 * std::fabs(scaled(2, 2))) << i;
  const M<6> axial2 = spatial(1);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(axial2.v[i], axial.v[i]) << i;
  EXPECT_LT(battered(2, 2), axial(2, 2));
}

// Structure and connections of the spatial head matrix, for every pair of connections.
struct Conn {
  int zz, yy;
  double spz, spy;
};

// A connection code by its name (any other code as the number it is).
std::string conn_name(int code) {
  return code == kPin ? "Pinned" : code == kFix ? "Fixed" : code == kRes ? "Restrained" : "Code" + std::to_string(code);
}

void PrintTo(const Conn& c, std::ostream* os) {
  *os << "{about z " << conn_name(c.zz) << ", about y " << conn_name(c.yy) << ", springs " << c.spz << " and " << c.spy
      << "}";
}

class PheadKConn : public PheadK, public ::testing::WithParamInterface<Conn> {};

TEST_P(PheadKConn, SymmetricUncoupledAndHeadValuesExact) {
  const Conn c = GetParam();
  type(1, 20, 30.0, 4.0e5, 2.0e5, 6.0e5, 1.0e5);
  pile(1, 1);
  winkler(1, 50.0);
  A().EQKTOP1(1) = 120.0;
  A().EQKTOP2(1) = 7.25e4;
  A().EQKTOP3(1) = 3.5e3;
  A().PILECONN(1) = c.zz;
  A().PILECONNY(1) = c.yy;
  A().PILESPRZ(1) = c.spz;
  A().PILESPRY(1) = c.spy;
  for (int g : {0, 1}) {
    const M<6> K = spatial(1, g);
    EXPECT_EQ(K(1, 1), 7.25e4);
    EXPECT_EQ(K(4, 4), 3.5e3);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * (std::fabs(K(i, j)) + 1.0)) << i << j;
    // Only the planes (2, 6) and (3, 5) and the two head values carry terms.
    auto coupled = [](int i, int j) {
      auto in = [](int a, int b, int x, int y) { return (a == x || a == y) && (b == x || b == y); };
      return (i == j && (i == 1 || i == 4)) || in(i, j, 2, 6) || in(i, j, 3, 5);
    };
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        if (!coupled(i, j)) {
          EXPECT_EQ(K(i, j), 0.0) << i << j;
        }
    if (c.zz == kPin) {
      for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(K(i, 6), 0.0);
        EXPECT_EQ(K(6, i), 0.0);
      }
    }
    if (c.yy == kPin) {
      for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(K(i, 5), 0.0);
        EXPECT_EQ(K(5, i), 0.0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Connections, PheadKConn,
                         ::testing::Values(Conn{kFix, kFix, 0, 0}, Conn{kPin, kPin, 0, 0}, Conn{kPin, kFix, 0, 0},
                                           Conn{kFix, kPin, 0, 0}, Conn{kRes, kRes, 2.0e5, 9.0e4},
                                           Conn{kRes, kFix, 0.0, 0.0}, Conn{7, 0, 1.0, 1.0}),
                         [](const auto& info) {
                           const Conn& c = info.param;
                           std::string name = conn_name(c.zz) + "Z" + conn_name(c.yy) + "Y";
                           if (c.spz != 0.0 || c.spy != 0.0) name += "Springs";
                           return name;
                         });

TEST_F(PheadK, ResWithoutSpringIsPinAndWithAHugeSpringApproachesFix) {
  type(1, 20, 30.0, 4.0e5, 2.0e5, 6.0e5, 1.0e5);
  pile(1, 1);
  winkler(1, 50.0);
  auto with = [&](int conn, double s) {
    A().PILECONN(1) = conn;
    A().PILECONNY(1) = conn;
    A().PILESPRZ(1) = s;
    A().PILESPRY(1) = s;
    return spatial(1);
  };
  const M<6> pin = with(kPin, 0.0), res0 = with(kRes, 0.0), fix = with(kFix, 0.0), big = with(kRes, 1e16);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(res0.v[i], pin.v[i]) << i;
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(big.v[i], fix.v[i], 1e-6 * std::fabs(fix(2, 2))) << i;
  // A finite spring lies between the two, and equals the series formula on the rotation.
  const double s = 3.0e4;
  const M<6> res = with(kRes, s);
  EXPECT_LT(res(2, 2), fix(2, 2));
  EXPECT_GT(res(2, 2), pin(2, 2));
  EXPECT_NEAR(res(6, 6), 1.0 / (1.0 / fix(6, 6) + 1.0 / s), 1e-9 * fix(6, 6));
  EXPECT_NEAR(res(5, 5), 1.0 / (1.0 / fix(5, 5) + 1.0 / s), 1e-9 * fix(5, 5));
  // Planar twin: the same three connections.
  auto with2 = [&](int conn, double sp) {
    A().PILECONN(1) = conn;
    A().PILESPRZ(1) = sp;
    return planar(1);
  };
  A().EQKTOP2(1) = 4.75e3;
  const M<3> p0 = with2(kPin, 0.0), r0 = with2(kRes, 0.0), f2 = with2(kFix, 0.0), r2 = with2(kRes, s);
  for (const M<3>* k : {&p0, &r0, &f2, &r2}) EXPECT_EQ((*k)(1, 1), 4.75e3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r0.v[i], p0.v[i]);
  for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(p0(i, 3), 0.0);
        EXPECT_EQ(p0(3, i), 0.0);
      }
  EXPECT_NEAR(r2(3, 3), 1.0 / (1.0 / f2(3, 3) + 1.0 / s), 1e-9 * f2(3, 3));
  EXPECT_NEAR(f2(2, 2), fix(2, 2), 1e-9 * fix(2, 2));
}

// A pile with no rigidity and no springs has a zero rotation term: releasing it clears
// the row and column instead of dividing by zero.
TEST_F(PheadK, ReleasingARotationWithoutStiffnessGivesZerosNotNaN) {
  type(1, 4, 8.0, 0.0);
  pile(1, 1);
  A().PILECONN(1) = kPin;
  A().PILECONNY(1) = kPin;
  A().EQKTOP2(1) = 11.0;
  const M<6> K = spatial(1);
  for (int i = 0; i < 36; ++i) EXPECT_FALSE(std::isnan(K.v[i])) << i;
  for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(K(i, 5), 0.0);
        EXPECT_EQ(K(i, 6), 0.0);
      }
  EXPECT_EQ(K(1, 1), 11.0);
  const M<3> K2 = planar(1);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(std::isnan(K2.v[i])) << i;
  EXPECT_EQ(K2(1, 1), 11.0);
}

// A compressive head force (positive P) lowers the lateral head stiffness.
TEST_F(PheadK, AxialForceTermsLowerTheLateralStiffness) {
  type(1, 50, 25.0, 2.0e6);
  pile(1, 1);
  winkler(1, 100.0);
  A().EQKTOP1(1) = 1.0e4;
  const M<3> off = planar(1, 0), on = planar(1, 1), two = planar(1, 2);
  EXPECT_LT(on(2, 2), off(2, 2));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(two.v[i], off.v[i]);
}

// The STIFFDUMP block: the header with n + 1 nodes, the head stiffnesses, and exactly
// n + 1 spring records that read back to the values in full precision.
TEST_F(PheadK, DumpBlockHoldsTheHeadValuesAndEverySpring) {
  const int ch = trelk::model::fch::STIFFDUMP;
  ASSERT_EQ(ctx->run.units.open(ch, path("dump.txt"), trelk::io::Access::Write), 0);
  type(1, 7, 10.0, 1.0e5);
  pile(1, 1);
  pile(2, 1);
  for (int j = 1; j <= 8; ++j) A().EQKNODE(1, j) = 1.0 / 3.0 * j * 1e-9 + j;
  A().EQKTOP2(1) = 2.0 / 3.0;
  A().EQKTOP3(1) = 1.0e22 / 7.0;
  A().EQKTOP2(2) = 0.1;
  spatial(1);
  planar(2);
  ctx->run.units.close(ch);
  const auto lines = trelk::testutil::lines_of(trelk::testutil::read_file(path("dump.txt")));
  ASSERT_EQ(lines.size(), 2u * (2 + 8));
  EXPECT_EQ(lines[0], "     PILE=    1     NNODES=    8");
  std::istringstream head(lines[1]);
  double ka = 0, kt = 0;
  head >> ka >> kt;
  EXPECT_EQ(ka, 2.0 / 3.0);
  EXPECT_EQ(kt, 1.0e22 / 7.0);
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(std::stod(lines[1 + j]), A().EQKNODE(1, j)) << j;
  EXPECT_EQ(lines[10], "     PILE=    2     NNODES=    8");
  EXPECT_EQ(lines[11], " 0.1");  // the planar block holds ka alone
}

// 200 piles on 8 threads: every block comes out whole.
TEST_F(PheadK, DumpBlocksStayWholeOnEightThreads) {
  const int ch = trelk::model::fch::STIFFDUMP;
  ASSERT_EQ(ctx->run.units.open(ch, path("dump.txt"), trelk::io::Access::Write), 0);
  const int npiles = 200;
  type(1, 30, 30.0, 1.0e6);
  type(2, 13, 20.0, 2.0e6);
  for (int p = 1; p <= npiles; ++p) {
    pile(p, p % 2 + 1);
    const int n = ctx->tables.piletypes.PTNINC(p % 2 + 1);
    for (int j = 1; j <= n + 1; ++j) A().EQKNODE(p, j) = p * 1000.0 + j;  // pile and node in the value
    A().EQKTOP2(p) = p;
    A().EQKTOP3(p) = -p;
  }
  std::vector<double> k22(npiles + 1);
  ctx->run.threadctl.nthreads = 8;  // as the thread-count rule would have left it
#pragma omp parallel for schedule(static) num_threads(trelk::analysis::THREADCOUNT(*ctx))
  for (int p = 1; p <= npiles; ++p) {
    M<6> K;
    PHEADK(*ctx, p, 0, K.v);
    k22[p] = K(2, 2);
  }
  ctx->run.units.close(ch);
  const auto lines = trelk::testutil::lines_of(trelk::testutil::read_file(path("dump.txt")));
  std::map<int, int> seen;
  std::size_t i = 0;
  while (i < lines.size()) {
    int p = 0, nn = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "     PILE=%d     NNODES=%d", &p, &nn), 2) << i << ": " << lines[i];
    ASSERT_EQ(nn, ctx->tables.piletypes.PTNINC(p % 2 + 1) + 1);
    ASSERT_LE(i + 1 + nn, lines.size() - 1);
    std::istringstream head(lines[i + 1]);
    double ka = 0, kt = 0;
    head >> ka >> kt;
    EXPECT_EQ(ka, p);
    EXPECT_EQ(kt, -p);
    for (int j = 1; j <= nn; ++j) EXPECT_EQ(std::stod(lines[i + 1 + j]), p * 1000.0 + j) << "pile " << p;
    ++seen[p];
    i += 2 + nn;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(npiles));
  for (const auto& [p, count] : seen) EXPECT_EQ(count, 1) << p;
  // The result does not depend on the thread that computed it.
  for (int p = 1; p <= 2; ++p) {
    M<6> K;
    PHEADK(*ctx, p, 0, K.v);
    EXPECT_EQ(K(2, 2), k22[p]);
  }
}

}  // namespace
