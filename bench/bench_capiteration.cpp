// One cap iteration of the spatial cap analysis on the 400-pile group of the group
// benchmarks (a 20 by 20 grid 36 in apart, 100 increments each, heads fixed, four layers
// of soft clay) on 8 threads. The load-step loop is run with an iteration limit of 1 and
// a smallest step that stops it after its first step fails, so every call runs exactly
// two iterations: the first at zero displacement, the second at the first Newton
// update. One call before the timing touches the model arrays first. Reported: the wall
// time per iteration (real time / 2), and the shares of the group force (FVEC), the group
// tangent (STIFF) and the rest of the iteration. TRELK_BENCH_DIR names the folder of the
// run's files (the system's temporary folder otherwise).
#include <omp.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_common.hpp"
#include "drivers/capsolve.hpp"
#include "model/channels.hpp"
#include "run/inputedit.hpp"

namespace {

constexpr int kSide = 20;
constexpr int kPiles = kSide * kSide;

std::unique_ptr<trelk::RunContext> build_group(const std::string& dir) {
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
  ctx->run.ompctl.THRLIMIT = 8;

  ctx->run.workdir = dir;
  ctx->run.filenames.records(trelk::model::frec::WARNSCRATCH) = "warn.scr";
  ctx->run.filenames.records(trelk::model::frec::PROGRESSFILE) = "progress.txt";
  ctx->run.filenames.records(trelk::model::frec::STOPFILE) = "stop.txt";
  auto& c = ctx->state.capctl;
  c.CAPTOL = 1e-30;
  c.STEPFIRST = 1.0;
  c.STEPMIN = 0.9;
  c.CAPITMAX = 1;
  ctx->state.casecount.caseno = edit_input(*ctx).runcount.ncases = 1;
  ctx->state.stepctl.PTCOUNT = ctx->state.stepctl.PTINDEX = 1;
  return ctx;
}

void BM_CapIteration(benchmark::State& state) {
  const std::string dir = (std::filesystem::path(std::getenv("TRELK_BENCH_DIR") ? std::getenv("TRELK_BENCH_DIR") : std::filesystem::temp_directory_path().string()) / "trelk_bench_capiteration").string();
  std::filesystem::create_directories(dir);
  auto ctx = build_group(dir);

  double t_force = 0.0, t_tangent = 0.0;
  trelk::analysis::CapGroup base = trelk::analysis::pile_group();
  trelk::analysis::CapGroup timed;
  timed.force = [&](trelk::RunContext& c, trelk::analysis::CapVec F, trelk::analysis::CapVecIn u, int& s) {
    const double t0 = omp_get_wtime();
    base.force(c, F, u, s);
    t_force += omp_get_wtime() - t0;
  };
  timed.tangent = [&](trelk::RunContext& c, trelk::analysis::CapMat K, trelk::analysis::CapVecIn u,
                      trelk::analysis::CapVecIn dU, int i, int n, int& s) {
    const double t0 = omp_get_wtime();
    base.tangent(c, K, u, dU, i, n, s);
    t_tangent += omp_get_wtime() - t0;
  };

  double t_total = 0.0;
  long iterations = 0;
  int sstop = 0, status = 0;
  auto call = [&] {
    // Lateral and vertical load at the origin: every pile's lateral solution iterates.
    std::array<double, 6> load{4e6, 2e6, 8e5, 0.0, 0.0, 0.0}, ptload{}, ptdisp{};
    std::array<double, 3> ptcoord{};
    std::array<int, 6> flags{1, 1, 1, 1, 1, 1};
    trelk::analysis::CapLoopState st;
    status = 0;
    const double t0 = omp_get_wtime();
    trelk::analysis::capsolve_loop(*ctx, st, 0, status, load, ptload, ptdisp, ptcoord, flags, timed);
    t_total += omp_get_wtime() - t0;
    iterations += st.i;
    sstop = st.SSTOP;
  };
  // A first call outside the timing: the model arrays are touched for the first time.
  call();
  t_total = t_force = t_tangent = 0.0;
  iterations = 0;
  for (auto _ : state) {
    call();
    benchmark::ClobberMemory();
  }
  const double per = t_total / static_cast<double>(iterations);
  state.counters["iteration_ms"] = 1e3 * per;
  state.counters["fvec_share"] = t_force / t_total;
  state.counters["stiff_share"] = t_tangent / t_total;
  state.counters["rest_share"] = 1.0 - (t_force + t_tangent) / t_total;
  state.counters["iterations_per_call"] = static_cast<double>(iterations) / static_cast<double>(state.iterations());
  state.counters["status"] = status;
  state.counters["sstop"] = sstop;
  int s2 = 0;
  trelk::model::FREEMODEL(*ctx, s2);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_CapIteration)->Name("CapIteration/threads:8")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
