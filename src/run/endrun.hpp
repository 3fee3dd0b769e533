// End of a run: the end message of the run status, the timing report, the stop notice,
// the summary copy and the closing of every file that stays open during a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// The message lines of a run status, as written into the runtime file (each begins
// with the blank of a free-format line). Values outside the table get the error heading
// and a line with the value and ", UNKNOWN CODE".
std::vector<std::string> end_message(int status);

// Length of a line taken as 120 characters, without its trailing blanks; 1 when all
// 120 are blank.
int TRIMLEN120(std::string_view line);

// Close the run: the stop notice into the results and summary files (status 4), the
// summary scratch appended to the summary file, every file of the run closed with its
// writes checked; then the end message into the runtime file, followed by the time report
// (TIMEREPORT's lines; ELAPSED, the run's time, takes in the time the closing took: a
// report into a pipe may wait there for its reader), and the runtime file closed. A write
// of any file of the run that failed, or memory that ran out on the way, turns a status of
// a completed or stopped run into the file-error status (its end message names the file
// and why: a FIFO that no process reads, one that took nothing within the pipe wait, a
// full file system or a device error) or the allocation-failure
// status; an earlier failure's status stands. The status is final before the end message
// is written, so that the message and the status the host sees always agree: an ending
// that does not land whole in the runtime file is cut off again.
void ENDMSG(RunContext& ctx, int& status);

}  // namespace trelk::run
