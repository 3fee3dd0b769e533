// The example group turned into a stiffness estimation at load levels (analysis kind 11)
// based on a target deflection, through the whole engine, in the spatial model and in the
// planar model of the same group: every point ends within its tolerance, the equivalent
// stiffness of each point carries the point's load into its displacement, the matrix has
// the symmetries of the group, the two models agree, and one and eight processors write
// the same files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "run/driver.hpp"
#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace stiffness_group_test {

// The level list: the point levels, then basis 1 (target deflection), degree of freedom 2
// (displacement Y), the targets per unit level (0.04 in along Y), 2 % tolerance, at most 6
// runs per point, the axial-force terms on, the whole load scaled.
std::string levels_record(const std::vector<double>& points) {
  std::vector<double> v = points;
  for (double p : {1.0, 2.0, 0.0, 0.04, 0.0, 0.0, 0.0, 0.0, 2.0, 6.0, 1.0, 0.0}) v.push_back(p);
  std::ostringstream o;
  o << v.size() << "\n";
  for (double x : v) o << x << "\n";
  return o.str();
}

// The input of file with analysis kind 11 and the level list of the given points. Its one
// concentrated load is FX 400000 lb, FY 20000 lb and MZ 10000 lb-in at the origin.
std::string stiffness_input(const fs::path& file, const std::vector<double>& points) {
  std::string in = read_file(file);
  const std::string settings = "\n1 0 0 0 0 0 0 0\n";
  const std::string load = "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n";
  const auto s = in.find(settings);
  const auto l = in.find(load);
  if (s == std::string::npos || l == std::string::npos) return "";
  in.replace(l, load.size(), "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n" + levels_record(points));
  in.replace(s, settings.size(), "\n1 11 0 0 0 0 0 0\n");
  return in;
}

const fs::path kSpatial = fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp";
const fs::path kPlanar = fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "planar_rows2.dat";

class StiffnessGroupWhole : public RunFolder {
 protected:
  std::map<std::string, std::string> run_in(const std::string& sub, int procs, int& status, const std::string& input) {
    return run_whole(sub, input, procs, status);
  }
};

std::string without_procs(const std::string& text) {
  static const std::regex procs("\\( ?[0-9]+/ ?[0-9]+ proc\\.\\)");
  return std::regex_replace(text, procs, "(n/m proc.)");
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream row(line);
  std::vector<double> v;
  for (double x; row >> x;) v.push_back(x);
  return v;
}

// One point of the estimation as the results file reports it: target and achieved
// deflection, the load (kips) and the displacement at the cap origin.
struct PointRecord {
  double target = 0, computed = 0;
  std::vector<double> load, disp;
};

std::vector<PointRecord> point_records(const std::string& res) {
  std::vector<PointRecord> out;
  std::istringstream in(res);
  static const std::regex target("TARGET = +([-0-9.E+]+) IN , COMPUTED = +([-0-9.E+]+) IN");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, target)) continue;
    PointRecord p;
    p.target = std::stod(m[1]);
    p.computed = std::stod(m[2]);
    std::string l, d;
    std::getline(in, l);
    std::getline(in, d);
    if (l.rfind("   LOAD", 0) != 0 || d.rfind("   DISP", 0) != 0) break;
    p.load = numbers(l.substr(7));
    p.disp = numbers(d.substr(7));
    out.push_back(p);
  }
  return out;
}

// The matrices of EQMATRIXFILE (values as computed, lb and in), n by n each, rows in order.
std::vector<std::vector<double>> matrices(const std::string& eqm, int n) {
  std::vector<std::vector<double>> out;
  std::istringstream in(eqm);
  for (std::string line; std::getline(in, line);) {
    if (line.find("* EQV. STIFFNESS MATRIX AT ORIGIN *") == std::string::npos) continue;
    std::vector<double> k;
    for (int r = 0; r < n && std::getline(in, line); ++r) {
      const auto row = numbers(line);
      k.insert(k.end(), row.begin(), row.end());
    }
    out.push_back(k);
  }
  return out;
}

// The bundled inputs of the estimation at the levels 0.5 and 1.0 (tests/drivers/fixtures,
// run whole with every other bundled input when two builds' reports are compared) are the
// inputs these tests build, so that those runs are the ones checked here.
TEST(StiffnessGroupInputs, BundledInputsAreTheGroupsAtTwoLevels) {
  const fs::path dir = fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures";
  EXPECT_EQ(read_file(dir / "planar_rows2_stiffness.dat"), stiffness_input(kPlanar, {0.5, 1.0}));
  EXPECT_EQ(read_file(dir / "group4_stiffness.dat"), stiffness_input(kSpatial, {0.5, 1.0}));
}

TEST_F(StiffnessGroupWhole, SpatialTargetPointsOneAndEightProcessors) {
  const std::string input = stiffness_input(kSpatial, {0.25, 0.5, 1.0});
  ASSERT_FALSE(input.empty());
  int s1 = -1, s8 = -1;
  const auto one = without_timing(run_in("p1", 1, s1, input));
  const auto eight = without_timing(run_in("p8", 8, s8, input));
  ASSERT_EQ(s1, 0) << one.at("out.log");
  ASSERT_EQ(s8, 0) << eight.at("out.log");

  // Every point ends with an accepted run; the first run of point 1 applies the factor 0
  // (no pair recorded yet), every later point starts from the factor 1.
  const std::string& sta = one.at("out.sta");
  EXPECT_NE(sta.find("      STIFFNESS ESTIMATION, POINT :    1/   3 FACTOR :      0.25000\n"
                     "      STIFFNESS ESTIMATION, ITER :     0 FACTOR :      0.00000\n"
                     "    10 ANALYSIS COMPLETED\n"
                     "      STIFFNESS ESTIMATION, ITER :     1 FACTOR :      1.00000\n"),
            std::string::npos)
      << sta;
  for (const char* p : {"2/   3", "3/   3"}) {
    EXPECT_NE(sta.find(std::string("POINT :    ") + p + " FACTOR :      "), std::string::npos) << p;
  }
  EXPECT_NE(sta.find("    1 ANALYSIS COMPLETED\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
            std::string::npos);

  const auto pts = point_records(one.at("out.res"));
  const auto ks = matrices(one.at("out.eqm"), 6);
  ASSERT_EQ(pts.size(), 3u) << one.at("out.res");
  ASSERT_EQ(ks.size(), 3u) << one.at("out.eqm");
  const double levels[3] = {0.25, 0.5, 1.0};
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE("point " + std::to_string(p + 1));
    // The target of the point (0.04 in per unit level) reached within the 2 % tolerance.
    EXPECT_NEAR(pts[p].target, 0.04 * levels[p], 1e-9);
    EXPECT_LE(std::fabs(pts[p].computed - pts[p].target), 0.02 * pts[p].target);
    ASSERT_EQ(pts[p].load.size(), 6u);
    ASSERT_EQ(pts[p].disp.size(), 6u);
    ASSERT_EQ(ks[p].size(), 36u);
    const auto K = [&](int i, int j) { return ks[p][static_cast<std::size_t>(6 * (i - 1) + (j - 1))]; };
    // Symmetric, and the four piles at (+-3 ft, +-3 ft) give the same stiffness along Y
    // and Z and about Y and Z.
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j < i; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-5 * std::sqrt(K(i, i) * K(j, j))) << i << j;
    EXPECT_NEAR(K(2, 2), K(3, 3), 1e-5 * K(2, 2));
    EXPECT_NEAR(K(5, 5), K(6, 6), 1e-5 * K(5, 5));
    // The equivalent springs carry the point's displacement into its load: the vertical
    // and the lateral rows of K u against the load of the last run (kips to lb).
    double fx = 0.0, fy = 0.0;
    for (int j = 1; j <= 6; ++j) {
      fx += K(1, j) * pts[p].disp[static_cast<std::size_t>(j - 1)];
      fy += K(2, j) * pts[p].disp[static_cast<std::size_t>(j - 1)];
    }
    EXPECT_NEAR(fx, 1000.0 * pts[p].load[0], 0.01 * 1000.0 * pts[p].load[0]);
    EXPECT_NEAR(fy, 1000.0 * pts[p].load[1], 0.02 * 1000.0 * pts[p].load[1]);
  }
  // The group softens as the load grows.
  EXPECT_GT(ks[0][0], ks[1][0]);
  EXPECT_GT(ks[1][0], ks[2][0]);

  ASSERT_EQ(one.size(), eight.size());
  for (const auto& [name, text] : one) EXPECT_EQ(without_procs(eight.at(name)), without_procs(text)) << name;
}

// The planar model of the same group (two rows of two piles) agrees with the spatial one:
// its 3 by 3 matrix is the spatial matrix in the vertical, lateral Y and rotation Z terms.
TEST_F(StiffnessGroupWhole, PlanarAgreesWithTheSpatialGroup) {
  const std::string planar = stiffness_input(kPlanar, {0.5, 1.0});
  const std::string spatial = stiffness_input(kSpatial, {0.5, 1.0});
  ASSERT_FALSE(planar.empty());
  int s1 = -1, s8 = -1, s3 = -1;
  const auto one = without_timing(run_in("q1", 1, s1, planar));
  const auto eight = without_timing(run_in("q8", 8, s8, planar));
  const auto space = without_timing(run_in("s8", 8, s3, spatial));
  ASSERT_EQ(s1, 0) << one.at("out.log");
  ASSERT_EQ(s8, 0) << eight.at("out.log");
  ASSERT_EQ(s3, 0) << space.at("out.log");

  const auto kp = matrices(one.at("out.eqm"), 3);
  const auto ks = matrices(space.at("out.eqm"), 6);
  ASSERT_EQ(kp.size(), 2u) << one.at("out.eqm");
  ASSERT_EQ(ks.size(), 2u);
  const int map[3] = {1, 2, 6};
  for (std::size_t p = 0; p < 2; ++p) {
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        const double vp = kp[p][static_cast<std::size_t>(3 * (i - 1) + (j - 1))];
        const double vs = ks[p][static_cast<std::size_t>(6 * (map[i - 1] - 1) + (map[j - 1] - 1))];
        const double scale = std::sqrt(kp[p][static_cast<std::size_t>(4 * (i - 1))] *
                                       kp[p][static_cast<std::size_t>(4 * (j - 1))]);
        EXPECT_NEAR(vp, vs, 1e-3 * scale) << "point " << p + 1 << " K(" << i << "," << j << ")";
      }
    }
  }
  for (const auto& pt : point_records(one.at("out.res")))
    EXPECT_LE(std::fabs(pt.computed - pt.target), 0.02 * pt.target);

  ASSERT_EQ(one.size(), eight.size());
  for (const auto& [name, text] : one) EXPECT_EQ(without_procs(eight.at(name)), without_procs(text)) << name;
}

}  // namespace stiffness_group_test
