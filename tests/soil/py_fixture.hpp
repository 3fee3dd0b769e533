// A small pile in a layered soil, built directly in a run context, for the p-y frame and
// builder tests: one pile type of one straight section, pile 1 with its nodes, soil layers
// with constant properties, the six node arrays, and the report files in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"
#include "run/files.hpp"
#include "soil/pycurve.hpp"

namespace pytest {

inline constexpr double kPi = 3.141592653589793;
inline double rad(double deg) { return deg * kPi / 180.0; }

// got within rel (relative) of want.
inline void expect_rel(double got, double want, double rel, const char* what) {
  EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

inline constexpr int kRuntime = trelk::model::fch::RUNTIMEFILE;
inline constexpr int kResults = trelk::model::fch::RESULTSFILE;
inline constexpr int kPlot = trelk::model::fch::PLOTFILE;
inline constexpr int kEcho = trelk::model::fch::ECHOFILE;

// A layer with constant soil values (the soil curves get the layer's top and bottom).
struct SoilLayer {
  double top, bot;
  int code;
  double c = 5.0, gamma = 0.0347, e50 = 0.01, J = 0.0, k = 0.0;
};

inline std::string slurp(const std::string& path) { return trelk::testutil::read_file(path); }

class PyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.run.numconst.unitsys = 1;
    trelk::report::UNITLABELS(ctx, 1, 0);
    dir_ = trelk::testutil::make_temp_dir("pycurve");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime, kResults, kPlot, kEcho}, ".txt"));
  }
  void TearDown() override {
    ctx.run.units.close_all();
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
    trelk::testutil::remove_dir(dir_);
  }

  std::string file(int ch) const { return trelk::testutil::channel_path(dir_, ch, ".txt"); }
  // Closes the channel and returns what was written to it.
  std::string contents(int ch) {
    ctx.run.units.close(ch);
    return slurp(file(ch));
  }

  // Pile type 1 of n increments of length h and constant width; pile 1 with its head at
  // headx and its ground line at ground below the head (negative: above the head). The
  // node arrays get n + 2 elements (element 0 unused).
  void pile(int n, double h, double width = 24.0, double headx = 0.0, double ground = 0.0) {
    auto& A = ctx.run.arrays;
    n_ = n;
    ctx.tables.piletypes.PTNINC(1) = n;
    ctx.tables.piletypes.PTLENGTH(1) = n * h;
    ctx.tables.piletypes.PTINCLEN(1) = h;
    ctx.tables.piletypes.PTNSECT(1) = 1;
    ctx.tables.psecttables->SECFROM(1, 1) = 0.0;
    ctx.tables.psecttables->SECTO(1, 1) = n * h;
    ctx.tables.psecttables->SECDIAM.top(1, 1) = width;
    ctx.tables.psecttables->SECDIAM.bot(1, 1) = width;
    A.PILEPROP(1) = 1;
    A.PILEHEADX(1) = headx;
    A.PILEGROUND(1) = ground;
    A.PFACTP1(1) = 1.0;
    A.PFACTY1(1) = 1.0;
    for (int j = 1; j <= n + 1; ++j) {
      A.NODEDEPTH(1, j) = headx + (j - 1) * h;
      A.NODEXP(1, j) = headx + (j - 1) * h;
    }
    for (int L = 1; L <= trelk::model::kSoilLayers; ++L) {
      A.LAYNODE2(1, L) = A.LAYNODE1(1, L) = 0;
      A.LAYEQD1(1, L) = A.LAYEQD2(1, L) = 0.0;
    }
    for (auto* v : {&DEFL, &ESEC, &SMOV1, &SMOV2, &FSMOV, &PREAC}) v->assign(n + 2, 0.0);
  }

  // The soil layers, and each layer's node range on pile 1: the nodes with
  // top < x <= bottom (the first layer also takes a node on its top), so that a node on a
  // boundary closes the slices of the layer above.
  void soil(const std::vector<SoilLayer>& layers) {
    auto& sc = ctx.tables.soilcurves;
    auto& A = ctx.run.arrays;
    const int nl = static_cast<int>(layers.size());
    trelk::testutil::set_layer_depths(ctx, layers);
    ctx.run.numconst.nlayers = nl;
    trelk::testutil::for_each_soil_point(layers, [&](int k, const SoilLayer& l) {
      sc.SCGAMMA(k) = l.gamma;
      sc.SCCOHES(k) = l.c;
      sc.SCE50(k) = l.e50;
      sc.SCJRQD(k) = l.J;
      sc.SCKPY(k) = l.k;
    });
    for (int i = 1; i <= nl; ++i) {
      const SoilLayer& l = layers[i - 1];
      int first = 0, last = -1;
      for (int j = 1; j <= n_ + 1; ++j) {
        const double x = A.NODEDEPTH(1, j);
        const bool in = (l.top < x || (i == 1 && l.top <= x)) && x <= l.bot;
        if (in) {
          if (first == 0) first = j;
          last = j;
        }
      }
      A.LAYNODE2(1, i) = first;
      A.LAYNODE1(1, i) = first == 0 ? 0 : last;
    }
  }

  void run(int& status) {
    trelk::soil::PYCURVE(ctx, 1, status, 1, 1, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
  }

  trelk::RunContext ctx;
  std::string dir_;
  int n_ = 0;
  std::vector<double> DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC;
};

}  // namespace pytest
