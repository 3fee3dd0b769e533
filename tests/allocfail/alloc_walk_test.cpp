// Allocation failure anywhere in a run: a run with its N-th allocation failing (once), N
// walked over the allocations of a whole run: the example on one thread, and a 64-pile
// group of the example's pile on four threads (the team's workers started within the run,
// their allocations included). Every run must end in order: the host process lives on,
// the status is one of the table and never the file error (no file fails here: only
// memory), the runtime file's end message, when it has one, is the status's, and a run
// that returns 0 wrote the same reports as the run that failed nothing.
//
// A second walk fails each file opening of a run in turn (the first and the last opening
// of every file, in both examples): the opening's own allocation fails, as glibc's fopen
// makes it first. Such a run ends with the allocation-failure status, never with a file
// error nor with status 0 and a report cut short.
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
#include "run/run_fixture.hpp"

namespace alloc_walk_test {

namespace fs = std::filesystem;
using trelk::testutil::read_file;
using trelk::testutil::write_file;

const std::string kExample = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
const std::string kPlanar = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "rows3_si.inp");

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
  if (status == trelk::kStatusFileError) return "an allocation failure ended as the file error (status 102)";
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

// The reports of a run folder, for comparison with another folder's: every file but the
// input and Names.dat, the timing lines taken out, the folder's own path (in the banners)
// replaced by a mark.
std::map<std::string, std::string> reports(const fs::path& dir) {
  auto files = trelk::testing_run::without_timing(trelk::testing_run::snapshot(dir));
  files.erase("in.dat");
  files.erase("Names.dat");
  const std::string here = dir.string();
  for (auto& [name, text] : files) {
    for (std::size_t at = text.find(here); at != std::string::npos; at = text.find(here, at)) text.replace(at, here.size(), "<DIR>");
  }
  return files;
}

// What differs between the reports of two folders: the first file that differs, or one
// that only one of them has; "" when they are the same.
std::string report_difference(const fs::path& dir, const fs::path& ref) {
  const auto got = reports(dir), want = reports(ref);
  for (const auto& [name, text] : want) {
    const auto it = got.find(name);
    if (it == got.end()) return name + " is missing";
    if (it->second != text)
      return name + " differs (" + std::to_string(it->second.size()) + " bytes, undisturbed " +
             std::to_string(text.size()) + ")";
  }
  for (const auto& [name, text] : got)
    if (!want.count(name)) return name + " was not written by the undisturbed run";
  return "";
}

// One run in `dir` with the fail_at-th allocation failing (none with 0), as the entry
// point makes it: the context is made inside the counted span, with a fixed clock and
// date so that two runs write the same reports. Returns what was wrong ("" when nothing)
// and the allocations counted; a run that returns 0 is compared with the reports of the
// undisturbed run in `ref` (unless `ref` is empty).
std::string run_once(const fs::path& dir, const std::string& input, int threads, long fail_at, long& counted,
                     const fs::path& ref) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::string names = "TEST 1.0\n\n\nRESERVED\n";
  for (const char* n : kNames) names += std::string(n) + "\n";
  write_file(dir / "Names.dat", names);
  write_file(dir / "in.dat", input);
  // Four threads: the thread rule leaves two of six processors to the host.
  const int procs = threads == 1 ? 1 : threads + 2;
  int status = -1;
  allocfail::arm(fail_at);
  try {
    auto ctx = trelk::testing_run::fixed_context(dir);
    ctx->seams.procs = [procs] { return procs; };
    trelk::run::RUNANALYSIS(*ctx, status);
  } catch (const std::bad_alloc&) {
    status = trelk::kStatusAllocFail;  // the context itself: the entry point's answer
  }
  counted = allocfail::disarm();
  std::string wrong = check_ending(dir, status);
  if (wrong.empty() && status == trelk::kStatusOk && !ref.empty()) {
    const std::string diff = report_difference(dir, ref);
    if (!diff.empty()) wrong = "status 0 but " + diff;
  }
  return wrong;
}

// The input of a walk: the example on one thread, the grid of 64 piles on four, the
// planar example.
enum class Input { Example, Grid, Planar };

const std::string& input_text(Input in) {
  static const std::string grid = grid_of_64(kExample);
  return in == Input::Example ? kExample : in == Input::Grid ? grid : kPlanar;
}

int threads_of(Input in) { return in == Input::Grid ? 4 : 1; }

// A child process for one run: exit status 0 when the run ended in order, 3 when its
// ending is wrong (said on the error stream). Through `out` (when given) the allocations
// counted, then the number of file openings and each opening.
pid_t spawn(const fs::path& dir, Input in, long fail_at, int out, const fs::path& ref) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  long counted = 0;
  const std::string wrong = run_once(dir, input_text(in), threads_of(in), fail_at, counted, ref);
  if (out >= 0) {
    const int n = allocfail::openings();
    bool sent = ::write(out, &counted, sizeof counted) == sizeof counted && ::write(out, &n, sizeof n) == sizeof n;
    for (int i = 0; sent && i < n; ++i) {
      const allocfail::Opening& o = allocfail::opening(i);
      sent = ::write(out, &o, sizeof o) == sizeof o;
    }
    if (!sent) ::_exit(4);
  }
  if (!wrong.empty()) std::fprintf(stderr, "allocation %ld failing: %s\n", fail_at, wrong.c_str());
  std::fflush(nullptr);
  ::_exit(wrong.empty() ? 0 : 3);
}

// Reads exactly `bytes` from a pipe; false when it ends before.
bool read_all(int fd, void* to, std::size_t bytes) {
  auto* p = static_cast<char*>(to);
  while (bytes > 0) {
    const ssize_t got = ::read(fd, p, bytes);
    if (got <= 0) return false;
    p += got;
    bytes -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string describe(int wstatus) {
  if (WIFSIGNALED(wstatus)) return "killed by signal " + std::to_string(WTERMSIG(wstatus));
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3) return "wrong ending (see above)";
  return "process exit status " + std::to_string(WEXITSTATUS(wstatus));
}

const char* input_name(Input in) { return in == Input::Example ? "example" : in == Input::Grid ? "grid" : "planar"; }

class Walk : public ::testing::TestWithParam<Input> {
 protected:
  void SetUp() override {
    base_ = fs::path(::testing::TempDir()) /
            ("trelk_allocwalk_" + std::to_string(::getpid()) + "_" + input_name(GetParam()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // The undisturbed run, in ref(): the allocations it makes and its file openings.
  void count(long& total, std::vector<allocfail::Opening>& opens) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t counter = spawn(ref(), GetParam(), 0, fds[1], fs::path());
    ::close(fds[1]);
    total = 0;
    int n = 0;
    bool got = read_all(fds[0], &total, sizeof total) && read_all(fds[0], &n, sizeof n);
    opens.assign(got ? static_cast<std::size_t>(n) : 0u, allocfail::Opening{});
    for (auto& o : opens) got = got && read_all(fds[0], &o, sizeof o);
    ::close(fds[0]);
    int ws = 0;
    ::waitpid(counter, &ws, 0);
    ASSERT_TRUE(got && WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << describe(ws);
    ASSERT_GT(total, 100);
  }

  // Runs with each N of the walk failing, `jobs` at once; what went wrong, by run.
  std::vector<std::string> walk(const std::vector<long>& ns) {
    const char* jobs_env = std::getenv("TRELK_ALLOC_WALK_JOBS");
    const int jobs = std::max(1, jobs_env ? std::atoi(jobs_env) : 2);
    std::vector<std::string> wrong;
    std::vector<std::pair<pid_t, long>> running;
    std::size_t next = 0;
    while (next < ns.size() || !running.empty()) {
      while (next < ns.size() && static_cast<int>(running.size()) < jobs) {
        const long n = ns[next++];
        running.emplace_back(spawn(folder(n), GetParam(), n, -1, ref()), n);
      }
      int st = 0;
      const pid_t done = ::waitpid(-1, &st, 0);
      if (done <= 0) break;
      const auto it =
          std::find_if(running.begin(), running.end(), [done](const auto& r) { return r.first == done; });
      if (it == running.end()) continue;
      const long n = it->second;
      running.erase(it);
      if (!(WIFEXITED(st) && WEXITSTATUS(st) == 0))
        wrong.push_back("allocation " + std::to_string(n) + ": " + describe(st));
      std::error_code ec;
      fs::remove_all(folder(n), ec);
    }
    return wrong;
  }

  // The wrong runs, by kind: how many, and the first and last N of each; then each.
  static void report(const std::vector<std::string>& wrong, std::size_t runs) {
    std::map<std::string, std::vector<long>> kinds;
    for (const std::string& w : wrong) {
      const auto colon = w.find(": ");
      kinds[w.substr(colon + 2)].push_back(std::atol(w.c_str() + std::string("allocation ").size()));
    }
    for (const auto& [kind, ns] : kinds)
      std::printf("  %s: %zu runs, N from %ld to %ld\n", kind.c_str(), ns.size(),
                  *std::min_element(ns.begin(), ns.end()), *std::max_element(ns.begin(), ns.end()));
    for (std::size_t i = 0; i < wrong.size() && i < 40; ++i) ADD_FAILURE() << wrong[i];
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << runs << " runs ended out of order";
  }

  // The folders of the runs: names of one length, so that a path of the run allocates as
  // in every other run (the walk's N of an opening holds in each).
  fs::path ref() const { return base_ / "r000000000"; }
  fs::path folder(long n) const {
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "n%09ld", n);
    return base_ / leaf;
  }
  fs::path base_;
};

using AllocWalk = Walk;

TEST_P(AllocWalk, EveryAllocationFailingInTurnEndsTheRunInOrder) {
  long total = 0;
  std::vector<allocfail::Opening> opens;
  ASSERT_NO_FATAL_FAILURE(count(total, opens));

  const char* mode = std::getenv("TRELK_ALLOC_WALK");
  const bool all = mode && std::string(mode) == "all";
  std::vector<long> ns;
  if (all) {
    for (long n = 1; n <= total + 10; ++n) ns.push_back(n);
  } else {
    // Spread over the run, with the first allocations and the last ones.
    for (long n : {1L, 2L, 3L, total - 1, total}) ns.push_back(n);
    for (int i = 1; i <= kSample; ++i) ns.push_back(1 + total * i / (kSample + 1) + i % 7);
  }
  const std::vector<std::string> wrong = walk(ns);
  std::printf("allocation walk (%s, %d thread(s)): %zu runs of %ld allocations each, %zu ended out of order\n",
              input_name(GetParam()), threads_of(GetParam()), ns.size(), total, wrong.size());
  report(wrong, ns.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, AllocWalk, ::testing::Values(Input::Example, Input::Grid),
                         [](const auto& info) { return std::string(input_name(info.param)); });

using OpeningWalk = Walk;

// Each file opening of the run short of memory in turn: the first and the last opening of
// every file (the progress and stop files are opened at every iteration; a scratch file
// is opened to be written, then again to be read back at the end of the run).
TEST_P(OpeningWalk, AFileOpeningShortOfMemoryIsTheAllocationFailure) {
  long total = 0;
  std::vector<allocfail::Opening> opens;
  ASSERT_NO_FATAL_FAILURE(count(total, opens));
  ASSERT_LT(opens.size(), static_cast<std::size_t>(allocfail::kMaxOpenings));
  std::map<std::string, std::pair<long, long>> first_last;  // by path and mode
  for (const auto& o : opens) {
    const std::string key = std::string(o.path) + " (" + o.mode + ")";
    auto it = first_last.find(key);
    if (it == first_last.end()) {
      first_last[key] = {o.before + 1, o.before + 1};
    } else {
      it->second.second = o.before + 1;
    }
  }
  // The summary scratch is read back at the end of the run: one of the openings walked.
  const std::string sms = (ref() / "out.sms").string() + " (rb)";
  ASSERT_TRUE(first_last.count(sms)) << "the summary scratch is never read back";
  std::vector<long> ns;
  for (const auto& [key, fl] : first_last) {
    ns.push_back(fl.first);
    if (fl.second != fl.first) ns.push_back(fl.second);
  }
  std::sort(ns.begin(), ns.end());
  ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
  const std::vector<std::string> wrong = walk(ns);
  std::printf("opening walk (%s): %zu files, %zu runs, %zu ended out of order\n", input_name(GetParam()),
              first_last.size(), ns.size(), wrong.size());
  report(wrong, ns.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, OpeningWalk, ::testing::Values(Input::Example, Input::Planar),
                         [](const auto& info) { return std::string(input_name(info.param)); });

}  // namespace alloc_walk_test
