#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "report/shared/envupdate.hpp"

using namespace trelk::report;

namespace {

struct Seq {
  std::vector<double> values;  // one quantity, items 1, 2, ...
  double vmin, vmax;
  int locmin, locmax;
};

}  // namespace

TEST(EnvUpdateB, ExtremesAndFirstLocations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Seq> cases = {
      {{5, 7, 7, 2}, 2, 7, 4, 2},      // tie on the maximum: the earlier item
      {{-3, -8, 4}, -8, 4, 2, 3},      // signed comparisons
      {{6}, 6, 6, 1, 1},               // one item
      {{1, 1, 1, 1}, 1, 1, 1, 1},      // all equal: location 1
      {{4, nan, 9, -1}, -1, 9, 4, 3},  // a NaN never wins
      {{-0.0, 0.0}, -0.0, -0.0, 1, 1},
  };
  for (const Seq& c : cases) {
    EnvLocs lmin, lmax;
    EnvVals v, mn, mx;
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      v(1) = c.values[k];
      ENVUPDATEB(static_cast<int>(k) + 1, 1, lmin, lmax, v, mn, mx);
    }
    EXPECT_EQ(mn(1), c.vmin);
    EXPECT_EQ(mx(1), c.vmax);
    EXPECT_EQ(lmin(1), c.locmin);
    EXPECT_EQ(lmax(1), c.locmax);
  }
}

// A NaN as the first item's value stays the extreme of its quantity.
TEST(EnvUpdateB, NaNFirstValueStays) {
  EnvLocs lmin, lmax;
  EnvVals v, mn, mx;
  v(1) = std::numeric_limits<double>::quiet_NaN();
  ENVUPDATEB(1, 1, lmin, lmax, v, mn, mx);
  v(1) = 5.0;
  ENVUPDATEB(2, 1, lmin, lmax, v, mn, mx);
  EXPECT_TRUE(std::isnan(mn(1)));
  EXPECT_TRUE(std::isnan(mx(1)));
  EXPECT_EQ(lmin(1), 1);
  EXPECT_EQ(lmax(1), 1);
}

// n < 1 touches nothing, also at k = 1; k = 1 discards an earlier sequence; only the n
// first quantities change.
TEST(EnvUpdateB, CountAndRestart) {
  EnvLocs lmin, lmax;
  EnvVals v, mn, mx;
  for (int i = 1; i <= kEnvQuantities; ++i) {
    mn(i) = -100.0;
    mx(i) = 100.0;
    lmin(i) = lmax(i) = 9;
    v(i) = i;
  }
  for (int n : {0, -3}) {
    ENVUPDATEB(1, n, lmin, lmax, v, mn, mx);
    EXPECT_EQ(mn(1), -100.0);
    EXPECT_EQ(lmax(1), 9);
  }
  ENVUPDATEB(1, 7, lmin, lmax, v, mn, mx);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(mn(i), i);
    EXPECT_EQ(mx(i), i);
    EXPECT_EQ(lmin(i), 1);
    EXPECT_EQ(lmax(i), 1);
  }
  EXPECT_EQ(mn(8), -100.0);
  EXPECT_EQ(lmin(8), 9);

  v(3) = 50.0;
  ENVUPDATEB(2, 7, lmin, lmax, v, mn, mx);
  EXPECT_EQ(mx(3), 50.0);
  EXPECT_EQ(lmax(3), 2);
  v(3) = 1.0;
  ENVUPDATEB(1, 7, lmin, lmax, v, mn, mx);  // a new sequence
  EXPECT_EQ(mx(3), 1.0);
  EXPECT_EQ(lmax(3), 1);

  ENVUPDATEB(1, 40, lmin, lmax, v, mn, mx);  // more quantities than the arrays: all 29
  EXPECT_EQ(mn(29), 29.0);
}
