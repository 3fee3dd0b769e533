// Clearing, saving and scaling of the loads along the piles.
#include "analysis/nodescale.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nodeload_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::analysis {
namespace {

using nodeloadtest::NodeLoadModel;

// Every node table, its markers and resultants filled with values that tell the pile,
// the station and the table apart.
class NodeScale : public NodeLoadModel {
 protected:
  static double v(int table, int p, int j) { return table * 1e6 + p * 1e3 + j + 0.25; }

  void fill_all(int rows) {
    auto& a = A();
    model::Array<double, 2>* t[] = {&a.NDDLOAD1, &a.NDDLOAD2, &a.NDSMOV1,  &a.NDSMOV2,
                                     &a.NDLOADB1, &a.NDLOADB2, &a.NDLOADA1, &a.NDLOADA2};
    for (int k = 0; k < 8; ++k)
      for (int p = 1; p <= rows; ++p)
        for (int j = 1; j <= 201; ++j) (*t[k])(p, j) = v(k + 1, p, j);
    for (int p = 1; p <= rows + 1; ++p) {
      a.PILEDLDFLG(p) = 11;
      a.PILESMVFLG(p) = 12;
      a.PILEDLDFAC(p) = 13.5;
    }
  }

  // Every value of rows from..to of the eight tables equals what fill_all put there.
  void expect_untouched(int from, int to, const std::string& what) {
    auto& a = A();
    model::Array<double, 2>* t[] = {&a.NDDLOAD1, &a.NDDLOAD2, &a.NDSMOV1,  &a.NDSMOV2,
                                     &a.NDLOADB1, &a.NDLOADB2, &a.NDLOADA1, &a.NDLOADA2};
    for (int k = 0; k < 8; ++k)
      for (int p = from; p <= to; ++p)
        for (int j = 1; j <= 201; ++j)
          ASSERT_EQ((*t[k])(p, j), v(k + 1, p, j)) << what << ": table " << k + 1 << " pile " << p << " station " << j;
    for (int p = from; p <= to; ++p) {
      EXPECT_EQ(a.PILEDLDFLG(p), 11) << what;
      EXPECT_EQ(a.PILESMVFLG(p), 12) << what;
      EXPECT_EQ(a.PILEDLDFAC(p), 13.5) << what;
    }
  }
};

struct Routine {
  const char* name;
  std::function<void(RunContext&)> call;
};

std::vector<Routine> routines() {
  return {
      {"NODEZERO", [](RunContext& c) { NODEZERO(c); }},
      {"NODEZERO2", [](RunContext& c) { NODEZERO2(c); }},
      {"NODEFILL", [](RunContext& c) { NODEFILL(c, 0.5); }},
      {"NODEFILL2", [](RunContext& c) { NODEFILL2(c, 0.5); }},
      {"NODECOPY", [](RunContext& c) { NODECOPY(c); }},
      {"NODECOPY2", [](RunContext& c) {
         int found = -1;
         NODECOPY2(c, found);
       }},
      {"NODESCALE", [](RunContext& c) { NODESCALE(c, 0.5); }},
      {"NODESCALE2", [](RunContext& c) { NODESCALE2(c, 0.5); }},
  };
}

// Without piles nothing changes and no soil movement is found.
TEST_F(NodeScale, NoPilesChangesNothing) {
  piles(0);
  fill_all(3);
  for (const Routine& r : routines()) {
    r.call(*ctx);
    expect_untouched(1, 3, r.name);
  }
  int found = -1;
  NODECOPY2(*ctx, found);
  EXPECT_EQ(found, 0);
}

// Rows beyond the piles (the embedded-cap slot n + 1 and further) are never touched.
TEST_F(NodeScale, RowsBeyondThePilesUntouched) {
  piles(4);
  fill_all(7);
  for (const Routine& r : routines()) {
    r.call(*ctx);
    expect_untouched(5, 7, r.name);
  }
}

TEST_F(NodeScale, ZeroClearsTablesMarkersAndResultants) {
  piles(4);
  fill_all(5);
  NODEZERO(*ctx);
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(A().PILEDLDFLG(p), 0);
    EXPECT_EQ(A().PILEDLDFAC(p), 0.0);
    EXPECT_EQ(A().PILESMVFLG(p), 12);  // the soil-movement marker is NODEZERO2's
    for (int j = 1; j <= 201; ++j) {
      ASSERT_EQ(A().NDDLOAD1(p, j), 0.0);
      ASSERT_EQ(A().NDDLOAD2(p, j), 0.0);
      ASSERT_EQ(A().NDLOADB1(p, j), v(5, p, j));  // the saved copies stay
      ASSERT_EQ(A().NDSMOV1(p, j), v(3, p, j));
    }
  }
  NODEZERO2(*ctx);
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(A().PILESMVFLG(p), 0);
    for (int j = 1; j <= 201; ++j) {
      ASSERT_EQ(A().NDSMOV1(p, j), 0.0);
      ASSERT_EQ(A().NDSMOV2(p, j), 0.0);
      ASSERT_EQ(A().NDLOADA2(p, j), v(8, p, j));
    }
  }
  expect_untouched(5, 5, "embedded-cap slot");
}

// The working tables against their saved copies through a load step: NODESCALE 0 clears
// them and 1 restores what NODECOPY saved; 0.5 twice leaves a half of the saved values,
// while NODEFILL 0.5 twice leaves a quarter.
TEST_F(NodeScale, ScaleFromTheSavedCopiesFillInPlace) {
  piles(3);
  fill_all(3);
  NODECOPY(*ctx);
  int found = 0;
  NODECOPY2(*ctx, found);
  struct Pair {
    model::Array<double, 2>& work;
    int table;
    void (*scale)(RunContext&, double);
    void (*fill)(RunContext&, double);
  };
  Pair pairs[] = {{A().NDDLOAD1, 1, NODESCALE, NODEFILL},
                  {A().NDDLOAD2, 2, NODESCALE, NODEFILL},
                  {A().NDSMOV1, 3, NODESCALE2, NODEFILL2},
                  {A().NDSMOV2, 4, NODESCALE2, NODEFILL2}};
  for (Pair& q : pairs) {
    q.scale(*ctx, 0.0);
    EXPECT_EQ(q.work(2, 7), 0.0);
    q.scale(*ctx, 1.0);
    EXPECT_EQ(q.work(2, 7), v(q.table, 2, 7));
    q.scale(*ctx, 0.5);
    q.scale(*ctx, 0.5);
    EXPECT_EQ(q.work(3, 201), 0.5 * v(q.table, 3, 201));
    q.scale(*ctx, 1.0);
    q.fill(*ctx, 0.5);
    q.fill(*ctx, 0.5);
    EXPECT_EQ(q.work(1, 1), 0.25 * v(q.table, 1, 1));
    EXPECT_EQ(q.work(3, 201), 0.25 * v(q.table, 3, 201));
  }
  // The saved copies are the values NODECOPY found.
  EXPECT_EQ(A().NDLOADB1(2, 9), v(1, 2, 9));
  EXPECT_EQ(A().NDLOADB2(2, 9), v(2, 2, 9));
  EXPECT_EQ(A().NDLOADA1(2, 9), v(3, 2, 9));
  EXPECT_EQ(A().NDLOADA2(2, 9), v(4, 2, 9));
}

struct FoundCase {
  const char* label;
  int table;  // 1 NDSMOV1, 2 NDSMOV2, 0 none
  int pile, station;
  double value;
  int want;
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.label; }

class SoilMovementFound : public NodeLoadModel, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(SoilMovementFound, AnyNonZeroValueOfThePiles) {
  const FoundCase& c = GetParam();
  piles(3);
  A().NDLOADA1(1, 1) = 5.0;  // stale saved values are replaced
  if (c.table == 1) A().NDSMOV1(c.pile, c.station) = c.value;
  if (c.table == 2) A().NDSMOV2(c.pile, c.station) = c.value;
  int found = -1;
  NODECOPY2(*ctx, found);
  EXPECT_EQ(found, c.want);
  EXPECT_EQ(A().NDLOADA1(1, 1), A().NDSMOV1(1, 1));
}

INSTANTIATE_TEST_SUITE_P(NodeScale, SoilMovementFound,
                         ::testing::Values(FoundCase{"AllZero", 0, 1, 1, 0.0, 0},
                                           FoundCase{"FirstValue", 1, 1, 1, 1e-300, 1},
                                           FoundCase{"NegativeLastValue", 2, 3, 201, -0.5, 1},
                                           FoundCase{"MiddleOfZ", 1, 2, 100, 3.0, 1},
                                           FoundCase{"RowBeyondThePiles", 2, 4, 1, 1.0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// The case-level soil-movement profile always starts from the input movements.
TEST_F(NodeScale, CaseScaleOfTheProfile) {
  auto& sm = edit_input(*ctx).soilmove;
  auto& lv = ctx->state.smovelevel;
  edit_input(*ctx).pileglobals.nsmv = 3;
  for (int i = 1; i <= 4; ++i) {
    sm.depth(i) = i;
    sm.movy(i) = 0.1 * i;
    sm.movz(i) = -0.2 * i;
    lv.worky(i) = lv.workz(i) = 7.0;
  }
  lv.casey(4) = lv.casez(4) = 9.0;  // beyond the profile's points
  edit_input(*ctx).runcount.ncases = 1;
  edit_input(*ctx).loadinput.lcase(1).scale = 2.0;
  for (int pass = 0; pass < 2; ++pass) {
    LCSCALE(*ctx, 1);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(lv.casey(i), 2.0 * sm.movy(i));
      EXPECT_EQ(lv.casez(i), 2.0 * sm.movz(i));
    }
  }
  LCSCALE(*ctx, 0);  // a combination: the input movements
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lv.casey(i), sm.movy(i));
    EXPECT_EQ(lv.casez(i), sm.movz(i));
    EXPECT_EQ(sm.depth(i), i);
    EXPECT_EQ(lv.worky(i), 7.0);
    EXPECT_EQ(lv.workz(i), 7.0);
  }
  EXPECT_EQ(lv.casey(4), 9.0);
  EXPECT_EQ(lv.casez(4), 9.0);

  edit_input(*ctx).pileglobals.nsmv = 0;  // no profile: nothing changes
  LCSCALE(*ctx, 1);
  EXPECT_EQ(lv.casey(1), sm.movy(1));
}

}  // namespace
}  // namespace trelk::analysis
