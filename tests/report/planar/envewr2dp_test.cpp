#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/status.hpp"
#include "planar_fixture.hpp"
#include "report/planar/envewr2dp.hpp"
#include "run/inputedit.hpp"
#include "common/refusal_words.hpp"

using namespace trelk;
using namespace trelk::report;
using testreport::count_of;
using testreport::has;
using testutil::lines_of;

namespace {

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  return std::vector<std::string>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
}

class Envewr2DP : public testreport::PlanarFixture {
 protected:
  // n rows; types gives each row's pile type (types 1: 6 increments of 12 in, 2: 4 of 30 in).
  void simple(int n, const std::vector<int>& types = {}) {
    pile_type(1, 6, 12.0);
    pile_type(2, 4, 30.0);
    build(
        n, [](int i, int set, int k) { return (set == 2 ? 1.0 : 0.8) * (k <= 3 ? 0.01 * k * i : 1000.0 * k - i); },
        [](int i, int k, int q) { return q == 28 ? 0.0 : (q <= 8 ? 1e-3 : 100.0) * (q + 0.5 * k) * (i % 2 ? 1 : -1); },
        types);
  }
  void hinge(int pile, int node) { ctx->run.arrays.NODERES(pile, node + 4, 28) = 1.0; }
};

const std::vector<std::string> kHingeHeadFt = {"", "       * FORMATION OF PLASTIC HINGES IN PILES *   ", "",
                                               "        PILE                  DEPTH  (FT)         "};

// Three consecutive hinge nodes give one row, at the first; two separate runs give two
// rows; each row's depth is its node times the increment of its own pile type (feet).
TEST_F(Envewr2DP, HingeRowsUseEachPileOwnIncrement) {
  planar_units(1, 1);
  simple(3, {1, 2, 1});
  hinge(1, 2);
  hinge(1, 3);
  hinge(1, 4);  // one hinge at node 2 of 12 in: 2 ft
  hinge(2, 1);
  hinge(2, 3);  // two hinges at nodes 1 and 3 of 30 in: 2.5 and 7.5 ft
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWR2DP(*ctx);
  ASSERT_EQ(ctx->state.reportwords.status, 0);
  std::vector<std::string> want = kHingeHeadFt;
  want.push_back("          1                      2.0000 ");
  want.push_back("          2                      2.5000 ");
  want.push_back("          2                      7.5000 ");
  EXPECT_EQ(tail(lines_of(text(kSummaryFile)), 7), want);
  EXPECT_EQ(tail(lines_of(text(kResultsFile)), 7), want);
  EXPECT_EQ(ctx->run.arrays.HINGENUM2D(1), 1);
  EXPECT_EQ(ctx->run.arrays.HINGENUM2D(2), 2);
  EXPECT_EQ(ctx->run.arrays.HINGENUM2D(3), 0);
}

// No hinge: no hinge title, no depth heading, no rows. SI says "(M)".
TEST_F(Envewr2DP, HingeTableOnlyWithAHinge) {
  for (int with : {0, 1}) {
    planar_units(2, 0);
    simple(2);
    if (with) hinge(2, 0);
    ctx->state.reportwords.PRINTOPT = 2;
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {16, 18}, ".txt"));
    ENVEWR2DP(*ctx);
    for (int ch : {kSummaryFile, kResultsFile}) {
      const std::string t = text(ch);
      EXPECT_EQ(has(t, "PLASTIC HINGES"), with == 1);
      EXPECT_EQ(has(t, "        PILE                  DEPTH  (M)          \n"), with == 1);
      EXPECT_EQ(has(t, "          2                      0.0000 \n"), with == 1);
      EXPECT_TRUE(has(t, "* PILE TOP REACTIONS, LOCAL *"));
    }
  }
}

// What RESULTSFILE receives by PRINTOPT: 0 nothing; 1 the titles and headings of the two
// pile-top tables; 2 also their lines, the effects heading, the along-pile extremes and
// the hinge table. SUMMARYFILE has all of it in every case, and no per-pile table goes
// anywhere.
TEST_F(Envewr2DP, ResultsFileByPrintOption) {
  for (int opt : {0, 1, 2}) {
    planar_units(1, 0);
    simple(2);
    hinge(1, 1);
    ctx->state.reportwords.PRINTOPT = opt;
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {14, 16, 18}, ".txt"));
    ENVEWR2DP(*ctx);
    const std::string res = text(kResultsFile), sum = text(kSummaryFile);
    if (opt == 0) {
      EXPECT_EQ(res, "");
    }
    EXPECT_EQ(has(res, "\n       * PILE TOP DISPLACEMENTS, LOCAL *\n"), opt >= 1);
    EXPECT_EQ(has(res, "\n       * PILE TOP REACTIONS, LOCAL *\n"), opt >= 1);
    EXPECT_EQ(has(res, "       PILE GROUP  DISP. x,IN   DISP. y,IN   ROT. z,RAD\n"), opt >= 1);
    EXPECT_EQ(count_of(res, "         MINIMUM "), opt >= 2 ? 2 : 0);
    EXPECT_EQ(count_of(res, "         Pile G. "), opt >= 2 ? 4 : 0);
    EXPECT_EQ(has(res, "* EFFECTS FOR LATERALLY LOADED PILE *"), opt >= 2);
    EXPECT_EQ(count_of(res, "          Min."), opt >= 2 ? 1 : 0);
    EXPECT_EQ(count_of(res, "          Max."), opt >= 2 ? 1 : 0);
    EXPECT_EQ(has(res, "PLASTIC HINGES"), opt >= 2);
    EXPECT_EQ(count_of(sum, "         MINIMUM "), 2);
    EXPECT_EQ(count_of(sum, "          Min."), 1);
    EXPECT_TRUE(has(sum, "PLASTIC HINGES"));
    for (const std::string& t : {res, sum}) {
      EXPECT_FALSE(has(t, "PILE GROUP *"));
      EXPECT_FALSE(has(t, "GLOBAL"));
    }
    const std::string r14 = text(kResultTables);
    EXPECT_EQ(r14.rfind("      * COMPUTATION ON INDIVIDUAL PILE *\n      * PILE GROUP *     1\n", 0), 0u);
    EXPECT_EQ(count_of(r14, "      * EFFECTS FOR LATERALLY LOADED PILE *\n"), 2);
    EXPECT_EQ(lines_of(scratch()).size(), 16u);
  }
}

// The along-pile extremes carry the pile and the depth of that pile's own extreme; the
// pile-top extremes name the first pile of a tie.
TEST_F(Envewr2DP, AlongPileExtremesCarryTheirPileAndDepth) {
  planar_units(2, 0);
  simple(3, {1, 2, 1});
  auto& a = ctx->run.arrays;
  for (int i = 1; i <= 3; ++i)
    for (int k = 0; k <= 6; ++k) a.NODERES(i, k + 4, 9) = 0.0;
  a.NODERES(1, 5 + 4, 9) = -40.0;  // pile 1: smallest moment at node 5 (12 in: 60 in)
  a.NODERES(2, 2 + 4, 9) = -55.0;  // pile 2: smallest at node 2 (30 in: 60 in)
  a.NODERES(2, 4 + 4, 9) = 70.0;   // and its largest at node 4: 120 in
  a.NODERES(3, 3 + 4, 9) = 70.0;   // pile 3 ties the largest: pile 2 keeps it
  for (int q = 1; q <= 25; ++q) edit_input(*ctx).caseset.lcase(1).resultsel(q) = q == 9 ? 1 : 0;
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWR2DP(*ctx);
  ASSERT_EQ(ctx->state.reportwords.status, 0);
  const auto l = lines_of(text(kSummaryFile));
  std::vector<std::string> got;
  for (std::size_t j = 0; j < l.size(); ++j)
    if (l[j].rfind("          Min.", 0) == 0 || l[j].rfind("          Max.", 0) == 0)
      got.insert(got.end(), l.begin() + static_cast<long>(j), l.begin() + static_cast<long>(j + 3));
  EXPECT_EQ(got, (std::vector<std::string>{"          Min.     -55.000 ", "       Pile N.       2       ",
                                           "         x( M)      60.000 ", "          Max.      70.000 ",
                                           "       Pile N.       2       ", "         x( M)      120.00 "}));
}

// The files are byte-identical with one thread and with two.
TEST_F(Envewr2DP, SameFilesWithOneAndTwoThreads) {
  planar_units(1, 1);
  simple(20, {1, 2, 2, 1, 2});
  hinge(3, 2);
  hinge(9, 0);
  ctx->state.reportwords.PRINTOPT = 2;
  std::vector<std::vector<std::string>> out;
  for (int procs : {1, 3}) {
    ctx->seams.procs = [procs] { return procs; };
    const std::string ext = ".p" + std::to_string(procs);
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {14, 16, 18, 30}, ext));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ext);
    ENVEWR2DP(*ctx);
    EXPECT_EQ(ctx->run.threadctl.nthreads, procs == 1 ? 1 : 2);
    ctx->run.units.close_all();
    std::vector<std::string> files;
    for (int ch : {13, 14, 16, 18, 30}) files.push_back(testutil::read_file(testutil::channel_path(dir_, ch, ext)));
    EXPECT_GT(files[0].size(), 1000u);
    out.push_back(files);
  }
  EXPECT_EQ(out[0], out[1]);
}

// A scratch file that cannot be opened: the file-error status, its message, no table.
TEST_F(Envewr2DP, ScratchFailureEndsTheReport) {
  planar_units(2, 0);
  simple(2);
  hinge(1, 1);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->run.filenames.records(17) = dir_ + "/no/such/folder/scratch.txt";
  ENVEWR2DP(*ctx);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_TRUE(has(text(10), "     THE PILE SCRATCH FILE CANNOT BE OPENED: " + dir_ + "/no/such/folder/scratch.txt\n"));
  EXPECT_EQ(text(kSummaryFile), "");
  EXPECT_EQ(text(kResultsFile), "");
  EXPECT_EQ(text(kResultTables), "      * COMPUTATION ON INDIVIDUAL PILE *\n");
}

// A scratch file that ends before the last pile's block stops the table at that point,
// after its title and heading, with the file-error status.
TEST_F(Envewr2DP, UnreadableScratchStopsTheLaterTables) {
  planar_units(2, 0);
  simple(2);
  hinge(1, 1);
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWR2DP(*ctx);
  ASSERT_EQ(ctx->state.reportwords.status, 0);
  // The scratch file of two piles read back for three: the third block is missing.
  ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 16, 18}, ".txt"));
  ColFlags flags;
  for (int q = 1; q <= 29; ++q) flags(q) = q == 2 ? 1 : 0;
  EXPECT_EQ(PILETOPTAB2D(*ctx, 2, 1, 3, 2, flags, 2), kStatusFileError);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  const std::string sum = text(kSummaryFile);
  EXPECT_TRUE(has(sum, "* PILE TOP DISPLACEMENTS, LOCAL *"));
  EXPECT_FALSE(has(sum, "MINIMUM"));
  EXPECT_TRUE(has(text(10), "     THE PILE SCRATCH FILE CANNOT BE READ: "));
}

}  // namespace

namespace {

// A device under the scratch file's name (/dev/null, which would take the rows and give
// nothing back) is refused where the scratch file is opened, before any row: the
// file-error status, the message naming it and why, and no table, effects heading or
// hinge table. (A scratch file that gives back less than was written:
// UnreadableScratchStopsTheLaterTables.)
TEST_F(Envewr2DP, ScratchThatReadsNothingStopsEveryLaterTable) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  planar_units(1, 0);
  simple(2);
  hinge(1, 1);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->run.filenames.records(17) = "/dev/null";
  ENVEWR2DP(*ctx);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_TRUE(has(text(10), "     THE PILE SCRATCH FILE CANNOT BE OPENED: /dev/null" + testutil::device_refusal() + "\n")) << text(10);
  EXPECT_EQ(text(kSummaryFile), "");
  EXPECT_EQ(text(kResultsFile), "");
  EXPECT_EQ(count_of(text(kResultTables), "* PILE GROUP *"), 0);
}

}  // namespace

namespace {

// The same for the incremental report: SUMMARYFILE on /dev/full is found at the end.
TEST_F(Envewr2DP, ReportFileWriteFailureSetsTheStatus) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  planar_units(2, 0);
  simple(2);
  ctx->state.reportwords.PRINTOPT = 0;
  ctx->run.units.close(kSummaryFile);
  ASSERT_EQ(ctx->run.units.open(kSummaryFile, "/dev/full", io::Access::Write), 0);
  ENVEWR2DP(*ctx);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_TRUE(has(text(10), "     THE REPORT FILE CANNOT BE WRITTEN: /dev/full\n"));
}

}  // namespace
