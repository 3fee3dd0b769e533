// A slab solution built directly in a run context for the element, load and solver
// tests: the scratch files and the listing, log and trace open in a temporary folder,
// the counts and arrays set by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "model/array.hpp"
#include "slab/elemlib.hpp"
#include "slab/records.hpp"

namespace trelk::slabtest {

struct FeRun {
  std::string dir;
  RunContext ctx;
  slab::Slabsolution sol;
  model::Allocator alloc;

  FeRun() {
    dir = testutil::make_temp_dir("trelk_slabfe_");
    for (int ch : {slab::sch::FORT2, slab::sch::FORT3, slab::sch::FORT4}) {
      EXPECT_EQ(ctx.run.units.open(ch, dir + "/fort." + std::to_string(ch), io::Access::Write, io::Form::Unformatted), 0);
    }
    for (int ch : {slab::sch::SLABLIST, slab::sch::SLABLOG, slab::sch::SLABITER}) {
      EXPECT_EQ(ctx.run.units.open(ch, dir + "/fort." + std::to_string(ch), io::Access::Write), 0);
    }
  }
  ~FeRun() {
    ctx.run.units.close_all();
    testutil::remove_dir(dir);
  }
  // The text written so far to a formatted channel.
  std::string text(int ch) {
    ctx.run.units.flush(ch);
    return testutil::read_file(dir + "/fort." + std::to_string(ch));
  }
  // Sets the mesh counts (every other count zero) and allocates the mesh arrays.
  void mesh(int npoin, int nelem, int nnode, int ngaus = 2, int nmats = 1) {
    slab::Slabctl& c = sol.ctl;
    c.NPOIN = npoin;
    c.NELEM = nelem;
    c.NNODE = nnode;
    c.NGAUS = ngaus;
    c.NMATS = nmats;
    c.NEVAB = 6 * nnode;
    c.NEVMEM = 2 * nnode;
    c.NEVPLT = 3 * nnode;
    slab::Slabarrays& a = sol.a;
    ASSERT_TRUE(a.NODEXY.allocate(alloc, 2, npoin));
    ASSERT_TRUE(a.ELEMNODES.allocate(alloc, nnode, nelem));
    ASSERT_TRUE(a.ELEMMAT.allocate(alloc, nelem));
    ASSERT_TRUE(a.MATPROPS.allocate(alloc, 3, nmats));
    for (int e = 1; e <= nelem; ++e) a.ELEMMAT(e) = 1;
    slab::GAUSSPTS(sol);
  }
};

// The 8-node element with corners (x0, y0) and (x0 + lx, y0 + ly), nodes in the library
// order, placed as nodes first .. first + 7.
inline void rect8(FeRun& r, int e, int first, double x0, double y0, double lx, double ly) {
  for (int k = 1; k <= 8; ++k) {
    r.sol.a.ELEMNODES(k, e) = first + k - 1;
    r.sol.a.NODEXY(1, first + k - 1) = x0 + 0.5 * (slab::node_s(k) + 1.0) * lx;
    r.sol.a.NODEXY(2, first + k - 1) = y0 + 0.5 * (slab::node_t(k) + 1.0) * ly;
  }
}

}  // namespace trelk::slabtest
