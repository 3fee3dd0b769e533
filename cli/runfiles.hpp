// The files of a run as trelk names them: the kinds of Names.dat, the run folder, the
// names checked before anything is made.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace trelk::cli {

namespace fs = std::filesystem;

// The files of a run, by record of Names.dat (5 to 28): one fixed extension per kind.
struct FileKind {
  int record;
  const char* ext;   // appended to the input's name without its extension
  const char* what;
  bool report;       // a file for the user to read after the run
};

inline constexpr FileKind kKinds[] = {
    {6, ".ech", "input echo", true},
    {7, ".res", "results", true},
    {8, ".sum", "summary", true},
    {9, ".plt", "curves for plotting", true},
    {10, ".log", "runtime log", true},
    {11, ".sta", "status of every analysis", true},
    {12, ".tab", "compact result tables", true},
    {13, ".prg", "progress (latest record)", false},
    {14, ".ltr", "load-transfer tables", true},
    {15, ".kpt", "scratch: stiffness points", false},
    {16, ".ppt", "scratch: pushover points", false},
    {17, ".pls", "scratch: pile result rows", false},
    {18, ".stop", "stop request", false},
    {19, ".eqk", "scratch: equivalent pile springs", false},
    {20, ".eqm", "equivalent stiffness matrices", true},
    {21, ".wrn", "scratch: warnings of the pile loop", false},
    {22, ".itr", "trace of the cap iteration", true},
    {23, ".tzd", "t-z tables along depth", true},
    {24, ".crv", "curve file", true},
    {25, ".kdp", "pile-head stiffness dump", true},
    {26, ".sms", "scratch: summary tables", false},
    {27, ".mcv", "moment-curvature data (read)", false},
    {28, ".tzl", "generated axial curve tables", true},
};

// The files of the cap-slab stage in the run folder: NAME, NAME-caseK or NAME-combC (a
// run of several load cases and combinations names them by case) with one of five
// extensions, NAME the input's name without its extension; the slab model (.skw, .sfe)
// is what a model-writing run writes and a solving run reads (its .sfe).
struct SlabKind {
  const char* ext;
  const char* what;
  bool model;  // the slab model: a solving run reads it
};

inline constexpr SlabKind kSlabKinds[] = {
    {".skw", "cap slab: slab model, keyword layout", true},
    {".sfe", "cap slab: slab model, finite-element input", true},
    {".slt", "cap slab: listing of the slab solution", false},
    {".sst", "cap slab: step data of the slab solution", false},
    {".slg", "cap slab: log of the slab solution", false},
};

// The order of a stage file name in a list of them (the input's own first, then the load
// cases, then the combinations, each by number, and by kind: key[2] indexes kSlabKinds);
// false for any other name.
bool slab_file(const std::string& stem, const std::string& name, std::array<long, 3>& key);

// The paths of the cap-slab stage's files of the input's name (stem; those slab_file
// takes) that the run folder open on dir holds now, whatever each entry is (folder: the
// folder's path, which each path starts with; read through it when dir is -1), in order
// of their names.
std::vector<fs::path> slab_entries(int dir, const fs::path& folder, const std::string& stem);

// The files of the slab solution in the run folder, the same for every run there: its
// hand-over of the stage's names and its scratch files.
inline constexpr const char* kSlabSolutionFiles[] = {"gslab.dat", "fort2", "fort3", "fort4", "fort.9"};

inline constexpr const char* kVersion = "TRELK 1.0";
inline constexpr std::size_t kNameLength = 256;  // characters of a file name in Names.dat

// Exit codes of the host itself (the engine's statuses are 0 to 36 and 101 and up).
inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoInput = 66;
inline constexpr int kExitCantCreate = 73;

// A run: its input, its folder, and the input's name without its extension, which names
// every file of the run.
struct Run {
  fs::path input;   // as given
  // The input as the system finds it (Reached::where): the path Names.dat names to the
  // engine and the one the input's folder (beside INPUT) is taken from.
  fs::path input_found;
  fs::path folder;  // run folder
  std::string stem;
  // The run folder as trelk opened and locked it (include/trelk_lockfile.h): every file of
  // the run is made, cleared and read through it, so that a folder (or a folder above it)
  // swapped for another during the run leads trelk nowhere else. -1 before it is open.
  int folder_fd = -1;
  // Names.dat as trelk made it, held open to the end of the program and named to the
  // engine in TRELK_NAMES_FD, so that the engine follows that very file and no other put
  // in its place. -1 before it is made.
  int names_fd = -1;
  // The runtime log, made afresh by trelk before the run (the engine then writes into that
  // file) and held open to the end of the program: trelk reads the run's own log through
  // it, whatever stands under the log's name by then. -1 when trelk made none.
  int log_fd = -1;
  // The lock file trelk.lock as trelk opened and locked it, held to the end of the program
  // and named to the engine in TRELK_LOCK_FD. -1 while trelk holds none.
  int lock_fd = -1;
  // The input as trelk checked it (reached through no symbolic link of another user, a
  // regular file), held by the descriptor it was looked at through to the end of the
  // program and named to the engine in TRELK_INPUT_FD, so that the engine reads that very
  // file and no other put under its name since; input_st its status. -1 before it is
  // checked.
  int input_fd = -1;
  struct stat input_st {};
  fs::path file(const FileKind& k) const { return folder / (stem + k.ext); }
  fs::path file_of(int record) const {
    for (const FileKind& k : kKinds)
      if (k.record == record) return file(k);
    return fs::path();
  }
};

// The name of the input data file as Names.dat gives it (input_found, the file trelk
// checked): absolute when that fits the record, else relative to the run folder.
bool input_record(const Run& r, std::string& name);
// Why a name cannot stand in Names.dat (a record per line, trailing blanks dropped, at
// most kNameLength characters); empty when it can.
std::string name_fault(const std::string& s);
// True when the user may write the entry name of the folder open on dir (the path itself
// when dir is -1), the effective ids deciding; a link is not followed (a link is no file
// of the run that the user may write).
bool may_write_in(int dir, const fs::path& name);
// True when the entry name of the folder open on dir (by its last part; the path itself
// when dir is -1, before the folder is open) and the file other (a path as the user gave
// it, from trelk's own working directory) are the same file; links are followed, and a
// name that leads to no file is nobody's same file.
bool same_file(int dir, const fs::path& name, const fs::path& other);

// What a path leads to, walked a part at a time as the system resolves it (a folder at a
// time, each symbolic link read from the very link looked at, never by its name again),
// so that what is decided on is what is opened.
struct Reached {
  bool found = false;    // the path leads to a file (st, look); else err or link says why not
  struct stat st {};     // the file it leads to
  int look = -1;         // that file, held by the descriptor it was looked at through (O_PATH)
  int fd = -1;           // that file open for reading (kReadFlags), when asked and it is a
                         // regular file that may be read; else err says why not (EAGAIN:
                         // another file was put under its name between the look and the opening)
  bool has_entry = false;
  struct stat entry {};  // the path's own last entry, a link not followed
  // That entry's path as the system found it (relative to trelk's working directory
  // where p is relative and no link on the way has an absolute target): every link on
  // the way replaced by its target, "." and ".." taken where they stand, as the system
  // takes them (after a link, ".." is the parent of the link's target, not the folder
  // that holds the link); the entry itself named as p names it. Empty without the entry.
  fs::path where;
  fs::path link;         // the symbolic link of a user that may_follow refuses, when one
  uid_t link_owner = 0;  // stands on the way (nothing further is looked at); its owner
  int err = 0;
};
// Walks the path p (relative to trelk's working directory), following a symbolic link
// only when may_follow(its owner) says so; to_read: a regular file reached is opened for
// reading too. The caller closes look and fd.
Reached reach(const fs::path& p, bool (*may_follow)(uid_t), bool to_read);
// Makes the folder p where it is missing (with the permissions mkdir gives, the umask
// deciding), a part at a time, each in the folder the walk holds (never by the path
// again), and follows no symbolic link that may_follow refuses: reach(p) once it is made,
// or what stopped it (err; link and link_owner where a refused link stands on the way:
// nothing is made then). The caller closes look.
Reached make_folder(const fs::path& p, bool (*may_follow)(uid_t));
// Whether trelk follows a symbolic link of the user uid on the way to a file it reads
// from outside the run folder: only a link of the user's own or of the system's
// administrator (who may read every file anyway). A link of another user could lead to
// any file this user may read, and the run would hand its text on.
bool follows_links_of(uid_t uid);

}  // namespace trelk::cli
