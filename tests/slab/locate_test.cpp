#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "slab/elemlib.hpp"
#include "slab/records.hpp"
#include "slab/slabinput.hpp"
#include "slab_fixture.hpp"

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

// The points of natural coordinates st in a four-node element of corners c, by the
// bilinear interpolation of its corners.
std::vector<XY> bilinear(const std::vector<XY>& c, const std::vector<XY>& st) {
  const double sk[4] = {-1, 1, 1, -1}, tk[4] = {-1, -1, 1, 1};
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
  return points;
}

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
  const std::vector<XY> st = {{0.3, -0.6}, {-0.9, 0.95}, {0.45, 0.7}, {0.999, 0.999}, {-0.25, -0.999}};
  const std::vector<XY> points = bilinear(c, st);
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
  const std::vector<XY> st = {{0.0, 0.7}, {-0.4, 0.0}};
  const std::vector<XY> points = bilinear(c, st);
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

namespace {

// The 8-node mesh of a square slab of side `side` centred on the origin, n by n elements,
// its node coordinates written with four decimals as the slab model file holds them and
// read back.
Mesh rounded_slab(double side, int n) {
  const slabtest::Quad8Mesh q = slabtest::quad8_mesh(n, n);
  std::vector<XY> nodes;
  for (const auto& [x, y] : q.nodes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f %.4f", x * side / n - side / 2, y * side / n - side / 2);
    double rx = 0.0, ry = 0.0;
    EXPECT_EQ(std::sscanf(text, "%lf %lf", &rx, &ry), 2);
    nodes.emplace_back(rx, ry);
  }
  return Mesh(8, nodes, q.elems);
}

// A 3.6 m slab meshed 12 x 12 with its piles at +-1.2 m, on element corners: rounding
// puts each point a hair outside every element that holds it (its natural coordinates a
// few parts in 1e16 beyond 1), and each was said to lie in no element. A point within
// 1e-6 of an element's natural coordinates belongs to it, the lower-numbered element
// first, and lies on its boundary (its natural coordinates held to -1 .. 1): the corner
// of an element and a point on one of its sides. A point beyond the slab's edge by
// 1e-4 m (natural coordinates 1 + 6.7e-4) is outside it still.
TEST(SlabLocate, PointOnACornerOrSideOfARoundedMeshIsFound) {
  Mesh m = rounded_slab(3.6, 12);
  m.locate({{-1.2, -1.2}, {1.2, -1.2}, {-1.2, 1.2}, {1.2, 1.2}, {1.2, 0.45}, {1.8001, 0.0}, {0.0, -1.8001}});
  // Element (i, j) from 1, column i along x and row j along y, is number 12 (j - 1) + i;
  // x = -1.2 is the side s = 1 of column 2 (and s = -1 of column 3), x = 1.2 that of
  // column 10; y = -1.2 the side t = 1 of row 2, y = 1.2 that of row 10, and y = 0.45 the
  // middle of row 8.
  const struct {
    int elem;
    double s, t;
  } want[] = {{14, 1, 1}, {22, 1, 1}, {110, 1, 1}, {118, 1, 1}, {94, 1, 0}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(m.elems(i), want[i - 1].elem) << i;
    EXPECT_NEAR(m.pts(1, i), want[i - 1].s, 1e-12) << i;
    EXPECT_NEAR(m.pts(2, i), want[i - 1].t, 1e-12) << i;
    EXPECT_LE(std::fabs(m.pts(1, i)), 1.0) << i;
    EXPECT_LE(std::fabs(m.pts(2, i)), 1.0) << i;
  }
  for (int i = 6; i <= 7; ++i) {
    EXPECT_EQ(m.elems(i), 0) << i;
    EXPECT_EQ(m.pts(1, i), i == 6 ? 1.8001 : 0.0) << i;
  }
}

// How far outside an element a point may lie and still belong to it: within 1e-6 of its
// natural coordinates, not beyond. The element spans 0 .. 2 in x, so a natural coordinate
// of 1 + d lies at x = 2 + d.
TEST(SlabLocate, ToleranceOfTheBoundaryIsAMillionthOfTheNaturalCoordinates) {
  for (const auto& [d, inside] : std::vector<std::pair<double, bool>>{{5e-7, true}, {-5e-7, true}, {2e-6, false}, {-2e-6, false}}) {
    Mesh m(4, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 2, 3, 4}});
    const double x = d > 0 ? 2.0 + d : d;  // beyond the side s = 1, or before s = -1
    m.locate({{x, 1.0}});
    EXPECT_EQ(m.elems(1), inside ? 1 : 0) << d;
    if (inside) {
      EXPECT_EQ(m.pts(1, 1), d > 0 ? 1.0 : -1.0) << d;
    }
  }
}

// A natural coordinate near zero but not at it (1e-5 to 1e-9 here, either sign): its
// change was measured against the coordinate itself, so that the rounding noise of the
// Newton steps could stay above 1e-10 of it, and such points were lost in one element or
// another. The change is measured as it is inside the element. The elements: a distorted
// one, a square, one of a slab mesh in metres and a small one whose corners carry four
// decimals; the points mapped from known (s, t) by the bilinear interpolation.
TEST(SlabLocate, CoordinateNearZeroConverges) {
  const std::vector<std::vector<XY>> elements = {{{0, 0}, {3, 0.5}, {2.5, 3}, {-0.5, 2}},
                                                 {{0, 0}, {2, 0}, {2, 2}, {0, 2}},
                                                 {{-1.5, -1.5}, {-1.2, -1.5}, {-1.2, -1.2}, {-1.5, -1.2}},
                                                 {{0.0, 0.0}, {0.0688, 0.0}, {0.07, 0.0688}, {0.0, 0.0687}}};
  std::vector<XY> st;
  for (int e = 5; e <= 9; ++e)
    for (double sign : {1.0, -1.0})
      for (double t : {0.0, 0.3, -0.77}) {
        st.emplace_back(sign * std::pow(10.0, -e), t);
        st.emplace_back(t, sign * std::pow(10.0, -e));
      }
  for (std::size_t el = 0; el < elements.size(); ++el) {
    const std::vector<XY>& c = elements[el];
    const std::vector<XY> points = bilinear(c, st);
    Mesh m(4, c, {{1, 2, 3, 4}});
    m.locate(points);
    for (int i = 1; i <= static_cast<int>(st.size()); ++i) {
      EXPECT_EQ(m.elems(i), 1) << "element " << el << " s " << st[i - 1].first << " t " << st[i - 1].second;
      EXPECT_NEAR(m.pts(1, i), st[i - 1].first, 1e-12) << el << " " << i;
      EXPECT_NEAR(m.pts(2, i), st[i - 1].second, 1e-12) << el << " " << i;
    }
  }
}

}  // namespace
