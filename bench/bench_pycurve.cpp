// PYCURVE for one pile of 100 nodes in four soft-clay layers, as the lateral pile solution
// calls it in every iteration (analysis mode, layered-soil method on). The counter
// allocs_per_call counts the heap allocations made inside the timed calls: it must be 0.
#include "bench_common.hpp"

namespace {

using trelk::bench::SoilLayer;

void BM_PyCurveOnePile(benchmark::State& state) {
  const std::vector<SoilLayer> layers = {
      {.top = 0.0, .bot = 120.0, .code = 1, .gamma = 0.03, .c = 4.0, .e50 = 0.02, .J = 0.5},
      {.top = 120.0, .bot = 270.0, .code = 13, .gamma = 0.035, .c = 8.0, .e50 = 0.01, .J = 0.25},
      {.top = 270.0, .bot = 420.0, .code = 14, .gamma = 0.04, .c = 12.0, .e50 = 0.0, .J = 0.5},
      {.top = 420.0, .bot = 700.0, .code = 1, .gamma = 0.04, .c = 18.0, .e50 = 0.005, .J = 0.5}};
  trelk::RunContext ctx;
  trelk::bench::build_lateral_pile(ctx, layers);
  trelk::bench::time_pycurve(state, ctx);
}
BENCHMARK(BM_PyCurveOnePile);

}  // namespace
