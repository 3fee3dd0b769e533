// A run context with the model arrays allocated and the report channels opened on files
// of a fresh folder, for the tests of the result reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"

namespace trelk::testreport {

class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testutil::make_temp_dir("trelk_report_");
    ASSERT_FALSE(dir_.empty());
    int status = 0;
    model::ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {13, 14, 16, 18, 30}, ".txt"));
  }
  void TearDown() override {
    ctx->run.units.close_all();
    int status = 0;
    model::FREEMODEL(*ctx, status);
    testutil::remove_dir(dir_);
  }

  // unitsys 1 US customary, 2 SI, 3 consistent units; kips: the force-unit switch.
  void units(int unitsys, int kips, int model = 3) {
    ctx->run.numconst.unitsys = unitsys;
    ctx->run.anlctl.ctl(20) = kips;
    ctx->run.anlctl.model = model;
    report::UNITLABELS(*ctx, unitsys == 1 ? 1 : (unitsys == 2 ? -1 : 0), kips);
    report::COLLABELS(*ctx, model);
  }

  // The whole text written to a channel (which is closed first).
  std::string text(int ch) {
    ctx->run.units.close(ch);
    return testutil::read_file(testutil::channel_path(dir_, ch, ".txt"));
  }

  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
  std::string dir_;
};

}  // namespace trelk::testreport
