// Nodes and layer map of the embedded-cap member (CAPDISCR).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/capmember.hpp"
#include "capmember_fixture.hpp"
#include "core/status.hpp"

using namespace captest;
using trelk::analysis::CAPDISCR;

namespace {

const std::string kFatal =
    "\n\n\n"
    "     **** FATAL ERROR ****\n"
    "     THE PILE LENGTH,   0.20E+02( IN), EXTENDS BELOW THE\n"
    "     BOTTOM OF THE DEEPEST LAYER.\n";

class CapDiscr : public MemberFixture {
 protected:
  int run(int status = 0) {
    CAPDISCR(*ctx, status);
    return status;
  }
  void fill_map(int v) {
    for (int k = 1; k <= 40; ++k) ctx->run.arrays.LAYNODE1(kMember, k) = ctx->run.arrays.LAYNODE2(kMember, k) = v;
  }
};

// Layer maps worked out by hand from the node depths (node j at x0 + (j - 1) h): a node on
// a layer top opens that layer; at most one layer is entered per node.
struct MapCase {
  const char* name;
  std::vector<Layer> layers;
  double x0, L;
  int n;
  std::vector<int> first, last;
};

class CapDiscrMap : public CapDiscr, public ::testing::WithParamInterface<MapCase> {};

TEST_P(CapDiscrMap, FirstAndLastNodeOfEveryLayer) {
  const MapCase& c = GetParam();
  layers(c.layers);
  member(c.x0, c.L, c.n);
  fill_map(99);
  ASSERT_EQ(run(7), 0);
  for (int k = 1; k <= static_cast<int>(c.layers.size()); ++k) {
    EXPECT_EQ(first(k), c.first[k - 1]) << "layer " << k;
    EXPECT_EQ(last(k), c.last[k - 1]) << "layer " << k;
  }
  for (int j = 1; j <= c.n + 1; ++j) {
    EXPECT_DOUBLE_EQ(ctx->run.arrays.NODEDEPTH(kMember, j), c.x0 + (j - 1) * c.L / c.n) << "node " << j;
  }
  EXPECT_EQ(text(kResults), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapDiscrMap,
    ::testing::Values(
        // Nodes 10, 15, 20, 25, 30 inside layer 1: the deeper layers are empty.
        MapCase{"InsideLayerOne", {{0, 100}, {100, 200}, {200, 300}}, 10.0, 20.0, 4, {1, 0, 0}, {5, 0, 0}},
        // Head at 20 below the bottom of layer 1 (0-10): layer 1 gets the head alone.
        MapCase{"HeadInsideLayerTwo", {{0, 10}, {10, 100}}, 20.0, 20.0, 4, {1, 2}, {1, 5}},
        // Nodes 5, 10, 15, 20, 25: the node at 15 opens layer 2, layer 1 ends above it.
        MapCase{"TopOnANode", {{0, 15}, {15, 100}}, 5.0, 20.0, 4, {1, 3}, {2, 5}},
        // Nodes 0, 5, 10, 15, 20; tops at 12 and 13 both lie between 10 and 15: layer 2
        // opens at 15, layer 3 at the next node.
        MapCase{"TwoTopsInOneIncrement", {{0, 12}, {12, 13}, {13, 100}}, 0.0, 20.0, 4, {1, 4, 5}, {3, 4, 5}},
        // Nodes 0 .. 20, the bottom node exactly on the bottom of the deepest layer.
        MapCase{"BottomNodeOnTheDeepestBottom", {{0, 10}, {10, 20}}, 0.0, 20.0, 4, {1, 3}, {2, 5}},
        // Nodes 0, 4, .. 20 with the soil from 4: the head belongs to no layer.
        MapCase{"HeadAboveTheSoil", {{4, 10}, {10, 40}}, 0.0, 20.0, 5, {2, 4}, {3, 6}},
        // Head at 50 below the tops of layers 1 to 4, one increment: the head opens layer
        // 1, the bottom node layer 2; layers 2 and 3 end up with a last node before the
        // first and layer 4 with a first node of 0.
        MapCase{"HeadBelowSeveralTops", {{0, 5}, {5, 10}, {10, 15}, {15, 100}}, 50.0, 4.0, 1, {1, 2, 2, 0},
                {1, 1, -1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapDiscr, BelowTheDeepestLayerIsFatalOnBothFilesAtEveryCall) {
  layers({{0, 10}});
  member(0.0, 20.0, 2);  // nodes 0, 10, 20: the bottom node is 10 below the bottom
  fill_map(99);
  ctx->run.arrays.NODEDEPTH(kMember, 4) = -7.0;
  EXPECT_EQ(run(), trelk::kStatusPileBelowLayers);
  // The depths up to the failing node are written; the map is not touched.
  EXPECT_DOUBLE_EQ(ctx->run.arrays.NODEDEPTH(kMember, 3), 20.0);
  EXPECT_DOUBLE_EQ(ctx->run.arrays.NODEDEPTH(kMember, 4), -7.0);
  EXPECT_EQ(first(1), 99);
  EXPECT_EQ(last(1), 99);
  // The failure is kept, and reported again by the next call.
  EXPECT_EQ(run(), trelk::kStatusPileBelowLayers);
  EXPECT_EQ(text(kResults), kFatal + kFatal);
  EXPECT_EQ(text(kRuntime), kFatal + kFatal);
}

TEST_F(CapDiscr, BottomNodeJustBelowTheDeepestBottomFails) {
  layers({{0, 10}, {10, 20}});
  member(1e-9, 20.0, 4);
  EXPECT_EQ(run(), trelk::kStatusPileBelowLayers);
}

// Without soil layers a member on springs cannot rest on any soil: the same fatal end.
TEST_F(CapDiscr, NoSoilLayersIsFatal) {
  layers({});
  member(0.0, 20.0, 2);
  EXPECT_EQ(run(), trelk::kStatusPileBelowLayers);
  EXPECT_EQ(text(kRuntime), kFatal);
}

// User p-y curves: depths only, also below the deepest layer and without layers; the
// map is empty.
TEST_F(CapDiscr, UserCurvesWriteDepthsOnly) {
  ctx->run.anlctl.ctl(5) = 1;
  for (const std::vector<Layer>& ls : {std::vector<Layer>{{0, 5}, {5, 10}}, std::vector<Layer>{}}) {
    layers(ls);
    member(2.0, 20.0, 4);
    fill_map(99);
    EXPECT_EQ(run(3), 0);
    for (int j = 1; j <= 5; ++j) EXPECT_DOUBLE_EQ(ctx->run.arrays.NODEDEPTH(kMember, j), 2.0 + 5.0 * (j - 1));
    for (int k = 1; k <= static_cast<int>(ls.size()); ++k) {
      EXPECT_EQ(first(k), 0);
      EXPECT_EQ(last(k), 0);
    }
  }
  EXPECT_EQ(text(kResults), "");
}

// The kept discretisation is made again when its input changes.
TEST_F(CapDiscr, ChangedLayersMakeTheMapAgain) {
  layers({{0, 15}, {15, 100}});
  member(5.0, 20.0, 4);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(first(2), 3);
  layers({{0, 20}, {20, 100}});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(first(2), 4);
  EXPECT_EQ(last(1), 3);
  // And a failure clears once the member fits again.
  member(5.0, 200.0, 4);
  EXPECT_EQ(run(), trelk::kStatusPileBelowLayers);
  member(5.0, 20.0, 4);
  EXPECT_EQ(run(), 0);
}

}  // namespace
