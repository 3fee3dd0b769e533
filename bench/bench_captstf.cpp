// CAPTSTF for 2500 spatial piles of 200 increments: the pile-head stiffness of every pile
// by condensation, its transfer to the cap origin and the sum, with the reports written
// to the null device. Argument: the number of threads of the pile loop (1, then every
// processor).
#include <omp.h>

#include <array>
#include <cmath>
#include <memory>

#include "bench_common.hpp"
#include "capstiff/captstf.hpp"
#include "run/files.hpp"

namespace {

// Builds the whole model once outside the timed loop, so each timed iteration measures only one
// CAPTSTF call over every pile, with the thread count taken from the benchmark argument.
void BM_Captstf(benchmark::State& state) {
  auto ctx = std::make_unique<trelk::RunContext>();
  int status = 0;
  trelk::model::ALLOCMODEL(*ctx, status);
  if (status != 0) {
    state.SkipWithError("allocation failed");
    return;
  }
  namespace fch = trelk::run::fch;
  // If any of the five channels cannot be opened, the benchmark is skipped rather than run with a
  // missing report channel.
  for (int ch : {fch::STIFFDUMP, fch::EQMATRIXFILE, fch::RESULTSFILE, fch::SUMMARYFILE, fch::RESULTTABLES}) {
    if (ctx->run.units.open(ch, "/dev/null", trelk::io::Access::Write) != 0) {
      state.SkipWithError("cannot open the null device");
      return;
    }
  }
  ctx->run.anlctl.model = 3;
  constexpr int kPiles = trelk::model::kMaxPiles;
  constexpr int kInc = 200;
  ctx->run.numconst.npiles = kPiles;
  // Two pile types of 200 increments each: type 1 is 40 long (increment 0.2) and type 2 is 80 long
  // (increment 0.4), with both bending stiffnesses falling from top to bottom and scaled by t.
  for (int t = 1; t <= 2; ++t) {
    const double length = 40.0 * t;
    ctx->tables.piletypes.PTNINC(t) = kInc;
    ctx->tables.piletypes.PTLENGTH(t) = length;
    ctx->tables.piletypes.PTINCLEN(t) = length / kInc;
    ctx->tables.piletypes.PTNSECT(t) = 1;
    auto& ps = *ctx->tables.psecttables;
    ps.SECFROM(t, 1) = 0.0;
    ps.SECTO(t, 1) = length;
    ps.SECEI1.top(t, 1) = 3.0e6 * t;
    ps.SECEI1.bot(t, 1) = 1.0e6 * t;
    ps.SECEI2.top(t, 1) = 2.0e6 * t;
    ps.SECEI2.bot(t, 1) = 1.5e6 * t;
  }
  auto& A = ctx->run.arrays;
  for (int p = 1; p <= kPiles; ++p) {
    // p % 2 + 1 alternates the types: odd piles get type 2 and even piles get type 1.
    const int t = p % 2 + 1;
    const double h = ctx->tables.piletypes.PTINCLEN(t);
    A.PILEPROP(p) = t;
    A.PILECONN(p) = 2;
    A.PILECONNY(p) = 2;
    // k runs from 0 to kInc, so the 201 nodes of a pile fill indices 1 to 201.
    for (int k = 0; k <= kInc; ++k) {
      A.NODEXP(p, k + 1) = k * h;
      A.NODEDEPTH(p, k + 1) = k * h;
      A.EQKNODE(p, k + 1) = 100.0 + k;
    }
    A.EQKTOP1(p) = 10.0 * (p % 5);
    A.EQKTOP2(p) = 1e5 + p;
    A.EQKTOP3(p) = 1e4;
    // Fifty piles per row on a 0.5 grid; pile 51 sits at y = -11.5, z = -11.5, and pile 2500 at y
    // = -12, z = 13.
    A.PILEY(p) = 0.5 * (p % 50) - 12.0;
    A.PILEZ(p) = 0.5 * (p / 50) - 12.0;
    // Angles cycle with p % 13 and p % 19, so neighbouring piles get different orientations.
    A.PILEALPHA(p) = 0.1 * (p % 13);
    A.PILEBETA(p) = 1.3 + 0.01 * (p % 19);
  }
  ctx->run.threadctl.nthreads = static_cast<int>(state.range(0));
  trelk::capstiff::PointRow row;
  row(1) = 1.0;
  const std::array<double, 6> load{}, disp{};
  std::array<double, 36> K{};
  for (auto _ : state) {
    trelk::capstiff::CAPTSTF(*ctx, 1, 1, 1, 1.0, row, load, disp, K);
    benchmark::DoNotOptimize(K.data());
  }
  state.counters["threads"] = static_cast<double>(state.range(0));
  ctx->run.units.close_all();
  trelk::model::FREEMODEL(*ctx, status);
}

// One thread, then as many threads as the machine has processors; real time is used because the
// pile loop runs on several threads.
BENCHMARK(BM_Captstf)->Arg(1)->Arg(omp_get_num_procs())->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
