// The group force vector FVEC and the group stiffness STIFF of 400 piles (a 20 by 20 grid
// 36 in apart, 100 increments each, heads fixed) in four layers of soft clay, at a cap
// displacement that makes every pile's lateral solution iterate, on 1, 2, 4 and 8
// threads. Reported: the wall time per call (real time), and `identical`, 1 when the
// group vector (matrix), every pile's row and SOLVSTAT equal bit for bit those of the
// one-thread run.
#include <array>
#include <memory>
#include <vector>

#include "analysis/groupforce.hpp"
#include "bench_common.hpp"

namespace {


constexpr int kSide = 20;
constexpr int kPiles = kSide * kSide;


std::unique_ptr<trelk::RunContext> build_group() {
  auto ctx = std::make_unique<trelk::RunContext>();
  int status = 0;
  trelk::model::ALLOCMODEL(*ctx, status);
  ctx->run.numconst.unitsys = 1;
  ctx->run.numconst.pi = 3.141592653589793;
  trelk::bench::set_group_pile_in_soft_clay(*ctx);
  auto& A = ctx->run.arrays;
  for (int p = 1; p <= kPiles; ++p) {
    A.PILEPROP(p) = 1;
    A.PILEX(p) = A.PILEHEADX(p) = 0.0;
    A.PILEGROUND(p) = 0.0;
    A.PILEY(p) = 36.0 * ((p - 1) % kSide);
    A.PILEZ(p) = 36.0 * ((p - 1) / kSide);
    A.PILEBETA(p) = 1.5707963267948966;
    A.PILEAXFAC(p) = A.PILENROW(p) = 1.0;
    A.PFACTP1(p) = A.PFACTY1(p) = 1.0;
    A.PILECONN(p) = A.PILECONNY(p) = 2;  // FIX
  }
  ctx->run.numconst.npiles = kPiles;
  ctx->state.pilecase.piletol = 1e-5;
  ctx->state.pilecase.pitermax = 100;
  ctx->seams.procs = [] { return 8; };
  return ctx;
}

// Cap displacement: 0.5 in along Y, 0.2 in along Z and a small rotation about X.
const std::array<double, 6> kCap{0.0, 0.5, 0.2, 1e-4, 0.0, 0.0};

struct Result {
  std::vector<double> values;
  int solvstat = 0;
  bool operator==(const Result&) const = default;
};

Result run_fvec(trelk::RunContext& ctx) {
  std::array<double, 6> f{};
  int status = 0;
  ctx.state.pilestatus.solvstat = 0;
  trelk::analysis::FVEC(ctx, f, kCap, status);
  Result r;
  r.values.assign(f.begin(), f.end());
  for (int p = 1; p <= kPiles; ++p) {
    for (int i = 1; i <= 6; ++i) r.values.push_back(ctx.run.arrays.PHEADFVEC(p, i, 1));
  }
  r.values.push_back(status);
  r.solvstat = ctx.state.pilestatus.solvstat;
  return r;
}

Result run_stiff(trelk::RunContext& ctx) {
  std::array<double, 36> K{};
  const std::array<double, 6> dU{0.01, 0.01, 0.01, 1e-5, 0.0, 0.0};
  int status = 0;
  ctx.state.pilestatus.solvstat = 0;
  trelk::analysis::STIFF(ctx, K, kCap, dU, 3, 0, status);
  Result r;
  r.values.assign(K.begin(), K.end());
  for (int p = 1; p <= kPiles; ++p) {
    for (int j = 1; j <= 6; ++j) {
      for (int i = 1; i <= 6; ++i) r.values.push_back(ctx.run.arrays.PHEADKGRP(p, i, j));
    }
  }
  r.values.push_back(status);
  r.solvstat = ctx.state.pilestatus.solvstat;
  return r;
}

template <Result (*Run)(trelk::RunContext&)>
void BM_Group(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  auto ctx = build_group();
  ctx->run.ompctl.THRLIMIT = 1;
  const Result serial = Run(*ctx);
  ctx->run.ompctl.THRLIMIT = threads;
  bool same = true;
  for (auto _ : state) {
    const Result r = Run(*ctx);
    same = same && r == serial;
    benchmark::ClobberMemory();
  }
  state.counters["identical"] = same ? 1.0 : 0.0;
  state.counters["solvstat"] = serial.solvstat;
  int s2 = 0;
  trelk::model::FREEMODEL(*ctx, s2);
}

BENCHMARK(BM_Group<run_fvec>)->Name("FVEC")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group<run_stiff>)->Name("STIFF")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()
    ->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
