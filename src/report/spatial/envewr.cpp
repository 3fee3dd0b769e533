#include "report/spatial/envewr.hpp"

#include <omp.h>

#include <filesystem>
#include <memory>
#include <string>

#include "analysis/pileloop.hpp"
#include "core/converters.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "kernels/ompthreads.hpp"
#include "report/common/print.hpp"
#include "report/shared/alongpile.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/pilerows.hpp"
#include "report/shared/piletask.hpp"
#include "report/shared/scratchfile.hpp"
#include "report/spatial/sumtables.hpp"

namespace trelk::report {

namespace {

using Six = model::FixedArray<double, 1, 6>;

using Settings = PileTaskSettings;

double wall(const RunContext& ctx) { return ctx.seams.clock ? ctx.seams.clock() : omp_get_wtime(); }

// ---- the envelope heading ---------------------------------------------------------

// TABLE L of the envelope in RESULTSFILE (lead 8, fields 18 with 5 digits) or SUMMARYFILE
// (lead 5, fields 19 with 4 digits). Loads through KIPFROMLB, displacements as stored.
void table_l(RunContext& ctx, int ch, int lead, int w, int d, const Six& P, const Six& U) {
  static const io::Format title("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  static const io::Format load("(/,/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format fhead(
      "(/,/,11X,'VERT. LOAD,',A4,4X,'HOR. LOAD Y,',A4,3X,'HOR. LOAD Z,',A4)");
  static const io::Format mhead(
      "(/,10X,'MOMENT X ,',A3,A1,A2,4X,'MOMENT Y,',A3,A1,A2,4X,'MOMENT Z,',A3,A1,A2)");
  static const io::Format disp(
      "(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  static const io::Format dhead(
      "(/,/,10X,'  VERTICAL ,',A2,6X,'HORIZONTAL Y,',A2,5X,'HORIZONTAL Z,',A2)");
  static const io::Format rhead(
      "(/,10X,'ANGLE ROT. X,',A3,4X,'ANGLE ROT. Y,',A3,4X,'ANGLE ROT. Z,',A3)");
  const auto& u = ctx.tables.unitnames;
  auto values = [&](const Six& v, int from, bool force) {
    PRTBLANK(ctx, ch, lead);
    for (int k = from; k < from + 3; ++k) PRTREAL(ctx, ch, w, d, force ? run::KIPFROMLB(ctx, v(k)) : v(k));
    PRTEOL(ctx, ch);
  };
  io::write(ctx.run.units, ch, title);
  io::write(ctx.run.units, ch, load);
  io::write(ctx.run.units, ch, fhead, u.UFORCEK4, u.UFORCEK4, u.UFORCEK4);
  values(P, 1, true);
  io::write(ctx.run.units, ch, mhead, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3,
            u.UDASH, u.ULEN2);
  values(P, 4, true);
  io::write(ctx.run.units, ch, disp);
  io::write(ctx.run.units, ch, dhead, u.ULEN2, u.ULEN2, u.ULEN2);
  values(U, 1, false);
  io::write(ctx.run.units, ch, rhead, u.URAD, u.URAD, u.URAD);
  values(U, 4, false);
}

void envelope_heading(RunContext& ctx, int series, int kind) {
  const Six& P = kind == 1 ? ctx.state.capenv.CAPPMIN : ctx.state.capenv.CAPPMAX;
  const Six& U = kind == 1 ? ctx.state.capenv.CAPUMIN : ctx.state.capenv.CAPUMAX;
  envelope_markers(ctx, series, kind);
  table_l(ctx, kResultsFile, 8, 18, 5, P, U);
  table_l(ctx, kSummaryFile, 5, 19, 4, P, U);
  table_m_headings(ctx);
  cap_table_rows(ctx, P.v, U.v);
}

// ---- task A: the pile's block in RESULTTABLES (values as stored) -----------------------

void task_a(RunContext& ctx, const Settings& s, const PileCopy& c) { pile_block(ctx, s, c, 6, BlockForm::Result); }

// ---- task B: PILESCRATCH rows and the RESULTSFILE tables -------------------------------

void head_table(RunContext& ctx, const PileCopy& c) {
  static const io::Format group("(/,/,7X,'* PILE GROUP *',I6)");
  static const io::Format title("(/,/,8X,'* PILE TOP DISPLACEMENTS AND REACTIONS *',/)");
  static const io::Format gsys(
      "(/,7X,'THE GLOBAL STRUCTURAL COORDINATE SYSTEM',/,7X,'---------------------------------------',/)");
  static const io::Format lsys(
      "(/,/,7X,'THE PILE COORDINATE SYSTEM (LOCAL AXES)',/,7X,'---------------------------------------',/)");
  static const io::Format gdisp(
      "(/,5X,' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'DISP. Z,',A2,3X,'ROT. X,',A3,3X,'ROT. Y,',A3,3X,"
      "'ROT. Z,',A3,2X)");
  static const io::Format gforce(
      "(/,5X,' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'FOR. Z,',A3,2X,'MOM X,',A3,A1,A2,1X,'MOM Y,',A3,A1,A2,1X,"
      "'MOM Z,',A3,A1,A2)");
  static const io::Format ldisp(
      "(/,5X,' DISP. x,',A2,3X,'DISP. y,',A2,3X,'DISP. z,',A2,3X,'ROT. x,',A3,3X,'ROT. y,',A3,3X,"
      "'ROT. z,',A3,2X)");
  static const io::Format lforce(
      "(/,5X,'  AXIAL,',A3,3X,'LAT. y,',A3,3X,'LAT. z,',A3,2X,'MOM x,',A3,A1,A2,1X,'MOM y,',A3,A1,A2,1X,"
      "'MOM z,',A3,A1,A2)");
  static const io::Format stress("(/,5X,'STR,',A3,A1,A2,A2,A1)");
  const int ch = kResultsFile;
  const auto& u = ctx.tables.unitnames;
  auto line = [&](const Six& v, bool force) {
    PRTBLANK(ctx, ch, 3);
    for (int k = 1; k <= 6; ++k) PRTREAL(ctx, ch, 13, 4, force ? run::KIPFROMLB(ctx, v(k)) : v(k));
    PRTEOL(ctx, ch);
  };
  auto stress_lines = [&]() {
    io::write(ctx.run.units, ch, stress, u.UFORCEK3, u.USLASH, u.ULEN2, u.UPOW, u.USQ);
    PRTBLANK(ctx, ch, 3);
    PRTREAL(ctx, ch, 13, 4, run::KIPFROMLB(ctx, c.head.stress));
    PRTEOL(ctx, ch);
  };

  io::write(ctx.run.units, ch, group, c.pile);
  io::write(ctx.run.units, ch, title);
  io::write(ctx.run.units, ch, gsys);
  io::write(ctx.run.units, ch, gdisp, u.ULEN2, u.ULEN2, u.ULEN2, u.URAD, u.URAD, u.URAD);
  line(c.head.gdisp, false);
  io::write(ctx.run.units, ch, gforce, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3,
            u.UDASH, u.ULEN2, u.UFORCEK3, u.UDASH, u.ULEN2);
  line(c.head.gforce, true);
  stress_lines();
  io::write(ctx.run.units, ch, lsys);
  io::write(ctx.run.units, ch, ldisp, u.ULEN2, u.ULEN2, u.ULEN2, u.URAD, u.URAD, u.URAD);
  line(c.head.ldisp, false);
  io::write(ctx.run.units, ch, lforce, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2, u.UFORCEK3,
            u.UDASH, u.ULEN2, u.UFORCEK3, u.UDASH, u.ULEN2);
  line(c.head.lforce, true);
  stress_lines();
}

void task_b(RunContext& ctx, const Settings& s, const PileCopy& c) {
  PILEROWS(ctx, c.pile, 6, c.head);
  if (s.printopt >= 1) head_table(ctx, c);
  // The combination envelopes show the table along the pile from print option 2 only.
  const bool along = s.series == 2 ? s.printopt >= 2 : s.printopt >= 1;
  if (along) along_pile_table(ctx, s, c);
  DEPTHTABLE(ctx, c.pile, c.L, s.model, c.h, c.T);
}

}  // namespace

void ENVEWR(RunContext& ctx, int series, int kind) {
  static const io::Format tablem("('* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
  const int n = report_piles(ctx);
  const Settings s = pile_task_settings(ctx, series);
  const int allusers = LSCURVEFLAG(ctx, n);

  if ((series == 1 || series == 2) && (kind == 1 || kind == 2)) envelope_heading(ctx, series, kind);
  io::write(ctx.run.units, kResultTables, tablem);

  std::string path;
  if (!open_scratch(ctx, io::Access::Write, path)) return;

  // The two tasks of every pile, A (RESULTTABLES) and B (PILESCRATCH and RESULTSFILE),
  // write different channels and only read the model, so each task runs through the
  // piles in pile order on a thread of its own: every file still receives the piles in
  // pile order and each scratch block whole, and no thread waits for the other between
  // piles. With one thread task A runs before task B. Each task takes its own working
  // copy of the pile (a node table is some 48 kB, so the copies belong to the call).
  analysis::OMPTHREADS(ctx, ctx.run.ompctl.THRLIMIT, ctx.run.ompctl.NTHREADS, ctx.run.ompctl.NTHREADSMAX, n, 1);
  const int nt = analysis::THREADCOUNT(ctx);
  auto copies = std::make_unique<PileCopy[]>(2);
  const double t0 = wall(ctx);
  analysis::run_tasks(ctx, 2, analysis::pile_team(n, nt), [&](int task) {
    PileCopy& c = copies[task];
    for (int i = 1; i <= n; ++i) {
      take_copy(ctx, kind, i, c);
      if (task == 0) {
        task_a(ctx, s, c);
      } else {
        task_b(ctx, s, c);
      }
    }
  });
  ctx.run.ompctl.PRTTIME += wall(ctx) - t0;

  if (!close_scratch_rows(ctx, path)) return;

  ColFlags flags;
  ENVSELECT(ctx, s.select, allusers, s.axvar, s.model, flags);
  SUMTABLES(ctx, n, flags);
}

}  // namespace trelk::report
