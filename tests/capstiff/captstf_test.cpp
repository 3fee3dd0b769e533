// Equivalent stiffness of the pile group at the cap origin: transfer of each pile's head
// stiffness to the origin, the sum over the piles and rows, and the reports.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/channels.hpp"
#include "capstiff/captstf.hpp"
#include "pheadk_fixture.hpp"
#include "report/common/labels.hpp"
#include "report/common/print.hpp"

using pheadktest::M;
using trelk::capstiff::CAPTSTF;
using trelk::capstiff::PointRow;
namespace fch = trelk::model::fch;

namespace {

constexpr std::array<double, 6> kLoad = {1000.0, 0, 0, 0, 0, 0};
constexpr std::array<double, 6> kDisp = {0.01, 0, 0, 0, 0, 0};

class Captstf : public pheadktest::PileModel {
 protected:
  void SetUp() override {
    PileModel::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(
        *ctx, dir, {fch::STIFFDUMP, fch::EQMATRIXFILE, fch::RESULTSFILE, fch::SUMMARYFILE, fch::RESULTTABLES},
        ".txt"));
    ctx->run.numconst.unitsys = 1;
    ctx->run.anlctl.ctl(20) = 0;
    trelk::report::UNITLABELS(*ctx, 1, 0);
    row(1) = 1.0;  // one point, based on the total applied load
  }
  // Winkler springs on every node of pile p and head values.
  void springs(int p, double k, double ka, double kt) {
    const int n = ctx->tables.piletypes.PTNINC(A().PILEPROP(p));
    for (int j = 1; j <= n + 1; ++j) A().EQKNODE(p, j) = k;
    A().EQKTOP2(p) = ka;
    A().EQKTOP3(p) = kt;
  }
  M<6> run(int g = 0) {
    M<6> K;
    for (double& v : K.v) v = -99.0;
    CAPTSTF(*ctx, g, 1, 1, 1.0, row, kLoad, kDisp, K.v);
    return K;
  }
  std::vector<std::string> lines(int ch) {
    ctx->run.units.close(ch);
    return trelk::testutil::lines_of(trelk::testutil::read_file(trelk::testutil::channel_path(dir, ch, ".txt")));
  }
  PointRow row;
};

// No piles: "NPILES=" 0, no pile blocks, zeros everywhere.
TEST_F(Captstf, NoPilesGivesZeros) {
  ctx->run.numconst.npiles = 0;
  const M<6> K = run();
  for (double v : K.v) EXPECT_EQ(v, 0.0);
  const auto dump = lines(fch::STIFFDUMP);
  ASSERT_EQ(dump.size(), 1u);
  EXPECT_EQ(dump[0], "     NPILES=    0");
  const auto eq = lines(fch::EQMATRIXFILE);
  ASSERT_EQ(eq.size(), 7u);
  EXPECT_EQ(eq[0], "     * EQV. STIFFNESS MATRIX AT ORIGIN *");
  const std::string zero = trelk::report::real_field(19, 5, 0.0, 1 - 5);
  std::string zrow = "     ";
  for (int j = 0; j < 6; ++j) zrow += zero;
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(eq[i], zrow + " ");
}

// A single pile at the origin with its axes along the global axes: K is its head matrix.
TEST_F(Captstf, SinglePileAtOriginGivesHeadMatrix) {
  type(1, 20, 20.0, 3.0e6, 2.0e6, 1.0e6, 5.0e5);
  pile(1, 1);
  springs(1, 250.0, 4.0e5, 3.0e4);
  A().PILEBETA(1) = std::acos(-1.0) / 2;
  const M<6> K = run();
  M<6> Kh;
  trelk::capstiff::PHEADK(*ctx, 1, 0, Kh.v);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(K(i, j), Kh(i, j), 1e-12 * std::fabs(Kh(i, i))) << i << "," << j;
  }
  EXPECT_GT(K(2, 2), 0.0);
  EXPECT_EQ(K(1, 1), 4.0e5);
}

// Two vertical planar rows at HOR +-1.5 of the given head matrix: the sum by hand,
// K(3,3) = 2 (2e5 + 1.5^2 2e5).
TEST_F(Captstf, TwoPlanarRowsByHand) {
  M<3> Kh;
  Kh(1, 1) = 2e5;
  Kh(2, 2) = 1e4;
  Kh(2, 3) = Kh(3, 2) = 3e4;
  Kh(3, 3) = 2e5;
  M<3> sum;
  for (int p = 1; p <= 2; ++p) {
    A().PILEHORZ(p) = p == 1 ? 1.5 : -1.5;
    A().PILEHEADX(p) = 0.0;
    A().PILEANGLE(p) = 0.0;
    M<3> Kp;
    trelk::capstiff::carry_head_stiffness2d(*ctx, p, Kh.v, Kp.v);
    for (int k = 0; k < 9; ++k) sum.v[k] += Kp.v[k];
  }
  const double expected[3][3] = {{4e5, 0, 0}, {0, 2e4, 6e4}, {0, 6e4, 1.3e6}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(sum(i, j), expected[i - 1][j - 1], 1e-9) << i << "," << j;
  }
}

// Planar pile battered 1:4 with only an axial stiffness: ka (c^2, cs, s^2) with
// c = 4 / sqrt(17), s = 1 / sqrt(17).
TEST_F(Captstf, BatteredPlanarAxialPile) {
  ctx->run.anlctl.model = 2;
  type(1, 10, 10.0, 0.0);
  pile(1, 1);
  A().PILENROW(1) = 1.0;
  A().PILEANGLE(1) = std::atan(0.25);
  const double ka = 5.0e5;
  springs(1, 0.0, ka, 0.0);
  const M<6> K = run();
  EXPECT_NEAR(K(1, 1) / ka, 0.9412, 5e-5);
  EXPECT_NEAR(K(1, 2) / ka, 0.2353, 5e-5);
  EXPECT_NEAR(K(2, 1) / ka, 0.2353, 5e-5);
  EXPECT_NEAR(K(2, 2) / ka, 0.0588, 5e-5);
  EXPECT_NEAR(K(1, 1), ka * 16.0 / 17.0, 1e-9 * ka);
  EXPECT_NEAR(K(3, 3), 0.0, 1e-9 * ka);
  // Only the leading 3 x 3 block is written.
  EXPECT_EQ(K(4, 4), -99.0);
  EXPECT_EQ(K(1, 4), -99.0);
}

// A planar row standing for 3 piles triples its share; a row of 0 piles drops out.
TEST_F(Captstf, PlanarRowCounts) {
  ctx->run.anlctl.model = 2;
  type(1, 12, 12.0, 2.0e6);
  for (int p = 1; p <= 2; ++p) {
    pile(p, 1);
    springs(p, 300.0 * p, 1e5 * p, 0.0);
    A().PILEHORZ(p) = p == 1 ? 2.0 : -1.0;
    A().PILEANGLE(p) = p == 1 ? 0.2 : -0.1;
    A().PILENROW(p) = 1.0;
  }
  const M<6> K1 = run();
  const double one[3][3] = {{A().PHEADKCAP(1, 1, 1), A().PHEADKCAP(1, 1, 2), A().PHEADKCAP(1, 1, 3)},
                            {A().PHEADKCAP(1, 2, 1), A().PHEADKCAP(1, 2, 2), A().PHEADKCAP(1, 2, 3)},
                            {A().PHEADKCAP(1, 3, 1), A().PHEADKCAP(1, 3, 2), A().PHEADKCAP(1, 3, 3)}};
  A().PILENROW(1) = 3.0;
  A().PILENROW(2) = 0.0;
  const M<6> K3 = run();
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(K3(i, j), 3.0 * one[i - 1][j - 1]) << i << "," << j;
      EXPECT_NE(K1(i, j), K3(i, j)) << i << "," << j;
    }
  }
  // The planar reports: 3 rows and 3 columns, DOF 1 to 3.
  const auto r = lines(fch::RESULTSFILE);
  ASSERT_GE(r.size(), 5u);
  EXPECT_EQ(r[r.size() - 4], "    DOF          1              2              3");
}

// The reports of the matrix: kips on 16 and 18, as computed on 14 and 24; the first
// line of the channel-14 block lists the diagonal.
TEST_F(Captstf, ReportsOfTheMatrix) {
  ctx->run.anlctl.ctl(20) = 1;
  trelk::report::UNITLABELS(*ctx, 1, 1);
  ctx->run.anlctl.model = 2;
  type(1, 10, 10.0, 0.0);
  pile(1, 1);
  A().PILENROW(1) = 1.0;
  springs(1, 0.0, 2.0e5, 0.0);
  const M<6> K = run();
  ASSERT_EQ(K(1, 1), 2.0e5);
  auto f = [](int w, int d, double x) { return trelk::report::real_field(w, d, x, 1 - d); };
  const auto r16 = lines(fch::RESULTSFILE);
  const auto r18 = lines(fch::SUMMARYFILE);
  const auto r14 = lines(fch::RESULTTABLES);
  const auto r24 = lines(fch::EQMATRIXFILE);
  const std::string row1 = "      1" + f(15, 5, 200.0) + f(15, 5, 0.0) + f(15, 5, 0.0) + " ";
  ASSERT_GE(r16.size(), 6u);
  EXPECT_EQ(r16[r16.size() - 5], "          * EQUIVALENT STIFFNESS MATRIX AT ORIGIN *");
  EXPECT_EQ(r16[r16.size() - 3], row1);
  EXPECT_EQ(r18[r18.size() - 5], "          * EQV. STIFFNESS MATRIX AT ORIGIN *");
  EXPECT_EQ(r18[r18.size() - 3], row1);
  ASSERT_GE(r14.size(), 4u);
  const std::string tail = "    ";
  EXPECT_EQ(r14[r14.size() - 4],
            std::string(14, ' ') + f(18, 8, 2.0e5) + tail + f(18, 8, 0.0) + tail + f(18, 8, 0.0) + tail + " ");
  EXPECT_EQ(r14[r14.size() - 3],
            "         1  " + std::string(2, ' ') + f(18, 8, 2.0e5) + tail + f(18, 8, 0.0) + tail + f(18, 8, 0.0) +
                tail + " ");
  ASSERT_EQ(r24.size(), 4u);
  EXPECT_EQ(r24[1], "     " + f(19, 5, 2.0e5) + f(19, 5, 0.0) + f(19, 5, 0.0) + " ");
}

// 2500 spatial piles of mixed types, positions and angles: the same K to the last bit
// with one thread and with eight, and K symmetric.
TEST_F(Captstf, SameMatrixOnOneAndEightThreads) {
  type(1, 20, 20.0, 3.0e6, 2.0e6, 1.0e6, 5.0e5);
  type(2, 13, 26.0, 1.0e6);
  type(3, 7, 14.0, 5.0e6, 5.0e6, 2.0e6, 2.0e6);
  const int n = trelk::model::kMaxPiles;
  for (int p = 1; p <= n; ++p) {
    pile(p, p % 3 + 1);
    springs(p, 100.0 + p % 17, 1e5 + 37.0 * p, 1e4 + p % 11);
    A().PILEX(p) = 0.01 * (p % 7);
    A().PILEY(p) = 0.5 * (p % 50) - 12.0;
    A().PILEZ(p) = 0.5 * (p / 50) - 12.0;
    A().PILEALPHA(p) = 0.1 * (p % 13);
    A().PILEBETA(p) = 1.2 + 0.01 * (p % 31);
    A().PILETHETA(p) = -0.05 * (p % 9);
    A().EQKTOP1(p) = 10.0 * (p % 5);
  }
  ctx->run.threadctl.nthreads = 1;
  const M<6> K1 = run(1);
  ctx->run.threadctl.nthreads = 8;
  const M<6> K8 = run(1);
  for (int k = 0; k < 36; ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(K1.v[k]), std::bit_cast<std::uint64_t>(K8.v[k])) << k;
  }
  for (int i = 1; i <= 6; ++i) {
    EXPECT_GT(K1(i, i), 0.0) << i;
    for (int j = 1; j <= 6; ++j) {
      EXPECT_NEAR(K1(i, j), K1(j, i), 1e-9 * std::sqrt(K1(i, i) * K1(j, j))) << i << "," << j;
    }
  }
  // Every pile block is in the dump: "NPILES=" twice, 2500 headers per call.
  const auto dump = lines(fch::STIFFDUMP);
  int headers = 0;
  for (const auto& l : dump) headers += l.rfind("     PILE=", 0) == 0 ? 1 : 0;
  EXPECT_EQ(headers, 2 * n);
  // The dump of the eight-thread call is the dump of the one-thread call, line for line,
  // with the piles in order.
  std::size_t second = 0;
  for (std::size_t i = 1; i < dump.size(); ++i) {
    if (dump[i].find("NPILES=") != std::string::npos) second = i;
  }
  ASSERT_GT(second, 0u);
  ASSERT_EQ(dump.size(), 2 * second);
  for (std::size_t i = 0; i < second; ++i) ASSERT_EQ(dump[i], dump[second + i]) << "line " << i + 1;
  int last = 0;
  for (std::size_t i = 0; i < second; ++i) {
    if (dump[i].rfind("     PILE=", 0) == 0) {
      const int p = std::stoi(dump[i].substr(10, 5));
      EXPECT_EQ(p, last + 1);
      last = p;
    }
  }
}

// The point record comes between the matrix file and the matrix reports; its FACTOR is the
// point's level, not the load factor the target control ran the point at; the spatial
// reports list degrees of freedom 1 to 6.
TEST_F(Captstf, PointRecordOrderAndLevel) {
  ctx->run.numconst.npiles = 0;
  ctx->state.targethist.THLOADF = 0.37;
  ctx->state.targethist.THACHIEVED = 0.2;
  ctx->state.targethist.THTARGET = 0.25;
  PointRow r;
  r(1) = 0.5;
  r(2) = 1.0;    // basis: target deflection
  r(3) = 2.0;    // displacement Y
  r(5) = 0.5;    // target per unit level of Y
  M<6> K;
  CAPTSTF(*ctx, 0, 1, 1, 0.5, r, kLoad, kDisp, K.v);
  const auto s = lines(fch::SUMMARYFILE);
  ASSERT_EQ(s.size(), 2u + 1u + 2u + 2u + 1u + 6u);
  EXPECT_EQ(s[1], "       N:    1  FACTOR :    0.5000");
  EXPECT_EQ(s[2].substr(0, 22), "       DISPLACEMENT Y,");
  EXPECT_EQ(s[3].substr(0, 7), "   LOAD");
  EXPECT_EQ(s[4].substr(0, 7), "   DISP");
  EXPECT_EQ(s[6], "          * EQV. STIFFNESS MATRIX AT ORIGIN *");
  EXPECT_EQ(s[7], "    DOF          1              2              3              4              5              6");
  const auto t = lines(fch::RESULTTABLES);
  ASSERT_GE(t.size(), 1u);
  EXPECT_EQ(t[0], "        1   N:    1  FACTOR :    0.5000");
}

}  // namespace
