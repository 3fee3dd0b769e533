/*
 * Tests for the slab element library. GAUSSPTS fills the Gauss rule and SHAPEFN the shape
 * functions and their natural derivatives. JACOB2 then uses the element's node coordinates to turn
 * these into Cartesian derivatives and a Gauss point position, or writes a halt message to the
 * listing unit and fails. The material matrices (DMEMBR, DBEND), the strain-displacement matrices
 * (BMEMBR, BBEND) and their products (DBMEMBR, DBBEND) are built after that, from the state these
 * calls leave in one Slabsolution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "slab/elemlib.hpp"
#include "slab/records.hpp"

using namespace trelk;
using namespace trelk::slab;

namespace {

// One Slabsolution is reused across the rules, and each GAUSSPTS call rewrites the positions and
// weights for the current ctl.NGAUS. The weights of each rule sum to 2, the length of the interval
// from -1 to 1.
TEST(SlabGauss, PositionsAndWeightsOfEachRule) {
  Slabsolution s;
  s.ctl.NGAUS = 1;
  GAUSSPTS(s);
  EXPECT_EQ(s.shape.GAUSSPOS(1), 0.0);
  EXPECT_EQ(s.shape.GAUSSWT(1), 2.0);

  s.ctl.NGAUS = 2;
  GAUSSPTS(s);
  EXPECT_EQ(s.shape.GAUSSPOS(1), -0.5773502588272095);
  EXPECT_EQ(s.shape.GAUSSPOS(2), 0.5773502588272095);
  EXPECT_EQ(s.shape.GAUSSWT(1), 1.0);
  EXPECT_EQ(s.shape.GAUSSWT(2), 1.0);

  s.ctl.NGAUS = 3;
  GAUSSPTS(s);
  EXPECT_EQ(s.shape.GAUSSPOS(1), -0.7745966911315918);
  EXPECT_EQ(s.shape.GAUSSPOS(2), 0.0);
  EXPECT_EQ(s.shape.GAUSSPOS(3), 0.7745966911315918);
  EXPECT_EQ(s.shape.GAUSSWT(1), 0.5555555820465088);
  EXPECT_EQ(s.shape.GAUSSWT(2), 0.8888888955116272);
  EXPECT_EQ(s.shape.GAUSSWT(3), 0.5555555820465088);
  // The expected values carry single-precision rounding, so the three weights sum to
  // 2.0000000596046448 rather than 2, and the test pins that exact sum.
  EXPECT_EQ(s.shape.GAUSSWT(1) + s.shape.GAUSSWT(2) + s.shape.GAUSSWT(3), 2.0000000596046448);
}

// Points of the natural square where the shape functions are tried.
const std::vector<std::pair<double, double>> kPoints = {
    {0.0, 0.0}, {0.5, 0.5}, {-0.3, 0.7}, {1.0, -1.0}, {-0.9, -0.2}, {0.25, -0.75}, {-1.0, 1.0}, {0.6, 0.1}};

// The parameter is the node count passed to SHAPEFN.
class SlabShape : public ::testing::TestWithParam<int> {};

// At every point the functions must add up to one and their derivatives to zero. The 1e-14
// tolerance leaves room for round-off in the products.
TEST_P(SlabShape, PartitionOfUnityAndZeroDerivativeSums) {
  const int nnode = GetParam();
  Slabshape sh;
  for (auto [sv, t] : kPoints) {
    SHAPEFN(sh, sv, t, nnode);
    double n = 0.0, ds = 0.0, dt = 0.0;
    for (int k = 1; k <= nnode; ++k) {
      n += sh.SHAPEVAL(k);
      ds += sh.SHAPEDER(1, k);
      dt += sh.SHAPEDER(2, k);
    }
    EXPECT_NEAR(n, 1.0, 1e-14) << "s " << sv << " t " << t;
    EXPECT_NEAR(ds, 0.0, 1e-14) << "s " << sv << " t " << t;
    EXPECT_NEAR(dt, 0.0, 1e-14) << "s " << sv << " t " << t;
  }
}

// The comparison is exact, so each function must evaluate to exactly 1 at its own node, given by
// node_s and node_t, and exactly 0 at every other node.
TEST_P(SlabShape, EachFunctionIsOneAtItsNodeAndZeroAtTheOthers) {
  const int nnode = GetParam();
  Slabshape sh;
  for (int j = 1; j <= nnode; ++j) {
    SHAPEFN(sh, node_s(j), node_t(j), nnode);
    for (int k = 1; k <= nnode; ++k) {
      EXPECT_EQ(sh.SHAPEVAL(k), k == j ? 1.0 : 0.0) << "function " << k << " at node " << j;
    }
  }
}

// With h = 1e-6 the rounding error of the difference quotient is about 1e-16 / 1e-6 = 1e-10, well
// inside the 1e-8 tolerance.
TEST_P(SlabShape, DerivativesMatchCentralDifferences) {
  const int nnode = GetParam();
  const double h = 1e-6;
  Slabshape sh, sp, sm;
  for (auto [sv, t] : kPoints) {
    SHAPEFN(sh, sv, t, nnode);
    for (int dir = 1; dir <= 2; ++dir) {
      const double ds = dir == 1 ? h : 0.0, dt = dir == 2 ? h : 0.0;
      SHAPEFN(sp, sv + ds, t + dt, nnode);
      SHAPEFN(sm, sv - ds, t - dt, nnode);
      for (int k = 1; k <= nnode; ++k) {
        const double fd = (sp.SHAPEVAL(k) - sm.SHAPEVAL(k)) / (2.0 * h);
        EXPECT_NEAR(sh.SHAPEDER(dir, k), fd, 1e-8) << "node " << k << " dir " << dir << " at " << sv << "," << t;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ElementTypes, SlabShape, ::testing::Values(4, 8, 9));

TEST(SlabShape, ValuesAtOneInteriorPointWorkedByHand) {
  Slabshape sh;
  // At (0.5, 0.5): 4 nodes N3 = 1.5 * 1.5 / 4; 8 nodes corner 1 = 0.5 * 0.5 * (-2) / 4 and
  // mid-side 5 = 0.75 * 0.5 / 2; 9 nodes centre = 0.75 * 0.75, corner 3 = 0.375 * 0.375.
  SHAPEFN(sh, 0.5, 0.5, 4);
  EXPECT_DOUBLE_EQ(sh.SHAPEVAL(3), 0.5625);
  SHAPEFN(sh, 0.5, 0.5, 8);
  EXPECT_DOUBLE_EQ(sh.SHAPEVAL(1), -0.125);
  EXPECT_DOUBLE_EQ(sh.SHAPEVAL(5), 0.1875);
  SHAPEFN(sh, 0.5, 0.5, 9);
  EXPECT_DOUBLE_EQ(sh.SHAPEVAL(9), 0.5625);
  EXPECT_DOUBLE_EQ(sh.SHAPEVAL(3), 0.140625);
}

// An 8-node evaluation is taken as a snapshot. Calls with unsupported counts, including zero,
// negative and 10, must leave all nine values and both derivative rows bit for bit as they were.
TEST(SlabShape, OtherNodeCountsLeaveTheArraysAsTheyWere) {
  Slabshape sh;
  SHAPEFN(sh, 0.2, 0.3, 8);
  const Slabshape before = sh;
  for (int nnode : {3, 5, 6, 7, 0, -4, 10}) {
    SHAPEFN(sh, -0.7, 0.9, nnode);
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(sh.SHAPEVAL(k), before.SHAPEVAL(k));
      EXPECT_EQ(sh.SHAPEDER(1, k), before.SHAPEDER(1, k));
      EXPECT_EQ(sh.SHAPEDER(2, k), before.SHAPEDER(2, k));
    }
  }
}

// An element in the element coordinates: node k of the natural square at (x, y) =
// (x0 + sx * s_k, y0 + ty * t_k), straight-sided with mid-side nodes halfway.
void place_rectangle(Slabsolution& s, int nnode, double x0, double y0, double sx, double ty) {
  // NEVMEM and NEVPLT give 2 and 3 variables per node, the sizes of the membrane (u, v) and plate
  // (w and two rotations) vectors built in the strain test.
  s.ctl.NNODE = nnode;
  s.ctl.NEVMEM = 2 * nnode;
  s.ctl.NEVPLT = 3 * nnode;
  for (int k = 1; k <= nnode; ++k) {
    s.shape.ELEMXY(1, k) = x0 + sx * node_s(k);
    s.shape.ELEMXY(2, k) = y0 + ty * node_t(k);
  }
}

// Opens the listing unit SLABLIST for writing in a fresh temporary directory, so JACOB2's halt
// message can be read back. The directory is removed on destruction.
struct ListingFile {
  std::string dir = testutil::make_temp_dir("trelk_slablib_");
  RunContext ctx;
  ListingFile() { EXPECT_EQ(ctx.run.units.open(sch::SLABLIST, dir + "/list", io::Access::Write), 0); }
  ~ListingFile() { testutil::remove_dir(dir); }
  // The unit is closed before reading so the file is complete. A second call would read the same
  // closed file.
  std::string text() {
    ctx.run.units.close(sch::SLABLIST);
    return testutil::read_file(dir + "/list");
  }
};

// A centre of (0.5, 0.5) and half-widths of 0.5 map the natural square onto the unit square, so
// the determinant is 0.5 * 0.5 = 0.25 at every point. kgasp numbers the ngaus squared points row
// by row, and JACOB2 stores each point's position in that column of GAUSSXY.
TEST(SlabJacobian, UnitSquareAtEveryGaussPoint) {
  for (int nnode : {4, 8, 9}) {
    for (int ngaus : {2, 3}) {
      ListingFile lf;
      Slabsolution s;
      place_rectangle(s, nnode, 0.5, 0.5, 0.5, 0.5);
      s.ctl.NGAUS = ngaus;
      GAUSSPTS(s);
      int kgasp = 0;
      for (int i = 1; i <= ngaus; ++i) {
        for (int j = 1; j <= ngaus; ++j) {
          const double sv = s.shape.GAUSSPOS(i), t = s.shape.GAUSSPOS(j);
          ++kgasp;
          SHAPEFN(s.shape, sv, t, nnode);
          double det = 0.0;
          ASSERT_TRUE(JACOB2(lf.ctx, s, 1, det, kgasp));
          EXPECT_NEAR(det, 0.25, 1e-15);
          EXPECT_NEAR(s.shape.GAUSSXY(1, kgasp), 0.5 + sv / 2.0, 1e-15);
          EXPECT_NEAR(s.shape.GAUSSXY(2, kgasp), 0.5 + t / 2.0, 1e-15);
          // x = 0.5 + s/2: d/dx = 2 d/ds and d/dy = 2 d/dt.
          for (int k = 1; k <= nnode; ++k) {
            EXPECT_NEAR(s.shape.CARTDER(1, k), 2.0 * s.shape.SHAPEDER(1, k), 1e-14);
            EXPECT_NEAR(s.shape.CARTDER(2, k), 2.0 * s.shape.SHAPEDER(2, k), 1e-14);
          }
        }
      }
      // A successful JACOB2 writes nothing to the listing.
      EXPECT_EQ(lf.text(), "");
    }
  }
}

// Both natural sides of length 2 map onto sides of length 2, so the determinant is 1. At (0.3,
// -0.4) the point lies at x = 1 + 0.4 = 1.4 and y = 1 + 0.3 = 1.3.
TEST(SlabJacobian, RotatedElementGivesTheCartesianDerivativesOfTheRotation) {
  // s runs along +y and t along -x: x = 1 - t, y = 1 + s, so d/dx = -d/dt and d/dy = d/ds.
  ListingFile lf;
  Slabsolution s;
  s.ctl.NNODE = 4;
  const double xy[4][2] = {{2, 0}, {2, 2}, {0, 2}, {0, 0}};
  for (int k = 1; k <= 4; ++k) {
    s.shape.ELEMXY(1, k) = xy[k - 1][0];
    s.shape.ELEMXY(2, k) = xy[k - 1][1];
  }
  SHAPEFN(s.shape, 0.3, -0.4, 4);
  double det = 0.0;
  ASSERT_TRUE(JACOB2(lf.ctx, s, 1, det, 1));
  EXPECT_DOUBLE_EQ(det, 1.0);
  EXPECT_DOUBLE_EQ(s.shape.GAUSSXY(1, 1), 1.4);
  EXPECT_DOUBLE_EQ(s.shape.GAUSSXY(2, 1), 1.3);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_DOUBLE_EQ(s.shape.CARTDER(1, k), -s.shape.SHAPEDER(2, k));
    EXPECT_DOUBLE_EQ(s.shape.CARTDER(2, k), s.shape.SHAPEDER(1, k));
  }
}

// The exact listing text expected, with the element number right-aligned in its field.
const char* const kHalt7 =
    "\n\n PROGRAM HALTED IN SUBROUTINE JACOB2\n            ZERO OR NEGATIVE AREA\n"
    "           ELEMENT NUMBER     7\n";

// Reversing the node order turns the determinant to -0.25. That value is still handed back, but
// the call fails.
TEST(SlabJacobian, ClockwiseElementFailsWithTheDiagnosticNamingIt) {
  ListingFile lf;
  Slabsolution s;
  s.ctl.NNODE = 4;
  const double xy[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // clockwise
  for (int k = 1; k <= 4; ++k) {
    s.shape.ELEMXY(1, k) = xy[k - 1][0];
    s.shape.ELEMXY(2, k) = xy[k - 1][1];
  }
  SHAPEFN(s.shape, 0.0, 0.0, 4);
  // A sentinel: it still reading 123 afterwards shows JACOB2 stops before writing any Cartesian
  // derivative.
  s.shape.CARTDER(1, 1) = 123.0;
  double det = 0.0;
  EXPECT_FALSE(JACOB2(lf.ctx, s, 7, det, 1));
  EXPECT_DOUBLE_EQ(det, -0.25);
  EXPECT_EQ(s.shape.CARTDER(1, 1), 123.0);  // nothing else computed
  EXPECT_EQ(lf.text(), kHalt7);
}

// Equal y at every node gives a zero determinant, and NaN coordinates give a NaN one. Both must
// fail with the same message.
TEST(SlabJacobian, DegenerateAndUndefinedElementsFail) {
  for (double bad : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
    ListingFile lf;
    Slabsolution s;
    place_rectangle(s, 4, 0.5, 0.5, 0.5, 0.5);
    for (int k = 1; k <= 4; ++k) s.shape.ELEMXY(2, k) = bad;  // all nodes on one line, or undefined
    SHAPEFN(s.shape, 0.1, 0.2, 4);
    double det = 1.0;
    EXPECT_FALSE(JACOB2(lf.ctx, s, 7, det, 1)) << bad;
    EXPECT_EQ(lf.text(), kHalt7);
  }
}

// Rows of props are E, nu and thickness, and the column is the material number, so passing 2 reads
// column 2. With E = 1, nu = 0 and h = 1 the shear modulus is 0.5, bending is h^3/12 = 1/12, twist
// is 1/24 and transverse shear is 0.5 / 1.2.
TEST(SlabMaterial, UnitMaterialGivesTheTextbookMatrices) {
  Slabsolution s;
  model::Allocator al;
  model::Array<double, 2> props;
  ASSERT_TRUE(props.allocate(al, 3, 2));
  props(1, 2) = 1.0;
  props(2, 2) = 0.0;
  props(3, 2) = 1.0;
  DMEMBR(s, 2, props);
  DBEND(s, 2, props);
  const double dm[3] = {1.0, 1.0, 0.5};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(s.work.DMEMB(i, j), i == j ? dm[i - 1] : 0.0) << i << "," << j;
  }
  const double dp[5] = {1.0 / 12.0, 1.0 / 12.0, 1.0 / 24.0, 1.0 / 2.4000000953674316, 1.0 / 2.4000000953674316};
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(s.work.DPLATE(i, j), i == j ? dp[i - 1] : 0.0) << i << "," << j;
  }
}

TEST(SlabMaterial, PoissonCouplingWorkedByHand) {
  // E = 200, nu = 0.25, h = 0.5: c = 200 / 0.9375, D = 0.5 * 100 * 0.5 / (0.9375 * 12),
  // shear G h / 1.2 with 2.4 in single precision.
  Slabsolution s;
  model::Allocator al;
  model::Array<double, 2> props;
  ASSERT_TRUE(props.allocate(al, 3, 1));
  props(1, 1) = 200.0;
  props(2, 1) = 0.25;
  props(3, 1) = 0.5;
  DMEMBR(s, 1, props);
  DBEND(s, 1, props);
  // The membrane entries carry no thickness factor: 200 / 0.9375 = 213.33, nu times that is 53.33,
  // and (1 - nu) / 2 times it is 80.
  EXPECT_DOUBLE_EQ(s.work.DMEMB(1, 1), 213.33333333333334);
  EXPECT_DOUBLE_EQ(s.work.DMEMB(1, 2), 53.333333333333336);
  EXPECT_DOUBLE_EQ(s.work.DMEMB(3, 3), 80.0);
  EXPECT_EQ(s.work.DMEMB(1, 3), 0.0);
  EXPECT_DOUBLE_EQ(s.work.DPLATE(1, 1), 25.0 / 11.25);
  EXPECT_DOUBLE_EQ(s.work.DPLATE(2, 1), 0.25 * 25.0 / 11.25);
  EXPECT_DOUBLE_EQ(s.work.DPLATE(3, 3), 0.375 * 25.0 / 11.25);
  EXPECT_DOUBLE_EQ(s.work.DPLATE(4, 4), 100.0 / (1.25 * 2.4000000953674316));
  EXPECT_EQ(s.work.DPLATE(3, 4), 0.0);
}

// Strains of a nodal displacement field: B times the element's variables.
std::vector<double> strains(const model::FixedArray2<double, 3, 18>& b, int rows, const std::vector<double>& d) {
  std::vector<double> e(rows, 0.0);
  for (int i = 1; i <= rows; ++i) {
    for (std::size_t j = 1; j <= d.size(); ++j) e[i - 1] += b(i, static_cast<int>(j)) * d[j - 1];
  }
  return e;
}
// The plate version, for five rows of up to 27 columns, nine nodes at three variables each.
std::vector<double> strains(const model::FixedArray2<double, 5, 27>& b, int rows, const std::vector<double>& d) {
  std::vector<double> e(rows, 0.0);
  for (int i = 1; i <= rows; ++i) {
    for (std::size_t j = 1; j <= d.size(); ++j) e[i - 1] += b(i, static_cast<int>(j)) * d[j - 1];
  }
  return e;
}

// Fields linear in x and y are reproduced exactly by 4, 8 and 9 node elements alike. So at the
// single point (0.3, -0.6) of a 3 by 1 rectangle the strains must equal the field's constants.
TEST(SlabStrainDisplacement, LinearFieldsGiveTheirConstantStrains) {
  for (int nnode : {4, 8, 9}) {
    ListingFile lf;
    Slabsolution s;
    place_rectangle(s, nnode, 1.0, 2.0, 1.5, 0.5);  // 3 by 1 rectangle
    SHAPEFN(s.shape, 0.3, -0.6, nnode);
    double det = 0.0;
    ASSERT_TRUE(JACOB2(lf.ctx, s, 1, det, 1));
    BMEMBR(s);
    BBEND(s);
    auto x = [&](int k) { return s.shape.ELEMXY(1, k); };
    auto y = [&](int k) { return s.shape.ELEMXY(2, k); };
    // Membrane: u = 0.2 x + 0.3 y, v = -0.1 x + 0.4 y: eps = (0.2, 0.4, 0.3 - 0.1).
    std::vector<double> dm;
    for (int k = 1; k <= nnode; ++k) {
      dm.push_back(0.2 * x(k) + 0.3 * y(k));
      dm.push_back(-0.1 * x(k) + 0.4 * y(k));
    }
    auto em = strains(s.work.BMEMB, 3, dm);
    EXPECT_NEAR(em[0], 0.2, 1e-13);
    EXPECT_NEAR(em[1], 0.4, 1e-13);
    // The shear strain is du/dy + dv/dx = 0.3 - 0.1 = 0.2.
    EXPECT_NEAR(em[2], 0.2, 1e-13);
    // Plate: w = 0.5 x - 0.25 y, theta_x = 0.1 x + 0.5, theta_y = 0.3 y - 0.2 x - 0.25:
    // kappa = (-0.1, -0.3, 0.2), gamma_xz = 0.5 - theta_x, gamma_yz = -0.25 - theta_y.
    std::vector<double> dp;
    for (int k = 1; k <= nnode; ++k) {
      dp.push_back(0.5 * x(k) - 0.25 * y(k));
      dp.push_back(0.1 * x(k) + 0.5);
      dp.push_back(0.3 * y(k) - 0.2 * x(k) - 0.25);
    }
    auto ep = strains(s.work.BPLATE, 5, dp);
    // The rotations vary over the element, so the shear strains are checked at the Cartesian Gauss
    // point that JACOB2 stored in column 1.
    const double gx = s.shape.GAUSSXY(1, 1), gy = s.shape.GAUSSXY(2, 1);
    EXPECT_NEAR(ep[0], -0.1, 1e-13);
    EXPECT_NEAR(ep[1], -0.3, 1e-13);
    EXPECT_NEAR(ep[2], 0.2, 1e-13);
    EXPECT_NEAR(ep[3], 0.5 - (0.1 * gx + 0.5), 1e-13);
    EXPECT_NEAR(ep[4], -0.25 - (0.3 * gy - 0.2 * gx - 0.25), 1e-13);

    // The products with the elasticity matrices: stresses D (B d).
    model::Allocator al;
    model::Array<double, 2> props;
    ASSERT_TRUE(props.allocate(al, 3, 1));
    props(1, 1) = 30.0;
    props(2, 1) = 0.2;
    props(3, 1) = 0.4;
    DMEMBR(s, 1, props);
    DBEND(s, 1, props);
    // The product matrices are formed from D and B already in place, so they must follow DMEMBR,
    // DBEND, BMEMBR and BBEND. The check is that (D B) d equals D (B d).
    DBMEMBR(s);
    DBBEND(s);
    auto sm = strains(s.work.DBMEMB, 3, dm);
    for (int i = 1; i <= 3; ++i) {
      double want = 0.0;
      for (int k = 1; k <= 3; ++k) want += s.work.DMEMB(i, k) * em[k - 1];
      EXPECT_NEAR(sm[i - 1], want, 1e-12) << "membrane " << i;
    }
    auto spl = strains(s.work.DBPLATE, 5, dp);
    for (int i = 1; i <= 5; ++i) {
      double want = 0.0;
      for (int k = 1; k <= 5; ++k) want += s.work.DPLATE(i, k) * ep[k - 1];
      EXPECT_NEAR(spl[i - 1], want, 1e-12) << "plate " << i;
    }
  }
}

}  // namespace
