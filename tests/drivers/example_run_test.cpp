// The example inputs of examples/ through the whole engine: the echo, the load case through
// the cap analysis, TABLE L and the pile tables, whose pile-head forces balance the load at
// the cap; the same files from two runs in one process, and from runs on one and on eight
// processors apart from the timing lines and the thread fields of the progress records.
#include <gtest/gtest.h>

#include <array>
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

namespace {

class ExampleRun : public RunFolder {
 protected:
  // One run of an example in folder sub, the thread rule seeing procs processors.
  std::map<std::string, std::string> run_in(const std::string& sub, int procs, int& status,
                                            const std::string& example = "group4.inp") {
    return run_whole(sub, read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / example), procs, status);
  }
};

// The text without the lines that depend on the machine: the timing report and the
// threads and processors of the progress records.
std::string without_timing(const std::string& text) {
  static const std::regex timing(
      "[^\n]*(Execution Time|Number Processors|Serial processing|Paral\\. processing|Print\\. processing)[^\n]*\n");
  static const std::regex procs("\\( ?[0-9]+/ ?[0-9]+ proc\\.\\)");
  return std::regex_replace(std::regex_replace(text, timing, ""), procs, "(n/m proc.)");
}

// The numbers of the line after each "* PILE TOP DISP. AND REACT. GLOBAL" line of
// RESULTTABLES, one row per pile (row).
std::vector<std::vector<double>> pile_heads(const std::string& tab) {
  const std::string key = "* PILE TOP DISP. AND REACT. GLOBAL\n";
  std::vector<std::vector<double>> rows;
  for (std::size_t at = tab.find(key); at != std::string::npos; at = tab.find(key, at + 1)) {
    const std::size_t b = at + key.size();
    std::istringstream row(tab.substr(b, tab.find('\n', b) - b));
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    rows.push_back(v);
  }
  return rows;
}

TEST_F(ExampleRun, RunsToTheEndWithTheCapAndPileTables) {
  int status = -1;
  const auto files = run_in("one", 8, status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  EXPECT_NE(files.at("out.ech").find("* TABLE B *"), std::string::npos);
  EXPECT_NE(files.at("out.res").find("* TABLE L *   COMPUTATION ON PILE CAP"), std::string::npos);
  EXPECT_NE(files.at("out.sta").find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << files.at("out.sta");
  EXPECT_NE(files.at("out.log").find("     ANALYSIS FOR LOAD CASE   1/  1 FINISHED\n"), std::string::npos);

  // The pile tables: the pile-top reactions of the four piles balance the load at the cap
  // (vertical 400000 lbs, horizontal Y 20000 lbs; the piles are vertical, so their global
  // reactions add up directly).
  const std::string& tab = files.at("out.tab");
  EXPECT_NE(tab.find("* TABLE M *   COMPUTATION ON INDIVIDUAL PILE"), std::string::npos);
  const std::string key = "* PILE TOP DISP. AND REACT. GLOBAL\n";
  double fx = 0.0, fy = 0.0;
  std::vector<std::array<double, 2>> head;  // (vertical, Y) reaction of each pile
  for (std::size_t at = tab.find(key); at != std::string::npos; at = tab.find(key, at + 1)) {
    std::istringstream row(tab.substr(at + key.size(), tab.find('\n', at + key.size()) - at - key.size()));
    double v[8] = {};
    for (double& x : v) row >> x;
    fx += v[6];
    fy += v[7];
    head.push_back({v[6], v[7]});
  }
  ASSERT_EQ(head.size(), 4u);
  EXPECT_NEAR(fx, 400000.0, 1.0);
  EXPECT_NEAR(fy, 20000.0, 0.5);
  // The load has no component along Z, about X or about Y, and piles 1 and 4 (y = -3 ft)
  // and 2 and 3 (y = 3 ft) mirror each other in the plane z = 0: mirrored piles carry the
  // same reactions.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(head[0][i], head[3][i], 0.5) << i;
    EXPECT_NEAR(head[1][i], head[2][i], 0.5) << i;
  }

  // Moments about Z at the cap origin: the load's 10000 lb-in balances the head moments
  // plus the couple of the axial forces (piles 1 and 4 at y = -36 in, 2 and 3 at +36 in).
  const auto rows = pile_heads(tab);
  ASSERT_EQ(rows.size(), 4u);
  const double y[4] = {-36.0, 36.0, 36.0, -36.0};
  double mz = 0.0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(rows[i].size(), 13u);
    mz += rows[i][11] - rows[i][6] * y[i];
  }
  EXPECT_NEAR(mz, 10000.0, 10.0);

  // The result selection prints deflection, bending moment, shear and soil reaction along
  // the piles; at the head the table's moment is the pile-top moment (sign of the table's
  // convention), and the summary gives each pile's extreme moment with its depth.
  const std::string& res = files.at("out.res");
  const std::string heads = "        x        DISPL.      MOMENT       SHEAR    SOIL REACT  \n"
                            "                  y-DIR       z-DIR       y-DIR       y-DIR    \n";
  EXPECT_NE(res.find(heads), std::string::npos) << res;
  const std::string stars = "   **********  **********  **********  **********  **********  \n";
  const std::size_t first = res.find(stars);
  ASSERT_NE(first, std::string::npos);
  const std::size_t b = first + stars.size();
  std::istringstream top(res.substr(b, res.find('\n', b) - b));
  double x0 = -1.0, d0 = 0.0, m0 = 0.0;
  top >> x0 >> d0 >> m0;
  EXPECT_EQ(x0, 0.0);
  EXPECT_NEAR(d0, rows[0][1], 1e-6);
  EXPECT_NEAR(m0, -rows[0][11] / 1000.0, 0.01);  // kip-in
  EXPECT_NE(files.at("out.sum").find("      Min. -7.8806E-04     -189.22     -0.9311   -0.012307 \n"),
            std::string::npos);
}

// The planar example in SI units: three rows standing for three piles each, at Y = -2, 0
// and 2 m. The pile-head forces of the rows, each counted three times, balance the load
// at the cap: 4500 kN vertical, 900 kN along Y and 1350 kN m about Z.
TEST_F(ExampleRun, PlanarSiExampleBalancesTheCapLoad) {
  int status = -1;
  const auto files = run_in("si", 8, status, "rows3_si.inp");
  ASSERT_EQ(status, 0) << files.at("out.log");
  EXPECT_NE(files.at("out.sta").find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << files.at("out.sta");
  const auto rows = pile_heads(files.at("out.tab"));
  ASSERT_EQ(rows.size(), 3u);
  const double y[3] = {-2.0, 0.0, 2.0};
  double fx = 0.0, fy = 0.0, mz = 0.0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(rows[i].size(), 7u);  // displacements X, Y, rotation; forces X, Y, moment; stress
    fx += 3.0 * rows[i][3];
    fy += 3.0 * rows[i][4];
    mz += 3.0 * (rows[i][5] - rows[i][3] * y[i]);
  }
  EXPECT_NEAR(fx, 4500.0, 0.01);
  EXPECT_NEAR(fy, 900.0, 0.01);
  EXPECT_NEAR(mz, 1350.0, 1.0);
  // A rigid cap: every row moves along Y by the cap's displacement and turns by its
  // rotation, and its vertical displacement follows the rotation over the 2 m between rows.
  EXPECT_NEAR(rows[0][1], rows[2][1], 1e-12);
  EXPECT_NEAR(rows[0][2], rows[2][2], 1e-12);
  EXPECT_NEAR(rows[2][0] - rows[0][0], -4.0 * rows[1][2], 1e-9);
  EXPECT_NE(files.at("out.res").find("BENDING      SHEAR       SOIL"), std::string::npos);
}

TEST_F(ExampleRun, TwoRunsInOneProcessWriteTheSameFiles) {
  int s1 = -1, s2 = -1;
  const auto a = run_in("a", 8, s1);
  const auto b = run_in("b", 8, s2);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 0);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, text] : a) EXPECT_EQ(without_timing(b.at(name)), without_timing(text)) << name;
}

TEST_F(ExampleRun, OneAndEightProcessorsWriteTheSameFilesApartFromTiming) {
  int s1 = -1, s8 = -1;
  const auto one = run_in("p1", 1, s1);
  const auto eight = run_in("p8", 8, s8);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s8, 0);
  ASSERT_EQ(one.size(), eight.size());
  for (const auto& [name, text] : one) EXPECT_EQ(without_timing(eight.at(name)), without_timing(text)) << name;
}

}  // namespace
