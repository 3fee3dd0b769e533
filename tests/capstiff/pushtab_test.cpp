// Force-displacement and flexibility tables of one degree of freedom of a flexibility
// estimation, from its PUSHPOINTS records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cap_fixture.hpp"
#include "capstiff/pointfiles.hpp"
#include "capstiff/pushtab.hpp"
#include "core/status.hpp"

using namespace captest;
using trelk::capstiff::PUSHOVERTAB;

namespace {

class PushTab : public CapFixture {
 protected:
  void write_points(const std::string& text) { trelk::testutil::write_file(push_path(), text); }
};

// Planar, d = 1: (index, applied force, displacements) and (index, coefficients) per level.
std::string planar_d1_points() {
  return point_record(1, {1000.0, 0.02, 0.005, -0.0002}) + point_record(1, {2.0e-5, 5.0e-6, -2.0e-7}) +
         point_record(2, {2000.0, 0.05, 0.0125, -0.0005}) + point_record(2, {2.5e-5, 6.25e-6, -2.5e-7});
}

}  // namespace

// Two converged levels: per level two lines in the first table, one coefficient line in
// the second; the compact rows on RESULTTABLES; the file closed and the flag cleared.
TEST_F(PushTab, PlanarTwoLevelsMatchTemplates) {
  write_points(planar_d1_points());
  ASSERT_EQ(ctx.run.units.open(kPush, push_path(), trelk::io::Access::Read), 0);
  int flag = 1, status = 0;
  PUSHOVERTAB(ctx, 2, 1, 2, 2, 3, flag, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(ctx.run.units.is_open(kPush));
  EXPECT_EQ(contents(kResults), fixture("push_planar_d1_16.txt"));
  EXPECT_EQ(contents(kSummary), fixture("push_planar_d1_18.txt"));
  EXPECT_EQ(contents(kTables), fixture("push_planar_d1_14.txt"));
}

// A failed second level of three: both tables say so between two normal rows; the
// compact row keeps the negative index and the zeros.
TEST_F(PushTab, FailedMiddleLevel) {
  const std::string fail3 = point_record(-2, {0.0, 0.0, 0.0, 0.0}) + point_record(-2, {0.0, 0.0, 0.0});
  write_points(point_record(1, {1000.0, 0.02, 0.005, -0.0002}) + point_record(1, {2.0e-5, 5.0e-6, -2.0e-7}) +
               fail3 + point_record(3, {3000.0, 0.09, 0.02, -0.001}) + point_record(3, {3.0e-5, 2.0e-6, -1.0e-7}));
  int flag = 0, status = 0;
  PUSHOVERTAB(ctx, 2, 2, 3, 2, 3, flag, status);
  EXPECT_EQ(status, 0);
  const std::string nc = "         2     NO CONVERGENCE ON PILE CAP";
  const auto r = lines(kResults);
  // Heading (2 lines), level 1 (2), level 2 (1), level 3 (2), then the second table.
  ASSERT_GE(r.size(), 7u + 3u + 3u);
  EXPECT_EQ(r[4], nc);
  EXPECT_EQ(numbers(r[5]).at(0), 3);
  EXPECT_EQ(r[7 + 3 + 1], nc);
  const auto s = lines(kSummary);
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[4], nc);
  EXPECT_EQ(numbers(s[3]).at(0), 1);
  EXPECT_EQ(numbers(s[5]).at(0), 3);
  const auto t = lines(kTables);
  ASSERT_EQ(t.size(), 3u);
  // (5X,I5,2X,\) with -2, 2 blanks, then five zeros of 18 columns each followed by 4
  // blanks (V, U(d), U(1..3)), and the closing blank.
  std::string zeros;
  for (int k = 0; k < 5; ++k) zeros += "        0.00000000    ";
  EXPECT_EQ(t[1], "        -2    " + zeros + " ");
  // The compact row of a converged level: index, force, U(d), then U(1..3).
  EXPECT_EQ(numbers(t[2]), (std::vector<double>{3, 3000.0, 0.02, 0.09, 0.02, -0.001}));
}

// Kips: the force on RESULTSFILE is divided by 1000 and the coefficients multiplied by
// 1000; RESULTTABLES keeps the force in pounds.
TEST_F(PushTab, KipsConvertForceAndCoefficients) {
  us_units(true);
  write_points(planar_d1_points());
  int flag = 0, status = 0;
  PUSHOVERTAB(ctx, 2, 1, 2, 2, 3, flag, status);
  const auto r = lines(kResults);
  EXPECT_EQ(r.at(1), "         N       FORCE,KIP     VERT. DISP,IN    HOR. DISP Y,IN    ROTATION Z,RAD");
  EXPECT_EQ(numbers(r.at(2)), (std::vector<double>{1, 1.0}));
  EXPECT_EQ(numbers(r.at(4)), (std::vector<double>{2, 2.0}));
  EXPECT_EQ(r.at(8), "                    IN/KIP            IN/KIP           RAD/KIP");
  EXPECT_EQ(numbers(r.at(9)), (std::vector<double>{1, 0.02, 0.005, -0.0002}));
  EXPECT_EQ(numbers(lines(kSummary).at(3)), (std::vector<double>{1, 0.02, 0.005, -0.0002}));
  EXPECT_EQ(numbers(lines(kTables).at(0)), (std::vector<double>{1, 1000.0, 0.02, 0.02, 0.005, -0.0002}));
}

// Spatial, d = 5: the moment form of the first heading and the coefficient units of a
// moment column.
TEST_F(PushTab, SpatialMomentColumnMatchesTemplates) {
  write_points(point_record(1, {50000.0, 0.0, 0.0, 0.25, 0.0, 0.001, 0.0}) +
               point_record(1, {0.0, 0.0, 5.0e-6, 0.0, 2.0e-8, 0.0}));
  int flag = 0, status = 0;
  PUSHOVERTAB(ctx, 2, 5, 1, 3, 6, flag, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(kResults), fixture("push_spatial_d5_16.txt"));
  // The compact row: index, moment, U(5), then U(1..6), in internal units.
  EXPECT_EQ(numbers(lines(kTables).at(0)), (std::vector<double>{1, 50000.0, 0.001, 0, 0, 0.25, 0, 0.001, 0}));
}

// A mode other than 2 writes nothing and leaves PUSHPOINTS and its flag as they were.
TEST_F(PushTab, OtherModeTouchesNothing) {
  ASSERT_EQ(trelk::capstiff::open_pushpoints(ctx), 0);
  ctx.run.units.write_line(kPush, "     1  written by a run");
  for (int mode : {0, 1, 3}) {
    int flag = 1, status = 0;
    PUSHOVERTAB(ctx, mode, 1, 2, 3, 6, flag, status);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ctx.run.units.is_open(kPush));
  }
  ctx.run.units.write_line(kPush, "     2  still open");
  ctx.run.units.close(kPush);
  EXPECT_EQ(trelk::testutil::read_file(push_path()), "     1  written by a run\n     2  still open\n");
  EXPECT_EQ(contents(kResults), "");
  EXPECT_EQ(contents(kTables), "");
}

// PUSHPOINTS missing, short or unreadable: the file-error status, a message naming the
// file, no table, the file closed and the flag cleared.
TEST_F(PushTab, UnreadablePointsEndTheRun) {
  const std::string good = planar_d1_points();
  const std::size_t three = [&] {
    std::size_t p = 0;
    for (int k = 0; k < 3; ++k) p = good.find('\n', p) + 1;
    return p;
  }();
  struct Case {
    const char* what;
    bool exists;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"missing", false, ""},
      {"three of four records", true, good.substr(0, three)},
      {"index not an integer", true, "   1.0  1000.0 0.02 0.005 -0.0002\n" + good.substr(good.find('\n') + 1)},
      {"value not a number", true, good.substr(0, three) + "     2  x 0 0\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(push_path());
    if (c.exists) write_points(c.text);
    for (int ch : {kRuntime, kResults, kTables}) ctx.run.units.open(ch, file(ch), trelk::io::Access::Write);
    int flag = 1, status = 0;
    PUSHOVERTAB(ctx, 2, 1, 2, 2, 3, flag, status);
    EXPECT_EQ(status, trelk::kStatusFileError) << c.what;
    EXPECT_EQ(flag, 0) << c.what;
    EXPECT_FALSE(ctx.run.units.is_open(kPush)) << c.what;
    const std::string log = contents(kRuntime);
    EXPECT_NE(log.find("FILE ERROR"), std::string::npos) << c.what;
    EXPECT_NE(log.find(push_path()), std::string::npos) << c.what;
    EXPECT_EQ(contents(kResults), "") << c.what;
    EXPECT_EQ(contents(kTables), "") << c.what;
  }
}

// A level count far beyond the records of the file is a short file, not a huge table.
TEST_F(PushTab, LevelCountBeyondTheFile) {
  write_points(planar_d1_points());
  int flag = 1, status = 0;
  PUSHOVERTAB(ctx, 2, 1, 2147483647, 2, 3, flag, status);
  EXPECT_EQ(status, trelk::kStatusFileError);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(contents(kResults), "");
}
