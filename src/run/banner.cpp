/*
 * Builds the report heading as vectors of text lines and writes them to the run's output channels.
 * BANNER fixes the version text to 12 characters. It writes the banner block alone to the summary
 * file, a short title to the runtime file, and the banner and file-name blocks to the results,
 * compact-table and echo files. RUNDATE reads the time once and writes the same date block to five
 * files. split_path takes file names apart as Windows paths for the file-name block.
 */
#include "run/banner.hpp"

#include <cstdio>

#include "core/context.hpp"
#include "run/files.hpp"
#include "shared/logtexts.hpp"

namespace trelk::run {

namespace {

// Channels of the files that carry the heading.
constexpr int kRuntime = fch::RUNTIMEFILE;
constexpr int kResultTables = fch::RESULTTABLES;
constexpr int kResults = fch::RESULTSFILE;
constexpr int kSummary = fch::SUMMARYFILE;
constexpr int kEcho = fch::ECHOFILE;

// Indexed by tm_mon, which runs from 0 for January to 11.
constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Strips trailing blanks only; tabs and leading blanks stay.
std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// Truncates or pads with blanks to exactly n characters, so "1.0" with n 12 becomes "1.0" and nine
// blanks.
std::string fixed(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

void write_lines(RunContext& ctx, int ch, const std::vector<std::string>& lines) {
  for (const auto& l : lines) ctx.run.units.write_line(ch, l);
}

// Zero-pads to two digits, so 7 gives "07"; a wider value prints in full.
std::string two_digits(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

// Chosen at compile time; a platform matching none of the checks gets the empty name, which
// title_text turns into the title without a system.
std::string_view system_name() {
#if defined(__linux__)
  return "Linux";
#elif defined(__APPLE__)
  return "macOS";
#elif defined(__FreeBSD__)
  return "FreeBSD";
#elif defined(_WIN32)
  return "Windows";
#else
  return "";
#endif
}

std::string title_text() {
  const std::string_view sys = system_name();
  return sys.empty() ? std::string("  TRELK, Version ") : "  TRELK for " + std::string(sys) + ", Version ";
}

PathParts split_path(std::string_view path) {
  PathParts p;
  std::string_view rest = path;
  const std::size_t sep0 = rest.find_first_of("\\/");
  const std::size_t colon = rest.find(':');
  // A colon is a drive only before the first separator: "C:\a\b.dat" gives drive "C:", dir "\a\",
  // name "b", ext ".dat", while in "d/x:y" the colon stays in the name.
  if (colon != std::string_view::npos && (sep0 == std::string_view::npos || colon < sep0)) {
    p.drive = rtrim(rest.substr(0, colon + 1));
    rest.remove_prefix(colon + 1);
  }
  const std::size_t sep = rest.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    p.dir = rtrim(rest.substr(0, sep + 1));
    rest.remove_prefix(sep + 1);
  }
  // The last dot splits the rest, so "a.b.c" gives name "a.b" and ext ".c"; without a dot ext
  // stays empty.
  const std::size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    p.name = rtrim(rest.substr(0, dot));
    p.ext = rtrim(rest.substr(dot));
  } else {
    p.name = rtrim(rest);
  }
  return p;
}

std::vector<std::string> banner_lines(std::string_view version) {
  // A 5-blank margin plus 73 signs makes each rule 78 characters wide.
  const std::string rule = std::string(5, ' ') + std::string(73, '=');
  const std::string pad(20, ' ');
  return {
      rule,
      "",
      pad + title_text() + fixed(version, 12),
      "",
      pad + "    Analysis of a Group of Piles",          // 32 characters after the margin
      pad + " Subjected to Axial and Lateral Loading",  // 39 characters after the margin
      "",
      rule,
      "",
      "",
  };
}

std::vector<std::string> file_name_lines(std::string_view input, std::string_view echo,
                                         std::string_view results, std::string_view summary,
                                         std::string_view plot, std::string_view runtime) {
  auto name_ext = [](std::string_view f) {
    const PathParts p = split_path(f);
    return p.name + p.ext;
  };
  // Only the input file contributes drive and directory; every other file shows its name and
  // extension alone.
  const PathParts in = split_path(input);
  const std::string m(5, ' ');
  return {
      m + "Path to file locations      : " + in.drive + in.dir,
      m + "Name of input data file     : " + in.name + in.ext,
      m + "Name of output echo file    : " + name_ext(echo),
      m + "Name of output results file : " + name_ext(results),
      m + "Name of output summary file : " + name_ext(summary),
      m + "Name of plot output file    : " + name_ext(plot),
      m + "Name of runtime file        : " + name_ext(runtime),
      "",
      "",
  };
}

std::vector<std::string> date_lines(const std::tm& t) {
  const std::string rule = std::string(5, ' ') + std::string(73, '-');
  int mon = t.tm_mon;
  // A month outside 0 to 11 prints as January rather than indexing past the table.
  if (mon < 0 || mon > 11) mon = 0;
  char year[16];
  std::snprintf(year, sizeof year, "%4d", t.tm_year + 1900);
  const std::string date = std::string(15, ' ') + TRELK_TEXT_DATE "  " + kMonths[mon] + " " + two_digits(t.tm_mday) +
                           ", " + year + std::string(5, ' ') + "Time:  " + two_digits(t.tm_hour) + ":" +
                           two_digits(t.tm_min) + ":" + two_digits(t.tm_sec);
  return {rule, std::string(26, ' ') + TRELK_TEXT_DATE_BLOCK, rule, "", date};
}

std::tm run_time_of_day(const RunContext& ctx) {
  // Tests set fixed_time to get a reproducible date block.
  if (ctx.seams.fixed_time) return *ctx.seams.fixed_time;
  std::tm t{};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &t);
  return t;
}

void BANNER(RunContext& ctx) {
  const Filenames& f = ctx.run.filenames;
  // Fixed here and again in banner_lines, so runtime and banner show the same 12-character text.
  const std::string version = fixed(f.records(frec::VERSION), 12);
  const auto block_b = banner_lines(version);
  const auto block_n = file_name_lines(f.name(frec::INPUTDATA), f.name(frec::ECHOFILE), f.name(frec::RESULTSFILE),
                                       f.name(frec::SUMMARYFILE), f.name(frec::PLOTFILE), f.name(frec::RUNTIMEFILE));

  write_lines(ctx, kSummary, block_b);

  ctx.run.units.write_line(kRuntime, "");
  ctx.run.units.write_line(kRuntime, std::string(10, ' ') + title_text() + version);
  ctx.run.units.write_line(kRuntime, "");
  // The runtime heading is flushed before any later output is written.
  ctx.run.units.flush(kRuntime);

  for (int ch : {kResults, kResultTables, kEcho}) {
    write_lines(ctx, ch, block_b);
    write_lines(ctx, ch, block_n);
  }
}

void RUNDATE(RunContext& ctx) {
  // The time is read once, so every file shows the same date and time.
  const auto lines = date_lines(run_time_of_day(ctx));
  for (int ch : {kRuntime, kResultTables, kResults, kSummary, kEcho}) write_lines(ctx, ch, lines);
}

}  // namespace trelk::run
