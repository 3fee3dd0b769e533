// Allocation failure anywhere in a run: a run with its N-th allocation failing (once), N
// walked over the allocations of a whole run: the example on one thread, and a 64-pile
// group of the example's pile on four threads (the team's workers started within the run,
// their allocations included). Every run must end in order: the host process lives on,
// the status is one of the table, and the runtime file's end message, when it has one, is
// the status's.
//
// Each run goes in a child process of its own (forked before this process starts any
// thread), so that a run that ends its process is seen and named, and every run starts
// its threads afresh. The walk takes a spread sample of N; TRELK_ALLOC_WALK=all walks
// every N (TRELK_ALLOC_WALK_JOBS runs at once, default 2).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "failing_malloc.hpp"
#include "run/driver.hpp"
#include "run/endrun.hpp"

namespace alloc_walk_test {

namespace fs = std::filesystem;
using trelk::testutil::read_file;
using trelk::testutil::write_file;

const std::string kExample = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");

// The example's pile, 64 of them on an 8 by 8 grid at its spacing, with 10 increments
// each: the pile loops give a thread to every sixteen piles, so that this group runs on
// four threads where the example's four piles run on one.
std::string grid_of_64(const std::string& example) {
  const std::string rows = "SECTION 7: PILE ROWS (SPATIAL)\n";
  const auto a = example.find(rows);
  const auto b = example.find("SECTION 8: PILE PROPERTIES");
  std::string piles = rows + "64\n";
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      piles += "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 " + std::to_string(-10.5 + 3 * i) + " " +
               std::to_string(-10.5 + 3 * j) + " 0.0 90.0 0.0 0.0\n";
    }
  }
  std::string grid = example.substr(0, a) + piles + example.substr(b);
  const std::string increments = "\n50 40.0 1\n";
  grid.replace(grid.find(increments), increments.size(), "\n10 40.0 1\n");
  return grid;
}
constexpr int kSample = 80;  // values of N per thread count in the sampled walk

const char* const kNames[] = {"in.dat",  "out.ech", "out.res", "out.sum",  "out.plt", "out.log", "out.sta", "out.tab",
                              "out.prg", "out.ltr", "out.kpt", "out.ppt",  "out.pls", "out.stop", "out.eqk", "out.eqm",
                              "out.wrn", "out.itr", "out.tzd", "out.crv",  "out.kdp", "out.sms", "out.mcv", "out.tzl"};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t a = 0;
  while (a < text.size()) {
    std::size_t b = text.find('\n', a);
    if (b == std::string::npos) b = text.size();
    lines.push_back(text.substr(a, b - a));
    a = b + 1;
  }
  return lines;
}

// What is wrong with the ending of a run that returned `status`; empty when nothing is.
std::string check_ending(const fs::path& dir, int status) {
  if (!trelk::status_info(status)) return "status " + std::to_string(status) + " is not one of the table";
  std::error_code ec;
  if (!fs::exists(dir / "out.log", ec)) return "";  // the run ended before its runtime file was opened
  const auto lines = lines_of(read_file(dir / "out.log"));
  const bool completed = std::find(lines.begin(), lines.end(), "     ANALYSIS COMPLETED") != lines.end();
  if (completed && status != trelk::kStatusOk)
    return "status " + std::to_string(status) + " with ANALYSIS COMPLETED in the runtime file";
  const auto last = std::find(lines.rbegin(), lines.rend(), "     ");
  if (last == lines.rend()) return "";  // no end message
  const std::vector<std::string> end(last.base(), lines.end());
  const auto want = trelk::run::end_message(status);
  if (end.size() < want.size() || !std::equal(want.begin(), want.end(), end.begin()))
    return "status " + std::to_string(status) + " but the end message reads \"" + (end.empty() ? "" : end.back()) +
           "\"";
  return "";
}

// One run of the example in `dir` with the fail_at-th allocation failing (none with 0),
// as the entry point makes it: the context is made inside the counted span. Returns what
// was wrong ("" when nothing) and the allocations counted.
std::string run_once(const fs::path& dir, int threads, long fail_at, long& counted) {
  static const std::string grid = grid_of_64(kExample);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::string names = "TEST 1.0\n\n\nRESERVED\n";
  for (const char* n : kNames) names += std::string(n) + "\n";
  write_file(dir / "Names.dat", names);
  write_file(dir / "in.dat", threads == 1 ? kExample : grid);
  const std::string workdir = dir.string();
  // Four threads: the thread rule leaves two of six processors to the host.
  const int procs = threads == 1 ? 1 : threads + 2;
  int status = -1;
  allocfail::arm(fail_at);
  try {
    auto ctx = std::make_unique<trelk::RunContext>();
    ctx->run.workdir = workdir;
    ctx->seams.procs = [procs] { return procs; };
    trelk::run::RUNANALYSIS(*ctx, status);
  } catch (const std::bad_alloc&) {
    status = trelk::kStatusAllocFail;  // the context itself: the entry point's answer
  }
  counted = allocfail::disarm();
  return check_ending(dir, status);
}

// A child process for one run: exit status 0 when the run ended in order, 3 when its
// ending is wrong (said on the error stream), the allocations counted through `out`.
pid_t spawn(const fs::path& dir, int threads, long fail_at, int out) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  long counted = 0;
  const std::string wrong = run_once(dir, threads, fail_at, counted);
  if (out >= 0 && ::write(out, &counted, sizeof counted) != sizeof counted) ::_exit(4);
  if (!wrong.empty()) std::fprintf(stderr, "allocation %ld failing: %s\n", fail_at, wrong.c_str());
  std::fflush(nullptr);
  ::_exit(wrong.empty() ? 0 : 3);
}

std::string describe(int wstatus) {
  if (WIFSIGNALED(wstatus)) return "killed by signal " + std::to_string(WTERMSIG(wstatus));
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3) return "wrong ending (see above)";
  return "process exit status " + std::to_string(WEXITSTATUS(wstatus));
}

class AllocWalk : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    base_ = fs::path(::testing::TempDir()) /
            ("trelk_allocwalk_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_;
};

TEST_P(AllocWalk, EveryAllocationFailingInTurnEndsTheRunInOrder) {
  const int threads = GetParam();
  // The allocations of a whole run, counted in a run that fails none.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t counter = spawn(base_ / "count", threads, 0, fds[1]);
  ::close(fds[1]);
  long total = 0;
  const bool got = ::read(fds[0], &total, sizeof total) == sizeof total;
  ::close(fds[0]);
  int ws = 0;
  ::waitpid(counter, &ws, 0);
  ASSERT_TRUE(got && WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << describe(ws);
  ASSERT_GT(total, 100);

  const char* mode = std::getenv("TRELK_ALLOC_WALK");
  const bool all = mode && std::string(mode) == "all";
  std::vector<long> walk;
  if (all) {
    for (long n = 1; n <= total + 10; ++n) walk.push_back(n);
  } else {
    // Spread over the run, with the first allocations and the last ones.
    for (long n : {1L, 2L, 3L, total - 1, total}) walk.push_back(n);
    for (int i = 1; i <= kSample; ++i) walk.push_back(1 + total * i / (kSample + 1) + i % 7);
  }
  const char* jobs_env = std::getenv("TRELK_ALLOC_WALK_JOBS");
  const int jobs = std::max(1, jobs_env ? std::atoi(jobs_env) : 2);

  std::vector<std::string> wrong;
  std::vector<std::pair<pid_t, long>> running;
  std::size_t next = 0;
  while (next < walk.size() || !running.empty()) {
    while (next < walk.size() && static_cast<int>(running.size()) < jobs) {
      const long n = walk[next++];
      running.emplace_back(spawn(base_ / ("n" + std::to_string(n)), threads, n, -1), n);
    }
    int st = 0;
    const pid_t done = ::waitpid(-1, &st, 0);
    if (done <= 0) break;
    const auto it = std::find_if(running.begin(), running.end(), [done](const auto& r) { return r.first == done; });
    if (it == running.end()) continue;
    const long n = it->second;
    running.erase(it);
    if (!(WIFEXITED(st) && WEXITSTATUS(st) == 0)) wrong.push_back("allocation " + std::to_string(n) + ": " + describe(st));
    std::error_code ec;
    fs::remove_all(base_ / ("n" + std::to_string(n)), ec);
  }
  std::printf("allocation walk on %d thread(s): %zu runs of %ld allocations each, %zu ended out of order\n", threads,
              walk.size(), total, wrong.size());
  // By kind: how many, and the first and last N of each.
  std::map<std::string, std::vector<long>> kinds;
  for (const std::string& w : wrong) {
    const auto colon = w.find(": ");
    kinds[w.substr(colon + 2)].push_back(std::atol(w.c_str() + std::string("allocation ").size()));
  }
  for (const auto& [kind, ns] : kinds)
    std::printf("  %s: %zu runs, N from %ld to %ld\n", kind.c_str(), ns.size(), *std::min_element(ns.begin(), ns.end()),
                *std::max_element(ns.begin(), ns.end()));
  for (std::size_t i = 0; i < wrong.size() && i < 40; ++i) ADD_FAILURE() << wrong[i];
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << walk.size() << " runs ended out of order";
}

INSTANTIATE_TEST_SUITE_P(Threads, AllocWalk, ::testing::Values(1, 4));

}  // namespace alloc_walk_test
