// The failing malloc of the allocation-failure tests (failing_malloc.cpp).
#pragma once

namespace allocfail {

// Counts the allocations of the whole process from now on; the fail_at-th one fails (none
// with 0).
void arm(long fail_at);
// Stops counting; the allocations counted since arm.
long disarm();

// The file openings (fopen, and the streams made by fdopen on a descriptor that open
// opened) of the process while armed, in order: the count of
// allocations made before each (so that failing allocation `before + 1` fails that
// opening's own allocation, as glibc makes it first), the mode and the path (cut to
// kPathChars characters). Kept in a fixed table, without allocating; openings beyond
// kMaxOpenings are not kept.
inline constexpr int kMaxOpenings = 8192;
inline constexpr int kPathChars = 200;
struct Opening {
  long before;
  char mode[8];
  char path[kPathChars];
};
int openings();                  // the openings kept since arm
const Opening& opening(int i);   // 0 <= i < openings()

}  // namespace allocfail
