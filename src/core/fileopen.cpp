#include "core/fileopen.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/context.hpp"
#include "model/channels.hpp"

namespace trelk::run {

namespace fs = std::filesystem;

std::string file_path(const RunContext& ctx, int r) {
  const std::string name = ctx.run.filenames.name(r);
  if (name.empty()) return name;
  const fs::path p(name);
  if (p.is_absolute() || ctx.run.workdir.empty() || ctx.run.workdir == ".") return name;
  return (fs::path(ctx.run.workdir) / p).string();
}

int open_path(RunContext& ctx, int c, const std::string& path, io::Access access, io::Form form, bool big_buffer) {
  if (path.empty()) return ENOENT;
  return ctx.run.units.open(c, path, access, form, big_buffer);
}

bool scratch_record(int r) {
  switch (r) {
    case model::frec::STIFFPOINTS:
    case model::frec::PUSHPOINTS:
    case model::frec::PILESCRATCH:
    case model::frec::EQSTIFFFILE:
    case model::frec::WARNSCRATCH:
    case model::frec::SUMMARYSCR:
      return true;
    default:
      return false;
  }
}

int open_file(RunContext& ctx, int c, int r, io::Access access, io::Form form, bool big_buffer) {
  if (access == io::Access::Write && scratch_record(r)) access = io::Access::Scratch;
  return open_path(ctx, c, file_path(ctx, r), access, form, big_buffer);
}

std::string open_refusal(int err) {
  if (err == ELOOP) return " (A SYMBOLIC LINK: THE RUN WRITES NOTHING THROUGH A LINK)";
  if (err == io::kNotRegular) return " (NOT A REGULAR FILE: THE RUN KEEPS WHAT IT READS BACK ONLY IN REGULAR FILES)";
  if (err == io::kNotOwn) return " (THE FILE OF ANOTHER USER: THE RUN KEEPS WHAT IT READS BACK ONLY IN FILES OF ITS OWN)";
  if (err == io::kReplaced) return " (REPLACED OR REMOVED DURING THE RUN: THE RUN READS BACK ONLY THE FILE IT WROTE)";
  return "";
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(fs::path(a), ea);
  const fs::path cb = fs::weakly_canonical(fs::path(b), eb);
  if (!ea && !eb && ca == cb) return true;
  if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
  std::error_code ee;
  return fs::equivalent(fs::path(a), fs::path(b), ee) && !ee;  // hard links, other spellings
}

}  // namespace trelk::run
