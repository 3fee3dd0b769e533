#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "slab/elemlib.hpp"
#include "slab/records.hpp"
#include "slab/slabinput.hpp"

using namespace trelk;
using namespace trelk::slab;

namespace {

using XY = std::pair<double, double>;

// A mesh built directly in a solution: nodes by coordinates, elements by node numbers.
struct Mesh {
  model::Allocator al;
  Slabsolution s;
  model::Array<double, 2> pts;
  model::Array<int, 1> elems;

  Mesh(int nnode, const std::vector<XY>& nodes, const std::vector<std::vector<int>>& conn) {
    s.ctl.NNODE = nnode;
    s.ctl.NPOIN = static_cast<int>(nodes.size());
    s.ctl.NELEM = static_cast<int>(conn.size());
    EXPECT_TRUE(s.a.NODEXY.allocate(al, 2, s.ctl.NPOIN));
    EXPECT_TRUE(s.a.ELEMNODES.allocate(al, nnode, s.ctl.NELEM));
    for (int n = 1; n <= s.ctl.NPOIN; ++n) {
      s.a.NODEXY(1, n) = nodes[n - 1].first;
      s.a.NODEXY(2, n) = nodes[n - 1].second;
    }
    for (int e = 1; e <= s.ctl.NELEM; ++e) {
      for (int k = 1; k <= nnode; ++k) s.a.ELEMNODES(k, e) = conn[e - 1][k - 1];
    }
  }

  void locate(const std::vector<XY>& points) {
    const int n = static_cast<int>(points.size());
    ASSERT_TRUE(pts.allocate(al, 2, n));
    ASSERT_TRUE(elems.allocate(al, n));
    for (int i = 1; i <= n; ++i) {
      pts(1, i) = points[i - 1].first;
      pts(2, i) = points[i - 1].second;
      elems(i) = -7;  // the location sets every entry
    }
    LOCATEPT(s, n, pts, elems);
  }
};

// The corners of an element followed by the midpoints of its sides 1-2, 2-3, 3-4, 4-1.
std::vector<XY> with_midsides(const std::vector<XY>& c) {
  std::vector<XY> v = c;
  for (int i = 0; i < 4; ++i) {
    const XY& a = c[i];
    const XY& b = c[(i + 1) % 4];
    v.emplace_back((a.first + b.first) / 2.0, (a.second + b.second) / 2.0);
  }
  return v;
}

TEST(SlabLocate, PointInAStraightSidedEightNodeSquare) {
  Mesh m(8, with_midsides({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), {{1, 2, 3, 4, 5, 6, 7, 8}});
  m.locate({{1.5, 0.5}});
  EXPECT_EQ(m.elems(1), 1);
  EXPECT_NEAR(m.pts(1, 1), 0.5, 1e-14);
  EXPECT_NEAR(m.pts(2, 1), -0.5, 1e-14);
}

TEST(SlabLocate, ElementWhoseSAxisRunsAlongY) {
  // Corners (2,0), (2,2), (0,2), (0,0), counter-clockwise: x = 1 - t, y = 1 + s, so
  // dx/ds = 0 and dy/dt = 0 everywhere. (1.5, 0.5) has t = -0.5, s = -0.5; (0.2, 1.9) has
  // t = 0.8, s = 0.9.
  const std::vector<XY> corners = {{2, 0}, {2, 2}, {0, 2}, {0, 0}};
  for (int nnode : {4, 8}) {
    Mesh m(nnode, nnode == 4 ? corners : with_midsides(corners),
           {nnode == 4 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}});
    m.locate({{1.5, 0.5}, {0.2, 1.9}});
    EXPECT_EQ(m.elems(1), 1) << nnode;
    EXPECT_NEAR(m.pts(1, 1), -0.5, 1e-14) << nnode;
    EXPECT_NEAR(m.pts(2, 1), -0.5, 1e-14) << nnode;
    EXPECT_EQ(m.elems(2), 1) << nnode;
    EXPECT_NEAR(m.pts(1, 2), 0.9, 1e-14) << nnode;
    EXPECT_NEAR(m.pts(2, 2), 0.8, 1e-14) << nnode;
  }
}

TEST(SlabLocate, DistortedFourNodeElementRecoversTheNaturalCoordinates) {
  // A general convex quadrilateral; the points are mapped from known (s, t) by the
  // bilinear interpolation of its corners.
  const std::vector<XY> c = {{0, 0}, {3, 0.5}, {2.5, 3}, {-0.5, 2}};
  const double sk[4] = {-1, 1, 1, -1}, tk[4] = {-1, -1, 1, 1};
  const std::vector<XY> st = {{0.3, -0.6}, {-0.9, 0.95}, {0.45, 0.7}, {0.999, 0.999}, {-0.25, -0.999}};
  std::vector<XY> points;
  for (auto [s, t] : st) {
    double x = 0, y = 0;
    for (int k = 0; k < 4; ++k) {
      const double n = (1 + s * sk[k]) * (1 + t * tk[k]) / 4;
      x += n * c[k].first;
      y += n * c[k].second;
    }
    points.emplace_back(x, y);
  }
  Mesh m(4, c, {{1, 2, 3, 4}});
  m.locate(points);
  for (int i = 1; i <= static_cast<int>(st.size()); ++i) {
    EXPECT_EQ(m.elems(i), 1) << i;
    EXPECT_NEAR(m.pts(1, i), st[i - 1].first, 1e-9) << i;
    EXPECT_NEAR(m.pts(2, i), st[i - 1].second, 1e-9) << i;
  }
}

TEST(SlabLocate, PointOnTheCentreLineOfADistortedElement) {
  // s = 0 exactly: the Newton steps leave rounding noise of about 1e-16 in s, whose
  // change measured against itself never falls below the tolerance.
  const std::vector<XY> c = {{0, 0}, {3, 0.5}, {2.5, 3}, {-0.5, 2}};
  const double sk[4] = {-1, 1, 1, -1}, tk[4] = {-1, -1, 1, 1};
  const std::vector<XY> st = {{0.0, 0.7}, {-0.4, 0.0}};
  std::vector<XY> points;
  for (auto [s, t] : st) {
    double x = 0, y = 0;
    for (int k = 0; k < 4; ++k) {
      const double n = (1 + s * sk[k]) * (1 + t * tk[k]) / 4;
      x += n * c[k].first;
      y += n * c[k].second;
    }
    points.emplace_back(x, y);
  }
  Mesh m(4, c, {{1, 2, 3, 4}});
  m.locate(points);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(m.elems(i), 1) << i;
    EXPECT_NEAR(m.pts(1, i), st[i - 1].first, 1e-12) << i;
    EXPECT_NEAR(m.pts(2, i), st[i - 1].second, 1e-12) << i;
  }
}

TEST(SlabLocate, PointOutsideKeepsElementZeroAndItsCoordinates) {
  Mesh m(4, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 2, 3, 4}});
  m.locate({{2.5, 1.0}, {1.0, -0.001}, {1.0, 1.0}});
  EXPECT_EQ(m.elems(1), 0);
  EXPECT_EQ(m.pts(1, 1), 2.5);
  EXPECT_EQ(m.pts(2, 1), 1.0);
  EXPECT_EQ(m.elems(2), 0);
  EXPECT_EQ(m.pts(2, 2), -0.001);
  EXPECT_EQ(m.elems(3), 1);
}

TEST(SlabLocate, PointOnACommonSideGoesToTheLowerNumberedElement) {
  const std::vector<XY> nodes = {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}};
  {
    Mesh m(4, nodes, {{1, 2, 5, 4}, {2, 3, 6, 5}});
    m.locate({{2.0, 1.0}});
    EXPECT_EQ(m.elems(1), 1);
    EXPECT_NEAR(m.pts(1, 1), 1.0, 1e-14);
    EXPECT_NEAR(m.pts(2, 1), 0.0, 1e-14);
  }
  {
    Mesh m(4, nodes, {{2, 3, 6, 5}, {1, 2, 5, 4}});
    m.locate({{2.0, 1.0}});
    EXPECT_EQ(m.elems(1), 1);
    EXPECT_NEAR(m.pts(1, 1), -1.0, 1e-14);
  }
}

TEST(SlabLocate, ElementsNamingNodesOutsideTheMeshArePassedOver) {
  // Element 1 would hold the points, but names node 0, then node 7 of a 6-node mesh;
  // element 2 holds only the second point.
  const std::vector<XY> nodes = {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}};
  for (int bad : {0, 7, -1}) {
    Mesh m(4, nodes, {{1, 2, 5, bad}, {2, 3, 6, 5}});
    m.locate({{1.0, 1.0}, {3.0, 1.0}});
    EXPECT_EQ(m.elems(1), 0) << bad;
    EXPECT_EQ(m.pts(1, 1), 1.0) << bad;
    EXPECT_EQ(m.elems(2), 2) << bad;
    EXPECT_NEAR(m.pts(1, 2), 0.0, 1e-14) << bad;
  }
}

TEST(SlabLocate, ClockwiseOrCollapsedElementsHoldNoPoint) {
  Mesh cw(4, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {{1, 2, 3, 4}});
  cw.locate({{1.0, 1.0}});
  EXPECT_EQ(cw.elems(1), 0);
  Mesh flat(4, {{0, 0}, {2, 0}, {2, 0}, {0, 0}}, {{1, 2, 3, 4}});
  flat.locate({{1.0, 0.0}});
  EXPECT_EQ(flat.elems(1), 0);
}

TEST(SlabLocate, NineNodeElementWithCurvedSides) {
  // Side 3-4 bulges: node 7 at (1, 2.5) in place of (1, 2); the points are mapped from
  // known (s, t) through the 9-node functions.
  std::vector<XY> nodes = with_midsides({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  nodes[6] = {1.0, 2.5};
  nodes.emplace_back(1.0, 1.0);
  Mesh m(9, nodes, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  auto lag = [](double a, double x) { return a < 0 ? x * (x - 1) / 2 : a > 0 ? x * (x + 1) / 2 : 1 - x * x; };
  const double sk[9] = {-1, 1, 1, -1, 0, 1, 0, -1, 0}, tk[9] = {-1, -1, 1, 1, -1, 0, 1, 0, 0};
  const std::vector<XY> st = {{0.1, 0.9}, {-0.7, 0.2}, {0.5, 0.999}};
  std::vector<XY> points;
  for (auto [s, t] : st) {
    double x = 0, y = 0;
    for (int k = 0; k < 9; ++k) {
      const double n = lag(sk[k], s) * lag(tk[k], t);
      x += n * nodes[k].first;
      y += n * nodes[k].second;
    }
    points.emplace_back(x, y);
  }
  m.locate(points);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(m.elems(i), 1) << i;
    EXPECT_NEAR(m.pts(1, i), st[i - 1].first, 1e-9) << i;
    EXPECT_NEAR(m.pts(2, i), st[i - 1].second, 1e-9) << i;
  }
}

}  // namespace
