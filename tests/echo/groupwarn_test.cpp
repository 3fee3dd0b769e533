// Group-factor options 2 and 4 estimate nothing: they mix the multiplier pairs of the pile
// rows. A run whose rows all give 1.0 applies no reduction, and the echo (TABLE K) and the
// runtime log say so; a row with a real multiplier, or another option, gives no warning.
// The results of such a run equal those of the same group without group factors. An
// option above 4 acts as option 2: TABLE K says so under its heading, the warning is the
// same, and its results are those of option 2 with the same rows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace groupwarn_test {

const char* const kWarning = "       WARNING : GROUP-FACTOR OPTION ";
const char* const kNoReduction = "                 EVERY MULTIPLIER IS 1.0, SO NO GROUP REDUCTION IS APPLIED\n";

std::string example(const std::string& name) {
  return read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / name);
}

// The input with control value 8 set to opt (and the second control record for 3 and 4);
// with p_first the p-multiplier of the first pair of the first pile row instead of 1.0.
std::string with_option(std::string in, bool spatial, int opt, const std::string& p_first) {
  const std::string ctl = spatial ? "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0\n"
                                  : "2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const std::size_t c = in.find(ctl);
  if (c == std::string::npos) return "";
  std::string mine = ctl;
  mine[14] = static_cast<char>('0' + opt);
  if (opt == 3 || opt == 4) mine += "1.0 1.0\n";
  in.replace(c, ctl.size(), mine);
  const std::string row = spatial ? "0.0 0.0 1.0 1.0 1.0 1.0 1.0\n" : "0.0 2.0 1.0 1.0 1.0\n";
  const std::size_t r = in.find(row);
  if (r == std::string::npos) return "";
  std::string first = row;
  first.replace(spatial ? 8 : 8, 3, p_first);
  in.replace(r, row.size(), first);
  return in;
}

// The global pile-head rows of the compact tables (displacements and forces).
std::vector<double> heads(const std::string& tab) {
  const std::string key = "* PILE TOP DISP. AND REACT. GLOBAL\n";
  std::vector<double> v;
  for (std::size_t at = tab.find(key); at != std::string::npos; at = tab.find(key, at + 1)) {
    const std::size_t b = at + key.size();
    std::istringstream row(tab.substr(b, tab.find('\n', b) - b));
    for (double x; row >> x;) v.push_back(x);
  }
  return v;
}

struct Case {
  const char* name;
  bool spatial;
  int option;
  const char* p_first;
  bool warns;
};

// The case's name in the test output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GroupWarn : public RunFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(GroupWarn, EchoAndLogWarnOnlyWhenTheRowsGiveNoReduction) {
  const Case& c = GetParam();
  const std::string base = example(c.spatial ? "group4.inp" : "rows3_si.inp");
  const std::string in = with_option(base, c.spatial, c.option, c.p_first);
  ASSERT_FALSE(in.empty());
  int status = -1;
  const auto files = run_whole("run", in, 2, status);
  ASSERT_EQ(status, 0) << files.at("out.log");
  const std::string& echo = files.at("out.ech");
  const std::string& log = files.at("out.log");
  const std::string line1 = std::string(kWarning) + std::to_string(c.option) +
                            " USES THE P- AND Y-MULTIPLIERS OF THE PILE ROWS;\n";
  const std::size_t k = echo.find("* TABLE K *");
  ASSERT_NE(k, std::string::npos);
  const std::size_t w = echo.find(line1 + kNoReduction);
  EXPECT_EQ(w != std::string::npos, c.warns) << echo.substr(k);
  if (c.warns) {
    EXPECT_GT(w, k);  // after the factor rows of TABLE K
  }
  const std::string taken =
      "\n       GROUP-FACTOR OPTION " + std::to_string(c.option) + " (CONTROL VALUE 8) IS TAKEN AS OPTION 2\n";
  const std::size_t t = echo.find(taken);
  EXPECT_EQ(t != std::string::npos, c.option > 4) << echo.substr(k);
  if (c.option > 4) {
    EXPECT_GT(t, k);
    EXPECT_LT(t, echo.find("REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS", k));
    int s2 = -1;
    const auto two = run_whole("two", with_option(base, c.spatial, 2, c.p_first), 2, s2);
    ASSERT_EQ(s2, 0);
    EXPECT_EQ(heads(files.at("out.tab")), heads(two.at("out.tab")));
    EXPECT_FALSE(heads(two.at("out.tab")).empty());
  }
  EXPECT_EQ(log.find(line1 + kNoReduction) != std::string::npos, c.warns);
  EXPECT_EQ(log.find(kWarning) != std::string::npos, c.warns);

  if (c.warns) {
    // Every multiplier 1.0: the same pile-head results as without group factors.
    int s0 = -1;
    const auto plain = run_whole("plain", base, 2, s0);
    ASSERT_EQ(s0, 0);
    const auto a = heads(files.at("out.tab")), b = heads(plain.at("out.tab"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6 * (1.0 + std::fabs(b[i]))) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, GroupWarn,
    ::testing::Values(Case{"SpatialOption2AllOne", true, 2, "1.0", true},
                      Case{"SpatialOption4AllOne", true, 4, "1.0", true},
                      Case{"SpatialOption2OneReduced", true, 2, "0.8", false},
                      Case{"SpatialOption1Estimated", true, 1, "1.0", false},
                      Case{"PlanarOption2AllOne", false, 2, "1.0", true},
                      Case{"PlanarOption4OneReduced", false, 4, "0.7", false},
                      Case{"SpatialOption7AllOne", true, 7, "1.0", true},
                      Case{"SpatialOption5OneReduced", true, 5, "0.8", false},
                      Case{"PlanarOption9AllOne", false, 9, "1.0", true},
                      Case{"PlanarOption6OneReduced", false, 6, "0.7", false}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace groupwarn_test
