// A pile model built directly in a run context for the tests of the pile-head stiffness
// and the equivalent-stiffness file: the model arrays allocated, pile types with one
// section of linearly varying rigidity, vertical piles with their node positions, and
// the file set channels on files of a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/modelarrays.hpp"

namespace pheadktest {

// Column-major 1-based access to a small matrix held in a plain array.
template <int N>
struct M {
  double v[N * N] = {};
  double& operator()(int i, int j) { return v[(j - 1) * N + (i - 1)]; }
  double operator()(int i, int j) const { return v[(j - 1) * N + (i - 1)]; }
};

class PileModel : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
    ctx->run.anlctl.model = 3;
    dir = trelk::testutil::make_temp_dir("capstiff");
    ASSERT_FALSE(dir.empty());
    ctx->run.workdir = dir;
  }
  void TearDown() override {
    ctx->run.units.close_all();
    int status = 0;
    trelk::model::FREEMODEL(*ctx, status);
    trelk::testutil::remove_dir(dir);
  }

  trelk::model::ModelArrays& A() { return ctx->run.arrays; }

  // Pile type t: n increments over the given length; EI1 and EI2 vary linearly from the
  // head values to the tip values.
  void type(int t, int n, double length, double ei1_top, double ei1_tip, double ei2_top, double ei2_tip) {
    ctx->tables.piletypes.PTNINC(t) = n;
    ctx->tables.piletypes.PTLENGTH(t) = length;
    ctx->tables.piletypes.PTINCLEN(t) = length / n;
    ctx->tables.piletypes.PTNSECT(t) = 1;
    auto& ps = *ctx->tables.psecttables;
    ps.SECFROM(t, 1) = 0.0;
    ps.SECTO(t, 1) = length;
    ps.SECEI1.top(t, 1) = ei1_top;
    ps.SECEI1.bot(t, 1) = ei1_tip;
    ps.SECEI2.top(t, 1) = ei2_top;
    ps.SECEI2.bot(t, 1) = ei2_tip;
  }
  void type(int t, int n, double length, double ei) { type(t, n, length, ei, ei, ei, ei); }

  // Pile p of type t, vertical, head at x0, FIX connections; node positions along the
  // axis and vertically as the pile discretisation sets them.
  void pile(int p, int t, double x0 = 0.0) {
    if (ctx->run.numconst.npiles < p) ctx->run.numconst.npiles = p;
    A().PILEPROP(p) = t;
    A().PILEHEADX(p) = x0;
    A().PILECONN(p) = 2;
    A().PILECONNY(p) = 2;
    const int n = ctx->tables.piletypes.PTNINC(t);
    const double h = ctx->tables.piletypes.PTINCLEN(t);
    for (int k = 0; k <= n; ++k) {
      A().NODEXP(p, k + 1) = x0 + k * h;
      A().NODEDEPTH(p, k + 1) = x0 + k * h;
    }
  }

  // Names.dat record 19 (the equivalent-stiffness file) set to the given name.
  void name_eqstiff(const std::string& name) {
    ctx->run.filenames.records(19) = name;
    ctx->run.filenames.loaded = true;
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::unique_ptr<trelk::RunContext> ctx = std::make_unique<trelk::RunContext>();
  std::string dir;
};

}  // namespace pheadktest
