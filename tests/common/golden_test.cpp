// The golden-file helper itself: where it places the first difference, and that a
// missing fixture or a different text fails.
#include "common/golden.hpp"

#include <gtest/gtest.h>

#include <string>

namespace trelk::golden {
namespace {

struct DiffCase {
  const char* label;
  std::string want, got;
  std::size_t line, column;
  std::string want_line, got_line;
};

TEST(GoldenHelper, FirstDifferenceLineAndColumn) {
  const DiffCase cases[] = {
      {"equal", "a\nb\n", "a\nb\n", 0, 0, "", ""},
      {"inside the second line", "ab\ncd\n", "ab\ncx\n", 2, 2, "cd", "cx"},
      {"first byte", "ab\n", "xb\n", 1, 1, "ab", "xb"},
      {"trailing blank dropped", "ab \n", "ab\n", 1, 3, "ab ", "ab"},
      {"missing last line", "a\nb\n", "a\n", 2, 1, "b", ""},
      {"extra line", "a\n", "a\nb\n", 2, 1, "", "b"},
      {"no final line end", "a\nb\n", "a\nb", 2, 2, "b", "b"},
      {"difference right after a line end", "a\nb\n", "a\nc\n", 2, 1, "b", "c"},
  };
  // SCOPED_TRACE adds each row's label to any failure inside the loop, so the failing row can be
  // found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Difference d = first_difference(c.want, c.got);
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.column, c.column);
    EXPECT_EQ(d.want, c.want_line);
    EXPECT_EQ(d.got, c.got_line);
  }
  // Both line-2 lines read "b" here, so only the ended flags show that the produced text lacks its
  // last line end.
  const Difference d = first_difference("a\nb\n", "a\nb");
  EXPECT_TRUE(d.want_ended);
  EXPECT_FALSE(d.got_ended);
}

TEST(GoldenHelper, BlanksAndLineEndsAreShown) {
  EXPECT_EQ(visible(" a ", true), "\xC2\xB7" "a" "\xC2\xB7$");
  EXPECT_EQ(visible("a", false), "a   (no line end)");
}

TEST(GoldenHelper, MismatchAndMissingFixtureFail) {
  const auto r = matches("common/fixtures/golden_sample.txt", "line one\nline 2\n");
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("line 2, column 6"), std::string::npos) << r.message();
  EXPECT_TRUE(matches("common/fixtures/golden_sample.txt", "line one\nline two\n"));
  // A missing fixture fails before any comparison, even for empty produced text.
  EXPECT_FALSE(matches("common/fixtures/no_such_file.txt", ""));
}

}  // namespace
}  // namespace trelk::golden
