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

// True when the two paths name the same file (the same resolved path, or the same file
// on disk). Stages that make file names of their own check them against the file set
// with it.
bool same_file(const std::string& a, const std::string& b);

}  // namespace trelk::run
