// TABLE J1, J2 and K: the reduction factors along depth and the soil movement as read, and
// the group reduction factors by option with the direction mix of the spatial model.
// Report blocks are checked against golden blocks built by hand from the templates; the
// mixed factors against the factors of the group routines for each direction and sign.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "soil/grpfactors.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;

namespace {

constexpr double D = 24.0;  // pile diameter, inches

class RedFactors : public EchoFixture {
 protected:
  // Spatial piles at (Y, Z) (inches), type 1 of diameter D; the pairs as the per-pile
  // model leaves them with no input factors.
  void spatial(const std::vector<std::array<double, 2>>& yz) {
    ctx.run.anlctl.model = 3;
    ctx.run.anlctl.ctl(2) = 3;
    set_piles(yz);
  }
  void planar(const std::vector<double>& y) {
    ctx.run.anlctl.model = 2;
    ctx.run.anlctl.ctl(2) = 2;
    std::vector<std::array<double, 2>> yz;
    for (double v : y) yz.push_back({v, 0.0});
    set_piles(yz);
  }
  void set_piles(const std::vector<std::array<double, 2>>& yz) {
    auto& A = ctx.run.arrays;
    ctx.run.numconst.npiles = static_cast<int>(yz.size());
    ctx.tables.psecttables->SECDIAM.top(1, 1) = D;
    ctx.tables.psecttables->SECDIAM.bot(1, 1) = D;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      A.PILEY(i) = yz[static_cast<std::size_t>(i - 1)][0];
      A.PILEZ(i) = yz[static_cast<std::size_t>(i - 1)][1];
      A.PILENROW(i) = 1.0;
      A.PILEPROP(i) = 1;
      A.PFACTP0(i) = A.PFACTY0(i) = A.PFACTP1(i) = A.PFACTY1(i) = A.PFACTP2(i) = A.PFACTY2(i) = 1.0;
    }
  }
  // Load case 1 with one concentrated load at the origin: forces and moments.
  void first_case(double fx, double fy, double fz, double mx = 0, double my = 0, double mz = 0, int skip = 0) {
    edit_input(ctx).runcount.ncases = 1;
    edit_input(ctx).caseset.lcase(1).nconc = 1;
    edit_input(ctx).caseset.lcase(1).notanalysed = skip;
    auto& lc = edit_input(ctx).loadinput.lcase(1);
    lc.scale = 1.0;
    auto& L = lc.conload(1);
    L.fx = fx;
    L.fy = fy;
    L.fz = fz;
    L.mx = mx;
    L.my = my;
    L.mz = mz;
  }
  void option(int opt, double gfy = 1.0, double gfz = 1.0) {
    ctx.run.numconst.grpopt = opt;
    ctx.run.numconst.grpfac1 = gfy;
    ctx.run.numconst.grpfac2 = gfz;
  }
  std::string run() {
    int status = 0;
    echo::ECHOREDFAC(ctx, status);
    EXPECT_EQ(status, 0);
    return contents(kEcho);
  }

  // The factors of each direction and sign, from the group routines.
  std::vector<double> factors_y(double sign) {
    soil::GRPPMULT1(ctx, sign);
    return column(ctx.run.arrays.PFACTP1);
  }
  std::vector<double> factors_z(double sign) {
    soil::GRPPMULT2(ctx, sign);
    return column(ctx.run.arrays.PFACTP2);
  }
  std::vector<double> column(const model::Array<double, 1>& a) {
    std::vector<double> v;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) v.push_back(a(i));
    return v;
  }
};

// Three piles in a line along Y, 3 diameters apart: the factors along Y differ by sign.
const std::vector<std::array<double, 2>> kLineY = {{0.0, 0.0}, {3 * D, 0.0}, {6 * D, 0.0}};

// ---- TABLE J1 and J2 -------------------------------------------------------------------

TEST_F(RedFactors, TableJ1EchoesEverySet) {
  ctx.run.anlctl.ctl(21) = 1;
  auto& rf = edit_input(ctx).redfactors;
  rf.nsets = 2;
  rf.set.resize(2);
  const double depth[] = {0.0, 60.0, 120.0, 180.0, 240.0};  // 0 to 20 ft
  for (int s = 1; s <= 2; ++s) {
    auto& st = rf.set(s);
    st.npts = s == 1 ? 3 : 5;
    for (int i = 1; i <= st.npts; ++i) {
      st.depth(i) = depth[i - 1];
      st.pfac(i) = 1.0 - 0.1 * i;
      st.yfac(i) = 1.0 + 0.25 * i;
    }
  }
  option(-1);  // no TABLE K
  EXPECT_EQ(run(), golden_block("redfactors.txt", "j1_sets"));
}

TEST_F(RedFactors, TableJ1WithoutSetsIsItsHeading) {
  ctx.run.anlctl.ctl(21) = 1;
  option(-1);
  EXPECT_EQ(run(), "\n\n\n     * TABLE J1 *  REDUCTION FACTORS ALONG DEPTH  \n");
}

// A soil-movement profile of two points: (0, my, mz) at the top and nothing at `depth`.
void soil_movement(RunContext& ctx, double depth = 120.0, double my = 1.5, double mz = -0.75) {
  ctx.run.anlctl.ctl(22) = 1;
  edit_input(ctx).pileglobals.nsmv = 2;
  edit_input(ctx).soilmove.depth(1) = 0.0;
  edit_input(ctx).soilmove.depth(2) = depth;
  edit_input(ctx).soilmove.movy(1) = my;
  edit_input(ctx).soilmove.movy(2) = 0.0;
  edit_input(ctx).soilmove.movz(1) = mz;
  edit_input(ctx).soilmove.movz(2) = 0.0;
}

TEST_F(RedFactors, TableJ2Spatial) {
  soil_movement(ctx);
  spatial({});
  option(-1);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "j2_spatial"));
}

TEST_F(RedFactors, TableJ2Planar) {
  soil_movement(ctx);
  planar({});
  option(-1);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "j2_planar"));
}

// SI: the depths and the movements both in metres, as the input gives them.
TEST_F(RedFactors, TableJ2SpatialSi) {
  units(2, 3);
  soil_movement(ctx, 8.0, 0.03, -0.015);
  spatial({});
  option(-1);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "j2_spatial_si"));
}

TEST_F(RedFactors, TableJ2PlanarSi) {
  units(2, 2);
  soil_movement(ctx, 8.0, 0.03, -0.015);
  planar({});
  option(-1);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "j2_planar_si"));
}

// ---- TABLE K, reports ------------------------------------------------------------------

// Option 2: the pairs as the input left them, nothing computed.
TEST_F(RedFactors, SpatialOption2ShowsThePairsAsGiven) {
  spatial(kLineY);
  auto& A = ctx.run.arrays;
  A.PFACTP0(2) = 0.8;
  A.PFACTY0(2) = 1.5;
  A.PFACTP2(3) = 0.65;
  option(2);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "k_spatial_2"));
  EXPECT_EQ(A.PFACTP1(1), 1.0);
  EXPECT_EQ(A.PFACTP1(2), 1.0);
  EXPECT_EQ(A.PFACTP0(2), 0.8);
}

// Option 4 shows the pairs as option 2 does; an option outside 0 to 4 writes nothing.
TEST_F(RedFactors, SpatialOption4ShowsThePairsAsGiven) {
  spatial(kLineY);
  auto& A = ctx.run.arrays;
  A.PFACTP0(2) = 0.8;
  A.PFACTY0(2) = 1.5;
  A.PFACTP2(3) = 0.65;
  option(4, 0.3, 0.4);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "k_spatial_2"));
  EXPECT_EQ(A.PFACTP1(2), 1.0);
}

// An option above 4 acts as option 2: the heading, the line that says so, then the pairs as
// option 2 shows them; a negative option writes nothing.
TEST_F(RedFactors, SpatialOptionAbove4IsShownAsOption2) {
  spatial(kLineY);
  auto& A = ctx.run.arrays;
  A.PFACTP0(2) = 0.8;
  A.PFACTY0(2) = 1.5;
  A.PFACTP2(3) = 0.65;
  option(5);
  const std::string two = golden_block("redfactors.txt", "k_spatial_2");
  const std::string heading = "\n\n\n     * TABLE K *   REDUCTION FACTORS        \n";
  ASSERT_EQ(two.rfind(heading, 0), 0u) << two;
  EXPECT_EQ(run(), heading + "\n       GROUP-FACTOR OPTION 5 (CONTROL VALUE 8) IS TAKEN AS OPTION 2\n" +
                       two.substr(heading.size()));
  EXPECT_EQ(A.PFACTP1(2), 1.0);
}

TEST_F(RedFactors, SpatialNegativeOptionWritesNothing) {
  spatial(kLineY);
  option(-1);
  EXPECT_EQ(run(), "");
  EXPECT_EQ(ctx.run.arrays.PFACTP1(2), 1.0);
}

// Planar option 3 in SI units: the diameter line in millimetres.
TEST_F(RedFactors, PlanarOption3DiameterLineSi) {
  units(2, 2);
  planar({0.0, 1.8});
  ctx.tables.psecttables->SECDIAM.top(1, 1) = 0.6;
  option(3, -0.5);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_planar_3_si")) << got;
}

TEST_F(RedFactors, SpatialOption0) {
  spatial(kLineY);
  option(0);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "k_none"));
}

TEST_F(RedFactors, PlanarOption0) {
  planar({0.0, 3 * D});
  option(0);
  EXPECT_EQ(run(), golden_block("redfactors.txt", "k_none"));
}

TEST_F(RedFactors, SpatialOption1Report) {
  spatial(kLineY);
  first_case(0.0, -100.0, 0.0);
  option(1);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_spatial_1")) << got;
}

TEST_F(RedFactors, SpatialOption1AverageDiameter) {
  spatial(kLineY);
  ctx.run.anlctl.ctl(14) = 1;
  first_case(0.0, 100.0, 50.0);
  option(1);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_spatial_1_avg")) << got;
}

TEST_F(RedFactors, SpatialOption3Report) {
  units(2, 3);
  spatial({{0.0, 0.0}, {1.8, 0.0}, {3.6, 0.0}});
  ctx.tables.psecttables->SECDIAM.top(1, 1) = 0.6;  // metres
  option(3, 0.6, -0.8);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_spatial_3")) << got;
}

TEST_F(RedFactors, PlanarOption1Report) {
  planar({0.0, 3 * D});
  first_case(0.0, -100.0, 0.0);
  option(1);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_planar_1")) << got;
}

TEST_F(RedFactors, PlanarOption3WithAverageDiameterHasNoDiameterLine) {
  planar({0.0, 3 * D});
  ctx.run.anlctl.ctl(14) = 1;
  option(3, 0.5);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_planar_3_avg")) << got;
}

TEST_F(RedFactors, PlanarOption2ComputesNothing) {
  planar({0.0, 3 * D});
  ctx.run.arrays.PFACTP1(2) = 0.7;
  option(2);
  const std::string got = run();
  EXPECT_EQ(got, golden_block("redfactors.txt", "k_planar_2")) << got;
}

// ---- TABLE K, factors ------------------------------------------------------------------

TEST_F(RedFactors, Option3SignsAndWeights) {
  spatial(kLineY);
  option(3, 0.6, -0.8);
  run();
  const auto p0 = column(ctx.run.arrays.PFACTP0), p1 = column(ctx.run.arrays.PFACTP1), p2 = column(ctx.run.arrays.PFACTP2);
  const auto y_pos = factors_y(1.0), z_neg = factors_z(-1.0);
  EXPECT_NE(y_pos, factors_y(-1.0));  // the sign matters in this layout
  for (std::size_t i = 0; i < p0.size(); ++i) {
    EXPECT_EQ(p0[i], y_pos[i]) << i;
    EXPECT_EQ(p2[i], z_neg[i]) << i;
    EXPECT_NEAR(p1[i], std::sqrt(0.36 * p0[i] * p0[i] + 0.64 * p2[i] * p2[i]), 1e-14) << i;
  }
}

class Option1Case : public RedFactors, public ::testing::WithParamInterface<int> {};

// Forces (0, -100, 0): the Y factors of the negative direction, and after the mix pair 1
// equals pair 0, also when the case is not analysed.
TEST_P(Option1Case, NegativeYForceGivesTheYFactors) {
  spatial(kLineY);
  first_case(0.0, -100.0, 0.0, 0, 0, 0, GetParam());
  option(1);
  const std::string got = run();
  EXPECT_NE(got.find("THE DIRECTION OF Y-FORCE (-)\n"), std::string::npos);
  EXPECT_NE(got.find("THE DIRECTION OF Z-FORCE (+)\n"), std::string::npos);
  const auto p0 = column(ctx.run.arrays.PFACTP0), p1 = column(ctx.run.arrays.PFACTP1);
  EXPECT_EQ(p1, p0);
  EXPECT_EQ(p0, factors_y(-1.0));
}

INSTANTIATE_TEST_SUITE_P(Analysed, Option1Case, ::testing::Values(0, 1));

// No load case: no case is read; both directions positive and the weights (1, 1).
TEST_F(RedFactors, Option1WithoutLoadCasesMixesEvenly) {
  spatial(kLineY);
  // A first case record that is not part of the input must not be read.
  edit_input(ctx).loadinput.lcase(1).scale = 1.0;
  edit_input(ctx).caseset.lcase(1).nconc = 1;
  edit_input(ctx).loadinput.lcase(1).conload(1).fy = -100.0;
  edit_input(ctx).runcount.ncases = 0;
  option(1);
  const std::string got = run();
  EXPECT_NE(got.find("THE DIRECTION OF Y-FORCE (+)\n"), std::string::npos);
  EXPECT_NE(got.find("THE DIRECTION OF Z-FORCE (+)\n"), std::string::npos);
  const auto p0 = column(ctx.run.arrays.PFACTP0), p1 = column(ctx.run.arrays.PFACTP1), p2 = column(ctx.run.arrays.PFACTP2);
  EXPECT_EQ(p0, factors_y(1.0));
  EXPECT_EQ(p2, factors_z(1.0));
  for (std::size_t i = 0; i < p0.size(); ++i)
    EXPECT_NEAR(p1[i], std::sqrt(p0[i] * p0[i] / 2 + p2[i] * p2[i] / 2), 1e-14) << i;
}

// Only a moment: the weights come from the moments about Z and about Y, in that order.
TEST_F(RedFactors, Option1MomentAboutZWeighsTheYFactors) {
  spatial(kLineY);
  first_case(0.0, 0.0, 0.0, 0, 0, 500.0);
  option(1);
  run();
  EXPECT_EQ(column(ctx.run.arrays.PFACTP1), column(ctx.run.arrays.PFACTP0));
}

TEST_F(RedFactors, Option1MomentAboutYWeighsTheZFactors) {
  spatial({{0.0, 0.0}, {0.0, 3 * D}});
  first_case(0.0, 0.0, 0.0, 0, -500.0, 0);
  option(1);
  run();
  const auto p1 = column(ctx.run.arrays.PFACTP1), p2 = column(ctx.run.arrays.PFACTP2);
  EXPECT_EQ(p1, p2);
  EXPECT_NE(p1, column(ctx.run.arrays.PFACTP0));
}

// Planar option 3 takes the sign of GFY, not the direction of the first load case.
TEST_F(RedFactors, PlanarOption3TakesTheSignOfGfy) {
  planar({0.0, 3 * D, 6 * D});
  first_case(0.0, -100.0, 0.0);
  option(3, 0.5);
  run();
  const auto p1 = column(ctx.run.arrays.PFACTP1);
  EXPECT_EQ(p1, factors_y(1.0));
  EXPECT_NE(p1, factors_y(-1.0));
}

}  // namespace
