// A pushover of the 2x2 group of steel pipes in soft clay over sand (SI units) through the
// whole engine: a lateral force of 6000 kN along Y pushed by the factors 0.5, 1, 2 and 1.2
// with the vertical 3000 kN kept at its full value. The larger points stop at part of
// their load; the pushover records of the reports must say so and give the loads of the
// level reached, and the pile failures reported must be those of the states accepted.
#include <gtest/gtest.h>

#include <algorithm>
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

// A point's block without the piles that the last load step tried took beyond the ends of
// their curves (a point that stopped at part of its load names them, under a heading of its
// own, after its singular-tangent warnings; a third line of the heading when some of them
// stand below with the failures of the level reached): words of the point's own
// iterations too, which the reference run at the level reached does not meet.
std::vector<std::string> without_last_attempt(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("** WARNING **  THE LAST LOAD STEP TRIED") == std::string::npos) {
      kept.push_back(lines[i]);
      continue;
    }
    ++i;  // the second line of its heading
    if (i + 1 < lines.size() && lines[i + 1].find("PILES ALREADY BEYOND THEIR CURVES") != std::string::npos) ++i;
    while (i + 1 < lines.size() && (lines[i + 1].empty() || lines[i + 1].find("PILE GROUP") != std::string::npos ||
                                    lines[i + 1].find("AX. DISP.=") != std::string::npos ||
                                    lines[i + 1].find("ROTATION =") != std::string::npos))
      ++i;
  }
  while (!kept.empty() && kept.front().empty()) kept.erase(kept.begin());
  return kept;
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
    // Without the piles that the last load step tried took beyond their curves, named
    // apart as the attempt's, above the level reached.
    std::string seg;
    {
      std::vector<std::string> all;
      std::istringstream is(log.substr(a, b - a));
      for (std::string line; std::getline(is, line);) all.push_back(line);
      for (const std::string& line : without_last_attempt(all)) seg += line + "\n";
    }
    for (std::sregex_iterator it(seg.begin(), seg.end(), fail), end; it != end; ++it, ++lines)
      EXPECT_LE(std::fabs(std::stod((*it)[1].str())), 1.05 * reach[k - 1] + 1e-4)
          << "point " << k << ": " << (*it)[0];
  }
  EXPECT_GT(lines, 0);  // the complete points have failing piles of their own
}

}  // namespace

// ---- The pile failures of each point, under its heading ------------------------------

namespace {

// The group of `fixture` with its cases replaced by one case of the given concentrated
// load (nine values, in the input order X, Y, about Z, Z, about Y, about X, then the
// point of application) and, when `factors` is not empty, those pushover factors with the
// keep flags `keep`.
std::string group_case(const char* fixture, const std::vector<double>& load, const std::vector<double>& factors,
                       const std::string& keep) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / fixture);
  const auto a = in.find("SECTION 3: LOAD CASES");
  const auto b = in.find("SECTION 4: LOAD COMBINATIONS");
  if (a == std::string::npos || b == std::string::npos) return "";
  std::ostringstream c;
  c.precision(17);
  c << "SECTION 3: LOAD CASES\n1 0 0 1 0\n0 0 0 1 0 100 100\n0.00001 0.0000001 1.0 0.01\nTHE CASE\n"
    << "1 0 0 0 0 0 0 0\n2 1 1.0 0 0.0 0.0 0 0 0 " << (factors.empty() ? 0 : 1) << ' ' << factors.size() << "\n0\n25*1\n1\n";
  for (double v : load) c << v << ' ';
  c << "\n0\n0\n" << factors.size() << '\n';
  for (double f : factors) c << f << '\n';
  if (!factors.empty()) c << keep << '\n';
  c << "0\nSECTION 4: LOAD COMBINATIONS\n0 0 0 1 0\n";
  const auto d = in.find("SECTION 5:", b);
  return d == std::string::npos ? "" : in.substr(0, a) + c.str() + in.substr(d);
}

std::vector<std::string> report_lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream is(text);
  for (std::string line; std::getline(is, line);) {
    line.erase(line.find_last_not_of(' ') + 1);  // the copied records are filled with blanks
    v.push_back(line);
  }
  return v;
}

// The lines of `lines` from index `from` up to the first line holding `until` (or the
// end), without the empty lines at either end.
std::vector<std::string> block(const std::vector<std::string>& lines, std::size_t from, const std::string& until) {
  std::size_t to = from;
  while (to < lines.size() && lines[to].find(until) == std::string::npos) ++to;
  while (from < to && lines[from].empty()) ++from;
  while (to > from && lines[to - 1].empty()) --to;
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::size_t find_line(const std::vector<std::string>& lines, const std::string& text, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

// Two failure blocks agree: the same lines, the values of the displacement lines ("AX.
// DISP.=", E12.4) to a unit in their fourth digit, the run at the point's load taking its
// own load steps to the same state.
void expect_same_failures(const std::vector<std::string>& got, const std::vector<std::string>& want,
                          const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (want[i].find("AX. DISP.=") == std::string::npos) {
      EXPECT_EQ(got[i], want[i]) << where;
      continue;
    }
    std::vector<double> g, w;
    static const std::regex num("[-+]?[0-9]*\\.[0-9]+E[-+][0-9]+");
    for (std::sregex_iterator it(got[i].begin(), got[i].end(), num), end; it != end; ++it) g.push_back(std::stod(it->str()));
    for (std::sregex_iterator it(want[i].begin(), want[i].end(), num), end; it != end; ++it) w.push_back(std::stod(it->str()));
    ASSERT_EQ(g.size(), 3u) << where << ": " << got[i];
    ASSERT_EQ(w.size(), 3u) << where << ": " << want[i];
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(g[k], w[k], 1e-3 * std::fabs(w[k]) + 1e-12) << where << ": " << got[i];
  }
}

// A point's block without the singular-tangent warnings of its own iterations, which stand
// under its heading before its pile failures (each a line and an empty line), and which the
// reference run, on its own path, need not meet.
std::vector<std::string> without_singular_tangents(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("** WARNING **  DETERMINANT OF STIFFNESS MATRIX IS ZERO") == std::string::npos) {
      kept.push_back(lines[i]);
    } else if (i + 1 < lines.size() && lines[i + 1].empty()) {
      ++i;
    }
  }
  while (!kept.empty() && kept.front().empty()) kept.erase(kept.begin());
  return kept;
}

// A point's block without the warning of a state beyond the range of the model (its line
// and the two lines of its figures, then an empty line), a word on the point's state that
// stands under its heading before its pile failures, as the reference run has it apart.
std::vector<std::string> without_range_warning(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL") == std::string::npos) {
      kept.push_back(lines[i]);
      continue;
    }
    i += 2;
    if (i + 1 < lines.size() && lines[i + 1].empty()) ++i;
  }
  while (!kept.empty() && kept.front().empty()) kept.erase(kept.begin());
  return kept;
}

struct PointFailureCase {
  const char* fixture;
  int ndof;
  std::vector<double> load;  // nine values, input order
  std::vector<double> factors;
  const char* keep;
};

void PrintTo(const PointFailureCase& c, std::ostream* os) { *os << c.fixture; }

class PushoverPointFailures : public RunFolder, public ::testing::WithParamInterface<PointFailureCase> {};

// Each point's pile failures stand under its heading in both reports (after the step line
// and the partial mark, before its load), and they are the lines that an ordinary run of
// the load the point reached writes to its results report before TABLE L: the warnings on
// the piles that may fail and the failing piles with their displacements; nothing else
// stands there but the words of the point's own iterations before them (singular-tangent
// warnings, the piles that the last load step tried took beyond their curves). The reference
// runs are independent of the pushover: their own case, their own load steps. No failure
// line of the pushover stands anywhere else (between the banner and the total-load run).
// The cases have points with and points without failures, complete and partial ones.
TEST_P(PushoverPointFailures, UnderTheirPointAsAnOrdinaryRunAtThatState) {
  const PointFailureCase& pc = GetParam();
  const std::string in = group_case(pc.fixture, pc.load, pc.factors, pc.keep);
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("push", in, 1, status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::size_t np = pc.factors.size();

  // The load each point reached, at the origin (RESULTTABLES, as computed).
  std::vector<std::vector<double>> reached;
  {
    const std::string& tab = files.at("out.tab");
    for (std::size_t k = 1; k <= np; ++k) {
      char step[48];
      std::snprintf(step, sizeof step, "        1   N:%5zu  FACTOR :", k);
      const auto at = tab.find(step);
      ASSERT_NE(at, std::string::npos) << k;
      const auto t = tab.find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *", at);
      ASSERT_NE(t, std::string::npos);
      const auto from = tab.find('\n', t) + 1;
      reached.push_back(numbers(tab.substr(from, tab.find('\n', from) - from)));
      ASSERT_EQ(reached.back().size(), static_cast<std::size_t>(pc.ndof));
    }
  }

  int with = 0, without = 0;
  for (std::size_t k = 1; k <= np; ++k) {
    // The ordinary run at the point's load: cap slots (X, Y, Z, about X, about Y, about Z
    // in the spatial model) back into the input order.
    const std::vector<double>& r = reached[k - 1];
    std::vector<double> load(9, 0.0);
    if (pc.ndof == 3) {
      load = {r[0], r[1], r[2], 0, 0, 0, 0, 0, 0};
    } else {
      load = {r[0], r[1], r[5], r[2], r[4], r[3], 0, 0, 0};
    }
    int st = -1;
    const auto ref = run_whole("ref" + std::to_string(k), group_case(pc.fixture, load, {}, ""), 1, st);
    ASSERT_EQ(st, 0) << ref.at("out.log");
    ASSERT_NE(ref.at("out.sta").find("    1 ANALYSIS COMPLETED"), std::string::npos) << ref.at("out.sta");
    // Its pile failures: from the first warning on the piles that may fail up to TABLE L
    // (a warning of its own iteration, such as a singular tangent, comes before them).
    const std::vector<std::string> rres = report_lines(ref.at("out.res"));
    const std::size_t table_l = find_line(rres, "* TABLE L *");
    const std::size_t first = std::min(find_line(rres, "** WARNING **  SOME PILES", find_line(rres, "LOAD TYPE :")), table_l);
    const std::vector<std::string> want = block(rres, first, "* TABLE L *");
    (want.empty() ? without : with) += 1;

    char step[48];
    std::snprintf(step, sizeof step, "       N:%5zu  FACTOR :", k);
    for (const char* name : {"out.res", "out.sum"}) {
      const std::vector<std::string> rep = report_lines(files.at(name));
      std::size_t at = find_line(rep, step);
      ASSERT_LT(at, rep.size()) << name << " point " << k;
      ++at;
      if (at < rep.size() && rep[at].find("** PARTIAL POINT **") != std::string::npos) at += 2;
      expect_same_failures(
          without_last_attempt(without_singular_tangents(
              without_range_warning(block(rep, at, "* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *")))),
          want, std::string(name) + " point " + std::to_string(k));
    }
  }
  EXPECT_GT(with, 0);  // the case shows what it is meant to
  EXPECT_GT(without, 0);

  // No failure line of the pushover stands outside the blocks of its points.
  for (const char* name : {"out.res", "out.sum"}) {
    const std::vector<std::string> rep = report_lines(files.at(name));
    const std::size_t a = find_line(rep, "* INCREMENTAL/PUSHOVER ANALYSIS *");
    const std::size_t b = find_line(rep, "* ANALYSIS DUE TO TOTAL LOAD *", a);
    ASSERT_LT(b, rep.size()) << name;
    std::size_t in_blocks = 0, all = 0;
    bool inside = false;
    for (std::size_t i = a; i < b; ++i) {
      if (rep[i].find("  FACTOR :") != std::string::npos) inside = true;
      if (rep[i].find("* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *") != std::string::npos) inside = false;
      const bool failure = rep[i].find("APPARENT FAILURE") != std::string::npos ||
                           rep[i].find("MAY FAIL IN") != std::string::npos;
      all += failure ? 1 : 0;
      in_blocks += failure && inside ? 1 : 0;
    }
    EXPECT_EQ(in_blocks, all) << name;
    EXPECT_GT(all, 0u) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothModels, PushoverPointFailures,
    ::testing::Values(
        // Spatial: 6000 kN along Y by 0.5, 1, 2 and 1.2 over the vertical 3000 kN kept;
        // failures at the two complete points, none at the two partial ones.
        PointFailureCase{"group2x2_si_spatial.dat", 6, {3000.0, 6000.0, 0, 0, 0, 0, 0, 0, 0}, {0.5, 1.0, 2.0, 1.2},
                         "1 0 0 0 0 0 0 0"},
        // Planar: 1000 kN along Y by 2, 3, 4 and 6 over the vertical 2000 kN kept; the
        // first point without failures, the second complete with, the third partial with
        // (at another displacement), the fourth partial without.
        PointFailureCase{"group2x2_si_planar.dat", 3, {2000.0, 1000.0, 0, 0, 0, 0, 0, 0, 0}, {2.0, 3.0, 4.0, 6.0},
                         "1 0 0 0 0 0 0 0"}),
    [](const ::testing::TestParamInfo<PointFailureCase>& i) { return i.param.ndof == 3 ? "Planar" : "Spatial"; });

}  // namespace

// ---- The words of each point's analysis, under its own heading ------------------------

namespace {

// The heavy case of the battered group (tests/drivers/fixtures/battered_heavy_pass.dat)
// pushed by the factors 0.5 and 1, no load kept: at the full load its guarded load steps
// end short after the swing guard halved an increment, and start again without the guard.
std::string battered_pushover() {
  std::string in =
      read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / "battered_heavy_pass.dat");
  const std::string settings = "2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
  const std::string load = "400000.0 800000.0 200000.0 100000.0 50000.0 0.0 0.0 0.0 0.0\n0\n0\n0\n0\n";
  const auto a = in.find(settings);
  if (a == std::string::npos) return "";
  in.replace(a, settings.size(), "2 5 1.0 0 0.0 0.0 0 0 0 1 2\n");
  const auto b = in.find(load);
  if (b == std::string::npos) return "";
  in.replace(b, load.size(),
             "400000.0 800000.0 200000.0 100000.0 50000.0 0.0 0.0 0.0 0.0\n0\n0\n2\n0.5\n1.0\n0 0 0 0 0 0 0 0\n0\n");
  return in;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct PointWordsCase {
  const char* label;
  std::string (*input)();
  std::size_t points;
  std::size_t failing;  // the point without a converged step (0: none)
  bool repeats;         // the load steps of a point start again
};

void PrintTo(const PointWordsCase& c, std::ostream* os) { *os << c.label; }

class PushoverPointWords : public RunFolder, public ::testing::WithParamInterface<PointWordsCase> {};

// The log of a run from `from` to `to` (npos: the end), after the last start again of its
// load steps when there is one; `again` tells whether there was.
std::string standing_pass(const std::string& log, std::size_t from, std::size_t to, bool& again) {
  std::string seg = log.substr(from, to == std::string::npos ? std::string::npos : to - from);
  const auto at = seg.rfind("THE LOAD STEPS START AGAIN");
  again = at != std::string::npos;
  if (again) {
    EXPECT_NE(seg.find("THE PASS THROWN AWAY REACHED", at), std::string::npos);
    seg = seg.substr(at);
  }
  return seg;
}

// The singular-tangent warnings that a point's analysis writes to the results report stand
// under the point's own heading, and only those of the pass of its load steps that stands:
// each point's block of the results report (from its heading to the next one, or to the
// total-load run) holds as many as the runtime log shows for that point after its last
// start of the load steps, and none stands before the first heading. The same for the
// run under the total load, with the warnings of lateral pile solutions that do not
// close, which its results report carries too. A point whose cap iteration does not
// converge has its heading in the results report too, "SOLUTION NOT ACHIEVED" under it.
TEST_P(PushoverPointWords, StandUnderTheirOwnPointForThePassThatStands) {
  const PointWordsCase& pc = GetParam();
  const std::string in = pc.input();
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("words", in, 1, status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& res = files.at("out.res");
  const std::string& log = files.at("out.log");
  const auto banner = res.find("* INCREMENTAL/PUSHOVER ANALYSIS *");
  const auto total = res.find("* ANALYSIS DUE TO TOTAL LOAD *", banner);
  ASSERT_NE(total, std::string::npos);

  const std::string singular = "DETERMINANT OF STIFFNESS MATRIX IS ZERO";
  const std::string no_closure = "NO CLOSURE OF A LLP";
  std::size_t spoken = 0, repeated = 0, thrown = 0;
  std::size_t prev = banner;
  for (std::size_t k = 1; k <= pc.points; ++k) {
    char head[48];
    std::snprintf(head, sizeof head, "\n       N:%5zu  FACTOR :", k);
    const auto at = res.find(head, prev);
    ASSERT_LT(at, total) << "point " << k;
    if (k == 1) { EXPECT_EQ(count_of(res.substr(banner, at - banner), singular), 0u); }
    std::snprintf(head, sizeof head, "\n       N:%5zu  FACTOR :", k + 1);
    const auto next = std::min(res.find(head, at), total);
    const std::string block = res.substr(at, next - at);

    char point[64];
    std::snprintf(point, sizeof point, "INCREMENTAL/PUSHOVER ANALYSIS, POINT :%5zu/", k);
    const auto a = log.find(point);
    ASSERT_NE(a, std::string::npos) << k;
    auto b = log.find("INCREMENTAL/PUSHOVER ANALYSIS, POINT :", a + 1);
    if (b == std::string::npos) b = log.find("ANALYSIS DUE TO TOTAL LOAD", a);
    ASSERT_NE(b, std::string::npos);
    bool again = false;
    const std::string seg = standing_pass(log, a, b, again);
    repeated += again ? 1 : 0;
    thrown += count_of(log.substr(a, b - a), singular) + count_of(log.substr(a, b - a), no_closure) -
              count_of(seg, singular) - count_of(seg, no_closure);
    EXPECT_EQ(count_of(block, singular), count_of(seg, singular)) << "point " << k;
    spoken += count_of(block, singular);
    if (k == pc.failing) {
      EXPECT_NE(block.find("\n    ** SOLUTION NOT ACHIEVED \n    ** NO CONVERGENCE ON PILE CAP\n"), std::string::npos)
          << block;
    }
    prev = at + 1;
  }
  // The run under the total load, an ordinary one.
  const auto t = log.find("ANALYSIS DUE TO TOTAL LOAD");
  ASSERT_NE(t, std::string::npos);
  bool again = false;
  const std::string seg = standing_pass(log, t, std::string::npos, again);
  repeated += again ? 1 : 0;
  for (const std::string& w : {singular, no_closure})
    EXPECT_EQ(count_of(res.substr(total), w), count_of(seg, w)) << "the total load: " << w;

  // The case shows what it is meant to: warnings under a point, or words of a pass thrown
  // away.
  if (pc.repeats) {
    EXPECT_GT(repeated, 0u);
    EXPECT_GT(thrown, 0u);
  } else {
    EXPECT_GT(spoken, 0u);
  }
  if (pc.failing > 0) {
    char line[96];
    std::snprintf(line, sizeof line, "INCREMENTAL/PUSHOVER ANALYSIS, POINT :%5zu/", pc.failing);
    const auto s = files.at("out.sta").find(line);
    ASSERT_NE(s, std::string::npos);
    EXPECT_EQ(files.at("out.sta").find("    3 NO CONVERGENCE ON PILE CAP", s),
              files.at("out.sta").find('\n', s) + 1);
  }
}

std::string spatial_points() {
  return group_case("group2x2_si_spatial.dat", {3000.0, 6000.0, 0, 0, 0, 0, 0, 0, 0}, {0.4, 1.6, 40.0, 0.8},
                    "1 0 0 0 0 0 0 0");
}
std::string planar_points() {
  return group_case("group2x2_si_planar.dat", {2000.0, 1000.0, 0, 0, 0, 0, 0, 0, 0}, {0.4, 1.6, 1000.0, 0.8},
                    "1 0 0 0 0 0 0 0");
}

INSTANTIATE_TEST_SUITE_P(
    BothModels, PushoverPointWords,
    ::testing::Values(
        // Spatial 2x2: singular tangents at the partial point 2 (none at point 1) and at
        // point 3, which reaches no level.
        PointWordsCase{"Spatial", spatial_points, 4, 3, false},
        // Planar 2x2: singular tangents at point 3, which reaches no level.
        PointWordsCase{"Planar", planar_points, 4, 3, false},
        // The battered group: point 2's guarded load steps start again without the guard.
        PointWordsCase{"RepeatedPass", battered_pushover, 2, 0, true}),
    [](const ::testing::TestParamInfo<PointWordsCase>& i) { return std::string(i.param.label); });

}  // namespace

// ---- The words of a point's analysis are those of an ordinary run of its load -----------

namespace {

// `in` (one case, from group_case) with the case's record of limits replaced by `limits`
// (seven integers: two unused, the thread limit, the loading, the cycles, the iteration
// limits of the cap analysis and of the lateral pile solution).
std::string with_limits(std::string in, const std::string& limits) {
  const std::string was = "SECTION 3: LOAD CASES\n1 0 0 1 0\n0 0 0 1 0 100 100\n";
  const auto a = in.find(was);
  if (a == std::string::npos) return "";
  in.replace(a, was.size(), "SECTION 3: LOAD CASES\n1 0 0 1 0\n" + limits + "\n");
  return in;
}

// The lines of `lines` from `from` up to the first that holds one of `until` (or the end),
// empty lines left out.
std::vector<std::string> words_until(const std::vector<std::string>& lines, std::size_t from,
                                     std::initializer_list<const char*> until) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < lines.size(); ++i) {
    for (const char* u : until)
      if (lines[i].find(u) != std::string::npos) return out;
    if (!lines[i].empty()) out.push_back(lines[i]);
  }
  return out;
}

struct PointRunCase {
  const char* label;
  const char* fixture;
  std::vector<double> load;  // nine values, input order; the first component kept
  std::vector<double> factors;
  const char* limits;
  const char* shown;  // a warning the case must show under its points
};

void PrintTo(const PointRunCase& c, std::ostream* os) { *os << c.label; }

class PushoverPointRunWords : public RunFolder, public ::testing::WithParamInterface<PointRunCase> {};

// A pushover point is one analysis of the case's load with its free components scaled by
// the point's factor, from no load, in its own load steps: an ordinary run of that load is
// the same analysis. Each point's block of the results report (under its step line and
// partial mark, up to its load or to "SOLUTION NOT ACHIEVED") therefore holds, line for
// line, what the ordinary run writes under its heading before TABLE L: the warnings of
// the lateral pile solutions that do not close ("NO CLOSURE OF A LLP ... PILE GROUP n"),
// the warning of the end on the smallest step ("NO CLOSURE ON LATERAL PILE ANALYSIS",
// "PILE CAP DISPL DOES NOT CONVERGE AFTER"), the singular tangents, the piles the last
// step tried took beyond their curves, the piles that may fail; and both reach the same
// status line.
TEST_P(PushoverPointRunWords, AsAnOrdinaryRunOfThePointsLoad) {
  const PointRunCase& pc = GetParam();
  const std::string in = with_limits(group_case(pc.fixture, pc.load, pc.factors, "1 0 0 0 0 0 0 0"), pc.limits);
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("push", in, 1, status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::vector<std::string> res = report_lines(files.at("out.res"));
  const std::vector<std::string> sta = report_lines(files.at("out.sta"));

  std::size_t shown = 0;
  for (std::size_t k = 1; k <= pc.factors.size(); ++k) {
    std::vector<double> load = pc.load;
    for (std::size_t c = 1; c < 6; ++c) load[c] *= pc.factors[k - 1];
    int st = -1;
    const auto ref = run_whole("ref" + std::to_string(k), with_limits(group_case(pc.fixture, load, {}, ""), pc.limits),
                               1, st);
    ASSERT_EQ(st, 0) << ref.at("out.log");
    const std::vector<std::string> rres = report_lines(ref.at("out.res"));
    const std::vector<std::string> want = words_until(rres, find_line(rres, "LOAD TYPE :") + 1, {"* TABLE L *"});

    char step[48];
    std::snprintf(step, sizeof step, "       N:%5zu  FACTOR :", k);
    std::size_t at = find_line(res, step);
    ASSERT_LT(at, res.size()) << "point " << k;
    ++at;
    if (at < res.size() && res[at].find("** PARTIAL POINT **") != std::string::npos) at += 2;
    const std::vector<std::string> got =
        words_until(res, at, {"* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *", "** SOLUTION NOT ACHIEVED"});
    EXPECT_EQ(got, want) << "point " << k;
    for (const std::string& l : got) shown += l.find(pc.shown) != std::string::npos ? 1 : 0;

    // The same status line.
    const std::vector<std::string> rsta = report_lines(ref.at("out.sta"));
    char point[64];
    std::snprintf(point, sizeof point, "INCREMENTAL/PUSHOVER ANALYSIS, POINT :%5zu/", k);
    const std::size_t p = find_line(sta, point);
    const std::size_t r = find_line(rsta, "ANALYSIS DUE TO TOTAL LOAD");
    ASSERT_LT(p + 1, sta.size());
    ASSERT_LT(r + 1, rsta.size());
    EXPECT_EQ(sta[p + 1], rsta[r + 1]) << "point " << k;
  }
  EXPECT_GT(shown, 0u) << pc.shown;  // the case shows what it is meant to
}

INSTANTIATE_TEST_SUITE_P(
    BothModels, PushoverPointRunWords,
    ::testing::Values(
        // Spatial 2x2, 6000 kN along Y over the vertical 3000 kN kept, the lateral pile
        // solution limited to 8 iterations: every point ends at part of its load on piles
        // that do not close.
        PointRunCase{"SpatialNoClosure", "group2x2_si_spatial.dat", {3000.0, 6000.0, 0, 0, 0, 0, 0, 0, 0},
                     {0.5, 1.0, 2.0, 1.2}, "0 0 0 1 0 100 8", "NO CLOSURE OF A LLP AFTER"},
        // The same with the cap iteration limited to 3: the cap displacement does not
        // converge.
        PointRunCase{"SpatialCapLimit", "group2x2_si_spatial.dat", {3000.0, 6000.0, 0, 0, 0, 0, 0, 0, 0},
                     {0.5, 1.0, 2.0, 1.2}, "0 0 0 1 0 3 100", "PILE CAP DISPL DOES NOT CONVERGE AFTER"},
        // Planar 2x2, 1000 kN along Y over the vertical 2000 kN kept, the lateral pile
        // solution limited to 10 iterations: a complete point, then partial ones.
        PointRunCase{"PlanarNoClosure", "group2x2_si_planar.dat", {2000.0, 1000.0, 0, 0, 0, 0, 0, 0, 0},
                     {2.0, 3.0, 4.0, 6.0}, "0 0 0 1 0 100 10", "NO CLOSURE ON LATERAL PILE ANALYSIS"},
        // Planar, a point (factor 1000) that reaches no level: its piles pass the ends of
        // their curves.
        PointRunCase{"PlanarNoLevel", "group2x2_si_planar.dat", {2000.0, 1000.0, 0, 0, 0, 0, 0, 0, 0},
                     {0.4, 1.6, 1000.0, 0.8}, "0 0 0 1 0 100 100", "THE LAST LOAD STEP TRIED"}),
    [](const ::testing::TestParamInfo<PointRunCase>& i) { return std::string(i.param.label); });

}  // namespace

// ---- The failing piles of a point, named once -------------------------------------------

namespace {

// `text` with each of `edits` (what, by what) made once; empty when one is not found.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const auto at = text.find(from);
    if (at == std::string::npos) return "";
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string example(const char* name) { return read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / name); }

// Planar, three rows of three piles (examples/rows3_si.inp): 300 kN along Y and 20000 kN m
// about Z over the vertical 3000 kN kept, by 2, 4, 6 and 8. The outer rows pass the ends of
// their curves from the first point on (row 1 in bearing, row 3 in pull out) while the
// middle row holds the cap; points 3 and 4 stop where the middle row gives way, their last
// load step finding the outer rows beyond their curves in its first iteration, at the
// displacement of the level reached.
std::string planar_rows_beyond() {
  return edited(example("rows3_si.inp"), {{"2 4 1.0 0 0.0 0.0 0 0 0 0 0\n", "2 4 1.0 0 0.0 0.0 0 0 0 1 4\n"},
                                          {"4500.0 900.0 1350.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n0\n0\n",
                                           "3000.0 300.0 20000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n4\n2.0\n4.0\n6.0\n8.0\n"
                                           "1 0 0 0 0 0 0 0\n0\n"}});
}

// Spatial, four piles (examples/pushover.inp) with control value 19 = 1 (a pile past the
// end of its curve keeps the curve's last load): 400 kips down at Y = 2.5 ft, by 1.5, 2, 2.5
// and 3. Piles 2 and 3 (Y = +3 ft) reach the end of their curves at point 3; point 4 stops
// where the other two follow, its last load step finding piles 2 and 3 beyond in its first
// iteration.
std::string spatial_capacity_beyond() {
  return edited(example("pushover.inp"),
                {{"\n1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0\n", "\n1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 0 0 0 0\n"},
                 {"\n400000.0 40000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n", "\n400000.0 0.0 0.0 0.0 0.0 0.0 0.0 2.5 0.0\n"},
                 {"\n0.25\n0.5\n0.75\n1.0\n1 0 0 0 0 0 0 0\n", "\n1.5\n2.0\n2.5\n3.0\n0 0 0 0 0 0 0 0\n"}});
}

struct OnceCase {
  const char* label;
  std::string (*input)();
};

void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.label; }

class PushoverFailingPilesOnce : public RunFolder, public ::testing::WithParamInterface<OnceCase> {};

// The pile failures in `lines` [from, to): each warning that names a pile (its line with
// "PILE GROUP") with the line of its values under it, both without the blanks after their
// text.
std::vector<std::string> pile_failures(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::vector<std::string> out;
  for (std::size_t i = from; i + 1 < to; ++i)
    if (lines[i].find("** WARNING **") != std::string::npos && lines[i].find("PILE GROUP") != std::string::npos)
      out.push_back(lines[i] + "\n" + lines[i + 1]);
  return out;
}

// Every point of a pushover names each pile failure once, in the results report under its
// step line and in the runtime log under its heading: the piles that the last load step
// tried took beyond their curves stand under that step's warning only when the failures of
// the level reached, which follow, do not already name them with the same values; each
// named failure is a pile and its values, and the case shows a point whose last step found
// its piles beyond in its first iteration, all of them already named at the level reached.
TEST_P(PushoverFailingPilesOnce, EachPointNamesEachPileFailureOnce) {
  const std::string in = GetParam().input();
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("once", in, 1, status);
  ASSERT_EQ(status, 0) << files.at("out.log");

  int tried = 0;
  for (const char* name : {"out.res", "out.log"}) {
    const std::vector<std::string> rep = report_lines(files.at(name));
    const bool log = std::string(name) == "out.log";
    for (std::size_t k = 1; k <= 4; ++k) {
      char head[64];
      if (log) {
        std::snprintf(head, sizeof head, "INCREMENTAL/PUSHOVER ANALYSIS, POINT :%5zu/", k);
      } else {
        std::snprintf(head, sizeof head, "       N:%5zu  FACTOR :", k);
      }
      const std::size_t a = find_line(rep, head);
      ASSERT_LT(a, rep.size()) << name << " point " << k;
      const std::size_t b = std::min(find_line(rep, log ? "INCREMENTAL/PUSHOVER ANALYSIS, POINT :" : "  FACTOR :", a + 1),
                                     find_line(rep, "ANALYSIS DUE TO TOTAL LOAD", a + 1));
      const std::vector<std::string> named = pile_failures(rep, a, b);
      for (const std::string& f : named)
        EXPECT_EQ(std::count(named.begin(), named.end(), f), 1) << name << " point " << k << ":\n" << f;
      const std::size_t step = find_line(rep, "THE LAST LOAD STEP TRIED", a);
      if (step < b && rep[step + 1].find("(FOUND IN ITS ITERATION    1)") != std::string::npos) {
        ++tried;
        EXPECT_FALSE(pile_failures(rep, step, b).empty()) << name << " point " << k;
      }
    }
  }
  EXPECT_GT(tried, 0);  // the case shows what it is meant to
}

INSTANTIATE_TEST_SUITE_P(BothModels, PushoverFailingPilesOnce,
                         ::testing::Values(OnceCase{"PlanarRowsBeyond", planar_rows_beyond},
                                           OnceCase{"SpatialCapacityRule", spatial_capacity_beyond}),
                         [](const ::testing::TestParamInfo<OnceCase>& i) { return std::string(i.param.label); });

}  // namespace
