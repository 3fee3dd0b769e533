// The status table: one row per value, every value of the end-message table that a stage
// raises has its row, and the end message of a named status is never the fallback text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/status.hpp"
#include "run/endrun.hpp"

using namespace trelk;

TEST(StatusTable, ValuesAndNamesAreUnique) {
  std::set<int> codes;
  std::set<std::string_view> names;
  for (const StatusInfo& s : kStatusTable) {
    EXPECT_TRUE(codes.insert(s.code).second) << s.code;
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_FALSE(s.meaning.empty()) << s.name;
    EXPECT_EQ(status_info(s.code), &s);
  }
  EXPECT_EQ(status_info(5), nullptr);
  EXPECT_EQ(status_info(37), nullptr);
}

TEST(StatusTable, EveryEndMessageValueHasItsRow) {
  // 3, 4, 12, 13, 14 and 21 to 36 are the values of the end-message table.
  std::set<int> table = {3, 4, 12, 13, 14};
  for (int c = 21; c <= 36; ++c) table.insert(c);
  for (int c : table) EXPECT_NE(status_info(c), nullptr) << c;
}

TEST(StatusTable, NamedValuesHaveTheirOwnEndMessage) {
  // Only the reserved values 1, 2 and 12 end with the "UNKNOWN CODE" line.
  for (const StatusInfo& s : kStatusTable) {
    if (s.code == kStatusAllocFail || s.code == kStatusBadFirstArg || s.code == kStatusBadSecondArg ||
        s.code == kStatusReserved12)
      continue;
    const auto lines = run::end_message(s.code);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("UNKNOWN CODE"), std::string::npos) << s.name;
  }
}

TEST(StatusTable, HostValuesMatchThePublicHeader) {
  static_assert(kStatusOk == 0 && kStatusStopped == 4);
  static_assert(kStatusAllocFail == 101 && kStatusFileError == 102);
  static_assert(kStatusInputError == 103 && kStatusNoSettle == 104);
  static_assert(kStatusBadSecondArg == 1 && kStatusBadFirstArg == 2);
}
