// The model arrays: the collection's extents and size, the allocation sets, injected
// failures, and memory that costs nothing until it is written.
#include "model/modelarrays.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"

using namespace trelk;
using namespace trelk::model;

namespace {

long resident_bytes() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  return resident * 4096;
}

TEST(ModelArrays, CollectionHasItsFixedSize) {
  auto ctx = std::make_unique<RunContext>();
  int count[4] = {0, 0, 0, 0};
  std::set<std::string> names;
  for (int set = 1; set <= 3; ++set) {
    ctx->run.arrays.visit_set(set, [&](const char* name, auto&, const auto&) {
      ++count[set];
      EXPECT_TRUE(names.insert(name).second) << name;
      EXPECT_LE(std::string(name).size(), 12u) << name;
    });
  }
  EXPECT_EQ(count[1], 25);
  EXPECT_EQ(count[2], 68);
  EXPECT_EQ(count[3], 22);

  int status = 0;
  ALLOCMODEL(*ctx, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 482813916u);
  EXPECT_EQ(ctx->run.alloc.count, 115);
  for (auto* a : {&ctx->run.arrays.NODERES, &ctx->run.arrays.NODERESA, &ctx->run.arrays.NODERESB}) {
    EXPECT_EQ(a->bytes(), 120108024u);
  }
  const std::size_t spare = ctx->run.arrays.NODEIFLG3.bytes() + ctx->run.arrays.GENSPARE1.bytes() +
                            ctx->run.arrays.GENSPARE2.bytes() + ctx->run.arrays.GENSPARE3.bytes() +
                            ctx->run.arrays.GENSPARE4.bytes() + ctx->run.arrays.GENSPAREN1.bytes() +
                            ctx->run.arrays.GENSPAREN2.bytes();
  EXPECT_EQ(spare, 8163264u);

  // 1-based, in the model's index order, pile slowest: the node-position arrays hold
  // 2500 piles, the per-pile arrays 2501 slots.
  ModelArrays& m = ctx->run.arrays;
  EXPECT_EQ(m.NODERES.upper(1), 2501);
  EXPECT_EQ(m.NODERES.upper(2), 207);
  EXPECT_EQ(m.NODERES.upper(3), 29);
  EXPECT_EQ(&m.NODERES(1, 207, 29) + 1, &m.NODERES(2, 1, 1));
  EXPECT_EQ(m.NODEXP.upper(1), 2500);
  EXPECT_EQ(m.NDDLOAD1.upper(2), 201);
  EXPECT_EQ(m.PHEADKGRP.upper(3), 6);
  EXPECT_EQ(m.DLDSET.upper(1), 2500);
  EXPECT_EQ(m.DLDSET.upper(2), 201);
  EXPECT_EQ(m.LAYNODE2.upper(2), 40);
  EXPECT_EQ(m.LSCURVEX.upper(2), 50);
  EXPECT_EQ(m.SMVPROFX.upper(2), 25);
  EXPECT_EQ(sizeof(m.PILEPROP(1)), 4u);
  EXPECT_EQ(sizeof(m.PILEX(1)), 8u);

  // The layered-soil sums start at 0 in every run.
  for (int p = 1; p <= kPileSlots; ++p)
    for (int l = 1; l <= kSoilLayers; ++l) ASSERT_EQ(m.LAYEQD2(p, l), 0.0);

  status = 32;
  FREEMODEL(*ctx, status);
  EXPECT_EQ(status, 32);  // freeing never changes the status
  EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u);
}

TEST(ModelArrays, FailureAnywhereLeavesNothingAllocated) {
  // The first and last array of each set, and one in the middle.
  for (long at : {1L, 7L, 25L, 26L, 60L, 93L, 94L, 100L, 115L}) {
    auto ctx = std::make_unique<RunContext>();
    ctx->run.alloc.fail_at = at;
    int status = 0;
    ALLOCMODEL(*ctx, status);
    EXPECT_EQ(status, kStatusAllocFail) << at;
    EXPECT_EQ(ctx->run.alloc.count, at) << at;  // nothing tried after the failure
    EXPECT_EQ(ctx->run.arrays.bytes_allocated(), 0u) << at;
    ctx->run.arrays.visit_all([&](const char* name, auto& a, const auto&) { EXPECT_FALSE(a.allocated()) << name; });
  }
  auto ctx = std::make_unique<RunContext>();
  ctx->run.alloc.fail_at = 116;  // beyond the collection
  int status = 0;
  ALLOCMODEL(*ctx, status);
  EXPECT_EQ(status, 0);
  FREEMODEL(*ctx, status);
}

// The collection takes about 460 MiB; a run writes only its piles' slots. Allocation
// must not touch the memory, also in the later runs of a process, after earlier runs
// freed their arrays and the heap has been used in between.
TEST(ModelArrays, AllocationDoesNotTouchTheMemory) {
  std::vector<std::unique_ptr<char[]>> churn;
  for (int run = 1; run <= 6; ++run) {
    auto ctx = std::make_unique<RunContext>();
    const long before = resident_bytes();
    int status = 0;
    ALLOCMODEL(*ctx, status);
    ASSERT_EQ(status, 0);
    const long grown = resident_bytes() - before;
    EXPECT_LT(grown, 64L << 20) << "run " << run << " made " << (grown >> 20) << " MiB resident";
    for (int i = 0; i < 200; ++i) churn.emplace_back(new char[1000 + 37 * i]);
    FREEMODEL(*ctx, status);
  }
}

}  // namespace
