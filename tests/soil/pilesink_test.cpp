// The warning sink of the parallel pile loops: 64 piles, several of which raise warnings
// (user curves too short, zero friction angle, a depth beyond the cohesion curve), give the
// same files and the same status on 1, 2, 4 and 8 threads, and the same bytes as the
// direct writes of a serial run.
#include <gtest/gtest.h>

#include <omp.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "analysis/pileloop.hpp"
#include "core/status.hpp"
#include "io/pilesink.hpp"
#include "soil/pysand.hpp"
#include "soil/pyuser.hpp"
#include "soil/soilprops.hpp"
#include "soil_fixture.hpp"

using namespace trelk;

namespace {

constexpr int kPiles = 64;

struct Outcome {
  std::string results, runtime;
  int loop_status = -1;
  int solvstat = -1;
};

// What pile p does: some piles warn, and later piles are quicker, so that threads finish
// out of pile order.
void pile_work(RunContext& ctx, int p) {
  std::this_thread::sleep_for(std::chrono::microseconds(20 * (kPiles - p)));
  int st = 0;
  if (p % 5 == 0) soil::PYUSERSHORT(ctx, p);
  if (p % 7 == 3) {
    soil::write_zero_phi_block(ctx, soiltest::kRuntimeFile, "SAND");
    st = kStatusSandZeroPhi;
  }
  if (p % 9 == 4) soil::COHESIONAT(ctx, 500.0, st);  // beyond the deepest point
  ctx.run.sink.pile_status(p, st);
}

enum class Way {
  Direct,  // no loop: every record written at once, in pile order
  Loop,    // the parallel loop of the sink
  Nested,  // the same, each pile's records written from a loop run inside the pile
};

Outcome run_piles(int threads, Way way) {
  const std::string dir = testutil::make_temp_dir("sink");
  auto ctx = std::make_unique<RunContext>();
  soiltest::set_profile(*ctx, {{0.0, 100.0, 1}});
  EXPECT_EQ(ctx->run.units.open(soiltest::kResultsFile, dir + "/results.out", io::Access::Write), 0);
  EXPECT_EQ(ctx->run.units.open(soiltest::kRuntimeFile, dir + "/runtime.out", io::Access::Write), 0);
  Outcome o;
  if (way == Way::Loop) {
    EXPECT_FALSE(analysis::run_piles(*ctx, kPiles, threads, [&](int p, int) { pile_work(*ctx, p); }));
    o.loop_status = ctx->run.sink.end_loop(ctx->run.units);
  } else if (way == Way::Nested) {
    EXPECT_FALSE(analysis::run_piles(*ctx, kPiles, threads, [&](int p, int) {
      analysis::run_tasks(*ctx, 2, 2, [&](int task) {
        if (task == 1) pile_work(*ctx, p);
      });
    }));
    o.loop_status = ctx->run.sink.end_loop(ctx->run.units);
  } else {
    for (int p = 1; p <= kPiles; ++p) pile_work(*ctx, p);
  }
  ctx->run.units.close_all();
  o.results = testutil::read_file(dir + "/results.out");
  o.runtime = testutil::read_file(dir + "/runtime.out");
  o.solvstat = ctx->state.pilestatus.solvstat;
  testutil::remove_dir(dir);
  return o;
}

TEST(PileSink, SixtyFourPilesGiveTheSameFilesOnAnyThreadCount) {
  const Outcome serial = run_piles(1, Way::Direct);
  ASSERT_NE(serial.results.find("PILE GROUP =    5"), std::string::npos) << serial.results;
  ASSERT_NE(serial.runtime.find("THE FRICTION ANGLE IS 0 FOR SAND"), std::string::npos);
  ASSERT_NE(serial.results.find("THE INPUT FOR COHESION"), std::string::npos) << serial.results;
  for (int threads : {1, 2, 4, 8}) {
    const Outcome o = run_piles(threads, Way::Loop);
    EXPECT_EQ(o.results, serial.results) << threads << " threads";
    EXPECT_EQ(o.runtime, serial.runtime) << threads << " threads";
    // Pile 3 is the lowest failing pile (zero friction angle); 5 and 4 fail later.
    EXPECT_EQ(o.loop_status, kStatusSandZeroPhi) << threads << " threads";
    EXPECT_EQ(o.solvstat, kSolveStatusShortUserCurves) << threads << " threads";
  }
}

TEST(PileSink, RecordsComeInPileOrder) {
  const Outcome o = run_piles(8, Way::Loop);
  int last = 0, seen = 0;
  for (std::size_t at = o.results.find("PILE GROUP = "); at != std::string::npos;
       at = o.results.find("PILE GROUP = ", at + 1)) {
    const int p = std::stoi(o.results.substr(at + 13, 5));
    EXPECT_GT(p, last);
    last = p;
    ++seen;
  }
  EXPECT_EQ(seen, kPiles / 5);
}

// The team of a pile loop is the run's own, not the OpenMP run time's (OMP_NUM_THREADS,
// the processors of the machine): a team of eight on a run time whose default is one
// thread keeps every record in pile order.
TEST(PileSink, ATeamLargerThanTheRunTimesDefaultKeepsPileOrder) {
  const Outcome serial = run_piles(1, Way::Direct);
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  const Outcome o = run_piles(8, Way::Loop);
  omp_set_num_threads(before);
  EXPECT_EQ(o.results, serial.results);
  EXPECT_EQ(o.runtime, serial.runtime);
  EXPECT_EQ(o.loop_status, kStatusSandZeroPhi);
}

// A loop run inside a pile (its parts one after the other on the pile's thread) writes
// into that pile's records.
TEST(PileSink, ARegionInsideAPileWritesToThatPile) {
  const Outcome serial = run_piles(1, Way::Direct);
  for (int threads : {1, 3, 8}) {
    const Outcome o = run_piles(threads, Way::Nested);
    EXPECT_EQ(o.results, serial.results) << threads << " threads";
    EXPECT_EQ(o.runtime, serial.runtime) << threads << " threads";
  }
}

TEST(PileSink, AFailureInTheSolverWordStands) {
  // The shortfall of the user curves (5) never replaces a failed solution (1); it does
  // replace the milder 4 and 0.
  const struct {
    int before, value, after;
  } cases[] = {{1, 5, 1}, {4, 5, 5}, {0, 5, 5}, {5, 4, 5}, {0, 4, 4}, {4, 1, 1}};
  for (const auto& c : cases) {
    int word = c.before;
    io::combine_solver_status(word, c.value);
    EXPECT_EQ(word, c.after) << c.before << " then " << c.value;
  }
}

TEST(PileSink, OutsideALoopWritesAtOnce) {
  const std::string dir = testutil::make_temp_dir("sink");
  io::Units u;
  ASSERT_EQ(u.open(10, dir + "/a.out", io::Access::Write), 0);
  io::PileSink sink;
  static const io::Format f("(/,1X,'X =',I3)");
  sink.warn(u, 10, f, 7);
  u.flush(10);
  EXPECT_EQ(testutil::read_file(dir + "/a.out"), "\n X =  7\n");
  u.close(10);
  testutil::remove_dir(dir);
}

}  // namespace
