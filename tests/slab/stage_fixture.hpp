// The cap-slab stage in a run context: a spatial pile group of four vertical piles under
// a square cap (120 by 120 by 24 inches), meshed 3 by 3, the files of the run set named in
// FILENAMES (the input data file "case.inp" and "out.*" in the run's folder), the report
// channels the stage writes open on them, and the case words of the time record.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "slab/stagefiles.hpp"
#include "run/inputedit.hpp"

namespace slabstagetest {

namespace fch = trelk::model::fch;

inline constexpr double kEI = 1e10;

class StageFixture : public llptest::LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ctx.run.workdir = dir_;
    // Names.dat records 5 to 28: the input data file and the outputs of the run.
    auto& fn = ctx.run.filenames;
    const char* ext[] = {".inp", ".ech", ".res", ".sum", ".plt", ".log", ".sta", ".tab", ".prg", ".ltr", ".kpt", ".ppt",
                         ".pls", ".stop", ".eqk", ".eqm", ".wrn", ".itr", ".tzd", ".crv", ".kdp", ".sms", ".mcv", ".tzl"};
    for (int r = 5; r <= 28; ++r) fn.records(r) = std::string(r == 5 ? "case" : "out") + ext[r - 5];
    fn.loaded = true;
    input_text = "THE INPUT DATA FILE\n";
    trelk::testutil::write_file(path("case.inp"), input_text);
    trelk::testutil::write_file(path("out.ppt"), "PUSHOVER POINTS OF AN EARLIER RUN\n");
    for (int ch : {fch::PLOTFILE, fch::SUMMARYFILE, fch::STATUSFILE, piletest::kWarn}) {
      ctx.run.units.close(ch);
      ASSERT_EQ(ctx.run.units.open(ch, trelk::testutil::channel_path(dir_, ch, ".out"), trelk::io::Access::Write), 0);
    }
    ctx.seams.procs = [] { return 1; };

    // The cap and the slab.
    edit_input(ctx).caprec.capleny = 120.0;
    edit_input(ctx).caprec.capwidz = 120.0;
    edit_input(ctx).caprec.capthkx = 24.0;
    auto& cm = edit_input(ctx).capmode;
    cm.slabopt = 2;
    cm.slabgeom1 = cm.slabgeom2 = 0.0;
    cm.slabdiv1 = cm.slabdiv2 = 3;
    cm.slabfile1 = 3.6e6;
    cm.slabfile2 = 0.2;
    ctx.state.capctl.STEPFIRST = 0.5;
    ctx.state.capctl.STEPMIN = 0.01;
    ctx.state.capctl.CAPITMAX = 30;
    ctx.state.capctl.CAPTOL = 1e-5;
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string file(const std::string& name) const { return trelk::testutil::read_file(path(name)); }
  std::string channel(int ch) {
    ctx.run.units.flush(ch);
    return trelk::testutil::read_file(trelk::testutil::channel_path(dir_, ch, ".out"));
  }

  // Four vertical fixed-head piles at (Y, Z) = (+-30, +-30), 100 ft long, in an elastic
  // subgrade, with user load-settlement and torque-rotation curves.
  void four_piles() {
    const std::vector<piletest::Pt> curve = {{-0.5, -1e5}, {-0.1, -8e4}, {0.0, 0.0}, {0.1, 5e4}, {0.4, 1.2e5}};
    make_pile(1, 1200.0, 40, kEI, 10.0, 0.0, 2);
    soil({subgrade(0.0, 5000.0, 1000.0)});
    piletest::add_user_ls_curve(ctx, curve);
    piletest::add_user_tr_curve(ctx, curve);
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= 4; ++p) {
      if (p > 1) make_pile(p, 1200.0, 40, kEI, 10.0, 0.0, 2);
      A.PILEY(p) = (p % 2 == 1) ? -30.0 : 30.0;
      A.PILEZ(p) = (p <= 2) ? -30.0 : 30.0;
      A.PILELSUSER(p) = A.PILETRUSER(p) = 1;
    }
    ctx.run.numconst.npiles = 4;
  }

  std::string input_text;
};

}  // namespace slabstagetest
