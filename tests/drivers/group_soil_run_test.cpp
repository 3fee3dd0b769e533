// A 2x2 group of fixed-head steel pipes (610 mm, 18 m, 36 increments, SI units) in a soft
// clay over sand under a vertical load, through the whole engine in the planar model (two
// rows of two piles) and the spatial model: case 1 adds 10 kN/m along Y on every pile,
// case 2 moves the soil 20 mm along Y over the whole pile, case 3 moves it 30 mm along
// -Y at the top and nothing below 8 m. The group is symmetric about Y, so the planar
// model must give the spatial results; every pile's head force must be the net soil
// reaction that its own along-pile table prints; and the soil moving uniformly over the
// whole pile must carry the group with it, without rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "run/driver.hpp"
#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace {

// One pile of the compact result tables: the pile-top row in global axes and the
// along-pile columns by quantity number.
struct PileTables {
  std::vector<double> top;
  std::vector<double> x;
  std::map<int, std::vector<double>> col;
};
struct CaseTables {
  std::vector<double> cap;
  std::vector<PileTables> piles;
};

std::vector<double> numbers(const std::string& line) {
  std::istringstream is(line);
  std::vector<double> v;
  double d = 0.0;
  while (is >> d) v.push_back(d);
  return v;
}

// The load cases of a compact result tables file.
std::vector<CaseTables> read_tables(const std::string& text) {
  std::vector<CaseTables> cases;
  std::istringstream is(text);
  std::string line;
  while (std::getline(is, line)) {
    if (line.rfind("LOAD CASE :", 0) == 0) {
      cases.emplace_back();
    } else if (cases.empty()) {
      continue;
    } else if (line.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *") != std::string::npos) {
      std::getline(is, line);
      cases.back().cap = numbers(line);
    } else if (line.find("* PILE TOP DISP. AND REACT. GLOBAL") != std::string::npos) {
      std::getline(is, line);
      cases.back().piles.push_back({numbers(line), {}, {}});
    } else if (line.find("* EFFECTS FOR LATERALLY LOADED PILE *") != std::string::npos) {
      std::getline(is, line);
      const std::vector<double> flags = numbers(line);  // the count 29, then one flag per quantity
      std::vector<int> qs;
      for (std::size_t q = 1; q < flags.size(); ++q)
        if (flags[q] == 1.0) qs.push_back(static_cast<int>(q));
      PileTables& p = cases.back().piles.back();
      std::streampos at = is.tellg();
      while (std::getline(is, line)) {
        const std::vector<double> v = numbers(line);
        if (v.size() != qs.size() + 1) break;
        p.x.push_back(v[0]);
        for (std::size_t i = 0; i < qs.size(); ++i) p.col[qs[i]].push_back(v[i + 1]);
        at = is.tellg();
      }
      is.seekg(at);
    }
  }
  return cases;
}

// Positions of the pile-top values in the two models: force along X (axial), along Y,
// moment about Z.
struct TopIndex {
  std::size_t fx, fy, mz;
};
constexpr TopIndex kPlanarTop{3, 4, 5};
constexpr TopIndex kSpatialTop{6, 7, 11};

struct GroupRun {
  int status = -1;
  std::string log, sta;
  std::vector<CaseTables> cases;
};

// clay_code, when given, replaces the p-y model of the clay layer (the fixture's 14).
GroupRun run_input(const fs::path& dir, const std::string& fixture, const char* clay_code = nullptr) {
  fs::create_directories(dir);
  write_file(dir / "Names.dat", names_dat(default_names()));
  std::string input = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / fixture);
  if (clay_code != nullptr) {
    const std::string::size_type at = input.find("\n1 14\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) input.replace(at, 6, std::string("\n1 ") + clay_code + "\n");
  }
  write_file(dir / "in.dat", input);
  auto ctx = fixed_context(dir);
  GroupRun r;
  run::RUNANALYSIS(*ctx, r.status);
  r.log = read_file(dir / "out.log");
  r.sta = read_file(dir / "out.sta");
  r.cases = read_tables(read_file(dir / "out.tab"));
  return r;
}

// Case 2 (the soil moving 20 mm along Y over every pile's whole length, the cap carrying only
// its vertical load of 3,000 kN): the cap moves 20 mm along Y without rotation, every pile
// carries a quarter of the load and no lateral force or moment at its head, within the
// rotation and head force or moment given.
struct Nothing {
  double rotation, force, moment;
};
void expect_moves_with_the_soil(const GroupRun& r, bool is_planar, Nothing tol) {
  ASSERT_GE(r.cases.size(), 2u);
  const CaseTables& c = r.cases[1];
  const TopIndex ix = is_planar ? kPlanarTop : kSpatialTop;
  const double rot = is_planar ? c.cap[2] : c.cap[5];
  EXPECT_NEAR(c.cap[1], 0.020, 0.001 * 0.020) << is_planar;
  EXPECT_NEAR(rot, 0.0, tol.rotation) << is_planar;
  for (const PileTables& p : c.piles) {
    EXPECT_NEAR(p.top[ix.fx], 750.0, 0.001 * 750.0) << is_planar;
    EXPECT_NEAR(p.top[ix.fy], 0.0, tol.force) << is_planar;
    EXPECT_NEAR(p.top[ix.mz], 0.0, tol.moment) << is_planar;
  }
}

// The two runs, each made once per process when a test first asks for it.
class GroupInMovingSoil : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  static fs::path dir() { return fs::path(::testing::TempDir()) / ("trelk_group_soil_" + std::to_string(::getpid())); }
  static const GroupRun& planar() {
    static const GroupRun r = checked(run_input(dir() / "planar", "group2x2_si_planar.dat"));
    return r;
  }
  static const GroupRun& spatial() {
    static const GroupRun r = checked(run_input(dir() / "spatial", "group2x2_si_spatial.dat"));
    return r;
  }
  static GroupRun checked(GroupRun r) {
    EXPECT_EQ(r.status, kStatusOk) << r.log;
    EXPECT_EQ(r.cases.size(), 3u);
    for (const CaseTables& c : r.cases) {
      EXPECT_GE(c.cap.size(), 3u);
      EXPECT_GE(c.piles.size(), 2u);
    }
    if (r.status != kStatusOk || r.cases.size() != 3u) r.cases.clear();
    return r;
  }
};

// Every case of both models completes at the full load with no warning. The planar rows of
// two piles at Y = -1.5 and +1.5 m are the spatial piles 1 and 2: the same cap
// displacement (vertical, along Y, rotation about Z) and the same pile-top forces in every
// case. In case 2 the soil moves 20 mm along Y over the whole length of every pile and the
// cap carries only its vertical load: both groups move with the soil, the cap by 20 mm along
// Y without rotation, every pile carrying a quarter of the load and no lateral force or
// moment at its head.
TEST_F(GroupInMovingSoil, PlanarAsSpatialAndBothMoveWithTheSoil) {
  const GroupRun& pl = planar();
  const GroupRun& sp = spatial();
  ASSERT_EQ(pl.cases.size(), 3u);
  ASSERT_EQ(sp.cases.size(), 3u);
  for (const GroupRun* r : {&pl, &sp}) {
    std::size_t n = 0;
    for (std::size_t at = r->sta.find("    1 ANALYSIS COMPLETED\n"); at != std::string::npos;
         at = r->sta.find("    1 ANALYSIS COMPLETED\n", at + 1))
      ++n;
    EXPECT_EQ(n, 3u) << r->sta;
    EXPECT_EQ(r->log.find("WARNING"), std::string::npos) << r->log;
  }
  for (std::size_t c = 0; c < 3; ++c) {
    const CaseTables& a = pl.cases[c];
    const CaseTables& b = sp.cases[c];
    const double spatial_cap[3] = {b.cap[0], b.cap[1], b.cap[5]};
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(a.cap[i], spatial_cap[i], 1e-3 * std::fabs(spatial_cap[i]) + 1e-12) << c + 1 << " " << i;
    for (std::size_t p = 0; p < 2; ++p) {
      const auto& ta = a.piles[p].top;
      const auto& tb = b.piles[p].top;
      EXPECT_NEAR(ta[kPlanarTop.fx], tb[kSpatialTop.fx], 1e-3 * std::fabs(tb[kSpatialTop.fx])) << c + 1 << " " << p;
      EXPECT_NEAR(ta[kPlanarTop.fy], tb[kSpatialTop.fy], 1e-3) << c + 1 << " " << p;
      EXPECT_NEAR(ta[kPlanarTop.mz], tb[kSpatialTop.mz], 1e-3 * std::fabs(tb[kSpatialTop.mz]) + 1e-6)
          << c + 1 << " " << p;
    }
  }
  expect_moves_with_the_soil(pl, true, {1e-9, 1e-6, 1e-6});
  expect_moves_with_the_soil(sp, false, {1e-9, 1e-6, 1e-6});
}

// The same rigid-body case with the clay under Matlock's soft-clay curves, whose tangent is
// infinite at zero deflection: the piles sit at the origin of their curves, where the cap
// iteration must still converge at the full load without a warning, in both models. What is
// left at the head is within the cap iteration's tolerance: under 1e-7 rad, and lateral
// forces and moments under 0.1 % of the 750 kN each pile carries (kN, kN m).
TEST_F(GroupInMovingSoil, UnderMatlockSoftClayBothGroupsMoveWithTheSoil) {
  for (const bool is_planar : {true, false}) {
    const GroupRun r = checked(run_input(dir() / (is_planar ? "planar_matlock" : "spatial_matlock"),
                                         is_planar ? "group2x2_si_planar.dat" : "group2x2_si_spatial.dat", "1"));
    ASSERT_EQ(r.cases.size(), 3u) << is_planar;
    EXPECT_NE(r.sta.find("LOAD CASE :     2\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
              std::string::npos)
        << r.sta;
    EXPECT_EQ(r.log.find("WARNING"), std::string::npos) << r.log;
    expect_moves_with_the_soil(r, is_planar, {1e-7, 0.75, 0.75});
  }
}

// The head force of every planar pile is the net soil reaction along it: the trapezoidal
// sum of its printed soil reaction less its distributed load. The along-pile shear at the
// head (the shear of the first increment) agrees with it once the first half increment's
// net load and the axial force's share are added:
//   V = V(0) + Q ((y(1) - y(0)) / h - S(0)) + h/2 (p(0) - q(0)).
TEST_F(GroupInMovingSoil, PlanarHeadForceIsTheNetSoilReactionOfItsAlongPileTable) {
  const GroupRun& r = planar();
  ASSERT_EQ(r.cases.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    for (const PileTables& p : r.cases[c].piles) {
      const std::vector<double>& react = p.col.at(15);
      const std::vector<double>& load = p.col.at(22);
      const std::size_t n = react.size() - 1;
      ASSERT_EQ(n, 36u);
      const double h = p.x[1] - p.x[0];
      double net = 0.0, scale = 0.0;
      for (std::size_t k = 0; k <= n; ++k) {
        const double f = (k == 0 || k == n) ? 0.5 * h : h;
        net += (react[k] - load[k]) * f;
        scale += (std::fabs(react[k]) + std::fabs(load[k])) * f;
      }
      const double V = p.top[kPlanarTop.fy], Q = p.top[kPlanarTop.fx];
      EXPECT_NEAR(V, net, 1e-4 * scale + 1e-6) << c + 1;
      const auto& y = p.col.at(2);
      const double shear =
          p.col.at(12)[0] + Q * ((y[1] - y[0]) / h - p.col.at(26)[0]) + 0.5 * h * (react[0] - load[0]);
      EXPECT_NEAR(V, shear, 1e-5 + 1e-6 * std::fabs(V)) << c + 1;
    }
  }
}

}  // namespace
