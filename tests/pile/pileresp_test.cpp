// One pile's head reaction and its head stiffness by central differences: the reaction
// against the pile's own axial, torsional and lateral solutions, the pinned head that
// carries no torque, the difference steps, and the stiffness of a pile on linear springs.
#include "pile/pileresp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "llp_fixture.hpp"
#include "pile/diffsteps.hpp"
#include "pile_fixture.hpp"

namespace llptest {
namespace pileresp_test {

using trelk::pile::PileRespScratch;

// Long pile on an elastic subgrade: EI = 1e10 lb-in^2, k b = 1000 lb/in^2, L = 1200 in.
constexpr double kEI = 1e10, kKb = 1000.0, kL = 1200.0;

// Displacement (rotation) and load (torque) points of the axial and torque curves.
const std::vector<piletest::Pt> kCurve = {{-0.5, -100.0}, {-0.1, -80.0}, {0.0, 0.0}, {0.1, 50.0}, {0.4, 120.0}};

class PileResp : public LlpFixture {
 protected:
  void build(int conn, int conny) {
    make_pile(1, kL, 40, kEI, 10.0, 0.0, conn);
    ctx.run.arrays.PILECONNY(1) = conny;
    soil({subgrade(0.0, 2000.0, kKb)});
    nodes(1);
    scratch = std::make_unique<PileRespScratch>();
  }
  void curves() {
    piletest::add_user_ls_curve(ctx, kCurve);
    piletest::add_user_tr_curve(ctx, kCurve);
    ctx.run.arrays.PILELSUSER(1) = 1;
    ctx.run.arrays.PILETRUSER(1) = 1;
  }
  std::array<double, 6> resp(const std::array<double, 6>& head, int& status) {
    std::array<double, 6> r{};
    ev.reset(1);
    trelk::pile::PILERESP(ctx, 1, r, head, rot, rot, status, ev, *scratch, ctx.state.pilecall);
    return r;
  }
  std::array<double, 36> knum(const std::array<double, 6>& head, int iter, int flag) {
    std::array<double, 36> K{};
    const std::array<double, 6> dU{};
    int status = 0;
    ev.reset(1);
    trelk::pile::PILEKNUM(ctx, 1, K, head, dU, iter, flag, rot, rot, status, ev, *scratch, ctx.state.pilecall);
    EXPECT_EQ(status, 0);
    return K;
  }
  std::unique_ptr<PileRespScratch> scratch;
};

TEST_F(PileResp, ZeroHeadDisplacementGivesZeroReaction) {
  build(2, 2);
  curves();
  int status = 0;
  const auto r = resp({0, 0, 0, 0, 0, 0}, status);
  EXPECT_EQ(status, 0);
  for (double v : r) EXPECT_EQ(v, 0.0);
}

TEST_F(PileResp, VerticalPileGivesItsOwnSolutionsWithTheSigns) {
  build(2, 2);
  curves();
  const std::array<double, 6> head{0.05, 0.2, -0.1, 0.05, 0.001, 0.002};
  int status = 0;
  const auto r = resp(head, status);
  ASSERT_EQ(status, 0);
  // The curves at 0.05: halfway between (0, 0) and (0.1, 50).
  const double N = 25.0, T = 25.0;
  axmove.fill(0.0);
  axforce.fill(0.0);
  const Out o = run(1, head[1], -head[5], head[2], head[4], N, T);
  ASSERT_EQ(o.status, 0);
  ASSERT_NE(o.V1, 0.0);
  ASSERT_NE(o.M2, 0.0);
  const std::array<double, 6> want{-N, -o.V1, -o.V2, -T, o.M2, -o.M1};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[i], want[i]) << i;
}

// A pinned head in either plane carries no torque; a twist far beyond the torque curve
// in the iteration's own evaluation neither warns nor counts the pile as failing.
TEST_F(PileResp, PinnedHeadCarriesNoTorqueAndRaisesNoTorsionFailure) {
  const struct {
    int conn, conny;
    bool torque;
  } cases[] = {{1, 1, false}, {1, 2, false}, {2, 1, false}, {3, 1, false}, {2, 2, true}, {3, 3, true}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    build(c.conn, c.conny);
    curves();
    ctx.run.anlctl.ctl(19) = 1;  // beyond the curve: its end value
    ctx.state.pilecall.inforce = 1;
    for (double twist : {0.1, 5.0}) {
      int status = 0;
      const auto r = resp({0, 0, 0, twist, 0, 0}, status);
      ASSERT_EQ(status, 0);
      const double want = twist > 0.4 ? 120.0 : 50.0;
      EXPECT_EQ(r[3], c.torque ? -want : 0.0) << c.conn << c.conny << " twist " << twist;
      const bool beyond = c.torque && twist > 0.4;
      EXPECT_EQ(ev.failures(trelk::pile::kFailTorsion), beyond ? 1 : 0) << c.conn << c.conny;
      EXPECT_EQ(ev.record_count(), beyond ? 1 : 0) << c.conn << c.conny;
    }
  }
}

// The step rule, checked on the steps themselves.
TEST(DiffSteps, StepRule) {
  using namespace trelk::pile;
  const double bUS = static_cast<double>(1e-7f);
  const double bSI = static_cast<double>(0.0254f) * static_cast<double>(1e-7f);
  EXPECT_EQ(bSI, 2.539999998986295e-9);
  EXPECT_EQ(kRotStep, 9.999999864239723e-12);
  EXPECT_EQ(kRotStepSmall, 9.999999640722308e-14);
  EXPECT_EQ(kRotThreshold, 9.999999864239723e-10);
  const double f = static_cast<double>(1e-4f);
  EXPECT_EQ(f, 9.999999747378752e-5);
  const struct {
    int unitsys, flag, iter;
    double dt, dr;
    double t, r;
  } cases[] = {
      {1, 1, 1, 0.0, 0.0, bUS, kRotStep},              // coarse steps whatever the iteration
      {2, 1, 7, 0.0, 0.0, bSI, kRotStep},
      {3, 1, 9, 1.0, 1e-12, bUS, kRotStep},
      {1, 0, 1, 1.0, 1.0, f * bUS, kRotStep},          // iterations 1 and 2
      {2, 0, 2, 1.0, 0.0, f * bSI, kRotStep},
      {1, 0, 3, 99.0 * bUS, 1.0, f * bUS, kRotStep},   // shorter than 100 steps
      {1, 0, 3, 101.0 * bUS, 1.0, bUS, kRotStep},      // longer
      {2, 0, 4, 101.0 * bSI, 1.0, bSI, kRotStep},
      {2, 0, 4, 99.0 * bSI, 1.0, f * bSI, kRotStep},
      {1, 0, 3, 1.0, 9.9e-10, bUS, kRotStepSmall},     // rotation below the threshold
      {1, 0, 3, 1.0, 1.01e-9, bUS, kRotStep},
  };
  for (const auto& c : cases) {
    const DiffSteps s = difference_steps(c.unitsys, c.flag, c.iter, c.dt, c.dr);
    EXPECT_EQ(s.t, c.t) << c.unitsys << " " << c.flag << " " << c.iter << " " << c.dt;
    EXPECT_EQ(s.r, c.r) << c.unitsys << " " << c.flag << " " << c.iter << " " << c.dr;
  }
}

// A pile on linear springs: the head stiffness is symmetric and its lateral term is the
// head shear per unit deflection of a direct solution.
TEST_F(PileResp, StiffnessOfALinearPile) {
  build(2, 2);
  for (int flag : {0, 1}) {
    const auto K = knum({0, 0, 0, 0, 0, 0}, 1, flag);
    double kmax = 0.0;
    for (double v : K) kmax = std::max(kmax, std::abs(v));
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < i; ++j) {
        EXPECT_NEAR(K[j * 6 + i], K[i * 6 + j], 1e-6 * kmax) << i << "," << j << " flag " << flag;
      }
    }
    axmove.fill(0.0);
    axforce.fill(0.0);
    const Out o = run(1, 1.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(o.status, 0);
    const double k22 = K[1 * 6 + 1], k33 = K[2 * 6 + 2];
    EXPECT_NEAR(std::abs(k22), std::abs(o.V1), 1e-6 * std::abs(o.V1)) << flag;
    EXPECT_NEAR(std::abs(k33), std::abs(o.V1), 1e-6 * std::abs(o.V1)) << flag;
  }
}

// A fixed-head pile in soft clay (600 in, 40 increments, EI 1e10 lb-in^2, 10 in wide) with
// its head 30 in from the cap's X axis along Y and along Z, under a twist of a / 30 rad: the
// head moves a along -Y and along +Z. Its lateral stiffness (the terms of the translations Y
// and Z) from the fine steps of the first iterations is that of the coarse steps (1e-7 in),
// which the round-off of the lateral solution does not reach, and that of the mirror image
// of the state (the head at +a along Y, the twist reversed, a round-off of 3e-13 in added).
// The fine step (1e-11 in) is some 1e-12 of such a movement, where the round-off is as large
// as the change the step makes: at a = 20 in the stiffness along Y came out -3619 lb/in
// against -1772, the coupling of Y and Z +703 against -1126, and the mirror state's -3549
// and +632; a group of such piles had a tangent that its symmetry does not allow. The
// translation step is at least 1e-11 of the sideways movement the twist gives the head.
TEST_F(PileResp, LateralStiffnessUnderATwistIsNotRoundOff) {
  make_pile(1, 600.0, 40, 1e10, 10.0, 0.0, 2);
  soil({Layer{0.0, 3000.0, 1, 3.0, 0.04, 0.02, 0.0}});
  nodes(1);
  scratch = std::make_unique<PileRespScratch>();
  ctx.run.arrays.PILEY(1) = 30.0;
  ctx.run.arrays.PILEZ(1) = 30.0;
  for (double a : {9.0, 20.0}) {
    const std::array<double, 6> head{0, -a, a, a / 30.0, 0, 0}, mirror{0, a + 3e-13, a, -a / 30.0, 0, 0};
    const auto coarse = knum(head, 1, 1);
    const auto K = knum(head, 1, 0);
    const auto Km = knum(mirror, 1, 0);
    const double k = std::abs(coarse[7]);
    ASSERT_GT(k, 100.0);
    // Rows and columns Y (1) and Z (2); the mirror turns the sign of the terms with one Y.
    for (std::size_t i : {1u, 2u}) {
      for (std::size_t j : {1u, 2u}) {
        const std::size_t at = j * 6 + i;
        const double sign = (i == 1) != (j == 1) ? -1.0 : 1.0;
        EXPECT_NEAR(K[at], coarse[at], 0.05 * k) << "a " << a << ", term " << i + 1 << "," << j + 1;
        EXPECT_NEAR(sign * Km[at], K[at], 0.02 * k) << "a " << a << ", term " << i + 1 << "," << j + 1;
      }
    }
  }
}

}  // namespace pileresp_test
}  // namespace llptest
