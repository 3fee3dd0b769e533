// Pile discretisation and soil set-up: PILESOIL and PILESOIL2D.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pile/pilesoil.hpp"
#include "pile_fixture.hpp"

using namespace trelk::pile;
using piletest::Span;
using piletest::kResults;
using piletest::kRuntime;

namespace {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

class PileSoil : public piletest::PileFiles {
 protected:
  // One pile (number 2) of type 1 with its head at X = head.
  void pile(double head, double L, int n) {
    piletest::set_type(ctx, 1, L, n);
    ctx.run.arrays.PILEX(2) = head;
    ctx.run.arrays.PILEHEADX(2) = head;
  }
  int run(int p = 2) {
    ev.reset(p);
    int status = 0;
    PILESOIL(ctx, p, status, ev);
    return status;
  }
  int first(int k, int p = 2) { return ctx.run.arrays.LAYNODE2(p, k); }
  int last(int k, int p = 2) { return ctx.run.arrays.LAYNODE1(p, k); }

  PileEvents ev;
};

// The layer maps, worked out by hand from the node depths (node j - 1 at entry j): a node
// on a boundary belongs to the lower layer; layers below the tip hold 0; layers above the
// head get virtual numbers counted upward from the head.
struct MapCase {
  const char* name;
  std::vector<Span> layers;
  double head, L;
  int n;
  std::vector<int> first, last;
};

class LayerMap : public PileSoil, public ::testing::WithParamInterface<MapCase> {};

TEST_P(LayerMap, FirstAndLastNodeOfEveryLayer) {
  const MapCase& c = GetParam();
  piletest::set_layers(ctx, c.layers);
  pile(c.head, c.L, c.n);
  // A map left by an earlier pile is cleared.
  for (int k = 1; k <= 40; ++k) ctx.run.arrays.LAYNODE1(2, k) = ctx.run.arrays.LAYNODE2(2, k) = 99;
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(ev.empty());
  for (int k = 1; k <= static_cast<int>(c.layers.size()); ++k) {
    EXPECT_EQ(first(k), c.first[k - 1]) << "layer " << k;
    EXPECT_EQ(last(k), c.last[k - 1]) << "layer " << k;
  }
  for (int j = 1; j <= c.n + 1; ++j) EXPECT_DOUBLE_EQ(ctx.run.arrays.NODEDEPTH(2, j), c.head + (j - 1) * c.L / c.n);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMap,
    ::testing::Values(
        // Nodes at 0, 5, 10, 15, 20: the node at 10 opens layer 2, layer 1 ends above it.
        MapCase{"BoundaryOnANode", {{0, 10}, {10, 30}}, 0.0, 20.0, 4, {1, 3}, {2, 5}},
        // Nodes at 0, 5, 10, 15; the tip lies inside layer 2: layers 3 and 4 are empty.
        MapCase{"TipInsideLayerTwo", {{0, 10}, {10, 20}, {20, 30}, {30, 40}}, 0.0, 15.0, 3, {1, 3, 0, 0},
                {2, 4, 0, 0}},
        // Nodes at 0, 10, 20, 30: the tip exactly on the bottom of the deepest layer.
        MapCase{"TipOnTheBottom", {{0, 12}, {12, 30}}, 0.0, 30.0, 3, {1, 3}, {2, 4}},
        // Head at 10, nodes every 2 down to 30 (node numbers j - 1 at 10 + 2 (j - 1)):
        // layer 1 (0-5) holds the virtual nodes at 2 and 4 (-3, -2), layer 2 (5-20) the
        // nodes from 6 (virtual -1) to 18 (5), layer 3 from 20 (6) to the tip (11).
        MapCase{"HeadBelowTheFirstLayerTop", {{0, 5}, {5, 20}, {20, 50}}, 10.0, 20.0, 10, {-3, -1, 6},
                {-2, 5, 11}},
        // A head above the soil (nodes at 0, 4, ..., 20): layer 1 (4-10) starts with the
        // node on its top.
        MapCase{"HeadAboveTheSoil", {{4, 10}, {10, 40}}, 0.0, 20.0, 5, {2, 4}, {3, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PileSoil, TipUpToTheToleranceBelowTheDeepestLayerPasses) {
  // Layer 0 to 1, pile 0 to 1 in one increment, its head moved down by the offset: the
  // tip is 1 + offset. The tolerance is 1e-8 as a single-precision value.
  struct Case {
    double offset;
    int status;
  };
  for (const Case c : {Case{0.0, 0}, Case{0.5e-8, 0}, Case{sp(1e-8), 0}, Case{2e-8, kStatusBelowSoil}}) {
    piletest::set_layers(ctx, {{0, 1}});
    pile(c.offset, 1.0, 1);
    EXPECT_EQ(run(), c.status) << c.offset;
    EXPECT_EQ(ev.status(), c.status) << c.offset;
  }
}

TEST_F(PileSoil, BelowTheDeepestLayerWritesTheFatalMessageOnBothFiles) {
  piletest::set_layers(ctx, {{0, 10}, {10, 15}});
  pile(0.0, 30.0, 3);  // nodes 0, 10, 20, 30: node 2 is 5 below the bottom
  ctx.run.arrays.NODEDEPTH(2, 4) = -7.0;
  EXPECT_EQ(run(), kStatusBelowSoil);
  // The nodes up to the failing one are written, nothing after it; the map stays clear.
  EXPECT_DOUBLE_EQ(ctx.run.arrays.NODEDEPTH(2, 3), 20.0);
  EXPECT_DOUBLE_EQ(ctx.run.arrays.NODEDEPTH(2, 4), -7.0);
  EXPECT_EQ(first(1), 0);
  EXPECT_EQ(last(2), 0);
  ASSERT_EQ(ev.record_count(), 2);
  EXPECT_EQ(ev.record_channel(1), kResultsFile);
  EXPECT_EQ(ev.record_channel(2), kRuntimeFile);

  int status = 0;
  FLUSHPILE(ctx, ev, status);
  EXPECT_EQ(status, kStatusBelowSoil);
  // Three empty lines, then the text with the length in E10.2 and the internal length
  // unit " IN".
  const std::string expect =
      "\n\n\n"
      "     **** FATAL ERROR ****\n"
      "     THE PILE LENGTH,   0.30E+02( IN), EXTENDS BELOW THE\n"
      "     BOTTOM OF THE DEEPEST LAYER.\n";
  EXPECT_EQ(text(kResults), expect);
  EXPECT_EQ(text(kRuntime), expect);
}

TEST_F(PileSoil, BatterAdjustment) {
  piletest::set_layers(ctx, {{0, 100}});
  pile(0.0, 40.0, 4);
  for (int adjust : {0, 1}) {
    // A vertical pile: the same depths with the adjustment on and off.
    ctx.run.anlctl.ctl(15) = adjust;
    ctx.run.arrays.PILEANGLE(2) = 0.0;
    ASSERT_EQ(run(), 0);
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(ctx.run.arrays.NODEDEPTH(2, j), 10.0 * (j - 1));
      EXPECT_EQ(ctx.run.arrays.NODEXP(2, j), 10.0 * (j - 1));
    }
    // A pile inclined 60 degrees from the vertical: half the depth with the adjustment.
    ctx.run.arrays.PILEANGLE(2) = 3.141592653589793 / 3.0;
    ASSERT_EQ(run(), 0);
    for (int j = 1; j <= 5; ++j) {
      EXPECT_NEAR(ctx.run.arrays.NODEDEPTH(2, j), (adjust ? 5.0 : 10.0) * (j - 1), 1e-12);
      EXPECT_DOUBLE_EQ(ctx.run.arrays.NODEXP(2, j), 10.0 * (j - 1));
    }
  }
}

TEST_F(PileSoil, UserPyCurvesSkipTheLayerMapAndTheDepthCheck) {
  piletest::set_layers(ctx, {{0, 5}});
  pile(1.0, 100.0, 10);  // reaches 96 below the only layer
  ctx.run.anlctl.ctl(5) = 1;
  ctx.run.arrays.PILEPYSET(2) = 1;
  ctx.run.arrays.LAYNODE2(2, 1) = 7;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(first(1), 0);
  for (int j = 1; j <= 11; ++j) EXPECT_DOUBLE_EQ(ctx.run.arrays.NODEXP(2, j), 1.0 + 10.0 * (j - 1));
  // Without a set the same pile is stopped.
  ctx.run.arrays.PILEPYSET(2) = 0;
  EXPECT_EQ(run(), kStatusBelowSoil);
}

TEST_F(PileSoil, TwoHundredIncrementsFillEveryNodeSlot) {
  piletest::set_layers(ctx, {{0, 1000}});
  pile(0.0, 400.0, 200);
  for (int j = 1; j <= 207; ++j) ctx.run.arrays.NODEXP(2, j) = -1.0;
  ASSERT_EQ(run(), 0);
  // Nodes 0 to 200 in entries 1 to 201 (the node arrays of the solutions hold them in
  // slots 4 to 204, with the fictitious points in 1 to 3 and 205 to 207).
  EXPECT_DOUBLE_EQ(ctx.run.arrays.NODEXP(2, 1), 0.0);
  EXPECT_NEAR(ctx.run.arrays.NODEXP(2, 201), 400.0, 1e-9);
  EXPECT_NEAR(ctx.run.arrays.NODEDEPTH(2, 201), 400.0, 1e-9);
  for (int j = 202; j <= 207; ++j) EXPECT_EQ(ctx.run.arrays.NODEXP(2, j), -1.0) << j;
  EXPECT_EQ(first(1), 1);
  EXPECT_EQ(last(1), 201);
}

TEST_F(PileSoil, PlanarPileStartsAtItsHeadX) {
  piletest::set_layers(ctx, {{0, 10}, {10, 60}});
  pile(0.0, 20.0, 4);
  ctx.run.arrays.PILEX(2) = 100.0;  // not read by the planar set-up
  ctx.run.arrays.PILEHEADX(2) = 3.0;
  ev.reset(2);
  int status = 0;
  PILESOIL2D(ctx, 2, status, ev);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.run.arrays.NODEXP(2, 1), 3.0);
  EXPECT_EQ(ctx.run.arrays.NODEXP(2, 5), 23.0);
  EXPECT_EQ(ctx.run.arrays.NODEDEPTH(2, 5), 23.0);
  // Nodes at 3, 8, 13, 18, 23.
  EXPECT_EQ(first(1), 1);
  EXPECT_EQ(last(1), 2);
  EXPECT_EQ(first(2), 3);
  EXPECT_EQ(last(2), 5);
}

TEST_F(PileSoil, PlanarFailureIsThirteenAndAStatusReceivedStays) {
  piletest::set_layers(ctx, {{0, 10}});
  pile(0.0, 20.0, 2);
  ctx.run.arrays.PILEHEADX(2) = 0.0;
  for (int received : {0, 22}) {
    ev.reset(2);
    int status = received;
    PILESOIL2D(ctx, 2, status, ev);
    EXPECT_EQ(status, received ? received : kStatusBelowSoil2D);
    EXPECT_EQ(ev.status(), kStatusBelowSoil2D);
    ASSERT_EQ(ev.record_count(), 2);
    EXPECT_NE(ev.record_text(1).find("EXTENDS BELOW THE"), std::string_view::npos);
  }
  // A received status also stays when the pile passes.
  piletest::set_layers(ctx, {{0, 50}});
  int status = 22;
  ev.reset(2);
  PILESOIL2D(ctx, 2, status, ev);
  EXPECT_EQ(status, 22);
  EXPECT_TRUE(ev.empty());
}

TEST_F(PileSoil, SpatialStatusIsClearedButTheEventsKeepAnEarlierFailure) {
  piletest::set_layers(ctx, {{0, 50}});
  pile(0.0, 20.0, 2);
  ev.reset(2);
  ev.raise_status(32);  // raised earlier in the same evaluation by the axial response
  int status = 32;
  PILESOIL(ctx, 2, status, ev);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ev.status(), 32);
}

TEST_F(PileSoil, NoSoilLayersStopsThePile) {
  piletest::set_layers(ctx, {});
  pile(0.0, 20.0, 2);
  EXPECT_EQ(run(), kStatusBelowSoil);
  EXPECT_EQ(ev.record_count(), 2);
}

TEST_F(PileSoil, NearlyHorizontalPileWithTheAdjustmentEnds) {
  // A horizontal (or upward) pile with the batter adjustment has no vertical increment:
  // the virtual points above a head below the first layer top would never get there.
  piletest::set_layers(ctx, {{0, 50}});
  pile(10.0, 20.0, 4);
  ctx.run.anlctl.ctl(15) = 1;
  for (double angle : {1.5707963267948966, 2.0, 1.5707963267948966 - 1e-13}) {
    ctx.run.arrays.PILEANGLE(2) = angle;
    EXPECT_EQ(run(), 0) << angle;
    EXPECT_LE(first(1), 1);
    // The walk upward counted at most its bound of virtual points.
    EXPECT_GE(first(1), 1 - kMaxVirtualPoints) << angle;
  }
}

}  // namespace
