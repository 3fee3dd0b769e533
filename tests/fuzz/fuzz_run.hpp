// The run folder and the whole-run call shared by the fuzz targets.
//
// Each input is written as the input data file of a run folder made once per process (a
// fresh folder under TMPDIR with its Names.dat), and a run context runs the analysis on it
// as a call of the entry point does: Names.dat, the file set, the input reader with its
// checks, the unit conversion and everything after it. A run must end in order with a
// status; a crash, a sanitizer report, an exception other than running out of memory, the
// internal-error status, a number that is not finite printed in the echo (NAME.ech), or a
// run that does not end within libFuzzer's -timeout is a finding. The folder goes when the
// process ends, also after a finding.
#pragma once

#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "run/driver.hpp"

namespace trelk::fuzz {

// The run folder of this process ("" before init_run_dir).
inline std::string& run_dir() {
  static std::string dir;
  return dir;
}

inline void remove_run_dir() {
  std::error_code ec;
  if (!run_dir().empty()) std::filesystem::remove_all(run_dir(), ec);
}

inline void put(const std::string& name, const char* data, std::size_t size) {
  std::ofstream f(run_dir() + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(data, static_cast<std::streamsize>(size));
}

// Makes the run folder with its Names.dat: the version, three reserved records, the input
// data file and the 23 files of the run, all relative to the run folder.
inline void init_run_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/trelk-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror("trelk fuzz: cannot make the run folder");
    std::abort();
  }
  run_dir() = tmpl;
  std::atexit(remove_run_dir);
  __sanitizer_set_death_callback(remove_run_dir);
  const std::vector<std::string> names = {
      "in.dat",  "out.ech", "out.res", "out.sum",  "out.plt", "out.log", "out.sta", "out.tab",
      "out.prg", "out.ltr", "out.kpt", "out.ppt",  "out.pls", "out.stop", "out.eqk", "out.eqm",
      "out.wrn", "out.itr", "out.tzd", "out.crv",  "out.kdp", "out.sms", "out.mcv", "out.tzl"};
  std::string text = "TRELK 1.0\n\n\n\n";
  for (const auto& n : names) text += n + "\n";
  put("Names.dat", text.data(), text.size());
  // As a host writes its own: writable by its owner alone (the engine follows no other).
  std::error_code ec;
  std::filesystem::permissions(run_dir() + "/Names.dat",
                               std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove, ec);
}

inline std::string read_whole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The first word of a report that is how the number formats print a value that is not
// finite ("NaN", "Inf", "Infinity", signed), or "".
inline std::string nonfinite_word(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < n && text[j] != ' ' && text[j] != '\n' && text[j] != '\r') ++j;
    std::string w = text.substr(i, j - i);
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.erase(0, 1);
    if (w == "NaN" || w == "Inf" || w == "Infinity") return text.substr(i, j - i);
    i = j;
  }
  return "";
}

// Whether the input itself holds such a word (in a title or a name, which the echo
// copies; a number field cannot hold one).
inline bool names_nonfinite(const std::string& input) {
  std::string low(input);
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return low.find("nan") != std::string::npos || low.find("inf") != std::string::npos;
}

// One whole run on the input; prepare sets up the context before the run. Aborts (a
// finding) when the run ends by an exception other than an allocation failure or without
// a status.
inline void run_one(const std::uint8_t* data, std::size_t size, const std::function<void(RunContext&)>& prepare) {
  put("in.dat", reinterpret_cast<const char*>(data), size);
  int status = -1;
  try {
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = run_dir();
    ctx->seams.clock = [] { return 0.0; };
    prepare(*ctx);
    run::RUNANALYSIS(*ctx, status);
  } catch (const std::bad_alloc&) {
    return;  // the entry point reports this as an allocation failure
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelk fuzz: the run ended by an exception: %s\n", e.what());
    std::abort();
  }
  // The internal-error status is the engine's own fault (an index outside its array, a
  // malformed format template), never the input's.
  if (status < 0 || status == kStatusInternalError) {
    std::fprintf(stderr, "trelk fuzz: the run ended with status %d\n", status);
    std::abort();
  }
  // The echo prints the input as the analysis takes it: a number that is not finite there
  // comes from a value the input checks let through.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string echo = read_whole(run_dir() + "/out.ech");
  const std::string word = nonfinite_word(echo);
  if (!word.empty() && !names_nonfinite(input)) {
    std::fprintf(stderr, "trelk fuzz: the echo prints the number \"%s\"\n", word.c_str());
    std::abort();
  }
}

}  // namespace trelk::fuzz
