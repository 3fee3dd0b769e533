// A run context for the embedded-cap member: two piles, so the member takes slot 3, one
// input pile type, so the member's type is 2; the model arrays allocated; the results
// and runtime files opened in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/capmember.hpp"
#include "capstiff/cap_channels.hpp"
#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "model/modelarrays.hpp"
#include "run/inputedit.hpp"

namespace captest {

using trelk::RunContext;

inline constexpr int kMember = 3;
inline constexpr int kMemberType = 2;

struct Layer {
  double top, bot;
  int code = 1;
};

class MemberFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
    dir_ = trelk::testutil::make_temp_dir("capmember");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(trelk::testutil::open_channels(*ctx, dir_, {kRuntime, kResults}, ".out"));
    ctx->run.numconst.npiles = 2;
    ctx->run.numconst.unitsys = 1;
    edit_input(*ctx).arrangeinput.ntypes = 1;
    ctx->tables.unitnames.ULEN3 = " IN";
    auto& A = ctx->run.arrays;
    A.PILEBETA(kMember) = std::acos(-1.0) / 2;
    A.PILENROW(kMember) = 1.0;
    A.PFACTP1(kMember) = A.PFACTY1(kMember) = 1.0;
  }
  void TearDown() override {
    ctx->run.units.close_all();
    trelk::testutil::remove_dir(dir_);
    int status = 0;
    trelk::model::FREEMODEL(*ctx, status);
  }

  // The member: head level x0, length L in n increments (also its pile type's tables).
  void member(double x0, double L, int n) {
    auto& A = ctx->run.arrays;
    A.PILEX(kMember) = x0;
    A.PILEHEADX(kMember) = x0;
    ctx->tables.capmemgeom.headx = x0;
    ctx->tables.capmemgeom.thick = L;
    edit_input(*ctx).cappassin.nincr = n;
    ctx->tables.piletypes.PTLENGTH(kMemberType) = L;
    ctx->tables.piletypes.PTNINC(kMemberType) = n;
    ctx->tables.piletypes.PTINCLEN(kMemberType) = L / n;
  }
  void layers(const std::vector<Layer>& ls) { trelk::testutil::set_layer_depths(*ctx, ls); }

  int first(int k) const { return ctx->run.arrays.LAYNODE2(kMember, k); }
  int last(int k) const { return ctx->run.arrays.LAYNODE1(kMember, k); }

  // Closes the channel and returns the file's content.
  std::string text(int ch) {
    ctx->run.units.close(ch);
    return trelk::testutil::read_file(trelk::testutil::channel_path(dir_, ch, ".out"));
  }

  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
  std::string dir_;
};

}  // namespace captest
