// The matrix and cap-vector kernels: MATINV, MATVEC6, UVMAXABS, DOFFLAGS, PNTTOORIG,
// VECNEG6 and TRANSF6.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "kernels/matkernels.hpp"
#include "report/common/labels.hpp"

namespace matkernels_test {

using namespace trelk::analysis;
using Vec6 = std::array<double, 6>;
using Mat6 = std::array<double, 36>;
using Flags6 = std::array<int, 6>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expect_bits(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(bits(got[i]), bits(want[i])) << what << " entry " << i << ": " << got[i] << " vs " << want[i];
}

// Column-major storage from rows written as they read.
std::vector<double> by_columns(const std::vector<std::vector<double>>& rows) {
  const std::size_t n = rows.size();
  std::vector<double> a(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) a[j * n + i] = rows[i][j];
  return a;
}

// ---------------------------------------------------------------------------------------
// MATINV

TEST(MatInv, OrderZeroLeavesMatrixAndClearsFlag) {
  std::vector<double> a = {1.0, kNaN, 3.0};
  const std::vector<double> before = a;
  int flag = 7;
  MATINV(a, 0, 1, flag);
  EXPECT_EQ(flag, 0);
  expect_bits(a, before, "n = 0");
}

// Small matrices worked by hand, pivot by pivot: the result (flag 0) or the partly
// reduced matrix that a zero pivot leaves (flag 1) shows which pivots were taken.
struct HandCase {
  const char* name;
  std::vector<std::vector<double>> in;   // rows
  int flag;
  std::vector<std::vector<double>> out;  // rows
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class MatInvHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(MatInvHand, PivotsAndResult) {
  const HandCase& c = GetParam();
  std::vector<double> a = by_columns(c.in);
  int flag = -1;
  MATINV(a, static_cast<int>(c.in.size()), static_cast<int>(c.in.size()), flag);
  EXPECT_EQ(flag, c.flag) << c.name;
  expect_bits(a, by_columns(c.out), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatInvHand,
    ::testing::Values(
        // Pivots (3, 3), (2, 2), (1, 1); no exchange.
        HandCase{"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        HandCase{"diagonal", {{2, 0}, {0, 4}}, 0, {{0.5, 0}, {0, 0.25}}},
        // Step 1 takes row 2, column 1 (the last of the two ones), step 2 row 2, column 2;
        // the column exchange at the end restores the order: its own inverse.
        HandCase{"exchange", {{0, 1}, {1, 0}}, 0, {{0, 1}, {1, 0}}},
        // A cyclic permutation: the inverse is the transpose.
        HandCase{"cyclic permutation", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 0, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        // Ones: step 1 takes (2, 2), making row 1 (0, -1); step 2 meets the zero at (1, 1).
        HandCase{"ones", {{1, 1}, {1, 1}}, 1, {{0, -1}, {1, 1}}},
        // Zero matrix: the last entry (2, 2) is taken, it is zero, nothing changes.
        HandCase{"zeros", {{0, 0}, {0, 0}}, 1, {{0, 0}, {0, 0}}},
        // Step 1 takes (3, 3) (last of the equal ones), step 2 (2, 2) and not (1, 1): the
        // remaining zero is then (1, 1), with row 1 reduced to (0, -1, 0). The first
        // largest entry would have taken (1, 1) first and left another matrix.
        HandCase{"last largest wins", {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 1, {{0, -1, 0}, {1, 1, 0}, {0, 0, 1}}},
        // The zero pivot comes last, after the steps (2, 2) and (1, 1) have reduced their rows.
        HandCase{"zero pivot after two steps", {{1, 0, 0}, {0, 2, 0}, {0, 0, 0}}, 1,
                 {{1, 0, 0}, {0, 0.5, 0}, {0, 0, 0}}},
        // A tiny pivot is not zero: inverted, flag 0.
        HandCase{"tiny pivot", {{0x1p-1000, 0}, {0, 1}}, 0, {{0x1p1000, 0}, {0, 1}}}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// A matrix that is nearly singular but whose pivots come out non-zero is inverted.
TEST(MatInv, NearlySingularIsInverted) {
  const double e = std::ldexp(1.0, -50);
  std::vector<double> a = by_columns({{1, 1}, {1, 1 + e}});
  int flag = -1;
  MATINV(a, 2, 2, flag);
  EXPECT_EQ(flag, 0);
  // Inverse: [1 + e, -1; -1, 1] / e.
  EXPECT_NEAR(a[0] * e, 1.0 + e, 1e-3);
  EXPECT_NEAR(a[1] * e, -1.0, 1e-3);
  EXPECT_NEAR(a[2] * e, -1.0, 1e-3);
  EXPECT_NEAR(a[3] * e, 1.0, 1e-3);
}

// An entry that is not a number, wherever it stands, makes the block singular before
// anything changes.
TEST(MatInv, NotANumberAnywhereIsSingularAndUntouched) {
  const std::vector<double> good = by_columns({{4, 1, 0}, {1, 5, 2}, {0, 2, 6}});
  for (std::size_t k = 0; k < good.size(); ++k) {
    std::vector<double> a = good;
    a[k] = kNaN;
    const std::vector<double> before = a;
    int flag = 0;
    MATINV(a, 3, 3, flag);
    EXPECT_EQ(flag, 1) << "entry " << k;
    expect_bits(a, before, "entry " + std::to_string(k));
  }
  std::vector<double> all(9, kNaN);
  int flag = 0;
  MATINV(all, 3, 3, flag);
  EXPECT_EQ(flag, 1);
}

// Infinite entries can turn the candidates of a later pivot search into values that are
// not numbers; with no pivot to take the matrix is singular (and nothing undefined runs).
TEST(MatInv, NoPivotLeftIsSingular) {
  std::vector<double> a = by_columns({{kInf, kInf}, {1, 1}});
  int flag = 0;
  MATINV(a, 2, 2, flag);
  EXPECT_EQ(flag, 1);
}

// Requests that the bookkeeping or the storage cannot hold are refused untouched.
TEST(MatInv, OversizedRequestsAreRefused) {
  std::vector<double> big(51 * 51, 1.0);
  int flag = 0;
  MATINV(big, 51, 51, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](double v) { return v == 1.0; }));

  std::vector<double> a = by_columns({{2, 0}, {0, 4}});
  const std::vector<double> before = a;
  flag = 0;
  MATINV(a, 2, 1, flag);  // leading dimension below the order
  EXPECT_EQ(flag, 1);
  expect_bits(a, before, "L < n");
  flag = 0;
  MATINV(std::span<double>(a.data(), 3), 2, 2, flag);  // storage shorter than the block
  EXPECT_EQ(flag, 1);
  expect_bits(a, before, "short storage");
}

// A A^-1 = I within 1e-12 relative to |A| |A^-1| (infinity norms) for random
// well-conditioned matrices of order 3, 6 and 12, in arrays of leading dimension n and
// larger; the entries outside the block (not numbers here) are never touched.
struct RandomCase {
  int n, L;
};

void PrintTo(const RandomCase& c, std::ostream* os) { *os << "n " << c.n << ", L " << c.L; }

class MatInvRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(MatInvRandom, ProductIsIdentity) {
  const auto [n, L] = GetParam();
  std::mt19937 gen(1000 * n + L);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<double> a(static_cast<std::size_t>(L * n), kNaN);
    auto at = [&](std::vector<double>& m, int i, int j) -> double& { return m[(j - 1) * L + (i - 1)]; };
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) at(a, i, j) = d(gen) + (i == j ? 0.6 * n * (d(gen) < 0 ? -1 : 1) : 0.0);
    std::vector<double> inv = a;
    int flag = -1;
    MATINV(inv, n, L, flag);
    ASSERT_EQ(flag, 0);

    double na = 0.0, ni = 0.0, err = 0.0;
    for (int i = 1; i <= n; ++i) {
      double ra = 0.0, ri = 0.0;
      for (int j = 1; j <= n; ++j) {
        ra += std::abs(at(a, i, j));
        ri += std::abs(at(inv, i, j));
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s += at(a, i, k) * at(inv, k, j);
        err = std::max(err, std::abs(s - (i == j ? 1.0 : 0.0)));
      }
      na = std::max(na, ra);
      ni = std::max(ni, ri);
    }
    EXPECT_LE(err, 1e-12 * na * ni) << "n " << n << " L " << L << " trial " << trial;
    for (int j = 1; j <= n; ++j)
      for (int i = n + 1; i <= L; ++i) EXPECT_TRUE(std::isnan(at(inv, i, j)));
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, MatInvRandom,
                         ::testing::Values(RandomCase{3, 3}, RandomCase{6, 6}, RandomCase{12, 12}, RandomCase{3, 5},
                                           RandomCase{6, 9}, RandomCase{12, 14}));

// ---------------------------------------------------------------------------------------
// MATVEC6

Mat6 numbered() {  // A(i, j) = i + 10 j
  Mat6 a;
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) a[(j - 1) * 6 + (i - 1)] = i + 10 * j;
  return a;
}

TEST(MatVec6, ProductOfMatrixByColumns) {
  const Mat6 a = numbered();
  const Vec6 x = {1, 0, 0, 0, 0, 1};
  Vec6 y;
  y.fill(kNaN);
  MATVEC6(y, a, x);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(y[i - 1], 2 * i + 70) << i;  // A(i, 1) + A(i, 6)
}

// The sum runs over j = 1..6 in that order: 1 + 1e16 rounds to 1e16, and the last term
// then cancels it (summed backwards the 1 would survive).
TEST(MatVec6, SumsInColumnOrder) {
  Mat6 a{};
  a[0] = a[6] = a[12] = 1.0;  // row 1: (1, 1, 1, 0, 0, 0)
  const Vec6 x = {1.0, 1e16, -1e16, 0, 0, 0};
  Vec6 y;
  MATVEC6(y, a, x);
  EXPECT_EQ(y[0], 0.0);
}

#ifndef NDEBUG
TEST(MatVec6DeathTest, ResultSharingTheVectorIsRefused) {
  const Mat6 a = numbered();
  std::array<double, 9> buf{};
  EXPECT_DEATH(MATVEC6(std::span<double, 6>(buf.data(), 6), a, std::span<const double, 6>(buf.data(), 6)), "");
  EXPECT_DEATH(MATVEC6(std::span<double, 6>(buf.data(), 6), a, std::span<const double, 6>(buf.data() + 3, 6)), "");
}
#endif

// ---------------------------------------------------------------------------------------
// UVMAXABS, DOFFLAGS, VECNEG6

TEST(UvMaxAbs, LargestTranslationAndRotation) {
  double t = 0, r = 0;
  UVMAXABS(Vec6{-3, 2, 1, 0.1, -0.5, 0.2}, t, r);
  EXPECT_EQ(t, 3.0);
  EXPECT_EQ(r, 0.5);
  UVMAXABS(Vec6{0, 0, -7, 0, 0, -0.25}, t, r);
  EXPECT_EQ(t, 7.0);
  EXPECT_EQ(r, 0.25);
}

TEST(DofFlags, MarkersFromUnitNames) {
  for (int system : {1, -1, 0}) {
    trelk::RunContext ctx;
    trelk::report::UNITLABELS(ctx, system, 0);
    std::array<char, 6> m1{}, m2{};
    DOFFLAGS(ctx, Flags6{0, 1, 0, 1, 0, 0}, m1, m2);
    EXPECT_EQ(std::string(m1.begin(), m1.end()), " * *  ") << system;
    EXPECT_EQ(std::string(m2.begin(), m2.end()), "* * **") << system;
    // Every non-zero switch counts as a given load.
    DOFFLAGS(ctx, Flags6{2, 0, 0, 0, 0, -1}, m1, m2);
    EXPECT_EQ(std::string(m1.begin(), m1.end()), "*    *");
    EXPECT_EQ(std::string(m2.begin(), m2.end()), " **** ");
  }
}

TEST(VecNeg6, SignFlipIncludingZeros) {
  Vec6 d;
  VECNEG6(Vec6{0, 0, 0, 0, 0, 0}, d);
  for (double v : d) {
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
  }
  Vec6 s = {-0.0, 1.5, -2.0, kInf, 0.0, -1e-300};
  VECNEG6(s, s);  // in place
  EXPECT_FALSE(std::signbit(s[0]));
  EXPECT_EQ(s[1], -1.5);
  EXPECT_EQ(s[2], 2.0);
  EXPECT_EQ(s[3], -kInf);
  EXPECT_TRUE(std::signbit(s[4]));
  EXPECT_EQ(s[5], 1e-300);
}

// ---------------------------------------------------------------------------------------
// PNTTOORIG

struct PointCase {
  const char* name;
  std::array<double, 3> pc;
  Vec6 U, F, PL;
  Flags6 PF;
  int found;
  Vec6 D, G, Fout;  // expected; untouched slots hold the sentinel
};

constexpr double kS = -777.0;  // sentinel for what must not be written

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class PntToOrig : public ::testing::TestWithParam<PointCase> {};

TEST_P(PntToOrig, Transfer) {
  const PointCase& c = GetParam();
  Vec6 F = c.F, D, G;
  D.fill(kS), G.fill(kS);
  int found = -1;
  PNTTOORIG(c.U, F, c.pc, D, G, c.PL, c.PF, found);
  EXPECT_EQ(found, c.found) << c.name;
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(D[i], c.D[i]) << c.name << " D " << i + 1;
    EXPECT_DOUBLE_EQ(G[i], c.G[i]) << c.name << " G " << i + 1;
    EXPECT_DOUBLE_EQ(F[i], c.Fout[i]) << c.name << " F " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PntToOrig,
    ::testing::Values(
        PointCase{"origin", {0, 0, 0}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {9, 9, 9, 9, 9, 9},
                  {1, 1, 1, 1, 1, 1}, 0,
                  {kS, kS, kS, kS, kS, kS}, {kS, kS, kS, kS, kS, kS}, {1, 2, 3, 4, 5, 6}},
        // Rotation about X at (0, 0, 2): theta x r = (0, -0.002, 0).
        PointCase{"rotation about X", {0, 0, 2}, {0, 0, 0, 0.001, 0, 0}, {}, {}, {}, 1,
                  {0, -0.002, 0, 0.001, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        // theta = (0.1, 0, 0) at (1, 2, 3): theta x r = (0, -0.3, 0.2).
        PointCase{"translation and rotation", {1, 2, 3}, {1, 2, 3, 0.1, 0, 0}, {}, {}, {}, 1,
                  {1, 1.7, 3.2, 0.1, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        // FY = 10 at the origin, seen from (0, 0, 2): moment about X = z FY = 20.
        PointCase{"force Y seen from above", {0, 0, 2}, {}, {0, 10, 0, 0, 0, 0}, {}, {}, 1,
                  {0, 0, 0, 0, 0, 0}, {0, 10, 0, 20, 0, 0}, {0, 10, 0, 0, 0, 0}},
        // A given force replaces G and F; a given moment replaces G only.
        PointCase{"given force Y", {0, 0, 2}, {}, {0, 10, 0, 0, 0, 0}, {0, 7, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, 1,
                  {0, 0, 0, 0, 0, 0}, {0, 7, 0, 20, 0, 0}, {0, 7, 0, 0, 0, 0}},
        PointCase{"given moment Y", {0, 0, 2}, {}, {1, 0, 0, 0, 4, 0}, {0, 0, 0, 0, 3, 0}, {0, 0, 0, 0, 1, 0}, 1,
                  {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 3, 0}, {1, 0, 0, 0, 4, 0}},
        // A switch of 2 is not a given load here: G from F.
        PointCase{"switch 2", {0, 0, 2}, {}, {0, 10, 0, 0, 0, 0}, {0, 7, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, 1,
                  {0, 0, 0, 0, 0, 0}, {0, 10, 0, 20, 0, 0}, {0, 10, 0, 0, 0, 0}},
        // The moments use F as it was on entry, not the given force that replaces F(1):
        // about Z F(6) + y F(1) = 4 (not 9); about Y F(5) - z F(1) = -12.
        PointCase{"moments from entry F", {0, 1, 3}, {}, {4, 0, 0, 0, 0, 0}, {9, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0},
                  1, {0, 0, 0, 0, 0, 0}, {9, 0, 0, 0, -12, 4}, {9, 0, 0, 0, 0, 0}},
        // All terms: F = (1, 2, 3, 4, 5, 6) at (7, 8, 9): about X 4 - 8*3 + 9*2 = -2;
        // about Y 5 + 7*3 - 9*1 = 17; about Z 6 - 7*2 + 8*1 = 0.
        PointCase{"all moment terms", {7, 8, 9}, {}, {1, 2, 3, 4, 5, 6}, {}, {}, 1,
                  {0, 0, 0, 0, 0, 0}, {1, 2, 3, -2, 17, 0}, {1, 2, 3, 4, 5, 6}}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// ---------------------------------------------------------------------------------------
// TRANSF6

TEST(Transf6, NoColumnsWritesNothing) {
  const Mat6 m = numbered();
  std::vector<double> b(12, 1.0), c(12, kS);
  for (int n : {0, -1}) {
    TRANSF6(c, m, b, n);
    EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](double v) { return v == kS; })) << n;
  }
}

// Columns by columns: C(r, k) = sum over c of M(r, c) B(c, k).
TEST(Transf6, ColumnsOfProduct) {
  const Mat6 m = numbered();  // M(r, c) = r + 10 c
  std::vector<double> b(12, 0.0), c(18, kS);
  b[0] = b[5] = 1.0;  // column 1: e1 + e6
  b[6 + 2] = 2.0;     // column 2: 2 e3
  TRANSF6(c, m, b, 2);
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(c[r - 1], 2 * r + 70) << r;
    EXPECT_EQ(c[6 + r - 1], 2 * (r + 30)) << r;
  }
  for (int i = 12; i < 18; ++i) EXPECT_EQ(c[i], kS);  // beyond N columns
}

TEST(Transf6, IdentityCopiesAlsoInPlace) {
  Mat6 id{};
  for (int i = 0; i < 6; ++i) id[i * 7] = 1.0;
  std::vector<double> b(18);
  for (int i = 0; i < 18; ++i) b[i] = 0.5 * i - 3.0;
  std::vector<double> c(18, kS);
  TRANSF6(c, id, b, 3);
  expect_bits(c, b, "out of place");
  std::vector<double> inplace = b;
  TRANSF6(inplace, id, inplace, 3);
  expect_bits(inplace, b, "in place");
}

// N = 6 with B the identity returns M.
TEST(Transf6, IdentityColumnsReturnMatrix) {
  const Mat6 m = numbered();
  std::vector<double> b(36, 0.0), c(36, kS);
  for (int i = 0; i < 6; ++i) b[i * 7] = 1.0;
  TRANSF6(c, m, b, 6);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(c[i], m[i]) << i;
}

TEST(Transf6, InPlaceEqualsOutOfPlace) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> d(-5.0, 5.0);
  Mat6 m;
  for (double& v : m) v = d(gen);
  std::vector<double> b(24);
  for (double& v : b) v = d(gen);
  std::vector<double> c(24), inplace = b;
  TRANSF6(c, m, b, 4);
  TRANSF6(inplace, m, inplace, 4);
  expect_bits(inplace, c, "in place");
}

}  // namespace matkernels_test
