// A run context for the single-pile routines: the per-pile arrays they read and write,
// allocated for a few piles, a soil profile and pile types built directly, and the files
// they write to opened in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "loadtransfer/axialls.hpp"
#include "loadtransfer/lt_fixture.hpp"
#include "model/modelarrays.hpp"
#include "pile/channels.hpp"
#include "pile/pileevents.hpp"
#include "report/common/labels.hpp"
#include "run/inputedit.hpp"

namespace piletest {

using trelk::RunContext;
using trelk::pile::PileEvents;

inline constexpr int kRuntime = trelk::pile::kRuntimeFile;
inline constexpr int kResults = trelk::pile::kResultsFile;
inline constexpr int kWarn = trelk::pile::kWarnScratch;

// Allocates every per-pile array the routines touch, for `piles` pile slots.
inline void allocate_pile_arrays(RunContext& ctx, int piles) {
  auto& a = ctx.run.arrays;
  auto& al = ctx.run.alloc;
  constexpr int S = trelk::model::kNodeSlots;
  constexpr int Q = trelk::model::kNodeQuantities;
  constexpr int H = trelk::model::kHeadValues;
  constexpr int LAY = trelk::model::kSoilLayers;
  constexpr int G = trelk::model::kGenCurvePoints;
  bool ok = true;
  for (auto* arr : {&a.PILEPROP, &a.PILEPYSET, &a.PILELSUSER, &a.PILETRUSER, &a.PILECONN, &a.PILECONNY,
                    &a.LSCURVEN, &a.TRCURVEN})
    ok = ok && arr->allocate(al, piles);
  for (auto* arr : {&a.PILEX, &a.PILEY, &a.PILEZ, &a.PILEHEADX, &a.PILEHORZ, &a.PILEALPHA, &a.PILEBETA,
                    &a.PILETHETA, &a.PILEANGLE, &a.PILEAXFAC, &a.PILEGROUND, &a.PILENROW})
    ok = ok && arr->allocate(al, piles);
  for (auto* arr : {&a.NODEXP, &a.NODEDEPTH, &a.EQKNODE}) ok = ok && arr->allocate(al, piles, S);
  for (auto* arr : {&a.LAYNODE1, &a.LAYNODE2}) ok = ok && arr->allocate(al, piles, LAY);
  for (auto* arr : {&a.NODERES, &a.NODERESA, &a.NODERESB}) ok = ok && arr->allocate(al, piles, S, Q);
  for (auto* arr : {&a.PHEADVAL1, &a.PHEADVAL2, &a.PHEADMAX1, &a.PHEADMIN1, &a.PHEADMAX2, &a.PHEADMIN2})
    ok = ok && arr->allocate(al, piles, H);
  for (auto* arr : {&a.SMVPROFX, &a.SMVPROFV1, &a.SMVPROFV2})
    ok = ok && arr->allocate(al, piles, trelk::model::kSmvProfilePoints);
  for (auto* arr : {&a.LSCURVEX, &a.LSCURVEY, &a.TRCURVEX, &a.TRCURVEY, &a.AXTRCURV1, &a.AXTRCURV2,
                    &a.AXTRCURV3, &a.AXTRCURV4})
    ok = ok && arr->allocate(al, piles, G);
  ASSERT_TRUE(ok);
  for (int p = 1; p <= piles; ++p) {
    a.PILEAXFAC(p) = 1.0;
    a.PILENROW(p) = 1.0;
    a.PILEBETA(p) = 1.5707963267948966;
    a.PILEPROP(p) = 1;
  }
}

// A soil layer by its top and bottom (the layer-map tests need nothing more).
struct Span {
  double top, bot;
  int code = 1;
};

inline void set_layers(RunContext& ctx, const std::vector<Span>& layers) {
  trelk::testutil::set_layer_depths(ctx, layers);
  ctx.run.numconst.nlayers = static_cast<int>(layers.size());
}

// A pile type of length L in n increments (the type tables only).
inline void set_type(RunContext& ctx, int type, double L, int n) {
  ctx.tables.piletypes.PTLENGTH(type) = L;
  ctx.tables.piletypes.PTNINC(type) = n;
  ctx.tables.piletypes.PTINCLEN(type) = L / n;
}

// A user load-displacement (torque-rotation) curve: points (x, y) as given.
struct Pt {
  double x, y;
};

inline void add_user_ls_curve(RunContext& ctx, const std::vector<Pt>& pts) {
  auto& ax = edit_input(ctx).axtqcurves;
  const int c = ax.ls.size() + 1;
  // InputList has no append: rebuild with one more curve.
  trelk::model::InputList<trelk::model::UserLsCurve> next;
  next.resize(c);
  for (int i = 1; i < c; ++i) next(i) = ax.ls(i);
  auto& u = next(c);
  u.npts = static_cast<int>(pts.size());
  u.disp.resize(u.npts);
  u.load.resize(u.npts);
  for (int i = 1; i <= u.npts; ++i) {
    u.disp(i) = pts[i - 1].x;
    u.load(i) = pts[i - 1].y;
  }
  ax.ls = next;
  ax.nls = c;
}

inline void add_user_tr_curve(RunContext& ctx, const std::vector<Pt>& pts) {
  auto& ax = edit_input(ctx).axtqcurves;
  const int c = ax.tr.size() + 1;
  trelk::model::InputList<trelk::model::UserTrCurve> next;
  next.resize(c);
  for (int i = 1; i < c; ++i) next(i) = ax.tr(i);
  auto& u = next(c);
  u.npts = static_cast<int>(pts.size());
  u.rot.resize(u.npts);
  u.torque.resize(u.npts);
  for (int i = 1; i <= u.npts; ++i) {
    u.rot(i) = pts[i - 1].x;
    u.torque(i) = pts[i - 1].y;
  }
  ax.tr = next;
  ax.ntr = c;
}

// A generated load-settlement curve f of `property` at the position of `pile`, stored
// the way the input echo stores it (first branch negated and reversed, the origin, the
// second branch), with the pile's transfer tables; the pile then names it (-f).
inline void generate_ls_curve(RunContext& ctx, int property, int f, int pile) {
  using Branch = trelk::model::FixedArray<double, 1, trelk::loadtransfer::kBranchPoints>;
  auto& a = ctx.run.arrays;
  a.AXTRCURV1(f, 10) = a.AXTRCURV2(f, 10) = a.AXTRCURV3(f, 10) = a.AXTRCURV4(f, 10) = 0.0;
  int st = 0, n1 = 0, n2 = 0;
  Branch l1, m1, l2, m2;
  trelk::loadtransfer::AXIALLS(ctx, property, 1, f, pile, st, n1, l1, m1);
  ASSERT_EQ(st, 0);
  trelk::loadtransfer::AXIALLS(ctx, property, 2, f, pile, st, n2, l2, m2);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(n1, n2);
  const int n = n2;
  for (int i = 1; i <= n; ++i) {
    a.LSCURVEX(f, i) = -l1(n - i + 1);
    a.LSCURVEY(f, i) = -m1(n - i + 1);
    a.LSCURVEX(f, n + 1 + i) = l2(i);
    a.LSCURVEY(f, n + 1 + i) = m2(i);
  }
  a.LSCURVEX(f, n + 1) = a.LSCURVEY(f, n + 1) = 0.0;
  a.LSCURVEN(f) = 2 * n + 1;
  a.PILELSUSER(pile) = -f;
}

// The run context with the pile arrays for 8 piles, US customary units, and the files of
// the pile routines (runtime, results, warning scratch) open in a fresh folder.
class PileFiles : public ::testing::Test {
 protected:
  static constexpr int kPiles = 8;

  void SetUp() override {
    dir_ = trelk::testutil::make_temp_dir("pile");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime, kResults, kWarn}, ".out"));
    ctx.run.numconst.unitsys = 1;
    ctx.run.numconst.pi = 3.141592653589793;
    trelk::report::UNITLABELS(ctx, 1, 0);
    ctx.run.anlctl.model = 3;
    allocate_pile_arrays(ctx, kPiles);
  }

  void TearDown() override {
    ctx.run.units.close_all();
    trelk::testutil::remove_dir(dir_);
  }

  std::string path(int ch) const { return trelk::testutil::channel_path(dir_, ch, ".out"); }

  // Closes the channel and returns the file's content.
  std::string text(int ch) {
    ctx.run.units.close(ch);
    return trelk::testutil::read_file(path(ch));
  }

  RunContext ctx;
  std::string dir_;
};

}  // namespace piletest
