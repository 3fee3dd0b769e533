// The example input of examples/ turned into a stiffness estimation at load levels
// (analysis kind 11, two levels) through the whole engine: the points steered towards a
// target deflection, the equivalent springs read back, the equivalent stiffness of each
// point and the total-load run; the same files on one and on eight processors apart from
// the timing lines and the thread fields of the progress records.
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

namespace stiffness_run_test {

// The example with analysis kind 11 and the level list given (count first). Its one
// concentrated load is FX 400000, FY 20000 and MZ 10000 at the origin.
std::string stiffness_input(const std::string& levels,
                            const fs::path& file = fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp") {
  std::string in = read_file(file);
  const std::string settings = "\n1 0 0 0 0 0 0 0\n";
  const std::string load = "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n";
  const auto s = in.find(settings);
  const auto l = in.find(load);
  if (s == std::string::npos || l == std::string::npos) return "";
  in.replace(l, load.size(), "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n" + levels);
  in.replace(s, settings.size(), "\n1 11 0 0 0 0 0 0\n");
  return in;
}

class StiffnessRunWhole : public RunFolder {
 protected:
  std::map<std::string, std::string> run_in(const std::string& sub, int procs, int& status, const std::string& input) {
    return run_whole(sub, input, procs, status);
  }
  void same_on_one_and_eight(const std::string& input, std::map<std::string, std::string>& one) {
    int s1 = -1, s8 = -1;
    one = without_timing(run_in("p1", 1, s1, input));
    const auto eight = without_timing(run_in("p8", 8, s8, input));
    ASSERT_EQ(s1, 0) << one.at("out.log");
    ASSERT_EQ(s8, 0) << eight.at("out.log");
    ASSERT_EQ(one.size(), eight.size());
    for (const auto& [name, text] : one) EXPECT_EQ(without_procs(eight.at(name)), without_procs(text)) << name;
  }
  static std::string without_procs(const std::string& text) {
    static const std::regex procs("\\( ?[0-9]+/ ?[0-9]+ proc\\.\\)");
    return std::regex_replace(text, procs, "(n/m proc.)");
  }
  // An ordinary run of example group4 under the load of a point's LOAD row (FX, FY and MZ
  // in kips and kip-in, m[i] to m[i + 2]) completes, and moves the cap along component dof
  // (0-based) by reached, within 1e-3 of it.
  void expect_ordinary_moves(const std::string& sub, const std::smatch& m, std::size_t i, std::size_t dof,
                             double reached);
  // The factors of the "ITER" lines of STATUSFILE, in order.
  static std::vector<double> iter_factors(const std::string& sta) {
    std::vector<double> f;
    std::istringstream is(sta);
    for (std::string line; std::getline(is, line);) {
      const auto at = line.find("ITER :");
      if (at == std::string::npos) continue;
      f.push_back(std::stod(line.substr(line.find("FACTOR :") + 8)));
    }
    return f;
  }
  // The factors of the "ITER" lines of STATUSFILE, point by point.
  static std::vector<std::vector<double>> point_factors(const std::string& sta) {
    std::vector<std::vector<double>> f;
    std::istringstream is(sta);
    for (std::string line; std::getline(is, line);) {
      if (line.find("STIFFNESS ESTIMATION, POINT :") != std::string::npos) f.emplace_back();
      if (line.find("ITER :") != std::string::npos && !f.empty())
        f.back().push_back(std::stod(line.substr(line.find("FACTOR :") + 8)));
    }
    return f;
  }
  // The status lines of STATUSFILE (a code first), in order.
  static std::vector<std::string> status_lines(const std::string& sta) {
    std::vector<std::string> v;
    std::istringstream is(sta);
    for (std::string line; std::getline(is, line);)
      if (line.size() > 4 && line.compare(0, 4, "    ") == 0 && line[4] != ' ' &&
          line.find_first_of("0123456789") == 4)
        v.push_back(line);
    return v;
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

// Target on Y: 0.02 in per unit level (0.01 at level 0.5, 0.02 at level 1.0), 1 %
// tolerance, at most six runs per point, the axial terms on. Point 1 runs at factor 0, then
// 1.0, then interpolates; point 2 starts at 1.0 from the anchor pair. The deflection
// reported for each point is within 1 % of its target; each point has its matrix in
// EQMATRIXFILE and its block in STIFFDUMP; the matrix of the group is symmetric in its
// leading lateral terms and positive on its diagonal.
TEST_F(StiffnessRunWhole, TargetOnYSpatialOneAndEightProcessors) {
  // tests/run/fixtures/stiffness_group4.dat is this input as a file, for the whole-run
  // comparisons over thread counts and processor sets.
  const std::string in = stiffness_input("14\n0.5\n1.0\n1\n2\n0\n0.02\n0\n0\n0\n0\n1.0\n6\n1\n0\n");
  {
    std::string bundled = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "stiffness_group4.dat");
    std::string built = in;
    // The two differ in the second title line only.
    for (std::string* t : {&bundled, &built}) {
      const auto a = t->find('\n'), b = t->find('\n', a + 1);
      t->erase(a, b - a);
    }
    EXPECT_EQ(bundled, built);
  }
  ASSERT_FALSE(in.empty());
  std::map<std::string, std::string> one;
  same_on_one_and_eight(in, one);
  if (HasFatalFailure()) return;

  const std::string& sta = one.at("out.sta");
  const auto f = iter_factors(sta);
  ASSERT_GE(f.size(), 5u) << sta;
  EXPECT_EQ(f[0], 0.0);
  EXPECT_EQ(f[1], 1.0);
  EXPECT_EQ(count(sta, "STIFFNESS ESTIMATION, POINT :"), 2);
  EXPECT_EQ(count(sta, "    1 ANALYSIS COMPLETED"), 3) << sta;  // the two points and the total load
  const auto p2 = sta.find("POINT :    2/   2");
  ASSERT_NE(p2, std::string::npos);
  EXPECT_NE(sta.find("ITER :     1 FACTOR :      1.00000", p2), std::string::npos) << sta;
  EXPECT_EQ(sta.find("    3 NO CONVERGENCE"), std::string::npos);
  // Both targets reached: no warning of a target missed anywhere.
  for (const char* name : {"out.sta", "out.res", "out.sum", "out.log"})
    EXPECT_EQ(one.at(name).find("TARGET NOT REACHED"), std::string::npos) << name;

  // The report line of each point: target and computed deflection within the tolerance.
  const std::string& res = one.at("out.res");
  std::regex line("DISPLACEMENT Y,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN");
  int points = 0;
  for (std::sregex_iterator it(res.begin(), res.end(), line), end; it != end; ++it) {
    const double target = std::stod((*it)[1].str());
    const double computed = std::stod((*it)[2].str());
    EXPECT_NEAR(computed, target, 0.01 * std::fabs(target) + 1e-9) << (*it)[0].str();
    ++points;
  }
  EXPECT_EQ(points, 2) << res;
  EXPECT_EQ(count(one.at("out.eqm"), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);
  const std::string& dmp = one.at("out.kdp");
  EXPECT_EQ(dmp.rfind("     LOAD CASE=    1     NPOINTS=    2\n", 0), 0u) << dmp.substr(0, 200);
  EXPECT_EQ(count(dmp, "     POINT="), 2);
  EXPECT_EQ(count(dmp, "     NPILES=    4"), 2);
  EXPECT_NE(res.find("* ANALYSIS DUE TO TOTAL LOAD *"), std::string::npos);
}

// A target that the controlled load component cannot move: the case's Y force is 0 and
// only the controlled component (Y) is scaled, so every run of a point carries the same
// load, that of the total-load run (the other components at their full value), and
// reaches the same Y deflection, far from the target of 0.02 in per unit level. Point 1
// ends with its second run, whose deflection is that of its first at factor 0, and point
// 2 with its first, whose deflection is that of the anchor pair: each accepted at once,
// its status line "TARGET NOT REACHED" (not completed), the log and both reports saying
// under the target line that the controlled load component does not move Y; the value
// computed is the Y displacement of the total-load run, outside the 1 % tolerance. No run
// is made at a factor other than 0 and 1.
TEST_F(StiffnessRunWhole, UnreachableTargetIsMarkedNotCompleted) {
  std::string in = stiffness_input("14\n0.5\n1.0\n1\n2\n0\n0.02\n0\n0\n0\n0\n1.0\n3\n1\n1\n");
  const std::string load = "\n400000.0 20000.0 10000.0 ";
  ASSERT_NE(in.find(load), std::string::npos);
  in.replace(in.find(load), load.size(), "\n400000.0 0.0 10000.0 ");
  int s = -1;
  const auto files = without_timing(run_in("t", 1, s, in));
  ASSERT_EQ(s, 0) << files.at("out.log");

  const std::string& sta = files.at("out.sta");
  EXPECT_EQ(status_lines(sta), (std::vector<std::string>{"    10 ANALYSIS COMPLETED", "    11 TARGET NOT REACHED",
                                                         "    11 TARGET NOT REACHED", "    1 ANALYSIS COMPLETED"}))
      << sta;
  EXPECT_EQ(point_factors(sta), (std::vector<std::vector<double>>{{0.0, 1.0}, {1.0}})) << sta;

  // The Y displacement of the total-load run: the last cap displacement of RESULTTABLES.
  const std::string& tab = files.at("out.tab");
  const auto d = tab.rfind("* DISPLACEMENT OF PILE CAP AT ORIGIN *");
  ASSERT_NE(d, std::string::npos);
  std::istringstream row(tab.substr(tab.find('\n', d) + 1));
  double ux = 0.0, uy = 0.0;
  ASSERT_TRUE(row >> ux >> uy);
  ASSERT_NE(uy, 0.0);

  const std::regex target("DISPLACEMENT Y,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN \n"
                          "     \\*\\* WARNING \\*\\*  TARGET NOT REACHED: THE CONTROLLED LOAD COMPONENT DOES NOT "
                          "MOVE DISPLACEMENT Y \\(DEGREE OF FREEDOM 2\\)\n");
  const double targets[] = {0.01, 0.02};
  for (const char* name : {"out.res", "out.sum"}) {
    const std::string& rep = files.at(name);
    int points = 0;
    for (std::sregex_iterator it(rep.begin(), rep.end(), target), end; it != end; ++it, ++points) {
      ASSERT_LT(points, 2) << name;
      const double t = std::stod((*it)[1].str()), reached = std::stod((*it)[2].str());
      EXPECT_DOUBLE_EQ(t, targets[points]) << name;
      EXPECT_NEAR(reached, uy, 1e-5 * std::fabs(uy)) << name;
      EXPECT_GT(std::fabs(reached - t), 0.01 * t) << name;
    }
    EXPECT_EQ(points, 2) << name << "\n" << rep;
  }
  EXPECT_EQ(count(files.at("out.log"),
                  "\n     ** WARNING **  TARGET NOT REACHED: THE CONTROLLED LOAD COMPONENT DOES NOT MOVE DISPLACEMENT Y "
                  "(DEGREE OF FREEDOM 2)\n"),
            2);
  EXPECT_EQ(files.at("out.log").find("VALUE REACHED"), std::string::npos);
  // Each point is still reported with its equivalent stiffness.
  EXPECT_EQ(count(files.at("out.eqm"), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);
}

// The 2 x 2 group, symmetric about the plane Z = 0, under a vertical load and a lateral
// load along Y only, with its target on Z (degree of freedom 3), the whole load scaled:
// by symmetry the load does not move the cap along Z, and the Z the runs reach is
// round-off (below 1e-12 in, where the cap settles and slides by tenths of an inch).
// Point 1 ends with its second run (factor 1), whose Z is round-off as at factor 0, point
// 2 with its first (factor 1) against the anchor pair: each point says under its target
// line, in the results, the summary and the log, that the load of the point does not move
// Z, its status line is "TARGET NOT REACHED", it still gets its equivalent stiffness, and
// no run is made at a factor beyond 0 and 1 (where the factor extrapolated from two
// round-off values was of the order of 1e15 and the run failed); the same on one and on
// eight processors.
TEST_F(StiffnessRunWhole, TargetOnADegreeOfFreedomTheLoadDoesNotMoveEndsAtOnce) {
  const std::string in =
      read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / "target_z_group4.dat");
  ASSERT_FALSE(in.empty());
  std::map<std::string, std::string> one;
  same_on_one_and_eight(in, one);
  if (HasFatalFailure()) return;

  const std::string& sta = one.at("out.sta");
  EXPECT_EQ(status_lines(sta), (std::vector<std::string>{"    10 ANALYSIS COMPLETED", "    11 TARGET NOT REACHED",
                                                         "    11 TARGET NOT REACHED", "    1 ANALYSIS COMPLETED"}))
      << sta;
  const auto f = point_factors(sta);
  EXPECT_EQ(f, (std::vector<std::vector<double>>{{0.0, 1.0}, {1.0}})) << sta;
  for (const auto& point : f)
    for (double x : point) EXPECT_LE(std::fabs(x), 1.0) << sta;
  EXPECT_EQ(sta.find("NO CONVERGENCE"), std::string::npos) << sta;
  EXPECT_EQ(sta.find("*****"), std::string::npos) << sta;

  const std::regex point("DISPLACEMENT Z,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN \n"
                         "     \\*\\* WARNING \\*\\*  TARGET NOT REACHED: THE LOAD OF THE POINT DOES NOT MOVE "
                         "DISPLACEMENT Z \\(DEGREE OF FREEDOM 3\\)\n");
  const double targets[] = {0.01, 0.02};
  for (const char* name : {"out.res", "out.sum"}) {
    const std::string& rep = one.at(name);
    int p = 0;
    for (std::sregex_iterator it(rep.begin(), rep.end(), point), end; it != end; ++it, ++p) {
      ASSERT_LT(p, 2) << name;
      EXPECT_DOUBLE_EQ(std::stod((*it)[1].str()), targets[p]) << name;
      EXPECT_LT(std::fabs(std::stod((*it)[2].str())), 1e-12) << name;
    }
    EXPECT_EQ(p, 2) << name << "\n" << rep;
  }
  EXPECT_EQ(count(one.at("out.log"),
                  "\n     ** WARNING **  TARGET NOT REACHED: THE LOAD OF THE POINT DOES NOT MOVE DISPLACEMENT Z "
                  "(DEGREE OF FREEDOM 3)\n"),
            2);
  EXPECT_EQ(count(one.at("out.eqm"), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);

  // The cap moves: the accepted runs settle and slide it by far more than the Z reached.
  const std::string& tab = one.at("out.tab");
  const auto d = tab.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *");
  ASSERT_NE(d, std::string::npos);
  std::istringstream row(tab.substr(tab.find('\n', d) + 1));
  double ux = 0.0, uy = 0.0, uz = 1.0;
  ASSERT_TRUE(row >> ux >> uy >> uz);
  EXPECT_GT(std::fabs(ux), 1e-3);
  EXPECT_GT(std::fabs(uy), 1e-3);
  EXPECT_LT(std::fabs(uz), 1e-9 * std::fabs(uy));
}

// examples/rows3_si.inp (planar) as a stiffness estimation at the levels given (0.5, or
// 0.5 and 1.0) steered on the degree of freedom dof to the target per unit level given,
// 1 % tolerance, up to 19 runs, with the load record (vertical, along Y, about Z) given;
// and the same example as an ordinary run under the load given.
std::string rows3_target(const std::string& load, int dof, const std::string& target, bool two_levels = false) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "rows3_si.inp");
  const std::string settings = "\n1 0 0 0 0 0 0 0\n";
  const std::string record = "\n4500.0 900.0 1350.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n";
  if (in.find(settings) == std::string::npos || in.find(record) == std::string::npos) return "";
  std::string targets = dof == 1 ? target + "\n0\n0\n0\n0\n0\n" : "0\n0\n0\n0\n0\n" + target + "\n";
  in.replace(in.find(record), record.size(),
             "\n" + load + " 0.0 0.0 0.0 0.0 0.0 0.0\n0\n" + (two_levels ? "14\n0.5\n1.0" : "13\n0.5") + "\n1\n" +
                 std::to_string(dof) + "\n" + targets +
                 "1\n19\n0\n0\n");
  in.replace(in.find(settings), settings.size(), "\n1 11 0 0 0 0 0 0\n");
  return in;
}
std::string rows3_ordinary(const std::string& load) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "rows3_si.inp");
  const std::string record = "\n4500.0 900.0 1350.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
  if (in.find(record) == std::string::npos) return "";
  return in.replace(in.find(record), record.size(), "\n" + load + " 0.0 0.0 0.0 0.0 0.0 0.0\n");
}

// Example 2's load turns its cap by +4.55e-6 rad at factor 1 (the level 0.5), and the
// rotation turns back past factor 1; reversed, the load turns the cap the first way. Both
// targets lie beyond every rotation of the first runs, whose extrapolation asks a factor
// already run (-4.35 for the target -1.98e-5 rad, 2.2 for +1e-5 rad): the points used to
// end there, after three runs, with status line 11. The search for two runs that hold the
// target finds them (beyond the factors run, past the turn; under the reversed load, of the
// other sign), and the interpolation reaches the target within the tolerance: the point is
// completed (status line 1), no factor runs twice, and an ordinary run of example 2 under
// the load that the point's record reports turns the cap as the point reports, within
// the six digits of that load.
TEST_F(StiffnessRunWhole, TurningRotationReachedAsAnOrdinaryRunConfirms) {
  struct Case {
    const char* target;  // per unit level
    double reached;      // the target at the level 0.5
  };
  for (const Case& c : {Case{"-3.96e-5", -1.98e-5}, Case{"2e-5", 1e-5}}) {
    SCOPED_TRACE(c.target);
    const std::string in = rows3_target("4500.0 900.0 1350.0", 6, c.target);
    ASSERT_FALSE(in.empty());
    int status = -1;
    const auto files = without_timing(run_in(std::string("turning") + (c.reached < 0 ? "n" : "p"), 2, status, in));
    ASSERT_EQ(status, 0) << files.at("out.log");
    const std::string& sta = files.at("out.sta");
    const std::vector<std::string> lines = status_lines(sta);
    ASSERT_GE(lines.size(), 3u) << sta;
    EXPECT_LE(lines.size(), 20u) << sta;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i], "    10 ANALYSIS COMPLETED") << sta;
    EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
    EXPECT_EQ(sta.find("TARGET NOT REACHED"), std::string::npos) << sta;
    const auto f = point_factors(sta);
    ASSERT_EQ(f.size(), 1u) << sta;
    EXPECT_GT(f[0].size(), 3u) << sta;
    for (std::size_t i = 0; i < f[0].size(); ++i)
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(f[0][i], f[0][j]) << sta;

    const std::regex point(
        "ROTATION Z,  TARGET = *([-0-9.E+]+) , COMPUTED = *([-0-9.E+]+) *\n(?:.*\n)*?"
        "   LOAD +([-0-9.E+]+) +([-0-9.E+]+) +([-0-9.E+]+) *\n");
    const std::string& res = files.at("out.res");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(res, m, point)) << res;
    const double reached = std::stod(m[2].str());
    EXPECT_NEAR(reached, c.reached, 0.01 * std::fabs(c.reached));
    const std::string load = m[3].str() + " " + m[4].str() + " " + m[5].str();
    int s = -1;
    const auto ordinary = run_in(std::string("ordinary") + (c.reached < 0 ? "n" : "p"), 2, s, rows3_ordinary(load));
    ASSERT_EQ(s, 0) << ordinary.at("out.log");
    EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos);
    const std::string& tab = ordinary.at("out.tab");
    const auto d = tab.find("DISPLACEMENT OF PILE CAP AT ORIGIN");
    ASSERT_NE(d, std::string::npos) << tab;
    std::istringstream row(tab.substr(tab.find('\n', d) + 1));
    double x = 0.0, y = 0.0, rz = 0.0;
    row >> x >> y >> rz;
    EXPECT_NEAR(rz, reached, 1e-3 * std::fabs(reached)) << load;
  }
}

// A bracket that used to creep: example 2 steered to +2e-5 rad per unit level at the levels
// 0.5 and 1.0. Point 2 starts from the first point's run at factor 0 and its own at 1, and
// from its fourth run on two runs hold the target with the one beyond it (about -2.49)
// staying: the interpolation moved the other end only, from -0.78 to -0.929 in 19 runs,
// ending 10 % off (status line 11). With the end that stayed drawn to the target the
// bracket closes from both sides: both points are completed within the tolerance, point 2
// in fewer than 12 runs.
TEST_F(StiffnessRunWhole, CreepingBracketClosesWithinTheRuns) {
  const std::string in = rows3_target("4500.0 900.0 1350.0", 6, "2e-5", true);
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("creep", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  EXPECT_EQ(sta.find("TARGET NOT REACHED"), std::string::npos) << sta;
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 2u) << sta;
  EXPECT_LT(f[1].size(), 12u) << sta;
  const std::regex point("ROTATION Z,  TARGET = *([-0-9.E+]+) , COMPUTED = *([-0-9.E+]+) *\n");
  const std::string& res = files.at("out.res");
  int n = 0;
  for (std::sregex_iterator it(res.begin(), res.end(), point), end; it != end; ++it, ++n) {
    const double target = std::stod((*it)[1].str()), reached = std::stod((*it)[2].str());
    EXPECT_DOUBLE_EQ(target, n == 0 ? 1e-5 : 2e-5);
    EXPECT_LE(std::fabs(reached - target), 0.01 * std::fabs(target)) << "point " << n + 1;
  }
  EXPECT_EQ(n, 2) << res;
}

// A target that no factor reaches: example 2 under its load along Y alone (900 kN at the
// level 0.5) lifts its cap whichever the sense of the load, and the target is a settlement
// of 2e-6 m. The search runs its grids of factors, both signs, none larger in size than
// the largest the point ran (1), and finds none that holds the target: status line 11,
// "TARGET NOT REACHED" with the value reached, the factors run and the displacements they
// gave, all above the target's side, and the largest factor of each sense the group
// carried, in the log and both reports; no factor twice, but for the last run, which
// repeats the run nearest the target (at factor 0, no settlement) for the point to end on,
// within the 19 runs allowed.
TEST_F(StiffnessRunWhole, TargetNoFactorReachesEndsAfterTheSearch) {
  const std::string in = rows3_target("0.0 900.0 0.0", 1, "4e-6");
  ASSERT_FALSE(in.empty());
  std::map<std::string, std::string> one;
  same_on_one_and_eight(in, one);
  if (HasFatalFailure()) return;
  const std::string& sta = one.at("out.sta");
  const std::vector<std::string> lines = status_lines(sta);
  ASSERT_GE(lines.size(), 5u) << sta;
  EXPECT_LE(lines.size(), 20u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    11 TARGET NOT REACHED") << sta;
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 1u) << sta;
  EXPECT_GT(f[0].size(), 4u) << sta;
  // The point ends on its run nearest the target, the one at factor 0 (the load lifts
  // the cap whichever its sense), run again: the one factor run twice.
  EXPECT_EQ(f[0].back(), 0.0) << sta;
  double lo = 0.0, hi = 0.0;
  for (std::size_t i = 0; i + 1 < f[0].size(); ++i) {
    EXPECT_LE(std::fabs(f[0][i]), 1.0) << sta;
    lo = std::min(lo, f[0][i]);
    hi = std::max(hi, f[0][i]);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(f[0][i], f[0][j]) << sta;
  }
  const std::regex warning(
      "     \\*\\* WARNING \\*\\*  TARGET NOT REACHED, VALUE REACHED = *([-0-9.E+]+)  M , TARGET =  2.00000E-06  M , "
      "ERROR\\(%\\) = *[-0-9.]+\n"
      "     \\*\\* WARNING \\*\\*  TARGET NOT REACHED: THE RUNS AT LOAD FACTORS FROM *([-0-9.E+]+) TO *([-0-9.E+]+) "
      "GAVE DISPLACEMENT X FROM *([-0-9.E+]+)  M TO *([-0-9.E+]+)  M, ALL ON ONE SIDE OF THE TARGET \\(DEGREE OF "
      "FREEDOM 1\\)\n"
      "     \\*\\* WARNING \\*\\*  THE GROUP CARRIED THE LOAD OF THE POINT UP TO THE LOAD FACTOR *1.00000, WHERE "
      "DISPLACEMENT X IS *[-0-9.E+]+  M, THE LARGEST FACTOR RUN IN THAT SENSE\n"
      "     \\*\\* WARNING \\*\\*  THE GROUP CARRIED THE LOAD OF THE POINT REVERSED UP TO THE LOAD FACTOR *-0.96556, "
      "WHERE DISPLACEMENT X IS *[-0-9.E+]+  M, THE LARGEST FACTOR RUN IN THAT SENSE\n"
      "     \\*\\* WARNING \\*\\*  THE POINT REPORTS ITS RUN NEAREST THE TARGET: ITER [0-9]+ REPEATS ITER 0 AT LOAD "
      "FACTOR     0.00000\n");
  for (const char* name : {"out.res", "out.sum", "out.log"}) {
    const std::string& text = one.at(name);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, warning)) << name << "\n" << text;
    EXPECT_EQ(std::stod(m[1].str()), 0.0) << name;
    EXPECT_NEAR(std::stod(m[2].str()), lo, 1e-5) << name;
    EXPECT_NEAR(std::stod(m[3].str()), hi, 1e-5) << name;
    EXPECT_LT(std::stod(m[4].str()), std::stod(m[5].str())) << name;
    EXPECT_LT(std::stod(m[5].str()), 2e-6) << name;
  }
  EXPECT_EQ(one.at("out.log").find("DOES NOT FOLLOW"), std::string::npos);
}

// A target reached by the controlled load component alone (the controlled-component
// switch on), where the rest of the load moves the cap a thousand times more than that
// component does at the factor 1: example 1's 2 x 2 group under FX 400 kips and FY 20
// kips, with a controlled component of a few millionths of a pound (or pound-inch), a
// target per unit level on its degree of freedom, 1 % tolerance, at most six runs. The
// component moves its degree of freedom in proportion to the factor (Z 1.6e-12 in at
// point 1's factor 1, against a settlement of tenths of an inch), and a factor of some
// 1e8 to 1e9 reaches the target: the spatial Z (FZ 2e-6 lb; about 306 lb at point 1), the
// spatial rotation about X (MX 2e-3 lb-in) and the planar rotation (two rows, MZ 2e-3
// lb-in against the rotation of -1.4e-4 rad that FY makes). Each point ends "1 ANALYSIS
// COMPLETED" within the tolerance, nothing said of a load that does not move; and an
// ordinary run under the load of the accepted run (the factor the status file prints
// times the level times the component) reaches the deflection the point reports.
struct ControlledCase {
  const char* name;
  const char* fixture;
  const char* load_from;  // the fixture's load record
  const char* load_to;    // with the controlled component (a few millionths)
  int component;          // its position in the load record (1..9)
  const char* params;     // the level list with the control's parameters
  const char* dof_line;   // the target line of the reports, up to its target
  int column;             // the degree of freedom's column among the cap displacements of RESULTTABLES
};

void PrintTo(const ControlledCase& c, std::ostream* os) { *os << c.name; }

class ControlledComponent : public StiffnessRunWhole, public ::testing::WithParamInterface<ControlledCase> {
 protected:
  static std::string edited(std::string in, const std::string& from, const std::string& to) {
    const auto at = in.find(from);
    if (at == std::string::npos) return "";
    return in.replace(at, from.size(), to);
  }
  // The first cap displacement of RESULTTABLES, in its columns.
  static std::vector<double> cap_displacement(const std::string& tab) {
    const auto d = tab.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *");
    if (d == std::string::npos) return {};
    std::istringstream row(tab.substr(tab.find('\n', d) + 1, tab.find('\n', tab.find('\n', d) + 1) - tab.find('\n', d) - 1));
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    return v;
  }
};

TEST_P(ControlledComponent, TargetReachedAsAnOrdinaryRunConfirms) {
  const ControlledCase& c = GetParam();
  const std::string fixture = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / c.fixture);
  // The fixture's level list: its count, 14, and the fourteen values.
  const auto levels_at = fixture.find("\n14\n");
  ASSERT_NE(levels_at, std::string::npos);
  auto levels_end = levels_at + 1;
  for (int k = 0; k < 15 && levels_end != std::string::npos; ++k) levels_end = fixture.find('\n', levels_end) + 1;
  const std::string old_levels = fixture.substr(levels_at + 1, levels_end - levels_at - 1);
  const std::string in = edited(edited(fixture, c.load_from, c.load_to), old_levels, c.params);
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("target", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");

  const std::string& sta = files.at("out.sta");
  EXPECT_EQ(sta.find("TARGET NOT REACHED"), std::string::npos) << sta;
  EXPECT_EQ(files.at("out.log").find("DOES NOT MOVE"), std::string::npos);
  const auto factors = point_factors(sta);
  ASSERT_EQ(factors.size(), 2u) << sta;
  // each point ends completed
  EXPECT_EQ(count(sta.substr(0, sta.find("ANALYSIS DUE TO TOTAL LOAD")), "    1 ANALYSIS COMPLETED"), 2) << sta;

  // The target, the deflection computed and the load of each point, as the results report
  // prints them: the load row (kips and kip-inches) in the cap's order of the components.
  const std::regex point(std::string(c.dof_line) + ",  TARGET = *([-0-9.E+]+)[ A-Z]*, COMPUTED = *([-0-9.E+]+) *[A-Z]*"
                         " *\n   LOAD ([-0-9.E+ ]+)\n");
  const std::string& res = files.at("out.res");
  struct Point {
    double target, reached;
    std::vector<double> load;
  };
  std::vector<Point> points;
  for (std::sregex_iterator it(res.begin(), res.end(), point), end; it != end; ++it) {
    Point p{std::stod((*it)[1].str()), std::stod((*it)[2].str()), {}};
    std::istringstream row((*it)[3].str());
    for (double x; row >> x;) p.load.push_back(x * 1000.0);
    points.push_back(p);
  }
  ASSERT_EQ(points.size(), 2u) << res;

  const double level[2] = {0.5, 1.0};
  std::istringstream fields(c.load_to);
  std::vector<double> record;
  for (double x; fields >> x;) record.push_back(x);
  ASSERT_GE(record.size(), static_cast<std::size_t>(c.component));
  const double component = record[static_cast<std::size_t>(c.component - 1)];
  for (std::size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE("point " + std::to_string(p + 1));
    const Point& pt = points[p];
    EXPECT_LE(std::fabs(pt.reached - pt.target), 0.01 * std::fabs(pt.target));
    // The controlled component of the accepted run: the factor (five digits) times the
    // level times the component.
    ASSERT_GE(pt.load.size(), static_cast<std::size_t>(c.column));
    const double applied = pt.load[static_cast<std::size_t>(c.column - 1)];
    const double f = factors[p].back();
    EXPECT_GT(f, 1e7);
    EXPECT_NEAR(applied, component * level[p] * f, 1e-4 * std::fabs(applied));
    // The ordinary run under that load (as the row prints it, to six digits).
    record[static_cast<std::size_t>(c.component - 1)] = applied;
    std::ostringstream load;
    load.precision(17);
    for (std::size_t k = 0; k < record.size(); ++k) load << (k ? " " : "") << record[k];
    std::string plain = edited(edited(fixture, c.load_from, load.str()), old_levels, "0\n");
    plain = edited(plain, "\n1 11 0 0 0 0 0 0\n", "\n1 0 0 0 0 0 0 0\n");
    ASSERT_FALSE(plain.empty());
    int s = -1;
    const auto ordinary = run_in("ordinary" + std::to_string(p + 1), 2, s, plain);
    ASSERT_EQ(s, 0) << ordinary.at("out.log");
    EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos);
    const std::vector<double> u = cap_displacement(ordinary.at("out.tab"));
    ASSERT_GT(u.size(), static_cast<std::size_t>(c.column - 1));
    EXPECT_NEAR(u[static_cast<std::size_t>(c.column - 1)], pt.reached, 1e-4 * std::fabs(pt.reached));
  }
}

INSTANTIATE_TEST_SUITE_P(
    StiffnessRunWhole, ControlledComponent,
    ::testing::Values(
        ControlledCase{"SpatialZ", "target_z_group4.dat", "400000.0 20000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0",
                       "400000.0 20000.0 0.0 2e-6 0.0 0.0 0.0 0.0 0.0", 4,
                       "14\n0.5\n1.0\n1\n3\n0\n0\n1e-3\n0\n0\n0\n1.0\n6\n1\n1\n", "DISPLACEMENT Z", 3},
        ControlledCase{"SpatialRotationX", "target_z_group4.dat", "400000.0 20000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0",
                       "400000.0 20000.0 0.0 0.0 0.0 2e-3 0.0 0.0 0.0", 6,
                       "14\n0.5\n1.0\n1\n4\n0\n0\n0\n1e-4\n0\n0\n1.0\n6\n1\n1\n", "ROTATION X", 4},
        ControlledCase{"PlanarRotation", "planar_rows2_stiffness.dat",
                       "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0",
                       "400000.0 20000.0 2e-3 0.0 0.0 0.0 0.0 0.0 0.0", 3,
                       "14\n0.5\n1.0\n1\n6\n0\n0\n0\n0\n0\n1e-4\n1.0\n6\n1\n1\n", "ROTATION Z", 3}),
    [](const ::testing::TestParamInfo<ControlledCase>& i) { return std::string(i.param.name); });

// The target case above steered within 0.05 % (at most ten runs a point), and its mirror
// about Y: the force along Y, the moment about Z and the target negated. The group is
// symmetric about Y, so the mirror's deflection falls as its factor grows where the case's
// rises. The mirror reaches both targets in as many runs as the case, at the same factors,
// with the case's deflections negated, and no point of either runs a factor twice.
TEST_F(StiffnessRunWhole, MirrorOfATargetCaseConvergesInAsManyRuns) {
  const std::string in = stiffness_input("14\n0.5\n1.0\n1\n2\n0\n0.02\n0\n0\n0\n0\n0.05\n10\n1\n0\n");
  ASSERT_FALSE(in.empty());
  std::string mirror = in;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\n400000.0 20000.0 10000.0 ", "\n400000.0 -20000.0 -10000.0 "},
                                 {"\n1\n2\n0\n0.02\n0\n", "\n1\n2\n0\n-0.02\n0\n"}}) {
    ASSERT_NE(mirror.find(from), std::string::npos) << from;
    mirror.replace(mirror.find(from), from.size(), to);
  }
  int s1 = -1, s2 = -1;
  const auto a = without_timing(run_in("case", 1, s1, in));
  const auto b = without_timing(run_in("mirror", 1, s2, mirror));
  ASSERT_EQ(s1, 0) << a.at("out.log");
  ASSERT_EQ(s2, 0) << b.at("out.log");

  const std::vector<std::string> expected_status = status_lines(a.at("out.sta"));
  EXPECT_EQ(status_lines(b.at("out.sta")), expected_status);
  EXPECT_EQ(count(a.at("out.sta"), "    1 ANALYSIS COMPLETED"), 3) << a.at("out.sta");
  const auto fa = point_factors(a.at("out.sta"));
  const auto fb = point_factors(b.at("out.sta"));
  ASSERT_EQ(fa.size(), 2u);
  EXPECT_EQ(fb, fa);
  for (const auto& point : fb) {
    EXPECT_LT(point.size(), 10u);
    for (std::size_t i = 0; i < point.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(point[i], point[j]) << i << " " << j;
  }
  for (const auto* files : {&a, &b})
    for (const char* name : {"out.sta", "out.res", "out.log"})
      EXPECT_EQ(files->at(name).find("TARGET NOT REACHED"), std::string::npos) << name;

  std::regex line("DISPLACEMENT Y,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN");
  std::vector<std::pair<double, double>> ta, tb;
  for (const auto& [files, out] : {std::pair{&a, &ta}, std::pair{&b, &tb}}) {
    const std::string& res = files->at("out.res");
    for (std::sregex_iterator it(res.begin(), res.end(), line), end; it != end; ++it)
      out->emplace_back(std::stod((*it)[1].str()), std::stod((*it)[2].str()));
  }
  ASSERT_EQ(ta.size(), 2u);
  ASSERT_EQ(tb.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(tb[p].first, -ta[p].first);
    EXPECT_NEAR(tb[p].second, -ta[p].second, 1e-5 * std::fabs(ta[p].second));
    EXPECT_NEAR(tb[p].second, tb[p].first, 5e-4 * std::fabs(tb[p].first));
  }
}

// A target of the other sign than the deflection under the load: the example's force along
// Y and moment about Z reversed (the cap moves along -Y) and the target +0.02 in per unit
// level. The control reaches each target within its tolerance at a negative factor, which
// reverses the whole load of the point, the vertical 400 kips turned to uplift, and says
// so with that factor, under the target line of each point in the results and the summary
// and in the runtime log. The load of the point record is the point's load scaled by the
// factor.
TEST_F(StiffnessRunWhole, TargetOfTheOtherSignSaysTheLoadReversed) {
  std::string in = stiffness_input("14\n0.5\n1.0\n1\n2\n0\n0.02\n0\n0\n0\n0\n0.05\n10\n1\n0\n");
  const std::string load = "\n400000.0 20000.0 10000.0 ";
  ASSERT_NE(in.find(load), std::string::npos);
  in.replace(in.find(load), load.size(), "\n400000.0 -20000.0 -10000.0 ");
  int s = -1;
  const auto files = without_timing(run_in("t", 1, s, in));
  ASSERT_EQ(s, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  EXPECT_EQ(count(sta, "    1 ANALYSIS COMPLETED"), 3) << sta;
  EXPECT_EQ(sta.find("TARGET NOT REACHED"), std::string::npos) << sta;
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 2u);

  const std::regex point(
      "DISPLACEMENT Y,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN \n"
      "     \\*\\* WARNING \\*\\*  LOAD REVERSED: LOAD FACTOR = *([-0-9.]+) , THE LOAD OF THE POINT ACTS IN THE "
      "OPPOSITE SENSE\n"
      " *LOAD +([-0-9.E+]+) +([-0-9.E+]+) ");
  const double levels[] = {0.5, 1.0};
  for (const char* name : {"out.res", "out.sum"}) {
    const std::string& rep = files.at(name);
    std::size_t p = 0;
    for (std::sregex_iterator it(rep.begin(), rep.end(), point), end; it != end; ++it, ++p) {
      ASSERT_LT(p, 2u) << name;
      const double target = std::stod((*it)[1].str()), computed = std::stod((*it)[2].str());
      const double factor = std::stod((*it)[3].str());
      EXPECT_DOUBLE_EQ(target, 0.02 * levels[p]) << name;
      EXPECT_NEAR(computed, target, 5e-4 * target) << name;
      EXPECT_LT(factor, 0.0) << name;
      EXPECT_NEAR(factor, f[p].back(), 1e-5) << name;
      // The load of the last run, in kips: the point's level times the factor times the
      // case's 400 kips down and -20 kips along Y (the factor printed to 5 decimals).
      EXPECT_NEAR(std::stod((*it)[4].str()), 400.0 * levels[p] * factor, 400.0 * levels[p] * 5e-6 + 1e-3) << name;
      EXPECT_NEAR(std::stod((*it)[5].str()), -20.0 * levels[p] * factor, 20.0 * levels[p] * 5e-6 + 1e-4) << name;
    }
    EXPECT_EQ(p, 2u) << name << "\n" << rep;
  }
  EXPECT_EQ(count(files.at("out.log"), "     ** WARNING **  LOAD REVERSED: LOAD FACTOR ="), 2);
}

// The planar input of the run tests as an estimation based on the total applied load:
// one run per point at its level, then the total load; the combination that follows is an
// ordinary run.
TEST_F(StiffnessRunWhole, PlanarTotalLoadBasisOneAndEightProcessors) {
  const std::string in = stiffness_input(
      "2\n0.5\n1.0\n", fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "planar_rows2.dat");
  ASSERT_FALSE(in.empty());
  std::map<std::string, std::string> one;
  same_on_one_and_eight(in, one);
  if (HasFatalFailure()) return;
  const std::string& sta = one.at("out.sta");
  const auto at = sta.find("LOAD CASE :     1\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(sta.substr(at + 18, sta.find("LOAD COMBINATIONS") - at - 18),
            "      STIFFNESS ESTIMATION, POINT :    1/   2 FACTOR :      0.50000\n"
            "      STIFFNESS ESTIMATION, ITER :     0 FACTOR :      0.50000\n"
            "    1 ANALYSIS COMPLETED\n"
            "      STIFFNESS ESTIMATION, POINT :    2/   2 FACTOR :      1.00000\n"
            "      STIFFNESS ESTIMATION, ITER :     1 FACTOR :      1.00000\n"
            "    1 ANALYSIS COMPLETED\n"
            "      ANALYSIS DUE TO TOTAL LOAD\n"
            "    1 ANALYSIS COMPLETED\n");
  EXPECT_EQ(count(one.at("out.eqm"), "* EQV. STIFFNESS MATRIX AT ORIGIN *"), 2);
  EXPECT_NE(one.at("out.res").find("     - BASED ON TOTAL APPLIED LOAD  \n"), std::string::npos);
}


// examples/NAME.inp (spatial, its load record FX 400000, FY 20000, MZ 10000 at the origin)
// as a stiffness estimation at the one level given, steered on the degree of freedom dof
// to the target per unit level given, 1 % tolerance, `runs` runs per point, with the load
// record (X, Y, about Z) given; and the same example as an ordinary run under the load
// given.
std::string spatial_target(const std::string& name, const std::string& load, const std::string& level, int dof,
                           const std::string& target, int runs = 19) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / (name + ".inp"));
  const std::string settings = "\n1 0 0 0 0 0 0 0\n";
  const std::string record = "\n400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n";
  if (in.find(settings) == std::string::npos || in.find(record) == std::string::npos) return "";
  std::string targets;
  for (int d = 1; d <= 6; ++d) targets += (d == dof ? target : std::string("0")) + "\n";
  in.replace(in.find(record), record.size(),
             "\n" + load + " 0.0 0.0 0.0 0.0 0.0 0.0\n0\n13\n" + level + "\n1\n" + std::to_string(dof) + "\n" + targets +
                 "1\n" + std::to_string(runs) + "\n0\n0\n");
  in.replace(in.find(settings), settings.size(), "\n1 11 0 0 0 0 0 0\n");
  return in;
}
std::string spatial_ordinary(const std::string& name, const std::string& load) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / (name + ".inp"));
  const std::string record = "\n400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
  if (in.find(record) == std::string::npos) return "";
  return in.replace(in.find(record), record.size(), "\n" + load + " 0.0 0.0 0.0 0.0 0.0 0.0\n");
}

// The cap displacement at the origin of an ordinary run's TABLE L (RESULTTABLES).
std::vector<double> ordinary_displacement(const std::string& tab) {
  const auto d = tab.find("DISPLACEMENT OF PILE CAP AT ORIGIN");
  if (d == std::string::npos) return {};
  std::istringstream row(tab.substr(tab.find('\n', d) + 1));
  std::vector<double> u(6);
  for (double& x : u) row >> x;
  return u;
}

void StiffnessRunWhole::expect_ordinary_moves(const std::string& sub, const std::smatch& m, std::size_t i,
                                              std::size_t dof, double reached) {
  // The load in lb and lb-in.
  const std::string load = std::to_string(1000.0 * std::stod(m[i].str())) + " " +
                           std::to_string(1000.0 * std::stod(m[i + 1].str())) + " " +
                           std::to_string(1000.0 * std::stod(m[i + 2].str()));
  int s = -1;
  const auto ordinary = run_in(sub, 2, s, spatial_ordinary("group4", load));
  ASSERT_EQ(s, 0) << ordinary.at("out.log");
  EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos);
  const std::vector<double> u = ordinary_displacement(ordinary.at("out.tab"));
  ASSERT_EQ(u.size(), 6u);
  EXPECT_NEAR(u[dof], reached, 1e-3 * std::fabs(reached)) << load;
}

// A run that stops short of its load is a run of the point at the level it reached. The
// group of example 1 under FX 400000 lb, FY 20000 lb and MZ 1e6 lb-in, its rotation about
// Z steered to 1.5332e-5 rad at the level 2: factor 1 turns the cap the other way, and the
// extrapolation of the runs at 0 and 1 asks -1.86930, under which the run stops at 65.62 %
// of its load; the state it reached (the factor -1.22673) turns the cap past the target,
// and the point used to end there ("2 SOLUTION AT 65.62 %", no stiffness). It is now a run
// of the point ("10 SOLUTION AT 65.62 %"): the interpolation closes in within the loads
// the group carries (no factor beyond -1.22673), the point reaches its target (status line
// 1), and an ordinary run under the load that the point reports turns the cap as it says.
TEST_F(StiffnessRunWhole, RunStoppedShortIsARunAtTheLevelItReached) {
  const std::string in = spatial_target("group4", "400000.0 20000.0 1000000.0", "2.0", 6, "7.666e-6");
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("short", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  EXPECT_NE(sta.find("      STIFFNESS ESTIMATION, ITER :     2 FACTOR :     -1.86930\n"
                     "    10 SOLUTION AT    65.62 % OF THE TOTAL LOAD\n"),
            std::string::npos)
      << sta;
  EXPECT_NE(files.at("out.log").find("THE RUN STOPPED AT  65.62 % OF ITS LOAD: A RUN OF THE POINT AT THE LOAD FACTOR "
                                     "    -1.22673"),
            std::string::npos);
  const std::vector<std::string> lines = status_lines(sta);
  ASSERT_GE(lines.size(), 5u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 1u) << sta;
  for (std::size_t i = 3; i < f[0].size(); ++i) EXPECT_GE(f[0][i], -1.22673) << sta;
  const std::regex point(
      "ROTATION Z,  TARGET = *([-0-9.E+]+) , COMPUTED = *([-0-9.E+]+) *\n(?:.*\n)*?"
      "   LOAD +([-0-9.E+]+) +([-0-9.E+]+) +[-0-9.E+]+ +[-0-9.E+]+ +[-0-9.E+]+ +([-0-9.E+]+) *\n");
  const std::string& res = files.at("out.res");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(res, m, point)) << res;
  const double reached = std::stod(m[2].str());
  EXPECT_NEAR(reached, 1.5332e-5, 0.01 * 1.5332e-5);
  // The load in kips and kip-in, as the record reports it, in lb and lb-in.
  const std::string load = std::to_string(1000.0 * std::stod(m[3].str())) + " " +
                           std::to_string(1000.0 * std::stod(m[4].str())) + " " +
                           std::to_string(1000.0 * std::stod(m[5].str()));
  int s = -1;
  const auto ordinary = run_in("short-ordinary", 2, s, spatial_ordinary("group4", load));
  ASSERT_EQ(s, 0) << ordinary.at("out.log");
  EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos);
  const std::vector<double> u = ordinary_displacement(ordinary.at("out.tab"));
  ASSERT_EQ(u.size(), 6u);
  EXPECT_NEAR(u[5], 1.5332e-5, 0.01 * 1.5332e-5) << load;
}

// A softening group steered beyond its full load: example 1 steered to 0.3119 in along Y
// at the level 1 (its deflection under 2.5 times its load). The extrapolation of the runs
// at 0 and 1 asks more than the group carries, and the run stops short; the point used to
// end there. From the state it reached the point closes in on its target, and reaches it.
TEST_F(StiffnessRunWhole, SofteningTargetBeyondTheFullLoadIsReached) {
  const std::string in = spatial_target("group4", "400000.0 20000.0 10000.0", "1.0", 2, "0.31191811");
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("softening", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  EXPECT_NE(sta.find("    10 SOLUTION AT"), std::string::npos) << sta;
  const std::vector<std::string> lines = status_lines(sta);
  ASSERT_GE(lines.size(), 4u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 1u) << sta;
  EXPECT_GT(f[0].back(), 1.2) << sta;
  EXPECT_LT(f[0].back(), 3.0) << sta;
}

// A settlement that no load the group carries gives: example 1 steered to 2.5 in along X
// at the level 2, where it carries up to 2.75 times its load (a settlement of 1.937 in,
// as an ordinary run there gives). The run at the factor 2 stops short at 1.375 (2.75
// times the case load), its step to 1.40625 failing; the runs asked between stop short
// too, until the gap above the largest factor carried is narrower than 1/1000 of it. The
// point ends with status line 11 and says, in the log and both reports, the largest factor
// the group carried and the settlement there, and the factor of that run; it reports its
// run nearest the target, the largest load carried.
TEST_F(StiffnessRunWhole, TargetNoCarriedLoadGivesEndsWithTheLoadsCarried) {
  const std::string in = spatial_target("group4", "400000.0 20000.0 10000.0", "2.0", 1, "1.25");
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("carried", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const std::vector<std::string> lines = status_lines(sta);
  ASSERT_GE(lines.size(), 4u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    11 TARGET NOT REACHED") << sta;
  for (const std::string& l : lines) EXPECT_EQ(l.find("    2 "), std::string::npos) << sta;
  const std::regex carried(
      "     \\*\\* WARNING \\*\\*  THE GROUP CARRIED THE LOAD OF THE POINT UP TO THE LOAD FACTOR *([-0-9.E+]+), WHERE "
      "DISPLACEMENT X IS *([-0-9.E+]+) IN, AND A RUN ASKED THE LOAD FACTOR *([-0-9.E+]+) STOPPED SHORT OF ITS LOAD\n"
      "     \\*\\* WARNING \\*\\*  THE POINT REPORTS ITS RUN NEAREST THE TARGET(?:: ITER [0-9]+ REPEATS ITER [0-9]+|, "
      "ITER [0-9]+) AT LOAD FACTOR *([-0-9.E+]+)\n");
  std::string said;  // the words of the log, which the reports repeat
  for (const char* name : {"out.log", "out.res", "out.sum"}) {
    const std::string& text = files.at(name);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, carried)) << name << "\n" << text;
    if (said.empty()) said = m[0].str();
    EXPECT_EQ(m[0].str(), said) << name;
    const double f = std::stod(m[1].str()), g = std::stod(m[3].str());
    // at or above the 1.375 (2.75 times the case load) that the first run that stopped
    // short reached, below the 1.40625 at which its step failed
    EXPECT_GE(f, 1.375) << name;
    EXPECT_LT(f, 1.40625) << name;
    EXPECT_GT(g, f) << name;
    EXPECT_LE(g, 1.001 * f) << name;  // the gap searched until narrower than 1/1000
    EXPECT_EQ(m[4].str(), m[1].str()) << name;  // the largest load carried, the nearest
  }
  // An ordinary run under the load carried (the level 2 times the factor) settles as the
  // words say.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(said, m, carried));
  const double x = 2.0 * std::stod(m[1].str());
  const std::string load = std::to_string(400000.0 * x) + " " + std::to_string(20000.0 * x) + " " +
                           std::to_string(10000.0 * x);
  int s = -1;
  const auto ordinary = run_in("carried-ordinary", 2, s, spatial_ordinary("group4", load));
  ASSERT_EQ(s, 0) << ordinary.at("out.log");
  EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos) << ordinary.at("out.sta");
  const std::vector<double> u = ordinary_displacement(ordinary.at("out.tab"));
  ASSERT_EQ(u.size(), 6u);
  EXPECT_NEAR(u[0], std::stod(m[2].str()), 1e-4 * std::fabs(u[0]));
}

// A settlement that the group reaches near its capacity: example 1 steered to 1.855 in
// along X at the level 2, which an ordinary run gives at 2.73046 times the case load
// (1.85548 in), just below the 2.75 it carries. The run at the factor 2 stops short at
// 1.375, and the level of the step that failed, 1.40625, bounds the load: the target lies
// between, and the point reaches it there (status line 1), where it used to take the
// level reached for its bound and end 11, "no load that the group carries gives the
// target". An ordinary run under the load the point reports settles as it says.
TEST_F(StiffnessRunWhole, TargetNearTheCapacityBetweenTheLevelReachedAndTheStepThatFailedIsReached) {
  const std::string in = spatial_target("group4", "400000.0 20000.0 10000.0", "2.0", 1, "0.92773618");
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("near", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const std::vector<std::string> lines = status_lines(sta);
  ASSERT_GE(lines.size(), 4u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
  EXPECT_NE(files.at("out.log").find("THE RUN STOPPED AT  68.75 % OF ITS LOAD: A RUN OF THE POINT AT THE LOAD FACTOR "
                                     "     1.37500; ITS STEP TO THE LOAD FACTOR      1.40625 FAILED"),
            std::string::npos)
      << files.at("out.log");
  const std::regex point(
      "DISPLACEMENT X,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN *\n(?:.*\n)*?"
      "   LOAD +([-0-9.E+]+) +([-0-9.E+]+) +[-0-9.E+]+ +[-0-9.E+]+ +[-0-9.E+]+ +([-0-9.E+]+) *\n");
  const std::string& res = files.at("out.res");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(res, m, point)) << res;
  EXPECT_NEAR(std::stod(m[2].str()), 1.855472, 0.01 * 1.855472);
  // The load in kips and kip-in, as the record reports it, in lb and lb-in.
  const std::string load = std::to_string(1000.0 * std::stod(m[3].str())) + " " +
                           std::to_string(1000.0 * std::stod(m[4].str())) + " " +
                           std::to_string(1000.0 * std::stod(m[5].str()));
  int s = -1;
  const auto ordinary = run_in("near-ordinary", 2, s, spatial_ordinary("group4", load));
  ASSERT_EQ(s, 0) << ordinary.at("out.log");
  EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos);
  const std::vector<double> u = ordinary_displacement(ordinary.at("out.tab"));
  ASSERT_EQ(u.size(), 6u);
  EXPECT_NEAR(u[0], 1.855472, 0.01 * 1.855472) << load;
}

// A bracket steep at its far end: example 3's battered group under FX 400000 lb, FY 20000
// lb and MZ 3e5 lb-in, its rotation about Z steered to 5.1434e-6 rad at the level 0.5.
// The extrapolation of the runs at 0 and 1 asked about -4.38, where the cap turns by some
// 400 times the target: the interpolation crept from the other end, and the point used to
// end after 19 runs 188 % off. The run now asks twice the largest factor run, -2, and the
// pair of runs that holds the target is halved where the interpolation's run has not
// halved it: the bracket closes within the runs, status line 1.
TEST_F(StiffnessRunWhole, SteepBracketClosesWithinTheRuns) {
  const std::string in = spatial_target("battered_group", "400000.0 20000.0 300000.0", "0.5", 6, "1.02868e-5");
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("steep", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const std::vector<std::string> lines = status_lines(sta);
  ASSERT_GE(lines.size(), 4u) << sta;
  EXPECT_LE(lines.size(), 20u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 1u) << sta;
  // twice the largest factor run, where the extrapolation asked -4.38072
  EXPECT_EQ(f[0][2], -2.0) << sta;
  for (std::size_t i = 0; i < f[0].size(); ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(f[0][i], f[0][j]) << sta;
}

// A point not reached ends on its run nearest the target: example 2 under its load along Y
// alone steered to a settlement of 2e-6 m with 8 runs allowed. Its load lifts the cap
// whichever its sense, and the search runs outward on both signs: the point used to end
// on its eighth run, at -0.5, the farthest from the target. Its last run now repeats the
// run nearest the target, that at factor 0, and the point's results, its stiffness and
// its words are that run's; the ending says which run it reports.
TEST_F(StiffnessRunWhole, NotReachedEndsOnItsNearestRun) {
  std::string in = rows3_target("0.0 900.0 0.0", 1, "4e-6");
  ASSERT_FALSE(in.empty());
  const std::string runs = "\n1\n19\n0\n0\n";
  ASSERT_NE(in.find(runs), std::string::npos);
  in.replace(in.find(runs), runs.size(), "\n1\n8\n0\n0\n");
  int status = -1;
  const auto files = without_timing(run_in("nearest", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 1u) << sta;
  ASSERT_EQ(f[0].size(), 8u) << sta;
  EXPECT_EQ(f[0].back(), 0.0) << sta;
  EXPECT_EQ(status_lines(sta)[7], "    11 TARGET NOT REACHED") << sta;
  for (const char* name : {"out.res", "out.sum", "out.log"})
    EXPECT_NE(files.at(name).find("     ** WARNING **  THE POINT REPORTS ITS RUN NEAREST THE TARGET: ITER 7 REPEATS "
                                  "ITER 0 AT LOAD FACTOR     0.00000\n"),
              std::string::npos)
        << name << "\n" << files.at(name);
  EXPECT_NE(files.at("out.res").find("VALUE REACHED =      0.00000  M"), std::string::npos);
}

// stiffness_group4.dat of tests/run/fixtures with the edits given (each the first
// occurrence of a text and its replacement).
std::string group4_fixture(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "stiffness_group4.dat");
  for (const auto& [from, to] : edits) {
    const auto at = in.find(from);
    if (at == std::string::npos) return "";
    in.replace(at, from.size(), to);
  }
  return in;
}

// A run that converges on no load step is followed by a smaller factor, never the same
// again, and it counts among the runs. stiffness_group4.dat at the levels 0.5 and 12, the
// target 0.02 in per unit level along Y, 8 runs a point, a smallest load step of 0.25:
// point 2's run at the factor 1 (12 times the case load) fails its first step, and the
// group does not carry the factor 0.25; the next run asks 0.125, and the point reaches its
// target (0.24 in) near 0.198, where an ordinary run under 2.4 times the case load goes
// past it. Its runs are numbered 1 to 8, each once. (Point 2 used to run the factor 1 in
// all 8 runs, each "ITER : 1", and fail.)
TEST_F(StiffnessRunWhole, RunWithNoLoadStepIsFollowedByASmallerFactorAndCounted) {
  const std::string in = group4_fixture({{"0.0001 0.00001 0.25 0.01", "0.0001 0.00001 0.25 0.25"},
                                         {"\n0.5\n1.0\n1\n2\n", "\n0.5\n12.0\n1\n2\n"},
                                         {"\n1.0\n6\n1\n0\n", "\n1.0\n8\n1\n0\n"}});
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("nostep", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const std::string point2 = sta.substr(sta.find("POINT :    2/   2"));
  EXPECT_NE(point2.find("      STIFFNESS ESTIMATION, ITER :     1 FACTOR :      1.00000\n"
                        "    10 NO CONVERGENCE ON PILE CAP\n"
                        "      STIFFNESS ESTIMATION, ITER :     2 FACTOR :      0.12500\n"),
            std::string::npos)
      << sta;
  EXPECT_NE(files.at("out.log").find("THE RUN CONVERGED ON NO LOAD STEP: THE GROUP DOES NOT CARRY THE LOAD FACTOR "
                                     "     0.25000"),
            std::string::npos);
  for (int k = 1; k <= 8; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "ITER : %5d FACTOR :", k);
    EXPECT_EQ(count(point2, line), k <= static_cast<int>(point_factors(sta)[1].size()) ? 1 : 0) << k << sta;
  }
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 2u) << sta;
  for (std::size_t i = 0; i < f[1].size(); ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(f[1][i], f[1][j]) << sta;
  const std::vector<std::string> lines = status_lines(point2);
  ASSERT_GE(lines.size(), 2u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
  EXPECT_NEAR(f[1].back(), 0.198, 0.002) << sta;
}

// With the controlled-component switch every other component stays at its full value in
// every run. Example 1 with a vertical load of 1.4e6 lb (and its FY 20000 lb and MZ 10000
// lb-in) steered along Y, the switch on: the run at the factor 0, under those components
// alone, stops at 79.69 % of its load: the group does not carry them, no run of the point
// can complete, and the point ends with that run, saying so in the log and the results
// report: status line "2 SOLUTION AT 79.69 %", the failed point's row in NAME.tab and no
// stiffness. (The point used to record that run as one at the factor 0 and run another
// factor again and again, ending without a stiffness all the same.)
TEST_F(StiffnessRunWhole, ComponentsTheFactorDoesNotScaleNotCarriedEndThePoint) {
  std::string in = spatial_target("group4", "1400000.0 20000.0 10000.0", "1.0", 2, "0.02");
  ASSERT_FALSE(in.empty());
  const std::string params = "\n1\n19\n0\n0\n";
  ASSERT_NE(in.find(params), std::string::npos);
  in.replace(in.find(params), params.size(), "\n1\n19\n0\n1\n");
  int status = -1;
  const auto files = without_timing(run_in("fixed", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  EXPECT_NE(sta.find("      STIFFNESS ESTIMATION, ITER :     0 FACTOR :      0.00000\n"
                     "    2 SOLUTION AT    79.69 % OF THE TOTAL LOAD\n"
                     "      ANALYSIS DUE TO TOTAL LOAD\n"),
            std::string::npos)
      << sta;
  EXPECT_EQ(count(sta, "ITER :"), 1) << sta;
  const std::string words =
      "     ** WARNING **  THE GROUP DOES NOT CARRY THE LOAD COMPONENTS THAT THE FACTOR DOES NOT SCALE: UNDER THEM "
      "ALONE (LOAD FACTOR 0) THE RUN STOPPED AT  79.69 % OF ITS LOAD; THE POINT HAS NO STIFFNESS\n";
  for (const char* name : {"out.log", "out.res"}) EXPECT_NE(files.at(name).find(words), std::string::npos) << name;
  EXPECT_NE(files.at("out.tab").find("   -1   N:    1  FACTOR :    1.0000"), std::string::npos);
}

// A point that no load the group carries brings to its target ends on its run nearest the
// target as soon as the gap between the largest factor carried and the smallest asked that
// stopped short is narrower than 1/1000 of it, its runs not used up: stiffness_group4.dat
// with 0.5 in per unit level and 19 runs, point 2 (0.5 in along Y at the level 1). Its
// ending names the run it reports (made again, or the run made last) and both factors,
// the one carried and the one asked that stopped short, and no run of it says "MAX.
// ITER. REACHED" (the point used to end at its sixteenth run with those words).
TEST_F(StiffnessRunWhole, NotReachedBeforeTheRunsAreUsedUpSaysNoMaxIter) {
  const std::string in = group4_fixture({{"\n0.02\n", "\n0.5\n"}, {"\n1.0\n6\n1\n0\n", "\n1.0\n19\n1\n0\n"}});
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("early", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 2u) << sta;
  EXPECT_LT(f[1].size(), 19u) << sta;
  const std::string& log = files.at("out.log");
  const std::string point2 = log.substr(log.find("POINT :    2/   2"));
  EXPECT_EQ(point2.find("MAX. ITER. REACHED"), std::string::npos) << point2;
  EXPECT_EQ(status_lines(sta.substr(sta.find("POINT :    2/   2"))).front().find("10"), 4u) << sta;
  const std::regex ending(
      "THE GROUP CARRIED THE LOAD OF THE POINT UP TO THE LOAD FACTOR *([-0-9.E+]+), WHERE DISPLACEMENT Y IS *"
      "[-0-9.E+]+ IN, AND A RUN ASKED THE LOAD FACTOR *([-0-9.E+]+) STOPPED SHORT OF ITS LOAD\n"
      "     \\*\\* WARNING \\*\\*  THE POINT REPORTS ITS RUN NEAREST THE TARGET(?:: ITER ([0-9]+) REPEATS ITER [0-9]+|, "
      "ITER ([0-9]+)) AT LOAD FACTOR *([-0-9.E+]+)\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(point2, m, ending)) << point2;
  EXPECT_GT(std::stod(m[2].str()), std::stod(m[1].str()));
  // the gap above the largest load carried searched until narrower than 1/1000 of it
  EXPECT_LE(std::stod(m[2].str()), 1.001 * std::stod(m[1].str()));
  EXPECT_LT(std::stoi(m[3].matched ? m[3].str() : m[4].str()), 19);
}

// A target far beyond the first runs' extrapolation, near the group's capacity: example 2
// steered to 3.5e-3 rad per unit level on its rotation at the levels 0.5 and 1.0. Point
// 2 (3.5e-3 rad) used to ask the factor -132.57824, whose run stopped at 1.56 % of its
// load, at -2.07154, which bounded its loads: it ended with status line 11, 90 % off. The
// extrapolation now asks at most twice the largest load carried, and the point reaches its
// target near -3.13, which an ordinary run under the load that the point reports confirms.
TEST_F(StiffnessRunWhole, TargetFarBeyondTheExtrapolationNearTheCapacityIsReached) {
  const std::string in = rows3_target("4500.0 900.0 1350.0", 6, "3.5e-3", true);
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("far", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const auto f = point_factors(sta);
  ASSERT_EQ(f.size(), 2u) << sta;
  for (double x : f[1]) EXPECT_GE(x, -4.0) << sta;
  const std::string point2 = sta.substr(sta.find("POINT :    2/   2"));
  const std::vector<std::string> lines = status_lines(point2);
  ASSERT_GE(lines.size(), 2u) << sta;
  EXPECT_EQ(lines[lines.size() - 2], "    1 ANALYSIS COMPLETED") << sta;
  EXPECT_NEAR(f[1].back(), -3.13, 0.02) << sta;
  const std::regex point(
      "ROTATION Z,  TARGET = *([-0-9.E+]+) , COMPUTED = *([-0-9.E+]+) *\n(?:.*\n)*?"
      "   LOAD +([-0-9.E+]+) +([-0-9.E+]+) +([-0-9.E+]+) *\n");
  const std::string& res = files.at("out.res");
  const std::string res2 = res.substr(res.find("N:    2  FACTOR :"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(res2, m, point)) << res2;
  const double reached = std::stod(m[2].str());
  EXPECT_NEAR(reached, 3.5e-3, 0.01 * 3.5e-3);
  const std::string load = m[3].str() + " " + m[4].str() + " " + m[5].str();
  int s = -1;
  const auto ordinary = run_in("far-ordinary", 2, s, rows3_ordinary(load));
  ASSERT_EQ(s, 0) << ordinary.at("out.log");
  EXPECT_NE(ordinary.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos);
  const std::vector<double> u = ordinary_displacement(ordinary.at("out.tab"));
  ASSERT_GE(u.size(), 3u);
  EXPECT_NEAR(u[2], reached, 1e-3 * std::fabs(reached)) << load;
}


// The last allowed run keeps to the loads the point's whole runs carried: a point with a
// whole run ends with a stiffness, reached or with status line 11, never 2 through its last
// run stopping short. stiffness_group4.dat at 0.5 in per unit level along Y with 4 runs a
// point: point 2 (0.5 in at the level 1) runs 1 and 2 and asks 4, which stops at 2.75; the
// interpolation between that state and the run at 2 lies beyond every whole run, and the
// point makes its whole run nearest the target again (it used to ask it as its last run,
// which stopped short too: status line 2 and the failed-point row). Planar: example 2
// steered to a rotation of 1e-4 rad per unit level with 6 runs, point 1 (level 0.5) used
// to end so as well.
TEST_F(StiffnessRunWhole, LastAllowedRunKeepsToTheLoadsCarried) {
  struct Case {
    const char* name;
    std::string input;
    int point;
  };
  std::string rows = rows3_target("4500.0 900.0 1350.0", 6, "1e-4", true);
  const std::string runs19 = "\n1\n19\n0\n0\n";
  ASSERT_NE(rows.find(runs19), std::string::npos);
  rows.replace(rows.find(runs19), runs19.size(), "\n1\n6\n0\n0\n");
  const Case cases[] = {
      {"last-spatial", group4_fixture({{"\n0.02\n", "\n0.5\n"}, {"\n1.0\n6\n1\n0\n", "\n1.0\n4\n1\n0\n"}}), 2},
      {"last-planar", rows, 1},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.input.empty()) << c.name;
    int status = -1;
    const auto files = without_timing(run_in(c.name, 2, status, c.input));
    ASSERT_EQ(status, 0) << c.name << files.at("out.log");
    const std::string& sta = files.at("out.sta");
    const std::string head = "POINT :    " + std::to_string(c.point) + "/";
    const auto at = sta.find(head);
    ASSERT_NE(at, std::string::npos) << c.name << sta;
    std::string point = sta.substr(at);
    const auto next = point.find("POINT :", head.size());
    point = point.substr(0, next == std::string::npos ? point.find("ANALYSIS DUE TO TOTAL LOAD") : next);
    const std::vector<std::string> lines = status_lines(point);
    ASSERT_FALSE(lines.empty()) << c.name << sta;
    EXPECT_TRUE(lines.back() == "    11 TARGET NOT REACHED" || lines.back() == "    1 ANALYSIS COMPLETED")
        << c.name << sta;
    for (const std::string& l : lines) EXPECT_NE(l.rfind("    2 ", 0), 0u) << c.name << sta;
    EXPECT_EQ(files.at("out.tab").find("   -1   N:    " + std::to_string(c.point)), std::string::npos)
        << c.name << files.at("out.tab");
  }
}

// The last allowed run takes the best estimate between the two runs that hold the target
// (here the plain interpolation between them), not the factor that would halve them for runs that do not follow:
// stiffness_group4.dat with its case's loads scaled by 3 (settings D, value 3) and by 1.5,
// 0.02 in per unit level along Y, 6 runs a point. Point 1 (0.01 in at the level 0.5) is
// reached (it used to end 11, 40 % off, its last run at the middle of the pair that held
// the target), and an ordinary run under the load it reports moves the cap as it says.
TEST_F(StiffnessRunWhole, LastAllowedRunTakesTheInterpolation) {
  for (const char* scale : {"3.0", "1.5"}) {
    const std::string in = group4_fixture({{"\n2 5 1.0 0 ", std::string("\n2 5 ") + scale + " 0 "}});
    ASSERT_FALSE(in.empty());
    int status = -1;
    const auto files = without_timing(run_in(std::string("best-") + scale, 2, status, in));
    ASSERT_EQ(status, 0) << files.at("out.log");
    const std::string& sta = files.at("out.sta");
    const std::string point1 = sta.substr(0, sta.find("POINT :    2/"));
    const std::vector<std::string> lines = status_lines(point1);
    ASSERT_FALSE(lines.empty()) << sta;
    EXPECT_EQ(lines.back(), "    1 ANALYSIS COMPLETED") << scale << sta;
    const std::regex point(
        "DISPLACEMENT Y,  TARGET = *([-0-9.E+]+) IN , COMPUTED = *([-0-9.E+]+) IN *\n(?:.*\n)*?"
        "   LOAD +([-0-9.E+]+) +([-0-9.E+]+) +[-0-9.E+]+ +[-0-9.E+]+ +[-0-9.E+]+ +([-0-9.E+]+) *\n");
    const std::string& res = files.at("out.res");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(res, m, point)) << res;
    const double reached = std::stod(m[2].str());
    EXPECT_NEAR(reached, 0.01, 0.01 * 0.01) << scale;
    expect_ordinary_moves(std::string("best-ordinary-") + scale, m, 3, 1, reached);
  }
}

// The best estimate of the last allowed run takes in the curvature of the runs next to the
// two that hold the target: stiffness_group4.dat with its case's loads scaled by 1.5,
// 0.05 in per unit level along X, 4 runs a point. Point 2 (0.05 in at the level 1) runs 1
// (0.169 in), 0.29526 (0.0306) and 0.39388 (0.0444); the group softens, and the plain
// interpolation between the runs at 0.39388 and 1, 0.42088, gives 0.0482 in (3.5 % off,
// status line 11); the parabola through those two and the run at 0.29526 asks 0.43172, and
// the point is reached. An ordinary run under the load it reports moves the cap as it says.
TEST_F(StiffnessRunWhole, LastAllowedRunTakesTheCurvature) {
  const std::string in = group4_fixture({{"400000.0 20000.0 10000.0 ", "600000.0 30000.0 15000.0 "},
                                         {"\n2\n0\n0.02\n", "\n1\n0.05\n0\n"},
                                         {"\n1.0\n6\n1\n", "\n1.0\n4\n1\n"}});
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = without_timing(run_in("curvature", 2, status, in));
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& sta = files.at("out.sta");
  const auto at = sta.find("POINT :    2/");
  ASSERT_NE(at, std::string::npos) << sta;
  std::string point2 = sta.substr(at);
  point2 = point2.substr(0, point2.find("ANALYSIS DUE TO TOTAL LOAD"));
  const std::vector<std::string> lines = status_lines(point2);
  ASSERT_EQ(lines.size(), 4u) << sta;
  EXPECT_EQ(lines.back(), "    1 ANALYSIS COMPLETED") << sta;
  const std::regex point(
      "DISPLACEMENT X,  TARGET = *0.0500000 IN , COMPUTED = *([-0-9.E+]+) IN *\n(?:.*\n)*?"
      "   LOAD +([-0-9.E+]+) +([-0-9.E+]+) +[-0-9.E+]+ +[-0-9.E+]+ +[-0-9.E+]+ +([-0-9.E+]+) *\n");
  const std::string& res = files.at("out.res");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(res, m, point)) << res;
  const double reached = std::stod(m[1].str());
  EXPECT_NEAR(reached, 0.05, 0.01 * 0.05);
  expect_ordinary_moves("curvature-ordinary", m, 2, 0, reached);
}

}  // namespace stiffness_run_test
