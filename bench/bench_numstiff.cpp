// One cap iteration beyond the tenth with direction-dependent group factors (option 1) for
// 400 piles (a 20 by 20 grid 36 in apart, 24 in wide, 100 increments each, heads fixed) in
// four layers of soft clay, on 8 threads: the factor update at u, the group force FVEC,
// the pile stiffness STIFF and the group's numerical tangent NUMSTIFF (twelve factor
// updates and twelve group-force evaluations). The pieces are timed one by one within the
// iteration, as the cap iteration calls them; the factor cache is warm, as it is after the
// first iterations of a case. Reported (per iteration, milliseconds): iteration_ms (the
// four pieces), fvec_ms, stiff_ms, numstiff_ms, numstiff_evals_ms (its twelve group-force
// evaluations), factors_ms (the thirteen factor updates: the one at u and NUMSTIFF's
// twelve), and factors_first_ms, the first factor update of a run (empty cache).
#include <omp.h>

#include <array>
#include <memory>

#include "analysis/groupforce.hpp"
#include "analysis/numstiff.hpp"
#include "analysis/pmultdir.hpp"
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
  ctx->run.anlctl.model = 3;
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
  ctx->run.numconst.grpopt = 1;
  ctx->state.pilecase.piletol = 1e-5;
  ctx->state.pilecase.pitermax = 100;
  ctx->seams.procs = [] { return 8; };
  ctx->run.ompctl.THRLIMIT = 8;
  return ctx;
}

// Cap displacement: 0.5 in along Y, 0.2 in along Z and a small rotation about X; the last
// increment and the load of the level.
const std::array<double, 6> kCap{0.0, 0.5, 0.2, 1e-4, 0.0, 0.0};
const std::array<double, 6> kInc{1e-3, 2e-3, 1e-3, 1e-6, 0.0, 0.0};
const std::array<double, 6> kLoad{-100.0, 50.0, 20.0, 0.0, 0.0, 0.0};
constexpr int kIter = 12;

void BM_Iteration(benchmark::State& state) {
  auto ctx = build_group();
  auto& c = *ctx;
  double first = omp_get_wtime();
  trelk::analysis::PMULTDIR(c, kCap, kLoad);
  first = omp_get_wtime() - first;

  double t_fac = 0, t_fvec = 0, t_stiff = 0, t_num = 0, t_evals = 0;
  long n = 0;
  const trelk::analysis::CapForce timed = [&](trelk::RunContext& x, trelk::analysis::CapVec F,
                                              trelk::analysis::CapVecIn U, int& st) {
    const double t0 = omp_get_wtime();
    trelk::analysis::FVEC(x, F, U, st);
    t_evals += omp_get_wtime() - t0;
  };
  for (auto _ : state) {
    std::array<double, 6> F{};
    std::array<double, 36> K{}, Kn{};
    int status = 0;
    c.state.pilestatus.solvstat = 0;
    double t0 = omp_get_wtime();
    trelk::analysis::PMULTDIR(c, kCap, kLoad);
    double t1 = omp_get_wtime();
    t_fac += t1 - t0;
    trelk::analysis::FVEC(c, F, kCap, status);
    double t2 = omp_get_wtime();
    t_fvec += t2 - t1;
    trelk::analysis::STIFF(c, K, kCap, kInc, kIter, 0, status);
    double t3 = omp_get_wtime();
    t_stiff += t3 - t2;
    const double evals0 = t_evals;
    trelk::analysis::NUMSTIFF(c, Kn, kCap, kInc, kLoad, kIter, 0, status, timed);
    double t4 = omp_get_wtime();
    t_num += t4 - t3;
    // The rest of NUMSTIFF is its twelve factor updates (and the differencing).
    t_fac += (t4 - t3) - (t_evals - evals0);
    benchmark::DoNotOptimize(Kn);
    ++n;
  }
  const double ms = 1e3 / static_cast<double>(n);
  state.counters["iteration_ms"] = (t_fac + t_fvec + t_stiff + (t_evals)) * ms;
  state.counters["fvec_ms"] = t_fvec * ms;
  state.counters["stiff_ms"] = t_stiff * ms;
  state.counters["numstiff_ms"] = t_num * ms;
  state.counters["numstiff_evals_ms"] = t_evals * ms;
  state.counters["factors_ms"] = t_fac * ms;
  state.counters["factors_first_ms"] = first * 1e3;
  state.counters["solvstat"] = c.state.pilestatus.solvstat;
  int s2 = 0;
  trelk::model::FREEMODEL(c, s2);
}

BENCHMARK(BM_Iteration)->Name("CapIterationGroupFactors/threads:8")->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
