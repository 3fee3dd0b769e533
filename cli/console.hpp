// The console of a run: the help, the signals, and the engine's run on its own thread
// while this one shows the progress and turns Ctrl-C into a stop request.
#pragma once

#include <cstdio>
#include <string>

#include "runfiles.hpp"

namespace trelk::cli {

// The usage line, the first line of the help and of the answer to a wrong use.
inline constexpr const char* kUsageLine = "usage: trelk [-d DIR] [--] INPUT\n";

void usage(std::FILE* out);
// Ctrl-C asks the engine to stop (a second one ends the program); a console that goes
// away does not end the run.
void install_signals();
// Runs the engine in the run folder and shows its progress on standard error until it
// returns. Its status, or -1 (with the reason said) when the folder cannot be entered.
int run_engine(const Run& run);

// The progress record as one line: its non-empty lines, trimmed, joined.
std::string progress_text(const std::string& content);
// The live status line in at most width columns.
std::string status_line(double secs, const std::string& text, std::size_t width);

}  // namespace trelk::cli
