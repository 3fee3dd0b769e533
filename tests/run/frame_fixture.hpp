// A run context whose report files and input data file are open on a fresh temporary
// folder, the way the file set leaves them before the input is read.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "run/files.hpp"

namespace trelk::run::testing {

inline std::string make_temp_dir() {
  std::string d = testutil::make_temp_dir("trelk_frame_");
  EXPECT_FALSE(d.empty());
  return d;
}

inline void write_text(const std::string& path, const std::string& text) { testutil::write_file(path, text); }
inline std::string read_text(const std::string& path) { return testutil::read_file(path); }
using testutil::lines_of;

// The file names of the run, relative to the run folder (records 5 to 28 of Names.dat).
inline const char* default_name(int rec) {
  switch (rec) {
    case frec::INPUTDATA: return "pilegroup.inp";
    case frec::ECHOFILE: return "pilegroup.echo";
    case frec::RESULTSFILE: return "pilegroup.out";
    case frec::SUMMARYFILE: return "pilegroup.sum";
    case frec::PLOTFILE: return "pilegroup.plt";
    case frec::RUNTIMEFILE: return "pilegroup.run";
    case frec::RESULTTABLES: return "pilegroup.tab";
    case frec::CURVEDATA: return "pilegroup.crv";
    default: return "";
  }
}

struct FrameRun {
  std::string dir;
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();

  // Sets up the names and the fixed clock; the files are opened by open_files().
  FrameRun() : dir(make_temp_dir()) {
    ctx->run.workdir = dir;
    ctx->run.filenames.records(frec::VERSION) = "2024.1.7";
    for (int r = frec::INPUTDATA; r <= Filenames::kRecords; ++r) ctx->run.filenames.records(r) = default_name(r);
    ctx->run.filenames.loaded = true;
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;  // March
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    ctx->seams.fixed_time = t;
  }
  FrameRun(const FrameRun&) = delete;
  FrameRun& operator=(const FrameRun&) = delete;
  // The run folder goes with the run: every file of it closed first, then removed.
  ~FrameRun() {
    ctx->run.units.close_all();
    testutil::remove_dir(dir);
  }

  std::string path(int rec) const { return dir + "/" + ctx->run.filenames.name(rec); }

  // Open the report files for writing and the input data file (holding `input`, unless
  // no input is given) for reading, as the file set does.
  void open_files(const std::string* input) {
    if (input) write_text(path(frec::INPUTDATA), *input);
    io::Units& u = ctx->run.units;
    if (input) {
      ASSERT_EQ(u.open(fch::INPUTDATA, path(frec::INPUTDATA), io::Access::Read), 0);
    }
    ASSERT_EQ(u.open(fch::ECHOFILE, path(frec::ECHOFILE), io::Access::Write), 0);
    ASSERT_EQ(u.open(fch::RESULTSFILE, path(frec::RESULTSFILE), io::Access::Write), 0);
    ASSERT_EQ(u.open(fch::SUMMARYFILE, path(frec::SUMMARYFILE), io::Access::Write), 0);
    ASSERT_EQ(u.open(fch::RUNTIMEFILE, path(frec::RUNTIMEFILE), io::Access::Write), 0);
    ASSERT_EQ(u.open(fch::RESULTTABLES, path(frec::RESULTTABLES), io::Access::Write), 0);
  }
  void open_files(const std::string& input) { open_files(&input); }

  // Close everything and return the content of a file of the run.
  std::string file(int rec) {
    ctx->run.units.close_all();
    return read_text(path(rec));
  }
  std::vector<std::string> lines(int rec) { return lines_of(file(rec)); }
};

}  // namespace trelk::run::testing
