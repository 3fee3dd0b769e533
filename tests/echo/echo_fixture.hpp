// A run context for the echo tests: the model arrays allocated, the unit names of a unit
// system, the echo and plot files opened in a fresh folder, and helpers that put pile rows
// into the input tables as the input reader (after the unit conversion) leaves them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "echo/channels.hpp"
#include "model/modelarrays.hpp"
#include "report/common/labels.hpp"

namespace echotest {

using trelk::RunContext;

inline constexpr int kEcho = trelk::echo::kEchoFile;
inline constexpr int kPlot = trelk::echo::kPlotFile;

// A spatial pile row: the ten integers and the fourteen reals of the input (lengths in
// internal units).
struct Row3 {
  int conn = 2, conny = 2, prop = 1, pyset = 0, lsuser = 0, truser = 0, rfl = 0, col8 = 0, lsgen = 0, trgen = 0;
  double spz = 0.0, spy = 0.0, p0 = 1.0, y0 = 1.0, p2 = 1.0, y2 = 1.0, axfac = 1.0;
  double x = 0.0, y = 0.0, z = 0.0, alpha = 0.0, beta = 90.0, theta = 0.0, ground = 0.0;
};

// A planar pile row: seven integers and nine reals.
struct Row2 {
  int conn = 2, nrow = 1, prop = 1, pyset = 0, lsuser = 0, rfl = 0, lsgen = 0;
  double spring = 0.0, spacing = 0.0, pm = 1.0, ym = 1.0, axfac = 1.0;
  double vert = 0.0, hor = 0.0, slope = 0.0, ground = 0.0;
};

class EchoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    units(1, 3);
    dir_ = trelk::testutil::make_temp_dir("echo");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(ctx, dir_, {kEcho, kPlot}, ".txt"));
  }
  void TearDown() override {
    ctx.run.units.close_all();
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
    trelk::testutil::remove_dir(dir_);
  }

  // Unit system (1 US customary, 2 SI, 3 consistent) and model word (2 or 3), with the
  // unit names the input reader sets for them; kips optional.
  void units(int sys, int model, int kips = 0) {
    ctx.run.numconst.unitsys = sys;
    ctx.run.anlctl.ctl(1) = sys;
    ctx.run.anlctl.ctl(2) = model;
    ctx.run.anlctl.ctl(20) = kips;
    ctx.run.anlctl.model = model;
    trelk::report::UNITLABELS(ctx, sys == 1 ? 1 : (sys == 2 ? -1 : 0), kips);
  }

  void rows3(const std::vector<Row3>& rows) {
    auto& A = ctx.run.arrays;
    const int n = static_cast<int>(rows.size());
    ctx.run.numconst.nrow3d = ctx.run.numconst.npiles = n;
    for (int i = 1; i <= n; ++i) {
      const Row3& r = rows[static_cast<std::size_t>(i - 1)];
      const int iv[] = {r.conn, r.conny, r.prop, r.pyset, r.lsuser, r.truser, r.rfl, r.col8, r.lsgen, r.trgen};
      const double rv[] = {r.spz, r.spy, r.p0, r.y0, r.p2, r.y2, r.axfac, r.x, r.y, r.z, r.alpha, r.beta, r.theta, r.ground};
      for (int j = 1; j <= 10; ++j) A.PILEINP3D(i, j) = iv[j - 1];
      for (int j = 1; j <= 14; ++j) A.PILEINPR3D(i, j) = rv[j - 1];
    }
  }

  void rows2(const std::vector<Row2>& rows) {
    auto& A = ctx.run.arrays;
    const int n = static_cast<int>(rows.size());
    ctx.run.numconst.nrow2d = ctx.run.numconst.npiles = n;
    for (int i = 1; i <= n; ++i) {
      const Row2& r = rows[static_cast<std::size_t>(i - 1)];
      const int iv[] = {r.conn, r.nrow, r.prop, r.pyset, r.lsuser, r.rfl, r.lsgen};
      const double rv[] = {r.spring, r.spacing, r.pm, r.ym, r.axfac, r.vert, r.hor, r.slope, r.ground};
      for (int j = 1; j <= 7; ++j) A.PILEINP2D(i, j) = iv[j - 1];
      for (int j = 1; j <= 9; ++j) A.PILEINPR2D(i, j) = rv[j - 1];
    }
  }

  std::string file(int ch) const { return trelk::testutil::channel_path(dir_, ch, ".txt"); }
  // Closes the channel and returns what was written to it.
  std::string contents(int ch) {
    ctx.run.units.close(ch);
    return trelk::testutil::read_file(file(ch));
  }
  std::vector<std::string> lines(int ch) { return trelk::testutil::lines_of(contents(ch)); }

  RunContext ctx;
  std::string dir_;
};

// A block of a golden file under tests/echo/fixtures: a line "### name" opens the block
// of that name, and its lines follow exactly as the report holds them, each with its line
// end, up to the next "###" line or the end of the file. Fails the test when missing.
inline std::string golden_block(const std::string& file, const std::string& name) {
  const std::string text =
      trelk::testutil::read_file(std::string(TRELK_SOURCE_DIR) + "/tests/echo/fixtures/" + file);
  const std::string mark = "### " + name + "\n";
  std::size_t at = text.rfind(mark, 0) == 0 ? 0 : text.find("\n" + mark);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no block " << name << " in " << file;
    return "";
  }
  if (at != 0) ++at;
  const std::size_t from = at + mark.size();
  const std::size_t to = text.find("\n###", from - 1);
  return text.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

}  // namespace echotest
