// PYCURVE for one pile of 100 nodes in layers of stiff clay with free water (code 2),
// stiff clay without free water (codes 3 and 10) and elastic subgrade (code 12), as the
// lateral pile solution calls it in every iteration (analysis mode, layered-soil method
// on), statically and cyclically loaded. The counter allocs_per_call counts the heap
// allocations made inside the timed calls: it must be 0.
#include "bench_common.hpp"

namespace {

using trelk::bench::SoilLayer;

// A layer of clay whose cohesion rises by half through the layer, so that the averages
// do real work.
SoilLayer clay(double top, double bot, int code, double c, double gamma, double e50, double k) {
  return {.top = top, .bot = bot, .code = code, .gamma = gamma, .c = c, .c_rise = 1.5, .e50 = e50, .k = k};
}

void run_bench(benchmark::State& state, const std::vector<SoilLayer>& layers) {
  trelk::RunContext ctx;
  trelk::bench::build_lateral_pile(ctx, layers);
  ctx.run.anlctl.loadkind = static_cast<int>(state.range(0));
  ctx.run.anlctl.ncycles = 50.0;
  trelk::bench::time_pycurve(state, ctx);
}

// Four layers, one per model: stiff clay (3), stiff clay with free water (2), stiff clay
// with initial k (10, k from the default table) and elastic subgrade (12, with a limit).
void BM_PyCurveStiffClayLayers(benchmark::State& state) {
  run_bench(state, {clay(0.0, 120.0, 3, 8.0, 0.04, 0.007, 0.0),
                    clay(120.0, 270.0, 2, 12.0, 0.035, 0.005, 500.0),
                    clay(270.0, 420.0, 10, 16.0, 0.04, 0.005, 0.0),
                    clay(420.0, 700.0, 12, 40.0, 0.04, 0.0, 300.0)});
}
BENCHMARK(BM_PyCurveStiffClayLayers)->Arg(1)->Arg(0)->ArgName("loadkind");

// One model over the whole pile, per code.
void BM_PyCurveOneCode(benchmark::State& state) {
  const int code = static_cast<int>(state.range(1));
  run_bench(state, {clay(0.0, 700.0, code, 10.0, 0.04, 0.005, 500.0)});
}
BENCHMARK(BM_PyCurveOneCode)->ArgsProduct({{1, 0}, {2, 3, 10, 12}})->ArgNames({"loadkind", "code"});

}  // namespace
