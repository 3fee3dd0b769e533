// trelk: the host program of the engine.
//
//   trelk [-d DIR] [--] INPUT
//
// checks that INPUT is a regular file reached through no symbolic link of another user
// (named to the engine by its descriptor, so that it reads that file alone, and in
// Names.dat by the path the system found it by), prepares a run folder (by default beside
// INPUT, in the folder that holds the file found, named after it; like INPUT, reached
// through no symbolic link of another user) under the folder's lock, writes Names.dat
// there with the names of every file of the run derived from INPUT's name (named to the
// engine by its descriptor, so that it follows that file alone) and makes the runtime
// log, runs ITRELK in that folder,
// shows the progress and the runtime log's notices while the run goes, turns Ctrl-C and
// SIGTERM into a stop request (and says when the run completed before it saw one), and at
// the end prints, from the run's own runtime log (read through the descriptor of the file
// trelk made, in memory that does not grow with the log; a file put in its place is said,
// not read, but for the log the engine made afresh where another file was put in trelk's
// place before it opened it): the end message, the reason of an error, how many warnings the log holds and
// how many of them differ, with the first three different ones (each once, with how often
// and where it stands); then the load cases and combinations whose status lines say they
// did not reach their whole load or a target
// deflection (and apart those not analysed on purpose, those whose
// cap-slab model was written and, after a stop or an error, those not started), and the
// report files written (the cap-slab stage's files among them); text from the run's files
// is printed with its control characters escaped; last, what became of another user's
// data that the run folder held (say_others_files). The exit status is the run's status.
//
// The program's parts: runfiles (the names of a run), folder (the run folder: made,
// opened, locked, and the files trelk writes there), clearing (the plan that clears the run
// folder of an earlier run's files, and the one refusal of what stands in the way), others
// (another user's data that the run folder held, said after the run), console (the help,
// the signals, the progress while the engine runs), listing (what is printed after the
// run, read from the run's files), logview (the runtime log as the listing reads it), text
// (reading the run's files and escaping their text for the console).
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.hpp"
#include "folder.hpp"
#include "listing.hpp"
#include "runfiles.hpp"
#include "text.hpp"
#include "trelk.h"

using namespace trelk::cli;

namespace {

// Descriptors 0, 1 and 2 open (on /dev/null where one is closed) before anything else is
// opened: a program started with standard output or error closed would otherwise get
// that number for its next file (the lock file, Names.dat) and write its listing or its
// progress into it. False when /dev/null cannot be opened.
bool standard_descriptors_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);  // the lowest free number: fd
    if (got != fd) return false;
  }
  return true;
}

// What a wrong use of the program prints below its reason: the usage line and where the
// help is, as POSIX tools answer (the whole help is `trelk -h`).
void short_usage() {
  std::fputs(kUsageLine, stderr);
  std::fputs("trelk -h for help\n", stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (!standard_descriptors_open()) return kExitCantCreate;
  Run run;
  std::string dir_opt;
  static const option kLong[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages below name the program as "trelk"
  for (int c; (c = getopt_long(argc, argv, ":hd:", kLong, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        usage(stdout);
        return 0;
      case 'd':
        // An empty DIR names no folder (the run would go to the folder beside INPUT): a
        // wrong use, as DIR left out is.
        if (optarg[0] == '\0') {
          std::fprintf(stderr, "trelk: -d needs a folder\n");
          short_usage();
          return kExitUsage;
        }
        dir_opt = optarg;
        break;
      case ':':
        std::fprintf(stderr, "trelk: -d needs a folder\n");
        short_usage();
        return kExitUsage;
      default:
        if (optopt != 0) {
          std::fprintf(stderr, "trelk: unknown option -%c\n", optopt);
        } else {
          std::fprintf(stderr, "trelk: unknown option %s\n", argv[optind - 1]);
        }
        short_usage();
        return kExitUsage;
    }
  }
  if (argc - optind > 1) {
    std::fprintf(stderr, "trelk: one input file only\n");
    short_usage();
    return kExitUsage;
  }
  if (argc - optind < 1 || argv[optind][0] == '\0') {
    std::fprintf(stderr, "trelk: no input file\n");
    short_usage();
    return kExitUsage;
  }
  run.input = argv[optind];

  install_signals();
  // The input must be a regular file (or a link to one): a folder, a FIFO, a device or a
  // socket is refused at once, before anything waits on it. It is reached only through
  // symbolic links of the user's own or of the system's administrator: a link of another
  // user (a member of a folder that others may write can put one in the input's place,
  // or in the place of a folder on the way) could lead to any file this user may read,
  // and the run's reports would show its text. The file looked at is the file opened
  // and named to the engine (TRELK_INPUT_FD), which reads that file and no other.
  Reached in = reach(run.input, follows_links_of, false);
  if (!in.link.empty()) {
    const bool itself = in.link.lexically_normal() == run.input.lexically_normal();
    const std::string where = itself ? std::string("is") : "leads through " + visible(in.link.string()) + ",";
    std::fprintf(stderr,
                 "trelk: the input %s %s a symbolic link of %s, which trelk does not follow (it could lead to any "
                 "file you may read, and the run's reports would show its text); nothing was changed. Copy the input "
                 "into a folder of your own and run the copy there\n",
                 visible(run.input.string()).c_str(), where.c_str(), whose(in.link_owner).c_str());
    return kExitCantCreate;
  }
  if (!in.found) {
    std::fprintf(stderr, "trelk: no input data file %s (%s)\n", visible(run.input.string()).c_str(),
                 std::strerror(in.err));
    return kExitNoInput;
  }
  const struct stat& in_st = in.st;
  if (!S_ISREG(in_st.st_mode)) {
    const char* kind = S_ISDIR(in_st.st_mode)    ? "a folder"
                       : S_ISFIFO(in_st.st_mode) ? "a FIFO (named pipe)"
                       : S_ISSOCK(in_st.st_mode) ? "a socket"
                       : S_ISCHR(in_st.st_mode) || S_ISBLK(in_st.st_mode) ? "a device"
                                                                          : "not a regular file";
    std::fprintf(stderr, "trelk: the input %s is %s; give an input data file (a regular file)\n",
                 visible(run.input.string()).c_str(), kind);
    return kExitNoInput;
  }
  run.input_fd = in.look;
  run.input_st = in.st;
  ::setenv(TRELK_INPUT_FD_VARIABLE, std::to_string(run.input_fd).c_str(), 1);
  // The input's folder is the one the system found it in: after a link of the user's own,
  // ".." leads to the parent of the link's target (a/lnk/../x.inp, a/lnk a link to
  // real/sub, is real/x.inp), and the engine, the run folder beside the input and the data
  // beside it all go by that file, the one checked, never by the name's text (a/x.inp).
  run.input_found = in.where;
  const fs::path in_dir = run.input_found.has_parent_path() ? run.input_found.parent_path() : fs::path(".");
  run.stem = run.input.stem().string();
  const bool has_ext = run.input.has_extension() && !run.stem.empty();
  if (run.stem.empty()) run.stem = run.input.filename().string();
  run.folder = dir_opt.empty() ? in_dir / (has_ext ? run.stem : run.stem + ".run") : fs::path(dir_opt);

  // Names.dat: version, three reserved records, the input and the 23 derived names; made
  // before anything else, so that a name that cannot stand there leaves nothing behind.
  std::string input_name;
  if (!input_record(run, input_name)) {
    std::fprintf(stderr, "trelk: the input's path cannot be named in Names.dat (at most %zu characters)\n",
                 kNameLength);
    return kExitCantCreate;
  }
  if (const std::string fault = name_fault(input_name); !fault.empty()) {
    std::fprintf(stderr, "trelk: the input's path %s cannot be named in Names.dat: %s\n", visible(input_name).c_str(),
                 fault.c_str());
    return kExitCantCreate;
  }
  std::string names = std::string(kVersion) + "\n\n\n\n" + input_name + "\n";
  for (const FileKind& k : kKinds) {
    const std::string n = run.stem + k.ext;
    if (const std::string fault = name_fault(n); !fault.empty()) {
      std::fprintf(stderr, "trelk: the name %s cannot be used in Names.dat: %s\n", visible(n).c_str(), fault.c_str());
      return kExitCantCreate;
    }
    names += n + "\n";
  }

  int lock_fd = -1;
  OthersFiles others;
  if (const int refused = prepare_folder(run, in_dir, names, lock_fd, &others); refused != 0) return refused;

  // The stage files of the cap slab already in the folder (an earlier run's, the models
  // that a solving run reads among them), so that the list at the end shows this run's.
  const auto slab_before = slab_files(run);

  const int status = run_engine(run);
  if (status < 0) return kExitCantCreate;
  print_listing(run, status, slab_before);
  say_others_files(run, others, status);
  drop_unwritten_log(run);
  // The listing is the run's last word on the console: one that could not be written (a
  // full disk under standard output) is said on standard error; the exit status stays the
  // run's, whose files are whole.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "trelk: the listing of the run cannot be written to standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
  }
  return (status >= 0 && status <= 255) ? status : 255;
}
