// UNITNAMES and COLHEADS: the unit texts of the reports and the headings of the pile
// result tables, filled once per run by UNITLABELS / COLLABELS (report/common/labels.hpp)
// right after the control record and only read afterwards. Every field is a text of
// fixed length.
#pragma once

#include <string>

#include "model/array.hpp"

namespace trelk::model {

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
  FixedArray<std::string, 1, kNumHeads> COLHEAD1;  // first text line, 10 characters each
  FixedArray<std::string, 1, kNumHeads> COLHEAD2;  // second text line
  FixedArray<std::string, 1, kNumHeads> COLUNIT;   // unit line
  std::string XHEAD;      // 10: "     x    "
  std::string BLANKHEAD;  // 10 blanks
  std::string LARGEHEAD;  // 10: four blanks, ULARGE2, four blanks
  std::string STARS10;    // 10 asterisks
  std::string PILEHEAD;   // 6: " PILE "
  std::string BLANK6;     // 6 blanks
  std::string XUNITHEAD;  // 6: " x(" ULEN2 ")"
  std::string STARS6;     // 6 asterisks
};

}  // namespace trelk::model
