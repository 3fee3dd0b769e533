// Shared pieces of the benchmarks: a counter of every allocation made through operator
// new, one pile in a layered soil built directly in a run context, and the timed loop of
// the p-y curve benchmarks.
//
// Include this header from exactly one source file of a benchmark program: it defines the
// replacement operator new and delete, which may be defined only once per program. Every
// bench/*.cpp is a program of its own, so each includes it once.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "soil/pycurve.hpp"

namespace trelk::bench {
inline std::atomic<long> g_allocs{0};

// Allocations made through operator new since the program started.
inline long allocations() { return g_allocs.load(); }
}  // namespace trelk::bench

// Every allocation through operator new is counted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  trelk::bench::g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace trelk::bench {

// A layer with constant soil values (friction angle in degrees). Both soil curves get two
// points per layer, at its top and its bottom; a value a soil model does not use stays 0.
// The cohesion at the bottom point is c_rise times the cohesion at the top.
struct SoilLayer {
  double top = 0.0, bot = 0.0;
  int code = 0;
  double gamma = 0.0, c = 0.0, c_rise = 1.0, phi_deg = 0.0, e50 = 0.0, J = 0.0, k = 0.0;
  double fmax = 0.0, qmax = 0.0;
};

// The soil layers and both soil curves.
inline void set_soil(RunContext& ctx, const std::vector<SoilLayer>& layers) {
  auto& sl = ctx.tables.soillayers;
  auto& sc = ctx.tables.soilcurves;
  const int nl = static_cast<int>(layers.size());
  sl.NLAYER = nl;
  ctx.run.numconst.nlayers = nl;
  sc.SCNPTS = sc.SCWNPTS = 2 * nl;
  for (int i = 1; i <= nl; ++i) {
    const SoilLayer& l = layers[i - 1];
    sl.XTOP(i) = l.top;
    sl.XBOT(i) = l.bot;
    sl.KSOIL(i) = l.code;
    for (int k : {2 * i - 1, 2 * i}) {
      const bool top = k == 2 * i - 1;
      sc.SCDEPTH(k) = sc.SCWDEPTH(k) = top ? l.top : l.bot;
      sc.SCGAMMA(k) = l.gamma;
      sc.SCCOHES(k) = top ? l.c : l.c_rise * l.c;
      sc.SCPHI(k) = l.phi_deg * 3.141592653589793 / 180.0;
      sc.SCE50(k) = l.e50;
      sc.SCJRQD(k) = l.J;
      sc.SCKPY(k) = l.k;
      sc.SCFMAX(k) = l.fmax;
      sc.SCQMAX(k) = l.qmax;
    }
  }
}

// Pile type 1 of ninc increments of length inclen and one straight section of the given
// width; pile 1 of that type with its head at 0 and its ground line at `ground`.
inline void set_pile(RunContext& ctx, int ninc, double inclen, double width, double ground) {
  const double L = ninc * inclen;
  ctx.tables.piletypes.PTNINC(1) = ninc;
  ctx.tables.piletypes.PTLENGTH(1) = L;
  ctx.tables.piletypes.PTINCLEN(1) = inclen;
  ctx.tables.piletypes.PTNSECT(1) = 1;
  ctx.tables.psecttables->SECFROM(1, 1) = 0.0;
  ctx.tables.psecttables->SECTO(1, 1) = L;
  ctx.tables.psecttables->SECDIAM.top(1, 1) = width;
  ctx.tables.psecttables->SECDIAM.bot(1, 1) = width;
  auto& A = ctx.run.arrays;
  A.PILEPROP(1) = 1;
  A.PILEHEADX(1) = 0.0;
  A.PILEGROUND(1) = ground;
}

// The node depths of pile 1 and each layer's node range on it: the nodes with
// top < x <= bottom (the first layer also takes a node on its top).
inline void set_layer_nodes(RunContext& ctx, const std::vector<SoilLayer>& layers) {
  auto& A = ctx.run.arrays;
  const int n = ctx.tables.piletypes.PTNINC(1);
  const double h = ctx.tables.piletypes.PTINCLEN(1);
  for (int j = 1; j <= n + 1; ++j) A.NODEDEPTH(1, j) = A.NODEXP(1, j) = (j - 1) * h;
  for (int i = 1; i <= static_cast<int>(layers.size()); ++i) {
    const SoilLayer& l = layers[i - 1];
    int first = 0, last = 0;
    for (int j = 1; j <= n + 1; ++j) {
      const double x = A.NODEDEPTH(1, j);
      if ((l.top < x || (i == 1 && l.top <= x)) && x <= l.bot) {
        if (first == 0) first = j;
        last = j;
      }
    }
    A.LAYNODE2(1, i) = first;
    A.LAYNODE1(1, i) = last;
  }
}

// The pile of the p-y curve benchmarks: 100 nodes 6 in apart, 24 in wide, ground line
// 12 in below the head, p-multiplier 0.9, in the given layers, US customary units and the
// equivalent depths of layered soil on.
inline void build_lateral_pile(RunContext& ctx, const std::vector<SoilLayer>& layers) {
  int status = 0;
  model::ALLOCMODEL(ctx, status);
  ctx.run.numconst.unitsys = 1;
  ctx.run.anlctl.ctl(16) = 1;  // equivalent depths of layered soil
  set_pile(ctx, 99, 6.0, 24.0, 12.0);
  ctx.run.arrays.PFACTP1(1) = 0.9;
  ctx.run.arrays.PFACTY1(1) = 1.0;
  set_soil(ctx, layers);
  set_layer_nodes(ctx, layers);
}

// Times PYCURVE on pile 1 of ctx (built by build_lateral_pile) for a bent deflected shape,
// after one untimed call that computes the equivalent depths; reports the heap
// allocations per timed call as allocs_per_call, and frees the model.
inline void time_pycurve(benchmark::State& state, RunContext& ctx) {
  std::vector<double> defl(102), esec(102), s1(102, 0.0), s2(102, 0.0), fsmov(102), preac(102);
  for (int j = 1; j <= 100; ++j) defl[j] = 0.8 * (1.0 - j / 100.0) * (1.0 - j / 100.0);
  int status = 0;
  soil::PYCURVE(ctx, 1, status, 1, 1, defl, esec, s1, s2, fsmov, preac);  // equivalent depths
  if (status != 0) state.SkipWithError("PYCURVE failed");
  const long before = allocations();
  long calls = 0;
  for (auto _ : state) {
    soil::PYCURVE(ctx, 1, status, 1, 1, defl, esec, s1, s2, fsmov, preac);
    benchmark::DoNotOptimize(esec.data());
    benchmark::ClobberMemory();
    ++calls;
  }
  const long allocs = allocations() - before;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / calls : 0.0;
  if (status != 0) state.SkipWithError("PYCURVE failed");
  int st = 0;
  model::FREEMODEL(ctx, st);
}

// The group benchmarks' pile type: a steel pipe of 100 increments, 1200 in long, 24 in
// wide (EI 4e10, area 30, I 1400 about both axes), in four soft-clay layers of rising
// cohesion; the pile rows are left to the caller.
inline void set_group_pile_in_soft_clay(RunContext& ctx) {
  const double L = 1200.0;
  set_pile(ctx, 100, L / 100, 24.0, 0.0);
  auto& st = *ctx.tables.psecttables;
  st.SECFROM(1, 2) = 1.2 * L;
  for (auto* p : {&st.SECEI1, &st.SECEI2}) p->top(1, 1) = p->bot(1, 1) = 4e10;
  st.SECAREA.top(1, 1) = st.SECAREA.bot(1, 1) = 30.0;
  st.SECMOI1.top(1, 1) = st.SECMOI1.bot(1, 1) = 1400.0;
  st.SECMOI2.top(1, 1) = st.SECMOI2.bot(1, 1) = 1400.0;
  auto clay = [](double top, double bot, double c) {
    return SoilLayer{.top = top, .bot = bot, .code = 1, .gamma = 0.035, .c = c, .c_rise = 1.4, .e50 = 0.01};
  };
  set_soil(ctx, {clay(0.0, 240.0, 3.0), clay(240.0, 480.0, 5.0), clay(480.0, 800.0, 7.0), clay(800.0, 1500.0, 10.0)});
}

}  // namespace trelk::bench
