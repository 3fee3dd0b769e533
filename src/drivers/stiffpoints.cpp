#include "drivers/stiffpoints.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "analysis/targetcheck.hpp"
#include "analysis/targetfactor.hpp"
#include "capstiff/captstf.hpp"
#include "capstiff/eqstiff.hpp"
#include "capstiff/stfheads.hpp"
#include "capstiff/target.hpp"
#include "core/context.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "model/input_records.hpp"
#include "model/targethist.hpp"
#include "report/common/print.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;

// Positions of the parameters after the m load levels.
constexpr int kBasis = 1;      // 0 total applied load, 1 target deflection
constexpr int kDof = 2;        // controlled degree of freedom
constexpr int kRotZ = 8;       // target of the rotation about Z
constexpr int kTolerance = 9;  // tolerance of the target, in percent
constexpr int kRuns = 10;      // runs per point
constexpr int kAxial = 11;     // > 0: axial-force terms in the pile elements
constexpr int kDofOnly = 12;   // non-zero: only the controlled load component is scaled

// Parameter j (1..12) of the case's point row, after its m load levels.
double param(const RunContext& ctx, int m, int j) { return capstiff::point_param(ctx.state.stepctl.PTLEVEL, m + j); }

// The target value per unit level of degree of freedom d (model numbering). The planar
// rotation (degree of freedom 3) takes the rotation-about-Z target, as the input echo
// prints it.
double unit_target(const RunContext& ctx, int m, int d, bool planar) {
  if (planar && d == 3) return param(ctx, m, kRotZ);
  return param(ctx, m, kDof + d);
}

// v scaled by f in every component (dofonly 0) or only in component d.
void scale(std::span<double, 6> v, double f, int dofonly, int d) {
  if (dofonly == 0) {
    for (double& x : v) x *= f;
  } else if (d >= 1 && d <= 6) {
    v[static_cast<std::size_t>(d - 1)] *= f;
  }
}

// The state of the target check before run L of a point of runs runs: 2 while further
// runs remain, 1 at the last allowed run. A single run is accepted without a check (3)
// when the point is based on the total applied load; with the target basis it is checked
// as the last allowed run (1), so that its springs are written for the equivalent
// stiffness that follows. Any other basis has no target step and is accepted as the
// total applied load is.
int state_before_run(int L, int runs, int basis) {
  if (runs > 1) return L < runs ? 2 : 1;
  return basis == 1 ? 1 : 3;
}

}  // namespace

int level_int(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kBound = 1e9;
  return static_cast<int>(std::trunc(std::clamp(x, -kBound, kBound)));
}

int stiffness_point_count(int nlevels) {
  const int n = std::clamp(nlevels, 0, model::InputLimits::kLevels);
  return n > kLevelParams ? n - kLevelParams : n;
}

void stiffness_case_settings(RunContext& ctx, int k) {
  auto& sc = ctx.state.stepctl;
  const auto& cs = ctx.input.caseset.lcase(k);
  const int n = std::clamp(cs.nlevels, 0, model::InputLimits::kLevels);
  sc.NLEVELS = n;
  for (int i = sc.PTLEVEL.lower(); i <= sc.PTLEVEL.upper(); ++i) sc.PTLEVEL(i) = i <= n ? cs.levels(i) : 0.0;
  sc.PTCOUNT = stiffness_point_count(n) + 1;
}

void run_stiffness_points(RunContext& ctx, int k, const StiffnessVectors& v, const std::function<void()>& reload,
                          const CapRun& analyse, int& status) {
  static const io::Format dump_case("(5X,'LOAD CASE=',I5,5X,'NPOINTS=',I5)");
  static const io::Format dump_point("(5X,'POINT=',I5)");
  static const io::Format point_runtime(
      "(/,5X,'STIFFNESS ESTIMATION, ','POINT : ',I4,'/',I4,' FACTOR : ',F12.5)");
  static const io::Format point_status("(6X,'STIFFNESS ESTIMATION, ','POINT : ',I4,'/',I4,' FACTOR : ',F12.5)");
  static const io::Format point_results("(/,4X,'   N:',I5,'  FACTOR :',F10.4)");
  // The factor of a run in F12.5, or where it does not fit in the exponent form.
  static const io::Format iter_runtime("(/,5X,'STIFFNESS ESTIMATION, ','ITER : ',I5,' FACTOR : ',A)");
  static const io::Format iter_load("(/,5X,'LOAD : ',6E13.5)");
  static const io::Format iter_repeat(
      "(/,5X,'STIFFNESS ESTIMATION, ','ITER : ',I5,' REPEATS ITER : ',I5,', THE RUN NEAREST THE TARGET')");
  static const io::Format iter_trace("(5X,'STIFFNESS ESTIMATION, ','ITER : ',I5,' FACTOR : ',A)");
  static const io::Format iter_status("(6X,'STIFFNESS ESTIMATION, ','ITER : ',I5,' FACTOR : ',A)");
  static const io::Format failed_point("(4X,'   -1','   N:',I5,'  FACTOR :',F10.4)");
  static const io::Format total_runtime("(/,5X,'ANALYSIS DUE TO TOTAL LOAD')");
  static const io::Format total_status("(6X,'ANALYSIS DUE TO TOTAL LOAD')");
  static const io::Format total_report("(/,/,5X,'* ANALYSIS DUE TO TOTAL LOAD *',/)");

  auto& u = ctx.run.units;
  auto& sc = ctx.state.stepctl;
  auto& t = ctx.state.targethist;
  const bool planar = ctx.run.anlctl.model == 2;
  const int model = ctx.run.anlctl.model;
  const int m = std::clamp(sc.PTCOUNT - 1, 0, model::InputLimits::kLevels);

  // The case: the axial switch, the STIFFDUMP case line, the basis.
  const int g = param(ctx, m, kAxial) > 0.0 ? 1 : 0;
  io::write(u, fch::STIFFDUMP, dump_case, k, m);
  const int basis = level_int(param(ctx, m, kBasis));

  std::array<double, 6> point_base{};
  std::array<double, 36> K{};
  // Whether the case's first point left its anchor pair, which every later point starts
  // from (its run at factor 0): not where that run failed without a state of the point
  // (with the controlled-component switch, the other components not carried).
  bool anchored = true;
  for (int P = 1; P <= m; ++P) {
    sc.PTINDEX = P;
    ctx.state.pilecase.levelpts = 0;
    sc.ESTMODE = 0;
    reload();

    // The set-up of the point.
    int runs = 1;
    if (P == 1) {
      t.THACTIVE = 0;
      capstiff::CAPSTFHEAD(ctx, basis, model);
    }
    t.THACTIVE = 1;
    if (basis == 1) {
      // At most 19 runs: a point after the first carries the anchor pair, and the history
      // holds 20.
      runs = std::clamp(level_int(param(ctx, m, kRuns)), 1, kMaxPointRuns);
      t.THTOLPCT = param(ctx, m, kTolerance);
    } else {
      t.THTOLPCT = 1.0;
    }
    if (P > 1 && anchored) {
      t.THCOUNT = 1;
      t.THDEFL(1) = t.THDEFL0;
      t.THFACT(1) = t.THFACT0;
      t.THMOVES(1) = t.THMOVE0;
      t.THRUNS(1) = 1;
      t.THSHORT(1) = 0;
    } else {
      t.THCOUNT = 0;
    }
    t.THANCHOR = t.THCOUNT;
    t.THLOGN = 0;
    t.THGAPLO = 0.0;
    t.THGAPHI = 0.0;
    t.THGAPMID = 0;
    t.THSCAN = 0.0;
    t.THCARRYHI = std::numeric_limits<double>::infinity();
    t.THCARRYLO = -std::numeric_limits<double>::infinity();
    t.THRUNMAX = basis == 1 ? runs : 0;
    t.THREPEAT = 0;
    t.THREPEATWHY = 0;
    t.THFINAL = 0;
    t.THEND = {};
    int dof = level_int(param(ctx, m, kDof));
    if (planar && dof == 6) dof = 3;
    t.THDOF = dof;
    t.THDOFONLY = basis != 0 ? level_int(param(ctx, m, kDofOnly)) : 0;
    const double level = sc.PTLEVEL(P);
    t.THLOADF = level;
    t.THTARGET = dof >= 1 ? unit_target(ctx, m, dof, planar) * level : 0.0;
    std::copy(v.base.begin(), v.base.end(), point_base.begin());
    scale(point_base, level, t.THDOFONLY, dof);
    target_load_sizes(ctx, point_base, t.THDOFONLY, dof);
    io::write(u, fch::RUNTIMEFILE, point_runtime, P, m, t.THLOADF);
    u.flush(fch::RUNTIMEFILE);
    io::write(u, fch::STATUSFILE, point_status, P, m, t.THLOADF);
    io::write(u, fch::RESULTSFILE, point_results, P, level);

    // The runs of the point.
    for (int L = 1; L <= runs; ++L) {
      sc.LOOPINDEX = L;
      // The number of the run in the lines of the runs ("ITER :"), from 0 at a point
      // without an anchor pair, else from 1: every run counts, one that left no pair too.
      const int iter = t.THANCHOR + L - 1;
      std::copy(point_base.begin(), point_base.end(), v.load.begin());
      bool repeat = false;
      if (basis == 1) {
        // The factor by the one rule (analysis::next_run): a factor not yet run, or the
        // run nearest the target again for the point to end on; the check of the run
        // before ended the point where no run follows. A point whose last run was not
        // accepted (it stopped short) and that has no run to make has failed.
        t.THMADE = L - 1;
        const NextRun next = next_run(t);
        if (next == NextRun::None) {
          t.THSTATE = -1;
          break;
        }
        repeat = next == NextRun::Repeat;
        t.THDOFONLY = level_int(param(ctx, m, kDofOnly));
        scale(v.load, t.THLOADF, t.THDOFONLY, dof);
        if (repeat) {
          io::write(u, fch::RUNTIMEFILE, iter_repeat, iter, t.THREPEAT - 1);
        }
        io::write(u, fch::RUNTIMEFILE, iter_runtime, iter, report::fixed_or_exp(12, 5, t.THLOADF));
        io::write(u, fch::RUNTIMEFILE, iter_load, v.load[0], v.load[1], v.load[2], v.load[3], v.load[4], v.load[5]);
        u.flush(fch::RUNTIMEFILE);
        io::write(u, fch::ITERTRACE, iter_trace, iter, report::fixed_or_exp(12, 5, t.THLOADF));
        u.flush(fch::ITERTRACE);
      }
      io::write(u, fch::STATUSFILE, iter_status, iter, report::fixed_or_exp(12, 5, t.THLOADF));
      // The run the search ends the point on (THFINAL: it repeats the run nearest the
      // target) is checked as the last allowed run is; any other as its place in the runs
      // says.
      const bool final_run = basis == 1 && t.THFINAL != 0;
      t.THSTATE = final_run ? 1 : state_before_run(L, runs, basis);
      t.THMISSED = 0;
      t.THREACH = 1.0;
      t.THFAILED = 0.0;

      analyse(ctx, v.load, status);
      if (status != 0) return;

      // The anchor of the later points: the first run of the case, accepted at once too.
      if (P == 1 && t.THCOUNT == 0 && t.THSTATE >= 0) {
        t.THDEFL0 = t.THACHIEVED;
        t.THFACT0 = t.THLOADF;
        t.THMOVE0 = t.THMOVE;
      }
      if (t.THSTATE <= 0) break;
      record_target_pair(t);
      // The run the search ends the point on ends it.
      if (final_run) break;
    }

    if (P == 1 && basis == 1 && t.THSTATE < 0 && t.THCOUNT == 0) anchored = false;
    // After the runs: the failed-point row, or the equivalent stiffness of the point.
    if (t.THSTATE < 0) {
      io::write(u, fch::RESULTTABLES, failed_point, P, level);
      continue;
    }
    capstiff::EQSTIFFIN(ctx, status);
    if (status != 0) return;
    io::write(u, fch::STIFFDUMP, dump_point, P);
    std::fill(K.begin(), K.end(), 0.0);
    capstiff::CAPTSTF(ctx, g, m, P, level, sc.PTLEVEL, v.loadout, v.dispout, K);
  }

  // The run under the total load.
  sc.PTINDEX = m + 1;
  ctx.state.pilecase.levelpts = 0;
  sc.ESTMODE = 0;
  t.THACTIVE = 0;
  sc.LOOPINDEX = 1;
  reload();
  io::write(u, fch::RUNTIMEFILE, total_runtime);
  u.flush(fch::RUNTIMEFILE);
  io::write(u, fch::STATUSFILE, total_status);
  io::write(u, fch::RESULTSFILE, total_report);
  io::write(u, fch::SUMMARYFILE, total_report);
  std::copy(v.base.begin(), v.base.end(), v.load.begin());
  analyse(ctx, v.load, status);
}

}  // namespace trelk::analysis
