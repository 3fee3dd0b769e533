// Writes that fail: every file of a run is written through checked writes, and a write
// that does not land ends the run with the file-error status and an end message that
// names the file, never with "ANALYSIS COMPLETED". The failures are made by the units'
// byte bound (a file, or the whole file set as a file system, takes only so many bytes)
// and, where the process may mount one, by a real small file system.
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/context.hpp"
#include "core/status.hpp"
#include "run/driver.hpp"
#include "run_fixture.hpp"

namespace writefault_test {

using namespace trelk;
using namespace trelk::testing_run;

const std::string kExample = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
const std::string kFileError = "     A FILE OF THE RUN CANNOT BE OPENED, READ OR WRITTEN";
const std::string kLostWrite = "     A WRITE FAILED (FILE SYSTEM FULL OR DEVICE ERROR): ";

// The lines of the runtime file's end message: those after its last line of five blanks.
std::vector<std::string> end_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t a = 0;
  while (a < log.size()) {
    std::size_t b = log.find('\n', a);
    if (b == std::string::npos) b = log.size();
    lines.push_back(log.substr(a, b - a));
    a = b + 1;
  }
  const auto last = std::find(lines.rbegin(), lines.rend(), "     ");
  if (last == lines.rend()) return {};
  return std::vector<std::string>(last.base(), lines.end());
}

bool has_line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

class WriteFault : public RunFolder {
 protected:
  // One run of the example in the test's folder (or in `where`), the units' byte bound
  // set when `room` is not negative (on the file `only` alone when named).
  int run(long long room, const std::string& only = "", const fs::path& where = {}) {
    const fs::path d = where.empty() ? dir_ : where;
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", kExample);
    auto ctx = fixed_context(d);
    if (room >= 0) ctx->run.units.limit_writes(room, only.empty() ? std::string() : (d / only).string());
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    return status;
  }

  // The run's ending agrees with a failed write: the file-error status, no word of a
  // completed run in the runtime file, and when the runtime file holds an end message it
  // is the file-error one, naming the file when one is expected.
  void expect_file_error(int status, const fs::path& log, const std::string& named) {
    EXPECT_EQ(status, kStatusFileError);
    const std::string text = read_file(log);
    EXPECT_EQ(text.find("ANALYSIS COMPLETED"), std::string::npos);
    const auto end = end_lines(text);
    if (!named.empty()) {
      ASSERT_FALSE(end.empty()) << text;
      EXPECT_TRUE(has_line(end, kFileError)) << text;
      EXPECT_TRUE(has_line(end, kLostWrite + named)) << text;
    } else if (!end.empty()) {
      EXPECT_TRUE(has_line(end, kFileError)) << text;
    }
  }
};

// The byte counts of the example's files after a run that completes.
const std::map<std::string, std::string>& example_files() {
  static const std::map<std::string, std::string> files = [] {
    const fs::path d = fs::path(::testing::TempDir()) / ("trelk_writefault_" + std::to_string(::getpid()));
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", kExample);
    auto ctx = fixed_context(d);
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    EXPECT_EQ(status, kStatusOk);
    auto m = without_timing(snapshot(d));
    fs::remove_all(d);
    return m;
  }();
  return files;
}

TEST_F(WriteFault, AnUnboundedRunCompletes) {
  EXPECT_EQ(run(-1), kStatusOk);
  EXPECT_TRUE(has_line(end_lines(file("out.log")), "     ANALYSIS COMPLETED"));
  EXPECT_EQ(without_timing(snapshot(dir_)), example_files());  // the bound's machinery writes the same bytes
}

// Every file the example writes, cut in its middle and at its last byte.
class EveryFile : public WriteFault, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryFile, ACutFileEndsTheRunWithTheFileErrorNamingIt) {
  const std::string name = GetParam();
  const auto& files = example_files();
  ASSERT_TRUE(files.count(name)) << name;
  const auto size = static_cast<long long>(files.at(name).size());
  ASSERT_GT(size, 0) << name;
  for (long long room : {size / 2, size - 1}) {
    SCOPED_TRACE(name + " takes " + std::to_string(room) + " bytes");
    const int status = run(room, name);
    // The runtime file cannot name itself once it takes nothing more.
    expect_file_error(status, path("out.log"), name == "out.log" ? "" : path(name).string());
    EXPECT_LE(static_cast<long long>(file(name).size()), std::max(room, size));
  }
}

INSTANTIATE_TEST_SUITE_P(Example, EveryFile,
                         ::testing::Values("out.ech", "out.res", "out.sum", "out.plt", "out.log", "out.sta",
                                           "out.tab", "out.prg", "out.ltr", "out.pls", "out.eqk", "out.itr",
                                           "out.tzd", "out.sms", "out.tzl"),
                         [](const auto& info) { return info.param.substr(4); });

// The whole file set on a file system that fills up after N bytes, N walked from nothing
// to one byte short of everything the run writes.
TEST_F(WriteFault, AFullFileSystemEndsTheRunWithTheFileError) {
  long long total = 0;
  for (const auto& [name, text] : example_files()) {
    if (name != "Names.dat" && name != "in.dat" && name != "out.stop") total += static_cast<long long>(text.size());
  }
  for (long long room : {0LL, 1LL, 4096LL, 65536LL, total / 2, total - 1}) {
    SCOPED_TRACE("the files take " + std::to_string(room) + " bytes");
    expect_file_error(run(room), path("out.log"), "");
  }
}

// A real file system too small for the run's files (tmpfs; skipped where the process may
// not mount one).
class SmallFileSystem : public WriteFault, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2(mnt().c_str(), MNT_DETACH);
    WriteFault::TearDown();
  }
  fs::path mnt() const { return dir_ / "mnt"; }
  bool mount_tmpfs(const std::string& size) {
    fs::create_directories(mnt());
    const std::string opts = "size=" + size;
    mounted_ = ::mount("tmpfs", mnt().c_str(), "tmpfs", 0, opts.c_str()) == 0;
    return mounted_;
  }
  bool mounted_ = false;
};

TEST_P(SmallFileSystem, ARunThatDoesNotFitEndsWithTheFileError) {
  if (!mount_tmpfs(GetParam())) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  expect_file_error(run(-1, "", mnt()), mnt() / "out.log", "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallFileSystem, ::testing::Values("16k", "64k", "192k", "256k"));

TEST_F(SmallFileSystem, ARunThatFitsCompletes) {
  if (!mount_tmpfs("2m")) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  EXPECT_EQ(run(-1, "", mnt()), kStatusOk);
  EXPECT_TRUE(has_line(end_lines(read_file(mnt() / "out.log")), "     ANALYSIS COMPLETED"));
}

}  // namespace writefault_test
