#include "drivers/loadrun.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "analysis/nodeloads.hpp"
#include "analysis/nodescale.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "core/stoprequest.hpp"
#include "core/timing.hpp"
#include "drivers/capsolve.hpp"
#include "drivers/capsolve2d.hpp"
#include "drivers/estimation.hpp"
#include "drivers/hostfiles.hpp"
#include "drivers/pushover.hpp"
#include "drivers/stiffpoints.hpp"
#include "echo/echo.hpp"
#include "io/format.hpp"
#include "io/listread.hpp"
#include "kernels/capload.hpp"
#include "kernels/loadtype.hpp"
#include "loadtransfer/curvefile.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "report/common/envelope.hpp"
#include "report/planar/envewr2d.hpp"
#include "report/spatial/envewr.hpp"
#include "shared/logtexts.hpp"
#include "soil/cycles.hpp"
#include "soil/pyplot.hpp"
#include "soil/pyprint.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;
namespace frec = model::frec;

constexpr int kRuntime = fch::RUNTIMEFILE;
constexpr int kResults = fch::RESULTSFILE;
constexpr int kSummary = fch::SUMMARYFILE;
constexpr int kTables = fch::RESULTTABLES;
constexpr int kStatus = fch::STATUSFILE;
constexpr int kSummaryScr = fch::SUMMARYSCR;
constexpr int kIterTrace = fch::ITERTRACE;
constexpr int kTitleWidth = 80;
constexpr std::size_t kNameWidth = 80;

// One template on one channel; the runtime file is flushed after every write, so that a
// host reading it follows the run.
template <typename... A>
void put(RunContext& ctx, int ch, const io::Format& f, const A&... a) {
  io::write(ctx.run.units, ch, f, a...);
  if (ch == kRuntime) ctx.run.units.flush(kRuntime);
}

// The first title line as twenty pieces of four characters ("20A4"): the 80 characters
// as they stand.
void put_title(RunContext& ctx, int ch, const io::Format& f) {
  std::string t = ctx.run.anlctl.title1;
  t.resize(kTitleWidth, ' ');
  const std::string_view tv(t);
  io::Item items[kTitleWidth / 4] = {
      tv.substr(0, 4),  tv.substr(4, 4),  tv.substr(8, 4),  tv.substr(12, 4), tv.substr(16, 4),
      tv.substr(20, 4), tv.substr(24, 4), tv.substr(28, 4), tv.substr(32, 4), tv.substr(36, 4),
      tv.substr(40, 4), tv.substr(44, 4), tv.substr(48, 4), tv.substr(52, 4), tv.substr(56, 4),
      tv.substr(60, 4), tv.substr(64, 4), tv.substr(68, 4), tv.substr(72, 4), tv.substr(76, 4),
  };
  io::write(ctx.run.units, ch, f, items, kTitleWidth / 4);
}

// ---- Timing of a case or combination ---------------------------------------------------

// End of a case or combination: its duration from the mark of the previous one, the
// driver's time report of a case (duration, processors, serial, parallel and printing
// times), the new mark and the phase accumulators cleared.
void case_timing(RunContext& ctx) {
  model::Ompctl& o = ctx.run.ompctl;
  const double t = run::wall_clock(ctx) - o.ELAPSED;  // ELAPSED holds the run's start until the end
  o.CASETIME = t - o.CASEMARK;
  int selector = 0;  // the report of a case
  run::TIMEREPORT2(ctx, selector);
  ctx.run.units.flush(kRuntime);
  o.CASEMARK = t;
  o.PARTIME = 0.0;
  o.SERTIME = 0.0;
  o.PRTTIME = 0.0;
}

// ---- The run ---------------------------------------------------------------------------

class LoadRun {
 public:
  LoadRun(RunContext& ctx, int& status) : ctx_(ctx), status_(status) {}

  // False when the run ends early (status set, the run's own files closed).
  bool start();
  bool cases();
  bool combinations();

 private:
  bool planar() const { return ctx_.run.anlctl.model == 2; }

  // The run's own files: closed when the run ends early or when their stage is over.
  void close_own() {
    if (eqmatrix_open_) ctx_.run.units.close(fch::EQMATRIXFILE);
    eqmatrix_open_ = false;
    if (pushpoints_open_) ctx_.run.units.close(fch::PUSHPOINTS);
    pushpoints_open_ = false;
  }
  // Ends the run with the status already set.
  bool end_early() {
    close_own();
    return false;
  }
  // Between the runs of the analysis: a write of a file of the run that failed (the end
  // of the run names the file) ends the run with the file-error status, a stop request
  // with the stopped status.
  bool poll() {
    if (!ctx_.run.units.failed_file().empty()) {
      status_ = kStatusFileError;
      return end_early();
    }
    if (run::STOPPOLL(ctx_) != 1) return true;
    status_ = kStatusStopped;
    return end_early();
  }
  // A file of the run's own that cannot be opened ends the run with the file-error status.
  bool file_error(int ch, int rec, std::string_view what) {
    ctx_.run.units.close(ch);
    ctx_.run.units.write_line(kRuntime, "     " TRELK_TEXT_FILE_ERROR);
    ctx_.run.units.write_line(kRuntime, "     THE " + std::string(what) + " CANNOT BE OPENED: " + run::file_path(ctx_, rec) +
                                                  run::refusal_of(ctx_, run::file_path(ctx_, rec)));
    ctx_.run.units.flush(kRuntime);
    status_ = kStatusFileError;
    return end_early();
  }
  // A status left by a report writer ends the run as after a failed analysis.
  bool report_ok() {
    if (ctx_.state.reportwords.status == 0) return true;
    status_ = ctx_.state.reportwords.status;
    return end_early();
  }

  void series_heading(const io::Format& scr, const io::Format& res, const io::Format& tab);
  void envelopes(int series);
  void copy_case_settings(int k);
  void copy_comb_settings(int c);
  void load_case(int k, bool dloadsum);
  void load_comb(int c, bool dloadsum);
  void planar_copy();
  template <class Settings, class Loads>
  void copy_common_settings(const Settings& s, const Loads& l);
  bool run_case(int k);
  bool run_flexibility(int k);
  bool run_stiffness(int k);
  bool run_once(int k);
  bool analyse(int kind);

  RunContext& ctx_;
  int& status_;
  bool eqmatrix_open_ = false;
  bool pushpoints_open_ = false;

  // The load at the cap origin handed to the cap analysis, its base copy, the
  // point-of-definition block with its saved copy, and the two result vectors.
  std::array<double, 6> load_{}, base_{};
  std::array<double, 6> ptload_{}, ptdisp_{}, ptcoord_{};
  std::array<double, 6> saved_ptload_{}, saved_ptdisp_{};
  std::array<int, 6> dofflags_{};
  std::array<double, 6> loadout_{}, dispout_{};
};

bool LoadRun::start() {
  static const io::Format proceeding("(/,/,/,5X,'COMPUTATION IS PROCEEDING......')");
  static const io::Format results("(/,/,/,/,17X,'*****',5X,'COMPUTATION RESULTS',5X,'*****',/)");
  static const io::Format title("(/,/,5X,20A4)");
  static const io::Format results_short("('** COMPUTATION RESULTS **')");
  static const io::Format title_short("(20A4)");
  static const io::Format results_status("('COMPUTATION RESULTS')");

  put(ctx_, kRuntime, proceeding);
  // The cap slab is a stage of the spatial model: a planar run reads the slab record of
  // section 2 and analyses the rigid cap as ever, and says so once, where a reader of the
  // runtime file (the host program among them) looks for warnings, and under the heading
  // of the results report, where a reader of the results looks (the echo has it under
  // TABLE B).
  const std::string slab = echo::planar_slab_warning(ctx_);
  if (!slab.empty()) {
    ctx_.run.units.write_line(kRuntime, "");
    ctx_.run.units.write_line(kRuntime, slab);
    ctx_.run.units.flush(kRuntime);
  }
  for (int ch : {kResults, kSummary}) {
    put(ctx_, ch, results);
    put_title(ctx_, ch, title);
  }
  if (!slab.empty()) {
    ctx_.run.units.write_line(kResults, "");
    ctx_.run.units.write_line(kResults, slab);
  }
  put(ctx_, kTables, results_short);
  put_title(ctx_, kTables, title_short);
  put(ctx_, kStatus, results_status);
  put_title(ctx_, kStatus, title_short);

  ctx_.state.casecount.envcount = 0;
  if (run::open_file(ctx_, fch::EQMATRIXFILE, frec::EQMATRIXFILE, io::Access::Write) != 0)
    return file_error(fch::EQMATRIXFILE, frec::EQMATRIXFILE, "EQUIVALENT STIFFNESS MATRIX FILE");
  eqmatrix_open_ = true;
  return true;
}

// The heading of a series (load cases or combinations) before its first member; the
// envelope counter starts afresh and the envelopes are reset.
void LoadRun::series_heading(const io::Format& scr, const io::Format& res, const io::Format& tab) {
  put(ctx_, kSummaryScr, scr);
  put(ctx_, kResults, res);
  put(ctx_, kSummary, res);
  put(ctx_, kTables, tab);
  put(ctx_, kStatus, tab);
  ctx_.state.casecount.envcount = 1;
  if (planar())
    report::ZEROENV2D(ctx_);
  else
    report::ZEROENV(ctx_);
}

// The envelopes of a series (1 load cases, 2 combinations), minimum then maximum. With
// the cap-slab option the spatial model hands every case and combination to the slab
// stage, which keeps no result of the pile group: an envelope would be one of nothing, so
// none is written, and the results, the summary and the runtime file say why.
void LoadRun::envelopes(int series) {
  if (!planar() && ctx_.input.capmode.slabopt > 0) {
    const std::string line = std::string("     CAP SLAB: NO ENVELOPE OF THE LOAD ") +
                             (series == 1 ? "CASES" : "COMBINATIONS") +
                             ": THEIR ANALYSES ARE THE CAP-SLAB STAGE'S, WHOSE RESULTS ARE IN ITS OWN FILES";
    for (int ch : {kResults, kSummary, kRuntime}) {
      ctx_.run.units.write_line(ch, "");
      ctx_.run.units.write_line(ch, line);
    }
    ctx_.run.units.flush(kRuntime);
    return;
  }
  for (int extreme = 1; extreme <= 2; ++extreme) {
    if (planar())
      report::ENVEWR2D(ctx_, series, extreme);
    else
      report::ENVEWR(ctx_, series, extreme);
    if (!report_ok()) return;
  }
}

// The settings that a load case and a combination both give, from their own columns.
template <class Settings, class Loads>
void LoadRun::copy_common_settings(const Settings& s, const Loads& l) {
  model::Capctl& cc = ctx_.state.capctl;
  model::Pilecase& pc = ctx_.state.pilecase;
  // A new case or combination: what the pile solutions kept from the last one is built
  // afresh.
  ctx_.state.pilecache.renew();
  ctx_.run.ompctl.THRLIMIT = s.thrlimit;
  ctx_.run.anlctl.loadkind = s.loadkind;
  ctx_.run.anlctl.ncycles = s.ncycles;
  cc.CAPTOL = l.captol;
  cc.CAPTOLDSP = l.captoldsp;
  cc.CAPTOLROT = l.captolrot;
  cc.ALTTOLSW = s.alttolsw;
  pc.piletol = l.piletol;
  cc.CAPITMAX = s.capitmax;
  pc.pitermax = s.pitermax;
  cc.STEPFIRST = l.stepfirst;
  cc.STEPMIN = l.stepmin;
  ctx_.state.reportwords.PRINTOPT = s.printopt;
  ctx_.state.reportwords.PRINTSTEP = s.printstep;
  cc.PRINTOPT = s.printopt;
  cc.PRINTSTEP = s.printstep;
  ctx_.run.anlctl.axvarflag = s.axvarflag;
  pc.eiprevit = s.eiprevit;
}

// The settings of load case k into the analysis records.
void LoadRun::copy_case_settings(int k) {
  const model::CaseSettings& s = ctx_.input.caseset.lcase(k);
  const model::CaseLoads& l = ctx_.input.loadinput.lcase(k);
  model::Pilecase& pc = ctx_.state.pilecase;
  model::Stepctl& st = ctx_.state.stepctl;

  copy_common_settings(s, l);
  pc.anlkind = s.anlkind;
  ctx_.run.ompctl.ANLKIND = s.anlkind;
  st.NLEVELS = s.nlevels;
  st.PUSHSW = s.pushsw;
  st.NPUSH = s.npush;
  pc.bendrf = 1.0;
  pc.shearrf = 1.0;

  if (s.anlkind >= 11) {
    // A stiffness estimation at load levels: its level list (cleared beyond its values),
    // one point per load level and the total-load point. Its points are no pushover
    // points (the input refuses the switch with an estimation).
    stiffness_case_settings(ctx_, k);
    st.PUSHSW = 0;
    st.NPUSH = 0;
  } else if (s.anlkind >= 1) {
    // A flexibility estimation: its level list, one point per degree of freedom and the
    // total-load point.
    flexibility_case_settings(ctx_, k, planar() ? 3 : 6);
  } else {
    st.PTCOUNT = 1;
  }
  if (s.anlkind < 11) copy_pushover_settings(ctx_, k);
  soil::PYCYCLES(ctx_);
}

// The settings of combination c: its own columns and reduction factors, an ordinary
// analysis of one run.
void LoadRun::copy_comb_settings(int c) {
  const model::CombSettings& s = ctx_.input.caseset.lcomb(c);
  const model::CombLoads& l = ctx_.input.loadinput.lcomb(c);
  model::Pilecase& pc = ctx_.state.pilecase;

  copy_common_settings(s, l);
  pc.bendrf = l.bendrf;
  pc.shearrf = l.shearrf;
  pc.anlkind = 0;
  ctx_.run.ompctl.ANLKIND = 0;
  soil::PYCYCLES(ctx_);
}

// The planar model takes its cap vectors as (vertical, horizontal, moment): slot 6 is
// copied into slot 3 of the load, the base load, and the point displacements and flags.
void LoadRun::planar_copy() {
  if (!planar()) return;
  load_[2] = load_[5];
  ptdisp_[2] = ptdisp_[5];
  dofflags_[2] = dofflags_[5];
}

// The loads of case k on the model: the resultant at the cap origin, the point of
// definition, the distributed loads and soil movements at the nodes; then the base copies.
void LoadRun::load_case(int k, bool dloadsum) {
  EQLOADORIG(ctx_, k, load_);
  if (ctx_.input.loadinput.lcase(k).CASEPTDEF == 1) LCDOFSET(ctx_, k, load_, ptload_, ptdisp_, ptcoord_, dofflags_);
  DLOADCASE(ctx_, k);
  if (dloadsum) DLOADSUM(ctx_, load_);
  SMOVCASE(ctx_, k);
  planar_copy();
  base_ = load_;
  saved_ptload_ = ptload_;
  saved_ptdisp_ = ptdisp_;
}

void LoadRun::load_comb(int c, bool dloadsum) {
  EQLOADCOMB(ctx_, c, load_);
  DLOADCOMB(ctx_, c);
  if (dloadsum) DLOADSUM(ctx_, load_);
  SMOVCOMB(ctx_, c);
  planar_copy();
  base_ = load_;
}

// One run of the cap analysis (kind 0 case, 1 combination) under the current load.
bool LoadRun::analyse(int kind) {
  status_ = 0;
  if (ctx_.input.pileglobals.nsmv > 0) LCSCALE(ctx_, kind == 0 ? ctx_.state.casecount.caseno : 0);
  int k = kind;
  int word = 0;
  std::span<double, 3> coord(ptcoord_.data(), 3);
  if (ctx_.seams.capsolve) {
    ctx_.seams.capsolve(ctx_, kind, status_, loadout_, dispout_, load_, ptload_, ptdisp_, coord, dofflags_);
  } else if (planar()) {
    CAPSOLVE2D(ctx_, k, word, status_, std::span<double, 3>(loadout_.data(), 3),
               std::span<double, 3>(dispout_.data(), 3), std::span<double, 3>(load_.data(), 3),
               std::span<double, 3>(ptload_.data(), 3), std::span<double, 3>(ptdisp_.data(), 3),
               std::span<double, 2>(ptcoord_.data(), 2), std::span<int, 3>(dofflags_.data(), 3));
    ctx_.run.units.flush(kRuntime);
  } else {
    CAPSOLVE(ctx_, k, word, status_, loadout_, dispout_, load_, ptload_, ptdisp_, coord, dofflags_);
  }
  return status_ == 0;
}

// The points of an ordinary case: with the pushover switch its pushover points first,
// then the run under the total load; each point sets the loads afresh.
bool LoadRun::run_case(int k) {
  static const io::Format total_status("(6X,'ANALYSIS DUE TO TOTAL LOAD')");
  model::Stepctl& st = ctx_.state.stepctl;

  if (st.PUSHSW > 0) {
    const PushoverVectors v{load_, base_, ptload_, ptdisp_, saved_ptload_, saved_ptdisp_};
    if (!run_pushover_points(
            ctx_, k, v, [this, k] { load_case(k, true); }, [this, k] { return run_once(k); }))
      return end_early();
  }

  st.PTINDEX = st.PTCOUNT;
  ctx_.state.pilecase.levelpts = 0;
  st.ESTMODE = 0;
  load_case(k, true);
  ctx_.state.targethist.THCOUNT = 0;

  st.LOOPINDEX = 1;
  load_ = base_;
  if (ctx_.input.loadinput.lcase(k).CASEPTDEF > 0) {
    ptload_ = saved_ptload_;
    ptdisp_ = saved_ptdisp_;
  }
  total_load_lines(ctx_);
  put(ctx_, kStatus, total_status);
  return run_once(k) || end_early();
}

// One run of a load case with EQSTIFFFILE opened, headed and closed around it.
bool LoadRun::run_once(int k) {
  static const io::Format eqstiff_head("('" TRELK_TEXT_LOAD_CASE " : ',I5)");
  if (run::open_file(ctx_, fch::EQSTIFFFILE, frec::EQSTIFFFILE, io::Access::Write) != 0)
    return file_error(fch::EQSTIFFFILE, frec::EQSTIFFFILE, "EQUIVALENT STIFFNESS FILE");
  put(ctx_, fch::EQSTIFFFILE, eqstiff_head, k);
  const bool ok = analyse(0);
  ctx_.run.units.close(fch::EQSTIFFFILE);
  return ok;
}

// The points of a flexibility estimation before its total-load point: every degree of
// freedom loaded alone at every level, each run with EQSTIFFFILE opened, headed and
// closed around it as for the total load; then the estimation report.
bool LoadRun::run_flexibility(int k) {
  static const io::Format eqstiff_head("('" TRELK_TEXT_LOAD_CASE " : ',I5)");
  const model::CaseSettings& s = ctx_.input.caseset.lcase(k);
  const FlexibilityCase fc{planar() ? 3 : 6, ctx_.run.anlctl.model, s.repopt1, s.repopt2};
  const std::array<double, 6> base = base_;
  int open = pushpoints_open_ ? 1 : 0;
  const CapRun one_run = [this, k](RunContext&, std::span<double, 6>, int&) {
    if (run::open_file(ctx_, fch::EQSTIFFFILE, frec::EQSTIFFFILE, io::Access::Write) != 0) {
      file_error(fch::EQSTIFFFILE, frec::EQSTIFFFILE, "EQUIVALENT STIFFNESS FILE");
      return;
    }
    put(ctx_, fch::EQSTIFFFILE, eqstiff_head, k);
    analyse(0);
    ctx_.run.units.close(fch::EQSTIFFFILE);
  };
  run_flexibility_points(ctx_, fc, load_, base, open, one_run, status_);
  pushpoints_open_ = open != 0;
  return status_ == 0 || end_early();
}

// The points of a stiffness estimation at load levels and its total-load point, every run
// with EQSTIFFFILE opened, headed and closed around it; the vectors the last run returned
// go to the equivalent stiffness of the point.
bool LoadRun::run_stiffness(int k) {
  const StiffnessVectors v{load_, base_, loadout_, dispout_};
  const CapRun one_run = [this, k](RunContext&, std::span<double, 6>, int&) { run_once(k); };
  run_stiffness_points(ctx_, k, v, [this, k] { load_case(k, true); }, one_run, status_);
  return status_ == 0 || end_early();
}

bool LoadRun::cases() {
  static const io::Format started("('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,' STARTED',/,/)");
  static const io::Format finished("('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,' FINISHED',/,/)");
  static const io::Format scr("(/,/,17X,'*****',5X,'LOAD CASES RESULTS ',5X,'*****')");
  static const io::Format res("(/,/,/,/,17X,'*****',5X,'LOAD CASES RESULTS ',5X,'*****')");
  static const io::Format tab("('LOAD CASES RESULTS ')");
  static const io::Format head("(/,/,/,5X,'" TRELK_TEXT_LOAD_CASE " : ',I5,/,5X,'" TRELK_TEXT_CASE_NAME " : ',A80)");
  static const io::Format type("(5X,'LOAD TYPE : ',A32)");
  static const io::Format head_short("('" TRELK_TEXT_LOAD_CASE " : ',I5)");
  static const io::Format note("(5X,'NOTE: LOAD CASE WILL NOT BE ANALYZED')");
  static const io::Format not_run("('       ANALYSIS TO NOT RUN   ')");
  static const io::Format not_performed("('     9 ANALYSIS NOT PERFORMED')");
  static const io::Format scr_case("(/,5X,'" TRELK_TEXT_LOAD_CASE " : ',I5)");
  static const io::Format done("('     ANALYSIS FOR LOAD CASE ',I3,'/',I3,' FINISHED',/)");

  const model::Runcount& rc = ctx_.input.runcount;
  model::Casecount& cc = ctx_.state.casecount;
  for (int k = 1; k <= rc.ncases; ++k) {
    cc.caseno = k;
    write_progress(ctx_, started, k, rc.ncases);
    if (!poll()) return false;
    cc.combno = 0;
    ctx_.state.pilecase.anlkind = 0;
    ctx_.run.ompctl.ANLKIND = 0;
    if (k == 1) series_heading(scr, res, tab);

    const model::CaseSettings& s = ctx_.input.caseset.lcase(k);
    const std::string name = io::fixed_width(ctx_.input.loadinput.lcase(k).name, kNameWidth);
    const std::string tname = LOADTYPENAME(s.loadtype);
    for (int ch : {kResults, kSummary}) {
      put(ctx_, ch, head, k, name);
      put(ctx_, ch, type, tname);
    }
    put(ctx_, kRuntime, head, k, name);
    put(ctx_, kTables, head_short, k);
    put(ctx_, kStatus, head_short, k);

    if (s.notanalysed == 1) {
      for (int ch : {kResults, kSummary, kRuntime}) put(ctx_, ch, note);
      put(ctx_, kStatus, not_run);
      put(ctx_, kStatus, not_performed);
      continue;
    }

    put(ctx_, kSummaryScr, scr_case, k);
    put(ctx_, kIterTrace, head_short, k);
    copy_case_settings(k);
    load_case(k, false);
    if (ctx_.state.pilecase.anlkind >= 11) {
      if (!run_stiffness(k)) return false;
    } else {
      if (ctx_.state.pilecase.anlkind >= 1 && !run_flexibility(k)) return false;
      if (!run_case(k)) return false;
    }

    write_progress(ctx_, finished, k, rc.ncases);
    put(ctx_, kRuntime, done, k, rc.ncases);
    case_timing(ctx_);
    if (!poll()) return false;
  }

  ctx_.run.units.close(fch::EQMATRIXFILE);
  eqmatrix_open_ = false;
  if (rc.ENVCASESW > 0) {
    envelopes(1);
    if (status_ != 0) return end_early();
  }
  return true;
}

bool LoadRun::combinations() {
  static const io::Format started("('- ANALYSIS FOR LOAD COMB. ',I3,'/',I3,' STARTED',/,/)");
  static const io::Format finished("('- ANALYSIS FOR LOAD COMB. ',I3,'/',I3,' FINISHED',/,/)");
  static const io::Format scr("(/,/,17X,'*****',5X,'LOAD COMBINATIONS RESULTS ',5X,'*****')");
  static const io::Format res("(/,/,/,/,17X,'*****',5X,'LOAD COMBINATIONS RESULTS ',5X,'*****')");
  static const io::Format tab("('LOAD COMBINATIONS RESULTS ')");
  static const io::Format head("(/,/,/,5X,'" TRELK_TEXT_LOAD_COMB " : ',I5,/,5X,'" TRELK_TEXT_COMB_NAME " : ',A80)");
  static const io::Format head_short("('" TRELK_TEXT_LOAD_COMB " : ',I5)");
  static const io::Format note("(5X,'NOTE: LOAD COMB WILL NOT BE ANALYZED')");
  static const io::Format not_run("('       ANALYSIS TO NOT RUN   ')");
  static const io::Format not_performed("('     9 ANALYSIS NOT PERFORMED')");
  static const io::Format scr_comb("(/,5X,'LOAD COMB : ',I5)");
  static const io::Format total_status("(6X,'ANALYSIS DUE TO TOTAL LOAD')");
  static const io::Format done("('     ANALYSIS FOR LOAD COMB. ',I3,'/',I3,' FINISHED',/)");

  const model::Runcount& rc = ctx_.input.runcount;
  model::Casecount& cc = ctx_.state.casecount;
  model::Stepctl& st = ctx_.state.stepctl;
  for (int c = 1; c <= rc.ncombs; ++c) {
    cc.caseno = c;
    write_progress(ctx_, started, c, rc.ncombs);
    if (!poll()) return false;
    cc.combno = c;
    ctx_.state.pilecase.anlkind = 0;
    ctx_.run.ompctl.ANLKIND = 0;
    if (c == 1) series_heading(scr, res, tab);

    const std::string name = io::fixed_width(ctx_.input.loadinput.lcomb(c).name, kNameWidth);
    for (int ch : {kResults, kSummary, kRuntime}) put(ctx_, ch, head, c, name);
    put(ctx_, kTables, head_short, c);
    put(ctx_, kStatus, head_short, c);

    if (ctx_.input.caseset.lcomb(c).notanalysed == 1) {
      for (int ch : {kResults, kSummary, kRuntime}) put(ctx_, ch, note);
      put(ctx_, kStatus, not_run);
      put(ctx_, kStatus, not_performed);
      continue;
    }

    put(ctx_, kSummaryScr, scr_comb, c);
    copy_comb_settings(c);
    st.PTCOUNT = 1;
    ctx_.state.pilecase.levelpts = 0;
    load_comb(c, false);

    // The single point: one run under the total load.
    st.PTINDEX = 1;
    st.LOOPINDEX = 1;
    st.ESTMODE = 0;
    load_comb(c, true);
    load_ = base_;
    put(ctx_, kStatus, total_status);
    if (!analyse(1)) return end_early();

    write_progress(ctx_, finished, c, rc.ncombs);
    put(ctx_, kRuntime, done, c, rc.ncombs);
    case_timing(ctx_);
    if (!poll()) return false;
  }

  if (rc.ENVCOMBSW > 0) {
    envelopes(2);
    if (status_ != 0) return end_early();
  }
  return true;
}

// The end of the run: the printed p-y curves and the curve file. No status test between
// the writers: a status that one of them sets reaches the end message of the run.
void curves_at_end(RunContext& ctx, int request, int& status) {
  auto& a = ctx.run.anlctl;
  ctx.state.pyreport.pyprint = request;
  if (request != 0) {
    ctx.state.curvepoint.flag = 0;
    static const io::Format heading("(/,/,/,/,/,5X,'* TABLE N *   PRINTED P-Y CURVES')");
    io::write(ctx.run.units, model::fch::ECHOFILE, heading);
    soil::PYPRINT(ctx, status);
  }

  if (ctx.input.curvefile.sw == 1) {
    const int n = ctx.run.numconst.npiles;
    soil::CURVEREC(ctx, soil::curve_fmt_header(), {n, a.model, ctx.run.numconst.unitsys});
    ctx.state.curvepoint.flag = 1;
    if (n >= 1) ctx.state.pyreport.pyprint = 1;
    const int npiles = std::clamp(n, 0, model::kMaxPiles);
    for (int i = 1; i <= npiles; ++i) {
      soil::PLOTGEOM(ctx, i, status);
      soil::PYPLOT(ctx, i, status);
      loadtransfer::AXIALLC(ctx, i, status);
      if (a.model == 3) loadtransfer::TORSIONLC(ctx, i, status);
    }
  }
  if (ctx.state.pyreport.pyprint == 1) ctx.state.pyreport.pyprint = 0;
  ctx.state.pilecall.storemode = 0;
}

}  // namespace

// Every load case, then every combination, each followed by its envelopes; then the
// printed p-y curves and the curve file, reached only when everything before completed.
void LOADRUN(RunContext& ctx, int& request, int& status) {
  if (status != 0) return;
  LoadRun run(ctx, status);
  if (!run.start()) return;
  if (!run.cases()) return;
  if (!run.combinations()) return;
  curves_at_end(ctx, request, status);
}

}  // namespace trelk::analysis
