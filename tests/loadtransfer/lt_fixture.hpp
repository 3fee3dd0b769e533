// Small soil profiles, pile types and piles built directly in a run context, with the
// report files of the axial load-transfer routines opened in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/tables.hpp"
#include "report/common/labels.hpp"
#include "run/files.hpp"

namespace lttest {

inline constexpr int kRuntime = trelk::model::fch::RUNTIMEFILE;
inline constexpr int kResults = trelk::model::fch::RESULTSFILE;
inline constexpr int kLoadXfer = trelk::model::fch::LOADXFERFILE;
inline constexpr int kTzDepth = trelk::model::fch::TZDEPTHFILE;
inline constexpr int kTzList = trelk::model::fch::TZLISTFILE;

// A layer with uniform properties (friction angle in degrees).
struct Layer {
  double top, bot;
  int code;
  double gamma = 0.0, c = 0.0, phi_deg = 0.0, e50 = 0.0, fmax = 0.0, qmax = 0.0;
};

inline void set_soil(trelk::RunContext& ctx, const std::vector<Layer>& layers) {
  auto& sc = ctx.tables.soilcurves;
  trelk::testutil::set_layer_depths(ctx, layers);
  ctx.run.numconst.nlayers = static_cast<int>(layers.size());
  trelk::testutil::for_each_soil_point(layers, [&](int k, const Layer& l) {
    sc.SCGAMMA(k) = l.gamma;
    sc.SCCOHES(k) = l.c;
    sc.SCPHI(k) = l.phi_deg * 3.141592653589793 / 180.0;
    sc.SCE50(k) = l.e50;
    sc.SCFMAX(k) = l.fmax;
    sc.SCQMAX(k) = l.qmax;
  });
}

// A uniform section of a pile type.
struct Section {
  double to;  // end distance from the head
  double diam, perim, area, E;
};

inline void set_piletype(trelk::RunContext& ctx, int p, int kind, double L, int n,
                         const std::vector<Section>& secs) {
  auto& pt = ctx.tables.piletypes;
  pt.PTKIND(p) = kind;
  pt.PTLENGTH(p) = L;
  pt.PTNINC(p) = n;
  pt.PTINCLEN(p) = L / n;
  pt.PTNSECT(p) = static_cast<int>(secs.size());
  auto& st = *ctx.tables.psecttables;
  double from = 0.0;
  for (int j = 1; j <= static_cast<int>(secs.size()); ++j) {
    const Section& s = secs[j - 1];
    st.SECFROM(p, j) = from;
    st.SECTO(p, j) = s.to;
    st.SECDIAM.top(p, j) = st.SECDIAM.bot(p, j) = s.diam;
    st.SECPERIM.top(p, j) = st.SECPERIM.bot(p, j) = s.perim;
    st.SECAREA.top(p, j) = st.SECAREA.bot(p, j) = s.area;
    st.SECE.top(p, j) = st.SECE.bot(p, j) = s.E;
    from = s.to;
  }
  st.SECFROM(p, static_cast<int>(secs.size()) + 1) = 1.2 * L;
}

using trelk::testutil::lines_of;
using trelk::testutil::read_file;

// A run context in US customary units with the pile and curve arrays allocated and the
// files of the load-transfer routines open in a fresh folder.
class LtFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = trelk::testutil::make_temp_dir("lt");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime, kResults, kLoadXfer, kTzDepth, kTzList}, ".out"));
    set_units(1);
    ctx.run.numconst.pi = 3.141592653589793;
    auto& a = ctx.run.arrays;
    auto& al = ctx.run.alloc;
    ASSERT_TRUE(a.PILEHEADX.allocate(al, 8));
    ASSERT_TRUE(a.PILEGROUND.allocate(al, 8));
    ASSERT_TRUE(a.PILEANGLE.allocate(al, 8));
    ASSERT_TRUE(a.AXTRCURV1.allocate(al, 8, 50));
    ASSERT_TRUE(a.AXTRCURV2.allocate(al, 8, 50));
    ASSERT_TRUE(a.AXTRCURV3.allocate(al, 8, 50));
    ASSERT_TRUE(a.AXTRCURV4.allocate(al, 8, 50));
  }

  void set_units(int unitsys) {
    ctx.run.numconst.unitsys = unitsys;
    trelk::report::UNITLABELS(ctx, unitsys == 2 ? -1 : (unitsys == 1 ? 1 : 0), 0);
  }

  void set_pile(int pile, double head, double ground, double angle = 0.0) {
    ctx.run.arrays.PILEHEADX(pile) = head;
    ctx.run.arrays.PILEGROUND(pile) = ground;
    ctx.run.arrays.PILEANGLE(pile) = angle;
  }

  void TearDown() override {
    ctx.run.units.close_all();
    trelk::testutil::remove_dir(dir_);
  }

  std::string path(int ch) const { return trelk::testutil::channel_path(dir_, ch, ".out"); }

  // Closes the channel and returns the file's content.
  std::string text(int ch) {
    ctx.run.units.close(ch);
    return read_file(path(ch));
  }

  trelk::RunContext ctx;
  std::string dir_;
};

}  // namespace lttest
