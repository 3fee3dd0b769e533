// The pile-type and section tables filled by the echo, checked against hand values, and
// the section lookups run on tables made this way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "echo/echo.hpp"
#include "echo/piletypes.hpp"
#include "echo/steps.hpp"
#include "echo/xsect.hpp"
#include "echo_fixture.hpp"
#include "io/single_precision.hpp"
#include "run/files.hpp"
#include "soil/sectprops.hpp"
#include "run/inputedit.hpp"

namespace piletypes_test {

using echotest::EchoFixture;
using trelk::sp;
namespace xs = trelk::echo::xs;

constexpr int kRuntime = trelk::model::fch::RUNTIMEFILE;

// A section of a pile type: FROM, TO, cross section.
struct Sect {
  double from, to;
  int xsect;
};

class PileTypes : public EchoFixture {
 protected:
  void SetUp() override {
    EchoFixture::SetUp();
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime}, ".txt"));
  }

  // Appends an input pile type and returns its number.
  int add_type(double len, int ninc, int kind, const std::vector<Sect>& secs) {
    auto& ai = edit_input(ctx).arrangeinput;
    const int t = ++ai.ntypes;
    auto& p = ai.type(t);
    p.length = len;
    p.ninc = ninc;
    p.kind = kind;
    p.nsect = static_cast<int>(secs.size());
    for (int s = 1; s <= p.nsect; ++s) {
      p.secfrom(s) = secs[static_cast<std::size_t>(s - 1)].from;
      p.secto(s) = secs[static_cast<std::size_t>(s - 1)].to;
      p.secxsec(s) = secs[static_cast<std::size_t>(s - 1)].xsect;
    }
    return t;
  }

  // Appends a uniform elastic cross section (bottom = top, as the reader leaves it).
  trelk::model::CrossSection& add_xsect(double d, double e, double iz, double iy) {
    const int c = ++edit_input(ctx).psectinput.nxsect;
    edit_input(ctx).arrangeinput.nxsect = c;
    auto& x = edit_input(ctx).psectinput.xsect(c);
    x.name = "SECTION " + std::to_string(c);
    for (bool bot : {false, true}) {
      xs::diam(x, bot) = d;
      xs::young(x, bot) = e;
      xs::iz(x, bot) = iz;
      xs::iy(x, bot) = iy;
      xs::area(x, bot) = 10.0;
      xs::perim(x, bot) = 12.0;
      xs::gj(x, bot) = 1.0e6;
    }
    return x;
  }

  int run_echo_types() {
    int status = 0;
    trelk::echo::ECHOTYPES(ctx, status);
    return status;
  }

  trelk::model::Psecttables& ps() { return *ctx.tables.psecttables; }
};

// ---- Moments of inertia and their default ------------------------------------------------

struct MoiCase {
  const char* name;
  int model;
  double d, iz, iy;
  double moi1, moi2;  // expected, worked out by hand
};

class MoiDefault : public PileTypes, public ::testing::WithParamInterface<MoiCase> {};

// 0.0491 as a single is 0.04910000041127205; D = 2 gives D^4 = 16.
const double kDefault16 = 0.04910000041127205 * 16.0;

const MoiCase kMoiCases[] = {
    {"IzZeroTakesTheDefault", 3, 2.0, 0.0, 5.0, kDefault16, 5.0},
    {"IyZeroTakesTheDefault", 3, 2.0, 5.0, 0.0, 5.0, kDefault16},
    // The limit is the single 1e-10 (1.000000013351432e-10): that value is kept, the
    // double 1e-10 just below it is not.
    {"SingleLimitIsKept", 3, 2.0, 1.000000013351432e-10, 7.0, 1.000000013351432e-10, 7.0},
    {"DoubleOneEMinus10IsBelowTheLimit", 3, 2.0, 1e-10, 7.0, kDefault16, 7.0},
    {"NegativeTakesTheDefault", 2, 2.0, -3.0, 7.0, kDefault16, 7.0},
    {"LargeValuesAreCopied", 2, 2.0, 123.5, 7.0, 123.5, 7.0},
};

TEST_P(MoiDefault, FillsMomentAndRigidity) {
  const MoiCase& k = GetParam();
  units(1, k.model);
  add_xsect(k.d, 29.0e6, k.iz, k.iy);
  add_type(480.0, 40, 1, {{0.0, 480.0, 1}});
  ASSERT_EQ(run_echo_types(), 0);
  for (bool bot : {false, true}) {
    auto v = [&](trelk::model::SectPair& p) { return bot ? p.bot(1, 1) : p.top(1, 1); };
    EXPECT_DOUBLE_EQ(v(ps().SECMOI1), k.moi1);
    EXPECT_DOUBLE_EQ(v(ps().SECMOI2), k.moi2);
    EXPECT_DOUBLE_EQ(v(ps().SECEI1), k.moi1 * 29.0e6);
    EXPECT_DOUBLE_EQ(v(ps().SECEI2), k.moi2 * 29.0e6);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoiDefault, ::testing::ValuesIn(kMoiCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Capacities and the curvature at the plastic moment ---------------------------------

struct CapCase {
  int model;
  int specmcap;
  double mpl, limb;      // expected resultants (3-4-5 and 6-8-10 triangles)
  double curv1, curv2;   // expected curvatures
};

class Capacities : public PileTypes, public ::testing::WithParamInterface<CapCase> {};

// Iz = 2, Iy = 4, E = 100: EI1 = 200, EI2 = 400; Mn = 3, Mn2 = 4, Vn = 6, Vn2 = 8.
const CapCase kCapCases[] = {
    {3, 1, 5.0, 10.0, 3.0 / 200.0, 4.0 / 400.0},
    {2, 1, 3.0, 6.0, 3.0 / 200.0, 0.0},
    {3, 0, 5.0, 10.0, 0.0, 0.0},
    {2, 0, 3.0, 6.0, 0.0, 0.0},
};

TEST_P(Capacities, ResultantsAndCurvatures) {
  const CapCase& k = GetParam();
  units(1, k.model);
  auto& x = add_xsect(1.0, 100.0, 2.0, 4.0);
  x.specmcap = k.specmcap;
  for (bool bot : {false, true}) {
    xs::mn(x, bot) = 3.0;
    xs::mn2(x, bot) = 4.0;
    xs::vn(x, bot) = 6.0;
    xs::vn2(x, bot) = 8.0;
  }
  add_type(480.0, 40, 1, {{0.0, 480.0, 1}});
  ASSERT_EQ(run_echo_types(), 0);
  const bool spatial = k.model == 3;
  EXPECT_DOUBLE_EQ(ps().SECMPL.top(1, 1), k.mpl);
  EXPECT_DOUBLE_EQ(ps().SECMPL.bot(1, 1), k.mpl);
  EXPECT_DOUBLE_EQ(ps().SECLIMB.top(1, 1), k.limb);
  EXPECT_DOUBLE_EQ(ps().SECMPL1.top(1, 1), 3.0);
  EXPECT_DOUBLE_EQ(ps().SECLIMB1.bot(1, 1), 6.0);
  // The second-axis columns stay 0 in the planar model.
  EXPECT_DOUBLE_EQ(ps().SECMPL2.top(1, 1), spatial ? 4.0 : 0.0);
  EXPECT_DOUBLE_EQ(ps().SECLIMB2.bot(1, 1), spatial ? 8.0 : 0.0);
  EXPECT_DOUBLE_EQ(ps().SECCURV1.top(1, 1), k.curv1);
  EXPECT_DOUBLE_EQ(ps().SECCURV1.bot(1, 1), k.curv1);
  EXPECT_DOUBLE_EQ(ps().SECCURV2.top(1, 1), k.curv2);
  EXPECT_DOUBLE_EQ(ps().SECCURV2.bot(1, 1), k.curv2);
  EXPECT_EQ(ps().SECEPFLAG(1, 1), k.specmcap);
}

INSTANTIATE_TEST_SUITE_P(Cases, Capacities, ::testing::ValuesIn(kCapCases));

// A tapered section keeps its own bottom values (the lookups interpolate between them).
TEST_F(PileTypes, TaperedSectionHasItsBottomValues) {
  units(1, 3);
  auto& x = add_xsect(2.0, 100.0, 0.0, 0.0);
  x.tapered = 1;
  xs::diam(x, true) = 4.0;
  xs::young(x, true) = 50.0;
  xs::area(x, true) = 30.0;
  add_type(480.0, 40, 2, {{0.0, 480.0, 1}});
  ASSERT_EQ(run_echo_types(), 0);
  EXPECT_EQ(ps().SECTAPER(1, 1), 1);
  EXPECT_DOUBLE_EQ(ps().SECDIAM.top(1, 1), 2.0);
  EXPECT_DOUBLE_EQ(ps().SECDIAM.bot(1, 1), 4.0);
  EXPECT_DOUBLE_EQ(ps().SECAREA.bot(1, 1), 30.0);
  EXPECT_DOUBLE_EQ(ps().SECE.bot(1, 1), 50.0);
  // Default from the diameter of the same end: 0.0491 x 256 at the bottom, x 16 at the top.
  EXPECT_DOUBLE_EQ(ps().SECMOI1.top(1, 1), kDefault16);
  EXPECT_DOUBLE_EQ(ps().SECMOI1.bot(1, 1), 0.04910000041127205 * 256.0);
  EXPECT_DOUBLE_EQ(ps().SECEI1.bot(1, 1), 0.04910000041127205 * 256.0 * 50.0);
}

// ---- Moment-curvature table numbers --------------------------------------------------------

trelk::model::CrossSection& make_nonlinear(trelk::model::CrossSection& x, int type) {
  x.nonlin = 1;
  x.nltype = type;
  return x;
}

TEST_F(PileTypes, TableNumbersFollowTheInputSetsSpatial) {
  units(1, 3);
  edit_input(ctx).mcurves.nusersets = 3;
  make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), 2);
  auto& user = make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), xs::kUserEI);
  xs::mctab1(user) = 2;
  xs::mctab2(user) = 1;
  make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), 7);
  auto& elastic = add_xsect(1.0, 100.0, 1.0, 1.0);
  xs::mctab1(elastic) = 9;  // an elastic section's numbers are never copied
  add_type(480.0, 40, 1, {{0.0, 120.0, 1}, {120.0, 240.0, 2}, {240.0, 360.0, 3}, {360.0, 480.0, 4}});
  ASSERT_EQ(run_echo_types(), 0);

  // The numbers go into the section tables; the cross sections keep what was read.
  const auto& X = ctx.input.psectinput;
  EXPECT_EQ(xs::mctab1(X.xsect(1)), 0);
  EXPECT_EQ(xs::mctab2(X.xsect(1)), 0);
  EXPECT_EQ(xs::mctab1(X.xsect(2)), 2);
  EXPECT_EQ(xs::mctab2(X.xsect(2)), 1);
  EXPECT_EQ(xs::mctab1(X.xsect(3)), 0);
  const int want1[] = {4, 2, 6, 0}, want2[] = {5, 1, 7, 0};
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(ps().SECMCTAB1(1, s), want1[s - 1]) << "section " << s;
    EXPECT_EQ(ps().SECMCTAB2(1, s), want2[s - 1]) << "section " << s;
  }
}

TEST_F(PileTypes, TableNumbersPlanarGiveOnlyTheFirstAxis) {
  units(1, 2);
  edit_input(ctx).mcurves.nusersets = 1;
  make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), 1);
  make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), 9);
  add_type(480.0, 40, 1, {{0.0, 240.0, 1}, {240.0, 480.0, 2}});
  ASSERT_EQ(run_echo_types(), 0);
  EXPECT_EQ(ps().SECMCTAB1(1, 1), 2);
  EXPECT_EQ(ps().SECMCTAB1(1, 2), 3);
  EXPECT_EQ(ps().SECMCTAB2(1, 1), 0);
  EXPECT_EQ(ps().SECMCTAB2(1, 2), 0);
}

// A nonlinear flag other than 1 takes no table number, and the next flag-1 section takes
// the first number after the input sets.
TEST_F(PileTypes, TableNumbersOnlyForFlagOne) {
  units(1, 2);
  edit_input(ctx).mcurves.nusersets = 2;
  auto& two = make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), 7);
  two.nonlin = 2;
  make_nonlinear(add_xsect(1.0, 100.0, 1.0, 1.0), 7);
  add_type(480.0, 40, 1, {{0.0, 240.0, 1}, {240.0, 480.0, 2}});
  ASSERT_EQ(run_echo_types(), 0);
  EXPECT_EQ(ps().SECMCTAB1(1, 1), 0);
  EXPECT_EQ(ps().SECMCTAB1(1, 2), 3);
}

// ---- Pile types and the embedded-cap member ---------------------------------------------

TEST_F(PileTypes, TypesAndIncrementLengths) {
  units(1, 3);
  add_xsect(12.0, 29.0e6, 100.0, 100.0);
  add_type(480.0, 40, 1, {{0.0, 200.0, 1}, {200.0, 480.0, 1}});
  add_type(300.0, 0, 2, {{0.0, 300.0, 1}});  // used by no pile: no increments, never set up
  add_type(100.0, 3, 2, {{0.0, 100.0, 1}});
  edit_input(ctx).caprec.capthkx = 36.0;
  edit_input(ctx).cappassin.nincr = 4;
  ctx.tables.capanl.capwid = 120.0;
  ASSERT_EQ(run_echo_types(), 0);

  const auto& pt = ctx.tables.piletypes;
  EXPECT_EQ(pt.PTNSECT(1), 2);
  EXPECT_EQ(pt.PTNINC(1), 40);
  EXPECT_EQ(pt.PTKIND(1), 1);
  EXPECT_DOUBLE_EQ(pt.PTLENGTH(1), 480.0);
  EXPECT_DOUBLE_EQ(pt.PTINCLEN(1), 12.0);
  EXPECT_DOUBLE_EQ(pt.PTINCLEN(2), 0.0);
  EXPECT_DOUBLE_EQ(pt.PTINCLEN(3), 100.0 / 3.0);
  EXPECT_DOUBLE_EQ(pt.PTINCLEN(4), 9.0);  // the member: 36 / 4
  EXPECT_DOUBLE_EQ(ps().SECFROM(1, 2), 200.0);
  EXPECT_DOUBLE_EQ(ps().SECTO(1, 2), 480.0);
  EXPECT_EQ(ps().SECXSEC(1, 2), 1);
  // End markers: 1.2 as a single (1.2000000476837158) times the length.
  EXPECT_DOUBLE_EQ(ps().SECFROM(1, 3), 1.2000000476837158 * 480.0);
  EXPECT_DOUBLE_EQ(ps().SECFROM(3, 2), 1.2000000476837158 * 100.0);
  EXPECT_DOUBLE_EQ(ps().SECFROM(4, 2), 1.2000000476837158 * 36.0);
}

// The member's type is set up whether the cap is embedded or not, also with no input type.
TEST_F(PileTypes, MemberTypeWithoutEmbeddedCap) {
  for (int ntypes : {0, 2}) {
    SCOPED_TRACE(ntypes);
    trelk::RunContext fresh;
    std::swap(ctx.tables.psecttables, fresh.tables.psecttables);
    ctx.tables.piletypes = fresh.tables.piletypes;
    edit_input(ctx).arrangeinput.ntypes = 0;
    edit_input(ctx).psectinput.nxsect = 0;
    units(1, 3);
    ctx.run.anlctl.ctl(3) = 0;
    if (ntypes > 0) {
      add_xsect(12.0, 29.0e6, 100.0, 100.0);
      add_type(480.0, 40, 1, {{0.0, 480.0, 1}});
      add_type(480.0, 40, 1, {{0.0, 480.0, 1}});
    }
    edit_input(ctx).caprec.capthkx = 30.0;
    edit_input(ctx).cappassin.nincr = 2;
    ctx.tables.capanl.capwid = 96.0;
    ASSERT_EQ(run_echo_types(), 0);
    const int m = ntypes + 1;
    const auto& pt = ctx.tables.piletypes;
    EXPECT_EQ(pt.PTNSECT(m), 1);
    EXPECT_EQ(pt.PTNINC(m), 2);
    EXPECT_EQ(pt.PTKIND(m), 0);
    EXPECT_DOUBLE_EQ(pt.PTLENGTH(m), 30.0);
    EXPECT_DOUBLE_EQ(pt.PTINCLEN(m), 15.0);
    EXPECT_DOUBLE_EQ(ps().SECFROM(m, 1), 0.0);
    EXPECT_DOUBLE_EQ(ps().SECTO(m, 1), 30.0);
    EXPECT_EQ(ps().SECXSEC(m, 1), 0);
    EXPECT_DOUBLE_EQ(ps().SECDIAM.top(m, 1), 96.0);
    EXPECT_DOUBLE_EQ(ps().SECDIAM.bot(m, 1), 96.0);
    EXPECT_DOUBLE_EQ(ps().SECMOI1.top(m, 1), 96.0);
    EXPECT_DOUBLE_EQ(ps().SECMOI2.bot(m, 1), 96.0);
    EXPECT_DOUBLE_EQ(ps().SECE.top(m, 1), 0.0);
    EXPECT_DOUBLE_EQ(ps().SECEI1.top(m, 1), 0.0);
  }
}

// ---- Refusal of a pile without flexural rigidity -----------------------------------------

struct RefuseCase {
  const char* name;
  int model;
  double etop, ebot, d, iz, iy;
  bool refused;
  const char* what;  // part of the message
};

class Rigidity : public PileTypes, public ::testing::WithParamInterface<RefuseCase> {};

const RefuseCase kRefuseCases[] = {
    {"YoungZero", 3, 0.0, 0.0, 12.0, 100.0, 100.0, true, "YOUNG MODULUS IS 0 OR LESS"},
    {"YoungMinusOne", 3, -1.0, -1.0, 12.0, 100.0, 100.0, true, "YOUNG MODULUS IS 0 OR LESS"},
    {"YoungZeroAtTheBottom", 2, 100.0, 0.0, 12.0, 100.0, 100.0, true, "YOUNG MODULUS IS 0 OR LESS"},
    {"YoungNaN", 2, std::nan(""), std::nan(""), 12.0, 100.0, 100.0, true, "YOUNG MODULUS IS 0 OR LESS"},
    {"IzZeroDiameterZero", 2, 100.0, 100.0, 0.0, 0.0, 100.0, true, "MOMENT OF INERTIA IZ"},
    {"IyZeroDiameterZeroSpatial", 3, 100.0, 100.0, 0.0, 100.0, 0.0, true, "MOMENT OF INERTIA IY"},
    // The planar model has no second plane.
    {"IyZeroDiameterZeroPlanar", 2, 100.0, 100.0, 0.0, 100.0, 0.0, false, ""},
    {"IzZeroWithDiameterTakesTheDefault", 3, 100.0, 100.0, 12.0, 0.0, 0.0, false, ""},
};

TEST_P(Rigidity, RefusedWithTheCrossSectionNamed) {
  const RefuseCase& k = GetParam();
  units(1, k.model);
  add_xsect(12.0, 29.0e6, 100.0, 100.0);
  auto& x = add_xsect(k.d, k.etop, k.iz, k.iy);
  x.name = "WEAK SECTION";
  x.tapered = 1;
  xs::young(x, true) = k.ebot;
  add_type(480.0, 40, 1, {{0.0, 240.0, 1}, {240.0, 480.0, 2}});
  const int status = run_echo_types();
  const std::string log = contents(kRuntime);
  if (k.refused) {
    EXPECT_EQ(status, trelk::kStatusInputError);
    EXPECT_NE(log.find("INPUT ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("CROSS SECTION 2 (WEAK SECTION)"), std::string::npos) << log;
    EXPECT_NE(log.find(k.what), std::string::npos) << log;
  } else {
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("INPUT ERROR"), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rigidity, ::testing::ValuesIn(kRefuseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cross section that no pile type uses is not checked; neither is the member's type.
TEST_F(PileTypes, UnusedCrossSectionIsNotRefused) {
  units(1, 3);
  add_xsect(12.0, 29.0e6, 100.0, 100.0);
  add_xsect(12.0, 0.0, 100.0, 100.0);
  add_xsect(12.0, -1.0, 100.0, 100.0);
  add_type(480.0, 40, 1, {{0.0, 480.0, 1}});
  edit_input(ctx).caprec.capthkx = 36.0;
  ctx.tables.capanl.capwid = 120.0;
  EXPECT_EQ(run_echo_types(), 0);
  EXPECT_EQ(contents(kRuntime), "");
}

// The whole echo stops at the refusal: no later table step runs.
TEST_F(PileTypes, RefusalEndsTheEcho) {
  units(1, 3);
  rows3({{}});
  add_xsect(12.0, 0.0, 100.0, 100.0);
  add_type(480.0, 40, 1, {{0.0, 480.0, 1}});
  std::vector<int> steps;
  ctx.seams.echoprobe = [&](trelk::RunContext&, int id, int&) { steps.push_back(id); };
  int status = 0;
  trelk::echo::ECHOINPUT(ctx, status);
  EXPECT_EQ(status, trelk::kStatusInputError);
  EXPECT_EQ(steps, (std::vector<int>{trelk::echo::kStepTableC, trelk::echo::kStepTableD}));
}

// ---- The section lookups on tables made by the echo --------------------------------------

// Section 1 from 0 to 120 (uniform: D 10, E 200); section 2 from 120 to 480, tapered from
// D 10 / E 100 at its top to D 20 / E 50 at its bottom. Pile head at X = 0.
TEST_F(PileTypes, LookupsOnATaperedSecondSection) {
  units(1, 3);
  add_xsect(10.0, 200.0, 5.0, 5.0);
  auto& x = add_xsect(10.0, 100.0, 5.0, 5.0);
  x.tapered = 1;
  xs::diam(x, true) = 20.0;
  xs::young(x, true) = 50.0;
  xs::iz(x, true) = 8.0;
  add_type(480.0, 40, 1, {{0.0, 120.0, 1}, {120.0, 480.0, 2}});
  ASSERT_EQ(run_echo_types(), 0);
  ctx.run.arrays.PILEHEADX(1) = 0.0;
  using namespace trelk::soil;
  // Above the head: the top value of section 1.
  EXPECT_DOUBLE_EQ(PSECTDIAM(ctx, 1, 1, -5.0), 10.0);
  EXPECT_DOUBLE_EQ(PSECTSTEP(ctx, 1, 1, -5.0), 200.0);
  // Inside the tapered section, a quarter down it: 10 + (20 - 10) / 4; EI from 500 to 400.
  EXPECT_DOUBLE_EQ(PSECTDIAM(ctx, 1, 1, 210.0), 12.5);
  EXPECT_DOUBLE_EQ(PSECTEI1(ctx, 1, 1, 210.0), 500.0 + (400.0 - 500.0) / 4.0);
  // On the boundary: the interpolated value is the end of section 1, the step value the
  // Young modulus of section 2 (next-start rule).
  EXPECT_DOUBLE_EQ(PSECTEI1(ctx, 1, 1, 120.0), 1000.0);
  EXPECT_DOUBLE_EQ(PSECTSTEP(ctx, 1, 1, 120.0), 100.0);
  EXPECT_DOUBLE_EQ(PSECTSTEP(ctx, 1, 1, 119.0), 200.0);
  // Beyond the end: the bottom value of the last section.
  EXPECT_DOUBLE_EQ(PSECTDIAM(ctx, 1, 1, 500.0), 20.0);
  EXPECT_DOUBLE_EQ(PSECTMOI1(ctx, 1, 1, 500.0), 8.0);
  EXPECT_DOUBLE_EQ(PSECTSTEP(ctx, 1, 1, 500.0), 100.0);
}

}  // namespace piletypes_test
