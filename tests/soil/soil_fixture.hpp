// Small soil profiles and pile types built directly in a run context, and the two report
// channels the soil lookups write their warnings to, opened on files of a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/tables.hpp"
#include "run/files.hpp"

namespace soiltest {

inline constexpr int kRuntimeFile = trelk::model::fch::RUNTIMEFILE;
inline constexpr int kResultsFile = trelk::model::fch::RESULTSFILE;

struct Layer {
  double top, bot;
  int code;
};

// Layers from the top; both curves get two points per layer at the layer's top and bottom.
inline void set_profile(trelk::RunContext& ctx, const std::vector<Layer>& layers) {
  trelk::testutil::set_layer_depths(ctx, layers);
}

// Point values of one curve column, point 1 first.
inline void set_column(trelk::model::FixedArray<double, 1, trelk::model::kMaxSoilPoints>& col,
                       const std::vector<double>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) col(static_cast<int>(i) + 1) = v[i];
}

using trelk::testutil::lines_of;
using trelk::testutil::read_file;

// A run context with the results and runtime files open in a fresh folder.
class SoilFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = trelk::testutil::make_temp_dir("soil");
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(ctx.run.units.open(kResultsFile, dir_ + "/results.out", trelk::io::Access::Write), 0);
    ASSERT_EQ(ctx.run.units.open(kRuntimeFile, dir_ + "/runtime.out", trelk::io::Access::Write), 0);
  }
  void TearDown() override {
    ctx.run.units.close_all();
    trelk::testutil::remove_dir(dir_);
  }
  // Closes both files and returns their contents.
  std::string results() {
    ctx.run.units.close(kResultsFile);
    return read_file(dir_ + "/results.out");
  }
  std::string runtime() {
    ctx.run.units.close(kRuntimeFile);
    return read_file(dir_ + "/runtime.out");
  }

  trelk::RunContext ctx;
  std::string dir_;
};

}  // namespace soiltest
