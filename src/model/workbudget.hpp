// A bound on the work of one run, for a caller that must see every run end within a known
// time whatever its input (the analysis fuzz target). The analysis polls the host's stop
// request at every cap iteration and between its runs; with a bound set, the poll after the
// last one allowed answers as a stop request, so the run ends in order with the stopped
// status. No bound is set in a real run.
#pragma once

namespace trelk::model {

struct Workbudget {
  long max_polls = 0;  // stop polls allowed; 0 sets no bound
  long polls = 0;      // stop polls made so far

  // Counts one poll; true when it goes beyond the bound.
  bool spent() {
    ++polls;
    return max_polls > 0 && polls > max_polls;
  }
};

}  // namespace trelk::model
