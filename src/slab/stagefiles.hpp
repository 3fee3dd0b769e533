// The files of the cap-slab stage: its five file names, the hand-over file gslab.dat and
// the stage's own channels.
//
// The five names are made from the input data file's name without its folder and
// extension (NAME) and one fixed extension per file kind, in the working folder of the
// run, in this order (the order of gslab.dat):
//   1 NAME.skw  keyword model      2 NAME.sfe  numeric model, the finite-element input
//   3 NAME.slt  listing            4 NAME.sst  step data          5 NAME.slg  log
// A run of more than one load case and combination gives every case and combination
// files of its own: NAME-caseK.sfe for load case K, NAME-combK.sfe for combination K (and
// so for the other four), so that each is written, solved and reported on its own model.
// gslab.dat holds them as five lines of exactly 75 characters. A name must fit such a
// line, the five must differ, and none may be a file of the run's file set (Names.dat
// records 5 to 28, the input data file among them) or a file of the slab solution
// (gslab.dat, fort2, fort3, fort4, fort.9): a stage file that shared its name with one of
// them would overwrite it. The names are checked when they are made and again by the
// slab solution when it reads gslab.dat, before either opens a file.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// Channels of the stage: outside the run's file set (10 to 34) and the slab solution's
// channels (2 to 9).
namespace stch {
inline constexpr int GSLAB = 40;     // gslab.dat while the stage writes it
inline constexpr int NUMMODEL = 41;  // the numeric model
inline constexpr int KEYMODEL = 42;  // the keyword model
}  // namespace stch

inline constexpr int kStageFiles = 5;
inline constexpr std::size_t kStageNameWidth = 75;  // characters of a gslab.dat line

// Extensions of the five stage files, in gslab.dat order.
inline constexpr std::array<std::string_view, kStageFiles> kStageExt = {".skw", ".sfe", ".slt", ".sst", ".slg"};

// Positions (from 0) of the names in gslab.dat order.
inline constexpr int kKeyModel = 0, kNumModel = 1, kListing = 2, kSteps = 3, kLog = 4;

using StageNames = std::array<std::string, kStageFiles>;

// What the names of the current case or combination carry after NAME: "" when the run
// has one load case or combination in all, else "-caseK" or "-combK".
std::string case_tag(const RunContext& ctx);

// The five names of this run, as gslab.dat holds them (relative to the working folder).
// All empty when the input data file has no name.
StageNames stage_names(const RunContext& ctx);

// The path of a file named in gslab.dat: a relative name taken relative to dir (the
// folder of gslab.dat; empty or "." for the current folder).
std::string stage_path(const std::string& dir, const std::string& name);

// Checks five names of gslab.dat, found in folder dir: "" when they may be used, else
// the reason (one line, upper case) for the run's file-error message.
std::string check_stage_names(const RunContext& ctx, std::span<const std::string, kStageFiles> names,
                              const std::string& dir);

// SLABNAMES: makes and checks the five names, then writes gslab.dat into the working
// folder (replacing it). False with the reason in `why` when a name is refused or
// gslab.dat cannot be written; nothing is written then.
bool SLABNAMES(RunContext& ctx, StageNames& names, std::string& why);

}  // namespace trelk::slab
