// libFuzzer target: one whole run of the engine on a fuzzed input data file, the cap
// analyses included (fuzz_run.hpp), with its work bounded so that every run ends within
// libFuzzer's -timeout unless a loop of the engine never ends:
// - models larger than a few piles, a few hundred nodes or a few load cases and
//   combinations are turned away after the echo's arrangement and pile-type steps (a
//   large model is legitimate and only slow; it proves nothing here that a small one
//   does not);
// - the run's work budget ends it as on a host's stop request after a fixed number of
//   stop polls (one per cap iteration and one between runs), the path a stop request
//   takes in a real run.
// A run that then still does not end loops somewhere without polling: a finding.
//
// Built by scripts/fuzz with clang (-fsanitize=fuzzer,address,undefined); see the README.
#include <algorithm>

#include "echo/echo.hpp"
#include "fuzz_run.hpp"
#include "core/status.hpp"

namespace {

constexpr int kMaxModelPiles = 8;
constexpr int kMaxIncrements = 60;
constexpr int kMaxRuns = 6;         // load cases and combinations
constexpr long kMaxPolls = 25;      // stop polls of the whole run: the first, cap iterations, runs

void bound_model(trelk::RunContext& ctx, int step, int& status) {
  if (step == trelk::echo::kStepTableD) {
    const int runs = ctx.input.runcount.ncases + ctx.input.runcount.ncombs;
    if (ctx.run.numconst.npiles > kMaxModelPiles || runs > kMaxRuns) status = trelk::kStatusInputError;
  } else if (step == trelk::echo::kStepTableE) {
    const auto& n = ctx.tables.piletypes.PTNINC;
    for (int t = 1; t <= trelk::model::kMaxPileTypes; ++t) {
      if (n(t) > kMaxIncrements) status = trelk::kStatusInputError;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  trelk::fuzz::init_run_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  trelk::fuzz::run_one(data, size, [](trelk::RunContext& ctx) {
    ctx.seams.echoprobe = bound_model;
    ctx.run.workbudget.max_polls = kMaxPolls;
  });
  return 0;
}
