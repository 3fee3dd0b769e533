// TABLE J and MCSETS: the user sets with their elastic-plastic shape test, the sets of the
// nonlinear cross sections in the numbering of the pile-type tables, the copy of the
// host's moment-curvature account, and the refusals of sets the rigidity routine cannot
// use. The report block is checked against a golden block built by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/status.hpp"
#include "echo/steps.hpp"
#include "echo/xsect.hpp"
#include "echo_fixture.hpp"
#include "model/channels.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;

namespace mcsets_test {

constexpr int kRuntime = model::fch::RUNTIMEFILE;
constexpr int kMcv = model::fch::MOMCURVFILE;

using Points = std::vector<std::pair<double, double>>;  // (moment, curvature)
struct Level {
  double axial;
  Points pts;
};

template <class Curve>
void put_points(Curve& c, const Points& p) {
  c.npts = static_cast<int>(p.size());
  c.mom.resize(c.npts);
  c.curv.resize(c.npts);
  for (int i = 1; i <= c.npts; ++i) {
    c.mom(i) = p[static_cast<std::size_t>(i - 1)].first;
    c.curv(i) = p[static_cast<std::size_t>(i - 1)].second;
  }
}

class McSets : public EchoFixture {
 protected:
  void SetUp() override {
    EchoFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(ctx, dir_, {kRuntime}, ".txt"));
    account({});
  }
  // The host's account, opened for reading as the run driver opens it.
  void account(const std::vector<std::string>& lines) {
    const std::string p = dir_ + "/account.mcv";
    std::ofstream f(p);
    for (const auto& l : lines) f << l << "\n";
    f.close();
    ASSERT_EQ(ctx.run.units.open(kMcv, p, io::Access::Read), 0);
  }
  void user_sets(const std::vector<std::vector<Level>>& sets) {
    auto& in = edit_input(ctx).mcurves;
    in.nusersets = static_cast<int>(sets.size());
    in.user.resize(in.nusersets);
    for (int s = 1; s <= in.nusersets; ++s) {
      const auto& ls = sets[static_cast<std::size_t>(s - 1)];
      auto& us = in.user(s);
      us.ncurves = static_cast<int>(ls.size());
      us.curve.resize(us.ncurves);
      for (int c = 1; c <= us.ncurves; ++c) {
        us.curve(c).axial = ls[static_cast<std::size_t>(c - 1)].axial;
        put_points(us.curve(c), ls[static_cast<std::size_t>(c - 1)].pts);
      }
    }
  }
  // Cross section x: nonlinear of type `type` with its elastic-plastic flag.
  void section(int x, int type, int epflag) {
    edit_input(ctx).psectinput.nxsect = std::max(ctx.input.psectinput.nxsect, x);
    auto& s = edit_input(ctx).psectinput.xsect(x);
    s.nonlin = 1;
    s.nltype = type;
    echo::xs::mcepflag(s) = epflag;
  }
  // The moment-curvature data of cross section x for axis d: the curves of section 18
  // and, when given, the elastic-plastic lists of section 19 with their numbers a and b.
  void mcdata(int x, int d, const std::vector<Level>& levels, const std::vector<Points>& ep = {}, int a = 0,
              int b = 0) {
    for (auto* sd : {&edit_input(ctx).mcurves.sec18, &edit_input(ctx).mcurves.sec19}) {
      sd->nsets = std::max(sd->nsets, x);
      if (sd->dir(d).size() < x) {
        model::InputList<model::McSectionSet> keep = sd->dir(d);
        sd->dir(d).resize(x);
        for (int i = 1; i <= keep.size(); ++i) sd->dir(d)(i) = keep(i);
      }
    }
    auto& s18 = edit_input(ctx).mcurves.sec18.dir(d)(x);
    s18.ncurves = static_cast<int>(levels.size());
    s18.curve.resize(s18.ncurves);
    for (int c = 1; c <= s18.ncurves; ++c) {
      s18.curve(c).r1 = levels[static_cast<std::size_t>(c - 1)].axial;
      put_points(s18.curve(c), levels[static_cast<std::size_t>(c - 1)].pts);
    }
    auto& s19 = edit_input(ctx).mcurves.sec19.dir(d)(x);
    s19.ncurves = static_cast<int>(ep.size());
    s19.curve.resize(s19.ncurves);
    for (int c = 1; c <= s19.ncurves; ++c) {
      put_points(s19.curve(c), ep[static_cast<std::size_t>(c - 1)]);
      s19.curve(c).i1 = a;
      s19.curve(c).i2 = b;
    }
  }
  int run() {
    int status = 0;
    echo::ECHOMCSETS(ctx, status);
    return status;
  }
  std::string runtime() { return contents(kRuntime); }
};

const Points kEp3 = {{0.0, 0.0}, {500.0, 0.001}, {500.0, 0.01}};
const Points kEp5 = {{-400.0, -0.02}, {-400.0, -0.002}, {0.0, 0.0}, {500.0, 0.001}, {500.0, 0.01}};
const Points kFour = {{0.0, 0.0}, {300.0, 0.001}, {450.0, 0.003}, {500.0, 0.01}};

// Control value 9 = 0 with two user sets: no TABLE J heading, no user set copied, the
// count 2 and the first set of a cross section numbered 3 (spatial: 3 and 4).
TEST_F(McSets, NoNonlinearRigidityKeepsTheNumbering) {
  units(1, 3);
  user_sets({{{0.0, kEp3}}, {{0.0, kEp3}}});
  section(1, 1, 0);
  mcdata(1, 1, {{10.0, kFour}});
  mcdata(1, 2, {{20.0, kEp3}});
  account({"ACCOUNT"});
  ASSERT_EQ(run(), 0);
  const auto& ms = ctx.tables.mcsets;
  EXPECT_EQ(ms.count, 2);
  ASSERT_EQ(ms.set.size(), 4);
  EXPECT_EQ(ms.set(1).curve.size(), 0);
  EXPECT_EQ(ms.set(3).curve(1).axial, 10.0);
  EXPECT_EQ(ms.set(3).curve(1).npts, 4);
  EXPECT_EQ(ms.set(4).curve(1).axial, 20.0);
  const std::string e = contents(kEcho);
  EXPECT_EQ(e.find("TABLE J"), std::string::npos);
  EXPECT_EQ(e, "\n\n       INTERNALLY GENERATED MOMENT CURVATURE\n\nACCOUNT \n");
}

// The exact shape test of the user sets in both forms of control value 10.
struct ShapeCase {
  const char* name;
  int ctl10;
  std::vector<Points> curves;
  int epflag;
};

class Shape : public McSets, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shape, UserSetFlag) {
  const auto& c = GetParam();
  units(1, 3);
  ctx.run.anlctl.ctl(9) = 1;
  ctx.run.anlctl.ctl(10) = c.ctl10;
  std::vector<Level> levels;
  double p = 0.0;
  for (const auto& pts : c.curves) levels.push_back({p += 100.0, pts});
  user_sets({levels});
  ASSERT_EQ(run(), 0) << runtime();
  const auto& st = ctx.tables.mcsets.set(1);
  EXPECT_EQ(st.epflag, c.epflag);
  for (int k = 1; k <= st.curve.size(); ++k) {
    const auto& v = st.curve(k);
    EXPECT_EQ(v.epnpts, c.epflag == 1 ? v.npts : 0);
    if (c.epflag == 1) {
      for (int i = 1; i <= v.npts; ++i) EXPECT_EQ(v.epmom(i), v.mom(i));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shape,
    ::testing::Values(ShapeCase{"sym3", 0, {kEp3}, 1}, ShapeCase{"sym3_nonsym_ctl", 1, {kEp3}, 0},
                      ShapeCase{"nonsym5", 1, {kEp5}, 1}, ShapeCase{"nonsym5_sym_ctl", 0, {kEp5}, 0},
                      ShapeCase{"one_four_point_curve", 0, {kEp3, kFour}, 0},
                      ShapeCase{"unequal_yield_moment", 0, {{{0.0, 0.0}, {500.0, 0.001}, {501.0, 0.01}}}, 0},
                      ShapeCase{"origin_moved", 0, {{{0.0, 1e-9}, {500.0, 0.001}, {500.0, 0.01}}}, 0},
                      ShapeCase{"no_curves", 0, {}, 1}),
    [](const auto& i) { return std::string(i.param.name); });

// A spatial concrete section and a user-defined-EI section with one user set: sets 2 and
// 3 from the concrete section, none for the EI section; the planar model makes set 2
// only. The report holds the heading and the whole account.
TEST_F(McSets, SectionSetsSpatialAndPlanar) {
  for (int model : {3, 2}) {
    ctx.tables.mcsets = {};
    units(1, model);
    ctx.run.anlctl.ctl(9) = 1;
    user_sets({{{0.0, kEp3}}});
    section(1, 1, 0);
    section(2, echo::xs::kUserEI, 0);
    mcdata(1, 1, {{10.0, kFour}, {20.0, kFour}});
    mcdata(1, 2, {{30.0, kFour}});
    mcdata(2, 1, {{99.0, kFour}});
    mcdata(2, 2, {{99.0, kFour}});
    account({"LINE 1", "LINE 2"});
    ASSERT_EQ(run(), 0) << runtime();
    const auto& ms = ctx.tables.mcsets;
    ASSERT_EQ(ms.set.size(), model == 3 ? 3 : 2) << model;
    EXPECT_EQ(ms.set(2).curve.size(), 2);
    EXPECT_EQ(ms.set(2).curve(2).axial, 20.0);
    EXPECT_EQ(ms.set(2).curve(2).mom(3), 450.0);
    if (model == 3) { EXPECT_EQ(ms.set(3).curve(1).axial, 30.0); }
    const std::string e = contents(kEcho);
    EXPECT_NE(e.find("\n\n       INTERNALLY GENERATED MOMENT CURVATURE\n\nLINE 1 \nLINE 2 \n"), std::string::npos);
    ctx.run.units.open(kEcho, file(kEcho), io::Access::Write);
  }
}

// Elastic-plastic descriptions of a section: 3 points (point 0, a, n) for symmetric
// sections; 5 points (0, a, origin, b, n) for non-symmetric ones, n from each axis's own
// data.
TEST_F(McSets, SectionElasticPlasticPoints) {
  units(1, 3);
  ctx.run.anlctl.ctl(9) = 1;
  ctx.run.anlctl.ctl(10) = 1;
  section(1, 1, 1);
  const Points ep1 = {{-9.0, -0.9}, {-5.0, -0.5}, {0.0, 0.0}, {6.0, 0.6}, {7.0, 0.7}, {8.0, 0.8}};  // n = 5
  const Points ep2 = {{-3.0, -0.3}, {-2.0, -0.2}, {2.0, 0.2}, {4.0, 0.4}};                          // n = 3
  mcdata(1, 1, {{10.0, kFour}}, {ep1}, 1, 3);
  mcdata(1, 2, {{10.0, kFour}}, {ep2}, 1, 2);
  ASSERT_EQ(run(), 0) << runtime();
  const auto& a1 = ctx.tables.mcsets.set(1);
  const auto& a2 = ctx.tables.mcsets.set(2);
  ASSERT_EQ(a1.epflag, 1);
  ASSERT_EQ(a2.epflag, 1);
  const auto& c1 = a1.curve(1);
  const auto& c2 = a2.curve(1);
  ASSERT_EQ(c1.epnpts, 5);
  ASSERT_EQ(c2.epnpts, 5);
  const double m1[] = {-9.0, -5.0, 0.0, 6.0, 8.0}, m2[] = {-3.0, -2.0, 0.0, 2.0, 4.0};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(c1.epmom(i), m1[i - 1]) << i;
    EXPECT_EQ(c1.epcurv(i), m1[i - 1] / 10.0) << i;
    EXPECT_EQ(c2.epmom(i), m2[i - 1]) << i;
  }
  // Symmetric: point 0, point a, point n.
  ctx.tables.mcsets = {};
  ctx.run.anlctl.ctl(10) = 0;
  mcdata(1, 1, {{10.0, kFour}}, {ep1}, 3, 0);
  ctx.run.anlctl.model = ctx.run.anlctl.ctl(2) = 2;
  account({});
  ASSERT_EQ(run(), 0) << runtime();
  const auto& s = ctx.tables.mcsets.set(1).curve(1);
  ASSERT_EQ(s.epnpts, 3);
  EXPECT_EQ(s.epmom(1), -9.0);
  EXPECT_EQ(s.epmom(2), 6.0);
  EXPECT_EQ(s.epmom(3), 8.0);
}

// TABLE J byte for byte: one user set of one elastic-plastic curve, forces in kips.
TEST_F(McSets, TableJByteForByte) {
  units(1, 3, 1);
  ctx.run.anlctl.ctl(9) = 1;
  user_sets({{{100000.0, {{0.0, 0.0}, {500000.0, 0.001}, {500000.0, 0.01}}}}});
  ASSERT_EQ(run(), 0) << runtime();
  EXPECT_EQ(contents(kEcho), golden_block("mcsets.txt", "table_j"));
}

// The refusals with the nonlinear rigidity asked for: equal or descending axial loads in
// a set, a pile section naming a set that is not given, elastic-plastic numbers outside
// the data.
TEST_F(McSets, EqualAxialLoadsRefused) {
  units(1, 3);
  ctx.run.anlctl.ctl(9) = 1;
  user_sets({{{0.0, kFour}, {50.0, kFour}}, {{50.0, kFour}, {50.0, kFour}}});
  EXPECT_EQ(run(), kStatusInputError);
  EXPECT_NE(runtime().find("MOMENT-CURVATURE SET 2: THE AXIAL LOADS OF ITS CURVES 1 AND 2 ARE NOT IN STRICTLY "
                           "ASCENDING ORDER"),
            std::string::npos);
}

TEST_F(McSets, DescendingSectionLevelsRefused) {
  units(1, 2);
  ctx.run.anlctl.ctl(9) = 1;
  section(1, 1, 0);
  mcdata(1, 1, {{20.0, kFour}, {10.0, kFour}});
  EXPECT_EQ(run(), kStatusInputError);
  EXPECT_NE(runtime().find("MOMENT-CURVATURE SET 1:"), std::string::npos);
  // Without the nonlinear rigidity nothing reads the sets: no refusal.
  ctx.tables.mcsets = {};
  ctx.run.anlctl.ctl(9) = 0;
  ctx.run.units.open(kRuntime, file(kRuntime), io::Access::Write);
  account({});
  EXPECT_EQ(run(), 0);
}

TEST_F(McSets, SectionNamingAMissingSetRefused) {
  units(1, 3);
  ctx.run.anlctl.ctl(9) = 1;
  user_sets({{{0.0, kFour}}});
  ctx.tables.piletypes.PTNSECT(1) = 1;
  ctx.tables.psecttables->SECXSEC(1, 1) = 4;
  ctx.tables.psecttables->SECMCTAB1(1, 1) = 1;
  ctx.tables.psecttables->SECMCTAB2(1, 1) = 2;
  EXPECT_EQ(run(), kStatusInputError);
  EXPECT_NE(runtime().find("CROSS SECTION 4 NAMES MOMENT-CURVATURE SET 2"), std::string::npos);
}

TEST_F(McSets, ElasticPlasticNumbersOutsideTheDataRefused) {
  units(1, 2);
  ctx.run.anlctl.ctl(9) = 1;
  section(1, 1, 1);
  mcdata(1, 1, {{10.0, kFour}}, {kEp3}, 3, 0);  // points 0..2: a = 3 is not there
  EXPECT_EQ(run(), kStatusInputError);
  EXPECT_NE(runtime().find("CROSS SECTION 1:"), std::string::npos);
}

// A read error of the account (here: a file whose reads fail with an I/O error, the
// unmapped start of the process's memory file) ends the step with the file-error status
// and a message.
TEST_F(McSets, ReadErrorOfTheAccount) {
  units(1, 2);
  section(1, 1, 0);
  mcdata(1, 1, {{10.0, kFour}});
  if (ctx.run.units.open(kMcv, "/proc/self/mem", io::Access::Read) != 0) GTEST_SKIP() << "no memory file here";
  EXPECT_EQ(run(), kStatusFileError);
  EXPECT_NE(runtime().find("THE MOMENT-CURVATURE FILE CANNOT BE READ"), std::string::npos);
}

// Long and blank lines of the account: cut at 256 characters, trailing blanks dropped,
// a blank line written as PRTEOL writes an empty line.
TEST_F(McSets, AccountLineByLine) {
  units(1, 2);
  section(1, 1, 0);
  mcdata(1, 1, {{10.0, kFour}});
  account({"  A  B   ", "", "     ", std::string(300, 'x')});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(contents(kEcho), "\n\n       INTERNALLY GENERATED MOMENT CURVATURE\n\n  A  B \n \n \n" +
                                 std::string(256, 'x') + " \n");
}

}  // namespace mcsets_test
