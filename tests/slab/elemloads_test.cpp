/*
 * Checks how the slab solver turns loads into per-element right-hand sides: the load factor from
 * the start, end and current times, then nodal, distributed, concentrated and edge loads through
 * ELEMLOADS, and finally ASSEMBVEC, which sums that array into global equations. Most tests use
 * the Loads fixture, fill one load row, set the matching count in Slabctl to switch that kind on,
 * call ELEMLOADS and read back the element entries. Each element has 48 entries, six per node in
 * element node order. The edge load tests build their own two-element meshes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fe_fixture.hpp"
#include "slab/elemloads.hpp"
#include "slab_fixture.hpp"

using namespace trelk;
using namespace trelk::slab;
using trelk::slabtest::FeRun;

namespace {

// One case of the time ramp; every case fits (TCUR - TINI) / (TEND - TINI), e.g. (2 - 1) / (3 - 1)
// = 0.5, with 1 when TINI equals TEND whatever TCUR is.
struct LoadCase {
  double tini, tend, tcur, factor;
};

class LoadFactor : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadFactor, OfTheCurrentTime) {
  Slabctl c;
  c.TINI = GetParam().tini;
  c.TEND = GetParam().tend;
  c.TCUR = GetParam().tcur;
  EXPECT_DOUBLE_EQ(LOADFACTOR(c), GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(Times, LoadFactor,
                         ::testing::Values(LoadCase{0, 1, 0.25, 0.25}, LoadCase{2, 2, 7, 1.0}, LoadCase{1, 3, 2, 0.5},
                                           LoadCase{0, 1, 1, 1.0}));

// The 2 x 2 mesh of 8-node elements over [0, 2] x [0, 2] with room for one load row of
// each kind.
struct Loads {
  FeRun r;
  slabtest::Quad8Mesh m;
  model::Array<double, 2> RHS;
  // Copies the fixture mesh into the 1-based NODEXY and ELEMNODES, allocates exactly one row per
  // load kind and sets the times so the factor is 1 until a test changes TCUR.
  Loads(int ny = 2, int nz = 2) : m(slabtest::quad8_mesh(ny, nz)) {
    const int npoin = static_cast<int>(m.nodes.size()), nelem = static_cast<int>(m.elems.size());
    r.mesh(npoin, nelem, 8);
    for (int n = 1; n <= npoin; ++n) {
      r.sol.a.NODEXY(1, n) = m.nodes[n - 1].first;
      r.sol.a.NODEXY(2, n) = m.nodes[n - 1].second;
    }
    for (int e = 1; e <= nelem; ++e)
      for (int k = 1; k <= 8; ++k) r.sol.a.ELEMNODES(k, e) = m.elems[e - 1][k - 1];
    Slabarrays& a = r.sol.a;
    EXPECT_TRUE(a.NLODNODE.allocate(r.alloc, 1) && a.NLODVAL.allocate(r.alloc, 6, 1));
    EXPECT_TRUE(a.DLODELEM.allocate(r.alloc, 1) && a.DLODVAL.allocate(r.alloc, 6, 1));
    EXPECT_TRUE(a.CLODELEM.allocate(r.alloc, 1) && a.CLODVAL.allocate(r.alloc, 6, 1) && a.CLODXY.allocate(r.alloc, 2, 1));
    EXPECT_TRUE(a.ELODROW.allocate(r.alloc, 3, 1) && a.ELODVAL.allocate(r.alloc, 3, 1));
    // Variable d of element node k sits at row 6 (k - 1) + d, six variables for each of eight
    // nodes.
    EXPECT_TRUE(RHS.allocate(r.alloc, 48, nelem));
    r.sol.ctl.TINI = 0.0;
    r.sol.ctl.TEND = 1.0;
    r.sol.ctl.TCUR = 1.0;
  }
  // Exact comparison, so only points given exactly as the mesh stores them are found; 0 means no
  // such node.
  int node_at(double x, double y) const {
    for (std::size_t n = 0; n < m.nodes.size(); ++n)
      if (m.nodes[n].first == x && m.nodes[n].second == y) return static_cast<int>(n) + 1;
    return 0;
  }
  // Sum of RHS over every element variable, and the number of non-zero entries.
  double total(int* nonzero = nullptr) const {
    double t = 0.0;
    int nz = 0;
    for (int e = 1; e <= r.sol.ctl.NELEM; ++e)
      for (int a = 1; a <= 48; ++a) {
        t += RHS(a, e);
        nz += RHS(a, e) != 0.0;
      }
    if (nonzero) *nonzero = nz;
    return t;
  }
};

TEST(ElemLoads, EveryLoadEntersWithTheFactorOfTheCurrentTime) {
  Loads l;
  Slabctl& c = l.r.sol.ctl;
  Slabarrays& a = l.r.sol.a;
  // Factor 0.25 from here on, so the nodal values 10, 20, ..., 60 (sum 210) must total 52.5.
  c.TCUR = 0.25;
  // A nodal load on the centre node, which four elements hold.
  c.NNLOD = 1;
  const int centre = l.node_at(1.0, 1.0);
  a.NLODNODE(1) = centre;
  for (int d = 1; d <= 6; ++d) a.NLODVAL(d, 1) = 10.0 * d;
  ASSERT_TRUE(ELEMLOADS(l.r.ctx, l.r.sol, l.RHS));
  int nz = 0;
  EXPECT_DOUBLE_EQ(l.total(&nz), 0.25 * 210.0);
  // Only six entries are set: the whole nodal load enters element 1 and is not shared with the
  // other three elements that hold the centre.
  EXPECT_EQ(nz, 6);
  int k1 = 0;
  for (int k = 1; k <= 8; ++k)
    if (a.ELEMNODES(k, 1) == centre) k1 = k;
  ASSERT_GT(k1, 0);
  // Entry d of the centre node in element 1 is 0.25 * 10 d, e.g. 7.5 for d = 3.
  for (int d = 1; d <= 6; ++d) EXPECT_DOUBLE_EQ(l.RHS(6 * (k1 - 1) + d, 1), 2.5 * d);

  // A distributed load over element 2 (area 1) and a concentrated load at (1, 1) of element 3.
  l.RHS.fill(0.0);
  c.NNLOD = 0;
  c.NDLOD = 1;
  a.DLODELEM(1) = 2;
  a.DLODVAL(3, 1) = 8.0;
  c.NCLOD = 1;
  a.CLODELEM(1) = 3;
  a.CLODXY(1, 1) = 1.0;
  a.CLODXY(2, 1) = 1.0;
  a.CLODVAL(1, 1) = 4.0;
  ASSERT_TRUE(ELEMLOADS(l.r.ctx, l.r.sol, l.RHS));
  double dsum = 0.0;
  // Only the third variable of each node of element 2 is summed; the value 8 over area 1 with
  // factor 0.25 gives 2.
  for (int k = 1; k <= 8; ++k) dsum += l.RHS(6 * (k - 1) + 3, 2);
  EXPECT_NEAR(dsum, 0.25 * 8.0, 1e-12);
  // The concentrated value 4 times 0.25 must land wholly on the first variable of element node 3
  // and nothing on the other nodes.
  for (int k = 1; k <= 8; ++k) EXPECT_DOUBLE_EQ(l.RHS(6 * (k - 1) + 1, 3), k == 3 ? 1.0 : 0.0) << "node " << k;
}

TEST(ElemLoads, UniformLoadOnTheRectangularElement) {
  FeRun r;
  r.mesh(8, 1, 8);
  slabtest::rect8(r, 1, 1, 0.0, 0.0, 2.0, 1.0);
  Slabarrays& a = r.sol.a;
  r.sol.ctl.NDLOD = 1;
  ASSERT_TRUE(a.DLODELEM.allocate(r.alloc, 1) && a.DLODVAL.allocate(r.alloc, 6, 1));
  a.DLODELEM(1) = 1;
  const double p = 3.0;
  a.DLODVAL(3, 1) = p;
  // Equal start and end times give factor 1, as in the LoadFactor case 2, 2, 7.
  r.sol.ctl.TEND = r.sol.ctl.TINI = 0.0;  // factor 1
  model::Array<double, 2> rhs;
  ASSERT_TRUE(rhs.allocate(r.alloc, 48, 1));
  ASSERT_TRUE(ELEMLOADS(r.ctx, r.sol, rhs));
  // With p = 3 over area 2 each corner gets -0.5 and each mid-side node 2, so 4 (-0.5) + 4 (2) = 6
  // = p times the area.
  for (int k = 1; k <= 8; ++k) EXPECT_NEAR(rhs(6 * (k - 1) + 3, 1), k <= 4 ? -p / 6.0 : 2.0 * p / 3.0, 1e-6) << k;
}

TEST(ElemLoads, TinyValuesAndUnlocatedRowsChangeNothing) {
  Loads l;
  Slabctl& c = l.r.sol.ctl;
  Slabarrays& a = l.r.sol.a;
  c.TCUR = 0.5;
  c.NNLOD = c.NDLOD = c.NCLOD = 1;
  a.NLODNODE(1) = 1;
  // After the factor 0.5 the three values are 7.5e-31, -9.5e-31 and 9.5e-31; none may reach the
  // right-hand side, and the call must still succeed.
  a.NLODVAL(1, 1) = 1.5e-30;  // scaled 7.5e-31
  a.DLODELEM(1) = 1;
  a.DLODVAL(2, 1) = -1.9e-30;
  a.CLODELEM(1) = 1;
  a.CLODVAL(6, 1) = 1.9e-30;
  ASSERT_TRUE(ELEMLOADS(l.r.ctx, l.r.sol, l.RHS));
  EXPECT_EQ(l.total(), 0.0);
  // Rows that point nowhere are skipped without failing; the distributed row keeps its tiny value,
  // so the total must stay exactly 0.
  a.NLODNODE(1) = 999;  // a node of no element
  a.NLODVAL(1, 1) = 1.0;
  a.CLODELEM(1) = 0;  // a point not located
  a.CLODVAL(6, 1) = 1.0;
  ASSERT_TRUE(ELEMLOADS(l.r.ctx, l.r.sol, l.RHS));
  int nz = 0;
  EXPECT_EQ(l.total(&nz), 0.0);
  EXPECT_EQ(nz, 0);
}

// A uniform edge load q on a straight side of length L gives q L in total, times the
// load factor, on the nodes of that side only (L/6, 2L/3, L/6 for 8 nodes).
struct EdgeCase {
  int nnode, side;
};
class EdgeLoad : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeLoad, UniformLoadGivesItsTotalOnItsOwnSide) {
  // Side s runs from corner s to corner s + 1 (side 4 back to corner 1) and its mid-side node is s
  // + 4.
  const auto [nnode, side] = GetParam();
  // A distorted quadrilateral with straight sides; another element first, far away, so
  // that no coordinates of it can leak in.
  const double cx[4] = {0.0, 3.0, 2.5, 0.4}, cy[4] = {0.0, 0.5, 2.0, 1.8};
  FeRun r;
  r.mesh(2 * nnode, 2, nnode);
  for (int e = 1; e <= 2; ++e) {
    for (int k = 1; k <= nnode; ++k) {
      const int n = (e - 1) * nnode + k;
      r.sol.a.ELEMNODES(k, e) = n;
      double x, y;
      if (k <= 4) {
        x = cx[k - 1];
        y = cy[k - 1];
      } else if (k == 9) {
        x = 0.25 * (cx[0] + cx[1] + cx[2] + cx[3]);
        y = 0.25 * (cy[0] + cy[1] + cy[2] + cy[3]);
      } else {
        // Mid-side node k lies halfway between corners k - 4 and k - 3, node 8 closing back to
        // corner 1; e.g. node 6 is at (2.75, 1.25).
        const int c1 = k - 4, c2 = k == 8 ? 1 : k - 3;
        x = 0.5 * (cx[c1 - 1] + cx[c2 - 1]);
        y = 0.5 * (cy[c1 - 1] + cy[c2 - 1]);
      }
      // Element 1 is the same shape scaled by 10 and moved 100 in x, so any of its coordinates
      // used for element 2 would change the result.
      r.sol.a.NODEXY(1, n) = e == 1 ? 10.0 * x + 100.0 : x;
      r.sol.a.NODEXY(2, n) = e == 1 ? 10.0 * y : y;
    }
  }
  Slabarrays& a = r.sol.a;
  r.sol.ctl.NELOD = 1;
  ASSERT_TRUE(a.ELODROW.allocate(r.alloc, 3, 1) && a.ELODVAL.allocate(r.alloc, 3, 1));
  a.ELODROW(1, 1) = 2;
  a.ELODROW(2, 1) = side;
  a.ELODROW(3, 1) = 3;
  const double q = 4.0;
  a.ELODVAL(1, 1) = a.ELODVAL(2, 1) = a.ELODVAL(3, 1) = q;
  r.sol.ctl.TEND = 1.0;
  // The expected values carry the factor 0.5 from this time.
  r.sol.ctl.TCUR = 0.5;
  model::Array<double, 2> rhs;
  ASSERT_TRUE(rhs.allocate(r.alloc, 6 * nnode, 2));
  ASSERT_TRUE(ELEMLOADS(r.ctx, r.sol, rhs));
  const int c1 = side, c2 = side == 4 ? 1 : side + 1;
  // For side 2, from (3, 0.5) to (2.5, 2), the length is sqrt(2.5), about 1.581, so the expected
  // total is 0.5 * 4 * 1.581, about 3.162.
  const double len = std::hypot(cx[c2 - 1] - cx[c1 - 1], cy[c2 - 1] - cy[c1 - 1]);
  double total = 0.0;
  for (int k = 1; k <= nnode; ++k) {
    double expect = 0.0;
    if (k == c1 || k == c2) expect = nnode > 4 ? len / 6.0 : len / 2.0;
    if (k == side + 4 && nnode > 4) expect = 2.0 * len / 3.0;
    EXPECT_NEAR(rhs(6 * (k - 1) + 3, 2), 0.5 * q * expect, 1e-6) << "node " << k;
    total += rhs(6 * (k - 1) + 3, 2);
    EXPECT_EQ(rhs(6 * (k - 1) + 3, 1), 0.0);
  }
  EXPECT_NEAR(total, 0.5 * q * len, 1e-6 * len);
}

INSTANTIATE_TEST_SUITE_P(Sides, EdgeLoad,
                         ::testing::Values(EdgeCase{8, 1}, EdgeCase{8, 2}, EdgeCase{8, 3}, EdgeCase{8, 4}, EdgeCase{4, 1},
                                           EdgeCase{4, 3}, EdgeCase{9, 4}));

TEST(ElemLoads, EdgeLoadOutsideTheMeshIsRefused) {
  Loads l;
  l.r.sol.ctl.NELOD = 1;
  l.r.sol.a.ELODROW(1, 1) = 1;
  // Side 5 does not exist on a quadrilateral, so the call must fail and leave the right-hand side
  // all zero.
  l.r.sol.a.ELODROW(2, 1) = 5;
  l.r.sol.a.ELODROW(3, 1) = 3;
  l.r.sol.a.ELODVAL(1, 1) = 1.0;
  EXPECT_FALSE(ELEMLOADS(l.r.ctx, l.r.sol, l.RHS));
  EXPECT_EQ(l.total(), 0.0);
}

TEST(AssembVec, OnesCountTheElementPositionsOfEachNode) {
  Loads l;
  // With every element entry 1, each global entry must equal the number of element positions
  // naming its node, which shows ASSEMBVEC adds rather than overwrites.
  l.RHS.fill(1.0);
  model::Array<double, 1> g;
  ASSERT_TRUE(g.allocate(l.r.alloc, 6 * l.r.sol.ctl.NPOIN));
  ASSERT_NO_FATAL_FAILURE(ASSEMBVEC(l.r.sol, l.RHS, g));
  std::vector<int> count(l.r.sol.ctl.NPOIN + 1, 0);
  for (const auto& e : l.m.elems)
    for (int n : e) ++count[n];
  for (int n = 1; n <= l.r.sol.ctl.NPOIN; ++n)
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(g(6 * (n - 1) + d), count[n]) << n;
  EXPECT_EQ(count[l.node_at(1.0, 1.0)], 4);
}

}  // namespace
