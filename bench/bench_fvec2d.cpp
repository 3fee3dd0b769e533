// The planar group force FVEC2D of 400 pile rows (vertical and battered rows spread over
// 20 horizontal offsets, 100 increments each, heads fixed) in four layers of soft clay, at
// a cap displacement that makes every row's lateral solution iterate, on 1, 2, 4 and 8
// threads. Reported: the wall time per call (real time), and `identical`, 1 when the
// group force, every row's PHEADFVEC, the status and SOLVSTAT equal bit for bit those of
// the one-thread run.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/fvec2d.hpp"
#include "bench_common.hpp"

namespace {


constexpr int kRows = 400;


std::unique_ptr<trelk::RunContext> build_group() {
  auto ctx = std::make_unique<trelk::RunContext>();
  int status = 0;
  trelk::model::ALLOCMODEL(*ctx, status);
  ctx->run.numconst.unitsys = 1;
  ctx->run.numconst.pi = 3.141592653589793;
  ctx->run.anlctl.model = 2;
  trelk::bench::set_group_pile_in_soft_clay(*ctx);
  auto& A = ctx->run.arrays;
  for (int p = 1; p <= kRows; ++p) {
    A.PILEPROP(p) = 1;
    A.PILEX(p) = A.PILEHEADX(p) = 0.0;
    A.PILEGROUND(p) = 0.0;
    A.PILEHORZ(p) = 36.0 * ((p - 1) % 20) - 342.0;
    A.PILEANGLE(p) = A.PILEALPHA(p) = 0.1 * ((p - 1) % 3 - 1);
    A.PILEAXFAC(p) = A.PILENROW(p) = 1.0;
    A.PFACTP1(p) = A.PFACTY1(p) = 1.0;
    A.PILECONN(p) = 2;  // FIX
  }
  ctx->run.numconst.npiles = kRows;
  ctx->state.pilecase.piletol = 1e-5;
  ctx->state.pilecase.pitermax = 100;
  ctx->seams.procs = [] { return 8; };
  return ctx;
}

// Cap displacement: 0.5 in horizontally and a small rotation.
const std::array<double, 3> kCap{0.0, 0.5, 1e-4};

struct Result {
  std::vector<double> values;
  int solvstat = 0;
  bool operator==(const Result& o) const {
    return solvstat == o.solvstat && values.size() == o.values.size() &&
           std::memcmp(values.data(), o.values.data(), values.size() * sizeof(double)) == 0;
  }
};

Result run(trelk::RunContext& ctx) {
  std::array<double, 3> f{};
  int status = 0;
  ctx.state.pilestatus.solvstat = 0;
  trelk::analysis::FVEC2D(ctx, f, kCap, status);
  Result r;
  r.values.assign(f.begin(), f.end());
  for (int p = 1; p <= kRows; ++p)
    for (int i = 1; i <= 3; ++i) r.values.push_back(ctx.run.arrays.PHEADFVEC(p, i, 1));
  r.values.push_back(status);
  r.solvstat = ctx.state.pilestatus.solvstat;
  return r;
}

void BM_FVEC2D(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  auto ctx = build_group();
  ctx->run.ompctl.THRLIMIT = 1;
  const Result serial = run(*ctx);
  ctx->run.ompctl.THRLIMIT = threads;
  bool same = true;
  for (auto _ : state) {
    const Result r = run(*ctx);
    same = same && r == serial;
    benchmark::ClobberMemory();
  }
  state.counters["identical"] = same ? 1.0 : 0.0;
  state.counters["solvstat"] = serial.solvstat;
  state.counters["fy"] = serial.values[1];
  int s2 = 0;
  trelk::model::FREEMODEL(*ctx, s2);
}

BENCHMARK(BM_FVEC2D)->Name("FVEC2D")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
