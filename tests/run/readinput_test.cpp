// The frame of the input data file: titles, section headers and their echo, the control
// record, the second control record, the presence rules of the sections, the curve
// file, the defaults, and input errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "run/driver.hpp"
#include "run/files.hpp"
#include "run/readinput.hpp"
#include "core/status.hpp"
#include "run/frame_fixture.hpp"
#include "run/input.hpp"

namespace trelk::run {
namespace {

using testing::FrameRun;
using Ctl = std::array<int, 24>;  // control values 1..24 at [0..23]

const char* kTitle1 = "GROUP OF 4 PILES UNDER A BRIDGE PIER";
const char* kTitle2 = "SECOND TITLE LINE";

std::string header_text(int section) { return "* SECTION " + std::to_string(section) + " *  HEADER TEXT"; }

std::string control_line(const Ctl& c) {
  std::string s;
  for (int i = 0; i < 24; ++i) s += (i ? " " : "") + std::to_string(c[i]);
  return s + "\n";
}

// The planar model in US customary units, every optional section off.
Ctl base_ctl() {
  Ctl c{};
  c[0] = 1;
  c[1] = 2;
  return c;
}

// The smallest valid records of a section (no cases, no piles, no layers...).
std::string section_body(int n, const Ctl& c) {
  switch (n) {
    case 2: {
      std::string s = "10.0 8.0 3.0 0.0 0.0 0\n";
      if (c[2] == 2) s += "0 2\n";
      if (c[2] > 2) s += "0 0 2 0.0 0.0 0.0\n";
      if (c[3] > 0) s += "1.0 1.0 2 2 0.0 0.0\n";
      return s;
    }
    case 3:
    case 4: return "0 0 0 1 0\n";
    case 7: return (c[1] == 2 || c[1] == 3) ? "0\n" : "";  // other models read no rows
    case 22: return "10 1 0\n2\n0.1\n0.5\n";
    default: return "0\n";
  }
}

// A complete input file for the control values, with the sections in `sections`
// (besides section 1) and the second control record `second` when not empty.
std::string build_input(const Ctl& c, const std::vector<int>& sections, const std::string& second = "",
                        const std::string& control = "") {
  std::string s = std::string(kTitle1) + "\n" + kTitle2 + "\n";
  s += header_text(1) + "\n" + (control.empty() ? control_line(c) : control) + second;
  for (int n : sections) s += header_text(n) + "\n" + section_body(n, c);
  return s;
}

const std::vector<int> kAlways = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17};

std::string fixed80(const std::string& s) {
  std::string r = s.substr(0, std::min<std::size_t>(s.size(), 80));
  r.resize(80, ' ');
  return r;
}

// The "READING" lines of the runtime file.
std::vector<std::string> reading_lines(const std::vector<std::string>& runtime) {
  std::vector<std::string> out;
  for (const auto& l : runtime)
    if (l.rfind("     READING ", 0) == 0) out.push_back(l);
  return out;
}

std::vector<std::string> expected_reading(const std::vector<int>& sections) {
  std::vector<std::string> out = {"     READING * TITLE AND VERSION", "     READING " + fixed80(header_text(1))};
  for (int n : sections) out.push_back("     READING " + fixed80(header_text(n)));
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(ReadInput, MinimalFileReadsAndEchoesTitlesAndHeaders) {
  FrameRun run;
  run.open_files(build_input(base_ctl(), kAlways));
  int status = -1;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.ctx->run.anlctl.title1, fixed80(kTitle1));
  EXPECT_EQ(run.ctx->run.anlctl.title2, fixed80(kTitle2));

  const auto rt = run.lines(frec::RUNTIMEFILE);
  EXPECT_EQ(reading_lines(rt), expected_reading(kAlways));
  // After the banner and the date block: an empty line, the first title after 12 blanks,
  // two empty lines, then the first READING line.
  std::size_t k = 0;
  while (k < rt.size() && rt[k] != "     READING * TITLE AND VERSION") ++k;
  ASSERT_GE(k, 4u);
  ASSERT_LT(k, rt.size());
  EXPECT_EQ(rt[k - 4], "");
  EXPECT_EQ(rt[k - 3], std::string(12, ' ') + fixed80(kTitle1));
  EXPECT_EQ(rt[k - 2], "");
  EXPECT_EQ(rt[k - 1], "");
  EXPECT_TRUE(rt[k - 5].find("Time:  09:07:03") != std::string::npos) << rt[k - 5];
}

TEST(ReadInput, HeaderLinesOfAnyTextAreEchoedAs80Characters) {
  const std::string long_text(100, 'H');
  const struct {
    std::string header;
    std::string echo;
  } cases[] = {
      {"", std::string(80, ' ')},
      {"   ", std::string(80, ' ')},
      {"1 2 3 / 4.5 not read", fixed80("1 2 3 / 4.5 not read")},
      {long_text, std::string(80, 'H')},
      {"tab\there,comma", fixed80("tab\there,comma")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    std::string in = build_input(base_ctl(), kAlways);
    // Put the case's text in place of the header of section 5.
    const std::string h5 = header_text(5) + "\n";
    in.replace(in.find(h5), h5.size(), c.header + "\n");
    FrameRun run;
    run.open_files(in);
    int status = -1;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, 0);
    const auto r = reading_lines(run.lines(frec::RUNTIMEFILE));
    ASSERT_EQ(r.size(), 13u);
    EXPECT_EQ(r[5], "     READING " + c.echo);  // titles, 1, 2, 3, 4, then 5
  }
}

TEST(ReadInput, ControlRecordOverThreeLinesReadsAsOverOne) {
  Ctl c = {2, 2, 0, 0, 0, 0, 0, 2, 1, 1, 7, 0, 9, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
  const std::string one = control_line(c);
  const std::string three = "2 2 0 0 0 0 0 2\n1 1 7 0 9 1\n1 1 1 1 1 1 0 0 0 1\n";
  const std::string commas = "2,2,0,0,0,0,0,2,1,1,7,0,\n 9,1,1,1,1,1,1,1,0,0,0,1  surplus 5 6\n";
  for (const std::string& control : {one, three, commas}) {
    SCOPED_TRACE(control);
    FrameRun run;
    run.open_files(build_input(c, kAlways, "", control));
    int status = -1;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, 0);
    for (int i = 1; i <= 24; ++i) EXPECT_EQ(run.ctx->run.anlctl.ctl(i), c[i - 1]) << "value " << i;
    EXPECT_EQ(run.ctx->run.numconst.unitsys, 2);
    EXPECT_EQ(run.ctx->run.anlctl.model, 2);
    EXPECT_EQ(run.ctx->run.numconst.grpopt, 2);
    EXPECT_EQ(reading_lines(run.lines(frec::RUNTIMEFILE)), expected_reading(kAlways));
  }
}

TEST(ReadInput, SecondControlRecordOnlyForGroupOptionThreeAndFour) {
  const struct {
    int option;
    std::string second;
    double f1, f2;
  } cases[] = {
      {3, "0.5 0.5\n", 0.5, 0.5},
      {4, "0.25,\n0.75\n", 0.25, 0.75},
      {3, "0.5 /\n", 0.5, 1.0},  // a slash leaves the second value at its default
      {2, "", 1.0, 1.0},
      {0, "", 1.0, 1.0},
      {1, "", 1.0, 1.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.option);
    Ctl c = base_ctl();
    c[7] = k.option;
    FrameRun run;
    run.open_files(build_input(c, kAlways, k.second));
    int status = -1;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run.ctx->run.numconst.grpfac1, k.f1);
    EXPECT_EQ(run.ctx->run.numconst.grpfac2, k.f2);
    EXPECT_EQ(run.ctx->run.numconst.grpopt, k.option);
  }
}

TEST(ReadInput, OptionalSectionsFollowTheirSwitches) {
  const struct {
    const char* what;
    int index;  // control value
    int value;
    std::vector<int> sections;
  } cases[] = {
      {"p-y print requests", 12, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17}},
      {"user p-y curves", 5, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 17}},
      {"spatial model", 2, 3, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 17}},
      {"user axial curves", 6, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 15, 17}},
      {"user torque curves", 7, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 17}},
      {"reduction factors", 21, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 20}},
      {"soil movement", 22, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 21}},
      {"curve file", 23, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 22}},
      {"switch other than 1", 12, 2, kAlways},
      {"planar model, the model other than 3", 2, 2, kAlways},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Ctl c = base_ctl();
    c[k.index - 1] = k.value;
    FrameRun run;
    run.open_files(build_input(c, k.sections));
    int status = -1;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reading_lines(run.lines(frec::RUNTIMEFILE)), expected_reading(k.sections));
  }
}

TEST(ReadInput, EveryOptionalSectionTogetherInOrder) {
  Ctl c = base_ctl();
  c[1] = 3;
  for (int i : {5, 6, 7, 12, 21, 22, 23}) c[i - 1] = 1;
  const std::vector<int> all = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22};
  FrameRun run;
  run.open_files(build_input(c, all));
  int status = -1;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reading_lines(run.lines(frec::RUNTIMEFILE)), expected_reading(all));
}

// The runtime file of a failed reading holds the input-error message, naming the last
// READING header and the offending line.
struct ErrorCase {
  const char* what;
  std::string input;
  std::string header;             // the last READING line, without trailing blanks
  std::vector<std::string> tail;  // lines expected after the header line
};

std::string first_lines(const std::string& in, int n) {
  std::size_t p = 0;
  for (int i = 0; i < n && p != std::string::npos; ++i) {
    p = in.find('\n', p);
    if (p != std::string::npos) ++p;
  }
  return in.substr(0, p);
}

TEST(ReadInput, InputErrorsNameTheLastHeaderAndTheLine) {
  const Ctl c = base_ctl();
  const std::string full = build_input(c, kAlways);
  const std::string titles = std::string(kTitle1) + "\n" + kTitle2 + "\n";
  const std::string h1 = header_text(1) + "\n";
  // The file up to and including section 10, with nothing after it.
  const std::string upto10 = full.substr(0, full.find(header_text(13)));
  const std::vector<ErrorCase> cases = {
      {"section 13 missing after section 10",
       upto10,
       "     READING " + header_text(10),
       {"     AT THE END OF THE INPUT DATA FILE (AFTER LINE 22)",
        "     THE INPUT ENDS BEFORE SECTION 13 (GENERATED LOAD-SETTLEMENT CURVES, ALWAYS READ)"}},
      {"control record cut short by the end of the file",
       titles + h1 + "1 2 0 0 0\n0 0\n",
       "     READING " + header_text(1),
       {"     AT THE END OF THE INPUT DATA FILE (AFTER LINE 5)", "     end of file inside a record",
        "     THE INPUT ENDS INSIDE SECTION 1 (CONTROL RECORD, ALWAYS READ), BEFORE ITS LAST RECORD"}},
      {"decimal point in an integer",
       titles + h1 + "1 2.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
       "     READING " + header_text(1),
       {"     LINE 4 OF THE INPUT DATA FILE:", "     1 2.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}},
      {"a word in the control record",
       titles + h1 + "1 2 0 0 0 0 0 0\n0 0 zero 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
       "     READING " + header_text(1),
       {"     LINE 5 OF THE INPUT DATA FILE:", "     0 0 zero 0 0 0 0 0 0 0 0 0 0 0 0 0"}},
      {"a word in the second control record",
       titles + h1 + "1 2 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0.5 half\n",
       "     READING " + header_text(1),
       {"     LINE 5 OF THE INPUT DATA FILE:", "     0.5 half"}},
      {"second control record missing: the next header is read as it",
       first_lines(build_input([] { Ctl k = base_ctl(); k[7] = 4; return k; }(), kAlways), 4) +
           full.substr(full.find(header_text(2))),
       "     READING " + header_text(1),
       {"     LINE 5 OF THE INPUT DATA FILE:", "     " + header_text(2)}},
      {"only the titles", titles, "     READING * TITLE AND VERSION",
       {"     AT THE END OF THE INPUT DATA FILE (AFTER LINE 2)",
        "     THE INPUT ENDS BEFORE SECTION 1 (CONTROL RECORD, ALWAYS READ)"}},
      {"an empty file", "", "     READING * TITLE AND VERSION",
       {"     AT THE END OF THE INPUT DATA FILE (AFTER LINE 0)"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    FrameRun run;
    run.open_files(k.input);
    int status = 0;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, kStatusInputError);
    const auto rt = run.lines(frec::RUNTIMEFILE);
    std::size_t e = 0;
    while (e < rt.size() && rt[e] != "     **** INPUT ERROR ****") ++e;
    ASSERT_LT(e + 2, rt.size()) << joined(rt);
    EXPECT_EQ(rt[e - 1], "");
    EXPECT_EQ(rt[e + 1], "     IN THE SECTION READ LAST:");
    EXPECT_EQ(rt[e + 2], k.header);
    ASSERT_GE(rt.size(), e + 3 + k.tail.size()) << joined(rt);
    for (std::size_t i = 0; i < k.tail.size(); ++i) EXPECT_EQ(rt[e + 3 + i], k.tail[i]) << joined(rt);
  }
}

// Headers that carry their section numbers, as the examples write them: a spatial file
// whose section 14 is left out has its section 17 read as 14, and ends in another section
// than the one it lacks. The message names the section missing and the header read in its
// place; with headers of other words it names the section the reader stood in.
TEST(ReadInput, TheEndOfTheFileNamesTheFirstSectionMissing) {
  Ctl c = base_ctl();
  c[1] = 3;   // spatial: section 14 is read
  c[22] = 1;  // curve file: section 22 is read
  auto numbered = [&](const std::vector<int>& sections) {
    std::string s = std::string(kTitle1) + "\n" + kTitle2 + "\n";
    s += "SECTION 1: CONTROL PARAMETERS\n" + control_line(c);
    for (int n : sections) s += "SECTION " + std::to_string(n) + ": SOME WORDS\n" + section_body(n, c);
    return s;
  };
  const std::vector<int> without14 = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17};
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> tail;  // the lines after "AT THE END OF THE INPUT DATA FILE"
  };
  const Case cases[] = {
      {"section 14 left out: 17 read as 14, the file ends before 17",
       numbered(without14),
       {"     THE INPUT ENDS BEFORE SECTION 14 (GENERATED TORQUE-ROTATION CURVES, READ IN THE SPATIAL MODEL, "
        "CONTROL VALUE 2 = 3): THE FILE HAS NO HEADER OF IT",
        "     THE HEADER ON LINE 25 (SECTION 17: SOME WORDS) WAS READ AS THAT OF SECTION 14"}},
      {"the file ends after section 17: section 22 is the first missing",
       numbered({2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 17}),
       {"     THE INPUT ENDS BEFORE SECTION 22 (CURVE-FILE SELECTIONS, READ WHEN CONTROL VALUE 23 = 1)"}},
      {"headers of other words: the reader's count",
       build_input(c, without14),
       {"     THE INPUT ENDS BEFORE SECTION 17 (USER MOMENT-CURVATURE SETS, ALWAYS READ)"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    FrameRun run;
    run.open_files(k.input);
    int status = 0;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, kStatusInputError);
    const auto rt = run.lines(frec::RUNTIMEFILE);
    std::size_t e = 0;
    while (e < rt.size() && rt[e].rfind("     AT THE END OF THE INPUT DATA FILE", 0) != 0) ++e;
    ASSERT_EQ(rt.size(), e + 1 + k.tail.size()) << joined(rt);
    for (std::size_t i = 0; i < k.tail.size(); ++i) EXPECT_EQ(rt[e + 1 + i], k.tail[i]) << joined(rt);
  }
}

TEST(ReadInput, MissingInputFileIsAnInputError) {
  FrameRun run;
  run.open_files(nullptr);  // channel 15 not open
  int status = 0;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  EXPECT_NE(run.file(frec::RUNTIMEFILE).find("**** INPUT ERROR ****"), std::string::npos);
}

// A read of the input data file that fails (an I/O error: the unmapped start of the
// process's memory file) ends the reading with the file-error status and a message naming
// the file, not as an input error at "the end of the file".
TEST(ReadInput, ReadErrorOfTheInputIsAFileErrorNamingIt) {
  FrameRun run;
  run.open_files(nullptr);
  run.ctx->run.filenames.records(frec::INPUTDATA) = "/proc/self/mem";
  if (run.ctx->run.units.open(fch::INPUTDATA, "/proc/self/mem", io::Access::Read) != 0)
    GTEST_SKIP() << "no memory file here";
  int status = 0;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, kStatusFileError);
  const std::string rt = run.file(frec::RUNTIMEFILE);
  EXPECT_NE(rt.find("     **** FILE ERROR ****\n"
                    "     THE INPUT DATA FILE CANNOT BE READ (A READ FAILED AFTER LINE 0): /proc/self/mem\n"),
            std::string::npos)
      << rt;
  EXPECT_EQ(rt.find("INPUT ERROR"), std::string::npos) << rt;
}

TEST(ReadInput, CurveFileOpenedAfterTheControlRecordReplacingAnOldOne) {
  for (int form : {0, 1}) {
    SCOPED_TRACE(form);
    Ctl c = base_ctl();
    c[23] = form;
    FrameRun run;
    testing::write_text(run.path(frec::CURVEDATA), "left over from an earlier run\n");
    run.open_files(build_input(c, kAlways));
    int status = -1;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(run.ctx->run.units.is_open(fch::CURVEDATA));
    EXPECT_EQ(run.ctx->run.units.is_formatted(fch::CURVEDATA), form == 0);
    EXPECT_EQ(run.ctx->input.curvefile.npts, 19);
    EXPECT_EQ(run.file(frec::CURVEDATA), "");
  }
}

TEST(ReadInput, CurveFileOpenedEvenWhenTheReadingFailsLater) {
  FrameRun run;
  const std::string full = build_input(base_ctl(), kAlways);
  run.open_files(full.substr(0, full.find(header_text(3))));
  int status = 0;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  EXPECT_TRUE(std::filesystem::exists(run.path(frec::CURVEDATA)));
}

TEST(ReadInput, CurveFileThatCannotBeOpenedIsAFileError) {
  FrameRun run;
  std::filesystem::create_directory(run.path(frec::CURVEDATA));  // a folder by that name
  run.open_files(build_input(base_ctl(), kAlways));
  int status = 0;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_NE(run.file(frec::RUNTIMEFILE).find("THE CURVE FILE CANNOT BE OPENED"), std::string::npos);
}

TEST(ReadInput, DefaultsBeforeReading) {
  FrameRun run;
  model::ModelArrays& m = run.ctx->run.arrays;
  for (auto* a : {&m.PFACTP0, &m.PFACTY0, &m.PFACTP1, &m.PFACTY1, &m.PFACTP2, &m.PFACTY2}) {
    ASSERT_TRUE(a->allocate(run.ctx->run.alloc, 2501));
    a->fill(0.3);
  }
  run.open_files(build_input(base_ctl(), kAlways));
  int status = -1;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, 0);
  const model::Numconst& nc = run.ctx->run.numconst;
  EXPECT_EQ(nc.pi, 3.141590118408203);
  EXPECT_EQ(nc.tol14, 1e-14);
  EXPECT_EQ(nc.tol6, 1e-6);
  EXPECT_EQ(nc.tol5, 1e-5);
  EXPECT_EQ(run.ctx->run.anlctl.endword, "END ");
  EXPECT_EQ(run.ctx->input.pileglobals.nsmv, 0);
  for (auto* a : {&m.PFACTP0, &m.PFACTY0, &m.PFACTP1, &m.PFACTY1, &m.PFACTP2, &m.PFACTY2})
    for (int i = 1; i <= 2501; ++i) ASSERT_EQ((*a)(i), 1.0) << i;
}

TEST(ReadInput, UnitNamesAndHeadingsSetFromTheControlRecord) {
  const struct {
    int system, model, kips;
    const char* ulen2;
    const char* uforcek3;
    const char* head3;
  } cases[] = {
      {1, 2, 0, "IN", "LBS", "          "},
      {1, 3, 1, "IN", "KIP", "  DISPL.  "},
      {2, 3, 1, " M", " KN", "  DISPL.  "},
      {3, 2, 0, " L", "  F", "          "},
      {9, 2, 0, " L", "  F", "          "},  // an unlisted unit system gets the consistent names
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.system * 100 + k.model * 10 + k.kips);
    Ctl c = base_ctl();
    c[0] = k.system;
    c[1] = k.model;
    c[19] = k.kips;
    const std::vector<int> secs = k.model == 3 ? std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 17} : kAlways;
    FrameRun run;
    run.open_files(build_input(c, secs));
    int status = -1;
    READINPUT(*run.ctx, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run.ctx->tables.unitnames.ULEN2, k.ulen2);
    EXPECT_EQ(run.ctx->tables.unitnames.UFORCEK3, k.uforcek3);
    EXPECT_EQ(run.ctx->tables.colheads.COLHEAD1(3), k.head3);
  }
}

// A second reading into the same context sees nothing of the first: every value the
// second file leaves unread is back at its default.
TEST(ReadInput, NothingCarriesOverFromAnEarlierReading) {
  FrameRun run;
  Ctl c1 = base_ctl();
  c1[0] = 2;
  c1[1] = 3;
  c1[7] = 3;
  c1[11] = 1;
  c1[19] = 1;
  run.open_files(build_input(c1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17}, "0.5 0.5\n"));
  int status = -1;
  READINPUT(*run.ctx, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(run.ctx->run.numconst.grpfac1, 0.5);
  run.ctx->run.numconst.pi = 3.141592653589793;  // as the echo leaves it

  // The second file ends its control record early with a slash: the values not read
  // must be the defaults, not the first file's.
  run.ctx->run.units.close_all();
  const std::string second = build_input(base_ctl(), kAlways, "", "1 2 /\n");
  run.open_files(second);
  READINPUT(*run.ctx, status);
  ASSERT_EQ(status, 0);
  for (int i = 3; i <= 24; ++i) EXPECT_EQ(run.ctx->run.anlctl.ctl(i), 0) << "value " << i;
  EXPECT_EQ(run.ctx->run.numconst.grpfac1, 1.0);
  EXPECT_EQ(run.ctx->run.numconst.grpfac2, 1.0);
  EXPECT_EQ(run.ctx->run.numconst.grpopt, 0);
  EXPECT_EQ(run.ctx->run.numconst.pi, sp(3.14159));
  EXPECT_EQ(run.ctx->state.pyreport.pyprint, 0);
  EXPECT_EQ(run.ctx->tables.unitnames.ULEN2, "IN");
  EXPECT_EQ(run.ctx->tables.unitnames.UFORCEK3, "LBS");
  EXPECT_EQ(run.ctx->tables.colheads.COLHEAD1(3), std::string(10, ' '));
}


// Sections 18 and 19 are present when section 9 gives at least one cross section.
TEST(ReadInput, MomentCurvatureSectionsFollowTheCrossSections) {
  const std::string one_section =
      "1\n0 0 0 0\nELASTIC SECTION\n1.0 0 0 0 0 0 0 0\n0 1 1 1 0 1 0 0 1 0 0 0 0 0 0\n0 0 0.0 0 0 0\n"
      "SECOND NAME\n";
  const std::vector<int> secs = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 18, 19};
  std::string in = build_input(base_ctl(), secs);
  const std::string nine = header_text(9) + "\n0\n";
  in.replace(in.find(nine), nine.size(), header_text(9) + "\n" + one_section);
  FrameRun run;
  run.open_files(in);
  int status = -1;
  READINPUT(*run.ctx, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.ctx->input.psectinput.nxsect, 1);
  EXPECT_EQ(reading_lines(run.lines(frec::RUNTIMEFILE)), expected_reading(secs));
}

// A section reader that refuses a value it has read names the header and the line.
TEST(ReadInput, ErrorRaisedByASectionReaderNamesHeaderAndLine) {
  FrameRun run;
  run.open_files(std::string("HEADER OF THE LOAD CASES\n120 0 0 1 0\n"));
  io::ListReader reader(run.ctx->run.units, fch::INPUTDATA);
  InputCursor cur{reader, "", 0, {}};
  io::ReadError err;
  ASSERT_TRUE(reader.read_text(cur.header, 80, err));
  int n = 0;
  ASSERT_TRUE(reader.read({&n}, err));
  int status = 0;
  input_error(*run.ctx, cur, "NUMBER OF LOAD CASES 120 EXCEEDS 100", status);
  EXPECT_EQ(status, kStatusInputError);
  EXPECT_EQ(run.file(frec::RUNTIMEFILE),
            "\n"
            "     **** INPUT ERROR ****\n"
            "     IN THE SECTION READ LAST:\n"
            "     READING HEADER OF THE LOAD CASES\n"
            "     LINE 2 OF THE INPUT DATA FILE\n"
            "     NUMBER OF LOAD CASES 120 EXCEEDS 100\n");
}

// Through the whole run: an input error ends the run with its status, the message of the
// reader and then the end message in the runtime file, and every file closed.
TEST(ReadInput, InputErrorEndsTheRunInOrder) {
  const std::string dir = testing::make_temp_dir();
  const testutil::DirRemover remove_dir(dir);
  std::string names = "TEST 1.0\n\n\nRESERVED\n";
  for (int r = 5; r <= 28; ++r) names += "file" + std::to_string(r) + ".txt\n";
  testing::write_text(dir + "/Names.dat", names);
  testing::write_text(dir + "/file5.txt", std::string(kTitle1) + "\n" + kTitle2 + "\n" + header_text(1) +
                                              "\n1 2 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0.5 0.5.5\n");
  auto ctx = std::make_unique<RunContext>();
  ctx->run.workdir = dir;
  int status = 0;
  RUNANALYSIS(*ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  for (int ch = 0; ch <= io::Units::kMaxChannel; ++ch) EXPECT_FALSE(ctx->run.units.is_open(ch)) << "channel " << ch;

  const auto rt = testing::lines_of(testing::read_text(dir + "/file10.txt"));
  std::size_t e = 0;
  while (e < rt.size() && rt[e] != "     **** INPUT ERROR ****") ++e;
  ASSERT_LT(e + 5, rt.size()) << joined(rt);
  EXPECT_EQ(rt[e + 2], "     READING " + header_text(1));
  EXPECT_EQ(rt[e + 3], "     LINE 5 OF THE INPUT DATA FILE:");
  EXPECT_EQ(rt[e + 4], "     0.5 0.5.5");
  // The end message of the run follows the reader's message.
  bool end_message = false;
  for (std::size_t i = e + 5; i < rt.size(); ++i)
    if (rt[i].find("ERROR IN ANALYSIS") != std::string::npos) end_message = true;
  EXPECT_TRUE(end_message) << joined(rt);
  // The reading stopped at the bad record, before the curve file is opened.
  EXPECT_FALSE(std::filesystem::exists(dir + "/file24.txt"));
}

}  // namespace
}  // namespace trelk::run
