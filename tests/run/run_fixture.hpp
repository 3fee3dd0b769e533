// Helpers of the run tests: a fresh folder per test with a Names.dat and files in it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "run/driver.hpp"

namespace trelk::testing_run {

namespace fs = std::filesystem;

using trelk::testutil::read_file;
using trelk::testutil::write_file;

// Every regular file under a folder with its content, by relative path.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) m[fs::relative(e.path(), dir).string()] = read_file(e.path());
  }
  return m;
}

// The files of a run folder with the lines that depend on the machine's timing taken
// out: the timing reports of the runtime file (their parallel time is measured on the
// wall clock of the pile loops).
inline std::map<std::string, std::string> without_timing(std::map<std::string, std::string> files) {
  static const char* const kTimed[] = {"Execution Time", "Number Processors", "Serial processing",
                                       "Paral. processing", "Print. processing"};
  for (auto& [name, text] : files) {
    std::string out;
    std::size_t a = 0;
    while (a < text.size()) {
      std::size_t b = text.find('\n', a);
      b = b == std::string::npos ? text.size() : b + 1;
      const std::string line = text.substr(a, b - a);
      bool timed = false;
      for (const char* t : kTimed) timed = timed || line.find(t) != std::string::npos;
      if (!timed) out += line;
      a = b;
    }
    text = out;
  }
  return files;
}

// The file names of records 5 to 28, in record order.
inline std::vector<std::string> default_names() {
  return {"in.dat",  "out.ech", "out.res", "out.sum", "out.plt", "out.log", "out.sta", "out.tab",
          "out.prg", "out.ltr", "out.kpt", "out.ppt", "out.pls", "out.stop", "out.eqk", "out.eqm",
          "out.wrn", "out.itr", "out.tzd", "out.crv", "out.kdp", "out.sms", "out.mcv", "out.tzl"};
}

// Index into default_names() of a record number (5 to 28).
inline std::size_t at(int record) { return static_cast<std::size_t>(record - 5); }

// The text of a Names.dat: version, three reserved records and the names.
inline std::string names_dat(const std::vector<std::string>& names, const std::string& version = "TEST 1.0") {
  std::string s = version + "\n\n\nRESERVED\n";
  for (const auto& n : names) s += n + "\n";
  return s;
}

// A context working in `dir`, with a clock that stands still (timing reports read 0 ms)
// and a fixed date and time for the report banner, so that two runs write the same bytes.
inline std::unique_ptr<RunContext> fixed_context(const fs::path& dir) {
  auto ctx = std::make_unique<RunContext>();
  ctx->run.workdir = dir.string();
  ctx->seams.clock = [] { return 1000.0; };
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 30;
  ctx->seams.fixed_time = t;
  return ctx;
}

// Another process that holds the lock of a run folder (the file trelk.lock there, an
// exclusive flock), as a run going on in that folder does: a child that takes the lock,
// says so through a pipe and waits. kill() ends it with SIGKILL, as a run killed in its
// middle; the system then drops the lock. With `record` the child takes the POSIX record
// lock (fcntl) that hosts took before instead.
class FolderLockHolder {
 public:
  explicit FolderLockHolder(const fs::path& dir, bool record = false) {
    const std::string path = (dir / "trelk.lock").string();  // made before the fork
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only system calls after the fork: the test program may run threads.
      ::close(ready[0]);
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      if (fd < 0 || (record ? ::fcntl(fd, F_SETLK, &fl) : ::flock(fd, LOCK_EX | LOCK_NB)) != 0) ::_exit(1);
      const char c = 'L';
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    holds_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'L';
    ::close(ready[0]);
  }
  ~FolderLockHolder() { kill(); }
  FolderLockHolder(const FolderLockHolder&) = delete;
  FolderLockHolder& operator=(const FolderLockHolder&) = delete;

  bool holds() const { return holds_; }
  pid_t pid() const { return pid_; }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    holds_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

// Holds a run at its first stop poll (the run context's seam stoppolled, called once the
// file set is open and the stop file read, before the input is read), so that a test can
// act while the run goes, whatever the machine's speed. attach() puts the seam into the
// run's context; hold() waits until the run is there, release() lets it go on. It works
// through two pipes, so the run may go on in a child process as well as on a thread.
// Every wait is bounded: a run that never comes there fails hold() in seconds, and a held
// run goes on by itself after 60 s.
class PollHold {
 public:
  PollHold() {
    ok_ = ::pipe2(held_, O_CLOEXEC) == 0;
    ok_ = ::pipe2(go_, O_CLOEXEC) == 0 && ok_;
  }
  ~PollHold() {
    release();
    for (int fd : {held_[0], held_[1], go_[0], go_[1]})
      if (fd >= 0) ::close(fd);
  }
  PollHold(const PollHold&) = delete;
  PollHold& operator=(const PollHold&) = delete;

  void attach(RunContext& ctx) {
    const int say = held_[1], wait = go_[0];
    auto first = std::make_shared<bool>(true);
    ctx.seams.stoppolled = [say, wait, first](RunContext&, int) {
      if (!*first) return;
      *first = false;
      const char c = 'h';
      if (::write(say, &c, 1) != 1) return;
      pollfd p{wait, POLLIN, 0};
      if (::poll(&p, 1, 60000) > 0) {
        char g;
        if (::read(wait, &g, 1) != 1) return;
      }
    };
  }
  // Waits at most `seconds` for the run to be held; false when it never was.
  bool hold(int seconds = 30) {
    if (!ok_) return false;
    if (held_now_) return true;
    pollfd p{held_[0], POLLIN, 0};
    char c = 0;
    held_now_ = ::poll(&p, 1, seconds * 1000) > 0 && ::read(held_[0], &c, 1) == 1 && c == 'h';
    return held_now_;
  }
  void release() {
    if (!held_now_) return;
    const char g = 'g';
    if (::write(go_[1], &g, 1) != 1) { /* the run goes on by itself after its wait */ }
    held_now_ = false;
  }

 private:
  int held_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  bool ok_ = false;
  bool held_now_ = false;
};

// A run of the engine (RUNANALYSIS in the context given) on a thread of its own. join()
// waits for it at most `seconds`: a run that has not ended by then fails the test and ends
// the test program at once (a thread cannot be taken back, and one left running would
// abort the program anyway), so that a run that hangs fails in seconds instead of holding
// the suite until its time limit.
class EngineThread {
 public:
  EngineThread(RunContext& ctx, int& status) {
    thread_ = std::thread([this, &ctx, &status] {
      run::RUNANALYSIS(ctx, status);
      std::lock_guard<std::mutex> g(mutex_);
      done_ = true;
      cv_.notify_all();
    });
  }
  ~EngineThread() { join(); }
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  void join(int seconds = 120) {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> g(mutex_);
    if (!cv_.wait_for(g, std::chrono::seconds(seconds), [this] { return done_; })) {
      ADD_FAILURE() << "the run did not end within " << seconds << " s";
      std::fprintf(stderr, "the run did not end within %d s: the test program ends here\n", seconds);
      std::fflush(nullptr);
      std::_Exit(1);
    }
    g.unlock();
    thread_.join();
  }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
};

// Waits at most `seconds` for the child process pid to end; its wait status, or -1 when
// it had to be killed (a failure of the test is added).
inline int wait_child(pid_t pid, int seconds = 120) {
  int ws = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t got = ::waitpid(pid, &ws, WNOHANG);
    if (got == pid) return ws;
    if (got < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      ADD_FAILURE() << "the child run did not end within " << seconds << " s; killed";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A fresh, empty folder for one test.
class RunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : leaf) {
      if (c == '/' || c == '<' || c == '>' || c == ' ') c = '_';
    }
    // One folder per test and per process: suites of several checkouts may run at once.
    dir_ = fs::path(::testing::TempDir()) / ("trelk_run_" + std::to_string(::getpid())) / leaf;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(dir_.parent_path(), ec);  // the process's folder, once empty
  }

  fs::path path(const std::string& name) const { return dir_ / name; }
  std::string file(const std::string& name) const { return read_file(dir_ / name); }
  void put(const std::string& name, const std::string& text) const { write_file(dir_ / name, text); }
  void put_names(const std::vector<std::string>& names = default_names()) const {
    put("Names.dat", names_dat(names));
  }

  // One run of the engine on `text` (in.dat, beside the default Names.dat) in the test's
  // folder, on a clock that stands still and two processors, its cap analysis through
  // `seam` and its slab stage through `probe` where they are set: the run status.
  int run_input(const std::string& text, Seams::CapSolveFn seam = nullptr,
                decltype(Seams::slabprobe) probe = nullptr) const {
    put_names();
    put("in.dat", text);
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    ctx->seams.procs = [] { return 2; };
    ctx->seams.capsolve = std::move(seam);
    ctx->seams.slabprobe = std::move(probe);
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    return status;
  }

  // One whole run of `input` in the subfolder `sub` of the test's folder (Names.dat and
  // in.dat written there) with a fixed context whose thread rule sees `procs` processors;
  // every file of the subfolder afterwards, by name.
  std::map<std::string, std::string> run_whole(const std::string& sub, const std::string& input, int procs,
                                               int& status) const {
    const fs::path d = dir_ / sub;
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", input);
    auto ctx = fixed_context(d);
    ctx->seams.procs = [procs] { return procs; };
    status = -1;
    run::RUNANALYSIS(*ctx, status);
    return snapshot(d);
  }

  fs::path dir_;
};

}  // namespace trelk::testing_run
