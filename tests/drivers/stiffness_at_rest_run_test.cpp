// The stiffness of a 3 x 3 group of steel pipes (steel_pipe_input.hpp, 2 m apart) in soft
// clay at a load that does not move the piles laterally: a stiffness estimation at load
// levels (analysis kind 11, based on the total load) under 3,000 kN vertical only, through
// the whole engine. The piles carry no lateral load, yet the group has its lateral
// stiffness: the equivalent matrix at the origin equals, within 1 %, that of the same
// estimation with a lateral load of 1e-3 kN, which moves the piles by nanometres; in both
// models, for the pile tolerances 1e-7 and 1e-9 m, and the planar rows of three piles
// give the spatial group's values.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/status.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/run_fixture.hpp"

namespace stiffness_at_rest_run_test {

using steel_pipe_input::Input;
using namespace trelk;
using namespace trelk::testing_run;

// The first matrix of the equivalent-stiffness matrices file, by rows.
std::vector<std::vector<double>> first_matrix(const std::string& eqm, std::size_t n) {
  std::vector<std::vector<double>> m;
  const auto at = eqm.find("* EQV. STIFFNESS MATRIX AT ORIGIN *");
  if (at == std::string::npos) return m;
  std::istringstream is(eqm.substr(eqm.find('\n', at) + 1));
  std::string line;
  for (std::size_t i = 0; i < n && std::getline(is, line); ++i) {
    std::istringstream row(line);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    m.push_back(v);
  }
  return m;
}

class StiffnessAtRest : public RunFolder, public ::testing::WithParamInterface<double> {
 protected:
  std::vector<std::vector<double>> matrix(const std::string& sub, int model, double fy) {
    Input in;
    in.model = model;
    in.kind = 11;
    in.levels = {1.0};
    in.fx = 3000.0;
    in.fy = fy;
    in.piletol = GetParam();
    if (model == 3) {
      in.heads.clear();
      for (double y : {-2.0, 0.0, 2.0})
        for (double z : {-2.0, 0.0, 2.0}) in.heads.emplace_back(y, z);
    } else {
      in.heads = {{-2.0, 0.0}, {0.0, 0.0}, {2.0, 0.0}};
      in.nrow = 3;
    }
    int status = -1;
    auto files = run_whole(sub, steel_pipe_input::text(in), 2, status);
    EXPECT_EQ(status, kStatusOk) << files["out.log"];
    const std::size_t n = model == 3 ? 6 : 3;
    auto m = first_matrix(files["out.eqm"], n);
    EXPECT_EQ(m.size(), n) << files["out.eqm"];
    for (const auto& row : m) EXPECT_EQ(row.size(), n);
    if (m.size() != n) m.assign(n, std::vector<double>(n, 0.0));
    return m;
  }
};

TEST_P(StiffnessAtRest, LateralStiffnessAsUnderATinyLateralLoad) {
  const auto sv = matrix("spatial_vertical", 3, 0.0);
  const auto st = matrix("spatial_tiny", 3, 1e-3);
  const auto pv = matrix("planar_vertical", 2, 0.0);
  const auto pt = matrix("planar_tiny", 2, 1e-3);
  const double k = st[1][1];
  ASSERT_GT(k, 1e5);  // kN/m: a group of nine piles in clay
  EXPECT_NEAR(sv[1][1], k, 0.01 * k);
  EXPECT_NEAR(sv[2][2], k, 0.01 * k);  // the square group: Z as Y
  EXPECT_NEAR(st[2][2], k, 0.01 * k);
  EXPECT_NEAR(pv[1][1], pt[1][1], 0.01 * pt[1][1]);
  EXPECT_NEAR(pv[1][1], k, 0.01 * k);
  // the coupling of translation and rotation about Z, and that rotation's stiffness
  EXPECT_NEAR(sv[1][5], st[1][5], 0.01 * std::fabs(st[1][5]));
  EXPECT_NEAR(sv[5][5], st[5][5], 0.01 * st[5][5]);
  EXPECT_NEAR(pv[2][2], sv[5][5], 0.01 * sv[5][5]);
}

INSTANTIATE_TEST_SUITE_P(PileTolerances, StiffnessAtRest, ::testing::Values(1e-7, 1e-9));

}  // namespace stiffness_at_rest_run_test
