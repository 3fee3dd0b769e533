// One iteration of the slab solution without piles: ELEMSTIFF, ELEMLOADS and FRONTSOLVE
// for a 20 x 20 mesh of 8-node elements over a 20 x 20 square, every degree of freedom of
// the boundary nodes restrained, a distributed load on every element. The counter
// max_front is the largest front width of the solve (equations held at once).
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench_common.hpp"
#include "slab/elemlib.hpp"
#include "slab/elemloads.hpp"
#include "slab/elemstiff.hpp"
#include "slab/frontsolve.hpp"

namespace {

using namespace trelk;
using namespace trelk::slab;

void BM_SlabIteration(benchmark::State& state) {
  constexpr int n = 20;
  auto ctx = std::make_unique<RunContext>();
  auto s = std::make_unique<Slabsolution>();
  model::Allocator alloc;
  // Nodes: rows of 2n + 1 nodes (corner rows) and n + 1 nodes (mid-side rows) along x.
  std::vector<std::pair<double, double>> nodes;
  for (int r = 0; r <= 2 * n; ++r) {
    const int cnt = r % 2 == 0 ? 2 * n + 1 : n + 1;
    for (int i = 0; i < cnt; ++i) nodes.emplace_back(r % 2 == 0 ? 0.5 * i : 1.0 * i, 0.5 * r);
  }
  Slabctl& c = s->ctl;
  c.NPOIN = static_cast<int>(nodes.size());
  c.NELEM = n * n;
  c.NNODE = 8;
  c.NGAUS = 2;
  c.NMATS = 1;
  c.NEVAB = 48;
  c.NEVMEM = 16;
  c.NEVPLT = 24;
  c.NDLOD = c.NELEM;
  c.TINI = 0.0;
  c.TEND = 1.0;
  c.TCUR = 1.0;
  Slabarrays& a = s->a;
  bool ok = a.NODEXY.allocate(alloc, 2, c.NPOIN) && a.ELEMNODES.allocate(alloc, 8, c.NELEM) &&
            a.ELEMMAT.allocate(alloc, c.NELEM) && a.MATPROPS.allocate(alloc, 3, 1) &&
            a.DLODELEM.allocate(alloc, c.NDLOD) && a.DLODVAL.allocate(alloc, 6, c.NDLOD);
  for (int p = 1; p <= c.NPOIN; ++p) {
    a.NODEXY(1, p) = nodes[p - 1].first;
    a.NODEXY(2, p) = nodes[p - 1].second;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const int e = (j - 1) * n + i;
      const int b = 1 + (j - 1) * (3 * n + 2) + 2 * (i - 1);
      const int t = b + 3 * n + 2;
      const int mid = (j - 1) * (3 * n + 2) + 2 * n + 1 + i;
      const int en[8] = {b, b + 2, t + 2, t, b + 1, mid + 1, t + 1, mid};
      for (int k = 1; k <= 8; ++k) a.ELEMNODES(k, e) = en[k - 1];
      a.ELEMMAT(e) = 1;
      a.DLODELEM(e) = e;
      a.DLODVAL(3, e) = -10.0;
    }
  }
  a.MATPROPS(1, 1) = 3.0e7;
  a.MATPROPS(2, 1) = 0.2;
  a.MATPROPS(3, 1) = 1.5;
  std::vector<int> fixed;
  for (int p = 1; p <= c.NPOIN; ++p) {
    const auto [x, y] = nodes[p - 1];
    if (x == 0.0 || y == 0.0 || x == n || y == n) fixed.push_back(p);
  }
  c.NVFIX = static_cast<int>(fixed.size());
  model::Array<double, 1> ASDIS, TSDIS, DSDIS, REACT;
  model::Array<double, 2> RHS;
  model::Array<double, 3> KS;
  ok = ok && a.FIXNODE.allocate(alloc, c.NVFIX) && a.FIXCODE.allocate(alloc, 6, c.NVFIX) &&
       a.FIXVALUE.allocate(alloc, 6, c.NVFIX) && ASDIS.allocate(alloc, 6 * c.NPOIN) &&
       TSDIS.allocate(alloc, 6 * c.NPOIN) && DSDIS.allocate(alloc, 6 * c.NPOIN) &&
       REACT.allocate(alloc, 6 * c.NPOIN) && RHS.allocate(alloc, 48, c.NELEM) && KS.allocate(alloc, 48, 48, c.NELEM);
  if (!ok) {
    state.SkipWithError("allocation failed");
    return;
  }
  for (int r = 1; r <= c.NVFIX; ++r) {
    a.FIXNODE(r) = fixed[r - 1];
    for (int d = 1; d <= 6; ++d) a.FIXCODE(d, r) = 1;
  }
  GAUSSPTS(*s);
  char tmpl[] = "/tmp/trelk_bench_slab_XXXXXX";
  const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  for (int ch : {sch::FORT2, sch::FORT3, sch::FORT4})
    ctx->run.units.open(ch, dir + "/fort." + std::to_string(ch), io::Access::Write, io::Form::Unformatted);
  ctx->run.units.open(sch::SLABLIST, dir + "/slab.lst", io::Access::Write);

  auto iteration = [&](int* width) {
    RHS.fill(0.0);
    int pst = 0;
    return ELEMSTIFF(*ctx, *s, ASDIS, TSDIS, RHS, KS, nullptr, 1, pst) && ELEMLOADS(*ctx, *s, RHS) &&
           FRONTSOLVE(*ctx, *s, a.FIXVALUE, DSDIS, RHS, a.FIXNODE, REACT, KS, a.FIXCODE, a.ELEMNODES, width);
  };
  // The front capacity as the mesh checks set it: the largest width plus one, at least 60.
  int width = 0;
  c.FRONTCAP = 6 * c.NPOIN + 1;
  if (!iteration(&width)) {
    state.SkipWithError("solution failed");
    return;
  }
  c.FRONTCAP = std::max(60, width + 1);
  for (auto _ : state) {
    if (!iteration(&width)) {
      state.SkipWithError("solution failed");
      break;
    }
    benchmark::DoNotOptimize(DSDIS.data());
  }
  state.counters["max_front"] = width;
  state.counters["elements"] = c.NELEM;
  ctx->run.units.close_all();
  for (const char* f : {"/fort.2", "/fort.3", "/fort.4", "/slab.lst"}) std::remove((dir + f).c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_SlabIteration)->Unit(benchmark::kMillisecond);

}  // namespace
