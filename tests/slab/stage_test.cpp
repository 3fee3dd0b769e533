// The cap-slab stage called directly, as the spatial cap analysis calls it for every case
// and combination: option 2 writes the slab model, option 1 solves the slab of a model
// written before with the pile springs of the run's piles.
#include "slab/slabstage.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/capsolve.hpp"
#include "run/endrun.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "pile/pileevents.hpp"
#include "slab/grouppiles.hpp"
#include "slab/slabfem.hpp"
#include "slab/stagefiles.hpp"
#include "stage_fixture.hpp"
#include "run/inputedit.hpp"
#include "common/refusal_words.hpp"

namespace {

namespace fch = trelk::model::fch;
using trelk::slab::SLABSTAGE;

class SlabStage : public slabstagetest::StageFixture {
 protected:
  int stage(const std::array<double, 6>& load) {
    int status = 0;
    SLABSTAGE(ctx, load, status);
    return status;
  }
  std::vector<std::string> lines(const std::string& name) const {
    return trelk::testutil::lines_of(file(name));
  }
  // The head displacements (pile-group axes) of the final pile pass of the last
  // solution, in pile order: the last "DD2" lines of the trace.
  std::vector<std::array<double, 6>> final_heads() const {
    const auto trace = trelk::testutil::lines_of(trelk::testutil::read_file(path("fort.9")));
    std::vector<std::array<double, 6>> heads;
    for (const auto& l : trace) {
      if (l.rfind("DD2  ", 0) != 0) continue;
      std::istringstream is(l.substr(5));
      std::array<double, 6> u{};
      for (double& v : u) is >> v;
      heads.push_back(u);
    }
    if (heads.size() > 4) heads.erase(heads.begin(), heads.end() - 4);
    return heads;
  }
  // A fresh folder of four piles whose next stage call writes the files of `option`: for
  // option 1 (the solution) the model to solve written first by option 2. False when it
  // cannot be written.
  bool fresh_for(int option, const std::array<double, 6>& load) {
    TearDown();
    SetUp();
    four_piles();
    if (option != 1) return true;
    if (stage(load) != 0) return false;  // the model to solve
    edit_input(ctx).capmode.slabopt = 1;
    return true;
  }
  // A pile type of its own for pile p, length L in n increments.
  void own_type(int p, int t, double L, int n) {
    auto& pt = ctx.tables.piletypes;
    auto& st = *ctx.tables.psecttables;
    pt.PTLENGTH(t) = L;
    pt.PTNINC(t) = n;
    pt.PTINCLEN(t) = L / n;
    pt.PTNSECT(t) = 1;
    st.SECFROM(t, 1) = 0.0;
    st.SECTO(t, 1) = L;
    st.SECFROM(t, 2) = 1.2 * L;
    for (auto* pr : {&st.SECEI1, &st.SECEI2}) pr->top(t, 1) = pr->bot(t, 1) = slabstagetest::kEI;
    st.SECDIAM.top(t, 1) = st.SECDIAM.bot(t, 1) = 10.0;
    st.SECAREA.top(t, 1) = st.SECAREA.bot(t, 1) = 100.0;
    st.SECMOI1.top(t, 1) = st.SECMOI1.bot(t, 1) = 1000.0;
    st.SECMOI2.top(t, 1) = st.SECMOI2.bot(t, 1) = 1000.0;
    ctx.run.arrays.PILEPROP(p) = t;
  }
};

// Three cases and two combinations reach the stage with option 2: both model files are
// written five times and hold the last resultant; no status line, plot or point file or
// input file is touched, and the results, the summary and the runtime file say under each
// case that its model was written, naming the two files; gslab.dat has five lines of 75
// characters.
TEST_F(SlabStage, WriteOnlyFiveRuns) {
  four_piles();
  const std::array<double, 6> loads[] = {{1e4, 0, 0, 0, 0, 0},
                                         {2e4, 100, 0, 0, 0, 0},
                                         {3e4, 0, 200, 0, 0, 0},
                                         {4e4, 0, 0, 500, 0, 0},
                                         {-5e4, 300, -400, 0, 0, 0}};
  for (const auto& l : loads) EXPECT_EQ(stage(l), 0);
  const auto g = lines("gslab.dat");
  ASSERT_EQ(g.size(), 5u);
  const char* want[] = {"case.skw", "case.sfe", "case.slt", "case.sst", "case.slg"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g[i].size(), 75u);
    EXPECT_EQ(g[i].substr(0, 8), want[i]);
    EXPECT_EQ(g[i].find_first_not_of(' ', 8), std::string::npos);
  }
  // The last resultant: FX = -5e4 as UZ = 5e4, FY 300, FZ -400 as x component.
  const auto m = lines("case.sfe");
  const std::size_t load_line = 3 + 9 + 40 + 1;
  ASSERT_GT(m.size(), load_line);
  EXPECT_EQ(m[load_line],
            "  0.00000E+00  0.00000E+00 -0.40000E+03  0.30000E+03  0.50000E+05  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(m.size(), load_line + 1 + 4);  // one load record, four piles
  EXPECT_NE(file("case.skw").find("*  0.00000E+00  0.00000E+00  0.00000E+00 -0.50000E+05  0.30000E+03 -0.40000E+03"),
            std::string::npos);
  for (int ch : {fch::PLOTFILE, fch::STATUSFILE}) EXPECT_EQ(channel(ch), "") << ch;
  std::string said;
  for (int k = 0; k < 5; ++k) said += "\n     CAP SLAB MODEL WRITTEN: case.sfe AND case.skw; NOT ANALYSED (CAP-SLAB OPTION 2)\n";
  for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE, fch::RUNTIMEFILE}) EXPECT_EQ(channel(ch), said) << ch;
  EXPECT_EQ(file("case.inp"), input_text);
  EXPECT_EQ(file("out.ppt"), "PUSHOVER POINTS OF AN EARLIER RUN\n");
  EXPECT_EQ(file("case.slt"), "");  // nothing solved
}

// The stage's file names carry the case or combination when the input has more than one
// of them in all, so that no case's model or listing replaces another's.
TEST_F(SlabStage, NamesCarryTheCaseWhenThereAreSeveral) {
  struct Case {
    int ncases, ncombs, caseno, combno;
    const char* stem;
  };
  for (const Case& c : {Case{1, 0, 1, 0, "case"}, Case{0, 1, 1, 1, "case"}, Case{3, 0, 2, 0, "case-case2"},
                        Case{1, 1, 1, 0, "case-case1"}, Case{1, 2, 2, 2, "case-comb2"}}) {
    edit_input(ctx).runcount.ncases = c.ncases;
    edit_input(ctx).runcount.ncombs = c.ncombs;
    ctx.state.casecount.caseno = c.caseno;
    ctx.state.casecount.combno = c.combno;
    const trelk::slab::StageNames n = trelk::slab::stage_names(ctx);
    const char* ext[] = {".skw", ".sfe", ".slt", ".sst", ".slg"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(n[i], std::string(c.stem) + ext[i]) << c.stem;
  }
}

// Round trip: the numeric model written with option 2 is read and solved with option 1
// without any diagnosis. Four symmetric piles under a load at the centre carry FX / 4
// each, so every pile head settles to the displacement of FX / 4 on its load-settlement
// curve (1e4 on the first segment, 5e4 at 0.1: 0.02).
TEST_F(SlabStage, RoundTripSolvesTheWrittenModel) {
  four_piles();
  const std::array<double, 6> load{4e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(stage(load), 0);
  // Node coordinates in the solution's axes: (x, y) = (Z, Y); node 1 at Y = -60, Z = 60.
  const auto m = lines("case.sfe");
  EXPECT_EQ(m[3 + 9], "       1       1     60.0000    -60.0000");
  EXPECT_EQ(m[3 + 9 + 1], "       2       2     60.0000    -40.0000");
  EXPECT_EQ(m[3 + 9 + 7], "       8       8     40.0000    -60.0000");  // first node of the mid row

  edit_input(ctx).capmode.slabopt = 1;
  ctx.run.ompctl.ANLKIND = 0;
  ASSERT_EQ(stage(load), 0) << channel(fch::RUNTIMEFILE) << file("case.slt");
  const std::string list = file("case.slt");
  EXPECT_EQ(list.find("***"), std::string::npos) << list;
  EXPECT_EQ(list.find("ERROR"), std::string::npos) << list;
  const std::string steps = file("case.sst");
  EXPECT_NE(steps.find("END_STEP_DATA"), std::string::npos);
  EXPECT_NE(file("case.slg").find("ITER ="), std::string::npos);

  const auto heads = final_heads();
  ASSERT_EQ(heads.size(), 4u);
  for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(heads[p][0], 0.02, 2e-6) << p;

  // The solving run gives the reports the banner and, in place of pile tables, the line
  // that names the slab's own files, and nothing else (after the line of the writing
  // run); the plot file its two records.
  const std::string head =
      "\n     CAP SLAB MODEL WRITTEN: case.sfe AND case.skw; NOT ANALYSED (CAP-SLAB OPTION 2)\n"
      "\n\n\n                 *****     COMPUTATION RESULTS     *****\n\n"
      "\n     CAP SLAB: THE RESULTS OF THE SLAB AND ITS PILE HEADS ARE IN case.slt (STEP DATA case.sst, LOG case.slg)\n";
  EXPECT_EQ(channel(fch::RESULTSFILE), head);
  EXPECT_EQ(channel(fch::SUMMARYFILE), head);
  const auto plot = trelk::testutil::lines_of(channel(fch::PLOTFILE));
  ASSERT_EQ(plot.size(), 2u);
  std::istringstream p1(plot[0]), p2(plot[1]);
  int kind = -1, np = 0, one = 0, units = 0;
  p1 >> kind;
  p2 >> np >> one >> units;
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(np, 4);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(units, 1);
  // The case's status line: the slab reached the full load.
  EXPECT_EQ(channel(fch::STATUSFILE), "    1 ANALYSIS COMPLETED\n");
  EXPECT_EQ(file("case.inp"), input_text);
}

// Torsion alone: the eight point loads turn the slab about X, and the piles answer it.
TEST_F(SlabStage, RoundTripWithTorsion) {
  four_piles();
  const std::array<double, 6> load{4e4, 0.0, 0.0, 2e5, 0.0, 0.0};
  ASSERT_EQ(stage(load), 0);
  EXPECT_EQ(lines("case.sfe")[1].substr(80, 8), "       9");  // NCLOD
  edit_input(ctx).capmode.slabopt = 1;
  ASSERT_EQ(stage(load), 0) << channel(fch::RUNTIMEFILE) << file("case.slt");
  EXPECT_EQ(file("case.slt").find("***"), std::string::npos);
  EXPECT_NE(file("case.sst").find("END_STEP_DATA"), std::string::npos);
  // A positive moment about X turns the slab positively about X: the heads move around
  // the centre, Y by -theta Z and Z by theta Y, all four alike by symmetry.
  const auto heads = final_heads();
  ASSERT_EQ(heads.size(), 4u);
  const double move = std::fabs(heads[0][1]);
  EXPECT_GT(move, 1e-6);
  for (std::size_t p = 0; p < 4; ++p) {
    const double y = ctx.run.arrays.PILEY(static_cast<int>(p) + 1), z = ctx.run.arrays.PILEZ(static_cast<int>(p) + 1);
    EXPECT_LT(heads[p][1] * z, 0.0) << p;
    EXPECT_GT(heads[p][2] * y, 0.0) << p;
    EXPECT_NEAR(std::fabs(heads[p][1]), move, 1e-3 * move) << p;
    EXPECT_NEAR(std::fabs(heads[p][2]), move, 1e-3 * move) << p;
  }
}

// A cap thicker than its half plan: the torsion points lie on the slab's edges (r = L/2
// = W/2), and the solution still locates every one of them.
TEST_F(SlabStage, TorsionPointsOnTheEdgesAreLocated) {
  four_piles();
  edit_input(ctx).caprec.capleny = edit_input(ctx).caprec.capwidz = 80.0;
  edit_input(ctx).caprec.capthkx = 60.0;
  edit_input(ctx).capmode.slabdiv1 = 4;
  edit_input(ctx).capmode.slabdiv2 = 3;
  const std::array<double, 6> load{4e4, 0.0, 0.0, -1e5, 0.0, 0.0};
  ASSERT_EQ(stage(load), 0);
  edit_input(ctx).capmode.slabopt = 1;
  ASSERT_EQ(stage(load), 0) << channel(fch::RUNTIMEFILE) << file("case.slt");
  EXPECT_EQ(file("case.slt").find("***"), std::string::npos);
  EXPECT_NE(file("case.sst").find("END_STEP_DATA"), std::string::npos);
}

// Even meshes put the cap origin (the resultant) on a node shared by four elements and the
// torsion points on element sides: every point is located.
TEST_F(SlabStage, PointsOnNodesAndSidesAreLocated) {
  four_piles();
  const std::array<double, 6> load{4e4, 500.0, -300.0, 1e5, 2e3, -1e3};
  for (int n : {2, 4, 6}) {
    edit_input(ctx).capmode.slabopt = 2;
    edit_input(ctx).capmode.slabdiv1 = edit_input(ctx).capmode.slabdiv2 = n;
    ASSERT_EQ(stage(load), 0) << n;
    edit_input(ctx).capmode.slabopt = 1;
    ASSERT_EQ(stage(load), 0) << n << channel(fch::RUNTIMEFILE) << file("case.slt");
    EXPECT_EQ(file("case.slt").find("***"), std::string::npos) << n;
  }
}

// The pile springs as the slab sees them: column j of the head stiffness is the change of
// the head force per unit change of displacement j, checked against central differences
// of the force with steps of its own; a pile that fails returns its status.
TEST_F(SlabStage, PileSpringsAreTheDerivativeOfThePileForce) {
  four_piles();
  trelk::slab::GroupPileResponse piles(ctx);
  const auto& r = piles.response();
  const std::array<double, 6> u{0.01, 0.05, -0.03, 2e-4, 1e-4, -2e-4};
  std::array<double, 36> K{};
  ASSERT_EQ(r.stiffness(2, u, 3, K), 0);
  for (int j = 0; j < 6; ++j) {
    const double h = j < 3 ? 1e-5 : 1e-7;
    std::array<double, 6> up = u, um = u, fp{}, fm{};
    up[static_cast<std::size_t>(j)] += h;
    um[static_cast<std::size_t>(j)] -= h;
    ASSERT_EQ(r.force(2, up, fp), 0);
    ASSERT_EQ(r.force(2, um, fm), 0);
    double scale = 0.0;
    for (int i = 0; i < 6; ++i) scale = std::max(scale, std::fabs(K[static_cast<std::size_t>(j * 6 + i)]));
    ASSERT_GT(scale, 0.0) << j;
    for (int i = 0; i < 6; ++i) {
      const double fd = (fp[static_cast<std::size_t>(i)] - fm[static_cast<std::size_t>(i)]) / (2.0 * h);
      EXPECT_NEAR(K[static_cast<std::size_t>(j * 6 + i)], fd, 2e-3 * scale) << "row " << i << " column " << j;
    }
  }
  EXPECT_EQ(piles.first_status(), 0);
  own_type(4, 2, 6000.0, 60);
  std::array<double, 6> f{};
  EXPECT_EQ(r.force(4, u, f), trelk::kStatusPileBelowLayers);
  EXPECT_EQ(piles.first_status(), trelk::kStatusPileBelowLayers);
  EXPECT_EQ(f, (std::array<double, 6>{}));
}

// An attempt of the slab solution asks for a pile many times; a lateral solution that
// does not close is written to the runtime and results files once per attempt and pile,
// while the solver status still learns of it at once.
TEST_F(SlabStage, PileThatDoesNotCloseIsReportedOncePerAttempt) {
  four_piles();
  for (int ch : {fch::RUNTIMEFILE, fch::RESULTSFILE}) {
    ctx.run.units.close(ch);
    ASSERT_EQ(ctx.run.units.open(ch, trelk::testutil::channel_path(dir_, ch, ".out"), trelk::io::Access::Write), 0);
  }
  ctx.state.pilecase.pitermax = 1;  // a lateral solution never closes in its first iteration
  trelk::slab::GroupPileResponse piles(ctx);
  const auto& r = piles.response();
  ASSERT_TRUE(r.attempt);
  const std::array<double, 6> u{0.01, 0.05, -0.03, 2e-4, 1e-4, -2e-4};
  std::array<double, 6> f{};
  std::array<double, 36> K{};
  auto count = [&](int ch) {
    const std::string text = channel(ch);
    int n = 0;
    for (std::size_t at = text.find("NO CLOSURE OF A LLP"); at != std::string::npos;
         at = text.find("NO CLOSURE OF A LLP", at + 1))
      ++n;
    return n;
  };
  r.attempt();
  ASSERT_EQ(r.force(2, u, f), 0);
  EXPECT_EQ(ctx.state.pilestatus.solvstat, trelk::pile::kSolvPileOpen);
  ASSERT_EQ(r.stiffness(2, u, 1, K), 0);  // thirteen more evaluations of the pile
  ASSERT_EQ(r.force(2, u, f), 0);
  EXPECT_EQ(count(fch::RUNTIMEFILE), 1);
  EXPECT_EQ(count(fch::RESULTSFILE), 1);
  ASSERT_EQ(r.force(3, u, f), 0);  // another pile has its own warning
  EXPECT_EQ(count(fch::RUNTIMEFILE), 2);
  r.attempt();
  ASSERT_EQ(r.force(2, u, f), 0);
  ASSERT_EQ(r.force(3, u, f), 0);
  EXPECT_EQ(count(fch::RUNTIMEFILE), 4);
  EXPECT_EQ(count(fch::RESULTSFILE), 4);
}

// Through the spatial cap analysis, as the load-case run calls it for each case and
// combination: with the cap-slab option it resets the pile-failure counters, hands its
// load to the stage once and sets the write mode to 0; the option 2 writes no status
// line, a slab solved to the full load the line of a completed analysis.
TEST_F(SlabStage, CapAnalysisHandsEachRunToTheStage) {
  four_piles();
  std::array<double, 6> loadout{}, dispout{}, ptload{}, ptdisp{};
  std::array<double, 3> ptcoord{};
  std::array<int, 6> dofflags{};
  const std::array<double, 6> loads[] = {{1e4, 0, 0, 0, 0, 0}, {2e4, 0, 0, 0, 0, 0}, {-3e4, 50.0, 0, 0, 0, 0}};
  int kind = 0;
  for (int run = 0; run < 3; ++run) {
    kind = run < 2 ? 0 : 1;  // two cases, then a combination
    int index = run + 1, status = 0;
    ctx.state.pilestatus.failcount.fill(7);
    ctx.state.pilecall.storemode = 1;
    std::array<double, 6> load = loads[run];
    trelk::analysis::CAPSOLVE(ctx, kind, index, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags);
    EXPECT_EQ(status, 0) << run << channel(fch::RUNTIMEFILE);
    EXPECT_EQ(ctx.state.pilecall.storemode, 0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(ctx.state.pilestatus.failcount(k), 0);
  }
  // The model holds the last run's resultant: FX = -3e4 as UZ = 3e4, FY = 50.
  const auto m = lines("case.sfe");
  ASSERT_GT(m.size(), 53u);
  EXPECT_EQ(m[53],
            "  0.00000E+00  0.00000E+00  0.00000E+00  0.50000E+02  0.30000E+05  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(channel(fch::STATUSFILE), "");
  std::string said;
  for (int k = 0; k < 3; ++k) said += "\n     CAP SLAB MODEL WRITTEN: case.sfe AND case.skw; NOT ANALYSED (CAP-SLAB OPTION 2)\n";
  EXPECT_EQ(channel(fch::RESULTSFILE), said);

  // The solving option: the slab of that model is solved once per run.
  edit_input(ctx).capmode.slabopt = 1;
  int index = 4, status = 0;
  std::array<double, 6> load = loads[2];
  trelk::analysis::CAPSOLVE(ctx, kind, index, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags);
  EXPECT_EQ(status, 0) << channel(fch::RUNTIMEFILE) << file("case.slt");
  EXPECT_NE(file("case.sst").find("END_STEP_DATA"), std::string::npos);
  EXPECT_EQ(channel(fch::STATUSFILE), "    1 ANALYSIS COMPLETED\n");
  const std::string rs = channel(fch::RESULTSFILE);
  const std::string pointer = "CAP SLAB: THE RESULTS OF THE SLAB AND ITS PILE HEADS ARE IN case.slt";
  EXPECT_EQ(rs.find(pointer), rs.rfind(pointer));
  EXPECT_NE(rs.find(pointer), std::string::npos);
  EXPECT_EQ(rs.find("* TABLE I *"), std::string::npos);
}

// The solving option without a model written before: the run ends with the file-error
// status and a line naming the missing model file and the option 2 that writes it; no
// line sends the user to a listing that was never written; the process goes on.
TEST_F(SlabStage, MissingModelNamesItAndTheOptionThatWritesIt) {
  four_piles();
  edit_input(ctx).capmode.slabopt = 1;
  const std::array<double, 6> load{4e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(stage(load), trelk::kStatusFileError);
  const std::string rt = channel(fch::RUNTIMEFILE);
  // Where it was looked for (the run folder, absolute) and under which name (the input's
  // own), and what writes it there.
  const std::string folder = std::filesystem::absolute(dir_).lexically_normal().string();
  EXPECT_NE(rt.find("     **** FILE ERROR ****\n     CAP SLAB: THE SLAB MODEL case.sfe DOES NOT EXIST OR CANNOT BE READ IN "
                    "THE RUN FOLDER " +
                    folder +
                    "\n     A SOLVING RUN READS THE SLAB MODEL NAMED AFTER ITS OWN INPUT (case.inp: case.sfe) IN ITS OWN "
                    "RUN FOLDER, WHERE A RUN OF AN INPUT OF THE SAME NAME WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) "
                    "WRITES IT: RUN THIS INPUT WITH THE CAP-SLAB OPTION 2 FIRST, UNDER THE NAME case.inp IN THE RUN "
                    "FOLDER " +
                    folder + ", THEN WITH THIS OPTION\n"),
            std::string::npos)
      << rt;
  EXPECT_EQ(rt.find(".slt"), std::string::npos) << rt;
  EXPECT_FALSE(std::filesystem::exists(path("case.slt")));
  for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE}) EXPECT_EQ(channel(ch).find(".slt"), std::string::npos) << ch;
  // A second call of the stage still works (every file of the failed solution closed).
  edit_input(ctx).capmode.slabopt = 2;
  EXPECT_EQ(stage(load), 0);
}

// A pile that fails inside the slab solution (it reaches below the soil layers) ends the
// run with that pile's status.
TEST_F(SlabStage, PileFailureGivesThePilesStatus) {
  four_piles();
  own_type(3, 2, 6000.0, 60);
  const std::array<double, 6> load{4e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(stage(load), 0);
  edit_input(ctx).capmode.slabopt = 1;
  EXPECT_EQ(stage(load), trelk::kStatusPileBelowLayers);
  EXPECT_NE(file("case.slt").find("PILE ANALYSIS ERROR"), std::string::npos);
}

// The stage's files and the run's reports are the same whatever number of threads the
// pile loops before it chose: the slab solution asks for one pile at a time, and what a
// pile raises is handed on at once, in the order raised.
TEST_F(SlabStage, FilesDoNotDependOnTheThreadCount) {
  const std::array<double, 6> load{4e4, 500.0, -300.0, 1e5, 2e3, -1e3};
  const char* stage_files[] = {"gslab.dat", "case.skw", "case.sfe", "case.slt", "case.sst", "case.slg", "fort.9"};
  std::vector<std::string> first;
  for (int threads : {1, 8}) {
    TearDown();
    SetUp();
    four_piles();
    ctx.seams.procs = [] { return 8; };
    ctx.run.threadctl.nthreads = threads;
    ASSERT_EQ(stage(load), 0) << threads;
    edit_input(ctx).capmode.slabopt = 1;
    ASSERT_EQ(stage(load), 0) << threads << channel(fch::RUNTIMEFILE) << file("case.slt");
    std::vector<std::string> got;
    for (const char* f : stage_files) got.push_back(file(f));
    for (int ch : {fch::PLOTFILE, fch::RESULTSFILE, fch::SUMMARYFILE, fch::RUNTIMEFILE, piletest::kWarn})
      got.push_back(channel(ch));
    ASSERT_FALSE(got[4].empty()) << threads;  // the step data of a solution
    if (threads == 1) {
      first = got;
      continue;
    }
    ASSERT_EQ(got.size(), first.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], first[i]) << "file " << i;
  }
}

// Names that may not be used are refused with the file-error status before any file of
// the stage is written.
TEST_F(SlabStage, NamesThatMayNotBeUsed) {
  four_piles();
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  struct Case {
    const char* label;
    int record;
    std::string name;
    std::string message;
  } cases[] = {
      {"long", 5, std::string(72, 'a') + ".inp",
       "CAP SLAB FILE 1: THE NAME HAS 76 CHARACTERS, MORE THAN 75: " + std::string(72, 'a') + ".skw"},
      {"results", 7, "case.slt", "CAP SLAB FILE 3 (case.slt) IS A FILE OF THE RUN (RECORD 7 OF Names.dat)"},
      {"input", 5, "case.sfe", "CAP SLAB FILE 2 (case.sfe) IS A FILE OF THE RUN (RECORD 5 OF Names.dat)"},
      {"absolute", 12, "", "CAP SLAB FILE 5 (case.slg) IS A FILE OF THE RUN (RECORD 12 OF Names.dat)"},
  };
  for (Case& k : cases) {
    TearDown();
    SetUp();
    four_piles();
    if (k.name.empty()) k.name = path("case.slg");  // the same file by its absolute path
    ctx.run.filenames.records(k.record) = k.name;
    for (int opt : {1, 2}) {
      edit_input(ctx).capmode.slabopt = opt;
      EXPECT_EQ(stage(load), trelk::kStatusFileError) << k.label << opt;
      EXPECT_NE(channel(fch::RUNTIMEFILE).find("     " + k.message + "\n"), std::string::npos)
          << k.label << "\n"
          << channel(fch::RUNTIMEFILE);
      EXPECT_FALSE(std::filesystem::exists(path("gslab.dat"))) << k.label;
      EXPECT_FALSE(std::filesystem::exists(path("case.sfe")) && k.record != 5) << k.label;
    }
  }
  // A name of exactly 75 characters fills its line of gslab.dat.
  TearDown();
  SetUp();
  four_piles();
  ctx.run.filenames.records(5) = std::string(71, 'b') + ".inp";
  edit_input(ctx).capmode.slabopt = 2;
  EXPECT_EQ(stage(load), 0) << channel(fch::RUNTIMEFILE);
  const auto g = lines("gslab.dat");
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[0], std::string(71, 'b') + ".skw");
}

// A stage file that cannot be opened (a folder stands in its place) ends the stage with
// the file-error status and a line naming it; the channels are released, so the next
// call writes the model once the way is clear.
TEST_F(SlabStage, FileThatCannotBeOpenedEndsWithTheFileError) {
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  struct Case {
    const char* name;
    const char* lead;  // before the path (the run's folder)
  } cases[] = {
      {"gslab.dat", "CAP SLAB: "},
      {"case.sfe", "CAP SLAB: THE MODEL FILE "},
      {"case.skw", "CAP SLAB: THE MODEL FILE "},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    four_piles();
    const std::string message = std::string(k.lead) + path(k.name) + " CANNOT BE OPENED";
    std::filesystem::create_directory(path(k.name));
    EXPECT_EQ(stage(load), trelk::kStatusFileError) << k.name;
    const std::string rt = channel(fch::RUNTIMEFILE);
    EXPECT_NE(rt.find("     **** FILE ERROR ****\n     " + message + trelk::testutil::own_folder_refusal() + "\n"),
              std::string::npos)
        << k.name << "\n" << rt;
    for (int ch : {trelk::slab::stch::GSLAB, trelk::slab::stch::NUMMODEL, trelk::slab::stch::KEYMODEL})
      EXPECT_FALSE(ctx.run.units.is_open(ch)) << k.name << " channel " << ch;
    std::filesystem::remove(path(k.name));
    EXPECT_EQ(stage(load), 0) << k.name;
    EXPECT_EQ(lines("case.sfe").size(), 3u + 9u + 40u + 1u + 1u + 4u) << k.name;
  }
}

// A symbolic link under the name of a file the stage writes, pointing at another file of
// the run folder, at a file outside it or at nothing, is never written through: the stage
// ends with the file-error status and a line naming the file, the file the link points to
// keeps its content, a dangling link makes nothing, and the link stays as it was. The
// model files and gslab.dat are written by option 2; the listing, step data, log, trace
// and scratch files by the solution (option 1, on a model written before).
TEST_F(SlabStage, NoStageFileIsWrittenThroughALink) {
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  const std::string outside = trelk::testutil::make_temp_dir("trelk_slablink_");
  ASSERT_FALSE(outside.empty());
  trelk::testutil::DirRemover remover(outside);
  const std::string nowhere = outside + "/made.txt";
  struct Case {
    const char* name;
    int option;  // the option whose call writes the file
  };
  const Case cases[] = {{"case.sfe", 2}, {"case.skw", 2}, {"gslab.dat", 2}, {"case.slt", 1}, {"case.sst", 1},
                        {"case.slg", 1}, {"fort.9", 1},   {"fort2", 1},     {"fort3", 1},    {"fort4", 1}};
  enum class Target { InTheFolder, Outside, Nowhere };
  for (const Case& k : cases) {
    for (const Target target : {Target::InTheFolder, Target::Outside, Target::Nowhere}) {
      SCOPED_TRACE(std::string(k.name) + " target " + std::to_string(static_cast<int>(target)));
      ASSERT_TRUE(fresh_for(k.option, load));
      const std::string victim = target == Target::InTheFolder ? path("other.txt") : outside + "/private.txt";
      trelk::testutil::write_file(victim, "PRIVATE\n");
      std::filesystem::remove(nowhere);
      std::filesystem::remove(path(k.name));
      std::filesystem::create_symlink(target == Target::Nowhere ? nowhere : victim, path(k.name));
      EXPECT_EQ(stage(load), trelk::kStatusFileError);
      const std::string rt = channel(fch::RUNTIMEFILE);
      EXPECT_NE(rt.find("     **** FILE ERROR ****\n"), std::string::npos) << rt;
      const std::string why = trelk::testutil::own_link_refusal() + "\n";
      const std::size_t at = rt.find(path(k.name) + " CANNOT BE OPENED" + why);
      const std::size_t solution = rt.find("SLAB SOLUTION: CANNOT OPEN " + path(k.name) + why);
      EXPECT_TRUE(at != std::string::npos || solution != std::string::npos) << rt;
      EXPECT_EQ(trelk::testutil::read_file(victim), "PRIVATE\n");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(nowhere)));
      EXPECT_TRUE(std::filesystem::is_symlink(path(k.name)));
    }
  }
}

// A symbolic link of another user under the name of a file the stage writes, in a sticky
// folder that others may write (where the system itself refuses to follow it), is named
// with what it is, its owner by name and number and what to do, as every refused file of
// the run is. The member is an account of the system, so that its name is known.
TEST_F(SlabStage, AnotherUsersLinkUnderAStageNameIsNamedWithItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to be made here";
  const struct passwd* pw = ::getpwnam("nobody");
  if (pw == nullptr || pw->pw_uid == 0) GTEST_SKIP() << "no account 'nobody' to own the member's link by name";
  const uid_t member = pw->pw_uid;
  const std::string why = std::string(" (THE SYMBOLIC LINK OF ANOTHER USER, ") + pw->pw_name + " (" +
                          std::to_string(member) +
                          "): THE RUN WRITES NOTHING THROUGH A LINK; REMOVE THE SYMBOLIC LINK, OR HAVE ITS OWNER "
                          "REMOVE IT, AND RUN AGAIN)\n";
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  const struct {
    const char* name;
    int option;  // the option whose call writes the file
  } cases[] = {{"case.sfe", 2}, {"case.slt", 1}, {"case.sst", 1}, {"case.slg", 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(fresh_for(k.option, load));
    ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
    trelk::testutil::write_file(path("other.txt"), "PRIVATE\n");
    std::filesystem::remove(path(k.name));
    std::filesystem::create_symlink(path("other.txt"), path(k.name));
    ASSERT_EQ(::lchown(path(k.name).c_str(), member, pw->pw_gid), 0);
    EXPECT_EQ(stage(load), trelk::kStatusFileError);
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    const std::string rt = channel(fch::RUNTIMEFILE);
    const bool named = rt.find(path(k.name) + " CANNOT BE OPENED" + why) != std::string::npos ||
                       rt.find("SLAB SOLUTION: CANNOT OPEN " + path(k.name) + why) != std::string::npos;
    EXPECT_TRUE(named) << rt;
    EXPECT_EQ(trelk::testutil::read_file(path("other.txt")), "PRIVATE\n");
  }
}

// A file of another user under the name of a file the stage writes (the two model files
// of option 2; the listing, the step data and the log of the solution) is never written
// in place. In a sticky folder (where the user may not remove it) the stage ends with the
// file-error status and a line naming the file and its owner, and the file keeps its text;
// in a folder without the sticky bit it is removed and the stage's file made afresh, the
// user's own, while the other user's text (reached by a second link) stays as it was.
TEST_F(SlabStage, AFileOfAnotherUserUnderAStageNameIsNeverWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  struct Case {
    const char* name;
    int option;  // the option whose call writes the file
  };
  const Case cases[] = {{"case.sfe", 2}, {"case.skw", 2}, {"case.slt", 1}, {"case.sst", 1}, {"case.slg", 1}};
  for (const Case& k : cases) {
    for (const bool sticky : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (sticky ? " sticky folder" : " plain folder"));
      ASSERT_TRUE(fresh_for(k.option, load));
      ASSERT_EQ(::chmod(dir_.c_str(), sticky ? 01777 : 0777), 0);
      std::filesystem::remove(path(k.name));
      trelk::testutil::write_file(path(k.name), "THE MEMBER'S TEXT\n");
      ASSERT_EQ(::chmod(path(k.name).c_str(), 0666), 0);
      ASSERT_EQ(::chown(path(k.name).c_str(), 47112, 47110), 0);
      ASSERT_EQ(::link(path(k.name).c_str(), path("kept").c_str()), 0);
      const int status = stage(load);
      struct stat st {};
      ASSERT_EQ(::stat(path(k.name).c_str(), &st), 0);
      if (sticky) {
        EXPECT_EQ(status, trelk::kStatusFileError);
        const std::string rt = channel(fch::RUNTIMEFILE);
        const std::string why = " (THE FILE OF ANOTHER USER, " + trelk::run::user_name(47112) +
                                ", WHICH THE RUN MAY NOT REMOVE: IT WRITES ONLY INTO FILES IT MAKES OR OF ITS OWN;";
        const bool named = rt.find(path(k.name) + " CANNOT BE OPENED" + why) != std::string::npos ||
                           rt.find("CANNOT OPEN " + path(k.name) + why) != std::string::npos;
        EXPECT_TRUE(named) << rt;
        EXPECT_EQ(st.st_uid, 47112u);
        EXPECT_EQ(file(k.name), "THE MEMBER'S TEXT\n");
      } else {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_NE(file(k.name).find(k.option == 2 ? "TRELK5_FC" : ""), std::string::npos);
        EXPECT_EQ(file(k.name).find("THE MEMBER'S"), std::string::npos);
      }
      EXPECT_EQ(file("kept"), "THE MEMBER'S TEXT\n");
    }
  }
}

// The slab model that a solving run reads must be the user's own file, or where a link of
// the user's own leads. Another user's link under its name, here to a private file of the
// user's, and another user's regular file (a model as option 2 writes it) are refused: the
// stage ends with the file-error status and a line naming the model, its owner and how to
// go on, and nothing of either reaches the listing or any other file. The user's own link
// to the same model is followed and solved.
TEST_F(SlabStage, ASolvingRunReadsOnlyAModelOfTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file or link of another user needs root to be made here";
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  enum class Kind { OthersLink, OthersFile, OwnLink };
  for (const Kind kind : {Kind::OthersLink, Kind::OthersFile, Kind::OwnLink}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TearDown();
    SetUp();
    four_piles();
    ASSERT_EQ(stage(load), 0);  // the model to solve
    edit_input(ctx).capmode.slabopt = 1;
    const std::string model = file("case.sfe");
    std::filesystem::rename(path("case.sfe"), path("model.txt"));
    if (kind == Kind::OthersFile) {
      trelk::testutil::write_file(path("case.sfe"), model);
      ASSERT_EQ(::chown(path("case.sfe").c_str(), 47112, 47110), 0);
    } else {
      trelk::testutil::write_file(path("private.txt"), "THE USER'S SECRET\n");
      ASSERT_EQ(::chmod(path("private.txt").c_str(), 0600), 0);
      std::filesystem::create_symlink(kind == Kind::OwnLink ? "model.txt" : "private.txt", path("case.sfe"));
      if (kind == Kind::OthersLink) {
        ASSERT_EQ(::lchown(path("case.sfe").c_str(), 47112, 47110), 0);
      }
    }
    const int status = stage(load);
    if (kind == Kind::OwnLink) {
      EXPECT_EQ(status, 0);
      EXPECT_NE(file("case.sst").find("END_STEP_DATA"), std::string::npos);
      continue;
    }
    EXPECT_EQ(status, trelk::kStatusFileError);
    const std::string rt = channel(fch::RUNTIMEFILE);
    EXPECT_NE(rt.find("SLAB SOLUTION: CANNOT OPEN " + path("case.sfe") + " (THE " +
                      (kind == Kind::OthersLink ? "SYMBOLIC LINK" : "FILE") + " OF ANOTHER USER, " +
                      trelk::run::user_name(47112) +
                      ": THE RUN READS ONLY A FILE OF ITS OWN OR A LINK IT MADE; COPY THE MODEL INTO A FILE OF YOUR"
                      " OWN, OR WRITE IT YOURSELF WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4))\n"),
              std::string::npos)
        << rt;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n == "private.txt" || n == "model.txt" || n == "case.sfe" || !e.is_regular_file()) continue;
      EXPECT_EQ(trelk::testutil::read_file(e.path()).find("SECRET"), std::string::npos) << n;
    }
    for (const char* made : {"case.slt", "case.sst", "case.slg"}) EXPECT_FALSE(std::filesystem::exists(path(made))) << made;
  }
}

// A FIFO under the name of a scratch file of the stage or of its solution (gslab.dat, the
// scratch files fort2, fort3, fort4, the trace fort.9), planted before the run (trelk does
// not clear these names), is no file the run keeps anything in: the stage ends at once
// with the file-error status and a line naming the file, instead of writing into a pipe
// that nobody reads until it waits for ever (or reading back what never stayed in it).
// An alarm ends the test program, rather than let it hang, should a write wait anyway.
TEST_F(SlabStage, AFifoUnderAScratchNameEndsTheStageWithTheFileError) {
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  struct Case {
    const char* name;
    int option;  // the option whose call writes the file
  };
  const Case cases[] = {{"gslab.dat", 2}, {"gslab.dat", 1}, {"fort2", 1}, {"fort3", 1}, {"fort4", 1}, {"fort.9", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " option " + std::to_string(k.option));
    ASSERT_TRUE(fresh_for(k.option, load));
    std::filesystem::remove(path(k.name));
    ASSERT_EQ(::mkfifo(path(k.name).c_str(), 0600), 0);
    ::alarm(60);
    const int status = stage(load);
    ::alarm(0);
    EXPECT_EQ(status, trelk::kStatusFileError);
    const std::string rt = channel(fch::RUNTIMEFILE);
    const std::string why = " (" + trelk::testutil::refused_what("FIFO", ::geteuid()) + ", NOT A REGULAR FILE";
    const bool named = rt.find(path(k.name) + " CANNOT BE OPENED" + why) != std::string::npos ||
                       rt.find("CANNOT OPEN " + path(k.name) + why) != std::string::npos;
    EXPECT_TRUE(named) << rt;
    EXPECT_TRUE(std::filesystem::is_fifo(path(k.name)));
  }
}

// A stop request ends the slab solution before its next iteration: the stage returns the
// stopped status and writes no failure of the solution, so the run ends in order as at
// any other poll. Without the request the same solution completes.
TEST_F(SlabStage, AStopRequestEndsTheSolutionInOrder) {
  four_piles();
  const std::array<double, 6> load{1e4, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(stage(load), 0);  // the model to solve
  edit_input(ctx).capmode.slabopt = 1;
  ASSERT_EQ(stage(load), 0);
  ASSERT_NE(file("case.sst").find("END_STEP_DATA"), std::string::npos);  // a whole solution
  const std::string stop = path("run.stop");
  trelk::testutil::write_file(stop, "1\n");
  ctx.run.stoprequest.arm(stop);
  const std::string before = channel(fch::RUNTIMEFILE);
  EXPECT_EQ(stage(load), trelk::kStatusStopped);
  EXPECT_EQ(channel(fch::RUNTIMEFILE), before);  // no failure of the solution said
  EXPECT_EQ(file("case.sst").find("END_STEP_DATA"), std::string::npos);
}

// The solution checks the names of gslab.dat again before it opens anything: a listing
// named like a file of the run is refused and that file is left as it was.
TEST_F(SlabStage, SolutionRefusesNamesOfTheRun) {
  four_piles();
  trelk::testutil::write_file(path("out.res"), "RESULTS\n");
  trelk::testutil::write_file(path("gslab.dat"), "case.skw\ncase.sfe\nout.res\ncase.sst\ncase.slg\n");
  trelk::slab::SlabFemSetup setup;
  setup.dir = dir_;
  trelk::slab::SlabFemResult res;
  EXPECT_FALSE(trelk::slab::SLABFEM(ctx, setup, &res));
  EXPECT_EQ(res.status, trelk::kStatusFileError);
  EXPECT_EQ(res.message, "CAP SLAB FILE 3 (out.res) IS A FILE OF THE RUN (RECORD 7 OF Names.dat)");
  EXPECT_EQ(file("out.res"), "RESULTS\n");
  EXPECT_FALSE(std::filesystem::exists(path("fort.9")));
  // Two names for one file are refused too.
  trelk::testutil::write_file(path("gslab.dat"), "case.skw\ncase.sfe\ncase.slt\n./case.slt\ncase.slg\n");
  EXPECT_FALSE(trelk::slab::SLABFEM(ctx, setup, &res));
  EXPECT_EQ(res.message, "CAP SLAB FILE 4 (./case.slt) IS ALSO CAP SLAB FILE 3");
}

}  // namespace
