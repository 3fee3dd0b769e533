/*
 * Fills the unit-name record for the chosen unit system, then builds the pile result table
 * headings from it. UNITLABELS sets fixed-width unit texts. COLLABELS picks each heading's two
 * text lines from the spatial or the planar table and builds its unit line from the unit names by
 * the kind in kUnitKind, so it must run after UNITLABELS. All three tables are indexed by heading
 * number minus one, and a planar entry with no text stays blank.
 */
#include "report/common/labels.hpp"

#include "core/context.hpp"

namespace trelk::report {

// Only the sign of system matters. kip_switch is read only in the US branch, where any value other
// than 1 leaves the kip fields in pounds.
void UNITLABELS(RunContext& ctx, int system, int kip_switch) {
  Unitnames& u = ctx.tables.unitnames;

  // Building blocks of compound units: the same in every unit system.
  u.USLASH = "/";
  u.UDASH = "-";
  u.UPOW = "**";
  u.USQ = "2";
  u.UCUBE = "3  ";
  u.UFOUR = "4";
  u.URAD = "RAD";
  u.UDEG = "DEG";
  u.UCARET = "^";
  u.UBLANK = " ";
  u.USTAR = "*";

  if (system > 0) {  // US customary units: inches and pounds, feet for large lengths
    // Each field is right-aligned to the width its name ends in (3, 4 or 2 characters), and
    // USTRESS is five wide; the other branches keep the same widths.
    u.ULEN3 = " IN";
    u.UFORCE4 = " LBS";
    u.ULEN2 = "IN";
    u.UFORCE3 = "LBS";
    u.USTRESS = " PSI ";
    u.ULARGE3 = " FT";
    u.USMALL3 = " IN";
    u.ULARGE2 = "FT";
    u.USMALL2 = "IN";
    if (kip_switch == 1) {
      u.UFORCEK4 = "KIPS";
      u.UFORCEK3 = "KIP";
    } else {
      u.UFORCEK4 = " LBS";
      u.UFORCEK3 = "LBS";
    }
  } else if (system < 0) {  // SI units: metres and kilonewtons, millimetres for small lengths
    u.ULEN3 = "  M";
    u.UFORCE4 = "  KN";
    u.ULEN2 = " M";
    u.UFORCE3 = " KN";
    u.USTRESS = " KPA ";
    u.ULARGE3 = "  M";
    u.USMALL3 = " MM";
    u.ULARGE2 = " M";
    u.USMALL2 = "MM";
    // The SI branch has no kip switch, so the kip force fields repeat kilonewtons.
    u.UFORCEK4 = "  KN";
    u.UFORCEK3 = " KN";
  } else {  // consistent units: a length L and a force F
    u.ULEN3 = "  L";
    u.UFORCE4 = "   F";
    u.ULEN2 = " L";
    u.UFORCE3 = "  F";
    u.USTRESS = "F/L^2";
    u.ULARGE3 = "  L";
    u.USMALL3 = "  L";
    u.ULARGE2 = " L";
    u.USMALL2 = " L";
    u.UFORCEK4 = "   F";
    u.UFORCEK3 = "  F";
  }
}

namespace {

// Both pointers are null for a quantity the planar model lacks; only line1 is tested.
struct HeadText {
  const char* line1;
  const char* line2;
};

// Text lines of the 29 headings, spatial wording.
constexpr HeadText kSpatial[kNumHeads] = {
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

// Text lines of the 29 headings, planar wording; null where the planar model has no
// such quantity (the heading, its unit line included, stays blank).
constexpr HeadText kPlanar[kNumHeads] = {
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

// Kind of unit line of each heading.
enum class UnitKind { Length, Moment, Force, ForcePerLength, Stress, Rigidity, None, Angle };

// Shared by both wordings. None yields a blank unit line, as for the demand/capacity and hinge
// headings.
constexpr UnitKind kUnitKind[kNumHeads] = {
    UnitKind::Length,         UnitKind::Length,         UnitKind::Length,   UnitKind::Length,
    UnitKind::Length,         UnitKind::Length,         UnitKind::Length,   UnitKind::Length,
    UnitKind::Moment,         UnitKind::Moment,         UnitKind::Moment,   UnitKind::Force,
    UnitKind::Force,          UnitKind::Force,          UnitKind::ForcePerLength,
    UnitKind::ForcePerLength, UnitKind::ForcePerLength, UnitKind::Force,    UnitKind::Stress,
    UnitKind::Rigidity,       UnitKind::Rigidity,       UnitKind::ForcePerLength,
    UnitKind::ForcePerLength, UnitKind::None,           UnitKind::None,     UnitKind::Angle,
    UnitKind::Angle,          UnitKind::None,           UnitKind::None,
};

// Pad (or cut) to a fixed length.
std::string fixed(std::string s, std::size_t n) {
  // resize pads with blanks or truncates, so every heading field is exactly n characters long.
  s.resize(n, ' ');
  return s;
}

std::string unit_line(const Unitnames& u, UnitKind k) {
  switch (k) {
    case UnitKind::Length:
      // For example, US units give "    " + "IN" + "    ", which is ten characters with no cut.
      return fixed("    " + u.ULEN2 + "    ", 10);
    case UnitKind::Moment:
      return fixed("  " + u.UFORCEK3 + u.UDASH + u.ULEN2 + "  ", 10);
    case UnitKind::Force:
      return fixed("    " + u.UFORCEK3 + "   ", 10);
    case UnitKind::ForcePerLength:
      return fixed("  " + u.UFORCEK3 + u.USLASH + u.ULEN2 + "  ", 10);
    case UnitKind::Stress:
      // With US units and kips this is " " + "KIP" + "/" + "IN" + "**" + "2", exactly ten
      // characters, " KIP/IN**2".
      return fixed(" " + u.UFORCEK3 + u.USLASH + u.ULEN2 + u.UPOW + u.USQ, 10);
    case UnitKind::Rigidity:
      return fixed(" " + u.UFORCEK3 + u.UDASH + u.ULEN2 + u.UPOW + u.USQ, 10);
    case UnitKind::Angle:
      return fixed("   " + u.URAD + "    ", 10);
    case UnitKind::None:
      break;
  }
  // Reached for None, and for any kind the switch does not return.
  return std::string(10, ' ');
}

}  // namespace

void COLLABELS(RunContext& ctx, int model) {
  const Unitnames& u = ctx.tables.unitnames;
  Colheads& h = ctx.tables.colheads;
  const std::string blank10(10, ' ');
  const bool spatial = (model == 3);

  // Blanking first means a planar heading skipped below stays ten blanks on all three lines, its
  // unit line included.
  for (int i = 1; i <= kNumHeads; ++i) {
    h.COLHEAD1(i) = blank10;
    h.COLHEAD2(i) = blank10;
    h.COLUNIT(i) = blank10;
  }

  for (int i = 1; i <= kNumHeads; ++i) {
    const HeadText& t = spatial ? kSpatial[i - 1] : kPlanar[i - 1];
    if (t.line1 == nullptr) continue;  // no such quantity in the planar model
    h.COLHEAD1(i) = t.line1;
    h.COLHEAD2(i) = t.line2;
    h.COLUNIT(i) = unit_line(u, kUnitKind[i - 1]);
  }

  h.XHEAD = "     x    ";
  h.BLANKHEAD = blank10;
  // With US units this gives "    FT    ", and with SI units "     M    ".
  h.LARGEHEAD = fixed("    " + u.ULARGE2 + "    ", 10);
  h.STARS10 = std::string(10, '*');
  h.PILEHEAD = " PILE ";
  h.BLANK6 = std::string(6, ' ');
  // The result fits six characters in every system: " x(IN)", " x( M)" or " x( L)".
  h.XUNITHEAD = fixed(" x(" + u.ULEN2 + ")", 6);
  h.STARS6 = std::string(6, '*');
}

}  // namespace trelk::report
