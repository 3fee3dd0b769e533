#include "model/array.hpp"

#include <gtest/gtest.h>

#include <string>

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

// Every index is checked against its bounds; one outside them throws, naming the index,
// the dimension and the bounds, and nothing is read or written.
TEST(Array, IndexOutsideItsBoundsThrows) {
  if (!trelk::model::kBoundsChecked) GTEST_SKIP() << "built without the index checks";
  Allocator a;
  Array<double, 3> r;
  ASSERT_TRUE(r.allocate(a, 3, 4, 5));
  struct Case {
    long i, j, k;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, 1, "index 0 of dimension 1 outside 1..3"},
      {4, 1, 1, "index 4 of dimension 1 outside 1..3"},
      {1, 5, 1, "index 5 of dimension 2 outside 1..4"},
      {1, 1, 6, "index 6 of dimension 3 outside 1..5"},
      {1, 1, -1, "index -1 of dimension 3 outside 1..5"},
      // an index past its own extent that would still land inside the block
      {1, 1, 7, "index 7 of dimension 3 outside 1..5"},
  };
  for (const auto& c : cases) {
    try {
      r(c.i, c.j, c.k) = 1.0;
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const trelk::model::BoundsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  r.fill(0.0);
  EXPECT_EQ(r(1, 1, 1), 0.0);
  EXPECT_EQ(r(3, 4, 5), 0.0);

  Array<int, 2> t;
  ASSERT_TRUE(t.allocate_bounds(a, {0, 1}, {3, 2}));
  EXPECT_NO_THROW(t(0, 1));
  EXPECT_THROW(t(-1, 1), trelk::model::BoundsError);
  EXPECT_THROW(t(3, 1), trelk::model::BoundsError);
  EXPECT_THROW(t(0, 0), trelk::model::BoundsError);
}

TEST(FixedArray, IndexOutsideItsBoundsThrows) {
  if (!trelk::model::kBoundsChecked) GTEST_SKIP() << "built without the index checks";
  trelk::model::FixedArray<int, 0, 4> f;
  EXPECT_NO_THROW(f(0));
  EXPECT_NO_THROW(f(4));
  EXPECT_THROW(f(-1), trelk::model::BoundsError);
  EXPECT_THROW(f(5), trelk::model::BoundsError);
  const auto& cf = f;
  EXPECT_THROW(cf(5), trelk::model::BoundsError);

  trelk::model::FixedArray2<double, 2, 3> g;
  EXPECT_NO_THROW(g(2, 3));
  EXPECT_THROW(g(3, 1), trelk::model::BoundsError);
  EXPECT_THROW(g(1, 4), trelk::model::BoundsError);
  EXPECT_THROW(g(0, 1), trelk::model::BoundsError);
}

// The error is an ordinary exception: a caller's catch-all (the driver's) can end the run
// in order.
TEST(Array, BoundsErrorIsCaughtAsAnyException) {
  if (!trelk::model::kBoundsChecked) GTEST_SKIP() << "built without the index checks";
  Allocator a;
  Array<int, 1> x;
  ASSERT_TRUE(x.allocate(a, 10));
  int status = 0;
  try {
    x(11) = 1;
  } catch (...) {
    status = 1;
  }
  EXPECT_EQ(status, 1);
}
