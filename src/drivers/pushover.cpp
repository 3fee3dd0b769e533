#include "drivers/pushover.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/fvec2d.hpp"
#include "analysis/groupforce.hpp"
#include "analysis/nodescale.hpp"
#include "capstiff/pushout.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "drivers/capsolve_end.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "model/filenames.hpp"
#include "report/planar/envewr2dp.hpp"
#include "report/spatial/envewrp.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;
namespace frec = model::frec;

// The keep flags are numbered in the input order of the load components (X, Y, about Z,
// Z, about Y, about X), as the echo names them; the cap slots run X, Y, Z, about X, about
// Y, about Z. Flag of cap slot c (1-based), spatial model.
constexpr std::array<int, 6> kKeepFlagOfSlot{1, 2, 4, 6, 5, 3};

// The flag of cap slot c: in the planar model slot 3 holds the moment about Z, which is
// input component 3 as well.
int keep_flag_of_slot(const RunContext& ctx, int c) {
  const int f = ctx.run.anlctl.model == 2 ? c : kKeepFlagOfSlot[static_cast<std::size_t>(c - 1)];
  return ctx.state.stepctl.KEEPFLAGS(f);
}

void file_error(RunContext& ctx, const std::string& what, int record, int& status) {
  const std::string path = run::file_path(ctx, record);
  cap_file_error(ctx, "THE " + what + ": " + path + run::refusal_of(ctx, path), status);
}

double point_factor(const RunContext& ctx) {
  const int p = ctx.state.stepctl.PTINDEX;
  return p >= 1 && p <= ctx.state.stepctl.PTFACTOR.upper() ? ctx.state.stepctl.PTFACTOR(p) : 0.0;
}

// The failure ending of a pushover point: the status line and the pushover lines.
void failure(RunContext& ctx, const ReportMark& words) {
  static const io::Format line3("('    3 NO CONVERGENCE ON PILE CAP')");
  io::write(ctx.run.units, fch::STATUSFILE, line3);
  pushover_failure_lines(ctx, words);
}

// The lines of `text` (each ended by '\n'), as a pushover record writes them.
PointLines lines_of(const std::string& text) {
  PointLines lines;
  if (text.empty()) return lines;
  keep_point_lines(lines, std::string_view(text).substr(0, text.size() - 1));
  return lines;
}

bool partial_level(const RunContext& ctx, double start) { return start - 1.0 < -ctx.run.numconst.tol14; }

// A run that ended at part of the load: the soil-movement profile, the node distributed
// loads and the node soil movements at the level reached, the warning on the runtime file
// and status line 2. Otherwise status line 1.
void status_line(RunContext& ctx, bool partial, double start) {
  static const io::Format line1("('    1 ANALYSIS COMPLETED')");
  static const io::Format line2("('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')");
  static const io::Format warning(
      "(/,5X,'** WARNING **  ','  TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD',/,5X,'               ',"
      "'  RESULTS ARE FOR ',F8.2,'% OF THE TOTAL LOAD',/)");
  if (!partial) {
    io::write(ctx.run.units, fch::STATUSFILE, line1);
    return;
  }
  scale_soil_profile(ctx, start);
  NODESCALE(ctx, start);
  NODESCALE2(ctx, start);
  io::write(ctx.run.units, fch::RUNTIMEFILE, warning, 100.0 * start);
  ctx.run.units.flush(fch::RUNTIMEFILE);
  io::write(ctx.run.units, fch::STATUSFILE, line2, 100.0 * start);
}

// The result pass with PILESCRATCH open (its content replaced). False with the status set
// when the file cannot be opened or the pass fails.
template <typename Pass>
bool result_pass(RunContext& ctx, int& status, Pass&& pass) {
  if (run::open_file(ctx, fch::PILESCRATCH, frec::PILESCRATCH, io::Access::Write) != 0) {
    file_error(ctx, "PILE SCRATCH FILE CANNOT BE OPENED", frec::PILESCRATCH, status);
    return false;
  }
  pass();
  ctx.run.units.close(fch::PILESCRATCH);
  return status == 0;
}

// The report of the step with the case's print option and node step; a report that
// failed hands its status to the run.
void step_report(RunContext& ctx, int& status, const PushoverPass& pass, void (*own)(RunContext&)) {
  ctx.state.reportwords.PRINTOPT = ctx.state.capctl.PRINTOPT;
  ctx.state.reportwords.PRINTSTEP = ctx.state.capctl.PRINTSTEP;
  ctx.state.reportwords.status = 0;
  if (pass.report) {
    pass.report(ctx);
  } else {
    own(ctx);
  }
  if (ctx.state.reportwords.status != 0) status = ctx.state.reportwords.status;
}

}  // namespace

void keep_point_lines(PointLines& lines, std::string_view text) {
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    lines.emplace_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return;
    from = end + 1;
  }
}

PointReportWords lift_point_words(RunContext& ctx, const ReportMark& words) {
  PointReportWords w;
  w.results = lines_of(words.lift(ctx, fch::RESULTSFILE));
  w.summary = lines_of(words.lift(ctx, fch::SUMMARYFILE));
  return w;
}

void pushover_failure_lines(RunContext& ctx, const ReportMark& words) {
  static const io::Format point("(/,4X,'   N:',I5,'  FACTOR :',F10.4)");
  static const io::Format not_achieved("('    ** SOLUTION NOT ACHIEVED ',/,'    ** NO CONVERGENCE ON PILE CAP')");
  const PointReportWords w = lift_point_words(ctx, words);
  auto& u = ctx.run.units;
  io::write(u, fch::SUMMARYFILE, point, ctx.state.stepctl.PTINDEX, point_factor(ctx));
  for (const std::string& line : w.summary) u.write_line(fch::SUMMARYFILE, line);
  io::write(u, fch::SUMMARYFILE, not_achieved);
  io::write(u, fch::RESULTSFILE, point, ctx.state.stepctl.PTINDEX, point_factor(ctx));
  for (const std::string& line : w.results) u.write_line(fch::RESULTSFILE, line);
  io::write(u, fch::RESULTSFILE, not_achieved);
}

void capsolve_pushover_ending(RunContext& ctx, CapLoopState& st, int /*kind*/, int& status,
                              std::span<double, 6> loadout, std::span<double, 6> dispout, std::span<double, 6> load,
                              std::span<double, 6> /*ptload*/, std::span<double, 6> ptdisp,
                              std::span<double, 3> /*ptcoord*/, std::span<int, 6> /*dofflags*/,
                              const PushoverPass& pass, std::span<const std::string> failures) {
  auto& a = ctx.run.anlctl;
  if (no_step_converged(st)) {
    failure(ctx, st.words);
    ctx.state.pilecall.storemode = 0;
    return;
  }

  // The level reached: the full load, or START with everything put back at START. In
  // point-of-definition mode the load is the negated group force at that level: that of
  // the last solve at the full load, that of the result pass at a partial level.
  const bool partial = partial_level(ctx, st.START);
  if (partial) {
    for (std::size_t k = 0; k < 6; ++k) load[k] = st.L0[k] * st.START;
    if (st.ptmode != 0)
      for (std::size_t k = 0; k < 6; ++k) ptdisp[k] = st.D0[k] * st.START;
  } else if (st.ptmode != 0) {
    for (std::size_t k = 0; k < 6; ++k) load[k] = -st.rep.reported(st).f12[k];
  }
  status_line(ctx, partial, st.START);
  // Written where the load steps' words stand, it goes with them under the point's heading.
  range_warning(ctx, st.u);

  ctx.state.pilecall.storemode = 1;
  std::array<double, 6> force{};
  const bool ok = result_pass(ctx, status, [&] {
    if (pass.force) {
      pass.force(ctx, force, st.u, status);
    } else {
      FVEC(ctx, force, st.u, status);
    }
  });
  if (ok && partial && st.ptmode != 0)
    for (std::size_t k = 0; k < 6; ++k) load[k] = -force[k];
  for (std::size_t k = 0; k < 6; ++k) {
    loadout[k] = load[k];
    dispout[k] = st.u[k];
  }
  if (ok) {
    const PointReportWords w = lift_point_words(ctx, st.words);
    capstiff::PUSHOVEROUT(ctx, a.model, ctx.state.stepctl.PTINDEX, point_factor(ctx), loadout, dispout,
                          partial ? st.START : 1.0, failures, w.results, w.summary);
    step_report(ctx, status, pass, report::ENVEWRP);
  }
  ctx.state.pilecall.storemode = 0;
}

void capsolve2d_pushover_ending(RunContext& ctx, CapLoopState2D& st, int /*kind*/, int& status,
                                std::span<double, 3> loadout, std::span<double, 3> dispout,
                                std::span<double, 3> load, std::span<double, 3> /*ptload*/,
                                std::span<double, 3> ptdisp, std::span<double, 2> /*ptcoord*/,
                                std::span<int, 3> /*dofflags*/, const PushoverPass& pass,
                                std::span<const std::string> failures) {
  auto& a = ctx.run.anlctl;
  if (no_step_converged(st)) {
    failure(ctx, st.words);
    ctx.state.pilecall.storemode = 0;
    return;
  }

  const bool partial = partial_level(ctx, st.START);
  std::array<double, 3> FA = st.FA;
  if (partial) {
    for (std::size_t k = 0; k < 3; ++k) FA[k] = st.START * load[k];
    if (st.CONSTR == 1)
      for (std::size_t k = 0; k < 3; ++k) ptdisp[k] = st.START * st.D0[k];
  } else if (st.CONSTR == 1 && st.rep.reported(st).W6SET == 1) {
    for (std::size_t k = 0; k < 3; ++k) FA[k] = st.rep.reported(st).W6[k];
  }
  status_line(ctx, partial, st.START);
  // Written where the load steps' words stand, it goes with them under the point's heading.
  range_warning(ctx, st.U);

  ctx.state.pilecall.storemode = 1;
  std::array<double, 3> G{};
  const bool ok = result_pass(ctx, status, [&] {
    if (pass.force2d) {
      pass.force2d(ctx, G, st.U, status);
    } else {
      FVEC2D(ctx, G, st.U, status);
    }
  });
  if (ok && partial && st.CONSTR == 1) FA = G;
  std::array<double, 6> load6{}, disp6{};
  for (std::size_t k = 0; k < 3; ++k) {
    loadout[k] = FA[k];
    dispout[k] = st.U[k];
    load6[k] = FA[k];
    disp6[k] = st.U[k];
  }
  if (ok) {
    const PointReportWords w = lift_point_words(ctx, st.words);
    capstiff::PUSHOVEROUT(ctx, a.model, ctx.state.stepctl.PTINDEX, point_factor(ctx), load6, disp6,
                          partial ? st.START : 1.0, failures, w.results, w.summary);
    step_report(ctx, status, pass, report::ENVEWR2DP);
  }
  ctx.state.pilecall.storemode = 0;
}

void copy_pushover_settings(RunContext& ctx, int k) {
  const model::CaseSettings& s = ctx.input.caseset.lcase(k);
  model::Stepctl& sc = ctx.state.stepctl;
  sc.PUSHSW = s.pushsw;
  sc.NPUSH = std::clamp(s.npush, 0, sc.PTFACTOR.upper());
  if (sc.PUSHSW <= 0) return;
  for (int i = 1; i <= sc.NPUSH; ++i) sc.PTFACTOR(i) = s.pushfactors(i);
  for (int f = 1; f <= 8; ++f) sc.KEEPFLAGS(f) = s.keepflags(f);
  sc.PTCOUNT += sc.NPUSH;
}

bool run_pushover_points(RunContext& ctx, int k, const PushoverVectors& v, const std::function<void()>& reload,
                         const std::function<bool()>& analyse) {
  static const io::Format runtime_line(
      "(/,5X,'INCREMENTAL/PUSHOVER ANALYSIS, ','POINT : ',I4,'/',I4,' FACTOR : ',F12.5)");
  static const io::Format status_line(
      "(6X,'INCREMENTAL/PUSHOVER ANALYSIS, ','POINT : ',I4,'/',I4,' FACTOR : ',F12.5)");
  static const io::Format dump_line("(5X,'POINT=',I5)");
  model::Stepctl& sc = ctx.state.stepctl;
  const int ndof = ctx.run.anlctl.model == 2 ? 3 : 6;
  const bool ptdef = ctx.input.loadinput.lcase(k).CASEPTDEF > 0;
  const int npoints = sc.PUSHSW > 0 ? std::min(sc.NPUSH, sc.PTCOUNT - 1) : 0;

  for (int p = 1; p <= npoints; ++p) {
    sc.PTINDEX = p;
    ctx.state.pilecase.levelpts = 1;
    if (p == 1) capstiff::PUSHBANNER(ctx);
    sc.ESTMODE = 0;
    reload();
    ctx.state.targethist.THCOUNT = 0;

    // The one run of the point.
    sc.LOOPINDEX = 1;
    const double f = sc.PTFACTOR(p);
    std::copy(v.base.begin(), v.base.end(), v.load.begin());
    if (ptdef) {
      std::copy(v.saved_ptload.begin(), v.saved_ptload.end(), v.ptload.begin());
      std::copy(v.saved_ptdisp.begin(), v.saved_ptdisp.end(), v.ptdisp.begin());
    }
    for (int c = 1; c <= ndof; ++c) {
      if (keep_flag_of_slot(ctx, c) != 0) continue;
      const auto i = static_cast<std::size_t>(c - 1);
      v.load[i] *= f;
      if (ptdef) {
        v.ptload[i] *= f;
        v.ptdisp[i] *= f;
      }
    }
    if (sc.KEEPFLAGS(7) == 0) NODEFILL(ctx, f);
    if (sc.KEEPFLAGS(8) == 0) NODEFILL2(ctx, f);
    io::write(ctx.run.units, fch::RUNTIMEFILE, runtime_line, p, sc.PTCOUNT - 1, f);
    ctx.run.units.flush(fch::RUNTIMEFILE);
    io::write(ctx.run.units, fch::STATUSFILE, status_line, p, sc.PTCOUNT - 1, f);
    if (!analyse()) {
      ctx.state.pilecase.levelpts = 0;
      return false;
    }
    io::write(ctx.run.units, fch::STIFFDUMP, dump_line, p);
  }
  ctx.state.pilecase.levelpts = 0;
  return true;
}

void total_load_lines(RunContext& ctx) {
  static const io::Format runtime("(/,5X,'ANALYSIS DUE TO TOTAL LOAD')");
  static const io::Format trace("(5X,'ANALYSIS DUE TO TOTAL LOAD')");
  static const io::Format report("(/,/,5X,'* ANALYSIS DUE TO TOTAL LOAD *',/)");
  if (ctx.state.stepctl.PTINDEX <= 1) return;
  io::write(ctx.run.units, fch::RUNTIMEFILE, runtime);
  ctx.run.units.flush(fch::RUNTIMEFILE);
  io::write(ctx.run.units, fch::ITERTRACE, trace);
  ctx.run.units.flush(fch::ITERTRACE);
  io::write(ctx.run.units, fch::RESULTSFILE, report);
  io::write(ctx.run.units, fch::SUMMARYFILE, report);
}

}  // namespace trelk::analysis
