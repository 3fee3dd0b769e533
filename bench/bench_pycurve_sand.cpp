// PYCURVE for one pile of 100 nodes in layers of sand, silt and API sand (codes 4, 7, 8),
// as the lateral pile solution calls it in every iteration (analysis mode, layered-soil
// method on), static and cyclic. The counter allocs_per_call counts the heap allocations
// made inside the timed calls: it must be 0.
#include "bench_common.hpp"

namespace {

using trelk::bench::SoilLayer;

void BM_PyCurveSandFamily(benchmark::State& state) {
  const std::vector<SoilLayer> layers = {
      {.top = 0.0, .bot = 120.0, .code = 4, .gamma = 0.036, .c = 0.0, .phi_deg = 32.0, .k = 0.0},
      {.top = 120.0, .bot = 270.0, .code = 7, .gamma = 0.04, .c = 3.0, .phi_deg = 28.0, .k = 0.0},
      {.top = 270.0, .bot = 420.0, .code = 8, .gamma = 0.038, .c = 0.0, .phi_deg = 34.0, .k = 60.0},
      {.top = 420.0, .bot = 700.0, .code = 4, .gamma = 0.04, .c = 0.0, .phi_deg = 38.0, .k = 90.0}};
  trelk::RunContext ctx;
  trelk::bench::build_lateral_pile(ctx, layers);
  ctx.run.numconst.pi = 3.141592653589793;
  ctx.run.anlctl.loadkind = static_cast<int>(state.range(0));
  trelk::bench::time_pycurve(state, ctx);
}
BENCHMARK(BM_PyCurveSandFamily)->Arg(1)->Arg(0);

}  // namespace
