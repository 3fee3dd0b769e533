// Unit names and column headings: every field for the three unit systems and the kip
// switch, the text rows of both models, the unit lines, and the single headings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/common/labels.hpp"
#include "run/context.hpp"

namespace trelk::report {
namespace {

// Checks the unit names and column headings that UNITLABELS and COLLABELS write into a RunContext
// against expected strings held in the tests themselves. Each UnitCase pairs a unit system word
// and kip switch with the eleven unit names that vary and the seven distinct unit lines.
// unit_line_index maps each of the kNumHeads headings to one of those lines, and planar_blank
// marks the headings a planar model leaves empty. Every test calls UNITLABELS before COLLABELS,
// and the expected XUNITHEAD and LARGEHEAD are built from the unit names, so COLLABELS reads what
// UNITLABELS wrote. Most tests build a fresh RunContext, so cases do not share state; the last
// test checks that a second pair of calls overwrites every field.
struct UnitCase {
  const char* label;
  int system;
  int kips;
  // ULEN3 UFORCE4 ULEN2 UFORCE3 USTRESS ULARGE3 USMALL3 ULARGE2 USMALL2 UFORCEK4 UFORCEK3
  std::vector<std::string> varying;
  // Unit lines of headings 1..8, 9..11, 12..14/18, 15..17/22/23, 19, 20/21, 26/27
  std::vector<std::string> unit_lines;
};

// A function-local static, built on first call and shared by the two tests that loop over it. The
// six cases are the systems 1, -1 and 0, each with the kip switch off and on; the kip switch
// changes fields only for system 1.
const std::vector<UnitCase>& unit_cases() {
  static const std::vector<UnitCase> cases = {
      {"US", 1, 0,
       {" IN", " LBS", "IN", "LBS", " PSI ", " FT", " IN", "FT", "IN", " LBS", "LBS"},
       {"    IN    ", "  LBS-IN  ", "    LBS   ", "  LBS/IN  ", " LBS/IN**2", " LBS-IN**2", "   RAD    "}},
      {"US kips", 1, 1,
       {" IN", " LBS", "IN", "LBS", " PSI ", " FT", " IN", "FT", "IN", "KIPS", "KIP"},
       {"    IN    ", "  KIP-IN  ", "    KIP   ", "  KIP/IN  ", " KIP/IN**2", " KIP-IN**2", "   RAD    "}},
      {"SI", -1, 0,
       {"  M", "  KN", " M", " KN", " KPA ", "  M", " MM", " M", "MM", "  KN", " KN"},
       {"     M    ", "   KN- M  ", "     KN   ", "   KN/ M  ", "  KN/ M**2", "  KN- M**2", "   RAD    "}},
      // The kip switch has no effect outside US customary units.
      {"SI kips", -1, 1,
       {"  M", "  KN", " M", " KN", " KPA ", "  M", " MM", " M", "MM", "  KN", " KN"},
       {"     M    ", "   KN- M  ", "     KN   ", "   KN/ M  ", "  KN/ M**2", "  KN- M**2", "   RAD    "}},
      {"consistent", 0, 0,
       {"  L", "   F", " L", "  F", "F/L^2", "  L", "  L", " L", " L", "   F", "  F"},
       {"     L    ", "    F- L  ", "      F   ", "    F/ L  ", "   F/ L**2", "   F- L**2", "   RAD    "}},
      {"consistent kips", 0, 1,
       {"  L", "   F", " L", "  F", "F/L^2", "  L", "  L", " L", " L", "   F", "  F"},
       {"     L    ", "    F- L  ", "      F   ", "    F/ L  ", "   F/ L**2", "   F- L**2", "   RAD    "}},
  };
  return cases;
}

// Which of the seven unit lines of a case each heading carries (-1: blank).
int unit_line_index(int heading) {
  if (heading <= 8) return 0;
  if (heading <= 11) return 1;
  if (heading <= 14 || heading == 18) return 2;
  if (heading <= 17 || heading == 22 || heading == 23) return 3;
  if (heading == 19) return 4;
  if (heading == 20 || heading == 21) return 5;
  if (heading == 26 || heading == 27) return 6;
  // A -1 here always yields the ten-blank unit line in UnitLinesOfBothModels, whatever the model.
  return -1;  // 24, 25, 28, 29
}

// Headings the planar model has no quantity for.
bool planar_blank(int heading) {
  // A linear scan of fourteen heading numbers; it is consulted only when the model word is not 3.
  for (int h : {3, 4, 7, 8, 10, 11, 13, 14, 16, 17, 21, 23, 27, 29})
    if (h == heading) return true;
  return false;
}

TEST(UnitLabels, EveryFieldForEveryUnitSystemAndKipSwitch) {
  for (const auto& c : unit_cases()) {
    SCOPED_TRACE(c.label);
    auto ctx = std::make_unique<RunContext>();
    UNITLABELS(*ctx, c.system, c.kips);
    const Unitnames& u = ctx->unitnames;
    const std::vector<std::string> varying = {u.ULEN3,   u.UFORCE4, u.ULEN2,   u.UFORCE3,  u.USTRESS, u.ULARGE3,
                                              u.USMALL3, u.ULARGE2, u.USMALL2, u.UFORCEK4, u.UFORCEK3};
    // Comparing whole vectors reports each differing element by its index, in the order of the
    // field comment in UnitCase.
    EXPECT_EQ(varying, c.varying);
    // The fixed fields must be the same for every system and kip switch. UCUBE keeps its two
    // trailing blanks.
    EXPECT_EQ(u.USLASH, "/");
    EXPECT_EQ(u.UDASH, "-");
    EXPECT_EQ(u.UPOW, "**");
    EXPECT_EQ(u.USQ, "2");
    EXPECT_EQ(u.UCUBE, "3  ");
    EXPECT_EQ(u.UFOUR, "4");
    EXPECT_EQ(u.URAD, "RAD");
    EXPECT_EQ(u.UDEG, "DEG");
    EXPECT_EQ(u.UCARET, "^");
    EXPECT_EQ(u.UBLANK, " ");
    EXPECT_EQ(u.USTAR, "*");
  }
}

TEST(UnitLabels, AnyPositiveSystemIsUsCustomaryAnyNegativeIsSi) {
  auto ctx = std::make_unique<RunContext>();
  // System words 7 and -5 show that only the sign of the word is read. The second call reuses the
  // same context, so it must overwrite USMALL3.
  UNITLABELS(*ctx, 7, 1);
  EXPECT_EQ(ctx->unitnames.UFORCEK4, "KIPS");
  UNITLABELS(*ctx, -5, 0);
  EXPECT_EQ(ctx->unitnames.USMALL3, " MM");
}

TEST(ColLabels, UnitLinesOfBothModels) {
  for (const auto& c : unit_cases()) {
    // Only 2 stands for the planar model here; other non-3 words are covered in PlanarTextRows.
    for (int model : {2, 3}) {
      SCOPED_TRACE(std::string(c.label) + (model == 3 ? " spatial" : " planar"));
      auto ctx = std::make_unique<RunContext>();
      UNITLABELS(*ctx, c.system, c.kips);
      COLLABELS(*ctx, model);
      for (int h = 1; h <= kNumHeads; ++h) {
        const int k = unit_line_index(h);
        // Blank means ten spaces, the width of every unit line string in the cases.
        const bool blank = k < 0 || (model != 3 && planar_blank(h));
        EXPECT_EQ(ctx->colheads.COLUNIT(h), blank ? std::string(10, ' ') : c.unit_lines[k]) << "heading " << h;
      }
      // XUNITHEAD wraps ULEN2 (varying[2]) and LARGEHEAD pads ULARGE2 (varying[7]) with four
      // blanks on each side. For US units this gives " x(IN)" and "    FT    ".
      EXPECT_EQ(ctx->colheads.XUNITHEAD, " x(" + c.varying[2] + ")");
      EXPECT_EQ(ctx->colheads.LARGEHEAD, "    " + c.varying[7] + "    ");
    }
  }
}

TEST(ColLabels, SpatialTextRows) {
  // Rows are indexed by h - 1 because headings are numbered from 1.
  const char* rows[kNumHeads][2] = {
      {"  DISPL.  ", "   x-DIR  "}, {"  DISPL.  ", "   y-DIR  "}, {"  DISPL.  ", "   z-DIR  "},
      {"  DISPL.  ", "  y-z-DIR "}, {"  DISPL.  ", "   X-DIR  "}, {"  DISPL.  ", "   Y-DIR  "},
      {"  DISPL.  ", "   Z-DIR  "}, {"  DISPL.  ", "  Y-Z-DIR "}, {"  MOMENT  ", "   z-DIR  "},
      {"  MOMENT  ", "   y-DIR  "}, {"  MOMENT  ", "  y-z-DIR "}, {"   SHEAR  ", "   y-DIR  "},
      {"   SHEAR  ", "   z-DIR  "}, {"   SHEAR  ", "  y-z-DIR "}, {"SOIL REACT", "   y-DIR  "},
      {"SOIL REACT", "   z-DIR  "}, {"SOIL REACT", "  y-z-DIR "}, {" AXIAL F. ", "   x-DIR  "},
      {"   TOTAL  ", "  STRESS  "}, {"FLEX. RIG.", "   z-DIR  "}, {"FLEX. RIG.", "   y-DIR  "},
      {"DIST. LOAD", "   y-DIR  "}, {"DIST. LOAD", "   z-DIR  "}, {" DEM./CAP.", "  MOMENT  "},
      {" DEM./CAP.", "   SHEAR  "}, {" ROTATION ", "   z-DIR  "}, {" ROTATION ", "   y-DIR  "},
      {"  HINGE   ", "   z-DIR  "}, {"  HINGE   ", "   y-DIR  "},
  };
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, -1, 0);
  COLLABELS(*ctx, 3);
  for (int h = 1; h <= kNumHeads; ++h) {
    EXPECT_EQ(ctx->colheads.COLHEAD1(h), rows[h - 1][0]) << "heading " << h;
    EXPECT_EQ(ctx->colheads.COLHEAD2(h), rows[h - 1][1]) << "heading " << h;
  }
  // SI units, spatial model: heading 9 as a whole.
  EXPECT_EQ(ctx->colheads.COLHEAD1(9) + ctx->colheads.COLHEAD2(9) + ctx->colheads.COLUNIT(9),
            "  MOMENT     z-DIR     KN- M  ");
}

TEST(ColLabels, PlanarTextRows) {
  // A nullptr pair marks a heading left blank in the planar model. The nullptr positions are
  // exactly the headings listed in planar_blank.
  const char* rows[kNumHeads][2] = {
      {"  DISPL.  ", "   x-DIR  "}, {"  DISPL.  ", "   y-DIR  "}, {nullptr, nullptr},
      {nullptr, nullptr},           {"  DISPL.  ", "   X-DIR  "}, {"  DISPL.  ", "   Y-DIR  "},
      {nullptr, nullptr},           {nullptr, nullptr},           {"  BENDING ", "  MOMENT  "},
      {nullptr, nullptr},           {nullptr, nullptr},           {"   SHEAR  ", "   FORCE  "},
      {nullptr, nullptr},           {nullptr, nullptr},           {"   SOIL   ", " REACTION "},
      {nullptr, nullptr},           {nullptr, nullptr},           {"   AXIAL  ", "   FORCE  "},
      {"   TOTAL  ", "  STRESS  "}, {" FLEXURAL ", " RIGIDITY "}, {nullptr, nullptr},
      {"DISTRIBUT.", "   LOAD   "}, {nullptr, nullptr},           {" DEM./CAP.", "  MOMENT  "},
      {" DEM./CAP.", "   SHEAR  "}, {" ROTATION ", "   z-DIR  "}, {nullptr, nullptr},
      {"  HINGE   ", "   z-DIR  "}, {nullptr, nullptr},
  };
  // Any model word other than 3 is planar.
  for (int model : {2, 0, 7}) {
    auto ctx = std::make_unique<RunContext>();
    UNITLABELS(*ctx, 1, 0);
    COLLABELS(*ctx, model);
    const std::string blank(10, ' ');
    for (int h = 1; h <= kNumHeads; ++h) {
      EXPECT_EQ(ctx->colheads.COLHEAD1(h), rows[h - 1][0] ? rows[h - 1][0] : blank) << "heading " << h;
      EXPECT_EQ(ctx->colheads.COLHEAD2(h), rows[h - 1][1] ? rows[h - 1][1] : blank) << "heading " << h;
    }
    // The stress unit line keeps its US text in every planar variant, the same as unit_lines[4] of
    // the US case.
    EXPECT_EQ(ctx->colheads.COLUNIT(19), " LBS/IN**2");
  }
}

TEST(ColLabels, SingleHeadings) {
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, 1, 1);
  COLLABELS(*ctx, 3);
  const Colheads& h = ctx->colheads;
  EXPECT_EQ(h.XHEAD, "     x    ");
  EXPECT_EQ(h.BLANKHEAD, "          ");
  EXPECT_EQ(h.LARGEHEAD, "    FT    ");
  EXPECT_EQ(h.STARS10, "**********");
  EXPECT_EQ(h.PILEHEAD, " PILE ");
  EXPECT_EQ(h.BLANK6, "      ");
  EXPECT_EQ(h.XUNITHEAD, " x(IN)");
  EXPECT_EQ(h.STARS6, "******");
  // The kip switch changes the force of the unit lines, not the stress name.
  EXPECT_EQ(h.COLUNIT(20), " KIP-IN**2");
  // USTRESS stays " PSI " with kips on, while heading 20's unit line already says KIP.
  EXPECT_EQ(ctx->unitnames.USTRESS, " PSI ");
}

TEST(ColLabels, ConsistentUnitsHoldOnlyTheirOwnLetters) {
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, 0, 1);
  COLLABELS(*ctx, 3);
  const Unitnames& u = ctx->unitnames;
  // The allowed set for unit lines adds the letters of "**", "RAD" and "DEG" and the digits 3 and
  // 4. The unit names themselves are held to the narrower set "FL/^2 ".
  const std::string allowed = "FL/-*2 34^RADEG";
  for (const std::string* s : {&u.ULEN3, &u.UFORCE4, &u.ULEN2, &u.UFORCE3, &u.USTRESS, &u.ULARGE3, &u.USMALL3,
                               &u.ULARGE2, &u.USMALL2, &u.UFORCEK4, &u.UFORCEK3})
    EXPECT_EQ(s->find_first_not_of("FL/^2 "), std::string::npos) << *s;
  for (int h = 1; h <= kNumHeads; ++h)
    EXPECT_EQ(ctx->colheads.COLUNIT(h).find_first_not_of(allowed), std::string::npos) << h;
}

// The context first gets US kips spatial labels and then SI planar labels. It is compared with a
// context that only ever got SI planar labels, so any field the second pair fails to overwrite
// would differ.
TEST(ColLabels, SecondRunWithAnotherSystemLeavesNothingOfTheFirst) {
  auto ctx = std::make_unique<RunContext>();
  UNITLABELS(*ctx, 1, 1);
  COLLABELS(*ctx, 3);
  UNITLABELS(*ctx, -1, 0);
  COLLABELS(*ctx, 2);

  auto fresh = std::make_unique<RunContext>();
  UNITLABELS(*fresh, -1, 0);
  COLLABELS(*fresh, 2);
  const Unitnames& a = ctx->unitnames;
  const Unitnames& b = fresh->unitnames;
  // The eleven names are compared joined into one string, so this catches a changed character but
  // does not say which field holds it.
  EXPECT_EQ(a.ULEN3 + a.UFORCE4 + a.ULEN2 + a.UFORCE3 + a.USTRESS + a.ULARGE3 + a.USMALL3 + a.ULARGE2 + a.USMALL2 +
                a.UFORCEK4 + a.UFORCEK3,
            b.ULEN3 + b.UFORCE4 + b.ULEN2 + b.UFORCE3 + b.USTRESS + b.ULARGE3 + b.USMALL3 + b.ULARGE2 + b.USMALL2 +
                b.UFORCEK4 + b.UFORCEK3);
  for (int h = 1; h <= kNumHeads; ++h) {
    EXPECT_EQ(ctx->colheads.COLHEAD1(h), fresh->colheads.COLHEAD1(h)) << h;
    EXPECT_EQ(ctx->colheads.COLHEAD2(h), fresh->colheads.COLHEAD2(h)) << h;
    EXPECT_EQ(ctx->colheads.COLUNIT(h), fresh->colheads.COLUNIT(h)) << h;
  }
  // For SI, ULARGE2 is " M", so four blanks, " M" and four blanks give "     M    ". With the US
  // kips labels left behind, LARGEHEAD would read "    FT    ".
  EXPECT_EQ(ctx->colheads.LARGEHEAD, "     M    ");
}

}  // namespace
}  // namespace trelk::report
