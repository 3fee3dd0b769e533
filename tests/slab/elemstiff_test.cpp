/*
 * Checks the slab element stiffness routine against reference values, rigid-body modes and patch
 * tests. Stiff allocates the per-element KS and RHS together with the global displacement and
 * reaction arrays for one FeRun, and run calls ELEMSTIFF with the current ASDIS and TSDIS. In the
 * patch tests the result goes to FRONTSOLVE with the boundary prescribed. The tests then read the
 * records ELEMSTIFF wrote to fort3, one per element, and rebuild stresses and moments from the
 * solved displacements.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "fe_fixture.hpp"
#include "slab/elemstiff.hpp"
#include "slab/frontsolve.hpp"
#include "slab_fixture.hpp"

using namespace trelk;
using namespace trelk::slab;
using trelk::slabtest::FeRun;

namespace {

// The solution arrays of a run of ELEMSTIFF.
struct Stiff {
  // Holds a reference, so the run must outlive this object; the sizes come from the counts
  // FeRun::mesh set, so mesh must be called first.
  FeRun& r;
  model::Array<double, 1> ASDIS, TSDIS, DSDIS, REACT;
  model::Array<double, 2> RHS;
  model::Array<double, 3> KS;
  explicit Stiff(FeRun& run) : r(run) {
    const Slabctl& c = r.sol.ctl;
    EXPECT_TRUE(ASDIS.allocate(r.alloc, 6 * c.NPOIN));
    EXPECT_TRUE(TSDIS.allocate(r.alloc, 6 * c.NPOIN));
    EXPECT_TRUE(DSDIS.allocate(r.alloc, 6 * c.NPOIN));
    EXPECT_TRUE(REACT.allocate(r.alloc, 6 * c.NPOIN));
    EXPECT_TRUE(RHS.allocate(r.alloc, c.NEVAB, c.NELEM));
    EXPECT_TRUE(KS.allocate(r.alloc, c.NEVAB, c.NEVAB, c.NELEM));
  }
  bool run(const SlabPileResponse* piles = nullptr, int* status = nullptr) {
    int st = 0;
    // No pile response by default; the status is handed back only when a pointer is given.
    const bool ok = ELEMSTIFF(r.ctx, r.sol, ASDIS, TSDIS, RHS, KS, piles, 1, st);
    if (status) *status = st;
    return ok;
  }
};

// Material 1 is the one FeRun::mesh gives every element; the tests use rows 1 to 3 as modulus,
// Poisson ratio and thickness.
void material(FeRun& r, double e, double nu, double h) {
  r.sol.a.MATPROPS(1, 1) = e;
  r.sol.a.MATPROPS(2, 1) = nu;
  r.sol.a.MATPROPS(3, 1) = h;
}

TEST(ElemStiff, RectangularEightNodeElementValues) {
  FeRun r;
  r.mesh(8, 1, 8);
  slabtest::rect8(r, 1, 1, 0.0, 0.0, 2.0, 1.0);
  material(r, 1000.0, 0.25, 0.1);
  Stiff st(r);
  ASSERT_TRUE(st.run());
  // Reference values of the 2 x 1 element with E = 1000, nu = 0.25 and thickness 0.1, to four
  // decimals.
  EXPECT_NEAR(st.KS(1, 1, 1), 74.0741, 5e-5);
  EXPECT_NEAR(st.KS(1, 2, 1), 31.4815, 5e-5);
  EXPECT_NEAR(st.KS(3, 3, 1), 46.2963, 5e-5);
  EXPECT_NEAR(st.KS(3, 4, 1), 1.8519, 5e-5);
  EXPECT_NEAR(st.KS(4, 4, 1), 1.2963, 5e-5);
  for (int k : {1, 2, 4}) EXPECT_LT(st.KS(6 * k, 6 * k, 1), 0.0) << "corner " << k;
  EXPECT_GT(st.KS(18, 18, 1), 0.0);
  // No coupling between membrane, plate and in-plane rotation; symmetric.
  for (int a = 1; a <= 48; ++a) {
    for (int b = 1; b <= 48; ++b) {
      EXPECT_EQ(st.KS(a, b, 1), st.KS(b, a, 1));
      // Variables are grouped by their place d within a node: 1-2, 3-5 and 6. Cross-group entries
      // must be zero, and variable 6 may couple only with itself; e.g. entries (1, 3) and (6, 12)
      // must be 0.
      const int da = (a - 1) % 6 + 1, db = (b - 1) % 6 + 1;
      const int ga = da <= 2 ? 0 : da <= 5 ? 1 : 2, gb = db <= 2 ? 0 : db <= 5 ? 1 : 2;
      if (ga != gb || (ga == 2 && a != b)) {
        EXPECT_EQ(st.KS(a, b, 1), 0.0) << a << " " << b;
      }
    }
  }
  // At zero displacement the right-hand side stays zero.
  for (int a = 1; a <= 48; ++a) EXPECT_EQ(st.RHS(a, 1), 0.0);
}

// Rigid-body modes of a distorted 8-node element (curved side 2 included): K u = 0,
// and with the mode as the displacement no internal force.
TEST(ElemStiff, RigidBodyModesGiveNoForce) {
  // Node 6 at (2.25, 0.9) is off the midpoint (2.15, 0.85) of corners 2 and 3, which curves side
  // 2.
  const double xy[8][2] = {{0.1, -0.2}, {2.3, 0.1}, {2.0, 1.6}, {-0.3, 1.2},
                           {1.2, -0.1}, {2.25, 0.9}, {0.85, 1.45}, {-0.1, 0.5}};
  struct Mode {
    const char* name;
    std::array<double, 6> (*f)(double x, double y);
  };
  // Each mode gives six nodal variables at a point: rotation u = -0.01 y, v = 0.01 x; the tilts
  // keep variable 4 equal to dw/dx and variable 5 equal to dw/dy.
  const Mode modes[] = {
      {"u", [](double, double) { return std::array<double, 6>{1, 0, 0, 0, 0, 0}; }},
      {"v", [](double, double) { return std::array<double, 6>{0, 1, 0, 0, 0, 0}; }},
      {"rotation", [](double x, double y) { return std::array<double, 6>{-y * 0.01, x * 0.01, 0, 0, 0, 0}; }},
      {"w", [](double, double) { return std::array<double, 6>{0, 0, 1, 0, 0, 0}; }},
      {"tilt x", [](double x, double) { return std::array<double, 6>{0, 0, 0.02 * x, 0.02, 0, 0}; }},
      {"tilt y", [](double, double y) { return std::array<double, 6>{0, 0, -0.03 * y, 0, -0.03, 0}; }},
  };
  for (const Mode& m : modes) {
    FeRun r;
    r.mesh(8, 1, 8);
    for (int k = 1; k <= 8; ++k) {
      r.sol.a.ELEMNODES(k, 1) = k;
      r.sol.a.NODEXY(1, k) = xy[k - 1][0];
      r.sol.a.NODEXY(2, k) = xy[k - 1][1];
    }
    material(r, 3.0e6, 0.2, 1.5);
    Stiff st(r);
    double umax = 0.0;
    for (int k = 1; k <= 8; ++k) {
      const auto u = m.f(xy[k - 1][0], xy[k - 1][1]);
      for (int d = 1; d <= 6; ++d) {
        // Both displacement arrays hold half the mode, while umax takes the largest full-mode
        // value for the tolerance.
        st.ASDIS(6 * (k - 1) + d) = 0.5 * u[d - 1];
        st.TSDIS(6 * (k - 1) + d) = 0.5 * u[d - 1];
        umax = std::max(umax, std::fabs(u[d - 1]));
      }
    }
    ASSERT_TRUE(st.run()) << m.name;
    double kmax = 0.0;
    for (int a = 1; a <= 48; ++a)
      for (int b = 1; b <= 48; ++b) kmax = std::max(kmax, std::fabs(st.KS(a, b, 1)));
    // The tolerance is the largest stiffness entry times the largest displacement, scaled by 1e-9,
    // so only rounding is allowed.
    for (int a = 1; a <= 48; ++a) EXPECT_NEAR(st.RHS(a, 1), 0.0, 1e-9 * kmax * umax) << m.name << " variable " << a;
  }
}

// A 2 x 2 patch of 8-node elements over [0, 2] x [0, 2], boundary nodes prescribed with
// the field, interior nodes solved.
struct Patch {
  FeRun r;
  slabtest::Quad8Mesh m = slabtest::quad8_mesh(2, 2);
  std::vector<bool> boundary;
  model::Array<double, 2> FIXVALUE;
  model::Array<int, 1> FIXNODE;
  model::Array<int, 2> FIXCODE;

  // Boundary nodes are found by exact comparison on the undistorted grid, before any node moves.
  explicit Patch(bool distort) {
    const int npoin = static_cast<int>(m.nodes.size());
    r.mesh(npoin, 4, 8);
    material(r, 1000.0, 0.3, 0.2);
    for (int n = 1; n <= npoin; ++n) {
      auto [x, y] = m.nodes[n - 1];
      boundary.push_back(x == 0.0 || x == 2.0 || y == 0.0 || y == 2.0);
      r.sol.a.NODEXY(1, n) = x;
      r.sol.a.NODEXY(2, n) = y;
    }
    for (int e = 1; e <= 4; ++e)
      for (int k = 1; k <= 8; ++k) r.sol.a.ELEMNODES(k, e) = m.elems[e - 1][k - 1];
    if (distort) {
      // The centre moves; the mid-side nodes of its four sides stay at mid-side.
      const double cx = 1.15, cy = 0.9;
      for (int n = 1; n <= npoin; ++n) {
        auto [x, y] = m.nodes[n - 1];
        if (x == 1.0 && y == 1.0) {
          r.sol.a.NODEXY(1, n) = cx;
          r.sol.a.NODEXY(2, n) = cy;
        } else if ((x == 1.0 && (y == 0.5 || y == 1.5)) || (y == 1.0 && (x == 0.5 || x == 1.5))) {
          // Mirroring the mid-side point through the old centre gives the outer end, e.g. (1, 0.5)
          // gives (1, 0); the node moves halfway between that end and the new centre, keeping the
          // side straight.
          const double ox = 2.0 * x - 1.0, oy = 2.0 * y - 1.0;  // the far end of the side
          r.sol.a.NODEXY(1, n) = 0.5 * (ox + cx);
          r.sol.a.NODEXY(2, n) = 0.5 * (oy + cy);
        }
      }
    }
    int nfix = 0;
    for (bool b : boundary) nfix += b;
    r.sol.ctl.NVFIX = nfix;
    EXPECT_TRUE(FIXVALUE.allocate(r.alloc, 6, nfix));
    EXPECT_TRUE(FIXNODE.allocate(r.alloc, nfix));
    EXPECT_TRUE(FIXCODE.allocate(r.alloc, 6, nfix));
  }
  // Prescribes the field on the boundary, solves, and returns the solution.
  void solve(Stiff& st, std::array<double, 6> (*field)(double, double)) {
    // Every boundary node gets code 1 on all six variables with the field's value, so only
    // interior nodes are unknown, and the solved field must match everywhere to 1e-12.
    int row = 0;
    for (int n = 1; n <= r.sol.ctl.NPOIN; ++n) {
      if (!boundary[n - 1]) continue;
      ++row;
      FIXNODE(row) = n;
      const auto f = field(r.sol.a.NODEXY(1, n), r.sol.a.NODEXY(2, n));
      for (int d = 1; d <= 6; ++d) {
        FIXCODE(d, row) = 1;
        FIXVALUE(d, row) = f[d - 1];
      }
    }
    ASSERT_TRUE(st.run());
    ASSERT_TRUE(FRONTSOLVE(r.ctx, r.sol, FIXVALUE, st.DSDIS, st.RHS, FIXNODE, st.REACT, st.KS, FIXCODE, r.sol.a.ELEMNODES));
    for (int n = 1; n <= r.sol.ctl.NPOIN; ++n) {
      const auto f = field(r.sol.a.NODEXY(1, n), r.sol.a.NODEXY(2, n));
      for (int d = 1; d <= 6; ++d) EXPECT_NEAR(st.DSDIS(6 * (n - 1) + d), f[d - 1], 1e-12) << "node " << n << " dof " << d;
    }
  }
  // The stress-recovery records of fort3 (rewound by the solver), one per element.
  std::vector<std::vector<double>> records() {
    std::vector<std::vector<double>> out;
    std::vector<unsigned char> rec;
    while (r.ctx.run.units.read_record(sch::FORT3, rec)) {
      // 13752 bytes are 1719 doubles. The tests read one block from index 0 with 135 values per
      // Gauss point and another from index 1215, which is 9 times 135, with 54 values per point.
      EXPECT_EQ(rec.size(), 13752u);
      std::vector<double> v(rec.size() / 8);
      std::memcpy(v.data(), rec.data(), rec.size());
      out.push_back(v);
    }
    return out;
  }
};

TEST(ElemStiff, MembranePatchOnDistortedMesh) {
  Patch p(true);
  Stiff st(p.r);
  p.solve(st, [](double x, double y) { return std::array<double, 6>{1e-3 * x, 2e-3 * y, 0, 0, 0, 0}; });
  const auto recs = p.records();
  ASSERT_EQ(recs.size(), 4u);
  // Plane stress with E = 1000 and nu = 0.3: strains 1e-3 and 2e-3 give sxx = 1098.9 (1e-3 +
  // 0.6e-3), about 1.758, syy about 2.527 and no shear.
  const double c = 1000.0 / (1.0 - 0.09);
  const double sxx = c * (1e-3 + 0.3 * 2e-3), syy = c * (2e-3 + 0.3 * 1e-3);
  for (int e = 1; e <= 4; ++e) {
    for (int g = 1; g <= 4; ++g) {
      double s[3] = {0, 0, 0};
      for (int k = 1; k <= 8; ++k) {
        const int n = p.r.sol.a.ELEMNODES(k, e);
        for (int a = 1; a <= 2; ++a) {
          const int col = 2 * (k - 1) + a;
          // Row r at Gauss point g is the stored entry of column 2 (k - 1) + a times the solved u
          // or v of that node, summed over the element.
          for (int row = 1; row <= 3; ++row)
            s[row - 1] += recs[e - 1][1215 + (g - 1) * 54 + (col - 1) * 3 + row - 1] * st.DSDIS(6 * (n - 1) + a);
        }
      }
      EXPECT_NEAR(s[0], sxx, 1e-9) << "element " << e << " point " << g;
      EXPECT_NEAR(s[1], syy, 1e-9);
      EXPECT_NEAR(s[2], 0.0, 1e-9);
    }
  }
}

TEST(ElemStiff, ConstantCurvaturePlatePatch) {
  Patch p(false);
  Stiff st(p.r);
  // w = x^2 / 2 with variable 4 = dw/dx = x gives a constant curvature of 1 in x and none in y.
  p.solve(st, [](double x, double) { return std::array<double, 6>{0, 0, 0.5 * x * x, x, 0, 0}; });
  const auto recs = p.records();
  ASSERT_EQ(recs.size(), 4u);
  // E h^3 / (12 (1 - nu^2)) with h = 0.2 is 1000 * 0.008 / 10.92, about 0.7326, the moment for
  // unit curvature.
  const double d = 1000.0 * 0.008 / (12.0 * (1.0 - 0.09));
  for (int e = 1; e <= 4; ++e) {
    for (int g = 1; g <= 4; ++g) {
      double mq[5] = {0, 0, 0, 0, 0};
      for (int k = 1; k <= 8; ++k) {
        const int n = p.r.sol.a.ELEMNODES(k, e);
        for (int a = 1; a <= 3; ++a) {
          const int col = 3 * (k - 1) + a;
          // Column 3 (k - 1) + a acts on variable 2 + a of the node, i.e. variables 3 to 5.
          for (int row = 1; row <= 5; ++row)
            mq[row - 1] += recs[e - 1][(g - 1) * 135 + (col - 1) * 5 + row - 1] * st.DSDIS(6 * (n - 1) + 2 + a);
        }
      }
      // Only the size of the first moment is checked; the second must be nu times it with the same
      // sign, and the last three rows zero.
      EXPECT_NEAR(std::fabs(mq[0]), d, 1e-9 * d) << "element " << e << " point " << g;
      EXPECT_NEAR(mq[1], 0.3 * mq[0], 1e-9 * d);
      EXPECT_NEAR(mq[2], 0.0, 1e-9 * d);
      EXPECT_NEAR(mq[3], 0.0, 1e-9);
      EXPECT_NEAR(mq[4], 0.0, 1e-9);
    }
  }
}

}  // namespace
