#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fe_fixture.hpp"
#include "slab/elemstiff.hpp"
#include "slab_fixture.hpp"

using namespace trelk;
using namespace trelk::slab;
using trelk::slabtest::FeRun;

namespace {

// Slab degree i is pile-group degree kPerm[i] with sign kSign[i]: (u, v, w) = (UZ, UY,
// -UX), (theta-x, theta-y, theta-z) = (-theta-Y, theta-Z, -theta-X).
const int kPerm[6] = {2, 1, 0, 4, 5, 3};
const double kSign[6] = {1, 1, -1, -1, 1, -1};

struct SRun {
  FeRun r;
  model::Array<double, 1> ASDIS, TSDIS;
  model::Array<double, 2> RHS;
  model::Array<double, 3> KS;
  void arrays() {
    const Slabctl& c = r.sol.ctl;
    ASSERT_TRUE(ASDIS.allocate(r.alloc, 6 * c.NPOIN) && TSDIS.allocate(r.alloc, 6 * c.NPOIN));
    ASSERT_TRUE(RHS.allocate(r.alloc, c.NEVAB, c.NELEM) && KS.allocate(r.alloc, c.NEVAB, c.NEVAB, c.NELEM));
  }
  bool run(const SlabPileResponse* piles, int* status = nullptr) {
    RHS.fill(0.0);
    int st = 0;
    const bool ok = ELEMSTIFF(r.ctx, r.sol, ASDIS, TSDIS, RHS, KS, piles, 3, st);
    if (status) *status = st;
    return ok;
  }
  void material(double e, double nu, double h) {
    r.sol.a.MATPROPS(1, 1) = e;
    r.sol.a.MATPROPS(2, 1) = nu;
    r.sol.a.MATPROPS(3, 1) = h;
  }
};

// One 2 x 1 8-node element with a pile point, the displacement set on every node.
struct PileRun : SRun {
  std::array<double, 36> M{};  // pile-head stiffness is -M (by columns)
  int calls = 0;
  SlabPileResponse resp;
  PileRun(double s, double t) {
    r.mesh(8, 1, 8);
    slabtest::rect8(r, 1, 1, 0.0, 0.0, 2.0, 1.0);
    material(1000.0, 0.25, 0.1);
    arrays();
    Slabarrays& a = r.sol.a;
    r.sol.ctl.NCTSTI = 1;
    r.sol.ctl.PILESW = 1;
    EXPECT_TRUE(a.PILEELEM.allocate(r.alloc, 1) && a.PILEXY.allocate(r.alloc, 2, 1));
    a.PILEELEM(1) = 1;
    a.PILEXY(1, 1) = s;
    a.PILEXY(2, 1) = t;
    for (int v = 1; v <= 48; ++v) {
      ASDIS(v) = 0.001 * v;
      TSDIS(v) = 0.0005 * ((v * 7) % 11);
    }
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) M[j * 6 + i] = (i == j ? 100.0 * (i + 1) : 0.0) + (i + 2 * j) % 5;
    resp.stiffness = [this](int pile, std::span<const double, 6>, int iter, std::span<double, 36> kg) {
      EXPECT_EQ(pile, 1);
      EXPECT_EQ(iter, 3);
      ++calls;
      for (int i = 0; i < 36; ++i) kg[i] = -M[i];
      return 0;
    };
    resp.force = [this](int, std::span<const double, 6> ug, std::span<double, 6> fg) {
      for (int i = 0; i < 6; ++i) {
        fg[i] = 0.0;
        for (int j = 0; j < 6; ++j) fg[i] -= M[j * 6 + i] * ug[j];
      }
      return 0;
    };
  }
};

// The numbers of the trace lines that start with the given tag.
std::vector<std::vector<double>> trace(const std::string& text, const std::string& tag) {
  std::vector<std::vector<double>> out;
  for (const auto& line : testutil::lines_of(text)) {
    if (line.rfind(tag, 0) != 0 || line.size() < 5) continue;
    std::istringstream in(line.substr(5));
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

// A pile point at the first corner of the 2 x 1 element: its translations and bending
// turns are those of node 1 alone, its turn about the slab normal is the membrane's
// in-plane rotation (dv/dx - du/dy) / 2 there. At the corner (s, t) = (-1, -1) the
// nonzero shape-function derivatives are dN/ds = -1.5, -0.5, 2 (nodes 1, 2, 5) and
// dN/dt = -1.5, -0.5, 2 (nodes 1, 4, 8); the element maps x = 1 + s, y = (1 + t) / 2, so
// the turn is 1.5 u1 + 0.5 u4 - 2 u8 - 0.75 v1 - 0.25 v2 + v5 (a rigid turn u = -y theta,
// v = x theta gives theta). With A the 6 x 48 map from the element's variables to the
// point's six slab components, the pile adds A' Ks A to the stiffness and A' Fs to the
// right-hand side.
TEST(PileSprings, PointAtTheFirstCornerActsOnNodeOneAndTheMembraneTurn) {
  PileRun base(-1.0, -1.0), p(-1.0, -1.0);
  base.r.sol.ctl.PILESW = 0;
  ASSERT_TRUE(base.run(&base.resp));
  EXPECT_EQ(base.calls, 0);
  ASSERT_TRUE(p.run(&p.resp));
  EXPECT_EQ(p.calls, 1);
  double A[6][49] = {};
  for (int i = 0; i < 5; ++i) A[i][i + 1] = 1.0;
  const struct {
    int node, dof;
    double w;
  } turn[] = {{1, 1, 1.5}, {4, 1, 0.5}, {8, 1, -2.0}, {1, 2, -0.75}, {2, 2, -0.25}, {5, 2, 1.0}};
  for (const auto& w : turn) A[5][6 * (w.node - 1) + w.dof] = w.w;
  // The pile's stiffness M in slab axes, and the point's displacement.
  double Ms[6][6], us[6] = {}, ug[6];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) Ms[i][j] = kSign[i] * kSign[j] * p.M[kPerm[j] * 6 + kPerm[i]];
  for (int i = 0; i < 6; ++i)
    for (int v = 1; v <= 48; ++v) us[i] += A[i][v] * (p.ASDIS(v) + p.TSDIS(v));
  for (int i = 0; i < 6; ++i) ug[kPerm[i]] = kSign[i] * us[i];
  for (int a = 1; a <= 48; ++a) {
    for (int b = 1; b <= 48; ++b) {
      double expect = 0.0;
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) expect += A[i][a] * Ms[i][j] * A[j][b];
      EXPECT_NEAR(p.KS(a, b, 1) - base.KS(a, b, 1), expect, 1e-9 * std::max(1.0, std::fabs(expect))) << a << " " << b;
    }
    double fexp = 0.0;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) fexp -= A[i][a] * Ms[i][j] * us[j];
    EXPECT_NEAR(p.RHS(a, 1) - base.RHS(a, 1), fexp, 1e-9 * std::max(1.0, std::fabs(fexp))) << a;
  }
  // Traces: Us, Ug, the rows of T Kg and of Ks.
  const std::string it = p.r.text(sch::SLABITER);
  const auto ddd = trace(it, "DDD  "), dd2 = trace(it, "DD2  "), ss2 = trace(it, "SS2  "), ss = trace(it, "SS   ");
  ASSERT_EQ(ddd.size(), 1u);
  ASSERT_EQ(dd2.size(), 1u);
  ASSERT_EQ(ss2.size(), 6u);
  ASSERT_EQ(ss.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(ddd[0][i], us[i], 1e-5 * std::fabs(us[i]));
    EXPECT_NEAR(dd2[0][i], ug[i], 1e-5 * std::fabs(ug[i]));
    EXPECT_EQ(ss2[i][0], i + 1);
    EXPECT_EQ(ss[i][0], i + 1);
    for (int j = 0; j < 6; ++j) {
      const double tk = -kSign[i] * p.M[j * 6 + kPerm[i]];
      const double ks = -kSign[i] * kSign[j] * p.M[kPerm[j] * 6 + kPerm[i]];
      EXPECT_NEAR(ss2[i][j + 1], tk, 1e-5 * std::fabs(tk));
      EXPECT_NEAR(ss[i][j + 1], ks, 1e-5 * std::fabs(ks));
    }
  }
}

// The element's stiffness is the derivative of its out-of-balance force: with a pile whose
// head force is nonlinear (a cubic stiffening on every component besides the coupled
// linear part), every entry K(a, b) of the element's matrix equals -dR(a)/du(b), R the
// element's right-hand side, by central differences of R over each of its 48 variables.
// The pile stands inside the 8-node element (at its centre the corner functions are
// -1/4), on a side and at a corner, where its force reaches the nodes through the shape
// functions of the point, so that its stiffness couples every pair of the element's
// nodes, N_k N_l K_s.
TEST(PileSprings, StiffnessIsTheDerivativeOfTheOutOfBalanceForce) {
  for (const auto& [s, t] : std::vector<std::pair<double, double>>{{0.0, 0.0}, {0.3, -0.2}, {1.0 / 3.0, 1.0}, {-1.0, -1.0}}) {
    SCOPED_TRACE(::testing::Message() << "s " << s << " t " << t);
    PileRun p(s, t);
    const double c[6] = {4e5, 3e5, 2e5, 5e4, 4e4, 3e4};  // the cubic terms
    p.resp.stiffness = [&](int, std::span<const double, 6> ug, int, std::span<double, 36> kg) {
      for (int i = 0; i < 36; ++i) kg[i] = -p.M[i];
      for (int i = 0; i < 6; ++i) kg[i * 6 + i] -= 3.0 * c[i] * ug[i] * ug[i];
      return 0;
    };
    p.resp.force = [&](int, std::span<const double, 6> ug, std::span<double, 6> fg) {
      for (int i = 0; i < 6; ++i) {
        fg[i] = -c[i] * ug[i] * ug[i] * ug[i];
        for (int j = 0; j < 6; ++j) fg[i] -= p.M[j * 6 + i] * ug[j];
      }
      return 0;
    };
    ASSERT_TRUE(p.run(&p.resp));
    std::vector<double> K(49 * 49);
    for (int a = 1; a <= 48; ++a)
      for (int b = 1; b <= 48; ++b) K[a * 49 + b] = p.KS(a, b, 1);
    const double h = 1e-6;
    double kmax = 0.0;
    for (double k : K) kmax = std::max(kmax, std::fabs(k));
    for (int b = 1; b <= 48; ++b) {
      const double u0 = p.ASDIS(b);
      std::vector<double> plus(49), minus(49);
      p.ASDIS(b) = u0 + h;
      ASSERT_TRUE(p.run(&p.resp));
      for (int a = 1; a <= 48; ++a) plus[a] = p.RHS(a, 1);
      p.ASDIS(b) = u0 - h;
      ASSERT_TRUE(p.run(&p.resp));
      for (int a = 1; a <= 48; ++a) minus[a] = p.RHS(a, 1);
      p.ASDIS(b) = u0;
      for (int a = 1; a <= 48; ++a)
        EXPECT_NEAR(K[a * 49 + b], -(plus[a] - minus[a]) / (2.0 * h), 1e-6 * kmax) << a << " " << b;
    }
  }
}

TEST(PileSprings, PointInNoElementAddsNothing) {
  PileRun base(0.3, 0.2), p(0.3, 0.2);
  base.r.sol.ctl.NCTSTI = 0;
  p.r.sol.a.PILEELEM(1) = 0;
  ASSERT_TRUE(base.run(&base.resp));
  ASSERT_TRUE(p.run(&p.resp));
  EXPECT_EQ(p.calls, 0);
  for (int a = 1; a <= 48; ++a) {
    EXPECT_EQ(p.RHS(a, 1), base.RHS(a, 1));
    for (int b = 1; b <= 48; ++b) EXPECT_EQ(p.KS(a, b, 1), base.KS(a, b, 1));
  }
}

TEST(PileSprings, StatusOfThePileEndsTheElementLoop) {
  PileRun p(0.3, 0.2);
  p.resp.force = [](int, std::span<const double, 6>, std::span<double, 6>) { return 7; };
  int status = 0;
  EXPECT_FALSE(p.run(&p.resp, &status));
  EXPECT_EQ(status, 7);
  const std::string want = "    PILE     1 AT SLAB ELEMENT     1: PILE ANALYSIS ERROR, STATUS     7";
  EXPECT_NE(p.r.text(sch::SLABLIST).find(want), std::string::npos) << p.r.text(sch::SLABLIST);
  EXPECT_NE(p.r.text(sch::SLABLOG).find(want), std::string::npos);
}

// A pile point on the mid-side node that two elements share: the 2 x 1 mesh of unit
// 8-node elements over [0, 2] x [0, 1] read from its input, the point at (1, 0.5), the
// pile a vertical spring kv and a torsion spring kt. The slab is displaced by v = x - 1
// for x > 1 (nothing for x < 1) and w = 0.01: the in-plane rotation (dv/dx - du/dy) / 2
// is 0 in element 1 and 0.5 in element 2. The pile belongs to both: its twist is their
// mean, 0.25 (about the pile group's X, -0.25), and each element takes half of its force
// and stiffness. The force: its vertical part -0.01 kv (slab axes) half on each
// element's copy of the node; its torsion -0.25 kt does the work 0.25 (-0.25 kt) on the
// displacement v (the mean of the two rotations of v). The stiffness: each element its
// half with its own rotation, v' dK v = kt / 2 0.5^2 from element 2 and none from
// element 1. The pile took the twist, force and stiffness of element 1 alone: twist 0,
// work 0, all of the vertical force on element 1.
TEST(PileSprings, PointOnASharedMidSideNodeBelongsToBothElements) {
  std::string text = slabtest::quad8_input(2, 1);
  const std::string head = " 1 8 2 0 0 0 0 0 0 0 0 0 0 1\n";
  const std::size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, head.size(), " 1 8 2 0 0 0 0 0 0 0 0 0 1 1\n");
  text += "1.0 0.5\n";
  slabtest::SlabRead r(text, 1);
  ASSERT_TRUE(r.ok) << r.list;
  const std::string& dir = r.dir;
  auto& u = r.ctx.run.units;
  ASSERT_EQ(u.open(sch::FORT3, dir + "/fort.3", io::Access::Write, io::Form::Unformatted), 0);
  for (int ch : {sch::SLABLIST, sch::SLABLOG, sch::SLABITER})
    ASSERT_EQ(u.open(ch, dir + "/fort." + std::to_string(ch), io::Access::Write), 0);
  Slabsolution& sol = r.sol;
  const Slabctl& c = sol.ctl;
  ASSERT_EQ(c.NELEM, 2);
  ASSERT_EQ(c.NCTSTI, 1);
  model::Allocator al;
  model::Array<double, 1> ASDIS, TSDIS, dv;
  model::Array<double, 2> RHS0, RHS;
  model::Array<double, 3> K0, K;
  ASSERT_TRUE(ASDIS.allocate(al, 6 * c.NPOIN) && TSDIS.allocate(al, 6 * c.NPOIN) && dv.allocate(al, 6 * c.NPOIN));
  ASSERT_TRUE(RHS0.allocate(al, c.NEVAB, 2) && RHS.allocate(al, c.NEVAB, 2));
  ASSERT_TRUE(K0.allocate(al, c.NEVAB, c.NEVAB, 2) && K.allocate(al, c.NEVAB, c.NEVAB, 2));
  ASDIS.fill(0.0);
  TSDIS.fill(0.0);
  dv.fill(0.0);
  for (int n = 1; n <= c.NPOIN; ++n) {
    const double x = sol.a.NODEXY(1, n);
    dv(6 * (n - 1) + 2) = x > 1.0 ? x - 1.0 : 0.0;
    ASDIS(6 * (n - 1) + 2) = dv(6 * (n - 1) + 2);
    ASDIS(6 * (n - 1) + 3) = 0.01;
  }
  const double kv = 1000.0, kt = 800.0;
  std::vector<std::array<double, 6>> seen;
  SlabPileResponse resp;
  resp.stiffness = [&](int, std::span<const double, 6>, int, std::span<double, 36> kg) {
    std::fill(kg.begin(), kg.end(), 0.0);
    kg[0] = -kv;
    kg[3 * 6 + 3] = -kt;
    return 0;
  };
  resp.force = [&](int, std::span<const double, 6> ug, std::span<double, 6> fg) {
    seen.push_back({ug[0], ug[1], ug[2], ug[3], ug[4], ug[5]});
    std::fill(fg.begin(), fg.end(), 0.0);
    fg[0] = -kv * ug[0];
    fg[3] = -kt * ug[3];
    return 0;
  };
  int st = 0;
  sol.ctl.PILESW = 0;
  RHS0.fill(0.0);
  ASSERT_TRUE(ELEMSTIFF(r.ctx, sol, ASDIS, TSDIS, RHS0, K0, &resp, 1, st));
  sol.ctl.PILESW = 1;
  RHS.fill(0.0);
  ASSERT_TRUE(ELEMSTIFF(r.ctx, sol, ASDIS, TSDIS, RHS, K, &resp, 1, st));
  // The pile is asked once, at the twist -0.25 about X and the settlement 0.01 along X.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0][3], -0.25, 1e-12);
  EXPECT_NEAR(seen[0][0], -0.01, 1e-15);
  // The shared node (1, 0.5): element 1's node 6, element 2's node 8.
  const int shared = sol.a.ELEMNODES(6, 1);
  ASSERT_EQ(sol.a.ELEMNODES(8, 2), shared);
  EXPECT_DOUBLE_EQ(sol.a.NODEXY(1, shared), 1.0);
  EXPECT_DOUBLE_EQ(sol.a.NODEXY(2, shared), 0.5);
  EXPECT_NEAR(RHS(6 * 5 + 3, 1) - RHS0(6 * 5 + 3, 1), 0.5 * -0.01 * kv, 1e-12 * kv);
  EXPECT_NEAR(RHS(6 * 7 + 3, 2) - RHS0(6 * 7 + 3, 2), 0.5 * -0.01 * kv, 1e-12 * kv);
  // The work of the pile's force and the stiffness it adds, on the displacement v.
  double work = 0.0;
  double stiff[2] = {0.0, 0.0};
  for (int e = 1; e <= 2; ++e) {
    for (int k = 1; k <= 8; ++k) {
      const int n = sol.a.ELEMNODES(k, e);
      for (int d = 1; d <= 6; ++d) {
        const int a = 6 * (k - 1) + d;
        work += (RHS(a, e) - RHS0(a, e)) * dv(6 * (n - 1) + d);
        for (int l = 1; l <= 8; ++l) {
          const int m = sol.a.ELEMNODES(l, e);
          for (int d2 = 1; d2 <= 6; ++d2) {
            const int b = 6 * (l - 1) + d2;
            stiff[e - 1] += dv(6 * (n - 1) + d) * (K(a, b, e) - K0(a, b, e)) * dv(6 * (m - 1) + d2);
          }
        }
      }
    }
  }
  EXPECT_NEAR(work, 0.25 * (-0.25 * kt), 1e-12 * kt);
  EXPECT_NEAR(stiff[0], 0.0, 1e-12 * kt);
  EXPECT_NEAR(stiff[1], 0.5 * kt * 0.25, 1e-12 * kt);
  u.close_all();
}

// The 2 x 2 mesh of 8-node elements over [0, 2] x [0, 2].
struct MeshRun : SRun {
  slabtest::Quad8Mesh m = slabtest::quad8_mesh(2, 2);
  MeshRun() {
    const int npoin = static_cast<int>(m.nodes.size());
    r.mesh(npoin, 4, 8);
    for (int n = 1; n <= npoin; ++n) {
      r.sol.a.NODEXY(1, n) = m.nodes[n - 1].first;
      r.sol.a.NODEXY(2, n) = m.nodes[n - 1].second;
    }
    for (int e = 1; e <= 4; ++e)
      for (int k = 1; k <= 8; ++k) r.sol.a.ELEMNODES(k, e) = m.elems[e - 1][k - 1];
    material(1000.0, 0.3, 0.2);
    arrays();
  }
  // Sum over all elements of the diagonal of degree d.
  double diag(int d) const {
    double s = 0.0;
    for (int e = 1; e <= 4; ++e)
      for (int k = 1; k <= 8; ++k) s += KS(6 * (k - 1) + d, 6 * (k - 1) + d, e);
    return s;
  }
};

TEST(Springs, NodalSpringOnANodeOfFourElementsActsOnce) {
  MeshRun base, s;
  ASSERT_TRUE(base.run(nullptr));
  Slabarrays& a = s.r.sol.a;
  s.r.sol.ctl.NNSTI = 1;
  ASSERT_TRUE(a.NSTINODE.allocate(s.r.alloc, 1) && a.NSTIVAL.allocate(s.r.alloc, 6, 1));
  int centre = 0;
  for (std::size_t n = 0; n < s.m.nodes.size(); ++n)
    if (s.m.nodes[n] == std::make_pair(1.0, 1.0)) centre = static_cast<int>(n) + 1;
  a.NSTINODE(1) = centre;
  for (int d = 1; d <= 6; ++d) a.NSTIVAL(d, 1) = 50.0 * d;
  s.ASDIS(6 * (centre - 1) + 3) = 0.01;
  base.ASDIS(6 * (centre - 1) + 3) = 0.01;
  ASSERT_TRUE(base.run(nullptr));
  ASSERT_TRUE(s.run(nullptr));
  EXPECT_EQ(a.NSTINODE(1), centre);
  for (int d = 1; d <= 6; ++d) EXPECT_NEAR(s.diag(d) - base.diag(d), 50.0 * d, 1e-9);
  // Its force acts once too: -k w in the first element holding the node.
  double df = 0.0;
  for (int e = 1; e <= 4; ++e)
    for (int a2 = 1; a2 <= 48; ++a2) df += s.RHS(a2, e) - base.RHS(a2, e);
  EXPECT_NEAR(df, -150.0 * 0.01, 1e-12);
}

TEST(Springs, DistributedConcentratedAndEdgeSpringTotals) {
  MeshRun base, s;
  ASSERT_TRUE(base.run(nullptr));
  Slabarrays& a = s.r.sol.a;
  Slabctl& c = s.r.sol.ctl;
  c.NDSTI = c.NCSTI = c.NESTI = 1;
  ASSERT_TRUE(a.DSTIELEM.allocate(s.r.alloc, 1) && a.DSTIVAL.allocate(s.r.alloc, 6, 1));
  ASSERT_TRUE(a.CSTIELEM.allocate(s.r.alloc, 1) && a.CSTIVAL.allocate(s.r.alloc, 6, 1) && a.CSTIXY.allocate(s.r.alloc, 2, 1));
  ASSERT_TRUE(a.ESTIROW.allocate(s.r.alloc, 3, 1) && a.ESTIVAL.allocate(s.r.alloc, 3, 1));
  a.DSTIELEM(1) = 2;  // area 1
  a.DSTIVAL(3, 1) = 30.0;
  a.DSTIVAL(4, 1) = 1e-31;  // below the bound
  a.CSTIELEM(1) = 3;
  a.CSTIXY(1, 1) = 1.0;
  a.CSTIXY(2, 1) = 1.0;
  a.CSTIVAL(1, 1) = 20.0;
  a.ESTIROW(1, 1) = 4;
  a.ESTIROW(2, 1) = 2;  // a side of length 1
  a.ESTIROW(3, 1) = 2;
  a.ESTIVAL(1, 1) = a.ESTIVAL(2, 1) = a.ESTIVAL(3, 1) = 6.0;
  ASSERT_TRUE(s.run(nullptr));
  EXPECT_NEAR(s.diag(3) - base.diag(3), 30.0, 1e-6);
  EXPECT_EQ(s.diag(4), base.diag(4));
  EXPECT_NEAR(s.diag(1) - base.diag(1), 20.0, 1e-12);
  EXPECT_NEAR(s.KS(13, 13, 3) - base.KS(13, 13, 3), 20.0, 1e-12);  // node 3 of element 3
  EXPECT_NEAR(s.diag(2) - base.diag(2), 6.0, 1e-6);
  // The edge spring sits on side 2 of element 4: positions 2, 3 and 6.
  for (int k = 1; k <= 8; ++k) {
    const double add = s.KS(6 * (k - 1) + 2, 6 * (k - 1) + 2, 4) - base.KS(6 * (k - 1) + 2, 6 * (k - 1) + 2, 4);
    if (k == 2 || k == 3) {
      EXPECT_NEAR(add, 1.0, 1e-6);
    } else if (k == 6) {
      EXPECT_NEAR(add, 4.0, 1e-6);
    } else {
      EXPECT_EQ(add, 0.0) << k;
    }
  }
}

TEST(Springs, ZeroThicknessIntegratesTheMembraneWithUnitThickness) {
  MeshRun one, zero;
  one.material(1000.0, 0.3, 1.0);
  zero.material(1000.0, 0.3, 0.0);
  ASSERT_TRUE(one.run(nullptr));
  ASSERT_TRUE(zero.run(nullptr));
  for (int a = 1; a <= 48; ++a) {
    const int d = (a - 1) % 6 + 1;
    if (d <= 2) {
      EXPECT_EQ(zero.KS(a, a, 1), one.KS(a, a, 1));
    } else if (d <= 5) {
      EXPECT_EQ(zero.KS(a, a, 1), 0.0);
    } else {
      EXPECT_TRUE(std::isfinite(zero.KS(a, a, 1)));
    }
  }
}

}  // namespace

namespace {

// The second element turned inside out (its nodes clockwise): the element loop ends at
// it with failure, the first element stored; a distributed load on it fails too.
TEST(ElemStiff, InvertedElementEndsTheLoopAfterTheElementsBefore) {
  SRun r;
  r.r.mesh(16, 2, 8);
  slabtest::rect8(r.r, 1, 1, 0.0, 0.0, 2.0, 1.0);
  slabtest::rect8(r.r, 2, 9, 2.0, 0.0, 2.0, 1.0);
  const int cw[8] = {9, 12, 11, 10, 16, 15, 14, 13};
  for (int k = 1; k <= 8; ++k) r.r.sol.a.ELEMNODES(k, 2) = cw[k - 1];
  r.material(1000.0, 0.25, 0.1);
  r.arrays();
  r.KS.fill(-1.0);
  EXPECT_FALSE(r.run(nullptr));
  EXPECT_NEAR(r.KS(1, 1, 1), 74.0741, 5e-5);
  EXPECT_EQ(r.KS(1, 1, 2), -1.0);
  EXPECT_NE(r.r.text(sch::SLABLIST).find("ZERO OR NEGATIVE AREA"), std::string::npos);
}

}  // namespace
