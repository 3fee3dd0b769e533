// NODESCALE followed by NODESCALE2 for 2500 piles of 201 stations, as every iteration of
// the cap analysis calls them: the distributed loads at the step level and the soil
// movement at the ramped level, both from their saved copies. The counter
// allocs_per_call counts the heap allocations made inside the timed calls: it must be 0.
#include <memory>

#include "analysis/nodescale.hpp"
#include "bench_common.hpp"

namespace {

void BM_NodeScalePair(benchmark::State& state) {
  auto ctx = std::make_unique<trelk::RunContext>();
  int status = 0;
  trelk::model::ALLOCMODEL(*ctx, status);
  if (status != 0) {
    state.SkipWithError("allocation failed");
    return;
  }
  constexpr int kPiles = trelk::model::kMaxPiles;
  constexpr int kStations = trelk::model::kNodeCols;
  ctx->run.numconst.npiles = kPiles;
  auto& A = ctx->run.arrays;
  for (int p = 1; p <= kPiles; ++p) {
    for (int j = 1; j <= kStations; ++j) {
      A.NDDLOAD1(p, j) = 0.001 * j;
      A.NDDLOAD2(p, j) = 0.002 * p;
      A.NDSMOV1(p, j) = 1e-4 * (j + p);
      A.NDSMOV2(p, j) = 1e-4 * (j - p);
    }
  }
  int found = 0;
  trelk::analysis::NODECOPY(*ctx);
  trelk::analysis::NODECOPY2(*ctx, found);

  const long before = trelk::bench::allocations();
  long calls = 0;
  for (auto _ : state) {
    // The step level and the ramp of the soil movement change from iteration to iteration.
    const double level = 0.25 + 0.01 * (calls % 50);
    trelk::analysis::NODESCALE(*ctx, level);
    trelk::analysis::NODESCALE2(*ctx, 0.5 * level);
    benchmark::DoNotOptimize(A.NDDLOAD1.data());
    benchmark::DoNotOptimize(A.NDSMOV2.data());
    benchmark::ClobberMemory();
    ++calls;
  }
  const long allocs = trelk::bench::allocations() - before;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / calls : 0.0;
  // Four tables read and four written per pair of calls.
  state.SetBytesProcessed(state.iterations() * 8LL * kPiles * kStations * static_cast<long long>(sizeof(double)));
  trelk::model::FREEMODEL(*ctx, status);
}
BENCHMARK(BM_NodeScalePair)->Unit(benchmark::kMicrosecond);

}  // namespace
