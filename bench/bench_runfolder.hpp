// A run folder of a whole-run benchmark: a fresh folder under the temporary folder
// (TRELK_BENCH_DIR when set) holding the input, Names.dat naming it and the run's files,
// the stop file and an empty moment-curvature file; removed with the object. And the
// timed loop of a whole run of the engine in it.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "core/context.hpp"
#include "run/driver.hpp"

namespace trelk::bench {

struct RunFolder {
  std::filesystem::path dir;
  // prefix names the folder (prefix_XXXXXX), so that a folder left by a killed benchmark
  // says which one left it.
  RunFolder(const std::string& input, const std::string& prefix) {
    namespace fs = std::filesystem;
    const char* base = std::getenv("TRELK_BENCH_DIR");
    std::string tmpl = (fs::path(base ? base : fs::temp_directory_path().string()) / (prefix + "_XXXXXX")).string();
    const char* d = ::mkdtemp(tmpl.data());
    dir = d ? fs::path(d) : fs::path();
    std::ofstream(dir / "run.inp") << input;
    std::string names = "TRELK 1.0\n\n\n\n" + (dir / "run.inp").string() + "\n";
    for (const char* ext : {"ech", "res", "sum", "plt", "log", "sta", "tab", "prg", "ltr", "kpt", "ppt", "pls",
                            "stop", "eqk", "eqm", "wrn", "itr", "tzd", "crv", "kdp", "sms", "mcv", "tzl"}) {
      names += std::string("run.") + ext + "\n";
    }
    std::ofstream(dir / "Names.dat") << names;
    // Writable by its owner alone, as the engine follows no other Names.dat.
    std::error_code ec;
    fs::permissions(dir / "Names.dat", fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ec);
    std::ofstream(dir / "run.stop") << "0\n";
    std::ofstream(dir / "run.mcv");
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// Each iteration a whole run of the engine (input, echo, cap analysis, reports) in a
// fresh run context in the folder; the run's status is the counter "status", and a run
// that does not complete marks the benchmark as failed.
inline void time_whole_runs(benchmark::State& state, const RunFolder& run) {
  int run_status = 0;
  for (auto _ : state) {
    auto ctx = std::make_unique<trelk::RunContext>();
    ctx->run.workdir = run.dir.string();
    int status = 0;
    trelk::run::RUNANALYSIS(*ctx, status);
    run_status = status;
  }
  state.counters["status"] = run_status;
  if (run_status != 0) state.SkipWithError("the run did not complete");
}

}  // namespace trelk::bench
