// The report words of the spatial result report: the print option and node interval of
// the load case or combination being reported (the cap analysis copies them from the
// case's settings just before it calls the report), and the status a report leaves when
// one of its files cannot be opened or written.
#pragma once

namespace trelk::model {

struct Reportwords {
  int PRINTOPT = 0;   // 0 cap only, 1 also the pile heads, 2 also along the piles
  int PRINTSTEP = 0;  // node interval m of the along-pile rows (nodes 0, m, 2m, ...)
  // 0, or the file-error status of the last report that failed. The report has no status
  // argument of its own; its caller moves this into the run's status word and ends the
  // load-case run as after a failed analysis.
  int status = 0;
};

}  // namespace trelk::model
