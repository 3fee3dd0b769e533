// The cap width that the echo sets for the analysis reaches the p-y curves: after a
// complete echo of a spatial model with an embedded cap 3 ft long and 4 ft wide, the
// embedded-cap pass of the p-y frame builds its curve 5 ft wide, while the cap record
// (which the slab model meshes) and TABLE B keep the width of 4 ft.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "echo/echo.hpp"
#include "soil/py_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;

namespace {

class CapPass : public pytest::PyFixture {};

// Soft clay p at deflection y for width b and depth z (static loading): pu the smaller of
// (3 + gamma z / c + J z / b) c b and 9 c b, y50 = 2.5 e50 b, p = pu / 2 (y / y50)^(1/3).
double soft_clay_p(double c, double gamma, double e50, double J, double b, double z, double y) {
  const double pu = std::fmin((3.0 + gamma * z / c + J * z / b) * c * b, 9.0 * c * b);
  const double y50 = 2.5 * e50 * b;
  return 0.5 * pu * std::cbrt(y / y50);
}

TEST_F(CapPass, TakesTheAnalysisCapWidth) {
  // Pile 1: head 36 in below the ground line, 24 in wide, in soft clay.
  pile(20, 12.0, 24.0, 36.0, -36.0);
  soil({{0.0, 480.0, 1}});
  // The same layer as the soil input gives it: the echo fills the soil tables from it.
  auto& lay = edit_input(ctx).soilinput.layer(1);
  edit_input(ctx).soilinput.nlayers = 1;
  lay.code = 1;
  lay.xtop = 0.0;
  lay.xbot = 480.0;
  for (int j = 1; j <= 2; ++j) {
    lay.val(j, 1) = 0.0347;
    lay.val(j, 2) = 5.0;
    lay.val(j, 6) = 0.01;
  }
  // The same pile as the echo's input row gives it.
  auto& A = ctx.run.arrays;
  ctx.run.anlctl.ctl(2) = 3;
  ctx.run.anlctl.model = 3;
  ctx.run.numconst.nrow3d = ctx.run.numconst.npiles = 1;
  A.PILEINP3D(1, 1) = A.PILEINP3D(1, 2) = 2;
  A.PILEINP3D(1, 3) = 1;
  A.PILEINP3D(1, 5) = A.PILEINP3D(1, 6) = 1;  // user curves: no curve is generated
  for (int j : {3, 4, 5, 6, 7}) A.PILEINPR3D(1, j) = 1.0;
  A.PILEINPR3D(1, 8) = 36.0;
  A.PILEINPR3D(1, 12) = 90.0;
  A.PILEINPR3D(1, 14) = -36.0;
  // An embedded cap 3 ft by 4 ft, 3 ft thick (inches inside).
  ctx.run.anlctl.ctl(3) = 1;
  edit_input(ctx).caprec.capleny = 36.0;
  edit_input(ctx).caprec.capwidz = 48.0;
  edit_input(ctx).caprec.capthkx = 36.0;
  // The echo fills the pile-type tables from the input: the same type 1 (20 increments of
  // 12 in, one section 24 in wide).
  edit_input(ctx).arrangeinput.ntypes = 1;
  auto& pt = edit_input(ctx).arrangeinput.type(1);
  pt.nsect = 1;
  pt.ninc = 20;
  pt.length = 240.0;
  pt.kind = 1;
  pt.secfrom(1) = 0.0;
  pt.secto(1) = 240.0;
  pt.secxsec(1) = 1;
  edit_input(ctx).psectinput.nxsect = edit_input(ctx).arrangeinput.nxsect = 1;
  auto& xs = edit_input(ctx).psectinput.xsect(1);
  xs.dimtop(1) = xs.dimbot(1) = 24.0;
  xs.proptop(3) = xs.propbot(3) = xs.proptop(4) = xs.propbot(4) = 1000.0;
  xs.proptop(9) = xs.propbot(9) = 29.0e6;

  int status = 0;
  echo::ECHOINPUT(ctx, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.tables.capanl.capwid, 60.0);
  EXPECT_EQ(ctx.input.caprec.capwidz, 48.0);
  EXPECT_NE(contents(pytest::kEcho).find("     WIDTH, ZZ    ( FT ) =    4.000       \n"), std::string::npos);
  ASSERT_EQ(A.PILEHEADX(1), 36.0);
  ASSERT_EQ(A.PILEGROUND(1), -36.0);

  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.5;
  run(status);
  ASSERT_EQ(status, 0);
  const double at5ft = soft_clay_p(5.0, 0.0347, 0.01, 0.5, 60.0, 36.0, 0.5);
  const double at4ft = soft_clay_p(5.0, 0.0347, 0.01, 0.5, 48.0, 36.0, 0.5);
  EXPECT_NEAR(A.PILEGRDX1(1), at5ft, 1e-6 * at5ft);
  EXPECT_GT(std::fabs(A.PILEGRDX1(1) - at4ft), 0.1 * at4ft);
  // the ordinary pass keeps the pile's own width at node 1
  const double pile2ft = soft_clay_p(5.0, 0.0347, 0.01, 0.5, 24.0, 36.0, 0.5);
  EXPECT_NEAR(ESEC[1] * 0.5, pile2ft, 1e-6 * pile2ft);
}

}  // namespace
