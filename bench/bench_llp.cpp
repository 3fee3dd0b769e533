// LLP for one pile of 100 and of 200 increments in four layers of soft clay, its head
// fixed against rotation and displaced 0.5 in laterally in plane 1 and 0.2 in in plane 2,
// so that the secant-modulus iteration takes several iterations. Reported: the time per
// call (the benchmark's own time), llp_iters (iterations per call), time_per_iter (seconds
// per iteration) and allocs_per_iter, the heap allocations per iteration made inside the
// timed calls: it must be 0.
#include <array>

#include "bench_common.hpp"
#include "pile/llp.hpp"
#include "pile/pileevents.hpp"

namespace {

using trelk::bench::SoilLayer;

SoilLayer soft_clay(double top, double bot, double c) {
  return {.top = top, .bot = bot, .code = 1, .gamma = 0.035, .c = c, .c_rise = 1.4, .e50 = 0.01};
}

void BM_LlpSoftClay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  trelk::RunContext ctx;
  int status = 0;
  trelk::model::ALLOCMODEL(ctx, status);
  ctx.run.numconst.unitsys = 1;
  ctx.run.numconst.pi = 3.141592653589793;
  const double L = 1200.0;
  trelk::bench::set_pile(ctx, n, L / n, 24.0, 0.0);
  auto& st = *ctx.tables.psecttables;
  st.SECFROM(1, 2) = 1.2 * L;
  for (auto* p : {&st.SECEI1, &st.SECEI2}) p->top(1, 1) = p->bot(1, 1) = 4e10;
  st.SECAREA.top(1, 1) = st.SECAREA.bot(1, 1) = 30.0;
  st.SECMOI1.top(1, 1) = st.SECMOI1.bot(1, 1) = 1400.0;
  st.SECMOI2.top(1, 1) = st.SECMOI2.bot(1, 1) = 1400.0;
  auto& A = ctx.run.arrays;
  A.PFACTP1(1) = A.PFACTY1(1) = 1.0;
  A.PILEBETA(1) = 1.5707963267948966;
  A.PILECONN(1) = A.PILECONNY(1) = 2;  // FIX
  const std::vector<SoilLayer> layers{soft_clay(0.0, 240.0, 3.0), soft_clay(240.0, 480.0, 5.0),
                                      soft_clay(480.0, 800.0, 7.0), soft_clay(800.0, 1500.0, 10.0)};
  trelk::bench::set_soil(ctx, layers);
  trelk::bench::set_layer_nodes(ctx, layers);
  ctx.state.pilecase.piletol = 1e-5;
  ctx.state.pilecase.pitermax = 100;

  trelk::pile::LlpScratch w;
  trelk::pile::PileEvents ev;
  trelk::pile::NodeSlots axmove, axforce;
  std::array<double, 36> rot{};
  for (int i = 0; i < 6; ++i) rot[static_cast<std::size_t>(i * 7)] = 1.0;
  const std::array<double, 6> ld{0.0, 0.5, 0.2, 0.0, 0.0, 0.0};
  double V1 = 0, V2 = 0, M1 = 0, M2 = 0;
  const auto call = [&] {
    ev.reset(1);
    trelk::pile::LLP(ctx, 1, 0.5, 0.0, 0.2, 0.0, 100.0, 0.0, V1, V2, M1, M2, status, ld, rot, axmove, axforce, ev,
                     w, ctx.state.pilecall);
  };
  call();  // warm-up (the events' buffers)
  if (status != 0 || ev.solver_status() != 0) state.SkipWithError("LLP failed");
  const long before = trelk::bench::allocations();
  long iters = 0;
  for (auto _ : state) {
    call();
    benchmark::DoNotOptimize(V1);
    benchmark::ClobberMemory();
    iters += w.iterations;
  }
  const long allocs = trelk::bench::allocations() - before;
  state.counters["llp_iters"] = static_cast<double>(w.iterations);
  state.counters["time_per_iter"] = benchmark::Counter(static_cast<double>(iters), benchmark::Counter::kIsRate |
                                                                                       benchmark::Counter::kInvert);
  state.counters["allocs_per_iter"] = iters ? static_cast<double>(allocs) / iters : 0.0;
  if (status != 0 || ev.solver_status() != 0) state.SkipWithError("LLP failed");
  int s2 = 0;
  trelk::model::FREEMODEL(ctx, s2);
}
BENCHMARK(BM_LlpSoftClay)->Arg(100)->Arg(200)->ArgName("n")->Unit(benchmark::kMicrosecond);

}  // namespace
