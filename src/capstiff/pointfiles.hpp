// The two point files of a flexibility estimation (STIFFPOINTS, PUSHPOINTS): opening them
// under their names of FILENAMES, reading their records back, and the orderly end of the
// run when one of them cannot be opened or read.
#pragma once

#include <span>
#include <string_view>

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// Open STIFFPOINTS (channel 11) for writing. The file always starts empty, so the records
// of a case never follow those of an earlier case. Returns 0 or a positive error code.
int open_stiffpoints(RunContext& ctx);

// Open PUSHPOINTS (channel 12) for writing, empty. Returns 0 or a positive error code.
int open_pushpoints(RunContext& ctx);

// Open channel ch on the file named by Names.dat record rec for reading from its start.
// Returns 0 or a positive error code.
int open_points_read(RunContext& ctx, int ch, int rec);

// Read the next record of channel ch in free format: an integer, then values.size() reals
// (values after them are ignored). False when the file ends first or a value does not read
// as the number it must be; index and values are then undefined.
bool read_point(RunContext& ctx, int ch, int& index, std::span<double> values);

// The file of record rec cannot be opened (what = "OPENED") or read (what = "READ"):
// close channel ch, write the file-error message naming the file to RUNTIMEFILE, and set
// the file-error status.
void point_file_error(RunContext& ctx, int ch, int rec, std::string_view what, int& status);

}  // namespace trelk::capstiff
