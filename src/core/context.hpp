// The run context: everything one call of the engine owns. Records, model arrays and
// open units live here and nowhere else; every routine takes the context by reference,
// first (or, where it reads better, the one group it needs). A new context starts from
// nothing, so a second call in the same process, and every test that builds a small model
// directly, starts clean.
//
// The members are grouped by owner:
//   run     the files, units, warning sink, model arrays and control records of the call;
//   input   the records of the input sections: filled by the input reader and converted
//           into internal units before the echo, read-only for every stage after them
//           (ctx.input is a const view; run/inputedit.hpp is the one writable door, and
//           the include rules keep it away from everything below the run driver);
//   tables  the soil, pile-type and section tables, the moment-curvature sets and the cap
//           geometry built by the echo, and the report labels;
//   state   the working state of the analyses of a case (model/state.hpp);
//   seams   the test hooks, empty in a real run (core/seams.hpp).
#pragma once

#include <string>

#include "core/folderlock.hpp"
#include "core/handover.hpp"
#include "core/seams.hpp"
#include "core/stoprequest.hpp"
#include "io/pilesink.hpp"
#include "io/units.hpp"
#include "model/echotables.hpp"
#include "model/filenames.hpp"
#include "model/input.hpp"
#include "model/modelarrays.hpp"
#include "model/records.hpp"
#include "model/state.hpp"
#include "model/threadctl.hpp"
#include "model/workbudget.hpp"
#include "model/workteam.hpp"

namespace trelk {

namespace run {
struct InputEdit;
}

// The run's own records: its file set, open units, warning sink and worker team, the model
// arrays and the control records.
struct RunRecords {
  // Folder in which Names.dat is looked for and against which relative names resolve.
  std::string workdir = ".";
  model::Filenames filenames;  // FILENAMES: the 28 records of Names.dat
  io::Units units;
  // Warnings and statuses of a parallel pile loop, kept per pile and flushed in pile
  // order (io/pilesink.hpp); writes go straight to the files when no loop runs.
  io::PileSink sink;
  // The worker threads of the parallel loops and their work spaces, started when a loop
  // first needs them and ended with the run (model/workteam.hpp; the loops open their
  // regions through analysis/pileloop.hpp).
  model::WorkTeam team;
  model::Allocator alloc;
  model::ModelArrays arrays;
  model::Anlctl anlctl;      // the control record and the run's analysis words
  model::Numconst numconst;  // numeric constants and model scalars
  model::Ompctl ompctl;      // run timing and thread counts
  model::Threadctl threadctl;  // the team size of the parallel pile loops chosen last
  // A bound on the run's stop polls, after which the run ends as on a stop request (unset
  // in a real run; the analysis fuzz target sets it).
  model::Workbudget workbudget;
  // The host's stop request as the long loops read it (core/stoprequest.hpp): armed with
  // the stop file when the file set is opened, set by every poll that finds a request.
  run::StopRequest stoprequest;
  // The lock of the run folder, held from the opening of the file set to the end of the
  // call (core/folderlock.hpp).
  run::FolderLock folderlock;
  // The files the host hands over by descriptor (its Names.dat, the input it looked at,
  // its own stop request file), decided on at the call's start, before the engine opens
  // anything of its own (core/handover.hpp).
  run::Handover handover;
  // Set once the runtime log has said that the progress file is refused (another user's
  // file, a link): the records skipped after it are not said again.
  bool progress_refusal_said = false;
  // Why the moment-curvature file (record 27) is not read, where the file set found under
  // its name a file, link or FIFO of another user (io::kOthersToRead): the words that name
  // it, its owner and how to go on, said by the echo, which ends the run with the file
  // error only where it comes to read that file; a run that reads no such data goes on and
  // leaves it as it stands. Empty when the file is open (or was made empty).
  std::string mcv_refusal;
  // The text of the fault that ended the run with the internal-error status (the
  // exception's own words), written under its end message for a report to the developers.
  std::string fault;
};

struct RunContext {
 private:
  model::Input input_records_;
  friend struct run::InputEdit;

 public:
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  RunRecords run;
  const model::Input& input = input_records_;
  model::Tables tables;
  model::AnalysisState state;
  Seams seams;
};

}  // namespace trelk
