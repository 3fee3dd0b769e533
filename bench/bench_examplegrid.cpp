// The cap iteration and the whole run on grids of the example's pile.
//
// The input is examples/group4.inp (four fixed-head steel pipe piles, 40 ft, 50
// increments, in one sand layer, one static load case in four load steps) with its four
// piles replaced by a k by k grid 6 ft apart (the example's own spacing; the 4-pile grid
// is the example itself), the cap grown with the grid and the loads scaled with the pile
// count, so that every pile carries the example's share. The case's thread limit is the
// benchmark's thread count.
//
//   CapIteration/piles:N/threads:T  one cap iteration: the wall time of the cap analysis's
//       load-step loop (group force, group tangent and the serial rest of every
//       iteration) over the whole case, divided by its number of iterations. The input
//       reading, the echo and the result pass are outside the timing.
//   Run/piles:N/limit:L  the whole run of the engine (input, echo, cap analysis, reports)
//       with the case thread limit L (0: the engine's default), real time and the
//       process's CPU time (every thread's).
//
// Run it against a build of main, interleaved, on a machine as quiet as can be had; the
// command lines are at the head of bench/compare_builds.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_runfolder.hpp"
#include "core/context.hpp"
#include "drivers/capsolve.hpp"
#include "drivers/capsolve_end.hpp"
#include "run/driver.hpp"
#include "soil/pycache.hpp"

#ifndef TRELK_SOURCE_DIR
#define TRELK_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using trelk::bench::RunFolder;

std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream f(p);
  std::vector<std::string> v;
  for (std::string line; std::getline(f, line);) v.push_back(line);
  return v;
}

std::string fmt(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// The example with a k by k grid of its pile (k = 2: the example's own four piles) and
// the case thread limit `limit`.
std::string grid_input(int k, int limit) {
  std::vector<std::string> in = read_lines(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
  const int n = k * k;
  const double scale = n / 4.0;
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string& line = in[i];
    if (line.rfind("SECTION 2:", 0) == 0 && k != 2) {
      out += line + "\n";
      const double side = 6.0 * k + 4.0;
      out += fmt(side) + " " + fmt(side) + " 3.0 0.0 0.0 0\n";
      ++i;
      continue;
    }
    if (line == "0 0 0 1 0 100 100") {
      out += "0 0 " + std::to_string(limit) + " 1 0 100 100\n";
      continue;
    }
    if (line.rfind("400000.0 20000.0 10000.0", 0) == 0) {
      out += fmt(400000.0 * scale) + " " + fmt(20000.0 * scale) + " " + fmt(10000.0 * scale) +
             " 0.0 0.0 0.0 0.0 0.0 0.0\n";
      continue;
    }
    if (line.rfind("SECTION 7:", 0) == 0 && k != 2) {
      out += line + "\n";
      const std::string head = in[i + 2], props = in[i + 3];
      out += std::to_string(n) + "\n";
      for (int a = 0; a < k; ++a) {
        for (int b = 0; b < k; ++b) {
          const double y = 6.0 * (a - (k - 1) / 2.0), z = 6.0 * (b - (k - 1) / 2.0);
          out += head + "\n" + props + "\n" + "0.0 " + fmt(y) + " " + fmt(z) + " 0.0 90.0 0.0 0.0\n";
        }
      }
      i += 1 + 3 * 4;  // the count and the example's four piles
      continue;
    }
    out += line + "\n";
  }
  return out;
}

int grid_side(int piles) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(piles)))); }

void BM_CapIteration(benchmark::State& state) {
  const int piles = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  RunFolder run(grid_input(grid_side(piles), threads), "trelk_grid");

  double loop_time = 0.0, force_time = 0.0, tangent_time = 0.0;
  long iterations = 0;
  int run_status = 0;
  for (auto _ : state) {
    auto ctx = std::make_unique<trelk::RunContext>();
    ctx->run.workdir = run.dir.string();
    double t_loop = 0.0;
    long its = 0, builds = 0;
    // The cap analysis of the case: its load-step loop timed, the tangent calls counted
    // (one per iteration), then the endings as the engine runs them.
    ctx->seams.capsolve = [&](trelk::RunContext& c, int kind, int& status, std::span<double, 6> loadout,
                                std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
                                std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags) {
      trelk::analysis::CapGroup base = trelk::analysis::pile_group();
      trelk::analysis::CapGroup counted{
          [&](trelk::RunContext& cc, trelk::analysis::CapVec F, trelk::analysis::CapVecIn u, int& s) {
            const double t0 = omp_get_wtime();
            base.force(cc, F, u, s);
            force_time += omp_get_wtime() - t0;
          },
          [&](trelk::RunContext& cc, trelk::analysis::CapMat K, trelk::analysis::CapVecIn u,
              trelk::analysis::CapVecIn dU, int i, int n, int& s) {
            ++its;
            const double t0 = omp_get_wtime();
            base.tangent(cc, K, u, dU, i, n, s);
            tangent_time += omp_get_wtime() - t0;
          }};
      trelk::analysis::CapLoopState st;
      const double t0 = omp_get_wtime();
      const bool go_on = trelk::analysis::capsolve_loop(c, st, kind, status, load, ptload, ptdisp, ptcoord, dofflags,
                                                        counted);
      t_loop += omp_get_wtime() - t0;
      for (const auto& store : c.state.pilecache.curves) {
        if (const auto* k = dynamic_cast<const trelk::soil::PyPileStore*>(store.get())) builds += k->builds;
      }
      if (go_on) {
        trelk::analysis::capsolve_ending(c, st, kind, status, loadout, dispout, load, ptload, ptdisp, ptcoord,
                                         dofflags);
      }
    };
    int status = 0;
    trelk::run::RUNANALYSIS(*ctx, status);
    run_status = status;
    state.counters["curve_builds"] = static_cast<double>(builds);
    const double per = its > 0 ? t_loop / static_cast<double>(its) : 0.0;
    state.SetIterationTime(per);
    loop_time += t_loop;
    iterations += its;
  }
  state.counters["cap_iterations"] = static_cast<double>(iterations) / static_cast<double>(state.iterations());
  state.counters["loop_s"] = loop_time / static_cast<double>(state.iterations());
  state.counters["force_share"] = loop_time > 0.0 ? force_time / loop_time : 0.0;
  state.counters["tangent_share"] = loop_time > 0.0 ? tangent_time / loop_time : 0.0;
  state.counters["status"] = run_status;
  if (run_status != 0) state.SkipWithError("the run did not complete");
}

void BM_Run(benchmark::State& state) {
  const int piles = static_cast<int>(state.range(0));
  const int limit = static_cast<int>(state.range(1));
  RunFolder run(grid_input(grid_side(piles), limit), "trelk_grid");
  trelk::bench::time_whole_runs(state, run);
}

void cap_iteration_args(benchmark::internal::Benchmark* b) {
  for (int piles : {4, 64, 400, 2500}) {
    for (int threads : {1, 2, 4, 8}) b->Args({piles, threads});
  }
}

BENCHMARK(BM_CapIteration)
    ->Name("CapIteration")
    ->ArgNames({"piles", "threads"})
    ->Apply(cap_iteration_args)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The example (4 piles) and a 16-pile grid, on the default threads and on one.
BENCHMARK(BM_Run)
    ->Name("Run")
    ->ArgNames({"piles", "limit"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
