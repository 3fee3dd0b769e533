/*
 * Makes the five stage-file names from the input file's stem and the case tag, checks them against
 * each other, the run's file set and the slab solution's files, and writes them to gslab.dat.
 * stage_names builds the names, stage_path resolves a name against the working folder, and
 * check_stage_names compares the resolved paths through run::same_file. SLABNAMES runs these steps
 * in that order and opens gslab.dat only after every name has passed.
 */
#include "slab/stagefiles.hpp"

#include <filesystem>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"

namespace trelk::slab {

namespace fs = std::filesystem;

namespace {

// Files of the slab solution that a stage name must not take.
constexpr std::array<const char*, 5> kSolutionFiles = {"gslab.dat", "fort2", "fort3", "fort4", "fort.9"};

}  // namespace

std::string case_tag(const RunContext& ctx) {
  const model::Runcount& rc = ctx.input.runcount;
  // One case or combination in all, or none, gives no tag. Otherwise a combination number above 0
  // wins over the case number: combno 3 gives "-comb3", and combno 0 with caseno 2 gives "-case2".
  if (rc.ncases + rc.ncombs <= 1) return {};
  const model::Casecount& cc = ctx.state.casecount;
  return cc.combno > 0 ? "-comb" + std::to_string(cc.combno) : "-case" + std::to_string(cc.caseno);
}

StageNames stage_names(const RunContext& ctx) {
  StageNames names;
  const std::string input = ctx.run.filenames.name(model::frec::INPUTDATA);
  // With no input name, or a name that has no stem, all five names stay empty, and
  // check_stage_names then refuses file 1 as empty.
  if (input.empty()) return names;
  const std::string base = fs::path(input).stem().string();
  if (base.empty()) return names;
  const std::string tag = case_tag(ctx);
  for (int i = 0; i < kStageFiles; ++i) names[static_cast<std::size_t>(i)] = base + tag + std::string(kStageExt[i]);
  return names;
}

std::string stage_path(const std::string& dir, const std::string& name) {
  // Only a relative name in a real folder is joined; "run" and "a.sfe" give "run/a.sfe". An empty
  // name, an absolute name, or an empty or "." folder returns the name unchanged.
  if (name.empty() || dir.empty() || dir == "." || fs::path(name).is_absolute()) return name;
  return (fs::path(dir) / name).string();
}

std::string check_stage_names(const RunContext& ctx, std::span<const std::string, kStageFiles> names,
                              const std::string& dir) {
  // Emptiness and length are checked for all five names before any comparison, so such a fault is
  // reported even when two names would also collide.
  for (int i = 0; i < kStageFiles; ++i) {
    const std::string& n = names[static_cast<std::size_t>(i)];
    const std::string which = "CAP SLAB FILE " + std::to_string(i + 1);
    if (n.empty()) return which + ": THE NAME IS EMPTY";
    if (n.size() > kStageNameWidth)
      return which + ": THE NAME HAS " + std::to_string(n.size()) + " CHARACTERS, MORE THAN " +
             std::to_string(kStageNameWidth) + ": " + n;
  }
  for (int i = 0; i < kStageFiles; ++i) {
    const std::string& n = names[static_cast<std::size_t>(i)];
    const std::string path = stage_path(dir, n);
    const std::string which = "CAP SLAB FILE " + std::to_string(i + 1) + " (" + n + ")";
    // Each name is compared only with earlier ones, so a duplicate is reported at its later
    // position: if files 2 and 4 match, the message is "FILE 4 ... IS ALSO CAP SLAB FILE 2".
    for (int j = 0; j < i; ++j) {
      if (run::same_file(ctx, path, stage_path(dir, names[static_cast<std::size_t>(j)])))
        return which + " IS ALSO CAP SLAB FILE " + std::to_string(j + 1);
    }
    for (const model::FileChannel& f : model::kFileSet) {
      const std::string other = run::file_path(ctx, f.record);
      // Records of the run's set that have no path are skipped.
      if (!other.empty() && run::same_file(ctx, path, other))
        return which + " IS A FILE OF THE RUN (RECORD " + std::to_string(f.record) + " OF Names.dat)";
    }
    for (const char* s : kSolutionFiles) {
      // The solution's own files are resolved in the same folder as the stage names.
      if (run::same_file(ctx, path, stage_path(dir, s))) return which + " IS A FILE OF THE SLAB SOLUTION";
    }
  }
  return {};
}

bool SLABNAMES(RunContext& ctx, StageNames& names, std::string& why) {
  static const io::Format fname("(A75)");
  names = stage_names(ctx);
  why = check_stage_names(ctx, names, ctx.run.workdir);
  if (!why.empty()) return false;
  const std::string path = stage_path(ctx.run.workdir, "gslab.dat");
  // Because gslab.dat is opened only after every name has passed, a refused name writes nothing.
  if (const int err = run::open_path(ctx, stch::GSLAB, path, io::Access::Scratch); err != 0) {
    why = "CAP SLAB: " + path + " CANNOT BE OPENED" + run::open_refusal(ctx, err);
    return false;
  }
  // Each name padded with blanks to the full line (A75 would right-justify a shorter one).
  for (const std::string& n : names) {
    std::string line = n;
    line.resize(kStageNameWidth, ' ');
    io::write(ctx.run.units, stch::GSLAB, fname, line);
  }
  // The write flag is read before the channel is closed, and the channel is closed on both the
  // success and the failure path.
  const bool failed = ctx.run.units.write_failed(stch::GSLAB);
  ctx.run.units.close(stch::GSLAB);
  if (failed) {
    why = "CAP SLAB: " + path + " CANNOT BE WRITTEN";
    return false;
  }
  return true;
}

}  // namespace trelk::slab
