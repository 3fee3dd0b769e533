// The clearing of the run folder before a run: what stands under every name the run opens
// there and what trelk does with it (removes it, keeps it, leaves it to the engine), and
// what stands in the way of the run, all found before the first change: the one refusal
// names everything in the way, each with the step that clears it, so that one round of
// steps clears the folder; otherwise the clearing is carried out.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "others.hpp"
#include "runfiles.hpp"

namespace trelk::cli {

// The moment-curvature data beside the input, as trelk copies it into the run folder.
struct DataBeside {
  bool copy = false;          // there is data to copy (text)
  std::string text;           // what it holds
  struct stat st {};          // the file read
  fs::path src;               // its path beside the input
  bool in_place = false;      // the run folder's NAME.mcv is that very file
  bool own_in_place = false;  // ... and it is the user's own: it stays where it stands
};

// Why an entry of the run folder stands in the way of the run.
enum class Blocks {
  OnlyOwner,       // another user's, where the folder lets only its owner remove it
  Folder,          // a folder under the name of a file trelk makes itself
  OthersData,      // another user's moment-curvature data under the name of the data copied
  OwnersDataHere,  // the input owner's data in the input's own folder, read from a copy of the user's
  LockFile,        // the lock file, whose lock cannot be taken (why)
};

struct InTheWay {
  fs::path file;
  struct stat st {};
  Blocks why = Blocks::OnlyOwner;
  std::string detail;  // LockFile: why its lock cannot be taken
};

struct Clearing {
  std::vector<fs::path> remove;      // removed, in this order, where nothing is in the way
  std::vector<InTheWay> in_the_way;  // every entry that stands in the way of the run
  OthersFiles others;                // another user's data kept or removed, said after the run
};

// The clearing of the run folder open on dir (its status folder_st) for the run, the data
// beside the input data: every name the run opens there (the outputs of Names.dat, the
// runtime log, Names.dat, the stop file, the moment-curvature data, the files of the
// cap-slab stage of the input's name as the folder holds them now, the slab solution's
// files), each looked at once, a link not followed.
Clearing plan_clearing(const Run& run, int dir, const struct stat& folder_st, const DataBeside& data);

// Says the one refusal of a run that something stands in the way of (c.in_the_way, not
// empty): one entry in one line, with what it is, whose, why and the step that clears it;
// several, with their count, grouped by what clears them (their owner, the reason), each
// group in one line that names its files, under a line that says nothing was changed, and
// with the other user's slab models kept, which stand in the way of a run that writes its
// model, on a line of their own. Returns the exit code.
int refuse_in_the_way(const Run& run, const struct stat& folder_st, const Clearing& c, const DataBeside& data);

// Removes what the plan names from the run folder open on dir: 0, or the exit code with the
// reason said where a removal fails.
int carry_out(int dir, const Clearing& c);

}  // namespace trelk::cli
