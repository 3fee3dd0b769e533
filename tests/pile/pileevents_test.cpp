// The per-pile events and their combination in pile order, alone and inside a parallel
// loop over many piles running every routine of the single-pile set-up and records.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pile/axialresp.hpp"
#include "pile/noderes.hpp"
#include "pile/pilesoil.hpp"
#include "pile_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk::pile;
using piletest::kResults;
using piletest::kRuntime;
using piletest::kWarn;

namespace {

class Events : public piletest::PileFiles {};

TEST_F(Events, SolverStatusPriorityWithinAPile) {
  struct Case {
    std::vector<int> raised;
    int expect;
  };
  for (const Case& c : {Case{{4, 1}, 1}, Case{{1, 4}, 1}, Case{{5, 1}, 5}, Case{{1, 5}, 1}, Case{{4, 5}, 5},
                        Case{{4, 4}, 4}, Case{{0, 4}, 4}, Case{{3, 1}, 3}, Case{{}, 0}}) {
    PileEvents ev;
    ev.reset(1);
    for (int v : c.raised) ev.raise_solver_status(v);
    EXPECT_EQ(ev.solver_status(), c.expect);
  }
}

TEST_F(Events, CombinedInPileOrder) {
  // Five piles: 2 fails with 22, 4 with 3; 1 and 5 raise solver statuses; warnings from
  // 1, 3 and 4.
  std::vector<PileEvents> ev(6);
  for (int p = 1; p <= 5; ++p) ev[p].reset(p);
  ev[1].raise_solver_status(4);
  ev[1].count_failure(kFailBearing);
  ev[1].add_record(kWarn, "\nW1a\nW1b");
  ev[2].raise_status(22);
  ev[3].raise_solver_status(5);
  ev[3].count_failure(kFailBearing);
  ev[3].count_failure(kFailTorsion);
  ev[3].add_record(kWarn, "\nW3a\nW3b");
  ev[4].raise_status(3);
  ev[4].raise_solver_status(1);
  ev[4].add_record(kResults, "R4");
  ev[4].add_record(kRuntime, "T4");
  ev[4].add_record(kWarn, "W4");
  ev[5].count_failure(kFailPullout);
  ctx.state.pilestatus.failcount(kFailBearing) = 10;
  int status = 0;
  for (int p = 1; p <= 5; ++p) FLUSHPILE(ctx, ev[p], status);
  EXPECT_EQ(status, 22);                 // the lowest-numbered failing pile
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 5);     // pile 3's 5 came before pile 4's 1
  EXPECT_EQ(ctx.state.pilestatus.failcount(kFailBearing), 12);
  EXPECT_EQ(ctx.state.pilestatus.failcount(kFailPullout), 1);
  EXPECT_EQ(ctx.state.pilestatus.failcount(kFailTorsion), 1);
  EXPECT_EQ(text(kWarn), "\nW1a\nW1b\n\nW3a\nW3b\nW4\n");
  EXPECT_EQ(text(kResults), "R4\n");
  EXPECT_EQ(text(kRuntime), "T4\n");

  // A status already set stays; a stored 1 is not replaced by a 5 or a 4.
  status = 104;
  ctx.state.pilestatus.solvstat = 1;
  FLUSHPILE(ctx, ev[4], status);
  FLUSHPILE(ctx, ev[3], status);
  EXPECT_EQ(status, 104);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, 1);
}

TEST_F(Events, ResetForgetsAndKeepsTheBuffers) {
  PileEvents ev;
  ev.reset(1);
  ev.raise_status(3);
  ev.count_failure(kFailTorsion);
  ev.add_record(kWarn, "x");
  EXPECT_FALSE(ev.empty());
  ev.reset(2);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(ev.pile(), 2);
  EXPECT_EQ(ev.record_count(), 0);
}

// ---------------------------------------------------------------------------------------
// Many piles on several threads.

constexpr int kGroup = 64;

// How the pile loop is run: by OpenMP as the group loops run it, or by plain threads with
// the same static partition. ThreadSanitizer sees the fork and join of plain threads but
// not the barriers of an OpenMP run time that was not built with it, which it would
// report as races; under ThreadSanitizer the loop therefore runs on plain threads.
enum class Runner { OpenMP, Threads };

// Runs chunk(first, last) for the contiguous blocks of piles 1 to n of a static schedule
// on `threads` threads, each block on its own thread.
template <class Chunk>
void run_piles(int threads, Runner runner, int n, Chunk&& chunk) {
  auto block = [&](int t, int team, int& first, int& last) {
    const int base = n / team, extra = n % team;
    first = 1 + t * base + std::min(t, extra);
    last = first + base + (t < extra ? 1 : 0) - 1;
  };
  if (runner == Runner::OpenMP) {
#pragma omp parallel num_threads(threads)
    {
      // The team the run time gives, which may be smaller than asked (OMP_THREAD_LIMIT,
      // OMP_DYNAMIC): every pile is still in one block.
      int first, last;
      block(omp_get_thread_num(), omp_get_num_threads(), first, last);
      chunk(first, last);
    }
    return;
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      int first, last;
      block(t, threads, first, last);
      chunk(first, last);
    });
  }
  for (auto& th : pool) th.join();
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderTsan = true;
#else
constexpr bool kUnderTsan = false;
#endif

// What one run of the group leaves: the files, the shared words and the pile arrays.
struct GroupResult {
  std::string warn, results, runtime;
  int status = 0, solvstat = 0;
  std::array<int, 3> fail{};
  std::vector<double> values;  // node positions, layer maps, node results, head values, profiles
  std::vector<double> forces;  // axial force and torque of every pile
};

GroupResult run_group(int threads, Runner runner) {
  GroupResult r;
  trelk::RunContext ctx;
  const std::string dir = trelk::testutil::make_temp_dir("group");
  EXPECT_TRUE(trelk::testutil::open_channels(ctx, dir, {kRuntime, kResults, kWarn}, ".out"));
  ctx.run.numconst.unitsys = 1;
  ctx.run.numconst.pi = 3.141592653589793;
  trelk::report::UNITLABELS(ctx, 1, 0);
  ctx.run.anlctl.model = 3;
  ctx.run.anlctl.ctl(15) = 1;
  ctx.run.anlctl.ctl(19) = 1;
  ctx.state.pilecall.inforce = 1;
  ctx.run.anlctl.axvarflag = 1;
  ctx.state.casecount.envcount = 2;
  piletest::allocate_pile_arrays(ctx, kGroup);
  auto& a = ctx.run.arrays;

  // Soil, two pile types (type 2 too long for the soil) and the curves.
  lttest::Layer top{0.0, 75.0, 12};
  top.gamma = 0.03;
  top.fmax = 1e-11;
  lttest::Layer clay{75.0, 800.0, 1};
  clay.gamma = 0.03;
  clay.c = 10.0;
  clay.e50 = 0.01;
  clay.fmax = 2.0;
  clay.qmax = 90.0;
  lttest::set_soil(ctx, {top, clay});
  lttest::set_piletype(ctx, 1, 1, 600.0, 20, {{600.0, 24.0, 75.0, 100.0, 3e6}});
  lttest::set_piletype(ctx, 2, 1, 900.0, 30, {{900.0, 24.0, 75.0, 100.0, 3e6}});
  piletest::add_user_ls_curve(ctx, {{-0.4, -100.0}, {0.0, 0.0}, {0.4, 120.0}});
  piletest::add_user_tr_curve(ctx, {{-0.01, -50.0}, {0.0, 0.0}, {0.01, 50.0}});
  piletest::generate_ls_curve(ctx, 1, 1, 1);
  edit_input(ctx).pileglobals.nsmv = 3;
  for (int j = 1; j <= 3; ++j) {
    edit_input(ctx).soilmove.depth(j) = 100.0 * j;
    ctx.state.smovelevel.worky(j) = 0.1 * j;
    ctx.state.smovelevel.workz(j) = -0.05 * j;
  }
  for (int p = 1; p <= kGroup; ++p) {
    a.PILEPROP(p) = (p == 14 || p == 40) ? 2 : 1;
    a.PILELSUSER(p) = (p % 4 == 1) ? -1 : 1;  // every fourth pile on the generated curve
    a.PILETRUSER(p) = 1;
    a.PILEX(p) = a.PILEHEADX(p) = 0.0;
    a.PILEGROUND(p) = 0.0;
    a.PILEALPHA(p) = 0.1 * p;
    a.PILEBETA(p) = 1.5707963267948966 - 0.01 * (p % 5);
    a.PILEANGLE(p) = 1.5707963267948966 - a.PILEBETA(p);
    a.PILETHETA(p) = 0.02 * p;
    a.PILEAXFAC(p) = 1.0 + 0.01 * p;
  }
  const int gen_points = a.LSCURVEN(1);
  const double gen_last = a.LSCURVEY(1, gen_points);

  std::vector<PileEvents> ev(kGroup + 1);
  // The work of one pile, with the calling thread's scratch.
  struct Scratch {
    std::unique_ptr<trelk::loadtransfer::AxialScratch> axial = std::make_unique<trelk::loadtransfer::AxialScratch>();
    std::unique_ptr<NodeRecord> rec = std::make_unique<NodeRecord>();
    NodeSlots mv, ld;
  };
  auto work = [&](int p, Scratch& sc) {
    NodeSlots& mv = sc.mv;
    NodeSlots& ld = sc.ld;
    auto& scratch = sc.axial;
    auto& rec = sc.rec;

    PileEvents& e = ev[static_cast<std::size_t>(p)];
    e.reset(p);
    int status = 0;
    // Head displacements: inside the curves, beyond them (warnings), in pull-out.
    const bool gen = a.PILELSUSER(p) < 0;
    const double d = gen ? gen_last * (p % 3 == 0 ? 1.5 : 0.4) : 0.15 * ((p % 7) - 3);
    const std::array<double, 6> disp{d, 0.0, 0.0, 0.004 * ((p % 9) - 4), 0.0, 0.0};
    double N = 0.0, T = 0.0;
    AXIALRESP(ctx, p, N, disp, mv, ld, status, e, *scratch, ctx.state.pilecall);
    TORSRESP(ctx, p, T, disp, e, ctx.state.pilecall);
    int soil = 0;
    PILESOIL(ctx, p, soil, e);
    LLPRESET(ctx, p);
    if (soil == 0) {
      for (int sl = 1; sl <= trelk::model::kNodeSlots; ++sl)
        for (int q = 1; q <= trelk::model::kNodeQuantities; ++q) (*rec)(sl, q) = q == 1 ? mv(sl) : ld(sl) * q;
      SAVELLPNODE(ctx, p, ctx.tables.piletypes.PTNINC(a.PILEPROP(p)) + 4, *rec);
    }
    const std::array<double, 6> loc{d, 0.0, 0.0, disp[3], 0.0, 0.0}, f{N, 0.0, 0.0, T, 0.0, 0.0};
    std::array<double, 6> glob{};
    PILEROT(ctx, p, d, 0.0, 0.0, glob[0], glob[1], glob[2]);
    PHEADUPD(ctx, p, N * 0.01, glob, loc, glob, f);
    a.EQKNODE(p, 1) = N;
    a.EQKNODE(p, 2) = T;
  };
  run_piles(threads, runner, kGroup, [&](int first, int last) {
    Scratch sc;
    for (int p = first; p <= last; ++p) work(p, sc);
  });

  // After the loop, in pile order.
  for (int p = 1; p <= kGroup; ++p) FLUSHPILE(ctx, ev[static_cast<std::size_t>(p)], r.status);
  r.solvstat = ctx.state.pilestatus.solvstat;
  for (int k = 1; k <= 3; ++k) r.fail[k - 1] = ctx.state.pilestatus.failcount(k);
  for (int p = 1; p <= kGroup; ++p) {
    r.forces.push_back(a.EQKNODE(p, 1));
    r.forces.push_back(a.EQKNODE(p, 2));
    for (int j = 1; j <= trelk::model::kNodeSlots; ++j) {
      r.values.push_back(a.NODEXP(p, j));
      r.values.push_back(a.NODEDEPTH(p, j));
      for (int q = 1; q <= trelk::model::kNodeQuantities; ++q) {
        r.values.push_back(a.NODERES(p, j, q));
        r.values.push_back(a.NODERESA(p, j, q));
        r.values.push_back(a.NODERESB(p, j, q));
      }
    }
    for (int k = 1; k <= 2; ++k) {
      r.values.push_back(a.LAYNODE1(p, k));
      r.values.push_back(a.LAYNODE2(p, k));
    }
    for (int i = 1; i <= trelk::model::kHeadValues; ++i) {
      for (auto* arr : {&a.PHEADVAL1, &a.PHEADVAL2, &a.PHEADMAX1, &a.PHEADMIN1, &a.PHEADMAX2, &a.PHEADMIN2})
        r.values.push_back((*arr)(p, i));
    }
    for (int j = 1; j <= 3; ++j) {
      r.values.push_back(a.SMVPROFV1(p, j));
      r.values.push_back(a.SMVPROFV2(p, j));
    }
  }
  ctx.run.units.close_all();
  r.warn = trelk::testutil::read_file(trelk::testutil::channel_path(dir, kWarn, ".out"));
  r.results = trelk::testutil::read_file(trelk::testutil::channel_path(dir, kResults, ".out"));
  r.runtime = trelk::testutil::read_file(trelk::testutil::channel_path(dir, kRuntime, ".out"));
  trelk::testutil::remove_dir(dir);
  return r;
}

TEST(EventsInAParallelLoop, SameFilesWordsAndArraysOnOneTwoFourAndEightThreads) {
  const GroupResult one = run_group(1, Runner::Threads);
  // What the group raises: piles 14 and 40 reach below the soil (the status is pile 14's,
  // 3); warnings of the piles beyond their curves; every pile's torque beyond 0.01 counts.
  EXPECT_EQ(one.status, kStatusBelowSoil);
  EXPECT_GT(one.fail[0], 0);
  EXPECT_GT(one.fail[1], 0);
  EXPECT_GT(one.fail[2], 0);
  const auto lines = trelk::testutil::lines_of(one.warn);
  EXPECT_EQ(static_cast<int>(lines.size()), 3 * (one.fail[0] + one.fail[1] + one.fail[2]));
  EXPECT_EQ(one.results, one.runtime);
  EXPECT_EQ(trelk::testutil::lines_of(one.results).size(), 2u * 6u);
  for (Runner runner : {Runner::Threads, Runner::OpenMP}) {
    if (kUnderTsan && runner == Runner::OpenMP) continue;
    for (int threads : {1, 2, 4, 8}) {
      const GroupResult r = run_group(threads, runner);
      SCOPED_TRACE(std::to_string(threads) + (runner == Runner::OpenMP ? " OpenMP threads" : " threads"));
      EXPECT_EQ(r.status, one.status);
      EXPECT_EQ(r.solvstat, one.solvstat);
      EXPECT_EQ(r.fail, one.fail);
      EXPECT_EQ(r.warn, one.warn);
      EXPECT_EQ(r.results, one.results);
      EXPECT_EQ(r.runtime, one.runtime);
      EXPECT_TRUE(r.forces == one.forces);
      EXPECT_TRUE(r.values == one.values);
    }
  }
}

}  // namespace
