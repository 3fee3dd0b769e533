#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/status.hpp"
#include "planar_fixture.hpp"
#include "report/planar/envewr2d.hpp"
#include "run/inputedit.hpp"
#include "common/refusal_words.hpp"

using namespace trelk;
using namespace trelk::report;
using testreport::count_of;
using testreport::has;
using testutil::lines_of;

namespace {

// The number a printed field stands for (blanks dropped, an E put before an exponent sign
// that has no letter).
double printed(const std::string& field) {
  std::string t;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !t.empty() && t.back() != 'E' && t.back() != 'e') t.push_back('E');
    t.push_back(c);
  }
  return std::strtod(t.c_str(), nullptr);
}

class Envewr2D : public testreport::PlanarFixture {
 protected:
  // n rows of type 1 (inc increments of h); head and node values that differ by row.
  void simple(int n, int inc, double h) {
    pile_type(1, inc, h);
    build(
        n, [](int i, int set, int k) { return (set == 2 ? 1.0 : 0.9) * (k <= 3 ? 0.01 * k * i : 1500.0 * k + i); },
        [](int i, int k, int q) { return (q <= 8 ? 1e-3 : 250.0) * (q + 0.5 * k) * (i % 2 ? 1 : -1); });
  }
};

// What RESULTSFILE receives per print option and node step of a single run, while the
// other files are written in full whatever the option.
struct PrintCase {
  int printopt, step;
  int toptables, along;  // per pile: pile-top tables, table of effects along the pile
  std::vector<int> nodes;  // nodes of the along-pile rows
};

class Envewr2DPrint : public Envewr2D, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(Envewr2DPrint, ResultsFileByPrintOption) {
  const PrintCase c = GetParam();
  planar_units(1, 0);
  simple(3, 6, 12.0);
  ctx->state.reportwords.PRINTOPT = c.printopt;
  ctx->state.reportwords.PRINTSTEP = c.step;
  ENVEWR2D(*ctx, 0, 0);
  ASSERT_EQ(ctx->state.reportwords.status, 0);

  const std::string r16 = text(kResultsFile);
  if (c.printopt == 0) {
    EXPECT_EQ(r16, "");
  }
  EXPECT_EQ(count_of(r16, "* PILE TOP DISPLACEMENTS AND REACTIONS *"), 3 * c.toptables);
  EXPECT_EQ(count_of(r16, "THE PILE COORDINATE SYSTEM (LOCAL AXES)"), 3 * c.toptables);
  EXPECT_EQ(count_of(r16, "* EFFECTS FOR LATERALLY LOADED PILE *"), 3 * c.along);
  // The along-pile rows: first field the depth in feet (node k of 12 in: k/12 ft... 1 ft each).
  std::vector<int> want, got;
  for (int p = 0; p < 3 * c.along; ++p) want.insert(want.end(), c.nodes.begin(), c.nodes.end());
  bool rows = false;
  for (const auto& l : lines_of(r16)) {
    if (l.find("**********") != std::string::npos) {
      rows = true;
      continue;
    }
    if (l.empty()) rows = false;
    if (rows) got.push_back(static_cast<int>(std::lround(printed(l.substr(1, 12)))));
  }
  EXPECT_EQ(got, want);

  // RESULTTABLES has every pile's block, PILESCRATCH eight rows per pile in pile order,
  // SUMMARYFILE the six tables.
  const std::string r14 = text(kResultTables);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(count_of(r14, "* PILE GROUP *     " + std::to_string(i) + "\n"), 1);
  EXPECT_EQ(count_of(r14, "        29    1    1    0    0    1    1"), 3);
  const auto sl = lines_of(scratch());
  ASSERT_EQ(sl.size(), 24u);
  for (int i = 1; i <= 3; ++i) {
    for (int r = 0; r < 4; ++r) EXPECT_EQ(sl[8 * (i - 1) + r].substr(0, 11), "          " + std::to_string(i));
    EXPECT_EQ(sl[8 * (i - 1) + 4].substr(0, 9), "        " + std::to_string(i));
    EXPECT_EQ(sl[8 * (i - 1) + 5].substr(0, 10), "     x(FT)");
  }
  const std::string r18 = text(kSummaryFile);
  EXPECT_EQ(count_of(r18, "* PILE TOP DISPLACEMENTS *\n"), 2);
  EXPECT_EQ(count_of(r18, "* PILE TOP REACTIONS *\n"), 2);
  EXPECT_EQ(count_of(r18, "* MINIMUM VALUES AND LOCATIONS *\n"), 1);
  EXPECT_EQ(count_of(r18, "* MAXIMUM VALUES AND LOCATIONS *\n"), 1);
  EXPECT_EQ(count_of(r18, "         MINIMUM "), 4);
  EXPECT_EQ(count_of(r18, "      Max. "), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Options, Envewr2DPrint,
    ::testing::Values(PrintCase{0, 1, 0, 0, {}}, PrintCase{1, 1, 1, 0, {}},
                      PrintCase{2, 2, 1, 1, {0, 2, 4, 6}}, PrintCase{2, 0, 1, 1, {0}},
                      PrintCase{2, -3, 1, 1, {0}}, PrintCase{2, 7, 1, 1, {0, 6}}));

// The envelope forms take their print options from the envelopes' own words.
TEST_F(Envewr2D, EnvelopePrintOptionsAreTheirOwn) {
  planar_units(2, 0);
  simple(2, 4, 0.5);
  ctx->state.reportwords.PRINTOPT = 2;  // not read by an envelope
  edit_input(*ctx).runcount.envcaseprint = 1;
  edit_input(*ctx).runcount.envcombprint = 0;
  ENVEWR2D(*ctx, 1, 2);
  std::string r16 = text(kResultsFile);
  EXPECT_EQ(count_of(r16, "* PILE TOP DISPLACEMENTS AND REACTIONS *"), 2);
  EXPECT_FALSE(has(r16, "EFFECTS FOR LATERALLY LOADED PILE"));
  ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {16}, ".txt"));
  ctx->state.casecount.combno = 1;
  ENVEWR2D(*ctx, 2, 2);
  r16 = text(kResultsFile);
  EXPECT_FALSE(has(r16, "PILE GROUP"));  // option 0: the headings and TABLE L only
  EXPECT_TRUE(has(r16, "     COMB. NAME     : MAXIMUM ENVELOPE\n"));
}

// The four envelope forms: headings on all four files, each followed on STATUSFILE by
// the completion line. Before any run (envelopes cleared) every value is zero.
TEST_F(Envewr2D, FourEnvelopeFormsOnAllFourFiles) {
  planar_units(2, 0);
  pile_type(1, 2, 0.5);
  build(1, [](int, int, int) { return 0.0; }, [](int, int, int) { return 0.0; });
  ENVEWR2D(*ctx, 1, 1);
  ENVEWR2D(*ctx, 1, 2);
  ctx->state.casecount.combno = 1;
  ENVEWR2D(*ctx, 2, 1);
  ENVEWR2D(*ctx, 2, 2);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_EQ(text(kStatusFile),
            "LOAD CASE ENV : 1\n      MINIMUM ENVELOPE\n    1 CALCULATED AND PRINTED\n"
            "LOAD CASE ENV : 2\n      MAXIMUM ENVELOPE\n    1 CALCULATED AND PRINTED\n"
            "LOAD COMB. ENV : 1\n      MINIMUM ENVELOPE\n    1 CALCULATED AND PRINTED\n"
            "LOAD COMB. ENV : 2\n      MAXIMUM ENVELOPE\n    1 CALCULATED AND PRINTED\n");
  const std::string r14 = text(kResultTables);
  for (const char* h : {"LOAD CASE ENV : 1\n", "LOAD CASE ENV : 2\n", "LOAD COMB. ENV : 1\n", "LOAD COMB. ENV : 2\n"})
    EXPECT_EQ(count_of(r14, h), 1) << h;
  for (int ch : {kResultsFile, kSummaryFile}) {
    const std::string t = text(ch);
    EXPECT_EQ(count_of(t, "\n\n\n     LOAD CASE ENV : 1\n     CASE NAME     : MINIMUM ENVELOPE\n"), 1);
    EXPECT_EQ(count_of(t, "\n\n\n     LOAD CASE ENV : 2\n     CASE NAME     : MAXIMUM ENVELOPE\n"), 1);
    EXPECT_EQ(count_of(t, "\n\n\n     LOAD COMB. ENV : 1\n     COMB. NAME     : MINIMUM ENVELOPE\n"), 1);
    EXPECT_EQ(count_of(t, "\n\n\n     LOAD COMB. ENV : 2\n     COMB. NAME     : MAXIMUM ENVELOPE\n"), 1);
    // TABLE L of a cleared envelope: zeros.
    EXPECT_EQ(count_of(t, "\n                   0.00000           0.00000           0.00000 \n"), 8);
  }
  // The summary rows of the pile: zeros.
  EXPECT_EQ(count_of(text(kSummaryFile), "            1           0.0000       0.0000       0.0000   \n"), 8);
}

// With the kip switch in US customary units, forces, moments and stresses on RESULTSFILE,
// SUMMARYFILE and PILESCRATCH are a thousandth of those on RESULTTABLES; displacements
// are the same everywhere.
TEST_F(Envewr2D, KipSwitchDividesForcesOnlyOffTheTables) {
  planar_units(1, 1);
  pile_type(1, 3, 12.0);
  static const double g[7] = {0.125, -0.5, 2.5e-3, 125000.0, -4500.0, 3.6e6, 18000.0};
  static const double l[6] = {0.25, -0.375, 2.5e-3, 98000.0, 2750.0, 3.6e6};
  build(1, [](int, int set, int k) { return set == 2 ? g[k - 1] : l[k - 1]; },
        [](int, int k, int q) { return q == 9 ? 250000.0 * (k + 1) : (q == 2 ? 0.1 * (k + 1) : 0.0); });
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->state.reportwords.PRINTSTEP = 1;
  ENVEWR2D(*ctx, 0, 0);
  ASSERT_EQ(ctx->state.reportwords.status, 0);

  // RESULTTABLES: the stored values (lines 4 and 6: global, local).
  const auto t = lines_of(text(kResultTables));
  ASSERT_GE(t.size(), 6u);
  auto table = [&](const std::string& line, int k) {  // value k = 1..7
    const std::size_t at = k <= 3 ? 5 + 17 * (k - 1) : 5 + 17 * 3 + 5 + 17 * (k - 4);
    return printed(line.substr(at, 15));
  };
  for (int k = 1; k <= 7; ++k) EXPECT_DOUBLE_EQ(table(t[3], k), g[k - 1]) << k;
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(table(t[5], k), l[k - 1]) << k;
  EXPECT_DOUBLE_EQ(table(t[5], 7), g[6]);  // the stress of the global set

  // PILESCRATCH R1..R4.
  const auto s = lines_of(scratch());
  ASSERT_EQ(s.size(), 8u);
  auto row = [&](int r, int k) { return printed(s[static_cast<std::size_t>(r - 1)].substr(17 + 14 * (k - 1), 12)); };
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(row(1, k), g[k - 1]);
    EXPECT_DOUBLE_EQ(row(3, k), l[k - 1]);
    EXPECT_DOUBLE_EQ(row(2, k), g[k + 2] / 1000.0);
    EXPECT_DOUBLE_EQ(row(4, k), l[k + 2] / 1000.0);
  }
  EXPECT_DOUBLE_EQ(row(2, 4), g[6] / 1000.0);
  EXPECT_DOUBLE_EQ(row(4, 4), g[6] / 1000.0);
  // D3: the largest moment 1.0e6 lb-in at node 3 -> 1000 kip-in; deflection not divided.
  EXPECT_DOUBLE_EQ(printed(s[6].substr(13 + 14 * 8, 12)), 1000.0);
  EXPECT_DOUBLE_EQ(printed(s[6].substr(13 + 14 * 1, 12)), 0.4);

  // RESULTSFILE: the pile-top value lines and the along-pile rows.
  const auto r = lines_of(text(kResultsFile));
  std::vector<std::string> values;
  for (std::size_t j = 0; j + 2 < r.size(); ++j)
    if (r[j].find("SLOPE") != std::string::npos) values.push_back(r[j + 2]);
  ASSERT_EQ(values.size(), 2u);
  for (int pass = 0; pass < 2; ++pass) {
    const std::string& v = values[static_cast<std::size_t>(pass)];
    const double* src = pass == 0 ? g : l;
    for (int k = 1; k <= 6; ++k) {
      const double want = k <= 3 ? src[k - 1] : src[k - 1] / 1000.0;
      EXPECT_NEAR(printed(v.substr(6 + 12 * (k - 1), 12)), want, 1e-4 * std::fabs(want)) << pass << k;
    }
    EXPECT_NEAR(printed(v.substr(6 + 72 + 4, 12)), g[6] / 1000.0, 1e-6);
  }
  bool seen = false;
  for (const auto& line : r) {
    if (line.rfind("       3.0000", 0) != 0) continue;  // node 3 at 3 ft
    seen = true;
    EXPECT_DOUBLE_EQ(printed(line.substr(1 + 12 * 2, 12)), 0.4);     // deflection (inches)
    EXPECT_DOUBLE_EQ(printed(line.substr(1 + 12 * 5, 12)), 1000.0);  // moment (kip-in)
  }
  EXPECT_TRUE(seen);

  // SUMMARYFILE: the pile-top rows in kips.
  const std::string sum = text(kSummaryFile);
  EXPECT_TRUE(has(sum, "            1           125.00      -4.5000       3600.0       18.000   \n"));
  EXPECT_TRUE(has(sum, "            1           98.000       2.7500       3600.0       18.000   \n"));
  EXPECT_TRUE(has(sum, "            1           0.1250      -0.5000   2.5000E-03   \n"));
}

// Along-pile columns: with AXLOADVAR on and every row on a user load-settlement curve the
// summary leaves out the axial displacement, the global displacements and the axial
// force; each row's own table leaves them out only for that row. With AXLOADVAR off they
// are left out everywhere.
TEST_F(Envewr2D, AxialColumnsFollowTheUserCurves) {
  struct Case {
    int axvar;
    std::vector<int> users;
    bool summary_axial;
    std::vector<bool> pile_axial;
  };
  const std::vector<Case> cases = {{1, {3, 4}, false, {false, false}},
                                   {1, {3, 0}, true, {false, true}},
                                   {0, {0, 0}, false, {false, false}}};
  for (const Case& c : cases) {
    planar_units(2, 0);
    simple(2, 2, 0.5);
    for (int i = 1; i <= 2; ++i) ctx->run.arrays.PILELSUSER(i) = c.users[static_cast<std::size_t>(i - 1)];
    ctx->run.anlctl.axvarflag = c.axvar;
    ctx->state.reportwords.PRINTOPT = 2;
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {16, 18, 30}, ".txt"));
    ENVEWR2D(*ctx, 0, 0);
    // The along-pile headings: an axial column says "AXIAL" in its first heading row.
    std::vector<bool> pile_axial;
    for (const auto& l : lines_of(text(kResultsFile)))
      if (l.rfind("        x  ", 0) == 0) pile_axial.push_back(has(l, "AXIAL"));
    EXPECT_EQ(pile_axial, c.pile_axial) << c.axvar << c.users[1];
    int summary = 0, axial = 0;
    for (const auto& l : lines_of(text(kSummaryFile))) {
      if (l.rfind("     PILE ", 0) != 0) continue;
      ++summary;
      if (has(l, "AXIAL")) ++axial;
    }
    EXPECT_EQ(summary, 2);
    EXPECT_EQ(axial, c.summary_axial ? 2 : 0);
  }
}

// The files are byte-identical with one thread and with two.
TEST_F(Envewr2D, SameFilesWithOneAndTwoThreads) {
  planar_units(1, 1);
  simple(25, 12, 12.0);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->state.reportwords.PRINTSTEP = 3;
  std::vector<std::vector<std::string>> out;
  for (int procs : {1, 3}) {
    ctx->seams.procs = [procs] { return procs; };
    const std::string ext = ".p" + std::to_string(procs);
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {14, 16, 18, 19, 30}, ext));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ext);
    ENVEWR2D(*ctx, 0, 0);
    EXPECT_EQ(ctx->run.threadctl.nthreads, procs == 1 ? 1 : 2);
    ENVEWR2D(*ctx, 1, 2);
    ctx->run.units.close_all();
    std::vector<std::string> files;
    for (int ch : {13, 14, 16, 18, 19, 30}) files.push_back(testutil::read_file(testutil::channel_path(dir_, ch, ext)));
    EXPECT_GT(files[0].size(), 1000u);
    out.push_back(files);
  }
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(ctx->run.ompctl.NTHREADSMAX, 2);
}

// The wall time of every pile region goes to PRTTIME.
TEST_F(Envewr2D, RegionTimeAddedToPrintTime) {
  planar_units(2, 0);
  simple(3, 2, 0.5);
  double now = 0.0;
  ctx->seams.clock = [&now] { return now += 0.25; };
  ctx->run.ompctl.PRTTIME = 10.0;
  ENVEWR2D(*ctx, 0, 0);
  EXPECT_DOUBLE_EQ(ctx->run.ompctl.PRTTIME, 10.0 + 3 * 0.25);
}

// A scratch file that cannot be opened or written: the file-error status for the caller,
// the message in RUNTIMEFILE, and no later table (no summary table, no pile output). A
// device under its name (the null device, which would give nothing back) is refused
// where it is opened; a scratch file that takes nothing more (a full disk, here the
// units' bound on that file) when it is written.
TEST_F(Envewr2D, ScratchFailureEndsTheReport) {
  struct Case {
    std::string path;
    const char* what;
    std::string why;  // what the message adds after the path
    bool full;        // the file takes no byte
  };
  const std::string nr = testutil::device_refusal();
  std::vector<Case> cases = {{dir_ + "/no/such/folder/scratch.txt", "OPENED", "", false},
                             {"", "OPENED", "", false},
                             {dir_ + "/full.txt", "WRITTEN", "", true}};
  if (std::filesystem::exists("/dev/null")) cases.push_back({"/dev/null", "OPENED", nr, false});
  for (const Case& c : cases) {
    planar_units(2, 0);
    simple(2, 4, 0.5);
    ctx->state.reportwords.status = 0;
    ctx->state.reportwords.PRINTOPT = 0;
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 18, 30}, ".txt"));
    ctx->run.filenames.records(17) = c.path;
    if (c.full) ctx->run.units.limit_writes(0, c.path);
    ENVEWR2D(*ctx, 0, 0);
    ctx->run.units.limit_writes(-1);
    EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError) << c.path;
    EXPECT_EQ(kStatusFileError, 102);
    const std::string rt = text(10);
    EXPECT_TRUE(has(rt, "     **** FILE ERROR ****\n"));
    EXPECT_TRUE(has(rt, std::string("     THE PILE SCRATCH FILE CANNOT BE ") + c.what + ": " + c.path + c.why + "\n"))
        << rt;
    EXPECT_EQ(text(kSummaryFile), "");
    EXPECT_EQ(text(kSummaryScr), "");
    EXPECT_FALSE(ctx->run.units.is_open(kPileScratch));
  }
}

}  // namespace

namespace {

// A device under the scratch file's name (/dev/null, which would take the rows and give
// nothing back) is refused where the scratch file is opened, before any row: the
// file-error status, the message naming it and why, and no table of the report. (A
// scratch file that gives back less than was written: UnreadableScratchStopsTheLaterTables
// of the incremental report, and the summary tables' own tests.)
TEST_F(Envewr2D, ScratchThatReadsNothingStopsTheSummary) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  planar_units(2, 0);
  simple(2, 4, 0.5);
  ctx->state.reportwords.PRINTOPT = 1;
  ctx->run.filenames.records(17) = "/dev/null";
  ENVEWR2D(*ctx, 0, 0);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_TRUE(has(text(10), "     THE PILE SCRATCH FILE CANNOT BE OPENED: /dev/null" + testutil::device_refusal() + "\n")) << text(10);
  EXPECT_EQ(text(kSummaryFile), "");
  EXPECT_EQ(count_of(text(kResultsFile), "* PILE TOP DISPLACEMENTS AND REACTIONS *"), 0);
}

}  // namespace

namespace {

// A report file that stops taking records (here RESULTSFILE on /dev/full) ends the report
// after the piles with the file-error status and a message naming the file: no summary
// table follows.
TEST_F(Envewr2D, ReportFileWriteFailureEndsTheReport) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  planar_units(2, 0);
  simple(2, 4, 0.5);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->run.units.close(kResultsFile);
  ASSERT_EQ(ctx->run.units.open(kResultsFile, "/dev/full", io::Access::Write), 0);
  ENVEWR2D(*ctx, 0, 0);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_TRUE(has(text(10), "     **** FILE ERROR ****\n     THE REPORT FILE CANNOT BE WRITTEN: /dev/full\n"));
  EXPECT_EQ(text(kSummaryFile), "");
  EXPECT_EQ(lines_of(scratch()).size(), 16u);  // the piles' rows were written
}

}  // namespace

namespace {

// One pile row: the region runs on one thread whatever the processors (the thread rule
// bounds the team by the pile count).
TEST_F(Envewr2D, OnePileRunsOnOneThread) {
  planar_units(2, 0);
  simple(1, 2, 0.5);
  ctx->seams.procs = [] { return 8; };
  ENVEWR2D(*ctx, 0, 0);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_EQ(ctx->run.threadctl.nthreads, 1);
  EXPECT_EQ(lines_of(scratch()).size(), 8u);
}

}  // namespace
