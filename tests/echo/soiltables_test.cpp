// The soil tables filled from the soil input: two points per layer in both depth columns,
// the friction angle in radians, the columns a soil model does not use set to 0, and the
// ground line of the embedded-cap member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;

namespace soiltables_test {

constexpr double kPi = 3.141592653589793;

// A layer as the input reader leaves it: the nine values at the top and at the bottom.
struct InLayer {
  int code;
  double top, bot;
  double v[2][9];
};

void put_layers(RunContext& ctx, const std::vector<InLayer>& layers) {
  edit_input(ctx).soilinput.nlayers = static_cast<int>(layers.size());
  for (int k = 1; k <= ctx.input.soilinput.nlayers; ++k) {
    const InLayer& l = layers[static_cast<std::size_t>(k - 1)];
    auto& in = edit_input(ctx).soilinput.layer(k);
    in.code = l.code;
    in.xtop = l.top;
    in.xbot = l.bot;
    in.npts = 2;
    in.nvals = 9;
    for (int j = 1; j <= 2; ++j)
      for (int c = 1; c <= 9; ++c) in.val(j, c) = l.v[j - 1][c - 1];
  }
}

// Every value given and distinct: gamma, c, phi (deg), k, Er, e50, J/RQD, fmax, qmax.
InLayer full(int code, double top, double bot) {
  return {code, top, bot, {{0.03, 5.0, 30.0, 100.0, 2e5, 0.01, 0.5, 7.0, 80.0},
                           {0.04, 6.0, 36.0, 200.0, 3e5, 0.02, 0.6, 8.0, 90.0}}};
}

class SoilFill : public EchoFixture {
 protected:
  void SetUp() override {
    EchoFixture::SetUp();
    ctx.run.numconst.pi = kPi;
  }
};

TEST_F(SoilFill, TwoLayersGiveStepsAtTheirBoundaryInBothDepthColumns) {
  // 0 to 10 ft and 10 to 30 ft (inches inside).
  InLayer a = full(4, 0.0, 120.0), b = full(1, 120.0, 360.0);
  put_layers(ctx, {a, b});
  echo::FILLSOIL(ctx);
  const auto& sl = ctx.tables.soillayers;
  const auto& sc = ctx.tables.soilcurves;
  EXPECT_EQ(sl.NLAYER, 2);
  EXPECT_EQ(sc.SCNPTS, 4);
  EXPECT_EQ(sc.SCWNPTS, 4);
  const double depths[] = {0.0, 120.0, 120.0, 360.0};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(sc.SCDEPTH(p), depths[p - 1]) << p;
    EXPECT_EQ(sc.SCWDEPTH(p), depths[p - 1]) << p;
  }
  EXPECT_EQ(sl.XTOP(1), 0.0);
  EXPECT_EQ(sl.XBOT(1), 120.0);
  EXPECT_EQ(sl.XTOP(2), 120.0);
  EXPECT_EQ(sl.XBOT(2), 360.0);
  EXPECT_EQ(sl.KSOIL(1), 4);
  EXPECT_EQ(sl.KSOIL(2), 1);
  // The unit weight steps from the sand's bottom value to the clay's top value at 10 ft.
  EXPECT_EQ(sc.SCGAMMA(2), 0.04);
  EXPECT_EQ(sc.SCGAMMA(3), 0.03);
  // The sand's friction angle in radians: 30 and 36 degrees.
  EXPECT_DOUBLE_EQ(sc.SCPHI(1), kPi / 6.0);
  EXPECT_DOUBLE_EQ(sc.SCPHI(2), 0.2 * kPi);
  // The slot below the deepest layer is not written.
  EXPECT_EQ(sl.XTOP(3), 0.0);
}

TEST_F(SoilFill, SoftClayKeepsZeroFrictionAngleAndK) {
  put_layers(ctx, {full(1, 0.0, 120.0)});
  echo::FILLSOIL(ctx);
  const auto& sc = ctx.tables.soilcurves;
  for (int p : {1, 2}) {
    EXPECT_EQ(sc.SCPHI(p), 0.0);
    EXPECT_EQ(sc.SCKPY(p), 0.0);
    EXPECT_EQ(sc.SCCOHES(p), p == 1 ? 5.0 : 6.0);
    EXPECT_EQ(sc.SCE50(p), p == 1 ? 0.01 : 0.02);
    // side friction and tip resistance are kept for every code
    EXPECT_EQ(sc.SCFMAX(p), p == 1 ? 7.0 : 8.0);
    EXPECT_EQ(sc.SCQMAX(p), p == 1 ? 80.0 : 90.0);
  }
}

TEST_F(SoilFill, VuggyLimestoneHoldsItsOwnStrainWhateverTheInput) {
  InLayer zero = full(6, 0.0, 120.0);
  zero.v[0][5] = zero.v[1][5] = 0.0;
  put_layers(ctx, {full(6, 0.0, 120.0), zero});
  echo::FILLSOIL(ctx);
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(ctx.tables.soilcurves.SCE50(p), 0.0005000000237487257) << p;
  EXPECT_EQ(ctx.tables.soilcurves.SCCOHES(1), 5.0);
}

// Which of the columns cohesion, phi, e50, k, Er, J/RQD each code keeps (the others are 0).
struct KeepCase {
  int code;
  bool c, phi, e50, k, er, j;
};

class SoilFillCodes : public SoilFill, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(SoilFillCodes, KeepsOnlyTheColumnsOfTheCode) {
  const KeepCase kc = GetParam();
  put_layers(ctx, {full(kc.code, 12.0, 48.0)});
  echo::FILLSOIL(ctx);
  const auto& sc = ctx.tables.soilcurves;
  for (int p : {1, 2}) {
    const int j = p - 1;
    const InLayer in = full(kc.code, 12.0, 48.0);
    EXPECT_EQ(sc.SCCOHES(p), kc.c ? in.v[j][1] : 0.0) << p;
    EXPECT_EQ(sc.SCPHI(p), kc.phi ? in.v[j][2] * kPi / 180.0 : 0.0) << p;
    if (kc.code != 6) {
      EXPECT_EQ(sc.SCE50(p), kc.e50 ? in.v[j][5] : 0.0) << p;
    }
    EXPECT_EQ(sc.SCKPY(p), kc.k ? in.v[j][3] : 0.0) << p;
    EXPECT_EQ(sc.SCEROCK(p), kc.er ? in.v[j][4] : 0.0) << p;
    EXPECT_EQ(sc.SCJRQD(p), kc.j ? in.v[j][6] : 0.0) << p;
    EXPECT_EQ(sc.SCGAMMA(p), in.v[j][0]) << p;
    EXPECT_EQ(sc.SCFMAX(p), in.v[j][7]) << p;
    EXPECT_EQ(sc.SCQMAX(p), in.v[j][8]) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, SoilFillCodes,
                         ::testing::Values(KeepCase{1, true, false, true, false, false, false},
                                           KeepCase{2, true, false, true, true, false, false},
                                           KeepCase{3, true, false, true, false, false, false},
                                           KeepCase{4, false, true, false, true, false, false},
                                           KeepCase{5, false, false, false, false, false, false},
                                           KeepCase{6, true, false, false, false, false, false},
                                           KeepCase{7, true, true, true, true, false, false},
                                           KeepCase{8, false, true, false, true, false, false},
                                           KeepCase{9, true, false, true, false, true, true},
                                           KeepCase{10, true, false, true, true, false, false},
                                           KeepCase{11, false, false, false, false, false, false},
                                           KeepCase{12, true, true, true, true, true, true},
                                           KeepCase{13, true, false, true, false, false, true},
                                           KeepCase{14, true, false, true, true, false, true},
                                           KeepCase{15, true, true, true, true, true, true}));

TEST_F(SoilFill, GroundLineOfTheCapMemberIsMeasuredFromItsHead) {
  // Two piles; the member takes slot 3, its head 2.5 above the top of the first layer.
  ctx.run.numconst.npiles = 2;
  ctx.run.arrays.PILEX(3) = -2.5;
  put_layers(ctx, {full(4, 0.0, 120.0)});
  echo::FILLSOIL(ctx);
  EXPECT_EQ(ctx.run.arrays.PILEGROUND(3), 2.5);
  // the piles keep their own ground lines
  EXPECT_EQ(ctx.run.arrays.PILEGROUND(1), 0.0);
}

}  // namespace soiltables_test
