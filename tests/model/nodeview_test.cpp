// Node views: an array by node slot cannot be passed where an array by node number is
// expected, nor the other way; a writable view passes where a read-only one is expected.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "model/nodeview.hpp"
#include "soil/pycurve.hpp"
#include "soil/pyuser.hpp"

using trelk::model::NodeView;
using trelk::model::SlotView;

// A slot view handed to the p-y frame (NodeIn / NodeOut) does not compile.
static_assert(!std::is_convertible_v<SlotView<double>, NodeView<double>>);
static_assert(!std::is_convertible_v<SlotView<const double>, NodeView<const double>>);
static_assert(!std::is_convertible_v<SlotView<double>, trelk::soil::NodeIn>);
static_assert(!std::is_convertible_v<SlotView<double>, trelk::soil::NodeOut>);
static_assert(!std::is_convertible_v<NodeView<double>, SlotView<double>>);
// Writable to read-only, and plain arrays, do.
static_assert(std::is_convertible_v<NodeView<double>, NodeView<const double>>);
static_assert(!std::is_convertible_v<NodeView<const double>, NodeView<double>>);
static_assert(std::is_convertible_v<std::vector<double>&, NodeView<double>>);
static_assert(std::is_convertible_v<std::span<double>, SlotView<double>>);
// SOILMOD takes its deflections by slot: a node-number view is refused there.
static_assert(!std::is_invocable_v<decltype(&trelk::soil::SOILMOD), trelk::RunContext&, int, NodeView<const double>,
                                   SlotView<double>, NodeView<const double>, NodeView<const double>,
                                   NodeView<double>, NodeView<double>>);
static_assert(std::is_invocable_v<decltype(&trelk::soil::SOILMOD), trelk::RunContext&, int, SlotView<const double>,
                                  SlotView<double>, NodeView<const double>, NodeView<const double>,
                                  NodeView<double>, NodeView<double>>);

TEST(NodeView, ReadsAndWritesThroughTheArray) {
  std::vector<double> a(6, 0.0);
  NodeView<double> v(a);
  v[1] = 2.5;  // node 1: the head
  NodeView<const double> r = v;
  EXPECT_EQ(r[1], 2.5);
  EXPECT_EQ(a[1], 2.5);
  EXPECT_EQ(r.size(), 6u);
  EXPECT_EQ(trelk::model::node_slot(0), 4u);  // the head in slot 4
}
