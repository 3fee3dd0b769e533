// PYCURVE for one pile of 100 nodes in layers of stiff clay with free water (code 2),
// stiff clay without free water (codes 3 and 10) and elastic subgrade (code 12), as the
// lateral pile solution calls it in every iteration (analysis mode, layered-soil method
// on), statically and cyclically loaded. The counter allocs_per_call counts the heap
// allocations made inside the timed calls: it must be 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "model/modelarrays.hpp"
#include "run/context.hpp"
#include "soil/pycurve.hpp"

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// Every allocation through operator new is counted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct Layer {
  double top, bot;
  int code;
  double c, gamma, e50, k;
};

void build(trelk::RunContext& ctx, const std::vector<Layer>& layers, int loadkind) {
  int status = 0;
  trelk::model::ALLOCMODEL(ctx, status);
  ctx.numconst.unitsys = 1;
  ctx.anlctl.ctl(16) = 1;  // equivalent depths of layered soil
  ctx.anlctl.loadkind = loadkind;
  ctx.anlctl.ncycles = 50.0;
  constexpr int n = 99;  // 100 nodes
  constexpr double h = 6.0;
  auto& A = ctx.arrays;
  ctx.piletypes.PTNINC(1) = n;
  ctx.piletypes.PTLENGTH(1) = n * h;
  ctx.piletypes.PTINCLEN(1) = h;
  ctx.piletypes.PTNSECT(1) = 1;
  ctx.psecttables->SECFROM(1, 1) = 0.0;
  ctx.psecttables->SECTO(1, 1) = n * h;
  ctx.psecttables->SECDIAM.top(1, 1) = 24.0;
  ctx.psecttables->SECDIAM.bot(1, 1) = 24.0;
  A.PILEPROP(1) = 1;
  A.PILEHEADX(1) = 0.0;
  A.PILEGROUND(1) = 12.0;
  A.PFACTP1(1) = 0.9;
  A.PFACTY1(1) = 1.0;
  for (int j = 1; j <= n + 1; ++j) A.NODEDEPTH(1, j) = A.NODEXP(1, j) = (j - 1) * h;

  auto& sl = ctx.soillayers;
  auto& sc = ctx.soilcurves;
  const int nl = static_cast<int>(layers.size());
  sl.NLAYER = nl;
  ctx.numconst.nlayers = nl;
  sc.SCNPTS = sc.SCWNPTS = 2 * nl;
  for (int i = 1; i <= nl; ++i) {
    const Layer& l = layers[i - 1];
    sl.XTOP(i) = l.top;
    sl.XBOT(i) = l.bot;
    sl.KSOIL(i) = l.code;
    for (int k : {2 * i - 1, 2 * i}) {
      sc.SCDEPTH(k) = sc.SCWDEPTH(k) = (k == 2 * i - 1) ? l.top : l.bot;
      sc.SCGAMMA(k) = l.gamma;
      // cohesion rising through each layer, so that the averages do real work
      sc.SCCOHES(k) = (k == 2 * i - 1) ? l.c : 1.5 * l.c;
      sc.SCE50(k) = l.e50;
      sc.SCKPY(k) = l.k;
    }
    int first = 0, last = 0;
    for (int j = 1; j <= n + 1; ++j) {
      const double x = A.NODEDEPTH(1, j);
      if ((l.top < x || (i == 1 && l.top <= x)) && x <= l.bot) {
        if (first == 0) first = j;
        last = j;
      }
    }
    A.LAYNODE2(1, i) = first;
    A.LAYNODE1(1, i) = last;
  }
}

void run_bench(benchmark::State& state, const std::vector<Layer>& layers) {
  trelk::RunContext ctx;
  build(ctx, layers, static_cast<int>(state.range(0)));
  std::vector<double> defl(102), esec(102), s1(102, 0.0), s2(102, 0.0), fsmov(102), preac(102);
  for (int j = 1; j <= 100; ++j) defl[j] = 0.8 * (1.0 - j / 100.0) * (1.0 - j / 100.0);
  int status = 0;
  trelk::soil::PYCURVE(ctx, 1, status, 1, 1, defl, esec, s1, s2, fsmov, preac);  // equivalent depths
  if (status != 0) state.SkipWithError("PYCURVE failed");
  const long before = g_allocs.load();
  long calls = 0;
  for (auto _ : state) {
    trelk::soil::PYCURVE(ctx, 1, status, 1, 1, defl, esec, s1, s2, fsmov, preac);
    benchmark::DoNotOptimize(esec.data());
    benchmark::ClobberMemory();
    ++calls;
  }
  const long allocs = g_allocs.load() - before;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / calls : 0.0;
  if (status != 0) state.SkipWithError("PYCURVE failed");
  int st = 0;
  trelk::model::FREEMODEL(ctx, st);
}

// Four layers, one per model: stiff clay (3), stiff clay with free water (2), stiff clay
// with initial k (10, k from the default table) and elastic subgrade (12, with a limit).
void BM_PyCurveStiffClayLayers(benchmark::State& state) {
  run_bench(state, {{0.0, 120.0, 3, 8.0, 0.04, 0.007, 0.0},
                    {120.0, 270.0, 2, 12.0, 0.035, 0.005, 500.0},
                    {270.0, 420.0, 10, 16.0, 0.04, 0.005, 0.0},
                    {420.0, 700.0, 12, 40.0, 0.04, 0.0, 300.0}});
}
BENCHMARK(BM_PyCurveStiffClayLayers)->Arg(1)->Arg(0)->ArgName("loadkind");

// One model over the whole pile, per code.
void BM_PyCurveOneCode(benchmark::State& state) {
  const int code = static_cast<int>(state.range(1));
  run_bench(state, {{0.0, 700.0, code, 10.0, 0.04, 0.005, 500.0}});
}
BENCHMARK(BM_PyCurveOneCode)->ArgsProduct({{1, 0}, {2, 3, 10, 12}})->ArgNames({"loadkind", "code"});

}  // namespace
