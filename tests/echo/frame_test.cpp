// The frame of the input echo: heading and run-mode lines, TABLE B, the cap width of the
// analysis, and the order of the table steps with their status rule. Golden blocks are in
// fixtures/echo_report.txt, each line built from the report's format templates by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "echo/echo.hpp"
#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;

namespace {

class Frame : public EchoFixture {
 protected:
  void SetUp() override {
    EchoFixture::SetUp();
    ctx.run.anlctl.title1 = "GROUP OF FOUR PILES";
  }
  // The cap in feet (internal inches in US customary units).
  void cap_ft(double l, double w, double t, double eqd = 0.0) {
    edit_input(ctx).caprec.capleny = 12.0 * l;
    edit_input(ctx).caprec.capwidz = 12.0 * w;
    edit_input(ctx).caprec.capthkx = 12.0 * t;
    edit_input(ctx).caprec.capeqdiam = 12.0 * eqd;
  }
  std::string echo() {
    int status = 0;
    echo::ECHOINPUT(ctx, status);
    EXPECT_EQ(status, 0);
    return contents(kEcho);
  }
};

// No embedded cap and a cap of no size: no TABLE B at all, the units line is followed by
// TABLE C. The whole report of a spatial run without piles.
TEST_F(Frame, NoCapGoesFromUnitsToTableC) {
  EXPECT_EQ(echo(), golden_block("echo_report.txt", "frame_nocap"));
  EXPECT_EQ(ctx.run.ompctl.NTHREADS, 1);
}

// The cap dimensions decide on TABLE B by their sum; a thickness alone is enough.
TEST_F(Frame, TableBFollowsUnitsWhenTheCapHasASize) {
  edit_input(ctx).caprec.capthkx = 1e-9;
  const std::string text = echo();
  EXPECT_NE(text.find("     UNITS SYSTEM  = ENGL\n\n\n\n     * TABLE B *  PILE CAP OPTIONS\n"), std::string::npos);
  // ... and an embedded cap of no size writes it too.
  EchoFixture::TearDown();
  EchoFixture::SetUp();
  ctx.run.anlctl.ctl(3) = 1;
  EXPECT_NE(echo().find("* TABLE B *"), std::string::npos);
}

// The size test compares with 1e-10 as a single (1.000000013351432e-10): a cap whose
// dimensions add up to 1e-10 exactly has no TABLE B.
TEST_F(Frame, CapSizeThresholdIsTheSinglePrecisionValue) {
  for (double t : {1e-10, 1.00000001e-10, 1.00000002e-10}) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    edit_input(ctx).caprec.capleny = 0.5 * t;
    edit_input(ctx).caprec.capthkx = 0.5 * t;
    const bool written = echo().find("* TABLE B *") != std::string::npos;
    EXPECT_EQ(written, t > 1.000000013351432e-10) << t;
  }
}

struct TableBCase {
  const char* block;
  int sys;
  int option;
  double l, w, t, eqd;  // long length unit
  int springs, nincr, soilmodel;
  double k50, fult, ymax;
};

class TableB : public Frame, public ::testing::WithParamInterface<TableBCase> {};

TEST_P(TableB, ByteForByte) {
  const TableBCase& c = GetParam();
  units(c.sys, 3);
  const double f = c.sys == 2 ? 1.0 : 12.0;
  edit_input(ctx).caprec.capleny = f * c.l;
  edit_input(ctx).caprec.capwidz = f * c.w;
  edit_input(ctx).caprec.capthkx = f * c.t;
  edit_input(ctx).caprec.capeqdiam = f * c.eqd;
  ctx.run.anlctl.ctl(3) = c.option;
  edit_input(ctx).cappassin.springs = c.springs;
  edit_input(ctx).cappassin.nincr = c.nincr;
  edit_input(ctx).cappassin.soilmodel = c.soilmodel;
  edit_input(ctx).cappassin.k50 = c.k50;
  edit_input(ctx).cappassin.fult = c.fult;
  edit_input(ctx).cappassin.ymax = c.ymax;
  echo::ECHOTABLEB(ctx);
  EXPECT_EQ(contents(kEcho), golden_block("echo_report.txt", c.block));
}

INSTANTIATE_TEST_SUITE_P(
    Options, TableB,
    ::testing::Values(TableBCase{"opt0_10x8x2", 1, 0, 10, 8, 2, 0, 0, 2, 0, 0, 0, 0},
                      TableBCase{"opt0_si_3x4x1", 2, 0, 3, 4, 1, 0, 0, 2, 0, 0, 0, 0},
                      TableBCase{"opt1", 1, 1, 10, 8, 2, 0, 1, 4, 2, 0, 0, 0},
                      TableBCase{"opt2_load", 1, 2, 10, 8, 2, 0, 0, 4, 2, 0, 0, 0},
                      TableBCase{"opt2_springs_eqd", 1, 2, 10, 8, 2, 6, 1, 10, 0, 0, 0, 0},
                      TableBCase{"opt3_load_soildata", 1, 3, 10, 8, 2, 0, 0, 4, 0, 0, 0, 0},
                      TableBCase{"opt3_spring_fhd", 1, 3, 10, 8, 2, 0, 1, 5, 1, 0, 0, 0},
                      TableBCase{"opt3_load_given", 1, 3, 10, 8, 2, 0, 0, 5, 7, 250.0, 25000.0, 0.5}),
    [](const auto& info) { return std::string(info.param.block); });

// The run-mode lines: each only for the value 1 of its control value, in the order 15,
// 18, 19, 10, between the analysis type and the unit system.
struct ModeCase {
  int c15, c18, c19, c10;
  std::vector<std::string> lines;
};

class RunMode : public Frame, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RunMode, LinesInOrder) {
  const ModeCase& c = GetParam();
  ctx.run.anlctl.ctl(15) = c.c15;
  ctx.run.anlctl.ctl(18) = c.c18;
  ctx.run.anlctl.ctl(19) = c.c19;
  ctx.run.anlctl.ctl(10) = c.c10;
  const std::string text = echo();
  const std::string from = "     ANALYSIS TYPE = 3D ANALYSIS\n";
  const std::size_t a = text.find(from);
  const std::size_t b = text.find("\n     UNITS SYSTEM  = ENGL\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  std::string want;
  for (const auto& l : c.lines) want += "\n" + l + "\n";
  EXPECT_EQ(text.substr(a + from.size(), b - a - from.size()), want);
}

const std::string kBatter = "     ADJUST DEPTH FOR BATTER PILES";
const std::string kGenerate = "     GENERATE LOAD-DISP (AND T-R) CURVES BASED ON SOIL PROFILE";
const std::string kExtend = "     EXTEND INTERPOLATION FOR L-DP (AND T-R) CURVES";
const std::string kNonSym = "     CONSIDER NON SYMMETRIC SECTIONS FOR NONLINEAR EI";

INSTANTIATE_TEST_SUITE_P(Cases, RunMode,
                         ::testing::Values(ModeCase{0, 0, 0, 0, {}},
                                           ModeCase{0, 1, 0, 0, {kGenerate}},  // generate only
                                           ModeCase{0, 0, 1, 0, {kExtend}},    // extend whatever 18 holds
                                           ModeCase{0, 2, 1, 0, {kExtend}},
                                           ModeCase{0, 1, 1, 0, {kGenerate, kExtend}},
                                           ModeCase{1, 1, 1, 1, {kBatter, kGenerate, kExtend, kNonSym}},
                                           ModeCase{2, 2, 2, 2, {}},  // only the value 1 counts
                                           ModeCase{1, 0, 0, 1, {kBatter, kNonSym}}));

TEST_F(Frame, UnitSystemNamesAndAnalysisType) {
  struct {
    int sys, model;
    const char* type;
    const char* name;
  } cases[] = {{1, 3, "3D", "ENGL"}, {2, 2, "2D", "METR"}, {3, 3, "3D", "OPEN"}};
  for (const auto& c : cases) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    units(c.sys, c.model);
    const std::string text = echo();
    EXPECT_NE(text.find(std::string("\n\n     ANALYSIS TYPE = ") + c.type + " ANALYSIS\n\n     UNITS SYSTEM  = " +
                        c.name + "\n"),
              std::string::npos)
        << text;
  }
}

// The title stands as given, cut or padded to its 80 characters.
TEST_F(Frame, TitleIsItsEightyCharacters) {
  const std::string t = std::string(78, 'T') + "ENDS HERE";
  ctx.run.anlctl.title1 = t;
  const std::string text = echo();
  EXPECT_NE(text.find("\n\n\n     " + t.substr(0, 80) + "\n\n     ANALYSIS TYPE"), std::string::npos);
}

// The cap width of the analysis, written once after TABLE B; the cap record keeps the
// width as given, and TABLE B prints it.
struct WidthCase {
  int model, option;
  double l, w, eqd;
  double want;
};

class CapWidth : public Frame, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(CapWidth, FromTheCapAsGiven) {
  const WidthCase& c = GetParam();
  units(2, c.model);  // SI: the echo prints the dimensions as they are held
  ctx.run.anlctl.ctl(3) = c.option;
  edit_input(ctx).caprec.capleny = c.l;
  edit_input(ctx).caprec.capwidz = c.w;
  edit_input(ctx).caprec.capthkx = 1.0;
  edit_input(ctx).caprec.capeqdiam = c.eqd;
  const std::string text = echo();
  EXPECT_EQ(ctx.tables.capanl.capwid, c.want);
  EXPECT_EQ(ctx.tables.capmemgeom.width, c.want);
  EXPECT_EQ(ctx.input.caprec.capwidz, c.w);
  char line[64];
  std::snprintf(line, sizeof line, "     WIDTH, ZZ    (  M ) =    %5.3f       \n", c.w);
  EXPECT_NE(text.find(line), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, CapWidth,
                         ::testing::Values(WidthCase{3, 0, 3.0, 4.0, 0.0, 5.0},   // the plan diagonal
                                           WidthCase{3, 0, 3.0, 4.0, 6.0, 5.0},   // not embedded: no diameter
                                           WidthCase{3, 2, 3.0, 4.0, 6.0, 6.0},   // embedded with a diameter
                                           WidthCase{3, 2, 3.0, 4.0, 0.0, 5.0},   // embedded without one
                                           WidthCase{2, 0, 3.0, 4.0, 0.0, 4.0},   // planar: as given
                                           WidthCase{2, 0, 3.0, 4.0, 6.0, 4.0},
                                           WidthCase{2, 3, 3.0, 4.0, 6.0, 6.0}));

// ECHOKEEP: the name fills its ten columns from the left and is joined to the words.
TEST_F(Frame, KeepLines) {
  echo::ECHOKEEP(ctx, 1, "UX, FX    ");
  echo::ECHOKEEP(ctx, 0, "D. LOAD");
  echo::ECHOKEEP(ctx, -3, "SOIL MOVE ");
  EXPECT_EQ(contents(kEcho),
            "  -  UX, FX    WILL BE KEPT CONSTANT FOR THE ANALYSIS\n"
            "  -  D. LOAD   WILL CHANGE FOR THE ANALYSIS\n"
            "  -  SOIL MOVE WILL BE KEPT CONSTANT FOR THE ANALYSIS\n");
}

// The table steps run in the order of the report, each once.
TEST_F(Frame, TableStepsRunInOrder) {
  std::vector<int> seen;
  ctx.seams.echoprobe = [&](RunContext&, int step, int&) { seen.push_back(step); };
  echo();
  EXPECT_EQ(seen, (std::vector<int>{echo::kStepTableC, echo::kStepTableD, echo::kStepTableE, echo::kStepTableF,
                                    echo::kStepTablesGHI, echo::kStepTableJ, echo::kStepTablesJ1K}));
}

// A status set by a table step ends the echo at once: no later step runs, nothing more is
// written, and the generated-curve table file is closed.
TEST_F(Frame, StatusOfAStepEndsTheEchoAtOnce) {
  for (int at : {echo::kStepTableC, echo::kStepTablesGHI}) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    std::vector<int> seen;
    ctx.seams.echoprobe = [&](RunContext& c, int step, int& status) {
      seen.push_back(step);
      if (step == at) {
        ASSERT_EQ(c.run.units.open(echo::kTzListFile, file(echo::kTzListFile), io::Access::Write), 0);
        status = 33;
      }
    };
    int status = 0;
    echo::ECHOINPUT(ctx, status);
    EXPECT_EQ(status, 33);
    EXPECT_EQ(seen.back(), at);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(at));
    EXPECT_FALSE(ctx.run.units.is_open(echo::kTzListFile));
    const std::string text = contents(kEcho);
    if (at == echo::kStepTableC) {
      // The report ends with the heading of TABLE C; TABLE D never came.
      const std::string tail = "     * TABLE C *  LOAD AND CONTROL PARAMETERS\n";
      EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
      EXPECT_EQ(ctx.run.arrays.PILENROW(1), 0.0);  // the per-pile model was not built
    }
  }
}

// The echo does nothing on a status that is not 0, but the thread count starts afresh.
TEST_F(Frame, NonZeroStatusOnEntryWritesNothing) {
  ctx.run.ompctl.NTHREADS = 8;
  int status = 4;
  echo::ECHOINPUT(ctx, status);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(ctx.run.ompctl.NTHREADS, 1);
  EXPECT_EQ(contents(kEcho), "");
}

}  // namespace
