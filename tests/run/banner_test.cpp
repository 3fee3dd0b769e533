// The banner and the date block of the report files, byte for byte.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "run/banner.hpp"
#include "run/files.hpp"
#include "run/frame_fixture.hpp"
#include "run/readinput.hpp"

namespace trelk::run {
namespace {

using testing::FrameRun;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kEquals = "     =========================================================================";
const std::string kHyphens = "     -------------------------------------------------------------------------";

// The title names the system the engine runs on (these tests run on Linux), never another.
std::string block_b(const std::string& version12) {
  // The banner as the report files start it: a rule of equals signs, the title with the version,
  // two subtitle lines, the rule again and three empty lines. The version arrives already padded
  // to 12 characters, so "1.0" is passed as "1.0" followed by nine blanks.
  return kEquals + "\n" + "\n" + blanks(22) + "TRELK for Linux, Version " + version12 + "\n" + "\n" + blanks(24) +
         "Analysis of a Group of Piles\n" + blanks(21) + "Subjected to Axial and Lateral Loading\n" + "\n" + kEquals +
         "\n" + "\n" + "\n";
}

// The file-name block: the path is the drive and directory of the input record, empty when it has
// none. Each file is shown by name and extension alone, even when its record holds a directory of
// its own.
std::string block_n(const std::string& path) {
  return "     Path to file locations      : " + path + "\n" +
         "     Name of input data file     : pilegroup.inp\n"
         "     Name of output echo file    : pilegroup.echo\n"
         "     Name of output results file : pilegroup.out\n"
         "     Name of output summary file : pilegroup.sum\n"
         "     Name of plot output file    : pilegroup.plt\n"
         "     Name of runtime file        : pilegroup.run\n"
         "\n"
         "\n";
}

// The date line is the one date_lines gives for 2024, month index 2, day 5, 09:07:03, as in the
// first case of DateLineForFixedTimes.
const std::string kDateBlock = kHyphens + "\n" + blanks(26) + "Time and Date of Analysis\n" + kHyphens + "\n" + "\n" +
                               blanks(15) + "Date:  March 05, 2024     Time:  09:07:03\n";

// Two title lines, CONTROL with 24 integers, CAP, CASES and COMBINATIONS rows, then eight sections
// with count 0: enough for READINPUT to finish with status 0.
std::string minimal_input() {
  std::string s = "TITLE ONE\nTITLE TWO\nCONTROL\n1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "CAP\n10.0 8.0 3.0 0.0 0.0 0\nCASES\n0 0 0 1 0\nCOMBINATIONS\n0 0 0 1 0\n";
  for (const char* h : {"DLOAD SETS", "SMOVE SETS", "PILES", "PROPERTIES", "SECTIONS", "SOIL", "LS GEN", "MC SETS"})
    s += std::string(h) + "\n0\n";
  return s;
}

// The summary file gets no file-name block. The runtime file starts with a shorter head (title
// indented 12, no rules), and is compared only as a prefix because more follows it.
TEST(Banner, ReportFilesStartWithTheBannerAndTheDateBlock) {
  FrameRun run;
  run.open_files(minimal_input());
  int status = -1;
  READINPUT(*run.ctx, status);
  ASSERT_EQ(status, 0);
  const std::string version = "2024.1.7    ";  // the 8 characters of the record, padded to 12

  EXPECT_EQ(run.file(frec::SUMMARYFILE), block_b(version) + kDateBlock);
  EXPECT_EQ(run.file(frec::RESULTSFILE), block_b(version) + block_n("") + kDateBlock);
  EXPECT_EQ(run.file(frec::ECHOFILE), block_b(version) + block_n("") + kDateBlock);
  // The compact tables get one more empty line after the date block.
  EXPECT_EQ(run.file(frec::RESULTTABLES), block_b(version) + block_n("") + kDateBlock + "\n");

  const std::string runtime = run.file(frec::RUNTIMEFILE);
  const std::string head = "\n" + blanks(12) + "TRELK for Linux, Version " + version + "\n\n" + kDateBlock;
  EXPECT_EQ(runtime.substr(0, head.size()), head);
}

// The trailing blanks of the input record are dropped from the path. The drive, the backslashes
// and the blank inside "bridge 7" stay. No date block follows, because only BANNER runs here, not
// RUNDATE.
TEST(Banner, InputWithDriveAndDirectoryShowsItsPath) {
  FrameRun run;
  run.ctx->run.filenames.records(frec::INPUTDATA) = "D:\\projects\\bridge 7\\pilegroup.inp   ";
  run.ctx->run.filenames.records(frec::VERSION) = "1.0";
  run.open_files(nullptr);
  BANNER(*run.ctx);
  const std::string results = run.file(frec::RESULTSFILE);
  EXPECT_EQ(results, block_b("1.0         ") + block_n("D:\\projects\\bridge 7\\"));
}

// The echo and runtime records point into subfolders, which are created first so that open_files
// can open them. The results file still shows only the input's directory, with bare names for
// every file.
TEST(Banner, OnlyTheInputIsShownWithItsDirectory) {
  FrameRun run;
  run.ctx->run.filenames.records(frec::INPUTDATA) = "/srv/runs/a.b/pilegroup.inp";
  run.ctx->run.filenames.records(frec::ECHOFILE) = "out/pilegroup.echo";
  run.ctx->run.filenames.records(frec::RUNTIMEFILE) = "logs/pilegroup.run";
  std::filesystem::create_directory(run.dir + "/out");
  std::filesystem::create_directory(run.dir + "/logs");
  run.open_files(nullptr);
  BANNER(*run.ctx);
  EXPECT_EQ(run.file(frec::RESULTSFILE), block_b("2024.1.7    ") + block_n("/srv/runs/a.b/"));
}

// A drive is only a leading letter and colon. The directory runs through the last separator,
// either slash or backslash. The extension starts at the last dot of the name. Trailing blanks are
// dropped, and an empty path gives four empty parts.
TEST(Banner, PathSplit) {
  const struct {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\work\\run\\pile.inp", "C:", "\\work\\run\\", "pile", ".inp"},
      {"C:pile.inp", "C:", "", "pile", ".inp"},
      {"/tmp/a.b/file", "", "/tmp/a.b/", "file", ""},
      {"in.dat", "", "", "in", ".dat"},
      {"archive.tar.gz", "", "", "archive.tar", ".gz"},
      {"dir/sub\\x.y  ", "", "dir/sub\\", "x", ".y"},
      {"name with blanks   ", "", "", "name with blanks", ""},
      {"./a:b/c.d", "", "./a:b/", "c", ".d"},  // a colon after a separator is no drive
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const PathParts p = split_path(c.path);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.dir, c.dir);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.ext, c.ext);
  }
}

// tm_mon counts from 0, so 2 is March, 11 December, 0 January and 8 September. Day and time are
// printed with two digits each, and the date line is the fifth of the five lines.
TEST(Banner, DateLineForFixedTimes) {
  const struct {
    int year, mon, day, hour, min, sec;
    const char* line;
  } cases[] = {
      {2024, 2, 5, 9, 7, 3, "Date:  March 05, 2024     Time:  09:07:03"},
      {2023, 11, 31, 23, 59, 59, "Date:  December 31, 2023     Time:  23:59:59"},
      {2000, 0, 1, 0, 0, 0, "Date:  January 01, 2000     Time:  00:00:00"},
      {2025, 8, 10, 12, 30, 45, "Date:  September 10, 2025     Time:  12:30:45"},
  };
  for (const auto& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.mon;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.min;
    t.tm_sec = c.sec;
    const auto lines = date_lines(t);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], blanks(15) + c.line);
  }
}

// With fixed_time reset, RUNDATE reads the clock. The second may tick during the call, so the line
// may match the time taken before it or the time taken after it. Each file holds only the five
// date-block lines, since nothing else is written to them.
TEST(Banner, RunDateWritesToTheFiveFilesAndUsesTheClockWhenNotFixed) {
  FrameRun run;
  run.ctx->seams.fixed_time.reset();
  run.open_files(nullptr);
  const std::time_t before = std::time(nullptr);
  RUNDATE(*run.ctx);
  const std::time_t after = std::time(nullptr);
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  auto line_for = [](const std::tm& t) { return date_lines(t)[4]; };
  for (int rec : {frec::RUNTIMEFILE, frec::RESULTTABLES, frec::RESULTSFILE, frec::SUMMARYFILE, frec::ECHOFILE}) {
    const auto lines = run.lines(rec);
    ASSERT_EQ(lines.size(), 5u) << rec;
    EXPECT_EQ(lines[1], blanks(26) + "Time and Date of Analysis");
    EXPECT_TRUE(lines[4] == line_for(a) || lines[4] == line_for(b)) << lines[4];
  }
}

}  // namespace
}  // namespace trelk::run
