// The heading of the report files: the banner with the version and the run's file
// names, and the date block with the local date and time of the run.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// Write the banner to the summary, runtime, results, compact-table and echo files, in
// this order (the first work of the input reader).
void BANNER(RunContext& ctx);

// Write the date block, with the local date and time of the run taken once (the
// context's fixed time when set, else the clock), to the runtime, compact-table,
// results, summary and echo files, in this order.
void RUNDATE(RunContext& ctx);

// The parts of a file name, split as a Windows path: the drive up to and including a
// colon that comes before any separator, the directory up to and including the last
// backslash or slash, the extension from the last dot of the remaining name. Each part
// without trailing blanks.
struct PathParts {
  std::string drive, dir, name, ext;
};
PathParts split_path(std::string_view path);

// The name of the system the engine was built for, as the banner's title line gives it
// ("Linux" on Linux); empty where the build knows none.
std::string_view system_name();

// The banner's title text: "  TRELK for SYSTEM, Version " (without a system, "  TRELK,
// Version "), which the version text follows.
std::string title_text();

// The lines of the blocks, for writing and for tests.
std::vector<std::string> banner_lines(std::string_view version);
std::vector<std::string> file_name_lines(std::string_view input, std::string_view echo,
                                         std::string_view results, std::string_view summary,
                                         std::string_view plot, std::string_view runtime);
std::vector<std::string> date_lines(const std::tm& t);

// The local date and time of the run: ctx.seams.fixed_time when set, else the clock.
std::tm run_time_of_day(const RunContext& ctx);

}  // namespace trelk::run
