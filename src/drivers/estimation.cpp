#include "drivers/estimation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/nodescale.hpp"
#include "capstiff/pointfiles.hpp"
#include "capstiff/pushtab.hpp"
#include "capstiff/stfheads.hpp"
#include "capstiff/stfreport.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "drivers/capsolve_end.hpp"
#include "drivers/pushover.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "model/input_records.hpp"
#include "model/pointrecs.hpp"
#include "shared/logtexts.hpp"

namespace trelk::analysis {

namespace fch = model::fch;
namespace frec = model::frec;

namespace {

// The smallest applied load whose ratio the spatial records form: 1e-14 as a single.
constexpr double kRatioFloorSpatial = static_cast<double>(1e-14f);
// The same floor of the planar records.
constexpr double kRatioFloorPlanar = 1e-14;

// A point file whose records did not reach the disk ends the run.
void check_written(RunContext& ctx, int ch, int& status) {
  if (!ctx.run.units.write_failed(ch)) return;
  ctx.run.units.write_line(fch::RUNTIMEFILE, "     " TRELK_TEXT_FILE_ERROR);
  ctx.run.units.write_line(fch::RUNTIMEFILE, "     THE POINT FILE CANNOT BE WRITTEN: " + ctx.run.units.path(ch));
  ctx.run.units.flush(fch::RUNTIMEFILE);
  status = kStatusFileError;
}

// A point record on channel ch through the template f: the index, then the values (at
// most seven).
void point_record(RunContext& ctx, int ch, const io::Format& f, int index, std::span<const double> values) {
  std::array<io::Item, 8> items{index, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const std::size_t n = std::min<std::size_t>(values.size(), 7);
  for (std::size_t i = 0; i < n; ++i) items[i + 1] = io::Item(values[i]);
  io::write(ctx.run.units, ch, f, items.data(), n + 1);
}

// The record layout of both point files (model::kPointRecFormat).
const io::Format& point_format() {
  static_assert(std::string_view(model::kPointRecFormat) == "(5X,I5,2X,1P,7(G18.8,3X))");
  static const io::Format rec("(5X,I5,2X,1P,7(G18.8,3X))");
  return rec;
}

void stiff_record(RunContext& ctx, int index, std::span<const double> values) {
  point_record(ctx, fch::STIFFPOINTS, point_format(), index, values);
}

// The failure form prints as the other one; it is kept as the failure ending writes it.
void push_record(RunContext& ctx, int index, std::span<const double> values, bool failure_form) {
  static const io::Format failed("(5X,I5,1P,2X,7(G18.8,3X))");
  point_record(ctx, fch::PUSHPOINTS, failure_form ? failed : point_format(), index, values);
}

void status_line(RunContext& ctx, int code, double start) {
  static const io::Format completed("('    1 ANALYSIS COMPLETED')");
  static const io::Format partial("('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')");
  static const io::Format failed("('    3 NO CONVERGENCE ON PILE CAP')");
  if (code == 1) {
    io::write(ctx.run.units, fch::STATUSFILE, completed);
  } else if (code == 2) {
    io::write(ctx.run.units, fch::STATUSFILE, partial, 100.0 * start);
  } else {
    io::write(ctx.run.units, fch::STATUSFILE, failed);
  }
}

// The failure ending of a run of ESTMODE 2: the records, the status line, the lines of a
// pushover point and the failed state of a target run.
void failure_ending(RunContext& ctx, int ndof, int& status, const ReportMark& words) {
  estimation_failure_records(ctx, ndof, status);
  status_line(ctx, 3, 0.0);
  if (ctx.state.pilecase.levelpts > 0) pushover_failure_lines(ctx, words);
  if (ctx.state.targethist.THACTIVE == 1) ctx.state.targethist.THSTATE = -1;
}

// The records of a converged run of degree of freedom j: applied is the load of j that
// goes with the displacements disp (1..ndof); floor the magnitude below which the raw
// displacements stand in for the ratios; ratio_load the value the floor is tested on;
// partial: the run converged on part of its load only, which the flexibility column
// carries to the stiffness report by its negated index.
void converged_records(RunContext& ctx, double applied, double ratio_load, double floor,
                       std::span<const double> disp, bool partial, int& status) {
  const int n = static_cast<int>(disp.size());
  const int index = ctx.state.stepctl.LOOPINDEX;
  std::array<double, 7> first{};
  first[0] = applied;
  for (int c = 0; c < n; ++c) first[static_cast<std::size_t>(c) + 1] = disp[static_cast<std::size_t>(c)];
  push_record(ctx, index, std::span<const double>(first.data(), static_cast<std::size_t>(n) + 1), false);

  std::array<double, 6> column{};
  const bool raw = std::fabs(ratio_load) < floor;
  for (int c = 0; c < n; ++c) {
    const double d = disp[static_cast<std::size_t>(c)];
    column[static_cast<std::size_t>(c)] = raw ? d : d / applied;
  }
  const std::span<const double> col(column.data(), static_cast<std::size_t>(n));
  push_record(ctx, index, col, false);
  stiff_record(ctx, partial ? -index : index, col);
  check_written(ctx, fch::PUSHPOINTS, status);
  check_written(ctx, fch::STIFFPOINTS, status);
}

// The degree of freedom of the current flexibility run, or 0 when PTINDEX names none.
int loaded_dof(const RunContext& ctx, int ndof) {
  const int j = ctx.state.stepctl.PTINDEX;
  return (j >= 1 && j <= ndof) ? j : 0;
}

void close_point_files(RunContext& ctx, int& pushpoints_open) {
  ctx.run.units.close(fch::PUSHPOINTS);
  pushpoints_open = 0;
  ctx.run.units.close(fch::STIFFPOINTS);
}

}  // namespace

void estimation_failure_records(RunContext& ctx, int ndof, int& status) {
  const int n = std::clamp(ndof, 1, 6);
  const int index = ctx.state.stepctl.LOOPINDEX;
  const std::array<double, 7> zeros{};
  push_record(ctx, -index, std::span<const double>(zeros.data(), static_cast<std::size_t>(n) + 1), true);
  push_record(ctx, -index, std::span<const double>(zeros.data(), static_cast<std::size_t>(n)), true);
  std::array<double, 6> unit{};
  const int j = loaded_dof(ctx, n);
  if (j > 0) unit[static_cast<std::size_t>(j - 1)] = 1.0;
  stiff_record(ctx, index, std::span<const double>(unit.data(), static_cast<std::size_t>(n)));
  check_written(ctx, fch::PUSHPOINTS, status);
  check_written(ctx, fch::STIFFPOINTS, status);
}

void estimation_ending(RunContext& ctx, const CapLoopState& st, std::span<const double, 6> load, int& status) {
  const int j = loaded_dof(ctx, 6);
  if (no_step_converged(st) || j == 0) {
    failure_ending(ctx, 6, status, st.words);
    return;
  }
  const double tol14 = ctx.run.numconst.tol14;
  const bool partial = st.START - 1.0 < -tol14;
  // After a partial solution the displacement is that of START: so is the load.
  const double applied = partial ? st.L0[static_cast<std::size_t>(j - 1)] * st.START
                                 : load[static_cast<std::size_t>(j - 1)];
  converged_records(ctx, applied, applied, kRatioFloorSpatial, std::span<const double>(st.u.data(), 6), partial,
                    status);
  status_line(ctx, partial ? 2 : 1, st.START);
  range_warning(ctx, st.u);
}

void estimation_ending_2d(RunContext& ctx, const CapLoopState2D& st, std::span<const double, 3> load,
                          int& status) {
  const int j = loaded_dof(ctx, 3);
  if (no_step_converged(st) || j == 0) {
    failure_ending(ctx, 3, status, st.words);
    return;
  }
  const bool partial = st.START < 1.0 - ctx.run.numconst.tol14;
  const std::size_t p = static_cast<std::size_t>(j - 1);
  const double applied = partial ? st.START * load[p] : st.FA[p];
  converged_records(ctx, applied, load[p], kRatioFloorPlanar, std::span<const double>(st.U.data(), 3), partial,
                    status);
  status_line(ctx, partial ? 2 : 1, st.START);
  range_warning(ctx, st.U);
}

void flexibility_case_settings(RunContext& ctx, int k, int ndof) {
  auto& sc = ctx.state.stepctl;
  const auto& cs = ctx.input.caseset.lcase(k);
  const int n = std::clamp(cs.nlevels, 0, model::InputLimits::kLevels);
  sc.NLEVELS = n;
  for (int i = 1; i <= n; ++i) sc.PTLEVEL(i) = cs.levels(i);
  sc.PTCOUNT = ndof + 1;
}

void run_flexibility_points(RunContext& ctx, const FlexibilityCase& fc, std::span<double, 6> load,
                            std::span<const double, 6> base, int& pushpoints_open, const CapRun& analyse,
                            int& status) {
  static const io::Format heading2("(/,/,5X,'* PILE CAP FLEXIBILITY ESTIMATION *')");
  static const io::Format heading("(5X,'* PILE CAP FLEXIBILITY ESTIMATION *')");
  static const io::Format dof_runtime("(5X,'DOF : ',I5,' POINT : ',I5)");
  static const io::Format dof_status("(6X,'DOF : ',I5,' POINT : ',I5)");
  auto& u = ctx.run.units;
  auto& sc = ctx.state.stepctl;
  const int ndof = std::clamp(fc.ndof, 1, 6);

  io::write(u, fch::RESULTSFILE, heading2);
  io::write(u, fch::SUMMARYFILE, heading2);
  io::write(u, fch::RESULTTABLES, heading);
  io::write(u, fch::RUNTIMEFILE, heading);
  u.flush(fch::RUNTIMEFILE);
  if (capstiff::open_stiffpoints(ctx) != 0) {
    capstiff::point_file_error(ctx, fch::STIFFPOINTS, frec::STIFFPOINTS, "OPENED", status);
    return;
  }

  const int runs = std::clamp(sc.NLEVELS, 0, model::InputLimits::kLevels);
  const std::span<const double> levels(sc.PTLEVEL.v, static_cast<std::size_t>(runs));
  for (int P = 1; P <= ndof; ++P) {
    sc.PTINDEX = P;
    ctx.state.pilecase.levelpts = 0;
    NODEZERO(ctx);
    NODEZERO2(ctx);
    sc.ESTMODE = 2;
    int skip = 0;
    capstiff::CAPSTFDOF(ctx, sc.ESTMODE, P, fc.model, runs, ndof,
                        std::span<const double>(base.data(), static_cast<std::size_t>(ndof)), skip);
    check_written(ctx, fch::STIFFPOINTS, status);
    if (status != 0) {
      close_point_files(ctx, pushpoints_open);
      return;
    }
    if (skip == 1) continue;
    if (capstiff::open_pushpoints(ctx) != 0) {
      capstiff::point_file_error(ctx, fch::PUSHPOINTS, frec::PUSHPOINTS, "OPENED", status);
      close_point_files(ctx, pushpoints_open);
      return;
    }
    pushpoints_open = 1;
    ctx.state.targethist.THCOUNT = 0;

    for (int L = 1; L <= runs; ++L) {
      sc.LOOPINDEX = L;
      std::fill(load.begin(), load.end(), 0.0);
      load[static_cast<std::size_t>(P - 1)] = sc.PTLEVEL(L) * base[static_cast<std::size_t>(P - 1)];
      io::write(u, fch::RUNTIMEFILE, dof_runtime, P, L);
      u.flush(fch::RUNTIMEFILE);
      io::write(u, fch::STATUSFILE, dof_status, P, L);
      analyse(ctx, load, status);
      if (status != 0) {
        close_point_files(ctx, pushpoints_open);
        return;
      }
    }
    capstiff::PUSHOVERTAB(ctx, sc.ESTMODE, P, runs, fc.model, ndof, pushpoints_open, status);
    if (status != 0) {
      close_point_files(ctx, pushpoints_open);
      return;
    }
  }

  sc.PTINDEX = ndof + 1;
  sc.ESTMODE = 0;
  capstiff::CAPSTFREP(ctx, fc.report_sw1, fc.report_sw2, runs, ndof, 6, levels, status);
  if (status != 0) close_point_files(ctx, pushpoints_open);
}

}  // namespace trelk::analysis
