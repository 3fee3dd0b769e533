// Whole runs under a twist with group-factor option 1: what a torsion moment on the cap
// costs where the factors follow the pile heads' movement.
//
// The groups are 610 mm steel pipes (12.7 mm wall, fixed heads, two increments a metre) 2 m
// apart in one clay layer, SI units, one load case at the origin (the inputs of the tests'
// steel_pipe_input.hpp):
//
//   TwistRun/case:0  2 x 2, 18 m, FY 125.6 kN and MX 480 kN m, first step 1.0 (the load
//                    where the translation along Y reaches the twist's movement of the heads)
//   TwistRun/case:1  3 x 3, 30 m, MX 1080 kN m alone, first step 0.1
//   TwistRun/case:2  3 x 3, 30 m, FX 2000 kN and MX 800 kN m, first step 0.1
//   TwistRun/case:3  nine piles at Y in {-3, 0, 2} m, Z in {-2, 0, 2.5} m, 12 m, stiff clay
//                    with free water, FX 1800 kN and MX -1080 kN m, first step 0.1
//   TwistRun/case:4  5 x 5, 18 m, FY 150 kN and MX 800 kN m, first step 0.25
//   TwistRun/case:5  10 x 10, 18 m, FY 600 kN and MX 3000 kN m, first step 0.25
//
// Each is the whole run of the engine (input, echo, cap analysis, reports) on the engine's
// default threads: real time and the process's CPU time. Run it against another build,
// interleaved, with bench/compare_builds:
//   bench/compare_builds /tmp/before/build/bench/bench_twistrun build/bench/bench_twistrun 5
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench_runfolder.hpp"
#include "core/context.hpp"
#include "run/driver.hpp"

namespace {

namespace fs = std::filesystem;
using trelk::bench::RunFolder;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

struct Case {
  std::vector<std::pair<double, double>> heads;  // (Y, Z) of the pile heads
  double length;
  int code;  // soil model of the layer
  double fx, fy, mx, first;
};

std::vector<std::pair<double, double>> grid(int n) {
  std::vector<std::pair<double, double>> h;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) h.emplace_back(2.0 * i - (n - 1), 2.0 * j - (n - 1));
  return h;
}

Case twist_case(int k) {
  switch (k) {
    case 0: return {grid(2), 18.0, 1, 0.0, 125.6, 480.0, 1.0};
    case 1: return {grid(3), 30.0, 1, 0.0, 0.0, 1080.0, 0.1};
    case 2: return {grid(3), 30.0, 1, 2000.0, 0.0, 800.0, 0.1};
    case 3: {
      std::vector<std::pair<double, double>> h;
      for (double z : {-2.0, 0.0, 2.5})
        for (double y : {-3.0, 0.0, 2.0}) h.emplace_back(y, z);
      return {h, 12.0, 3, 1800.0, 0.0, -1080.0, 0.1};
    }
    case 4: return {grid(5), 18.0, 1, 0.0, 150.0, 800.0, 0.25};
    default: return {grid(10), 18.0, 1, 0.0, 600.0, 3000.0, 0.25};
  }
}

std::string input(const Case& c) {
  std::ostringstream s;
  s << "STEEL PIPES 610 MM, FIXED HEADS, ONE CLAY LAYER\nSI UNITS, GROUP FACTORS OPTION 1 UNDER A TWIST\n";
  s << "SECTION 1\n2 3 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "SECTION 2\n25.0 25.0 1.5 0.0 0.0 0\n";
  s << "SECTION 3\n1 0 0 1 0\n0 0 0 1 0 100 100\n1e-05 1e-07 " << num(c.first) << " 0.01\nCASE ONE\n";
  s << "1 0 0 0 0 0 0 0\n2 1 1.0 0 0.0 0.0 0 0 0 0 0\n0\n25*1\n";
  s << "1\n" << num(c.fx) << " " << num(c.fy) << " 0.0 0.0 0.0 " << num(c.mx) << " 0.0 0.0 0.0\n0\n0\n0\n0\n";
  s << "SECTION 4\n0 0 0 1 0\nSECTION 5\n0\nSECTION 6\n0\n";
  s << "SECTION 7\n" << c.heads.size() << "\n";
  for (const auto& [y, z] : c.heads)
    s << "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 " << num(y) << " " << num(z) << " 0.0 90.0 0.0 0.0\n";
  s << "SECTION 8\n1\n1 1\n" << static_cast<int>(2.0 * c.length + 0.5) << " " << num(c.length) << " 1\n0.0 "
    << num(c.length) << " 1\n";
  s << "SECTION 9\n1\n0 0 1 0\nSTEEL PIPE 610 X 12.7\n610.0 584.6 0.0 0.0 0.0 0.0 0.0 0.0\n";
  s << "77.0E6 23831.0 1.0633E9 1.0633E9 0.0 1.6375E5 1563.0 2470.0 200.0E6 0.0 1916.0 0 1563.0 2470.0 0\n";
  s << "0 0 0.0 0 0 0\nNONE\n";
  s << "SECTION 10\n1\n1 " << c.code << "\n0.0 40.0\n2 9\n";
  s << "8.0 30.0 30.0 20000.0 0.0 0.0 0.5 30.0 1000.0\n8.0 60.0 30.0 20000.0 0.0 0.0 0.5 30.0 1000.0\n";
  s << "SECTION 13\n1\n1\nSECTION 14\n1\n1\nSECTION 17\n0\nSECTION 18\n0\nSECTION 19\n0\n";
  return s.str();
}

void BM_TwistRun(benchmark::State& state) {
  RunFolder run(input(twist_case(static_cast<int>(state.range(0)))), "trelk_twist");
  trelk::bench::time_whole_runs(state, run);
}

BENCHMARK(BM_TwistRun)
    ->Name("TwistRun")
    ->ArgNames({"case"})
    ->DenseRange(0, 5)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
