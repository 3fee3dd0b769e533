// The load-combination road of the spatial cap analysis: CAPSOLVE called with kind 1 on a
// small group, the records set as the load-case run sets them before a combination, and
// the number of load cycles settled by PYCYCLES after the settings, as the run does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "analysis/groupforce.hpp"
#include "core/status.hpp"
#include "drivers/capsolve.hpp"
#include "model/channels.hpp"
#include "pile/llp_fixture.hpp"
#include "pile/pile_fixture.hpp"
#include "report/common/labels.hpp"
#include "soil/cycles.hpp"
#include "run/inputedit.hpp"
#include "common/refusal_words.hpp"

namespace llptest {
namespace {

namespace fch = trelk::model::fch;
namespace frec = trelk::model::frec;
using trelk::testutil::lines_of;

constexpr double kEI = 1e10, kKb = 1000.0;

// Axial load-settlement curve with a kink 5e-8 either side of zero: slope 1e6 inside,
// 1e3 outside. A central difference about zero with the fixed step (1e-7) spans the kinks
// and gives about 5e5; the small step of the first iterations (1e-11) stays inside and
// gives 1e6. So the axial head stiffness of a pile whose axial displacement stays zero
// tells which difference-step mode the cap analysis passed to its tangent.
const std::vector<piletest::Pt> kKinked = {
    {-1.0, -5e-2 - 1e3 * (1.0 - 5e-8)}, {-5e-8, -5e-2}, {0.0, 0.0}, {5e-8, 5e-2}, {1.0, 5e-2 + 1e3 * (1.0 - 5e-8)}};
// Axial curve linear with slope 1e6 up to 0.1 either way, then 1e3: a load of 1.5e5 lies
// beyond the knee (1e5), half of it before.
const std::vector<piletest::Pt> kKnee = {{-10.0, -1e5 - 9.9e3}, {-0.1, -1e5}, {0.0, 0.0}, {0.1, 1e5}, {10.0, 1e5 + 9.9e3}};
const std::vector<piletest::Pt> kTorque = {{-1.0, -1e6}, {0.0, 0.0}, {1.0, 1e6}};

int count(const std::string& text, const std::string& what) {
  int k = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++k;
  return k;
}

class CapComb : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    ctx.seams.procs = [] { return 4; };
    ASSERT_TRUE(trelk::testutil::open_channels(
        ctx, dir_, {fch::RESULTTABLES, fch::SUMMARYFILE, fch::STATUSFILE, fch::ITERTRACE, fch::SUMMARYSCR}, ".out"));
    auto& r = ctx.run.filenames.records;
    r(frec::PROGRESSFILE) = dir_ + "/progress.txt";
    r(frec::STOPFILE) = dir_ + "/stop.txt";  // absent: no stop request
    r(frec::WARNSCRATCH) = dir_ + "/warn.txt";
    r(frec::PILESCRATCH) = dir_ + "/pile.txt";
    trelk::report::COLLABELS(ctx, 3);
    for (int k = 1; k <= 6; ++k) {  // what the load cases left in the cap envelope
      ctx.state.capenv.CAPPMAX(k) = ctx.state.capenv.CAPUMAX(k) = 1e9;
      ctx.state.capenv.CAPPMIN(k) = ctx.state.capenv.CAPUMIN(k) = -1e9;
    }
  }

  // n vertical piles of one type with fixed heads, the first at the cap origin, 60 in
  // apart along Y, in a linear subgrade; user axial and torque curves.
  void group(int n, const std::vector<piletest::Pt>& axial) {
    make_pile(1, 1200.0, 40, kEI, 10.0, 0.0, 2);
    soil({subgrade(0.0, 2000.0, kKb)});
    piletest::add_user_ls_curve(ctx, axial);
    piletest::add_user_tr_curve(ctx, kTorque);
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= n; ++p) {
      if (p > 1) make_pile(p, 1200.0, 40, kEI, 10.0, 0.0, 2);
      A.PILEY(p) = 60.0 * (p - 1);
      A.PILEZ(p) = 0.0;
      A.PILELSUSER(p) = A.PILETRUSER(p) = 1;
    }
    ctx.run.numconst.npiles = n;
  }

  // What the load-case run sets before it calls the cap analysis for combination m of
  // ncombs (after ncases load cases), then PYCYCLES as the run does.
  void combination(int m, int ncases, int ncombs, double stepfirst = 1.0, double stepmin = 0.1, int itmax = 50) {
    auto& rc = edit_input(ctx).runcount;
    ctx.state.casecount.caseno = m;
    ctx.state.casecount.combno = m;
    rc.ncases = ncases;
    rc.ncombs = ncombs;
    ctx.run.ompctl.ANLKIND = 0;
    ctx.state.pilecase.anlkind = 0;
    ctx.state.pilecase.levelpts = 0;
    ctx.state.stepctl.PTCOUNT = 1;
    ctx.state.stepctl.PTINDEX = 1;
    ctx.state.stepctl.ESTMODE = 0;
    ctx.state.stepctl.LOOPINDEX = 0;
    ctx.state.stepctl.PUSHSW = 0;
    ctx.state.targethist.THACTIVE = 0;
    ctx.run.ompctl.THRLIMIT = 0;
    ctx.run.anlctl.axvarflag = 1;
    auto& c = ctx.state.capctl;
    c.CAPTOL = 1e-6;
    c.STEPFIRST = stepfirst;
    c.STEPMIN = stepmin;
    c.CAPITMAX = itmax;
    c.ALTTOLSW = 0;
    c.PRINTSTEP = 1;
    ctx.state.capctl.PRINTOPT = 1;
    ctx.state.reportwords.PRINTOPT = 1;
    ctx.state.reportwords.PRINTSTEP = 1;
    auto& s = edit_input(ctx).caseset.lcomb(m);
    s.printopt = 1;
    s.printstep = 1;
    for (int q = 1; q <= 25; ++q) s.resultsel(q) = 1;
    trelk::soil::PYCYCLES(ctx);
  }

  // CAPSOLVE with kind 1 and the load V at the origin; the point-of-definition block holds
  // what the last load case left (pt).
  struct Point {
    std::array<double, 6> load{}, disp{};
    std::array<double, 3> coord{};
    std::array<int, 6> flags{};
  };
  int solve(std::array<double, 6>& V, Point& pt) {
    int kind = 1, index = ctx.state.casecount.caseno, status = 0;
    std::array<double, 6> lo{}, dout{};
    trelk::analysis::CAPSOLVE(ctx, kind, index, status, lo, dout, V, pt.load, pt.disp, pt.coord, pt.flags);
    EXPECT_EQ(lo, (std::array<double, 6>{})) << "load returned is not written for a combination";
    EXPECT_EQ(dout, (std::array<double, 6>{})) << "displacement returned is not written for a combination";
    return status;
  }
  int solve(std::array<double, 6>& V) {
    Point pt;
    return solve(V, pt);
  }

  std::string out(int ch) { return text(ch); }
};

// Every progress record of combination 2 of 2, after 3 load cases, names the combination
// and counts the combinations. PROGRESSFILE keeps only its latest record, so it is a pipe
// here that keeps every record.
TEST_F(CapComb, ProgressRecordsCountTheCombinations) {
  group(2, kTorque);
  const std::string fifo = dir_ + "/progress.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ctx.run.filenames.records(frec::PROGRESSFILE) = fifo;
  combination(2, 3, 2, 0.5);
  std::array<double, 6> V{0.0, 2000.0, -1000.0, 0.0, 0.0, 5000.0};
  EXPECT_EQ(solve(V), 0);
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  close(fd);
  std::vector<std::string> records;
  for (std::size_t at = all.find("- ANALYSIS"); at != std::string::npos;) {
    const std::size_t next = all.find("- ANALYSIS", at + 1);
    records.push_back(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_GE(records.size(), 6u);  // two steps of at least two iterations, their ends, the last
  for (const auto& r : records) EXPECT_EQ(r.rfind("- ANALYSIS FOR LOAD COMB   2/  2 (", 0), 0u) << r;
  EXPECT_NE(records.back().find(" STEP:    2 COMPLETED"), std::string::npos) << records.back();
  EXPECT_EQ(all.find("POINT:"), std::string::npos);
  EXPECT_EQ(all.find("DOF:"), std::string::npos);
}

// Load case 1 was given at a point of definition: combination 1 still solves the six
// equations at the origin. Its files are those of the same combination after a case
// without a point, its cap table has no point section and its trace six-value records.
TEST_F(CapComb, PointOfDefinitionOfCaseOneDoesNotReachCombinationOne) {
  std::vector<std::vector<std::string>> files;
  for (int ptdef : {0, 1}) {
    if (ptdef) {
      TearDown();
      SetUp();
    }
    group(3, kTorque);
    edit_input(ctx).loadinput.lcase(1).CASEPTDEF = ptdef;
    combination(1, 2, 1);
    Point pt;
    if (ptdef) pt = Point{{100.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.5, 0.25, 0.0, 0.0, 0.0}, {30.0, 20.0, 10.0}, {1, 0, 0, 1, 1, 1}};
    std::array<double, 6> V{5000.0, 3000.0, 0.0, 0.0, 0.0, -2000.0};
    const std::array<double, 6> V0 = V;
    ASSERT_EQ(solve(V, pt), 0);
    EXPECT_EQ(V, V0);  // the load of the last converged level: the whole load
    std::vector<std::string> f;
    for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE, fch::SUMMARYSCR, fch::RESULTTABLES, fch::STATUSFILE,
                   fch::ITERTRACE})
      f.push_back(out(ch));
    files.push_back(f);
  }
  EXPECT_EQ(files[1], files[0]);
  const std::string& res = files[1][0];
  const std::string& trace = files[1][5];
  EXPECT_EQ(res.find("POINT OF DEFINITION"), std::string::npos);
  const std::size_t tl = res.find("* TABLE L *   COMPUTATION ON PILE CAP");
  ASSERT_NE(tl, std::string::npos);
  const std::size_t eq = res.find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *", tl);
  ASSERT_NE(eq, std::string::npos);
  const std::string between = res.substr(tl + 37, eq - tl - 37);
  EXPECT_EQ(between.find_first_not_of(" \n"), std::string::npos) << between;
  EXPECT_GT(count(trace, "\nDDV  "), 1);
  EXPECT_EQ(count(trace, "DDUV "), 0);
  EXPECT_EQ(count(trace, "\nSE "), 0);
  for (const auto& l : lines_of(trace)) {
    if (l.rfind("DDV  ", 0) == 0 || l.rfind("DV   ", 0) == 0 || l.rfind("RV   ", 0) == 0) {
      EXPECT_EQ(l.size(), 5u + 6u * 13u) << l;
    }
  }
}

// The difference-step mode of the tangent: 1 when the model has soil-movement points,
// 0 without them. A pile at the cap origin under a lateral load keeps its axial
// displacement at zero, where its kinked axial curve shows the step taken.
TEST_F(CapComb, TangentModeFollowsTheSoilMovementPoints) {
  for (int points : {0, 3}) {
    if (points) {
      TearDown();
      SetUp();
    }
    group(1, kKinked);
    edit_input(ctx).pileglobals.nsmv = points;
    for (int j = 1; j <= points; ++j) edit_input(ctx).soilmove.depth(j) = 500.0 * (j - 1);
    combination(1, 1, 1);
    std::array<double, 6> V{0.0, 1000.0, 0.0, 0.0, 0.0, 0.0};
    ASSERT_EQ(solve(V), 0);
    const double k11 = std::abs(ctx.run.arrays.PHEADKGRP(1, 1, 1));
    if (points) {
      EXPECT_NEAR(k11, 0.5 * (1e6 + 1e3), 1e-3 * 5e5) << "fixed steps";
    } else {
      EXPECT_NEAR(k11, 1e6, 1e-6 * 1e6) << "small steps";
    }
  }
}

// The first analysed combination (envelope counter 1) replaces all 24 values of CAPENV
// whatever the load cases left there, and raises the counter.
TEST_F(CapComb, FirstCombinationReplacesTheWholeEnvelope) {
  group(2, kKnee);
  combination(1, 2, 2);
  ctx.state.casecount.envcount = 1;
  std::array<double, 6> V{1000.0, 2000.0, -500.0, 0.0, 0.0, 3000.0};
  ASSERT_EQ(solve(V), 0);
  EXPECT_EQ(ctx.state.casecount.envcount, 2);
  const auto& e = ctx.state.capenv;
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(e.CAPPMAX(k), V[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(e.CAPPMIN(k), V[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(e.CAPUMAX(k), e.CAPUMIN(k)) << k;
    EXPECT_LT(std::abs(e.CAPUMAX(k)), 1.0) << k;
  }
  EXPECT_NE(out(fch::STATUSFILE).find("    1 ANALYSIS COMPLETED"), std::string::npos);
  EXPECT_NE(out(fch::SUMMARYFILE).find("* MAXIMUM VALUES AND LOCATIONS *"), std::string::npos);
}

// A combination whose steps stop at half the load: the status line with the percentage,
// the load, the cap table and the envelope at the last converged level (the pile's
// linear branch: 7.5e4 on a slope of 1e6 gives 0.075).
TEST_F(CapComb, PartialSolutionReportsTheLastConvergedLevel) {
  group(1, kKnee);
  combination(1, 1, 1, 0.5, 0.5, 1);
  ctx.state.casecount.envcount = 1;
  std::array<double, 6> V{1.5e5, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(solve(V), 0);
  EXPECT_DOUBLE_EQ(V[0], 7.5e4);
  EXPECT_NE(out(fch::STATUSFILE).find("    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD"), std::string::npos);
  EXPECT_DOUBLE_EQ(ctx.state.capenv.CAPPMAX(1), 7.5e4);
  EXPECT_NEAR(std::abs(ctx.state.capenv.CAPUMAX(1)), 0.075, 1e-9);
  EXPECT_EQ(ctx.state.casecount.envcount, 2);
  const std::string res = out(fch::RESULTSFILE);
  EXPECT_NE(res.find("RESULTS ARE FOR    50.00% OF THE TOTAL LOAD"), std::string::npos);
  EXPECT_NE(res.find("PILE CAP DISPL DOES NOT CONVERGE AFTER,    1  ITERATIONS"), std::string::npos);
}

// A combination without any converged step: the status line of no convergence, CAPENV and
// the envelope counter as they were, no pile report.
TEST_F(CapComb, NoSolutionLeavesTheEnvelopeAlone) {
  group(1, kKnee);
  combination(1, 1, 1, 1.0, 1.0, 1);
  ctx.state.casecount.envcount = 3;
  const auto before = ctx.state.capenv;
  std::array<double, 6> V{1.5e5, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(solve(V), 0);
  EXPECT_NE(out(fch::STATUSFILE).find("    3 NO CONVERGENCE ON PILE CAP"), std::string::npos);
  EXPECT_EQ(ctx.state.casecount.envcount, 3);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(ctx.state.capenv.CAPPMAX(k), before.CAPPMAX(k));
    EXPECT_EQ(ctx.state.capenv.CAPPMIN(k), before.CAPPMIN(k));
    EXPECT_EQ(ctx.state.capenv.CAPUMAX(k), before.CAPUMAX(k));
    EXPECT_EQ(ctx.state.capenv.CAPUMIN(k), before.CAPUMIN(k));
  }
  EXPECT_EQ(out(fch::SUMMARYFILE).find("* MAXIMUM VALUES AND LOCATIONS *"), std::string::npos);
}

// The pile scratch file is a device (here the null device, which would take every row
// and give nothing back): it is refused where the ending opens it for the result pass,
// with the file-error status, which the cap analysis returns as the run's status, and the
// message naming it in RUNTIMEFILE; no pile table follows and the combination is not
// counted. (A scratch file that gives back less than was written: the report tests.)
TEST_F(CapComb, UnreadableScratchEndsTheRunWithTheFileError) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  group(2, kKnee);
  ctx.run.filenames.records(frec::PILESCRATCH) = "/dev/null";
  combination(1, 1, 1);
  ctx.state.casecount.envcount = 1;
  std::array<double, 6> V{1000.0, 2000.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(solve(V), trelk::kStatusFileError);
  EXPECT_EQ(ctx.state.casecount.envcount, 1);
  EXPECT_NE(out(kRuntime).find("     THE PILE SCRATCH FILE CANNOT BE OPENED: /dev/null" + trelk::testutil::device_refusal() + "\n"), std::string::npos)
      << out(kRuntime);
  const std::string sum = out(fch::SUMMARYFILE);
  EXPECT_EQ(sum.find("* PILE TOP DISPLACEMENTS *"), std::string::npos);
  EXPECT_EQ(sum.find("MINIMUM"), std::string::npos);
  EXPECT_EQ(sum.find("* PILE TOP REACTIONS *"), std::string::npos);
  EXPECT_EQ(out(fch::SUMMARYSCR).find("MINIMUM"), std::string::npos);
}

// With the cap-slab option a combination goes to the slab stage alone, with its load at
// the origin: no iteration, cap table, status line or envelope update.
TEST_F(CapComb, SlabOptionHandsTheCombinationToTheSlabStage) {
  group(2, kKnee);
  combination(2, 3, 2);
  ctx.state.casecount.envcount = 2;
  edit_input(ctx).capmode.slabopt = 1;
  int calls = 0;
  std::array<double, 6> seen{};
  ctx.seams.slabprobe = [&](trelk::RunContext&, std::span<const double, 6> l, int&) {
    ++calls;
    std::copy(l.begin(), l.end(), seen.begin());
  };
  const auto before = ctx.state.capenv;
  std::array<double, 6> V{1000.0, 2000.0, 0.0, 0.0, 0.0, 3000.0};
  const std::array<double, 6> V0 = V;
  EXPECT_EQ(solve(V), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, V0);
  EXPECT_EQ(ctx.state.casecount.envcount, 2);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(ctx.state.capenv.CAPPMAX(k), before.CAPPMAX(k));
  EXPECT_EQ(out(fch::STATUSFILE), "");
  EXPECT_EQ(out(fch::RESULTSFILE).find("TABLE L"), std::string::npos);
  EXPECT_EQ(out(fch::ITERTRACE), "");
}

}  // namespace
}  // namespace llptest
