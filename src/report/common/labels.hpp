// Unit names and column headings of the reports.
//
// UNITNAMES holds every unit text the reports print, chosen once per run from the unit
// system and the force-unit switch; COLHEADS holds the three-line headings of the pile
// result tables (one heading per node-result quantity, in the order of NODERES) and a
// few single headings. Both are filled by the input reader right after the control
// record and only read afterwards. Every field is a text of fixed length.
#pragma once

#include <string>

#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::report {

struct Unitnames {
  std::string ULEN3;     // 3: length in internal units
  std::string UFORCE4;   // 4: force in internal units
  std::string ULEN2;     // 2: length in internal units (the most used unit text)
  std::string UFORCE3;   // 3: force in internal units
  std::string USLASH;    // 1: "/"
  std::string UDASH;     // 1: "-"
  std::string UPOW;      // 2: "**"
  std::string USQ;       // 1: "2"
  std::string UCUBE;     // 3: "3" and two blanks
  std::string UFOUR;     // 1: "4"
  std::string URAD;      // 3: "RAD"
  std::string UDEG;      // 3: "DEG"
  std::string UCARET;    // 1: "^"
  std::string USTRESS;   // 5: stress
  std::string UBLANK;    // 1: a blank
  std::string USTAR;     // 1: "*"
  std::string ULARGE3;   // 3: large lengths (depths, spacings)
  std::string USMALL3;   // 3: small lengths
  std::string ULARGE2;   // 2: large lengths
  std::string USMALL2;   // 2: small lengths
  std::string UFORCEK4;  // 4: force as reported (kips when the switch asks for them)
  std::string UFORCEK3;  // 3: force as reported, used by the column headings
};

inline constexpr int kNumHeads = 29;  // one heading per node-result quantity

struct Colheads {
  model::FixedArray<std::string, 1, kNumHeads> COLHEAD1;  // first text line, 10 characters each
  model::FixedArray<std::string, 1, kNumHeads> COLHEAD2;  // second text line
  model::FixedArray<std::string, 1, kNumHeads> COLUNIT;   // unit line
  std::string XHEAD;      // 10: "     x    "
  std::string BLANKHEAD;  // 10 blanks
  std::string LARGEHEAD;  // 10: four blanks, ULARGE2, four blanks
  std::string STARS10;    // 10 asterisks
  std::string PILEHEAD;   // 6: " PILE "
  std::string BLANK6;     // 6 blanks
  std::string XUNITHEAD;  // 6: " x(" ULEN2 ")"
  std::string STARS6;     // 6 asterisks
};

// Set every field of UNITNAMES. system: negative for SI units, positive for US
// customary units, 0 for consistent units. kip_switch: 1 reports forces in kips (US
// customary units only).
void UNITLABELS(RunContext& ctx, int system, int kip_switch);

// Set every field of COLHEADS from UNITNAMES (so it runs after UNITLABELS). model: 3 the
// spatial wording, any other value the planar wording.
void COLLABELS(RunContext& ctx, int model);

}  // namespace trelk::report
