// Timing reports: the four forms of the time line, the processor line, the case report.
#include "core/context.hpp"
#include "run/files.hpp"
#include "core/timing.hpp"
#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace timing_test {

// The form grows with the duration: below 1 s only milliseconds, from 1 s seconds too, from 60 s
// minutes, and from 3600 s hours, which never roll into days (90061.25 gives 25 hr 1 min 1 sec 250
// ms). Milliseconds are truncated, so 0.9999 gives 999 ms.
TEST(TimeLine, FormFollowsTheDuration) {
  const struct {
    double t;
    const char* rest;  // after "     Execution Time    :"
  } cases[] = {
      {0.0, "    0 ms"},
      {0.25, "  250 ms"},
      {0.9999, "  999 ms"},
      {1.0, "    1 sec    0 ms"},
      {12.3, "   12 sec  300 ms"},
      {59.9999, "   59 sec  999 ms"},
      {60.0, "    1 min    0 sec    0 ms"},
      {75.5, "    1 min   15 sec  500 ms"},
      {3599.5, "   59 min   59 sec  500 ms"},
      {3600.0, "       1 hr    0 min    0 sec    0 ms"},
      {3725.5, "       1 hr    2 min    5 sec  500 ms"},
      // The fraction of this double lies just below 0.004: 3 ms, truncated.
      {3725.004, "       1 hr    2 min    5 sec    3 ms"},
      {90061.25, "      25 hr    1 min    1 sec  250 ms"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run::time_line(c.t), std::string("     Execution Time    :") + c.rest) << c.t;
  }
}

// The count takes three columns and the maximum two, and a number too wide for its columns prints
// as stars (1000 gives ***, 100 gives **). The count may exceed the maximum (128/64).
TEST(TimeLine, ProcessorLine) {
  EXPECT_EQ(run::processor_line(6, 8), "     Number Processors :  6/ 8");
  EXPECT_EQ(run::processor_line(1, 1), "     Number Processors :  1/ 1");
  EXPECT_EQ(run::processor_line(128, 64), "     Number Processors :128/64");
  EXPECT_EQ(run::processor_line(1000, 100), "     Number Processors :***/**");
}

class Timing : public RunFolder {
 protected:
  // Opens RUNTIMEFILE for writing on rt.log in the test folder, where the reports write. The test
  // calls close_all before reading the file so that its text is complete.
  std::unique_ptr<RunContext> with_runtime_file() {
    auto ctx = std::make_unique<RunContext>();
    EXPECT_EQ(ctx->run.units.open(model::fch::RUNTIMEFILE, path("rt.log").string(), io::Access::Write), 0);
    return ctx;
  }
};

// The time comes from ELAPSED, and the processor line is NTHREADSMAX over NPROCS (6/8), so
// NTHREADS is not printed.
TEST_F(Timing, RunReport) {
  auto ctx = with_runtime_file();
  ctx->run.ompctl.ELAPSED = 75.5;
  ctx->run.ompctl.NTHREADS = 2;  // the case count is not the run's
  ctx->run.ompctl.NTHREADSMAX = 6;
  ctx->run.ompctl.NPROCS = 8;
  run::TIMEREPORT(*ctx);
  ctx->run.units.close_all();
  EXPECT_EQ(file("rt.log"),
            "     Execution Time    :    1 min   15 sec  500 ms\n"
            "     Number Processors :  6/ 8\n");
}

// The time line uses CASETIME, and the processor line uses NTHREADS. SERTIME is CASETIME less
// PARTIME less PRTTIME: 2.5 - 1.25 - 0.125 = 1.125, and 0.2 - 0 - 0 = 0.2 on the second call.
TEST_F(Timing, CaseReportSplitsTheCaseTime) {
  auto ctx = with_runtime_file();
  model::Ompctl& o = ctx->run.ompctl;
  o.ELAPSED = 100.0;  // the run's words are not the case's
  o.CASETIME = 2.5;
  o.PARTIME = 1.25;
  o.PRTTIME = 0.125;
  o.NTHREADS = 4;
  o.NTHREADSMAX = 7;
  o.NPROCS = 8;
  int selector = 0;
  run::TIMEREPORT2(*ctx, selector);
  EXPECT_DOUBLE_EQ(o.SERTIME, 1.125);
  o.CASETIME = 0.2;
  o.PARTIME = 0.0;
  o.PRTTIME = 0.0;
  run::TIMEREPORT2(*ctx, selector);
  ctx->run.units.close_all();
  EXPECT_EQ(file("rt.log"),
            "     Execution Time    :    2 sec  500 ms\n"
            "     Number Processors :  4/ 8\n"
            "     Serial processing :     1.125 sec\n"
            "     Paral. processing :     1.250 sec\n"
            "     Print. processing :     0.125 sec\n"
            "     Execution Time    :  200 ms\n"
            "     Number Processors :  4/ 8\n"
            "     Serial processing :     0.200 sec\n"
            "     Paral. processing :     0.000 sec\n"
            "     Print. processing :     0.000 sec\n");
  // Neither report call changes the selector.
  EXPECT_EQ(selector, 0);
}

// With no seams.clock set, two successive readings must not decrease. Once seams.clock is set,
// wall_clock returns its value.
TEST(WallClock, ContextClockOrTheTimer) {
  RunContext ctx;
  const double a = run::wall_clock(ctx);
  const double b = run::wall_clock(ctx);
  EXPECT_GE(b, a);
  ctx.seams.clock = [] { return 42.5; };
  EXPECT_EQ(run::wall_clock(ctx), 42.5);
}

}  // namespace timing_test
