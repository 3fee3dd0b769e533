// The embedded-cap member on the p-y frame itself (soft clay), also with the odd layer
// maps that the walk makes when the member's head lies below the tops of several layers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/capmember.hpp"
#include "capmember_fixture.hpp"
#include "model/codes.hpp"
#include "soil/pycurve.hpp"

using namespace captest;
using namespace trelk::analysis;

namespace {

class CapMemberFrame : public MemberFixture {
 protected:
  // Soft clay layers with constant values; the ground line at the top of layer 1.
  void clay(const std::vector<Layer>& ls) {
    layers(ls);
    auto& sc = ctx->tables.soilcurves;
    for (int k = 1; k <= 2 * static_cast<int>(ls.size()); ++k) {
      sc.SCGAMMA(k) = 0.0347;
      sc.SCCOHES(k) = 5.0;
      sc.SCE50(k) = 0.01;
    }
    ctx->run.anlctl.ctl(3) = 2;  // embedded cap
    ctx->tables.capanl.capwid = 48.0;
  }
  void ground() { ctx->run.arrays.PILEGROUND(kMember) = ctx->tables.soillayers.XTOP(1) - ctx->run.arrays.PILEX(kMember); }

  // The frame with guard elements around the member's node arrays: a guard that is
  // read would turn a result into NaN, one that is written is caught afterwards.
  MemberCurves guarded() {
    return [this](trelk::RunContext& c, int type, int& status, int m, trelk::soil::NodeIn D, trelk::soil::NodeOut E) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      const std::size_t n = D.size();
      std::vector<double> d(n + 8, nan), e(n + 8, nan), s1(n + 8, nan), s2(n + 8, nan), f(n + 8, nan), p(n + 8, nan);
      for (std::size_t j = 1; j < n; ++j) {
        d[4 + j] = D[j];
        s1[4 + j] = s2[4 + j] = 0.0;
      }
      auto mid = [&](std::vector<double>& v) { return std::span<double>(v.data() + 4, n); };
      trelk::soil::PYCURVE(c, type, status, m, m, std::span<const double>(mid(d)), mid(e),
                           std::span<const double>(mid(s1)), std::span<const double>(mid(s2)), mid(f), mid(p));
      for (auto* v : {&e, &f, &p}) {
        for (std::size_t j = 0; j <= 4; ++j) guards_ok = guards_ok && std::isnan((*v)[j]);
        for (std::size_t j = n + 4; j < n + 8; ++j) guards_ok = guards_ok && std::isnan((*v)[j]);
      }
      for (std::size_t j = 1; j < n; ++j) E[j] = e[4 + j];
    };
  }
  bool guards_ok = true;
};

TEST_F(CapMemberFrame, LateralTranslationMeetsResistance) {
  clay({{0, 100}});
  member(10.0, 20.0, 4);
  ground();
  std::array<double, 6> F{};
  int status = 0;
  CAPMEMBER(*ctx, guarded(), F, std::array<double, 6>{0, 0.5, 0, 0, 0, 0}, status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(guards_ok);
  EXPECT_LT(F[1], 0.0);
  EXPECT_EQ(ctx->state.capmemstate.member, 0);
  // The same translation along Z gives the same force along Z (the member is round to
  // the curves: the cap width in both directions).
  std::array<double, 6> G{};
  CAPMEMBER(*ctx, guarded(), G, std::array<double, 6>{0, 0, 0.5, 0, 0, 0}, status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(G[2], F[1]);
  EXPECT_DOUBLE_EQ(G[4], -F[5]);
}

// Head at 50 below the tops of layers 1 to 4 (one increment, then two): layer maps with
// a last node before the first and a first node of 0. The frame builds the layers it can
// without touching anything outside the member's arrays, and the force is finite and
// resists the movement; the default frame road gives the same force.
TEST_F(CapMemberFrame, OddLayerMapsStayInsideTheMembersArrays) {
  clay({{0, 5}, {5, 10}, {10, 15}, {15, 100}});
  for (int n : {1, 2}) {
    member(50.0, 4.0, n);
    ground();
    std::array<double, 6> F{}, D{};
    int status = 0;
    const std::array<double, 6> u{0, 0.3, -0.2, 0, 0, 0};
    CAPMEMBER(*ctx, guarded(), F, u, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(guards_ok) << n;
    if (n == 1) {
      EXPECT_EQ(first(3), 2);
      EXPECT_EQ(last(3), -1);
      EXPECT_EQ(first(4), 0);
      EXPECT_EQ(last(4), 2);
    }
    for (double f : F) EXPECT_TRUE(std::isfinite(f)) << n;
    EXPECT_LT(F[1], 0.0);
    EXPECT_GT(F[2], 0.0);
    CAPMEMBER(*ctx, D, u, status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(D[i], F[i]) << n;
  }
}

}  // namespace
