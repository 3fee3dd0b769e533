// A pushover of the 2x2 group of steel pipes in soft clay over sand (SI units) through the
// whole engine: a lateral force of 6000 kN along Y pushed by the factors 0.5, 1, 2 and 1.2
// with the vertical 3000 kN kept at its full value. The larger points stop at part of
// their load; the pushover records of the reports must say so and give the loads of the
// level reached, and the pile failures reported must be those of the states accepted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_fixture.hpp"

using namespace trelk::testing_run;

namespace {

// The group's input with its three cases replaced by the one pushover case.
std::string pushover_input() {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / "group2x2_si_spatial.dat");
  const auto a = in.find("SECTION 3: LOAD CASES");
  const auto b = in.find("SECTION 4: LOAD COMBINATIONS");
  if (a == std::string::npos || b == std::string::npos) return "";
  const std::string pushover_case =
      "SECTION 3: LOAD CASES\n"
      "1 0 0 1 0\n"
      "0 0 0 1 0 100 100\n"
      "0.00001 0.0000001 1.0 0.01\n"
      "PUSHOVER ALONG Y, VERTICAL LOAD KEPT\n"
      "1 0 0 0 0 0 0 0\n"
      "2 1 1.0 0 0.0 0.0 0 0 0 1 4\n"
      "0\n"
      "25*1\n"
      "1\n"
      "3000.0 6000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "0\n"
      "0\n"
      "4\n0.5\n1.0\n2.0\n1.2\n"
      "1 0 0 0 0 0 0 0\n"
      "0\n";
  return in.substr(0, a) + pushover_case + in.substr(b);
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream is(line);
  std::vector<double> v;
  for (double d; is >> d;) v.push_back(d);
  return v;
}

class PushoverPartialRun : public RunFolder {};

// Each point's status line gives the percentage p of its load reached (100 for "1
// ANALYSIS COMPLETED"). In both reports the record of a point reached only in part
// carries, under its step line, the mark with the same percentage and the note that its
// loads, the kept ones included, are those of the level reached; a complete point has no
// mark. The load of the record is worked out by hand: FX = 3000 kN x p (the kept vertical
// load is ramped with the rest, so at the level reached it is that part of it) and FY =
// 6000 kN x factor x p.
TEST_F(PushoverPartialRun, PartialPointsAreMarkedWithTheLevelReached) {
  const std::string in = pushover_input();
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("r", in, 1, status);
  ASSERT_EQ(status, 0) << files.at("out.log");

  // The percentage reached by each point, from the status file.
  std::vector<double> pct;
  {
    std::istringstream is(files.at("out.sta"));
    bool point = false;
    for (std::string line; std::getline(is, line);) {
      if (line.find("INCREMENTAL/PUSHOVER ANALYSIS, POINT :") != std::string::npos) {
        point = true;
      } else if (point) {
        pct.push_back(line == "    1 ANALYSIS COMPLETED" ? 100.0 : std::stod(line.substr(line.find("AT") + 2)));
        point = false;
      }
    }
  }
  ASSERT_EQ(pct.size(), 4u) << files.at("out.sta");
  int partial = 0;
  for (double p : pct) partial += p < 100.0 ? 1 : 0;
  ASSERT_GE(partial, 1) << files.at("out.sta");  // the case shows what it is meant to
  ASSERT_LT(partial, 4) << files.at("out.sta");

  const double factors[] = {0.5, 1.0, 2.0, 1.2};
  for (const char* name : {"out.res", "out.sum"}) {
    const std::string& rep = files.at(name);
    for (std::size_t k = 0; k < 4; ++k) {
      char step[64];
      std::snprintf(step, sizeof step, "\n       N:%5zu  FACTOR :%10.4f\n", k + 1, factors[k]);
      const auto at = rep.find(step);
      ASSERT_NE(at, std::string::npos) << name << " point " << k + 1;
      const auto next = at + std::string(step).size();
      const std::string after = rep.substr(next, rep.find('\n', next) - next);
      const double p = pct[k] / 100.0;
      if (pct[k] < 100.0) {
        char mark[96];
        std::snprintf(mark, sizeof mark, "     ** PARTIAL POINT **  SOLUTION AT %8.2f %% OF THE LOAD OF THE POINT", pct[k]);
        EXPECT_EQ(after, mark) << name << " point " << k + 1;
        const auto note = rep.find('\n', next) + 1;
        EXPECT_EQ(rep.substr(note, rep.find('\n', note) - note),
                  std::string(26, ' ') +
                      "ITS LOADS, THE KEPT ONES INCLUDED, AND DISPLACEMENTS ARE THOSE OF THE LEVEL REACHED")
            << name;
      } else {
        EXPECT_EQ(after.find("PARTIAL POINT"), std::string::npos) << name << " point " << k + 1;
      }
      // The load line: the first line of numbers after the load heading of the record.
      const auto title = rep.find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *", at);
      ASSERT_NE(title, std::string::npos);
      std::istringstream is(rep.substr(title));
      std::vector<double> load;
      for (std::string line; std::getline(is, line) && load.size() != 6;) load = numbers(line);
      ASSERT_EQ(load.size(), 6u) << name;
      // The percentage of the status line has two decimals: the level to 5e-5.
      EXPECT_NEAR(load[0], 3000.0 * p, 3000.0 * 5e-5 + 1e-3) << name << " point " << k + 1;
      EXPECT_NEAR(load[1], 6000.0 * factors[k] * p, 6000.0 * factors[k] * 5e-5 + 1e-3) << name << " point " << k + 1;
    }
  }
}

// The same run: a pile failure is reported only for a state the analysis accepted. The
// vertical piles stand 1.5 m either side of the origin along Y and Z, so that a pile head
// of a reported cap state moves axially at most |UX| + 1.5 (|RY| + |RZ|); every "APPARENT
// FAILURE" line of a point in the runtime log must stay within that of the point's
// reported displacement (RESULTTABLES; 5 % for the last evaluation of a converged step,
// made before its last increment). The attempts of the points that stopped at part of
// their load had run pile heads some six times beyond.
TEST_F(PushoverPartialRun, PileFailuresOnlyOfAcceptedStates) {
  const std::string in = pushover_input();
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("r", in, 1, status);
  ASSERT_EQ(status, 0) << files.at("out.log");

  // The reach of the pile heads at each point's reported displacement.
  std::vector<double> reach;
  {
    const std::string& tab = files.at("out.tab");
    for (std::size_t k = 1; k <= 4; ++k) {
      char step[48];
      std::snprintf(step, sizeof step, "        1   N:%5zu  FACTOR :", k);
      const auto at = tab.find(step);
      ASSERT_NE(at, std::string::npos) << k;
      const auto d = tab.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *", at);
      ASSERT_NE(d, std::string::npos);
      const auto from = tab.find('\n', d) + 1;
      const std::vector<double> u = numbers(tab.substr(from, tab.find('\n', from) - from));
      ASSERT_EQ(u.size(), 6u);
      reach.push_back(std::fabs(u[0]) + 1.5 * (std::fabs(u[4]) + std::fabs(u[5])));
    }
  }

  // The runtime log of each point, up to the next point or the total-load run.
  const std::string& log = files.at("out.log");
  const std::regex fail("AX\\. DISP\\.= *([-0-9.E+]+)");
  int lines = 0;
  for (std::size_t k = 1; k <= 4; ++k) {
    char head[64];
    std::snprintf(head, sizeof head, "INCREMENTAL/PUSHOVER ANALYSIS, POINT :%5zu/", k);
    const auto a = log.find(head);
    ASSERT_NE(a, std::string::npos) << k;
    auto b = log.find("INCREMENTAL/PUSHOVER ANALYSIS, POINT :", a + 1);
    if (b == std::string::npos) b = log.find("ANALYSIS DUE TO TOTAL LOAD", a);
    ASSERT_NE(b, std::string::npos);
    const std::string seg = log.substr(a, b - a);
    for (std::sregex_iterator it(seg.begin(), seg.end(), fail), end; it != end; ++it, ++lines)
      EXPECT_LE(std::fabs(std::stod((*it)[1].str())), 1.05 * reach[k - 1] + 1e-4)
          << "point " << k << ": " << (*it)[0];
  }
  EXPECT_GT(lines, 0);  // the complete points have failing piles of their own
}

}  // namespace
