// Soil response of the embedded-cap member (CAPSOIL, CAPSOIL2D) with stand-ins for the
// member's p-y curves, and the member force at the cap (CAPMEMBER, CAPMEMBER2D).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "analysis/capmember.hpp"
#include "capmember_fixture.hpp"
#include "core/status.hpp"

using namespace captest;
using namespace trelk::analysis;

namespace {

// The curves' stand-in: modulus(j) at node number j, whatever the deflection; it records
// the deflections, the member flag and the pile type and slot it was called with.
struct StubCurves {
  std::vector<double> modulus;  // by node number; the last value for nodes beyond
  int fail = 0;                 // status set when not 0
  std::vector<double> defl;
  int flag = -1, type = 0, slot = 0, calls = 0;

  MemberCurves fn() {
    return [this](trelk::RunContext& c, int t, int& status, int m, trelk::soil::NodeIn D, trelk::soil::NodeOut E) {
      ++calls;
      flag = c.state.capmemstate.member;
      type = t;
      slot = m;
      defl.assign(D.size(), 0.0);
      for (std::size_t j = 1; j < D.size(); ++j) {
        defl[j] = D[j];
        E[j] = modulus[std::min(j, modulus.size()) - 1];
      }
      if (fail != 0) status = fail;
    };
  }
};

class CapSoil : public MemberFixture {
 protected:
  void SetUp() override {
    MemberFixture::SetUp();
    layers({{0, 100}});
  }
  // Spatial response; returns the status.
  int soil(double y0, double tz, double z0, double ty, int status = 0) {
    CAPSOIL(*ctx, stub.fn(), y0, tz, z0, ty, Fy, Fz, Mz, My, status);
    return status;
  }
  StubCurves stub{{10.0}, 0, {}};
  double Fy = 0.0, Fz = 0.0, Mz = 0.0, My = 0.0;
};

// With one modulus S at every node the weights sum to L and the weighted lever arms to
// L^2 / 2, for every increment count.
TEST_F(CapSoil, ConstantModulusLateralTranslation) {
  const double S = 10.0, L = 3.0, y0 = 0.02;
  for (int n : {1, 2, 3, 7, 200}) {
    member(5.0, L, n);
    ASSERT_EQ(soil(y0, 0.0, 0.0, 0.0), 0);
    EXPECT_NEAR(Fy, -S * y0 * L, 1e-12) << n;
    EXPECT_NEAR(Mz, Fy * L / 2, 1e-12) << n;
    EXPECT_EQ(Fz, 0.0);
    EXPECT_EQ(My, 0.0);
    EXPECT_EQ(stub.flag, 1);
    EXPECT_EQ(ctx->state.capmemstate.member, 0);
    EXPECT_EQ(stub.type, kMemberType);
    EXPECT_EQ(stub.slot, kMember);
    EXPECT_EQ(stub.defl.size(), static_cast<std::size_t>(n + 2));
  }
}

TEST_F(CapSoil, ConstantModulusTranslationInZ) {
  const double S = 10.0, L = 3.0, z0 = -0.04;
  for (int n : {1, 2, 5}) {
    member(5.0, L, n);
    ASSERT_EQ(soil(0.0, 0.0, z0, 0.0), 0);
    EXPECT_EQ(Fy, 0.0);
    EXPECT_EQ(Mz, 0.0);
    EXPECT_NEAR(Fz, -S * z0 * L, 1e-12);
    EXPECT_NEAR(My, -Fz * L / 2, 1e-12);
  }
}

TEST_F(CapSoil, ZeroDisplacementGivesZeros) {
  stub.modulus = {1e30};
  member(5.0, 3.0, 4);
  Fy = Fz = Mz = My = 99.0;
  ASSERT_EQ(soil(0.0, 0.0, 0.0, 0.0), 0);
  EXPECT_EQ(Fy, 0.0);
  EXPECT_EQ(Fz, 0.0);
  EXPECT_EQ(Mz, 0.0);
  EXPECT_EQ(My, 0.0);
}

// N = 1: weights h/2 and h/2 at h/4 and 3h/4, told apart by two moduli.
TEST_F(CapSoil, OneIncrementWeightsAndLeverArms) {
  stub.modulus = {2.0, 6.0};
  member(0.0, 4.0, 1);  // h = 4
  ASSERT_EQ(soil(0.5, 0.0, 0.0, 0.0), 0);
  EXPECT_DOUBLE_EQ(Fy, -(2.0 * 2.0 * 0.5 + 2.0 * 6.0 * 0.5));            // -8
  EXPECT_DOUBLE_EQ(Mz, -(2.0 * 1.0 * 2.0 * 0.5 + 2.0 * 3.0 * 6.0 * 0.5));  // -20
}

// A head rotation moves the nodes by the rotation times their distance below the head:
// N = 2, h = 1, rotation t: y = 0, t, 2t; Fy = -S (t + t), Mz = -S (1 t + 0.5 1.75 2t).
TEST_F(CapSoil, RotationMovesTheNodesRigidly) {
  member(0.0, 2.0, 2);
  const double t = 1e-3;
  ASSERT_EQ(soil(0.0, t, 0.0, 0.0), 0);
  EXPECT_DOUBLE_EQ(stub.defl[1], 0.0);
  EXPECT_DOUBLE_EQ(stub.defl[2], t);
  EXPECT_DOUBLE_EQ(stub.defl[3], 2 * t);
  EXPECT_NEAR(Fy, -10.0 * 2 * t, 1e-15);
  EXPECT_NEAR(Mz, -10.0 * 2.75 * t, 1e-15);
  // About y the node moves by -ty x, and My takes the opposite sign of Mz.
  ASSERT_EQ(soil(0.0, 0.0, 0.0, t), 0);
  EXPECT_DOUBLE_EQ(stub.defl[3], 2 * t);  // the resultant is never negative
  EXPECT_NEAR(Fz, 10.0 * 2 * t, 1e-15);
  EXPECT_NEAR(My, -10.0 * 2.75 * t, 1e-15);
}

// The curves see the resultant deflection; the reactions stay parallel to (y, z).
TEST_F(CapSoil, ResultantDeflection) {
  member(0.0, 2.0, 2);
  ASSERT_EQ(soil(0.03, 0.0, -0.04, 0.0), 0);
  for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(stub.defl[j], 0.05);
  EXPECT_NEAR(Fy, -10.0 * 0.03 * 2.0, 1e-14);
  EXPECT_NEAR(Fz, 10.0 * 0.04 * 2.0, 1e-14);
}

TEST_F(CapSoil, CurveFailureReturnsItsStatusAndClearsTheFlag) {
  member(0.0, 2.0, 2);
  stub.fail = 23;
  Fy = Fz = Mz = My = 7.0;
  EXPECT_EQ(soil(0.1, 0.0, 0.0, 0.0), 23);
  EXPECT_EQ(ctx->state.capmemstate.member, 0);
  EXPECT_EQ(Fy, 7.0);
  EXPECT_EQ(My, 7.0);
}

TEST_F(CapSoil, PlanarPassesTheSignedDeflection) {
  member(0.0, 3.0, 3);
  double F = 0.0, M = 0.0;
  int status = 0;
  CAPSOIL2D(*ctx, stub.fn(), -0.02, 0.0, F, M, status);
  ASSERT_EQ(status, 0);
  for (int j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(stub.defl[j], -0.02);
  EXPECT_NEAR(F, 10.0 * 0.02 * 3.0, 1e-14);
  EXPECT_NEAR(M, F * 3.0 / 2, 1e-14);
  EXPECT_EQ(stub.flag, 1);
  EXPECT_EQ(ctx->state.capmemstate.member, 0);
}

// With user p-y curves the member has no curve set: the user-curve check is skipped and
// the run is told once that the cap gets no passive resistance.
TEST_F(CapSoil, UserCurvesWithoutASetAreNotedOnce) {
  ctx->run.anlctl.ctl(5) = 1;
  member(0.0, 2.0, 2);
  int status = 0;
  CAPDISCR(*ctx, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(soil(0.1, 0.0, 0.0, 0.0), 0);
  ASSERT_EQ(soil(0.2, 0.0, 0.0, 0.0), 0);
  EXPECT_EQ(ctx->state.pilestatus.solvstat, 0);
  EXPECT_EQ(text(kResults), "");
  const std::string rt = text(kRuntime);
  EXPECT_EQ(rt,
            "\n     EMBEDDED CAP: THE CAP MEMBER HAS NO USER P-Y CURVES;\n"
            "     NO PASSIVE RESISTANCE OF THE CAP IS CONSIDERED.\n");
}

// ---------------------------------------------------------------------------------------
// The member force at the cap.

class CapMember : public CapSoil {
 protected:
  int force(const std::array<double, 6>& u, int status = 0) {
    CAPMEMBER(*ctx, stub.fn(), F, u, status);
    return status;
  }
  std::array<double, 6> F{};
};

// A status left by an earlier routine is cleared. The vertical translation reaches the
// lateral direction only through the rounding of cos(pi / 2) (about 6e-17).
TEST_F(CapMember, ZeroAndVerticalDisplacementGiveNoForce) {
  member(-3.0, 2.0, 2);
  F.fill(5.0);
  ASSERT_EQ(force({}, 9), 0);
  for (double f : F) EXPECT_EQ(f, 0.0);
  F.fill(5.0);
  ASSERT_EQ(force({0.01, 0, 0, 0, 0, 0}, 9), 0);
  for (double f : F) EXPECT_NEAR(f, 0.0, 1e-15);
}

// A rotation t about Z moves the head at X0 = -3 by t X0 along Y and rotates the member.
// Hand values for L = 2, N = 2, S = 10: node displacements t (-3, -2, -1); the soil's
// shear at the head 40 t, its moment 32.5 t; at the origin MZ = 32.5 t + X0 40 t.
TEST_F(CapMember, RotationAboutZ) {
  member(-3.0, 2.0, 2);
  ctx->run.arrays.PILENROW(kMember) = 2.0;
  const double t = 1e-3;
  ASSERT_EQ(force({0, 0, 0, 0, 0, t}), 0);
  EXPECT_NEAR(F[0], 0.0, 1e-15);
  EXPECT_NEAR(F[1], 2.0 * 40 * t, 1e-13);
  EXPECT_NEAR(F[2], 0.0, 1e-15);
  EXPECT_NEAR(F[3], 0.0, 1e-15);
  EXPECT_NEAR(F[4], 0.0, 1e-15);
  EXPECT_NEAR(F[5], 2.0 * (32.5 * t - 3.0 * 40 * t), 1e-13);
}

// The force is work-conjugate to the displacement: F . du equals the head force times the
// head displacement it causes (v = (uX, uY + X0 tZ, uZ - X0 tY, tX, tY, tZ) for the
// vertical member), for a modulus that varies along the member.
TEST_F(CapMember, WorkConjugateToTheCapDisplacement) {
  stub.modulus = {3.0, 5.0, 11.0, 2.0};
  const double x0 = -1.5;
  member(x0, 2.4, 3);
  const std::array<double, 6> u{0.002, 0.01, -0.02, 0.001, 0.003, -0.004};
  ASSERT_EQ(force(u), 0);
  const std::array<double, 6> du{1e-3, 2e-3, -1e-3, 5e-4, -7e-4, 3e-4};
  double fdu = 0.0;
  for (int i = 0; i < 6; ++i) fdu += F[i] * du[i];
  double Fy, Fz, Mz, My;
  int status = 0;
  CAPSOIL(*ctx, stub.fn(), u[1] + x0 * u[5], u[5], u[2] - x0 * u[4], u[4], Fy, Fz, Mz, My, status);
  const double pdv = Fy * (du[1] + x0 * du[5]) + Fz * (du[2] - x0 * du[4]) + My * du[4] + Mz * du[5];
  EXPECT_NEAR(fdu, pdv, 1e-15);
  EXPECT_NE(fdu, 0.0);
}

TEST_F(CapMember, FailuresGiveZeroForce) {
  member(-3.0, 2.0, 2);
  stub.fail = 23;
  F.fill(5.0);
  EXPECT_EQ(force({0, 0.1, 0, 0, 0, 0}), 23);
  for (double f : F) EXPECT_EQ(f, 0.0);
  stub.fail = 0;
  member(-3.0, 200.0, 2);  // below the deepest layer
  F.fill(5.0);
  EXPECT_EQ(force({0, 0.1, 0, 0, 0, 0}), trelk::kStatusPileBelowLayers);
  for (double f : F) EXPECT_EQ(f, 0.0);
}

// Planar, vertical member (angle 0, Y = 0): (0, f Fl, X f Fl + f Ml) with the soil's Fl and
// Ml at the head displacement Y + X t and rotation t.
TEST_F(CapMember, PlanarVerticalMember) {
  member(-3.0, 2.0, 2);
  ctx->run.arrays.PILENROW(kMember) = 2.0;
  const std::array<double, 3> u{0.05, 0.01, 0.002};
  std::array<double, 3> F2{9, 9, 9};
  int status = 4;
  CAPMEMBER2D(*ctx, stub.fn(), F2, u, status);
  ASSERT_EQ(status, 0);
  double Fl = 0.0, Ml = 0.0;
  CAPSOIL2D(*ctx, stub.fn(), 0.01 - 3.0 * 0.002, 0.002, Fl, Ml, status);
  // By hand: nodes at 0.004, 0.006, 0.008; Fl = -10 (0.002 + 0.006 + 0.004) = -0.12.
  EXPECT_NEAR(Fl, -0.12, 1e-15);
  EXPECT_EQ(F2[0], 0.0);
  EXPECT_NEAR(F2[1], 2.0 * Fl, 1e-15);
  EXPECT_NEAR(F2[2], -3.0 * 2.0 * Fl + 2.0 * Ml, 1e-15);
}

// A battered member: the lateral displacement is -s X + c Y (+ rotation terms) and the
// force returns through the transpose.
TEST_F(CapMember, PlanarBatteredMemberIsWorkConjugate) {
  member(-2.0, 2.0, 2);
  ctx->run.arrays.PILEANGLE(kMember) = 0.3;
  ctx->run.arrays.PILEHORZ(kMember) = 1.5;
  const std::array<double, 3> u{0.02, 0.01, 0.001};
  std::array<double, 3> F2{};
  int status = 0;
  CAPMEMBER2D(*ctx, stub.fn(), F2, u, status);
  ASSERT_EQ(status, 0);
  const double s = std::sin(0.3), c = std::cos(0.3), X = -2.0, Y = 1.5;
  const double vy = -s * u[0] + c * u[1] + (X * c + Y * s) * u[2];
  double Fl = 0.0, Ml = 0.0;
  CAPSOIL2D(*ctx, stub.fn(), vy, u[2], Fl, Ml, status);
  const std::array<double, 3> du{1e-3, -2e-3, 4e-4};
  const double dvy = -s * du[0] + c * du[1] + (X * c + Y * s) * du[2];
  EXPECT_NEAR(F2[0] * du[0] + F2[1] * du[1] + F2[2] * du[2], Fl * dvy + Ml * du[2], 1e-15);
}

}  // namespace
