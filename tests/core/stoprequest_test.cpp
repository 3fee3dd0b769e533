// The stop request as the long loops read it: the value of the stop file's text, and a
// request seen once staying seen.
#include "core/stoprequest.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "common/fixture_util.hpp"

namespace stoprequest_test {

using trelk::run::StopRequest;
using trelk::run::read_stop_file;
using trelk::run::stop_value;

// The first item of the text, free-format, as the driver's poll reads it; only an integer
// counts.
TEST(StopValue, TheFirstItemWhenItIsAnInteger) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"1", 1},       {"1\n", 1},  {"  \n 1 ", 1}, {"1,0", 1},    {"1/", 1},   {"+1\r\n", 1},
               {"0\n", 0},     {"2\n", 2},  {"-1\n", -1},   {"", 0},       {"\n\n", 0}, {"1.0\n", 0},
               {"ONE\n", 0},   {"1x\n", 0}, {"12\n", 12},   {"3*1\n", 1},   {"2*\n", 0}};
  for (const auto& c : cases) EXPECT_EQ(stop_value(c.text, std::strlen(c.text)), c.value) << '"' << c.text << '"';
}

// A loop looks at its counts that are multiples of kEvery; the file's 1 is a request,
// seen from then on by every look, without the file; anything else is none. A FIFO
// under the name with no writer holds no request (the look never waits on it).
TEST(StopRequest, ARequestReadOnceStaysSeen) {
  const std::string dir = trelk::testutil::make_temp_dir("trelk_stop_");
  ASSERT_FALSE(dir.empty());
  trelk::testutil::DirRemover remover(dir);
  const std::string path = dir + "/run.stop";
  StopRequest stop;
  stop.set_interval(std::chrono::nanoseconds(0));
  EXPECT_FALSE(stop.check());  // not armed: no file to read
  stop.arm(path);
  EXPECT_FALSE(stop.check());  // no file
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(stop.check());
  std::remove(path.c_str());
  trelk::testutil::write_file(path, "0\n");
  EXPECT_FALSE(stop.poll(StopRequest::kEvery));
  trelk::testutil::write_file(path, "1\n");
  EXPECT_FALSE(stop.poll(StopRequest::kEvery + 1));  // not a count to look at
  EXPECT_FALSE(stop.seen());
  EXPECT_TRUE(stop.poll(2 * StopRequest::kEvery));
  std::remove(path.c_str());
  EXPECT_TRUE(stop.seen());
  EXPECT_TRUE(stop.poll(1));
  EXPECT_TRUE(stop.check());
}

// Every poll reads the whole request, as the free format reads it: a 1 after 200 line
// ends and blanks is a request (the long loops' looks once read only the first 128
// bytes, so such a file stopped the run at the driver's poll and not inside a pile's
// iteration); a FIFO is read without waiting: one with no writer, or whose writer has
// written nothing yet, holds no request, and the 1 a writer has put in it is one.
// An alarm ends the test program, rather than let it hang, should a read wait anyway.
TEST(ReadStopFile, TheWholeRequestWithoutWaiting) {
  const std::string dir = trelk::testutil::make_temp_dir("trelk_stop_");
  ASSERT_FALSE(dir.empty());
  trelk::testutil::DirRemover remover(dir);
  const std::string path = dir + "/run.stop";
  EXPECT_EQ(read_stop_file(path), 0);  // missing
  trelk::testutil::write_file(path, std::string(200, '\n') + "   1\n");
  EXPECT_EQ(read_stop_file(path), 1);
  StopRequest stop;
  stop.set_interval(std::chrono::nanoseconds(0));
  stop.arm(path);
  EXPECT_TRUE(stop.check());
  trelk::testutil::write_file(path, std::string(5000, ' ') + "0 1\n");
  EXPECT_EQ(read_stop_file(path), 0);

  std::remove(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ::alarm(60);
  EXPECT_EQ(read_stop_file(path), 0);  // no writer
  const int w = ::open(path.c_str(), O_RDWR | O_NONBLOCK);  // a writer that keeps it open
  ASSERT_GE(w, 0);
  EXPECT_EQ(read_stop_file(path), 0);  // nothing written yet
  ASSERT_EQ(::write(w, "1\n", 2), 2);
  EXPECT_EQ(read_stop_file(path), 1);
  ::close(w);
  ::alarm(0);
}

// The request is looked for in the first MiB of the file: a 1 that starts within it, after
// blanks and line ends, is a request; one after a whole MiB of blanks is not (the README
// gives the bound).
TEST(ReadStopFile, ARequestStartsWithinTheFirstMiB) {
  const std::string dir = trelk::testutil::make_temp_dir("trelk_stop_");
  ASSERT_FALSE(dir.empty());
  trelk::testutil::DirRemover remover(dir);
  const std::string path = dir + "/run.stop";
  constexpr std::size_t kMiB = 1024 * 1024;
  trelk::testutil::write_file(path, std::string(kMiB - 2, ' ') + "1\n");
  EXPECT_EQ(read_stop_file(path), 1);
  trelk::testutil::write_file(path, std::string(kMiB, '\n') + "1\n");
  EXPECT_EQ(read_stop_file(path), 0);
}

}  // namespace stoprequest_test
