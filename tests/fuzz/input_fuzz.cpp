// libFuzzer target: one whole run of the engine on a fuzzed input data file (fuzz_run.hpp),
// except the cap analyses: a fuzzed model that reads and echoes cleanly can ask for a
// nonlinear analysis of many minutes under the sanitizers, which libFuzzer would report
// as a hang. The load-case run, its records and the reports still run, on a cap analysis
// that returns at once. The analysis itself is fuzzed by analysis_fuzz.cpp.
//
// Built by scripts/fuzz with clang (-fsanitize=fuzzer,address,undefined); see the README.
#include <span>

#include "fuzz_run.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  trelk::fuzz::init_run_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  trelk::fuzz::run_one(data, size, [](trelk::RunContext& ctx) {
    ctx.seams.capsolve = [](trelk::RunContext&, int, int&, std::span<double, 6>, std::span<double, 6>,
                              std::span<double, 6>, std::span<double, 6>, std::span<double, 6>,
                              std::span<double, 3>, std::span<int, 6>) {};
  });
  return 0;
}
