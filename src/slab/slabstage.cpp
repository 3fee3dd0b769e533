#include "slab/slabstage.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "shared/logtexts.hpp"
#include "slab/grouppiles.hpp"
#include "slab/modelcheck.hpp"
#include "slab/slabfem.hpp"
#include "slab/slabmodel.hpp"
#include "slab/stagefiles.hpp"

namespace trelk::slab {

namespace {

void runtime_lines(RunContext& ctx, const std::string& head, const std::string& text,
                   const std::vector<std::string>& more = {}) {
  io::Units& u = ctx.run.units;
  u.write_line(model::fch::RUNTIMEFILE, "");
  u.write_line(model::fch::RUNTIMEFILE, "     " + head);
  u.write_line(model::fch::RUNTIMEFILE, "     " + text);
  for (const std::string& l : more) u.write_line(model::fch::RUNTIMEFILE, "     " + l);
  u.flush(model::fch::RUNTIMEFILE);
}

void file_failure(RunContext& ctx, const std::string& why, int& status) {
  runtime_lines(ctx, TRELK_TEXT_FILE_ERROR, why);
  status = kStatusFileError;
}

// A solution that stopped below the full load (below the smallest increment after a
// converged one, or with no increment at all): not a failure of the run, but the case's
// status line says how far it got, in the form of the cap analyses, and the runtime file
// warns of it.
void partial_solution(RunContext& ctx, double level, const std::string& listing,
                      const std::vector<std::string>& reason) {
  static const io::Format warning(
      "(/,5X,'** WARNING **  ','  TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD',/,5X,'               ','  "
      "RESULTS ARE FOR ',F8.2,'% OF THE TOTAL LOAD',/)");
  static const io::Format line2("('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')");
  const double pct = 100.0 * level;
  io::Units& u = ctx.run.units;
  io::write(u, model::fch::RUNTIMEFILE, warning, pct);
  u.write_line(model::fch::RUNTIMEFILE, "     " TRELK_TEXT_SLAB_STOPPED ", SEE " + listing);
  for (const std::string& l : reason) u.write_line(model::fch::RUNTIMEFILE, "     " + l);
  u.flush(model::fch::RUNTIMEFILE);
  io::write(u, model::fch::STATUSFILE, line2, pct);
}

// The listing, step data and log of an earlier solution of the model under this run's
// names are of the model as it stood before: a run that writes the model again replaces
// each that stands there (a regular file; the opening follows no link) with one line that
// says so, as the run replaces its other reports. Files that do not stand there are not
// made; one that may not be replaced (another user's, say) is left as it stands and said,
// in the lines returned, and the model stays written.
std::vector<std::string> earlier_solution_cleared(RunContext& ctx) {
  namespace fs = std::filesystem;
  const StageNames names = stage_names(ctx);
  const std::string text = "CAP SLAB: NO SOLUTION OF THE SLAB MODEL " + names[kNumModel] +
                           ", WRITTEN AGAIN BY A RUN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4); A RUN OF THE "
                           "INPUT WITH THE OPTION 1 SOLVES IT";
  std::vector<std::string> left;
  for (int k : {kListing, kSteps, kLog}) {
    const std::string path = stage_path(ctx.run.workdir, names[static_cast<std::size_t>(k)]);
    std::error_code e;
    if (!fs::is_regular_file(fs::symlink_status(path, e))) continue;
    const int err = run::open_path(ctx, stch::NUMMODEL, path, io::Access::Write);
    if (err == 0) {
      ctx.run.units.write_line(stch::NUMMODEL, text);
      const bool failed = ctx.run.units.write_failed(stch::NUMMODEL);
      ctx.run.units.close(stch::NUMMODEL);
      if (!failed) continue;
    }
    left.push_back("** WARNING **  CAP SLAB: " + names[static_cast<std::size_t>(k)] +
                   " OF AN EARLIER SOLUTION IS LEFT AS IT STANDS" + (err != 0 ? run::open_refusal(ctx, err) : "") +
                   "; IT IS NOT OF THE MODEL NOW WRITTEN");
  }
  return left;
}

// Option 2 analyses nothing: under the heading of the case (or combination) the results,
// the summary and the runtime file say that its slab model was written and where, so that
// no heading stands empty and a reader of the runtime file (the host program) can tell
// the case from one whose analysis the run cut short. The status file gets no line.
// A load step below what the model's record holds is said there too, as the model is
// written (a step written as 0.0000 no solving run accepts), and the files of an earlier
// solution are replaced (earlier_solution_cleared).
void model_written(RunContext& ctx) {
  const StageNames names = stage_names(ctx);
  // The names as gslab.dat holds them: in the run's working folder, as the reports'
  // headings name the run's files.
  const std::string line = "     " TRELK_TEXT_SLAB_MODEL_WRITTEN + names[kNumModel] + " AND " + names[kKeyModel] +
                           "; NOT ANALYSED (CAP-SLAB OPTION 2)";
  std::vector<std::string> steps = unheld_steps_warning(slab_model_values(ctx));
  for (std::string& l : earlier_solution_cleared(ctx)) steps.push_back(std::move(l));
  io::Units& u = ctx.run.units;
  for (int ch : {model::fch::RESULTSFILE, model::fch::SUMMARYFILE, model::fch::RUNTIMEFILE}) {
    u.write_line(ch, "");
    u.write_line(ch, line);
    if (!steps.empty()) u.write_line(ch, "");
    for (const std::string& l : steps) u.write_line(ch, "     " + l);
  }
  u.flush(model::fch::RUNTIMEFILE);
}

// The run folder as the system names it (the folder the run holds locked), else as the
// run names it, made absolute.
std::string run_folder(const RunContext& ctx) {
  namespace fs = std::filesystem;
  if (std::string held = run::descriptor_path(ctx.run.folderlock.folder()); !held.empty()) return held;
  std::error_code e;
  const fs::path p = ctx.run.workdir.empty() ? fs::current_path(e) : fs::absolute(ctx.run.workdir, e);
  return e ? (ctx.run.workdir.empty() ? std::string(".") : ctx.run.workdir) : p.lexically_normal().string();
}

// No model to solve: a solving run reads the model named after its own input in its own
// run folder, which a run of an input of that name with the option 2 writes there. A new
// user who runs the model-writing input under its own name (in a run folder of its own)
// has the model written elsewhere: the line says where the model was looked for, under
// which name, and what writes it there.
void no_model(RunContext& ctx, const std::string& model, int& status) {
  namespace fs = std::filesystem;
  const std::string input = fs::path(ctx.run.filenames.name(model::frec::INPUTDATA)).filename().string();
  const std::string folder = run_folder(ctx);
  runtime_lines(ctx, TRELK_TEXT_FILE_ERROR,
                "CAP SLAB: THE SLAB MODEL " + model + " DOES NOT EXIST OR CANNOT BE READ IN THE RUN FOLDER " + folder,
                {"A SOLVING RUN READS THE SLAB MODEL NAMED AFTER ITS OWN INPUT (" + input + ": " + model +
                     ") IN ITS OWN RUN FOLDER, WHERE A RUN OF AN INPUT OF THE SAME NAME WITH THE CAP-SLAB OPTION 2"
                     " (CONTROL VALUE 4) WRITES IT: RUN THIS INPUT WITH THE CAP-SLAB OPTION 2 FIRST, UNDER THE NAME " +
                     input + " IN THE RUN FOLDER " + folder + ", THEN WITH THIS OPTION"});
  status = kStatusFileError;
}

}  // namespace

void SLABSTAGE(RunContext& ctx, std::span<const double, 6> load, int& status, const SlabProgress& progress,
               const SlabEnding& ending) {
  static const io::Format fbanner("(/,/,/,17X,'*****',5X,'COMPUTATION RESULTS',5X,'*****',/)");
  static const io::Format line1("('    1 ANALYSIS COMPLETED')");
  std::string why;

  if (ctx.input.capmode.slabopt == kSlabWriteOnly) {
    if (!WRITESLAB(ctx, load, why)) {
      file_failure(ctx, why, status);
      return;
    }
    model_written(ctx);
    return;
  }

  io::Units& u = ctx.run.units;
  io::write_list(u, model::fch::PLOTFILE, ctx.run.ompctl.ANLKIND);
  io::write_list(u, model::fch::PLOTFILE, ctx.run.numconst.npiles, 1, ctx.run.numconst.unitsys);
  for (int ch : {model::fch::RESULTSFILE, model::fch::SUMMARYFILE}) io::write(u, ch, fbanner);

  StageNames names;
  if (!SLABNAMES(ctx, names, why)) {
    file_failure(ctx, why, status);
    return;
  }

  GroupPileResponse piles(ctx);
  const std::array<double, 6> resultant{load[0], load[1], load[2], load[3], load[4], load[5]};
  const SlabModelValues values = slab_model_values(ctx);
  SlabFemSetup setup;
  setup.dir = ctx.run.workdir;
  setup.piles = &piles.response();
  setup.load = &resultant;
  setup.model = &values;
  setup.progress = progress;
  SlabFemResult res;
  const bool solved = SLABFEM(ctx, setup, &res);
  // The final pass's pile failures stand in the warning scratch file, closed here.
  std::string scratch;
  const bool scratch_held = piles.end_report(scratch);
  // The case's results are the slab's, in the stage's own files: under the banner the
  // results and the summary name them, where the pile tables of a rigid cap would stand;
  // a solution that wrote no listing (no model to solve, a file it could not open) has
  // nothing to point to, and the runtime file says why.
  if (res.listing) {
    const std::string pointer = "     CAP SLAB: THE RESULTS OF THE SLAB AND ITS PILE HEADS ARE IN " + names[kListing] +
                                " (STEP DATA " + names[kSteps] + ", LOG " + names[kLog] + ")";
    for (int ch : {model::fch::RESULTSFILE, model::fch::SUMMARYFILE}) {
      u.write_line(ch, "");
      u.write_line(ch, pointer);
    }
  }
  // A model written for another load than the case's: its results are not the case's.
  // Said under the case's heading in the results and the summary, below the pointer to
  // them, and where the host looks for warnings, whatever became of the solution.
  if (!res.stale.empty()) {
    for (int ch : {model::fch::RESULTSFILE, model::fch::SUMMARYFILE, model::fch::RUNTIMEFILE}) {
      u.write_line(ch, "");
      for (const std::string& l : res.stale) u.write_line(ch, "     " + l);
    }
    u.flush(model::fch::RUNTIMEFILE);
  }
  // Steps that went on from where they stopped on pile solutions closed finer: said where
  // the host reads, whatever became of them.
  if (res.refined >= 0.0) {
    static const io::Format refined("(/,5X,'CAP SLAB: THE STEPS STOPPED AT ',F8.2,' % OF THE LOAD AND WENT ON FROM THERE ON "
                                    "PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE TOLERANCE, WHOSE FORCES JUMP LESS')");
    io::write(u, model::fch::RUNTIMEFILE, refined, 100.0 * res.refined);
    u.flush(model::fch::RUNTIMEFILE);
  }
  if (solved) {
    if (!scratch_held) {
      file_failure(ctx, scratch, status);
      return;
    }
    // The state reported: its piles beyond the end of their curves, and pile forces that
    // miss its load, before the status line; a state beyond the model's range after it.
    if (res.heads && ending.pile_failures && !ending.pile_failures(status)) return;
    if (!res.miss.empty()) {
      u.write_line(model::fch::RUNTIMEFILE, "");
      for (const std::string& l : res.miss) u.write_line(model::fch::RUNTIMEFILE, "     " + l);
      u.flush(model::fch::RUNTIMEFILE);
    }
    if (res.partial) {
      partial_solution(ctx, res.level, stage_path(ctx.run.workdir, names[kListing]), res.reason);
    } else {
      io::write(ctx.run.units, model::fch::STATUSFILE, line1);
    }
    if (res.heads && ending.range) ending.range(res.head_translation, res.head_rotation);
    return;
  }

  // A stop request ended the solution (or a pile's iteration inside it): the run ends in
  // order with the stopped status, as at any other poll.
  if (res.status == kStatusStopped) {
    status = kStatusStopped;
    return;
  }
  if (res.status == kStatusFileError) {
    file_failure(ctx, res.message, status);
    return;
  }
  // No model to solve: the solving option reads the model that the option 2 writes.
  if (res.no_input) {
    no_model(ctx, names[kNumModel], status);
    return;
  }
  // A reason that no file of the solution holds (its files could not be opened or
  // written) goes into the runtime file; the others stand in the listing.
  if (!res.message.empty()) runtime_lines(ctx, "**** CAP SLAB ****", res.message);
  // A solution that found no increment it could solve says why under the pointer to its
  // listing, as the listing's end does.
  runtime_lines(ctx, "**** CAP SLAB ****",
                "THE FINITE-ELEMENT SOLUTION FAILED, SEE " + stage_path(ctx.run.workdir, names[kListing]), res.reason);
  status = res.status != 0 ? res.status : kStatusSlabFailed;
}

}  // namespace trelk::slab
