// The laterally loaded pile of the spatial model against closed forms (a beam on an
// elastic foundation), its head conditions, closure and the no-closure path, and what
// each write mode stores.
#include "pile/llp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "llp_fixture.hpp"

namespace llptest {
namespace {

// Beam on elastic foundation: EI = 1e10 lb-in^2, k b = 1000 lb/in^2, L = 1200 in
// (beta L = 15, a long pile).
constexpr double kEI = 1e10, kKb = 1000.0, kL = 1200.0;
const double kBeta = std::pow(kKb / (4.0 * kEI), 0.25);

class Bef : public LlpFixture {
 protected:
  // The pile with the soil surface `ground` below the head (negative: above).
  void build(int n, double ground, int conn = 1) {
    make_pile(1, kL, n, kEI, 10.0, ground, conn);
    soil({subgrade(ground, 2000.0, kKb)});
    nodes(1);
  }
};

TEST_F(Bef, PinnedHeadShearConvergesAsHSquared) {
  // Pinned head, y0 = 0.1: y = y0 exp(-bx) cos(bx), V0 = 2 EI beta^3 y0, M0 = 0. The soil
  // starts 0.5 in above the head, so the head node carries soil and the trapezoidal head
  // shear converges as h^2.
  const double y0 = 0.1;
  const double V = 2.0 * kEI * kBeta * kBeta * kBeta * y0;
  ASSERT_NEAR(V, 3976.35, 0.01);
  double err[2];
  int i = 0;
  for (int n : {100, 200}) {
    build(n, -0.5);
    const Out o = run(1, y0, 0.0, 0.0, 0.0);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(ev.solver_status(), 0) << n;
    err[i++] = std::fabs(o.V1 - V) / V;
    EXPECT_NEAR(o.M1, 0.0, 1e-6 * V * kL) << n;
    EXPECT_EQ(o.V2, 0.0);
    EXPECT_EQ(o.M2, 0.0);
    for (int s = 1; s <= 207; ++s) EXPECT_EQ(w.y2[static_cast<std::size_t>(s)], 0.0);
  }
  EXPECT_LT(err[0], 0.007);
  EXPECT_LT(err[1], 0.002);
  EXPECT_NEAR(err[1] / err[0], 0.25, 0.05);
}

TEST_F(Bef, GroundAtTheHeadConvergesOnlyAsH) {
  // With the ground exactly at the head the head node has no soil; the trapezoidal sum
  // then misses half an increment of reaction at the head, an error of order h.
  const double y0 = 0.1;
  const double V = 2.0 * kEI * kBeta * kBeta * kBeta * y0;
  double err[2];
  int i = 0;
  for (int n : {100, 200}) {
    build(n, 0.0);
    const Out o = run(1, y0, 0.0, 0.0, 0.0);
    ASSERT_EQ(o.status, 0);
    err[i++] = std::fabs(o.V1 - V) / V;
  }
  EXPECT_NEAR(err[1] / err[0], 0.5, 0.1);
}

}  // namespace
}  // namespace llptest
