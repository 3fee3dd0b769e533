// The passive-resistance block of the spatial cap results, its lines checked by hand
// against the templates: two empty lines and the title, an empty line and the unit line,
// the value line (5 blanks, four fields of 19 columns with 5 digits, the closing blank);
// in RESULTTABLES the title and three fields of 18 columns with 8 digits, 5 blanks apart.
#include "analysis/passiveout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "model/channels.hpp"
#include "report/common/labels.hpp"
#include "run/context.hpp"

namespace {

using trelk::analysis::PASSIVEOUT;
using Lines = std::vector<std::string>;

constexpr int kResults = trelk::model::fch::RESULTSFILE;
constexpr int kSummary = trelk::model::fch::SUMMARYFILE;
constexpr int kTables = trelk::model::fch::RESULTTABLES;

class PassiveOut : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = trelk::testutil::make_temp_dir("passiveout");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kResults, kSummary, kTables}, ".out"));
    ctx.numconst.unitsys = 1;
    ctx.anlctl.ctl(20) = 1;  // forces in kips
    trelk::report::UNITLABELS(ctx, 1, 1);
    ctx.anlctl.ctl(3) = 1;   // embedded cap
    ctx.caprec.capeqdiam = 120.0;
  }
  void TearDown() override {
    ctx.units.close_all();
    trelk::testutil::remove_dir(dir_);
  }
  Lines lines(int ch) {
    ctx.units.close(ch);
    return trelk::testutil::ended_lines(trelk::testutil::read_file(trelk::testutil::channel_path(dir_, ch, ".out")));
  }

  trelk::RunContext ctx;
  std::string dir_;
  const std::array<double, 6> Fc{0.0, -4000.0, 6000.0, 0.0, 1.0, 2.0};
};

const Lines kReport = {
    "",
    "",
    "     * PASSIVE RESISTANCE IN PILE CAP *",
    "",
    "             HOR. LOAD Y,KIP    HOR. LOAD Z,KIP      POSITION, FT      EQ. DIAM, FT",
    "                 4.00000            6.00000            3.00000            10.0000 ",
};
const Lines kTable = {
    "* PASSIVE RESISTANCE IN PILE CAP *",
    "        4000.00000             6000.00000             36.0000000 ",
};

TEST_F(PassiveOut, ReportAndTableLines) {
  PASSIVEOUT(ctx, Fc, 36.0, 0);
  EXPECT_EQ(lines(kResults), kReport);
  EXPECT_EQ(lines(kSummary), kReport);
  EXPECT_EQ(lines(kTables), kTable);
}

// A negative print option leaves the report files alone; the table still gets the block.
TEST_F(PassiveOut, NegativePrintOptionWritesTheTableOnly) {
  PASSIVEOUT(ctx, Fc, 36.0, -1);
  EXPECT_TRUE(lines(kResults).empty());
  EXPECT_TRUE(lines(kSummary).empty());
  EXPECT_EQ(lines(kTables), kTable);
}

// Without an embedded cap, or with a passive mode other than 0 and 1, nothing is written.
TEST_F(PassiveOut, NoCapTermNoBlock) {
  for (auto [opt, mode] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, -1}}) {
    ctx.anlctl.ctl(3) = opt;
    ctx.cappassin.springs = mode;
    EXPECT_FALSE(trelk::analysis::cap_term_on(ctx)) << opt << " " << mode;
    PASSIVEOUT(ctx, Fc, 36.0, 2);
  }
  ctx.anlctl.ctl(3) = 3;
  ctx.cappassin.springs = 1;
  EXPECT_TRUE(trelk::analysis::cap_term_on(ctx));
  EXPECT_TRUE(lines(kResults).empty());
  EXPECT_TRUE(lines(kTables).empty());
}

}  // namespace
