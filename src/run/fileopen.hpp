// Opening a file of the run's set by its record of Names.dat. Every stage that opens or
// reopens a file during the run (scratch files read back, point files, the equivalent
// stiffness file) takes the name from FILENAMES through these two routines, so this
// header belongs to the floor that every subsystem may include.
#pragma once

#include <string>

#include "io/units.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// The path by which record r's file is opened: its name without trailing blanks,
// relative names taken relative to the run's working folder. Empty when the name is.
std::string file_path(const RunContext& ctx, int r);

// Open channel c on the file named by record r. Returns 0 or a positive error code
// (also for an empty name).
int open_file(RunContext& ctx, int c, int r, io::Access access, io::Form form = io::Form::Formatted,
              bool big_buffer = false);

}  // namespace trelk::run
