// The whole finite-element solution of a simply supported square plate (an 8 x 8 mesh of
// 8-node elements, 2 x 2 points, a uniform load, one increment): reading the input,
// two Newton iterations, the results tables and the step data, files included.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench_common.hpp"
#include "slab/slabfem.hpp"

namespace {

using namespace trelk;

// Builds the input text for an n x n plate over the unit square, with mid-side nodes. Rows
// alternate: even rows hold 2n+1 nodes at spacing h/2, and odd rows hold n+1 nodes at spacing h.
// For n = 8 that is 9*17 + 8*9 = 225 nodes and 64 elements.
std::string plate_input(int n) {
  const double h = 1.0 / n;
  std::vector<std::pair<double, double>> nodes;
  std::vector<std::vector<int>> elems;
  for (int r = 0; r <= 2 * n; ++r) {
    if (r % 2 == 0) {
      for (int i = 0; i <= 2 * n; ++i) nodes.emplace_back(0.5 * i * h, 0.5 * r * h);
    } else {
      for (int i = 0; i <= n; ++i) nodes.emplace_back(i * h, 0.5 * r * h);
    }
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      // One row band holds 3n+2 nodes. b is the lower-left corner, t is the corner one band above,
      // and mid is the node just before the band's mid-side row. For n = 8, j = i = 1 this gives b
      // = 1, t = 27, mid = 18 and nodes {1,3,29,27,2,19,28,18}: the corners first, then the
      // mid-sides, bottom, right, top and left.
      const int b = 1 + (j - 1) * (3 * n + 2) + 2 * (i - 1);
      const int t = b + 3 * n + 2;
      const int mid = (j - 1) * (3 * n + 2) + 2 * n + 1 + i;
      elems.push_back({b, b + 2, t + 2, t, b + 1, mid + 1, t + 1, mid});
    }
  }
  std::ostringstream o;
  // Seventeen significant digits write each coordinate so that it reads back as the same double.
  o.precision(17);
  o << " PLATE\n" << nodes.size() << ' ' << elems.size() << " 1 8 2 " << nodes.size() << " 0 0 " << elems.size()
    << " 0 0 0 0 0 0 0\n1.0 0.0 1.0 0.01 10 0.0001\n";
  for (std::size_t e = 0; e < elems.size(); ++e) {
    o << e + 1 << ' ' << e + 1 << " 1";
    for (int k : elems[e]) o << ' ' << k;
    o << '\n';
  }
  for (std::size_t k = 0; k < nodes.size(); ++k) o << k + 1 << ' ' << k + 1 << ' ' << nodes[k].first << ' ' << nodes[k].second << '\n';
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const double x = nodes[k].first, y = nodes[k].second;
    const bool xe = x < 1e-12 || x > 1.0 - 1e-12, ye = y < 1e-12 || y > 1.0 - 1e-12;
    // The bools stream as 0 or 1. The third field is 1 on any edge, the fourth on y = 0 or 1, and
    // the fifth on x = 0 or 1.
    o << k + 1 << " 1 1 " << (xe || ye) << ' ' << ye << ' ' << xe << " 1 0 0 0 0 0 0\n";
  }
  o << "1 1.092E+07 0.3 0.01\n";
  for (std::size_t e = 0; e < elems.size(); ++e) o << e + 1 << " 0 0 1.0 0 0 0\n";
  return o.str();
}

void BM_SlabPlateSolution(benchmark::State& state) {
  char tmpl[] = "/tmp/trelk_bench_slabfem_XXXXXX";
  // mkdtemp rewrites tmpl in place with the new folder's name. When it fails, the files go
  // straight into /tmp.
  const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  // The temporary stream is flushed and closed at the end of the statement, before SLABFEM reads
  // the file.
  std::ofstream(dir + "/slab.inp") << plate_input(8);
  std::ofstream(dir + "/gslab.dat") << "K\n" << dir << "/slab.inp\n" << dir << "/slab.lst\n" << dir << "/slab.stp\n"
                                    << dir << "/slab.log\n";
  auto ctx = std::make_unique<RunContext>();
  slab::SlabFemSetup setup;
  setup.dir = dir;
  for (auto _ : state) {
    const bool ok = slab::SLABFEM(*ctx, setup);
    if (!ok) state.SkipWithError("the plate solution failed");
    benchmark::DoNotOptimize(ok);
  }
  // rmdir succeeds only once the folder is empty.
  for (const char* f : {"/slab.inp", "/gslab.dat", "/slab.lst", "/slab.stp", "/slab.log", "/fort2", "/fort3", "/fort4",
                        "/fort.9"})
    std::remove((dir + f).c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_SlabPlateSolution)->Unit(benchmark::kMillisecond);

}  // namespace
