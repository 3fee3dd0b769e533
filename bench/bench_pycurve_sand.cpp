// PYCURVE for one pile of 100 nodes in layers of sand, silt and API sand (codes 4, 7, 8),
// as the lateral pile solution calls it in every iteration (analysis mode, layered-soil
// method on), static and cyclic. The counter allocs_per_call counts the heap allocations
// made inside the timed calls: it must be 0.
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
  double c, gamma, phideg, k;
};

void build(trelk::RunContext& ctx, int loadkind) {
  int status = 0;
  trelk::model::ALLOCMODEL(ctx, status);
  ctx.numconst.unitsys = 1;
  ctx.numconst.pi = 3.141592653589793;
  ctx.anlctl.loadkind = loadkind;
  ctx.anlctl.ctl(16) = 1;  // equivalent depths of layered soil
  constexpr int n = 99;    // 100 nodes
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

  const Layer layers[4] = {{0.0, 120.0, 4, 0.0, 0.036, 32.0, 0.0},
                           {120.0, 270.0, 7, 3.0, 0.04, 28.0, 0.0},
                           {270.0, 420.0, 8, 0.0, 0.038, 34.0, 60.0},
                           {420.0, 700.0, 4, 0.0, 0.04, 38.0, 90.0}};
  auto& sl = ctx.soillayers;
  auto& sc = ctx.soilcurves;
  sl.NLAYER = 4;
  ctx.numconst.nlayers = 4;
  sc.SCNPTS = sc.SCWNPTS = 8;
  for (int i = 1; i <= 4; ++i) {
    const Layer& l = layers[i - 1];
    sl.XTOP(i) = l.top;
    sl.XBOT(i) = l.bot;
    sl.KSOIL(i) = l.code;
    for (int k : {2 * i - 1, 2 * i}) {
      sc.SCDEPTH(k) = sc.SCWDEPTH(k) = (k == 2 * i - 1) ? l.top : l.bot;
      sc.SCGAMMA(k) = l.gamma;
      sc.SCCOHES(k) = l.c;
      sc.SCPHI(k) = l.phideg * 3.141592653589793 / 180.0;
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

void BM_PyCurveSandFamily(benchmark::State& state) {
  trelk::RunContext ctx;
  build(ctx, static_cast<int>(state.range(0)));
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
BENCHMARK(BM_PyCurveSandFamily)->Arg(1)->Arg(0);

}  // namespace
