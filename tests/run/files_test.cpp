// The file set: reading Names.dat, opening the files, the first progress record and the
// stop poll, and the refusal of an output named like the input data file.
#include <unistd.h>

#include "core/context.hpp"
#include "core/status.hpp"
#include "run/files.hpp"
#include "run_fixture.hpp"
#include "common/refusal_words.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace {

class Files : public RunFolder {
 protected:
  // OPENFILES in this folder; everything closed again before the checks.
  int open_files(RunContext& ctx) {
    ctx.run.workdir = dir_.string();
    int status = 0;
    run::OPENFILES(ctx, status);
    ctx.run.units.close_all();
    return status;
  }
  int open_files() {
    RunContext ctx;
    return open_files(ctx);
  }
};

TEST_F(Files, MissingOrShortNamesDatWritesNothing) {
  put("in.dat", "INPUT\n");
  EXPECT_EQ(open_files(), kStatusFileError);  // no Names.dat at all
  EXPECT_EQ(snapshot(dir_).size(), 1u);

  auto names = default_names();
  names.pop_back();  // 27 records
  put_names(names);
  const auto before = snapshot(dir_);
  EXPECT_EQ(open_files(), kStatusFileError);
  EXPECT_EQ(snapshot(dir_), before);

  names.push_back("out.tzl");  // the 28th record, and the file set opens
  put_names(names);
  EXPECT_EQ(open_files(), 0);
  EXPECT_TRUE(fs::exists(path("out.log")));
}

TEST_F(Files, RecordsAreCutToTheirLengthAndNamesLoseTrailingBlanks) {
  // Record 6 of 300 characters: the first 256 are a folder, a name and 8 blanks; the
  // rest would make another name if it were read.
  fs::create_directory(path("sub"));
  const std::string leaf(240, 'e');
  const std::string rec6 = "sub/" + leaf + std::string(12, ' ') + std::string(44, 'X');
  ASSERT_EQ(rec6.size(), 300u);
  auto names = default_names();
  names[at(model::frec::ECHOFILE)] = rec6;
  std::string text = "VERSION-TEXT-TOO-LONG\nr2\nr3\nRESERVED-TOO-LONG\n";
  for (const auto& n : names) text += n + "\n";
  put("Names.dat", text);
  put("in.dat", "INPUT\n");

  RunContext ctx;
  EXPECT_EQ(open_files(ctx), 0);
  EXPECT_TRUE(fs::is_regular_file(path("sub/" + leaf)));
  EXPECT_EQ(ctx.run.filenames.name(6), "sub/" + leaf);
  EXPECT_EQ(ctx.run.filenames.records(6).size(), 256u);
  EXPECT_EQ(ctx.run.filenames.records(1), "VERSION-TEXT");  // 12 characters
  EXPECT_EQ(ctx.run.filenames.records(4), "RESERVED-TOO");
  EXPECT_EQ(ctx.run.filenames.records(2), "r2" + std::string(254, ' '));  // padded
  EXPECT_EQ(ctx.run.filenames.name(28), "out.tzl");
  EXPECT_EQ(ctx.run.numconst.transmode, 1);
}

TEST_F(Files, AbsoluteNamesAndCrLfRecords) {
  auto names = default_names();
  names[at(model::frec::RUNTIMEFILE)] = path("abs.log").string();
  std::string text = "V\r\n\r\n\r\nR\r\n";
  for (const auto& n : names) text += n + "\r\n";
  put("Names.dat", text);
  put("in.dat", "INPUT\n");
  EXPECT_EQ(open_files(), 0);
  EXPECT_TRUE(fs::exists(path("abs.log")));
  EXPECT_TRUE(fs::exists(path("out.ech")));
}

TEST_F(Files, FirstProgressRecordReplacesTheFile) {
  put_names();
  put("in.dat", "INPUT\n");
  put("out.prg", "AN EARLIER RECORD THAT WAS MUCH LONGER THAN THE NEW ONE\n\n\nMORE\n");
  EXPECT_EQ(open_files(), 0);
  EXPECT_EQ(file("out.prg"), " - ANALYSIS STARTED\n\n");

  // The writer used by the later stages: the file holds only the last record.
  RunContext ctx;
  ctx.run.workdir = dir_.string();
  int status = 0;
  run::OPENFILES(ctx, status);
  run::PROGWRITE(ctx, {" CASE 1", " STEP 2"});
  EXPECT_EQ(file("out.prg"), " CASE 1\n STEP 2\n");
  run::PROGWRITE(ctx, {" CASE 2"});
  EXPECT_EQ(file("out.prg"), " CASE 2\n");
}

TEST_F(Files, ProgressFileThatCannotBeOpenedChangesNothing) {
  put_names();
  put("in.dat", "INPUT\n");
  fs::create_directory(path("out.prg"));
  {
    RunContext ctx;  // its lock of the folder goes with it
    EXPECT_EQ(open_files(ctx), 0);
    EXPECT_TRUE(fs::is_directory(path("out.prg")));
    EXPECT_TRUE(fs::exists(path("out.sms")));  // the opening went on after the record
  }
  put("out.stop", "1");
  EXPECT_EQ(open_files(), 4);  // and so does the poll
}

TEST_F(Files, OnlyTheValueOneIsAStopRequest) {
  put_names();
  put("in.dat", "INPUT\n");
  struct Case {
    const char* text;  // nullptr: no stop file
    int status;
  };
  const Case cases[] = {
      {"1", 4},         {"1\n", 4},       {"  1  \n", 4}, {"1,0\n", 4},     {"\n1\n", 4},
      {"0\n", 0},       {"2\n", 0},       {"", 0},        {"STOP\n", 0},    {"1.0\n", 0},
      {"-1\n", 0},      {"10\n", 0},      {nullptr, 0},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(path("out.stop"), ec);
    if (c.text) put("out.stop", c.text);
    EXPECT_EQ(open_files(), c.status) << "stop file: " << (c.text ? c.text : "(none)");
    if (c.text) {
      EXPECT_EQ(file("out.stop"), c.text);  // the poll only reads it
    } else {
      EXPECT_FALSE(fs::exists(path("out.stop")));
    }
  }
  // A stop file that is a folder cannot be read: no request.
  fs::remove(path("out.stop"));
  fs::create_directory(path("out.stop"));
  EXPECT_EQ(open_files(), 0);
}

TEST_F(Files, StopRequestLeavesEveryFileOpen) {
  put_names();
  put("in.dat", "INPUT\n");
  put("out.stop", "1\n");
  RunContext ctx;
  ctx.run.workdir = dir_.string();
  int status = 0;
  run::OPENFILES(ctx, status);
  EXPECT_EQ(status, 4);
  for (int c : {10, 14, 15, 16, 17, 18, 19, 20, 26, 27, 29, 30, 32, 33}) EXPECT_TRUE(ctx.run.units.is_open(c)) << c;
  for (int c : {11, 12, 13, 21, 22, 23, 24, 25, 28, 31, 34}) EXPECT_FALSE(ctx.run.units.is_open(c)) << c;
}

// Every file that OPENFILES opens must be openable; the one that is not stops the
// opening there with the file-error status.
TEST_F(Files, AFileThatCannotBeOpenedStopsTheOpening) {
  put("in.dat", "INPUT\n");
  fs::create_directory(path("adir"));
  struct Case {
    int record;
    const char* first_missing;  // a file of the set opened after it
  };
  const Case cases[] = {
      {model::frec::INPUTDATA, "out.ech"}, {model::frec::ECHOFILE, "out.res"}, {model::frec::RUNTIMEFILE, "out.sta"},
      {model::frec::LOADXFERFILE, "out.mcv"}, {model::frec::ITERTRACE, "out.tzd"}, {model::frec::SUMMARYSCR, nullptr},
  };
  for (const Case& c : cases) {
    for (const auto& [name, text] : snapshot(dir_)) {
      if (name != "in.dat") fs::remove(path(name));
    }
    auto names = default_names();
    names[at(c.record)] = c.record == model::frec::INPUTDATA ? "missing.dat" : "adir";
    put_names(names);
    EXPECT_EQ(open_files(), kStatusFileError) << "record " << c.record;
    // A file after the runtime file is named there.
    const std::string said = "     **** FILE ERROR ****\n     THE FILE CANNOT BE OPENED: " + path("adir").string() +
                             testutil::own_folder_refusal() + "\n";
    if (c.record > model::frec::RUNTIMEFILE) {
      EXPECT_NE(file("out.log").find(said), std::string::npos) << "record " << c.record << "\n" << file("out.log");
    }
    if (c.first_missing) {
      EXPECT_FALSE(fs::exists(path(c.first_missing))) << "record " << c.record;
    }
  }
  // An empty name cannot be opened either.
  auto names = default_names();
  names[at(model::frec::STATUSFILE)] = "   ";
  put_names(names);
  EXPECT_EQ(open_files(), kStatusFileError);
}

TEST_F(Files, MomentCurvatureFileIsCreatedWhenMissingAndKeptWhenPresent) {
  put_names();
  put("in.dat", "INPUT\n");
  EXPECT_EQ(open_files(), 0);
  EXPECT_EQ(file("out.mcv"), "");
  put("out.mcv", "M-PHI DATA\n");
  EXPECT_EQ(open_files(), 0);
  EXPECT_EQ(file("out.mcv"), "M-PHI DATA\n");
}

// An output named like the input data file, however spelled, is refused before any
// output file is opened: the input stays as it was and nothing else appears.
TEST_F(Files, OutputNamedLikeTheInputIsRefused) {
  const std::string input = "THE INPUT DATA FILE\n";
  put("in.dat", input);
  fs::create_directory(path("sub"));
  const std::string spellings[] = {"in.dat", "./in.dat", "sub/../in.dat", path("in.dat").string()};
  const int records[] = {model::frec::ECHOFILE, model::frec::RESULTSFILE, model::frec::PROGRESSFILE,
                         model::frec::STIFFPOINTS, model::frec::CURVEDATA, model::frec::SUMMARYSCR, model::frec::TZLISTFILE};
  for (int r : records) {
    for (const std::string& s : spellings) {
      auto names = default_names();
      names[at(r)] = s;
      put_names(names);
      const auto before = snapshot(dir_);
      EXPECT_EQ(open_files(), kStatusFileError) << "record " << r << " named " << s;
      EXPECT_EQ(snapshot(dir_), before);
      EXPECT_EQ(file("in.dat"), input);
    }
  }
  // A hard link to the input is the same file too.
  fs::create_hard_link(path("in.dat"), path("link.dat"));
  auto names = default_names();
  names[at(model::frec::RESULTSFILE)] = "link.dat";
  put_names(names);
  EXPECT_EQ(open_files(), kStatusFileError);
  EXPECT_EQ(file("in.dat"), input);

  // The stop file and the moment-curvature file are only read: naming the input there
  // is harmless (the input is no stop request).
  names = default_names();
  names[at(model::frec::STOPFILE)] = "in.dat";
  names[at(model::frec::MOMCURVFILE)] = "in.dat";
  put_names(names);
  EXPECT_EQ(open_files(), 0);
  EXPECT_EQ(file("in.dat"), input);
}

TEST(SameFile, Spellings) {
  const fs::path d = fs::path(testutil::make_temp_dir("trelk_same_file_"));
  fs::create_directories(d / "a");
  write_file(d / "x", "x");
  RunContext ctx;
  EXPECT_TRUE(run::same_file(ctx, (d / "x").string(), (d / "a" / ".." / "x").string()));
  EXPECT_TRUE(run::same_file(ctx, (d / "new").string(), (d / "a" / ".." / "new").string()));  // not yet on disk
  EXPECT_FALSE(run::same_file(ctx, (d / "x").string(), (d / "a" / "x").string()));
  EXPECT_FALSE(run::same_file(ctx, (d / "x").string(), (d / "X").string()));
  fs::remove_all(d);
}

// Relative names are told apart in the folder the call entered, not in whatever the
// working directory has become since (a host's thread may change it): in the call's
// folder the input and the results are one file (two links), in the folder the process
// has moved to they are two, and in a third they are one while the call's are two.
TEST(SameFile, RelativeNamesAreLookedAtInTheCallsFolder) {
  const fs::path d = fs::path(testutil::make_temp_dir("trelk_same_file_"));
  for (const char* sub : {"call", "moved", "other"}) fs::create_directories(d / sub);
  write_file(d / "call" / "in.dat", "input");
  ASSERT_EQ(::link((d / "call" / "in.dat").c_str(), (d / "call" / "out.res").c_str()), 0);
  write_file(d / "call" / "a.dat", "a");
  write_file(d / "call" / "b.dat", "b");
  write_file(d / "moved" / "in.dat", "input");
  write_file(d / "moved" / "out.res", "results");
  write_file(d / "other" / "a.dat", "a");
  ASSERT_EQ(::link((d / "other" / "a.dat").c_str(), (d / "other" / "b.dat").c_str()), 0);
  const fs::path was = fs::current_path();
  RunContext ctx;
  fs::current_path(d / "call");
  ASSERT_EQ(ctx.run.folderlock.enter("."), run::FolderLock::Outcome::Entered);
  fs::current_path(d / "moved");
  EXPECT_TRUE(run::same_file(ctx, "in.dat", "out.res"));
  fs::current_path(d / "other");
  EXPECT_FALSE(run::same_file(ctx, "a.dat", "b.dat"));
  EXPECT_TRUE(run::same_file(ctx, "a.dat", "./a.dat"));
  ctx.run.folderlock.release();
  fs::current_path(was);
  fs::remove_all(d);
}

// A Names.dat that its group may write is followed only when the group is its owner's
// own (a user-private group, as a umask of 002 presumes): the group of the owner's name
// that is the owner's primary group, lists no member but the owner, and is no other
// user's primary group. A group of another name, one that lists another member, one that
// another user has as primary group, and one that is not the owner's primary group are
// shared, or may be.
TEST(NamesDatGroup, OnlyTheOwnersPrivateGroupMayWriteIt) {
  const run::Account alice{"alice", 1000, 1000};
  const run::Account bob{"bob", 1001, 1001};
  const struct {
    const char* what;
    run::Account owner;
    run::GroupEntry group;
    std::vector<run::Account> users;
    bool private_group;
  } cases[] = {
      {"the owner's own group", alice, {"alice", 1000, {}}, {alice, bob}, true},
      {"the owner's own group listing the owner", alice, {"alice", 1000, {"alice"}}, {alice, bob}, true},
      {"a group that lists another member", alice, {"alice", 1000, {"alice", "bob"}}, {alice, bob}, false},
      {"another user's primary group too", alice, {"alice", 1000, {}}, {alice, {"carol", 1002, 1000}}, false},
      {"a group of another name", alice, {"staff", 1000, {}}, {alice, bob}, false},
      {"not the owner's primary group", {"alice", 1000, 100}, {"alice", 1000, {}}, {alice, bob}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run::owners_private_group(c.owner, c.group, c.users), c.private_group);
  }
}

}  // namespace
