// The stiffness estimation at load levels (analysis kinds 11 and above) through the
// load-case run: the points of a case, the runs of a point steered towards a target
// deflection, the equivalent springs read back and the equivalent stiffness of each point,
// the failed-point row, the total-load point, and what the run writes on the way.
//
// The cap analysis is scripted through the run context's stand-in (ctx.seams.capsolve): the cap
// is a set of diagonal linear springs (displacement = flex x load) and the run ends as
// the cap analyses end a run of a stiffness-level point: with the target control active
// and a state above 0 it sets the achieved deflection and the state (3 -> 0; 2 -> 0 when
// within the tolerance, else it stays 2 with status line 10; 1 stays 1) and, when the run
// is accepted, writes the matrix part of EQSTIFFFILE; a scripted failure sets the state
// -1. The model has no piles, so the file holds its case line, the matrix title and the
// matrix rows, and the equivalent stiffness is the zero matrix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/loadrun.hpp"
#include "drivers/stiffpoints.hpp"
#include "common/fixture_util.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "loadrun_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
namespace fch = model::fch;
namespace frec = model::frec;

namespace {

// What one run was handed, and the target record as the run found it.
struct RunSeen {
  int ptindex = 0, loopindex = 0, ptcount = 0, caseno = 0;
  std::array<double, 6> load{};
  int thactive = -1, thstate = -9, thcount = -1, thdof = -1, thdofonly = -1;
  double thloadf = 0.0, thtarget = 0.0, thtolpct = 0.0;
  bool eqstiff_open = false;
};

class StiffnessRun : public loadruntest::LoadRunFixture {
 protected:
  StiffnessRun() : LoadRunFixture("stiffpts", "STIFFNESS AT LOAD LEVELS") {}
  void SetUp() override {
    LoadRunFixture::SetUp();
    if (HasFatalFailure()) return;
    ctx.run.numconst.npiles = 0;
    ctx.seams.capsolve = [this](RunContext& c, int, int& st, std::span<double, 6> loadout,
                                  std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6>,
                                  std::span<double, 6>, std::span<double, 3>, std::span<int, 6>) {
      scripted_run(c, st, loadout, dispout, load);
    };
  }
  void scripted_run(RunContext& c, int& st, std::span<double, 6> loadout, std::span<double, 6> dispout,
                    std::span<const double, 6> load) {
    auto& t = c.state.targethist;
    RunSeen r;
    r.ptindex = c.state.stepctl.PTINDEX;
    r.loopindex = c.state.stepctl.LOOPINDEX;
    r.ptcount = c.state.stepctl.PTCOUNT;
    r.caseno = c.state.casecount.caseno;
    std::copy(load.begin(), load.end(), r.load.begin());
    r.thactive = t.THACTIVE;
    r.thstate = t.THSTATE;
    r.thcount = t.THCOUNT;
    r.thdof = t.THDOF;
    r.thdofonly = t.THDOFONLY;
    r.thloadf = t.THLOADF;
    r.thtarget = t.THTARGET;
    r.thtolpct = t.THTOLPCT;
    r.eqstiff_open = c.run.units.is_open(fch::EQSTIFFFILE);
    runs.push_back(r);
    const int n = static_cast<int>(runs.size());
    if (stop_at == n) {
      st = kStatusStopped;
      return;
    }
    if (fail_runs.count(n) != 0) {
      c.run.units.write_line(fch::STATUSFILE, "    3 NO CONVERGENCE ON PILE CAP");
      if (t.THACTIVE == 1) t.THSTATE = -1;
      return;
    }
    std::array<double, 6> u{};
    for (std::size_t i = 0; i < 6; ++i) {
      u[i] = flex[i] * load[i];
      loadout[i] = load[i];
      dispout[i] = u[i];
    }
    bool springs = !no_springs;
    if (t.THACTIVE == 1 && t.THSTATE > 0) {
      if (t.THDOF >= 1 && t.THDOF <= 6) t.THACHIEVED = u[static_cast<std::size_t>(t.THDOF - 1)];
      if (t.THSTATE == 3) {
        t.THSTATE = 0;
      } else if (t.THSTATE == 2) {
        const double e = std::fabs(t.THACHIEVED - t.THTARGET) / std::fabs(t.THTARGET);
        if (e <= t.THTOLPCT / 100.0) {
          t.THSTATE = 0;
        } else {
          c.run.units.write_line(fch::STATUSFILE, "    10 ANALYSIS COMPLETED");
          return;
        }
      }
    } else {
      springs = false;
    }
    c.run.units.write_line(fch::STATUSFILE, "    1 ANALYSIS COMPLETED");
    if (springs) {
      // The matrix part of the file as the target ending writes it (no pile blocks).
      c.run.units.write_line(fch::EQSTIFFFILE, "     * EQV. STIFFNESS MATRIX AT ORIGIN *");
      const int ndof = c.run.anlctl.model == 2 ? 3 : 6;
      for (int i = 0; i < ndof; ++i) c.run.units.write_line(fch::EQSTIFFFILE, "     " + std::string(19 * ndof, ' '));
    }
  }

  // STATUSFILE from the line of case k on.
  std::string status_of_case(int k) {
    const std::string s = text(fch::STATUSFILE);
    const std::string mark = "LOAD CASE :     " + std::to_string(k) + "\n";
    const std::size_t at = s.find(mark);
    return at == std::string::npos ? s : s.substr(at + mark.size());
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }

  // Load case k of kind 11: one concentrated load (FX 100, FY 20, FZ 5, MX 10 at y = 2),
  // so that the load at the cap origin is FX 100, FY 20, FZ 5, MX 10 + 5 x 2 = 20, MY 0,
  // MZ -100 x 2 = -200; its level list as given.
  void add_case(const std::vector<double>& levels, int kind = 11) {
    const int k = ++edit_input(ctx).runcount.ncases;
    model::CaseSettings& s = edit_input(ctx).caseset.lcase(k);
    model::CaseLoads& l = edit_input(ctx).loadinput.lcase(k);
    l.name = "LEVELS " + std::to_string(k);
    l.scale = 1.0;
    s.nconc = 1;
    model::Conload& c = l.conload(1);
    c.fx = 100.0;
    c.fy = 20.0;
    c.fz = 5.0;
    c.mx = 10.0;
    c.y = 2.0;
    s.loadkind = 1;
    s.capitmax = 40;
    s.pitermax = 90;
    l.captol = 1e-4;
    l.piletol = 1e-5;
    l.stepfirst = 0.25;
    l.stepmin = 0.01;
    s.anlkind = kind;
    s.nlevels = static_cast<int>(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) s.levels(static_cast<int>(i) + 1) = levels[i];
  }

  // The twelve parameters after the load levels: basis, degree of freedom, targets X, Y,
  // Z, about X, Y, Z, tolerance, iterations, axial switch, one-component switch.
  static std::vector<double> with_params(std::vector<double> levels, double basis, double dof,
                                         const std::array<double, 6>& targets, double tol, double iters,
                                         double axial, double dofonly) {
    levels.insert(levels.end(), {basis, dof});
    levels.insert(levels.end(), targets.begin(), targets.end());
    levels.insert(levels.end(), {tol, iters, axial, dofonly});
    return levels;
  }

  int run() {
    int request = 0, status = 0;
    analysis::LOADRUN(ctx, request, status);
    return status;
  }

  // The values of the line that follows the first line holding title after position from
  // in a text (numbers separated by blanks).
  static std::vector<double> values_after(const std::string& s, const std::string& title, std::size_t from = 0) {
    std::vector<double> v;
    std::size_t at = s.find(title, from);
    if (at == std::string::npos) return v;
    at = s.find('\n', at);
    const std::size_t end = s.find('\n', at + 1);
    std::istringstream is(s.substr(at + 1, end - at - 1));
    double x;
    while (is >> x) v.push_back(x);
    return v;
  }

  std::vector<RunSeen> runs;
  std::array<double, 6> flex{1e-2, 1e-3, 1e-3, 1e-4, 1e-4, 1e-4};
  std::set<int> fail_runs;  // runs (counted from 1) that fail to converge
  int stop_at = 0;          // the run that ends with the stopped status
  bool no_springs = false;  // the accepted runs write no matrix into EQSTIFFFILE
};

const std::array<double, 6> kBase{100.0, 20.0, 5.0, 20.0, 0.0, -200.0};

std::array<double, 6> times(const std::array<double, 6>& v, double f) {
  std::array<double, 6> r{};
  for (std::size_t i = 0; i < 6; ++i) r[i] = v[i] * f;
  return r;
}

void expect_load(const std::array<double, 6>& got, const std::array<double, 6>& want, const std::string& what) {
  for (std::size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << what << " component " << i + 1;
}

// ---- Target deflection, spatial model ------------------------------------------------------

// Two levels 0.5 and 2.0, target on Y of 0.01 per unit level, 1 % tolerance, at most four
// runs, the whole load scaled. The Y spring gives u = 1e-3 x FY, FY = 20 x level x factor.
// Point 1 (T = 0.005): run 1 at factor 0 (empty history): u = 0, not within the
// tolerance, the pair (0, 0) is recorded and becomes the anchor; run 2 at factor 1.0:
// FY 10, u = 0.01, pair (0.01, 1); run 3 interpolates 0.005 x 1 / 0.01 = 0.5: FY 5,
// u = 0.005, the target is met. Point 2 (T = 0.02) starts from the anchor: run 1 at 1.0,
// FY 40, u = 0.04; run 2 interpolates along (0, 0)-(0.04, 1) to 0.5: FY 20, u = 0.02, met.
// Then the total-load run with the target control off.
TEST_F(StiffnessRun, TargetBasisRunsTowardsTheTargetThenTheTotalLoad) {
  add_case(with_params({0.5, 2.0}, 1, 2, {0, 0.01, 0, 0, 0, 0}, 1.0, 4, 1, 0));
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(runs.size(), 6u);

  const struct {
    int P, L, state, count;
    double factor, level;
  } want[5] = {{1, 1, 2, 0, 0.0, 0.5}, {1, 2, 2, 1, 1.0, 0.5}, {1, 3, 2, 2, 0.5, 0.5},
               {2, 1, 2, 1, 1.0, 2.0}, {2, 2, 2, 2, 0.5, 2.0}};
  for (std::size_t i = 0; i < 5; ++i) {
    const RunSeen& r = runs[i];
    const std::string at = "run " + std::to_string(i + 1);
    EXPECT_EQ(r.ptindex, want[i].P) << at;
    EXPECT_EQ(r.loopindex, want[i].L) << at;
    EXPECT_EQ(r.ptcount, 3) << at;
    EXPECT_EQ(r.thactive, 1) << at;
    EXPECT_EQ(r.thstate, want[i].state) << at;
    EXPECT_EQ(r.thcount, want[i].count) << at;
    EXPECT_EQ(r.thdof, 2) << at;
    EXPECT_EQ(r.thdofonly, 0) << at;
    EXPECT_DOUBLE_EQ(r.thtolpct, 1.0) << at;
    EXPECT_DOUBLE_EQ(r.thloadf, want[i].factor) << at;
    EXPECT_DOUBLE_EQ(r.thtarget, 0.01 * want[i].level) << at;
    EXPECT_TRUE(r.eqstiff_open) << at;
    expect_load(r.load, times(kBase, want[i].level * want[i].factor), at);
  }
  const RunSeen& total = runs[5];
  EXPECT_EQ(total.ptindex, 3);
  EXPECT_EQ(total.thactive, 0);
  expect_load(total.load, kBase, "total");
  EXPECT_DOUBLE_EQ(ctx.state.targethist.THDEFL0, 0.0);
  EXPECT_DOUBLE_EQ(ctx.state.targethist.THFACT0, 0.0);

  auto line = [](const std::string& what, int n, const std::string& factor) {
    std::string num = std::to_string(n);
    return "      STIFFNESS ESTIMATION, " + what + std::string(5 - num.size(), ' ') + num + " FACTOR : " + factor + "\n";
  };
  const std::string st = status_of_case(1);
  const std::string want_status =
      "      STIFFNESS ESTIMATION, POINT :    1/   2 FACTOR :      0.50000\n" + line("ITER : ", 0, "     0.00000") +
      "    10 ANALYSIS COMPLETED\n" + line("ITER : ", 1, "     1.00000") + "    10 ANALYSIS COMPLETED\n" +
      line("ITER : ", 2, "     0.50000") + "    1 ANALYSIS COMPLETED\n" +
      "      STIFFNESS ESTIMATION, POINT :    2/   2 FACTOR :      2.00000\n" + line("ITER : ", 1, "     1.00000") +
      "    10 ANALYSIS COMPLETED\n" + line("ITER : ", 2, "     0.50000") + "    1 ANALYSIS COMPLETED\n" +
      "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n";
  EXPECT_EQ(st.substr(0, want_status.size()), want_status) << st;

  // The runtime lines of a run: its factor, then the six load components (E13.5).
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_NE(rt.find("\n     STIFFNESS ESTIMATION, POINT :    1/   2 FACTOR :      0.50000\n"), std::string::npos) << rt;
  EXPECT_NE(rt.find("\n     STIFFNESS ESTIMATION, ITER :     1 FACTOR :      1.00000\n\n     LOAD :   0.50000E+02"
                    "  0.10000E+02  0.25000E+01  0.10000E+02  0.00000E+00 -0.10000E+03\n"),
            std::string::npos)
      << rt;
  EXPECT_NE(rt.find("\n     ANALYSIS DUE TO TOTAL LOAD\n"), std::string::npos);
  EXPECT_NE(rt.find("* PILE CAP STIFFNESS ESTIMATION *"), std::string::npos);
  const std::string trace = text(fch::ITERTRACE);
  EXPECT_NE(trace.find("     STIFFNESS ESTIMATION, ITER :     0 FACTOR :      0.00000\n"), std::string::npos) << trace;
  EXPECT_EQ(count(trace, "STIFFNESS ESTIMATION, ITER"), 5);
  EXPECT_EQ(trace.find("ANALYSIS DUE TO TOTAL LOAD"), std::string::npos) << trace;

  // STIFFDUMP: the case line, then per point its line and the pile count of CAPTSTF.
  EXPECT_EQ(text(fch::STIFFDUMP),
            "     LOAD CASE=    1     NPOINTS=    2\n     POINT=    1\n     NPILES=    0\n"
            "     POINT=    2\n     NPILES=    0\n");
  EXPECT_EQ(count(testutil::read_file(path(fch::EQMATRIXFILE)), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);

  const std::string res = text(fch::RESULTSFILE);
  EXPECT_NE(res.find("     - BASED ON TARGET DEFLECTION   \n"), std::string::npos);
  EXPECT_NE(res.find("\n       N:    1  FACTOR :    0.5000\n"), std::string::npos) << res;
  EXPECT_NE(res.find("\n       N:    2  FACTOR :    2.0000\n"), std::string::npos);
  EXPECT_NE(res.find("  DISPLACEMENT Y,  TARGET ="), std::string::npos) << res;
  EXPECT_LT(res.find("N:    2  FACTOR"), res.find("* ANALYSIS DUE TO TOTAL LOAD *"));

  // The point records of CAPTSTF hold the load and the displacement of the point's last
  // run: point 1 at level 0.5 x factor 0.5, point 2 at 2.0 x 0.5.
  const std::string tab = text(fch::RESULTTABLES);
  const std::string load_title = "* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *";
  const std::string disp_title = "* DISPLACEMENT OF PILE CAP AT ORIGIN *";
  const auto load1 = values_after(tab, load_title);
  const auto disp2 = values_after(tab, disp_title, tab.find("N:    2"));
  ASSERT_EQ(load1.size(), 6u) << tab;
  ASSERT_EQ(disp2.size(), 6u) << tab;
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(load1[i], kBase[i] * 0.25) << i;
    EXPECT_NEAR(disp2[i], flex[i] * kBase[i], 1e-12) << i;
  }
  EXPECT_EQ(tab.find("   -1   N:"), std::string::npos);
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQSTIFFFILE));
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
}

// ITERATIONS 1: each point's single run is its last allowed run (state 1), which writes
// the springs; they are read back and the equivalent stiffness follows. Point 1 applies the
// factor of an empty history (0), point 2 the factor 1.0 after the anchor pair.
TEST_F(StiffnessRun, SingleRunPerPointWritesItsSpringsAndTheStiffnessFollows) {
  add_case(with_params({1.0, 3.0}, 1, 1, {0.02, 0, 0, 0, 0, 0}, 5.0, 1, 0, 0));
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].thstate, 1);
  EXPECT_EQ(runs[1].thstate, 1);
  EXPECT_DOUBLE_EQ(runs[0].thloadf, 0.0);
  EXPECT_DOUBLE_EQ(runs[1].thloadf, 1.0);
  EXPECT_EQ(runs[1].thcount, 1);
  expect_load(runs[0].load, times(kBase, 0.0), "point 1");
  expect_load(runs[1].load, times(kBase, 3.0), "point 2");
  // The anchor: X deflection 0 at factor 0.
  EXPECT_DOUBLE_EQ(ctx.state.targethist.THDEFL0, 0.0);
  EXPECT_DOUBLE_EQ(ctx.state.targethist.THFACT0, 0.0);
  EXPECT_EQ(text(fch::STIFFDUMP),
            "     LOAD CASE=    1     NPOINTS=    2\n     POINT=    1\n     NPILES=    0\n"
            "     POINT=    2\n     NPILES=    0\n");
  EXPECT_EQ(count(testutil::read_file(path(fch::EQMATRIXFILE)), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);
  EXPECT_EQ(status_of_case(1).find("    10 ANALYSIS COMPLETED"), std::string::npos);
}

// A run that ends without springs in the file (an ending that is not the target ending)
// leaves nothing for the read-back: the run ends in order with the file-error status.
TEST_F(StiffnessRun, SpringsMissingFromTheFileEndTheRun) {
  add_case(with_params({1.0, 3.0}, 1, 1, {0.02, 0, 0, 0, 0, 0}, 5.0, 1, 0, 0));
  add_case({0.5});
  no_springs = true;
  EXPECT_EQ(run(), kStatusFileError);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(text(fch::STIFFDUMP), "     LOAD CASE=    1     NPOINTS=    2\n");
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("LOAD CASE :     2"), std::string::npos);
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQSTIFFFILE));
}

// ---- Target deflection, planar model ---------------------------------------------------------

// Planar model, target degree of freedom given as 6: it becomes 3 (the moment is slot 3 of
// the planar load); the target is the rotation-about-Z value (-0.01), not the Z
// displacement (0.5); only the moment is scaled. The rotation spring gives u = 1e-4 x MZ,
// MZ = -200 x factor. Run 1: factor 0, u = 0, pair (0, 0). Run 2: factor 1, u = -0.02,
// |u - T| / |T| = 1. Run 3 (the last allowed, state 1): along (0, 0)-(-0.02, 1) to
// factor 0.5, MZ -100, u = -0.01.
TEST_F(StiffnessRun, PlanarDofSixTakesThreeAndReadsTheRotationTarget) {
  ctx.run.anlctl.model = 2;
  add_case(with_params({1.0}, 1, 6, {0, 0, 0.5, 0, 0, -0.01}, 1.0, 3, 0, 1));
  flex = {1e-2, 1e-3, 1e-4, 0, 0, 0};
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(runs.size(), 4u);
  const double factor[3] = {0.0, 1.0, 0.5};
  const int state[3] = {2, 2, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    const RunSeen& r = runs[i];
    EXPECT_EQ(r.thdof, 3);
    EXPECT_EQ(r.thdofonly, 1);
    EXPECT_DOUBLE_EQ(r.thtarget, -0.01);
    EXPECT_EQ(r.thstate, state[i]);
    EXPECT_DOUBLE_EQ(r.thloadf, factor[i]);
    EXPECT_DOUBLE_EQ(r.load[0], 100.0);
    EXPECT_DOUBLE_EQ(r.load[1], 20.0);
    EXPECT_DOUBLE_EQ(r.load[2], -200.0 * factor[i]);
  }
  EXPECT_DOUBLE_EQ(ctx.state.targethist.THACHIEVED, -0.01);
  EXPECT_DOUBLE_EQ(runs[3].load[2], -200.0);
  EXPECT_EQ(runs[3].thactive, 0);
  EXPECT_EQ(text(fch::STIFFDUMP), "     LOAD CASE=    1     NPOINTS=    1\n     POINT=    1\n     NPILES=    0\n");
  // The report of the point names the planar rotation, without a length unit.
  EXPECT_NE(text(fch::RESULTSFILE).find("      ROTATION Z,  TARGET ="), std::string::npos);
}

// ---- Total applied load, failed points -----------------------------------------------------

// A case of kind 11 with three values and no parameters is an estimation based on the
// total applied load: one run per point at the point's level (state 3), the whole load
// scaled. The run of point 1 fails: its row "   -1" in RESULTTABLES and no stiffness; points
// 2 and 3 are computed.
TEST_F(StiffnessRun, FailedPointGetsItsRowAndTheNextPointIsComputed) {
  add_case({0.5, 1.5, 2.5}, 12);
  fail_runs = {1};
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(runs.size(), 4u);
  const double level[3] = {0.5, 1.5, 2.5};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].thstate, 3);
    EXPECT_EQ(runs[i].thcount, i == 0 ? 0 : 1);
    EXPECT_DOUBLE_EQ(runs[i].thloadf, level[i]);
    EXPECT_DOUBLE_EQ(runs[i].thtolpct, 1.0);
    expect_load(runs[i].load, times(kBase, level[i]), "point " + std::to_string(i + 1));
  }
  const std::string tab = text(fch::RESULTTABLES);
  EXPECT_NE(tab.find("\n       -1   N:    1  FACTOR :    0.5000\n"), std::string::npos) << tab;
  EXPECT_EQ(count(tab, "   -1   N:"), 1);
  EXPECT_EQ(text(fch::STIFFDUMP),
            "     LOAD CASE=    1     NPOINTS=    3\n     POINT=    2\n     NPILES=    0\n"
            "     POINT=    3\n     NPILES=    0\n");
  EXPECT_NE(text(fch::RESULTSFILE).find("     - BASED ON TOTAL APPLIED LOAD  \n"), std::string::npos);
  // No target step: no iteration lines in the runtime file or the trace.
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("ITER :"), std::string::npos);
  EXPECT_EQ(text(fch::ITERTRACE).find("ITER :"), std::string::npos);
  const std::string st = status_of_case(1);
  EXPECT_NE(st.find("      STIFFNESS ESTIMATION, ITER :     0 FACTOR :      0.50000\n    3 NO CONVERGENCE ON PILE CAP\n"
                    "      STIFFNESS ESTIMATION, POINT :    2/   3 FACTOR :      1.50000\n"),
            std::string::npos)
      << st;
}

// A controlled component that barely moves its degree of freedom: FY 2e-11 alone scaled
// (the controlled-component switch on), the rest of the load at its full value, so that
// point 1 (level 0.5, T = 0.005) reaches 0 at factor 0 and 1e-3 x 1e-11 = 1e-14 at factor
// 1, and its third run takes the factor 0.005 / 1e-14 = 5e11 (a load of 1e-11 x 5e11 = 5
// along Y, small against the rest, so that nothing bounds the extrapolation), which meets
// the target; point 2 (level 2, T = 0.02) reaches 4e-14 at factor 1 and takes 0.02 / 4e-14
// = 5e11. A factor that large does not fit F12.5: its lines in the status file, the
// runtime file and the trace give it in the exponent form, " 0.50000E+12", not as
// asterisks.
TEST_F(StiffnessRun, AFactorTooLargeForItsFieldIsPrintedWithItsValue) {
  add_case(with_params({0.5, 2.0}, 1, 2, {0, 0.01, 0, 0, 0, 0}, 1.0, 4, 1, 1));
  edit_input(ctx).loadinput.lcase(1).conload(1).fy = 2e-11;
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_NEAR(runs[2].thloadf, 5e11, 5e11 * 1e-12);
  EXPECT_NEAR(runs[4].thloadf, 5e11, 5e11 * 1e-12);
  const std::string st = status_of_case(1);
  EXPECT_NE(st.find("      STIFFNESS ESTIMATION, ITER :     2 FACTOR :  0.50000E+12\n    1 ANALYSIS COMPLETED\n"
                    "      STIFFNESS ESTIMATION, POINT :    2/   2 FACTOR :      2.00000\n"),
            std::string::npos)
      << st;
  EXPECT_EQ(count(st, "FACTOR :  0.50000E+12\n"), 2) << st;
  EXPECT_EQ(st.find('*'), std::string::npos) << st;
  EXPECT_EQ(count(text(fch::RUNTIMEFILE), "\n     STIFFNESS ESTIMATION, ITER :     2 FACTOR :  0.50000E+12\n"), 2);
  EXPECT_EQ(count(text(fch::ITERTRACE), "     STIFFNESS ESTIMATION, ITER :     2 FACTOR :  0.50000E+12\n"), 2);
}

// A case of kind 11 with the ten default levels after a case with 24 values: the level
// list of the earlier case is cleared beyond the ten values, so the later case reads no
// parameters from it (position 11 of the earlier list, a level 1.0, would be read as the
// target basis) and runs as an estimation based on the total applied load.
TEST_F(StiffnessRun, ShortListAfterALongOneIsBasedOnTheTotalLoad) {
  std::vector<double> long_list(12, 1.0);
  add_case(with_params(long_list, 1, 1, {0.02, 0, 0, 0, 0, 0}, 5.0, 1, 1, 0));
  std::vector<double> defaults{static_cast<double>(0.1f)};
  for (int i = 2; i <= 10; ++i) defaults.push_back(std::log10(static_cast<double>(i)));
  add_case(defaults);
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(runs.size(), 13u + 11u);
  for (std::size_t i = 13; i < 23; ++i) {
    const RunSeen& r = runs[i];
    EXPECT_EQ(r.caseno, 2);
    EXPECT_EQ(r.ptcount, 11);
    EXPECT_EQ(r.thstate, 3) << i;
    EXPECT_EQ(r.thdof, 0) << i;
    EXPECT_DOUBLE_EQ(r.thtarget, 0.0) << i;
    EXPECT_DOUBLE_EQ(r.thloadf, defaults[i - 13]);
  }
  EXPECT_EQ(runs[23].thactive, 0);
  expect_load(runs[23].load, kBase, "total");
  for (int j = 11; j <= 24; ++j) EXPECT_EQ(ctx.state.stepctl.PTLEVEL(j), 0.0) << j;
  const std::string dump = text(fch::STIFFDUMP);
  EXPECT_NE(dump.find("     LOAD CASE=    1     NPOINTS=   12\n"), std::string::npos);
  EXPECT_NE(dump.find("     LOAD CASE=    2     NPOINTS=   10\n"), std::string::npos);
  EXPECT_EQ(count(dump, "POINT="), 22);
}

// A non-zero status after a run (here a stop request inside the cap iteration) ends the
// load-case run at once: no further run, no total-load point, no later case.
TEST_F(StiffnessRun, StopInsideARunEndsTheRunAtOnce) {
  add_case(with_params({0.5, 2.0}, 1, 2, {0, 0.01, 0, 0, 0, 0}, 1.0, 4, 1, 0));
  add_case({1.0});
  stop_at = 2;
  EXPECT_EQ(run(), kStatusStopped);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(text(fch::STIFFDUMP), "     LOAD CASE=    1     NPOINTS=    2\n");
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQSTIFFFILE));
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("LOAD CASE :     2"), std::string::npos);
}

// The point count and the settings copy on their own.
TEST(StiffnessPointCount, LevelsOrLevelsAndParameters) {
  const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {12, 12}, {13, 1}, {24, 12}, {30, 12}, {-1, 0}};
  for (const auto& [n, m] : cases) EXPECT_EQ(analysis::stiffness_point_count(n), m) << n;
}

}  // namespace
