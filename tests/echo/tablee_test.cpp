// TABLE E: pile types, pile sections, cross-section descriptions and the table of
// cross-section properties, against golden blocks checked by hand against the templates.
#include <gtest/gtest.h>

#include <string>

#include "echo/piletypes.hpp"
#include "echo/steps.hpp"
#include "echo/xsect.hpp"
#include "echo_fixture.hpp"
#include "run/inputedit.hpp"

namespace {

using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;
namespace xs = trelk::echo::xs;
using trelk::model::CrossSection;

class TableE : public EchoFixture {
 protected:
  CrossSection& xsect(const std::string& name) {
    const int c = ++edit_input(ctx).psectinput.nxsect;
    edit_input(ctx).arrangeinput.nxsect = c;
    auto& x = edit_input(ctx).psectinput.xsect(c);
    x.name = name;
    return x;
  }
  void type(double len, int ninc, int kind, std::initializer_list<std::tuple<double, double, int>> secs) {
    const int t = ++edit_input(ctx).arrangeinput.ntypes;
    auto& p = edit_input(ctx).arrangeinput.type(t);
    p.length = len;
    p.ninc = ninc;
    p.kind = kind;
    int s = 0;
    for (const auto& [f, to, c] : secs) {
      ++s;
      p.secfrom(s) = f;
      p.secto(s) = to;
      p.secxsec(s) = c;
    }
    p.nsect = s;
  }
  std::string table_e() {
    int status = 0;
    trelk::echo::ECHOTYPES(ctx, status);
    EXPECT_EQ(status, 0);
    return contents(kEcho);
  }
};

// A steel pipe 16 in x 0.5 in with a specified moment capacity, in inches and pounds.
void pipe(CrossSection& x) {
  x.shape = 1;
  x.specmcap = 1;
  for (bool bot : {false, true}) {
    (bot ? x.dimbot : x.dimtop)(1) = 16.0;
    (bot ? x.dimbot : x.dimtop)(2) = 15.0;
    xs::shearmod(x, bot) = 11.2e6;
    xs::area(x, bot) = 24.35;
    xs::iz(x, bot) = 731.9;
    xs::iy(x, bot) = 731.9;
    xs::gj(x, bot) = 1.639e10;
    xs::mn(x, bot) = 4.326e6;
    xs::mn2(x, bot) = 4.326e6;
    xs::vn(x, bot) = 263000.0;
    xs::young(x, bot) = 29.0e6;
    xs::perim(x, bot) = 50.27;
  }
}

TEST_F(TableE, SpatialKipsElasticPipe) {
  units(1, 3, 1);
  pipe(xsect("STEEL PIPE 16 IN"));
  type(480.0, 40, 1, {{0.0, 240.0, 1}, {240.0, 480.0, 1}});
  EXPECT_EQ(table_e(), golden_block("tablee.txt", "spatial_kips_pipe"));
}

}  // namespace

namespace {

// Planar model in SI (internal metres and kilonewtons): a tapered section of shape code
// 5 (printed as an H section with the I/H dimensions), a general elastic section without
// a specified moment capacity, a user-defined EI section and a round concrete shaft with
// a manual bar layout.
TEST_F(TableE, PlanarSiTaperedGeneralAndNonlinear) {
  units(2, 2);
  auto& t = xsect("TAPERED H");
  t.shape = 5;
  t.tapered = 1;
  t.specmcap = 1;
  const double top[] = {0.3, 0.0, 0.31, 0.3, 0.0, 0.0, 0.015, 0.01};
  for (int j = 1; j <= 8; ++j) {
    t.dimtop(j) = top[j - 1];
    t.dimbot(j) = 2.0 * top[j - 1];
  }
  xs::young(t, false) = 2.0e8;
  xs::young(t, true) = 1.0e8;
  xs::mn(t, false) = 500.0;
  xs::mn(t, true) = 250.0;
  xs::area(t, false) = 0.01;
  xs::area(t, true) = 0.02;
  xs::iz(t, false) = 1.5e-4;
  xs::iz(t, true) = 3.0e-4;
  xs::perim(t, false) = 1.2;
  xs::perim(t, true) = 2.4;
  xs::vn(t, false) = xs::vn(t, true) = 800.0;

  auto& g = xsect("GENERAL");
  g.dimtop(1) = g.dimbot(1) = 0.5;
  xs::young(g, false) = xs::young(g, true) = 3.0e7;
  xs::area(g, false) = xs::area(g, true) = 0.19635;
  xs::iz(g, false) = xs::iz(g, true) = 0.0030680;

  auto& u = xsect("USER EI");
  u.nonlin = 1;
  u.nltype = 10;
  u.dimtop(1) = u.dimbot(1) = 0.6;
  xs::young(u, false) = xs::young(u, true) = 2.5e7;
  xs::iz(u, false) = 0.0064;
  xs::mctab1(u) = 0;

  auto& r = xsect("SHAFT MANUAL BARS");
  r.nonlin = 1;
  r.nltype = 2;
  r.dimtop(1) = r.dimbot(1) = 0.9;
  r.nldim(1) = 0.9;
  r.nlmat(2) = 28000.0;
  r.reinfi(1) = 2;
  r.reinfi(2) = 2;
  r.reinfr(4) = 2.0e8;
  r.reinfr(5) = 420000.0;
  r.nrebars = 2;
  r.rebar(1) = {1, 0.000510, 0.35, 0.0, 0.0254};
  r.rebar(2) = {2, 0.000510, -0.35, 0.0, 0.0254};
  xs::young(r, false) = xs::young(r, true) = 2.6e7;

  type(20.0, 20, 2, {{0.0, 20.0, 1}});
  EXPECT_EQ(table_e(), golden_block("tablee.txt", "planar_si"));
}

// Spatial model, pounds: the edge cases of the nonlinear descriptions. A cased shaft
// whose casing thickness is 0 and without a steel section; a concrete pile without bars;
// an unconfined shaft whose strain-hardening flag is set; a prestressed pile of strand
// type 12; a confined rectangular pile with strain hardening.
TEST_F(TableE, SpatialNonlinearEdgeCases) {
  units(1, 3, 0);
  auto& c3 = xsect("CASED SHAFT");
  c3.nonlin = 1;
  c3.nltype = 3;
  c3.dimtop(1) = 36.0;
  c3.nldim(1) = 36.0;
  c3.nldim(5) = 37.0;
  c3.nldim(6) = 0.0;
  c3.nlmat(2) = 4000.0;
  c3.nlopt(2) = 0;
  xs::young(c3, false) = 3.6e6;

  auto& c2 = xsect("UNCONFINED SHAFT");
  c2.nonlin = 1;
  c2.nltype = 2;
  c2.nldim(1) = 30.0;
  c2.nlmat(2) = 5000.0;
  c2.confi(1) = 0;
  c2.confi(6) = 1;
  xs::young(c2, false) = 4.0e6;

  auto& c4 = xsect("PRESTRESSED ROUND");
  c4.nonlin = 1;
  c4.nltype = 4;
  c4.nldim(1) = 24.0;
  c4.nldim(3) = 12.0;
  c4.nlmat(2) = 6000.0;
  c4.strandi(1) = 8;
  c4.strandi(2) = 0;
  c4.strandi(3) = 12;
  c4.strandr(1) = 0.153;
  c4.strandr(2) = 0.5;
  c4.strandr(3) = 3.0;
  c4.strandr(4) = 270000.0;
  c4.strandr(5) = 24000.0;
  c4.lastr2(1) = 30000.0;
  c4.lastr2(2) = 0.2;
  c4.lastr2(3) = 28.5e6;
  xs::young(c4, false) = 4.4e6;

  auto& c1 = xsect("CONFINED RECT");
  c1.nonlin = 1;
  c1.nltype = 1;
  c1.dimtop(1) = 20.0;
  c1.nldim(1) = 18.0;
  c1.nldim(2) = 24.0;
  c1.nlmat(2) = 4000.0;
  c1.reinfi(1) = 4;
  c1.reinfi(2) = 1;
  c1.reinfr(1) = 0.79;
  c1.reinfr(2) = 1.0;
  c1.reinfr(3) = 2.5;
  c1.reinfr(4) = 29.0e6;
  c1.reinfr(5) = 60000.0;
  c1.nrebars = 1;
  c1.rebar(1) = {1, 0.79, 6.5, 9.5, 1.0};
  c1.confi(1) = 1;
  c1.confi(3) = 10;
  c1.confi(4) = 2;
  c1.confi(5) = 3;
  c1.confi(6) = 1;
  c1.confr(1) = 0.11;
  c1.confr(2) = 0.375;
  c1.confr(3) = 4.0;
  c1.confr(4) = 60000.0;
  c1.lastr1(1) = 0.008;
  c1.lastr1(2) = 0.09;
  c1.lastr1(3) = 1.5;
  xs::young(c1, false) = 3.6e6;

  EXPECT_EQ(table_e(), golden_block("tablee.txt", "spatial_nonlinear"));
}

}  // namespace

namespace {

// Spatial model, kips: the steel nonlinear types, a cased shaft with an embedded AISC
// section, an elastic AISC pipe and a tapered circular pipe without a specified moment
// capacity (no plastic-moment line).
TEST_F(TableE, SpatialKipsSteelAndAisc) {
  units(1, 3, 1);
  auto& p7 = xsect("STEEL PIPE");
  p7.nonlin = 1;
  p7.nltype = 7;
  p7.dimtop(1) = 14.0;
  p7.nldim(7) = 14.0;
  p7.nldim(8) = 0.5;
  p7.nlmat(5) = 29.0e6;
  p7.nlmat(6) = 50000.0;

  auto& h8 = xsect("HP 14X73");
  h8.nonlin = 1;
  h8.nltype = 8;
  h8.nlopt(1) = 1;
  h8.dimtop(1) = 14.6;
  const double ih[] = {14.585, 13.61, 0.505, 0.505};
  for (int j = 0; j < 4; ++j) h8.nldim(7 + j) = ih[j];
  h8.nlmat(5) = 29.0e6;
  h8.nlmat(6) = 50000.0;

  auto& a9 = xsect("AISC PIPE");
  a9.nonlin = 1;
  a9.nltype = 9;
  a9.nlopt(3) = 12;
  a9.nlopt(4) = 0;
  a9.nlname = "PIPE12XS";
  a9.dimtop(1) = 12.75;
  a9.nldim(7) = 12.75;
  a9.nldim(8) = 0.5;
  a9.nlmat(5) = 29.0e6;
  a9.nlmat(6) = 35000.0;

  auto& c3 = xsect("CASED WITH W");
  c3.nonlin = 1;
  c3.nltype = 3;
  c3.nldim(1) = 48.0;
  c3.nldim(5) = 48.0;
  c3.nldim(6) = 0.375;
  c3.nldim(7) = 12.0;
  c3.nldim(8) = 12.2;
  c3.nldim(9) = 0.64;
  c3.nldim(10) = 0.39;
  c3.nlmat(2) = 4000.0;
  c3.nlmat(3) = 29.0e6;
  c3.nlmat(4) = 36000.0;
  c3.nlmat(5) = 29.0e6;
  c3.nlmat(6) = 50000.0;
  c3.nlopt(2) = 3;
  c3.nlopt(3) = 0;
  c3.nlname = "W12X53";
  xs::young(c3, false) = 3.6e6;

  auto& e5 = xsect("ELASTIC AISC PIPE");
  e5.shape = 5;
  e5.aiscfam = 12;
  e5.aiscdflag = 1;
  e5.name2 = "PIPE10STD";
  e5.aiscwall = 0.365;
  e5.dimtop(1) = e5.dimbot(1) = 10.75;
  e5.dimtop(2) = e5.dimbot(2) = 10.02;
  xs::young(e5, false) = xs::young(e5, true) = 29.0e6;
  xs::shearmod(e5, false) = xs::shearmod(e5, true) = 11.2e6;

  auto& t1 = xsect("TAPERED PIPE");
  t1.shape = 1;
  t1.tapered = 1;
  t1.dimtop(1) = 18.0;
  t1.dimbot(1) = 12.0;
  t1.dimtop(2) = 17.0;
  t1.dimbot(2) = 11.0;
  xs::young(t1, false) = xs::young(t1, true) = 29.0e6;
  xs::shearmod(t1, false) = xs::shearmod(t1, true) = 11.2e6;
  xs::mn(t1, false) = 3.0e6;  // no flag: not printed
  xs::iz(t1, false) = 800.0;
  xs::iz(t1, true) = 300.0;
  xs::iy(t1, false) = 800.0;
  xs::iy(t1, true) = 300.0;

  edit_input(ctx).mcurves.nusersets = 2;
  EXPECT_EQ(table_e(), golden_block("tablee.txt", "spatial_kips_steel"));
}

}  // namespace

namespace {

// A nonlinear flag other than 1 makes the section nonlinear (description, nonlinear
// heading) but only flag 1 gives a row of the nonlinear table. The table leaves the cross
// sections as read (their table numbers go into the section tables).
TEST_F(TableE, NonlinearTableListsOnlyFlagOne) {
  units(1, 2);
  auto& a = xsect("FLAG TWO");
  a.nonlin = 2;
  a.nltype = 7;
  a.dimtop(1) = 11.0;
  auto& b = xsect("FLAG ONE");
  b.nonlin = 1;
  b.nltype = 7;
  b.dimtop(1) = 22.0;
  const std::string text = table_e();
  const auto at = text.find("         NONLINEAR SECTIONS");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("         ELASTIC SECTIONS"), std::string::npos);
  EXPECT_NE(text.find("SECTION NAME        : FLAG TWO"), std::string::npos);
  const std::string table = text.substr(at);
  EXPECT_EQ(table.find("\n         1      "), std::string::npos) << table;
  EXPECT_NE(table.find("\n         2             22.0000"), std::string::npos) << table;
  EXPECT_EQ(xs::mctab1(ctx.input.psectinput.xsect(1)), 0);
  EXPECT_EQ(xs::mctab1(ctx.input.psectinput.xsect(2)), 0);
}

}  // namespace

namespace {

// Consistent units: lengths of the sections carry a blank unit, stresses F/L**2, the long
// length unit is L (values divided by 12 like every system but SI).
TEST_F(TableE, ConsistentUnitTexts) {
  units(3, 2);
  auto& g = xsect("GENERAL");
  g.dimtop(1) = g.dimbot(1) = 12.0;
  xs::young(g, false) = xs::young(g, true) = 3000.0;
  type(480.0, 40, 1, {{0.0, 480.0, 1}});
  const std::string text = table_e();
  EXPECT_NE(text.find("       PROP   SECTS   INC     PILE TYPE      LENGTH,  L\n"), std::string::npos) << text;
  EXPECT_NE(text.find("         1      1      40          1             40.000 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("       PROP    SECT      FROM, L         TO, L    CROSS SECT\n"), std::string::npos) << text;
  EXPECT_NE(text.find("      EQUIVALENT DIAMETER :       12.0000    \n"), std::string::npos) << text;
  EXPECT_NE(text.find("      YOUNG MODULUS       :       3000.00   F/ L**2 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("       SECT           DIAM,          PERIM,      AREA,  **2      I,  **4     Mn,  F- L      Vn,  F\n"),
            std::string::npos)
      << text;
}

}  // namespace
