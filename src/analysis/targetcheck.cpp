#include "analysis/targetcheck.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "analysis/targetfactor.hpp"
#include "core/context.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"

namespace trelk::analysis {

namespace {

// Relative error |u - T| / |T| of the deflection reached against the target, so that a
// negative target is checked like a positive one; 0 without a target to compare.
double target_error(double reached, double T, bool dof_ok) {
  return (dof_ok && std::fabs(T) > 0.0) ? std::fabs(reached - T) / std::fabs(T) : 0.0;
}

// A change of the controlled deflection at or below this share of the size of the
// movement that the factor's load makes (the change of the cap's displacement between two
// runs at different factors) is round-off: measured on the symmetric 2 x 2 group, the
// displacement across a plane of symmetry stays at 2e-16 of the movement, and a degree of
// freedom that moved by no more than 1e-9 of the movement that the load made would need a
// factor beyond 1e7 to reach a target of the size of that movement. The movement that the
// rest of the load makes (the components that the factor does not scale) is no measure:
// a component scaled alone may move its degree of freedom by 1e-11 of it, exactly in
// proportion to the factor.
constexpr double kRoundOff = 1e-9;

// The floor of round-off of degree of freedom dof (the model's numbering) for the change
// du of the cap displacement between two runs: the size of that movement, S =
// |translation| + |rotation| x R with R the largest distance of a pile head from the
// origin, times kRoundOff; for a rotation that length over R (without an extent, kRoundOff
// times the size of the rotation). A change of nothing has a floor of 0.
// The largest distance of a pile head from the cap origin.
double group_extent(const RunContext& ctx) {
  double extent = 0.0;
  const auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  for (int p = 1; p <= n; ++p)
    extent = std::max(extent, std::sqrt(A.PILEX(p) * A.PILEX(p) + A.PILEY(p) * A.PILEY(p) + A.PILEZ(p) * A.PILEZ(p)));
  return extent;
}

double roundoff_floor(RunContext& ctx, std::span<const double> du, int dof) {
  const bool planar = ctx.run.anlctl.model == 2;
  const std::size_t ntrans = planar ? 2 : 3;
  double t = 0.0, r = 0.0;
  for (std::size_t k = 0; k < du.size(); ++k) (k < ntrans ? t : r) += du[k] * du[k];
  t = std::sqrt(t);
  r = std::sqrt(r);
  const double extent = group_extent(ctx);
  const double length = kRoundOff * (t + r * extent);
  if (static_cast<std::size_t>(dof) <= ntrans) return length;
  return extent > 0.0 ? length / extent : kRoundOff * r;
}

// True when the recorded runs of the point show that its load does not move the
// controlled degree of freedom: at least one recorded run at another factor than this
// one, and against every such run the deflection reached now changed by no more than
// round-off of the movement that the change of the factor made (a load that moves
// nothing at all, the same displacement at every factor, leaves a floor of 0: any change
// of the deflection shows a movement). A run recorded at this very factor carried the
// same load and shows nothing.
bool load_does_not_move(RunContext& ctx, std::span<const double> u, double reached) {
  const auto& th = ctx.state.targethist;
  const int n = std::min(th.THCOUNT, model::Targethist::kPairs);
  const std::size_t m = std::min<std::size_t>(u.size(), 6);
  bool other_factor = false;
  for (int i = 1; i <= n; ++i) {
    if (th.THFACT(i) == th.THLOADF) continue;
    other_factor = true;
    std::array<double, 6> du{};
    for (std::size_t k = 0; k < m; ++k) du[k] = u[k] - th.THMOVES(i)[k];
    const double floor = roundoff_floor(ctx, std::span<const double>(du.data(), m), th.THDOF);
    if (!(std::fabs(reached - th.THDEFL(i)) <= floor)) return false;
  }
  return other_factor;
}

// The name of degree of freedom d of the model, as the target line of the point names it.
const char* dof_name(int d, bool planar) {
  static const char* const names[6] = {"DISPLACEMENT X", "DISPLACEMENT Y", "DISPLACEMENT Z",
                                       "ROTATION X",     "ROTATION Y",     "ROTATION Z"};
  if (planar && d == 3) return names[5];
  return d >= 1 && d <= 6 ? names[d - 1] : "";
}

// What the factor of the point scales, as the warnings of the point name it: the
// controlled load component alone (THDOFONLY) or the whole load of the point.
const char* what_is_scaled(const model::Targethist& th) {
  return th.THDOFONLY != 0 ? "THE CONTROLLED LOAD COMPONENT" : "THE LOAD OF THE POINT";
}

// Whether deflections a and b print the same in the warnings (13 columns, 5 significant
// digits).
bool same_printed(double a, double b) {
  return report::real_field(13, 5, a, 1 - 5) == report::real_field(13, 5, b, 1 - 5);
}

// The runtime line of a run checked against its target: "STIFFNESS ESTIMATION, " (with
// " MAX. ITER. REACHED, " for the last allowed run), the deflection reached and the target
// in 13 columns with 5 significant digits, as the warnings give them (a rotation of a few
// millionths of a radian shows), and the error in per cent in F11.4; blank_before: a blank
// line first.
void deflection_line(RunContext& ctx, bool last_allowed, bool blank_before, double reached, double T, double e) {
  static const io::Format head("(5X,'STIFFNESS ESTIMATION, ',\\)");
  static const io::Format head_blank("(/,5X,'STIFFNESS ESTIMATION, ',\\)");
  static const io::Format last("(' MAX. ITER. REACHED, ',\\)");
  static const io::Format computed("(' COMPUTED DEF.:',\\)");
  static const io::Format target("(' TARGET DEF.:',\\)");
  static const io::Format error("(' ERROR(%): ',F11.4)");
  constexpr int kRun = model::fch::RUNTIMEFILE;
  io::Units& u = ctx.run.units;
  io::write(u, kRun, blank_before ? head_blank : head);
  if (last_allowed) io::write(u, kRun, last);
  io::write(u, kRun, computed);
  report::PRTREAL(ctx, kRun, 13, 5, reached);
  io::write(u, kRun, target);
  report::PRTREAL(ctx, kRun, 13, 5, T);
  io::write(u, kRun, error, e);
}

// The line "** WARNING **  THE GROUP DOES NOT CARRY THE LOAD COMPONENTS THAT THE FACTOR DOES
// NOT SCALE: ..." on the runtime file and the results report: with the controlled-component
// switch the run at the load factor 0, under those components alone, stopped at the
// fraction reach of its load (reach 0: converged on no load step). Every run of the point
// holds them at their full value, so that no run of the point completes; it has no
// stiffness.
void fixed_not_carried(RunContext& ctx, double reach) {
  static const io::Format line(
      "(5X,'** WARNING **  ','THE GROUP DOES NOT CARRY THE LOAD COMPONENTS THAT THE FACTOR DOES NOT SCALE: "
      "UNDER THEM ALONE (LOAD FACTOR 0) THE RUN ',A,'; THE POINT HAS NO STIFFNESS')");
  static const io::Format stopped("('STOPPED AT ',F6.2,' % OF ITS LOAD')");
  const std::string how =
      reach > 0.0 ? io::format_to_string(stopped, 100.0 * reach) : std::string("CONVERGED ON NO LOAD STEP");
  io::Units& u = ctx.run.units;
  for (const int ch : {model::fch::RUNTIMEFILE, model::fch::RESULTSFILE}) io::write(u, ch, line, how);
  u.flush(model::fch::RUNTIMEFILE);
}

}  // namespace

void target_not_moved(RunContext& ctx, int ch) {
  static const io::Format f(
      "(5X,'** WARNING **  ','TARGET NOT REACHED: ',A,' DOES NOT MOVE ',A,' (DEGREE OF FREEDOM',I2,')')");
  const auto& th = ctx.state.targethist;
  const bool planar = ctx.run.anlctl.model == 2;
  io::write(ctx.run.units, ch, f, what_is_scaled(th), dof_name(th.THDOF, planar), th.THDOF);
}

void target_not_found(RunContext& ctx, int ch) {
  static const io::Format head("(5X,'** WARNING **  ','TARGET NOT REACHED: THE RUNS AT LOAD FACTORS FROM',A,' TO',A,"
                               "' GAVE ',A,' FROM',\\)");
  static const io::Format to("(' TO',\\)");
  static const io::Format unit("(' ',A2,\\)");
  static const io::Format tail("(', ALL ON ONE SIDE OF THE TARGET (DEGREE OF FREEDOM',I2,')')");
  const auto& th = ctx.state.targethist;
  const bool planar = ctx.run.anlctl.model == 2;
  const int d = th.THDOF;
  // The runs recorded and the run just accepted, which is not.
  double f0 = th.THLOADF, f1 = th.THLOADF, d0 = th.THACHIEVED, d1 = th.THACHIEVED;
  const int n = std::min(th.THCOUNT, model::Targethist::kPairs);
  for (int i = 1; i <= n; ++i) {
    f0 = std::min(f0, th.THFACT(i));
    f1 = std::max(f1, th.THFACT(i));
    d0 = std::min(d0, th.THDEFL(i));
    d1 = std::max(d1, th.THDEFL(i));
  }
  const bool length = d >= 1 && (d < 3 || (d == 3 && !planar));
  io::Units& u = ctx.run.units;
  const std::string& L = ctx.tables.unitnames.ULEN2;
  io::write(u, ch, head, report::fixed_or_exp(12, 5, f0), report::fixed_or_exp(12, 5, f1), dof_name(d, planar));
  report::PRTREAL(ctx, ch, 13, 5, d0);
  if (length) io::write(u, ch, unit, L);
  io::write(u, ch, to);
  report::PRTREAL(ctx, ch, 13, 5, d1);
  if (length) io::write(u, ch, unit, L);
  io::write(u, ch, tail, d);
}

void target_carried(RunContext& ctx, int ch) {
  static const io::Format head(
      "(5X,'** WARNING **  ','THE GROUP CARRIED ',A,' UP TO THE LOAD FACTOR',A,', WHERE ',A,' IS',\\)");
  static const io::Format unit("(' ',A2,\\)");
  static const io::Format asked("(', AND A RUN ASKED THE LOAD FACTOR',A,' STOPPED SHORT OF ITS LOAD')");
  static const io::Format stopped("(', AND A RUN STOPPED SHORT OF THE LOAD FACTOR',A)");
  static const io::Format largest("(', THE LARGEST FACTOR RUN IN THAT SENSE')");
  const auto& th = ctx.state.targethist;
  const bool planar = ctx.run.anlctl.model == 2;
  const int d = th.THDOF;
  const bool length = d >= 1 && (d < 3 || (d == 3 && !planar));
  const int n = std::min(th.THCOUNT, model::Targethist::kPairs);
  io::Units& u = ctx.run.units;
  for (const double sense : {1.0, -1.0}) {
    // The largest factor of this sense that a run carried: the runs recorded (a run that
    // stopped short at the level it reached) and the run just accepted.
    double f = 0.0, defl = 0.0;
    const auto take = [&](double fi, double di) {
      if (fi * sense > 0.0 && std::fabs(fi) > std::fabs(f)) {
        f = fi;
        defl = di;
      }
    };
    for (int i = 1; i <= n; ++i) take(th.THFACT(i), th.THDEFL(i));
    take(th.THLOADF, th.THACHIEVED);
    if (f == 0.0) continue;
    const std::string what = std::string(what_is_scaled(th)) + (sense < 0.0 ? " REVERSED" : "");
    io::write(u, ch, head, what, report::fixed_or_exp(12, 5, f), dof_name(d, planar));
    report::PRTREAL(ctx, ch, 13, 5, defl);
    if (length) io::write(u, ch, unit, ctx.tables.unitnames.ULEN2);
    // The run asked just above that factor that stopped short (the sense is closed), or
    // the load of that sense known not to be carried, or neither.
    const double g = target_closing_run(th, sense, f);
    const double bound = sense > 0.0 ? th.THCARRYHI : th.THCARRYLO;
    if (g != 0.0) {
      io::write(u, ch, asked, report::fixed_or_exp(12, 5, g));
    } else if (std::isfinite(bound)) {
      io::write(u, ch, stopped, report::fixed_or_exp(12, 5, bound));
    } else {
      io::write(u, ch, largest);
    }
  }
}

void note_ending(model::Targethist& th) {
  const int n = std::min(th.THCOUNT, model::Targethist::kPairs);
  auto& e = th.THEND;
  e = {};
  // The run accepted is not logged yet: its place in the order of the runs is one after
  // the anchor and the runs logged.
  e.run = th.THANCHOR + th.THLOGN + 1;
  if (th.THREPEAT != 0) {
    e.kind = 1;
    e.other = th.THREPEAT;
    e.other_fact = th.THLOADF;
    return;
  }
  // A run at the same factor (as the lines of the runs print it) with the same deflection
  // (as the warnings print it) is the same run made again, not one that came nearer.
  const auto same = [&](int i) {
    return report::fixed_or_exp(12, 5, th.THFACT(i)) == report::fixed_or_exp(12, 5, th.THLOADF) &&
           same_printed(th.THDEFL(i), th.THACHIEVED);
  };
  const double mine = std::fabs(th.THACHIEVED - th.THTARGET);
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    const double gap = std::fabs(th.THDEFL(i) - th.THTARGET);
    if (same(i)) continue;
    if (gap < mine && (k == 0 || gap < std::fabs(th.THDEFL(k) - th.THTARGET))) k = i;
  }
  if (k != 0) {
    e.kind = 2;
    e.other = th.THRUNS(k);
    e.other_fact = th.THFACT(k);
  }
}

void target_reported(RunContext& ctx, int ch) {
  static const io::Format nearest(
      "(5X,'** WARNING **  ','THE POINT REPORTS ITS RUN NEAREST THE TARGET, ITER ',A,' AT LOAD FACTOR',A)");
  static const io::Format repeats("(5X,'** WARNING **  ','THE POINT REPORTS ITS RUN NEAREST THE TARGET: ITER ',A,"
                                  "' REPEATS ITER ',A,' AT LOAD FACTOR',A)");
  static const io::Format nearer("(5X,'** WARNING **  ','THE POINT REPORTS ITER ',A,', ITS LAST ALLOWED RUN, AT LOAD "
                                 "FACTOR',A,'; ITER ',A,' AT LOAD FACTOR',A,' CAME NEARER THE TARGET')");
  const auto& th = ctx.state.targethist;
  const auto& e = th.THEND;
  // The runs by their number in the lines of the runs ("ITER :"), one below their place in
  // the order of the runs.
  const std::string run = std::to_string(e.run - 1), other = std::to_string(e.other - 1);
  const std::string f = report::fixed_or_exp(12, 5, th.THLOADF);
  io::Units& u = ctx.run.units;
  if (e.kind == 1) {
    io::write(u, ch, repeats, run, other, f);
  } else if (e.kind == 2) {
    io::write(u, ch, nearer, run, f, other, report::fixed_or_exp(12, 5, e.other_fact));
  } else {
    io::write(u, ch, nearest, run, f);
  }
}

bool target_short(RunContext& ctx, std::span<const double> u, double reach, double failed) {
  static const io::Format stopped("(/,5X,'STIFFNESS ESTIMATION, ',' THE RUN STOPPED AT ',F6.2,' % OF ITS LOAD: A RUN "
                                  "OF THE POINT AT THE LOAD FACTOR ',A,'; ITS STEP TO THE LOAD FACTOR ',A,' FAILED')");
  static const io::Format stopped_all(
      "(/,5X,'STIFFNESS ESTIMATION, ',' THE RUN STOPPED AT ',F6.2,' % OF ITS LOAD, THE COMPONENTS THAT THE FACTOR "
      "DOES NOT SCALE WITH IT: NO RUN OF THE POINT; NO LOAD FACTOR FROM ',A,' ON IS ASKED')");
  static const io::Format line10("('    10 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')");
  auto& th = ctx.state.targethist;
  const int dof = th.THDOF;
  const bool dof_ok = dof >= 1 && static_cast<std::size_t>(dof) <= u.size();
  // With the controlled-component switch the run at factor 0 carries the other components
  // alone, at their full value as every run of the point does: stopped short, no run of
  // the point can complete.
  if (th.THACTIVE == 1 && th.THSTATE > 0 && th.THDOFONLY != 0 && th.THLOADF == 0.0) {
    fixed_not_carried(ctx, reach);
    return false;
  }
  // The last allowed run, or the run that the point ends on, has no run after it.
  if (th.THSTATE != 2 || !dof_ok || !(reach > 0.0)) return false;
  const double reached = u[static_cast<std::size_t>(dof - 1)];
  io::Units& un = ctx.run.units;
  th.THREACH = reach;
  if (th.THDOFONLY != 0) {
    // The components that the factor does not scale stopped at that fraction too: the
    // state is no run of the point at any factor, and shows only that the factor asked is
    // not carried.
    th.THFAILED = 1.0;
    io::write(un, model::fch::RUNTIMEFILE, stopped_all, 100.0 * reach, report::fixed_or_exp(12, 5, th.THLOADF));
  } else {
    th.THACHIEVED = reached;
    th.THMOVE = {};
    std::copy_n(u.begin(), std::min<std::size_t>(u.size(), th.THMOVE.size()), th.THMOVE.begin());
    // The level as the run reports it (record_target_pair takes the load asked for a level
    // below the one reached, of a pass thrown away); the words say no step below the level
    // reached.
    th.THFAILED = std::fmin(failed, 1.0);
    io::write(un, model::fch::RUNTIMEFILE, stopped, 100.0 * reach, report::fixed_or_exp(12, 5, th.THLOADF * reach),
              report::fixed_or_exp(12, 5, th.THLOADF * std::clamp(failed, reach, 1.0)));
    deflection_line(ctx, false, false, reached, th.THTARGET, 100.0 * target_error(reached, th.THTARGET, true));
  }
  un.flush(model::fch::RUNTIMEFILE);
  io::write(un, model::fch::STATUSFILE, line10, 100.0 * reach);
  return true;
}

bool target_none_carried(RunContext& ctx, double level) {
  static const io::Format none("(/,5X,'STIFFNESS ESTIMATION, ',' THE RUN CONVERGED ON NO LOAD STEP: THE GROUP DOES "
                               "NOT CARRY THE LOAD FACTOR ',A)");
  static const io::Format line10("('    10 NO CONVERGENCE ON PILE CAP')");
  auto& th = ctx.state.targethist;
  if (th.THACTIVE == 1 && th.THSTATE > 0 && th.THDOFONLY != 0 && th.THLOADF == 0.0) {
    fixed_not_carried(ctx, 0.0);
    return false;
  }
  if (th.THACTIVE != 1 || th.THSTATE != 2 || th.THLOADF == 0.0 || !(level > 0.0 && level <= 1.0)) return false;
  // With the controlled-component switch the components that the factor does not scale
  // failed at that level too: the factor asked is what the run shows not carried.
  th.THFAILED = th.THDOFONLY != 0 ? 1.0 : level;
  const double f = th.THLOADF * th.THFAILED;
  if (f > 0.0) th.THCARRYHI = std::fmin(th.THCARRYHI, f);
  if (f < 0.0) th.THCARRYLO = std::fmax(th.THCARRYLO, f);
  th.THREACH = 0.0;
  io::Units& un = ctx.run.units;
  io::write(un, model::fch::RUNTIMEFILE, none, report::fixed_or_exp(12, 5, f));
  un.flush(model::fch::RUNTIMEFILE);
  io::write(un, model::fch::STATUSFILE, line10);
  return true;
}

void target_not_reached(RunContext& ctx, int ch) {
  static const io::Format head("(5X,'** WARNING **  ','TARGET NOT REACHED, VALUE REACHED =',\\)");
  static const io::Format target("(' , TARGET =',\\)");
  static const io::Format unit("(' ',A2,\\)");
  static const io::Format error("(' , ERROR(%) =',F11.4)");
  const auto& th = ctx.state.targethist;
  const bool planar = ctx.run.anlctl.model == 2;
  const int d = th.THDOF;
  // A displacement carries the length unit, as on the target line of the point.
  const bool length = d >= 1 && (d < 3 || (d == 3 && !planar));
  io::Units& u = ctx.run.units;
  const std::string& L = ctx.tables.unitnames.ULEN2;
  io::write(u, ch, head);
  report::PRTREAL(ctx, ch, 13, 5, th.THACHIEVED);
  if (length) io::write(u, ch, unit, L);
  io::write(u, ch, target);
  report::PRTREAL(ctx, ch, 13, 5, th.THTARGET);
  if (length) io::write(u, ch, unit, L);
  io::write(u, ch, error, 100.0 * target_error(th.THACHIEVED, th.THTARGET, d >= 1));
}

void load_reversed(RunContext& ctx, int ch) {
  static const io::Format f(
      "(5X,'** WARNING **  ','LOAD REVERSED: LOAD FACTOR =',A,' , ',A,' ACTS IN THE OPPOSITE SENSE')");
  const auto& th = ctx.state.targethist;
  if (!(th.THLOADF < 0.0)) return;
  // The factor in F12.5, or where it does not fit in the exponent form.
  io::write(ctx.run.units, ch, f, report::fixed_or_exp(12, 5, th.THLOADF), what_is_scaled(th));
}

bool target_accepted(RunContext& ctx, std::span<const double> u) {
  static const io::Format line10("('    10 ANALYSIS COMPLETED')");

  auto& th = ctx.state.targethist;
  const int dof = th.THDOF;
  const bool dof_ok = dof >= 1 && static_cast<std::size_t>(dof) <= u.size();
  const double reached = dof_ok ? u[static_cast<std::size_t>(dof - 1)] : 0.0;
  const double T = th.THTARGET;
  if (dof_ok) th.THACHIEVED = reached;
  th.THMOVE = {};
  std::copy_n(u.begin(), std::min<std::size_t>(u.size(), th.THMOVE.size()), th.THMOVE.begin());

  if (th.THSTATE == 1 || th.THSTATE == 2) {
    const double e = target_error(reached, T, dof_ok);
    // "MAX. ITER. REACHED" for the last allowed run alone: a run that repeats the run
    // nearest the target before the runs are used up is not one.
    const bool last_allowed = th.THSTATE == 1 && (th.THRUNMAX <= 0 || th.THMADE + 1 >= th.THRUNMAX);
    deflection_line(ctx, last_allowed, true, reached, T, 100.0 * e);
    // The last allowed run is accepted whatever its error; outside the tolerance the
    // point is marked, and its status line, its record in the reports and the log say so.
    // A run outside the tolerance whose deflection has not moved from that of the runs
    // before it, at other factors, shows that the point's load does not move the degree
    // of freedom: no factor reaches the target, and one worked out from such runs would
    // be round-off over round-off. The point ends with this run, marked as not moved.
    const bool outside = e > th.THTOLPCT / 100.0;
    const bool not_moved = outside && dof_ok && load_does_not_move(ctx, u, reached);
    // A further run needs a factor the point has not run: the same factor gives the same
    // run again, and after it the same factor once more. Where the runs made leave none
    // (no two of them hold the target, and the search finds no factor that could reach
    // it), the point ends with this run, marked so.
    // (A run nearest the target that is not the run made last is run again for the point
    // to end on: run_after gives Repeat, and that run follows.)
    int why = 0;
    const bool not_found =
        th.THSTATE == 2 && outside && !not_moved && dof_ok && run_after(th, why) == NextRun::None;
    // The last allowed run, or a run that repeats the run nearest the target, outside the
    // tolerance: the point ends on it, missed for the reason the repeat was made for.
    const int last_missed = th.THREPEAT != 0 && th.THREPEATWHY != 0 ? th.THREPEATWHY : 1;
    th.THMISSED = not_moved ? 2 : not_found ? (why == 1 ? 1 : 3) : (th.THSTATE == 1 && outside ? last_missed : 0);
    if (th.THMISSED == 1 || th.THMISSED == 3) target_not_reached(ctx, model::fch::RUNTIMEFILE);
    if (th.THMISSED == 2) target_not_moved(ctx, model::fch::RUNTIMEFILE);
    if (th.THMISSED == 3) target_not_found(ctx, model::fch::RUNTIMEFILE);
    if (th.THMISSED == 3) target_carried(ctx, model::fch::RUNTIMEFILE);
    if (th.THMISSED == 1 || th.THMISSED == 3) {
      note_ending(th);
      target_reported(ctx, model::fch::RUNTIMEFILE);
    }
    const bool further = th.THSTATE == 2 && outside && !not_moved && !not_found;
    // The run accepted: a negative factor has reversed the load, which the log says.
    if (!further) load_reversed(ctx, model::fch::RUNTIMEFILE);
    ctx.run.units.flush(model::fch::RUNTIMEFILE);
    if (further) {
      io::write(ctx.run.units, model::fch::STATUSFILE, line10);
      return false;
    }
    if (th.THSTATE == 2) th.THSTATE = 0;
  } else if (th.THSTATE == 3) {
    th.THSTATE = 0;
  }
  return true;
}

void target_status_line(RunContext& ctx) {
  static const io::Format line1("('    1 ANALYSIS COMPLETED')");
  static const io::Format line11("('    11 TARGET NOT REACHED')");
  io::write(ctx.run.units, model::fch::STATUSFILE, ctx.state.targethist.THMISSED != 0 ? line11 : line1);
}

void target_load_sizes(RunContext& ctx, std::span<const double> base, int dofonly, int dof) {
  const std::size_t ntrans = ctx.run.anlctl.model == 2 ? 2 : 3;
  const double extent = group_extent(ctx);
  double fixed = 0.0, scaled = 0.0;
  for (std::size_t k = 0; k < base.size(); ++k) {
    const double v = k < ntrans || !(extent > 0.0) ? base[k] : base[k] / extent;
    const bool is_scaled = dofonly == 0 || static_cast<int>(k) + 1 == dof;
    (is_scaled ? scaled : fixed) += v * v;
  }
  auto& th = ctx.state.targethist;
  th.THSIZE0 = std::sqrt(fixed);
  th.THSIZE1 = std::sqrt(scaled);
}

void write_eq_matrix(RunContext& ctx, std::span<const double> K, int ndof) {
  static const io::Format title("(5X,'* EQV. STIFFNESS MATRIX AT ORIGIN *')");
  constexpr int kEq = model::fch::EQSTIFFFILE;
  const auto n = static_cast<std::size_t>(ndof);
  io::write(ctx.run.units, kEq, title);
  for (std::size_t r = 0; r < n; ++r) {
    report::PRTBLANK(ctx, kEq, 5);
    for (std::size_t c = 0; c < n; ++c) report::PRTREAL(ctx, kEq, 19, 5, K[c * n + r]);
    ctx.run.units.end_line(kEq);
  }
}

}  // namespace trelk::analysis
