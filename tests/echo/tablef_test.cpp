// TABLE F, the soil data: titles and parameter rows by soil-model code, the estimates of
// k, e50, side friction and tip resistance with their markers and notes. Checked against
// golden blocks built by hand from the templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "loadtransfer/unitres.hpp"
#include "report/common/print.hpp"
#include "soil/soilprops.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;

namespace tablef_test {

constexpr double kPi = 3.141592653589793;

// A layer as the input reader leaves it (internal units): per point gamma, c, phi (deg),
// k, Er, e50, J/RQD, fmax, qmax.
struct InLayer {
  int code;
  double top, bot;
  double v[2][9];
};

// A pile: type kind (1 driven, 2 drilled shaft), head X, length, user load-settlement curve.
struct Pile {
  int kind;
  double headx, length;
  int lsuser = 0;
};

class TableF : public EchoFixture {
 protected:
  void SetUp() override {
    EchoFixture::SetUp();
    ctx.run.numconst.pi = kPi;
  }

  void layers(const std::vector<InLayer>& ls) {
    edit_input(ctx).soilinput.nlayers = static_cast<int>(ls.size());
    for (int k = 1; k <= ctx.input.soilinput.nlayers; ++k) {
      const InLayer& l = ls[static_cast<std::size_t>(k - 1)];
      auto& in = edit_input(ctx).soilinput.layer(k);
      in.code = l.code;
      in.xtop = l.top;
      in.xbot = l.bot;
      for (int j = 1; j <= 2; ++j)
        for (int c = 1; c <= 9; ++c) in.val(j, c) = l.v[j - 1][c - 1];
    }
  }

  // Each pile gets a pile type of its own.
  void piles(const std::vector<Pile>& ps) {
    ctx.run.numconst.npiles = static_cast<int>(ps.size());
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      const Pile& p = ps[static_cast<std::size_t>(i - 1)];
      ctx.run.arrays.PILEPROP(i) = i;
      ctx.run.arrays.PILEX(i) = p.headx;
      ctx.run.arrays.PILELSUSER(i) = p.lsuser;
      ctx.tables.piletypes.PTKIND(i) = p.kind;
      ctx.tables.piletypes.PTLENGTH(i) = p.length;
    }
  }

  std::string table(int expect_status = 0) {
    int status = 0;
    echo::FILLSOIL(ctx);
    echo::TABLEF(ctx, status);
    EXPECT_EQ(status, expect_status);
    return contents(kEcho);
  }
};

// US customary units (inches and pounds inside): unit weight 120 lb/ft3, cohesion 1440 lb/ft2
// (10 psi), side friction 288 lb/ft2 (2 psi), tip resistance 14400 lb/ft2 (100 psi).
constexpr double g120 = 120.0 / 1728.0;

// Driven pile from X 0 to 100 in: its tip lies in the first layer (0 to 120 in) only. The
// estimates at a layer's bottom are taken where the soil curves give the next layer's top
// value, so zeros are put at the top of the first layer and in the last one.
TEST_F(TableF, UsCustomaryCodesMarkersAndNotes) {
  units(1, 3);
  piles({{1, 0.0, 100.0}});
  layers({
      // Sand, k 0 at the top: one row with (K); zero side friction (P) and zero tip
      // resistance (R) at the top, where the pile tip is.
      {4, 0.0, 120.0, {{g120, 0, 30, 0, 0, 0, 0, 0, 0}, {g120, 0, 32, 90, 0, 0, 0, 2, 100}}},
      // Elastic subgrade, maximum stress 0 at both points.
      {12, 120.0, 180.0, {{g120, 0, 0, 50, 0, 0, 0, 2, 100}, {g120, 0, 0, 60, 0, 0, 0, 2, 100}}},
      // Elastic subgrade, maximum stress 3 psi at the bottom only.
      {12, 180.0, 240.0, {{g120, 0, 0, 50, 0, 0, 0, 2, 100}, {g120, 3, 0, 60, 0, 0, 0, 2, 100}}},
      // Stiff clay with free water, k 0 at both points and e50 0 at the bottom.
      {2, 240.0, 360.0, {{g120, 10, 0, 0, 0, 0.005, 0, 2, 100}, {g120, 10, 0, 0, 0, 0, 0, 2, 100}}},
      // Stiff clay with free water, k 0 at the top only.
      {2, 360.0, 480.0, {{g120, 10, 0, 0, 0, 0.005, 0, 2, 100}, {g120, 10, 0, 500, 0, 0.005, 0, 2, 100}}},
      // Soft clay with a friction angle and a k given: only the rows of its code.
      {1, 480.0, 600.0, {{g120, 10, 25, 300, 0, 0.02, 0, 2, 100}, {g120, 10, 25, 300, 0, 0.02, 0, 2, 100}}},
      // Vuggy limestone: the uniaxial strength in lb/in2; zero tip resistance, no pile tip.
      {6, 600.0, 720.0, {{g120, 2500, 0, 0, 0, 0, 0, 2, 0}, {g120, 2500, 0, 0, 0, 0, 0, 2, 0}}},
  });
  const std::string got = table();
  EXPECT_EQ(got, golden_block("table_f.txt", "us_codes")) << got;
}

TEST_F(TableF, SiUnits) {
  units(2, 3);
  piles({{1, 0.0, 30.0}});
  layers({
      {1, 0.0, 4.0, {{8.0, 20, 0, 0, 0, 0, 0, 10, 0}, {8.0, 30, 0, 0, 0, 0.01, 0, 12, 0}}},
      {8, 4.0, 10.0, {{9.5, 0, 33, 0, 0, 0, 0, 15, 2000}, {9.5, 0, 35, 20000, 0, 0, 0, 25, 3000}}},
  });
  const std::string got = table();
  EXPECT_EQ(got, golden_block("table_f.txt", "si")) << got;
}

// A sand with zero side friction and zero tip resistance where both kinds of pile end.
std::vector<InLayer> sand_zero() {
  return {{4, 0.0, 240.0, {{g120, 0, 30, 60, 0, 0, 0, 0, 0}, {g120, 0, 30, 60, 0, 0, 0, 0, 0}}}};
}

TEST_F(TableF, DrivenPilesAndDrilledShafts) {
  units(1, 3);
  piles({{1, 0.0, 180.0}, {2, 0.0, 200.0}});
  layers(sand_zero());
  const std::string got = table();
  EXPECT_EQ(got, golden_block("table_f.txt", "both_kinds")) << got;
}

TEST_F(TableF, OnlyDrilledShafts) {
  units(1, 3);
  piles({{2, 0.0, 200.0}});
  layers(sand_zero());
  const std::string got = table();
  EXPECT_EQ(got, golden_block("table_f.txt", "shafts")) << got;
}

TEST_F(TableF, UserLoadSettlementCurvesOnlyGiveNoEstimates) {
  units(1, 3);
  piles({{1, 0.0, 180.0, 1}, {2, 0.0, 200.0, 2}});
  layers(sand_zero());
  const std::string got = table();
  EXPECT_EQ(got, golden_block("table_f.txt", "user_curves")) << got;
}

TEST_F(TableF, TenLayersOverflowTheCountField) {
  units(1, 3);
  piles({{1, 0.0, 1.0, 1}});
  std::vector<InLayer> ls;
  for (int k = 0; k < 10; ++k)
    ls.push_back({5, 12.0 * k, 12.0 * (k + 1), {{g120, 0, 0, 0, 0, 0, 0, 2, 100}, {g120, 0, 0, 0, 0, 0, 0, 2, 100}}});
  layers(ls);
  const std::string got = table();
  EXPECT_NE(got.find("\n         * LAYER(S) OF SOIL\n"), std::string::npos) << got;
  EXPECT_NE(got.find("\n         LAYER 10\n"), std::string::npos) << got;
}

TEST_F(TableF, NoLayers) {
  units(1, 3);
  piles({{1, 0.0, 180.0}});
  EXPECT_EQ(table(), "\n\n\n     * TABLE F *   SOIL DATA\n\n       NO SOIL LAYERS DEFINED\n");
}

// The estimates printed are those of the unit-resistance routine, converted to lb/ft2.
TEST_F(TableF, EstimatesAreTheUnitResistanceValues) {
  units(1, 3);
  piles({{1, 0.0, 180.0}, {2, 0.0, 200.0}});
  layers(sand_zero());
  const std::string got = table();
  int ff = 0, qf = 0, status = 0;
  double fdrv = 0, fdrl = 0, qdrv = 0, qdrl = 0;
  loadtransfer::AXUNITRES(ctx, 4, 240.0, ff, fdrv, fdrl, qf, qdrv, qdrl, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ff, 1);
  ASSERT_EQ(qf, 1);
  const std::string side = report::real_field(14, 5, fdrv * 144.0, -4) + " (P)";
  const std::string tip = report::real_field(14, 5, qdrl * 144.0, -4) + " (T)";
  EXPECT_NE(got.find(side + " \n"), std::string::npos) << side << "\n" << got;
  EXPECT_NE(got.find(tip + " \n"), std::string::npos) << tip << "\n" << got;
}


namespace {

// A lookup of the estimates beyond the soil curves ends TABLE F with its status; the soil
// tables are complete by then. The first layer reaches below the deepest curve point.
TEST_F(TableF, FailingEstimateEndsTheTableWithItsStatus) {
  units(1, 3);
  piles({{1, 0.0, 100.0}});
  layers({
      {4, 0.0, 240.0, {{g120, 0, 30, 60, 0, 0, 0, 2, 100}, {g120, 0, 30, 60, 0, 0, 0, 2, 100}}},
      {4, 120.0, 180.0, {{g120, 0, 30, 60, 0, 0, 0, 2, 100}, {g120, 0, 30, 60, 0, 0, 0, 2, 100}}},
  });
  const std::string got = table(soil::kStatusBeyondSideFriction);
  EXPECT_EQ(ctx.tables.soilcurves.SCNPTS, 4);
  EXPECT_EQ(ctx.tables.soilcurves.SCDEPTH(4), 180.0);
  // The first layer's rows up to the friction angle and k, nothing after them.
  EXPECT_NE(got.find("P-Y SUBGRADE MODULUS"), std::string::npos);
  EXPECT_EQ(got.find("ULTIMATE UNIT SIDE FRICTION"), std::string::npos);
  EXPECT_EQ(got.find("LAYER  2"), std::string::npos);
}

}  // namespace

namespace {

// k 0 at the bottom only of a clay with two k values: the cyclic bottom estimate stands
// under the bottom column on the second line.
TEST_F(TableF, CyclicBottomEstimateStandsUnderTheBottomColumn) {
  units(1, 3);
  piles({{1, 0.0, 100.0, 1}});
  layers({{10, 0.0, 240.0, {{g120, 10, 0, 500, 0, 0.005, 0, 2, 100}, {g120, 10, 0, 0, 0, 0.005, 0, 2, 100}}}});
  const auto ls = trelk::testutil::lines_of(table());
  std::size_t at = 0;
  while (at < ls.size() && ls[at].find("P-Y SUBGRADE MODULUS") == std::string::npos) ++at;
  ASSERT_LT(at + 1, ls.size());
  EXPECT_EQ(ls[at].substr(51, 18), "       500.000    ");
  EXPECT_EQ(ls[at].substr(83), " (K) ");
  const std::string& second = ls[at + 1];
  ASSERT_EQ(second.size(), 88u) << second;
  EXPECT_EQ(second.substr(0, 69), std::string(69, ' '));
  EXPECT_EQ(second.substr(83), " (C) ");
  EXPECT_NE(ls[at + 2].find("STRAIN AT 50% STRESS"), std::string::npos);
}

}  // namespace

}  // namespace tablef_test
