// The spatial result report of one load case for 2500 piles of 200 increments with print
// option 2 (pile-head and along-pile tables of every pile, every node), with one and with
// two threads per pile region. The files go to a fresh folder under the temporary folder.
// rows_per_second counts every line the report writes (RESULTTABLES, PILESCRATCH and
// RESULTSFILE).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_common.hpp"
#include "report/common/labels.hpp"
#include "report/spatial/envewr.hpp"
#include "run/inputedit.hpp"

namespace {

long count_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  long n = 0;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) n += buf[i] == '\n';
  }
  return n;
}

void BM_Envewr(benchmark::State& state) {
  const int procs = static_cast<int>(state.range(0));  // 2 gives one thread, 3 gives two
  auto ctx = std::make_unique<trelk::RunContext>();
  int status = 0;
  trelk::model::ALLOCMODEL(*ctx, status);
  if (status != 0) {
    state.SkipWithError("allocation failed");
    return;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "trelk_bench_envewrXXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  constexpr int kPiles = trelk::model::kMaxPiles;
  constexpr int kInc = 200;
  ctx->run.numconst.npiles = kPiles;
  ctx->run.numconst.unitsys = 1;
  ctx->run.anlctl.model = 3;
  ctx->run.anlctl.axvarflag = 1;
  ctx->run.anlctl.ctl(20) = 1;
  trelk::report::UNITLABELS(*ctx, 1, 1);
  trelk::report::COLLABELS(*ctx, 3);
  ctx->tables.piletypes.PTNINC(1) = kInc;
  ctx->tables.piletypes.PTINCLEN(1) = 12.0;
  ctx->state.casecount.caseno = 1;
  for (int q = 1; q <= 25; ++q) edit_input(*ctx).caseset.lcase(1).resultsel(q) = 1;
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->state.reportwords.PRINTSTEP = 1;
  ctx->seams.procs = [procs] { return procs; };
  auto& a = ctx->run.arrays;
  for (int p = 1; p <= kPiles; ++p) {
    a.PILEPROP(p) = 1;
    for (int k = 1; k <= 13; ++k) {
      a.PHEADVAL2(p, k) = 1.25 * k + 1e-3 * p;
      a.PHEADVAL1(p, k) = -0.75 * k + 1e-3 * p;
    }
    for (int s = 4; s <= kInc + 4; ++s)
      for (int q = 1; q <= 29; ++q) a.NODERES(p, s, q) = (q <= 8 ? 1e-4 : 1e3) * (q + 0.01 * s) + p;
  }
  ctx->run.filenames.records(17) = dir + "/scratch.txt";
  long rows = 0;
  for (auto _ : state) {
    ctx->run.units.open(14, dir + "/tables.txt", trelk::io::Access::Write, trelk::io::Form::Formatted, true);
    ctx->run.units.open(16, dir + "/results.txt", trelk::io::Access::Write, trelk::io::Form::Formatted, true);
    trelk::report::ENVEWR(*ctx, 0, 0);
    ctx->run.units.close(14);
    ctx->run.units.close(16);
    state.PauseTiming();
    rows += count_lines(dir + "/tables.txt") + count_lines(dir + "/results.txt") + count_lines(dir + "/scratch.txt");
    state.ResumeTiming();
  }
  state.counters["threads"] = ctx->run.threadctl.nthreads;
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  ctx->run.units.close_all();
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_Envewr)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
