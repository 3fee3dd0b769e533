// A simply supported square plate under a uniform load against the classical plate
// solution: centre deflection 0.00406 q a^4 / D and centre moment 0.0479 q a^2 (nu = 0.3).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "slab/slabfem.hpp"
#include "slab_fixture.hpp"

namespace trelk::slab {
namespace {

// Input of the plate: a = 1, h = 0.01, E = 1.092e7, nu = 0.3 (D = 1), q = 1 in UZ on
// an n x n mesh of 8-node elements with 2 x 2 points. Returns the number of the centre node.
std::string plate_input(int n, int& centre) {
  const slabtest::Quad8Mesh m = slabtest::quad8_mesh(n, n);
  const double h = 1.0 / n;
  std::ostringstream o;
  o.precision(17);
  const std::size_t np = m.nodes.size();
  o << " SIMPLY SUPPORTED PLATE\n";
  o << np << ' ' << m.elems.size() << " 1 8 2 " << np << " 0 0 " << m.elems.size() << " 0 0 0 0 0 0 0\n";
  o << "1.0 0.0 1.0 0.01 10 0.0001\n";
  for (std::size_t e = 0; e < m.elems.size(); ++e) {
    o << e + 1 << ' ' << e + 1 << " 1";
    for (int k : m.elems[e]) o << ' ' << k;
    o << '\n';
  }
  centre = 0;
  for (std::size_t k = 0; k < np; ++k) {
    const double x = m.nodes[k].first * h, y = m.nodes[k].second * h;
    o << k + 1 << ' ' << k + 1 << ' ' << x << ' ' << y << '\n';
    if (std::fabs(x - 0.5) < 1e-12 && std::fabs(y - 0.5) < 1e-12) centre = static_cast<int>(k + 1);
  }
  for (std::size_t k = 0; k < np; ++k) {
    const double x = m.nodes[k].first * h, y = m.nodes[k].second * h;
    const bool xe = x < 1e-12 || x > 1.0 - 1e-12, ye = y < 1e-12 || y > 1.0 - 1e-12;
    o << k + 1 << " 1 1 " << (xe || ye ? 1 : 0) << ' ' << (ye ? 1 : 0) << ' ' << (xe ? 1 : 0)
      << " 1 0 0 0 0 0 0\n";
  }
  o << "1 1.092E+07 0.3 0.01\n";
  for (std::size_t e = 0; e < m.elems.size(); ++e) o << e + 1 << " 0 0 1.0 0 0 0\n";
  return o.str();
}

TEST(SlabPlate, SimplySupportedSquarePlateMatchesTheClassicalSolution) {
  int centre = 0;
  const std::string input = plate_input(8, centre);
  ASSERT_GT(centre, 0);
  const std::string dir = testutil::make_temp_dir("trelk_plate_");
  testutil::write_file(dir + "/slab.inp", input);
  testutil::write_file(dir + "/gslab.dat",
                       "K\n" + dir + "/slab.inp\n" + dir + "/slab.lst\n" + dir + "/slab.stp\n" + dir + "/slab.log\n");
  RunContext ctx;
  SlabFemSetup setup;
  setup.dir = dir;
  SlabFemResult res;
  const bool ok = SLABFEM(ctx, setup, &res);
  const std::string list = testutil::read_file(dir + "/slab.lst");
  const std::string steps = testutil::read_file(dir + "/slab.stp");
  testutil::remove_dir(dir);
  ASSERT_TRUE(ok) << list << res.message;
  EXPECT_EQ(res.converged, 1);
  // The centre node's line on the step data: label, six displacements, eight resultants.
  std::vector<double> v;
  for (const std::string& line : testutil::lines_of(steps)) {
    std::istringstream in(line);
    int label = 0;
    if (!(in >> label) || label != centre) continue;
    double x;
    while (in >> x) v.push_back(x);
  }
  ASSERT_EQ(v.size(), 14u) << steps;
  const double w = std::fabs(v[2]);
  EXPECT_NEAR(w, 0.00406, 0.01 * 0.00406) << w;
  const double mx = std::fabs(v[6 + 3]), my = std::fabs(v[6 + 4]);
  EXPECT_NEAR(mx, 0.0479, 0.02 * 0.0479) << mx;
  EXPECT_NEAR(my, 0.0479, 0.02 * 0.0479) << my;
  // Symmetry: no twisting moment and no shear at the centre, no membrane stresses at all.
  EXPECT_LT(std::fabs(v[6 + 5]), 1e-3);
  EXPECT_LT(std::fabs(v[6 + 0]) + std::fabs(v[6 + 1]) + std::fabs(v[6 + 2]), 1e-9);
}

}  // namespace
}  // namespace trelk::slab
