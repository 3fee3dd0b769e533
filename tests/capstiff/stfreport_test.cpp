// The results report of a flexibility estimation: flexibility columns read back from
// STIFFPOINTS, inverted into the stiffness matrix of every level and printed.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cap_fixture.hpp"
#include "capstiff/pointfiles.hpp"
#include "capstiff/stfreport.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "model/pointrecs.hpp"

using namespace captest;
using trelk::capstiff::CAPSTFREP;

namespace stfreport_test {

using Column = std::vector<double>;
// cols[h - 1][f - 1]: the flexibility column of degree of freedom h at level f.
using Columns = std::vector<std::vector<Column>>;

// The STIFFPOINTS text of the runs in their order: h outer, f inner.
std::string stiff_text(const Columns& cols) {
  std::string s;
  for (const auto& levels : cols) {
    for (std::size_t f = 0; f < levels.size(); ++f) s += point_record(static_cast<int>(f + 1), levels[f]);
  }
  return s;
}

// The level blocks of RESULTTABLES (after the title): per level the level line, the
// diagonal line and ndof rows. Returns K[level][i][j] read back from the rows, and checks
// that the diagonal line repeats the diagonal of the rows.
std::vector<std::vector<std::vector<double>>> tables_k(const std::vector<std::string>& lines, int ndof, int nlev) {
  std::vector<std::vector<std::vector<double>>> K;
  std::size_t at = 1;
  for (int f = 1; f <= nlev; ++f) {
    EXPECT_LT(at + ndof + 1, lines.size() + 1);
    if (at + ndof + 1 > lines.size()) return K;
    const auto lv = numbers(lines[at].substr(lines[at].find(':') + 1, 5));
    EXPECT_EQ(lv.at(0), f);
    const auto diag = numbers(lines[at + 1]);
    std::vector<std::vector<double>> k;
    for (int i = 1; i <= ndof; ++i) {
      auto row = numbers(lines[at + 1 + i]);
      EXPECT_EQ(row.size(), static_cast<std::size_t>(ndof + 1));
      EXPECT_EQ(row.at(0), i);
      row.erase(row.begin());
      EXPECT_EQ(diag.at(i - 1), row.at(i - 1));
      k.push_back(row);
    }
    K.push_back(k);
    at += ndof + 2;
  }
  EXPECT_EQ(at, lines.size());
  return K;
}

void expect_matrix(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want,
                   double rel, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    for (std::size_t j = 0; j < want.size(); ++j) {
      EXPECT_NEAR(got[i][j], want[i][j], rel * (std::fabs(want[i][j]) + 1e-30) + 1e-300)
          << what << " K(" << i + 1 << "," << j + 1 << ")";
    }
  }
}

class StfReport : public CapFixture {
 protected:
  void write_points(const Columns& cols) { trelk::testutil::write_file(stiff_path(), stiff_text(cols)); }
};

const std::string kTitle = "     * PILE CAP STIFFNESS ESTIMATION *";

// Planar flexibility with a coupled horizontal-rotation block; its inverse is exact in
// binary: K = [[2,0,0],[0,8,-8],[0,-8,16]].
const Columns kPlanar = {{{0.5, 0.0, 0.0}}, {{0.0, 0.25, 0.125}}, {{0.0, 0.125, 0.125}}};


TEST_F(StfReport, PlanarMatrixFormMatchesTemplates) {
  write_points(kPlanar);
  int status = 0;
  const double X[] = {1.0};
  CAPSTFREP(ctx, 1, 0, 1, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(ctx.run.units.is_open(kStiff));
  EXPECT_EQ(contents(kResults), fixture("rep_planar_matrix_16.txt"));
  EXPECT_EQ(contents(kSummary), fixture("rep_planar_matrix_16.txt"));
  EXPECT_EQ(contents(kTables), fixture("rep_planar_matrix_14.txt"));
  EXPECT_EQ(contents(kRuntime), kTitle + "\n");
}

// A column from a run that converged on part of its level's load only carries a negated
// index: its stiffness is printed as any other, and after the tables of that level (only)
// a warning names the component, in the form of the warning on components not estimated.
TEST_F(StfReport, ColumnReachedAtPartOfItsLoadIsMarked) {
  std::string text;
  for (int h = 1; h <= 3; ++h) {
    for (int f = 1; f <= 2; ++f) text += point_record(h == 3 && f == 2 ? -2 : f, kPlanar[h - 1][0]);
  }
  trelk::testutil::write_file(stiff_path(), text);
  int status = 0;
  const double X[] = {0.5, 1.0};
  CAPSTFREP(ctx, 1, 0, 2, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  const std::string mark =
      "\n     WARNING : STIFFNESS VALUES FOR COMPONENT(S): K33  \n"
      "     WERE ESTIMATED AT PART OF THE LOAD OF THIS LEVEL ONLY\n"
      "     (NO CONVERGENCE ON PILE CAP BEYOND THE LOAD REACHED)\n\n";
  for (int ch : {kResults, kSummary}) {
    const std::string r = contents(ch);
    const auto level2 = r.find("       N:    2  FACTOR :    1.0000");
    const auto at = r.find(mark);
    ASSERT_NE(level2, std::string::npos) << r;
    ASSERT_NE(at, std::string::npos) << r;
    EXPECT_GT(at, level2);  // after the second level's tables, not after the first's
    EXPECT_EQ(r.find(mark, at + 1), std::string::npos);
    EXPECT_EQ(r.find("NOT ESTIMATED"), std::string::npos);
  }
  const auto K = tables_k(lines(kTables), 3, 2);
  ASSERT_EQ(K.size(), 2u);
  for (const auto& k : K) expect_matrix(k, {{2, 0, 0}, {0, 8, -8}, {0, -8, 16}}, 1e-12, "level");
}

// Kips: every value on 16 and 18 is divided by 1000 except the diagonal entry of the
// component not estimated (a unit-vector column), which prints 1.0; RESULTTABLES keeps
// the values in internal units.
TEST_F(StfReport, KipsLeaveFlaggedDiagonalUnconverted) {
  us_units(true);
  Columns cols = kPlanar;
  cols[0][0] = {1.0, 0.0, 0.0};
  write_points(cols);
  int status = 0;
  const double X[] = {1.0};
  CAPSTFREP(ctx, 1, 0, 1, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(kResults), fixture("rep_planar_kips_16.txt"));
  EXPECT_EQ(contents(kSummary), fixture("rep_planar_kips_16.txt"));
  const auto K = tables_k(lines(kTables), 3, 1);
  expect_matrix(K.at(0), {{1, 0, 0}, {0, 8, -8}, {0, -8, 16}}, 1e-12, "tables");
}

// Every record a unit vector at both levels (spatial, diagonal form, kips): K is the
// identity, 1.0 printed unconverted, every label in the warning.
TEST_F(StfReport, AllComponentsFlaggedGiveIdentity) {
  us_units(true);
  Columns cols(6);
  for (int h = 1; h <= 6; ++h) {
    Column e(6, 0.0);
    e[h - 1] = 1.0;
    cols[h - 1] = {e, e};
  }
  write_points(cols);
  int status = 0;
  const double X[] = {0.5, 1.0};
  CAPSTFREP(ctx, 1, 1, 2, 6, 6, X, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(kResults), fixture("rep_spatial_identity_16.txt"));
  EXPECT_EQ(contents(kSummary), fixture("rep_spatial_identity_16.txt"));
  const auto K = tables_k(lines(kTables), 6, 2);
  std::vector<std::vector<double>> I(6, std::vector<double>(6, 0.0));
  for (int i = 0; i < 6; ++i) I[i][i] = 1.0;
  for (const auto& k : K) expect_matrix(k, I, 0.0, "identity");
}

// Spatial matrix form at two levels: the stiffness of each level is the inverse of the
// flexibility columns of that level, which couple Y with the rotation about Z and Z with
// the rotation about Y. Each 2 x 2 block [[a, b], [b, c]] inverts in closed form to
// [[c, -b], [-b, a]] / (ac - b^2); level 2 has twice the flexibility, half the stiffness.
TEST_F(StfReport, SpatialMatrixFormInvertsEachLevel) {
  const double fx = 2.0e-6, fy = 5.0e-5, fz = 4.0e-5, frx = 1.0e-9, fry = 3.0e-9, frz = 2.5e-9;
  const double cyz = -6.0e-7, czy = 5.0e-7;  // Y with rotation about Z, Z with rotation about Y
  auto column = [&](int h, double s) {
    Column c(6, 0.0);
    switch (h) {
      case 1: c[0] = fx; break;
      case 2: c[1] = fy; c[5] = cyz; break;
      case 3: c[2] = fz; c[4] = czy; break;
      case 4: c[3] = frx; break;
      case 5: c[4] = fry; c[2] = czy; break;
      case 6: c[5] = frz; c[1] = cyz; break;
    }
    for (double& v : c) v *= s;
    return c;
  };
  Columns cols(6);
  for (int h = 1; h <= 6; ++h) cols[h - 1] = {column(h, 1.0), column(h, 2.0)};
  write_points(cols);
  int status = 0;
  const double X[] = {0.5, 1.0};
  CAPSTFREP(ctx, 1, 0, 2, 6, 6, X, status);
  EXPECT_EQ(status, 0);

  std::vector<std::vector<double>> K0(6, std::vector<double>(6, 0.0));
  K0[0][0] = 1.0 / fx;
  K0[3][3] = 1.0 / frx;
  const double dy = fy * frz - cyz * cyz, dz = fz * fry - czy * czy;
  K0[1][1] = frz / dy, K0[5][5] = fy / dy, K0[1][5] = K0[5][1] = -cyz / dy;
  K0[2][2] = fry / dz, K0[4][4] = fz / dz, K0[2][4] = K0[4][2] = -czy / dz;
  auto K1 = K0;
  for (auto& r : K1)
    for (double& v : r) v /= 2.0;

  const auto K = tables_k(lines(kTables), 6, 2);
  ASSERT_EQ(K.size(), 2u);
  expect_matrix(K[0], K0, 1e-7, "level 1");
  expect_matrix(K[1], K1, 1e-7, "level 2");

  // The level lines carry the level factors.
  const auto res = lines(kResults);
  EXPECT_NE(std::find(res.begin(), res.end(), "       N:    1  FACTOR :    0.5000"), res.end());
  EXPECT_NE(std::find(res.begin(), res.end(), "       N:    2  FACTOR :    1.0000"), res.end());
}

// Diagonal form: K(h, h) = 1 / V(h) of each record; the other values of the records play
// no part.
TEST_F(StfReport, DiagonalFormTakesReciprocals) {
  const double V[] = {0.5, 0.25, 2.0, 4.0, 0.125, 8.0};
  Columns cols(6);
  for (int h = 1; h <= 6; ++h) {
    Column c(6, 0.3);  // off-diagonal values that a matrix form would use
    c[h - 1] = V[h - 1];
    cols[h - 1] = {c};
  }
  write_points(cols);
  int status = 0;
  const double X[] = {1.0};
  CAPSTFREP(ctx, 1, 1, 1, 6, 6, X, status);
  EXPECT_EQ(status, 0);
  std::vector<std::vector<double>> want(6, std::vector<double>(6, 0.0));
  for (int h = 0; h < 6; ++h) want[h][h] = 1.0 / V[h];
  expect_matrix(tables_k(lines(kTables), 6, 1).at(0), want, 1e-12, "diagonal");
  const auto res = lines(kResults);
  // The diagonal line of the level: 7 blanks, then 15-column values (a value below 1 has
  // decimal exponent 0, hence 5 decimals).
  EXPECT_EQ(res.back(), "       " "        2.00000" "        4.00000" "        0.50000" "        0.25000"
                        "        8.00000" "        0.12500" " ");
}

// A value that is exactly 1.0 at its own position marks its component, whatever the
// other values; the warning lists the flagged components in order, the last followed by
// two blanks.
TEST_F(StfReport, WarningNamesFlaggedComponents) {
  Columns cols = {{{1.0, 0.0, 0.0}}, {{0.0, 0.25, 0.125}}, {{0.0, 0.125, 1.0}}};
  write_points(cols);
  int status = 0;
  const double X[] = {1.0};
  CAPSTFREP(ctx, 1, 0, 1, 3, 6, X, status);
  const std::string warn = "     WARNING : STIFFNESS VALUES FOR COMPONENT(S): K11, K33  ";
  for (int ch : {kResults, kSummary}) {
    const auto l = lines(ch);
    EXPECT_NE(std::find(l.begin(), l.end(), warn), l.end()) << "channel " << ch;
  }
}

// Report switch 0 writes nothing but closes STIFFPOINTS; the next estimation's records,
// written after the file is opened again, are the only ones its report reads.
TEST_F(StfReport, SwitchZeroClosesPointsForTheNextCase) {
  static const trelk::io::Format rec(trelk::model::kPointRecFormat);
  ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
  for (int h = 1; h <= 3; ++h) {
    for (int f = 1; f <= 2; ++f) trelk::io::write(ctx.run.units, kStiff, rec, f, 9.0, 9.0, 9.0);
  }
  int status = 0;
  const double X[] = {1.0, 2.0};
  CAPSTFREP(ctx, 0, 0, 2, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(ctx.run.units.is_open(kStiff));
  EXPECT_EQ(trelk::testutil::read_file(file(kResults)), "");
  EXPECT_EQ(trelk::testutil::read_file(file(kTables)), "");
  EXPECT_EQ(trelk::testutil::read_file(file(kRuntime)), "");

  // The next case: one level.
  ASSERT_EQ(trelk::capstiff::open_stiffpoints(ctx), 0);
  for (const auto& col : kPlanar) {
    const Column& c = col[0];
    trelk::io::write(ctx.run.units, kStiff, rec, 1, c[0], c[1], c[2]);
  }
  CAPSTFREP(ctx, 1, 0, 1, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  expect_matrix(tables_k(lines(kTables), 3, 1).at(0), {{2, 0, 0}, {0, 8, -8}, {0, -8, 16}}, 1e-12, "next case");
}

// A singular flexibility matrix (a zero diagonal value in the diagonal form) gives a
// warning in place of the tables of that level; the other levels go on.
TEST_F(StfReport, SingularLevelWarnsAndGoesOn) {
  Columns cols = {{{0.5, 0.0, 0.0}, {0.5, 0.0, 0.0}}, {{0.0, 0.0, 0.0}, {0.0, 0.25, 0.0}},
                  {{0.0, 0.0, 0.125}, {0.0, 0.0, 0.125}}};
  write_points(cols);
  int status = 0;
  const double X[] = {0.5, 1.0};
  CAPSTFREP(ctx, 1, 1, 2, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  const std::string warn = "     WARNING : FLEXIBILITY MATRIX IS SINGULAR, NO STIFFNESS COMPUTED AT THIS LEVEL";
  for (int ch : {kResults, kSummary}) {
    const auto l = lines(ch);
    const auto at = std::find(l.begin(), l.end(), "       N:    1  FACTOR :    0.5000");
    ASSERT_NE(at, l.end());
    ASSERT_LT(at + 1, l.end());
    EXPECT_EQ(*(at + 1), warn);
    EXPECT_EQ(*(at + 2), "");
    EXPECT_EQ(*(at + 3), "       N:    2  FACTOR :    1.0000");
  }
  const auto t = lines(kTables);
  ASSERT_EQ(t.size(), 1u + 1u + 1u + 1u + 3u);
  EXPECT_EQ(t[1], "       N:    1  FACTOR :    0.5000");
  EXPECT_EQ(t[2], "       N:    2  FACTOR :    1.0000");
  EXPECT_EQ(numbers(t[3]), (std::vector<double>{2.0, 4.0, 8.0}));
}

// STIFFPOINTS missing, short or unreadable: the file-error status and a message naming
// the file; no level is printed and the file is left closed.
TEST_F(StfReport, UnreadablePointsEndTheRun) {
  const std::string good = stiff_text(kPlanar);
  struct Case {
    const char* what;
    bool exists;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"two of three records", true, good.substr(0, good.find('\n', good.find('\n') + 1) + 1)},
      {"index not an integer", true, "   1.5   0.5 0.0 0.0\n" + good.substr(good.find('\n') + 1)},
      {"value not a number", true, "     1   0.5 abc 0.0\n" + good.substr(good.find('\n') + 1)},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(stiff_path());
    if (c.exists) trelk::testutil::write_file(stiff_path(), c.text);
    for (int ch : {kRuntime, kTables}) ctx.run.units.open(ch, file(ch), trelk::io::Access::Write);
    int status = 0;
    const double X[] = {1.0};
    CAPSTFREP(ctx, 1, 0, 1, 3, 6, X, status);
    EXPECT_EQ(status, trelk::kStatusFileError) << c.what;
    EXPECT_FALSE(ctx.run.units.is_open(kStiff)) << c.what;
    const std::string log = contents(kRuntime);
    EXPECT_NE(log.find("FILE ERROR"), std::string::npos) << c.what;
    EXPECT_NE(log.find(stiff_path()), std::string::npos) << c.what;
    EXPECT_EQ(lines(kTables).size(), 1u) << c.what;  // the title only
  }
}

// Planar diagonal form: the diagonal header, the diagonal unit line and the values line
// of a level, as their templates lay them out.
TEST_F(StfReport, PlanarDiagonalLayout) {
  write_points({{{0.5, 0.1, 0.1}}, {{0.1, 0.25, 0.1}}, {{0.1, 0.1, 0.125}}});
  int status = 0;
  const double X[] = {1.0};
  CAPSTFREP(ctx, 1, 1, 1, 3, 6, X, status);
  EXPECT_EQ(status, 0);
  // (5X,'     ',3X,3(7X,'K',I1,I1,8X))
  const std::string head = std::string(13, ' ') + std::string(7, ' ') + "K11" + std::string(15, ' ') + "K22" +
                           std::string(15, ' ') + "K33";
  const std::vector<std::string> want = {
      "", "", kTitle, "", "    UNITS", head,
      // (18X,A3,A1,A2,12X,A3,A1,A2,10X,A3,A1,A2,A1,A3)
      std::string(18, ' ') + "LBS/IN" + std::string(12, ' ') + "LBS/IN" + std::string(10, ' ') + "LBS-IN/RAD", "",
      "       N:    1  FACTOR :    1.0000", head,
      // (5X,5X,2X,\), 12 blanks, then 14/5 values each followed by 4 blanks, and the closing blank
      std::string(24, ' ') + "       2.00000    " + "       4.00000    " + "       8.00000    " + " "};
  EXPECT_EQ(lines(kResults), want);
}

}  // namespace stfreport_test
