// The worker team of the parallel pile loops: its parts run at once on distinct threads,
// an exception in a part comes back to the caller, a nested run stays on its thread, and
// idle workers take no processor time.
#include <gtest/gtest.h>

#include <time.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "model/workteam.hpp"

namespace {

using trelk::model::WorkTeam;

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Every part runs once, part 0 on the calling thread, the others on threads of their own;
// all parts are in progress at the same time (each waits for all to have started).
TEST(WorkTeam, PartsRunAtOnceOnDistinctThreads) {
  WorkTeam team;
  for (int n : {1, 4, 2, 4}) {
    std::atomic<int> started{0};
    std::mutex m;
    std::set<std::thread::id> ids;
    std::vector<int> runs(static_cast<std::size_t>(n), 0);
    team.run(n, [&](int t) {
      ++runs[static_cast<std::size_t>(t)];
      {
        std::lock_guard<std::mutex> g(m);
        ids.insert(std::this_thread::get_id());
      }
      ++started;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (started.load() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
    EXPECT_EQ(started.load(), n);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(n));
    for (int r : runs) EXPECT_EQ(r, 1);
  }
  EXPECT_EQ(team.workers(), 3);  // made once, for the largest run
}

TEST(WorkTeam, PartZeroRunsOnTheCaller) {
  WorkTeam team;
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id zero;
  team.run(3, [&](int t) {
    if (t == 0) zero = std::this_thread::get_id();
  });
  EXPECT_EQ(zero, caller);
}

// An exception of a part reaches the caller once every part has ended (the lowest part's),
// and the team runs on afterwards.
TEST(WorkTeam, AnExceptionComesBackToTheCaller) {
  WorkTeam team;
  std::atomic<int> ended{0};
  try {
    team.run(4, [&](int t) {
      if (t == 2) throw std::runtime_error("part 2");
      if (t == 3) throw std::runtime_error("part 3");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ended;
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 2");
  }
  EXPECT_EQ(ended.load(), 2);
  int sum = 0;
  std::mutex m;
  team.run(4, [&](int t) {
    std::lock_guard<std::mutex> g(m);
    sum += t;
  });
  EXPECT_EQ(sum, 6);
}

// A part that runs the team again gets its parts one after the other on its own thread.
TEST(WorkTeam, ANestedRunStaysOnItsThread) {
  WorkTeam team;
  std::atomic<int> nested{0};
  std::atomic<int> elsewhere{0};
  team.run(3, [&](int) {
    const std::thread::id me = std::this_thread::get_id();
    team.run(4, [&](int) {
      ++nested;
      if (std::this_thread::get_id() != me) ++elsewhere;
    });
  });
  EXPECT_EQ(nested.load(), 12);
  EXPECT_EQ(elsewhere.load(), 0);
}

// After a run the workers sleep: while the caller waits, the process takes next to no
// processor time (busy-waiting workers would take about the wall time each).
TEST(WorkTeam, IdleWorkersTakeNoProcessorTime) {
  WorkTeam team;
  team.run(4, [](int) {});
  const double cpu0 = process_cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpu = process_cpu_seconds() - cpu0;
  EXPECT_LT(cpu, 0.05);
}

// A worker that cannot be started is no error: the team reserves what it has, and a run
// of more parts runs the parts it has no worker for on the calling thread, after part 0.
TEST(WorkTeam, AWorkerThatCannotStartLeavesThePartsToTheCaller) {
  WorkTeam team;
  team.set_start_hook([](int worker) {
    if (worker == 2) throw std::system_error(EAGAIN, std::generic_category(), "thread");
  });
  EXPECT_EQ(team.reserve(4), 2);
  EXPECT_EQ(team.workers(), 1);
  const std::thread::id caller = std::this_thread::get_id();
  const std::vector<std::thread::id> ids = team.threads(4);
  EXPECT_EQ(ids[0], caller);
  EXPECT_NE(ids[1], caller);
  EXPECT_EQ(ids[2], caller);
  EXPECT_EQ(ids[3], caller);
  std::vector<std::thread::id> ran(4);
  team.run(4, [&](int t) { ran[static_cast<std::size_t>(t)] = std::this_thread::get_id(); });
  EXPECT_EQ(ran, ids);
  EXPECT_EQ(team.reserve(8), 2);  // no further attempt
}

// A work space is made once per part and type, value-initialised, and kept.
TEST(WorkTeam, WorkSpacesAreKeptPerPartAndType) {
  struct A {
    int v;
  };
  struct B {
    double w[4];
  };
  WorkTeam team;
  A& a0 = team.scratch<A>(0);
  EXPECT_EQ(a0.v, 0);
  a0.v = 5;
  EXPECT_EQ(team.scratch<A>(0).v, 5);
  EXPECT_EQ(&team.scratch<A>(0), &a0);
  EXPECT_EQ(team.scratch<A>(3).v, 0);
  EXPECT_NE(&team.scratch<A>(3), &a0);
  EXPECT_EQ(team.scratch<B>(0).w[3], 0.0);
  EXPECT_EQ(&team.scratch<A>(0), &a0);
}

}  // namespace
