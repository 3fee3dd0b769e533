// One straight pile in a layered soil for the lateral pile solution: the whole model
// allocated, a pile type of one section, the soil layers with constant values, the
// nodes and layer map from PILESOIL, and the files of the pile routines in a fresh
// folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "pile/channels.hpp"
#include "pile/llp.hpp"
#include "pile/llp2d.hpp"
#include "pile/pileevents.hpp"
#include "pile/pilesoil.hpp"
#include "report/common/labels.hpp"

namespace llptest {

using trelk::RunContext;
using trelk::pile::LlpScratch;
using trelk::pile::NodeSlots;
using trelk::pile::PileEvents;

inline constexpr int kRuntime = trelk::pile::kRuntimeFile;
inline constexpr int kResults = trelk::pile::kResultsFile;

struct Layer {
  double top, bot;
  int code;
  double c = 0.0, gamma = 0.0, e50 = 0.0, k = 0.0;
};

// The result of one call.
struct Out {
  double V1 = 0, V2 = 0, M1 = 0, M2 = 0;
  int status = 0;
};

class LlpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.run.numconst.unitsys = 1;
    ctx.run.numconst.pi = 3.141592653589793;
    ctx.run.numconst.nlayers = 0;
    trelk::report::UNITLABELS(ctx, 1, 0);
    ctx.run.anlctl.model = 3;
    dir_ = trelk::testutil::make_temp_dir("llp");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime, kResults}, ".out"));
    ctx.state.pilecase.piletol = 1e-7;
    ctx.state.pilecase.pitermax = 100;
    ctx.state.casecount.envcount = 1;
    rot.fill(0.0);
    for (int i = 0; i < 6; ++i) rot[static_cast<std::size_t>(i * 7)] = 1.0;
  }
  void TearDown() override {
    ctx.run.units.close_all();
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
    trelk::testutil::remove_dir(dir_);
  }

  std::string text(int ch) {
    ctx.run.units.close(ch);
    return trelk::testutil::read_file(trelk::testutil::channel_path(dir_, ch, ".out"));
  }

  // Pile type 1 (length L, n increments, one section of width b and rigidity EI in both
  // planes) and pile `p` of it, head at 0, ground `ground` below the head, both head
  // connections `conn`.
  void make_pile(int p, double L, int n, double EI, double b = 10.0, double ground = 0.0, int conn = 1) {
    auto& pt = ctx.tables.piletypes;
    auto& st = *ctx.tables.psecttables;
    pt.PTLENGTH(1) = L;
    pt.PTNINC(1) = n;
    pt.PTINCLEN(1) = L / n;
    pt.PTNSECT(1) = 1;
    st.SECFROM(1, 1) = 0.0;
    st.SECTO(1, 1) = L;
    st.SECFROM(1, 2) = 1.2 * L;
    for (auto* pr : {&st.SECEI1, &st.SECEI2}) pr->top(1, 1) = pr->bot(1, 1) = EI;
    st.SECDIAM.top(1, 1) = st.SECDIAM.bot(1, 1) = b;
    st.SECAREA.top(1, 1) = st.SECAREA.bot(1, 1) = 100.0;
    st.SECMOI1.top(1, 1) = st.SECMOI1.bot(1, 1) = 1000.0;
    st.SECMOI2.top(1, 1) = st.SECMOI2.bot(1, 1) = 1000.0;
    auto& A = ctx.run.arrays;
    A.PILEPROP(p) = 1;
    A.PILEX(p) = A.PILEHEADX(p) = 0.0;
    A.PILEGROUND(p) = ground;
    A.PILEBETA(p) = 1.5707963267948966;
    A.PILEAXFAC(p) = A.PILENROW(p) = 1.0;
    A.PFACTP1(p) = A.PFACTY1(p) = 1.0;
    A.PILECONN(p) = A.PILECONNY(p) = conn;
  }

  void soil(const std::vector<Layer>& layers) {
    auto& sc = ctx.tables.soilcurves;
    trelk::testutil::set_layer_depths(ctx, layers);
    ctx.run.numconst.nlayers = static_cast<int>(layers.size());
    trelk::testutil::for_each_soil_point(layers, [&](int k, const Layer& l) {
      sc.SCGAMMA(k) = l.gamma;
      sc.SCCOHES(k) = l.c;
      sc.SCE50(k) = l.e50;
      sc.SCKPY(k) = l.k;
    });
  }

  // Elastic subgrade with k b = kb for width b, the stress limit far above anything reached.
  static Layer subgrade(double top, double bot, double kb, double b = 10.0) {
    return Layer{top, bot, 12, 1e12, 0.0, 0.0, kb / b};
  }

  void nodes(int p) {
    int status = 0;
    PileEvents e;
    e.reset(p);
    trelk::pile::PILESOIL(ctx, p, status, e);
    ASSERT_EQ(status, 0);
  }

  Out run(int p, double y01, double th1, double y02, double th2, double N = 0.0, double T = 0.0) {
    Out o;
    ev.reset(p);
    std::array<double, 6> ld{0.0, y01, y02, 0.0, th2, -th1};
    trelk::pile::LLP(ctx, p, y01, th1, y02, th2, N, T, o.V1, o.V2, o.M1, o.M2, o.status, ld, rot, axmove, axforce,
                     ev, w, ctx.state.pilecall);
    return o;
  }

  // The nodes and layer map of a pile of the planar model.
  void nodes2d(int p) {
    int status = 0;
    PileEvents e;
    e.reset(p);
    trelk::pile::PILESOIL2D(ctx, p, status, e);
    ASSERT_EQ(status, 0);
  }

  // One call of the planar solution with the head displacement y0 and the cap rotation r
  // (pile axes = global axes); V and M start at the sentinels vin, min so that an
  // unwritten output shows. The result is in V1 and M1.
  Out run2d(int p, double y0, double r, double N = 0.0, double u = 0.0, double vin = 0.0, double min = 0.0) {
    Out o;
    o.V1 = vin;
    o.M1 = min;
    ev.reset(p);
    const std::array<double, 3> d{u, y0, r};
    const std::array<double, 9> T{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    trelk::pile::LLP2D(ctx, p, y0, r, N, o.V1, o.M1, o.status, d, T, axmove, axforce, ev, w, ctx.state.pilecall);
    return o;
  }

  RunContext ctx;
  std::string dir_;
  std::array<double, 36> rot{};
  NodeSlots axmove, axforce;
  PileEvents ev;
  LlpScratch w{};  // value-initialised: the solutions clear only the slots their pile uses
};

}  // namespace llptest
