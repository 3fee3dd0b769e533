// Whole runs of the two examples with one line changed: values that mean nothing (angles
// outside their range, lengths no geometry can be formed from, codes a section does not
// define) end the run as input errors naming the section and the line, and a line whose
// values run past the end of its record is warned of in the runtime log and under the
// echo's table of its section, while the run goes on as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "run/run_fixture.hpp"

namespace trelk::testing_run {
namespace {

std::string example(const std::string& name) {
  return read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / name);
}

// The text with line n (1-based) replaced by `with` (which may hold several lines).
std::string with_line(const std::string& text, int n, const std::string& with) {
  std::vector<std::string> lines = testutil::lines_of(text);
  EXPECT_GE(static_cast<int>(lines.size()), n);
  lines[static_cast<std::size_t>(n - 1)] = with;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The example with its one load case marked "not analysed": the run reads, checks and
// echoes the input and ends without a cap analysis.
std::string quick(const std::string& name) {
  const std::string text = example(name);
  const int line = 13;
  const std::vector<std::string> lines = testutil::lines_of(text);
  const std::string want = name == "group4.inp" ? "2 5 1.0 0 0.0 0.0 0 0 0 0 0" : "2 4 1.0 0 0.0 0.0 0 0 0 0 0";
  EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)], want);
  return with_line(text, line, name == "group4.inp" ? "2 5 1.0 0 0.0 0.0 0 1 0 0 0" : "2 4 1.0 0 0.0 0.0 0 1 0 0 0");
}

class InputValues : public RunFolder {};

TEST_F(InputValues, MeaninglessValuesAreInputErrorsNamingSectionAndLine) {
  struct Case {
    const char* file;
    int line;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      // Planar SLOPE, the inclination from the vertical: at most 60 degrees either way.
      {"rows3_si.inp", 32, "0.0 -2.0 1e308 0.0", "SECTION 7: PILE ROW 1: SLOPE = 1E+308 DEGREES IS OUTSIDE -60 TO 60"},
      {"rows3_si.inp", 35, "0.0 0.0 89.9 0.0", "SECTION 7: PILE ROW 2: SLOPE = 89.9 DEGREES IS OUTSIDE -60 TO 60"},
      {"rows3_si.inp", 38, "0.0 2.0 -95 0.0", "SECTION 7: PILE ROW 3: SLOPE = -95 DEGREES IS OUTSIDE -60 TO 60"},
      {"rows3_si.inp", 38, "0.0 2.0 400 0.0", "SECTION 7: PILE ROW 3: SLOPE = 400 DEGREES IS OUTSIDE -60 TO 60"},
      // Spatial BETA from the horizontal (90 vertical), ALPHA and THETA a turn either way.
      {"group4.inp", 32, "0.0 -3.0 -3.0 0.0 0.0 0.0 0.0",
       "SECTION 7: PILE ROW 1: BETA = 0 DEGREES IS OUTSIDE 30 TO 150"},
      {"group4.inp", 35, "0.0 3.0 -3.0 0.0 150.5 0.0 0.0",
       "SECTION 7: PILE ROW 2: BETA = 150.5 DEGREES IS OUTSIDE 30 TO 150"},
      {"group4.inp", 38, "0.0 3.0 3.0 400.0 90.0 0.0 0.0",
       "SECTION 7: PILE ROW 3: ALPHA = 400 DEGREES IS OUTSIDE -360 TO 360"},
      {"group4.inp", 41, "0.0 -3.0 3.0 0.0 90.0 -1e300 0.0",
       "SECTION 7: PILE ROW 4: THETA = -1E+300 DEGREES IS OUTSIDE -360 TO 360"},
      // The friction angle of a sand layer.
      {"group4.inp", 61, "55.0 0.0 95.0 0.0 0.0 0.0 0.0 1600.0 150000.0",
       "SECTION 10: LAYER 1: POINT 2: FRICTION ANGLE = 95 DEGREES IS OUTSIDE 0 TO 89.9999"},
      {"rows3_si.inp", 62, "10.0 0.0 -1.0 24000.0 0.0 0.0 0.0 60.0 4000.0",
       "SECTION 10: LAYER 2: POINT 1: FRICTION ANGLE = -1 DEGREES IS OUTSIDE 0 TO 89.9999"},
      // Lengths whose conversion (times 12) or geometry would not be finite.
      {"group4.inp", 6, "1e308 10.0 3.0 0.0 0.0 0", "SECTION 2: CAP LENGTH = 1E+308 IS NOT A LENGTH OF A PILE GROUP"},
      {"group4.inp", 45, "50 2e10 1", "SECTION 8: PILE PROPERTY 1: LENGTH = 2E+10 IS NOT A LENGTH OF A PILE GROUP"},
      {"rows3_si.inp", 60, "6.0 -1e300", "SECTION 10: LAYER 2: X AT THE BOTTOM = -1E+300 IS NOT A LENGTH"},
      {"group4.inp", 17, "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 1e200",
       "SECTION 3: LOAD CASE 1: CONCENTRATED LOAD 1: Z = 1E+200 IS NOT A LENGTH"},
      // Codes outside those of their section.
      {"rows3_si.inp", 46, "0 0 6 0", "SECTION 9: CROSS SECTION 1: CROSS SECTION TYPE = 6 IS NOT ONE OF 0 TO 5"},
      {"rows3_si.inp", 33, "4 3 1 0 0 0 1", "SECTION 7: PILE ROW 2: CONNECT = 4 IS NOT ONE OF 1 TO 3"},
      {"group4.inp", 39, "2 0 1 0 0 0 0 0 1 1", "SECTION 7: PILE ROW 4: CONN.Y-Y = 0 IS NOT ONE OF 1 TO 3"},
      {"rows3_si.inp", 42, "72 18.0 3", "SECTION 8: PILE PROPERTY 1: PILE TYPE = 3 IS NOT ONE OF 1 TO 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line) + ": " + c.text);
    int status = -1;
    auto files = run_whole("run", with_line(quick(c.file), c.line, c.text), 1, status);
    EXPECT_EQ(status, kStatusInputError);
    const std::string log = files["out.log"];
    EXPECT_NE(log.find("     **** INPUT ERROR ****\n"), std::string::npos) << log;
    EXPECT_NE(log.find("     LINE " + std::to_string(c.line) + " OF THE INPUT DATA FILE:\n     " + c.text + "\n     " +
                       c.message),
              std::string::npos)
        << log;
    fs::remove_all(dir_ / "run");
  }
}

// A scale factor or a load that makes the case's resultant at the cap origin no finite
// number: the echo printed "Infinity" for it and the case ran.
TEST_F(InputValues, ALoadThatIsNoFiniteNumberAtTheOriginIsAnInputError) {
  const struct {
    int line;
    std::string text;
  } cases[] = {
      {13, "2 5 1e308 0 0.0 0.0 0 1 0 0 0"},
      {17, "1e308 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0"},
      {17, "400000.0 1e305 10000.0 0.0 0.0 0.0 0.0 0.0 1e9"},  // the moment of the force
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int status = -1;
    auto files = run_whole("run", with_line(quick("group4.inp"), c.line, c.text), 1, status);
    EXPECT_EQ(status, kStatusInputError);
    EXPECT_NE(files["out.log"].find(
                  "     LOAD CASE 1: THE EQUIVALENT CONCENTRATED LOAD AT THE ORIGIN IS NOT A FINITE NUMBER\n"),
              std::string::npos)
        << files["out.log"];
    EXPECT_EQ(files["out.ech"].find("Infinity"), std::string::npos);
    fs::remove_all(dir_ / "run");
  }
}

// The ends of the ranges are accepted and the run is as before; 45 degrees prints SLOPE 1
// (tan 45), 60 degrees SLOPE 1.73205 (tan 60 = sqrt 3).
TEST_F(InputValues, AnglesAtTheEndsOfTheirRangesAreAccepted) {
  struct Case {
    const char* file;
    int line;
    std::string text;
    std::string echoed;  // a line of TABLE D, or "" for none
  };
  const std::vector<Case> cases = {
      {"rows3_si.inp", 32, "0.0 -2.0 45.0 0.0", "         1         0.00000     -2.00000      1.00000"},
      {"rows3_si.inp", 32, "0.0 -2.0 -60.0 0.0", "         1         0.00000     -2.00000     -1.73205"},
      {"rows3_si.inp", 32, "0.0 -2.0 60.0 0.0", "         1         0.00000     -2.00000      1.73205"},
      {"group4.inp", 32, "0.0 -3.0 -3.0 -360.0 30.0 360.0 0.0", ""},
      {"group4.inp", 32, "0.0 -3.0 -3.0 360.0 150.0 -360.0 0.0", ""},
      {"group4.inp", 60, "55.0 0.0 0.0 0.0 0.0 0.0 0.0 1600.0 150000.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line) + ": " + c.text);
    int status = -1;
    auto files = run_whole("run", with_line(quick(c.file), c.line, c.text), 1, status);
    EXPECT_EQ(status, 0) << files["out.log"];
    if (!c.echoed.empty()) {
      EXPECT_NE(files["out.ech"].find("\n" + c.echoed), std::string::npos) << files["out.ech"];
    }
    fs::remove_all(dir_ / "run");
  }
}

// One value too many in the first point of the sand layer, written over two lines: the
// record takes it and leaves the tip resistance of the second line over. The run goes on
// as the free format says, and the line with the value left over is named in the runtime
// log (at once, under the section's READING line) and under TABLE F of the echo.
TEST_F(InputValues, ValuesAfterTheEndOfARecordAreWarnedOfByLine) {
  const std::string base = quick("group4.inp");
  const std::string shifted =
      with_line(base, 60, "55.0 0.0 35.0 0.0 0.0 0.0 7.0 0.0\n1600.0 150000.0");
  const std::string warning =
      "     WARNING: LINE 61 OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: 150000.0";

  int status = -1;
  auto files = run_whole("shifted", shifted, 1, status);
  EXPECT_EQ(status, 0) << files["out.log"];
  const std::string log = files["out.log"];
  const auto reading = log.find("     READING SECTION 10: SOIL LAYERS");
  ASSERT_NE(reading, std::string::npos) << log;
  const auto at = log.find(warning + "\n", reading);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("     READING SECTION 13", reading) > at, true) << log;

  // In the echo: after TABLE F and before the tables that follow it.
  const std::string echo = files["out.ech"];
  const auto table_f = echo.find("* TABLE F *");
  const auto in_echo = echo.find("\n\n" + warning + "\n");
  ASSERT_NE(table_f, std::string::npos);
  ASSERT_NE(in_echo, std::string::npos) << echo;
  EXPECT_GT(in_echo, table_f);
  const auto next_table = echo.find("* TABLE H *");
  ASSERT_NE(next_table, std::string::npos);
  EXPECT_LT(in_echo, next_table);
  EXPECT_EQ(echo.find(warning), echo.rfind(warning));  // once

  // The example as it stands has no such line: no warning anywhere.
  files = run_whole("plain", base, 1, status);
  EXPECT_EQ(status, 0);
  for (const auto& [name, text] : files) EXPECT_EQ(text.find("AFTER THE END OF ITS RECORD"), std::string::npos) << name;
}

// The lines of a text without those equal to `drop`, and without the empty line before each.
std::string without_line(const std::string& text, const std::string& drop) {
  std::vector<std::string> lines = testutil::lines_of(text);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size() && lines[i].empty() && lines[i + 1] == drop) continue;
    if (lines[i] == drop) continue;
    out += lines[i] + "\n";
  }
  return out;
}

// A cross-section kind of 0 is an elastic section and any other value a nonlinear one:
// the section of the moment-curvature fixture given as kind 2 or -3 runs as kind 1, every
// file of the run (the pushover with its hinges included) byte for byte the same.
TEST_F(InputValues, EveryCrossSectionKindOtherThanZeroIsANonlinearSection) {
  const std::string base = read_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat");
  const int line = 54;
  ASSERT_EQ(testutil::lines_of(base)[line - 1], "0 0 0 1");
  int status = -1;
  const auto kind1 = without_timing(run_whole("kind1", base, 1, status));
  ASSERT_EQ(status, 0) << kind1.at("out.log");
  ASSERT_NE(kind1.at("out.ech").find("NONLINEAR"), std::string::npos);
  for (const char* kind : {"2", "-3"}) {
    SCOPED_TRACE(std::string("kind ") + kind);
    const std::string sub = std::string("kind") + kind;
    const auto files = without_timing(run_whole(sub, with_line(base, line, std::string("0 0 0 ") + kind), 1, status));
    EXPECT_EQ(status, 0) << files.at("out.log");
    ASSERT_EQ(files.size(), kind1.size());
    for (const auto& [name, text] : kind1) {
      if (name == "in.dat") continue;
      EXPECT_EQ(files.at(name), text) << name;
    }
  }
}

// A soil-model code outside 1 to 14 is built as soft clay (code 1): a clay layer given as
// 15, 0 or -2 runs as code 1, every file the same, with one warning that names the layer
// and the code (the line in the runtime log at once, and under TABLE F of the echo). The
// layer's friction angle (which soft clay sets to 0; at the layer boundary a kept angle
// would change the sand's lookups there) and its side friction (0: estimated by the
// layer's soil model) show a layer taken otherwise than as code 1.
TEST_F(InputValues, ASoilModelCodeOutsideTheModelsIsBuiltAsSoftClayWithAWarning) {
  std::string base = example("rows3_si.inp");
  ASSERT_EQ(testutil::lines_of(base)[53], "1 1");
  base = with_line(base, 57, "8.0 40.0 20.0 0.0 0.0 0.02 0.5 0.0 180.0");
  base = with_line(base, 58, "8.0 60.0 20.0 0.0 0.0 0.02 0.5 0.0 270.0");
  int status = -1;
  const auto code1 = without_timing(run_whole("code1", base, 1, status));
  ASSERT_EQ(status, 0) << code1.at("out.log");
  ASSERT_NE(code1.at("out.ech").find("THE SOIL IS A SOFT CLAY"), std::string::npos);
  for (const int code : {15, 0, -2}) {
    SCOPED_TRACE("code " + std::to_string(code));
    const std::string sub = "code" + std::to_string(code);
    const auto files = without_timing(run_whole(sub, with_line(base, 54, "1 " + std::to_string(code)), 1, status));
    EXPECT_EQ(status, 0) << files.at("out.log");
    const std::string warning = "     WARNING: LINE 54 OF THE INPUT DATA FILE: SECTION 10: LAYER 1: SOIL MODEL = " +
                                std::to_string(code) +
                                " IS NOT ONE OF 1 TO 14; THE LAYER IS BUILT AS SOFT CLAY (SOIL MODEL 1)";
    ASSERT_EQ(files.size(), code1.size());
    for (const auto& [name, text] : code1) {
      if (name == "in.dat") continue;
      if (name == "out.ech" || name == "out.log") {
        EXPECT_EQ(without_line(files.at(name), warning), without_line(text, warning)) << name;
        EXPECT_EQ(files.at(name).find(warning), files.at(name).rfind(warning)) << name;  // once
      } else {
        EXPECT_EQ(files.at(name), text) << name;
      }
    }
    // In the log under the READING line of section 10, in the echo after TABLE F.
    const std::string& log = files.at("out.log");
    const auto reading = log.find("     READING SECTION 10: SOIL LAYERS");
    const auto in_log = log.find("\n" + warning + "\n");
    ASSERT_NE(in_log, std::string::npos) << log;
    EXPECT_GT(in_log, reading);
    EXPECT_LT(in_log, log.find("     READING SECTION 13"));
    const std::string& echo = files.at("out.ech");
    const auto in_echo = echo.find("\n\n" + warning + "\n");
    ASSERT_NE(in_echo, std::string::npos) << echo;
    EXPECT_GT(in_echo, echo.find("* TABLE F *"));
    EXPECT_LT(in_echo, echo.find("* TABLE G *"));
  }
}

// A unit system (control value 1) other than 1, 2 and 3 is taken as it stands: no value of
// the input is converted and the reports name the units of consistent units. The run goes
// on, and says so once: in the runtime log right after the READING line of section 1, and
// in the echo under TABLE B (whose heading names the length unit "  L"), the value shown as
// the echo's unit system. US customary and SI units are not warned of.
TEST_F(InputValues, AUnitSystemOutsideTheThreeIsTakenAsItStandsAndSaid) {
  const std::string base = quick("group4.inp");
  ASSERT_EQ(testutil::lines_of(base)[3], "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0");
  for (const int sys : {4, 0, -1, 1, 2}) {
    SCOPED_TRACE("unit system " + std::to_string(sys));
    const std::string sub = "u" + std::to_string(sys + 1);
    int status = -1;
    const auto files = run_whole(
        sub, with_line(base, 4, std::to_string(sys) + " 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0"), 1, status);
    EXPECT_EQ(status, 0) << files.at("out.log");
    const std::string& log = files.at("out.log");
    const std::string& echo = files.at("out.ech");
    if (sys == 1 || sys == 2) {
      EXPECT_EQ(log.find("CONTROL VALUE 1"), std::string::npos) << log;
      EXPECT_EQ(echo.find("CONTROL VALUE 1"), std::string::npos);
      continue;
    }
    const std::string warning =
        "     WARNING: LINE 4 OF THE INPUT DATA FILE: SECTION 1: CONTROL VALUE 1 (UNIT SYSTEM) = " + std::to_string(sys) +
        " IS NOT 1 (US CUSTOMARY UNITS), 2 (SI UNITS) OR 3 (CONSISTENT UNITS)\n"
        "              THE RUN TAKES IT AS NO UNIT SYSTEM: IT CONVERTS NO VALUE OF THE INPUT, EACH IS TAKEN IN THE "
        "INTERNAL UNITS AS IT STANDS\n"
        "              (A LENGTH GIVEN IN FEET AS THAT NUMBER OF INCHES), AND THE REPORTS NAME THE UNITS F AND L\n";
    const auto in_log = log.find("\n" + warning);
    ASSERT_NE(in_log, std::string::npos) << log;
    EXPECT_EQ(in_log, log.rfind("\n" + warning));
    EXPECT_GT(in_log, log.find("     READING SECTION 1: CONTROL PARAMETERS"));
    EXPECT_LT(in_log, log.find("     READING SECTION 2"));
    const auto in_echo = echo.find("\n\n" + warning);
    ASSERT_NE(in_echo, std::string::npos) << echo;
    EXPECT_GT(in_echo, echo.find("* TABLE B *"));
    EXPECT_LT(in_echo, echo.find("* TABLE C *"));
    char shown[64];
    std::snprintf(shown, sizeof shown, "     UNITS SYSTEM  = %4d\n", sys);
    EXPECT_NE(echo.find(shown), std::string::npos) << echo;
    EXPECT_NE(echo.find("     LENGTH,YY    (  L ) ="), std::string::npos);
  }
}

// A model (control value 2) other than 2 (planar) and 3 (spatial) is refused on the control
// record, with words that name control value 2 and the two values it takes, not by the
// section whose rows its form would have read (group4's section 7 read without rows, its
// count then taken for the header of section 8: "A COUNT IS TOO LOW IN SECTION 7").
TEST_F(InputValues, AModelOtherThanPlanarOrSpatialIsRefusedByName) {
  const std::string base = example("group4.inp");
  ASSERT_EQ(testutil::lines_of(base)[3], "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0");
  for (const int model : {4, 1, 0, -2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    int status = -1;
    const auto files =
        run_whole("m" + std::to_string(model + 2),
                  with_line(base, 4, "1 " + std::to_string(model) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0"), 1,
                  status);
    EXPECT_EQ(status, kStatusInputError);
    const std::string& log = files.at("out.log");
    EXPECT_NE(log.find("     **** INPUT ERROR ****\n     IN THE SECTION READ LAST:\n"
                       "     READING SECTION 1: CONTROL PARAMETERS\n"
                       "     LINE 4 OF THE INPUT DATA FILE:\n"
                       "     1 " + std::to_string(model) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0\n"
                       "     SECTION 1: CONTROL VALUE 2 (MODEL) = " + std::to_string(model) +
                       " IS NOT 2 (PLANAR MODEL, 3 DEGREES OF FREEDOM) OR 3 (SPATIAL MODEL, 6 DEGREES OF FREEDOM)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("SECTION 7"), std::string::npos) << log;
    EXPECT_EQ(log.find("A COUNT IS TOO"), std::string::npos) << log;
  }
}

// A loading (value 4 of a case's first record) other than 1 (static) and 0 (cyclic) is
// taken as it stands; the sand of group4 builds its cyclic curves for it, so every result
// file is that of the cyclic run. The run says so: a warning in the runtime log right after
// the READING line of section 3, naming the case and the value, with what the p-y curves
// make of it; the same under TABLE C of the echo, whose loading line says it too.
TEST_F(InputValues, ALoadingNeitherStaticNorCyclicIsTakenAsItStandsAndSaid) {
  const std::string base = example("group4.inp");
  ASSERT_EQ(testutil::lines_of(base)[8], "0 0 0 1 0 100 100");
  int status = -1;
  const auto cyclic = without_timing(run_whole("cyclic", with_line(base, 9, "0 0 0 0 0 100 100"), 1, status));
  ASSERT_EQ(status, 0) << cyclic.at("out.log");
  ASSERT_NE(cyclic.at("out.ech").find("* THE LOADING IS CYCLIC *"), std::string::npos);
  EXPECT_EQ(cyclic.at("out.log").find("IS NEITHER 1 (STATIC) NOR 0 (CYCLIC)"), std::string::npos);
  for (const int kind : {2, 7, 100, -1}) {
    SCOPED_TRACE("loading " + std::to_string(kind));
    const auto files = without_timing(
        run_whole("k" + std::to_string(kind + 1), with_line(base, 9, "0 0 0 " + std::to_string(kind) + " 0 100 100"), 1,
                  status));
    ASSERT_EQ(status, 0) << files.at("out.log");
    for (const char* name : {"out.res", "out.sum", "out.tab", "out.sta", "out.plt"})
      EXPECT_EQ(files.at(name), cyclic.at(name)) << name;
    const std::string warning =
        "     WARNING: LINE 9 OF THE INPUT DATA FILE: SECTION 3: LOAD CASE 1: LOADING = " + std::to_string(kind) +
        " IS NEITHER 1 (STATIC) NOR 0 (CYCLIC)\n"
        "              THE P-Y CURVES TAKE IT AS CYCLIC LOADING, BUT STIFF CLAY WITHOUT FREE WATER (SOIL MODELS 3 AND "
        "10) AS STATIC;\n";
    const std::string& log = files.at("out.log");
    const auto in_log = log.find("\n" + warning);
    ASSERT_NE(in_log, std::string::npos) << log;
    EXPECT_EQ(in_log, log.rfind("\n" + warning));
    EXPECT_GT(in_log, log.find("     READING SECTION 3: LOAD CASES"));
    EXPECT_LT(in_log, log.find("     READING SECTION 4"));
    const std::string& echo = files.at("out.ech");
    const auto in_echo = echo.find("\n\n" + warning);
    ASSERT_NE(in_echo, std::string::npos) << echo;
    EXPECT_GT(in_echo, echo.find("* TABLE C *"));
    EXPECT_LT(in_echo, echo.find("* TABLE D *"));
    char line[96];
    std::snprintf(line, sizeof line, "     * THE LOADING IS NEITHER STATIC NOR CYCLIC (LOADING =%6d) *\n", kind);
    EXPECT_NE(echo.find(std::string(line) + "       THE P-Y CURVES TAKE IT AS CYCLIC, STIFF CLAY WITHOUT FREE WATER AS "
                                             "STATIC\n"),
              std::string::npos)
        << echo;
    EXPECT_EQ(echo.find("* THE LOADING IS CYCLIC *"), std::string::npos);
  }
}

// A count that does not match the records after it: too low, the next record is read as
// the next section's header and the section after fails on it; too high, the next
// section's header is read as a record. With headers that carry their section numbers (as
// the examples write them) the message says which line was taken for what and points to
// the counts of the section concerned: group4's section 7 (pile rows, header on line 28,
// its count on line 29) given 3 or 5 pile rows for its 4.
TEST_F(InputValues, ACountThatDoesNotMatchItsRecordsIsPointedTo) {
  const std::string base = example("group4.inp");
  ASSERT_EQ(testutil::lines_of(base)[27], "SECTION 7: PILE ROWS (SPATIAL)");
  ASSERT_EQ(testutil::lines_of(base)[28], "4");
  const std::string counts =
      " SECTION 7 (PILE ROWS, ALWAYS READ), FROM ITS HEADER ON LINE 28:\n"
      "     LOOK AT ITS COUNTS (THE FIRST IS THE FIRST VALUE AFTER ITS HEADER) AND AT THE NUMBER OF RECORDS THEY "
      "COUNT\n";
  const struct {
    const char* count;
    std::string says;
  } cases[] = {
      {"3",
       "     READING 2 2 1 0 0 0 0 0 1 1\n"
       "     LINE 40 OF THE INPUT DATA FILE:\n"
       "     0.0 0.0 1.0 1.0 1.0 1.0 1.0\n"
       "     a whole number was expected, not \"0.0\"\n"
       "     LINE 39 (2 2 1 0 0 0 0 0 1 1), READ AS THE HEADER OF SECTION 8, IS NO HEADER BUT A RECORD:\n"
       "     A COUNT IS TOO LOW IN" +
           counts},
      {"5",
       "     READING SECTION 7: PILE ROWS (SPATIAL)\n"
       "     LINE 42 OF THE INPUT DATA FILE:\n"
       "     SECTION 8: PILE PROPERTIES\n"
       "     malformed value \"SECTION\"\n"
       "     LINE 42 IS THE HEADER OF SECTION 8, READ AS A RECORD OF SECTION 7:\n"
       "     A COUNT IS TOO HIGH IN" +
           counts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    int status = -1;
    const auto files = run_whole(std::string("n") + c.count, with_line(base, 29, c.count), 1, status);
    EXPECT_EQ(status, kStatusInputError);
    const std::string& log = files.at("out.log");
    EXPECT_NE(log.find("     **** INPUT ERROR ****\n     IN THE SECTION READ LAST:\n" + c.says), std::string::npos) << log;
  }
}

// A record one value short runs on into the next line for its last value, and the reading
// then fails on a line that is not what it was read as: the control record (24 values) or
// the cap record (6) takes the next section's header, the pile coordinates (7) the first
// value of the next pile's record, whose other values are left over (the warning of that
// line), and the next record fails on the line after. The message says that a record
// above may be a value short and names the first line whose values ran on, never a count
// too high where the section holds none (sections 1 and 2) or where the value read is the
// next record's. A record that the control record asks for and the section lacks (no
// record having run on) is named as missing, with the records asked for. A record written
// over two lines as it should be runs on too, but where the reading fails on a line of
// numbers after it, no values left over, nothing is said of it. (A short control or cap
// record was once told as "A COUNT IS TOO HIGH IN SECTION 1 ...", the short pile line
// not named at all.) examples/group4.inp: control record on line 4, cap record on line 6,
// pile 2's coordinates on line 35, pile 4's on line 41.
TEST_F(InputValues, ARecordAValueShortIsToldAsShort) {
  const std::string base = example("group4.inp");
  const std::vector<std::string> lines = testutil::lines_of(base);
  ASSERT_EQ(lines[3], "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0");
  ASSERT_EQ(lines[5], "10.0 10.0 3.0 0.0 0.0 0");
  ASSERT_EQ(lines[34], "0.0 3.0 -3.0 0.0 90.0 0.0 0.0");
  ASSERT_EQ(lines[40], "0.0 -3.0 3.0 0.0 90.0 0.0 0.0");
  const auto short_of = [](long from, long to) {
    const std::string f = std::to_string(from);
    return "     A RECORD ABOVE MAY BE A VALUE SHORT: THE RECORD THAT BEGINS ON LINE " + f + " RAN ON TO LINE " +
           std::to_string(to) + "\n     LOOK AT THE NUMBER OF VALUES FROM LINE " + f +
           " ON: A RECORD GOES ON OVER LINES UNTIL ALL ITS VALUES ARE READ, SO A RECORD A VALUE SHORT TAKES THE FIRST "
           "VALUE OF THE LINE AFTER IT\n";
  };
  const std::string sec1 = "     READING SECTION 1: CONTROL PARAMETERS\n";
  const std::string sec2 = "     READING SECTION 2: PILE CAP (LENGTH Y, WIDTH Z, THICKNESS X, EQ. DIAMETER [FT])\n";
  const std::string header2 = "SECTION 2: PILE CAP (LENGTH Y, WIDTH Z, THICKNESS X, EQ. DIAMETER [FT])\n";
  const std::string as_record = "     malformed value \"SECTION\"\n";
  const struct {
    const char* name;
    int line;         // of group4.inp, replaced by
    const char* with;  // these lines
    std::string says;  // after "IN THE SECTION READ LAST:"
  } cases[] = {
      {"control record, 23 of 24", 4, "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0",
       sec1 + "     LINE 5 OF THE INPUT DATA FILE:\n     " + header2 + as_record +
           "     LINE 5 IS THE HEADER OF SECTION 2, READ AS A RECORD OF SECTION 1:\n" + short_of(4, 5)},
      {"control record over two lines, 23 of 24", 4, "1 3 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 1 0 0 0",
       sec1 + "     LINE 6 OF THE INPUT DATA FILE:\n     " + header2 + as_record +
           "     LINE 6 IS THE HEADER OF SECTION 2, READ AS A RECORD OF SECTION 1:\n" + short_of(4, 6)},
      {"control record under a header of words", 4, "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0\nPILE CAP",
       sec1 + "     LINE 5 OF THE INPUT DATA FILE:\n     PILE CAP\n     malformed value \"PILE\"\n" + short_of(4, 5)},
      {"cap record, 5 of 6", 6, "10.0 10.0 3.0 0.0 0.0",
       sec2 + "     LINE 7 OF THE INPUT DATA FILE:\n     SECTION 3: LOAD CASES\n" + as_record +
           "     LINE 7 IS THE HEADER OF SECTION 3, READ AS A RECORD OF SECTION 2:\n" + short_of(6, 7)},
      {"pile 2's coordinates, 6 of 7", 35, "0.0 3.0 -3.0 0.0 90.0 0.0",
       "     READING SECTION 7: PILE ROWS (SPATIAL)\n     LINE 37 OF THE INPUT DATA FILE:\n"
       "     0.0 0.0 1.0 1.0 1.0 1.0 1.0\n     a whole number was expected, not \"0.0\"\n" +
           short_of(35, 36)},
      {"pile 4's coordinates, 6 of 7, the section's last record", 41, "0.0 -3.0 3.0 0.0 90.0 0.0",
       "     READING SECTION 7: PILE ROWS (SPATIAL)\n     LINE 42 OF THE INPUT DATA FILE:\n"
       "     SECTION 8: PILE PROPERTIES\n" + as_record +
           "     LINE 42 IS THE HEADER OF SECTION 8, READ AS A RECORD OF SECTION 7:\n" + short_of(41, 42)},
      {"pile 2's coordinates over two lines, then a real for pile 3's connection", 35,
       "0.0 3.0 -3.0\n0.0 90.0 0.0 0.0\n2.0 2 1 0 0 0 0 0 1 1",
       "     READING SECTION 7: PILE ROWS (SPATIAL)\n     LINE 37 OF THE INPUT DATA FILE:\n"
       "     2.0 2 1 0 0 0 0 0 1 1\n     a whole number was expected, not \"2.0\"\n"},
      {"the second control record missing", 4, "1 3 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0",
       sec1 + "     LINE 5 OF THE INPUT DATA FILE:\n     " + header2 + as_record +
           "     LINE 5 IS THE HEADER OF SECTION 2, READ AS A RECORD OF SECTION 1:\n"
           "     SECTION 1 (CONTROL RECORD, ALWAYS READ), FROM ITS HEADER ON LINE 3, HOLDS NO COUNT: A RECORD THAT THE "
           "CONTROL RECORD ASKS FOR IS MISSING\n"
           "     LOOK AT ITS RECORDS: THIS CONTROL RECORD ASKS IT FOR THE CONTROL RECORD (24 VALUES) AND THE SECOND "
           "CONTROL RECORD (CONTROL VALUE 8 = 3)\n"},
      {"the embedded-cap record missing", 4, "1 3 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0",
       sec2 + "     LINE 7 OF THE INPUT DATA FILE:\n     SECTION 3: LOAD CASES\n" + as_record +
           "     LINE 7 IS THE HEADER OF SECTION 3, READ AS A RECORD OF SECTION 2:\n"
           "     SECTION 2 (PILE CAP, ALWAYS READ), FROM ITS HEADER ON LINE 5, HOLDS NO COUNT: A RECORD THAT THE "
           "CONTROL RECORD ASKS FOR IS MISSING\n"
           "     LOOK AT ITS RECORDS: THIS CONTROL RECORD ASKS IT FOR THE CAP RECORD (6 VALUES) AND THE EMBEDDED-CAP "
           "RECORD OF 2 VALUES (CONTROL VALUE 3 = 2)\n"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const auto files = run_whole("short" + std::to_string(++k), with_line(base, c.line, c.with), 1, status);
    EXPECT_EQ(status, kStatusInputError);
    const std::string& log = files.at("out.log");
    const std::string head = "     **** INPUT ERROR ****\n     IN THE SECTION READ LAST:\n";
    const std::size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string error = log.substr(at + head.size());
    EXPECT_TRUE(error.starts_with(c.says)) << error;
    EXPECT_EQ(error.find("COUNT IS TOO"), std::string::npos) << error;
    EXPECT_EQ(error.find("A RECORD ABOVE") != std::string::npos, c.says.find("A RECORD ABOVE") != std::string::npos)
        << error;
  }
}

// The rigid cap made of examples/cap_slab.inp by control value 4 = 0 alone, as a failed
// slab's advice read: section 2 then reads no slab record, and the one left there was
// taken for the header of section 3, the error blaming "A COUNT IS TOO LOW IN SECTION 2",
// a section whose records no count sets. The error names the slab record left behind and
// what to do, whether the headers carry their section numbers or other words, for any
// option of 0 or less; with the record removed as well the run analyses the rigid cap.
TEST_F(InputValues, ASlabRecordLeftForTheRigidCapIsNamed) {
  const std::string base = example("cap_slab.inp");
  const std::vector<std::string> lines = testutil::lines_of(base);
  ASSERT_EQ(lines[3], "2 3 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  ASSERT_EQ(lines[4], "SECTION 2: PILE CAP");
  ASSERT_EQ(lines[6], "0.0 0.0 4 4 3.0E7 0.2");
  ASSERT_EQ(lines[7], "SECTION 3: LOAD CASES");
  for (const int option : {0, -1}) {
    for (const bool numbered : {true, false}) {
      SCOPED_TRACE("option " + std::to_string(option) + (numbered ? ", numbered headers" : ", headers of words"));
      std::string text = with_line(base, 4, "2 3 0 " + std::to_string(option) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
      const std::string header3 = numbered ? "SECTION 3: LOAD CASES" : "LOAD CASES";
      if (!numbered) text = with_line(with_line(text, 5, "PILE CAP"), 8, header3);
      int status = -1;
      const auto files = run_whole("o" + std::to_string(option + 1) + (numbered ? "n" : "w"), text, 1, status);
      EXPECT_EQ(status, kStatusInputError);
      const std::string& log = files.at("out.log");
      EXPECT_NE(log.find("     READING 0.0 0.0 4 4 3.0E7 0.2\n"
                         "     LINE 8 OF THE INPUT DATA FILE:\n"
                         "     " + header3 + "\n"
                         "     malformed value \"" + (numbered ? "SECTION" : "LOAD") + "\"\n"
                         "     LINE 7 (0.0 0.0 4 4 3.0E7 0.2), READ AS THE HEADER OF SECTION 3, IS NO HEADER BUT A "
                         "RECORD:\n"
                         "     SECTION 2 (PILE CAP, ALWAYS READ), FROM ITS HEADER ON LINE 5, READS NO SLAB RECORD: "
                         "CONTROL VALUE 4 (CAP SLAB) IS " + std::to_string(option) + ", THE RIGID CAP\n"
                         "     THIS RECORD OF SIX VALUES STANDS WHERE THE SLAB RECORD (SLABYOFF, SLABZOFF, SLABNY, "
                         "SLABNZ, SLABE, SLABNU) WOULD:\n"
                         "     FOR THE RIGID CAP REMOVE THE SLAB RECORD; FOR THE CAP SLAB SET CONTROL VALUE 4 ABOVE 0\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(log.find("A COUNT IS TOO"), std::string::npos) << log;
    }
  }
  // The whole change: the option 0 and the slab record removed.
  std::vector<std::string> rigid = testutil::lines_of(with_line(base, 4, "2 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
  rigid.erase(rigid.begin() + 6);
  std::string text;
  for (const auto& l : rigid) text += l + "\n";
  int status = -1;
  const auto files = run_whole("rigid", text, 1, status);
  EXPECT_EQ(status, 0) << files.at("out.log");
  EXPECT_NE(files.at("out.sta").find("\n    1 ANALYSIS COMPLETED\n"), std::string::npos) << files.at("out.sta");
}

}  // namespace
}  // namespace trelk::testing_run
