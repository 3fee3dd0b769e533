// The entry point and the run driver: caller check, stage order under the status word,
// allocation failure, stop requests before and during a run, repeatability.
#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/folderlock.hpp"
#include "core/status.hpp"
#include "model/modelarrays.hpp"
#include "run/driver.hpp"
#include "run/endrun.hpp"
#include "run/files.hpp"
#include "run_fixture.hpp"
#include "shared/logtexts.hpp"
#include "trelk.h"
#include "common/refusal_words.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace {

const std::string kExample = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");

// Runs the entry point with the current directory set to `dir`.
int itrelk_in(const fs::path& dir, int a, int b) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const int s = run::itrelk(a, b);
  fs::current_path(here);
  return s;
}

std::unique_ptr<RunContext> context_in(const fs::path& dir) { return fixed_context(dir); }

// One run of the engine in the folder dir, in a context of its own that goes with it;
// the run's status.
int analyse(const fs::path& dir) {
  auto ctx = context_in(dir);
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  return status;
}

// A run of the engine in the folder dir, in a child process whose exit status is the run's
// status (its low byte); setup, when given, prepares the run's context (its seams) first.
// The child's process id, or -1 when it cannot be made. Only where no thread runs in this
// process: the child may then run the engine.
pid_t run_in_child(const fs::path& dir, const std::function<void(RunContext&)>& setup = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    auto ctx = context_in(dir);
    if (setup) setup(*ctx);
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    ::_exit(status & 0xff);
  }
  return child;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The runtime file's last lines for a status: the blank line, the message, the timing
// report of a run that took no time (threads: the most threads a pile loop used).
std::string runtime_tail(int status, int nprocs, int threads = 1) {
  std::string s = "     \n";
  for (const auto& l : run::end_message(status)) s += l + "\n";
  char proc[64];
  std::snprintf(proc, sizeof proc, "     Number Processors :%3d/%2d\n", threads, nprocs);
  return s + "     Execution Time    :    0 ms\n" + proc;
}

// A run of the engine in its own context (ctx) on a thread of its own, held at its first
// stop poll (which found no request) once it is made: held() tells whether it got there
// within the poll's wait, finish() lets it go on and waits for its end (its status). The
// run is let go and waited for when the object goes, finished or not.
class HeldRun {
 public:
  explicit HeldRun(std::unique_ptr<RunContext> ctx) : ctx_(std::move(ctx)) {
    poll_.attach(*ctx_);
    engine_.emplace(*ctx_, status_);
    held_ = poll_.hold();
  }
  ~HeldRun() { finish(); }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  bool held() const { return held_; }
  RunContext& ctx() { return *ctx_; }
  int finish() {
    poll_.release();
    if (engine_) engine_->join();
    return status_;
  }

 private:
  std::unique_ptr<RunContext> ctx_;
  PollHold poll_;
  int status_ = -1;
  std::optional<EngineThread> engine_;
  bool held_ = false;
};

class Driver : public RunFolder {};

// The shared library exports ITRELK and nothing of the engine's insides.
TEST(SharedLibrary, ExportsOnlyTheEntryPoint) {
  const std::string lib = std::string(TRELK_BINARY_DIR) + "/libtrelk.so";
  if (!fs::exists(lib)) GTEST_SKIP() << "libtrelk.so not built in " << TRELK_BINARY_DIR;
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto* entry = reinterpret_cast<int (*)(int, int)>(dlsym(h, "ITRELK"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(dlsym(h, "_ZN5trelk3run11RUNANALYSISERNS_10RunContextERi"), nullptr);
  EXPECT_EQ(entry(TRELK_HOST_KEY1 + 1, TRELK_HOST_KEY2), 2);
  EXPECT_EQ(entry(TRELK_HOST_KEY1, TRELK_HOST_KEY2 + 1), 1);
  dlclose(h);
}

TEST_F(Driver, WrongCallerRunsNothing) {
  put_names();
  put("in.dat", kExample);
  put("out.stop", "1\n");
  const auto before = snapshot(dir_);
  EXPECT_EQ(itrelk_in(dir_, TRELK_HOST_KEY1 + 1, TRELK_HOST_KEY2), 2);
  EXPECT_EQ(itrelk_in(dir_, 0, 0), 2);  // the first argument is tested first
  EXPECT_EQ(itrelk_in(dir_, TRELK_HOST_KEY1, TRELK_HOST_KEY2 + 1), 1);
  EXPECT_EQ(snapshot(dir_), before);

  // In an empty folder not even Names.dat or a progress file appears.
  const fs::path empty = dir_ / "empty";
  fs::create_directory(empty);
  EXPECT_EQ(itrelk_in(empty, -1, TRELK_HOST_KEY2), 2);
  EXPECT_EQ(itrelk_in(empty, TRELK_HOST_KEY1, -1), 1);
  EXPECT_TRUE(fs::is_empty(empty));
}

TEST_F(Driver, RightCallerRunsInTheCurrentDirectory) {
  put_names();
  put("in.dat", kExample);
  const int s = itrelk_in(dir_, TRELK_HOST_KEY1, TRELK_HOST_KEY2);
  EXPECT_NE(s, kStatusAllocFail);
  EXPECT_NE(s, kStatusFileError);
  // The latest progress record is the load case's.
  EXPECT_EQ(file("out.prg").rfind("- ANALYSIS FOR LOAD CASE   1/  1 ", 0), 0u) << file("out.prg");
  const std::string rt = file("out.log");
  ASSERT_FALSE(rt.empty());
  // The end message of the returned status stands in the runtime file.
  std::string msg;
  for (const auto& l : run::end_message(s)) msg += l + "\n";
  EXPECT_NE(rt.find("     \n" + msg + "     Execution Time    :"), std::string::npos);
}

TEST_F(Driver, RunEndsWithMessageAndTimingAndClosesEverything) {
  put_names();
  put("in.dat", kExample);
  auto ctx = context_in(dir_);
  int status = -99;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_EQ(ctx->run.ompctl.ELAPSED, 0.0);
  EXPECT_EQ(ctx->run.numconst.transmode, 1);
  // The load case reaches the pile loops of the cap analysis, which raise the thread count.
  EXPECT_TRUE(ends_with(file("out.log"), runtime_tail(status, ctx->run.ompctl.NPROCS, ctx->run.ompctl.NTHREADSMAX)))
      << file("out.log");
  for (int c = 1; c <= io::Units::kMaxChannel; ++c) EXPECT_FALSE(ctx->run.units.is_open(c)) << "channel " << c;
  // Every array was allocated once and is released again.
  EXPECT_EQ(ctx->run.alloc.count, 115);
  EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u);
  EXPECT_TRUE(fs::exists(path("out.sms")));  // the summary scratch stays on disk
}

TEST_F(Driver, StopRequestBeforeTheRun) {
  put_names();
  put("in.dat", "THIS IS NOT AN INPUT DATA FILE\n");  // never read when the run is stopped
  put("out.stop", "1\n");
  auto ctx = context_in(dir_);
  int status = 0;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_EQ(status, 4);
  EXPECT_TRUE(ends_with(file("out.log"), runtime_tail(4, ctx->run.ompctl.NPROCS)));
  EXPECT_EQ(file("out.log"), runtime_tail(4, ctx->run.ompctl.NPROCS));  // nothing before it: no input read
  const std::string notice = "      \n      *** ANALYSIS STOPPED BY USER ***\n";
  EXPECT_EQ(file("out.res"), notice);
  EXPECT_EQ(file("out.sum"), notice + "\n\n\n\n" + std::string(17, ' ') +
                                 "*****     SUMMARY FOR LOAD CASES AND COMBINATIONS      *****\n");
  EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u);
  EXPECT_EQ(ctx->run.alloc.count, 115);
}

// The host writes the stop request while the run goes: here the run is held at its first
// stop poll (which found no request), the request is written meanwhile, and the next poll
// (the load-case run's, before the load case) finds it.
TEST_F(Driver, StopRequestWhileTheRunGoes) {
  put_names();
  put("in.dat", kExample);
  put("out.stop", "0\n");
  HeldRun run(context_in(dir_));
  if (run.held()) put("out.stop", "1\n");
  const int status = run.finish();
  ASSERT_TRUE(run.held()) << "the run never reached its stop poll";
  EXPECT_EQ(status, 4);
  EXPECT_NE(file("out.log").find("     *** ANALYSIS STOPPED BY USER ***"), std::string::npos);
  EXPECT_NE(file("out.res").find("*** ANALYSIS STOPPED BY USER ***"), std::string::npos);
  EXPECT_NE(file("out.sum").find("*** ANALYSIS STOPPED BY USER ***"), std::string::npos);
}

// A stop request that comes while a pile's lateral iteration runs on (an iteration limit
// of 2e9 and a tolerance of 1e-300, which no iteration meets) ends the run in order with
// the stopped status: the stop message in the runtime file, the stop notice in the
// results and the summary. Both models' iterations, each in a bundled input whose piles
// first fail to close in the cap iteration named. The run goes on in a child process.
// Right after the stop poll of that cap iteration (the progress file then holds its
// ITERATION record), which found no request, the request is written into the stop file.
// No poll of the driver or the cap analysis comes again before the piles' iterations end,
// so only a look from inside a pile's iteration can find it.
TEST_F(Driver, AStopEndsALongPileIterationInOrder) {
  struct Case {
    const char* input;
    const char* settings_b;  // the second settings record of the load case, as given
    const char* iteration;   // the progress record's words of the cap iteration
  };
  const Case cases[] = {{"battered_group.inp", "0.0001 0.00001 0.25 0.01", "STEP:    1 TCUR:    0.2500 ITERATION:    3"},
                        {"rows3_si.inp", "0.00001 0.0000001 0.25 0.01", "STEP:    1 TCUR:    0.2500 ITERATION:    2"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.input);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_names();
    std::string input = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / k.input);
    std::string b = k.settings_b;
    b.replace(b.find(' ') + 1, b.find(' ', b.find(' ') + 1) - b.find(' ') - 1, "1e-300");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\n0 0 0 1 0 100 100\n", "\n0 0 0 1 0 100 2000000000\n"},
          {"\n" + std::string(k.settings_b) + "\n", "\n" + b + "\n"}}) {
      const std::size_t at = input.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      input.replace(at, from.size(), to);
    }
    put("in.dat", input);
    put("out.stop", "0\n");
    const fs::path prg = path("out.prg"), stop = path("out.stop"), next = path("out.stop.next");
    const std::string iteration = k.iteration;
    const pid_t child = run_in_child(dir_, [=](RunContext& ctx) {
      ctx.seams.stoppolled = [=](RunContext&, int) {
        if (read_file(prg).find(iteration) == std::string::npos) return;
        write_file(next, "1\n");
        fs::rename(next, stop);
      };
    });
    ASSERT_GE(child, 0);
    // Only a guard against a run that never looks (it would run for hours): not a measure.
    const int ws = wait_child(child, 120);
    ASSERT_NE(ws, -1) << "the run did not end on the stop request";
    ASSERT_EQ(file("out.stop"), "1\n") << "the run never reached the cap iteration";
    ASSERT_TRUE(WIFEXITED(ws));
    EXPECT_EQ(WEXITSTATUS(ws), kStatusStopped);
    // The progress file still holds that iteration's record: the run stopped in it.
    EXPECT_NE(file("out.prg").find(k.iteration), std::string::npos) << file("out.prg") << file("out.log");
    const std::string log = file("out.log");
    EXPECT_NE(log.find("     *** ANALYSIS STOPPED BY USER ***\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("NO CLOSURE"), std::string::npos) << log;
    EXPECT_NE(file("out.res").find("      *** ANALYSIS STOPPED BY USER ***\n"), std::string::npos);
    EXPECT_NE(file("out.sum").find("      *** ANALYSIS STOPPED BY USER ***\n"), std::string::npos);
  }
}

// An allocation failure anywhere in the collection: a positive code, no file activity,
// nothing left allocated; the next run starts from nothing and goes through.
TEST_F(Driver, AllocationFailureTouchesNoFileAndTheNextRunGoes) {
  put_names();
  put("in.dat", kExample);
  put("out.prg", "EARLIER PROGRESS\n");
  put("out.log", "EARLIER LOG\n");
  const auto before = snapshot(dir_);
  for (long at : {1L, 25L, 26L, 93L, 94L, 115L}) {
    auto ctx = context_in(dir_);
    ctx->run.alloc.fail_at = at;
    int status = 0;
    run::RUNANALYSIS(*ctx, status);
    EXPECT_EQ(status, kStatusAllocFail) << "failing allocation " << at;
    EXPECT_GT(status, 36);
    EXPECT_EQ(ctx->run.alloc.count, at);  // stops at the first failure
    EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u);
    EXPECT_EQ(snapshot(dir_), before);
  }
  auto ctx = context_in(dir_);
  int status = 0;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_NE(status, kStatusAllocFail);
  // The latest progress record is the load case's.
  EXPECT_EQ(file("out.prg").rfind("- ANALYSIS FOR LOAD CASE   1/  1 ", 0), 0u) << file("out.prg");
}

TEST_F(Driver, FileErrorStillEndsInOrder) {
  // ITERTRACE cannot be opened (its name is a folder): the runtime file, already open,
  // names it as a file error and gets the end message; everything is closed and freed.
  auto names = default_names();
  names[at(model::frec::ITERTRACE)] = "adir";
  put_names(names);
  put("in.dat", kExample);
  fs::create_directory(path("adir"));
  auto ctx = context_in(dir_);
  int status = 0;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_EQ(file("out.log"), "     **** FILE ERROR ****\n     THE FILE CANNOT BE OPENED: " + path("adir").string() +
                                 testutil::own_folder_refusal() + "\n" + runtime_tail(kStatusFileError, ctx->run.ompctl.NPROCS));
  for (int c = 1; c <= io::Units::kMaxChannel; ++c) EXPECT_FALSE(ctx->run.units.is_open(c));
  EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u);
  EXPECT_FALSE(fs::exists(path("out.kdp")));  // the opening stopped at ITERTRACE
}

// A fault of the engine inside the analysis (here an index outside a model array, met
// where the cap analysis runs): the run ends in order with the internal-error status, and
// the fault's own text stands in the runtime file under the end message, before the time
// report, for a report to the developers.
TEST_F(Driver, TheFaultOfAnInternalErrorIsWrittenUnderItsEndMessage) {
  put_names();
  put("in.dat", kExample);
  auto ctx = context_in(dir_);
  ctx->seams.capsolve = [](RunContext& c, int, int&, std::span<double, 6>, std::span<double, 6>, std::span<double, 6>,
                           std::span<double, 6>, std::span<double, 6>, std::span<double, 3>, std::span<int, 6>) {
    c.run.arrays.PHEADFVEC(0, 1, 1) = 1.0;  // pile 0: below the first pile
  };
  int status = 0;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_EQ(status, kStatusInternalError);
  const std::string tail = runtime_tail(kStatusInternalError, ctx->run.ompctl.NPROCS);
  const std::string message = "     INTERNAL ERROR OF THE ENGINE\n";
  const std::string fault = "     array index out of bounds: index 0 of dimension 1 outside 1.." +
                            std::to_string(model::kPileSlots) + "\n";
  std::string want = tail;
  want.insert(want.find(message) + message.size(), fault);
  EXPECT_TRUE(ends_with(file("out.log"), want)) << file("out.log");
}

// Another run holds the folder (another process holds its lock): a run there, through the
// driver or the entry point, ends at once with the folder-busy status and touches no
// file of the other's; once that run is gone (killed, its lock dropped by the system), the
// next run goes through.
// The other run holds the lock a run takes now (flock) or the record lock (fcntl) that
// hosts took before.
class DriverBusy : public Driver, public ::testing::WithParamInterface<bool> {};

TEST_P(DriverBusy, ABusyRunFolderIsLeftAloneAndAKilledRunDoesNotBlockTheNext) {
  put_names();
  put("in.dat", kExample);
  for (const char* f : {"out.log", "out.res", "out.sum", "out.prg", "out.sms", "out.itr"})
    put(f, std::string("THE OTHER RUN'S ") + f + "\n");
  put("out.stop", "0\n");
  FolderLockHolder other(dir_, GetParam());
  ASSERT_TRUE(other.holds());
  const auto before = snapshot(dir_);
  {
    auto ctx = context_in(dir_);
    int status = 0;
    run::RUNANALYSIS(*ctx, status);
    EXPECT_EQ(status, kStatusFolderBusy);
    EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u);
  }
  EXPECT_EQ(itrelk_in(dir_, TRELK_HOST_KEY1, TRELK_HOST_KEY2), TRELK_STATUS_FOLDER_BUSY);
  EXPECT_EQ(snapshot(dir_), before);

  other.kill();
  auto ctx = context_in(dir_);
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_TRUE(ends_with(file("out.log"), runtime_tail(kStatusOk, ctx->run.ompctl.NPROCS, ctx->run.ompctl.NTHREADSMAX)));
}

INSTANTIATE_TEST_SUITE_P(Holders, DriverBusy, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RecordLock" : "Flock"; });

// The lock belongs to the run's open file, not to its process: while one call runs (held
// at its first stop poll), a second call on the same folder from another thread of the
// same process ends at once with the folder-busy status and touches nothing; the first
// then completes.
TEST_F(Driver, ASecondCallFromAnotherThreadOnTheSameFolderIsRefused) {
  put_names();
  put("in.dat", kExample);
  HeldRun first(context_in(dir_));
  if (first.held()) {
    const auto during = snapshot(dir_);
    EXPECT_EQ(itrelk_in(dir_, TRELK_HOST_KEY1, TRELK_HOST_KEY2), TRELK_STATUS_FOLDER_BUSY);
    EXPECT_EQ(snapshot(dir_), during);
  }
  const int status = first.finish();
  ASSERT_TRUE(first.held()) << "the run never reached its stop poll";
  EXPECT_EQ(status, kStatusOk);
  const auto& o = first.ctx().run.ompctl;
  EXPECT_TRUE(ends_with(file("out.log"), runtime_tail(kStatusOk, o.NPROCS, o.NTHREADSMAX)));
}

// A host that holds the folder's lock itself: a call that it does not tell is refused as
// any other (the lock is the open file's); one whose host names the descriptor in
// TRELK_LOCK_FD runs under it and leaves it held, so that no other run gets in between the
// end of the call and the host's own reading of the results.
TEST_F(Driver, ARunUnderTheHostsLockLeavesItHeld) {
  put_names();
  put("in.dat", kExample);
  const int host = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(host, 0);
  ASSERT_EQ(::flock(host, LOCK_EX | LOCK_NB), 0);
  const auto before = snapshot(dir_);
  EXPECT_EQ(analyse(dir_), kStatusFolderBusy);
  EXPECT_EQ(snapshot(dir_), before);
  // A name that is not a descriptor of the lock file does not stand for the host's lock.
  const int other = ::open(path("in.dat").c_str(), O_RDONLY | O_CLOEXEC);
  for (const std::string& named : {std::string("x"), std::to_string(other)}) {
    ASSERT_EQ(::setenv(run::kHostLockVariable, named.c_str(), 1), 0);
    EXPECT_EQ(analyse(dir_), kStatusFolderBusy) << named;
  }
  ::close(other);
  EXPECT_EQ(snapshot(dir_), before);
  ASSERT_EQ(::setenv(run::kHostLockVariable, std::to_string(host).c_str(), 1), 0);
  auto ctx = context_in(dir_);
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  ::unsetenv(run::kHostLockVariable);
  EXPECT_EQ(status, kStatusOk);
  // Still held by the host: another open file of it cannot take it.
  const int probe = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  ::close(probe);
  ::close(host);
}

// A host that holds the folder's lock and names it in TRELK_LOCK_FD hands it to its own
// call only: while that call runs (held at its first stop poll), a call from another
// thread of the host on the same folder is refused with the folder-busy status and
// touches nothing; the first then completes and the host still holds its lock.
TEST_F(Driver, TheHostsNamedLockLetsNoSecondThreadIn) {
  put_names();
  put("in.dat", kExample);
  const int host = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(host, 0);
  ASSERT_EQ(::flock(host, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::setenv(run::kHostLockVariable, std::to_string(host).c_str(), 1), 0);
  HeldRun first(context_in(dir_));
  int second = -1;
  if (first.held()) {
    const auto during = snapshot(dir_);
    second = itrelk_in(dir_, TRELK_HOST_KEY1, TRELK_HOST_KEY2);
    EXPECT_EQ(snapshot(dir_), during);
  }
  const int status = first.finish();
  ::unsetenv(run::kHostLockVariable);
  ASSERT_TRUE(first.held()) << "the run never reached its stop poll";
  EXPECT_EQ(second, TRELK_STATUS_FOLDER_BUSY);
  EXPECT_EQ(status, kStatusOk);
  const int probe = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // still the host's
  ::close(probe);
  ::close(host);
}

// A host may hold the run folder's own lock as well as the lock file's across its calls:
// its named call runs under both and leaves both held.
TEST_F(Driver, AHostMayHoldTheFolderItselfToo) {
  put_names();
  put("in.dat", kExample);
  const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int host = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(folder, 0);
  ASSERT_GE(host, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::flock(host, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::setenv(run::kHostLockVariable, std::to_string(host).c_str(), 1), 0);
  auto ctx = context_in(dir_);
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  ::unsetenv(run::kHostLockVariable);
  EXPECT_EQ(status, kStatusOk);
  for (const fs::path& p : {dir_, path("trelk.lock")}) {
    const int probe = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << p;  // still the host's
    ::close(probe);
  }
  ::close(host);
  ::close(folder);
}

// The engine reads the host's hold of the lock without taking it: a host that holds only
// a shared lock on the lock file does not keep other runs out, so its call is refused,
// and its shared lock is left exactly as it was (another open file may share it, none
// may take it exclusively).
TEST_F(Driver, AHostsSharedLockIsLeftAsItWas) {
  put_names();
  put("in.dat", kExample);
  const int host = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(host, 0);
  ASSERT_EQ(::flock(host, LOCK_SH | LOCK_NB), 0);
  ASSERT_EQ(::setenv(run::kHostLockVariable, std::to_string(host).c_str(), 1), 0);
  const auto before = snapshot(dir_);
  auto ctx = context_in(dir_);
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  ::unsetenv(run::kHostLockVariable);
  EXPECT_EQ(status, kStatusFolderBusy);
  EXPECT_EQ(snapshot(dir_), before);
  const int probe = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // the host still holds a lock
  EXPECT_EQ(::flock(probe, LOCK_SH | LOCK_NB), 0);  // and it is the shared one
  ::close(probe);
  ::close(host);
}

// Removing trelk.lock while a run goes (a careless clean-up) does not open the folder: a
// run of another process, which makes and locks a new trelk.lock, is still refused with
// the folder-busy status and touches nothing; the first run then completes. The first run
// is a child process held at its first stop poll.
TEST_F(Driver, RemovingTheLockFileDuringARunLetsNoSecondRunIn) {
  put_names();
  put("in.dat", kExample);
  PollHold poll;
  const pid_t child = run_in_child(dir_, [&](RunContext& ctx) { poll.attach(ctx); });
  ASSERT_GE(child, 0);
  const bool held = poll.hold();
  int second = -1;
  if (held) {
    fs::remove(path("trelk.lock"));
    const auto during = snapshot(dir_);
    auto ctx = context_in(dir_);
    run::RUNANALYSIS(*ctx, second);
    EXPECT_EQ(snapshot(dir_), during);
  }
  poll.release();
  const int ws = wait_child(child);
  ASSERT_NE(ws, -1);
  ASSERT_TRUE(held) << "the run never reached its stop poll";
  EXPECT_EQ(second, kStatusFolderBusy);
  ASSERT_TRUE(WIFEXITED(ws));
  EXPECT_EQ(WEXITSTATUS(ws), kStatusOk);
}

// The lock file is made with the permissions the run's other files get (0666 less the
// umask), so that in a folder shared by a group every member may open it.
TEST_F(Driver, TheLockFileGetsThePermissionsOfTheRunsFiles) {
  for (const mode_t mask : {mode_t{002}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    const fs::path d = dir_ / ("umask" + std::to_string(mask));
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", kExample);
    const mode_t old = ::umask(mask);
    auto ctx = context_in(d);
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    ::umask(old);
    EXPECT_EQ(status, kStatusOk);
    struct stat lock {}, res {};
    ASSERT_EQ(::stat((d / "trelk.lock").c_str(), &lock), 0);
    ASSERT_EQ(::stat((d / "out.res").c_str(), &res), 0);
    EXPECT_EQ(lock.st_mode & 07777, res.st_mode & 07777);
    EXPECT_EQ(lock.st_mode & 07777, 0666 & ~mask);
  }
}

// A lock that can be neither taken nor checked (the lock file's name taken by a folder, or
// by a symbolic link, here one that points nowhere) refuses the run with the folder-busy
// status before any file is touched: the run could not keep another one out. Nothing is
// made where the link points.
TEST_F(Driver, ALockThatCannotBeTakenRefusesTheRun) {
  put_names();
  put("in.dat", kExample);
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "a dangling link");
    if (folder) {
      fs::create_directory(path("trelk.lock"));
    } else {
      fs::remove(path("trelk.lock"));
      fs::create_symlink(path("elsewhere.lock"), path("trelk.lock"));
    }
    const auto before = snapshot(dir_);
    EXPECT_EQ(analyse(dir_), kStatusFolderBusy);
    EXPECT_EQ(snapshot(dir_), before);
    EXPECT_FALSE(fs::exists(path("out.log")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("elsewhere.lock"))));
  }
}

// A symbolic link under the name of a file the run writes (pointing at a file outside
// the run folder, or at nothing) ends the run with the file-error status before anything
// is written through it: the runtime file names the file, the file pointed at keeps its
// content and a dangling link makes nothing. The input data file, which the run only
// reads, may be a link.
TEST_F(Driver, NoFileOfTheSetIsWrittenThroughALink) {
  const std::string outside = testutil::make_temp_dir("trelk_runlink_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const fs::path victim = fs::path(outside) / "private.txt";
  const fs::path nowhere = fs::path(outside) / "made.txt";
  // Every file is named in the runtime file, the reports opened before it too (the runtime
  // file is then opened for that line); the input may be a link.
  struct Case {
    const char* name;
    bool dangling;
    int want;
    bool named;
  };
  const Case cases[] = {{"out.res", false, kStatusFileError, true},
                        {"out.ech", true, kStatusFileError, true},
                        {"out.sta", false, kStatusFileError, true},
                        {"out.sms", true, kStatusFileError, true},
                        {"out.mcv", true, kStatusFileError, true},  // created when missing: never through a link
                        {"in.dat", false, kStatusOk, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_names();
    put("in.dat", kExample);
    write_file(victim, k.name == std::string("in.dat") ? kExample : "PRIVATE\n");
    const std::string before = read_file(victim);
    fs::remove(nowhere);
    fs::remove(path(k.name));
    fs::create_symlink(k.dangling ? nowhere : victim, path(k.name));
    auto ctx = context_in(dir_);
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    EXPECT_EQ(status, k.want);
    if (k.named) {
      EXPECT_NE(file("out.log").find("     THE FILE CANNOT BE OPENED: " + path(k.name).string() +
                                     testutil::own_link_refusal() + "\n"),
                std::string::npos)
          << file("out.log");
    }
    EXPECT_EQ(read_file(victim), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    EXPECT_TRUE(fs::is_symlink(path(k.name)));
    fs::remove(path(k.name));
  }
}

// A link planted while the run goes (here while it is held at its first stop poll) is not
// followed either: under the name of the pile scratch file, which the run creates later,
// the scratch rows do not reach the file the link points at; under the name of the
// summary scratch file, which the run reads back at its end, the file pointed at is not
// copied into the summary. Either ends the run with the file-error status naming the file.
TEST_F(Driver, ALinkPlantedDuringTheRunIsNotFollowed) {
  const std::string outside = testutil::make_temp_dir("trelk_runlink_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const fs::path victim = fs::path(outside) / "private.txt";
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"out.pls", "PILE SCRATCH FILE"}, {"out.sms", "THE SUMMARY SCRATCH FILE CANNOT BE OPENED: "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_names();
    put("in.dat", kExample);
    write_file(victim, "PRIVATE TEXT OF ANOTHER USER\n");
    HeldRun run(context_in(dir_));
    if (run.held()) {
      fs::remove(path(k.name));
      fs::create_symlink(victim, path(k.name));
    }
    const int status = run.finish();
    ASSERT_TRUE(run.held()) << "the run never reached its stop poll";
    EXPECT_EQ(status, kStatusFileError);
    EXPECT_EQ(read_file(victim), "PRIVATE TEXT OF ANOTHER USER\n");
    EXPECT_EQ(file("out.sum").find("PRIVATE TEXT"), std::string::npos);
    EXPECT_NE(file("out.log").find(k.message), std::string::npos) << file("out.log");
    EXPECT_NE(file("out.log").find(path(k.name).string()), std::string::npos) << file("out.log");
    EXPECT_TRUE(fs::is_symlink(path(k.name)));
  }
}

// Names.dat steers every file of the run, absolute names included, so the engine follows
// none that another user could have written or put in place: one of another user (a
// member of a group-writable folder renames a Names.dat of its own over the host's), one
// that others may write, one that a group may write whose members the system does not
// limit to its owner (here a group it does not know), a symbolic link (here to a
// Names.dat of the caller's own), a FIFO. Each ends the run with the status of a refused
// Names.dat before anything is made in the folder or written where it points (its record
// 7, the results, names a private file of the caller's outside the folder), and nothing
// waits on the FIFO. The caller's own Names.dat, which no other user may write, may name
// files anywhere: its run writes the results where it says. Each run goes on in a child
// process, waited for at most a minute.
enum class NamesKind { AnotherUser, GroupWritable, OthersWritable, Link, Fifo, Own };

class DriverNames : public Driver, public ::testing::WithParamInterface<NamesKind> {};

TEST_P(DriverNames, ANamesDatThatAnotherUserCouldHaveWrittenIsNotFollowed) {
  const NamesKind kind = GetParam();
  if ((kind == NamesKind::AnotherUser || kind == NamesKind::GroupWritable) && ::geteuid() != 0)
    GTEST_SKIP() << "a Names.dat of another user or group needs root to be made here";
  const std::string outside = testutil::make_temp_dir("trelk_names_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const fs::path victim = fs::path(outside) / "private.res";
  auto names = default_names();
  names[at(model::frec::RESULTSFILE)] = victim.string();
  const std::string text = names_dat(names);
  write_file(fs::path(outside) / "Names.dat", text);
  ::chmod((fs::path(outside) / "Names.dat").c_str(), 0644);
  put("in.dat", kExample);
  write_file(victim, "PRIVATE\n");
  const fs::path nd = path("Names.dat");
  if (kind == NamesKind::Own) {
    put("Names.dat", text);
    ASSERT_EQ(::chmod(nd.c_str(), 0644), 0);
    EXPECT_EQ(analyse(dir_), kStatusOk);
    EXPECT_NE(read_file(victim).find("* TABLE L *"), std::string::npos) << read_file(victim);
    return;
  }
  if (kind == NamesKind::Link) {
    fs::create_symlink(fs::path(outside) / "Names.dat", nd);
  } else if (kind == NamesKind::Fifo) {
    ASSERT_EQ(::mkfifo(nd.c_str(), 0644), 0);
  } else {
    put("Names.dat", text);
    ASSERT_EQ(::chmod(nd.c_str(), kind == NamesKind::GroupWritable    ? 0664
                                  : kind == NamesKind::OthersWritable ? 0646
                                                                      : 0644),
              0);
    if (kind == NamesKind::AnotherUser) {
      ASSERT_EQ(::chown(nd.c_str(), 47112, 47110), 0);
    }
    if (kind == NamesKind::GroupWritable) {
      ASSERT_EQ(::chown(nd.c_str(), ::geteuid(), 47110), 0);
    }
  }
  const pid_t child = run_in_child(dir_);
  ASSERT_GE(child, 0);
  const int ws = wait_child(child, 60);
  ASSERT_TRUE(ws != -1 && WIFEXITED(ws));
  EXPECT_EQ(WEXITSTATUS(ws), kStatusNamesRefused);
  EXPECT_EQ(read_file(victim), "PRIVATE\n");
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir_)) entries.push_back(e.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Names.dat", "in.dat"}));  // nothing made, not even the lock
}

INSTANTIATE_TEST_SUITE_P(Kinds, DriverNames,
                         ::testing::Values(NamesKind::AnotherUser, NamesKind::GroupWritable,
                                           NamesKind::OthersWritable, NamesKind::Link, NamesKind::Fifo,
                                           NamesKind::Own),
                         [](const auto& info) {
                           switch (info.param) {
                             case NamesKind::AnotherUser: return "OfAnotherUser";
                             case NamesKind::GroupWritable: return "WritableByTheGroup";
                             case NamesKind::OthersWritable: return "WritableByOthers";
                             case NamesKind::Link: return "ASymbolicLink";
                             case NamesKind::Fifo: return "AFifo";
                             case NamesKind::Own: return "TheCallersOwn";
                           }
                           return "Unknown";
                         });

// The caller's own Names.dat that its group may write is followed only while the group is
// the caller's private group as the system's accounts give it, the last condition
// included: no other user of the local password file has the group as primary group.
// With the accounts as they are (the caller's primary group, of its name, lists no other
// member and is no other user's primary group) the run goes; with a password file that
// adds a user whose primary group it is (bound over the system's in a mount namespace of
// a child of its own), the same Names.dat is refused with the status of a refused
// Names.dat and nothing is made in the folder, however long that user's entry is.
TEST_F(Driver, ANamesDatOfAGroupThatIsAnotherUsersPrimaryGroupIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "binding another password file over the system's needs root";
  std::string name;
  gid_t gid = 0;
  ASSERT_TRUE(run::user_account(::geteuid(), name, gid));
  const std::string passwd = read_file("/etc/passwd");
  for (const std::string& line : testutil::lines_of(passwd)) {
    const auto f = [&](int k) {
      std::size_t a = 0;
      for (int i = 0; i < k; ++i) a = line.find(':', a) + 1;
      return line.substr(a, line.find(':', a) - a);
    };
    if (std::count(line.begin(), line.end(), ':') >= 3 && f(3) == std::to_string(gid) && f(0) != name)
      GTEST_SKIP() << "another user of this system has the caller's primary group already";
  }
  const std::string outside = testutil::make_temp_dir("trelk_passwd_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const std::string member = "member:x:47112:" + std::to_string(gid) + ":";
  const std::string home = ":/nonexistent:/usr/sbin/nologin\n";
  struct Case {
    const char* what;
    std::string file;  // the password file bound over the system's; empty: none bound
  };
  const Case cases[] = {
      {"the system's accounts", ""},
      {"another user has the group as primary group", passwd + member + home},
      // an entry longer than any first buffer of a reader of the file
      {"another user with a long entry has the group as primary group",
       passwd + member + std::string(40000, 'w') + home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool bound = !c.file.empty();
    const fs::path fake = fs::path(outside) / "passwd";
    if (bound) {
      write_file(fake, c.file);
      ASSERT_EQ(::chmod(fake.c_str(), 0644), 0);
    }
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_names();
    put("in.dat", kExample);
    ASSERT_EQ(::chown(path("Names.dat").c_str(), ::geteuid(), gid), 0);
    ASSERT_EQ(::chmod(path("Names.dat").c_str(), 0664), 0);
    const pid_t child = run_in_child(dir_, [&](RunContext&) {
      if (!bound) return;
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(fake.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
        ::_exit(125);
    });
    ASSERT_GE(child, 0);
    const int ws = wait_child(child, 60);
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws));
    ASSERT_NE(WEXITSTATUS(ws), 125) << "the password file could not be bound";
    if (bound) {
      EXPECT_EQ(WEXITSTATUS(ws), kStatusNamesRefused);
      std::vector<std::string> entries;
      for (const auto& e : fs::directory_iterator(dir_)) entries.push_back(e.path().filename().string());
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(entries, (std::vector<std::string>{"Names.dat", "in.dat"}));
    } else {
      EXPECT_EQ(WEXITSTATUS(ws), kStatusOk);
    }
  }
}

// The moment-curvature data is read only from a file of the caller's own or where a link
// of the caller's own leads. Another user's link under its name (here to a private file
// of the caller's), another user's regular file and another user's FIFO are never read
// and never removed (the file may be a colleague's data in a shared folder): a run that
// reads such data (nonlinear cross sections) ends with the file-error status where its
// echo comes to read it, with a runtime-log line naming the file, its owner and how to go
// on; a run that reads none (the example) completes and leaves it as it stands. Nothing of
// the data reaches any file of the run. (Every run once ended at the opening of the file
// set, whether it read such data or not.)
TEST_F(Driver, TheMomentCurvatureDataOfAnotherUserIsNeverRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file or link of another user needs root to be made here";
  enum class Kind { Link, File, Fifo };
  const std::pair<Kind, const char*> cases[] = {
      {Kind::Link, "another user's link"}, {Kind::File, "another user's file"}, {Kind::Fifo, "another user's FIFO"}};
  const std::string reads = read_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat");
  for (const auto& [kind, what] : cases) {
    for (const bool reads_data : {true, false}) {
      SCOPED_TRACE(std::string(what) + (reads_data ? ", an input that reads such data" : ", an input that reads none"));
      for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
      put_names();
      put("in.dat", reads_data ? reads : kExample);
      put("private.txt", "THE CALLER'S SECRET DATA\n");
      ASSERT_EQ(::chmod(path("private.txt").c_str(), 0600), 0);
      const fs::path mcv = path("out.mcv");
      if (kind == Kind::Link) {
        fs::create_symlink("private.txt", mcv);
      } else if (kind == Kind::Fifo) {
        ASSERT_EQ(::mkfifo(mcv.c_str(), 0666), 0);
      } else {
        put("out.mcv", "THE CALLER'S SECRET DATA\n");
      }
      ASSERT_EQ(::lchown(mcv.c_str(), 47112, 47110), 0);
      struct stat before {};
      ASSERT_EQ(::lstat(mcv.c_str(), &before), 0);
      const char* kind_word = kind == Kind::Link ? "SYMBOLIC LINK" : kind == Kind::Fifo ? "FIFO" : "FILE";
      const std::string refusal = "     THE MOMENT-CURVATURE FILE IS NOT READ: " + mcv.string() + " (THE " + kind_word +
                                  " OF ANOTHER USER, " + run::user_name(47112) +
                                  ": THE RUN READS ONLY A FILE OF ITS OWN OR A LINK IT MADE; COPY THE FILE INTO ONE OF"
                                  " YOUR OWN)\n";
      if (reads_data) {
        EXPECT_EQ(analyse(dir_), kStatusFileError);
        EXPECT_NE(file("out.log").find(refusal), std::string::npos) << file("out.log");
      } else {
        EXPECT_EQ(analyse(dir_), kStatusOk);
        EXPECT_EQ(file("out.log").find("MOMENT-CURVATURE FILE"), std::string::npos) << file("out.log");
      }
      struct stat after {};
      ASSERT_EQ(::lstat(mcv.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, 47112u);
      for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string n = e.path().filename().string();
        if (n == "private.txt" || n == "out.mcv" || !e.is_regular_file()) continue;
        EXPECT_EQ(read_file(e.path()).find("SECRET"), std::string::npos) << n;
      }
    }
  }
}

// A file of another user under the name of a report of the run, made before a host calls
// the engine, is never written in place. In a sticky folder (where the caller may not
// remove it) the run ends with the file-error status before anything is put into it, and
// its runtime log names the file and its owner, also for a report opened before the
// runtime log; the progress file, which never changes the status, is left alone and the
// run completes. In a folder without the sticky bit the file is removed and the run's
// made afresh, the caller's own; the other user's text, reached by a second link, stays.
TEST_F(Driver, AReportFileOfAnotherUserIsNeverWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  for (const char* name : {"out.res", "out.ech", "out.prg"}) {
    for (const bool sticky : {true, false}) {
      SCOPED_TRACE(std::string(name) + (sticky ? " sticky folder" : " plain folder"));
      for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
      ASSERT_EQ(::chmod(dir_.c_str(), sticky ? 01777 : 0777), 0);
      put_names();
      put("in.dat", kExample);
      put(name, "THE MEMBER'S TEXT\n");
      ASSERT_EQ(::chmod(path(name).c_str(), 0666), 0);
      ASSERT_EQ(::chown(path(name).c_str(), 47112, 47110), 0);
      const fs::path kept = dir_.parent_path() / (std::string("kept-") + name);
      fs::remove(kept);
      ASSERT_EQ(::link(path(name).c_str(), kept.c_str()), 0);
      const int status = analyse(dir_);
      struct stat st {};
      ASSERT_EQ(::stat(path(name).c_str(), &st), 0);
      const bool progress = std::string(name) == "out.prg";
      if (sticky) {
        EXPECT_EQ(st.st_uid, 47112u);
        EXPECT_EQ(file(name), "THE MEMBER'S TEXT\n");
        if (progress) {
          EXPECT_EQ(status, kStatusOk);
        } else {
          EXPECT_EQ(status, kStatusFileError);
          EXPECT_NE(file("out.log").find("     THE FILE CANNOT BE OPENED: " + path(name).string() +
                                         " (THE FILE OF ANOTHER USER, " + run::user_name(47112) +
                                         ", WHICH THE RUN MAY NOT REMOVE: IT WRITES ONLY INTO FILES IT MAKES OR OF"
                                         " ITS OWN; REMOVE THE FILE, OR HAVE ITS OWNER REMOVE IT, AND RUN AGAIN)\n"),
                    std::string::npos)
              << file("out.log");
        }
      } else {
        EXPECT_EQ(status, kStatusOk);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(file(name).find("THE MEMBER'S"), std::string::npos);
        EXPECT_FALSE(file(name).empty());
      }
      EXPECT_EQ(read_file(kept), "THE MEMBER'S TEXT\n");
      fs::remove(kept);
    }
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
}

// Every refusal of a file of the run that another user put under its name, in a sticky
// folder (where the caller may not remove it), names the file, what it is (a file, a FIFO,
// a symbolic link), its owner by name and number, and what to do: whichever stage opens
// it (the file set, the curve file, the equivalent stiffness matrix, the generated axial
// curves, the equivalent stiffness scratch file) and under a file-error heading. The
// member is an account of the system, so that its name is known.
TEST_F(Driver, ARefusedFileOfAnotherUserIsNamedWithItsOwnerAndWhatToDo) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  const struct passwd* pw = ::getpwnam("nobody");
  if (pw == nullptr || pw->pw_uid == 0) GTEST_SKIP() << "no account 'nobody' to own the member's files by name";
  const uid_t member = pw->pw_uid;
  const gid_t group = pw->pw_gid;
  const std::string owner = std::string(" OF ANOTHER USER, ") + pw->pw_name + " (" + std::to_string(member) + ")";
  const std::string outside = testutil::make_temp_dir("trelk_member_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const fs::path victim = fs::path(outside) / "private.txt";
  enum class Kind { File, Fifo, Link };
  const std::string write_rule = ", WHICH THE RUN MAY NOT REMOVE: IT WRITES ONLY INTO FILES IT MAKES OR OF ITS OWN; ";
  const std::string own_rule = ": THE RUN KEEPS WHAT IT READS BACK ONLY IN FILES OF ITS OWN; ";
  const std::string link_rule = ": THE RUN WRITES NOTHING THROUGH A LINK; ";
  const struct {
    const char* name;
    Kind kind;
    const std::string& rule;
  } cases[] = {
      {"out.eqm", Kind::File, write_rule}, {"out.crv", Kind::File, write_rule}, {"out.tzl", Kind::File, write_rule},
      {"out.eqk", Kind::File, own_rule},   {"out.res", Kind::Fifo, write_rule}, {"out.tab", Kind::Link, link_rule},
      {"out.ltr", Kind::Link, link_rule},  {"out.itr", Kind::Link, link_rule},  {"out.kdp", Kind::Link, link_rule},
      {"out.sta", Kind::Link, link_rule},  {"out.tzd", Kind::Link, link_rule},
  };
  ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_names();
    put("in.dat", kExample);
    write_file(victim, "PRIVATE\n");
    const char* what = "FILE";
    switch (k.kind) {
      case Kind::File:
        put(k.name, "THE MEMBER'S TEXT\n");
        ASSERT_EQ(::chmod(path(k.name).c_str(), 0666), 0);
        break;
      case Kind::Fifo:
        ASSERT_EQ(::mkfifo(path(k.name).c_str(), 0666), 0);
        what = "FIFO";
        break;
      case Kind::Link:
        fs::create_symlink(victim, path(k.name));
        what = "SYMBOLIC LINK";
        break;
    }
    ASSERT_EQ(::lchown(path(k.name).c_str(), member, group), 0);
    EXPECT_EQ(analyse(dir_), kStatusFileError);
    const std::string log = file("out.log");
    const std::string said = path(k.name).string() + " (THE " + what + owner + k.rule + "REMOVE THE " + what +
                             ", OR HAVE ITS OWNER REMOVE IT, AND RUN AGAIN)\n";
    const std::size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    // The line's heading: a file error, never an input error.
    const std::size_t line = log.rfind('\n', at);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.substr(0, line + 1).ends_with("     " TRELK_TEXT_FILE_ERROR "\n"), true) << log;
    EXPECT_EQ(log.find(TRELK_TEXT_INPUT_ERROR), std::string::npos) << log;
    EXPECT_EQ(read_file(victim), "PRIVATE\n");
    if (k.kind == Kind::File) {
      EXPECT_EQ(file(k.name), "THE MEMBER'S TEXT\n");
    }
  }
  for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
  ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
}

// A progress file that the run may not write (a link under its name; in a sticky folder, a
// file of another user's) is skipped and the run goes on to its end with its status, but
// the runtime log says once, with a warning that names the file and why, that no progress
// record was written: a host or its user who sees no record learns the reason. The file,
// and the file a link leads to, are left as they were.
class DriverProgress : public Driver, public ::testing::WithParamInterface<bool> {};

TEST_P(DriverProgress, ARefusedProgressFileIsSaidOnceInTheRuntimeLog) {
  const bool member = GetParam();  // a file of another user in a sticky folder, else a link
  if (member && ::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  const std::string outside = testutil::make_temp_dir("trelk_progress_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const fs::path victim = fs::path(outside) / "private.txt";
  write_file(victim, "PRIVATE\n");
  ASSERT_EQ(::chmod(dir_.c_str(), member ? 01777 : 0700), 0);
  put_names();
  put("in.dat", kExample);
  if (member) {
    put("out.prg", "THE MEMBER'S TEXT\n");
    ASSERT_EQ(::chmod(path("out.prg").c_str(), 0666), 0);
    ASSERT_EQ(::chown(path("out.prg").c_str(), 47112, 47110), 0);
  } else {
    fs::create_symlink(victim, path("out.prg"));
  }
  EXPECT_EQ(analyse(dir_), kStatusOk);
  ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
  const std::string why = member ? " (THE FILE OF ANOTHER USER, " + run::user_name(47112) +
                                       ", WHICH THE RUN MAY NOT REMOVE: IT WRITES ONLY INTO FILES IT MAKES OR OF ITS"
                                       " OWN; REMOVE THE FILE, OR HAVE ITS OWNER REMOVE IT, AND RUN AGAIN)"
                                 : testutil::own_link_refusal();
  const std::string log = file("out.log");
  const std::string warning = "     ** WARNING **  THE PROGRESS FILE " + path("out.prg").string() +
                              " IS NOT WRITTEN: THE RUN GOES ON WITHOUT PROGRESS RECORDS" + why + "\n";
  const std::size_t at = log.find(warning);
  EXPECT_NE(at, std::string::npos) << log;
  if (at != std::string::npos) {
    EXPECT_EQ(log.find("THE PROGRESS FILE", at + warning.size()), std::string::npos) << "said more than once:\n" << log;
  }
  EXPECT_EQ(read_file(victim), "PRIVATE\n");
  if (member) {
    EXPECT_EQ(file("out.prg"), "THE MEMBER'S TEXT\n");
  } else {
    EXPECT_TRUE(fs::is_symlink(path("out.prg")));
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, DriverProgress, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AnotherUsersFile" : "ALink"; });

// A stop file that is a FIFO never holds the run: every poll reads it without waiting.
// With no writer, or with a writer that keeps it open and has written nothing, it holds
// no request and the run goes to its end (every poll once waited there for a writer, or
// for the writer's data, for ever); the 1 that a writer has put in it stops the run in
// order at its first poll. Each run goes on in a child process, waited for at most a
// minute.
TEST_F(Driver, AStopFifoNeverHoldsTheRun) {
  enum class Writer { None, Silent, Request };
  for (const Writer w : {Writer::None, Writer::Silent, Writer::Request}) {
    SCOPED_TRACE(static_cast<int>(w));
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_names();
    put("in.dat", kExample);
    ASSERT_EQ(::mkfifo(path("out.stop").c_str(), 0600), 0);
    const int writer = w == Writer::None ? -1 : ::open(path("out.stop").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (w != Writer::None) { ASSERT_GE(writer, 0); }
    if (w == Writer::Request) { ASSERT_EQ(::write(writer, "1\n", 2), 2); }
    const pid_t child = run_in_child(dir_);
    ASSERT_GE(child, 0);
    const int ws = wait_child(child, 60);
    if (writer >= 0) ::close(writer);
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws)) << "the run waited on its stop file";
    EXPECT_EQ(WEXITSTATUS(ws), w == Writer::Request ? kStatusStopped : kStatusOk) << file("out.log");
  }
}

// A FIFO put under the name of a scratch file while the run goes (held at its first stop
// poll) is no file the run keeps anything in: under the summary scratch file, which the
// run reads back at its end (it gave back nothing, and the summary lost its load-case
// tables while the run ended 0), and under the pile rows, which the run makes later (it
// filled the pipe it held itself and waited on it for ever). Either ends the run with the
// file-error status and a line of the runtime log naming the file. Each run goes on in a
// child process, waited for at most a minute.
TEST_F(Driver, AFifoUnderAScratchNameEndsTheRunWithTheFileError) {
  const std::pair<const char*, const char*> cases[] = {{"out.sms", "THE SUMMARY SCRATCH FILE CANNOT BE OPENED: "},
                                                       {"out.pls", "THE PILE SCRATCH FILE CANNOT BE OPENED: "}};
  for (const auto& [name, says] : cases) {
    SCOPED_TRACE(name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_names();
    put("in.dat", kExample);
    PollHold poll;
    const pid_t child = run_in_child(dir_, [&](RunContext& ctx) { poll.attach(ctx); });
    ASSERT_GE(child, 0);
    const bool held = poll.hold();
    if (held) {
      fs::remove(path(name));
      EXPECT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
    }
    poll.release();
    const int ws = wait_child(child, 60);
    ASSERT_TRUE(held) << "the run never reached its stop poll";
    ASSERT_TRUE(ws != -1 && WIFEXITED(ws)) << "the run waited on the FIFO";
    EXPECT_EQ(WEXITSTATUS(ws), kStatusFileError);
    const std::string log = file("out.log");
    EXPECT_NE(log.find(std::string(says) + path(name).string()), std::string::npos) << log;
  }
}

// The run's time as the last "Execution Time" line of a runtime log gives it, in
// milliseconds (-1 when the log has none).
long long logged_run_ms(const std::string& log) {
  const std::size_t at = log.rfind("Execution Time    :");
  if (at == std::string::npos) return -1;
  std::istringstream in(log.substr(at + 19, log.find('\n', at) - at - 19));
  long long total = 0, v = 0;
  std::string unit;
  while (in >> v >> unit) total += v * (unit == "hr" ? 3600000 : unit == "min" ? 60000 : unit == "sec" ? 1000 : 1);
  return total;
}

// A report may be a FIFO (a host that reads it as a pipe), and no write there waits for
// ever. With a reader that takes everything, the run completes and the reader gets the
// report that a regular file gets. The run never reads the FIFO itself (it once opened it
// for reading and writing, so that a report that nobody read vanished into the pipe under
// status 0, and a larger one failed as on a full disk, after the wait, with the run's time
// taken before the wait): with no process reading it, the report, small (the results, 10
// kB) or larger than the pipe (the compact result tables, 78 kB), waits for a reader at
// most the pipe wait (shortened here through the run's units), and the run ends with the
// file-error status, its end message naming the file and saying that no process reads
// it, its time at least that wait. So it does when the reader goes away before the
// report is written (closed while the run is held at its first stop poll), without the
// SIGPIPE of the write ending the process. Each run goes on in a child process, waited
// for at most a minute.
TEST_F(Driver, AReportFifoNeverHoldsTheRunNorTakesWhatNobodyReads) {
  int ref = -1;
  auto regular = run_whole("regular", kExample, 1, ref);
  ASSERT_EQ(ref, kStatusOk);
  ASSERT_GT(regular["out.tab"].size(), 65536u);
  ASSERT_LT(regular["out.res"].size(), 65536u);
  enum class Reader { Reads, None, Gone };
  const struct {
    const char* name;
    const char* file;
    Reader reader;
  } cases[] = {{"read", "out.tab", Reader::Reads},
               {"small unread", "out.res", Reader::None},
               {"large unread", "out.tab", Reader::None},
               {"reader gone", "out.res", Reader::Gone}};
  constexpr long kWaitMs = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = dir_ / c.name;
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", kExample);
    const fs::path fifo = d / c.file;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int r = c.reader == Reader::None ? -1 : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (c.reader != Reader::None) { ASSERT_GE(r, 0); }
    PollHold poll;
    const pid_t child = run_in_child(d, [&](RunContext& ctx) {
      if (r >= 0) ::close(r);  // the reader is the test's, not the run's
      ctx.seams.clock = nullptr;  // the run's own time, its waits included
      ctx.seams.procs = [] { return 1; };
      ctx.run.units.set_pipe_wait(kWaitMs);
      poll.attach(ctx);
    });
    ASSERT_GE(child, 0);
    const bool held = poll.hold();
    if (c.reader == Reader::Gone) {
      ::close(r);
      r = -1;
    }
    poll.release();
    std::string got;
    int ws = 0;
    bool ended = false;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < guard) {
      char buf[65536];
      const ssize_t n = r >= 0 ? ::read(r, buf, sizeof buf) : -1;
      if (n > 0) {
        got.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      ended = ::waitpid(child, &ws, WNOHANG) == child;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ended) ws = wait_child(child, 1);
    if (r >= 0) {
      char buf[65536];
      for (ssize_t n; (n = ::read(r, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
      ::close(r);
    }
    ASSERT_TRUE(held) << "the run never reached its first stop poll";
    ASSERT_TRUE(ended) << "the run waited on its report";
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
    const std::string log = read_file(d / "out.log");
    if (c.reader == Reader::Reads) {
      EXPECT_EQ(WEXITSTATUS(ws), kStatusOk) << log;
      EXPECT_EQ(got, regular[c.file]);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(ws), kStatusFileError) << log;
    EXPECT_NE(log.find("     A FILE OF THE RUN CANNOT BE OPENED, READ OR WRITTEN\n"
                       "     A WRITE FAILED (NO PROCESS READS THIS FIFO): " + fifo.string() + "\n"),
              std::string::npos)
        << log;
    if (c.reader == Reader::None) { EXPECT_GE(logged_run_ms(log), kWaitMs) << log; }
  }
}

// A host that polls the progress file while the run goes never finds it empty: a record
// replaces the one before it in place (the new text written over the old, the file then
// cut to its length), and the first one makes the file with its text in it. Here a run of
// many small load steps (hundreds of records) goes on in a child process while this one
// reads the file by its name as fast as it can (a host reading it every millisecond found
// it empty one time in three); every read finds a whole record, never an empty file.
TEST_F(Driver, TheProgressFileIsNeverReadEmpty) {
  std::string input = kExample;
  const std::string steps = "\n0.0001 0.00001 0.25 0.01\n";
  ASSERT_NE(input.find(steps), std::string::npos);
  input.replace(input.find(steps), steps.size(), "\n0.0001 0.00001 0.002 0.001\n");
  put_names();
  put("in.dat", input);
  const pid_t child = run_in_child(dir_, [](RunContext& ctx) { ctx.seams.procs = [] { return 1; }; });
  ASSERT_GE(child, 0);
  long reads = 0, empty = 0, records = 0;
  std::string last;
  int ws = 0;
  bool ended = false;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!ended && std::chrono::steady_clock::now() < guard) {
    const int fd = ::open(path("out.prg").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buf[4096];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      ::close(fd);
      ++reads;
      if (n == 0) ++empty;
      if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) != last) {
        last.assign(buf, static_cast<std::size_t>(n));
        ++records;
      }
    }
    ended = ::waitpid(child, &ws, WNOHANG) == child;
  }
  if (!ended) ws = wait_child(child, 1);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(ws));
  EXPECT_EQ(WEXITSTATUS(ws), kStatusOk);
  std::printf("progress file: %ld reads, %ld records seen, %ld empty\n", reads, records, empty);
  EXPECT_GT(records, 50);  // the reads saw the run's records change
  EXPECT_EQ(empty, 0);
}

TEST_F(Driver, LeftoverOutputIsEmptiedAndTwoRunsGiveTheSameFiles) {
  put_names();
  put("in.dat", kExample);
  for (const char* f : {"out.kdp", "out.itr", "out.tzd", "out.res", "out.sms", "out.sta"}) {
    put(f, "LEFT OVER FROM AN EARLIER RUN\n");
  }
  auto first = context_in(dir_);
  int s1 = 0;
  run::RUNANALYSIS(*first, s1);
  const auto after_first = snapshot(dir_);
  for (const auto& [name, text] : after_first) {
    EXPECT_EQ(text.find("LEFT OVER"), std::string::npos) << name;
  }
  EXPECT_EQ(file("out.kdp"), "");  // nothing of this run writes the stiffness dump

  auto second = context_in(dir_);
  int s2 = 0;
  run::RUNANALYSIS(*second, s2);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(without_timing(snapshot(dir_)), without_timing(after_first));
}

// The working directory is the process's: a host whose two threads each change it to a
// folder of their own and call the engine would cross their runs (the first run's later
// files went into the second's folder, and both ended 0). While the first call runs (held
// at its first stop poll, in folder a), the second, made from folder b, is refused with
// the folder-busy status and touches nothing there; the first, let go, writes every file
// of its run into its own folder, whatever the working directory now is, and they are the
// files of a run alone.
TEST_F(Driver, ASecondCallOfTheProcessInAnotherFolderIsRefused) {
  for (const char* sub : {"a", "b", "alone"}) {
    fs::create_directories(path(sub));
    write_file(path(sub) / "Names.dat", names_dat(default_names()));
    write_file(path(sub) / "in.dat", kExample);
  }
  const fs::path here = fs::current_path();
  fs::current_path(path("a"));
  HeldRun first(fixed_context(fs::path()));  // in the working directory
  int second = -1;
  const bool held = first.held();
  const auto before = snapshot(path("b"));
  if (held) {
    fs::current_path(path("b"));
    second = run::itrelk(TRELK_HOST_KEY1, TRELK_HOST_KEY2);
  }
  const int status = first.finish();
  const auto after = snapshot(path("b"));
  fs::current_path(path("alone"));
  auto alone = fixed_context(fs::path());
  int alone_status = -1;
  run::RUNANALYSIS(*alone, alone_status);
  fs::current_path(here);
  ASSERT_TRUE(held) << "the run never reached its stop poll";
  EXPECT_EQ(second, TRELK_STATUS_FOLDER_BUSY);
  EXPECT_EQ(after, before);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(alone_status, kStatusOk);
  auto got = without_timing(snapshot(path("a")));
  auto want = without_timing(snapshot(path("alone")));
  EXPECT_EQ(got, want);
}

// While a call runs (held at its first stop poll), a second call of the process into a
// folder whose Names.dat is missing, or is one the engine does not follow (a FIFO), is
// refused as every second call is, with the folder-busy status, before it looks at that
// Names.dat; the folder stays as it was, and the first call completes.
TEST_F(Driver, ASecondCallIntoAFolderWithoutAFollowedNamesDatIsBusyToo) {
  put_names();
  put("in.dat", kExample);
  const struct {
    const char* what;
    bool fifo;
  } cases[] = {{"no Names.dat", false}, {"a FIFO under Names.dat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path other = path(std::string("other-") + (c.fifo ? "fifo" : "none"));
    fs::create_directories(other);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((other / "Names.dat").c_str(), 0600), 0);
    }
    HeldRun first(context_in(dir_));
    int second = -1;
    std::vector<std::string> before, after;
    for (const auto& e : fs::directory_iterator(other)) before.push_back(e.path().filename().string());
    if (first.held()) second = itrelk_in(other, TRELK_HOST_KEY1, TRELK_HOST_KEY2);
    for (const auto& e : fs::directory_iterator(other)) after.push_back(e.path().filename().string());
    const int status = first.finish();
    ASSERT_TRUE(first.held()) << "the run never reached its stop poll";
    EXPECT_EQ(second, TRELK_STATUS_FOLDER_BUSY);
    EXPECT_EQ(after, before);
    EXPECT_EQ(status, kStatusOk);
  }
}

// In a folder that others may write, another user can rename a Names.dat of the host's own
// user, made elsewhere, over the host's (here one that names a private file outside the
// folder as the results). A host that names the descriptor of the Names.dat it wrote in
// TRELK_NAMES_FD has the engine follow that very file: the other one is refused with the
// status of a refused Names.dat before anything is made in the folder or written where it
// points, and so is a variable that names no open file; with its own Names.dat in place
// the run completes.
TEST_F(Driver, ANamesDatOtherThanTheOneTheHostNamesIsNotFollowed) {
  const std::string outside = testutil::make_temp_dir("trelk_names_fd_");
  ASSERT_FALSE(outside.empty());
  testutil::DirRemover remover(outside);
  const fs::path victim = fs::path(outside) / "private.res";
  write_file(victim, "PRIVATE\n");
  auto names = default_names();
  names[at(model::frec::RESULTSFILE)] = victim.string();
  write_file(fs::path(outside) / "Names.dat", names_dat(names));
  put("in.dat", kExample);
  put_names();
  const int host = ::open(path("Names.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(host, 0);
  ASSERT_EQ(::rename((fs::path(outside) / "Names.dat").c_str(), path("Names.dat").c_str()), 0);
  const auto before = snapshot(dir_);
  for (const std::string& named : {std::to_string(host), std::string("x"), std::string("999999")}) {
    SCOPED_TRACE(named);
    ASSERT_EQ(::setenv(TRELK_NAMES_FD_VARIABLE, named.c_str(), 1), 0);
    const int got = analyse(dir_);
    ::unsetenv(TRELK_NAMES_FD_VARIABLE);
    EXPECT_EQ(got, kStatusNamesRefused);
    EXPECT_EQ(snapshot(dir_), before);
    EXPECT_EQ(read_file(victim), "PRIVATE\n");
  }
  ::close(host);

  put_names();
  const int own = ::open(path("Names.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(own, 0);
  ASSERT_EQ(::setenv(TRELK_NAMES_FD_VARIABLE, std::to_string(own).c_str(), 1), 0);
  EXPECT_EQ(analyse(dir_), kStatusOk);
  ::unsetenv(TRELK_NAMES_FD_VARIABLE);
  ::close(own);
  EXPECT_NE(file("out.log").find("ANALYSIS COMPLETED"), std::string::npos);
}

// A host that names the input it looked at in TRELK_INPUT_FD (by any descriptor of it, an
// O_PATH one here) has the engine read that very file: another file renamed over the
// input since (one with a private title, which every report would echo), or a variable
// that names no open file, ends the run with the file-error status before anything of it
// is read, the runtime log naming the file; the input the host named, in place, runs.
TEST_F(Driver, AnInputOtherThanTheOneTheHostNamesIsNotRead) {
  put("in.dat", kExample);
  put("other.dat", "PRIVATE TITLE" + kExample.substr(kExample.find('\n')));
  put_names();
  const int looked = ::open(path("in.dat").c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(looked, 0);
  ASSERT_EQ(::rename(path("other.dat").c_str(), path("in.dat").c_str()), 0);
  for (const std::string& named : {std::to_string(looked), std::string("x"), std::string("999999")}) {
    SCOPED_TRACE(named);
    ASSERT_EQ(::setenv(TRELK_INPUT_FD_VARIABLE, named.c_str(), 1), 0);
    const int got = analyse(dir_);
    ::unsetenv(TRELK_INPUT_FD_VARIABLE);
    EXPECT_EQ(got, kStatusFileError);
    for (const auto& [name, text] : snapshot(dir_)) {
      if (name != "in.dat") {
        EXPECT_EQ(text.find("PRIVATE TITLE"), std::string::npos) << name;
      }
    }
    EXPECT_NE(file("out.log").find("THE FILE CANNOT BE OPENED: " + path("in.dat").string() +
                                   " (THE FILE OF THE RUN'S USER, "),
              std::string::npos)
        << file("out.log");
  }
  ::close(looked);

  const int own = ::open(path("in.dat").c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(own, 0);
  ASSERT_EQ(::setenv(TRELK_INPUT_FD_VARIABLE, std::to_string(own).c_str(), 1), 0);
  EXPECT_EQ(analyse(dir_), kStatusOk);
  ::unsetenv(TRELK_INPUT_FD_VARIABLE);
  ::close(own);
  EXPECT_NE(file("out.ech").find("PRIVATE TITLE"), std::string::npos);
}

// A host that names in TRELK_NAMES_FD, TRELK_INPUT_FD or TRELK_STOP_FD a number under which
// it holds no descriptor hands nothing over. The engine's own openings (its folder, its
// lock file, Names.dat, the input) take the lowest free numbers, so each of the first free
// numbers is named in turn: one of them is the number of that very file of the engine's,
// which must not pass for the host's. Names.dat is then refused (108) and the input too
// (102, the decoy put under its name, which the host never looked at, read nowhere), and so
// is the host's request file (102: no request can come through it; had a file of the
// engine's own passed for it, the lock file, which holds 1, would have stopped the run with
// 4; once the run completed, the host's stop never read).
TEST_F(Driver, ANumberTheHostHoldsNoDescriptorUnderHandsNothingOver) {
  std::vector<int> free_numbers;
  for (int n = 3; free_numbers.size() < 8 && n < 4096; ++n) {
    if (::fcntl(n, F_GETFD) < 0 && errno == EBADF) free_numbers.push_back(n);
  }
  ASSERT_EQ(free_numbers.size(), 8u);
  put("in.dat", "DECOY TITLE" + kExample.substr(kExample.find('\n')));
  put_names();
  put("trelk.lock", "1\n");
  const struct {
    const char* variable;
    int status;
  } cases[] = {{TRELK_NAMES_FD_VARIABLE, kStatusNamesRefused},
               {TRELK_INPUT_FD_VARIABLE, kStatusFileError},
               {TRELK_STOP_FD_VARIABLE, kStatusFileError}};
  for (const auto& c : cases) {
    for (const int n : free_numbers) {
      SCOPED_TRACE(std::string(c.variable) + "=" + std::to_string(n));
      ASSERT_EQ(::setenv(c.variable, std::to_string(n).c_str(), 1), 0);
      const int got = analyse(dir_);
      ::unsetenv(c.variable);
      EXPECT_EQ(got, c.status);
      if (c.status == kStatusFileError) {
        for (const auto& [name, text] : snapshot(dir_)) {
          if (name != "in.dat") {
            EXPECT_EQ(text.find("DECOY TITLE"), std::string::npos) << name;
          }
        }
      }
    }
  }
}

// A descriptor that a host names and that cannot serve refuses the run, and the runtime
// log says so where the host reads it: the variable and its number, the file it names (by
// the path the system gives it) and whose, what stands under the run's name and whose,
// and the step that mends it; nothing of the input is read and no report is opened. The
// input's number under which the host holds no open file (once told to copy the input into
// a folder of its own, which does not help: the host's number is the fault), or one of
// another file of the host's (once told only that another file was put under the input's
// name since, and to copy the input; now also what the number names); a lock the
// host holds on another folder's lock file, or on the folder's own removed since the host
// locked it (once refused with 107 and nothing written); a request file open for writing
// only (once taken without a word and its request, 1, never read: the run completed), open
// only by its path, a pipe, or a number under which the host holds nothing.
enum class Hands { InputNone, InputElse, LockElsewhere, LockRemoved, StopWriteOnly, StopByPath, StopPipe, StopNone };

struct HandedRefusal {
  const char* name;
  Hands hands;
  int status;
  // The log's words, in this order: %N the number named, %P the path the system gives the
  // host's file, %D the run folder as the test names it, %F as the system finds it, %U the
  // run's user.
  std::vector<const char*> says;
};

void PrintTo(const HandedRefusal& c, std::ostream* os) { *os << c.name; }

class DriverHanded : public Driver, public ::testing::WithParamInterface<HandedRefusal> {};

TEST_P(DriverHanded, ADescriptorThatCannotServeIsRefusedWithWhatToDo) {
  const HandedRefusal& c = GetParam();
  put_names();
  put("in.dat", kExample);
  put("request", "1\n");
  int fd = -1, other = -1;
  int pipe_fds[2] = {-1, -1};
  const char* variable = TRELK_STOP_FD_VARIABLE;
  switch (c.hands) {
    case Hands::InputNone:
    case Hands::StopNone:
      variable = c.hands == Hands::InputNone ? TRELK_INPUT_FD_VARIABLE : TRELK_STOP_FD_VARIABLE;
      for (int n = 3; fd < 0 && n < 4096; ++n)
        if (::fcntl(n, F_GETFD) < 0 && errno == EBADF) fd = n;  // no descriptor of the host's
      break;
    case Hands::InputElse:
      variable = TRELK_INPUT_FD_VARIABLE;
      fd = ::open(path("request").c_str(), O_PATH | O_CLOEXEC);
      break;
    case Hands::LockElsewhere:
      variable = TRELK_LOCK_FD_VARIABLE;
      fs::create_directories(path("other"));
      fd = ::open(path("other/trelk.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      break;
    case Hands::LockRemoved:
      variable = TRELK_LOCK_FD_VARIABLE;
      fd = ::open(path("trelk.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      ASSERT_EQ(::unlink(path("trelk.lock").c_str()), 0);
      break;
    case Hands::StopWriteOnly:
      fd = ::open(path("request").c_str(), O_WRONLY | O_CLOEXEC);
      break;
    case Hands::StopByPath:
      fd = ::open(path("request").c_str(), O_PATH | O_CLOEXEC);
      break;
    case Hands::StopPipe:
      ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
      ASSERT_EQ(::write(pipe_fds[1], "1\n", 2), 2);
      fd = pipe_fds[0];
      other = pipe_fds[1];
      break;
  }
  ASSERT_GE(fd, 0);
  char target[4096] = {};
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  const std::string host_path = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
  ASSERT_EQ(::setenv(variable, std::to_string(fd).c_str(), 1), 0);
  const int status = analyse(dir_);
  ::unsetenv(variable);
  if (c.hands != Hands::InputNone && c.hands != Hands::StopNone) ::close(fd);
  if (other >= 0) ::close(other);
  EXPECT_EQ(status, c.status);
  const std::map<std::string, std::string> words = {{"%N", std::to_string(fd)},
                                                    {"%P", host_path},
                                                    {"%D", dir_.string()},
                                                    {"%F", fs::canonical(dir_).string()},
                                                    {"%U", run::user_name(::geteuid())}};
  const std::string log = file("out.log");
  std::size_t at = 0;
  for (const char* piece : c.says) {
    std::string want = piece;
    for (const auto& [mark, text] : words)
      for (std::size_t p; (p = want.find(mark)) != std::string::npos;) want.replace(p, mark.size(), text);
    const std::size_t found = log.find(want, at);
    ASSERT_NE(found, std::string::npos) << want << "\n---\n" << log;
    at = found + want.size();
  }
  std::string end;  // the end message of the status, after the words
  for (const std::string& l : run::end_message(c.status)) end += l + "\n";
  EXPECT_NE(log.find("     \n" + end, at), std::string::npos) << log;
  // Nothing of the input read, no report opened.
  EXPECT_FALSE(fs::exists(path("out.ech")));
  EXPECT_FALSE(fs::exists(path("out.res")));
}

// The step that mends a host's lock, and its request file.
#define TRELK_TEST_LOCK_STEP                                                                                     \
  "HAVE THE HOST LOCK %F/trelk.lock AS IT STANDS NOW (trelk_lock_run_folder OF trelk_lockfile.h) AND NAME THAT " \
  "DESCRIPTOR IN TRELK_LOCK_FD (OR LEAVE THE VARIABLE UNSET), AND RUN AGAIN\n"
#define TRELK_TEST_STOP_STEP                                                                                  \
  ": NO STOP REQUEST COULD REACH THE RUN THROUGH IT, AND THE RUN DID NOT START. HOLD A REGULAR FILE OPEN FOR " \
  "READING AND WRITING (O_RDWR; A FILE IN MEMORY FROM memfd_create IS ONE) THROUGH THE CALL AND NAME THAT "  \
  "DESCRIPTOR IN TRELK_STOP_FD (OR LEAVE THE VARIABLE UNSET), AND RUN AGAIN\n"

INSTANTIATE_TEST_SUITE_P(
    Refusals, DriverHanded,
    ::testing::Values(
        HandedRefusal{"AnInputNumberThatNamesNoOpenFile", Hands::InputNone, kStatusFileError,
                      {"     **** FILE ERROR ****\n     THE FILE CANNOT BE OPENED: %D/in.dat (THE FILE OF THE RUN'S USER, "
                       "%U, NOT READ: TRELK_INPUT_FD (%N) NAMES NO OPEN FILE OF THE HOST'S",
                       ". THE HOST'S NUMBER IS AT FAULT, NOT THE FILE: HAVE THE HOST HOLD THE INPUT IT LOOKED AT OPEN "
                       "THROUGH THE CALL AND NAME THAT DESCRIPTOR IN TRELK_INPUT_FD (OR LEAVE THE VARIABLE UNSET), AND "
                       "RUN AGAIN)\n"}},
        HandedRefusal{"AnInputNumberOfAnotherFile", Hands::InputElse, kStatusFileError,
                      {"     THE FILE CANNOT BE OPENED: %D/in.dat (THE FILE OF THE RUN'S USER, %U, NOT THE INPUT THE HOST "
                       "LOOKED AT AND NAMED IN TRELK_INPUT_FD (%N), WHICH IS %P; NOTHING OF IT WAS READ. WHERE THAT IS "
                       "THE INPUT, ANOTHER FILE WAS PUT UNDER ITS NAME SINCE: COPY THE INPUT INTO A FOLDER OF YOUR OWN "
                       "AND RUN AGAIN; ELSE THE HOST'S NUMBER IS AT FAULT: HAVE THE HOST NAME THE DESCRIPTOR OF THE "
                       "INPUT IT LOOKED AT IN TRELK_INPUT_FD, AND RUN AGAIN)\n"}},
        HandedRefusal{"ALockOfAnotherFolder", Hands::LockElsewhere, kStatusFolderBusy,
                      {"     **** RUN FOLDER LOCK ****\n     THE LOCK THE HOST NAMES IS NOT THE RUN FOLDER'S: TRELK_LOCK_FD "
                       "(%N) HOLDS THE LOCK OF %F/other/trelk.lock, THE FILE OF THE RUN'S USER, %U; UNDER THE NAME "
                       "%F/trelk.lock STANDS THE FILE OF THE RUN'S USER, %U. ",
                       TRELK_TEST_LOCK_STEP}},
        HandedRefusal{"ALockFileRemovedSinceTheHostLockedIt", Hands::LockRemoved, kStatusFolderBusy,
                      {"     THE LOCK THE HOST NAMES IS NOT THE RUN FOLDER'S: TRELK_LOCK_FD (%N) HOLDS THE LOCK OF "
                       "%F/trelk.lock, THE FILE OF THE RUN'S USER, %U, REMOVED SINCE THE HOST LOCKED IT; UNDER THE NAME "
                       "%F/trelk.lock STANDS THE FILE OF THE RUN'S USER, %U. ",
                       TRELK_TEST_LOCK_STEP}},
        HandedRefusal{"ARequestFileOpenForWritingOnly", Hands::StopWriteOnly, kStatusFileError,
                      {"     **** FILE ERROR ****\n     THE HOST'S STOP REQUEST FILE CANNOT BE READ: TRELK_STOP_FD (%N) "
                       "NAMES %P, THE FILE OF THE RUN'S USER, %U, OPEN FOR WRITING ONLY" TRELK_TEST_STOP_STEP}},
        HandedRefusal{"ARequestFileOpenByItsPathOnly", Hands::StopByPath, kStatusFileError,
                      {"     THE HOST'S STOP REQUEST FILE CANNOT BE READ: TRELK_STOP_FD (%N) NAMES %P, THE FILE OF THE "
                       "RUN'S USER, %U, OPEN ONLY BY ITS PATH (O_PATH)" TRELK_TEST_STOP_STEP}},
        HandedRefusal{"ARequestPipe", Hands::StopPipe, kStatusFileError,
                      {"     THE HOST'S STOP REQUEST FILE CANNOT BE READ: TRELK_STOP_FD (%N) NAMES %P, THE FIFO OF THE "
                       "RUN'S USER, %U, NOT A REGULAR FILE" TRELK_TEST_STOP_STEP}},
        HandedRefusal{"ARequestNumberThatNamesNoOpenFile", Hands::StopNone, kStatusFileError,
                      {"     THE HOST'S STOP REQUEST FILE CANNOT BE READ: TRELK_STOP_FD (%N) NAMES NO OPEN FILE OF THE "
                       "HOST'S" TRELK_TEST_STOP_STEP}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef TRELK_TEST_LOCK_STEP
#undef TRELK_TEST_STOP_STEP

// A file renamed over the summary scratch file while the run goes (held at its first stop
// poll), here a file of the caller's own with private text, is not the file the run wrote:
// the end of run does not read it back (it copied the file into the summary, which others
// may read, and the run ended 0). The run ends with the file-error status and a line of the
// runtime log naming the file and why; the summary holds nothing of it, and the file keeps
// its text.
TEST_F(Driver, AFileRenamedOverTheSummaryScratchIsNotReadBack) {
  put_names();
  put("in.dat", kExample);
  put("private.txt", "PRIVATE TEXT OF THE CALLER\n");
  HeldRun run(context_in(dir_));
  const bool renamed = run.held() && ::rename(path("private.txt").c_str(), path("out.sms").c_str()) == 0;
  const int status = run.finish();
  ASSERT_TRUE(run.held()) << "the run never reached its stop poll";
  ASSERT_TRUE(renamed);
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_EQ(file("out.sum").find("PRIVATE"), std::string::npos);
  EXPECT_NE(file("out.log").find("     THE SUMMARY SCRATCH FILE CANNOT BE OPENED: " + path("out.sms").string() +
                                 " (REPLACED OR REMOVED DURING THE RUN: THE RUN READS BACK ONLY THE FILE IT WROTE; " +
                                 testutil::refused_what("FILE", ::geteuid()) +
                                 ", STANDS UNDER ITS NAME NOW; LEAVE THE RUN'S FILES AS THEY ARE WHILE IT RUNS, AND RUN "
                                 "AGAIN)\n"),
            std::string::npos)
      << file("out.log");
  EXPECT_EQ(file("out.sms"), "PRIVATE TEXT OF THE CALLER\n");
}

// A scratch file of another user under a name of the run (in a sticky folder a member may
// make one that the caller cannot remove, and write into it while the run goes) is
// neither emptied nor written: the run ends with the file-error status before the
// analysis, its runtime log naming the file, which keeps its text.
TEST_F(Driver, AScratchFileOfAnotherUserEndsTheRunBeforeItIsUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  put_names();
  put("in.dat", kExample);
  put("out.sms", "THE MEMBER'S LINE\n");
  ASSERT_EQ(::chmod(path("out.sms").c_str(), 0666), 0);
  ASSERT_EQ(::chown(path("out.sms").c_str(), 47112, 47110), 0);
  EXPECT_EQ(analyse(dir_), kStatusFileError);
  EXPECT_NE(file("out.log").find("     THE FILE CANNOT BE OPENED: " + path("out.sms").string() +
                                 " (THE FILE OF ANOTHER USER, " + run::user_name(47112) +
                                 ": THE RUN KEEPS WHAT IT READS BACK ONLY IN FILES OF ITS OWN; REMOVE THE FILE, OR HAVE "
                                 "ITS OWNER REMOVE IT, AND RUN AGAIN)\n"),
            std::string::npos)
      << file("out.log");
  EXPECT_EQ(file("out.sms"), "THE MEMBER'S LINE\n");
  EXPECT_EQ(file("out.sum").find("THE MEMBER'S"), std::string::npos);
}

}  // namespace
