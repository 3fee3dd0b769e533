// A run context for tests of the load-case run with a scripted cap analysis: the model
// arrays allocated, a fresh run folder in which every file of the set is named
// f<channel>.txt, the files that stay open for the whole run opened there, a spatial
// model in US units with the first title line given, and a run clock that moves only when
// the test moves now_. The test installs its own ctx.seams.capsolve in its SetUp after
// calling this one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"

namespace loadruntest {

class LoadRunFixture : public ::testing::Test {
 protected:
  // tag names the temporary folder; title is the first title line of the run.
  LoadRunFixture(std::string tag, std::string title) : tag_(std::move(tag)), title_(std::move(title)) {}

  void SetUp() override {
    namespace fch = trelk::model::fch;
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    dir_ = trelk::testutil::make_temp_dir(tag_);
    ASSERT_FALSE(dir_.empty());
    ctx.run.workdir = dir_;
    for (const auto& f : trelk::model::kFileSet)
      ctx.run.filenames.records(f.record) = "f" + std::to_string(f.channel) + ".txt";
    for (int ch : {fch::RUNTIMEFILE, fch::RESULTSFILE, fch::SUMMARYFILE, fch::RESULTTABLES, fch::STATUSFILE,
                   fch::SUMMARYSCR, fch::ITERTRACE, fch::ECHOFILE, fch::STIFFDUMP, fch::CURVEDATA}) {
      ASSERT_EQ(ctx.run.units.open(ch, path(ch), trelk::io::Access::Write), 0);
    }
    ctx.run.anlctl.model = 3;
    ctx.run.anlctl.title1 = title_;
    ctx.run.numconst.unitsys = 1;
    ctx.run.numconst.pi = 3.141592653589793;
    trelk::report::UNITLABELS(ctx, 1, 0);
    ctx.run.ompctl.ELAPSED = 100.0;
    ctx.seams.clock = [this] { return now_; };
  }
  void TearDown() override {
    ctx.run.units.close_all();
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
    trelk::testutil::remove_dir(dir_);
  }

  // The file of channel ch in the run folder, and its text once the channel is closed.
  std::string path(int ch) const { return dir_ + "/f" + std::to_string(ch) + ".txt"; }
  std::string text(int ch) {
    ctx.run.units.close(ch);
    return trelk::testutil::read_file(path(ch));
  }

  trelk::RunContext ctx;
  std::string dir_;
  double now_ = 100.0;

 private:
  std::string tag_, title_;
};

}  // namespace loadruntest
