// The laterally loaded pile in moving soil: the soil movement at the nodes loads the pile
// through the secant modulus (w = Es s) and the p-y curves are read at the deflection
// relative to the movement. Checked against the beam on an elastic foundation pushed by a
// uniform movement, against a rigid translation with the soil, and, in a soft clay whose
// secant modulus has no bound at zero relative deflection, against the beam's own
// equilibrium and the rotational symmetry of the resultant deflection.
#include <gtest/gtest.h>

#include <cmath>

#include "llp_fixture.hpp"
#include "pile/llp.hpp"

namespace llptest {
namespace {

constexpr double kMove = 0.02;  // in

class MovingSoil : public LlpFixture {
 protected:
  // A uniform movement over the length L: m1 along local y (plane 1), m2 along local z.
  void move(double m1, double m2, double L) {
    auto& A = ctx.run.arrays;
    A.PILESMVFLG(1) = 2;
    A.NDSMOV3(1, 1) = 0.0;
    A.NDSMOV3(1, 2) = L;
    A.NDSMOV2(1, 1) = A.NDSMOV2(1, 2) = m1;
    A.NDSMOV1(1, 1) = A.NDSMOV1(1, 2) = m2;
  }
  // 600 in, 40 increments, EI 1e10, 10 in wide, in a soft clay: c = 3 psi, gamma' =
  // 0.04 pci, e50 = 0.02 (y50 = 0.5 in, so 0.02 in is on the steep start of the curve).
  void soft_clay_pile(int conn) {
    make_pile(1, kClayL, 40, 1e10, 10.0, 0.0, conn);
    soil({Layer{0.0, 3000.0, 1, 3.0, 0.04, 0.02, 0.0}});
    nodes(1);
  }
  static constexpr double kClayL = 600.0;
};

TEST_F(MovingSoil, FixedHeadOnElasticSubgradeGetsTheClosedFormShear) {
  // A long pile with its head held at y = 0 and zero slope, the soil moving s: relative to
  // the soil the head is displaced by -s, so V0 = -4 EI beta^3 s and |M0| = 2 EI beta^2 s;
  // the tip moves with the soil. Either plane, alone.
  constexpr double EI = 1e10, kb = 1000.0, L = 1200.0;
  const double beta = std::pow(kb / (4.0 * EI), 0.25);
  const double V = -4.0 * EI * std::pow(beta, 3) * kMove, M = 2.0 * EI * beta * beta * kMove;
  make_pile(1, L, 200, EI, 10.0, -0.5, 2);
  soil({subgrade(-0.5, 2000.0, kb)});
  nodes(1);
  for (int plane : {1, 2}) {
    move(plane == 1 ? kMove : 0.0, plane == 2 ? kMove : 0.0, L);
    const Out o = run(1, 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(ev.solver_status(), 0) << plane;
    const double Vp = plane == 1 ? o.V1 : o.V2, Vo = plane == 1 ? o.V2 : o.V1;
    const double Mp = plane == 1 ? o.M1 : o.M2;
    EXPECT_NEAR(Vp, V, 0.005 * std::fabs(V)) << plane;
    EXPECT_NEAR(std::fabs(Mp), M, 0.005 * M) << plane;
    EXPECT_EQ(Vo, 0.0) << plane;
    const auto& y = plane == 1 ? w.y1 : w.y2;
    EXPECT_NEAR(y[204], kMove, 1e-6) << plane;
  }
}

TEST_F(MovingSoil, SoftClayHeadHeldAtRestCloses) {
  // 0.02 in of uniform movement along a pile whose head is held at y = 0: the iteration
  // closes well within the limit, the lower pile moves with the soil, the head holds the
  // pile back, and the head shear of the soil reactions equals the shear of the beam's
  // moments at the head. The same movement at 45 degrees between the planes gives the
  // same resultant solution, split equally between them.
  for (int conn : {1, 2}) {
    soft_clay_pile(conn);
    move(kMove, 0.0, kClayL);
    const Out one = run(1, 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(ev.solver_status(), 0) << conn;
    EXPECT_LE(w.iterations, 30) << conn;
    EXPECT_NEAR(w.y1[44], kMove, 1e-9) << conn;
    EXPECT_LT(one.V1, 0.0) << conn;
    EXPECT_NEAR(w.V1[4], one.V1, 1e-5 * std::fabs(one.V1)) << conn;
    const trelk::pile::LlpSlots y = w.y1;

    const double c = kMove / std::sqrt(2.0);
    move(c, c, kClayL);
    const Out both = run(1, 0.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(ev.solver_status(), 0) << conn;
    EXPECT_NEAR(both.V1, one.V1 / std::sqrt(2.0), 1e-4 * std::fabs(one.V1)) << conn;
    EXPECT_NEAR(both.V2, both.V1, 1e-9 * std::fabs(one.V1)) << conn;
    for (int s = 4; s <= 44; ++s) EXPECT_NEAR(std::hypot(w.y1[s], w.y2[s]), y[s], 1e-6) << conn << " " << s;
  }
}

TEST_F(MovingSoil, PileThatMovesWithTheSoftClayCarriesNothing) {
  // The head moved by the soil's movement with zero slope: the pile translates with the
  // soil, every node at zero relative deflection (the clay's modulus there is its
  // small-deflection value), no shear and no moment.
  soft_clay_pile(2);
  move(kMove, 0.0, kClayL);
  const Out o = run(1, kMove, 0.0, 0.0, 0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  for (int s = 4; s <= 44; ++s) EXPECT_NEAR(w.y1[s], kMove, 1e-12) << s;
  EXPECT_NEAR(o.V1, 0.0, 1e-2);
  EXPECT_NEAR(o.M1, 0.0, 1e-6);
  EXPECT_EQ(o.V2, 0.0);
}

}  // namespace
}  // namespace llptest
