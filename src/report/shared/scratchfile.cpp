/*
 * Locates PILESCRATCH, opens it and handles its failures. open_scratch resolves the path, maps
 * plain read and write to access modes that refuse links, and reports a refused open through
 * scratch_error. After the rows are written, close_scratch_rows checks the channel's write state
 * before closing. Both failure paths close the channel, log the path and set the file-error
 * status.
 */
#include "report/shared/scratchfile.hpp"

#include <filesystem>

#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "report/shared/channels.hpp"
#include "shared/logtexts.hpp"

namespace trelk::report {

std::string scratch_path(const RunContext& ctx) {
  const std::string name = ctx.run.filenames.name(kPileScratchRecord);
  // An empty name is returned as it is, with no working folder joined to it.
  if (name.empty()) return name;
  const std::filesystem::path p(name);
  // For example, working folder run1 and name piles.scr give run1/piles.scr; an absolute name is
  // left unchanged.
  if (p.is_absolute() || ctx.run.workdir.empty() || ctx.run.workdir == ".") return name;
  return (std::filesystem::path(ctx.run.workdir) / p).string();
}

void scratch_error(RunContext& ctx, const std::string& path, const char* what) {
  // Closing first leaves the channel shut before the message is written and the status set.
  ctx.run.units.close(kPileScratch);
  ctx.run.units.write_line(kRuntimeFile, "     " TRELK_TEXT_FILE_ERROR);
  ctx.run.units.write_line(kRuntimeFile, std::string("     THE PILE SCRATCH FILE CANNOT BE ") + what + ": " + path);
  ctx.run.units.flush(kRuntimeFile);
  ctx.state.reportwords.status = kStatusFileError;
}

bool open_scratch(RunContext& ctx, io::Access access, std::string& path) {
  path = scratch_path(ctx);
  // The rows are written into a regular file and read back from the file this run wrote,
  // never through a link.
  const io::Access a = access == io::Access::Read    ? io::Access::ReadOwn
                       : access == io::Access::Write ? io::Access::Scratch
                                                     : access;
  const int err = run::open_path(ctx, kPileScratch, path, a);
  if (err == 0) return true;
  scratch_error(ctx, path + run::open_refusal(ctx, err), "OPENED");
  return false;
}

bool close_scratch_rows(RunContext& ctx, const std::string& path) {
  // The write state is checked before the close, because after a failure scratch_error does the
  // closing itself.
  if (ctx.run.units.write_failed(kPileScratch)) {
    scratch_error(ctx, path, "WRITTEN");
    return false;
  }
  ctx.run.units.close(kPileScratch);
  return true;
}

}  // namespace trelk::report
