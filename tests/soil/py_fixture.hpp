// A small pile in a layered soil, built directly in a run context, for the p-y frame and
// builder tests: one pile type of one straight section, pile 1 with its nodes, soil layers
// with constant properties, the six node arrays, and the report files in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"
#include "run/context.hpp"
#include "soil/pycurve.hpp"

namespace pytest {

inline constexpr int kRuntime = 10;
inline constexpr int kResults = 16;
inline constexpr int kPlot = 17;
inline constexpr int kEcho = 32;

// A layer with constant soil values (the soil curves get the layer's top and bottom).
struct SoilLayer {
  double top, bot;
  int code;
  double c = 5.0, gamma = 0.0347, e50 = 0.01, J = 0.0, k = 0.0;
};

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class PyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.numconst.unitsys = 1;
    trelk::report::UNITLABELS(ctx, 1, 0);
    std::string tmpl = ::testing::TempDir() + "pycurveXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    for (int ch : {kRuntime, kResults, kPlot, kEcho}) {
      ASSERT_EQ(ctx.units.open(ch, file(ch), trelk::io::Access::Write), 0);
    }
  }
  void TearDown() override {
    ctx.units.close_all();
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string file(int ch) const { return dir_ + "/ch" + std::to_string(ch) + ".txt"; }
  // Closes the channel and returns what was written to it.
  std::string contents(int ch) {
    ctx.units.close(ch);
    return slurp(file(ch));
  }

  // Pile type 1 of n increments of length h and constant width; pile 1 with its head at
  // headx and its ground line at ground below the head (negative: above the head). The
  // node arrays get n + 2 elements (element 0 unused).
  void pile(int n, double h, double width = 24.0, double headx = 0.0, double ground = 0.0) {
    auto& A = ctx.arrays;
    n_ = n;
    ctx.piletypes.PTNINC(1) = n;
    ctx.piletypes.PTLENGTH(1) = n * h;
    ctx.piletypes.PTINCLEN(1) = h;
    ctx.piletypes.PTNSECT(1) = 1;
    ctx.psecttables->SECFROM(1, 1) = 0.0;
    ctx.psecttables->SECTO(1, 1) = n * h;
    ctx.psecttables->SECDIAM.top(1, 1) = width;
    ctx.psecttables->SECDIAM.bot(1, 1) = width;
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
    auto& sl = ctx.soillayers;
    auto& sc = ctx.soilcurves;
    auto& A = ctx.arrays;
    const int nl = static_cast<int>(layers.size());
    sl.NLAYER = nl;
    ctx.numconst.nlayers = nl;
    sc.SCNPTS = sc.SCWNPTS = 2 * nl;
    for (int i = 1; i <= nl; ++i) {
      const SoilLayer& l = layers[i - 1];
      sl.XTOP(i) = l.top;
      sl.XBOT(i) = l.bot;
      sl.KSOIL(i) = l.code;
      for (int k : {2 * i - 1, 2 * i}) {
        sc.SCDEPTH(k) = sc.SCWDEPTH(k) = (k == 2 * i - 1) ? l.top : l.bot;
        sc.SCGAMMA(k) = l.gamma;
        sc.SCCOHES(k) = l.c;
        sc.SCE50(k) = l.e50;
        sc.SCJRQD(k) = l.J;
        sc.SCKPY(k) = l.k;
      }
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
