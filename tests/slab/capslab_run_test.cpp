// The cap slab through the whole engine. Four vertical steel pipe piles (610 mm, 15 m) at
// Y, Z = +-1.5 m in one sand layer, SI units, under a cap 4 m square and 1.2 m thick:
// first with the rigid cap, then as a cap slab, one run with control value 4 = 2 that
// writes the slab model of the case and a second one with 1 that solves it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "drivers/capsolve.hpp"
#include "kernels/piletrans.hpp"
#include "pile/pileevents.hpp"
#include "pile/pileresp.hpp"
#include "run/driver.hpp"
#include "run/run_fixture.hpp"
#include "slab/grouppiles.hpp"
#include "slab/slabfem.hpp"

namespace {

using namespace trelk;
using namespace trelk::testing_run;

using Six = std::array<double, 6>;
using Heads = std::array<Six, 4>;

constexpr double kPileY[4] = {-1.5, -1.5, 1.5, 1.5};
constexpr double kPileZ[4] = {-1.5, 1.5, -1.5, 1.5};

// The load of the case, as the input gives it: vertical X, horizontal Y and Z, moments
// about X, Y, Z, and the point of application.
struct Load {
  double fx = 0.0, fy = 0.0, fz = 0.0, mx = 0.0, my = 0.0, mz = 0.0;
  double x = 0.0, y = 0.0, z = 0.0;
};

// The cap and the slab: a square cap of side `side` and thickness `thick` (m), meshed
// `mesh` by `mesh`, its piles at Y, Z = +-`pile` (m), and the first load step.
struct Cap {
  double side = 4.0, thick = 1.2;
  int mesh = 4;
  int mesh_z = 0;  // elements along Z; 0: as many as along Y
  double pile = 1.5;
  double first = 0.25;
  bool centre = false;  // a fifth pile, the first, at the cap origin
  const char* tolerance = "0.00001";  // the pile tolerance (m)
  const char* captol = "0.0001";      // the tolerance of the cap iteration
  int iterations = 100;               // the iteration limit of the cap per load step
  enum class Soil { Sand, SoftClay, StiffClay } soil = Soil::Sand;
};

// The soil layer of the piles: the example's sand, a soft clay (c = 40 kPa) or a stiff clay
// without free water (c = 100 kPa), each 20 m deep.
std::string soil_layer(Cap::Soil s) {
  switch (s) {
    case Cap::Soil::SoftClay:
      return "1 1\n0.0 20.0\n2 9\n8.0 40.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n8.0 40.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n";
    case Cap::Soil::StiffClay:
      return "1 3\n0.0 20.0\n2 9\n9.0 100.0 0.0 0.0 0.0 0.005 0.0 0.0 0.0\n9.0 100.0 0.0 0.0 0.0 0.005 0.0 0.0 0.0\n";
    case Cap::Soil::Sand:
      break;
  }
  return "1 4\n0.0 20.0\n2 9\n8.6 0.0 35.0 0.0 0.0 0.0 0.0 76.6 7180.0\n8.6 0.0 35.0 0.0 0.0 0.0 0.0 76.6 7180.0\n";
}

// The input data file: slabopt is control value 4 (0 the rigid cap), e the slab's Young
// modulus (kPa), one load case per load (one case is named "THE LOAD CASE", several
// "LOAD CASE k"), stepmin the smallest load step, beta the angle of the piles' axes with
// the horizontal (90 vertical; otherwise the pile numbered p from 0 leans in the plan
// direction alpha = 90 p degrees), cap the cap, the slab and the piles' places.
std::string input(int slabopt, double e, const std::vector<Load>& loads, double stepmin = 0.01,
                  double beta = 90.0, const Cap& cap = {}) {
  std::ostringstream o;
  o.precision(12);
  o << "FOUR STEEL PIPE PILES UNDER A CAP, 2 X 2 AT " << 2.0 * cap.pile << " M\nSPATIAL MODEL, SI UNITS\n"
    << "SECTION 1: CONTROL PARAMETERS\n2 3 0 " << slabopt << " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    << "SECTION 2: PILE CAP\n" << cap.side << ' ' << cap.side << ' ' << cap.thick << " 0.0 0.0 0\n";
  if (slabopt > 0)
    o << "0.0 0.0 " << cap.mesh << ' ' << (cap.mesh_z > 0 ? cap.mesh_z : cap.mesh) << ' ' << e << " 0.2\n";
  o << "SECTION 3: LOAD CASES\n" << loads.size() << " 0 0 1 0\n";
  for (std::size_t k = 0; k < loads.size(); ++k) {
    const Load& l = loads[k];
    o << "0 0 0 1 0 " << cap.iterations << " 100\n" << cap.captol << ' ' << cap.tolerance << ' ' << cap.first << ' '
      << stepmin << "\n"
      << (loads.size() == 1 ? std::string("THE LOAD CASE") : "LOAD CASE " + std::to_string(k + 1)) << "\n"
      << "1 0 0 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n0\n1 1 23*0\n1\n"
      // The record order of a concentrated load: X, Y, moment Z, Z, moment Y, moment X.
      << l.fx << ' ' << l.fy << ' ' << l.mz << ' ' << l.fz << ' ' << l.my << ' ' << l.mx << ' ' << l.x << ' ' << l.y
      << ' ' << l.z << "\n0\n0\n0\n0\n";
  }
  o << "SECTION 4: LOAD COMBINATIONS\n0 0 0 1 0\nSECTION 5: DISTRIBUTED-LOAD SETS\n0\n"
    << "SECTION 6: SOIL-MOVEMENT SETS\n0\nSECTION 7: PILE ROWS (SPATIAL)\n" << (cap.centre ? 5 : 4) << "\n";
  if (cap.centre) o << "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 0.0 0.0 0.0 90.0 0.0 0.0\n";
  for (int p = 0; p < 4; ++p)
    o << "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 " << kPileY[p] / 1.5 * cap.pile << ' '
      << kPileZ[p] / 1.5 * cap.pile
      << ' ' << (beta == 90.0 ? 0.0 : 90.0 * p) << ' ' << beta << " 0.0 0.0\n";
  o << "SECTION 8: PILE PROPERTIES\n1\n1 1\n50 15.0 1\n0.0 15.0 1\n"
    << "SECTION 9: CROSS SECTIONS\n1\n0 0 1 0\nSTEEL PIPE 610 MM OD, 12.7 MM WALL\n"
    << "610.0 584.6 0.0 0.0 0.0 0.0 0.0 0.0\n"
    << "7.7E7 23832.0 1.0633E9 1.0633E9 0.0 1.6375E5 1181.0 1787.0 2.0E8 0.0 1916.4 0 1181.0 1787.0 0\n"
    << "0 0 0.0 0 0 0\nNONE\n"
    << "SECTION 10: SOIL LAYERS\n1\n" << soil_layer(cap.soil)
    << "SECTION 13: GENERATED LOAD-SETTLEMENT CURVES (PILES)\n1\n1\n"
    << "SECTION 14: GENERATED TORQUE-ROTATION CURVES (PILES)\n1\n1\n"
    << "SECTION 17: USER MOMENT-CURVATURE SETS\n0\nSECTION 18: MOMENT-CURVATURE CURVES OF THE CROSS SECTIONS\n0\n"
    << "SECTION 19: FURTHER CURVES OF THE NONLINEAR SECTIONS\n0\n";
  return o.str();
}

std::string input(int slabopt, double e, const Load& l, double stepmin = 0.01, double beta = 90.0,
                  const Cap& cap = {}) {
  return input(slabopt, e, std::vector<Load>{l}, stepmin, beta, cap);
}

// The numbers of a line.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

// What to do about a slab none of whose increments converged: the last lines of its
// listing, after the reason, for a slab of E = 1 and of E = 300 kPa. The rigid cap is the
// whole change of the input: control value 4 = 0 and the slab record of section 2 removed;
// then a modulus a thousand times the slab's, and the load no larger than the rigid cap
// carries, in a model written again.
const std::string kNoIncrementRemedyE1 =
    "      THE SLAB IS TOO SOFT FOR ITS LOAD, OR THE LOAD IS BEYOND WHAT ITS PILES CARRY: SOLVE THE CASE WITH THE RIGID "
    "CAP\n"
    "      (CONTROL VALUE 4 = 0, AND THE SLAB RECORD OF SECTION 2 REMOVED) FOR THE LEVEL ITS PILES CARRY; THEN MAKE THE "
    "SLAB\n"
    "      FAR STIFFER (ITS MODULUS SLABE A THOUSAND TIMES HIGHER, 1000 IN PLACE OF 1) AND THE LOAD NO LARGER THAN THAT "
    "LEVEL,\n"
    "      IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED; A SMALLER "
    "FIRST LOAD\n"
    "      STEP (SETTINGS B OF THE CASE) GIVES AT MOST A PARTIAL SOLUTION AT A LOW LEVEL\n"
    "      THE STIFFER SLAB MAY STILL STOP BELOW THE LEVEL THE RIGID CAP CARRIES: ITS OWN ENDING THEN SAYS WHAT TO DO\n";
const std::string kNoIncrementRemedyE300 =
    "      THE SLAB IS TOO SOFT FOR ITS LOAD, OR THE LOAD IS BEYOND WHAT ITS PILES CARRY: SOLVE THE CASE WITH THE RIGID "
    "CAP\n"
    "      (CONTROL VALUE 4 = 0, AND THE SLAB RECORD OF SECTION 2 REMOVED) FOR THE LEVEL ITS PILES CARRY; THEN MAKE THE "
    "SLAB\n"
    "      FAR STIFFER (ITS MODULUS SLABE A THOUSAND TIMES HIGHER, 300000 IN PLACE OF 300) AND THE LOAD NO LARGER THAN "
    "THAT\n"
    "      LEVEL, IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED; A "
    "SMALLER\n"
    "      FIRST LOAD STEP (SETTINGS B OF THE CASE) GIVES AT MOST A PARTIAL SOLUTION AT A LOW LEVEL\n"
    "      THE STIFFER SLAB MAY STILL STOP BELOW THE LEVEL THE RIGID CAP CARRIES: ITS OWN ENDING THEN SAYS WHAT TO DO\n";

// Where no pile solution closes (a pile tolerance of 0), that cause in place of the remedy.
const std::string kNoClosureCause =
    "      THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) IS 0 OR LESS, WHICH CLOSES NO PILE SOLUTION: EACH ENDS "
    "AT ITS\n"
    "      ITERATION LIMIT (NO CLOSURE OF A LLP), AND THE SLAB CONVERGES ON NONE OF THEIR FORCES, WHATEVER ITS "
    "STIFFNESS, LOAD\n"
    "      OR STEPS; GIVE THE PILE TOLERANCE A LENGTH ABOVE 0 (1E-5 M IN THE EXAMPLES)\n";

class CapSlabRun : public RunFolder {
 protected:
  // One run of the engine on the input text, in the test's folder; the cap analysis of
  // the case goes through `seam` when it is set, the slab stage through `probe`. Returns
  // the run status.
  int run(const std::string& text, Seams::CapSolveFn seam = nullptr, decltype(Seams::slabprobe) probe = nullptr) {
    return run_input(text, std::move(seam), std::move(probe));
  }

  // The pile heads of the rigid cap from its compact tables: the global displacements
  // and the global forces on each pile.
  void rigid(const Load& l, Heads& u, Heads& f, double beta = 90.0) {
    ASSERT_EQ(run(input(0, 0.0, l, 0.01, beta)), 0) << file("out.log");
    const std::string tab = file("out.tab");
    const std::string key = "* PILE TOP DISP. AND REACT. GLOBAL\n";
    std::size_t at = 0;
    for (int p = 0; p < 4; ++p) {
      at = tab.find(key, at);
      ASSERT_NE(at, std::string::npos) << p;
      at += key.size();
      const auto v = numbers(tab.substr(at, tab.find('\n', at) - at));
      ASSERT_EQ(v.size(), 13u);
      for (int i = 0; i < 6; ++i) {
        u[p][i] = v[static_cast<std::size_t>(i)];
        f[p][i] = v[static_cast<std::size_t>(6 + i)];
      }
    }
  }

  // The pile heads of the slab: the displacements of the final pass of the solution
  // (pile-group axes, the last four "DD2" lines of its trace) and, for each, the force
  // on the pile, the opposite of what the pile exerts on the slab, from the pile-group
  // model of the run. The model is written by a first run, then solved by a second one.
  void slab(double e, const Load& l, Heads& u, Heads& f, double stepmin = 0.01, double beta = 90.0) {
    ASSERT_EQ(run(input(2, e, l, stepmin, beta)), 0) << file("out.log");
    bool seen = false;
    auto seam = [&](RunContext& ctx, int kind, int& status, std::span<double, 6> loadout,
                    std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
                    std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags) {
      int index = 1;
      analysis::CAPSOLVE(ctx, kind, index, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags);
      if (status != 0) return;
      std::vector<std::string> dd2;
      for (const auto& line : testutil::lines_of(file("fort.9")))
        if (line.rfind("DD2  ", 0) == 0) dd2.push_back(line.substr(5));
      ASSERT_GE(dd2.size(), 4u);
      slab::GroupPileResponse piles(ctx);
      for (int p = 0; p < 4; ++p) {
        const auto v = numbers(dd2[dd2.size() - 4 + static_cast<std::size_t>(p)]);
        ASSERT_EQ(v.size(), 6u);
        for (int i = 0; i < 6; ++i) u[p][i] = v[static_cast<std::size_t>(i)];
        Six fs{};
        ASSERT_EQ(piles.response().force(p + 1, u[p], fs), 0);
        for (int i = 0; i < 6; ++i) f[p][i] = -fs[i];
      }
      seen = true;
    };
    ASSERT_EQ(run(input(1, e, l, stepmin, beta), seam), 0) << file("out.log") << file("in.slt");
    ASSERT_TRUE(seen);
  }
};

// Every component within `rel` of its largest magnitude over the piles; a component
// that is small beside the others of its kind (translations, rotations, forces, moments),
// or zero under the rigid cap, within `rel` of a fifth of the kind's largest magnitude.
void expect_close(const Heads& want, const Heads& got, double rel, const std::string& what) {
  for (int c = 0; c < 6; ++c) {
    double own = 0.0, kind = 0.0;
    for (int p = 0; p < 4; ++p) {
      own = std::max(own, std::fabs(want[p][c]));
      for (int k = c < 3 ? 0 : 3; k < (c < 3 ? 3 : 6); ++k) kind = std::max(kind, std::fabs(want[p][k]));
    }
    const double scale = std::max(own, 0.2 * kind);
    for (int p = 0; p < 4; ++p)
      EXPECT_NEAR(got[p][c], want[p][c], rel * scale) << what << ": pile " << p + 1 << " component " << c + 1;
  }
}

struct StiffCase {
  const char* name;
  Load load;
  double beta = 90.0;  // the piles' angle with the horizontal
};

void PrintTo(const StiffCase& c, std::ostream* os) { *os << c.name; }

class StiffSlab : public CapSlabRun, public ::testing::WithParamInterface<StiffCase> {};

// A slab of E = 3e10 kPa is practically rigid: every pile head moves and is loaded as under
// the rigid cap, and the pile forces balance the load at the cap origin.
TEST_P(StiffSlab, ReproducesTheRigidCap) {
  const Load& l = GetParam().load;
  Heads ur{}, fr{}, us{}, fs{};
  rigid(l, ur, fr, GetParam().beta);
  slab(3e10, l, us, fs, 0.01, GetParam().beta);
  expect_close(ur, us, 0.01, "displacement");
  expect_close(fr, fs, 0.01, "force");
  // The resultant at the cap origin: the load and the moments of its eccentricity.
  const double MX = l.mx + l.y * l.fz - l.z * l.fy;
  const double MY = l.my + l.z * l.fx - l.x * l.fz, MZ = l.mz - l.y * l.fx + l.x * l.fy;
  Six sum{};
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < 6; ++i) sum[i] += fs[p][i];
    sum[3] += kPileY[p] * fs[p][2] - kPileZ[p] * fs[p][1];
    sum[4] += kPileZ[p] * fs[p][0];
    sum[5] -= kPileY[p] * fs[p][0];
  }
  // The scale of the load: its largest force, or its largest moment over the piles' lever
  // arm of 1.5 m.
  const double F = std::max({std::fabs(l.fx), std::fabs(l.fy), std::fabs(l.fz), std::fabs(MX) / 1.5,
                             std::fabs(MY) / 1.5, std::fabs(MZ) / 1.5});
  EXPECT_NEAR(sum[0], l.fx, 0.01 * F);
  EXPECT_NEAR(sum[1], l.fy, 0.01 * F);
  EXPECT_NEAR(sum[2], l.fz, 0.01 * F);
  EXPECT_NEAR(sum[3], MX, 0.01 * std::max(std::fabs(MX), 1.5 * F));
  EXPECT_NEAR(sum[4], MY, 0.01 * std::max(std::fabs(MY), 1.5 * F));
  EXPECT_NEAR(sum[5], MZ, 0.01 * std::max(std::fabs(MZ), 1.5 * F));
}

INSTANTIATE_TEST_SUITE_P(Loads, StiffSlab,
                         ::testing::Values(StiffCase{"VerticalAndMomentZ", {3000.0, 0, 0, 0, 0, 500.0}},
                                           StiffCase{"VerticalAndMomentY", {3000.0, 0, 0, 0, 500.0, 0}},
                                           StiffCase{"EccentricVertical", {3000.0, 0, 0, 0, 0, 0, 0, 0.5, 0.3}},
                                           StiffCase{"HorizontalY", {0, 300.0, 0, 0, 0, 0}},
                                           StiffCase{"HorizontalZ", {0, 0, 300.0, 0, 0, 0}},
                                           // The twist reaches the piles as torsion and
                                           // tangential forces, as under the rigid cap.
                                           StiffCase{"TorsionX", {0, 0, 0, 200.0, 0, 0}},
                                           StiffCase{"VerticalAndTorsionX", {3000.0, 0, 0, 400.0, 0, 0}},
                                           // Battered piles: their head moments in their
                                           // own axes have a part about X; all six
                                           // components balance.
                                           StiffCase{"BatteredVerticalHorizontalYMomentY",
                                                     {3000.0, 300.0, 0, 0, 500.0, 0}, 75.0},
                                           StiffCase{"BatteredTorsionX", {3000.0, 0, 0, 400.0, 0, 0}, 75.0}),
                         [](const ::testing::TestParamInfo<StiffCase>& i) { return std::string(i.param.name); });

// A slab a hundred-thousandth as stiff as concrete (E = 300 kPa) under 30,000 kN and a
// moment does not converge on these piles: every attempt runs away and ends as soon as it
// plainly diverges (or its error is no longer a finite number); once the step is below the
// smallest one the steps go on once from the start on pile solutions closed finer, run
// away again as quickly, and the run ends with the slab-failure status. The run's log and
// results stay short (a pile that does not close is reported once per attempt), and the
// engine writes nothing to the console.
TEST_F(CapSlabRun, SoftSlabEndsWithTheSlabStatusQuickly) {
  const Load l{30000.0, 0, 0, 0, 0, 5000.0};
  ASSERT_EQ(run(input(2, 300.0, l, 0.1)), 0);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const int status = run(input(1, 300.0, l, 0.1));
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, kStatusSlabFailed);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
  // Steps 0.25 and 0.125 run away; 0.0625 lies below the smallest step, 0.1; on the
  // pile solutions closed finer the same again.
  const std::string slg = file("in.slg");
  std::size_t attempts = 0, ended = 0, records = 0;
  for (const auto& line : testutil::lines_of(slg)) {
    attempts += line.rfind("STEP ", 0) == 0;
    ended += line == "ATTEMPT ENDED: AN ERROR OR A DISPLACEMENT IS NOT A FINITE NUMBER" ||
             line == "ATTEMPT ENDED: THE ITERATION DIVERGES";
    records += line.rfind("ITER =", 0) == 0;
  }
  EXPECT_EQ(attempts, 2u * 2u) << slg;
  EXPECT_EQ(ended, 2u * 2u) << slg;
  EXPECT_LT(records, 2u * 2u * 100u);  // each attempt ended before its iteration limit
  EXPECT_NE(slg.find("THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: THEY GO ON FROM TIME    0.0000 "),
            std::string::npos)
      << slg;
  EXPECT_NE(slg.find("error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"), std::string::npos);
  const std::string log = file("out.log"), res = file("out.res");
  EXPECT_LT(log.size(), 8000u) << log;
  EXPECT_LT(res.size(), 8000u) << res;
  std::size_t warnings = 0;
  for (std::size_t at = log.find("NO CLOSURE OF A LLP"); at != std::string::npos;
       at = log.find("NO CLOSURE OF A LLP", at + 1))
    ++warnings;
  EXPECT_LE(warnings, attempts * 4u);
  EXPECT_NE(log.find("THE FINITE-ELEMENT SOLUTION FAILED"), std::string::npos) << log;
}

// A slab of E = 300 kPa (a hundred-thousandth of concrete's stiffness) under 30,000 kN at
// the cap origin, where no pile stands: every attempt diverges, its corrections growing
// until the slab moves far beyond its own size. Each attempt ends there instead of running
// to its limit of 101 iterations (which made hundreds of iterations and a trace of
// megabytes); the step is halved from 0.25 down to 0.03125, and below the smallest step,
// 0.02, the steps go on once from the start on pile solutions closed finer, which end
// alike, and the run ends with the slab-failure status, with a small trace, in well under
// a second on one processor.
TEST_F(CapSlabRun, DivergingSoftSlabEndsEarlyWithASmallTrace) {
  const Load l{30000.0, 0, 0, 0, 0, 0};
  ASSERT_EQ(run(input(2, 300.0, l, 0.02)), 0);
  EXPECT_EQ(run(input(1, 300.0, l, 0.02)), kStatusSlabFailed);
  const std::string slg = file("in.slg");
  std::size_t attempts = 0, ended = 0, records = 0;
  for (const auto& line : testutil::lines_of(slg)) {
    attempts += line.rfind("STEP ", 0) == 0;
    ended += line.rfind("ATTEMPT ENDED: ", 0) == 0;
    records += line.rfind("ITER =", 0) == 0;
  }
  EXPECT_EQ(attempts, 2u * 4u) << slg;
  EXPECT_EQ(ended, 2u * 4u) << slg;
  EXPECT_LE(records, 2u * 4u * 15u) << slg;  // 101 per attempt when each ran to its limit
  EXPECT_LT(std::filesystem::file_size(dir_ / "fort.9"), 4u * 1024u * 1024u);
  EXPECT_NE(file("out.log").find("THE FINITE-ELEMENT SOLUTION FAILED"), std::string::npos);
}

}  // namespace
namespace {

// The pile-head table at the end of a slab listing: per pile the displacements and the
// forces (pile-group axes), then the SUM and LOAD rows.
struct HeadTable {
  std::vector<std::array<double, 7>> disp, force;  // pile number, six values
  Six sum{}, load{};
  bool has_sum = false, has_load = false;
};

HeadTable head_table(const std::string& listing) {
  HeadTable t;
  const std::size_t at = listing.rfind("PILE HEADS AT THE FINAL DISPLACEMENT, PILE-GROUP AXES");
  if (at == std::string::npos) return t;
  int block = 0;
  for (const std::string& line : testutil::lines_of(listing.substr(at))) {
    if (line.find("X-DISP") != std::string::npos) block = 1;
    if (line.find("X-FORCE") != std::string::npos) block = 2;
    const auto v = numbers(line.rfind("       SUM", 0) == 0 || line.rfind("      LOAD", 0) == 0 ? line.substr(10) : line);
    if (line.rfind("       SUM", 0) == 0 && v.size() == 6) {
      std::copy(v.begin(), v.end(), t.sum.begin());
      t.has_sum = true;
    } else if (line.rfind("      LOAD", 0) == 0 && v.size() == 6) {
      std::copy(v.begin(), v.end(), t.load.begin());
      t.has_load = true;
    } else if (v.size() == 7 && block > 0) {
      std::array<double, 7> r{};
      std::copy(v.begin(), v.end(), r.begin());
      (block == 1 ? t.disp : t.force).push_back(r);
    }
  }
  return t;
}

// The three lines of the warning of a miss of the pile forces in a listing (the miss, its
// cause, what to do): empty when it has none.
std::vector<std::string> miss_warning(const std::string& listing) {
  const std::vector<std::string> lines = testutil::lines_of(listing);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("** WARNING **  CAP SLAB: THE PILE FORCES MISS THE LOAD") != std::string::npos)
      for (std::size_t k = i; k < lines.size() && k < i + 3; ++k) out.push_back(lines[k]);
  return out;
}

// The listing of a slab solution ends with every pile's head displacements and forces in
// the pile-group axes at the final displacement: the displacements are those of the final
// pass (the "DD2" lines of the trace), the forces are those the pile-group model gives at
// them, and their sum at the cap origin balances the case's load (a flexible slab,
// E = 3e7 kPa, under a vertical load with moments about all three axes). The vertical load
// alone, at the centre of the symmetric group, puts a quarter of it on every pile.
TEST_F(CapSlabRun, ListingTablesThePileHeadsAndTheirSumAgainstTheLoad) {
  struct Case {
    Load load;
    bool quarter;  // every pile carries a quarter of the vertical load
  };
  for (const Case& c : {Case{{3000.0, 200.0, -150.0, 300.0, 400.0, -500.0}, false}, Case{{3000.0}, true}}) {
    const Load& l = c.load;
    Heads u{}, f{};
    slab(3e7, l, u, f);
    const HeadTable t = head_table(file("in.slt"));
    ASSERT_EQ(t.disp.size(), 4u) << file("in.slt");
    ASSERT_EQ(t.force.size(), 4u);
    ASSERT_TRUE(t.has_sum && t.has_load);
    // The trace holds five digits: the displacements agree to those, the forces (taken
    // at the traced displacements) to a thousandth of the pile's largest.
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_EQ(t.disp[p][0], p + 1.0);
      EXPECT_EQ(t.force[p][0], p + 1.0);
      double fmax = 0.0;
      for (std::size_t i = 0; i < 6; ++i) fmax = std::max(fmax, std::fabs(f[p][i]));
      for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(t.disp[p][i + 1], u[p][i], 1e-4 * std::fabs(u[p][i]) + 1e-12) << p << ' ' << i;
        EXPECT_NEAR(t.force[p][i + 1], f[p][i], 1e-3 * fmax) << p << ' ' << i;
      }
      if (c.quarter) { EXPECT_NEAR(t.force[p][1], l.fx / 4.0, 1e-3 * l.fx) << p; }
    }
    const Six want{l.fx, l.fy, l.fz, l.mx, l.my, l.mz};
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(t.load[i], want[i], 1e-5 * std::fabs(want[i])) << i;
      EXPECT_NEAR(t.sum[i], want[i], 0.005 * l.fx) << i;
    }
  }
}

// The attempts of a slab solution, from its log: the iterations of each and how it ended
// (empty: it held).
struct Attempt {
  int iterations = 0;
  std::string ended;
};

std::vector<Attempt> attempts_of(const std::string& slg) {
  std::vector<Attempt> out;
  for (const auto& line : testutil::lines_of(slg)) {
    if (line.rfind("STEP ", 0) == 0) out.emplace_back();
    if (out.empty()) continue;
    if (line.rfind("ITER =", 0) == 0) ++out.back().iterations;
    if (line.rfind("ATTEMPT ENDED: ", 0) == 0) out.back().ended = line;
  }
  return out;
}

struct ThinCase {
  const char* name;
  Load load;
  int axis;      // the pile-head force that carries the load: 1 X, 2 Y
  double share;  // what each pile carries of it
  double tol;    // within this of the share
};

void PrintTo(const ThinCase& c, std::ostream* os) { *os << c.name; }

class ThinSlab : public CapSlabRun, public ::testing::WithParamInterface<ThinCase> {};

// A thin slab on piles that stand inside its elements: 3 m square, 0.2 m thick, E = 3e7
// kPa, meshed 4 x 4 (elements of 0.75 m), on the four piles at Y, Z = +-1 m, a third of the
// way from the middle of their elements to a side, where some of an 8-node element's
// shape functions are negative. The piles are stiffer than the slab between them; with
// each pile's stiffness put on the nodes' own blocks alone the tangent was no longer
// definite and every attempt diverged, down to an increment of 1/64 (run status 106). Each
// of the four increments (a quarter of the load each) now holds within four iterations
// and the case is complete. 500 kN down at the centre of the symmetric group puts 125 kN on
// each pile; 100 kN along Y alone is carried by the slab's membrane, stiffer sideways by
// orders of magnitude (E h = 6e6 kN/m) than the piles, 25 kN each within 1 %. SUM balances
// LOAD.
TEST_P(ThinSlab, CompletesInAFewIterationsPerIncrement) {
  const ThinCase& c = GetParam();
  Cap cap;
  cap.side = 3.0;
  cap.thick = 0.2;
  cap.pile = 1.0;
  ASSERT_EQ(run(input(2, 3e7, c.load, 0.01, 90.0, cap)), 0);
  ASSERT_EQ(run(input(1, 3e7, c.load, 0.01, 90.0, cap)), 0) << file("out.log");
  const std::vector<Attempt> tried = attempts_of(file("in.slg"));
  ASSERT_EQ(tried.size(), 4u) << file("in.slg");
  for (const Attempt& a : tried) {
    EXPECT_EQ(a.ended, "");
    EXPECT_LE(a.iterations, 4) << file("in.slg");
  }
  EXPECT_NE(file("out.sta").find("\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"), std::string::npos)
      << file("out.sta");
  const HeadTable t = head_table(file("in.slt"));
  ASSERT_EQ(t.force.size(), 4u) << file("in.slt");
  ASSERT_TRUE(t.has_sum && t.has_load);
  for (std::size_t p = 0; p < 4; ++p)
    EXPECT_NEAR(t.force[p][static_cast<std::size_t>(c.axis)], c.share, c.tol * c.share) << p;
  const Six want{c.load.fx, c.load.fy, c.load.fz, c.load.mx, c.load.my, c.load.mz};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(t.load[i], want[i], 1e-6 * 4.0 * c.share) << i;
    EXPECT_NEAR(t.sum[i], want[i], 1e-4 * 4.0 * c.share) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, ThinSlab,
                         ::testing::Values(ThinCase{"Vertical500", {500.0}, 1, 125.0, 1e-4},
                                           ThinCase{"LateralY100", {0, 100.0}, 2, 25.0, 0.01}),
                         [](const ::testing::TestParamInfo<ThinCase>& i) { return std::string(i.param.name); });

// Piles on element corners: a 3.6 m square slab 1.2 m thick meshed 12 x 12 (elements of
// 0.3 m), its piles at Y, Z = +-1.2 m, each on a corner that four elements share. The model
// file gives the nodes with four decimals, and each point came out a hair outside every
// element around it: "NO ELEMENT CONTAINS THE POINT" for all four, and the run ended with
// status 106. Each is found, on the corners of the four elements that hold it, and the
// slab carries 1,000 kN down at its centre in one increment: 250 kN on each pile,
// SUM = LOAD.
TEST_F(CapSlabRun, PilesOnElementCornersAreFoundAndCarryTheLoad) {
  Cap cap;
  cap.side = 3.6;
  cap.mesh = 12;
  cap.pile = 1.2;
  cap.first = 1.0;
  const Load l{1000.0};
  ASSERT_EQ(run(input(2, 3e7, l, 0.01, 90.0, cap)), 0);
  ASSERT_EQ(run(input(1, 3e7, l, 0.01, 90.0, cap)), 0) << file("out.log") << file("in.slt");
  const std::string slt = file("in.slt");
  EXPECT_EQ(slt.find("NO ELEMENT CONTAINS THE POINT"), std::string::npos);
  const HeadTable t = head_table(slt);
  ASSERT_EQ(t.force.size(), 4u) << slt;
  ASSERT_TRUE(t.has_sum && t.has_load);
  for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(t.force[p][1], 250.0, 0.025) << p;
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], t.load[i], 0.1) << i;
  EXPECT_NEAR(t.load[0], 1000.0, 1e-6);
  EXPECT_NE(file("out.sta").find("    1 ANALYSIS COMPLETED\n"), std::string::npos);
}

// The symmetries of the group of four piles at Y, Z = +-a: a mirror maps each pile onto
// another, and its head vector (three translations or forces, three rotations or moments,
// pile-group axes) onto that pile's. For a mirror the rotations and moments, axial
// vectors, take the opposite of the sign of the translations and forces along the same
// axis (and the diagonal mirror swaps Y and Z).
struct Mirror {
  const char* name;
  std::array<int, 4> pile;      // pile p (from 0) goes onto pile[p]
  std::array<int, 6> from;      // component i of the image is sign[i] times component from[i]
  std::array<double, 6> sign;
};
constexpr Mirror kMirrorZ{"Z -> -Z", {1, 0, 3, 2}, {0, 1, 2, 3, 4, 5}, {1, 1, -1, -1, -1, 1}};
constexpr Mirror kMirrorY{"Y -> -Y", {2, 3, 0, 1}, {0, 1, 2, 3, 4, 5}, {1, -1, 1, -1, 1, -1}};
constexpr Mirror kDiagonal{"Y <-> Z", {0, 2, 1, 3}, {0, 2, 1, 3, 5, 4}, {1, 1, 1, -1, -1, -1}};

// Every pile's head displacements and forces are the images of its mirror pile's, to the
// six digits of the listing: within rel of the largest magnitude of the component's kind
// (translations, rotations, forces, moments) over the four piles.
void expect_images(const HeadTable& t, const Mirror& m, double rel) {
  ASSERT_EQ(t.disp.size(), 4u);
  ASSERT_EQ(t.force.size(), 4u);
  for (const auto* rows : {&t.disp, &t.force}) {
    for (int kind = 0; kind < 2; ++kind) {
      double big = 0.0;
      for (const auto& r : *rows)
        for (int i = 3 * kind; i < 3 * kind + 3; ++i) big = std::max(big, std::fabs(r[static_cast<std::size_t>(i + 1)]));
      for (std::size_t p = 0; p < 4; ++p) {
        const auto& own = (*rows)[p];
        const auto& other = (*rows)[static_cast<std::size_t>(m.pile[p])];
        for (int i = 3 * kind; i < 3 * kind + 3; ++i) {
          const auto ii = static_cast<std::size_t>(i);
          const double image = m.sign[ii] * other[static_cast<std::size_t>(m.from[ii] + 1)];
          EXPECT_NEAR(own[ii + 1], image, rel * big)
              << (rows == &t.disp ? "displacement" : "force") << " of pile " << p + 1 << ", component " << i + 1
              << ", against pile " << m.pile[p] + 1 << " by the mirror " << m.name;
        }
      }
    }
  }
}

// A 4 m square slab 0.3 m thick on the piles at Y, Z = +-1 m, meshed 4 x mesh_z: the pile
// heads of its listing (the model written, then solved).
class SharedNodes : public CapSlabRun {
 protected:
  void heads(const Load& l, int mesh_z, HeadTable& t) {
    Cap cap;
    cap.thick = 0.3;
    cap.pile = 1.0;
    cap.mesh_z = mesh_z;
    ASSERT_EQ(run(input(2, 3e7, l, 0.01, 90.0, cap)), 0);
    ASSERT_EQ(run(input(1, 3e7, l, 0.01, 90.0, cap)), 0) << file("out.log");
    t = head_table(file("in.slt"));
    ASSERT_EQ(t.force.size(), 4u) << file("in.slt");
    ASSERT_TRUE(t.has_sum && t.has_load);
  }
};

// Piles on element corners that four elements share: a 4 m square slab 0.3 m thick meshed
// 4 x 4 (elements of 1 m), its piles at Y, Z = +-1 m. The twist of a pile, the slab's
// in-plane rotation at its head, differs from one element around the corner to the next;
// the pile took it from the lowest-numbered element alone, which lies on the same side of
// every pile, and put its torsion stiffness and moment into that element alone. Under
// 2,000 kN straight down piles 1 and 4 twisted by +-7.8e-6 rad and carried torsions of
// +-0.197 kN m, where the symmetry of the slab about its diagonals allows none, and their
// Y and Z forces, equal by the same symmetry, differed in the sixth digit. Each pile now
// belongs to the four elements: its twist is the mean of their rotations, its stiffness
// and force are theirs in equal parts. The torsions are round-off beside the 500 kN on
// each pile (the symmetry about the diagonal makes them zero), the axial forces equal, and
// every pile the image of the others by the mirrors Y -> -Y, Z -> -Z and Y <-> Z.
TEST_F(SharedNodes, PilesOnSharedCornersUnderAVerticalLoadAreMirrorImages) {
  HeadTable t;
  heads(Load{2000.0}, 4, t);
  if (HasFatalFailure()) return;
  for (std::size_t p = 0; p < 4; ++p) {
    EXPECT_LE(std::fabs(t.force[p][4]), 1e-9 * 500.0) << "torsion of pile " << p + 1;
    EXPECT_EQ(t.force[p][1], t.force[0][1]) << "axial force of pile " << p + 1;
    EXPECT_NEAR(t.force[p][1], 500.0, 1e-5 * 500.0) << p;
  }
  for (const Mirror& m : {kMirrorZ, kMirrorY, kDiagonal}) expect_images(t, m, 1e-5);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], t.load[i], 1e-6 * 2000.0) << i;
}

// The same piles under 200 kN along Y, which only the mirror Z -> -Z keeps: piles 1 and 2
// (and 3 and 4) are images of each other in all six components. Each took its twist from
// the element on the side of lower Y and Z: their Y forces differed by 0.26 % (50.08 and
// 49.95 kN), their Z forces were 0.151 and -0.297 kN (images would be opposite), their
// torsions -0.222 and -0.054 kN m (images are opposite too).
TEST_F(SharedNodes, PilesOnSharedCornersUnderALateralLoadAreMirrorImages) {
  HeadTable t;
  heads(Load{0.0, 200.0}, 4, t);
  if (HasFatalFailure()) return;
  expect_images(t, kMirrorZ, 1e-5);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], t.load[i], 1e-6 * 200.0) << i;
}

// Piles on mid-side nodes that two elements share: the 4 m slab 0.3 m thick meshed 4 x 2
// (elements 1 m along Y, 2 m along Z), its piles at Y, Z = +-1 m, each in the middle of a
// side between two elements. Under 2,000 kN down every pile took its twist from the
// element on its side of lower Y: pile 1 carried a torsion of 0.0327 kN m, its image by
// the mirror Y -> -Y, pile 3, 0.0641 kN m (the image would be -0.0327). The mean of the
// two elements' rotations makes the four piles images of each other by both mirrors.
TEST_F(SharedNodes, PilesOnSharedMidSideNodesAreMirrorImages) {
  HeadTable t;
  heads(Load{2000.0}, 2, t);
  if (HasFatalFailure()) return;
  for (const Mirror& m : {kMirrorZ, kMirrorY}) expect_images(t, m, 1e-5);
  for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(t.force[p][1], 500.0, 1e-5 * 500.0) << p;
}

// A soft slab on five piles, each on an element corner that four elements share: 4 m
// square, 0.2 m thick, E = 1e5 kPa, meshed 4 x 4 (elements of 1 m), the piles at the cap
// origin and at Y, Z = +-1 m, under 2,000 kN down, 200 kN along Y and 400 kN m about X
// (the centre pile carries nearly all of the vertical load and most of the torsion). Each
// pile twists by the mean of the in-plane rotations of its four elements; each element
// held its quarter of the pile's tangent with its own weights, a tangent stiffer than the
// derivative of the forces in the twist, and the iteration converged linearly: 21, 22, 20
// and 18 iterations in the four increments.
class SoftSharedCorners : public CapSlabRun {
 protected:
  static Cap cap() {
    Cap c;
    c.thick = 0.2;
    c.pile = 1.0;
    c.centre = true;
    return c;
  }
  static constexpr double kE = 1e5;
  static Load load() { return Load{2000.0, 200.0, 0.0, 400.0}; }
  // Writes the model, then solves it: through the slab stage, or (tolerance > 0) through
  // the solution alone at that convergence tolerance, in place of the stage.
  void solve(double tolerance = 0.0) {
    ASSERT_EQ(run(input(2, kE, load(), 0.01, 90.0, cap())), 0) << file("out.log");
    if (tolerance <= 0.0) {
      ASSERT_EQ(run(input(1, kE, load(), 0.01, 90.0, cap())), 0) << file("out.log");
      return;
    }
    put_names();
    put("in.dat", input(1, kE, load(), 0.01, 90.0, cap()));
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    ctx->seams.procs = [] { return 2; };
    bool solved = false;
    ctx->seams.slabprobe = [&](RunContext& c, std::span<const double, 6> resultant, int&) {
      slab::GroupPileResponse piles(c);
      const std::array<double, 6> l{resultant[0], resultant[1], resultant[2], resultant[3], resultant[4], resultant[5]};
      slab::SlabFemSetup setup;
      setup.dir = c.run.workdir;
      setup.piles = &piles.response();
      setup.load = &l;
      setup.tolerance = tolerance;
      slab::SlabFemResult res;
      solved = slab::SLABFEM(c, setup, &res) && !res.partial;
    };
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    ASSERT_EQ(status, 0) << file("out.log");
    ASSERT_TRUE(solved) << file("in.slt");
  }
};

// Each pile's tangent is now the derivative of its forces, the part that joins the
// elements around it included: every increment holds within a few iterations, as at a
// pile inside one element.
TEST_F(SoftSharedCorners, EachIncrementConvergesInAFewIterations) {
  solve();
  if (HasFatalFailure()) return;
  const std::vector<Attempt> tried = attempts_of(file("in.slg"));
  ASSERT_EQ(tried.size(), 4u) << file("in.slg");
  for (const Attempt& a : tried) {
    EXPECT_EQ(a.ended, "");
    EXPECT_LE(a.iterations, 6) << file("in.slg");
  }
  EXPECT_NE(file("out.sta").find("\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"), std::string::npos)
      << file("out.sta");
  const HeadTable t = head_table(file("in.slt"));
  ASSERT_EQ(t.force.size(), 5u) << file("in.slt");
  ASSERT_TRUE(t.has_sum && t.has_load);
  const Six want{2000.0, 200.0, 0.0, 400.0, 0.0, 0.0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], want[i], 1e-5 * 2000.0) << i;
}

// The state an increment accepts at the tolerance 0.0001 of its displacement correction
// is the converged one: the printed pile heads lie within 1e-5 of each component's scale
// (its largest magnitude over the piles) from those of the same model solved to 1e-8.
// With the linear convergence the iteration still crept when the increment test passed:
// the printed Y forces lay 1.1e-4 of their scale away, the Y displacements 1.9e-4 and the
// twists 1.7e-4 (now within 1e-9).
TEST_F(SoftSharedCorners, PrintedPileHeadsAreTheConvergedOnes) {
  solve();
  if (HasFatalFailure()) return;
  const HeadTable printed = head_table(file("in.slt"));
  solve(1e-8);
  if (HasFatalFailure()) return;
  const HeadTable tight = head_table(file("in.slt"));
  ASSERT_EQ(printed.force.size(), 5u);
  ASSERT_EQ(tight.force.size(), 5u);
  for (const auto* rows : {&printed.disp, &printed.force}) {
    const auto& other = rows == &printed.disp ? tight.disp : tight.force;
    for (std::size_t c = 1; c <= 6; ++c) {
      double scale = 0.0;
      for (const auto& r : other) scale = std::max(scale, std::fabs(r[c]));
      for (std::size_t p = 0; p < 5; ++p)
        EXPECT_NEAR((*rows)[p][c], other[p][c], 1e-5 * scale)
            << (rows == &printed.disp ? "displacement" : "force") << " of pile " << p + 1 << ", component " << c;
    }
  }
}

// A slab solution that stops below the full load says so: 12,000 kN horizontally is more
// than the four piles carry, and the slab's time stepping ends below its smallest increment
// after the increment to half the load; the case's status line gives the fraction
// reached (the time of the last step of the listing), the runtime file warns of it, and
// the run's status stays 0. A load the piles carry gives the line of a completed analysis.
TEST_F(CapSlabRun, PartialSolutionIsSaidInTheStatusFileAndTheLog) {
  struct Case {
    double hy;
    const char* line;  // the status line of the case
    const char* time;  // the time of the last step of the listing
  };
  for (const Case& c : {Case{12000.0, "    2 SOLUTION AT    50.00 % OF THE TOTAL LOAD", "0.5000"},
                        Case{1500.0, "    1 ANALYSIS COMPLETED", "1.0000"}}) {
    const Load l{0.0, c.hy};
    ASSERT_EQ(run(input(2, 3e7, l, 0.1)), 0);
    ASSERT_EQ(run(input(1, 3e7, l, 0.1)), 0) << file("out.log");
    const std::string sta = file("out.sta");
    EXPECT_NE(sta.find("LOAD CASE :     1\n      ANALYSIS DUE TO TOTAL LOAD\n" + std::string(c.line) + "\n"),
              std::string::npos)
        << sta;
    const std::string slt = file("in.slt");
    const std::size_t step = slt.rfind("   STEP =");
    ASSERT_NE(step, std::string::npos);
    EXPECT_EQ(slt.substr(step + 27, 6), c.time) << slt.substr(step, 40);
    const std::string log = file("out.log");
    const bool partial = c.hy > 10000.0;
    EXPECT_EQ(log.find("     ** WARNING **    TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD\n"
                       "                      RESULTS ARE FOR    50.00% OF THE TOTAL LOAD\n") != std::string::npos,
              partial)
        << log;
    EXPECT_EQ(log.find("CAP SLAB: THE SOLUTION STOPPED BELOW THE FULL LOAD, SEE ") != std::string::npos, partial);
    if (partial) {
      // Under it, the attempt that failed last and how it ended: it ran from the level
      // reached, 0.5, by an increment whose half lies below the smallest, 0.1.
      const std::size_t stop = log.find("CAP SLAB: THE SOLUTION STOPPED BELOW THE FULL LOAD, SEE ");
      const std::size_t last = log.find("\n     THE LAST ATTEMPT, STEP ", stop);
      ASSERT_NE(last, std::string::npos) << log;
      const std::string line = log.substr(last + 1, log.find('\n', last + 1) - last - 1);
      double time = 0.0, increment = 0.0;
      ASSERT_EQ(std::sscanf(line.c_str(), "     THE LAST ATTEMPT, STEP %*d TO TIME %lf (INCREMENT %lf):", &time, &increment),
                2)
          << line;
      EXPECT_NEAR(time, 0.5 + increment, 1e-4) << line;
      EXPECT_LT(0.5 * increment, 0.1) << line;
      EXPECT_EQ(log.find("\n     ATTEMPT ENDED: ", last + 1), log.find('\n', last + 1)) << log;
    }
    // The piles carry the load of the level reached.
    const HeadTable t = head_table(slt);
    ASSERT_TRUE(t.has_sum && t.has_load);
    const double level = partial ? 0.5 : 1.0;
    EXPECT_NEAR(t.load[1], level * c.hy, 1e-6 * c.hy);
    EXPECT_NEAR(t.sum[1], level * c.hy, 0.005 * level * c.hy);
  }
}

// A slab of E = 1 kPa (about a thirty-millionth of concrete) under a vertical load at the
// cap origin: its first solution moves it tens of kilometres, and the next correction is
// small beside that, so the displacement test of the iteration passes while the piles
// carry only part of the load (5,476 kN of 6,250, 6.25 % of 100,000 kN and 12.5 % of
// 50,000 kN). Such an attempt fails and its increment is halved: an increment the slab
// reaches is one whose pile forces balance its load, each component of SUM within 1 % of
// the load's vertical component (LOAD), and the log says which attempts did not balance.
// (The attempts that do balance have moved the slab far beyond its size and fail as
// running away, so this slab reaches no increment at all: below.)
TEST_F(CapSlabRun, SoftSlabNeverAcceptsAStepWhosePilesDoNotCarryItsLoad) {
  for (const double fx : {100000.0, 50000.0}) {
    SCOPED_TRACE(fx);
    const Load l{fx};
    ASSERT_EQ(run(input(2, 1.0, l)), 0);
    const int status = run(input(1, 1.0, l));
    ASSERT_TRUE(status == 0 || status == kStatusSlabFailed) << status;
    EXPECT_NE(file("in.slg").find("ATTEMPT ENDED: THE PILE FORCES DO NOT BALANCE THE LOAD"), std::string::npos);
    if (status != 0) continue;  // no increment reached: nothing accepted
    const HeadTable t = head_table(file("in.slt"));
    ASSERT_TRUE(t.has_sum && t.has_load) << file("in.slt");
    ASSERT_GT(t.load[0], 0.0);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], t.load[i], 0.01 * t.load[0]) << i;
  }
}

// A slab of E = 1 kPa on the four piles: each solution throws the slab hundreds of metres
// away, far beyond its size, where the next correction is small beside the displacement
// and the piles carry the load all the same. Such a settled attempt is no answer: it ends
// as running away ("THE SLAB MOVES MORE THAN TEN TIMES THE MESH'S LARGEST EXTENT", with
// the largest translation, in the slab log), its step is halved, and the case never
// reads as completed: no increment is accepted, and the run ends with the slab-failure
// status and the reason in the listing and the runtime log.
TEST_F(CapSlabRun, SlabThatMovesFarBeyondItsSizeIsNoAnswer) {
  const std::string runaway = "ATTEMPT ENDED: THE SLAB MOVES MORE THAN TEN TIMES THE MESH'S LARGEST EXTENT";
  for (const double fx : {3000.0, 20000.0}) {
    SCOPED_TRACE(fx);
    const Load l{fx};
    ASSERT_EQ(run(input(2, 1.0, l)), 0);
    EXPECT_EQ(run(input(1, 1.0, l)), kStatusSlabFailed);
    EXPECT_EQ(file("out.sta").find("ANALYSIS COMPLETED"), std::string::npos) << file("out.sta");
    const std::string slt = file("in.slt");
    EXPECT_EQ(slt.find("PILE HEADS AT THE FINAL DISPLACEMENT"), std::string::npos);
    // Every attempt failed; those that settled moved the slab more than ten times its
    // 4 m side, 40 m.
    std::size_t attempts = 0, ended = 0, ran_away = 0;
    for (const auto& line : testutil::lines_of(file("in.slg"))) {
      attempts += line.rfind("STEP ", 0) == 0;
      ended += line.rfind("ATTEMPT ENDED: ", 0) == 0;
      ran_away += line == runaway;
      if (line.rfind("LARGEST TRANSLATION", 0) == 0) {
        const auto v = numbers(line.substr(19, 12) + " " + line.substr(line.rfind(' ')));
        ASSERT_EQ(v.size(), 2u) << line;
        EXPECT_NEAR(v[1], 10.0 * 4.0, 1e-3) << line;
        EXPECT_GT(v[0], v[1]) << line;
      }
    }
    EXPECT_GE(attempts, 1u);
    EXPECT_EQ(ended, attempts);
    EXPECT_GE(ran_away, 1u);
    // The last attempt ran away: the listing ends with it and what to do, and the runtime
    // log repeats it under the pointer to the listing.
    const std::string tail = "      ATTEMPT ENDED: THE SLAB MOVES MORE THAN TEN TIMES THE MESH'S LARGEST EXTENT\n"
                             "      error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED\n" +
                             kNoIncrementRemedyE1;
    ASSERT_GE(slt.size(), tail.size());
    EXPECT_EQ(slt.substr(slt.size() - tail.size()), tail) << slt;
    const std::string log = file("out.log");
    const std::size_t at = log.find("THE FINITE-ELEMENT SOLUTION FAILED, SEE ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("     " + runaway + "\n", at), std::string::npos) << log;
  }
}

// A slab model is solved under its own load. Solved after the input's load has changed (a
// model written for 2,400 kN and solved for a case of 3,000 kN), the listing and the
// runtime log warn that the model's load is not the case's, naming each component that
// differs with both values, and the pile heads carry the model's load, not the case's
// (SUM 2,400 against LOAD 3,000). The results and the summary say it too, under the
// case's heading below the line that names the slab's files: their results are not the
// case's. A model solved for the load it was written for, moments about every axis and
// the torsion's eight point loads included, gives no warning.
TEST_F(CapSlabRun, StaleModelIsSaidWithBothLoads) {
  struct Case {
    const char* name;
    Load written, solved;
    std::vector<std::string> differ;  // the components named, as the warning gives them
  };
  const Load full{3000.0, 200.0, -150.0, 300.0, 400.0, -500.0};
  Load moment_y = full;
  moment_y.my = 250.0;
  const Case cases[] = {
      {"same load", full, full, {}},
      {"vertical load raised", {2400.0}, {3000.0}, {"FX 2400 IN THE MODEL, 3000 IN THE INPUT"}},
      {"moment about Y changed", moment_y, full, {"MY 250 IN THE MODEL, 400 IN THE INPUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(input(2, 3e7, c.written)), 0);
    ASSERT_EQ(run(input(1, 3e7, c.solved)), 0) << file("out.log");
    const std::string slt = file("in.slt"), log = file("out.log"), res = file("out.res"), sum = file("out.sum");
    const std::string head = "     ** WARNING **  CAP SLAB: THE LOAD OF THE SLAB MODEL in.sfe IS NOT THE LOAD OF THE CASE: ";
    if (c.differ.empty()) {
      for (const std::string* text : {&slt, &log, &res, &sum})
        EXPECT_EQ(text->find("CAP SLAB: THE LOAD OF THE SLAB MODEL"), std::string::npos) << *text;
      continue;
    }
    std::string line = head;
    for (std::size_t i = 0; i < c.differ.size(); ++i) line += (i > 0 ? "; " : "") + c.differ[i];
    for (const std::string* text : {&slt, &log}) {
      const std::size_t at = text->find("\n" + line + "\n");
      ASSERT_NE(at, std::string::npos) << *text;
      EXPECT_NE(text->find("THE MODEL WAS WRITTEN FOR ANOTHER LOAD AND IS SOLVED UNDER ITS OWN; RUN THE INPUT WITH "
                           "THE CAP-SLAB OPTION 2 AGAIN TO WRITE IT FOR THIS ONE\n",
                           at),
                std::string::npos);
    }
    // Under the case's heading in the results and the summary: the pointer to the slab's
    // files, then the warning with both loads.
    const std::string pointer = "\n     CAP SLAB: THE RESULTS OF THE SLAB AND ITS PILE HEADS ARE IN in.slt (STEP DATA "
                                "in.sst, LOG in.slg)\n";
    const std::string said = "\n" + line + "\n                    THE MODEL WAS WRITTEN FOR ANOTHER LOAD AND IS SOLVED "
                             "UNDER ITS OWN; RUN THE INPUT WITH THE CAP-SLAB OPTION 2 AGAIN TO WRITE IT FOR THIS ONE\n";
    for (const std::string* text : {&res, &sum}) {
      const std::size_t heading = text->find("LOAD CASE :     1");
      ASSERT_NE(heading, std::string::npos) << *text;
      const std::size_t at = text->find(pointer, heading);
      ASSERT_NE(at, std::string::npos) << *text;
      EXPECT_EQ(text->find(said, at), at + pointer.size()) << *text;
    }
    // The piles carry the model's load; LOAD is the case's.
    const HeadTable t = head_table(slt);
    ASSERT_TRUE(t.has_sum && t.has_load);
    const Six model{c.written.fx, c.written.fy, c.written.fz, c.written.mx, c.written.my, c.written.mz};
    const Six cased{c.solved.fx, c.solved.fy, c.solved.fz, c.solved.mx, c.solved.my, c.solved.mz};
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(t.sum[i], model[i], 0.005 * c.written.fx) << i;
      EXPECT_NEAR(t.load[i], cased[i], 1e-5 * c.solved.fx) << i;
    }
  }
}

// The solving run solves the model as it was written: a value of the slab, its steps or its
// piles edited in the solving input after the model was written took no effect and was not
// said (examples/cap_slab.inp with SLABE edited to 300 completed with its listing still
// showing YOUNG MODULUS 0.300000E+08, and its advice "A FAR STIFFER SLAB (ITS MODULUS
// SLABE) ..." followed in the input gave the same miss to the digit). Every value that both
// the input and the model hold is now compared with the one the option 2 would write: where
// one differs, the listing (after its echo), the runtime log, the results and the summary
// say which, with both values, and that the model must be written again with the option 2.
// Values the solution takes from the input itself (the pile tolerance) or does not read
// (the tolerance of the cap iteration) are not said. Written again, the model solves as the
// input gives it.
TEST_F(CapSlabRun, ModelWrittenFromOtherValuesIsSaid) {
  const Load l{2000.0, 200.0};
  struct Case {
    const char* name;
    double e = 3e7;
    Cap cap;
    double stepmin = 0.01;
    std::vector<std::string> differ;  // the values named, as the warning gives them
  };
  auto cap = [](auto edit) {
    Cap c;
    edit(c);
    return c;
  };
  const Case cases[] = {
      {"the example as written", 3e7, Cap{}, 0.01, {}},
      {"SLABE 300", 300.0, Cap{}, 0.01, {"SLABE (THE SLAB'S YOUNG MODULUS) 3E+07 IN THE MODEL, 300 IN THE INPUT"}},
      {"0.3 m thick", 3e7, cap([](Cap& c) { c.thick = 0.3; }), 0.01,
       {"THE CAP'S THICKNESS (THE SLAB'S) 1.2 IN THE MODEL, 0.3 IN THE INPUT"}},
      {"a first step of 0.0625", 3e7, cap([](Cap& c) { c.first = 0.0625; }), 0.01,
       {"THE FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) 0.25 IN THE MODEL, 0.0625 IN THE INPUT"}},
      {"a smallest step of 0.001 and 50 iterations", 3e7, cap([](Cap& c) { c.iterations = 50; }), 0.001,
       {"THE SMALLEST LOAD STEP (SETTINGS B OF THE CASE, VALUE 4) 0.01 IN THE MODEL, 0.001 IN THE INPUT",
        "THE CAP'S ITERATION LIMIT (SETTINGS A OF THE CASE, VALUE 6) 100 IN THE MODEL, 50 IN THE INPUT"}},
      {"a mesh of 8 by 4", 3e7, cap([](Cap& c) { c.mesh = 8; c.mesh_z = 4; }), 0.01,
       {"SLABNY (ELEMENTS ALONG Y) 4 IN THE MODEL, 8 IN THE INPUT"}},
      {"a cap 5 m square, the piles where they were", 3e7, cap([](Cap& c) { c.side = 5.0; }), 0.01,
       {"THE CAP'S LENGTH (ALONG Y) 4 IN THE MODEL, 5 IN THE INPUT",
        "THE CAP'S WIDTH (ALONG Z) 4 IN THE MODEL, 5 IN THE INPUT"}},
      {"the piles at 1.4 m", 3e7, cap([](Cap& c) { c.pile = 1.4; }), 0.01,
       {"PILE 1 AT Y -1.5, Z -1.5 IN THE MODEL, Y -1.4, Z -1.4 IN THE INPUT",
        "PILE 2 AT Y -1.5, Z 1.5 IN THE MODEL, Y -1.4, Z 1.4 IN THE INPUT",
        "PILE 3 AT Y 1.5, Z -1.5 IN THE MODEL, Y 1.4, Z -1.4 IN THE INPUT", "AND 1 PILE MORE ELSEWHERE"}},
      {"a fifth pile", 3e7, cap([](Cap& c) { c.centre = true; }), 0.01,
       {"THE PILE POINTS 4 IN THE MODEL, 5 PILES IN THE INPUT",
        "PILE 1 AT Y -1.5, Z -1.5 IN THE MODEL, Y 0, Z 0 IN THE INPUT",
        "PILE 2 AT Y -1.5, Z 1.5 IN THE MODEL, Y -1.5, Z -1.5 IN THE INPUT",
        "PILE 3 AT Y 1.5, Z -1.5 IN THE MODEL, Y -1.5, Z 1.5 IN THE INPUT", "AND 1 PILE MORE ELSEWHERE"}},
      {"the pile tolerance 1e-6 m (the input's)", 3e7, cap([](Cap& c) { c.tolerance = "0.000001"; }), 0.01, {}},
      {"the cap's tolerance 1e-3 (not read)", 3e7, cap([](Cap& c) { c.captol = "0.001"; }), 0.01, {}},
      {"no elements along Y and Z (not read, and refused by the option 2)", 3e7, cap([](Cap& c) { c.mesh = 0; }), 0.01,
       {}},
  };
  const std::string head = "     ** WARNING **  CAP SLAB: THE SLAB MODEL in.sfe WAS WRITTEN FROM OTHER VALUES THAN THE "
                           "INPUT'S: ";
  const std::string again = "\n                    THE MODEL IS SOLVED WITH ITS OWN VALUES, NOT THE INPUT'S: A VALUE "
                            "CHANGED IN THE INPUT TAKES EFFECT ONLY IN A MODEL WRITTEN AGAIN; RUN THE INPUT WITH THE "
                            "CAP-SLAB OPTION 2 AGAIN TO WRITE IT WITH THESE, THEN SOLVE IT\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(input(2, 3e7, l)), 0);
    ASSERT_EQ(run(input(1, c.e, l, c.stepmin, 90.0, c.cap)), 0) << file("out.log");
    const std::string slt = file("in.slt"), log = file("out.log"), res = file("out.res"), sum = file("out.sum");
    if (c.differ.empty()) {
      for (const std::string* text : {&slt, &log, &res, &sum})
        EXPECT_EQ(text->find("OTHER VALUES THAN THE INPUT'S"), std::string::npos) << *text;
      continue;
    }
    std::string said = head;
    for (std::size_t i = 0; i < c.differ.size(); ++i) said += (i > 0 ? "; " : "") + c.differ[i];
    said = "\n" + said + again;
    for (const std::string* text : {&slt, &log, &res, &sum}) EXPECT_NE(text->find(said), std::string::npos) << *text;
    // In the listing after its echo, before the first step; the model solved as it stands.
    EXPECT_LT(slt.find(said), slt.find("\n STEP")) << slt;
    EXPECT_NE(slt.find("     1         0.300000E+08  0.200000E+00  0.120000E+01\n"), std::string::npos) << slt;
  }
  // The model written again from the edited input: nothing said, the input's values solved.
  ASSERT_EQ(run(input(2, 300.0, l)), 0);
  ASSERT_EQ(run(input(1, 300.0, l)), 0) << file("out.log");
  EXPECT_EQ(file("out.log").find("OTHER VALUES THAN THE INPUT'S"), std::string::npos) << file("out.log");
  EXPECT_NE(file("in.slt").find("     1         0.300000E+03  0.200000E+00  0.120000E+01\n"), std::string::npos);
}

// A slab solution that reaches no increment ends the run with the slab-failure status;
// the end message points to the listing, and the listing ends with the reason (the last
// attempt, how it ended, the minimum-increment message) and what to do, which the runtime
// log repeats under the pointer to the listing, right above the end message. What to do
// was said in the README alone.
TEST_F(CapSlabRun, FailedSlabSolutionSaysWhyInItsListingAndTheLog) {
  const Load l{30000.0};
  ASSERT_EQ(run(input(2, 300.0, l, 0.02)), 0);
  ASSERT_EQ(run(input(1, 300.0, l, 0.02)), kStatusSlabFailed);
  const std::string reason =
      "      NO INCREMENT CONVERGED. THE LAST ATTEMPT, STEP 1 TO TIME 0.0312 (INCREMENT 0.0312):\n"
      "      ATTEMPT ENDED: THE ITERATION DIVERGES\n"
      "      error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED\n" +
      kNoIncrementRemedyE300;
  const std::string slt = file("in.slt");
  const std::string tail = "\n\n      THE SOLUTION FAILED\n" + reason;
  ASSERT_GE(slt.size(), tail.size());
  EXPECT_EQ(slt.substr(slt.size() - tail.size()), tail);
  // The log's lines are indented by five blanks, the listing's by six.
  std::string logged;
  for (const auto& line : testutil::lines_of(reason)) logged += line.substr(1) + "\n";
  const std::string log = file("out.log");
  const std::string block = "     **** CAP SLAB ****\n     THE FINITE-ELEMENT SOLUTION FAILED, SEE " + path("in.slt").string() +
                            "\n" + logged;
  const std::size_t at = log.find(block);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("THE FINITE-ELEMENT SOLUTION OF THE CAP SLAB FAILED:\n     SEE ITS LISTING FILE", at),
            std::string::npos)
      << log;
}

// A pile tolerance of 0 closes no pile solution: each lateral solution ends at its
// iteration limit ("NO CLOSURE OF A LLP"), and the slab converges on none of those forces.
// examples/cap_slab.inp so ended with the slab-failure status and "THE SLAB IS TOO SOFT FOR
// ITS LOAD, ...", whose remedies end the same way: a slab ten times stiffer and twice as
// thick, a tenth of the load, a smaller first step. The listing and the runtime log now
// name the cause and the remedy, and the remedy followed, the example's own pile tolerance
// of 1e-5 m, completes the case.
TEST_F(CapSlabRun, PileToleranceOfZeroIsNamedAsTheCause) {
  const fs::path examples = fs::path(TRELK_SOURCE_DIR) / "examples";
  const std::string model = read_file(examples / "cap_slab_model.inp"), solve = read_file(examples / "cap_slab.inp");
  using Swaps = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, std::string> zero{"\n0.0001 0.00001 0.25 0.01\n", "\n0.0001 0 0.25 0.01\n"};
  const struct {
    const char* name;
    Swaps swaps;
    int status;
  } cases[] = {
      {"the example at 0", {zero}, kStatusSlabFailed},
      {"ten times stiffer, twice as thick",
       {zero, {"\n4.0 4.0 1.2 0.0 0.0 0\n", "\n4.0 4.0 2.4 0.0 0.0 0\n"},
        {"\n0.0 0.0 4 4 3.0E7 0.2\n", "\n0.0 0.0 4 4 3.0E8 0.2\n"}},
       kStatusSlabFailed},
      {"a tenth of the load", {zero, {"\n2000.0 200.0 0.0 ", "\n200.0 20.0 0.0 "}}, kStatusSlabFailed},
      {"a smaller first step", {{zero.first, "\n0.0001 0 0.05 0.01\n"}}, kStatusSlabFailed},
      {"the remedy: 1e-5 m", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string m = model, t = solve;
    for (const auto& [from, to] : c.swaps)
      for (std::string* text : {&m, &t}) {
        const std::size_t at = text->find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text->replace(at, from.size(), to);
      }
    ASSERT_EQ(run(m), 0) << file("out.log");
    ASSERT_EQ(run(t), c.status) << file("out.log");
    const std::string slt = file("in.slt"), log = file("out.log");
    if (c.status == 0) {
      EXPECT_NE(file("out.sta").find("\n    1 ANALYSIS COMPLETED\n"), std::string::npos) << file("out.sta");
      EXPECT_EQ(log.find("NO CLOSURE OF A LLP"), std::string::npos) << log;
      continue;
    }
    EXPECT_NE(log.find("NO CLOSURE OF A LLP"), std::string::npos) << log;
    // The listing ends with the cause in place of the remedy of a slab too soft, and the
    // runtime log repeats it (its lines indented by five blanks, the listing's by six).
    const std::string tail = "      error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED\n" + kNoClosureCause;
    ASSERT_GE(slt.size(), tail.size());
    EXPECT_EQ(slt.substr(slt.size() - tail.size()), tail) << slt;
    std::string logged;
    for (const auto& line : testutil::lines_of(tail)) logged += line.substr(1) + "\n";
    EXPECT_NE(log.find(logged), std::string::npos) << log;
    for (const std::string* text : {&slt, &log}) EXPECT_EQ(text->find("TOO SOFT"), std::string::npos) << *text;
  }
}

// The remedy of a failed slab, followed as it reads. Control value 4 = 0 alone (the whole
// change was not said) left the slab record in section 2, which then reads none: the
// record was taken for the header of section 3 and the input error blamed "A COUNT IS TOO
// LOW IN SECTION 2", which has no count. The remedy now names the slab record too, and the
// reader's error names the record left behind; with it removed, the rigid cap analyses the
// case, to the level its piles carry (28.12 % of 30,000 kN). Its rest, "MAKE THE SLAB
// STIFFER (ITS THICKNESS, SLABE) OR THE LOAD SMALLER", said no figure and, followed in the
// solving input, took no effect (the model is solved as it was written); it now gives the
// modulus, a thousand times the slab's, and the load, no larger than the rigid cap's
// level, in a model written again, which completes.
TEST_F(CapSlabRun, RigidCapThatTheRemedyAdvisesIsTheWholeChangeOfTheInput) {
  const Load l{30000.0};
  ASSERT_EQ(run(input(2, 300.0, l, 0.02)), 0);
  ASSERT_EQ(run(input(1, 300.0, l, 0.02)), kStatusSlabFailed);
  ASSERT_NE(file("in.slt").find(kNoIncrementRemedyE300), std::string::npos) << file("in.slt");
  // Control value 4 = 0, the slab record left.
  std::string half = input(1, 300.0, l, 0.02);
  const std::string control = "\n2 3 0 1 0 ";
  ASSERT_NE(half.find(control), std::string::npos);
  half.replace(half.find(control), control.size(), "\n2 3 0 0 0 ");
  EXPECT_EQ(run(half), kStatusInputError);
  const std::string log = file("out.log");
  EXPECT_NE(log.find("\n     LINE 7 (0.0 0.0 4 4 300 0.2), READ AS THE HEADER OF SECTION 3, IS NO HEADER BUT A RECORD:\n"
                     "     SECTION 2 (PILE CAP, ALWAYS READ), FROM ITS HEADER ON LINE 5, READS NO SLAB RECORD: CONTROL "
                     "VALUE 4 (CAP SLAB) IS 0, THE RIGID CAP\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("A COUNT IS TOO LOW"), std::string::npos) << log;
  // The whole change: the rigid cap carries what its piles carry.
  ASSERT_EQ(run(input(0, 300.0, l, 0.02)), 0) << file("out.log");
  const std::string sta = file("out.sta");
  double level = 1.0;
  if (const std::size_t at = sta.find("\n    2 SOLUTION AT "); at != std::string::npos)
    level = std::stod(sta.substr(at + 19, 8)) / 100.0;
  else
    ASSERT_NE(sta.find("\n    1 ANALYSIS COMPLETED\n"), std::string::npos) << sta;
  ASSERT_GT(level, 0.0) << sta;
  ASSERT_LT(level, 1.0) << sta;  // the load is beyond what the piles carry
  // The rest of the remedy: the modulus a thousand times higher and the load no larger
  // than the rigid cap's level, in a model written again: the slab converges, and its pile
  // heads miss nothing.
  const Load carried{l.fx * level};
  ASSERT_EQ(run(input(2, 3e5, carried, 0.02)), 0);
  ASSERT_EQ(run(input(1, 3e5, carried, 0.02)), 0) << file("out.log");
  EXPECT_NE(file("out.sta").find("\n    1 ANALYSIS COMPLETED\n"), std::string::npos) << file("out.sta");
  EXPECT_TRUE(miss_warning(file("in.slt")).empty()) << file("in.slt");
}

// An envelope over load cases that the cap-slab stage analyses would be one of nothing (the
// stage keeps no result of the pile group): it was written with every value zero and the
// status line "1 CALCULATED AND PRINTED". With either option none is written; the results,
// the summary and the runtime file say why, and the status file has no envelope.
TEST_F(CapSlabRun, NoEnvelopeOfCasesTheSlabStageAnalyses) {
  const std::vector<Load> loads = {{3000.0}, {0, 300.0}};
  std::string text = input(2, 3e7, loads);
  const std::string head = "SECTION 3: LOAD CASES\n2 0 0 1 0\n";
  const auto at = text.find(head);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, head.size(), "SECTION 3: LOAD CASES\n2 1 1 1 0\n1 1 23*0\n");
  const std::string line =
      "\n     CAP SLAB: NO ENVELOPE OF THE LOAD CASES: THEIR ANALYSES ARE THE CAP-SLAB STAGE'S, WHOSE RESULTS ARE IN "
      "ITS OWN FILES\n";
  for (int opt : {2, 1}) {
    SCOPED_TRACE(opt);
    if (opt == 1) text.replace(text.find("\n2 3 0 2 "), 9, "\n2 3 0 1 ");
    ASSERT_EQ(run(text), 0) << file("out.log");
    for (const char* f : {"out.res", "out.sum", "out.log"}) {
      EXPECT_NE(file(f).find(line), std::string::npos) << f;
      EXPECT_EQ(file(f).find("ENVELOPE *"), std::string::npos) << f;
      EXPECT_EQ(file(f).find("LOAD CASE ENV"), std::string::npos) << f;
    }
    EXPECT_EQ(file("out.sta").find("ENV"), std::string::npos) << file("out.sta");
    EXPECT_EQ(file("out.res").find("* TABLE L *"), std::string::npos);
  }
}

// While the slab is solved, the host's progress file says how far the solution is: before
// every iteration a record with the case's heading (one thread: the slab is solved on the
// calling thread) and the slab's step, time and iteration, the same as the step and
// iteration lines of the slab log. The progress file is a FIFO here, so that every record
// the run writes stays to be read after it.
TEST_F(CapSlabRun, ProgressFileFollowsTheSlabIterations) {
  const Load l{2000.0, 200.0};
  ASSERT_EQ(run(input(2, 3e7, l)), 0) << file("out.log");
  std::filesystem::remove(path("out.prg"));
  ASSERT_EQ(::mkfifo(path("out.prg").c_str(), 0600), 0);
  const int fifo = ::open(path("out.prg").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const int status = run(input(1, 3e7, l));
  std::string records;
  char buf[4096];
  for (ssize_t n; (n = ::read(fifo, buf, sizeof buf)) > 0;) records.append(buf, static_cast<std::size_t>(n));
  ::close(fifo);
  ASSERT_EQ(status, 0) << file("out.log");

  // What the slab log says, iteration by iteration: the step, its time and the iteration.
  std::vector<std::string> want;
  {
    std::istringstream is(file("in.slg"));
    const std::regex step_line(R"(^STEP +(\d+) +TCUR += +([-0-9.]+))"), iter_line(R"(^ITER = +(\d+))");
    std::string step, tcur;
    for (std::string line; std::getline(is, line);) {
      std::smatch m;
      if (std::regex_search(line, m, step_line)) {
        step = m[1];
        tcur = m[2];
      } else if (std::regex_search(line, m, iter_line)) {
        char rec[96];
        std::snprintf(rec, sizeof rec, " SLAB STEP:%5d TCUR:%10.4f ITERATION:%5d", std::stoi(step), std::stod(tcur),
                      std::stoi(m[1]));
        want.emplace_back(rec);
      }
    }
  }
  ASSERT_GE(want.size(), 2u) << file("in.slg");
  // The slab's records, in the order written, each under the case's heading.
  std::vector<std::string> got;
  const std::vector<std::string> lines = testutil::lines_of(records);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind(" SLAB STEP:", 0) != 0) continue;
    EXPECT_EQ(lines[i - 1].rfind("- ANALYSIS FOR LOAD CASE   1/  1 ( 1/", 0), 0u) << lines[i - 1];
    EXPECT_EQ(lines[i - 1].substr(lines[i - 1].size() - 7), " proc.)") << lines[i - 1];
    got.push_back(lines[i]);
  }
  EXPECT_EQ(got, want) << records;
}

// Several load cases: each case writes and solves a slab model of its own (NAME-caseK),
// and the listing of each is the listing of a run of that case alone. Under each case's
// heading the results and the summary name that case's listing, step data and log, where
// a rigid cap's pile tables would stand; no empty pile table is left.
TEST_F(CapSlabRun, EachCaseSolvesItsOwnModel) {
  const std::vector<Load> loads = {{3000.0, 0, 0, 0, 0, 500.0}, {0, 300.0}, {3000.0, 0, 0, 400.0}};
  std::vector<std::string> alone;
  for (const Load& l : loads) {
    ASSERT_EQ(run(input(2, 3e7, l)), 0);
    ASSERT_EQ(run(input(1, 3e7, l)), 0);
    alone.push_back(file("in.slt"));
    ASSERT_NE(alone.back().find("PILE HEADS AT THE FINAL DISPLACEMENT"), std::string::npos);
  }
  ASSERT_EQ(run(input(2, 3e7, loads)), 0);
  ASSERT_EQ(run(input(1, 3e7, loads)), 0) << file("out.log");
  for (std::size_t k = 0; k < loads.size(); ++k) {
    const std::string tag = "in-case" + std::to_string(k + 1);
    EXPECT_TRUE(std::filesystem::exists(path(tag + ".sfe"))) << tag;
    EXPECT_EQ(file(tag + ".slt"), alone[k]) << tag;
  }
  for (const char* report : {"out.res", "out.sum"}) {
    const std::string text = file(report);
    EXPECT_EQ(text.find("TABLE I"), std::string::npos) << report;
    std::size_t at = 0;
    for (int k = 1; k <= 3; ++k) {
      const std::string own = "in-case" + std::to_string(k);
      at = text.find("LOAD CASE :     " + std::to_string(k), at);
      ASSERT_NE(at, std::string::npos) << report << k;
      const std::size_t line = text.find("     CAP SLAB: THE RESULTS OF THE SLAB AND ITS PILE HEADS ARE IN ", at);
      ASSERT_NE(line, std::string::npos) << report << k;
      EXPECT_EQ(text.substr(line, text.find('\n', line) - line),
                "     CAP SLAB: THE RESULTS OF THE SLAB AND ITS PILE HEADS ARE IN " + own + ".slt (STEP DATA " + own +
                    ".sst, LOG " + own + ".slg)")
          << report;
      const std::size_t next = text.find("LOAD CASE :     " + std::to_string(k + 1), at);
      if (next != std::string::npos) {
        EXPECT_LT(line, next) << report << k;
      }
    }
  }
  // Each case's status line follows its heading.
  const std::string sta = file("out.sta");
  for (int k = 1; k <= 3; ++k)
    EXPECT_NE(sta.find("LOAD CASE :     " + std::to_string(k) + "\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
              std::string::npos)
        << sta;
}


// A load that falls inside a jump of a pile's force. The slab of examples/cap_slab.inp made
// 0.3 m thick and meshed 8 x 8, the piles on corners that four elements share, under FX 1067.1
// kN, FY 106.71 kN and MX 160.065 kN m in one increment: the lateral solution of pile 3 closes
// (pile tolerance 1e-5 m) after four iterations below some head movement and after five beyond
// it, and its force jumps there (by some 0.2 kN and 0.3 kN m). Between about 0.9995 and 1.0005
// of this load no state carries the load: the iteration swung between the two sides of the
// jump until the iteration limit, every attempt at the full load did the same, and the case
// ended with "2 SOLUTION AT 98.44 % OF THE TOTAL LOAD" after 725 iterations. It now completes
// in its one increment within a few iterations more than the loads beside it, which converge
// as before (at 0.99925 and 1.00075 of the load, without a swing): each pile's forces and
// moments within 0.3 (kN, kN m) of the mean of theirs, about half the jump and the change
// between them, and the pile heads carrying the load within as much.
TEST_F(CapSlabRun, LoadInsideAJumpOfAPileForceIsCarriedToTheFullLoad) {
  Cap cap;
  cap.thick = 0.3;
  cap.mesh = 8;
  cap.first = 1.0;
  const std::vector<Load> loads = {{1066.3, 106.63, 0.0, 159.945}, {1067.1, 106.71, 0.0, 160.065},
                                   {1067.9, 106.79, 0.0, 160.185}};
  ASSERT_EQ(run(input(2, 3e7, loads, 0.01, 90.0, cap)), 0);
  ASSERT_EQ(run(input(1, 3e7, loads, 0.01, 90.0, cap)), 0) << file("out.log");
  const std::string sta = file("out.sta");
  std::vector<HeadTable> t;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NE(sta.find("LOAD CASE :     " + std::to_string(k) + "\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
              std::string::npos)
        << sta;
    const std::string tag = "in-case" + std::to_string(k);
    const std::string slg = file(tag + ".slg");
    const std::vector<Attempt> tried = attempts_of(slg);
    ASSERT_EQ(tried.size(), 1u) << slg;
    EXPECT_LE(tried[0].iterations, k == 2 ? 12 : 5) << slg;
    EXPECT_EQ(slg.find("THE CORRECTION SWINGS BACK OVER THE LAST ONE") != std::string::npos, k == 2) << slg;
    t.push_back(head_table(file(tag + ".slt")));
    ASSERT_EQ(t.back().force.size(), 4u) << file(tag + ".slt");
    ASSERT_TRUE(t.back().has_sum && t.back().has_load);
  }
  for (std::size_t p = 0; p < 4; ++p)
    for (std::size_t i = 1; i <= 6; ++i)
      EXPECT_NEAR(t[1].force[p][i], 0.5 * (t[0].force[p][i] + t[2].force[p][i]), 0.3) << "pile " << p + 1 << " " << i;
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t[1].sum[i], t[1].load[i], 0.3) << i;
}

// The numbers of a pile's warning in the runtime log ("** WARNING **  APPARENT FAILURE IN
// BEARING ..." for pile p, its second line "AX. DISP.= d > e  AX. FORCE= f"): d, e and f;
// empty when the log names no such pile.
std::vector<double> failure_of(const std::string& log, int pile) {
  char head[96];
  std::snprintf(head, sizeof head, "APPARENT FAILURE IN BEARING    ,  PILE GROUP%5d", pile);
  const std::size_t at = log.find(head);
  if (at == std::string::npos) return {};
  const std::size_t next = log.find('\n', at) + 1;
  std::string line = log.substr(next, log.find('\n', next) - next);
  for (const char* word : {"AX. DISP.=", ">", "AX. FORCE="})
    if (const std::size_t w = line.find(word); w != std::string::npos) line.replace(w, std::strlen(word), " ");
  return numbers(line);
}

// A slab whose iteration comes to rest at a jump of a pile's force, out of balance by the
// jump: the slab of examples/cap_slab.inp made 0.3 m thick and meshed 8 x 8, under FX 1600
// kN, FY 160 kN and MX 240 kN m in one increment. At the pile tolerance 1e-2 m the jumps are
// large, and the pile heads carry FY 155.2 kN of 160 (3e-3 of the largest force, 1600 kN):
// within the 1 % of the slab's balance test, so the case completes, and it did so without a
// word. The listing (under the rows SUM and LOAD) and the runtime log now name each
// component that misses by more than 1e-3 of the load's largest force, the moments counted
// as forces at the mesh's largest extent (4 m), with both values and the miss, and the
// advice; the status stays. At the tolerance 1e-5 m the same slab misses by far less, and
// nothing is said.
TEST_F(CapSlabRun, PileForcesThatMissTheLoadAreSaid) {
  Cap cap;
  cap.thick = 0.3;
  cap.mesh = 8;
  cap.first = 1.0;
  const Load l{1600.0, 160.0, 0.0, 240.0};
  const std::string head = "** WARNING **  CAP SLAB: THE PILE FORCES MISS THE LOAD OF THE LEVEL REACHED BY MORE THAN "
                           "1E-3 OF ITS LARGEST FORCE: ";
  const std::string advice =
      "TIGHTEN THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) TENFOLD, FROM 0.01 TO 0.001 OR FINER, WHICH MAKES "
      "THE JUMPS SMALLER; THE PILE TOLERANCE IS THE INPUT'S, NOT THE SLAB MODEL'S, AND TAKES EFFECT AS IT STANDS";
  for (const char* tolerance : {"0.01", "0.00001"}) {
    SCOPED_TRACE(tolerance);
    cap.tolerance = tolerance;
    ASSERT_EQ(run(input(2, 3e7, l, 0.01, 90.0, cap)), 0);
    ASSERT_EQ(run(input(1, 3e7, l, 0.01, 90.0, cap)), 0) << file("out.log");
    EXPECT_NE(file("out.sta").find("\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"), std::string::npos)
        << file("out.sta");
    const std::string slt = file("in.slt"), log = file("out.log");
    const HeadTable t = head_table(slt);
    ASSERT_TRUE(t.has_sum && t.has_load) << slt;
    // The components beyond 1e-3 of the largest force by the rows of the listing, the
    // moments over the 4 m side.
    std::string named;
    for (std::size_t i = 0; i < 6; ++i) {
      const double arm = i < 3 ? 1.0 : 4.0, miss = t.sum[i] - t.load[i];
      if (std::fabs(miss) <= 1e-3 * l.fx * arm) continue;
      static const char* const kNames[6] = {"FX", "FY", "FZ", "MX", "MY", "MZ"};
      char text[112];
      std::snprintf(text, sizeof text, "%s%s %.6G AGAINST %.6G (MISS %.3G)", named.empty() ? "" : "; ", kNames[i],
                    t.sum[i], t.load[i], miss);
      named += text;
    }
    const bool loose = std::string(tolerance) == "0.01";
    if (!loose) {
      EXPECT_EQ(named, "");
      for (const std::string* text : {&slt, &log}) EXPECT_EQ(text->find("THE PILE FORCES MISS"), std::string::npos);
      continue;
    }
    ASSERT_NE(named.find("FY 155."), std::string::npos) << named;
    // Under the rows SUM and LOAD and their note in the listing; in the runtime log.
    const std::size_t note = slt.find("LOAD: THE LOAD OF THE CASE AT THE ORIGIN AT   100.00 % OF THE TOTAL\n");
    ASSERT_NE(note, std::string::npos) << slt;
    const std::size_t said = slt.find("\n\n     " + head + named + "\n", note);
    EXPECT_EQ(said, slt.find('\n', note)) << slt.substr(note);
    EXPECT_NE(slt.find("                    " + advice + "\n", note), std::string::npos) << slt.substr(note);
    const std::size_t at = log.find("\n     " + head + named + "\n");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("\n                    " + advice + "\n", at), std::string::npos) << log;
  }
}

// A pile pushed through the soil under a soft slab: 3000 kN at the centre of a slab 4 m
// square and 0.2 m thick (meshed 8 x 8) on five piles, the first at the centre under the
// load. The centre pile takes the load until it passes the end of its load-settlement
// curve (5.46 cm, 2221 kN), then carries nothing (control value 19 = 0), and the four
// others carry 750 kN each; the case completes with the first pile 7.40 m down (E = 1e5
// kPa), or 24.7 m down (E = 3e4 kPa), beyond its length of 15 m: no word in any file. The
// state reported now names that pile beyond the end of its curve as the rigid cap's
// ending does (the short warning and the pile's own in the runtime log, the long warning
// and the pile's own in the results), with its displacement, that of the listing, and the
// softer slab's state is beyond the range of the model (in the runtime log, the results
// and the summary, its translation that of the pile's head, against the pile's length).
// The status line stays.
TEST_F(CapSlabRun, PlungedPileIsNamedAsUnderTheRigidCap) {
  Cap cap;
  cap.thick = 0.2;
  cap.mesh = 8;
  cap.centre = true;
  const Load l{3000.0};
  for (const double e : {1e5, 3e4}) {
    SCOPED_TRACE(e);
    ASSERT_EQ(run(input(2, e, l, 0.01, 90.0, cap)), 0);
    ASSERT_EQ(run(input(1, e, l, 0.01, 90.0, cap)), 0) << file("out.log");
    EXPECT_NE(file("out.sta").find("\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"), std::string::npos)
        << file("out.sta");
    const HeadTable t = head_table(file("in.slt"));
    ASSERT_EQ(t.disp.size(), 5u) << file("in.slt");
    const double down = t.disp[0][1];
    ASSERT_GT(down, 1.0);
    EXPECT_NEAR(t.force[0][1], 0.0, 1e-6);
    const std::string log = file("out.log"), res = file("out.res"), sum = file("out.sum");
    for (const std::string* text : {&log, &res}) {
      EXPECT_NE(text->find("** WARNING **  SOME PILES MAY FAIL IN BEARING!"), std::string::npos) << *text;
      const std::vector<double> v = failure_of(*text, 1);
      ASSERT_EQ(v.size(), 3u) << *text;
      EXPECT_NEAR(v[0], down, 5e-4 * down);     // E12.4: four digits
      EXPECT_NEAR(v[1], 0.0546, 1e-4);  // the end of the curve (TABLE H)
      EXPECT_EQ(v[2], 0.0);
      for (int p = 2; p <= 5; ++p) EXPECT_TRUE(failure_of(*text, p).empty()) << p;
    }
    EXPECT_NE(res.find("AXIAL DISPLACEMENT ESTIMATED IS LARGER THAN"), std::string::npos) << res;
    const bool beyond = down > 15.0;
    for (const std::string* text : {&log, &res, &sum}) {
      const std::size_t at = text->find("** WARNING **  THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL");
      ASSERT_EQ(at != std::string::npos, beyond) << *text;
      if (!beyond) continue;
      const std::size_t line = text->find("CAP TRANSLATION", at);
      ASSERT_NE(line, std::string::npos);
      const auto v = numbers(text->substr(line + 15, text->find(", LONGEST PILE", line) - line - 15) + " " +
                             text->substr(text->find("LONGEST PILE", line) + 12, 14));
      ASSERT_EQ(v.size(), 2u) << text->substr(line, 80);
      EXPECT_NEAR(v[0], down, 1e-4 * down);
      EXPECT_DOUBLE_EQ(v[1], 15.0);
    }
  }
}


// The advice under a miss of the pile forces follows what removes the miss, its cause told
// from the state; each advice is followed as it reads, and the miss is gone. Three slabs
// whose state misses its load by more than 1e-3 of its largest force:
//  - at a jump of a pile's force: the slab of examples/cap_slab.inp 0.3 m thick, meshed
//    8 x 8, under FX 1600 kN, FY 160 kN and MX 240 kN m in one step at the pile tolerance
//    1e-2 m misses FY by 4.8 kN, within what its pile forces move by where their solutions
//    close a thousand times finer; the tolerance tenfold finer, in the solving input alone
//    (it is not the model's), misses nothing;
//  - with a plunged pile: a slab 0.2 m thick of E = 2e4 kPa, meshed 8 x 8, on five piles,
//    the first at the centre under FX 3200 kN, which plunges (39 m down): the slab's
//    convergence test, relative to that movement, passed a state that misses FX by 3.3 kN
//    in an increment of 0.5, at the tolerance 1e-5 m as at 1e-8 m. The steps advised, a
//    first step of 0.0488 and a smallest one of 0.01 (the model's, below a quarter of the
//    first) in a model written again, miss nothing;
//  - a slab far softer than its piles: E = 100 kPa, 0.3 m thick, on the four piles in soft
//    clay, under 2000 kN, 200 kN and MX 400 kN m, stops at 3.12 % with its piles carrying
//    FY 5.82 kN of 6.25, on the pile tolerance (its steps went on finer and gained
//    nothing). It was told "THE SLAB'S ITERATION CAME TO REST OUT OF BALANCE, AS AT A JUMP
//    OF A PILE'S FORCE / TIGHTEN THE PILE TOLERANCE", which followed (1e-6 m) converged no
//    increment at all. The slab moves some 260,000 times as far as its pile heads, and its
//    own convergence test passed the state: the modulus advised, 30,000 times higher (the
//    factor that brings its bending beyond its heads, 2.58e5 - 1, down to 9) in a model
//    written again, misses nothing (a hundred times higher, the advice of the last release,
//    reached 25.00 % and missed nothing there either).
struct Follow {
  Cap cap;
  double e;
  bool rewrite;  // the model written again from the input that follows the advice
};

struct MissCase {
  const char* name;
  Cap cap;
  double e;
  Load load;
  bool plunges;             // a pile of the state is beyond the end of its curve
  const char* cause;        // the end of the warning's second line, as a pattern
  const char* advice;       // its third line
  Follow helps;             // the advice followed as it reads
  int old_status;           // the status of the old advice followed ("TIGHTEN THE PILE TOLERANCE")
  const char* old;          // its pile tolerance, where it was wrong
};

void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }

Cap miss_cap(double thick, bool centre, const char* tolerance, double first,
             Cap::Soil soil = Cap::Soil::Sand, int mesh = 8) {
  Cap c;
  c.thick = thick;
  c.mesh = mesh;
  c.centre = centre;
  c.tolerance = tolerance;
  c.first = first;
  c.soil = soil;
  return c;
}

class MissAdvice : public CapSlabRun, public ::testing::WithParamInterface<MissCase> {
 protected:
  // The model written from (e, cap), then solved from (e2, cap2): the warning's lines in
  // the listing after its rows SUM and LOAD (empty when it has none) and the status.
  std::vector<std::string> warning(double e, const Cap& cap, double e2, const Cap& cap2, double stepmin, int& status) {
    const MissCase& c = GetParam();
    EXPECT_EQ(run(input(2, e, c.load, stepmin, 90.0, cap)), 0);
    status = run(input(1, e2, c.load, stepmin, 90.0, cap2));
    return status == 0 ? miss_warning(file("in.slt")) : std::vector<std::string>{};
  }
};

TEST_P(MissAdvice, AdviceIsTheRemedyThatRemovesTheMiss) {
  const MissCase& c = GetParam();
  int status = -1;
  const std::vector<std::string> said = warning(c.e, c.cap, c.e, c.cap, 0.01, status);
  ASSERT_EQ(status, 0) << file("out.log");
  ASSERT_EQ(said.size(), 3u) << file("in.slt");
  const std::string note = "(SUM AGAINST LOAD, THE MOMENTS AS FORCES AT THE MESH'S LARGEST EXTENT): ";
  EXPECT_TRUE(std::regex_match(said[1], std::regex("                    " + std::regex_replace(
                                                       note, std::regex(R"([()])"), R"(\$&)") + c.cause)))
      << said[1];
  EXPECT_EQ(said[2], std::string("                    ") + c.advice);
  // The runtime log says it in the same words.
  const std::string log = file("out.log");
  for (const std::string& l : said) EXPECT_NE(log.find("\n" + l + "\n"), std::string::npos) << l;
  // The cause as the run's other words give it: a pile beyond its curve named or not.
  EXPECT_EQ(log.find("APPARENT FAILURE IN BEARING") != std::string::npos, c.plunges) << log;
  // The advice followed as it reads removes the miss.
  const double stepmin = c.helps.cap.first < 0.01 ? c.helps.cap.first : 0.01;
  const std::vector<std::string> after = c.helps.rewrite
                                             ? warning(c.helps.e, c.helps.cap, c.helps.e, c.helps.cap, stepmin, status)
                                             : warning(c.e, c.cap, c.helps.e, c.helps.cap, stepmin, status);
  ASSERT_EQ(status, 0) << file("out.log");
  EXPECT_TRUE(after.empty()) << file("in.slt");
  EXPECT_NE(file("in.slt").find("PILE HEADS AT THE FINAL DISPLACEMENT"), std::string::npos) << file("in.slt");
  // The old advice, where it was wrong, followed: the miss stays or the solution is lost.
  if (c.old) {
    Cap tighter = c.cap;
    tighter.tolerance = c.old;
    const std::vector<std::string> old = warning(c.e, c.cap, c.e, tighter, 0.01, status);
    EXPECT_EQ(status, c.old_status) << file("out.log");
    if (status == 0) {
      EXPECT_EQ(old.size(), 3u) << file("in.slt");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MissAdvice,
    ::testing::Values(
        MissCase{"AtAJump", miss_cap(0.3, false, "0.01", 1.0), 3e7, {1600.0, 160.0, 0.0, 240.0}, false,
                 "THE SLAB'S ITERATION CAME TO REST OUT OF BALANCE, AS AT A JUMP OF A PILE'S FORCE: THE MISS LIES "
                 "WITHIN WHAT THE STATE'S PILE FORCES MOVE BY WHERE THEIR SOLUTIONS CLOSE A THOUSAND TIMES FINER",
                 "TIGHTEN THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) TENFOLD, FROM 0.01 TO 0.001 OR FINER, "
                 "WHICH MAKES THE JUMPS SMALLER; THE PILE TOLERANCE IS THE INPUT'S, NOT THE SLAB MODEL'S, AND TAKES "
                 "EFFECT AS IT STANDS",
                 {miss_cap(0.3, false, "0.001", 1.0), 3e7, false}, 0, nullptr},
        MissCase{"WithAPlungedPile", miss_cap(0.2, true, "0.00001", 1.0), 2e4, {3200.0}, true,
                 "A PILE BEYOND THE END OF ITS CURVE MOVED THE SLAB SO FAR THAT ITS CONVERGENCE TEST, RELATIVE TO "
                 "THAT MOVEMENT, PASSED A STATE OUT OF BALANCE BEYOND ANY JUMP OF A PILE'S FORCE",
                 "TAKE SMALLER LOAD STEPS: A FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) OF 0.0488 (THE STATE'S "
                 "INCREMENT WAS 0.5000) AND A SMALLEST ONE (VALUE 4) OF 0.0100, IN A SLAB MODEL WRITTEN AGAIN WITH THE "
                 "CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED (THE STEPS ARE THE MODEL'S); NEVER BELOW "
                 "0.0001, THE SMALLEST STEP THE MODEL HOLDS. IT COSTS SOME 21 STEPS TO THE LEVEL NOW REACHED (100.00 "
                 "%), AND THE PLUNGING PILE MAY STOP THE SMALLER STEPS BELOW THAT LEVEL: THEN A STIFFER SLAB IS THE "
                 "OTHER WAY",
                 {miss_cap(0.2, true, "0.00001", 0.0488), 2e4, true}, 0, nullptr},
        MissCase{"SlabFarSofterThanItsPiles", miss_cap(0.3, false, "0.00001", 0.25, Cap::Soil::SoftClay, 4), 100.0,
                 {2000.0, 200.0, 0.0, 400.0}, false,
                 R"(THE SLAB'S CONVERGENCE TEST, RELATIVE TO THE MOVEMENT OF A SLAB FAR SOFTER THAN ITS PILES \(IT )"
                 R"(MOVES [0-9.E+]+ TIMES AS FAR AS THEIR HEADS\), PASSED A STATE OUT OF BALANCE)",
                 "NO SETTING OF THE CASE IS SURE TO REMOVE SUCH A MISS (A FINER PILE TOLERANCE OR OTHER LOAD STEPS "
                 "ONLY MOVE WHERE THE SLAB COMES TO REST, OR LOSE THE SOLUTION); A FAR STIFFER SLAB MAKES IT SMALLER "
                 "IN PROPORTION: ITS MODULUS SLABE 30000 TIMES HIGHER (3E+06 IN PLACE OF 100: THE SLAB MOVES 2.58E+05 "
                 "TIMES AS FAR AS ITS PILE HEADS, SO STIFFER ABOUT TEN TIMES AT MOST), IN A SLAB MODEL WRITTEN AGAIN "
                 "WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED (THE MODULUS IS THE MODEL'S); IT MAY "
                 "REACH ANOTHER LEVEL, WHERE A MISS MAY REMAIN: ITS OWN WARNING THEN GIVES THE FIGURE OF A SECOND ROUND",
                 {miss_cap(0.3, false, "0.00001", 0.25, Cap::Soil::SoftClay, 4), 3e6, true}, kStatusSlabFailed,
                 "0.000001"}),
    [](const ::testing::TestParamInfo<MissCase>& i) { return std::string(i.param.name); });

}  // namespace
namespace {

// A soft slab on soft clay: the 4 m slab 0.2 m thick of E = 3e5 kPa meshed 4 x 4, on five
// piles inside its elements (one at Y, Z = 0.3, 0.2 m, four at +-1.3 m) in a clay of
// c = 40 kPa, under 1,500 kN down, 150 kN along Y and 300 kN m about X. At the pile
// tolerance 1e-5 m a pile's force jumps by some tenths of a kN where its lateral solution
// closes one iteration sooner or later, and the soft slab turns those jumps into
// corrections of millimetres: its iteration wandered and diverged from the first steps on,
// and the solution stopped at "2 SOLUTION AT 4.69 % OF THE TOTAL LOAD", where the same
// model with the pile tolerance 1e-8 m carries the whole load. The steps now
// go on from where they stopped on pile solutions closed finer, and reach that level
// within one smallest increment (1/64: steps of 0.25 halved above the smallest, 0.01),
// the slab log and the runtime log saying so.
class SoftClaySlab : public CapSlabRun {
 protected:
  static std::string text(int slabopt, double piletol, const Load& load = Load{1500.0, 150.0, 0.0, 300.0},
                          double e = 3e5, double first = 0.25, double thick = 0.2) {
    Cap cap;
    cap.first = first;
    cap.thick = thick;
    cap.pile = 1.3;
    cap.centre = true;
    std::string s = input(slabopt, e, load, 0.01, 90.0, cap);
    const auto swap = [&s](const std::string& from, const std::string& to) {
      const std::size_t at = s.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      s.replace(at, from.size(), to);
    };
    swap("\n0.0 0.0 0.0 0.0 90.0 0.0 0.0\n", "\n0.0 0.3 0.2 0.0 90.0 0.0 0.0\n");
    swap("\n1 4\n0.0 20.0\n2 9\n8.6 0.0 35.0 0.0 0.0 0.0 0.0 76.6 7180.0\n8.6 0.0 35.0 0.0 0.0 0.0 0.0 76.6 7180.0\n",
         "\n1 1\n0.0 20.0\n2 9\n8.0 40.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n8.0 40.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n");
    std::ostringstream tol;
    tol << "\n0.0001 " << piletol << ' ';
    swap("\n0.0001 0.00001 ", tol.str());
    return s;
  }
  // The model of `text` (option 2), then its solution with every pile solution closed
  // finely from the first step, in place of the slab stage: the level it reaches.
  double level_closed_finely(const std::string& model, const std::string& solve) {
    if (run(model) != 0) {
      ADD_FAILURE() << file("out.log");
      return -1.0;
    }
    double reached = -1.0;
    auto probe = [&](RunContext& c, std::span<const double, 6> resultant, int&) {
      slab::GroupPileResponse piles(c);
      if (!piles.response().refine()) return;
      const std::array<double, 6> l{resultant[0], resultant[1], resultant[2], resultant[3], resultant[4], resultant[5]};
      slab::SlabFemSetup setup;
      setup.dir = c.run.workdir;
      setup.piles = &piles.response();
      setup.load = &l;
      slab::SlabFemResult res;
      if (slab::SLABFEM(c, setup, &res) && res.refined < 0.0) reached = res.level;
    };
    EXPECT_EQ(run(solve, nullptr, probe), 0) << file("out.log");
    return reached;
  }
  // The level of the case's status line (1 when it completed); -1 when it has none.
  double level() {
    const std::string sta = file("out.sta");
    if (sta.find("\n    1 ANALYSIS COMPLETED\n") != std::string::npos) return 1.0;
    const std::size_t at = sta.find("    2 SOLUTION AT ");
    if (at == std::string::npos) return -1.0;
    return std::stod(sta.substr(at + 18, 8)) / 100.0;
  }
};

TEST_F(SoftClaySlab, ReachesTheLevelOfTheModelClosedFinely) {
  ASSERT_EQ(run(text(2, 1e-5)), 0) << file("out.log");
  ASSERT_EQ(run(text(1, 1e-8)), 0) << file("out.log");
  const double fine = level();
  ASSERT_EQ(fine, 1.0) << file("out.sta");
  ASSERT_EQ(run(text(1, 1e-5)), 0) << file("out.log");
  const double reached = level();
  EXPECT_NEAR(reached, fine, 1.0 / 64.0 + 1e-4) << file("in.slg");
  const std::string slg = file("in.slg"), log = file("out.log");
  const std::size_t at = slg.find("THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: THEY GO ON FROM TIME ");
  ASSERT_NE(at, std::string::npos) << slg;
  EXPECT_EQ(slg.find("error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"), slg.find("error, REQUIRED", at)) << slg;
  EXPECT_NE(log.find("CAP SLAB: THE STEPS STOPPED AT "), std::string::npos) << log;
  EXPECT_NE(log.find(" % OF THE LOAD AND WENT ON FROM THERE ON PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE "
                     "TOLERANCE, WHOSE FORCES JUMP LESS"),
            std::string::npos)
      << log;
  // The piles carry the load of the level reached.
  const HeadTable t = head_table(file("in.slt"));
  ASSERT_TRUE(t.has_sum && t.has_load) << file("in.slt");
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], t.load[i], 0.01 * t.load[0]) << i;
}

}  // namespace

namespace {

// The figure docs/input.md quotes for this slab under 2,000 kN down, 200 kN along Y and
// 400 kN m about X: the same model closed to 1e-8 m stops at 78.12 % of the load, and at
// the pile tolerance 1e-5 m, where the steps stopped at 3.12 %, they now go on to the same
// level within one smallest increment.
// A level reached after the steps went on from where they stopped lies on the grid of the
// first step and its halvings counted from that level, not from the start: under 3000 kN
// down in a first step of 1.0 the steps stop at 3/64 of the load (4.69 %) and go on from
// there with the whole rest of the load (95.31 %) as their first increment, halved down
// to 29/64 of it: 3/64 + 61/64 x 29/64 = 47.88 %, which no multiple of 1/64 is.
TEST_F(SoftClaySlab, LevelAfterTheStepsWentOnLiesOnTheGridFromWhereTheyStopped) {
  const Load l{3000.0};
  ASSERT_EQ(run(text(2, 1e-5, l, 3e5, 1.0)), 0) << file("out.log");
  ASSERT_EQ(run(text(1, 1e-5, l, 3e5, 1.0)), 0) << file("out.log");
  EXPECT_NE(file("out.log").find("CAP SLAB: THE STEPS STOPPED AT     4.69 % OF THE LOAD"), std::string::npos)
      << file("out.log");
  const double stop = 3.0 / 64.0, want = stop + (1.0 - stop) * 29.0 / 64.0;
  EXPECT_NEAR(level(), want, 5e-5) << file("out.sta");
  EXPECT_GT(std::fabs(level() * 64.0 - std::round(level() * 64.0)), 0.1) << level();
}

TEST_F(SoftClaySlab, TheDocumentsSlabReachesTheLevelOfTheModelClosedFinely) {
  const Load l{2000.0, 200.0, 0.0, 400.0};
  ASSERT_EQ(run(text(2, 1e-5, l)), 0) << file("out.log");
  ASSERT_EQ(run(text(1, 1e-8, l)), 0) << file("out.log");
  const double fine = level();
  EXPECT_NEAR(fine, 0.7812, 1e-9) << file("out.sta");
  ASSERT_EQ(run(text(1, 1e-5, l)), 0) << file("out.log");
  EXPECT_NEAR(level(), fine, 1.0 / 64.0 + 1e-4) << file("in.slg");
  EXPECT_NE(file("out.log").find("CAP SLAB: THE STEPS STOPPED AT "), std::string::npos) << file("out.log");
}

}  // namespace

namespace {

// A slab too soft for the roughness of its pile forces from its first step: the slab of
// the soft-clay test made of E = 1e4 kPa, under 2,000 kN down, 200 kN along Y and 400 kN m
// about X. At the pile tolerance 1e-5 m no increment converged, down to the smallest
// (1/64 of the load), and the case ended with the slab-failure status (106), where the
// same model with its piles closed at a thousandth of the tolerance from the first step
// carries 35.94 % of the load (the figure docs/input.md and README quote). Where no
// increment converged, the steps go on from the start on pile solutions closed so, and
// reach that model's level within one smallest increment, the slab log and the runtime
// log saying so.
TEST_F(SoftClaySlab, NoStepConvergedGoesOnFromTheStartToTheLevelOfTheModelClosedFinely) {
  const Load l{2000.0, 200.0, 0.0, 400.0};
  const double fine = level_closed_finely(text(2, 1e-5, l, 1e4), text(1, 1e-5, l, 1e4));
  ASSERT_GT(fine, 0.0);
  EXPECT_NEAR(fine, 0.3594, 1e-4);
  ASSERT_EQ(run(text(2, 1e-5, l, 1e4)), 0) << file("out.log");
  ASSERT_EQ(run(text(1, 1e-5, l, 1e4)), 0) << file("out.log") << file("in.slg");
  EXPECT_NEAR(level(), fine, 1.0 / 64.0 + 1e-4) << file("in.slg");
  EXPECT_NE(file("in.slg").find("THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: THEY GO ON FROM TIME    0.0000 WITH "
                                "THE PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE TOLERANCE"),
            std::string::npos)
      << file("in.slg");
  EXPECT_NE(file("out.log").find("CAP SLAB: THE STEPS STOPPED AT     0.00 % OF THE LOAD AND WENT ON FROM THERE ON "),
            std::string::npos)
      << file("out.log");
  // The piles carry the load of the level reached.
  const HeadTable t = head_table(file("in.slt"));
  ASSERT_TRUE(t.has_sum && t.has_load) << file("in.slt");
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], t.load[i], 1e-3 * t.load[0]) << i;
}

// A second try that gains nothing: the soft-clay slab under twice the documents' load
// (4,000 kN down, 400 kN along Y, 800 kN m about X) stops at 39.06 % of the load at the
// pile tolerance, and again there on pile solutions closed finer. The state reported is
// the one that converged at the pile tolerance, and its pile forces were worked out under
// the finer closure: they missed its load by 0.076 kN along Y (SUM 156.326 against LOAD
// 156.250 kN). They are now those of the closure it converged under, and balance the load
// of the level, worked out here from the case's load, as the solution without the second
// try did: each force within 2e-5 of the largest, each moment so at the 4 m side.
TEST_F(SoftClaySlab, FruitlessSecondTryReportsItsStateBalancedAsItConverged) {
  const Load l{4000.0, 400.0, 0.0, 800.0};
  ASSERT_EQ(run(text(2, 1e-5, l)), 0) << file("out.log");
  ASSERT_EQ(run(text(1, 1e-5, l)), 0) << file("out.log");
  const std::string slg = file("in.slg");
  const std::size_t at = slg.find("THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: THEY GO ON FROM TIME    0.3906 ");
  ASSERT_NE(at, std::string::npos) << slg;
  ASSERT_NEAR(level(), 0.3906, 1e-9) << file("out.sta");
  const HeadTable t = head_table(file("in.slt"));
  ASSERT_TRUE(t.has_sum) << file("in.slt");
  const double f = 0.390625;  // the level: 25/64 of the load
  const Six want{f * l.fx, f * l.fy, 0.0, f * l.mx, 0.0, 0.0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sum[i], want[i], 2e-5 * want[0] * (i < 3 ? 1.0 : 4.0)) << i;
}

// The finer closure is a thousandth of the pile tolerance: the lateral force of a pile in
// the soft clay, at head displacements along Y from 0.5 to 10 mm, against the same pile
// closed at 1e-4 of the tolerance (the solution evaluated directly with that closure).
// Closed at the tolerance (1e-5 m) the forces lie 0.16 kN off on the mean; refined, within
// a hundredth of that (a thousandth), where a closure of a tenth of the tolerance would
// leave a tenth of it. Closed at the tolerance again (unrefine), the forces are those closed at
// it before.
TEST_F(SoftClaySlab, FinerClosureIsAThousandthOfThePileTolerance) {
  double coarse = 0.0, refined = 0.0;
  int evaluated = 0;
  auto seam = [&](RunContext& ctx, int kind, int& status, std::span<double, 6> loadout, std::span<double, 6> dispout,
                  std::span<double, 6> load, std::span<double, 6> ptload, std::span<double, 6> ptdisp,
                  std::span<double, 3> ptcoord, std::span<int, 6> dofflags) {
    int index = 1;
    analysis::CAPSOLVE(ctx, kind, index, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags);
    ASSERT_EQ(status, 0);
    const int p = 2;
    std::array<double, 36> F{}, T{}, R{}, RT{};
    analysis::PILETRANS(ctx, p, F, T, R, RT);
    pile::PileRespScratch w;
    pile::PileEvents ev;
    slab::GroupPileResponse piles(ctx);
    for (int k = 1; k <= 20; ++k) {
      const Six u{1e-3, 5e-4 * k, 0.0, 0.0, 0.0, 0.0};
      Six fc{}, ff{}, fb{}, fr{};
      ASSERT_EQ(piles.response().force(p, u, fc), 0);
      ASSERT_TRUE(piles.response().refine());
      ASSERT_EQ(piles.response().force(p, u, ff), 0);
      piles.response().unrefine();
      ASSERT_EQ(piles.response().force(p, u, fb), 0);
      for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(fb[i], fc[i]) << k << ' ' << i;
      // The reference: the pile's solution closed at 1e-4 of the tolerance.
      auto& pc = ctx.state.pilecase;
      pc.closetol = 1e-4 * pc.piletol;
      ev.reset(p);
      int st = 0;
      pile::PILERESP(ctx, p, fr, u, R, RT, st, ev, w, ctx.state.pilecall);
      pc.closetol = 0.0;
      ASSERT_EQ(st, 0);
      coarse += std::fabs(fc[1] - fr[1]);
      refined += std::fabs(ff[1] - fr[1]);
      ++evaluated;
    }
  };
  ASSERT_EQ(run(text(0, 1e-5), seam), 0) << file("out.log");
  ASSERT_EQ(evaluated, 20);
  EXPECT_GT(coarse, 20 * 1e-3) << "the forces closed at the tolerance lie within 1e-3 kN";
  EXPECT_LT(refined, 1e-2 * coarse) << refined << " against " << coarse;
}

// A state that converged on pile solutions closed at a thousandth of the pile tolerance and
// misses its load: the jumps of those forces are a thousand times too small for such a
// miss, and it is the slab's own convergence test, relative to the movement of a slab far
// softer than its piles, that passed it (within the 1 % of the balance test). It was told
// "TIGHTEN THE PILE TOLERANCE ..., WHICH MAKES THE JUMPS SMALLER", which is no remedy. Two
// soft slabs of the soft-clay kind:
//  - E = 100 kPa, 0.3 m thick, under 3750 kN down, 375 kN along Y and 750 kN m about X,
//    stops at 1/64 of the load (1.56 %), its piles carrying FY 6.397 kN of 5.859; at a pile
//    tolerance a hundred times finer it converges no increment (status 106);
//  - E = 1e4 kPa, 0.2 m thick, under 8000 kN, 200 kN and 400 kN m, stops at 5/64 (7.81 %),
//    its piles carrying FY 14.23 kN of 15.625.
// A first step of 0.0625 leaves both misses as they were. The warning says so: no setting
// of the case is sure to remove such a miss; a far stiffer slab does (the slab moves
// thousands of times as far as its pile heads), and the modulus it gives, from how far the
// slab moves beside its heads, in a model written again, leaves none in either and carries
// the whole load (a hundred times higher, the last release's, left none either).
struct FineMissCase {
  const char* name;
  double e, thick;
  Load load;
  double level;        // the fraction of the load reached (a multiple of 1/64)
  const char* named;   // the component that misses, as the warning names it
  bool finer_loses;    // a pile tolerance a hundred times finer converges no increment
  const char* stiffer; // the slab's modulus, as the advice names it
  double after;        // the level reached with the modulus advised
};

void PrintTo(const FineMissCase& c, std::ostream* os) { *os << c.name; }

class FineClosureMiss : public SoftClaySlab, public ::testing::WithParamInterface<FineMissCase> {
 protected:
  // The model written, then solved: the status of the solving run.
  int solve(double piletol, double e, double first) {
    const FineMissCase& c = GetParam();
    if (run(text(2, piletol, c.load, e, first, c.thick)) != 0) {
      ADD_FAILURE() << file("out.log");
      return -1;
    }
    return run(text(1, piletol, c.load, e, first, c.thick));
  }
  // The warning's three lines in the listing: empty when it has none.
  std::vector<std::string> warning() {
    return miss_warning(file("in.slt"));
  }
};

TEST_P(FineClosureMiss, NoSettingIsSaidToRemoveItAndAStifferSlabDoes) {
  const FineMissCase& c = GetParam();
  ASSERT_EQ(solve(1e-5, c.e, 0.25), 0) << file("out.log");
  ASSERT_NEAR(level(), c.level, 5e-5) << file("out.sta");
  // The steps went on from where they stopped on the finer closure, and converged there.
  EXPECT_NE(file("out.log").find("CAP SLAB: THE STEPS STOPPED AT "), std::string::npos) << file("out.log");
  // The miss by hand: the piles' sum against the case's load at the level, beyond 1e-3 of
  // the largest force and within the 1 % of the balance test.
  const HeadTable t = head_table(file("in.slt"));
  ASSERT_TRUE(t.has_sum) << file("in.slt");
  const double scale = c.level * c.load.fx, fy = c.level * c.load.fy;
  EXPECT_GT(std::fabs(t.sum[1] - fy), 1e-3 * scale) << t.sum[1] << " against " << fy;
  EXPECT_LT(std::fabs(t.sum[1] - fy), 1e-2 * scale) << t.sum[1] << " against " << fy;
  const std::vector<std::string> said = warning();
  ASSERT_EQ(said.size(), 3u) << file("in.slt");
  EXPECT_NE(said[0].find(c.named), std::string::npos) << said[0];
  EXPECT_TRUE(std::regex_match(
      said[1], std::regex(R"(                    \(SUM AGAINST LOAD, THE MOMENTS AS FORCES AT THE MESH'S LARGEST )"
                          R"(EXTENT\): ON PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE TOLERANCE, WHOSE FORCES )"
                          R"(HARDLY JUMP, THE SLAB'S CONVERGENCE TEST, RELATIVE TO THE MOVEMENT OF A SLAB FAR SOFTER )"
                          R"(THAN ITS PILES \(IT MOVES [0-9.E+]+ TIMES AS FAR AS THEIR HEADS\), PASSED A STATE OUT OF )"
                          R"(BALANCE)")))
      << said[1];
  // The modulus advised: the factor the state gives times the slab's own.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      said[2], m,
      std::regex(R"(                    NO SETTING OF THE CASE IS SURE TO REMOVE SUCH A MISS \(A FINER PILE TOLERANCE )"
                 R"(OR OTHER LOAD STEPS ONLY MOVE WHERE THE SLAB COMES TO REST, OR LOSE THE SOLUTION\); A FAR STIFFER )"
                 R"(SLAB MAKES IT SMALLER IN PROPORTION: ITS MODULUS SLABE ([0-9.E+]+) TIMES HIGHER \(([0-9.E+]+) IN )"
                 R"(PLACE OF )" + std::string(c.stiffer) + R"(: THE SLAB MOVES [0-9.E+]+ TIMES AS FAR AS ITS PILE HEADS, )"
                 R"(SO STIFFER ABOUT TEN TIMES AT MOST\), IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 )"
                 R"(\(CONTROL VALUE 4\) BEFORE IT IS SOLVED \(THE MODULUS IS THE MODEL'S\); IT MAY REACH ANOTHER )"
                 R"(LEVEL, WHERE A MISS MAY REMAIN: ITS OWN WARNING THEN GIVES THE FIGURE OF A SECOND ROUND)")))
      << said[2];
  const double advised = std::stod(m[2]);
  EXPECT_NEAR(advised, std::stod(m[1]) * c.e, 1e-5 * advised);
  EXPECT_GE(advised, 100.0 * c.e);
  const std::string log = file("out.log");
  for (const std::string& l : said) EXPECT_NE(log.find("\n" + l + "\n"), std::string::npos) << l;
  // Other load steps leave the miss as it was.
  ASSERT_EQ(solve(1e-5, c.e, 0.0625), 0) << file("out.log");
  EXPECT_NEAR(level(), c.level, 5e-5) << file("out.sta");
  const std::vector<std::string> again = warning();
  ASSERT_EQ(again.size(), 3u) << file("in.slt");
  EXPECT_NE(again[0].find(c.named), std::string::npos) << again[0];
  // A finer pile tolerance, the advice it was given, loses the solution.
  if (c.finer_loses) {
    EXPECT_EQ(solve(1e-7, c.e, 0.25), kStatusSlabFailed) << file("out.sta");
  }
  // The advice followed: a far stiffer slab leaves no miss, and reaches a higher level;
  // where it stops below the load, its own ending gives the figure of a second round, which
  // followed comes within a sixteenth of the load of what the rigid cap carries, and never
  // beyond it (87.50 % and 40.62 %: the load is beyond the piles, as that ending says the
  // rigid cap tells).
  ASSERT_EQ(solve(1e-5, advised, 0.25), 0) << file("out.log");
  EXPECT_GT(level(), c.level) << file("out.sta");
  EXPECT_NEAR(level(), c.after, 5e-5) << file("out.sta");
  EXPECT_TRUE(warning().empty()) << file("in.slt");
  if (level() < 1.0) {
    const std::string flat = std::regex_replace(file("out.log"), std::regex("\n +"), " ");
    ASSERT_TRUE(std::regex_search(flat, m, std::regex(R"(SLABE [0-9.E+]+ TIMES HIGHER \(([0-9.E+]+) IN PLACE OF)")))
        << flat;
    const double e2 = std::stod(m[1]);
    ASSERT_EQ(run(text(0, 1e-5, c.load, c.e, 0.25, c.thick)), 0) << file("out.log");
    const double rigid = level();
    ASSERT_GT(rigid, 0.0) << file("out.sta");
    ASSERT_EQ(solve(1e-5, e2, 0.25), 0) << file("out.log");
    EXPECT_GT(level(), c.after) << file("out.sta");
    EXPECT_LE(level(), rigid + 1e-4) << file("out.sta");
    EXPECT_GE(level(), rigid - 1.0 / 16.0) << rigid;
    EXPECT_TRUE(warning().empty()) << file("in.slt");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slabs, FineClosureMiss,
    ::testing::Values(FineMissCase{"Modulus100", 100.0, 0.3, {3750.0, 375.0, 0.0, 750.0}, 1.0 / 64.0,
                                   "FY 6.39742 AGAINST 5.85937 (MISS 0.538)", true, "100", 0.4219},
                      FineMissCase{"Modulus1e4", 1e4, 0.2, {8000.0, 200.0, 0.0, 400.0}, 5.0 / 64.0,
                                   "FY 14.2301 AGAINST 15.625 (MISS -1.39)", false, "10000", 0.1875}),
    [](const ::testing::TestParamInfo<FineMissCase>& i) { return std::string(i.param.name); });

}  // namespace
namespace {

// Each advice followed as it reads, around the soft slab of docs/input.md (the 4 m slab on
// five piles in soft clay under 1,500 kN, 150 kN and 300 kN m), its soil and thickness
// varied, and the level reached after it:
//  - 0.15 m of E = 300 kPa stops at 2/64 with its piles missing the load: its slab moves
//    some 14,000 times as far as its pile heads, and the modulus advised (the factor that
//    brings that bending down to nine times the heads' movement) carries the whole load
//    without a miss; the last release's hundred times reached 48.44 %;
//  - 0.15 m of E = 3,000 kPa stops at 4/64 with its piles balancing the load, where the last
//    release said only how its last attempt ended: the rigid cap carries the whole load, and
//    the modulus advised carries it too;
//  - 0.15 m of E = 3e4 kPa on a clay of unit weight 6 stops at 7/64: the modulus advised
//    raises the level to 92.38 %, where its own ending advises a second round, which carries
//    the whole load (the advice says it may stop again and that its ending then says what to
//    do).
struct FollowCase {
  const char* name;
  double e, thick;
  bool light;         // the clay's unit weight 6 in place of 8 kN/m3
  bool misses;        // the state reached misses its load (else a partial stop that does not)
  double before;      // the level it reaches
  double after;       // the level of the advice followed once
  bool second_round;  // that level's own ending advises again, and followed it completes
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class AdviceFollowed : public SoftClaySlab, public ::testing::WithParamInterface<FollowCase> {
 protected:
  int pair(double e) {
    const FollowCase& c = GetParam();
    auto with_soil = [&c](std::string t) {
      if (c.light) t = std::regex_replace(t, std::regex("\n8\\.0 40\\.0 "), "\n6.0 40.0 ");
      return t;
    };
    const Load load{1500.0, 150.0, 0.0, 300.0};
    if (run(with_soil(text(2, 1e-5, load, e, 0.25, c.thick))) != 0) {
      ADD_FAILURE() << file("out.log");
      return -1;
    }
    return run(with_soil(text(1, 1e-5, load, e, 0.25, c.thick)));
  }
  // The runtime log, its lines as one text (the reasons are broken over lines).
  std::string flat_log() { return std::regex_replace(file("out.log"), std::regex("\n +"), " "); }
  // The modulus the runtime log advises ("... (X IN PLACE OF Y"), 0 where it advises none.
  double advised() {
    std::smatch m;
    const std::string log = flat_log();
    if (!std::regex_search(log, m, std::regex(R"(SLABE [0-9.E+]+ TIMES HIGHER \(([0-9.E+]+) IN PLACE OF)")))
      return 0.0;
    return std::stod(m[1]);
  }
};

TEST_P(AdviceFollowed, ReachesAHigherLevelAndSaysWhereItMayNeedASecondRound) {
  const FollowCase& c = GetParam();
  ASSERT_EQ(pair(c.e), 0) << file("out.log");
  EXPECT_NEAR(level(), c.before, 5e-5) << file("out.sta");
  const std::string log = flat_log();
  EXPECT_EQ(log.find("THE PILE FORCES MISS THE LOAD") != std::string::npos, c.misses) << log;
  if (!c.misses) {
    EXPECT_NE(log.find("RIGID CAP (CONTROL VALUE 4 = 0"), std::string::npos) << log;
    EXPECT_NE(log.find("IT MAY STOP AGAIN BELOW THAT LEVEL"), std::string::npos) << log;
  } else {
    EXPECT_NE(log.find("WHERE A MISS MAY REMAIN: ITS OWN WARNING THEN GIVES THE FIGURE OF A SECOND ROUND"),
              std::string::npos)
        << log;
  }
  const double e1 = advised();
  ASSERT_GE(e1, 10.0 * c.e) << log;
  ASSERT_EQ(pair(e1), 0) << file("out.log");
  EXPECT_NEAR(level(), c.after, 5e-5) << file("out.sta");
  EXPECT_EQ(file("out.log").find("THE PILE FORCES MISS THE LOAD"), std::string::npos) << file("out.log");
  if (!c.second_round) return;
  const double e2 = advised();
  ASSERT_GE(e2, 10.0 * e1) << file("out.log");
  ASSERT_EQ(pair(e2), 0) << file("out.log");
  EXPECT_EQ(level(), 1.0) << file("out.sta");
  EXPECT_EQ(file("out.log").find("THE PILE FORCES MISS THE LOAD"), std::string::npos) << file("out.log");
}

INSTANTIATE_TEST_SUITE_P(
    DocsSoftSlab, AdviceFollowed,
    ::testing::Values(FollowCase{"MissOnThinSoftSlab", 300.0, 0.15, false, true, 2.0 / 64.0, 1.0, false},
                      FollowCase{"PartialStopOfThinSlab", 3000.0, 0.15, false, false, 4.0 / 64.0, 1.0, false},
                      FollowCase{"PartialStopOnLightClay", 3e4, 0.15, true, false, 7.0 / 64.0, 0.9238, true}),
    [](const ::testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

}  // namespace
