// Formatted writes of a result-table row, "(5X,I6,6X,1P,6(G12.5,2X))" with one integer
// and six reals of mixed magnitude, to a file through a big-buffered unit.
// Rows per second: the items_per_second counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "io/format.hpp"
#include "io/units.hpp"

using namespace trelk::io;

namespace {

// The fixed seed gives the same values on every run; a mantissa in [1, 10) times 10^e with e from
// -8 to 8, half of them negative and about one in fifty zero, so the G12.5 edit takes both its
// fixed and its exponent forms.
std::vector<double> mixed_values(std::size_t n) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> ex(-8, 8);
  std::vector<double> v(n);
  for (auto& x : v) {
    x = mant(rng) * std::pow(10.0, ex(rng));
    if (rng() % 2) x = -x;
    if (rng() % 50 == 0) x = 0.0;
  }
  return v;
}

// The process id in the name keeps concurrent runs from writing to the same file.
std::string temp_path(const char* name) {
  const char* d = std::getenv("TMPDIR");
  return std::string(d ? d : "/tmp") + "/" + name + "." + std::to_string(::getpid());
}

void BM_FormattedRowsToFile(benchmark::State& state) {
  // Being static, the format is parsed only on the first call, so parsing stays out of the timing.
  static const Format f("(5X,I6,6X,1P,6(G12.5,2X))");
  const std::vector<double> v = mixed_values(6 * 4096);
  const std::string path = temp_path("bench_format.txt");
  Units u;
  if (u.open(16, path, Access::Write, Form::Formatted, true) != 0) {
    state.SkipWithError("cannot open the output file");
    return;
  }
  std::size_t row = 0;
  for (auto _ : state) {
    // The row index wraps at 4096, so row 4096 reuses the six values of row 0; the integer wraps
    // at 1000000, so it never needs more than the six digits of I6.
    const double* x = &v[(row % 4096) * 6];
    write(u, 16, f, static_cast<int>(row % 1000000), x[0], x[1], x[2], x[3], x[4], x[5]);
    ++row;
  }
  u.close(16);
  std::remove(path.c_str());
  // One row is written per iteration, so items_per_second reads as rows per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormattedRowsToFile)->MinTime(1.0)->UseRealTime();

// The same rows formatted to a string only (no file): the formatter's own cost.
void BM_FormattedRowsToString(benchmark::State& state) {
  static const Format f("(5X,I6,6X,1P,6(G12.5,2X))");
  const std::vector<double> v = mixed_values(6 * 4096);
  std::string open;
  std::vector<std::string> lines;
  // lines is cleared after each row, so the vector keeps its capacity across iterations.
  lines.reserve(1);
  std::size_t row = 0;
  for (auto _ : state) {
    const double* x = &v[(row % 4096) * 6];
    const Item items[] = {static_cast<int>(row % 1000000), x[0], x[1], x[2], x[3], x[4], x[5]};
    bool leaves = false;
    f.apply(items, 7, open, lines, leaves);
    // This reads the last line produced, so it relies on apply emitting at least one line for the
    // row.
    benchmark::DoNotOptimize(lines.back().data());
    lines.clear();
    ++row;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormattedRowsToString)->MinTime(0.5)->UseRealTime();

// The same write compiled with gfortran -O2 on this machine, for comparison in the same
// run: the program times its own loop and prints rows per second, reported here as the
// rows_per_second counter. Skipped when gfortran is missing.
const char* kFortranBench = R"(program fbench
  implicit none
  integer, parameter :: n = 1000000
  real(8) :: v(6*4096), m, t
  integer :: i, k, e
  integer(8) :: c0, c1, rate
  do i = 1, 6*4096
    call random_number(m)
    call random_number(t)
    e = int(t*17.0d0) - 8
    v(i) = (1.0d0 + 9.0d0*m) * 10.0d0**e
    call random_number(t)
    if (t < 0.5d0) v(i) = -v(i)
    call random_number(t)
    if (t < 0.02d0) v(i) = 0.0d0
  end do
  open(16, file='fbench_out.txt', status='replace')
  call system_clock(c0, rate)
  do i = 0, n-1
    k = mod(i, 4096)*6
    write(16, '(5X,I6,6X,1P,6(G12.5,2X))') mod(i,1000000), v(k+1), v(k+2), v(k+3), v(k+4), v(k+5), v(k+6)
  end do
  close(16, status='delete')
  call system_clock(c1)
  print '(F14.0)', dble(n) / (dble(c1-c0)/dble(rate))
end program
)";

// Checks for gfortran, compiles the embedded program in a scratch folder, then runs it and reads
// the rate it prints; the program times only its own million writes, so compilation and process
// start stay out of the rate.
void BM_GfortranRowsToFile(benchmark::State& state) {
  if (std::system("command -v gfortran >/dev/null 2>&1") != 0) {
    state.SkipWithError("gfortran is not installed: no comparison");
    return;
  }
  const std::string dir = temp_path("bench_format_f");
  const std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  {
    std::ofstream f(dir + "/fbench.f90");
    f << kFortranBench;
  }
  const std::string build = "cd '" + dir + "' && gfortran -O2 -o fbench fbench.f90";
  if (std::system(build.c_str()) != 0) {
    state.SkipWithError("gfortran could not build the comparison program");
    return;
  }
  double rate = 0;
  for (auto _ : state) {
    const std::string run = "cd '" + dir + "' && ./fbench > rate.txt";
    // A failed run ends the loop and leaves rate at its last value, which is 0 if no run
    // succeeded.
    if (std::system(run.c_str()) != 0) break;
    std::ifstream in(dir + "/rate.txt");
    in >> rate;
  }
  const std::string rm = "rm -rf '" + dir + "'";
  // A failure to remove the folder is ignored.
  if (std::system(rm.c_str()) != 0) { /* scratch only */ }
  state.counters["rows_per_second"] = rate;
}
// A single iteration, because each run of the program already writes a million rows.
BENCHMARK(BM_GfortranRowsToFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
