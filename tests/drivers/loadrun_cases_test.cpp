// The load-case run: the loop over the load cases and the combinations, their headings,
// progress records, stop polls, timing, STATUSFILE and EQSTIFFFILE, the settings handed
// to the cap analysis and the envelopes. The cap analysis itself is scripted through
// the run context's stand-in (ctx.seams.capsolve), which records what it was handed and does
// what the test asks (a status, a status line, a stop request).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drivers/estimation.hpp"
#include "drivers/loadrun.hpp"
#include "common/fixture_util.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "core/timing.hpp"
#include "loadrun_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
namespace fch = model::fch;
namespace frec = model::frec;

namespace {

const std::string kTitle = "GROUP OF PILES FOR THE LOAD-CASE RUN";

std::string pad(const std::string& s, std::size_t w) {
  std::string t = s;
  t.resize(w, ' ');
  return t;
}

// What one call of the cap analysis was handed.
struct Call {
  int kind = -1;
  int caseno = 0, combno = 0, envcount = 0;
  std::array<double, 6> load{};
  std::array<double, 6> ptload{}, ptdisp{};
  std::array<int, 6> flags{};
  double bendrf = 0.0, shearrf = 0.0, piletol = 0.0, captol = 0.0, captoldsp = 0.0, captolrot = 0.0;
  double stepfirst = 0.0, stepmin = 0.0, ncycles = 0.0;
  int thrlimit = 0, loadkind = 0, alttolsw = 0, capitmax = 0, pitermax = 0, printopt = 0, printstep = 0;
  int axvarflag = 0, eiprevit = 0, anlkind = -1, ptcount = 0, ptindex = 0, loopindex = 0, estmode = -1;
  int levelpts = -1;
  bool eqstiff_open = false;
  std::string progress;  // the progress file as the analysis found it
};

class LoadRunCases : public loadruntest::LoadRunFixture {
 protected:
  LoadRunCases() : LoadRunFixture("loadrun", kTitle) {}
  void SetUp() override {
    LoadRunFixture::SetUp();
    if (HasFatalFailure()) return;
    // The clock moves only when the scripted analysis makes it move.
    ctx.seams.capsolve = [this](RunContext& c, int kind, int& st, std::span<double, 6> loadout,
                                  std::span<double, 6> dispout, std::span<double, 6> load,
                                  std::span<double, 6> ptload, std::span<double, 6> ptdisp, std::span<double, 3>,
                                  std::span<int, 6> flags) {
      Call k;
      k.kind = kind;
      k.caseno = c.state.casecount.caseno;
      k.combno = c.state.casecount.combno;
      k.envcount = c.state.casecount.envcount;
      std::copy(load.begin(), load.end(), k.load.begin());
      std::copy(ptload.begin(), ptload.end(), k.ptload.begin());
      std::copy(ptdisp.begin(), ptdisp.end(), k.ptdisp.begin());
      std::copy(flags.begin(), flags.end(), k.flags.begin());
      k.bendrf = c.state.pilecase.bendrf;
      k.shearrf = c.state.pilecase.shearrf;
      k.piletol = c.state.pilecase.piletol;
      k.pitermax = c.state.pilecase.pitermax;
      k.eiprevit = c.state.pilecase.eiprevit;
      k.anlkind = c.state.pilecase.anlkind;
      k.levelpts = c.state.pilecase.levelpts;
      k.captol = c.state.capctl.CAPTOL;
      k.captoldsp = c.state.capctl.CAPTOLDSP;
      k.captolrot = c.state.capctl.CAPTOLROT;
      k.alttolsw = c.state.capctl.ALTTOLSW;
      k.capitmax = c.state.capctl.CAPITMAX;
      k.stepfirst = c.state.capctl.STEPFIRST;
      k.stepmin = c.state.capctl.STEPMIN;
      k.thrlimit = c.run.ompctl.THRLIMIT;
      k.loadkind = c.run.anlctl.loadkind;
      k.ncycles = c.run.anlctl.ncycles;
      k.axvarflag = c.run.anlctl.axvarflag;
      k.printopt = c.state.reportwords.PRINTOPT;
      k.printstep = c.state.reportwords.PRINTSTEP;
      k.ptcount = c.state.stepctl.PTCOUNT;
      k.ptindex = c.state.stepctl.PTINDEX;
      k.loopindex = c.state.stepctl.LOOPINDEX;
      k.estmode = c.state.stepctl.ESTMODE;
      k.eqstiff_open = c.run.units.is_open(fch::EQSTIFFFILE);
      k.progress = testutil::read_file(path(fch::PROGRESSFILE));
      calls.push_back(k);
      // What an analysis run leaves: its status line, the envelope counter, time spent.
      c.run.units.write_line(fch::STATUSFILE, "    1 ANALYSIS COMPLETED");
      ++c.state.casecount.envcount;
      now_ += 2.5;
      c.run.ompctl.PARTIME += 1.0;
      for (int i = 0; i < 6; ++i) {
        loadout[i] = load[i];
        dispout[i] = 0.0;
      }
      if (script) script(c, kind, st);
    };
  }
  void put(int ch, const std::string& s) const { testutil::write_file(path(ch), s); }

  // Load case k: one concentrated load (FX 100, FY 20, FZ 5, MX 10 at x 0, y 2, z 0) at
  // the given scale, and a set of settings that differ from each other.
  void add_case(const std::string& name, int loadtype = 0, int notanalysed = 0, double scale = 1.0) {
    const int k = ++edit_input(ctx).runcount.ncases;
    model::CaseSettings& s = edit_input(ctx).caseset.lcase(k);
    model::CaseLoads& l = edit_input(ctx).loadinput.lcase(k);
    l.name = name;
    s.loadtype = loadtype;
    s.notanalysed = notanalysed;
    l.scale = scale;
    s.nconc = 1;
    model::Conload& c = l.conload(1);
    c.fx = 100.0;
    c.fy = 20.0;
    c.fz = 5.0;
    c.mx = 10.0;
    c.y = 2.0;
    s.thrlimit = 3;
    s.loadkind = 0;
    s.ncycles = 50.0;
    s.capitmax = 40;
    s.pitermax = 90;
    s.printopt = 1;
    s.printstep = 4;
    s.alttolsw = 1;
    s.axvarflag = 1;
    s.eiprevit = 1;
    l.captol = 1e-4;
    l.piletol = 1e-5;
    l.stepfirst = 0.25;
    l.stepmin = 0.01;
    l.captoldsp = 2e-3;
    l.captolrot = 3e-4;
  }
  void add_comb(const std::string& name, int caseno, double factor, int notanalysed = 0) {
    const int c = ++edit_input(ctx).runcount.ncombs;
    model::CombSettings& s = edit_input(ctx).caseset.lcomb(c);
    model::CombLoads& l = edit_input(ctx).loadinput.lcomb(c);
    l.name = name;
    s.notanalysed = notanalysed;
    s.nterms = 1;
    l.term(1).caseno = caseno;
    l.term(1).factor = factor;
    l.bendrf = 0.75;
    l.shearrf = 0.5;
    s.thrlimit = 2;
    s.loadkind = 1;
    s.ncycles = 7.0;
    s.capitmax = 11;
    s.pitermax = 12;
    s.printopt = 2;
    s.printstep = 3;
    s.alttolsw = 0;
    s.axvarflag = 0;
    s.eiprevit = 0;
    l.captol = 5e-3;
    l.piletol = 6e-3;
    l.stepfirst = 0.5;
    l.stepmin = 0.125;
    l.captoldsp = 7e-3;
    l.captolrot = 8e-3;
  }

  int run(int request = 0) {
    int status = 0;
    analysis::LOADRUN(ctx, request, status);
    return status;
  }

  std::vector<Call> calls;
  std::function<void(RunContext&, int, int&)> script;
};

// ---- Start of the run ------------------------------------------------------------------

TEST_F(LoadRunCases, NoCasesNoCombinationsWritesTheStartAndTheEnvelopes) {
  edit_input(ctx).runcount.ENVCASESW = 1;
  edit_input(ctx).runcount.ENVCOMBSW = 1;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(calls.empty());
  const std::string title = pad(kTitle, 80);
  EXPECT_EQ(text(fch::RUNTIMEFILE), "\n\n\n     COMPUTATION IS PROCEEDING......\n");
  const std::string head = "\n\n\n\n" + std::string(17, ' ') + "*****     COMPUTATION RESULTS     *****\n\n\n\n     " + title + "\n";
  EXPECT_EQ(text(fch::RESULTSFILE).substr(0, head.size()), head);
  EXPECT_EQ(text(fch::SUMMARYFILE).substr(0, head.size()), head);
  const std::string tables = "** COMPUTATION RESULTS **\n" + title + "\n";
  EXPECT_EQ(text(fch::RESULTTABLES).substr(0, tables.size()), tables);
  // The status file: the start, then the markers of the four envelope reports.
  const auto st = testutil::lines_of(text(fch::STATUSFILE));
  ASSERT_GE(st.size(), 2u);
  EXPECT_EQ(st[0], "COMPUTATION RESULTS");
  EXPECT_EQ(st[1], title);
  int envelopes = 0;
  for (const auto& l : st) envelopes += l == "    1 CALCULATED AND PRINTED";
  EXPECT_EQ(envelopes, 4);
  // EQMATRIXFILE was opened (it exists, empty) and is closed.
  EXPECT_TRUE(std::filesystem::exists(path(fch::EQMATRIXFILE)));
  EXPECT_EQ(testutil::read_file(path(fch::EQMATRIXFILE)), "");
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
}

TEST_F(LoadRunCases, EqMatrixFileThatCannotBeOpenedEndsTheRun) {
  ctx.run.filenames.records(frec::EQMATRIXFILE) = "no_such_folder/eq.txt";
  add_case("ONE");
  EXPECT_EQ(run(), kStatusFileError);
  EXPECT_TRUE(calls.empty());
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_NE(rt.find("     **** FILE ERROR ****\n     THE EQUIVALENT STIFFNESS MATRIX FILE CANNOT BE OPENED: "),
            std::string::npos)
      << rt;
  EXPECT_EQ(rt.find("LOAD CASE"), std::string::npos);
}

// ---- Cases flagged not to be analysed --------------------------------------------------

TEST_F(LoadRunCases, CasesNotAnalysedGetHeadingNoteAndStatusLines) {
  add_case("FIRST CASE", 12, 1);
  add_case("SECOND CASE", -1, 1);
  edit_input(ctx).runcount.ENVCASESW = 1;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(calls.empty());

  const std::string special = pad("Special, Sp", 32);
  const std::string res = text(fch::RESULTSFILE);
  const std::string case2 = "\n\n\n     LOAD CASE :     2\n     CASE NAME : " + pad("SECOND CASE", 80) +
                            "\n     LOAD TYPE : " + special + "\n     NOTE: LOAD CASE WILL NOT BE ANALYZED\n";
  EXPECT_NE(res.find("\n\n\n\n" + std::string(17, ' ') + "*****     LOAD CASES RESULTS      *****\n"
                     "\n\n\n     LOAD CASE :     1\n     CASE NAME : " + pad("FIRST CASE", 80) +
                     "\n     LOAD TYPE : " + special + "\n     NOTE: LOAD CASE WILL NOT BE ANALYZED\n" + case2),
            std::string::npos)
      << res;

  const auto st = testutil::lines_of(text(fch::STATUSFILE));
  ASSERT_GE(st.size(), 9u);
  const std::vector<std::string> want = {"LOAD CASES RESULTS ",           "LOAD CASE :     1",
                                         "       ANALYSIS TO NOT RUN   ", "     9 ANALYSIS NOT PERFORMED",
                                         "LOAD CASE :     2",             "       ANALYSIS TO NOT RUN   ",
                                         "     9 ANALYSIS NOT PERFORMED"};
  EXPECT_EQ(std::vector<std::string>(st.begin() + 2, st.begin() + 9), want);
  int envelopes = 0;
  for (const auto& l : st) envelopes += l == "    1 CALCULATED AND PRINTED";
  EXPECT_EQ(envelopes, 2);

  // No finished record, no time report: the progress file holds the last start.
  EXPECT_EQ(testutil::read_file(path(fch::PROGRESSFILE)), "- ANALYSIS FOR LOAD CASE   2/  2 STARTED\n\n\n");
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_EQ(rt.find("Execution Time"), std::string::npos) << rt;
  EXPECT_EQ(rt.find("FINISHED"), std::string::npos) << rt;
  EXPECT_NE(rt.find("     LOAD CASE :     2\n     CASE NAME : " + pad("SECOND CASE", 80) +
                    "\n     NOTE: LOAD CASE WILL NOT BE ANALYZED\n"),
            std::string::npos)
      << rt;
}

// ---- Analysed cases and combinations ---------------------------------------------------

TEST_F(LoadRunCases, StatusFileOfTwoCasesAndOneCombination) {
  add_case("A");
  add_case("B");
  add_comb("C", 1, 2.0);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 3u);
  const std::vector<std::string> want = {"COMPUTATION RESULTS",
                                         pad(kTitle, 80),
                                         "LOAD CASES RESULTS ",
                                         "LOAD CASE :     1",
                                         "      ANALYSIS DUE TO TOTAL LOAD",
                                         "    1 ANALYSIS COMPLETED",
                                         "LOAD CASE :     2",
                                         "      ANALYSIS DUE TO TOTAL LOAD",
                                         "    1 ANALYSIS COMPLETED",
                                         "LOAD COMBINATIONS RESULTS ",
                                         "LOAD COMB. :     1",
                                         "      ANALYSIS DUE TO TOTAL LOAD",
                                         "    1 ANALYSIS COMPLETED"};
  EXPECT_EQ(testutil::lines_of(text(fch::STATUSFILE)), want);
  // The envelope counter starts at 1 in each series and is raised by the analyses.
  EXPECT_EQ(calls[0].envcount, 1);
  EXPECT_EQ(calls[1].envcount, 2);
  EXPECT_EQ(calls[2].envcount, 1);
}

TEST_F(LoadRunCases, ProgressRecordsRuntimeLinesAndTimeReports) {
  add_case("A");
  add_case("B");
  add_comb("C", 2, 1.0);
  ctx.run.ompctl.NPROCS = 8;
  ctx.run.ompctl.NTHREADS = 6;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].progress, "- ANALYSIS FOR LOAD CASE   1/  2 STARTED\n\n\n");
  EXPECT_EQ(calls[1].progress, "- ANALYSIS FOR LOAD CASE   2/  2 STARTED\n\n\n");
  EXPECT_EQ(calls[2].progress, "- ANALYSIS FOR LOAD COMB.   1/  1 STARTED\n\n\n");
  EXPECT_EQ(testutil::read_file(path(fch::PROGRESSFILE)), "- ANALYSIS FOR LOAD COMB.   1/  1 FINISHED\n\n\n");

  // Each analysis takes 2.5 s, 1 s of it parallel; the accumulators are cleared after
  // each report, so every report shows the same times.
  const std::string report =
      "     Execution Time    :    2 sec  500 ms\n"
      "     Number Processors :  6/ 8\n"
      "     Serial processing :     1.500 sec\n"
      "     Paral. processing :     1.000 sec\n"
      "     Print. processing :     0.000 sec\n";
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_NE(rt.find("     ANALYSIS FOR LOAD CASE   1/  2 FINISHED\n\n" + report + "\n\n\n     LOAD CASE :     2\n"),
            std::string::npos)
      << rt;
  EXPECT_NE(rt.find("     ANALYSIS FOR LOAD CASE   2/  2 FINISHED\n\n" + report), std::string::npos) << rt;
  const std::string comb_end = "     ANALYSIS FOR LOAD COMB.   1/  1 FINISHED\n\n" + report;
  ASSERT_GE(rt.size(), comb_end.size());
  EXPECT_EQ(rt.substr(rt.size() - comb_end.size()), comb_end) << rt;
  std::size_t n = 0;
  for (std::size_t at = rt.find("Execution Time"); at != std::string::npos; at = rt.find("Execution Time", at + 1)) ++n;
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(ctx.run.ompctl.PARTIME, 0.0);
  EXPECT_EQ(ctx.run.ompctl.CASEMARK, 7.5);

  // The report is the driver's end-of-case timing report.
  RunContext other;
  other.run.ompctl.CASETIME = 2.5;
  other.run.ompctl.PARTIME = 1.0;
  other.run.ompctl.NPROCS = 8;
  other.run.ompctl.NTHREADS = 6;
  const std::string p = dir_ + "/other.txt";
  ASSERT_EQ(other.run.units.open(fch::RUNTIMEFILE, p, io::Access::Write), 0);
  int sel = 0;
  run::TIMEREPORT2(other, sel);
  other.run.units.close(fch::RUNTIMEFILE);
  EXPECT_EQ(testutil::read_file(p), report);
}

TEST_F(LoadRunCases, SettingsAndLoadsHandedToTheAnalyses) {
  add_case("A");
  add_comb("C", 1, 2.0);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 2u);
  const Call& k = calls[0];
  EXPECT_EQ(k.kind, 0);
  EXPECT_EQ(k.caseno, 1);
  EXPECT_EQ(k.combno, 0);
  // FX 100, FY 20, FZ 5 at y = 2: MX = 10 + FZ y = 20, MZ = -FX y = -200.
  EXPECT_EQ(k.load, (std::array<double, 6>{100.0, 20.0, 5.0, 20.0, 0.0, -200.0}));
  EXPECT_EQ(k.thrlimit, 3);
  EXPECT_EQ(k.loadkind, 0);
  EXPECT_EQ(k.ncycles, 50.0);
  EXPECT_EQ(k.captol, 1e-4);
  EXPECT_EQ(k.captoldsp, 2e-3);
  EXPECT_EQ(k.captolrot, 3e-4);
  EXPECT_EQ(k.alttolsw, 1);
  EXPECT_EQ(k.piletol, 1e-5);
  EXPECT_EQ(k.capitmax, 40);
  EXPECT_EQ(k.pitermax, 90);
  EXPECT_EQ(k.stepfirst, 0.25);
  EXPECT_EQ(k.stepmin, 0.01);
  EXPECT_EQ(k.printopt, 1);
  EXPECT_EQ(k.printstep, 4);
  EXPECT_EQ(k.axvarflag, 1);
  EXPECT_EQ(k.eiprevit, 1);
  EXPECT_EQ(k.anlkind, 0);
  EXPECT_EQ(k.bendrf, 1.0);
  EXPECT_EQ(k.shearrf, 1.0);
  EXPECT_EQ(k.ptcount, 1);
  EXPECT_EQ(k.ptindex, 1);
  EXPECT_EQ(k.loopindex, 1);
  EXPECT_EQ(k.estmode, 0);
  EXPECT_EQ(k.levelpts, 0);
  EXPECT_TRUE(k.eqstiff_open);

  const Call& c = calls[1];
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.caseno, 1);
  EXPECT_EQ(c.combno, 1);
  EXPECT_EQ(c.load, (std::array<double, 6>{200.0, 40.0, 10.0, 40.0, 0.0, -400.0}));
  EXPECT_EQ(c.thrlimit, 2);
  EXPECT_EQ(c.loadkind, 1);
  EXPECT_EQ(c.ncycles, 7.0);
  EXPECT_EQ(c.captol, 5e-3);
  EXPECT_EQ(c.captoldsp, 7e-3);
  EXPECT_EQ(c.captolrot, 8e-3);
  EXPECT_EQ(c.alttolsw, 0);
  EXPECT_EQ(c.piletol, 6e-3);
  EXPECT_EQ(c.capitmax, 11);
  EXPECT_EQ(c.pitermax, 12);
  EXPECT_EQ(c.stepfirst, 0.5);
  EXPECT_EQ(c.stepmin, 0.125);
  EXPECT_EQ(c.printopt, 2);
  EXPECT_EQ(c.printstep, 3);
  EXPECT_EQ(c.bendrf, 0.75);
  EXPECT_EQ(c.shearrf, 0.5);
  EXPECT_EQ(c.anlkind, 0);
  EXPECT_EQ(c.ptcount, 1);
  EXPECT_EQ(c.levelpts, 0);
  EXPECT_FALSE(c.eqstiff_open);
  EXPECT_EQ(ctx.state.casecount.combno, 1);
}

TEST_F(LoadRunCases, CaseGivenAtAPointHandsItsPointBlock) {
  add_case("P");
  model::CaseLoads& l = edit_input(ctx).loadinput.lcase(1);
  l.CASEPTDEF = 1;
  l.scale = 2.0;
  // Input DOF 2 (Y): a load of 10 at the point (0, 0, 3); the others displacements.
  for (int d = 1; d <= 6; ++d) l.ptdef.flag(d) = 0;
  l.ptdef.flag(2) = 1;
  l.ptdef.load(2) = 10.0;
  l.ptdef.disp(1) = 0.5;
  l.ptdef.z = 3.0;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 1u);
  // Scaled by 2: the Y force 20 at z = 3 gives MX = -z FY = -60 at the origin; the
  // concentrated loads of the case do not count.
  EXPECT_EQ(calls[0].load, (std::array<double, 6>{0.0, 20.0, 0.0, -60.0, 0.0, 0.0}));
  EXPECT_EQ(calls[0].ptload, (std::array<double, 6>{0.0, 20.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(calls[0].ptdisp, (std::array<double, 6>{1.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(calls[0].flags, (std::array<int, 6>{0, 1, 0, 0, 0, 0}));
}

TEST_F(LoadRunCases, PlanarModelCopiesTheMomentIntoSlotThree) {
  ctx.run.anlctl.model = 2;
  add_case("PLANAR");
  edit_input(ctx).loadinput.lcase(1).conload(1).mz = 7.0;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 1u);
  // FX 100, FY 20, MZ 7 at y = 2: MZ = 7 - FX y = -193, copied into slot 3.
  EXPECT_EQ(calls[0].load[0], 100.0);
  EXPECT_EQ(calls[0].load[1], 20.0);
  EXPECT_EQ(calls[0].load[2], -193.0);
  EXPECT_EQ(calls[0].load[5], -193.0);
}

TEST_F(LoadRunCases, EqStiffFileHoldsTheCaseLineAlone) {
  add_case("A");
  add_case("B");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQSTIFFFILE));
  EXPECT_EQ(testutil::read_file(path(fch::EQSTIFFFILE)), "LOAD CASE :     2\n");
}

TEST_F(LoadRunCases, CurveFileHeaderStillComesAfterTheCases) {
  add_case("A");
  edit_input(ctx).curvefile.sw = 1;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(fch::CURVEDATA), "         0         3         1\n");
}

// ---- Ending early -----------------------------------------------------------------------

TEST_F(LoadRunCases, FailedAnalysisEndsTheRunAtOnce) {
  add_case("A");
  add_case("B");
  add_comb("C", 1, 1.0);
  edit_input(ctx).runcount.ENVCASESW = 1;
  edit_input(ctx).runcount.ENVCOMBSW = 1;
  edit_input(ctx).curvefile.sw = 1;
  script = [](RunContext&, int, int& st) { st = kStatusPileBelowLayers; };
  EXPECT_EQ(run(1), kStatusPileBelowLayers);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQSTIFFFILE));
  EXPECT_EQ(text(fch::RESULTSFILE).find("LOAD CASE :     2"), std::string::npos);
  EXPECT_EQ(text(fch::STATUSFILE).find("CALCULATED AND PRINTED"), std::string::npos);
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("FINISHED"), std::string::npos);
  EXPECT_EQ(text(fch::ECHOFILE), "");
  EXPECT_EQ(text(fch::CURVEDATA), "");
  EXPECT_EQ(testutil::read_file(path(fch::PROGRESSFILE)), "- ANALYSIS FOR LOAD CASE   1/  2 STARTED\n\n\n");
}

TEST_F(LoadRunCases, StopRequestAfterTheSecondOfFiveCases) {
  for (int k = 1; k <= 5; ++k) add_case("CASE " + std::to_string(k));
  put(fch::STOPFILE, "0\n");
  script = [this](RunContext& c, int, int&) {
    if (c.state.casecount.caseno == 2) put(fch::STOPFILE, "1\n");
  };
  EXPECT_EQ(run(), kStatusStopped);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(testutil::read_file(path(fch::PROGRESSFILE)), "- ANALYSIS FOR LOAD CASE   2/  5 FINISHED\n\n\n");
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
  EXPECT_FALSE(ctx.run.units.is_open(fch::STOPFILE));
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_NE(rt.find("     ANALYSIS FOR LOAD CASE   2/  5 FINISHED\n"), std::string::npos) << rt;
  EXPECT_EQ(rt.find("LOAD CASE :     3"), std::string::npos) << rt;
}

TEST_F(LoadRunCases, StopRequestAtTheStartOfACombination) {
  add_case("A");
  add_comb("C", 1, 1.0);
  script = [this](RunContext&, int, int&) { put(fch::STOPFILE, "1"); };
  // The poll after the case already stops the run.
  EXPECT_EQ(run(), kStatusStopped);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(fch::RESULTSFILE).find("LOAD COMB"), std::string::npos);
}

struct StopText {
  const char* label;
  const char* text;  // nullptr: no stop file
};

class StopFileGoesOn : public LoadRunCases, public ::testing::WithParamInterface<StopText> {};

TEST_P(StopFileGoesOn, EveryCaseRuns) {
  for (int k = 1; k <= 3; ++k) add_case("CASE");
  if (GetParam().text) put(fch::STOPFILE, GetParam().text);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(calls.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(LoadRun, StopFileGoesOn,
                         ::testing::Values(StopText{"Missing", nullptr}, StopText{"Empty", ""},
                                           StopText{"Word", "STOP\n"}, StopText{"Two", "2\n"},
                                           StopText{"Zero", "0\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoadRunCases, ProgressFileThatCannotBeOpenedIsSkipped) {
  ctx.run.filenames.records(frec::PROGRESSFILE) = "no_such_folder/progress.txt";
  add_case("A");
  add_comb("C", 1, 1.0);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(calls.size(), 2u);
}

// ---- Stiffness at load levels -------------------------------------------------------------

// A case of kind 11 with two levels and no parameters (an estimation based on the total
// applied load): its two stiffness-level points, each one run at its level with the target
// control on (state 3, which the scripted ending accepts, writing the matrix part of
// EQSTIFFFILE), then its total-load point; the next case follows. Base load by hand: FX 100,
// FY 20, FZ 5, MX 20, MY 0, MZ -200.
TEST_F(LoadRunCases, StiffnessKindRunsItsPointsThenTheTotalLoad) {
  add_case("A");
  add_case("B");
  model::CaseSettings& s = edit_input(ctx).caseset.lcase(1);
  s.anlkind = 11;
  s.nlevels = 2;
  s.levels(1) = 0.5;
  s.levels(2) = 1.5;
  std::vector<int> states;
  script = [&states](RunContext& c, int, int&) {
    auto& t = c.state.targethist;
    states.push_back(t.THACTIVE == 1 ? t.THSTATE : -9);
    if (t.THACTIVE != 1 || t.THSTATE != 3) return;
    t.THSTATE = 0;
    c.run.units.write_line(fch::EQSTIFFFILE, "     * EQV. STIFFNESS MATRIX AT ORIGIN *");
    for (int i = 0; i < 6; ++i) c.run.units.write_line(fch::EQSTIFFFILE, "");
  };
  EXPECT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(calls.size(), 4u);
  const std::array<double, 6> base{100.0, 20.0, 5.0, 20.0, 0.0, -200.0};
  const double level[2] = {0.5, 1.5};
  for (std::size_t p = 0; p < 2; ++p) {
    const Call& k = calls[p];
    EXPECT_EQ(k.anlkind, 11);
    EXPECT_EQ(k.ptcount, 3);
    EXPECT_EQ(k.ptindex, static_cast<int>(p) + 1);
    EXPECT_EQ(k.loopindex, 1);
    EXPECT_EQ(k.estmode, 0);
    EXPECT_EQ(k.levelpts, 0);
    EXPECT_TRUE(k.eqstiff_open);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(k.load[i], base[i] * level[p]) << p << " " << i;
  }
  EXPECT_EQ(calls[2].ptindex, 3);
  EXPECT_EQ(calls[2].load, base);
  EXPECT_EQ(calls[3].anlkind, 0);
  EXPECT_EQ(calls[3].caseno, 2);
  EXPECT_EQ(states, (std::vector<int>{3, 3, -9, -9}));
  const std::string st = text(fch::STATUSFILE);
  EXPECT_NE(st.find("      STIFFNESS ESTIMATION, POINT :    2/   2 FACTOR :      1.50000\n"
                    "      STIFFNESS ESTIMATION, ITER :     1 FACTOR :      1.50000\n    1 ANALYSIS COMPLETED\n"
                    "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
            std::string::npos)
      << st;
}

// ---- Pushover points -------------------------------------------------------------------

// An ordinary case with the pushover switch and three factors: four points, the first three
// the pushover runs (every component but the kept FY times the factor), the fourth the run
// under the total load. Load at the origin by hand: FX 100, FY 20, FZ 5, MX 10 + 5 x 2 = 20,
// MZ = -100 x 2 = -200.
TEST_F(LoadRunCases, PushoverCaseRunsItsFactorsThenTheTotalLoad) {
  add_case("A");
  model::CaseSettings& s = edit_input(ctx).caseset.lcase(1);
  s.pushsw = 1;
  s.npush = 3;
  s.pushfactors(1) = 0.25;
  s.pushfactors(2) = 0.5;
  s.pushfactors(3) = 0.75;
  s.keepflags(2) = 1;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 4u);
  const double f[3] = {0.25, 0.5, 0.75};
  for (int p = 0; p < 3; ++p) {
    const Call& k = calls[static_cast<std::size_t>(p)];
    EXPECT_EQ(k.kind, 0);
    EXPECT_EQ(k.levelpts, 1) << p;
    EXPECT_EQ(k.ptindex, p + 1);
    EXPECT_EQ(k.ptcount, 4);
    EXPECT_EQ(k.estmode, 0);
    EXPECT_EQ(k.loopindex, 1);
    EXPECT_TRUE(k.eqstiff_open);
    EXPECT_EQ(k.load, (std::array<double, 6>{100.0 * f[p], 20.0, 5.0 * f[p], 20.0 * f[p], 0.0, -200.0 * f[p]}));
  }
  const Call& t = calls[3];
  EXPECT_EQ(t.levelpts, 0);
  EXPECT_EQ(t.ptindex, 4);
  EXPECT_EQ(t.load, (std::array<double, 6>{100.0, 20.0, 5.0, 20.0, 0.0, -200.0}));

  EXPECT_EQ(testutil::lines_of(text(fch::STATUSFILE)),
            (std::vector<std::string>{"COMPUTATION RESULTS", pad(kTitle, 80), "LOAD CASES RESULTS ",
                                      "LOAD CASE :     1",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    1/   3 FACTOR :      0.25000",
                                      "    1 ANALYSIS COMPLETED",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    2/   3 FACTOR :      0.50000",
                                      "    1 ANALYSIS COMPLETED",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    3/   3 FACTOR :      0.75000",
                                      "    1 ANALYSIS COMPLETED", "      ANALYSIS DUE TO TOTAL LOAD",
                                      "    1 ANALYSIS COMPLETED"}));
  EXPECT_EQ(testutil::lines_of(text(fch::STIFFDUMP)),
            (std::vector<std::string>{"     POINT=    1", "     POINT=    2", "     POINT=    3"}));
  const std::string rt = text(fch::RUNTIMEFILE), res = text(fch::RESULTSFILE), sum = text(fch::SUMMARYFILE);
  EXPECT_LT(rt.find("POINT :    3/   3"), rt.find("\n     ANALYSIS DUE TO TOTAL LOAD\n")) << rt;
  for (const std::string* r : {&res, &sum}) {
    EXPECT_NE(r->find("\n\n     * INCREMENTAL/PUSHOVER ANALYSIS *\n"), std::string::npos) << *r;
    EXPECT_NE(r->find("\n\n     * ANALYSIS DUE TO TOTAL LOAD *\n\n"), std::string::npos) << *r;
  }
  EXPECT_NE(text(fch::ITERTRACE).find("     ANALYSIS DUE TO TOTAL LOAD\n"), std::string::npos);
}

// The planar model scales its three components (FX, FY, MZ in slot 3); MZ kept here.
TEST_F(LoadRunCases, PlanarPushoverKeepsTheMomentWhenAsked) {
  ctx.run.anlctl.model = 2;
  add_case("A");
  model::CaseSettings& s = edit_input(ctx).caseset.lcase(1);
  s.pushsw = 2;
  s.npush = 1;
  s.pushfactors(1) = 0.5;
  s.keepflags(3) = 1;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].load[0], 50.0);
  EXPECT_EQ(calls[0].load[1], 10.0);
  EXPECT_EQ(calls[0].load[2], -200.0);
  EXPECT_EQ(calls[1].load[0], 100.0);
}

// A pushover run that fails ends the run at once: no later point, no total-load run.
TEST_F(LoadRunCases, FailedPushoverPointEndsTheRun) {
  add_case("A");
  add_case("B");
  model::CaseSettings& s = edit_input(ctx).caseset.lcase(1);
  s.pushsw = 1;
  s.npush = 3;
  for (int i = 1; i <= 3; ++i) s.pushfactors(i) = 0.25 * i;
  script = [this](RunContext&, int, int& st) {
    if (calls.size() == 2) st = kStatusNoSettle;
  };
  EXPECT_EQ(run(), kStatusNoSettle);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
  EXPECT_EQ(testutil::lines_of(text(fch::STIFFDUMP)), std::vector<std::string>{"     POINT=    1"});
}

// The planar model's envelopes come from its own report writer.
TEST_F(LoadRunCases, PlanarEnvelopesOverCasesAndCombinations) {
  ctx.run.anlctl.model = 2;
  add_case("A");
  add_comb("C", 1, 1.0);
  edit_input(ctx).runcount.ENVCASESW = 1;
  edit_input(ctx).runcount.ENVCOMBSW = 1;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(calls.size(), 2u);
  int envelopes = 0;
  for (const auto& l : testutil::lines_of(text(fch::STATUSFILE))) envelopes += l == "    1 CALCULATED AND PRINTED";
  EXPECT_EQ(envelopes, 4);
}

// A report writer that fails ends the run with its status, as a failed analysis does.
TEST_F(LoadRunCases, FailedEnvelopeReportEndsTheRun) {
  add_case("A");
  add_comb("C", 1, 1.0);
  edit_input(ctx).runcount.ENVCASESW = 1;
  ctx.run.filenames.records(frec::PILESCRATCH) = "no_such_folder/scratch.txt";
  EXPECT_EQ(run(), kStatusFileError);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(fch::RESULTSFILE).find("LOAD COMB"), std::string::npos);
}

// A flagged case is skipped before its settings are looked at: a stiffness estimation with
// the pushover switch (refused for a case to be analysed) runs nothing, and the next case
// runs as an ordinary case.
TEST_F(LoadRunCases, FlaggedCaseWithRefusedSettingsIsSkipped) {
  add_case("A", 0, 1);
  edit_input(ctx).caseset.lcase(1).anlkind = 12;
  edit_input(ctx).caseset.lcase(1).pushsw = 1;
  add_case("B");
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caseno, 2);
  EXPECT_EQ(calls[0].anlkind, 0);
  EXPECT_EQ(calls[0].ptcount, 1);
}

}  // namespace

// ---- Flexibility estimation (analysis kinds 1 to 10) ------------------------------------

namespace {

// A point record (5X,I5,2X,1P,7(G18.8,3X)): the index in 5 columns after 5 blanks, 2 blanks,
// G18.8 fields 3 blanks apart (the fields are written out by hand in the tests).
std::string point_rec(const std::string& index5, const std::vector<std::string>& fields) {
  std::string r = "     " + index5 + "  ";
  for (std::size_t i = 0; i < fields.size(); ++i) r += (i ? "   " : "") + fields[i];
  return r + "\n";
}

}  // namespace

class FlexibilityRun : public LoadRunCases {
 protected:
  // The cap of the scripted analysis is a set of diagonal springs (displacement = flex x
  // load): a run of ESTMODE 2 ends as the cap analysis of the model does, with its point
  // records and status line; the total-load run goes to the fixture's stand-in. After
  // fail_at flexibility runs the next one ends with the stopped status.
  void springs() {
    auto plain = ctx.seams.capsolve;
    ctx.seams.capsolve = [this, plain](RunContext& c, int kind, int& st, std::span<double, 6> loadout,
                                         std::span<double, 6> dispout, std::span<double, 6> load,
                                         std::span<double, 6> ptload, std::span<double, 6> ptdisp,
                                         std::span<double, 3> coord, std::span<int, 6> flags) {
      if (c.state.stepctl.ESTMODE != 2) {
        plain(c, kind, st, loadout, dispout, load, ptload, ptdisp, coord, flags);
        return;
      }
      Call k;
      std::copy(load.begin(), load.end(), k.load.begin());
      k.anlkind = c.state.pilecase.anlkind;
      k.ptcount = c.state.stepctl.PTCOUNT;
      k.ptindex = c.state.stepctl.PTINDEX;
      k.loopindex = c.state.stepctl.LOOPINDEX;
      k.estmode = c.state.stepctl.ESTMODE;
      k.eqstiff_open = c.run.units.is_open(fch::EQSTIFFFILE);
      calls.push_back(k);
      if (fail_at > 0 && static_cast<int>(calls.size()) > fail_at) {
        st = kStatusStopped;
        return;
      }
      if (c.run.anlctl.model == 2) {
        analysis::CapLoopState2D s2;
        s2.SSTOP = analysis::kStepsConverged;
        s2.step = 2;
        s2.START = 1.0;
        for (std::size_t i = 0; i < 3; ++i) {
          s2.FA[i] = load[i];
          s2.U[i] = flex[i] * load[i];
        }
        analysis::estimation_ending_2d(c, s2, std::span<const double, 3>(load.data(), 3), st);
      } else {
        analysis::CapLoopState s6;
        s6.SSTOP = 1;
        s6.step = 2;
        s6.START = 1.0;
        for (std::size_t i = 0; i < 6; ++i) {
          s6.L0[i] = load[i];
          s6.u[i] = flex[i] * load[i];
        }
        analysis::estimation_ending(c, s6, load, st);
      }
    };
  }
  void levels(const std::vector<double>& v) {
    auto& s = edit_input(ctx).caseset.lcase(1);
    s.nlevels = static_cast<int>(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) s.levels(static_cast<int>(i) + 1) = v[i];
  }
  // STATUSFILE after the case line.
  std::string status_after_case() {
    const std::string t = text(fch::STATUSFILE);
    const std::string mark = "LOAD CASE :     1\n";
    const std::size_t at = t.find(mark);
    return at == std::string::npos ? t : t.substr(at + mark.size());
  }

  std::array<double, 6> flex{0.5, 0.25, 0.125, 2e-3, 4e-3, 1e-3};
  int fail_at = 0;
};

// A spatial case of kind 3 with three levels: seven points. Points 1 to 6 run their degree
// of freedom alone three times (LOOPINDEX 1 to 3, component P = level x base component,
// ESTMODE 2, EQSTIFFFILE open around each run). The case's load (FX 100, FY 20, FZ 5, MX
// 10 at y = 2) has no moment about Y, so DOF 5 gets no run and status line 5 at each
// level, and DOF 6 follows. The estimation report comes before point 7, the run under the
// total load (FX 100, FY 20, FZ 5, MX 10 + 5 x 2 = 20, MY 0, MZ -100 x 2 = -200).
TEST_F(FlexibilityRun, SpatialThreeLevelsSevenPoints) {
  add_case("FLEX");
  edit_input(ctx).caseset.lcase(1).anlkind = 3;
  edit_input(ctx).caseset.lcase(1).repopt1 = 1;
  levels({0.5, 1.0, 2.0});
  springs();
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);

  const std::array<double, 6> base{100.0, 20.0, 5.0, 20.0, 0.0, -200.0};
  const double lv[] = {0.5, 1.0, 2.0};
  const int dofs[] = {1, 2, 3, 4, 6};
  ASSERT_EQ(calls.size(), 16u);
  for (std::size_t i = 0; i < 15; ++i) {
    const Call& k = calls[i];
    const int P = dofs[i / 3];
    EXPECT_EQ(k.ptindex, P);
    EXPECT_EQ(k.loopindex, static_cast<int>(i % 3) + 1);
    EXPECT_EQ(k.estmode, 2);
    EXPECT_EQ(k.ptcount, 7);
    EXPECT_EQ(k.anlkind, 3);
    EXPECT_TRUE(k.eqstiff_open);
    std::array<double, 6> want{};
    want[static_cast<std::size_t>(P - 1)] = lv[i % 3] * base[static_cast<std::size_t>(P - 1)];
    EXPECT_EQ(k.load, want) << "run " << i;
  }
  const Call& total = calls[15];
  EXPECT_EQ(total.estmode, 0);
  EXPECT_EQ(total.ptindex, 7);
  EXPECT_EQ(total.loopindex, 1);
  EXPECT_TRUE(total.eqstiff_open);
  EXPECT_EQ(total.load, base);

  std::string want_status;
  for (int P = 1; P <= 6; ++P) {
    for (int L = 1; L <= 3; ++L) {
      want_status += "      DOF :     " + std::to_string(P) + " POINT :     " + std::to_string(L) + "\n";
      want_status += P == 5 ? "    5 ANALYSIS SKIPPPED APPLIED FORCE AT CAP IS ZERO\n" : "    1 ANALYSIS COMPLETED\n";
    }
  }
  want_status += "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n";
  EXPECT_EQ(status_after_case(), want_status);

  // STIFFPOINTS: three columns per DOF; DOF 1's column is 0.5 in row 1 at every level,
  // DOF 5's the unit vector.
  const auto stiff = testutil::lines_of(testutil::read_file(path(fch::STIFFPOINTS)));
  ASSERT_EQ(stiff.size(), 18u);
  const std::string z = "     0.0000000    ";
  EXPECT_EQ(stiff[0] + "\n", point_rec("    1", {"    0.50000000    ", z, z, z, z, z}));
  EXPECT_EQ(stiff[13] + "\n", point_rec("    2", {z, z, z, z, "     1.0000000    ", z}));
  EXPECT_EQ(stiff[17] + "\n", point_rec("    3", {z, z, z, z, z, "    1.00000000E-03"}));
  // PUSHPOINTS holds DOF 6's records: -100, -200, -400 and the rotation 1e-3 x the moment.
  const auto push = testutil::lines_of(testutil::read_file(path(fch::PUSHPOINTS)));
  ASSERT_EQ(push.size(), 6u);
  EXPECT_EQ(push[4] + "\n", point_rec("    3", {"    -400.00000    ", z, z, z, z, z, "   -0.40000000    "}));

  const std::string res = text(fch::RESULTSFILE);
  const auto flexh = res.find("\n\n     * PILE CAP FLEXIBILITY ESTIMATION *\n");
  const auto dof6 = res.find("DOF   : 6");
  const auto report = res.find("* PILE CAP STIFFNESS ESTIMATION *");
  const auto totalh = res.find("\n\n     * ANALYSIS DUE TO TOTAL LOAD *\n\n");
  ASSERT_NE(flexh, std::string::npos);
  ASSERT_NE(totalh, std::string::npos);
  EXPECT_LT(flexh, dof6);
  EXPECT_LT(dof6, report);
  EXPECT_LT(report, totalh);
  const std::string rt = text(fch::RUNTIMEFILE);
  EXPECT_NE(rt.find("     DOF :     6 POINT :     3\n"), std::string::npos);
  EXPECT_GT(rt.find("\n     ANALYSIS DUE TO TOTAL LOAD\n"), rt.find("     DOF :     6 POINT :     3\n"));
  EXPECT_NE(text(fch::ITERTRACE).find("     ANALYSIS DUE TO TOTAL LOAD\n"), std::string::npos);
  EXPECT_FALSE(ctx.run.units.is_open(fch::PUSHPOINTS));
  EXPECT_FALSE(ctx.run.units.is_open(fch::STIFFPOINTS));
}

// The planar model: three DOFs, four points; the moment (slot 6 copied into slot 3) is the
// third DOF.
TEST_F(FlexibilityRun, PlanarTwoLevelsFourPoints) {
  ctx.run.anlctl.model = 2;
  add_case("FLEX2D");
  edit_input(ctx).caseset.lcase(1).anlkind = 1;
  levels({1.0, 2.0});
  springs();
  ASSERT_EQ(run(), 0) << text(fch::RUNTIMEFILE);
  ASSERT_EQ(calls.size(), 7u);
  const double base[3] = {100.0, 20.0, -200.0};
  for (std::size_t i = 0; i < 6; ++i) {
    const int P = static_cast<int>(i) / 2 + 1;
    EXPECT_EQ(calls[i].ptindex, P);
    EXPECT_EQ(calls[i].ptcount, 4);
    std::array<double, 6> want{};
    want[static_cast<std::size_t>(P - 1)] = static_cast<double>(i % 2 + 1) * base[P - 1];
    EXPECT_EQ(calls[i].load, want) << "run " << i;
  }
  EXPECT_EQ(calls[6].ptindex, 4);
  EXPECT_EQ(calls[6].estmode, 0);
  EXPECT_EQ(calls[6].load[2], -200.0);
  const auto stiff = testutil::lines_of(testutil::read_file(path(fch::STIFFPOINTS)));
  ASSERT_EQ(stiff.size(), 6u);
  const std::string z = "     0.0000000    ";
  EXPECT_EQ(stiff[5] + "\n", point_rec("    2", {z, z, "    0.12500000    "}));
  EXPECT_NE(status_after_case().find("      DOF :     3 POINT :     2\n    1 ANALYSIS COMPLETED\n"
                                     "      ANALYSIS DUE TO TOTAL LOAD\n"),
            std::string::npos);
}

// A run that ends with a non-zero status (here a stop request inside the cap iteration)
// ends the load-case run at once: no further run, no total-load point, the point files
// and EQMATRIXFILE closed.
TEST_F(FlexibilityRun, StopInsideAFlexibilityRunEndsTheRun) {
  add_case("FLEX");
  add_case("NEXT");
  edit_input(ctx).caseset.lcase(1).anlkind = 2;
  levels({1.0, 2.0});
  springs();
  fail_at = 3;
  EXPECT_EQ(run(), kStatusStopped);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_FALSE(ctx.run.units.is_open(fch::PUSHPOINTS));
  EXPECT_FALSE(ctx.run.units.is_open(fch::STIFFPOINTS));
  EXPECT_FALSE(ctx.run.units.is_open(fch::EQMATRIXFILE));
  EXPECT_EQ(text(fch::RUNTIMEFILE).find("LOAD CASE :     2"), std::string::npos);
}
