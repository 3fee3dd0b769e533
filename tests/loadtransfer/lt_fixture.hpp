// Small soil profiles, pile types and piles built directly in a run context, with the
// report files of the axial load-transfer routines opened in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/tables.hpp"
#include "report/common/labels.hpp"
#include "run/context.hpp"

namespace lttest {

inline constexpr int kRuntime = 10;
inline constexpr int kResults = 16;
inline constexpr int kLoadXfer = 20;
inline constexpr int kTzDepth = 27;
inline constexpr int kTzList = 34;

// A layer with uniform properties (friction angle in degrees).
struct Layer {
  double top, bot;
  int code;
  double gamma = 0.0, c = 0.0, phi_deg = 0.0, e50 = 0.0, fmax = 0.0, qmax = 0.0;
};

inline void set_soil(trelk::RunContext& ctx, const std::vector<Layer>& layers) {
  auto& sl = ctx.soillayers;
  auto& sc = ctx.soilcurves;
  const int n = static_cast<int>(layers.size());
  sl.NLAYER = n;
  ctx.numconst.nlayers = n;
  sc.SCNPTS = sc.SCWNPTS = 2 * n;
  for (int i = 1; i <= n; ++i) {
    const Layer& l = layers[i - 1];
    sl.XTOP(i) = l.top;
    sl.XBOT(i) = l.bot;
    sl.KSOIL(i) = l.code;
    for (int k : {2 * i - 1, 2 * i}) {
      sc.SCDEPTH(k) = sc.SCWDEPTH(k) = (k == 2 * i - 1) ? l.top : l.bot;
      sc.SCGAMMA(k) = l.gamma;
      sc.SCCOHES(k) = l.c;
      sc.SCPHI(k) = l.phi_deg * 3.141592653589793 / 180.0;
      sc.SCE50(k) = l.e50;
      sc.SCFMAX(k) = l.fmax;
      sc.SCQMAX(k) = l.qmax;
    }
  }
}

// A uniform section of a pile type.
struct Section {
  double to;  // end distance from the head
  double diam, perim, area, E;
};

inline void set_piletype(trelk::RunContext& ctx, int p, int kind, double L, int n,
                         const std::vector<Section>& secs) {
  auto& pt = ctx.piletypes;
  pt.PTKIND(p) = kind;
  pt.PTLENGTH(p) = L;
  pt.PTNINC(p) = n;
  pt.PTINCLEN(p) = L / n;
  pt.PTNSECT(p) = static_cast<int>(secs.size());
  auto& st = *ctx.psecttables;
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

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream is(text);
  while (std::getline(is, line)) out.push_back(line);
  return out;
}

// A run context in US customary units with the pile and curve arrays allocated and the
// files of the load-transfer routines open in a fresh folder.
class LtFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "ltXXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    for (int ch : {kRuntime, kResults, kLoadXfer, kTzDepth, kTzList})
      ASSERT_EQ(ctx.units.open(ch, path(ch), trelk::io::Access::Write), 0);
    set_units(1);
    ctx.numconst.pi = 3.141592653589793;
    auto& a = ctx.arrays;
    auto& al = ctx.alloc;
    ASSERT_TRUE(a.PILEHEADX.allocate(al, 8));
    ASSERT_TRUE(a.PILEGROUND.allocate(al, 8));
    ASSERT_TRUE(a.PILEANGLE.allocate(al, 8));
    ASSERT_TRUE(a.AXTRCURV1.allocate(al, 8, 50));
    ASSERT_TRUE(a.AXTRCURV2.allocate(al, 8, 50));
    ASSERT_TRUE(a.AXTRCURV3.allocate(al, 8, 50));
    ASSERT_TRUE(a.AXTRCURV4.allocate(al, 8, 50));
  }

  void set_units(int unitsys) {
    ctx.numconst.unitsys = unitsys;
    trelk::report::UNITLABELS(ctx, unitsys == 2 ? -1 : (unitsys == 1 ? 1 : 0), 0);
  }

  void set_pile(int pile, double head, double ground, double angle = 0.0) {
    ctx.arrays.PILEHEADX(pile) = head;
    ctx.arrays.PILEGROUND(pile) = ground;
    ctx.arrays.PILEANGLE(pile) = angle;
  }

  std::string path(int ch) const { return dir_ + "/ch" + std::to_string(ch) + ".out"; }

  // Closes the channel and returns the file's content.
  std::string text(int ch) {
    ctx.units.close(ch);
    return read_file(path(ch));
  }

  trelk::RunContext ctx;
  std::string dir_;
};

}  // namespace lttest
