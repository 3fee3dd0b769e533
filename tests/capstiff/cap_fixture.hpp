// A run context for the flexibility-estimation reports: the report channels opened on
// files of a fresh folder, the two point files named in FILENAMES, US customary units.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "capstiff/cap_channels.hpp"
#include "model/channels.hpp"
#include "common/fixture_util.hpp"
#include "report/common/labels.hpp"
#include "core/context.hpp"
#include "run/files.hpp"

namespace captest {

namespace fch = trelk::run::fch;

inline constexpr int kStiff = fch::STIFFPOINTS;
inline constexpr int kPush = fch::PUSHPOINTS;
inline constexpr int kTables = fch::RESULTTABLES;
inline constexpr int kSummary = fch::SUMMARYFILE;
inline constexpr int kStatus = fch::STATUSFILE;

inline std::string fixture(const std::string& name) {
  return trelk::testutil::read_file(std::string(TRELK_SOURCE_DIR) + "/tests/capstiff/fixtures/" + name);
}

// The numbers of a line, read as a stream of doubles (integers included).
inline std::vector<double> numbers(const std::string& line) {
  std::istringstream is(line);
  std::vector<double> v;
  double x;
  while (is >> x) v.push_back(x);
  return v;
}

class CapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = trelk::testutil::make_temp_dir("capstiff");
    ASSERT_FALSE(dir_.empty());
    ctx.run.workdir = dir_;
    ctx.run.filenames.records(trelk::model::frec::STIFFPOINTS) = "case.kpt";
    ctx.run.filenames.records(trelk::model::frec::PUSHPOINTS) = "case.ppt";
    ctx.run.filenames.loaded = true;
    us_units(false);
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kRuntime, kTables, kResults, kSummary, kStatus},
                                               ".txt"));
  }
  void TearDown() override {
    ctx.run.units.close_all();
    trelk::testutil::remove_dir(dir_);
  }

  // US customary units, forces reported in pounds or (kips) in kips.
  void us_units(bool kips) {
    ctx.run.numconst.unitsys = 1;
    ctx.run.anlctl.ctl(20) = kips ? 1 : 0;
    trelk::report::UNITLABELS(ctx, 1, kips ? 1 : 0);
  }

  std::string file(int ch) const { return trelk::testutil::channel_path(dir_, ch, ".txt"); }
  std::string stiff_path() const { return dir_ + "/case.kpt"; }
  std::string push_path() const { return dir_ + "/case.ppt"; }

  // Closes the channel and returns what was written to it.
  std::string contents(int ch) {
    ctx.run.units.close(ch);
    return trelk::testutil::read_file(file(ch));
  }
  std::vector<std::string> lines(int ch) { return trelk::testutil::lines_of(contents(ch)); }

  trelk::RunContext ctx;
  std::string dir_;
};

// A point record as the cap analyses write it, (5X,I5,2X,1P,7(G18.8,3X)), composed here
// in the E form: 5 blanks, the index in 5 columns, 2 blanks, each value in 18 columns.
inline std::string point_record(int index, const std::vector<double>& values) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "     %5d  ", index);
  std::string s = buf;
  for (double v : values) {
    std::snprintf(buf, sizeof buf, "%18.8E   ", v);
    s += buf;
  }
  return s + "\n";
}

}  // namespace captest
