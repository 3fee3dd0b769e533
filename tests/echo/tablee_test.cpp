// TABLE E: pile types, pile sections, cross-section descriptions and the table of
// cross-section properties, against golden blocks checked by hand against the templates.
#include <gtest/gtest.h>

#include <string>

#include "echo/piletypes.hpp"
#include "echo/steps.hpp"
#include "echo/xsect.hpp"
#include "echo_fixture.hpp"

namespace {

using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;
namespace xs = trelk::echo::xs;
using trelk::model::CrossSection;

class TableE : public EchoFixture {
 protected:
  CrossSection& xsect(const std::string& name) {
    const int c = ++ctx.psectinput.nxsect;
    ctx.arrangeinput.nxsect = c;
    auto& x = ctx.psectinput.xsect(c);
    x.name = name;
    return x;
  }
  void type(double len, int ninc, int kind, std::initializer_list<std::tuple<double, double, int>> secs) {
    const int t = ++ctx.arrangeinput.ntypes;
    auto& p = ctx.arrangeinput.type(t);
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
