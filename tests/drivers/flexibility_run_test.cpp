// The example input of examples/ turned into a flexibility estimation of the cap (analysis
// kind 1, two levels) through the whole engine: the points, the point records, the
// estimation report and the total-load run; the same files on one and on eight processors
// apart from the timing lines and the thread fields of the progress records.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace flexibility_run_test {

// The example with analysis kind 1, the report switch on and the levels 0.5 and 1.0. Its
// one concentrated load is FX 400000, FY 20000 and MZ 10000 at the origin.
std::string flexibility_input(const fs::path& file = fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp") {
  std::string in = read_file(file);
  const std::string settings = "\n1 0 0 0 0 0 0 0\n";
  const std::string load = "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n";
  const auto s = in.find(settings);
  const auto l = in.find(load);
  if (s == std::string::npos || l == std::string::npos) return "";
  in.replace(l, load.size(), "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n2\n0.5\n1.0\n");
  in.replace(s, settings.size(), "\n1 1 1 0 0 0 0 0\n");
  return in;
}

class FlexibilityRunWhole : public RunFolder {
 protected:
  std::map<std::string, std::string> run_in(const std::string& sub, int procs, int& status,
                                            const std::string& input = flexibility_input()) {
    return run_whole(sub, input, procs, status);
  }
};

std::string without_procs(const std::string& text) {
  static const std::regex procs("\\( ?[0-9]+/ ?[0-9]+ proc\\.\\)");
  return std::regex_replace(text, procs, "(n/m proc.)");
}

// The status file: DOF 1 (FX), 2 (FY) and 6 (MZ) run at both levels, DOF 3 to 5 have no
// applied force (status line 5); then the total load. The estimated flexibility of the
// vertical DOF is the settlement over the load: positive, and the same order at both
// levels of this nearly linear group. On one and eight processors the files agree.
TEST_F(FlexibilityRunWhole, KindOneTwoLevelsOneAndEightProcessors) {
  ASSERT_FALSE(flexibility_input().empty());
  int s1 = -1, s8 = -1;
  const auto one = without_timing(run_in("p1", 1, s1));
  const auto eight = without_timing(run_in("p8", 8, s8));
  ASSERT_EQ(s1, 0) << one.at("out.log");
  ASSERT_EQ(s8, 0) << eight.at("out.log");

  std::string want;
  for (int P = 1; P <= 6; ++P) {
    for (int L = 1; L <= 2; ++L) {
      want += "      DOF :     " + std::to_string(P) + " POINT :     " + std::to_string(L) + "\n";
      want += (P >= 3 && P <= 5) ? "    5 ANALYSIS SKIPPPED APPLIED FORCE AT CAP IS ZERO\n" : "    1 ANALYSIS COMPLETED\n";
    }
  }
  want += "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n";
  const std::string& sta = one.at("out.sta");
  const auto at = sta.find("LOAD CASE :     1\n");
  ASSERT_NE(at, std::string::npos) << sta;
  EXPECT_EQ(sta.substr(at + 18), want);

  // STIFFPOINTS: two columns per DOF, 12 records; the first is DOF 1 at level 1.
  std::istringstream kpt(one.at("out.kpt"));
  std::vector<std::vector<double>> recs;
  for (std::string line; std::getline(kpt, line);) {
    std::istringstream row(line);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    recs.push_back(v);
  }
  ASSERT_EQ(recs.size(), 12u);
  ASSERT_EQ(recs[0].size(), 7u);
  EXPECT_GT(recs[0][1], 0.0);
  EXPECT_NEAR(recs[1][1] / recs[0][1], 1.0, 0.5);
  EXPECT_EQ(recs[4], (std::vector<double>{1, 0, 0, 1, 0, 0, 0}));  // DOF 3 skipped

  const std::string& res = one.at("out.res");
  const auto flexh = res.find("* PILE CAP FLEXIBILITY ESTIMATION *");
  const auto report = res.find("* PILE CAP STIFFNESS ESTIMATION *");
  const auto total = res.find("* ANALYSIS DUE TO TOTAL LOAD *");
  const auto table_l = res.find("* TABLE L *   COMPUTATION ON PILE CAP");
  ASSERT_NE(flexh, std::string::npos);
  ASSERT_NE(report, std::string::npos);
  ASSERT_NE(total, std::string::npos);
  EXPECT_LT(flexh, report);
  EXPECT_LT(report, total);
  EXPECT_LT(total, table_l);
  // Only the total-load run writes TABLE L.
  EXPECT_EQ(res.find("* TABLE L *", table_l + 1), std::string::npos);

  ASSERT_EQ(one.size(), eight.size());
  for (const auto& [name, text] : one) {
    EXPECT_EQ(without_procs(eight.at(name)), without_procs(text)) << name;
  }
}


namespace {

// The planar input of the run tests (two rows of two piles, the same load) as a
// flexibility estimation: three DOFs, all loaded (FX, FY and the moment MZ in slot 3), four
// points; the combination that follows is an ordinary run.
TEST_F(FlexibilityRunWhole, PlanarKindOneTwoLevelsOneAndEightProcessors) {
  const std::string in = flexibility_input(fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "planar_rows2.dat");
  ASSERT_FALSE(in.empty());
  int s1 = -1, s8 = -1;
  const auto one = without_timing(run_in("q1", 1, s1, in));
  const auto eight = without_timing(run_in("q8", 8, s8, in));
  ASSERT_EQ(s1, 0) << one.at("out.log");
  ASSERT_EQ(s8, 0) << eight.at("out.log");

  std::string want = "LOAD CASE :     1\n";
  for (int P = 1; P <= 3; ++P) {
    for (int L = 1; L <= 2; ++L) {
      want += "      DOF :     " + std::to_string(P) + " POINT :     " + std::to_string(L) + "\n";
      want += "    1 ANALYSIS COMPLETED\n";
    }
  }
  want += "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n";
  EXPECT_NE(one.at("out.sta").find(want), std::string::npos) << one.at("out.sta");

  std::istringstream kpt(one.at("out.kpt"));
  int lines = 0;
  for (std::string line; std::getline(kpt, line);) {
    std::istringstream row(line);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    EXPECT_EQ(v.size(), 4u) << line;
    ++lines;
  }
  EXPECT_EQ(lines, 6);
  const std::string& res = one.at("out.res");
  EXPECT_LT(res.find("* PILE CAP FLEXIBILITY ESTIMATION *"), res.find("* PILE CAP STIFFNESS ESTIMATION *"));
  EXPECT_LT(res.find("* PILE CAP STIFFNESS ESTIMATION *"), res.find("* ANALYSIS DUE TO TOTAL LOAD *"));
  EXPECT_NE(res.find("* ANALYSIS DUE TO TOTAL LOAD *"), std::string::npos);

  ASSERT_EQ(one.size(), eight.size());
  for (const auto& [name, text] : one) {
    EXPECT_EQ(without_procs(eight.at(name)), without_procs(text)) << name;
  }
}


// The planar input with a lateral force of 1,000,000 lb: the second degree of freedom
// stops at part of its load (its halved steps fail on the way), and so does the total
// load. A pile failure is reported only for a state the analysis accepted: the axial
// displacement of every "APPARENT FAILURE" line of a run must be one that a pile head
// reaches at a reported cap state, whose vertical piles stand in rows 3 ft (36 in) either
// side of the origin, so that their heads move UX + 36 RZ and UX - 36 RZ, at most |UX| +
// 36 |RZ|. (The attempts that failed had run the heads beyond 19 in while the states
// reported stay below 2.1 in.)
TEST_F(FlexibilityRunWhole, PlanarPileFailuresOnlyOfAcceptedStates) {
  std::string in = flexibility_input(fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "planar_rows2.dat");
  const std::string load = "400000.0 20000.0 10000.0 ";
  ASSERT_NE(in.find(load), std::string::npos);
  in.replace(in.find(load), load.size(), "400000.0 1000000.0 10000.0 ");
  int s = -1;
  const auto files = run_in("f", 1, s, in);
  ASSERT_EQ(s, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const auto p22 = sta.find("      DOF :     2 POINT :     2\n");
  ASSERT_NE(p22, std::string::npos) << sta;
  EXPECT_EQ(sta.compare(p22 + 32, 19, "    2 SOLUTION AT  "), 0) << sta;

  // Each run's segment of the results report: the DOF blocks, then the run under the
  // total load up to its pile tables.
  const std::string& res = files.at("out.res");
  std::vector<std::size_t> cuts;
  for (auto at = res.find("     DOF   : "); at != std::string::npos; at = res.find("     DOF   : ", at + 1))
    cuts.push_back(at);
  const auto total = res.find("* ANALYSIS DUE TO TOTAL LOAD *");
  ASSERT_NE(total, std::string::npos);
  cuts.push_back(total);
  cuts.push_back(res.find("* TABLE M *", total));
  ASSERT_EQ(cuts.size(), 5u);
  const std::regex fail("AX\\. DISP\\.= *([-0-9.E+]+)");
  int states = 0;
  for (std::size_t b = 0; b + 1 < cuts.size(); ++b) {
    const std::string seg = res.substr(cuts[b], cuts[b + 1] - cuts[b]);
    // The reported cap states: the displacement lines of the flexibility table (three
    // numbers under a row of the level), or the line under the TABLE L heading.
    double reach = 0.0;
    std::istringstream is(seg);
    std::string line, prev;
    while (std::getline(is, line)) {
      std::istringstream row(line);
      std::vector<double> v;
      for (double x; row >> x;) v.push_back(x);
      const bool table_l = prev.find("VERTICAL,IN") != std::string::npos;
      const bool level = prev.find_first_not_of(" 0123456789.E+-") == std::string::npos && !prev.empty() &&
                         line.rfind("                        ", 0) == 0;
      if (v.size() == 3 && (table_l || level)) {
        reach = std::max(reach, std::fabs(v[0]) + 36.0 * std::fabs(v[2]));
        ++states;
      }
      prev = line;
    }
    for (std::sregex_iterator it(seg.begin(), seg.end(), fail), end; it != end; ++it)
      EXPECT_LE(std::fabs(std::stod((*it)[1].str())), reach * 1.001 + 1e-4) << "run " << b + 1 << ": " << (*it)[0];
  }
  EXPECT_EQ(states, 7);  // two levels of each degree of freedom and the total load
}

}  // namespace

}  // namespace flexibility_run_test
