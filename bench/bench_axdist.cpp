// AXCURVES + AXSOLVE + AXDIST for one pile of 100 increments in three layers, as the axial
// response calls them in every iteration of the cap when the case includes the variation
// of axial load along the piles. The head movement cycles through compression and
// pull-out values inside the tables. The counter allocs_per_call counts the heap
// allocations made inside the timed calls: it must be 0.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "io/units.hpp"
#include "loadtransfer/axdist.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"
#include "run/context.hpp"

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

using namespace trelk::loadtransfer;
using Branch9 = trelk::model::FixedArray<double, 1, kBranchPoints>;

struct Layer {
  double top, bot;
  int code;
  double gamma, c, phi_deg, e50, fmax, qmax;
};

// A driven pile of 600 in in 100 increments (head at the ground line) in soft clay over
// sand over stiff clay; the load-settlement curve of its property is generated first, as
// the input echo does, so that the tables the search starts from are filled.
bool build(trelk::RunContext& ctx, const std::string& dir) {
  int status = 0;
  trelk::model::ALLOCMODEL(ctx, status);
  if (status != 0) return false;
  for (int ch : {10, 16, 20, 27, 34})
    if (ctx.units.open(ch, dir + "/ch" + std::to_string(ch), trelk::io::Access::Write) != 0) return false;
  ctx.numconst.unitsys = 1;
  ctx.numconst.pi = 3.141592653589793;
  trelk::report::UNITLABELS(ctx, 1, 0);

  const Layer layers[3] = {{0.0, 180.0, 1, 0.03, 6.0, 0.0, 0.01, 0.0, 0.0},
                           {180.0, 420.0, 4, 0.035, 0.0, 34.0, 0.0, 0.0, 0.0},
                           {420.0, 2000.0, 3, 0.04, 20.0, 0.0, 0.005, 0.0, 0.0}};
  auto& sl = ctx.soillayers;
  auto& sc = ctx.soilcurves;
  sl.NLAYER = 3;
  ctx.numconst.nlayers = 3;
  sc.SCNPTS = sc.SCWNPTS = 6;
  for (int i = 1; i <= 3; ++i) {
    const Layer& l = layers[i - 1];
    sl.XTOP(i) = l.top;
    sl.XBOT(i) = l.bot;
    sl.KSOIL(i) = l.code;
    for (int k : {2 * i - 1, 2 * i}) {
      sc.SCDEPTH(k) = sc.SCWDEPTH(k) = (k == 2 * i - 1) ? l.top : l.bot;
      sc.SCGAMMA(k) = l.gamma;
      sc.SCCOHES(k) = l.c;
      sc.SCPHI(k) = l.phi_deg * 3.141592653589793 / 180.0;
      sc.SCE50(k) = l.e50;
      sc.SCFMAX(k) = l.fmax;
      sc.SCQMAX(k) = l.qmax;
    }
  }

  constexpr double L = 600.0;
  auto& pt = ctx.piletypes;
  pt.PTKIND(1) = 1;
  pt.PTLENGTH(1) = L;
  pt.PTNINC(1) = 100;
  pt.PTINCLEN(1) = L / 100;
  pt.PTNSECT(1) = 1;
  auto& st = *ctx.psecttables;
  st.SECFROM(1, 1) = 0.0;
  st.SECTO(1, 1) = L;
  st.SECFROM(1, 2) = 1.2 * L;
  st.SECDIAM.top(1, 1) = st.SECDIAM.bot(1, 1) = 24.0;
  st.SECPERIM.top(1, 1) = st.SECPERIM.bot(1, 1) = 75.4;
  st.SECAREA.top(1, 1) = st.SECAREA.bot(1, 1) = 452.4;
  st.SECE.top(1, 1) = st.SECE.bot(1, 1) = 4e6;

  auto& A = ctx.arrays;
  A.PILEPROP(1) = 1;
  A.PILEHEADX(1) = 0.0;
  A.PILEGROUND(1) = 0.0;
  A.PILEANGLE(1) = 0.0;
  Branch9 loads, moves;
  int np = 0;
  AXIALLS(ctx, 1, 1, 1, 1, status, np, loads, moves);
  AXIALLS(ctx, 1, 2, 1, 1, status, np, loads, moves);
  A.PILELSUSER(1) = -1;
  return status == 0;
}

void BM_AxialDistribution(benchmark::State& state) {
  std::string tmpl = "/tmp/bench_axdistXXXXXX";
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("no temp dir");
    return;
  }
  auto ctx = std::make_unique<trelk::RunContext>();
  if (!build(*ctx, tmpl)) {
    state.SkipWithError("set-up failed");
    return;
  }
  auto s = std::make_unique<AxialScratch>();
  auto mv = std::make_unique<NodeSlots>();
  auto ld = std::make_unique<NodeSlots>();
  // Head movements inside both branches of the tables.
  const double h19 = ctx->arrays.AXTRCURV4(1, 19), h1 = ctx->arrays.AXTRCURV4(1, 1);
  const double d[6] = {0.3 * h19, 0.01 * h19, 0.7 * h19, 0.4 * h1, 0.05 * h1, 0.9 * h1};
  long calls = 0, passes = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    const double di = d[calls % 6];
    int status = 0;
    mv->fill(0.0);
    ld->fill(0.0);
    AXCURVES(*ctx, 1, 1, di, status, *s);
    AXSOLVE(*ctx, 1, 1, di, status, *s);
    AXDIST(*ctx, 1, 1, di, status, *s, *mv, *ld);
    benchmark::DoNotOptimize(ld->v[4]);
    passes += s->passes;
    ++calls;
    if (status != 0) {
      state.SkipWithError("status");
      break;
    }
  }
  const long allocs = g_allocs.load() - before;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / calls : 0.0;
  state.counters["passes_per_call"] = calls ? static_cast<double>(passes) / calls : 0.0;
  state.counters["solvstat"] = ctx->anlctl.solvstat;
}

}  // namespace

BENCHMARK(BM_AxialDistribution)->Unit(benchmark::kMicrosecond);
