// One pile in two unit systems: tests/run/fixtures/axial_pile_us.dat (US customary units)
// and axial_pile_si.dat (the same pile, soil and load with every value converted to SI),
// each run whole from the entry point. Their generated load-settlement curves (the curve
// block of the plot file, internal units) are compared with each other and, where the side
// friction of every segment stands on the flat end of its t-z curve, with the closed form
// of the march: head load = tip load + 0.93 fmax p L, head movement = tip movement +
// (tip load + side load / 2) L / AE.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace unit_systems_test {

constexpr double kInch = 0.0254;                  // m
constexpr double kPound = 4.4482216152605e-3;     // kN
const double kFlatRatio = static_cast<float>(0.93);  // t / tmax beyond 0.16 in, as the engine holds it

struct Point {
  double load, move;
};

// The 19 points of the first generated load-settlement curve of the plot file.
std::vector<Point> ls_curve(const std::string& plt) {
  std::vector<Point> pts;
  const auto lines = testutil::lines_of(plt);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("* AXIAL LOAD-DISPLACEMENT CURVES *") == std::string::npos) continue;
    for (std::size_t j = i + 3; j < lines.size() && pts.size() < 19; ++j) {
      std::istringstream in(lines[j]);
      int n = 0;
      Point p{};
      if (!(in >> n >> p.load >> p.move)) break;
      pts.push_back(p);
    }
    break;
  }
  return pts;
}

// The pile of the fixtures in one unit system (internal units): a driven pipe pile of
// length L, perimeter p, steel area A and modulus E, tip diameter D, in clay with the side
// friction fmax and the tip resistance qmax given and e50 at the tip.
struct Pile {
  double L, p, A, E, D, e50, fmax, qmax;
  double side() const { return kFlatRatio * fmax * p * L; }
  // The clay tip curve of a driven pile: k sqrt(w) at w = (i - 1) W / 8 (i = 2..8), then
  // Qtip at W = 8 D e50 and 10 W; straight between the points, Qtip beyond.
  double tip_load(double w, double area) const {
    const double Q = area * qmax;
    const double W = 8.0 * D * e50;
    const double k = 0.5 * Q / std::sqrt(2.0 * D * e50);
    double w0 = 0.0, q0 = 0.0;
    for (int i = 2; i <= 10; ++i) {
      const double wi = i <= 8 ? (i - 1) * W / 8.0 : (i == 9 ? W : 10.0 * W);
      const double qi = i <= 8 ? k * std::sqrt(wi) : Q;
      if (wi >= w) return q0 + (w - w0) * (qi - q0) / (wi - w0);
      w0 = wi;
      q0 = qi;
    }
    return Q;
  }
  // Head load and movement for tip movement w on the flat end of every t-z curve.
  Point flat(double w, double area) const {
    const double tip = tip_load(w, area);
    return {tip + side(), w + (tip + side() / 2.0) * L / (A * E)};
  }
};

const Pile kUS{720.0, 50.27, 24.35, 29.0e6, 16.0, 0.01, 1200.0 / 144.0, 9000.0 / 144.0};
const Pile kSI{18.288, 1.276858, 0.015709646, 199947961.501872, 0.4064, 0.01, 57.4563107764, 430.922330823};

class UnitSystems : public RunFolder {
 protected:
  std::vector<Point> curve_of(const std::string& fixture) {
    int status = -1;
    const fs::path input = fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures" / (fixture + ".dat");
    const auto files = run_whole(fixture, read_file(input), 1, status);
    EXPECT_EQ(status, 0) << fixture;
    const auto it = files.find("out.plt");
    return it == files.end() ? std::vector<Point>{} : ls_curve(it->second);
  }
};

// Tip movements 0.5, 1 and 2 in (points 17 to 19, and 3 to 1 pulled): every segment moves
// more than 0.16 in, where the driven pile's t-z curve is flat, so that the march's
// tolerance does not enter and the curve is the closed form in either unit system.
TEST_F(UnitSystems, TheFlatEndOfTheLoadSettlementCurveIsTheSameInBoth) {
  const auto us = curve_of("axial_pile_us");
  const auto si = curve_of("axial_pile_si");
  ASSERT_EQ(us.size(), 19u);
  ASSERT_EQ(si.size(), 19u);
  const struct {
    int point;
    double tip_in;  // tip movement, in
    bool pulled;
  } cases[] = {{17, 0.5, false}, {18, 1.0, false}, {19, 2.0, false}, {3, 0.5, true}, {2, 1.0, true}, {1, 2.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    const double sign = c.pulled ? -1.0 : 1.0;
    const Point& u = us[static_cast<std::size_t>(c.point - 1)];
    const Point& s = si[static_cast<std::size_t>(c.point - 1)];
    // The pull-out branch carries the tip of an area of 1e-4 (internal units).
    const Point wu = kUS.flat(c.tip_in, c.pulled ? 1e-4 : kUS.A);
    const Point ws = kSI.flat(c.tip_in * kInch, c.pulled ? 1e-4 : kSI.A);
    EXPECT_NEAR(u.load, sign * wu.load, 1e-6 * wu.load);
    EXPECT_NEAR(u.move, sign * wu.move, 1e-6 * wu.move);
    EXPECT_NEAR(s.load, sign * ws.load, 1e-6 * ws.load);
    EXPECT_NEAR(s.move, sign * ws.move, 1e-6 * ws.move);
    // And the two systems agree with each other (the pulled points within the tip of
    // 1e-4 m2 against 1e-4 in2, some 1e-5 of the load here).
    EXPECT_NEAR(s.load / kPound, u.load, 1e-4 * std::abs(u.load));
    EXPECT_NEAR(s.move / kInch, u.move, 1e-4 * std::abs(u.move));
  }
}

// Tip movements of 0.005 and 0.01 in (points 13 and 14, and 7 and 6 pulled), on the
// rising part of the t-z curves: the march accepts a segment once its mid-point movement
// changes by at most 0.0001 of the internal length unit, 0.0001 m in SI against 0.0001 in.
// A segment whose mid-point moves less than 0.1 mm more than its lower end takes in SI the
// friction at the movement of its lower end, less than at its mid-point, so the SI curve carries about 1 % less load
// at the same tip movement, as docs/input.md ("Units") says.
TEST_F(UnitSystems, SiCarriesLessOnTheRisingPartOfTheCurve) {
  const auto us = curve_of("axial_pile_us");
  const auto si = curve_of("axial_pile_si");
  ASSERT_EQ(us.size(), 19u);
  ASSERT_EQ(si.size(), 19u);
  for (int point : {13, 14, 7, 6}) {
    SCOPED_TRACE(point);
    const double u = std::abs(us[static_cast<std::size_t>(point - 1)].load) * kPound;
    const double s = std::abs(si[static_cast<std::size_t>(point - 1)].load);
    EXPECT_LT(s, u * (1.0 - 0.005));
    EXPECT_GT(s, u * (1.0 - 0.015));
  }
}

}  // namespace unit_systems_test
