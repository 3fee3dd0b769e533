// The stop request as the long loops read it: the value of the stop file's text, and a
// request seen once staying seen.
#include "core/stoprequest.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "trelk.h"

namespace stoprequest_test {

using trelk::run::StopRequest;
using trelk::run::handed_stop_fd;
using trelk::run::read_held_request;
using trelk::run::read_stop_file;
using trelk::run::stop_value;

// A look that could wait (a read of a FIFO) made in a child process: its value (0 to 254),
// or -1 when it has not ended within `seconds`, the child then killed. A read that waits
// fails its test in seconds instead of holding the test program until the suite's time
// limit, and the program's other tests still run.
int within(int seconds, const std::function<int()>& look) {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(look() & 0xff);
  if (pid < 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int ws = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &ws, WNOHANG);
    if (got == pid) break;
    if (got < 0) return -2;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -2;
}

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
// under the name with no writer holds no request (the look never waits on it; made in a
// child, so that a look that waits fails here in seconds).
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
  EXPECT_EQ(within(20, [&] { return stop.check() ? 1 : 0; }), 0) << "-1: the look waited on the FIFO";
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
// The reads of the FIFO are made in a child, so that a read that waits fails the test.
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
  const auto read = [&] { return read_stop_file(path); };
  EXPECT_EQ(within(20, read), 0);  // no writer
  const int w = ::open(path.c_str(), O_RDWR | O_NONBLOCK);  // a writer that keeps it open
  ASSERT_GE(w, 0);
  EXPECT_EQ(within(20, read), 0);  // nothing written yet
  ASSERT_EQ(::write(w, "1\n", 2), 2);
  EXPECT_EQ(within(20, read), 1);
  ::close(w);
}

// The one stop poll of the run (the driver's before the input is read, the load-case
// run's and the cap analyses'): a stop that any poll or long loop saw stays a stop at
// every later poll, whatever the file says then, without a read; a work budget counts
// every poll, the first included, and the poll after the last one allowed answers as a
// stop. Every read is handed to the seam; an answer without a read is not.
TEST(StopPoll, EveryPollKeepsAStopSeenAndCountsTheBudget) {
  const std::string dir = trelk::testutil::make_temp_dir("trelk_stop_");
  ASSERT_FALSE(dir.empty());
  trelk::testutil::DirRemover remover(dir);
  const auto context = [&] {
    auto ctx = std::make_unique<trelk::RunContext>();
    ctx->run.workdir = dir;
    ctx->run.filenames.records(trelk::model::frec::STOPFILE) = "run.stop";
    ctx->run.filenames.loaded = true;
    ctx->run.stoprequest.arm(dir + "/run.stop");
    ctx->run.stoprequest.set_interval(std::chrono::nanoseconds(0));
    return ctx;
  };
  std::vector<int> read;
  const auto seam = [&read](trelk::RunContext&, int v) { read.push_back(v); };

  auto ctx = context();
  ctx->seams.stoppolled = seam;
  trelk::testutil::write_file(dir + "/run.stop", "0\n");
  EXPECT_EQ(trelk::run::STOPPOLL(*ctx), 0);
  trelk::testutil::write_file(dir + "/run.stop", "1\n");
  EXPECT_TRUE(ctx->run.stoprequest.check());  // a long loop sees the request
  trelk::testutil::write_file(dir + "/run.stop", "0\n");
  EXPECT_EQ(trelk::run::STOPPOLL(*ctx), 1);
  EXPECT_EQ(read, std::vector<int>{0});

  auto budget = context();
  budget->seams.stoppolled = seam;
  budget->run.workbudget.max_polls = 2;
  read.clear();
  EXPECT_EQ(trelk::run::STOPPOLL(*budget), 0);
  EXPECT_EQ(trelk::run::STOPPOLL(*budget), 0);
  EXPECT_EQ(trelk::run::STOPPOLL(*budget), 1);
  EXPECT_TRUE(budget->run.stoprequest.seen());
  EXPECT_EQ(read, (std::vector<int>{0, 0}));

  // A request the poll reads stays seen for the long loops.
  auto found = context();
  trelk::testutil::write_file(dir + "/run.stop", "1\n");
  EXPECT_EQ(trelk::run::STOPPOLL(*found), 1);
  std::remove((dir + "/run.stop").c_str());
  EXPECT_TRUE(found->run.stoprequest.poll(1));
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

// The host's own request file (TRELK_STOP_FD): a regular file the host holds open, read
// at every poll from its start as the stop file is, whatever its descriptor's offset, and
// without moving it; a 1 there stops the run when the stop file holds none (another
// user's file under its name, which the host may not write), the long loops' looks
// included. The variable names only an open regular file: a pipe, a closed descriptor or
// a word hands nothing over.
TEST(StopPoll, TheHostsOwnRequestFileIsReadBesideTheStopFile) {
  const std::string dir = trelk::testutil::make_temp_dir("trelk_stop_");
  ASSERT_FALSE(dir.empty());
  trelk::testutil::DirRemover remover(dir);
  const int held = ::memfd_create("request", MFD_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::write(held, "0\n", 2), 2);  // the offset now at the end of the text
  EXPECT_EQ(read_held_request(held), 0);
  ASSERT_EQ(::pwrite(held, "1\n", 2, 0), 2);
  EXPECT_EQ(read_held_request(held), 1);
  EXPECT_EQ(::lseek(held, 0, SEEK_CUR), 2);
  EXPECT_EQ(read_held_request(-1), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "1\n", 2), 2);
  EXPECT_EQ(read_held_request(fds[0]), 0);

  const struct {
    std::string value;
    int fd;
  } named[] = {{std::to_string(held), held}, {std::to_string(fds[0]), -1}, {"99999", -1}, {"x", -1}, {"", -1}};
  // The file a call takes as the host's (its own descriptor of it, taken when the call
  // begins): the host's held file, or none (-1).
  const auto handed_file = [](int expected) {
    auto ctx = std::make_unique<trelk::RunContext>();
    const int fd = handed_stop_fd(*ctx);
    struct stat got {}, want {};
    if (expected < 0 || fd < 0) return fd < 0 && expected < 0;
    return ::fstat(fd, &got) == 0 && ::fstat(expected, &want) == 0 && got.st_dev == want.st_dev &&
           got.st_ino == want.st_ino;
  };
  for (const auto& n : named) {
    ::setenv(TRELK_STOP_FD_VARIABLE, n.value.c_str(), 1);
    EXPECT_TRUE(handed_file(n.fd)) << '"' << n.value << '"';
  }
  ::unsetenv(TRELK_STOP_FD_VARIABLE);
  EXPECT_TRUE(handed_file(-1));
  ::close(fds[0]);
  ::close(fds[1]);

  // The stop file holds another user's text; the host's file holds the request.
  trelk::testutil::write_file(dir + "/run.stop", "THE MEMBER'S TEXT\n");
  const auto context = [&](int request) {
    auto ctx = std::make_unique<trelk::RunContext>();
    ctx->run.workdir = dir;
    ctx->run.filenames.records(trelk::model::frec::STOPFILE) = "run.stop";
    ctx->run.filenames.loaded = true;
    ctx->run.stoprequest.arm(dir + "/run.stop", AT_FDCWD, request);
    ctx->run.stoprequest.set_interval(std::chrono::nanoseconds(0));
    return ctx;
  };
  ASSERT_EQ(::pwrite(held, "0\n", 2, 0), 2);
  auto none = context(held);
  EXPECT_EQ(trelk::run::STOPPOLL(*none), 0);
  EXPECT_FALSE(none->run.stoprequest.check());
  ASSERT_EQ(::pwrite(held, "1\n", 2, 0), 2);
  EXPECT_EQ(trelk::run::STOPPOLL(*none), 1);
  auto loop = context(held);
  EXPECT_TRUE(loop->run.stoprequest.poll(StopRequest::kEvery));
  auto without = context(-1);
  EXPECT_EQ(trelk::run::STOPPOLL(*without), 0);
  ::close(held);
}

}  // namespace stoprequest_test
