// A run context for the planar report tests: the report channels open on files of a
// fresh folder, PILESCRATCH named (the report opens it itself), and pile rows built
// directly in the node and pile-head records, as the planar cap analysis's final pass
// would leave them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "report/shared/channels.hpp"
#include "report/spatial/report_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::testreport {

// Values of pile i: head(i, set, k) gives value k of the global (set 2, k = 1 to 7) and
// pile-axes (set 1, k = 1 to 6) head values; node(i, k, q) quantity q at node k.
using HeadFn = std::function<double(int, int, int)>;
using NodeFn = std::function<double(int, int, int)>;

// The quantities the planar pile solution fills.
inline const std::vector<int> kPlanarQuantities = {1, 2, 5, 6, 9, 12, 15, 18, 19, 20, 22, 24, 25, 26, 28};

class PlanarFixture : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 19}, ".txt"));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ".txt");
    ctx->run.units.close(13);
    ctx->run.ompctl.THRLIMIT = 0;
    ctx->run.anlctl.axvarflag = 1;
    ctx->state.casecount.caseno = 1;
    ctx->state.casecount.combno = 0;
    for (int q = 1; q <= 25; ++q) {
      edit_input(*ctx).caseset.lcase(1).resultsel(q) = 1;
      edit_input(*ctx).caseset.lcomb(1).resultsel(q) = 1;
      edit_input(*ctx).runcount.envcasesel(q) = 1;
      edit_input(*ctx).runcount.envcombsel(q) = 1;
    }
  }

  // US customary (1) or SI (2) units, planar model.
  void planar_units(int unitsys, int kips) { units(unitsys, kips, 2); }

  void pile_type(int t, int inc, double h) {
    ctx->tables.piletypes.PTNINC(t) = inc;
    ctx->tables.piletypes.PTINCLEN(t) = h;
  }

  // n pile rows, pile i of type types[i-1] (type 1 when the list is shorter); the envelope
  // arrays get the current values times 0.5 (minimum) and 2 (maximum).
  void build(int n, const HeadFn& head, const NodeFn& node, const std::vector<int>& types = {}) {
    auto& a = ctx->run.arrays;
    ctx->run.numconst.npiles = n;
    for (int i = 1; i <= n; ++i) {
      const int t = static_cast<std::size_t>(i) <= types.size() ? types[static_cast<std::size_t>(i - 1)] : 1;
      a.PILEPROP(i) = t;
      a.PILELSUSER(i) = 0;
      const int inc = ctx->tables.piletypes.PTNINC(t);
      for (int k = 1; k <= 13; ++k) {
        a.PHEADVAL2(i, k) = k <= 7 ? head(i, 2, k) : 0.0;
        a.PHEADVAL1(i, k) = k <= 6 ? head(i, 1, k) : 0.0;
        a.PHEADMIN2(i, k) = 0.5 * a.PHEADVAL2(i, k);
        a.PHEADMIN1(i, k) = 0.5 * a.PHEADVAL1(i, k);
        a.PHEADMAX2(i, k) = 2.0 * a.PHEADVAL2(i, k);
        a.PHEADMAX1(i, k) = 2.0 * a.PHEADVAL1(i, k);
      }
      for (int s = 1; s <= model::kNodeSlots; ++s)
        for (int q = 1; q <= 29; ++q) a.NODERES(i, s, q) = a.NODERESA(i, s, q) = a.NODERESB(i, s, q) = 0.0;
      for (int k = 0; k <= inc; ++k)
        for (int q : kPlanarQuantities) {
          const double v = node(i, k, q);
          a.NODERES(i, k + 4, q) = v;
          a.NODERESA(i, k + 4, q) = 0.5 * v;
          a.NODERESB(i, k + 4, q) = 2.0 * v;
        }
    }
  }

  std::string scratch() { return testutil::read_file(testutil::channel_path(dir_, 13, ".txt")); }
};

inline int count_of(const std::string& text, const std::string& what) {
  int k = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++k;
  return k;
}

inline bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

}  // namespace trelk::testreport
