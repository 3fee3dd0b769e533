// GRPPMULT1 for a spatial group of 2500 piles on a 50 x 50 grid at 3 diameters' spacing.
// BM_GrpFirstCall computes the factors (the kept factors are dropped before every call);
// BM_GrpRepeatedCall is the call of every cap iteration with the same sign, which finds
// the factors kept for that sign; BM_GrpAlternatingSign alternates the sign, as when
// the cap movement changes direction between iterations.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "soil/grpfactors.hpp"

namespace {

constexpr double kDiameter = 12.0;

struct Group {
  trelk::RunContext ctx;
  Group() {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ctx.run.anlctl.model = 3;
    ctx.run.anlctl.ctl(14) = 1;
    ctx.tables.psecttables->SECDIAM.top(1, 1) = kDiameter;
    auto& A = ctx.run.arrays;
    int i = 0;
    for (int r = 0; r < 50; ++r) {
      for (int c = 0; c < 50; ++c) {
        ++i;
        A.PILEY(i) = 3.0 * kDiameter * r;
        A.PILEZ(i) = 3.0 * kDiameter * c;
        A.PILENROW(i) = 1.0;
        A.PILEPROP(i) = 1;
      }
    }
    ctx.run.numconst.npiles = i;
  }
  ~Group() {
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
  }
};

void BM_GrpFirstCall(benchmark::State& st) {
  Group g;
  const double sign = 1.0;
  for (auto _ : st) {
    g.ctx.state.grpcache = trelk::soil::GrpFactorCache{};
    trelk::soil::GRPPMULT1(g.ctx, sign);
    benchmark::DoNotOptimize(g.ctx.run.arrays.PFACTP1(1));
  }
}
BENCHMARK(BM_GrpFirstCall)->Unit(benchmark::kMillisecond);

void BM_GrpRepeatedCall(benchmark::State& st) {
  Group g;
  const double sign = 1.0;
  trelk::soil::GRPPMULT1(g.ctx, sign);
  for (auto _ : st) {
    trelk::soil::GRPPMULT1(g.ctx, sign);
    benchmark::DoNotOptimize(g.ctx.run.arrays.PFACTP1(1));
  }
}
BENCHMARK(BM_GrpRepeatedCall)->Unit(benchmark::kMicrosecond);

void BM_GrpAlternatingSign(benchmark::State& st) {
  Group g;
  double sign = 1.0;
  for (auto _ : st) {
    trelk::soil::GRPPMULT1(g.ctx, sign);
    sign = -sign;
    benchmark::DoNotOptimize(g.ctx.run.arrays.PFACTP1(1));
  }
}
BENCHMARK(BM_GrpAlternatingSign)->Unit(benchmark::kMicrosecond);

}  // namespace
