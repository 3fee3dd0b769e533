// TABLE C of the input echo: load cases, envelopes, combinations and load sets, with the
// default stiffness levels and pushover factors the reader gives a case. The golden
// blocks in fixtures/tablec_report.txt were checked line by line against the report's
// format templates (column positions counted by hand); the resultants in them are worked
// out by hand from r x F.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "run/input.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;

namespace {

class TableC : public EchoFixture {
 protected:
  model::CaseSettings& cs(int k) { return edit_input(ctx).caseset.lcase(k); }
  model::CaseLoads& cl(int k) { return edit_input(ctx).loadinput.lcase(k); }
  model::CombSettings& ms(int m) { return edit_input(ctx).caseset.lcomb(m); }
  model::CombLoads& ml(int m) { return edit_input(ctx).loadinput.lcomb(m); }

  // An ordinary static case with plain control values.
  void plain_case(int k, const std::string& name) {
    edit_input(ctx).runcount.ncases = std::max(ctx.input.runcount.ncases, k);
    cl(k).name = name;
    cl(k).scale = 1.0;
    cl(k).captol = 1e-4;
    cl(k).piletol = 1e-5;
    cl(k).stepfirst = 1.0;
    cl(k).stepmin = 0.1;
    cs(k).loadkind = 1;
    cs(k).capitmax = 100;
    cs(k).pitermax = 200;
  }
  void conload(int k, model::Conload c) {
    const int j = ++cs(k).nconc;
    cl(k).conload(j) = c;
  }
  void dload(int k, model::Dload d) { cl(k).dload(++cs(k).ndload) = d; }
  void smove(int k, model::Dload d) { cl(k).smove(++cs(k).nsmove) = d; }
  void levels(int k, const std::vector<double>& v) {
    cs(k).nlevels = static_cast<int>(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) cs(k).levels(static_cast<int>(i) + 1) = v[i];
  }
  void set_points(bool dl, int s, const std::vector<std::pair<double, double>>& pts) {
    auto& A = ctx.run.arrays;
    (dl ? A.DLDSETN : A.SMVSETN)(s) = static_cast<int>(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      (dl ? A.DLDSET : A.SMVSET)(s, static_cast<int>(i) + 1, 1) = pts[i].first;
      (dl ? A.DLDSET : A.SMVSET)(s, static_cast<int>(i) + 1, 2) = pts[i].second;
    }
  }
  std::string table() {
    int status = 0;
    echo::ECHOTABLEC(ctx, status);
    EXPECT_EQ(status, 0);
    return contents(kEcho);
  }
  static bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
  static int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }

  // The spatial fixture in US customary units with forces in kips (internal pounds and
  // inches): every block of the table.
  void spatial_fixture() {
    units(1, 3, 1);
    // Case 1: two concentrated loads, a global distributed load with the axial switch,
    // nodes every 3, axial variation and the previous EI.
    plain_case(1, "AXIAL AND LATERAL");
    cs(1).loadtype = 1;
    conload(1, {100000.0, 5000.0, 0.0, -2000.0, 0.0, 12000.0, 0.0, 24.0, 0.0});
    conload(1, {50000.0, 0.0, 24000.0, 0.0, 0.0, 0.0, 0.0, -12.0, 36.0});
    dload(1, {0, 1, 1, 4, 1, 1, 1.5, 2, 0.5});
    cs(1).axglobal = 1;
    cs(1).printopt = 2;
    cs(1).printstep = 3;
    cs(1).axvarflag = 1;
    cs(1).eiprevit = 1;
    // Case 2: not analysed, given at a point of definition (its concentrated load has no
    // resultant), a stiffness estimation with a target along Z, default pushover
    // factors, a soil movement along the pile axes, cyclic loading, alternate tolerances.
    plain_case(2, "STIFFNESS ESTIMATE WITH TARGET DISPLACEMENT ALONG Z");
    cs(2).loadtype = 3;
    cs(2).notanalysed = 1;
    cl(2).scale = 2.5;
    conload(2, {1000.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    cl(2).CASEPTDEF = 1;
    auto& p = cl(2).ptdef;
    const int flags[6] = {1, 0, 1, 0, 1, 0};
    for (int i = 1; i <= 6; ++i) {
      p.flag(i) = flags[i - 1];
      p.disp(i) = 0.001 * i;
      p.load(i) = 1000.0 * i;
    }
    p.x = 12.0;
    p.y = 24.0;
    p.z = -36.0;
    cs(2).anlkind = 11;
    levels(2, {0.5, 1.0, 1.0, 3.0, 0.0, 0.0, 0.25, 0.0, 0.0, 0.0, 5.0, 20.0, 1.0, 0.0});
    cs(2).pushsw = 1;
    cs(2).keepflags(1) = 1;
    cs(2).keepflags(4) = 1;
    cs(2).keepflags(8) = 1;
    smove(2, {0, 1, 1, 0, 0, 1, 1.0, 0, 0.0});
    cs(2).loadkind = 0;
    cs(2).ncycles = 100.0;
    cs(2).alttolsw = 1;
    cl(2).captoldsp = 0.01;
    cl(2).captolrot = 0.001;
    // Case 3: default stiffness levels, loading code 2, a local and a global
    // distributed load without the axial switch.
    plain_case(3, "DEFAULT LEVELS");
    cs(3).anlkind = 1;
    cs(3).loadkind = 2;
    cs(3).printopt = 1;
    dload(3, {0, 0, 1, 0, 0, 2, 1.0, 0, 0.0});
    dload(3, {0, 1, 2, 8, 2, 1, -1.0, 2, 2.0});
    // Envelopes.
    edit_input(ctx).runcount.ENVCASESW = 1;
    edit_input(ctx).runcount.envcaseprint = 2;
    edit_input(ctx).runcount.envcasestep = 5;
    edit_input(ctx).runcount.ENVCOMBSW = 1;
    edit_input(ctx).runcount.envcombprint = 0;
    // Combination 1: cases 1 and 2, nodes every 3; combination 2: not analysed, no cases.
    edit_input(ctx).runcount.ncombs = 2;
    ml(1).name = "SERVICE";
    ml(1).bendrf = 1.0;
    ml(1).shearrf = 0.85;
    ml(1).captol = 1e-4;
    ml(1).piletol = 1e-5;
    ml(1).stepfirst = 1.0;
    ml(1).stepmin = 0.1;
    ms(1).nterms = 2;
    ml(1).term(1) = {1, 1.2};
    ml(1).term(2) = {2, 0.9};
    ms(1).loadkind = 1;
    ms(1).capitmax = 100;
    ms(1).pitermax = 200;
    ms(1).printopt = 2;
    ms(1).printstep = 3;
    ml(2).name = "EXTREME";
    ms(2).notanalysed = 1;
    ml(2).bendrf = 0.75;
    ml(2).shearrf = 0.5;
    ml(2).captol = 1e-3;
    ml(2).captoldsp = 0.02;
    ml(2).captolrot = 0.002;
    ml(2).piletol = 1e-4;
    ml(2).stepfirst = 0.5;
    ml(2).stepmin = 0.05;
    ms(2).alttolsw = 1;
    ms(2).loadkind = 0;
    ms(2).ncycles = 50.0;
    ms(2).capitmax = 50;
    ms(2).pitermax = 100;
    // Sets: distributed load in pounds per inch at depths in inches.
    edit_input(ctx).loadsets.ndldsets = 2;
    set_points(true, 1, {{0.0, 100.0}, {120.0, 50.0}});
    edit_input(ctx).loadsets.nsmvsets = 1;
    set_points(false, 1, {{0.0, 0.5}, {240.0, 0.0}});
    for (int k = 1; k <= 3; ++k) run::case_defaults(cs(k));  // as the reader completes the cases
  }

  // The planar fixture in SI units (metres and kilonewtons, nothing converted).
  void planar_fixture() {
    units(2, 2);
    // Case 1: two loads, a point of definition with a load, a displacement and a moment,
    // a rotation target, three given pushover factors, a global distributed load with
    // the axial switch.
    plain_case(1, "PLANAR LATERAL");
    cs(1).loadtype = 0;
    conload(1, {300.0, 20.0, 15.0, 0.0, 0.0, 0.0, 1.0, 2.0, 0.0});
    conload(1, {-100.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.5, 0.5, 0.0});
    dload(1, {0, 1, 1, 3, 1, 1, 2.0, 0, 0.0});
    cs(1).axglobal = 1;
    cs(1).printopt = 2;
    cs(1).printstep = 3;
    // Case 2 (separately given at a point of definition), stiffness levels with a
    // rotation target, pushover factors, a soil movement along the global axes.
    plain_case(2, "PLANAR STIFFNESS AND PUSHOVER");
    cs(2).loadtype = 11;
    cl(2).CASEPTDEF = 1;
    auto& p = cl(2).ptdef;
    p.flag(1) = 1;
    p.flag(2) = 0;
    p.flag(3) = 1;
    p.load(1) = 500.0;
    p.disp(2) = 0.025;
    p.load(3) = -40.0;
    p.x = 2.0;
    p.y = -1.0;
    cs(2).anlkind = 12;
    levels(2, {0.5, 1.0, 1.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.002, 2.0, 30.0, 0.0, 0.0});
    cs(2).pushsw = 1;
    cs(2).npush = 3;
    cs(2).pushfactors(1) = 0.25;
    cs(2).pushfactors(2) = 0.5;
    cs(2).pushfactors(3) = 1.0;
    cs(2).keepflags(2) = 1;
    cs(2).keepflags(5) = 1;  // about Y: not shown in the planar model
    cs(2).keepflags(7) = 1;
    smove(2, {0, 0, 1, 5, 2, 1, 1.0, 0, 0.0});
    cs(2).printopt = 0;
    // Case 3: twelve load levels.
    plain_case(3, "TWELVE LEVELS");
    cs(3).anlkind = 5;
    levels(3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2});
    // A combination, the case envelope, one set of each kind.
    edit_input(ctx).runcount.ncombs = 1;
    ml(1).name = "ULTIMATE COMBINATION OF PLANAR LOADS";
    ml(1).bendrf = 0.9;
    ml(1).shearrf = 0.9;
    ml(1).captol = 1e-4;
    ml(1).piletol = 1e-5;
    ml(1).stepfirst = 1.0;
    ml(1).stepmin = 0.1;
    ms(1).nterms = 2;
    ml(1).term(1) = {1, 1.35};
    ml(1).term(2) = {3, 1.5};
    ms(1).loadkind = 1;
    ms(1).capitmax = 100;
    ms(1).pitermax = 200;
    ms(1).printopt = 1;
    edit_input(ctx).runcount.ENVCASESW = 1;
    edit_input(ctx).runcount.envcaseprint = 1;
    edit_input(ctx).loadsets.ndldsets = 1;
    set_points(true, 1, {{0.0, 10.0}, {5.0, 2.5}, {10.0, 0.0}});
    edit_input(ctx).loadsets.nsmvsets = 1;
    set_points(false, 1, {{0.0, 0.05}, {8.0, 0.0}});
  }
};

// The whole table of the spatial fixture, US customary units with the kip switch.
TEST_F(TableC, SpatialFixtureByteForByte) {
  spatial_fixture();
  EXPECT_EQ(table(), golden_block("tablec_report.txt", "spatial_us_kips"));
}

// The whole table of the planar fixture, SI units.
TEST_F(TableC, PlanarFixtureByteForByte) {
  planar_fixture();
  EXPECT_EQ(table(), golden_block("tablec_report.txt", "planar_si"));
}

// Without cases, combinations, envelopes or sets only the heading is written.
TEST_F(TableC, EmptyInputWritesTheHeadingOnly) {
  EXPECT_EQ(table(), "\n\n\n     * TABLE C *  LOAD AND CONTROL PARAMETERS\n");
}

// A case of kind 1 without values: the heading for levels of the equivalent load at the
// origin, ten levels 0.1 and log10 2 .. log10 10, and the case keeps them (value 1 the
// single-precision 0.1) for the load-case run; a second echo keeps the values it finds.
TEST_F(TableC, DefaultStiffnessLevelsOfTheReader) {
  plain_case(1, "K");
  plain_case(2, "O");
  cs(1).anlkind = 1;
  run::case_defaults(cs(1));
  run::case_defaults(cs(2));
  ASSERT_EQ(cs(1).nlevels, 10);
  EXPECT_EQ(cs(1).levels(1), 0.10000000149011612);
  EXPECT_DOUBLE_EQ(cs(1).levels(2), 0.30102999566398120);
  EXPECT_DOUBLE_EQ(cs(1).levels(9), 0.95424250943932487);
  EXPECT_EQ(cs(1).levels(10), 1.0);
  EXPECT_EQ(cs(2).nlevels, 0);  // an ordinary case gets none
  const std::string text = table();
  const std::string want =
      "\n     * DATA FOR FOUNDATION STIFFNESS *\n     COMPUTED FOR EQUIVALENT      CONCENTRATED LOAD AT ORIGIN\n\n"
      "\n     * FOUNDATION STIFFNESS LOAD LEVELS *\n\n       NL       LOAD LEVEL\n"
      "        1          0.10000 \n        2          0.30103 \n        3          0.47712 \n"
      "        4          0.60206 \n        5          0.69897 \n        6          0.77815 \n"
      "        7          0.84510 \n        8          0.90309 \n        9          0.95424 \n"
      "       10          1.00000 \n";
  EXPECT_TRUE(has(text, want)) << text;
  // Given levels stay as they are, and the echo prints them so.
  cs(1).levels(2) = 0.5;
  run::case_defaults(cs(1));
  int status = 0;
  ctx.run.units.close(kEcho);
  ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kEcho}, ".txt"));
  echo::ECHOTABLEC(ctx, status);
  EXPECT_EQ(cs(1).nlevels, 10);
  EXPECT_EQ(cs(1).levels(2), 0.5);
  EXPECT_TRUE(has(contents(kEcho), "        2          0.50000 \n        3          0.47712 \n"));
}

// A case of kind 0 writes no stiffness block even with values, and keeps a count of 0.
TEST_F(TableC, OrdinaryCaseHasNoStiffnessBlock) {
  plain_case(1, "K");
  const std::string text = table();
  EXPECT_FALSE(has(text, "FOUNDATION STIFFNESS"));
  EXPECT_EQ(cs(1).nlevels, 0);
}

// Twelve values are all load levels; fourteen are two levels and twelve control values.
TEST_F(TableC, TwelveValuesAreAllLevels) {
  plain_case(1, "K");
  cs(1).anlkind = 11;
  levels(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string text = table();
  EXPECT_TRUE(has(text, "COMPUTED FOR EQUIVALENT"));
  EXPECT_TRUE(has(text, "       12          12.0000 \n\n\n     * THE LOADING IS STATIC *"));
  EXPECT_FALSE(has(text, "TOLERANCE (%)"));
}

struct TargetCase {
  const char* label;
  int model;
  double dof;    // p2
  double basis;  // p1
  std::string lines;  // from the first line after the heading to the end of the levels
};

class Target : public TableC, public ::testing::WithParamInterface<TargetCase> {};

// p3..p8 are 3, 4, 5, 6, 7, 8 so that the line shows which one it took.
TEST_P(Target, LongListPrintsTheTargetAndTwoLevels) {
  const TargetCase& c = GetParam();
  units(1, c.model);
  plain_case(1, "K");
  cs(1).anlkind = 11;
  levels(1, {0.5, 1.0, c.basis, c.dof, 3, 4, 5, 6, 7, 8, 2.5, 15.0, 0.0, 9.0});
  const std::string text = table();
  const std::string head = "\n     * DATA FOR FOUNDATION STIFFNESS *\n";
  const std::size_t a = text.find(head);
  const std::size_t b = text.find("\n\n\n     * THE LOADING IS STATIC *");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(text.substr(a + head.size(), b + 1 - a - head.size()), c.lines);
  EXPECT_EQ(cs(1).nlevels, 14);
}

const char* const kTwoLoadLevels =
    "     * FOUNDATION STIFFNESS LOAD LEVELS *\n\n       NL       LOAD LEVEL\n"
    "        1          0.50000 \n        2          1.00000 \n";
const char* const kTwoDispLevels =
    "     * FOUNDATION STIFFNESS DISPLACEMENT LEVELS *\n\n       NL       DISP. LEVEL\n"
    "        1          0.50000 \n        2          1.00000 \n";
const std::string kTol = "       TOLERANCE (%)  =       2.5000 \n       ITERATIONS     =    15 \n\n";

INSTANTIATE_TEST_SUITE_P(
    Dofs, Target,
    ::testing::Values(
        TargetCase{"spatial_z", 3, 3, 1,
                   "\n     - BASED ON TARGET DEFLECTION   \n\n       DISPLACEMENT Z =       5.00000 IN \n" + kTol +
                           kTwoDispLevels},
        TargetCase{"planar_rot_z", 2, 3, 1,
                   "\n     - BASED ON TARGET DEFLECTION   \n\n       ROTATION Z     =       8.00000 \n" + kTol +
                           kTwoDispLevels},
        TargetCase{"spatial_x", 3, 1, 1,
                   "\n     - BASED ON TARGET DEFLECTION   \n\n       DISPLACEMENT X =       3.00000 IN \n" + kTol +
                           kTwoDispLevels},
        TargetCase{"spatial_rot_y", 3, 5.9, 1,
                   "\n     - BASED ON TARGET DEFLECTION   \n\n       ROTATION Y     =       7.00000 \n" + kTol +
                           kTwoDispLevels},
        TargetCase{"dof_7_empty", 3, 7, 1,
                   "\n     - BASED ON TARGET DEFLECTION   \n \n" + kTol + kTwoDispLevels},
        TargetCase{"total_load", 3, 3, 0,
                   "\n     - BASED ON TOTAL APPLIED LOAD  \n" + kTol + kTwoLoadLevels}),
    [](const auto& info) { return std::string(info.param.label); });

// p11 exactly 1.0 adds the axial-load line before the basis.
TEST_F(TableC, AxialLoadsLineNeedsExactlyOne) {
  for (double p11 : {1.0, 0.999, 2.0}) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    plain_case(1, "K");
    cs(1).anlkind = 11;
    levels(1, {1.0, 1.0, 0, 0, 0, 0, 0, 0, 0, 5, 10, p11, 0});
    const std::string text = table();
    EXPECT_EQ(has(text, "* DATA FOR FOUNDATION STIFFNESS *\n\n     - CONSIDER AXIAL LOADS IN PILES\n\n     - BASED ON"),
              p11 == 1.0)
        << p11;
  }
}

// A pushover case without factors gets 0.1 (single precision), 0.2, ..., 1.0; the keep
// lines carry the names as written, "UY, UY    " included, in both models.
TEST_F(TableC, DefaultPushoverFactorsAndKeepLines) {
  for (int model : {3, 2}) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    units(1, model);
    plain_case(1, "P");
    cs(1).pushsw = 1;
    cs(1).keepflags(2) = 1;
    cs(1).keepflags(6) = 1;
    run::case_defaults(cs(1));
    const std::string text = table();
    std::string keep =
        "\n     * DATA FOR INCREMENTAL/PUSHOVER ANALYSIS *\n\n"
        "  -  UX, FX    WILL CHANGE FOR THE ANALYSIS\n"
        "  -  UY, UY    WILL BE KEPT CONSTANT FOR THE ANALYSIS\n"
        "  -  RZ, MZ    WILL CHANGE FOR THE ANALYSIS\n";
    if (model == 3)
      keep +=
          "  -  UZ, FZ    WILL CHANGE FOR THE ANALYSIS\n"
          "  -  RY, MY    WILL CHANGE FOR THE ANALYSIS\n"
          "  -  RX, MX    WILL BE KEPT CONSTANT FOR THE ANALYSIS\n";
    keep +=
        "  -  D. LOAD   WILL CHANGE FOR THE ANALYSIS\n"
        "  -  SOIL MOVE WILL CHANGE FOR THE ANALYSIS\n"
        "\n     * INCREMENTAL/PUSHOVER LOAD FACTORS *\n\n       NL       LOAD FACTOR\n"
        "        1          0.10000 \n        2          0.20000 \n        3          0.30000 \n"
        "        4          0.40000 \n        5          0.50000 \n        6          0.60000 \n"
        "        7          0.70000 \n        8          0.80000 \n        9          0.90000 \n"
        "       10          1.00000 \n";
    EXPECT_TRUE(has(text, keep)) << text;
    ASSERT_EQ(cs(1).npush, 10);
    EXPECT_EQ(cs(1).pushfactors(1), 0.10000000149011612);
    EXPECT_EQ(cs(1).pushfactors(2), 0.2);
    EXPECT_EQ(cs(1).pushfactors(10), 1.0);
  }
}

// Given factors are printed and kept as they are; without the switch nothing is written.
TEST_F(TableC, GivenPushoverFactorsStay) {
  plain_case(1, "P");
  cs(1).pushsw = 1;
  cs(1).npush = 2;
  cs(1).pushfactors(1) = 0.5;
  cs(1).pushfactors(2) = 1.0;
  plain_case(2, "NO PUSHOVER");
  const std::string text = table();
  EXPECT_EQ(count(text, "* DATA FOR INCREMENTAL/PUSHOVER ANALYSIS *"), 1);
  EXPECT_TRUE(has(text, "       NL       LOAD FACTOR\n        1          0.50000 \n        2          1.00000 \n\n"));
  EXPECT_EQ(cs(1).npush, 2);
  EXPECT_EQ(cs(2).npush, 0);
}

// Loads given at a point of definition: the resultant at the origin is zero; each degree
// of freedom shows the load label (converted) or the displacement label (as stored).
TEST_F(TableC, SpecifiedLoadsGiveAZeroResultant) {
  units(1, 2, 1);
  plain_case(1, "PT");
  conload(1, {5000.0, 2000.0, 1000.0, 0, 0, 0, 12.0, 0.0, 0});
  cl(1).CASEPTDEF = 1;
  auto& p = cl(1).ptdef;
  p.flag(1) = 1;
  p.load(1) = 5000.0;
  p.disp(1) = 9.0;
  p.flag(2) = 0;
  p.load(2) = 9.0;
  p.disp(2) = 0.5;
  p.flag(3) = 1;
  p.load(3) = 1000.0;
  p.x = 24.0;
  p.y = -12.0;
  const std::string text = table();
  EXPECT_TRUE(has(text,
                  "     * EQUIVALENT CONCENTRATED LOAD AT ORIGIN *\n\n"
                  "              VER.LOAD X,KIP    HOR.LOAD Y,KIP    MOMENT,KIP-IN\n"
                  "                   0.00000           0.00000           0.00000 \n"))
      << text;
  EXPECT_TRUE(has(text,
                  "\n     * SPECIFIED DISPLACEMENTS/LOADS *\n\n"
                  "     - DOF 1 ,      VERT. LOAD,KIP           5.00000 \n"
                  "     - DOF 2 ,      HOR. DISP., IN           0.50000 \n"
                  "     - DOF 3 ,       MOMENT Z, KIP-IN        1.00000 \n"
                  "     - LOCATION       COORD. X, FT           2.00000 \n"
                  "     - LOCATION       COORD. Y, FT          -1.00000 \n"))
      << text;
}

// The spatial labels follow the printed degree of freedom: Z is the fourth value of the
// input, about X the sixth, about Z the third.
TEST_F(TableC, SpatialDegreesOfFreedomReadTheirOwnSlots) {
  units(2, 3);
  plain_case(1, "PT");
  cl(1).CASEPTDEF = 1;
  auto& p = cl(1).ptdef;
  for (int i = 1; i <= 6; ++i) {
    p.flag(i) = i % 2;  // loads in slots 1, 3, 5
    p.load(i) = 10.0 * i;
    p.disp(i) = 0.01 * i;
  }
  const std::string text = table();
  EXPECT_TRUE(has(text,
                  "     - DOF 1 ,      VERT. LOAD, KN           10.0000 \n"
                  "     - DOF 2 ,      HOR.DISP Y,  M         0.0200000 \n"
                  "     - DOF 3 ,      HOR.DISP Z,  M         0.0400000 \n"
                  "     - DOF 4 ,      ROTATION X,RAD         0.0600000 \n"
                  "     - DOF 5 ,        MOMENT Y, KN- M        50.0000 \n"
                  "     - DOF 6 ,        MOMENT Z, KN- M        30.0000 \n"
                  "     - LOCATION       COORD. X,  M           0.00000 \n"))
      << text;
}

// Axis code 1: "GLOBAL" for a distributed load, "LOCAL " for a soil movement. The note on
// global loading needs a global load and the axial-component switch 1.
struct NoteCase {
  int axis1, axis2, axglobal;
  bool note;
};
class GlobalNote : public TableC, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(GlobalNote, NeedsGlobalLoadAndSwitch) {
  const NoteCase& c = GetParam();
  plain_case(1, "D");
  dload(1, {0, c.axis1, 1, 2, 1, 1, 1.0, 1, 1.0});
  dload(1, {0, c.axis2, 1, 2, 1, 1, 1.0, 1, 1.0});
  cs(1).axglobal = c.axglobal;
  const std::string text = table();
  EXPECT_EQ(has(text, "NOTE: FOR GLOBAL LOADING, AXIAL COMPONENT IS CONSIDERED AS CONCENTRATED LOAD AT PILE HEAD"),
            c.note);
  EXPECT_EQ(count(text, "   GLOBAL "), (c.axis1 == 1) + (c.axis2 == 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobalNote,
                         ::testing::Values(NoteCase{1, 0, 1, true}, NoteCase{0, 1, 1, true}, NoteCase{1, 1, 0, false},
                                           NoteCase{0, 0, 1, false}, NoteCase{2, 0, 1, false},
                                           NoteCase{1, 0, 2, false}));

TEST_F(TableC, SoilMovementAxisCodeOneIsLocal) {
  plain_case(1, "S");
  smove(1, {0, 1, 1, 2, 1, 1, 1.0, 1, 1.0});
  smove(1, {0, 0, 1, 2, 1, 1, 1.0, 1, 1.0});
  cs(1).axglobal = 1;
  const std::string text = table();
  EXPECT_TRUE(has(text,
                  "     * SOIL MOVEMENT *\n\n"
                  "       NL    AXIS    INI_PILE  END_PILE  INC_PILE    SET_Y    FACTOR_Y     SET_Z    FACTOR_Z\n"
                  "        1   LOCAL        1         2         1               1        1.0000       1        1.0000 \n"
                  "        2   GLOBAL       1         2         1               1        1.0000       1        1.0000 \n"))
      << text;
  EXPECT_FALSE(has(text, "NOTE: FOR GLOBAL"));
}

// The loading line by its code: cyclic with the cycles in F10.0, static, or any other code as
// the p-y curves take it.
TEST_F(TableC, LoadingCodeLines) {
  plain_case(1, "CYC");
  cs(1).loadkind = 0;
  cs(1).ncycles = 100.0;
  plain_case(2, "STAT");
  plain_case(3, "OTHER");
  cs(3).loadkind = 2;
  const std::string text = table();
  EXPECT_TRUE(has(text, "\n\n     * THE LOADING IS CYCLIC *\n\n     NO. OF CYCLES =      100.\n\n\n     * CONTROL"));
  EXPECT_EQ(count(text, "* THE LOADING IS CYCLIC *"), 1);
  EXPECT_EQ(count(text, "* THE LOADING IS STATIC *"), 1);
  // Any other loading: the line says what the p-y curves take it as, without cycles (only
  // the cyclic stiff clay reads them, and it takes any other loading as static).
  const std::size_t c3 = text.find("CASE NAME    : OTHER");
  ASSERT_NE(c3, std::string::npos);
  EXPECT_TRUE(has(text.substr(c3),
                  "\n\n     * THE LOADING IS NEITHER STATIC NOR CYCLIC (LOADING =     2) *\n"
                  "       THE P-Y CURVES TAKE IT AS CYCLIC, STIFF CLAY WITHOUT FREE WATER AS STATIC\n\n\n     * CONTROL"));
  EXPECT_FALSE(has(text.substr(c3), "NO. OF CYCLES"));
}

// The control parameters in both forms, byte for byte, with the axial-variation and
// previous-EI lines and the print selection.
TEST_F(TableC, ControlParametersBothForms) {
  plain_case(1, "A");
  plain_case(2, "B");
  cs(2).alttolsw = 1;
  cl(2).captoldsp = 0.05;
  cl(2).captolrot = 0.002;
  cs(2).axvarflag = 2;
  cs(2).eiprevit = 1;
  cs(2).printopt = 5;
  const std::string text = table();
  EXPECT_TRUE(has(text,
                  "\n\n     * CONTROL PARAMETERS *\n"
                  "         TOLERANCE ON CONVERGENCE OF PILE CAP MOVEMENT        =  1.00000E-04\n"
                  "         TOLERANCE ON DETERMINATION OF PILE DEFLECTIONS       =  1.00000E-05 IN\n"
                  "         MAX NO OF ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =      100\n"
                  "         MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE ANALYSIS   =      200\n"
                  "         FACTOR TO APPLY THE LOAD IN INCREMENTS               =   1.0000    \n"
                  "         MINIMUM FACTOR FOR LOAD INCREMENTS                   =  0.10000    \n"
                  "         PRINT RESULTS ONLY AT PILE CAP\n"))
      << text;
  EXPECT_TRUE(has(text,
                  "\n\n     * CONTROL PARAMETERS *\n"
                  "         TOLERANCE ON CONVERGENCE OF PILE CAP MOVEMENT        =  1.00000E-04\n"
                  "         ALTER. TOLERANCE CONVERGENCE PILE CAP DEFLECTION     =  5.00000E-02 IN\n"
                  "         ALTER. TOLERANCE CONVERGENCE PILE CAP ROTATION       =  2.00000E-03\n"
                  "         TOLERANCE ON DETERMINATION OF PILE DEFLECTIONS       =  1.00000E-05 IN\n"
                  "         MAX NO OF ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =      100\n"
                  "         MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE ANALYSIS   =      200\n"
                  "         FACTOR TO APPLY THE LOAD IN INCREMENTS               =   1.0000    \n"
                  "         MINIMUM FACTOR FOR LOAD INCREMENTS                   =  0.10000    \n"
                  "         INCLUDE VARIATION OF AXIAL LOAD AT PILES\n"
                  "         * NOT FOR USER DEFINED LOAD SETTL. CURVE\n"
                  "         USE EI FROM PREVIOUS ITERATION          \n"
                  "         PRINT RESULTS AT PILE CAP, PILE HEADS AND ALONG PILES\n"))
      << text;
  // Only the value 2 adds the node interval.
  EXPECT_FALSE(has(text, "PRINT RESULTS EVERY"));
}

// Node interval 3: the case line has a blank before NODE(S), the combination line none;
// the envelope lines are those of a case.
TEST_F(TableC, NodeIntervalLinesOfCaseAndCombination) {
  plain_case(1, "A");
  cs(1).printopt = 2;
  cs(1).printstep = 3;
  edit_input(ctx).runcount.ncombs = 1;
  ms(1).printopt = 2;
  ms(1).printstep = 3;
  edit_input(ctx).runcount.ENVCOMBSW = 1;
  edit_input(ctx).runcount.envcombprint = 2;
  edit_input(ctx).runcount.envcombstep = 3;
  const std::string text = table();
  EXPECT_EQ(count(text, "         PRINT RESULTS EVERY     3 NODE(S)\n"), 2);
  EXPECT_EQ(count(text, "         PRINT RESULTS EVERY     3NODE(S)\n"), 1);
  const std::size_t comb = text.find("** LOAD COMBINATIONS **");
  const std::size_t env = text.find("** LOAD COMBINATION ENVELOPES **");
  const std::size_t tight = text.find("3NODE(S)");
  EXPECT_LT(comb, tight);
  EXPECT_LT(tight, env);
}

// A combination entry shows the first 26 characters of its case's name.
TEST_F(TableC, CombinationEntryCutsTheCaseName) {
  plain_case(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  edit_input(ctx).runcount.ncombs = 1;
  ms(1).nterms = 1;
  ml(1).term(1) = {1, 1.25};
  const std::string text = table();
  EXPECT_TRUE(has(text,
                  "       NL     LOAD NUMBER         LOAD NAME                  LOAD FACTOR\n"
                  "        1         1          ABCDEFGHIJKLMNOPQRSTUVWXYZ          1.25000 \n"))
      << text;
}

// A set without points prints only its number; a negative count prints no rows.
TEST_F(TableC, SetWithoutPointsPrintsItsNumberOnly) {
  edit_input(ctx).loadsets.nsmvsets = 2;
  set_points(false, 1, {});
  ctx.run.arrays.SMVSETN(2) = -3;
  EXPECT_EQ(table(),
            "\n\n\n     * TABLE C *  LOAD AND CONTROL PARAMETERS\n\n\n\n     ** SETS OF SOIL MOVEMENT **\n\n"
            "\n     NUMBER OF SETS :    2\n\n     SOIL MOVE. SET :     1\n\n     SOIL MOVE. SET :     2\n");
}

}  // namespace
