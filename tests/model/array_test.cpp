#include "model/array.hpp"

#include <gtest/gtest.h>

using trelk::model::Allocator;
using trelk::model::Array;

TEST(Array, OneBasedFirstIndexSlowest) {
  Allocator a;
  Array<double, 3> r;
  ASSERT_TRUE(r.allocate(a, 3, 4, 5));
  r(2, 1, 1) = 7.0;
  r(1, 4, 5) = 3.0;
  // pile 1's last element sits just before pile 2's first: each pile's data is contiguous
  EXPECT_EQ(&r(1, 4, 5) + 1, &r(2, 1, 1));
  EXPECT_EQ(r(2, 1, 1), 7.0);
  EXPECT_EQ(r(3, 4, 5), 0.0);  // fresh memory reads zero
}

TEST(Array, InjectedFailure) {
  Allocator a;
  a.fail_at = 2;
  Array<int, 1> x, y;
  EXPECT_TRUE(x.allocate(a, 10));
  EXPECT_FALSE(y.allocate(a, 10));
  EXPECT_FALSE(y.allocated());
}

TEST(Array, LowerBounds) {
  Allocator a;
  Array<int, 2> t;
  ASSERT_TRUE(t.allocate_bounds(a, {0, 1}, {3, 2}));
  t(0, 1) = 1;
  t(2, 2) = 6;
  EXPECT_EQ(t.upper(1), 2);
  EXPECT_EQ(t(0, 1), 1);
  EXPECT_EQ(t(2, 2), 6);
}
