/*
 * Opens the point files through run::open_file (the two point files for writing, any point file
 * for reading), reads one free-format record at a time as an integer index followed by up to seven
 * reals, and ends a failed open or read by closing the channel, writing the message to RUNTIMEFILE
 * and setting the file-error status.
 */
#include "capstiff/pointfiles.hpp"

#include <string>
#include <vector>

#include "capstiff/channels.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "io/listread.hpp"
#include "shared/logtexts.hpp"

namespace trelk::capstiff {

int open_stiffpoints(RunContext& ctx) {
  return run::open_file(ctx, kStiffPoints, kStiffPointsRecord, io::Access::Write);
}

int open_pushpoints(RunContext& ctx) {
  return run::open_file(ctx, kPushPoints, kPushPointsRecord, io::Access::Write);
}

int open_points_read(RunContext& ctx, int ch, int rec) {
  return run::open_file(ctx, ch, rec, io::Access::ReadOwn);  // written by this run
}

bool read_point(RunContext& ctx, int ch, int& index, std::span<double> values) {
  if (!ctx.run.units.is_open(ch)) return false;
  // At most seven reals follow the index of a point record.
  if (values.size() > 7) return false;
  index = 0;
  for (double& v : values) v = 0.0;
  // The index takes slot 0 and the values take slots 1 to size. Only size+1 targets are passed on,
  // so three values give four targets.
  io::Target targets[8] = {&index};
  for (std::size_t i = 0; i < values.size(); ++i) targets[i + 1] = &values[i];
  io::ListReader in(ctx.run.units, ch);
  io::ReadError err;
  return in.read(std::vector<io::Target>(targets, targets + values.size() + 1), err);
}

void point_file_error(RunContext& ctx, int ch, int rec, std::string_view what, int& status) {
  ctx.run.units.close(ch);
  const std::string name = run::file_path(ctx, rec);
  ctx.run.units.write_line(kRuntimeFile, "     " TRELK_TEXT_FILE_ERROR);
  // The refusal reason is appended only when what is "OPENED".
  ctx.run.units.write_line(kRuntimeFile, "     THE POINT FILE CANNOT BE " + std::string(what) + ": " + name +
                                                 (what == "OPENED" ? run::refusal_of(ctx, name) : std::string()));
  ctx.run.units.flush(kRuntimeFile);
  status = kStatusFileError;
}

}  // namespace trelk::capstiff
