// The door of the parallel loops: a pile whose work throws (an allocation failure or any
// other exception) does not end the process; the other piles run, the records come out in
// pile order, the sink leaves its loop, and the lowest failing pile's exception comes out
// of the loop once it has ended, on one thread as on four. A team that cannot start its
// workers runs the loop on the threads it has. Small groups run on the calling thread.
#include "analysis/pileloop.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/context.hpp"

namespace trelk::analysis {
namespace pileloop_test {

constexpr int kPiles = 80;

struct Scratch {
  int piles = 0;  // piles this work space served
};

// A loop of kPiles piles on `threads` threads (the thread rule's limit; eight processors).
struct Loop {
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
  std::vector<int> done = std::vector<int>(kPiles + 1, 0);
  std::set<std::thread::id> ids;
  std::mutex m;

  explicit Loop(int threads) {
    ctx->seams.procs = [] { return 8; };
    ctx->run.ompctl.THRLIMIT = threads;
  }
  // Runs the loop; fail(p) is called first in every pile (it may throw).
  template <typename Fail>
  int run(Fail fail) {
    return run_pile_loop<Scratch>(*ctx, kPiles, [&](int p, Scratch& w, pile::PileEvents&, int& st) {
      {
        std::lock_guard<std::mutex> g(m);
        ids.insert(std::this_thread::get_id());
      }
      ++w.piles;
      fail(p);
      done[static_cast<std::size_t>(p)] = 1;
      if (p == 31) st = 7;
    });
  }
};

class PileLoopFailure : public ::testing::TestWithParam<int> {};

TEST_P(PileLoopFailure, AnAllocationFailureOfOnePileComesOutAfterTheLoop) {
  Loop loop(GetParam());
  EXPECT_THROW(loop.run([](int p) {
    if (p == 12) throw std::bad_alloc();
  }),
               std::bad_alloc);
  EXPECT_EQ(loop.ids.size(), static_cast<std::size_t>(GetParam()));
  for (int p = 1; p <= kPiles; ++p) EXPECT_EQ(loop.done[static_cast<std::size_t>(p)], p == 12 ? 0 : 1) << "pile " << p;
  EXPECT_FALSE(loop.ctx->run.sink.in_loop());
  // The next loop of the run goes as usual.
  EXPECT_EQ(loop.run([](int) {}), 7);
  EXPECT_FALSE(loop.ctx->run.sink.in_loop());
}

// Pile 35 (in the last thread's block) throws at once; pile 12 only after a while: the
// exception that comes out is pile 12's, whatever the threads' order.
TEST_P(PileLoopFailure, TheLowestFailingPilesExceptionStands) {
  Loop loop(GetParam());
  try {
    loop.run([](int p) {
      if (p == 12) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        throw std::runtime_error("pile 12");
      }
      if (p == 35) throw std::runtime_error("pile 35");
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "pile 12");
  }
  EXPECT_EQ(loop.done[11], 1);
  EXPECT_EQ(loop.done[36], 1);
}

INSTANTIATE_TEST_SUITE_P(Threads, PileLoopFailure, ::testing::Values(1, 4));

// Workers from the second on cannot be started (the system's thread limit): the loop of
// four asked threads runs on two, every pile once, with the status of a full team.
TEST(PileLoop, AWorkerThatCannotStartLeavesTheLoopOnTheThreadsItHas) {
  Loop loop(4);
  loop.ctx->run.team.set_start_hook([](int worker) {
    if (worker >= 2) throw std::system_error(EAGAIN, std::generic_category(), "thread");
  });
  EXPECT_EQ(loop.run([](int) {}), 7);
  EXPECT_EQ(loop.ids.size(), 2u);
  for (int p = 1; p <= kPiles; ++p) EXPECT_EQ(loop.done[static_cast<std::size_t>(p)], 1) << "pile " << p;
  EXPECT_EQ(loop.ctx->run.team.workers(), 1);
}

// Fewer than two blocks of kPilesPerThread piles: the calling thread alone, no worker.
TEST(PileLoop, ASmallGroupRunsOnTheCallingThread) {
  RunContext ctx;
  ctx.seams.procs = [] { return 8; };
  std::set<std::thread::id> ids;
  run_pile_loop<Scratch>(ctx, 2 * kPilesPerThread - 1, [&](int, Scratch&, pile::PileEvents&, int&) {
    ids.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(ctx.run.team.workers(), 0);
  EXPECT_EQ(ctx.run.ompctl.NTHREADS, 6);  // the thread rule's words stay those of the rule
}

// The work spaces are the team's: the loops of a run reuse them, one per thread.
TEST(PileLoop, WorkSpacesAreKeptForTheRun) {
  Loop loop(1);
  loop.run([](int) {});
  loop.run([](int) {});
  EXPECT_EQ(loop.ctx->run.team.scratch<Scratch>(0).piles, 2 * kPiles);
}

}  // namespace pileloop_test
}  // namespace trelk::analysis
