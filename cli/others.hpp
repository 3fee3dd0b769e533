// Another user's files that the run folder held under the names of data the run reads (the
// moment-curvature data, the slab models): what the clearing found and did with each, and
// what trelk says of them after the run, with the step that fits the run that met them.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "runfiles.hpp"

namespace trelk::cli {

// Another user's entry under the name of data the run reads, as the clearing found it:
// kept, a regular file left as it stands (the moment-curvature data that holds data, a
// slab model: it may be the only copy of a colleague's work), or removed (a symbolic link,
// whatever it leads to, or a FIFO).
struct OthersEntry {
  fs::path file;
  struct stat st {};    // what stood there
  bool removed = false;
  std::string target;   // where a link led (its text), for the step that reaches it
  bool held = false;    // a link removed from under the moment-curvature data's name led to data
};

struct OthersFiles {
  std::optional<OthersEntry> mcv;   // the moment-curvature data
  std::vector<OthersEntry> models;  // the slab models
};

// The step for another user's moment-curvature data e, kept in the run folder open on dir,
// for a run that reads such data: "to run with that data, ...; to run without it, ...",
// ending "or have its owner remove it and run again" (too: "... remove it too", for a list
// of steps that ends in running again). To run with it: a copy under its name in a run
// folder of the user's own; where the user may not read it, its owner first copies it
// into a file that the user may read (a copy of the user's would fail).
std::string others_data_step(int dir, const OthersEntry& e, bool too);

// True when the user may not read the entry e of the run folder open on dir (the effective
// ids deciding, a link not followed).
bool may_not_read(int dir, const OthersEntry& e);

// Says, after the run that ended with status, what became of the files of another user
// that the run reads as data (others), each with what stands there, whose, and the step
// that fits the run that met it; the words of a run that ended with the file error on such
// a file are said only where the error that ended it (its runtime log) names that file:
//  - the moment-curvature data kept: where the run came to read such data (its input echo
//    holds the heading of the data read, as its own line among the tables, where the echo
//    writes it and no title can stand) and ended on it, the file still as it was: that it
//    was left as it is, with how to run with it (a copy under its name in a run folder of
//    the user's own) or without it; nothing where the run read none;
//  - a link removed from under the moment-curvature data's name that led to data: where
//    the run read such data (an empty file of its own in its place), or ended before it
//    read any, with how to run with what the link led to;
//  - a slab model kept: where the run replaced it with its own model (the cap-slab option
//    2), that it did; where the run ended with the file error and the file still stands:
//    for a run that writes its model and could not replace one (the folder lets only its
//    owner remove it, as the runtime log says), every such model of that user, with the
//    step for a writing run; for a solving run that ended on it, that it was kept, with how
//    to solve it in a run folder of the user's own or write one's own there, which keeps
//    the colleague's file;
//  - a link or FIFO removed from under a slab model's name: that it was removed, and, where
//    a solving run ended on that name and wrote no model of its own there, how to solve a
//    model under it.
void say_others_files(const Run& run, const OthersFiles& others, int status);

}  // namespace trelk::cli
