#include "soil/sectprops.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.hpp"
#include "io/single_precision.hpp"

using trelk::RunContext;
using trelk::sp;
using trelk::model::Psecttables;
using trelk::model::SectPair;
using namespace trelk::soil;

namespace {

struct Section {
  double from, to;
};

class Sections : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ctx.run.arrays.PILEHEADX.allocate(ctx.run.alloc, 2501));
    ASSERT_TRUE(ctx.run.arrays.PILEGRDX.allocate(ctx.run.alloc, 2501));
  }
  // Pile type `type` of length `len` with the given sections.
  void pile_type(int type, double len, const std::vector<Section>& secs) {
    ctx.tables.piletypes.PTLENGTH(type) = len;
    ctx.tables.piletypes.PTNSECT(type) = static_cast<int>(secs.size());
    for (std::size_t i = 0; i < secs.size(); ++i) {
      ctx.tables.psecttables->SECFROM(type, static_cast<int>(i) + 1) = secs[i].from;
      ctx.tables.psecttables->SECTO(type, static_cast<int>(i) + 1) = secs[i].to;
    }
  }
  Psecttables& ps() { return *ctx.tables.psecttables; }
  RunContext ctx;
};

using Interp = double (*)(RunContext&, int, int, double);

struct InterpCase {
  const char* name;
  Interp fn;
  SectPair Psecttables::*col;
};

const InterpCase kInterpolated[] = {
    {"PSECTDIAM", PSECTDIAM, &Psecttables::SECDIAM},     {"PSECTMOI1", PSECTMOI1, &Psecttables::SECMOI1},
    {"PSECTMOI2", PSECTMOI2, &Psecttables::SECMOI2},     {"PSECTAREA", PSECTAREA, &Psecttables::SECAREA},
    {"PSECTPROP3D", PSECTPROP3D, &Psecttables::SECGJ},   {"PSECTEI1", PSECTEI1, &Psecttables::SECEI1},
    {"PSECTEI2", PSECTEI2, &Psecttables::SECEI2},        {"PSECTMPL", PSECTMPL, &Psecttables::SECMPL},
    {"PSECTLIMB", PSECTLIMB, &Psecttables::SECLIMB},     {"PSECTMPL1", PSECTMPL1, &Psecttables::SECMPL1},
    {"PSECTLIMB1", PSECTLIMB1, &Psecttables::SECLIMB1},  {"PSECTMPL2", PSECTMPL2, &Psecttables::SECMPL2},
    {"PSECTLIMB2", PSECTLIMB2, &Psecttables::SECLIMB2},  {"PSECTCURV1", PSECTCURV1, &Psecttables::SECCURV1},
    {"PSECTCURV2", PSECTCURV2, &Psecttables::SECCURV2},
};

}  // namespace

TEST_F(Sections, StraightPileOfOneSection) {
  // Pile 4 of type 7, head at 100 along its axis, one section over its length 40. Every
  // property gets its own start and end value, so a lookup reading a wrong column shows.
  ctx.run.arrays.PILEHEADX(4) = 100.0;
  pile_type(7, 40.0, {{0.0, 40.0}});
  double base = 1.0;
  for (const auto& c : kInterpolated) {
    (ps().*(c.col)).top(7, 1) = base;
    (ps().*(c.col)).bot(7, 1) = base + 8.0;
    base += 16.0;
  }
  base = 1.0;
  for (const auto& c : kInterpolated) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.fn(ctx, 4, 7, 110.0), base + 2.0);   // a = 10: a quarter down
    EXPECT_DOUBLE_EQ(c.fn(ctx, 4, 7, 130.0), base + 6.0);
    EXPECT_EQ(c.fn(ctx, 4, 7, 100.0), base);
    EXPECT_EQ(c.fn(ctx, 4, 7, 140.0), base + 8.0);
    EXPECT_EQ(c.fn(ctx, 4, 7, 95.0), base);           // above the head: the start value
    EXPECT_EQ(c.fn(ctx, 4, 7, 150.0), base + 8.0);    // below the tip: the end value
    base += 16.0;
  }
}

TEST_F(Sections, BoundaryBetweenTwoSections) {
  pile_type(1, 20.0, {{0.0, 10.0}, {10.0, 20.0}});
  ps().SECDIAM.top(1, 1) = 2.0;
  ps().SECDIAM.bot(1, 1) = 1.5;
  ps().SECDIAM.top(1, 2) = 1.0;
  ps().SECDIAM.bot(1, 2) = 1.0;
  ps().SECE.top(1, 1) = 3e7;
  ps().SECE.bot(1, 1) = 1.0;  // the section value is the top one
  ps().SECE.top(1, 2) = 4e6;
  ps().SECMCTAB1(1, 1) = 3;
  ps().SECMCTAB1(1, 2) = 5;
  ps().SECMCTAB2(1, 1) = 4;
  ps().SECMCTAB2(1, 2) = 6;
  ps().SECEPFLAG(1, 1) = 0;
  ps().SECEPFLAG(1, 2) = 1;
  ps().SECTAPER(1, 1) = 1;
  ps().SECTAPER(1, 2) = 2;
  ps().SECNONLIN(1, 1) = 0;
  ps().SECNONLIN(1, 2) = 1;
  ps().SECDEPTH1(1, 1) = 0.25;
  ps().SECDEPTH1(1, 2) = 0.5;
  ps().SECDEPTH2(1, 2) = 0.75;

  // On the boundary: the interpolated and end-rule values of section 1, the next-start
  // values of section 2.
  EXPECT_EQ(PSECTDIAM(ctx, 1, 1, 10.0), 1.5);
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 1, 10.0), 1);
  EXPECT_EQ(PSECTNOSTR(ctx, 1, 1, 10.0), 0);
  EXPECT_EQ(PSECTDEPTH1(ctx, 1, 1, 10.0), 0.25);
  EXPECT_EQ(PSECTDEPTH2(ctx, 1, 1, 10.0), 0.0);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 1, 10.0), 4e6);
  EXPECT_EQ(PSECTMCTAB1(ctx, 1, 1, 10.0), 5);
  EXPECT_EQ(PSECTMCTAB2(ctx, 1, 1, 10.0), 6);
  EXPECT_EQ(PSECTEPFLAG(ctx, 1, 1, 10.0), 1);

  // Just above it both rules give section 1.
  EXPECT_NEAR(PSECTDIAM(ctx, 1, 1, 9.999), 1.50005, 1e-12);
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 1, 9.999), 1);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 1, 9.999), 3e7);
  EXPECT_EQ(PSECTMCTAB1(ctx, 1, 1, 9.999), 3);
  EXPECT_EQ(PSECTEPFLAG(ctx, 1, 1, 9.999), 0);

  // Just below it both give section 2.
  EXPECT_EQ(PSECTDIAM(ctx, 1, 1, 10.001), 1.0);
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 1, 10.001), 2);
  EXPECT_EQ(PSECTDEPTH2(ctx, 1, 1, 10.001), 0.75);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 1, 10.001), 4e6);

  // Above the head both give section 1; below the tip and down to 1.2 L section 2.
  EXPECT_EQ(PSECTSTEP(ctx, 1, 1, -1.0), 3e7);
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 1, -1.0), 1);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 1, 22.0), 4e6);  // 1.1 L
  EXPECT_EQ(PSECTMCTAB1(ctx, 1, 1, 22.0), 5);
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 1, 22.0), 2);
}

TEST_F(Sections, GapBetweenTwoSections) {
  pile_type(2, 20.0, {{0.0, 10.0}, {12.0, 20.0}});
  ps().SECE.top(2, 1) = 1.0;
  ps().SECE.top(2, 2) = 2.0;
  ps().SECTAPER(2, 1) = 1;
  ps().SECTAPER(2, 2) = 2;
  ps().SECAREA.top(2, 2) = 4.0;
  ps().SECAREA.bot(2, 2) = 8.0;
  // In the gap the end rule takes the section below, the next-start rule the one above.
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 2, 11.0), 2);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 2, 11.0), 1.0);
  // The section below is interpolated (here extrapolated) from its own start.
  EXPECT_DOUBLE_EQ(PSECTAREA(ctx, 1, 2, 11.0), 3.5);
}

TEST_F(Sections, TipConeKeepsAWidth) {
  pile_type(3, 30.0, {{0.0, 20.0}, {20.0, 30.0}});
  ps().SECDIAM.top(3, 1) = ps().SECDIAM.bot(3, 1) = 2.0;
  ps().SECDIAM.top(3, 2) = 2.0;
  ps().SECDIAM.bot(3, 2) = 0.0;
  EXPECT_DOUBLE_EQ(PSECTDIAM(ctx, 1, 3, 25.0), 1.0);
  EXPECT_NEAR(PSECTDIAM(ctx, 1, 3, 30.0 - 1e-4), 2e-5, 1e-12);
  EXPECT_EQ(PSECTDIAM(ctx, 1, 3, 30.0 - 1e-6), 2.0);  // 2e-7 is below 1e-5
  EXPECT_EQ(PSECTDIAM(ctx, 1, 3, 30.0), 2.0);
  EXPECT_EQ(PSECTDIAM(ctx, 1, 3, 31.0), 2.0);
}

TEST_F(Sections, NextStartEndsAt1Point2TimesTheLength) {
  // One section ending at 10 on a pile of length 10: the next-start boundary lies at
  // 1.2 x 10 with 1.2 in single precision; beyond it the last section still answers.
  pile_type(5, 10.0, {{0.0, 10.0}});
  ps().SECE.top(5, 1) = 7.0;
  EXPECT_EQ(PSECTSTEP(ctx, 1, 5, 11.0), 7.0);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 5, sp(1.2) * 10.0), 7.0);
  EXPECT_EQ(PSECTSTEP(ctx, 1, 5, 100.0), 7.0);
}

TEST_F(Sections, UnfilledOrOutOfRangeTypesReadNothing) {
  EXPECT_EQ(PSECTDIAM(ctx, 1, 9, 1.0), 0.0);  // no sections
  EXPECT_EQ(PSECTSTEP(ctx, 1, 9, 1.0), 0.0);
  EXPECT_EQ(PSECTMCTAB1(ctx, 1, 0, 1.0), 0);
  EXPECT_EQ(PSECTSHAPE(ctx, 1, 103, 1.0), 0);
}
