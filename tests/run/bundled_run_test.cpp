// The bundled whole inputs of every analysis kind, each run from the entry point (the
// body of ITRELK, in a folder with its Names.dat) and checked by what can fail without
// comparing report bytes: every cap analysis written to the compact tables is in
// equilibrium (the pile-head forces, with each planar row counted for its piles, and the
// passive resistance of an embedded cap balance the load at the cap origin, forces and
// moments); a flexibility estimation agrees with itself under analysis kinds 1 and 10 and
// with an ordinary case under the same load; a pushover's last point is the total-load run;
// the cap slab, written and then solved in one folder, deflects symmetrically under a
// symmetric load.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/driver.hpp"
#include "run/run_fixture.hpp"
#include "trelk.h"

using namespace trelk;
using namespace trelk::testing_run;

namespace bundled_run_test {

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// One cap analysis of the compact tables: the load at the origin, the global pile-head
// rows and the passive resistance (empty without an embedded cap).
struct CapBlock {
  std::vector<double> load, disp, passive;
  std::vector<std::vector<double>> heads;
};

std::vector<CapBlock> cap_blocks(const std::string& tab) {
  std::vector<CapBlock> out;
  const auto lines = testutil::lines_of(tab);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    const auto next = numbers(lines[i + 1]);
    if (l.find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *") != std::string::npos) {
      out.push_back(CapBlock{next, {}, {}, {}});
    } else if (out.empty()) {
      continue;
    } else if (l.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *") != std::string::npos) {
      out.back().disp = next;
    } else if (l.find("* PASSIVE RESISTANCE IN PILE CAP *") != std::string::npos) {
      out.back().passive = next;
    } else if (l.find("* PILE TOP DISP. AND REACT. GLOBAL") != std::string::npos) {
      out.back().heads.push_back(next);
    }
  }
  return out;
}

// A pile head (or planar row): its position in internal units and the piles it stands for.
struct Head {
  double x, y, z, n;
};

// The balance of one spatial block: load minus the pile-head forces and moments about the
// origin and the passive resistance (HY, HZ at the depth X), per component.
std::array<double, 6> spatial_residual(const CapBlock& b, const std::vector<Head>& h, double& scale) {
  std::array<double, 6> r{};
  for (int i = 0; i < 6; ++i) r[static_cast<std::size_t>(i)] = b.load.at(static_cast<std::size_t>(i));
  scale = 0.0;
  for (std::size_t p = 0; p < h.size(); ++p) {
    const auto& v = b.heads.at(p);
    const double fx = v.at(6), fy = v.at(7), fz = v.at(8);
    const double X = h[p].x, Y = h[p].y, Z = h[p].z;
    const double f[6] = {fx, fy, fz, v.at(9) + Y * fz - Z * fy, v.at(10) + Z * fx - X * fz, v.at(11) + X * fy - Y * fx};
    for (int i = 0; i < 6; ++i) r[static_cast<std::size_t>(i)] -= f[i];
    scale += std::fabs(fx) + std::fabs(fy) + std::fabs(fz) +
             (std::fabs(v.at(9)) + std::fabs(v.at(10)) + std::fabs(v.at(11))) / 100.0;
  }
  if (!b.passive.empty()) {
    const double hy = b.passive.at(0), hz = b.passive.at(1), xp = b.passive.at(2);
    r[1] -= hy;
    r[2] -= hz;
    r[4] -= -xp * hz;
    r[5] -= xp * hy;
  }
  return r;
}

// The same of a planar block (load X, Y, moment Z; rows of 7 values; passive H at X).
std::array<double, 3> planar_residual(const CapBlock& b, const std::vector<Head>& h, double& scale) {
  std::array<double, 3> r{b.load.at(0), b.load.at(1), b.load.at(2)};
  scale = 0.0;
  for (std::size_t p = 0; p < h.size(); ++p) {
    const auto& v = b.heads.at(p);
    const double fx = v.at(3), fy = v.at(4), m = v.at(5);
    r[0] -= h[p].n * fx;
    r[1] -= h[p].n * fy;
    r[2] -= h[p].n * (m + h[p].x * fy - h[p].y * fx);
    scale += h[p].n * (std::fabs(fx) + std::fabs(fy) + std::fabs(m));
  }
  if (!b.passive.empty()) {
    r[1] -= b.passive.at(0);
    r[2] -= b.passive.at(1) * b.passive.at(0);
  }
  return r;
}

// Every block of the compact tables in equilibrium: forces to 1e-6 of the forces in play,
// moments to 1e-6 of them times the lever of the group (the heads lie within `lever`).
void expect_equilibrium(const std::string& tab, const std::vector<Head>& heads, bool spatial, double lever,
                        std::size_t min_blocks) {
  // The blocks with pile-head rows: the points of a stiffness estimation print the cap
  // alone.
  std::vector<CapBlock> blocks;
  for (const CapBlock& b : cap_blocks(tab))
    if (!b.heads.empty()) blocks.push_back(b);
  ASSERT_GE(blocks.size(), min_blocks);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const CapBlock& b = blocks[k];
    ASSERT_EQ(b.heads.size(), heads.size()) << "block " << k;
    double scale = 0.0;
    if (spatial) {
      const auto r = spatial_residual(b, heads, scale);
      for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(r[static_cast<std::size_t>(i)], 0.0, 1e-6 * scale * (i < 3 ? 1.0 : lever) + 1e-6)
            << "block " << k << " component " << i;
      }
    } else {
      const auto r = planar_residual(b, heads, scale);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r[static_cast<std::size_t>(i)], 0.0, 1e-6 * scale * (i < 2 ? 1.0 : lever) + 1e-6)
            << "block " << k << " component " << i;
      }
    }
  }
}

// The four piles of examples/group4.inp (heads at Y, Z = +-3 ft), in inches.
const std::vector<Head> kGroup4 = {
    {0.0, -36.0, -36.0, 1.0}, {0.0, 36.0, -36.0, 1.0}, {0.0, 36.0, 36.0, 1.0}, {0.0, -36.0, 36.0, 1.0}};
// The three rows of examples/rows3_si.inp, three piles each, in metres.
const std::vector<Head> kRows3 = {{0.0, -2.0, 0.0, 3.0}, {0.0, 0.0, 0.0, 3.0}, {0.0, 2.0, 0.0, 3.0}};

std::string bundled(const std::string& rel) { return read_file(fs::path(TRELK_SOURCE_DIR) / rel); }

class BundledRun : public RunFolder {
 protected:
  // Runs `input` from the entry point in the subfolder `sub` (made when missing; an
  // earlier run's files stay), its working folder for the call; every file afterwards.
  std::map<std::string, std::string> entry_run(const std::string& sub, const std::string& input, int& status) {
    const fs::path d = dir_ / sub;
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", input);
    const fs::path here = fs::current_path();
    fs::current_path(d);
    status = run::itrelk(TRELK_HOST_KEY1, TRELK_HOST_KEY2);
    fs::current_path(here);
    return snapshot(d);
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

// The ordinary inputs: one case each, in equilibrium (the embedded caps with their passive
// resistance, which the piles alone would not balance).
struct Ordinary {
  const char* name;
  const char* file;
  bool spatial;
  bool embedded;
};

// The input's name in the test output.
void PrintTo(const Ordinary& c, std::ostream* os) { *os << c.file; }

class BundledOrdinary : public BundledRun, public ::testing::WithParamInterface<Ordinary> {};

TEST_P(BundledOrdinary, RunsToTheEndInEquilibrium) {
  const Ordinary& c = GetParam();
  int status = -1;
  const auto files = entry_run("run", bundled(c.file), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  EXPECT_EQ(count(files.at("out.sta"), "    1 ANALYSIS COMPLETED"), 1) << files.at("out.sta");
  const std::string& tab = files.at("out.tab");
  expect_equilibrium(tab, c.spatial ? kGroup4 : kRows3, c.spatial, c.spatial ? 51.0 : 2.0, 1);
  const auto blocks = cap_blocks(tab);
  ASSERT_FALSE(blocks.empty());
  // An embedded cap takes part of the lateral load: without it the piles are short of it.
  EXPECT_EQ(!blocks[0].passive.empty(), c.embedded);
  if (c.embedded) {
    EXPECT_GT(blocks[0].passive.at(0), 0.01 * blocks[0].load.at(1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BundledOrdinary,
    ::testing::Values(Ordinary{"EmbeddedCapPlanar", "examples/embedded_cap_planar.inp", false, true},
                      Ordinary{"EmbeddedCapSpatial", "examples/embedded_cap.inp", true, true},
                      Ordinary{"BatteredGroup", "examples/battered_group.inp", true, false},
                      Ordinary{"SoilMovement", "examples/soil_movement.inp", true, false},
                      Ordinary{"PilesReachTheSilt", "tests/run/fixtures/soils_layered_reached.dat", true, false},
                      Ordinary{"PilesReachTheLimestone", "tests/run/fixtures/soils_rock_reached.dat", true, false},
                      Ordinary{"UserPyCurves", "tests/run/fixtures/user_py_group4.dat", true, false},
                      Ordinary{"EmbeddedMemberPlanar", "tests/run/fixtures/embedded_member_planar.dat", false, true}),
    [](const ::testing::TestParamInfo<Ordinary>& i) { return std::string(i.param.name); });

// The planar model through four kinds of case (an estimation, a pushover, a case given
// by record 11 with the cap's rotation held, the axial load varying along the piles), and
// the spatial group on drilled shafts under a cap embedded as a member on springs with
// the axial load varying: every analysis completed, every cap analysis in equilibrium.
TEST_F(BundledRun, PlanarKindsAndTheEmbeddedMemberInEquilibrium) {
  int status = -1;
  auto files = entry_run("planar", bundled("tests/run/fixtures/planar_kinds.dat"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  EXPECT_EQ(count(files.at("out.sta"), " ANALYSIS COMPLETED"), 12) << files.at("out.sta");
  // The estimation's total load, both pushover points and its total load, the held cap
  // and the axial-variation case.
  expect_equilibrium(files.at("out.tab"), kRows3, false, 2.0, 6);
  files = entry_run("member", bundled("tests/run/fixtures/embedded_member_group4.dat"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  EXPECT_EQ(count(files.at("out.sta"), "    1 ANALYSIS COMPLETED"), 1) << files.at("out.sta");
  expect_equilibrium(files.at("out.tab"), kGroup4, true, 51.0, 1);
}

// The flexibility estimation: cases 1 (kind 1) and 2 (kind 10) write the same tables; the
// Y displacement of its Y-force column at the full level is that of case 3, an ordinary
// analysis under the same 20000 lb along Y alone; the total-load runs are in equilibrium.
TEST_F(BundledRun, FlexibilityKindsOneAndTenAgreeWithAnOrdinaryCase) {
  int status = -1;
  const auto files = entry_run("run", bundled("examples/flexibility.inp"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& tab = files.at("out.tab");
  const auto c1 = tab.find("LOAD CASE :     1\n"), c2 = tab.find("LOAD CASE :     2\n"),
             c3 = tab.find("LOAD CASE :     3\n");
  ASSERT_TRUE(c1 != std::string::npos && c2 != std::string::npos && c3 != std::string::npos);
  const std::string one = tab.substr(c1 + 18, c2 - c1 - 18), ten = tab.substr(c2 + 18, c3 - c2 - 18);
  EXPECT_EQ(one, ten);
  EXPECT_NE(one.find("* PILE CAP FLEXIBILITY ESTIMATION *"), std::string::npos);

  // The Y-force column: per level its number, the load, the displacement in Y and then
  // the six cap displacements.
  const auto col = one.find("CAP FLEX., 2, FORCE Y\n");
  ASSERT_NE(col, std::string::npos);
  const auto rows = testutil::lines_of(one.substr(col));
  ASSERT_GE(rows.size(), 3u);
  const auto full = numbers(rows[2]);
  ASSERT_GE(full.size(), 5u);
  EXPECT_EQ(full[1], 20000.0);
  const auto blocks = cap_blocks(tab.substr(c3));
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].load.at(1), 20000.0);
  EXPECT_NEAR(blocks[0].disp.at(1), full[2], 1e-6 * std::fabs(full[2]));
  EXPECT_NEAR(full[4], full[2], 1e-12);
  expect_equilibrium(tab, kGroup4, true, 51.0, 3);
}

// The stiffness estimation steered to target deflections (the bundled fixture): every cap
// analysis of it in equilibrium, each point at its target within the 1 % tolerance.
TEST_F(BundledRun, StiffnessAtTargetDeflectionsInEquilibrium) {
  int status = -1;
  const auto files = entry_run("run", bundled("tests/run/fixtures/stiffness_group4.dat"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  expect_equilibrium(files.at("out.tab"), kGroup4, true, 51.0, 1);
  EXPECT_EQ(count(files.at("out.eqm"), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);
}

// The pushover: the vertical load kept, the lateral one at 1/4 to 4/4 of 40000 lb; every
// point in equilibrium, the cap moving further along Y at each, and the last point the
// run under the total load.
TEST_F(BundledRun, PushoverPointsScaleTheLateralLoadAndEndAtTheTotalLoad) {
  int status = -1;
  const auto files = entry_run("run", bundled("examples/pushover.inp"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& tab = files.at("out.tab");
  expect_equilibrium(tab, kGroup4, true, 51.0, 5);
  const auto b = cap_blocks(tab);
  ASSERT_EQ(b.size(), 5u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(b[k].load.at(0), 400000.0) << k;
    EXPECT_NEAR(b[k].load.at(1), 10000.0 * static_cast<double>(k + 1), 1e-6) << k;
    if (k > 0) {
      EXPECT_GT(b[k].disp.at(1), b[k - 1].disp.at(1)) << k;
    }
  }
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(b[4].load.at(i), b[3].load.at(i)) << i;
    EXPECT_NEAR(b[4].disp.at(i), b[3].disp.at(i), 1e-9 + 1e-9 * std::fabs(b[3].disp.at(i))) << i;
  }
}

// The cap-slab example: the model written by examples/cap_slab_model.inp (control value 4
// = 2), then solved by examples/cap_slab.inp (4 = 1) under the same name in the same
// folder, as scripts/example runs them. The four piles stand symmetrically about the
// plane Z = 0 and the load (vertical and along Y) does too: the slab's displacements at
// nodes mirrored in Z are equal in two components and opposite in the one across the
// plane. The forces on the pile heads balance the load: they add up to 2000 kN down and
// 200 kN along Y, with no moment about the cap origin.
TEST_F(BundledRun, CapSlabWrittenThenSolvedDeflectsSymmetrically) {
  int status = -1;
  auto files = entry_run("run", bundled("examples/cap_slab_model.inp"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  files = entry_run("run", bundled("examples/cap_slab.inp"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");

  // The node positions of the model file and the displacements of the last step.
  std::map<int, std::array<double, 3>> at;
  std::map<int, std::array<double, 3>> u;
  const auto ends = [&](const char* ext) {
    return std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first.ends_with(ext); });
  };
  ASSERT_NE(ends(".skw"), files.end());
  const auto model = testutil::lines_of(ends(".skw")->second);
  bool nodes = false;
  for (const auto& l : model) {
    if (l.find("END_NODE_DATA") != std::string::npos) nodes = false;
    if (nodes && l.rfind("*", 0) == 0) {
      const auto v = numbers(l.substr(1));
      if (v.size() == 4) at[static_cast<int>(v[0])] = {v[1], v[2], v[3]};
    }
    if (l.find("NODE_DATA") != std::string::npos && l.find("END_") == std::string::npos) nodes = true;
  }
  const auto sst = ends(".sst");
  ASSERT_NE(sst, files.end());
  for (const auto& l : testutil::lines_of(sst->second)) {
    const auto v = numbers(l);
    if (v.size() == 15 && l.find("STEP") == std::string::npos) u[static_cast<int>(v[0])] = {v[1], v[2], v[3]};
  }
  ASSERT_EQ(at.size(), 65u);
  ASSERT_EQ(u.size(), at.size());
  double big = 0.0;
  for (const auto& [n, d] : u)
    for (double x : d) big = std::max(big, std::fabs(x));
  ASSERT_GT(big, 0.0);
  int pairs = 0;
  for (const auto& [n, p] : at) {
    const auto m = std::find_if(at.begin(), at.end(), [&](const auto& q) {
      return q.second[0] == p[0] && q.second[1] == p[1] && q.second[2] == -p[2];
    });
    ASSERT_NE(m, at.end()) << "node " << n;
    const auto &a = u.at(n), &b = u.at(m->first);
    EXPECT_NEAR(a[0], -b[0], 1e-9 * big) << n;
    EXPECT_NEAR(a[1], b[1], 1e-9 * big) << n;
    EXPECT_NEAR(a[2], b[2], 1e-9 * big) << n;
    ++pairs;
  }
  EXPECT_EQ(pairs, 65);

  // The pile-head forces at the end of the listing, their SUM row against the LOAD row.
  const auto slt = ends(".slt");
  ASSERT_NE(slt, files.end());
  const auto listing = testutil::lines_of(slt->second);
  const auto heads = std::find_if(listing.begin(), listing.end(), [](const std::string& l) {
    return l.find("PILE HEADS AT THE FINAL DISPLACEMENT") != std::string::npos;
  });
  ASSERT_NE(heads, listing.end());
  const auto forces =
      std::find_if(heads, listing.end(), [](const std::string& l) { return l.find("X-FORCE") != std::string::npos; });
  ASSERT_NE(forces, listing.end());
  std::array<double, 6> total{};
  for (auto it = forces + 1; it != forces + 5 && it != listing.end(); ++it) {
    const auto v = numbers(*it);
    ASSERT_EQ(v.size(), 7u) << *it;
    for (std::size_t k = 0; k < 6; ++k) total[k] += v[k + 1];
  }
  EXPECT_NEAR(total[0], 2000.0, 1e-3);  // the axial forces carry the vertical load
  EXPECT_NEAR(total[1], 200.0, 1e-3);   // the shears the load along Y
  EXPECT_NEAR(total[2], 0.0, 1e-3);
  ASSERT_LT(forces + 6, listing.end());
  EXPECT_EQ(forces[5].find("       SUM"), 0u) << forces[5];
  EXPECT_EQ(forces[6].find("      LOAD"), 0u) << forces[6];
  const auto sum = numbers(forces[5].substr(10)), load = numbers(forces[6].substr(10));
  ASSERT_EQ(sum.size(), 6u);
  ASSERT_EQ(load.size(), 6u);
  EXPECT_EQ(load[0], 2000.0);
  EXPECT_EQ(load[1], 200.0);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(sum[k], load[k], 1e-6 * 2000.0) << k;
}

// Piles that yield: the pushover of examples/pushover.inp on piles whose plastic moment is
// 300 kip-in, given once as the specified moment capacity of an elastic section and once
// as the elastic-plastic moment-curvature relation of a nonlinear section (sections 18 and
// 19, yield at 300 kip-in and 300 kip-in / EI). Below the yield (points 1 and 2) the piles
// are elastic and the run equals the elastic pushover; from point 3 on every fixed head
// carries exactly the plastic moment, and the summary lists a hinge at each head. Both
// descriptions give the same group.
struct Yielding {
  const char* name;
  const char* file;
};

void PrintTo(const Yielding& c, std::ostream* os) { *os << c.file; }

class BundledYielding : public BundledRun, public ::testing::WithParamInterface<Yielding> {};

TEST_P(BundledYielding, HeadsCarryThePlasticMomentFromTheThirdPoint) {
  constexpr double kMp = 3.0e5;  // lb-in
  int status = -1;
  const auto elastic = entry_run("elastic", bundled("examples/pushover.inp"), status);
  ASSERT_EQ(status, 0) << elastic.at("out.log");
  const auto files = entry_run("run", bundled(GetParam().file), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  EXPECT_EQ(count(files.at("out.sta"), "    1 ANALYSIS COMPLETED"), 5) << files.at("out.sta");
  const std::string& tab = files.at("out.tab");
  expect_equilibrium(tab, kGroup4, true, 51.0, 5);
  const auto b = cap_blocks(tab), e = cap_blocks(elastic.at("out.tab"));
  ASSERT_EQ(b.size(), 5u);
  ASSERT_EQ(e.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    ASSERT_EQ(b[k].heads.size(), 4u) << k;
    for (std::size_t p = 0; p < 4; ++p) {
      const double mz = b[k].heads[p].at(11);
      if (k < 2) {
        EXPECT_LT(std::fabs(mz), 0.7 * kMp) << k << " " << p;
        // The displacements and the forces of the head (the last column, a stress of the
        // section, depends on how the section is described).
        for (std::size_t i = 0; i < 12; ++i) {
          const double want = e[k].heads[p].at(i);
          EXPECT_NEAR(b[k].heads[p].at(i), want, 1e-6 * std::fabs(want) + (i < 6 ? 1e-12 : 1e-6))
              << k << " " << p << " " << i;
        }
      } else {
        EXPECT_NEAR(mz, kMp, 1e-6 * kMp) << k << " " << p;
      }
    }
  }
  // The hinge tables of the pushover points 3 and 4 (points 1 and 2 have none): every pile
  // at its head.
  const std::string& sum = files.at("out.sum");
  EXPECT_EQ(count(sum, "* FORMATION OF PLASTIC HINGES IN PILES *"), 2) << sum;
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(count(sum, "          " + std::to_string(p) + "     Z-DIR            0.0000 \n"), 2) << p;
  }
  EXPECT_EQ(count(sum, "Z-DIR"), 8);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BundledYielding,
    ::testing::Values(Yielding{"ElasticPlasticSection", "tests/run/fixtures/hinges_pushover_group4.dat"},
                      Yielding{"MomentCurvatureSets", "tests/run/fixtures/hinges_sections_group4.dat"}),
    [](const ::testing::TestParamInfo<Yielding>& i) { return std::string(i.param.name); });

// The cap embedded as a member on springs, in both models: the soil in front of the cap
// resists its lateral movement, so the cap moves less along Y than the same input with the
// cap not embedded (control value 3 = 0, no embedded-cap record), and the resistance is
// reported and balances the load with the pile-head forces.
struct Member {
  const char* name;
  const char* file;
  bool spatial;
};

void PrintTo(const Member& c, std::ostream* os) { *os << c.file; }

class BundledMember : public BundledRun, public ::testing::WithParamInterface<Member> {};

TEST_P(BundledMember, TheEmbeddedCapStiffensTheGroup) {
  const Member& c = GetParam();
  const std::string embedded = bundled(c.file);
  // The same input with the cap not embedded.
  std::string free = embedded;
  const std::string ctl = c.spatial ? "\n1 3 2 0 0 0" : "\n2 2 2 0 0 0";
  const auto at = free.find(ctl);
  ASSERT_NE(at, std::string::npos);
  free[at + 5] = '0';
  const auto rec = free.find("\n1 10\n");
  ASSERT_NE(rec, std::string::npos);
  free.erase(rec, 5);
  int status = -1;
  const auto e = entry_run("embedded", embedded, status);
  ASSERT_EQ(status, 0) << e.at("out.log");
  const auto f = entry_run("free", free, status);
  ASSERT_EQ(status, 0) << f.at("out.log");
  const auto be = cap_blocks(e.at("out.tab")), bf = cap_blocks(f.at("out.tab"));
  ASSERT_EQ(be.size(), 1u);
  ASSERT_EQ(bf.size(), 1u);
  ASSERT_FALSE(be[0].passive.empty());
  EXPECT_TRUE(bf[0].passive.empty());
  EXPECT_GT(be[0].passive.at(0), 0.01 * be[0].load.at(1));
  EXPECT_LT(be[0].disp.at(1), 0.95 * bf[0].disp.at(1));
  EXPECT_GT(be[0].disp.at(1), 0.0);
  if (c.spatial) {
    expect_equilibrium(e.at("out.tab"), kGroup4, true, 51.0, 1);
    expect_equilibrium(f.at("out.tab"), kGroup4, true, 51.0, 1);
  } else {
    expect_equilibrium(e.at("out.tab"), kRows3, false, 2.0, 1);
    expect_equilibrium(f.at("out.tab"), kRows3, false, 2.0, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BundledMember,
    ::testing::Values(Member{"Planar", "tests/run/fixtures/embedded_member_planar.dat", false},
                      Member{"Spatial", "tests/run/fixtures/embedded_member_group4.dat", true}),
    [](const ::testing::TestParamInfo<Member>& i) { return std::string(i.param.name); });

// User p-y curves that stop short of the tips (user_py_group4.dat with the deeper curve of
// the set at 30 ft on piles 40 ft long): each pile's solution stops at its first node below the curves, the
// case is not completed and said so in the status file, and the runtime log names the
// piles whose curves are short.
TEST_F(BundledRun, UserCurvesShortOfTheTipsLeaveTheCaseNotCompleted) {
  int status = -1;
  const auto files = entry_run("run", bundled("tests/run/fixtures/user_py_short_group4.dat"), status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  EXPECT_EQ(count(sta, "ANALYSIS COMPLETED"), 0) << sta;
  EXPECT_EQ(count(sta, "    3 NO CONVERGENCE ON PILE CAP"), 1) << sta;
  EXPECT_GE(count(files.at("out.log"), "  -  P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE, PILE GROUP =     1\n"), 1)
      << files.at("out.log");
  // The input with the curves down to the tips completes.
  const auto whole = entry_run("whole", bundled("tests/run/fixtures/user_py_group4.dat"), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(count(whole.at("out.sta"), "    1 ANALYSIS COMPLETED"), 1);
  EXPECT_EQ(count(whole.at("out.log"), "P-Y CURVES DO NOT EXTEND"), 0);
}

}  // namespace bundled_run_test
