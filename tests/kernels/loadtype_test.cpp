// Load-type names: twelve named codes, every other code "Special, Sp", always 32
// characters.
#include "kernels/loadtype.hpp"

#include <gtest/gtest.h>

#include <string>

using trelk::analysis::LOADTYPENAME;

namespace {

// Pads a name with spaces to exactly 32 characters, so the 8-character "Dead, DL" gets 24 spaces.
std::string padded(const std::string& s) { return s + std::string(32 - s.size(), ' '); }

TEST(LoadTypeName, NamedCodes) {
  // The order of this table is the code: names[0] is code 0, names[11] code 11.
  const char* names[] = {"Dead, DL",   "Live, LL",   "Seismic, EQ",   "Impact, IM", "Wind, WN", "Water, WT",
                         "Ice, IC",    "Soils, Hsl", "Roof Live, Lr", "Rain, Rn",   "Snow, Sn", "Temperature, Tm"};
  for (int code = 0; code <= 11; ++code) EXPECT_EQ(LOADTYPENAME(code), padded(names[code])) << code;
  EXPECT_EQ(LOADTYPENAME(0), "Dead, DL" + std::string(24, ' '));
}

TEST(LoadTypeName, EveryOtherCodeIsSpecial) {
  // Codes just past the table (12, 13), negative codes and both ends of the int range must all
  // fall back to the same special name.
  for (int code : {12, 13, -1, 1000, -2147483647 - 1, 2147483647}) {
    EXPECT_EQ(LOADTYPENAME(code), padded("Special, Sp")) << code;
    EXPECT_EQ(LOADTYPENAME(code).size(), 32u);
  }
}

}  // namespace
