// Group factors of option 1 (control value 8 = 1) in the planar model through the whole
// engine: the factors of each load case follow the movement of its own cap, as those of the
// spatial model do. A case therefore gives the same results whichever case comes before
// it, and a planar row carries what the piles of its spatial twin carry, also where the
// soil moving along the piles takes the cap against the load.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "drivers/run_numbers.hpp"
#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace planar_group_factor_test {

using run_numbers::numbers_after;

// One load case of RESULTTABLES: the factors in force (p- and y-factor per row or pile),
// the cap displacement at the origin and the pile-top row in global axes of every pile.
struct CaseTables {
  std::vector<std::vector<double>> factors;
  std::vector<double> cap;
  std::vector<std::vector<double>> tops;
};

std::vector<CaseTables> read_cases(const std::string& tab) {
  std::vector<CaseTables> cases;
  std::string::size_type at = tab.find("\nLOAD CASE :");
  while (at != std::string::npos) {
    const auto next = tab.find("\nLOAD CASE :", at + 1);
    const std::string c = tab.substr(at, next == std::string::npos ? std::string::npos : next - at);
    CaseTables t;
    const auto f = c.find("*REDUCTION FACTORS FOR CLOSELY-SPACED PILE*");
    // Each row after the heading: the pile, its p- and its y-factor.
    for (auto line = f; line != std::string::npos;) {
      const std::vector<double> v = numbers_after(c, line);
      if (v.size() != 3) break;
      t.factors.push_back({v[1], v[2]});
      line = c.find('\n', line);
      if (line != std::string::npos) ++line;
    }
    t.cap = numbers_after(c, c.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *"));
    for (auto p = c.find("* PILE TOP DISP. AND REACT. GLOBAL"); p != std::string::npos;
         p = c.find("* PILE TOP DISP. AND REACT. GLOBAL", p + 1))
      t.tops.push_back(numbers_after(c, p));
    cases.push_back(t);
    at = next;
  }
  return cases;
}

// Positions in the pile-top rows: the force along Y and the moment about Z.
constexpr std::size_t kPlanarFY = 4, kPlanarMZ = 5;
constexpr std::size_t kSpatialFY = 7, kSpatialMZ = 11;

std::string replaced(std::string in, const std::string& from, const std::string& to) {
  const auto at = in.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) in.replace(at, from.size(), to);
  return in;
}

// examples/rows3_si.inp (three rows of three 610 mm pipes at Y = -2, 0 and 2 m, 4500 kN
// down, 900 kN along Y and 1350 kN m) with group factors of option 1.
std::string rows3_option1() {
  const std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "rows3_si.inp");
  return replaced(in, "\n2 2 0 0 0 0 0 0 0 ", "\n2 2 0 0 0 0 0 1 0 ");
}

// The load cases of an input, the one case of rows3_si.inp repeated with the loads given
// (its line of nine values after the count 1) in place of its own.
std::string with_cases(const std::string& in, const std::vector<std::string>& loads) {
  const std::string head = "SECTION 3: LOAD CASES\n1 0 0 1 0\n";
  const auto a = in.find(head);
  const auto b = in.find("SECTION 4:");
  EXPECT_NE(a, std::string::npos);
  EXPECT_NE(b, std::string::npos);
  if (a == std::string::npos || b == std::string::npos) return "";
  const std::string one = in.substr(a + head.size(), b - a - head.size());
  std::string cases;
  for (const std::string& l : loads) cases += replaced(one, "4500.0 900.0 1350.0 0.0 0.0 0.0 0.0 0.0 0.0", l);
  return in.substr(0, a) + "SECTION 3: LOAD CASES\n" + std::to_string(loads.size()) + " 0 0 1 0\n" + cases +
         in.substr(b);
}

class PlanarGroupFactors : public RunFolder {
 protected:
  std::vector<CaseTables> run_cases(const std::string& sub, const std::string& input, std::size_t n) {
    int status = -1;
    const auto files = run_whole(sub, input, 1, status);
    EXPECT_EQ(status, kStatusOk) << files.at("out.log");
    const std::string& sta = files.at("out.sta");
    std::size_t completed = 0;
    for (auto at = sta.find("    1 ANALYSIS COMPLETED\n"); at != std::string::npos;
         at = sta.find("    1 ANALYSIS COMPLETED\n", at + 1))
      ++completed;
    EXPECT_EQ(completed, n) << sta;
    std::vector<CaseTables> cases = read_cases(files.at("out.tab"));
    EXPECT_EQ(cases.size(), n);
    return cases;
  }
};

// Two cases, the second the mirror of the first about Y (H -900 kN, M -1350 kN m): the
// second case is the one the same load gives run alone, in every value of the result
// tables, and it is the mirror of the first: the cap moves the other way by as much, the
// rows at Y = -2 and +2 m change places (the row at +2 m, which leads under +H, trails
// under -H and takes the trailing factor), the lateral forces and moments change sign.
TEST_F(PlanarGroupFactors, SecondCaseIsTheCaseRunAlone) {
  const std::string plus = "4500.0 900.0 1350.0 0.0 0.0 0.0 0.0 0.0 0.0";
  const std::string minus = "4500.0 -900.0 -1350.0 0.0 0.0 0.0 0.0 0.0 0.0";
  const auto both = run_cases("both", with_cases(rows3_option1(), {plus, minus}), 2);
  const auto alone = run_cases("alone", with_cases(rows3_option1(), {minus}), 1);
  ASSERT_EQ(both.size(), 2u);
  ASSERT_EQ(alone.size(), 1u);
  const CaseTables& second = both[1];
  const CaseTables& own = alone[0];
  ASSERT_EQ(second.factors.size(), 3u);
  ASSERT_EQ(second.tops.size(), 3u);
  EXPECT_EQ(second.factors, own.factors);
  EXPECT_EQ(second.cap, own.cap);
  EXPECT_EQ(second.tops, own.tops);

  const CaseTables& first = both[0];
  ASSERT_EQ(first.factors.size(), 3u);
  ASSERT_EQ(first.tops.size(), 3u);
  ASSERT_EQ(first.cap.size(), 3u);
  EXPECT_NEAR(second.cap[0], first.cap[0], 1e-6 * std::fabs(first.cap[0]));
  for (std::size_t k : {1u, 2u}) EXPECT_NEAR(second.cap[k], -first.cap[k], 1e-6 * std::fabs(first.cap[k])) << k;
  for (std::size_t r = 0; r < 3; ++r) {
    const std::size_t m = 2 - r;  // the mirrored row
    EXPECT_NEAR(second.factors[r][0], first.factors[m][0], 1e-12) << r + 1;
    for (std::size_t q : {kPlanarFY, kPlanarMZ})
      EXPECT_NEAR(second.tops[r][q], -first.tops[m][q], 1e-5 * std::fabs(first.tops[m][q])) << r + 1 << " " << q;
  }
  // The leading row carries the largest factor: the row at +2 m under +H, at -2 m under -H.
  EXPECT_GT(first.factors[2][0], first.factors[0][0]);
  EXPECT_GT(second.factors[0][0], second.factors[2][0]);
}

// Three rows of two piles (Y = -2, 0 and 2 m; 2 m apart across the plane) under 3000 kN
// down and 900 kN along +Y, the soil moving 50 mm along -Y down to 4 m and nothing below
// 8 m, and its spatial twin of six piles at Z = -1 and +1 m. The soil takes the cap along
// -Y, against the load, so the row at Y = -2 m leads. Each planar row carries the
// factors and the head forces of the two spatial piles it stands for, and both caps move
// alike.
TEST_F(PlanarGroupFactors, RowUnderSoilMovingAgainstTheLoadIsItsSpatialTwin) {
  std::string planar = rows3_option1();
  planar = replaced(planar, "4500.0 900.0 1350.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n0\n0\n",
                    "3000.0 900.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n0\n1\n0 0 1 3 1 1 -1.0 0 0.0\n");
  planar = replaced(planar, "SECTION 6: SOIL-MOVEMENT SETS\n0\n",
                    "SECTION 6: SOIL-MOVEMENT SETS\n1\n3\n0.0 0.05\n4.0 0.05\n8.0 0.0\n");
  for (int r = 0; r < 3; ++r) planar = replaced(planar, "\n2 3 1 0 0 0 1\n", "\n2 2 1 0 0 0 1\n");

  std::string spatial = replaced(planar, "\n2 2 0 0 0 0 0 1 0 ", "\n2 3 0 0 0 0 0 1 0 ");
  spatial = replaced(spatial, "0 0 1 3 1 1 -1.0 0 0.0", "0 0 1 6 1 1 -1.0 0 0.0");
  const auto a = spatial.find("SECTION 7: PILE ROWS (PLANAR)");
  const auto b = spatial.find("SECTION 8:");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  std::string piles = "SECTION 7: PILE ROWS (SPATIAL)\n6\n";
  for (const char* y : {"-2.0", "0.0", "2.0"})
    for (const char* z : {"-1.0", "1.0"})
      piles += std::string("2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 ") + y + " " + z +
               " 0.0 90.0 0.0 0.0\n";
  spatial = spatial.substr(0, a) + piles + spatial.substr(b);
  spatial = replaced(spatial, "SECTION 17:", "SECTION 14: GENERATED TORQUE-ROTATION CURVES (PILES)\n1\n1\nSECTION 17:");

  const auto pl = run_cases("planar", planar, 1);
  const auto sp = run_cases("spatial", spatial, 1);
  ASSERT_EQ(pl.size(), 1u);
  ASSERT_EQ(sp.size(), 1u);
  const CaseTables& p = pl[0];
  const CaseTables& s = sp[0];
  ASSERT_EQ(p.cap.size(), 3u);
  ASSERT_GE(s.cap.size(), 6u);
  ASSERT_EQ(p.tops.size(), 3u);
  ASSERT_EQ(s.tops.size(), 6u);
  ASSERT_EQ(p.factors.size(), 3u);
  ASSERT_EQ(s.factors.size(), 6u);

  // The cap moves against the load, along -Y.
  EXPECT_LT(p.cap[1], -0.01);
  const double spatial_cap[3] = {s.cap[0], s.cap[1], s.cap[5]};
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(p.cap[k], spatial_cap[k], 1e-4 * std::fabs(spatial_cap[k]) + 1e-8) << k;
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t q = 0; q < 2; ++q) {
      EXPECT_NEAR(p.factors[r][0], s.factors[2 * r + q][0], 1e-9) << r + 1;
      EXPECT_NEAR(p.tops[r][kPlanarFY], s.tops[2 * r + q][kSpatialFY], 1e-3 * std::fabs(s.tops[2 * r + q][kSpatialFY]))
          << r + 1;
      EXPECT_NEAR(p.tops[r][kPlanarMZ], s.tops[2 * r + q][kSpatialMZ], 1e-3 * std::fabs(s.tops[2 * r + q][kSpatialMZ]))
          << r + 1;
    }
  }
  // The leading row, at Y = -2 m, carries the largest factor and the largest shear.
  EXPECT_GT(p.factors[0][0], p.factors[2][0]);
  EXPECT_GT(p.tops[0][kPlanarFY], p.tops[2][kPlanarFY]);
}

}  // namespace planar_group_factor_test
