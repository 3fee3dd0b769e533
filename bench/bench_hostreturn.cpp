// The host program's own time around a run: how long `trelk` takes beyond its start and
// the engine's work, that is how long it waits after the engine has returned.
//
//   HostRun    trelk on examples/group4.inp with its load case flagged not to be analysed
//              (the input and its echo only, a run of some 20 ms), as a process of its own
//   HostStart  trelk -h: the program's start and end alone
//   EngineRun  the same run of the engine, called in this process
//
// The host's own waiting is HostRun - HostStart - EngineRun; a display loop that waited
// out a fixed interval between its looks at the progress file would add up to that
// interval here. Run it on a quiet machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run/driver.hpp"
#include "trelk.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTrelk = fs::path(TRELK_BINARY_DIR) / "trelk";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Names.dat is left writable by its owner alone, as the engine follows no other.
void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  std::error_code ec;
  if (p.filename() == "Names.dat")
    fs::permissions(p, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ec);
}

// A folder of its own under TMPDIR, removed at the end of the program.
struct Scratch {
  fs::path dir;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = (fs::path(tmp ? tmp : "/tmp") / "trelk_hostreturn.XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) dir = templ;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// The example with its load case flagged not to be analysed; empty when the example moved.
std::string short_input() {
  std::string input = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
  const std::string analysed = "\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
  const std::size_t at = input.find(analysed);
  if (at == std::string::npos) return std::string();
  input.replace(at, analysed.size(), "\n2 5 1.0 0 0.0 0.0 0 1 0 0 0\n");
  return input;
}

// Runs trelk with `args` in `dir`, its output thrown away; returns its exit status.
int run_host(const fs::path& dir, const std::vector<std::string>& args) {
  std::string prog = kTrelk.string();
  std::vector<std::string> copy = args;
  std::vector<char*> argv{prog.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string where = dir.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // System calls only after the fork.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 || ::chdir(where.c_str()) != 0) _exit(127);
    ::execv(prog.c_str(), argv.data());
    _exit(127);
  }
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

void HostRun(benchmark::State& state) {
  const std::string input = short_input();
  if (scratch().dir.empty() || input.empty()) {
    state.SkipWithError("no scratch folder or the example's case settings moved");
    return;
  }
  write_file(scratch().dir / "case.inp", input);
  for (auto _ : state) {
    if (run_host(scratch().dir, {"case.inp"}) != 0) {
      state.SkipWithError("the run did not complete");
      return;
    }
  }
}

void HostStart(benchmark::State& state) {
  for (auto _ : state) {
    if (run_host(scratch().dir, {"-h"}) != 0) {
      state.SkipWithError("trelk -h failed");
      return;
    }
  }
}

void EngineRun(benchmark::State& state) {
  const std::string input = short_input();
  const fs::path dir = scratch().dir / "engine";
  std::error_code ec;
  if (!scratch().dir.empty()) fs::create_directories(dir, ec);
  if (scratch().dir.empty() || input.empty() || !fs::is_directory(dir, ec)) {
    state.SkipWithError("no scratch folder or the example's case settings moved");
    return;
  }
  // Names.dat: version, two empty records, a reserved one, then the names of records 5 to 28.
  std::string names = "BENCH 1.0\n\n\nRESERVED\nin.dat\n";
  for (const char* ext : {"ech", "res", "sum", "plt", "log", "sta", "tab", "prg", "ltr", "kpt", "ppt", "pls",
                          "stop", "eqk", "eqm", "wrn", "itr", "tzd", "crv", "kdp", "sms", "mcv", "tzl"})
    names += std::string("out.") + ext + "\n";
  write_file(dir / "Names.dat", names);
  write_file(dir / "in.dat", input);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  for (auto _ : state) {
    if (trelk::run::itrelk(TRELK_HOST_KEY1, TRELK_HOST_KEY2) != 0) {
      state.SkipWithError("the engine's run did not complete");
      break;
    }
  }
  fs::current_path(here);
}

}  // namespace

BENCHMARK(HostRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HostStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineRun)->Unit(benchmark::kMillisecond)->UseRealTime();
