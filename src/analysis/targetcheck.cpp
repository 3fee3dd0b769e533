#include "analysis/targetcheck.hpp"

#include <cmath>
#include <cstddef>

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

}  // namespace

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
  static const io::Format whole(
      "(5X,'** WARNING **  ','LOAD REVERSED: LOAD FACTOR =',F12.5,' , THE LOAD OF THE POINT ACTS IN THE OPPOSITE "
      "SENSE')");
  static const io::Format component(
      "(5X,'** WARNING **  ','LOAD REVERSED: LOAD FACTOR =',F12.5,' , THE CONTROLLED LOAD COMPONENT ACTS IN THE "
      "OPPOSITE SENSE')");
  const auto& th = ctx.state.targethist;
  if (!(th.THLOADF < 0.0)) return;
  io::write(ctx.run.units, ch, th.THDOFONLY != 0 ? component : whole, th.THLOADF);
}

bool target_accepted(RunContext& ctx, std::span<const double> u) {
  static const io::Format last_run(
      "(/,5X,'STIFFNESS ESTIMATION, ',' MAX. ITER. REACHED, ',' COMPUTED DEF.: ',F11.4,' TARGET DEF.: ',F11.4,"
      "' ERROR(%): ',F11.4)");
  static const io::Format more_runs(
      "(/,5X,'STIFFNESS ESTIMATION, ',' COMPUTED DEF.: ',F11.4,' TARGET DEF.: ',F11.4,' ERROR(%): ',F11.4)");
  static const io::Format line10("('    10 ANALYSIS COMPLETED')");

  auto& th = ctx.state.targethist;
  const int dof = th.THDOF;
  const bool dof_ok = dof >= 1 && static_cast<std::size_t>(dof) <= u.size();
  const double reached = dof_ok ? u[static_cast<std::size_t>(dof - 1)] : 0.0;
  const double T = th.THTARGET;
  if (dof_ok) th.THACHIEVED = reached;

  if (th.THSTATE == 1 || th.THSTATE == 2) {
    const double e = target_error(reached, T, dof_ok);
    io::write(ctx.run.units, model::fch::RUNTIMEFILE, th.THSTATE == 1 ? last_run : more_runs, reached, T, 100.0 * e);
    // The last allowed run is accepted whatever its error; outside the tolerance the
    // point is marked, and its status line, its record in the reports and the log say so.
    th.THMISSED = th.THSTATE == 1 && e > th.THTOLPCT / 100.0 ? 1 : 0;
    if (th.THMISSED == 1) target_not_reached(ctx, model::fch::RUNTIMEFILE);
    const bool further = th.THSTATE == 2 && e > th.THTOLPCT / 100.0;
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
  io::write(ctx.run.units, model::fch::STATUSFILE, ctx.state.targethist.THMISSED == 1 ? line11 : line1);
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
