// Golden files of the planar result report for a model of two pile rows, checked by hand
// against the report templates: the result of a load case in US customary units with the
// kip switch (print option 2, every node), and the minimum envelope over the load
// combinations in SI (print option 2, every second node).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/golden.hpp"
#include "planar_fixture.hpp"
#include "report/planar/envewr2d.hpp"
#include "report/planar/envewr2dp.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

class Golden2D : public testreport::PlanarFixture {
 protected:
  // Two rows of one pile type of 4 increments. Row 1 vertical, row 2 battered (its
  // pile-axes values differ from the global ones). Values in the stored units.
  void two_rows(double h, double len, double force) {
    pile_type(1, 4, h);
    // global: DISP.X, DISP.Y, SLOPE, FOR.X, FOR.Y, BM, STRESS; pile axes: the first six.
    static const double g[2][7] = {{0.0125, 0.75, -0.0025, 150.0, 12.0, -600.0, 24.0},
                                   {0.025, 0.5, -0.002, 90.0, 18.0, -750.0, 31.0}};
    static const double l[2][6] = {{0.0125, 0.75, -0.0025, 150.0, 12.0, -600.0},
                                   {0.285, 0.43, -0.002, 93.0, 2.5, -750.0}};
    // moments along the rows (force x length), nodes 0 to 4
    static const double m[2][5] = {{-600.0, 150.0, 400.0, 250.0, 0.0}, {-750.0, 100.0, 450.0, 200.0, 0.0}};
    build(
        2,
        [=](int i, int set, int k) {
          const double v = set == 2 ? g[i - 1][k - 1] : l[i - 1][k - 1];
          if (k <= 3) return v * len;
          return k == 6 ? v * force * len : v * force;
        },
        [=](int i, int k, int q) {
          switch (q) {
            case 1:
            case 5:
              return len * 0.0125 * i * (1.0 - k / 8.0);
            case 2:
            case 6:
              return len * (i == 1 ? 0.75 - 0.25 * k : 0.5 - 0.2 * k);
            case 9:
              return force * len * m[i - 1][k];
            case 12:
              return force * (i == 1 ? 12.0 - 6.0 * k : 18.0 - 9.0 * k);
            case 15:
              return force / len * (-0.05 * k * i);
            case 18:
              return force * (i == 1 ? 150.0 - 20.0 * k : 93.0 - 10.0 * k);
            case 19:
              return force * (24.0 + 7.0 * (i - 1) - 1.0 * k * i);
            case 20:
              return force * len * len * 2.5e7;
            case 22:
              return 0.0;
            case 24:
              return 0.1 * (k + i);
            case 25:
              return 0.05 * (4 - k) * i;
            case 26:
              return -0.0025 + 0.0005 * k;
            default:
              return 0.0;
          }
        });
  }
};

// US customary with kips: stored inches and pounds (1000 lb -> 1 kip on the converted
// files), a load case with print option 2 and node step 1.
TEST_F(Golden2D, LoadCaseUsCustomaryKips) {
  planar_units(1, 1);
  two_rows(24.0, 1.0, 1000.0);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->state.reportwords.PRINTSTEP = 1;
  ENVEWR2D(*ctx, 0, 0);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_results.txt", text(kResultsFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_summary.txt", text(kSummaryFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_summary_scr.txt", text(kSummaryScr)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_tables.txt", text(kResultTables)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_pilescratch.txt", scratch()));
}

// SI: metres and kilonewtons, the minimum envelope over the combinations (the envelope
// arrays hold half the current values), print option 2 and node step 2.
TEST_F(Golden2D, CombinationEnvelopeSi) {
  planar_units(2, 0);
  two_rows(0.6, 0.0254, 4.45);
  ctx->state.casecount.combno = 1;
  edit_input(*ctx).runcount.envcombprint = 2;
  edit_input(*ctx).runcount.envcombstep = 2;
  ctx->state.capenv.CAPPMIN(1) = -667.5;
  ctx->state.capenv.CAPPMIN(2) = 53.4;
  ctx->state.capenv.CAPPMIN(3) = -12.5;
  ctx->state.capenv.CAPUMIN(1) = 3.175e-4;
  ctx->state.capenv.CAPUMIN(2) = 0.0127;
  ctx->state.capenv.CAPUMIN(3) = -6.5e-5;
  ENVEWR2D(*ctx, 2, 1);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_TRUE(golden::matches("report/planar/fixtures/si_env_results.txt", text(kResultsFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/si_env_summary.txt", text(kSummaryFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/si_env_summary_scr.txt", text(kSummaryScr)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/si_env_tables.txt", text(kResultTables)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/si_env_status.txt", text(kStatusFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/si_env_pilescratch.txt", scratch()));
}

// The incremental report of the same rows in US customary units with kips, print option
// 2, with a plastic hinge at nodes 1 and 2 of row 2 (one hinge, at 2 ft).
TEST_F(Golden2D, IncrementalUsCustomaryKips) {
  planar_units(1, 1);
  two_rows(24.0, 1.0, 1000.0);
  ctx->run.arrays.NODERES(2, 1 + 4, 28) = 1.0;
  ctx->run.arrays.NODERES(2, 2 + 4, 28) = 1.0;
  ctx->state.reportwords.PRINTOPT = 2;
  ENVEWR2DP(*ctx);
  EXPECT_EQ(ctx->state.reportwords.status, 0);
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_incr_results.txt", text(kResultsFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_incr_summary.txt", text(kSummaryFile)));
  EXPECT_TRUE(golden::matches("report/planar/fixtures/us_kips_incr_tables.txt", text(kResultTables)));
  // The rows of the ordinary report, but for the hinge mark (quantity 28) in the maxima of
  // row 2 (D3, the 15th row) and its depth, node 1 at 2 ft (D4).
  std::string want = testutil::read_file(golden::tests_dir() / "report/planar/fixtures/us_kips_pilescratch.txt");
  std::size_t at = 0;
  for (int r = 1; r < 15; ++r) at = want.find('\n', at) + 1;
  ASSERT_EQ(want.substr(at + 13 + 14 * 27, 12), " 0.00000E+00");
  want.replace(at + 13 + 14 * 27, 12, " 0.10000E+01");
  at = want.find('\n', at) + 1;
  ASSERT_EQ(want.substr(at + 14 + 14 * 27, 11), "     0.0000");
  want.replace(at + 14 + 14 * 27, 11, "     2.0000");
  EXPECT_EQ(scratch(), want);
  EXPECT_EQ(text(kSummaryScr), "");
}

}  // namespace
