// Unit names and column headings: every field for the three unit systems and the kip
// switch, the text rows of both models, the unit lines, and the single headings, rendered
// and compared with the hand-checked files of fixtures/.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/golden.hpp"
#include "core/context.hpp"
#include "report/common/labels.hpp"

namespace trelk::report {
namespace {

// The unit names and headings of one unit system and model, rendered one field a line
// between bars so that every blank shows: the unit names, the three lines of each of the
// 29 headings (first text line, second text line, unit line), the single headings.
std::string render(const RunContext& ctx) {
  const Unitnames& u = ctx.tables.unitnames;
  const Colheads& c = ctx.tables.colheads;
  std::string out = "UNITNAMES\n";
  auto field = [&out](const char* name, const std::string& v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "  %-9s|", name);
    out += buf + v + "|\n";
  };
  field("ULEN3", u.ULEN3);
  field("UFORCE4", u.UFORCE4);
  field("ULEN2", u.ULEN2);
  field("UFORCE3", u.UFORCE3);
  field("USTRESS", u.USTRESS);
  field("ULARGE3", u.ULARGE3);
  field("USMALL3", u.USMALL3);
  field("ULARGE2", u.ULARGE2);
  field("USMALL2", u.USMALL2);
  field("UFORCEK4", u.UFORCEK4);
  field("UFORCEK3", u.UFORCEK3);
  field("USLASH", u.USLASH);
  field("UDASH", u.UDASH);
  field("UPOW", u.UPOW);
  field("USQ", u.USQ);
  field("UCUBE", u.UCUBE);
  field("UFOUR", u.UFOUR);
  field("URAD", u.URAD);
  field("UDEG", u.UDEG);
  field("UCARET", u.UCARET);
  field("UBLANK", u.UBLANK);
  field("USTAR", u.USTAR);
  out += "COLHEADS\n";
  for (int h = 1; h <= kNumHeads; ++h) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "  %2d |", h);
    out += buf + c.COLHEAD1(h) + "|" + c.COLHEAD2(h) + "|" + c.COLUNIT(h) + "|\n";
  }
  field("XHEAD", c.XHEAD);
  field("BLANKHEAD", c.BLANKHEAD);
  field("LARGEHEAD", c.LARGEHEAD);
  field("STARS10", c.STARS10);
  field("PILEHEAD", c.PILEHEAD);
  field("BLANK6", c.BLANK6);
  field("XUNITHEAD", c.XUNITHEAD);
  field("STARS6", c.STARS6);
  return out;
}

struct RenderCase {
  int system, kips, model;
  const char* fixture;  // under tests/report/common/fixtures/
};

// Every unit system with and without the kip switch, in both models. The kip switch has
// no effect outside US customary units, and any model word other than 3 is planar.
const RenderCase kRenderCases[] = {
    {1, 0, 3, "headings_spatial_us.txt"},          {1, 0, 2, "headings_planar_us.txt"},
    {1, 0, 0, "headings_planar_us.txt"},           {1, 0, 7, "headings_planar_us.txt"},
    {1, 1, 3, "headings_spatial_uskips.txt"},      {1, 1, 2, "headings_planar_uskips.txt"},
    {-1, 0, 3, "headings_spatial_si.txt"},         {-1, 0, 2, "headings_planar_si.txt"},
    {-1, 1, 3, "headings_spatial_si.txt"},         {-1, 1, 2, "headings_planar_si.txt"},
    {0, 0, 3, "headings_spatial_consistent.txt"},  {0, 0, 2, "headings_planar_consistent.txt"},
    {0, 1, 3, "headings_spatial_consistent.txt"},  {0, 1, 2, "headings_planar_consistent.txt"},
};

TEST(ColLabels, RenderedHeadingsOfEveryUnitSystemAndModel) {
  for (const auto& c : kRenderCases) {
    SCOPED_TRACE("system " + std::to_string(c.system) + " kips " + std::to_string(c.kips) + " model " +
                 std::to_string(c.model));
    auto ctx = std::make_unique<RunContext>();
    UNITLABELS(*ctx, c.system, c.kips);
    COLLABELS(*ctx, c.model);
    EXPECT_TRUE(golden::matches(std::string("report/common/fixtures/") + c.fixture, render(*ctx)));
  }
}

TEST(UnitLabels, AnyPositiveSystemIsUsCustomaryAnyNegativeIsSi) {
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, 7, 1);
  EXPECT_EQ(ctx->tables.unitnames.UFORCEK4, "KIPS");
  UNITLABELS(*ctx, -5, 0);
  EXPECT_EQ(ctx->tables.unitnames.USMALL3, " MM");
}

TEST(ColLabels, OneHeadingAsAReportPrintsIt) {
  // SI units, spatial model: heading 9 as a whole.
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, -1, 0);
  COLLABELS(*ctx, 3);
  EXPECT_EQ(ctx->tables.colheads.COLHEAD1(9) + ctx->tables.colheads.COLHEAD2(9) + ctx->tables.colheads.COLUNIT(9),
            "  MOMENT     z-DIR     KN- M  ");
}

TEST(ColLabels, ConsistentUnitsHoldOnlyTheirOwnLetters) {
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, 0, 1);
  COLLABELS(*ctx, 3);
  const Unitnames& u = ctx->tables.unitnames;
  const std::string allowed = "FL/-*2 34^RADEG";
  for (const std::string* s : {&u.ULEN3, &u.UFORCE4, &u.ULEN2, &u.UFORCE3, &u.USTRESS, &u.ULARGE3, &u.USMALL3,
                               &u.ULARGE2, &u.USMALL2, &u.UFORCEK4, &u.UFORCEK3})
    EXPECT_EQ(s->find_first_not_of("FL/^2 "), std::string::npos) << *s;
  for (int h = 1; h <= kNumHeads; ++h)
    EXPECT_EQ(ctx->tables.colheads.COLUNIT(h).find_first_not_of(allowed), std::string::npos) << h;
}

TEST(ColLabels, SecondRunWithAnotherSystemLeavesNothingOfTheFirst) {
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, 1, 1);
  COLLABELS(*ctx, 3);
  UNITLABELS(*ctx, -1, 0);
  COLLABELS(*ctx, 2);

  auto fresh = std::make_unique<RunContext>();
  UNITLABELS(*fresh, -1, 0);
  COLLABELS(*fresh, 2);
  const Unitnames& a = ctx->tables.unitnames;
  const Unitnames& b = fresh->tables.unitnames;
  EXPECT_EQ(a.ULEN3 + a.UFORCE4 + a.ULEN2 + a.UFORCE3 + a.USTRESS + a.ULARGE3 + a.USMALL3 + a.ULARGE2 + a.USMALL2 +
                a.UFORCEK4 + a.UFORCEK3,
            b.ULEN3 + b.UFORCE4 + b.ULEN2 + b.UFORCE3 + b.USTRESS + b.ULARGE3 + b.USMALL3 + b.ULARGE2 + b.USMALL2 +
                b.UFORCEK4 + b.UFORCEK3);
  for (int h = 1; h <= kNumHeads; ++h) {
    EXPECT_EQ(ctx->tables.colheads.COLHEAD1(h), fresh->tables.colheads.COLHEAD1(h)) << h;
    EXPECT_EQ(ctx->tables.colheads.COLHEAD2(h), fresh->tables.colheads.COLHEAD2(h)) << h;
    EXPECT_EQ(ctx->tables.colheads.COLUNIT(h), fresh->tables.colheads.COLUNIT(h)) << h;
  }
  EXPECT_EQ(ctx->tables.colheads.LARGEHEAD, "     M    ");
}

}  // namespace
}  // namespace trelk::report
