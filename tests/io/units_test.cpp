#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "io/format.hpp"
#include "io/units.hpp"
#include "tmpdir.hpp"

using namespace trelk::io;
using trelk::testing_io::slurp;
using trelk::testing_io::spit;
using trelk::testing_io::TempDir;

TEST(Units, WriteStartsEmptyAndKeepsTextByteForByte) {
  TempDir t;
  const std::string p = t.path("out.txt");
  spit(p, "left over from an earlier run\n");
  Units u;
  ASSERT_EQ(u.open(16, p, Access::Write), 0);
  u.write_line(16, " A");
  u.append(16, "B");
  u.append(16, "C");
  u.end_line(16);
  u.end_line(16);  // no unfinished line: an empty line
  u.close(16);
  EXPECT_EQ(slurp(p), " A\nBC\n\n");
}

TEST(Units, UnopenedChannelsWriteNothingAndCloseIsHarmless) {
  Units u;
  u.write_line(20, "lost");
  u.append(20, "x");
  u.end_line(20);
  u.close(20);
  u.close(20);
  u.flush(20);
  static const Format f("(I5)");
  write(u, 20, f, 3);
  write_list(u, 20, 1, 2.5);
  EXPECT_FALSE(u.is_open(20));
  EXPECT_FALSE(u.has_open_line(20));
  // Channels out of range are refused, not a crash.
  EXPECT_NE(u.open(-1, "x", Access::Write), 0);
  EXPECT_NE(u.open(Units::kMaxChannel + 1, "x", Access::Write), 0);
  u.write_line(1000, "x");
}

TEST(Units, ReadMustExistReadOrCreateNeverTruncates) {
  TempDir t;
  Units u;
  EXPECT_NE(u.open(15, t.path("missing.dat"), Access::Read), 0);
  EXPECT_FALSE(u.is_open(15));
  // A directory cannot be opened, neither for writing nor for reading.
  EXPECT_NE(u.open(15, t.path(""), Access::Write), 0);
  EXPECT_NE(u.open(15, t.path(""), Access::Read), 0);
  EXPECT_NE(u.open(15, t.path(""), Access::ReadOrCreate), 0);
  EXPECT_FALSE(u.is_open(15));

  const std::string mc = t.path("mc.txt");
  ASSERT_EQ(u.open(33, mc, Access::ReadOrCreate), 0);
  std::string line;
  EXPECT_FALSE(u.read_line(33, line));
  u.close(33);
  EXPECT_EQ(slurp(mc), "");

  spit(mc, "one\r\ntwo\nthree");
  ASSERT_EQ(u.open(33, mc, Access::ReadOrCreate), 0);
  u.close(33);
  EXPECT_EQ(slurp(mc), "one\r\ntwo\nthree");
  ASSERT_EQ(u.open(33, mc, Access::Read), 0);
  std::vector<std::string> got;
  std::vector<long> nums;
  while (u.read_line(33, line)) {
    got.push_back(line);
    nums.push_back(u.line_number(33));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(nums, (std::vector<long>{1, 2, 3}));
}

// Nothing is written, created or read back through a symbolic link under the name of a
// file: the link is refused (ELOOP), the file it points to keeps its content and a
// dangling link makes nothing where it points. A file the run only reads may be a link.
TEST(Units, NoFileIsWrittenCreatedOrReadBackThroughALink) {
  TempDir t;
  const std::string victim = t.path("victim.txt");
  const std::string nowhere = t.path("nowhere.txt");
  const std::string name = t.path("out.txt");
  struct Case {
    const char* what;
    Access access;
    bool dangling;
    int want;  // 0: opened
  };
  const Case cases[] = {
      {"write through a link to a file", Access::Write, false, ELOOP},
      {"write through a dangling link", Access::Write, true, ELOOP},
      {"read back through a link", Access::ReadOwn, false, ELOOP},
      {"create through a dangling link", Access::ReadOrCreate, true, ELOOP},
      {"read through a link", Access::Read, false, 0},
      {"read-or-create an existing file through a link", Access::ReadOrCreate, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(victim, "PRIVATE\n");
    std::filesystem::remove(nowhere);
    std::filesystem::remove(name);
    std::filesystem::create_symlink(c.dangling ? nowhere : victim, name);
    Units u;
    const int got = u.open(16, name, c.access);
    EXPECT_EQ(got, c.want) << std::strerror(got);
    EXPECT_EQ(u.is_open(16), c.want == 0);
    if (u.is_open(16)) {
      std::string line;
      EXPECT_TRUE(u.read_line(16, line));
      EXPECT_EQ(line, "PRIVATE");
    }
    u.write_line(16, "ROWS OF THE RUN");
    u.close(16);
    EXPECT_EQ(slurp(victim), "PRIVATE\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(nowhere)));
    EXPECT_TRUE(std::filesystem::is_symlink(name));  // the link itself stays as it was
  }
}

// A scratch file and a file read back are regular files only: a FIFO (or a device) under
// the name is refused at once with kNotRegular, before anything waits on it or is written
// into it; an output written (Write) may be a FIFO, and a write into one that nobody
// reads fails after the pipe wait, instead of waiting for ever.
TEST(Units, ScratchAndReadBackFilesAreRegularFilesAndNoWriteWaitsForEver) {
  TempDir t;
  const std::string fifo = t.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Units u;
  EXPECT_EQ(u.open(13, fifo, Access::Scratch), kNotRegular);
  EXPECT_EQ(u.open(13, fifo, Access::ReadOwn), kNotRegular);
  EXPECT_EQ(u.open(13, "/dev/null", Access::Scratch), kNotRegular);
  EXPECT_FALSE(u.is_open(13));
  EXPECT_EQ(u.open(13, t.path("dir"), Access::Scratch), 0);  // a regular file: made
  u.close(13);

  // The results written into a FIFO that no process reads: the run is not its own reader
  // (nothing vanishes into the pipe); the write waits at most the pipe wait for a reader,
  // fails, and the file takes nothing more (no second wait).
  // (An alarm ends the test program, rather than let it hang, should a write wait anyway.)
  u.set_pipe_wait(100);
  EXPECT_EQ(u.pipe_wait(), 100);
  ::alarm(60);
  ASSERT_EQ(u.open(16, fifo, Access::Write), 0);
  const std::string line(1000, 'x');
  for (int i = 0; i < 200; ++i) u.write_line(16, line);  // 200 kB, more than a pipe holds
  EXPECT_TRUE(u.write_failed(16));
  EXPECT_EQ(u.failed_file(), fifo);
  EXPECT_EQ(u.failed_why(), kNoReader);
  for (int i = 0; i < 200; ++i) u.write_line(16, line);
  u.close(16);

  // A process that reads the FIFO but takes nothing: the pipe takes what fits, then the
  // write waits at most the pipe wait for room and fails.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Units v;
  v.set_pipe_wait(100);
  ASSERT_EQ(v.open(16, fifo, Access::Write), 0);
  for (int i = 0; i < 200; ++i) v.write_line(16, line);
  EXPECT_TRUE(v.write_failed(16));
  EXPECT_EQ(v.failed_why(), kTookNothing);
  v.close(16);
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  EXPECT_GT(got.size(), 0u);
  EXPECT_EQ(got.find_first_not_of("x\n"), std::string::npos);
  ::close(reader);
  ::alarm(0);
}

// A scratch file is the run's own. A file of the user's own left under its name, which
// someone opened for writing before the run (it was writable by the group), is no way into
// the new one: the scratch file is made afresh, readable and writable by the user alone,
// and what is written through the old descriptor is not read back. A file renamed over the
// scratch file later (here one of the user's own with private text) is neither emptied by
// a second opening to write nor read back: both are refused with kReplaced, and the text
// stays where it is. A name whose file is removed is refused as well.
TEST(Units, AScratchFileIsReadBackOnlyAsTheFileTheRunMade) {
  TempDir t;
  const std::string name = t.path("out.sms");
  spit(name, "LEFT OVER\n");
  ASSERT_EQ(::chmod(name.c_str(), 0664), 0);
  const int before = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(before, 0);
  Units u;
  ASSERT_EQ(u.open(30, name, Access::Scratch), 0);
  u.write_line(30, " THE RUN'S LINE");
  u.close(30);
  ASSERT_EQ(::write(before, "FORGED\n", 7), 7);
  ::close(before);
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(u.open(30, name, Access::ReadOwn), 0);
  std::string line;
  std::vector<std::string> back;
  while (u.read_line(30, line)) back.push_back(line);
  u.close(30);
  EXPECT_EQ(back, std::vector<std::string>{" THE RUN'S LINE"});

  // Written again: the same file, emptied.
  ASSERT_EQ(u.open(30, name, Access::Scratch), 0);
  u.write_line(30, " AGAIN");
  u.close(30);
  EXPECT_EQ(slurp(name), " AGAIN\n");

  const std::string other = t.path("private.txt");
  spit(other, "PRIVATE TEXT\n");
  ASSERT_EQ(::rename(other.c_str(), name.c_str()), 0);
  EXPECT_EQ(u.open(30, name, Access::ReadOwn), kReplaced);
  EXPECT_EQ(u.open(30, name, Access::Scratch), kReplaced);
  EXPECT_FALSE(u.is_open(30));
  EXPECT_EQ(slurp(name), "PRIVATE TEXT\n");
  ASSERT_EQ(::unlink(name.c_str()), 0);
  EXPECT_EQ(u.open(30, name, Access::ReadOwn), kReplaced);

  // The end of the table's run: the name is no longer the run's own, and a file of the
  // user's own read back by it is read as any other.
  u.close_all();
  spit(name, "READ\n");
  ASSERT_EQ(u.open(30, name, Access::ReadOwn), 0);
  u.close(30);
}

// A file of another user under a scratch name is neither written nor read back (kNotOwn),
// and stays as it was; root is needed to make one.
TEST(Units, AScratchFileOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  TempDir t;
  const std::string name = t.path("out.sms");
  spit(name, "THE OTHER USER'S\n");
  ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
  ASSERT_EQ(::chown(name.c_str(), 47112, 47110), 0);
  Units u;
  EXPECT_EQ(u.open(30, name, Access::Scratch), kNotOwn);
  EXPECT_EQ(u.open(30, name, Access::ReadOwn), kNotOwn);
  EXPECT_EQ(slurp(name), "THE OTHER USER'S\n");
}

// A file or FIFO of another user under the name of a file the run writes (a report, or
// the progress record) is never written in place. In a folder without the sticky bit the
// user may remove it: it is removed and the run's file made afresh, the user's own (the
// other user's text, still reachable by a second link to it, stays as it was). In a
// sticky folder it is refused (kOthersToWrite, its owner kept for the message) and keeps
// its text. Root is needed to make a file of another user.
TEST(Units, AFileOfAnotherUserIsNeverWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  const struct {
    const char* what;
    Access access;
    bool fifo;
    bool sticky;
  } cases[] = {
      {"a report, plain folder", Access::Write, false, false},
      {"a report, sticky folder", Access::Write, false, true},
      {"a report FIFO, plain folder", Access::Write, true, false},
      {"a report FIFO, sticky folder", Access::Write, true, true},
      {"the progress record, plain folder", Access::Replace, false, false},
      {"the progress record, sticky folder", Access::Replace, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const std::string folder = t.path("run");
    ASSERT_EQ(::mkdir(folder.c_str(), c.sticky ? 01777 : 0777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.sticky ? 01777 : 0777), 0);
    const std::string name = folder + "/out.res";
    const std::string kept = t.path("kept");  // a second link to the other user's file
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
    } else {
      spit(name, "THE OTHER USER'S\n");
    }
    ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
    ASSERT_EQ(::chown(name.c_str(), 47112, 47110), 0);
    ASSERT_EQ(::link(name.c_str(), kept.c_str()), 0);
    struct stat theirs {};
    ASSERT_EQ(::lstat(name.c_str(), &theirs), 0);
    Units u;
    u.set_pipe_wait(200);
    const int got = u.open(16, name, c.access);
    if (got == 0) {
      u.write_line(16, " THE RUN'S");
      u.close(16);
    }
    struct stat now {};
    ASSERT_EQ(::lstat(name.c_str(), &now), 0);
    if (c.sticky) {
      EXPECT_EQ(got, kOthersToWrite);
      EXPECT_EQ(u.last_refusal().uid, 47112u);
      EXPECT_EQ(now.st_ino, theirs.st_ino);
    } else {
      EXPECT_EQ(got, 0);
      EXPECT_NE(now.st_ino, theirs.st_ino);
      EXPECT_EQ(now.st_uid, ::geteuid());
      ASSERT_TRUE(S_ISREG(now.st_mode));  // (a FIFO left there is not read: nothing would write it)
      EXPECT_EQ(slurp(name), " THE RUN'S\n");
    }
    if (!c.fifo) {
      EXPECT_EQ(slurp(kept), "THE OTHER USER'S\n");
    }
  }
}

// A progress record whose file was missing at its opening is made under no name and linked
// in at its close. A file or FIFO of another user put under the name in between (a member
// of a shared folder may, while the name is free) is not written: the record is skipped,
// and the other user's file keeps its text.
TEST(Units, ARecordIsNeverWrittenIntoAFileOfAnotherUserMadeBeforeItsClose) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made here";
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a regular file");
    TempDir t;
    const std::string name = t.path("out.prg");
    const std::string kept = t.path("kept");  // a second link to the other user's file
    Units u;
    ASSERT_EQ(u.open(21, name, Access::Replace), 0);
    u.write_line(21, " - THE RUN'S RECORD");
    int reader = -1;
    if (fifo) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
      reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    } else {
      spit(name, "THE OTHER USER'S\n");
    }
    ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
    ASSERT_EQ(::chown(name.c_str(), 47112, 47110), 0);
    ASSERT_EQ(::link(name.c_str(), kept.c_str()), 0);
    u.close(21);
    if (fifo) {
      char buf[64];
      EXPECT_LE(::read(reader, buf, sizeof buf), 0);  // nothing was written into it
      ::close(reader);
    } else {
      EXPECT_EQ(slurp(kept), "THE OTHER USER'S\n");
    }
    struct stat now {};
    ASSERT_EQ(::lstat(name.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, 47112u);
  }
}

// A file read as the user's own (ReadMine, and ReadOrCreate when the name holds one):
// a regular file, FIFO or symbolic link of another user under the name is refused
// (kOthersToRead, its owner kept), nothing of it read, even where the link leads to a
// private file of the user's; the user's own link leads where it says, and the user's own
// file is read. ReadOrCreate makes a missing file afresh.
TEST(Units, AFileReadAsTheUsersOwnIsNeverAnotherUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file or link of another user needs root to be made here";
  enum class Kind { File, Link, Fifo };
  const struct {
    const char* what;
    Kind kind;
    bool others;
  } cases[] = {
      {"another user's file", Kind::File, true},   {"another user's link", Kind::Link, true},
      {"another user's FIFO", Kind::Fifo, true},   {"the user's own file", Kind::File, false},
      {"the user's own link", Kind::Link, false},
  };
  for (const Access access : {Access::ReadMine, Access::ReadOrCreate}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      TempDir t;
      const std::string secret = t.path("private.txt");
      spit(secret, "THE USER'S SECRET\n");
      ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
      const std::string name = t.path("out.mcv");
      if (c.kind == Kind::Link) {
        ASSERT_EQ(::symlink("private.txt", name.c_str()), 0);
      } else if (c.kind == Kind::Fifo) {
        ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
      } else {
        spit(name, "THE USER'S SECRET\n");
      }
      if (c.others) {
        ASSERT_EQ(::lchown(name.c_str(), 47112, 47110), 0);
      }
      Units u;
      const int got = u.open(33, name, access);
      std::string line;
      const bool read = got == 0 && u.read_line(33, line);
      u.close(33);
      if (c.others) {
        EXPECT_EQ(got, kOthersToRead);
        EXPECT_EQ(u.last_refusal().uid, 47112u);
        EXPECT_FALSE(read);
      } else {
        EXPECT_EQ(got, 0);
        EXPECT_EQ(line, "THE USER'S SECRET");
      }
    }
    TempDir t;
    const std::string missing = t.path("none.mcv");
    Units u;
    EXPECT_EQ(u.open(33, missing, access), access == Access::ReadOrCreate ? 0 : ENOENT);
    u.close(33);
    EXPECT_EQ(::access(missing.c_str(), F_OK) == 0, access == Access::ReadOrCreate);
  }
}

// A replaced text (the progress record) is put in place at the close, over the old text,
// and the file is then cut to its length: before the close the file still holds the old
// record whole, after it exactly the new one; a missing file is made with its text.
TEST(Units, AReplacedTextNeverLeavesTheFileEmpty) {
  TempDir t;
  const std::string p = t.path("run.prg");
  spit(p, "THE OLD RECORD, LONGER THAN THE NEW ONE\nITS SECOND LINE\n");
  Units u;
  ASSERT_EQ(u.open(21, p, Access::Replace), 0);
  u.write_line(21, " NEW");
  u.write_line(21, "");
  EXPECT_EQ(slurp(p), "THE OLD RECORD, LONGER THAN THE NEW ONE\nITS SECOND LINE\n");
  EXPECT_TRUE(u.close(21));
  EXPECT_EQ(slurp(p), " NEW\n\n");

  const std::string fresh = t.path("fresh.prg");
  ASSERT_EQ(u.open(21, fresh, Access::Replace), 0);
  u.write_line(21, " FIRST");
  EXPECT_FALSE(std::filesystem::exists(fresh));  // made under no name until its text is in it
  EXPECT_TRUE(u.close(21));
  EXPECT_EQ(slurp(fresh), " FIRST\n");
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // A FIFO that nobody reads takes no record, and the opening does not wait.
  const std::string fifo = t.path("prg.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(u.open(21, fifo, Access::Replace), 0);
}

TEST(Units, ReopenReadsBackWhatTheRunWroteIncludingAnOpenLine) {
  TempDir t;
  Units u;
  ASSERT_EQ(u.open(30, t.path("scr.txt"), Access::Write, Form::Formatted, true), 0);
  for (int i = 0; i < 50000; ++i) u.write_line(30, "row " + std::to_string(i));
  u.append(30, "unfinished");
  ASSERT_EQ(u.reopen_read(30), 0);
  std::string line;
  long n = 0;
  std::string last;
  while (u.read_line(30, line)) {
    ++n;
    last = line;
  }
  EXPECT_EQ(n, 50001);
  EXPECT_EQ(last, "unfinished");
}

TEST(Units, FormattedWriteContinuesTheUnfinishedLine) {
  TempDir t;
  const std::string p = t.path("o.txt");
  Units u;
  ASSERT_EQ(u.open(32, p, Access::Write), 0);
  static const Format open_f("(5X,'SCALE FACTOR : ',\\)");
  static const Format val("(F8.3,3X)");
  write(u, 32, open_f);
  EXPECT_TRUE(u.has_open_line(32));
  write(u, 32, val, 1.5);
  // Pending blanks of X are dropped at the end of a line, kept when text follows.
  static const Format skip_open("(I3,4X,\\)");
  write(u, 32, skip_open, 7);
  u.append(32, "|");
  u.end_line(32);
  write(u, 32, skip_open, 8);
  u.end_line(32);
  u.close(32);
  EXPECT_EQ(slurp(p), "     SCALE FACTOR :    1.500\n  7    |\n  8\n");
}

TEST(Units, CloseEndsAnUnfinishedLine) {
  TempDir t;
  const std::string p = t.path("o.txt");
  Units u;
  ASSERT_EQ(u.open(10, p, Access::Write), 0);
  u.append(10, "tail");
  u.close_all();
  EXPECT_EQ(slurp(p), "tail\n");
}

// Whole records (one write call each) from many threads, unlocked, on one channel; lines
// built in pieces under the channel's line lock on another. Every line comes out whole.
TEST(Units, RecordsFromManyThreadsComeOutWhole) {
  TempDir t;
  const std::string p = t.path("mt.txt"), q = t.path("pieces.txt");
  Units u;
  ASSERT_EQ(u.open(14, p, Access::Write, Form::Formatted, true), 0);
  ASSERT_EQ(u.open(13, q, Access::Write), 0);
  static const Format f("(5X,I6,6X,1P,6(G12.5,2X))");
  constexpr int kThreads = 8, kRows = 4000;
  std::vector<std::thread> th;
  for (int k = 0; k < kThreads; ++k) {
    th.emplace_back([&, k] {
      for (int i = 0; i < kRows; ++i) {
        const int id = k * kRows + i;
        const double v = k * 1000.0 + i;
        if (i % 2 == 0) {
          write(u, 14, f, id, v, v, v, v, v, v);
        } else {
          u.write_line(14, "     " + std::to_string(id));
        }
        std::lock_guard<std::mutex> g(u.lock(13));
        u.append(13, "     ");
        u.append(13, std::to_string(id));
        write(u, 13, f, 1.0);  // continues the line, then ends it
      }
    });
  }
  for (auto& x : th) x.join();
  u.close_all();
  auto check = [&](const std::string& all, bool pieces) {
    std::set<int> seen;
    std::size_t pos = 0;
    int lines = 0;
    while (pos < all.size()) {
      std::size_t e = all.find('\n', pos);
      ASSERT_NE(e, std::string::npos);
      std::string line = all.substr(pos, e - pos);
      pos = e + 1;
      ++lines;
      const int id = std::stoi(line.substr(5, 6));
      seen.insert(id);
      const double v = (id / kRows) * 1000.0 + id % kRows;
      if (pieces) {
        ASSERT_EQ(line, "     " + std::to_string(id) + format_to_string(f, 1.0)) << line;
      } else if (line.size() > 11) {
        // The last 2X writes nothing: blanks of X appear only before more text.
        ASSERT_EQ(line.size(), 5u + 6 + 6 + 6 * 14 - 2) << line;
        ASSERT_EQ(line, format_to_string(f, id, v, v, v, v, v, v));
      } else {
        ASSERT_EQ(line, "     " + std::to_string(id));
      }
    }
    EXPECT_EQ(lines, kThreads * kRows);
    EXPECT_EQ(static_cast<int>(seen.size()), kThreads * kRows);
  };
  check(slurp(p), false);
  check(slurp(q), true);
}

TEST(Units, UnformattedRecordsRoundTripWithFramesAndBackspace) {
  TempDir t;
  const std::string p = t.path("bin.dat");
  Units u;
  ASSERT_EQ(u.open(28, p, Access::Write, Form::Unformatted), 0);
  const double a[3] = {1.5, -2.0, 3.25};
  const int b[2] = {7, 300};
  ASSERT_TRUE(u.write_record(28, a, sizeof a));
  ASSERT_TRUE(u.write_record(28, b, sizeof b));
  ASSERT_TRUE(u.write_record(28, nullptr, 0));
  u.flush(28);
  // Layout: 4-byte little-endian length before and after each record.
  std::string raw = slurp(p);
  ASSERT_EQ(raw.size(), (4 + 24 + 4) + (4 + 8 + 4) + (4 + 0 + 4));
  const unsigned char* r = reinterpret_cast<const unsigned char*>(raw.data());
  EXPECT_EQ(r[0], 24);
  EXPECT_EQ(r[1] | r[2] | r[3], 0);
  EXPECT_EQ(r[28], 24);
  EXPECT_EQ(r[32], 8);

  ASSERT_TRUE(u.rewind(28));
  std::vector<unsigned char> rec;
  ASSERT_TRUE(u.read_record(28, rec));
  ASSERT_EQ(rec.size(), sizeof a);
  EXPECT_EQ(std::memcmp(rec.data(), a, sizeof a), 0);
  ASSERT_TRUE(u.read_record(28, rec));
  ASSERT_EQ(rec.size(), sizeof b);
  EXPECT_EQ(std::memcmp(rec.data(), b, sizeof b), 0);
  // Backspace steps back exactly one record: the same record reads again.
  ASSERT_TRUE(u.backspace(28));
  ASSERT_TRUE(u.read_record(28, rec));
  ASSERT_EQ(rec.size(), sizeof b);
  EXPECT_EQ(std::memcmp(rec.data(), b, sizeof b), 0);
  ASSERT_TRUE(u.read_record(28, rec));
  EXPECT_EQ(rec.size(), 0u);
  EXPECT_FALSE(u.read_record(28, rec));  // end of file
  // Backspace twice then overwrite: the file ends after the new record.
  ASSERT_TRUE(u.backspace(28));
  ASSERT_TRUE(u.backspace(28));
  const int c[1] = {42};
  ASSERT_TRUE(u.write_record(28, c, sizeof c));
  ASSERT_TRUE(u.rewind(28));
  ASSERT_TRUE(u.read_record(28, rec));
  ASSERT_TRUE(u.read_record(28, rec));
  ASSERT_EQ(rec.size(), sizeof c);
  EXPECT_EQ(std::memcmp(rec.data(), c, sizeof c), 0);
  EXPECT_FALSE(u.read_record(28, rec));
  // Backspace at the start does nothing.
  ASSERT_TRUE(u.rewind(28));
  EXPECT_TRUE(u.backspace(28));
  ASSERT_TRUE(u.read_record(28, rec));
  EXPECT_EQ(rec.size(), sizeof a);
}

TEST(Units, CorruptFramesAreRefusedNotTrusted) {
  TempDir t;
  const std::string p = t.path("bad.dat");
  // A length far beyond the file, and a trailing length that does not match.
  spit(p, std::string("\xff\xff\xff\x7f", 4) + "abcd");
  Units u;
  ASSERT_EQ(u.open(28, p, Access::Read, Form::Unformatted), 0);
  std::vector<unsigned char> rec;
  EXPECT_FALSE(u.read_record(28, rec));
  u.close(28);
  spit(p, std::string("\x02\x00\x00\x00", 4) + "ab" + std::string("\x03\x00\x00\x00", 4));
  ASSERT_EQ(u.open(28, p, Access::Read, Form::Unformatted), 0);
  EXPECT_FALSE(u.read_record(28, rec));
  EXPECT_TRUE(rec.empty());
}

TEST(Units, FormattedBackspaceRereadsTheLine) {
  TempDir t;
  const std::string p = t.path("f.txt");
  spit(p, "a\nbb\nccc\n");
  Units u;
  ASSERT_EQ(u.open(15, p, Access::Read), 0);
  std::string line;
  ASSERT_TRUE(u.read_line(15, line));
  ASSERT_TRUE(u.read_line(15, line));
  EXPECT_EQ(line, "bb");
  ASSERT_TRUE(u.backspace(15));
  ASSERT_TRUE(u.read_line(15, line));
  EXPECT_EQ(line, "bb");
  EXPECT_EQ(u.line_number(15), 2);
}

TEST(Units, ListDirectedWriteOneLeadingBlankItemsSeparated) {
  TempDir t;
  const std::string p = t.path("l.txt");
  Units u;
  ASSERT_EQ(u.open(10, p, Access::Write), 0);
  write_list(u, 10, "- ANALYSIS STARTED");
  write_list(u, 10);
  write_list(u, 10, "CASE", 3, 2.5, 100.0, 1e-20, -0.0);
  u.close(10);
  EXPECT_EQ(slurp(p), " - ANALYSIS STARTED\n\n CASE 3 2.5 100.0 1E-20 0.0\n");
}

namespace units_lost_writes {

// A device that takes nothing (ENOSPC on every write): the failure shows at the flush and
// at the close, and the table keeps the file's path after the close.
TEST(UnitsLostWrites, AFullDeviceIsSeenAtFlushAndClose) {
  Units u;
  ASSERT_EQ(u.open(16, "/dev/full", Access::Write), 0);
  EXPECT_EQ(u.failed_file(), "");
  u.write_line(16, " A LINE");
  EXPECT_TRUE(u.write_failed(16));
  EXPECT_FALSE(u.close(16));
  EXPECT_EQ(u.failed_file(), "/dev/full");
}

// The byte bound: the files of a table take so many bytes in all, the rest is lost; the
// first file that lost a write is the one named, also when others lose theirs later.
TEST(UnitsLostWrites, TheBoundCutsAtItsByteAndNamesTheFirstFile) {
  TempDir t;
  Units u;
  ASSERT_EQ(u.open(16, t.path("a.txt"), Access::Write), 0);
  ASSERT_EQ(u.open(17, t.path("b.txt"), Access::Write), 0);
  u.limit_writes(7);
  u.write_line(16, "12345");
  EXPECT_FALSE(u.write_failed(16));
  u.write_line(17, "abcdef");
  EXPECT_TRUE(u.write_failed(17));
  u.write_line(16, "more");
  EXPECT_FALSE(u.close(17));
  EXPECT_FALSE(u.close(16));
  EXPECT_EQ(slurp(t.path("a.txt")), "12345\n");
  EXPECT_EQ(slurp(t.path("b.txt")), "a");
  EXPECT_EQ(u.failed_file(), t.path("b.txt"));
}

// The bound on one file leaves the others whole; a reopened channel starts unmarked.
TEST(UnitsLostWrites, ABoundOnOneFileLeavesTheOthers) {
  TempDir t;
  Units u;
  u.limit_writes(3, t.path("a.txt"));
  ASSERT_EQ(u.open(16, t.path("a.txt"), Access::Write), 0);
  ASSERT_EQ(u.open(17, t.path("b.txt"), Access::Write), 0);
  u.write_line(16, "12345");
  u.write_line(17, "12345");
  EXPECT_FALSE(u.close(16));
  EXPECT_TRUE(u.close(17));
  EXPECT_EQ(slurp(t.path("a.txt")), "123");
  EXPECT_EQ(slurp(t.path("b.txt")), "12345\n");
  u.limit_writes(-1);
  ASSERT_EQ(u.open(16, t.path("a.txt"), Access::Write), 0);
  u.write_line(16, "again");
  EXPECT_TRUE(u.close(16));
  EXPECT_EQ(u.failed_file(), t.path("a.txt"));  // the run's first failure stays known
}

// A mark and a cut back to it: what was written after the mark goes, also a write that
// failed, and the file takes writes again.
TEST(UnitsLostWrites, CutGoesBackToAMark) {
  TempDir t;
  Units u;
  ASSERT_EQ(u.open(16, t.path("a.txt"), Access::Write), 0);
  u.write_line(16, "KEPT");
  const long m = u.mark(16);
  EXPECT_EQ(m, 5);
  u.limit_writes(2);
  u.write_line(16, "LOST");
  EXPECT_TRUE(u.write_failed(16));
  EXPECT_EQ(u.mark(16), -1);
  u.limit_writes(-1);
  EXPECT_TRUE(u.cut(16, m));
  u.write_line(16, "NEW");
  EXPECT_TRUE(u.close(16));
  EXPECT_EQ(slurp(t.path("a.txt")), "KEPT\nNEW\n");
}

// A position told and the text written after it taken back: from the output buffer alone,
// and from the file once part of it was handed over, an unfinished line with it; the
// channel writes on from the position. A position beyond the text is refused.
TEST(UnitsLostWrites, TakeBackReturnsTheTextAfterAPosition) {
  TempDir t;
  Units u;
  ASSERT_EQ(u.open(16, t.path("a.txt"), Access::Write), 0);
  u.write_line(16, "KEPT");
  const long p = u.tell(16);
  EXPECT_EQ(p, 5);
  u.write_line(16, "ONE");
  std::string got;
  EXPECT_TRUE(u.take_back(16, p, &got));
  EXPECT_EQ(got, "ONE\n");
  u.write_line(16, "TWO");
  u.flush(16);
  u.write_line(16, "THREE");
  u.append(16, "OPEN");
  EXPECT_EQ(u.tell(16), -1);
  EXPECT_TRUE(u.take_back(16, p, &got));
  EXPECT_EQ(got, "TWO\nTHREE\nOPEN");
  EXPECT_FALSE(u.take_back(16, 100));
  u.write_line(16, "NEW");
  EXPECT_TRUE(u.close(16));
  EXPECT_EQ(slurp(t.path("a.txt")), "KEPT\nNEW\n");
}

}  // namespace units_lost_writes
