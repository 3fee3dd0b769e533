// What trelk prints after the run, read from the run's files: the end message, the reason
// of an error, the analyses not completed, and the report files written.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "runfiles.hpp"

namespace trelk::cli {

// The stage files of the cap slab in the run folder with their modification times
// (seconds, nanoseconds), by path.
using SlabSnapshot = std::vector<std::pair<fs::path, std::pair<long long, long>>>;
SlabSnapshot slab_files(const Run& r);

// Prints the listing of a run that ended with status (slab_before: the slab files of the
// folder before the run).
void print_listing(const Run& run, int status, const SlabSnapshot& slab_before);

}  // namespace trelk::cli
