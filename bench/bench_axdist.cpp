// AXCURVES + AXSOLVE + AXDIST for one pile of 100 increments in three layers, as the axial
// response calls them in every iteration of the cap when the case includes the variation
// of axial load along the piles. The head movement cycles through compression and
// pull-out values inside the tables. The counter allocs_per_call counts the heap
// allocations made inside the timed calls: it must be 0.
#include <stdlib.h>

#include <memory>
#include <string>

#include "bench_common.hpp"
#include "io/units.hpp"
#include "loadtransfer/axdist.hpp"
#include "report/common/labels.hpp"
#include "run/files.hpp"

namespace {

using namespace trelk::loadtransfer;
using Branch9 = trelk::model::FixedArray<double, 1, kBranchPoints>;
namespace fch = trelk::run::fch;

// A driven pile of 600 in in 100 increments (head at the ground line) in soft clay over
// sand over stiff clay; the load-settlement curve of its property is generated first, as
// the input echo does, so that the tables the search starts from are filled.
bool build(trelk::RunContext& ctx, const std::string& dir) {
  int status = 0;
  trelk::model::ALLOCMODEL(ctx, status);
  if (status != 0) return false;
  for (int ch : {fch::RUNTIMEFILE, fch::RESULTSFILE, fch::LOADXFERFILE, fch::TZDEPTHFILE, fch::TZLISTFILE})
    if (ctx.run.units.open(ch, dir + "/ch" + std::to_string(ch), trelk::io::Access::Write) != 0) return false;
  ctx.run.numconst.unitsys = 1;
  ctx.run.numconst.pi = 3.141592653589793;
  trelk::report::UNITLABELS(ctx, 1, 0);

  trelk::bench::set_soil(
      ctx, {{.top = 0.0, .bot = 180.0, .code = 1, .gamma = 0.03, .c = 6.0, .e50 = 0.01},
            {.top = 180.0, .bot = 420.0, .code = 4, .gamma = 0.035, .phi_deg = 34.0},
            {.top = 420.0, .bot = 2000.0, .code = 3, .gamma = 0.04, .c = 20.0, .e50 = 0.005}});

  constexpr double L = 600.0;
  trelk::bench::set_pile(ctx, 100, L / 100, 24.0, 0.0);
  ctx.tables.piletypes.PTKIND(1) = 1;
  auto& st = *ctx.tables.psecttables;
  st.SECFROM(1, 2) = 1.2 * L;
  st.SECPERIM.top(1, 1) = st.SECPERIM.bot(1, 1) = 75.4;
  st.SECAREA.top(1, 1) = st.SECAREA.bot(1, 1) = 452.4;
  st.SECE.top(1, 1) = st.SECE.bot(1, 1) = 4e6;
  auto& A = ctx.run.arrays;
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
  const double h19 = ctx->run.arrays.AXTRCURV4(1, 19), h1 = ctx->run.arrays.AXTRCURV4(1, 1);
  const double d[6] = {0.3 * h19, 0.01 * h19, 0.7 * h19, 0.4 * h1, 0.05 * h1, 0.9 * h1};
  long calls = 0, passes = 0;
  const long before = trelk::bench::allocations();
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
  const long allocs = trelk::bench::allocations() - before;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / calls : 0.0;
  state.counters["passes_per_call"] = calls ? static_cast<double>(passes) / calls : 0.0;
  state.counters["solvstat"] = ctx->state.pilestatus.solvstat;
}

}  // namespace

BENCHMARK(BM_AxialDistribution)->Unit(benchmark::kMicrosecond);
