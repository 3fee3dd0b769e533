// libFuzzer target: one whole run of the engine on a fuzzed input data file.
//
// Each input is written as the input data file of a run folder made once per process (a
// fresh folder under TMPDIR with its Names.dat), and a run context runs the analysis on it
// as a call of the entry point does: Names.dat, the file set, the input reader with its
// checks, the unit conversion and everything after it, except the cap analyses (below).
// A run must end in order with a status; a crash, a sanitizer report, an exception other
// than running out of memory, or a run that does not end within libFuzzer's -timeout is a
// finding. The folder goes when the process ends, also after a finding.
//
// Built by scripts/fuzz with clang (-fsanitize=fuzzer,address,undefined); see the README.
#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "run/driver.hpp"

namespace {

namespace fs = std::filesystem;

// The run folder of this process ("" before LLVMFuzzerInitialize).
std::string& run_dir() {
  static std::string dir;
  return dir;
}

void remove_run_dir() {
  std::error_code ec;
  if (!run_dir().empty()) fs::remove_all(run_dir(), ec);
}

void put(const std::string& name, const char* data, std::size_t size) {
  std::ofstream f(run_dir() + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(data, static_cast<std::streamsize>(size));
}

// Names.dat: the version, three reserved records, the input data file and the 23 files
// of the run, all relative to the run folder.
void write_names() {
  const std::vector<std::string> names = {
      "in.dat",  "out.ech", "out.res", "out.sum",  "out.plt", "out.log", "out.sta", "out.tab",
      "out.prg", "out.ltr", "out.kpt", "out.ppt",  "out.pls", "out.stop", "out.eqk", "out.eqm",
      "out.wrn", "out.itr", "out.tzd", "out.crv",  "out.kdp", "out.sms", "out.mcv", "out.tzl"};
  std::string text = "TRELK 1.0\n\n\n\n";
  for (const auto& n : names) text += n + "\n";
  put("Names.dat", text.data(), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/trelk-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror("trelk fuzz: cannot make the run folder");
    std::abort();
  }
  run_dir() = tmpl;
  std::atexit(remove_run_dir);
  __sanitizer_set_death_callback(remove_run_dir);
  write_names();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  put("in.dat", reinterpret_cast<const char*>(data), size);
  int status = -1;
  try {
    auto ctx = std::make_unique<trelk::RunContext>();
    ctx->run.workdir = run_dir();
    ctx->seams.clock = [] { return 0.0; };
    // The cap analyses themselves are left out: a fuzzed model that reads and echoes
    // cleanly can ask for a nonlinear analysis of many minutes under the sanitizers,
    // which libFuzzer would report as a hang. The load-case run, its records and the
    // reports still run, on a cap analysis that returns at once.
    ctx->seams.capsolve = [](trelk::RunContext&, int, int&, std::span<double, 6>, std::span<double, 6>,
                               std::span<double, 6>, std::span<double, 6>, std::span<double, 6>,
                               std::span<double, 3>, std::span<int, 6>) {};
    trelk::run::RUNANALYSIS(*ctx, status);
  } catch (const std::bad_alloc&) {
    return 0;  // the entry point reports this as an allocation failure
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelk fuzz: the run ended by an exception: %s\n", e.what());
    std::abort();
  }
  if (status < 0) {
    std::fprintf(stderr, "trelk fuzz: the run ended with status %d\n", status);
    std::abort();
  }
  return 0;
}
