// The thread-count rule of the parallel pile loops.
#include "kernels/ompthreads.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include "core/context.hpp"

namespace trelk::analysis {
namespace {

struct RuleCase {
  const char* label;
  int procs, limit, items, report;
  int want;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.label; }

class ThreadRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ThreadRule, ChoosesTheTeamAndRaisesTheWords) {
  const RuleCase& c = GetParam();
  RunContext ctx;
  ctx.seams.procs = [&c] { return c.procs; };
  int used1 = 1, used2 = 1;
  OMPTHREADS(ctx, c.limit, used1, used2, c.items, c.report);
  EXPECT_EQ(THREADCOUNT(ctx), c.want);
  EXPECT_EQ(used1, c.want);
  EXPECT_EQ(used2, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    OmpThreads, ThreadRule,
    ::testing::Values(
        // Without a limit two processors stay free from 4 on, one for 2 and 3.
        RuleCase{"Sixteen", 16, 0, 100, 0, 14}, RuleCase{"SixteenReport", 16, 0, 100, 1, 2},
        RuleCase{"FourThreePiles", 4, 0, 3, 0, 2}, RuleCase{"SixteenThreePiles", 16, 0, 3, 0, 3},
        RuleCase{"One", 1, 0, 100, 0, 1}, RuleCase{"OneReport", 1, 0, 100, 1, 1},
        RuleCase{"Two", 2, 0, 100, 0, 1}, RuleCase{"Three", 3, 0, 100, 0, 2}, RuleCase{"Eight", 8, 0, 100, 0, 6},
        // The reserve applies before the report cap of two.
        RuleCase{"TwoReport", 2, 0, 100, 1, 1}, RuleCase{"ThreeReport", 3, 0, 100, 1, 2},
        // A limit replaces the reserve, up to the processors.
        RuleCase{"LimitThreeOnEight", 8, 3, 100, 0, 3}, RuleCase{"LimitTwelveOnEight", 8, 12, 100, 0, 8},
        RuleCase{"LimitFourOnFour", 4, 4, 100, 0, 4}, RuleCase{"LimitSixteenOnEight", 8, 16, 100, 0, 8},
        RuleCase{"LimitSixReport", 8, 6, 100, 1, 2},
        // Never fewer than one thread: no piles, a negative limit, no processor.
        RuleCase{"NoPiles", 16, 0, 0, 0, 1}, RuleCase{"NegativeLimit", 8, -3, 100, 0, 1},
        RuleCase{"NoProcessor", 0, 0, 100, 0, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OmpThreads, WordsOnlyGrow) {
  RunContext ctx;
  ctx.seams.procs = [] { return 16; };
  int used1 = 6, used2 = 1;
  OMPTHREADS(ctx, 0, used1, used2, 100, 1);  // a report loop of two threads
  EXPECT_EQ(THREADCOUNT(ctx), 2);
  EXPECT_EQ(used1, 6);
  EXPECT_EQ(used2, 2);
  OMPTHREADS(ctx, 0, used1, used2, 1, 0);  // one pile
  EXPECT_EQ(THREADCOUNT(ctx), 1);
  EXPECT_EQ(used1, 6);
  EXPECT_EQ(used2, 2);
}

TEST(OmpThreads, ProcessorsAskedAtEveryApplication) {
  RunContext ctx;
  int procs = 4;
  ctx.seams.procs = [&procs] { return procs; };
  ctx.run.ompctl.NPROCS = 64;  // the count stored at the start of the run is not read
  int used1 = 1, used2 = 1;
  OMPTHREADS(ctx, 0, used1, used2, 100, 0);
  EXPECT_EQ(THREADCOUNT(ctx), 2);
  procs = 10;
  OMPTHREADS(ctx, 0, used1, used2, 100, 0);
  EXPECT_EQ(THREADCOUNT(ctx), 8);
  EXPECT_EQ(used1, 8);
}

TEST(OmpThreads, RunTimeCountWithoutTheHook) {
  RunContext ctx;
  EXPECT_EQ(PROCESSORS(ctx), omp_get_num_procs());
  EXPECT_EQ(THREADCOUNT(ctx), 1);  // before the first application
}

// A loop that does not apply the rule runs with the team chosen last.
TEST(OmpThreads, LaterRegionsRunWithTheChosenTeam) {
  RunContext ctx;
  ctx.seams.procs = [] { return 5; };
  int used1 = 1, used2 = 1;
  OMPTHREADS(ctx, 0, used1, used2, 100, 0);
  ASSERT_EQ(THREADCOUNT(ctx), 3);
  int team = 0;
#pragma omp parallel num_threads(THREADCOUNT(ctx))
  {
#pragma omp single
    team = omp_get_num_threads();
  }
  // The run time may give fewer threads than asked (nested or limited), never more.
  EXPECT_GE(team, 1);
  EXPECT_LE(team, 3);
}

}  // namespace
}  // namespace trelk::analysis
