// A model of a few piles built directly in a run context for the tests of the loads
// along the piles: the model arrays allocated, pile types, piles with their angles and
// head coordinates, distributed-load and soil-movement sets, and load-case records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "run/inputedit.hpp"

namespace nodeloadtest {

inline constexpr double kPi = 3.141592653589793;

class NodeLoadModel : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
    ctx->run.anlctl.model = 3;
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(*ctx, status);
  }

  // Pile type t of m increments and the given length.
  void type(int t, int m, double length) {
    ctx->tables.piletypes.PTNINC(t) = m;
    ctx->tables.piletypes.PTLENGTH(t) = length;
    ctx->tables.piletypes.PTINCLEN(t) = length / m;
  }

  // n piles, all of pile type t, vertical (beta = pi/2) at the origin.
  void piles(int n, int t = 1) {
    ctx->run.numconst.npiles = n;
    for (int p = 1; p <= n; ++p) {
      A().PILEPROP(p) = t;
      A().PILEBETA(p) = kPi / 2;
    }
  }

  // Set s of the given (depth, value) points; kind 'd' distributed load, 's' soil movement.
  void set(char kind, int s, const std::vector<std::pair<double, double>>& pts) {
    auto& n = kind == 'd' ? A().DLDSETN : A().SMVSETN;
    auto& v = kind == 'd' ? A().DLDSET : A().SMVSET;
    n(s) = static_cast<int>(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      v(s, static_cast<int>(i) + 1, 1) = pts[i].first;
      v(s, static_cast<int>(i) + 1, 2) = pts[i].second;
    }
  }

  // Appends a record to case k: kind 'd' distributed load, 's' soil movement.
  trelk::model::Dload& record(char kind, int k, int axis, int ini, int end, int inc, int sety, double fy,
                              int setz = 0, double fz = 0.0) {
    auto& cs = edit_input(*ctx).caseset.lcase(k);
    auto& cl = edit_input(*ctx).loadinput.lcase(k);
    if (ctx->input.runcount.ncases < k) edit_input(*ctx).runcount.ncases = k;
    if (cl.scale == 0.0) cl.scale = 1.0;
    int& count = kind == 'd' ? cs.ndload : cs.nsmove;
    ++count;
    trelk::model::Dload& d = kind == 'd' ? cl.dload(count) : cl.smove(count);
    d.AXIS = axis;
    d.INI_PILE = ini;
    d.END_PILE = end;
    d.INC_PILE = inc;
    d.SET_Y = sety;
    d.FACTOR_Y = fy;
    d.SET_Z = setz;
    d.FACTOR_Z = fz;
    return d;
  }

  trelk::model::ModelArrays& A() { return ctx->run.arrays; }

  std::unique_ptr<trelk::RunContext> ctx = std::make_unique<trelk::RunContext>();
};

}  // namespace nodeloadtest
