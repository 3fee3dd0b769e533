// The failing malloc of the allocation-failure tests (failing_malloc.cpp).
#pragma once

namespace allocfail {

// Counts the allocations of the whole process from now on; the fail_at-th one fails (none
// with 0).
void arm(long fail_at);
// Stops counting; the allocations counted since arm.
long disarm();

}  // namespace allocfail
