// The host program trelk, run as a separate process: usage and options, a run of the
// example, the run folder and Names.dat it prepares, the message of an input or file
// error, a refused input name, the live status line on a narrow terminal, Ctrl-C while
// the run goes.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "run/run_fixture.hpp"
#include "shared/logtexts.hpp"
#include "trelk.h"

using namespace trelk::testing_run;

namespace {

const fs::path kTrelk = fs::path(TRELK_BINARY_DIR) / "trelk";
const fs::path kExample = fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp";

// The extensions of records 6 to 28, in record order.
const std::vector<std::string> kExt = {".ech", ".res", ".sum", ".plt", ".log", ".sta", ".tab", ".prg",
                                       ".ltr", ".kpt", ".ppt", ".pls", ".stop", ".eqk", ".eqm", ".wrn",
                                       ".itr", ".tzd", ".crv", ".kdp", ".sms", ".mcv", ".tzl"};

struct Proc {
  pid_t pid = -1;
  fs::path out, err;
};

// How trelk is started: as root, or as another user (uid, gid, umask) who may search and
// read every folder on the way (so that the test's temporary folder is reachable) but
// writes only where that user may; its standard output and error into files, or into
// given descriptors.
struct As {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t umask = 022;
  int out = -1;
  int err = -1;
  bool read_all = true;  // keeps the right to search and read every folder and file
  bool closed_out = false;  // started with standard output closed
  bool closed_err = false;  // started with standard error closed
  std::vector<std::string> env = {};  // put into its environment ("NAME=value")
  std::string program = {};           // the program started: trelk when empty
  // The system's accounts as the program sees them: these files in place of /etc/passwd
  // and /etc/group (bound over them in a mount namespace of its own), when given.
  std::string passwd = {};
  std::string group = {};
  // The folder it is started in, bound over this folder (view_folder()) and entered there,
  // when given: a user without the right to search every folder reaches it from / by that
  // path (the engine opens the input by its full path), wherever the test's folder lies.
  std::string view = {};
};

// Puts the account files of `as` in place of the system's, and the folder `where` it is
// started in over as.view (entered there), for this process alone (a mount namespace of
// its own, its mounts kept from the rest of the system). System calls only; true when
// there is nothing to do or it is done.
bool own_accounts(const As& as, const char* where) {
  if (as.passwd.empty() && as.group.empty() && as.view.empty()) return true;
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (!as.passwd.empty() && ::mount(as.passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return false;
  if (!as.view.empty() &&
      (::mount(where, as.view.c_str(), nullptr, MS_BIND, nullptr) != 0 || ::chdir(as.view.c_str()) != 0))
    return false;
  return as.group.empty() || ::mount(as.group.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
}

// An empty folder of the system that every user may search, over which a test binds its
// own folder (As::view), for the child alone; empty when there is none.
std::string view_folder() {
  for (const char* f : {"/srv", "/media"}) {
    struct stat st {};
    std::error_code ec;
    if (::stat(f, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0005) == 0005 && fs::is_empty(f, ec)) return f;
  }
  return std::string();
}

// Drops the child to the user of `as`, keeping only the right to search and read (an
// ambient capability, so that it reaches trelk). System calls only.
bool become(const As& as) {
  if (as.uid == 0) return true;
  if (!as.read_all)
    return ::setgroups(0, nullptr) == 0 && ::setresgid(as.gid, as.gid, as.gid) == 0 &&
           ::setresuid(as.uid, as.uid, as.uid) == 0;
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  const unsigned bit = 1u << CAP_DAC_READ_SEARCH;
  data[0].effective = data[0].permitted = data[0].inheritable = bit;
  return ::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) == 0 && ::setgroups(0, nullptr) == 0 &&
         ::setresgid(as.gid, as.gid, as.gid) == 0 && ::setresuid(as.uid, as.uid, as.uid) == 0 &&
         ::syscall(SYS_capset, &head, data) == 0 &&
         ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_READ_SEARCH, 0, 0) == 0;
}

Proc start(const fs::path& dir, const std::vector<std::string>& args, const As& as = {}) {
  Proc p;
  p.out = dir / "stdout.txt";
  p.err = dir / "stderr.txt";
  // Everything the child needs is made before the fork: after it, the child only makes
  // system calls.
  std::string prog = as.program.empty() ? kTrelk.string() : as.program;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{prog.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = as.env;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string out = p.out.string(), err = p.err.string(), where = dir.string();
  p.pid = fork();
  if (p.pid == 0) {
    const int o = as.out >= 0 ? as.out : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = as.err >= 0 ? as.err : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(where.c_str()) != 0) _exit(127);
    if (as.closed_out) ::close(1);
    if (as.closed_err) ::close(2);
    ::umask(as.umask);
    if (!own_accounts(as, where.c_str())) _exit(124);
    if (!become(as)) _exit(126);
    execve(prog.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return p;
}

// True when this process may start trelk as another user (it runs as root).
bool can_switch_users() { return ::geteuid() == 0; }

// How trelk names the owner uid by the system's accounts: "NAME (uid N)", the number
// alone where they know none.
std::string account_words(uid_t uid) {
  const struct passwd* pw = ::getpwuid(uid);
  const std::string number = "(uid " + std::to_string(uid) + ")";
  return pw != nullptr ? std::string(", ") + pw->pw_name + " " + number : " " + number;
}

// How trelk names the process pid that holds a run folder, a process of the user uid: with
// whose it is, "(process N of your own, NAME (uid N))" where it is the process of the user
// who runs that trelk (own), else "(process N of another user, NAME (uid N))".
std::string holder_words(pid_t pid, uid_t uid, bool own) {
  return "(process " + std::to_string(pid) + " of " + (own ? "your own" : "another user") + account_words(uid) + ")";
}

int finish(const Proc& p, int seconds = 120);

// Why this test cannot run trelk as a runner with the system's account 'nobody' as
// another member of its group (empty when it can, member then that account's uid): it needs
// root, and that account.
std::string no_member(uid_t& member) {
  if (!can_switch_users()) return "the test cannot run trelk as other users";
  const struct passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == ::geteuid()) return "no account 'nobody' to be the member";
  member = nobody->pw_uid;
  return std::string();
}


// Why trelk cannot be run as the user of `as` in dir (empty when it can): it is started
// there with -h, which needs nothing but the program and its library.
std::string cannot_run_as(const fs::path& dir, const As& as) {
  fs::create_directories(dir);
  const int code = finish(start(dir, {"-h"}, as));
  if (code == 0) return std::string();
  return "trelk (" + (as.program.empty() ? kTrelk.string() : as.program) + ") cannot be run as user " +
         std::to_string(as.uid) + " in " + dir.string() + ": trelk -h gives " + std::to_string(code);
}

// For a test that runs trelk as another user without the right to read everything: a
// copy of trelk and of its library in dir/bin, which `as` then starts. The build may
// stand where that user cannot go (a clone under a private folder, a home folder of
// 0700), and so may the test's temporary folder; the copy is reached from dir, the
// folder in which the user is started (entered before the user changes), as bin/trelk,
// and finds its library there. False when the copy cannot be made.
bool trelk_for_another_user(const fs::path& dir, As& as) {
  std::error_code ec;
  const fs::path bin = dir / "bin";
  fs::create_directories(bin, ec);
  fs::copy_file(kTrelk, bin / "trelk", fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::copy_file(TRELK_LIBRARY, bin / TRELK_LIBRARY_SONAME, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  for (const fs::path& p : {bin, bin / "trelk", bin / TRELK_LIBRARY_SONAME}) {
    if (::chmod(p.c_str(), 0755) != 0) return false;
  }
  as.program = "bin/trelk";
  as.env.push_back("LD_LIBRARY_PATH=bin");
  return true;
}

// The exit status of a program started (1000 + the signal that ended it), waiting for it
// at most `seconds`: one that has not ended by then is killed and gives -1, so that a
// program that hangs fails its test in seconds instead of holding the suite.
int finish(const Proc& p, int seconds) {
  int ws = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t got = ::waitpid(p.pid, &ws, WNOHANG);
    if (got == p.pid) break;
    if (got < 0) return -2;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(p.pid, SIGKILL);
      ::waitpid(p.pid, &ws, 0);
      ADD_FAILURE() << "the program did not end within " << seconds << " s; killed";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 1000 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
}

int run_trelk(const fs::path& dir, const std::vector<std::string>& args) { return finish(start(dir, args)); }

bool wait_until(const std::function<bool()>& cond, int seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!cond() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return cond();
}

// Holds a program of the test (trelk, or the small host of host_call.cc) at a chosen
// opening of a file (hold_preload.cc, loaded into it), so that a test can act there while
// the run goes, whatever the machine's speed. By default the hold is the engine's first
// stop poll (the first opening of the stop file for reading: trelk only writes it), which
// comes once the file set is open, before the input is read. held() waits until the
// program is there; release() lets it go on. Every wait is bounded: a program that never
// comes there fails held() in seconds, and a held program goes on by itself after 60 s.
class HeldRun {
 public:
  HeldRun(const fs::path& helper, const std::string& name, int nth = 1, char mode = 'r')
      : fifo_(helper / ("hold-" + std::to_string(++count_) + ".fifo")),
        hold_(name + ":" + std::to_string(nth) + ":" + mode) {
    fs::create_directories(helper);
    ok_ = ::mkfifo(fifo_.c_str(), 0666) == 0 && ::chmod(fifo_.c_str(), 0666) == 0;
  }
  ~HeldRun() {
    release();
    std::error_code ec;
    fs::remove(fifo_, ec);
  }
  bool ok() const { return ok_; }
  // The environment that makes a program hold there.
  std::vector<std::string> env() const {
    return {std::string("LD_PRELOAD=") + TRELK_HOLD_PRELOAD, "TRELK_TEST_HOLD=" + hold_,
            "TRELK_TEST_HOLD_PIPE=" + fifo_.string()};
  }
  As as(As a = {}) const {
    for (const std::string& e : env()) a.env.push_back(e);
    return a;
  }
  // Waits (at most `seconds`) until the program is held: it then reads the FIFO, so that a
  // writer opens it without waiting.
  bool held(int seconds = 30) {
    if (fd_ >= 0) return true;
    wait_until(
        [&] {
          fd_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          return fd_ >= 0;
        },
        seconds);
    return fd_ >= 0;
  }
  // Lets the held program go on; false when it was not held, or when it has died since
  // (its FIFO has no reader then: the write fails with EPIPE, and the SIGPIPE that comes
  // with it is held back and taken away here, so that it fails the test and does not end
  // the test program with the tests after it unrun).
  bool release() {
    if (fd_ < 0) return false;
    sigset_t pipe_signal, old;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
    const bool wrote = ::write(fd_, "g", 1) == 1;
    if (!wrote && errno == EPIPE) {
      const timespec none{0, 0};
      ::sigtimedwait(&pipe_signal, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(fd_);
    fd_ = -1;
    return wrote;
  }

 private:
  static inline int count_ = 0;
  fs::path fifo_;
  std::string hold_;
  int fd_ = -1;
  bool ok_ = false;
};

class Cli : public RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    if (!fs::exists(kTrelk)) GTEST_SKIP() << "the host program is not built: " << kTrelk;
  }
  std::string out() const { return file("stdout.txt"); }
};

// A held program that dies while held (killed here) leaves the hold without a reader:
// releasing it then says so (false) and the test program goes on, its next tests run.
TEST_F(Cli, ReleasingAHoldWhoseProgramDiedFailsOnlyThatTest) {
  fs::copy_file(kExample, path("pile.inp"));
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  const bool running = held.held();
  ::kill(p.pid, SIGKILL);
  EXPECT_EQ(finish(p), 1000 + SIGKILL);
  ASSERT_TRUE(running) << "the run never reached its first stop poll";
  EXPECT_FALSE(held.release());
  EXPECT_FALSE(held.release());  // released once: nothing more to let go
}

// The help and a wrong use give the same usage line.
TEST_F(Cli, UsageAndWrongArguments) {
  EXPECT_EQ(run_trelk(dir_, {"-h"}), 0);
  const std::string help = out();
  EXPECT_EQ(help.rfind("usage: trelk [-d DIR] [--] INPUT\n", 0), 0u) << help;
  EXPECT_EQ(run_trelk(dir_, {}), 64);
  const std::string wrong = file("stderr.txt");
  const std::size_t at = wrong.find("usage: ");
  ASSERT_NE(at, std::string::npos) << wrong;
  EXPECT_EQ(wrong.substr(at, wrong.find('\n', at) + 1 - at), help.substr(0, help.find('\n') + 1));
  EXPECT_EQ(run_trelk(dir_, {"a.inp", "b.inp"}), 64);
  EXPECT_EQ(run_trelk(dir_, {"-x", "a.inp"}), 64);
  EXPECT_EQ(run_trelk(dir_, {"-d"}), 64);
  EXPECT_EQ(run_trelk(dir_, {"missing.inp"}), 66);
  EXPECT_FALSE(fs::exists(path("missing")));
}

// A wrong use says why in one line, then the usage line and where the help is, as POSIX
// tools answer; the whole help is for -h alone.
TEST_F(Cli, WrongUsageAnswersInAFewLines) {
  const std::string tail = "usage: trelk [-d DIR] [--] INPUT\ntrelk -h for help\n";
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"-x", "a.inp"}, "trelk: unknown option -x\n"},
      {{"--bogus", "a.inp"}, "trelk: unknown option --bogus\n"},
      {{"-d"}, "trelk: -d needs a folder\n"},
      {{"a.inp", "b.inp"}, "trelk: one input file only\n"},
      {{}, "trelk: no input file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(run_trelk(dir_, c.args), 64);
    EXPECT_EQ(file("stderr.txt"), c.why + tail);
    EXPECT_EQ(out(), "");
  }
}

// Options as getopt reads them: the folder glued to -d, and -- before an input whose name
// starts with a hyphen.
TEST_F(Cli, GluedFolderOptionAndEndOfOptions) {
  fs::copy_file(kExample, path("-pile.inp"));
  EXPECT_EQ(run_trelk(dir_, {"-drun2", "--", "-pile.inp"}), 0) << out();
  EXPECT_TRUE(fs::exists(path("run2/Names.dat")));
  EXPECT_TRUE(fs::exists(path("run2/-pile.log")));
  EXPECT_EQ(run_trelk(dir_, {"-drun3", "-pile.inp"}), 64);  // without --, an option
  EXPECT_NE(file("stderr.txt").find("trelk: unknown option -p\n"), std::string::npos) << file("stderr.txt");
  EXPECT_FALSE(fs::exists(path("run3")));
}

// An input or file error: after the end message trelk prints the message that the engine
// wrote to the runtime log for it (the section, the line, its text and the reason), as the
// log holds it, and names the log.
struct ErrorCase {
  const char* name;
  const char* from;   // a line of the example
  const char* to;     // and what it becomes
  bool crv_folder;    // the curve file's name taken by a folder in the run folder
  int status;
  const char* message;
  bool mcv_link_to_folder = false;  // the moment-curvature file of the run folder a link to a folder
};

class CliError : public Cli, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CliError, PrintsTheMessageOfTheRuntimeLog) {
  const ErrorCase& c = GetParam();
  std::string in = read_file(kExample);
  const auto at = in.find(c.from);
  ASSERT_NE(at, std::string::npos);
  in.replace(at, std::string(c.from).size(), c.to);
  put("bad.inp", in);
  if (c.crv_folder) fs::create_directories(path("bad/bad.crv"));
  if (c.mcv_link_to_folder) {
    fs::create_directories(path("bad"));
    fs::create_directories(path("elsewhere"));
    fs::create_symlink(path("elsewhere"), path("bad/bad.mcv"));
  }
  EXPECT_EQ(run_trelk(dir_, {"bad.inp"}), c.status);
  const std::string o = out();
  const std::string head = "\nthe runtime log " + (fs::path(".") / "bad" / "bad.log").string() + " says:\n";
  const auto end = o.find("     * ERROR IN ANALYSIS *\n");
  const auto said = o.find(head + c.message);
  ASSERT_NE(end, std::string::npos) << o;
  ASSERT_NE(said, std::string::npos) << o;
  EXPECT_LT(end, said);
  EXPECT_EQ(o.find("could not be created"), std::string::npos) << o;
  std::string logged = c.message;
  logged.pop_back();  // in the log the end message follows at once
  EXPECT_NE(file("bad/bad.log").find(logged), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliError,
    ::testing::Values(
        ErrorCase{"WordInANumberField", "\n10.0 10.0 3.0 0.0 0.0 0\n", "\n10.0 TEN 3.0 0.0 0.0 0\n", false, 103,
                  "     **** INPUT ERROR ****\n"
                  "     IN THE SECTION READ LAST:\n"
                  "     READING SECTION 2: PILE CAP (LENGTH Y, WIDTH Z, THICKNESS X, EQ. DIAMETER [FT])\n"
                  "     LINE 6 OF THE INPUT DATA FILE:\n"
                  "     10.0 TEN 3.0 0.0 0.0 0\n"
                  "     malformed value \"TEN\"\n\n"},
        ErrorCase{"FileEndsAfterTheSoilLayers",
                  "SECTION 13: GENERATED LOAD-SETTLEMENT CURVES (PILES)\n1\n1\n"
                  "SECTION 14: GENERATED TORQUE-ROTATION CURVES (PILES)\n1\n1\n"
                  "SECTION 17: USER MOMENT-CURVATURE SETS\n0\n"
                  "SECTION 18: MOMENT-CURVATURE CURVES OF THE CROSS SECTIONS\n0\n"
                  "SECTION 19: FURTHER CURVES OF THE NONLINEAR SECTIONS\n0\n",
                  "", false, 103,
                  "     **** INPUT ERROR ****\n"
                  "     IN THE SECTION READ LAST:\n"
                  "     READING SECTION 10: SOIL LAYERS\n"
                  "     AT THE END OF THE INPUT DATA FILE (AFTER LINE 61)\n"
                  "     THE INPUT ENDS BEFORE SECTION 13 (GENERATED LOAD-SETTLEMENT CURVES, ALWAYS READ)\n\n"},
        ErrorCase{"FileWithoutSectionFourteen", "SECTION 14: GENERATED TORQUE-ROTATION CURVES (PILES)\n1\n1\n", "",
                  false, 103,
                  "     **** INPUT ERROR ****\n"
                  "     IN THE SECTION READ LAST:\n"
                  "     READING SECTION 19: FURTHER CURVES OF THE NONLINEAR SECTIONS\n"
                  "     AT THE END OF THE INPUT DATA FILE (AFTER LINE 70)\n"
                  "     THE INPUT ENDS BEFORE SECTION 14 (GENERATED TORQUE-ROTATION CURVES, READ IN THE SPATIAL "
                  "MODEL, CONTROL VALUE 2 = 3): THE FILE HAS NO HEADER OF IT\n"
                  "     THE HEADER ON LINE 65 (SECTION 17: USER MOMENT-CURVATURE SETS) WAS READ AS THAT OF "
                  "SECTION 14\n\n"},
        ErrorCase{"CurveFileCannotBeOpened", "\n", "\n", true, 102,
                  "     **** FILE ERROR ****\n"
                  "     THE CURVE FILE CANNOT BE OPENED: bad.crv (THE FOLDER OF THE RUN'S USER, "},
        // The file that failed is named, not the next one of the opening order.
        ErrorCase{"MomentCurvatureFileLeadsToAFolder", "\n", "\n", false, 102,
                  "     **** FILE ERROR ****\n"
                  "     THE FILE CANNOT BE OPENED: bad.mcv (THE SYMBOLIC LINK OF THE RUN'S USER, ",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// On a terminal the progress is one live status line: on 80 columns, and on 40, a record
// of the widest form the engine writes (a combination's point, its step and iteration)
// fits, and ends with the iteration number. The run is held at its first stop poll while
// the test writes that record into the progress file, so that the host shows it whatever
// the machine's speed; then the poll is answered and the run ends.
class CliTerminal : public Cli, public ::testing::WithParamInterface<int> {};

TEST_P(CliTerminal, StatusLineKeepsTheIterationInView) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
  const int cols = GetParam();
  fs::copy_file(kExample, path("held.inp"));
  HeldRun run(path("hold"), "held.stop");
  ASSERT_TRUE(run.ok());
  std::string env;
  for (const std::string& e : run.env()) env += " '" + e + "'";
  const std::string cmd = "cd '" + dir_.string() + "' && script -qec \"stty cols " + std::to_string(cols) +
                          " rows 24; exec env" + env + " '" + kTrelk.string() + "' held.inp\" /dev/null > tty.txt 2>&1";
  std::FILE* term = popen(cmd.c_str(), "r");
  ASSERT_NE(term, nullptr);
  // The engine's first progress record is written before its first poll: the record of
  // the test goes in after it.
  const bool held = run.held() &&
                    wait_until([&] { return file("held/held.prg").find("ANALYSIS STARTED") != std::string::npos; });
  if (held) {
    put("held/held.prg",
        "- ANALYSIS FOR LOAD COMB 100/100 ( 8/ 8 proc.)\n POINT: 10/ 12 STEP:  123 TCUR:    0.2500 ITERATION:   17\n");
  }
  const bool shown = held && wait_until([&] { return file("tty.txt").find("ITER 17") != std::string::npos; });
  // Let go, whatever happened, so that the run and the terminal end.
  EXPECT_TRUE(run.release());
  EXPECT_EQ(pclose(term), 0) << file("tty.txt");
  ASSERT_TRUE(held);
  ASSERT_TRUE(shown) << file("tty.txt");

  const std::string tty = file("tty.txt");
  int records = 0;
  for (std::size_t at = tty.find("\r\033[K"); at != std::string::npos; at = tty.find("\r\033[K", at + 1)) {
    const std::size_t b = at + 4;
    const std::string line = tty.substr(b, tty.find_first_of("\r\n", b) - b);
    EXPECT_LE(line.size(), static_cast<std::size_t>(cols - 1)) << line;
    if (line.find("POINT") == std::string::npos && line.find("ITER 17") == std::string::npos) continue;
    ++records;
    if (cols >= 80) {
      EXPECT_TRUE(std::regex_match(line, std::regex("\\[[0-9]+\\.[0-9] s\\] COMB 100/100 \\(8/8\\) POINT 10/12 STEP 123 "
                                                    "TCUR 0\\.2500 ITER 17")))
          << line;
    } else {
      EXPECT_TRUE(std::regex_search(line, std::regex(" STEP 123 TCUR 0\\.2500 ITER 17$"))) << line;
    }
  }
  EXPECT_EQ(records, 1) << tty;
  EXPECT_NE(file("held/held.log").find("ANALYSIS COMPLETED"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Widths, CliTerminal, ::testing::Values(80, 40));

TEST_F(Cli, RunsTheExampleInAFolderBesideIt) {
  fs::copy_file(kExample, path("group4.inp"));
  const int code = run_trelk(dir_, {"group4.inp"});
  const fs::path folder = path("group4");
  ASSERT_TRUE(fs::is_directory(folder));

  // Names.dat: version, three reserved records, the input by its absolute path, and one
  // name per file kind.
  const std::string names = read_file(folder / "Names.dat");
  std::string expected = "TRELK 1.0\n\n\n\n" + fs::absolute(path("group4.inp")).lexically_normal().string() + "\n";
  for (const auto& e : kExt) expected += "group4" + e + "\n";
  EXPECT_EQ(names, expected);

  // The exit code is the run's status, and the end message of that status is printed
  // as the runtime log ends with it.
  const std::string log = read_file(folder / "group4.log");
  ASSERT_FALSE(log.empty());
  const std::size_t last = log.rfind("\n     \n");
  ASSERT_NE(last, std::string::npos);
  const std::string message = log.substr(last + 7);
  EXPECT_EQ(out().substr(0, message.size()), message);
  if (message.find("ANALYSIS COMPLETED") != std::string::npos) {
    EXPECT_EQ(code, 0);
  } else {
    EXPECT_NE(code, 0);
  }
  EXPECT_NE(out().find("report files written:"), std::string::npos);
  EXPECT_NE(out().find("group4.log"), std::string::npos);
  // Its one load case reaches the full load: nothing is listed as not completed.
  EXPECT_EQ(out().find("not completed"), std::string::npos) << out();
  EXPECT_EQ(read_file(folder / "group4.stop"), "0\n");
  // Not a terminal: progress comes as plain lines.
  EXPECT_NE(file("stderr.txt").find("progress: - ANALYSIS "), std::string::npos) << file("stderr.txt");
}

TEST_F(Cli, RunFolderOptionAndMomentCurvatureData) {
  fs::copy_file(kExample, path("pile.inp"));
  put("pile.mcv", "M-PHI\n");
  fs::create_directory(path("elsewhere"));
  put("elsewhere/pile.ppt", "LEFT OVER FROM AN EARLIER RUN\n");
  run_trelk(dir_, {"-d", "elsewhere/run1", "pile.inp"});
  EXPECT_TRUE(fs::exists(path("elsewhere/run1/Names.dat")));
  EXPECT_EQ(file("elsewhere/run1/pile.mcv"), "M-PHI\n");
  EXPECT_TRUE(fs::exists(path("elsewhere/run1/pile.log")));
  EXPECT_FALSE(fs::exists(path("pile")));

  // An earlier run's output in the run folder is gone before the new run (the pushover
  // points, which an ordinary case does not write).
  put("elsewhere/run1/pile.ppt", "LEFT OVER FROM AN EARLIER RUN\n");
  run_trelk(dir_, {"-d", "elsewhere/run1", "pile.inp"});
  EXPECT_FALSE(fs::exists(path("elsewhere/run1/pile.ppt")));
}

// A load case that stops at part of its load (its first load step is larger than the whole
// load: no step is made and the results are those of 0 %) and a combination that never
// converges (no iteration after the first is allowed): the engine completes the run with
// status 0, and trelk lists both after the end message, each with its number, name and
// status line, and counts them.
TEST_F(Cli, ListsTheAnalysesNotCompletedAfterTheEndMessage) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "planar_rows2.dat");
  const std::string step = "\n0.0001 0.00001 0.25 0.01\n", limits = "\n0 0 0 1 0 100 100\n";
  const auto s = in.find(step);
  const auto l = in.find(limits, in.find("SECTION 4"));
  ASSERT_NE(s, std::string::npos);
  ASSERT_NE(l, std::string::npos);
  in.replace(l, limits.size(), "\n0 0 0 1 0 0 100\n");
  in.replace(s, step.size(), "\n0.0001 0.00001 2.0 0.01\n");
  put("partial.dat", in);
  EXPECT_EQ(run_trelk(dir_, {"partial.dat"}), 0);
  const std::string o = out();
  const std::string want =
      "\nnot completed: LOAD CASE :     1  VERTICAL LOAD WITH LATERAL LOAD: 2 SOLUTION AT     0.00 % OF THE TOTAL "
      "LOAD\n"
      "not completed: LOAD COMB. :     1  ONE AND A HALF TIMES CASE 1: 3 NO CONVERGENCE ON PILE CAP\n"
      "2 load case(s) or combination(s) not completed at the full load; see ";
  const auto end = o.find("     ANALYSIS COMPLETED\n");
  const auto listed = o.find(want);
  ASSERT_NE(end, std::string::npos) << o;
  ASSERT_NE(listed, std::string::npos) << o;
  EXPECT_LT(end, listed);
  const auto see = listed + want.size();
  EXPECT_EQ(o.substr(see, o.find('\n', see) - see), (fs::path(".") / "partial" / "partial.sta").string());
  EXPECT_NE(o.find("\nthe reason of each is in the runtime log " + (fs::path(".") / "partial" / "partial.log").string() +
                   ", under the case's heading\n"),
            std::string::npos)
      << o;
  EXPECT_NE(file("partial/partial.sta").find("    2 SOLUTION AT     0.00 % OF THE TOTAL LOAD\n"), std::string::npos);
  // The warnings of the partial solutions, a warning of two lines whole, before the list,
  // each with the analysis it belongs to.
  const auto warned = o.find(
      "\nthe run wrote 2 warnings into the runtime log " + (fs::path(".") / "partial" / "partial.log").string() +
      ":\n"
      "     ** WARNING **    TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD\n"
      "                      RESULTS ARE FOR     0.00% OF THE TOTAL LOAD\n"
      "     (once, load case 1)\n"
      "     ** WARNING **  PILE CAP DISPL DOES NOT CONVERGE AFTER,    0  ITERATIONS\n"
      "     (once, load combination 1)\n\n");
  EXPECT_LT(end, warned) << o;
  EXPECT_LT(warned, listed) << o;
}

// A cap slab of two load cases, its models written by a first run (control value 4 = 2)
// and solved by a second one (1) in the same folder: the case that the piles carry is
// completed, the one beyond them stops at half its load, and trelk lists that one alone,
// with the reason of its stop: the attempt that failed last and how it ended.
TEST_F(Cli, ListsAPartialCapSlabSolution) {
  const std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "slab" / "fixtures" / "slab_two_cases.inp");
  const std::string write = "\n2 3 0 2 0 ", solve = "\n2 3 0 1 0 ";
  std::string text = in;
  const auto at = text.find(write);
  ASSERT_NE(at, std::string::npos);
  put("slab.inp", text);
  ASSERT_EQ(run_trelk(dir_, {"slab.inp"}), 0) << out();
  text.replace(at, write.size(), solve);
  put("slab.inp", text);
  ASSERT_EQ(run_trelk(dir_, {"slab.inp"}), 0) << out();
  const std::string o = out();
  // Under the case's line, why its slab stopped short, as the runtime log says it.
  const std::string want =
      "\nnot completed: LOAD CASE :     2  HORIZONTAL 12000 KN, BEYOND THE PILES: 2 SOLUTION AT    50.00 % OF THE "
      "TOTAL LOAD\n"
      "     CAP SLAB: THE SOLUTION STOPPED BELOW THE FULL LOAD, SEE slab-case2.slt\n"
      "     THE LAST ATTEMPT, STEP 3 TO TIME 0.6250 (INCREMENT 0.1250):\n"
      "     ATTEMPT ENDED: NO CONVERGENCE WITHIN THE ITERATION LIMIT\n"
      "1 load case(s) or combination(s) not completed at the full load; see ";
  EXPECT_NE(o.find(want), std::string::npos) << o;
  EXPECT_EQ(o.find("LOAD CASE :     1"), std::string::npos) << o;
  EXPECT_TRUE(fs::exists(dir_ / "slab" / "slab-case1.slt"));
  EXPECT_TRUE(fs::exists(dir_ / "slab" / "slab-case2.slt"));
}

// The cap slab through trelk, in one folder: a run with control value 4 = 2 writes the slab
// model of each case and analyses nothing; trelk says so for each case with its model
// files, lists no case as not completed, and lists the model files that the run wrote. The
// solving run (4 = 1) lists the listing, step data and log of each case (not the models,
// which it reads). A slab too soft to carry its first case (E = 300 kPa under 30,000 kN
// vertical) ends the solving run with status 106, and trelk prints the reason that the end
// of the listing gives.
TEST_F(Cli, SaysWhatTheCapSlabStageWroteAndWhyItFailed) {
  const std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "slab" / "fixtures" / "slab_two_cases.inp");
  const std::string write = "\n2 3 0 2 0 ", solve = "\n2 3 0 1 0 ";
  const auto at = in.find(write);
  ASSERT_NE(at, std::string::npos);
  const auto in_folder = [](const std::string& name) { return (fs::path(".") / "slab" / name).string(); };
  const auto listed = [&](const std::string& o, const std::string& name) {
    const std::regex row("\n  " + std::regex_replace(in_folder(name), std::regex(R"([.\\/])"), R"(\$&)") +
                         R"( +\d+ bytes  cap slab: [a-z ,-]+\n)");
    return std::regex_search(o, row);
  };
  put("slab.inp", in);
  ASSERT_EQ(run_trelk(dir_, {"slab.inp"}), 0) << out();
  std::string o = out();
  EXPECT_NE(o.find("\nslab model written, not analysed (cap-slab option 2): LOAD CASE :     1  HORIZONTAL 1500 KN, "
                   "CARRIED BY THE PILES: " +
                   in_folder("slab-case1.sfe") + " and " + in_folder("slab-case1.skw") + "\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("\nslab model written, not analysed (cap-slab option 2): LOAD CASE :     2  HORIZONTAL 12000 KN, "
                   "BEYOND THE PILES: " +
                   in_folder("slab-case2.sfe") + " and " + in_folder("slab-case2.skw") + "\n"),
            std::string::npos)
      << o;
  EXPECT_EQ(o.find("not completed"), std::string::npos) << o;
  for (const char* f : {"slab-case1.skw", "slab-case1.sfe", "slab-case2.skw", "slab-case2.sfe"})
    EXPECT_TRUE(listed(o, f)) << f << "\n" << o;
  EXPECT_NE(o.find("  " + in_folder("slab-case1.sfe") + " "), std::string::npos);
  EXPECT_EQ(o.find(".slt"), std::string::npos) << o;
  // Under each case the results say what was written.
  EXPECT_NE(file("slab/slab.res").find("     LOAD TYPE : Live, LL                        \n\n"
                                       "     CAP SLAB MODEL WRITTEN: slab-case1.sfe AND slab-case1.skw; NOT ANALYSED "
                                       "(CAP-SLAB OPTION 2)\n"),
            std::string::npos)
      << file("slab/slab.res");

  std::string text = in;
  text.replace(at, write.size(), solve);
  put("slab.inp", text);
  ASSERT_EQ(run_trelk(dir_, {"slab.inp"}), 0) << out();
  o = out();
  for (const char* f : {"slab-case1.slt", "slab-case1.sst", "slab-case1.slg", "slab-case2.slt"})
    EXPECT_TRUE(listed(o, f)) << f << "\n" << o;
  EXPECT_EQ(o.find(".sfe"), std::string::npos) << o;
  EXPECT_EQ(o.find("slab model written"), std::string::npos) << o;

  // The soft slab: its models written, then solved.
  std::string soft = in;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"30000000 0.2", "300 0.2"},
                                 std::pair<std::string, std::string>{"\n0 1500 0 0 0 0 0 0 0\n", "\n30000 0 0 0 0 0 0 0 0\n"}}) {
    const auto p = soft.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    soft.replace(p, from.size(), to);
  }
  put("slab.inp", soft);
  ASSERT_EQ(run_trelk(dir_, {"slab.inp"}), 0) << out();
  soft.replace(soft.find(write), write.size(), solve);
  put("slab.inp", soft);
  ASSERT_EQ(run_trelk(dir_, {"slab.inp"}), 106) << out();
  o = out();
  const std::string why =
      "     **** CAP SLAB ****\n"
      "     THE FINITE-ELEMENT SOLUTION FAILED, SEE slab-case1.slt\n"
      "     NO INCREMENT CONVERGED. THE LAST ATTEMPT, STEP 1 TO TIME 0.1250 (INCREMENT 0.1250):\n"
      "     ATTEMPT ENDED: THE ITERATION DIVERGES\n"
      "     error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED\n"
      // and what to do, on the console where the failure is read.
      "     THE SLAB IS TOO SOFT FOR ITS LOAD, OR THE LOAD IS BEYOND WHAT ITS PILES CARRY: SOLVE THE CASE WITH THE "
      "RIGID CAP\n"
      "     (CONTROL VALUE 4 = 0, AND THE SLAB RECORD OF SECTION 2 REMOVED) FOR THE LEVEL ITS PILES CARRY; THEN MAKE THE "
      "SLAB\n"
      "     FAR STIFFER (ITS MODULUS SLABE A THOUSAND TIMES HIGHER, 300000 IN PLACE OF 300) AND THE LOAD NO LARGER THAN "
      "THAT\n"
      "     LEVEL, IN A SLAB MODEL WRITTEN AGAIN WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED; A "
      "SMALLER\n"
      "     FIRST LOAD STEP (SETTINGS B OF THE CASE) GIVES AT MOST A PARTIAL SOLUTION AT A LOW LEVEL\n";
  const auto end = o.find("     SEE ITS LISTING FILE, THE INPUT FILE'S NAME WITH .slt\n");
  const auto says = o.find(why);
  ASSERT_NE(end, std::string::npos) << o;
  ASSERT_NE(says, std::string::npos) << o;
  EXPECT_LT(end, says);
  EXPECT_NE(file("slab/slab-case1.slt").find("      ATTEMPT ENDED: THE ITERATION DIVERGES\n"), std::string::npos);
}

// Warnings reach the console: after the end message trelk says how many warnings the run
// wrote into the runtime log and prints the first three as the log holds them, a warning
// of one line without the log's next line, each with how often it stands there and what it
// belongs to (the input's reading, here). "6,000" in the vertical load of the example is
// read as two values (6 and 0), so that the record's last value is left over (one
// warning); with a value left over on the cap's line and on both lines of the soil layer
// as well there are four, of which the first three are printed.
struct WarningCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> edits;
  const char* says;
};

class CliWarnings : public Cli, public ::testing::WithParamInterface<WarningCase> {};

// An input with each text `from` of the edits (its first occurrence) replaced by `to`;
// a text not found fails the test.
std::string edited(std::string in, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const auto at = in.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "not in the input: " << from;
      continue;
    }
    in.replace(at, from.size(), to);
  }
  return in;
}

TEST_P(CliWarnings, AreCountedAndTheFirstPrinted) {
  const WarningCase& c = GetParam();
  put("w.inp", edited(read_file(kExample), c.edits));
  EXPECT_EQ(run_trelk(dir_, {"w.inp"}), 0) << out();
  const std::string o = out();
  const auto end = o.find("     ANALYSIS COMPLETED\n");
  const auto said = o.find(c.says);
  ASSERT_NE(end, std::string::npos) << o;
  ASSERT_NE(said, std::string::npos) << o;
  EXPECT_LT(end, said);
  EXPECT_EQ(o.find("LINE 61 OF"), std::string::npos) << o;
}

const std::string kLoad = "\n400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
const std::string kSixThousand = "\n6,000 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
const std::string kLayer = "55.0 0.0 35.0 0.0 0.0 0.0 0.0 1600.0 150000.0\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, CliWarnings,
    ::testing::Values(
        WarningCase{"OneValueLeftOver",
                    {{kLoad, kSixThousand}},
                    "\nthe run wrote 1 warning into the runtime log ./w/w.log:\n"
                    "     WARNING: LINE 17 OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: "
                    "0.0\n     (once, the input)\n\nrun folder: ./w\n"},
        WarningCase{"FourValuesLeftOver",
                    {{kLoad, kSixThousand},
                     {"\n10.0 10.0 3.0 0.0 0.0 0\n", "\n10.0 10.0 3.0 0.0 0.0 0 7\n"},
                     {kLayer + kLayer, "55.0 0.0 35.0 0.0 0.0 0.0 0.0 1600.0 150000.0 9\n"
                                       "55.0 0.0 35.0 0.0 0.0 0.0 0.0 1600.0 150000.0 9\n"}},
                    "\nthe run wrote 4 warnings into the runtime log ./w/w.log; the first 3:\n"
                    "     WARNING: LINE 6 OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: 7\n"
                    "     (once, the input)\n"
                    "     WARNING: LINE 17 OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: "
                    "0.0\n"
                    "     (once, the input)\n"
                    "     WARNING: LINE 60 OF THE INPUT DATA FILE HOLDS VALUES AFTER THE END OF ITS RECORD, IGNORED: 9\n"
                    "     (once, the input)\n"
                    "\nrun folder: ./w\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A state reported beyond the model's range is printed before every other warning, even
// where three others stand above it in the log. The heavy load of the battered group
// (tests/drivers/fixtures/battered_heavy_step.dat) settles its cap 3,492 in and moves it
// 793 in along Y, 3,581 in in all, on piles 40 ft (480 in) long; a value left over on the
// cap's line and on both lines of the soil layer puts three input warnings first in the log.
TEST_F(Cli, StateBeyondTheRangeIsTheFirstWarningShown) {
  put("w.inp", edited(read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / "battered_heavy_step.dat"),
                      {{"\n10.0 10.0 3.0 0.0 0.0 0\n", "\n10.0 10.0 3.0 0.0 0.0 0 7\n"},
                       {kLayer + kLayer, "55.0 0.0 35.0 0.0 0.0 0.0 0.0 1600.0 150000.0 9\n"
                                         "55.0 0.0 35.0 0.0 0.0 0.0 0.0 1600.0 150000.0 9\n"}}));
  EXPECT_EQ(run_trelk(dir_, {"w.inp"}), 0) << out();
  const std::string o = out();
  const auto head = o.find("warnings into the runtime log ./w/w.log; the first 3:\n");
  ASSERT_NE(head, std::string::npos) << o;
  const std::string first = o.substr(o.find('\n', head) + 1);
  EXPECT_EQ(first.rfind("     ** WARNING **  THE CAP STATE REPORTED LIES BEYOND THE RANGE OF THE MODEL\n"
                        "                      CAP TRANSLATION   0.35809E+04, LONGEST PILE   0.48000E+03\n",
                        0),
            0u)
      << o;
  // The input's warnings follow it, in the order of the log.
  EXPECT_NE(first.find("(once, load case 1)\n     WARNING: LINE 6 OF THE INPUT DATA FILE"), std::string::npos) << o;
}

// A new user copies the two inputs of the cap-slab example and runs the first, then the
// second, each under its own name: the model is written as cap_slab_model/cap_slab_model.sfe
// and the solving run, which reads cap_slab/cap_slab.sfe, ended 102 with "THE SLAB MODEL
// cap_slab.sfe DOES NOT EXIST OR CANNOT BE READ; RUN THIS INPUT WITH THE CAP-SLAB OPTION 2
// (CONTROL VALUE 4) FIRST", although the model had just been written. The reason now says
// where the model was looked for (the run folder and the name, the input's own) and that
// the model-writing run must be of the same input name in the same run folder; followed so,
// the pair completes.
TEST_F(Cli, APairRunUnderTwoNamesIsToldWhereTheModelWasLookedFor) {
  const fs::path examples = fs::path(TRELK_SOURCE_DIR) / "examples";
  fs::copy_file(examples / "cap_slab_model.inp", path("cap_slab_model.inp"));
  fs::copy_file(examples / "cap_slab.inp", path("cap_slab.inp"));
  ASSERT_EQ(run_trelk(dir_, {"cap_slab_model.inp"}), 0) << out();
  ASSERT_TRUE(fs::exists(path("cap_slab_model/cap_slab_model.sfe")));
  ASSERT_EQ(run_trelk(dir_, {"cap_slab.inp"}), 102) << out();
  const std::string folder = fs::canonical(path("cap_slab")).string();
  const std::string why =
      "     CAP SLAB: THE SLAB MODEL cap_slab.sfe DOES NOT EXIST OR CANNOT BE READ IN THE RUN FOLDER " + folder +
      "\n     A SOLVING RUN READS THE SLAB MODEL NAMED AFTER ITS OWN INPUT (cap_slab.inp: cap_slab.sfe) IN ITS OWN RUN "
      "FOLDER, WHERE A RUN OF AN INPUT OF THE SAME NAME WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) WRITES IT: RUN "
      "THIS INPUT WITH THE CAP-SLAB OPTION 2 FIRST, UNDER THE NAME cap_slab.inp IN THE RUN FOLDER " +
      folder + ", THEN WITH THIS OPTION\n";
  EXPECT_NE(out().find(why), std::string::npos) << out();
  EXPECT_NE(file("cap_slab/cap_slab.log").find(why), std::string::npos) << file("cap_slab/cap_slab.log");
  // The advice followed: the model-writing input under the name cap_slab.inp, in that run
  // folder, then the solving input.
  fs::create_directory(path("writer"));
  fs::copy_file(examples / "cap_slab_model.inp", path("writer/cap_slab.inp"));
  ASSERT_EQ(run_trelk(dir_, {"-d", "cap_slab", "writer/cap_slab.inp"}), 0) << out();
  ASSERT_EQ(run_trelk(dir_, {"cap_slab.inp"}), 0) << out();
  EXPECT_NE(file("cap_slab/cap_slab.sta").find("\n    1 ANALYSIS COMPLETED\n"), std::string::npos)
      << file("cap_slab/cap_slab.sta");
}

// A cap slab's state whose pile forces miss their load is shown with what removes the miss,
// before the warnings of other kinds (it once came fourth, after the state beyond the
// model's range, which goes first, and the two warnings of the piles above it in the log,
// and never reached the console, which shows three): the example's slab 0.2 m thick of
// E = 2e4 kPa, meshed 8 x 8, with a fifth pile at its centre, under FX 3200 kN in a first
// step of 1.0. The centre pile plunges: the log warns of the piles that may fail in
// bearing and of the pile beyond its curve, then of the miss, with its cause and its
// advice under it, then of the state beyond the model's range. The console shows the miss
// warning whole, as the log holds it, right after the state beyond the range.
TEST_F(Cli, ASlabsMissAndItsAdviceReachTheConsoleBeforeOtherWarnings) {
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"\n4.0 4.0 1.2 0.0 0.0 0\n0.0 0.0 4 4 3.0E7 0.2\n", "\n4.0 4.0 0.2 0.0 0.0 0\n0.0 0.0 8 8 2.0E4 0.2\n"},
      {"\n0.0001 0.00001 0.25 0.01\n", "\n0.0001 0.00001 1.0 0.01\n"},
      {"\n2000.0 200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n", "\n3200.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"},
      {"(SPATIAL)\n4\n",
       "(SPATIAL)\n5\n2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 0.0 0.0 0.0 90.0 0.0 0.0\n"}};
  const std::string model = edited(read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "cap_slab_model.inp"), edits);
  put("plunge.inp", model);
  ASSERT_EQ(run_trelk(dir_, {"plunge.inp"}), 0) << out();
  put("plunge.inp", edited(model, {{"\n2 3 0 2 0 ", "\n2 3 0 1 0 "}}));
  ASSERT_EQ(run_trelk(dir_, {"plunge.inp"}), 0) << out();
  const std::string o = out(), log = file("plunge/plunge.log");
  // The miss warning as the log holds it: its opening line and the lines under it, up to
  // the next warning or an empty line, without the blanks that fill a record out.
  std::vector<std::string> miss;
  for (const std::string& line : trelk::testutil::lines_of(log)) {
    const bool opens = line.find("WARNING") != std::string::npos;
    if (!miss.empty() && (opens || line.find_first_not_of(' ') == std::string::npos)) break;
    if (!miss.empty() || line.find(TRELK_TEXT_SLAB_MISS) != std::string::npos)
      miss.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  ASSERT_GE(miss.size(), 2u) << log;
  EXPECT_NE(miss.back().find("STEPS"), std::string::npos) << log;  // its advice, on the last line
  // Two warnings of the piles stand above it in the log, and the state beyond the range
  // under it.
  const std::size_t at = log.find(TRELK_TEXT_SLAB_MISS);
  for (const char* w : {"SOME PILES MAY FAIL IN BEARING!", "APPARENT FAILURE IN BEARING"})
    EXPECT_LT(log.find(w), at) << w << "\n" << log;
  EXPECT_NE(log.find(TRELK_TEXT_BEYOND_RANGE, at), std::string::npos) << log;
  EXPECT_NE(o.find("the run wrote 4 warnings into the runtime log ./plunge/plunge.log; the first 3:\n"),
            std::string::npos)
      << o;
  std::string shown;
  for (const std::string& l : miss) shown += l + "\n";
  const auto range = o.find("     (once, load case 1)\n", o.find(TRELK_TEXT_BEYOND_RANGE));
  ASSERT_NE(range, std::string::npos) << o;
  EXPECT_EQ(o.find(shown + "     (once, load case 1)\n"), range + std::string("     (once, load case 1)\n").size())
      << shown << "---\n" << o;
}

// Warnings as the console prints them: without the blanks that fill a record of the log
// out to its width (the pile records are 256 columns in the log), each different warning
// once with how often the log holds it and the analysis it belongs to. The docs' pushover
// (docs/input.md, control value 19; 400 kips at Y = 2.5 ft, every component pushed at the
// factors 1.5 to 3.0) with the first rule writes the singular-tangent warning ten times in
// its one load case (five at each of its points 3 and 4); with the second it names the
// piles that reached the end of their curves in padded records, at points 3 and 4.
std::string docs_pushover(int rule) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "pushover.inp");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"\n1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0\n",
       "\n1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " + std::to_string(rule) + " 1 0 0 0 0\n"},
      {"\n400000.0 40000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n", "\n400000.0 0.0 0.0 0.0 0.0 0.0 0.0 2.5 0.0\n"},
      {"\n0.25\n0.5\n0.75\n1.0\n1 0 0 0 0 0 0 0\n", "\n1.5\n2.0\n2.5\n3.0\n0 0 0 0 0 0 0 0\n"}};
  for (const auto& [from, to] : edits) {
    const auto at = in.find(from);
    if (at == std::string::npos) return "";
    in.replace(at, from.size(), to);
  }
  return in;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Cli, WarningsArePrintedUnpaddedEachDifferentOneOnceWithItsCountAndCase) {
  const struct {
    int rule;
    const char* first3;
  } cases[] = {
      {0,
       "     ** WARNING **  DETERMINANT OF STIFFNESS MATRIX IS ZERO\n"
       "     (10 times, load case 1)\n"
       "     ** WARNING **  THE LAST LOAD STEP TRIED, TO   87.50 % OF THE LOAD, TOOK PILES BEYOND THE END OF THEIR "
       "CURVES\n"
       "                    (FOUND IN ITS ITERATION    2); THE ANALYSIS STOPS BELOW THAT LEVEL\n"
       "     (once, load case 1)\n"
       "     ** WARNING **  APPARENT FAILURE IN BEARING    ,  PILE GROUP    2\n"
       "                    AX. DISP.=  0.2203E+01 >   0.2105E+01     AX. FORCE=  0.0000E+00\n"
       "     (once, load case 1)\n"},
      {1,
       "     ** WARNING **  SOME PILES REACHED MAXIMUM IN BEARING!\n"
       "     (2 times, load case 1)\n"
       "     ** WARNING **  REACHED MAXIMUM LOAD IN BEARING    PILE GROUP    2\n"
       "                    AX. DISP.=  0.3852E+01 >   0.2105E+01     AX. FORCE=  0.2790E+06\n"
       "     (once, load case 1)\n"
       "     ** WARNING **  REACHED MAXIMUM LOAD IN BEARING    PILE GROUP    3\n"
       "                    AX. DISP.=  0.3852E+01 >   0.2105E+01     AX. FORCE=  0.2790E+06\n"
       "     (once, load case 1)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string name = "p" + std::to_string(c.rule);
    const std::string in = docs_pushover(c.rule);
    ASSERT_FALSE(in.empty());
    put(name + ".inp", in);
    ASSERT_EQ(run_trelk(dir_, {name + ".inp"}), 0) << out();
    const std::string log = file(name + "/" + name + ".log");
    const std::string o = out();
    if (c.rule == 0) {
      EXPECT_EQ(count_of(log, "** WARNING **  DETERMINANT OF STIFFNESS MATRIX IS ZERO"), 10u);
    } else {
      EXPECT_EQ(count_of(log, "** WARNING **  SOME PILES REACHED MAXIMUM IN BEARING!"), 2u);
      EXPECT_NE(log.find("REACHED MAXIMUM LOAD IN BEARING    PILE GROUP    2" + std::string(100, ' ')),
                std::string::npos);  // the log's record, filled out with blanks
    }
    const auto head = o.find("\nthe run wrote ");
    ASSERT_NE(head, std::string::npos) << o;
    const std::string listed = o.substr(head + 1, o.find("\n\n", head + 1) - head);
    const std::string total = std::to_string(count_of(log, "WARNING"));
    EXPECT_EQ(listed.find("the run wrote " + total + " warnings into the runtime log ./" + name + "/" + name + ".log, "),
              0u)
        << listed;
    EXPECT_NE(listed.find(" different; the first 3:\n" + std::string(c.first3)), std::string::npos) << listed;
    for (const std::string& line : trelk::testutil::lines_of(listed)) EXPECT_NE(line.back(), ' ') << line;
  }
}

// After a stop (or an error) trelk says which load cases and combinations of the input the
// run never came to: of four cases (the second of 100,000 load steps, so that Ctrl-C falls
// in it) and two combinations, cases 3 and 4 and both combinations.
TEST_F(Cli, AfterAStopTheCasesNeverStartedAreSaid) {
  std::string in = read_file(kExample);
  const auto a = in.find("SECTION 3: LOAD CASES\n1 0 0 1 0\n");
  const auto b = in.find("SECTION 4: LOAD COMBINATIONS\n0 0 0 1 0\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  const std::string head = "SECTION 3: LOAD CASES\n1 0 0 1 0\n";
  const std::string one = in.substr(a + head.size(), b - a - head.size());
  std::string slow = one;
  const std::string steps = "\n0.0001 0.00001 0.25 0.01\n";
  ASSERT_NE(("\n" + slow).find(steps), std::string::npos);
  slow.replace(slow.find("0.0001 0.00001 0.25 0.01\n"), steps.size() - 1, "0.0001 0.00001 0.00001 0.00001\n");
  const std::string comb =
      "0 0 0 1 0 100 100\n0.0001 0.00001 0.25 0.01\nCASES 1 AND 2\n1.0 1.0 2\n2 5 0 0.0 0.0 0 0 0\n0\n"
      "0 1 6*0 1 2*0 1 2*0 1 10*0\n2\n1 1.0\n2 1.0\n";
  in = in.substr(0, a) + "SECTION 3: LOAD CASES\n4 0 0 1 0\n" + one + slow + one + one +
       "SECTION 4: LOAD COMBINATIONS\n2 0 0 1 0\n" + comb + comb + in.substr(b + std::string("SECTION 4: LOAD COMBINATIONS\n0 0 0 1 0\n").size());
  put("cases.inp", in);
  const Proc p = start(dir_, {"cases.inp"});
  // The progress file is replaced at every record: once seen, the second case stays seen.
  bool second = false;
  wait_until([&] { return second = second || file("cases/cases.prg").find("LOAD CASE   2/  4") != std::string::npos; },
             60);
  kill(p.pid, SIGINT);
  EXPECT_EQ(finish(p), 4);
  ASSERT_TRUE(second) << file("stderr.txt");
  const std::string o = out();
  EXPECT_NE(o.find("\nnot started (the run ended before them): load cases 3 and 4, load combinations 1 and 2\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find("\nnot completed: LOAD CASE :     2  "), std::string::npos) << o;
}

// The slab model files are listed from what the run wrote into the run folder, whatever
// words the input's name holds: for an input named "A AND B.inp" (the runtime log's line
// joins the two model files with " AND ") each case's line names its two files, which
// exist, and nothing else.
TEST_F(Cli, ListsTheSlabModelsOfANameHoldingAnd) {
  put("A AND B.inp", read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "slab" / "fixtures" / "slab_two_cases.inp"));
  ASSERT_EQ(run_trelk(dir_, {"A AND B.inp"}), 0) << out();
  const std::string o = out();
  for (const char* k : {"1", "2"}) {
    const std::string sfe = (fs::path(".") / "A AND B" / ("A AND B-case" + std::string(k) + ".sfe")).string();
    const std::string skw = (fs::path(".") / "A AND B" / ("A AND B-case" + std::string(k) + ".skw")).string();
    const auto at = o.find("\nslab model written, not analysed (cap-slab option 2): LOAD CASE :     " + std::string(k) + "  ");
    ASSERT_NE(at, std::string::npos) << o;
    const std::string line = o.substr(at + 1, o.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.substr(line.find(": ", line.find("LOAD CASE :") + 12) + 2), sfe + " and " + skw) << line;
    EXPECT_TRUE(fs::is_regular_file(path(sfe)));
    EXPECT_TRUE(fs::is_regular_file(path(skw)));
  }
}

// A stiffness estimation whose target can never be reached (the case's Y force is 0 and
// only Y is scaled): the run completes with status 0, and trelk lists the case as one whose
// target was not reached, with the first point whose last run was accepted outside the
// tolerance, its status line 11 and the count of such runs among the case's three (two
// points and the total load); every run reached its whole load, so the case is not among
// those not completed.
TEST_F(Cli, ListsAPointWhoseTargetIsNotReached) {
  std::string in = read_file(kExample);
  const std::string settings = "\n1 0 0 0 0 0 0 0\n";
  const std::string load = "400000.0 20000.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n";
  ASSERT_NE(in.find(settings), std::string::npos);
  ASSERT_NE(in.find(load), std::string::npos);
  in.replace(in.find(load), load.size(),
             "400000.0 0.0 10000.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n14\n0.5\n1.0\n1\n2\n0\n0.02\n0\n0\n0\n0\n1.0\n2\n1\n1\n");
  in.replace(in.find(settings), settings.size(), "\n1 11 0 0 0 0 0 0\n");
  put("target.dat", in);
  EXPECT_EQ(run_trelk(dir_, {"target.dat"}), 0);
  const std::string o = out();
  const auto listed = o.find("\ntarget not reached: LOAD CASE :     1  ");
  ASSERT_NE(listed, std::string::npos) << o;
  const std::string line = o.substr(listed + 1, o.find('\n', listed + 1) - listed - 1);
  EXPECT_NE(line.find(": STIFFNESS ESTIMATION, ITER :     1 FACTOR :      1.00000: 11 TARGET NOT REACHED (2 of 3 runs with a final "
                      "status)"),
            std::string::npos)
      << line;
  EXPECT_NE(o.find("\n1 load case(s) with a stiffness point whose target deflection was not reached; see "),
            std::string::npos)
      << o;
  EXPECT_EQ(o.find("not completed"), std::string::npos) << o;
}

TEST_F(Cli, InputWithTheNameOfAnOutputIsRefused) {
  const std::string input = read_file(kExample);
  put("case.res", input);
  EXPECT_EQ(run_trelk(dir_, {"-d", ".", "case.res"}), 102);
  EXPECT_EQ(file("case.res"), input);
  EXPECT_NE(out().find("has the name of the results file (.res)"), std::string::npos);
  EXPECT_FALSE(fs::exists(path("case.log")));
}

// Ctrl-C (SIGINT) while the run goes, and SIGTERM (with which a batch system ends a job
// before it kills it), are stop requests: the run is held at the engine's first stop
// poll; the signal makes trelk write the request into the stop file, which the poll then
// reads. The run ends in order with the stopped status (4): the stop message in the
// runtime log, printed, and the stop notice in the results.
class CliStop : public Cli, public ::testing::WithParamInterface<int> {};

TEST_P(CliStop, TheSignalStopsTheRunInOrder) {
  fs::copy_file(kExample, path("held.inp"));
  HeldRun run(path("hold"), "held.stop");
  ASSERT_TRUE(run.ok());
  const Proc p = start(dir_, {"held.inp"}, run.as());
  const bool held = run.held();
  if (held) {
    ::kill(p.pid, GetParam());
    EXPECT_TRUE(wait_until([&] { return file("held/held.stop") == "1\n"; }, 10)) << file("stderr.txt");
  }
  run.release();
  EXPECT_EQ(finish(p), 4) << out() << file("stderr.txt");
  ASSERT_TRUE(held) << "the run never reached its first stop poll";
  EXPECT_NE(out().find("     *** ANALYSIS STOPPED BY USER ***\n"), std::string::npos) << out();
  EXPECT_NE(file("held/held.log").find("     *** ANALYSIS STOPPED BY USER ***\n"), std::string::npos);
  EXPECT_NE(file("held/held.res").find("*** ANALYSIS STOPPED BY USER ***"), std::string::npos);
  EXPECT_NE(file("stderr.txt").find("stop requested"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStop, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Interrupt" : "Terminate"; });

// A run whose first load step makes it take very many steps (1e-5 of the load: 100,000
// steps, minutes) says so on the console while it goes, as soon as the engine has written
// it into the runtime log before the first step: Ctrl-C after it ends the run in order.
TEST_F(Cli, ARunOfVeryManyStepsSaysSoAtItsStart) {
  std::string in = read_file(kExample);
  const std::string steps = "\n0.0001 0.00001 0.25 0.01\n";
  ASSERT_NE(in.find(steps), std::string::npos);
  in.replace(in.find(steps), steps.size(), "\n0.0001 0.00001 0.00001 0.00001\n");
  put("many.inp", in);
  const Proc p = start(dir_, {"many.inp"});
  const std::string notice =
      "trelk: the runtime log says: THIS ANALYSIS TAKES AT LEAST     100000 LOAD STEPS: ITS FIRST LOAD STEP  1.000E-05 "
      "IS NEVER ENLARGED\n";
  bool said = false;
  wait_until([&] { return said = said || file("stderr.txt").find(notice) != std::string::npos; }, 60);
  kill(p.pid, SIGINT);
  EXPECT_EQ(finish(p), 4);
  EXPECT_TRUE(said) << file("stderr.txt");
  const std::string err = file("stderr.txt");
  EXPECT_EQ(err.find(notice), err.rfind(notice)) << err;  // once
  EXPECT_LT(err.find(notice), err.find("stop requested")) << err;
}

// An input that is not a regular file is refused at once, before anything waits on it: a
// FIFO (nobody writes it: the host must not wait on it), a link to one, a folder. A link
// to a regular file is an input like any other.
TEST_F(Cli, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(path("pipe.inp").c_str(), 0600), 0);
  fs::create_symlink("pipe.inp", path("link.inp"));
  fs::create_directory(path("folder.inp"));
  const struct {
    const char* input;
    const char* says;
  } cases[] = {{"pipe.inp", "is a FIFO (named pipe)"}, {"link.inp", "is a FIFO (named pipe)"}, {"folder.inp", "is a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Proc p = start(dir_, {c.input});
    int code = -1;
    bool reaped = false;
    const bool ended = wait_until(
        [&] {
          int ws = 0;
          if (!reaped && ::waitpid(p.pid, &ws, WNOHANG) == p.pid) {
            reaped = true;
            code = WIFEXITED(ws) ? WEXITSTATUS(ws) : -2;
          }
          return reaped;
        });
    if (!ended) {
      ::kill(p.pid, SIGKILL);
      ::waitpid(p.pid, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "trelk waits on its input";
    EXPECT_EQ(code, 66);
    EXPECT_NE(file("stderr.txt").find(std::string("trelk: the input ") + c.input + " " + c.says), std::string::npos)
        << file("stderr.txt");
    EXPECT_FALSE(fs::exists(path(fs::path(c.input).stem().string())));  // no run folder made
  }
  fs::copy_file(kExample, path("real.inp"));
  fs::create_symlink("real.inp", path("alias.inp"));
  EXPECT_EQ(run_trelk(dir_, {"alias.inp"}), 0) << out();
}

// An input named through a link of the user's own and "..": to the system a/lnk/../x.inp,
// where a/lnk is a link to real/sub, is real/x.inp (after a link, ".." is the parent of
// the link's target), the file trelk checks. The run reads that file, named so in
// Names.dat, its folder stands beside it (real/x) and its data is the NAME.mcv beside it;
// a/x.inp (and a/x.mcv), which the name's text gives with lnk/.. dropped, is never read (a
// decoy here) and no folder is made beside it.
// With the decoy the engine refused the run with 102 (another file under the input's
// name); without it the echo file "could not be created" (102).
TEST_F(Cli, AnInputThroughAnOwnLinkAndDotDotIsTheFileTheSystemFinds) {
  const std::string title = read_file(kExample).substr(0, read_file(kExample).find('\n'));
  for (const bool decoy : {true, false}) {
    SCOPED_TRACE(decoy ? "a decoy under the name's text" : "nothing under the name's text");
    std::error_code ec;
    fs::remove_all(path("a"), ec);
    fs::remove_all(path("real"), ec);
    fs::create_directories(path("a"));
    fs::create_directories(path("real/sub"));
    fs::create_symlink("../real/sub", path("a/lnk"));
    fs::copy_file(kExample, path("real/x.inp"));
    put("real/x.mcv", "THE DATA BESIDE THE FILE FOUND\n");
    if (decoy) put("a/x.inp", "DECOY TITLE" + read_file(kExample).substr(title.size()));
    if (decoy) put("a/x.mcv", "DECOY DATA\n");
    EXPECT_EQ(run_trelk(dir_, {"a/lnk/../x.inp"}), 0) << out() << file("stderr.txt");
    const std::string names = file("real/x/Names.dat");
    std::vector<std::string> records;
    for (std::size_t at = 0; at < names.size();) {
      const std::size_t end = names.find('\n', at);
      records.push_back(names.substr(at, end - at));
      at = end == std::string::npos ? names.size() : end + 1;
    }
    ASSERT_GE(records.size(), 5u) << names;
    EXPECT_EQ(fs::path(records[4]), fs::canonical(path("real/x.inp")));
    EXPECT_NE(file("real/x/x.ech").find(title), std::string::npos);
    EXPECT_EQ(file("real/x/x.mcv"), "THE DATA BESIDE THE FILE FOUND\n");
    EXPECT_FALSE(fs::exists(path("a/x")));
    EXPECT_NE(out().find("run folder: real/x\n"), std::string::npos) << out();
    for (const auto& [name, text] : snapshot(path("real/x"))) EXPECT_EQ(text.find("DECOY"), std::string::npos) << name;
  }
}

// Another run holds the run folder (another process holds its lock, as a running engine
// or host does): trelk refuses at once with 73 and says so, and changes no file there;
// once that run is gone (killed: the system drops its lock), the next run goes through.
TEST_F(Cli, ABusyRunFolderIsRefusedBeforeAnyFileChanges) {
  fs::copy_file(kExample, path("pile.inp"));
  fs::create_directory(path("run"));
  for (const char* f : {"pile.log", "pile.res", "pile.sum", "pile.prg"}) put(std::string("run/") + f, "THE OTHER RUN'S\n");
  put("run/pile.stop", "0\n");
  put("run/Names.dat", "THE OTHER RUN'S NAMES\n");
  FolderLockHolder other(path("run"));
  ASSERT_TRUE(other.holds());
  const auto before = snapshot(path("run"));
  EXPECT_EQ(run_trelk(dir_, {"-d", "run", "pile.inp"}), 73);
  EXPECT_NE(file("stderr.txt").find("trelk: the run folder run is in use by another run " +
                                    holder_words(other.pid(), ::geteuid(), true) + "; nothing in it was changed."),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_EQ(snapshot(path("run")), before);
  other.kill();
  EXPECT_EQ(run_trelk(dir_, {"-d", "run", "pile.inp"}), 0) << out();
  EXPECT_NE(out().find("     ANALYSIS COMPLETED\n"), std::string::npos);
}

// Two runs of trelk on one folder: the first is held in its run (at the engine's first
// stop poll) while the second starts; the second ends at once with 73 and leaves every
// file of the first alone, and the first, let go, completes with the same reports as a run
// of its own in another folder (timing and date lines aside).
TEST_F(Cli, ASecondRunOnABusyFolderLeavesTheFirstWhole) {
  fs::copy_file(kExample, path("pile.inp"));
  EXPECT_EQ(run_trelk(dir_, {"-d", "alone", "pile.inp"}), 0);
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc first = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  ASSERT_TRUE(held.held());
  const auto during = snapshot(path("run"));

  fs::create_directory(path("second"));
  EXPECT_EQ(run_trelk(path("second"), {"-d", "../run", "../pile.inp"}), 73);
  EXPECT_NE(read_file(path("second/stderr.txt")).find("is in use by another run " + holder_words(first.pid, ::geteuid(), true)),
            std::string::npos)
      << read_file(path("second/stderr.txt"));
  EXPECT_EQ(snapshot(path("run")), during);

  ASSERT_TRUE(held.release());
  EXPECT_EQ(finish(first), 0) << out();
  EXPECT_NE(out().find("     ANALYSIS COMPLETED\n"), std::string::npos) << out();
  // The reports of the first run, whole: those of the run alone, but for the timing lines
  // and the date and time of the banner.
  const auto dated = [](std::map<std::string, std::string> files) {
    for (auto& [name, text] : files) {
      std::string kept;
      for (const std::string& l : trelk::testutil::lines_of(text))
        if (l.find("Date:") == std::string::npos) kept += l + "\n";
      text = kept;
    }
    return files;
  };
  auto got = dated(without_timing(snapshot(path("run"))));
  auto want = dated(without_timing(snapshot(path("alone"))));
  for (const char* f : {"Names.dat", "pile.stop", "pile.prg", "trelk.lock"}) {
    got.erase(f);
    want.erase(f);
  }
  EXPECT_EQ(got, want);
}

// The lock file removed while a run holds it (a careless clean-up) lets no second run in:
// the second trelk locks a new file of that name but finds the run folder itself locked,
// and refuses before it changes anything, so the first run's files stay as they were.
TEST_F(Cli, RemovingTheLockFileDuringARunLetsNoSecondTrelkIn) {
  fs::copy_file(kExample, path("pile.inp"));
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc first = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  ASSERT_TRUE(held.held());
  ASSERT_TRUE(fs::remove(path("run/trelk.lock")));
  auto during = snapshot(path("run"));

  fs::create_directory(path("second"));
  EXPECT_EQ(run_trelk(path("second"), {"-d", "../run", "../pile.inp"}), 73);
  EXPECT_NE(read_file(path("second/stderr.txt")).find("is in use by another run " + holder_words(first.pid, ::geteuid(), true)),
            std::string::npos)
      << read_file(path("second/stderr.txt"));
  // The refused run found the folder locked before it took anything: not even a new lock
  // file is made.
  EXPECT_EQ(snapshot(path("run")), during);

  ASSERT_TRUE(held.release());
  EXPECT_EQ(finish(first), 0) << out();
  EXPECT_NE(out().find("     ANALYSIS COMPLETED\n"), std::string::npos) << out();
}

// Input text reaches the console only in a visible form: an input line carrying terminal
// escape sequences (set the title, clear the screen) and an invalid byte, quoted by the
// input error's message, is printed with each control character and the invalid byte as
// \xHH, while a well-formed character (here U+00DC in UTF-8) passes as it is; the runtime
// log keeps the line as read.
TEST_F(Cli, ControlCharactersOfTheInputArePrintedEscaped) {
  std::string in = read_file(kExample);
  const std::string from = "\n10.0 10.0 3.0 0.0 0.0 0\n";
  const std::string bad = "10.0 \x1b]0;OWNED\x07\x1b[2J\xff\xc3\x9c 3.0 0.0 0.0 0";
  in.replace(in.find(from), from.size(), "\n" + bad + "\n");
  put("esc.inp", in);
  EXPECT_EQ(run_trelk(dir_, {"esc.inp"}), 103);
  const std::string o = out();
  EXPECT_NE(o.find("     10.0 \\x1B]0;OWNED\\x07\\x1B[2J\\xFF\xc3\x9c 3.0 0.0 0.0 0\n"), std::string::npos) << o;
  EXPECT_EQ(o.find('\x1b'), std::string::npos);
  EXPECT_EQ(o.find('\x07'), std::string::npos);
  EXPECT_EQ(o.find('\xff'), std::string::npos);
  EXPECT_NE(file("esc/esc.log").find("     " + bad + "\n"), std::string::npos);
}

// After an analysis error trelk prints the reason the runtime log gives, as after an
// input error: the soil layer ends at 30 ft above the pile tips at 40 ft (status 25), and
// the log's warning says which depth lies beyond the side-friction curve, in feet (the
// first node below 30 ft: 38 increments of 40/50 ft, 30.4 ft), and which pile's tip lies
// below the deepest layer (pile 1, whose load-settlement curve is generated). The files
// written are those of an incomplete run.
TEST_F(Cli, AnAnalysisErrorPrintsTheReasonOfTheLog) {
  std::string in = read_file(kExample);
  const std::string layer = "\n0.0 60.0\n";
  ASSERT_NE(in.find(layer), std::string::npos);
  in.replace(in.find(layer), layer.size(), "\n0.0 30.0\n");
  put("short.inp", in);
  EXPECT_EQ(run_trelk(dir_, {"short.inp"}), 25);
  const std::string o = out();
  const std::string said = "\nthe runtime log " + (fs::path(".") / "short" / "short.log").string() +
                           " says:\n"
                           "                             **** WARNING ****\n"
                           "     THE VALUE OF X = 0.304E+02 FT IS BEYOND THE EXTENT OF\n"
                           "     THE INPUT MAXIMUM SKIN FRICTION\n"
                           "     PILE 1 (ROW 1 OF THE PILE ROWS): ITS TIP AT X = 0.400E+02 FT LIES BELOW THE BOTTOM "
                           "OF THE DEEPEST SOIL LAYER, X = 0.300E+02 FT\n";
  const auto end = o.find("     OF INPUT CURVE FOR SIDE FRICTION\n");
  ASSERT_NE(end, std::string::npos) << o;
  EXPECT_GT(o.find(said), end) << o;
  EXPECT_NE(o.find(said), std::string::npos) << o;
  EXPECT_NE(o.find("files of the incomplete run (status 25; their results are partial or missing):\n"),
            std::string::npos)
      << o;
  EXPECT_EQ(o.find("report files written:"), std::string::npos) << o;
  // The warning that is the error's reason is printed once, as the reason.
  EXPECT_EQ(o.find("the run wrote"), std::string::npos) << o;
}

// After an input error only the runtime log holds more than the heading of the reports
// (the banner and the date): the echo, results, summary and table files are not offered.
TEST_F(Cli, FilesHoldingOnlyTheBannerAreNotOfferedAfterAnInputError) {
  std::string in = read_file(kExample);
  const std::string from = "\n10.0 10.0 3.0 0.0 0.0 0\n";
  in.replace(in.find(from), from.size(), "\n10.0 TEN 3.0 0.0 0.0 0\n");
  put("bad.inp", in);
  EXPECT_EQ(run_trelk(dir_, {"bad.inp"}), 103);
  const std::string o = out();
  for (const char* f : {"bad.ech", "bad.res", "bad.sum", "bad.tab"}) {
    EXPECT_GT(fs::file_size(path(std::string("bad/") + f)), 0u) << f;  // the banner is there
    EXPECT_EQ(o.find(std::string("bad/") + f), std::string::npos) << o;
  }
  const std::string head = "files of the incomplete run (status 103; their results are partial or missing):\n  ";
  const auto at = o.find(head);
  ASSERT_NE(at, std::string::npos) << o;
  EXPECT_EQ(o.compare(at + head.size(), (fs::path(".") / "bad" / "bad.log").string().size(),
                      (fs::path(".") / "bad" / "bad.log").string()),
            0)
      << o;
}

// A load case the input asks not to analyse (status code 9 in the status file) is listed
// apart, not as a failure; the run completed.
TEST_F(Cli, ACaseNotToBeAnalysedIsListedApart) {
  std::string in = read_file(kExample);
  const std::string analysed = "\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
  ASSERT_NE(in.find(analysed), std::string::npos);
  in.replace(in.find(analysed), analysed.size(), "\n2 5 1.0 0 0.0 0.0 0 1 0 0 0\n");
  put("skip.inp", in);
  EXPECT_EQ(run_trelk(dir_, {"skip.inp"}), 0);
  const std::string o = out();
  EXPECT_NE(o.find("\nnot analysed, as the input asks: LOAD CASE :     1  VERTICAL LOAD, LATERAL LOAD ALONG Y, MOMENT "
                   "ABOUT Z\n"),
            std::string::npos)
      << o;
  EXPECT_EQ(o.find("not completed"), std::string::npos) << o;
  EXPECT_NE(o.find("report files written:"), std::string::npos) << o;
}

// The help names the statuses (103 an error in the input); a run folder that cannot be
// made is refused with the system's reason and the option that names another.
TEST_F(Cli, HelpNamesTheStatusesAndAFolderThatCannotBeMadeSaysWhy) {
  EXPECT_EQ(run_trelk(dir_, {"--help"}), 0);
  const std::string help = out();
  for (const char* s : {"  0        completed", "  4        stopped", "  102      a file of the run",
                        "  103      an error in the input data file", "  105      an internal error",
                        "  107      another run holds the run folder", "  108      Names.dat was not followed",
                        "  66       INPUT missing or not a regular file"})
    EXPECT_NE(help.find(s), std::string::npos) << s;
  fs::copy_file(kExample, path("pile.inp"));
  put("plain", "A FILE, NOT A FOLDER\n");
  EXPECT_EQ(run_trelk(dir_, {"-d", "plain/run", "pile.inp"}), 73);
  EXPECT_NE(file("stderr.txt")
                .find("trelk: cannot create the run folder plain/run: Not a directory (-d DIR runs it in another "
                      "folder)\n"),
            std::string::npos)
      << file("stderr.txt");
}

// The reports of a run folder with the lines that depend on the moment (timing, the date
// of the banner) and the files of the host's protocol taken out, for comparing two runs.
std::map<std::string, std::string> reports_of(const fs::path& folder) {
  auto files = without_timing(snapshot(folder));
  for (const char* f : {"Names.dat", "pile.stop", "pile.prg", "trelk.lock"}) files.erase(f);
  for (auto& [name, text] : files) {
    std::string kept;
    for (const std::string& l : trelk::testutil::lines_of(text))
      if (l.find("Date:") == std::string::npos) kept += l + "\n";
    text = kept;
  }
  return files;
}

// Two users of one group share a project folder (setgid, group-writable). While the first
// runs there (held at its engine's first stop poll), the second's trelk is refused at once
// with 73, naming the first's process, and changes nothing: the lock file has the
// permissions of the run's other files and the lock is taken on a descriptor the second
// may open (for reading, where the first's umask left the file unwritable to the group).
// The first then completes with the reports of a run alone.
class CliSharedFolder : public Cli, public ::testing::WithParamInterface<mode_t> {};

TEST_P(CliSharedFolder, ASecondUserOfTheGroupIsRefusedWhileTheFirstRuns) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const mode_t mask = GetParam();
  const gid_t group = 47110;
  const As first{47111, group, mask}, second{47112, group, 002};
  fs::copy_file(kExample, path("pile.inp"));
  ASSERT_EQ(run_trelk(dir_, {"-d", "alone", "pile.inp"}), 0);
  fs::create_directory(path("shared"));
  ASSERT_EQ(::chown(path("shared").c_str(), 0, group), 0);
  ASSERT_EQ(::chmod(path("shared").c_str(), 02775), 0);
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(first));
  const bool running = held.held();
  if (running) {
    const auto during = snapshot(path("shared"));
    struct stat lock {};
    ASSERT_EQ(::stat(path("shared/trelk.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(lock.st_uid, first.uid);
    EXPECT_EQ(lock.st_gid, group);
    fs::create_directory(path("b"));
    EXPECT_EQ(finish(start(path("b"), {"-d", "../shared", "../pile.inp"}, second)), 73);
    EXPECT_NE(read_file(path("b/stderr.txt")).find("is in use by another run " + holder_words(p.pid, first.uid, false)),
              std::string::npos)
        << read_file(path("b/stderr.txt"));
    EXPECT_EQ(snapshot(path("shared")), during);
  }
  EXPECT_TRUE(held.release());
  EXPECT_EQ(finish(p), 0) << out() << file("stderr.txt");
  ASSERT_TRUE(running);
  EXPECT_EQ(reports_of(path("shared")), reports_of(path("alone")));
}

INSTANTIATE_TEST_SUITE_P(Umasks, CliSharedFolder, ::testing::Values(mode_t{002}, mode_t{022}),
                         [](const auto& info) { return info.param == 002 ? "umask002" : "umask022"; });

// The names that a line of trelk's refusal lists after its head, up to the "; " of its
// step, each without what it is ("pile.stop (a FIFO)" is pile.stop), in their order.
std::vector<std::string> names_listed(const std::string& line, const std::string& head) {
  std::vector<std::string> names;
  const std::size_t to = line.find("; ", head.size());
  if (line.rfind(head, 0) != 0 || to == std::string::npos) return names;
  std::istringstream words(line.substr(head.size(), to - head.size()));
  for (std::string w; words >> w;)
    if (w.front() != '(' && w.back() != ')') names.push_back(w);
  return names;
}

// The line of text that starts with head; empty when there is none.
std::string line_starting(const std::string& text, const std::string& head) {
  for (const std::string& l : trelk::testutil::lines_of(text))
    if (l.rfind(head, 0) == 0) return l;
  return std::string();
}

// The names of the entries of the folder f whose owner is uid, but the lock file, sorted.
std::vector<std::string> entries_owned(const fs::path& f, uid_t uid) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(f)) {
    struct stat st {};
    const std::string n = e.path().filename().string();
    if (::lstat(e.path().c_str(), &st) == 0 && st.st_uid == uid && n != "trelk.lock") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A run refused for the files of an earlier run that it may not remove (the folder lets
// only a file's owner remove it, and the files are the first user's) leaves the folder as
// it found it and names, in one refusal, every such file, their owner, the reason and the
// step; nothing is emptied first, and a file of another user is never emptied or written
// in place, even where its group may write it (the first user's umask of 002 left the echo
// so; trelk once emptied it and the results, 0644, refused the run; then it named the first
// such file alone). Where the folder lets group members remove each other's files, the
// second user's run replaces the first's.
TEST_F(Cli, ARefusedRunLeavesTheFolderAsFoundAndSaysWhy) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As first{47111, group, 002}, second{47112, group, 002};
  fs::copy_file(kExample, path("pile.inp"));
  fs::create_directory(path("shared"));
  ASSERT_EQ(::chown(path("shared").c_str(), 0, group), 0);
  ASSERT_EQ(::chmod(path("shared").c_str(), 03775), 0);  // setgid and sticky
  ASSERT_EQ(finish(start(dir_, {"-d", "shared", "pile.inp"}, first)), 0) << out();
  ASSERT_EQ(::chmod(path("shared/pile.res").c_str(), 0644), 0);
  const auto before = snapshot(path("shared"));
  const auto firsts = entries_owned(path("shared"), first.uid);
  fs::create_directory(path("b"));
  EXPECT_EQ(finish(start(path("b"), {"-d", "../shared", "../pile.inp"}, second)), 73);
  const std::string said = read_file(path("b/stderr.txt"));
  EXPECT_NE(said.find("trelk: cannot replace " + std::to_string(firsts.size()) +
                      " files in the run folder ../shared; nothing in the folder was changed. What stands there, and "
                      "the step that clears it:\n"),
            std::string::npos)
      << said;
  const std::string head = "  " + std::to_string(firsts.size()) +
                           " files of another user (uid 47111), which the folder lets only their owner remove "
                           "(Operation not permitted): ";
  const std::string group_line = line_starting(said, head);
  ASSERT_FALSE(group_line.empty()) << said;
  EXPECT_TRUE(group_line.ends_with("; have their owner remove them")) << group_line;
  auto named = names_listed(group_line, head);
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, firsts);
  EXPECT_TRUE(said.ends_with("\nThen run again, or run in another folder (-d DIR)\n")) << said;
  EXPECT_EQ(snapshot(path("shared")), before);

  ASSERT_EQ(::chmod(path("shared").c_str(), 02775), 0);
  EXPECT_EQ(finish(start(path("b"), {"-d", "../shared", "../pile.inp"}, second)), 0) << read_file(path("b/stderr.txt"));
  struct stat res {};
  ASSERT_EQ(::stat(path("shared/pile.res").c_str(), &res), 0);
  EXPECT_EQ(res.st_uid, second.uid);
  EXPECT_NE(file("shared/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
}

// Every entry under dir, links not followed: its kind, its size and, for a file, its
// content (a link: where it leads), by name.
std::map<std::string, std::string> entries_of(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const fs::file_status st = it->symlink_status();
    std::string what;
    if (fs::is_symlink(st)) {
      what = "link to " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      what = "folder";
    } else if (fs::is_regular_file(st)) {
      what = "file of " + std::to_string(fs::file_size(it->path())) + " bytes: " + read_file(it->path());
    } else {
      what = "other";
    }
    m[fs::relative(it->path(), dir).string()] = what;
  }
  return m;
}

// A refusal changes nothing: everything that could refuse the run is checked before the
// first change, so that an earlier run's files in the run folder stay as they are (names,
// kinds, sizes and contents) when Names.dat or the stop file is a folder, when the
// moment-curvature data beside the input cannot be read, and when a name of the run
// passes the longest file name of the folder (an input name of 251 characters before its
// extension gives a stop file of 256, with the run folder the input's own).
struct Refusal {
  const char* name;
  bool other_user;  // the moment-curvature data is unreadable to another user only
  const char* says;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class CliRefusal : public Cli, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CliRefusal, ChangesNothingInTheFolder) {
  const Refusal& c = GetParam();
  if (c.other_user && !can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as another user";
  const std::string stem = std::string(c.name) == "LongName" ? std::string(251, 'n') : std::string("pile");
  fs::create_directory(path("in"));
  fs::copy_file(kExample, path("in/" + stem + ".inp"));
  const std::string input = "in/" + stem + ".inp";
  // The folder of an earlier run: the run folder of the input, or the input's own folder.
  const std::string folder = std::string(c.name) == "LongName" ? "in" : "run";
  if (folder == "run") {
    ASSERT_EQ(run_trelk(dir_, {"-d", folder, input}), 0) << out();
  } else {
    for (const char* e : {".log", ".res", ".sum", ".ech"}) put("in/" + stem + e, "THE EARLIER RUN'S\n");
    put("in/trelk.lock", "");
  }
  As as;
  const std::string name = c.name;
  if (name == "NamesIsAFolder") {
    fs::remove(path("run/Names.dat"));
    fs::create_directories(path("run/Names.dat/inside"));
  } else if (name == "StopFileIsAFolder") {
    fs::remove(path("run/pile.stop"));
    fs::create_directories(path("run/pile.stop"));
  } else if (name == "UnreadableMomentCurvature") {
    put("in/pile.mcv", "M-PHI\n");
    ASSERT_EQ(::chmod(path("in/pile.mcv").c_str(), 0), 0);
    // The other user owns the run folder and its files, so that only the data refuses.
    for (const auto& e : fs::recursive_directory_iterator(path("run")))
      ASSERT_EQ(::lchown(e.path().c_str(), 47111, 47110), 0);
    ASSERT_EQ(::chown(path("run").c_str(), 47111, 47110), 0);
    as = As{47111, 47110, 022};
    as.read_all = false;
    // That user runs a copy of trelk and its library in the test's folder: the build may
    // stand where the user cannot go.
    ASSERT_TRUE(trelk_for_another_user(dir_, as));
    const std::string why = cannot_run_as(dir_, as);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  const auto before = entries_of(path(folder));
  EXPECT_EQ(finish(start(dir_, {"-d", folder, input}, as)), 73) << file("stderr.txt");
  EXPECT_NE(file("stderr.txt").find(c.says), std::string::npos) << file("stderr.txt");
  EXPECT_EQ(entries_of(path(folder)), before);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliRefusal,
    ::testing::Values(
        Refusal{"NamesIsAFolder", false,
                "trelk: cannot replace run/Names.dat in the run folder: it is a folder of your own"},
        Refusal{"StopFileIsAFolder", false,
                "trelk: cannot replace run/pile.stop in the run folder: it is a folder of your own"},
        Refusal{"UnreadableMomentCurvature", true,
                "trelk: cannot read the moment-curvature data in/pile.mcv: Permission denied; nothing was changed\n"},
        Refusal{"LongName", false, ".stop has 256 characters, more than the 255 a file name may have in the run folder in;"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe that takes nothing more: filled to its capacity, so that the next write into it
// waits until the test reads.
struct FullPipe {
  int r = -1, w = -1;
  FullPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    r = fds[0];
    w = fds[1];
    ::fcntl(w, F_SETFL, O_NONBLOCK);
    const std::string chunk(4096, 'x');
    while (::write(w, chunk.data(), chunk.size()) > 0) {
    }
    ::fcntl(w, F_SETFL, 0);  // trelk shares the open file: its writes wait
  }
  ~FullPipe() {
    if (r >= 0) ::close(r);
    if (w >= 0) ::close(w);
  }
  // Everything written into it until its last writer closes.
  std::string drain() {
    std::string all;
    char buf[65536];
    for (ssize_t n; (n = ::read(r, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    return all;
  }
};

std::size_t threads_of(pid_t pid) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// The lock has no gap: trelk holds it from before it clears the folder to the end of its
// listing, the engine's end included. Here trelk's console (standard error) takes nothing
// more, so trelk waits at its progress line while its engine runs to the end; once the
// engine's thread is gone, a second trelk on the folder is still refused and changes
// nothing. The console read, the first prints its listing and exits with 0.
TEST_F(Cli, TheLockIsHeldFromTheClearingToTheListing) {
  fs::copy_file(kExample, path("pile.inp"));
  FullPipe console;
  ASSERT_GE(console.w, 0);
  As as;
  as.err = console.w;
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, as);
  ::close(console.w);
  console.w = -1;
  const bool ended = wait_until([&] {
    return file("run/pile.log").find("ANALYSIS COMPLETED") != std::string::npos && threads_of(p.pid) == 1;
  });
  if (ended) {
    const auto after = snapshot(path("run"));
    fs::create_directory(path("second"));
    EXPECT_EQ(run_trelk(path("second"), {"-d", "../run", "../pile.inp"}), 73);
    EXPECT_NE(read_file(path("second/stderr.txt")).find("is in use by another run " + holder_words(p.pid, ::geteuid(), true)),
              std::string::npos)
        << read_file(path("second/stderr.txt"));
    EXPECT_EQ(snapshot(path("run")), after);
  }
  const std::string said = console.drain();
  EXPECT_EQ(finish(p), 0);
  ASSERT_TRUE(ended);
  EXPECT_NE(said.find("progress: "), std::string::npos);
  EXPECT_NE(out().find("report files written:\n"), std::string::npos) << out();
}

// A console that closes (`trelk INPUT 2>&1 | head -2`) does not end the run: trelk stops
// writing to it, the run ends whole (its reports those of a run alone) and trelk exits
// with the run's status.
TEST_F(Cli, AConsoleThatClosesDoesNotEndTheRun) {
  fs::copy_file(kExample, path("pile.inp"));
  ASSERT_EQ(run_trelk(dir_, {"-d", "alone", "pile.inp"}), 0);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[0]);  // nobody reads
  As as;
  as.out = as.err = fds[1];
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, as);
  ::close(fds[1]);
  EXPECT_EQ(finish(p), 0);
  EXPECT_NE(file("run/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
  EXPECT_EQ(reports_of(path("run")), reports_of(path("alone")));
}

// A terminal that closes mid-run (its window closed, an ssh session dropped) does not end
// the run: trelk runs on a pseudo-terminal that is its controlling terminal, held at the
// engine's first stop poll; the terminal's master side is closed (the system hangs the
// terminal up and signals trelk), then the poll is answered. The run ends whole, its
// reports those of a run alone, and trelk exits with the run's status.
TEST_F(Cli, AClosedTerminalDoesNotEndTheRun) {
  fs::copy_file(kExample, path("pile.inp"));
  ASSERT_EQ(run_trelk(dir_, {"-d", "alone", "pile.inp"}), 0);
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  std::string prog = kTrelk.string();
  std::vector<std::string> args = {"-d", "run", "pile.inp"};
  std::vector<char*> argv{prog.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = held.env();
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string where = dir_.string();
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own whose controlling terminal is the pseudo-terminal.
    if (::setsid() < 0) _exit(127);
    const int t = ::open(slave.c_str(), O_RDWR);
    if (t < 0 || ::dup2(t, 0) < 0 || ::dup2(t, 1) < 0 || ::dup2(t, 2) < 0 || ::chdir(where.c_str()) != 0) _exit(127);
    execve(prog.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  Proc p;
  p.pid = pid;
  const bool running = held.held();
  ::close(master);  // the terminal goes away while the run is held
  EXPECT_TRUE(held.release());
  EXPECT_EQ(finish(p), 0);
  ASSERT_TRUE(running);
  EXPECT_NE(file("run/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
  EXPECT_EQ(reports_of(path("run")), reports_of(path("alone")));
}

// Symbolic links planted in the run folder under names of the run's files (leading
// nowhere, or to a file outside) are removed before the run: nothing is written outside
// the folder, and the run writes its own files in their place.
TEST_F(Cli, LinksUnderTheNamesOfTheRunAreNotFollowed) {
  fs::copy_file(kExample, path("g.inp"));
  fs::create_directories(path("g"));
  fs::create_directories(path("outside"));
  put("outside/kept.txt", "NOT THE RUN'S\n");
  for (const char* f : {"g.sum", "g.log", "Names.dat", "g.stop", "g.mcv"})
    fs::create_symlink(path("outside") / (std::string(f) + ".target"), path("g") / f);
  fs::create_symlink(path("outside/kept.txt"), path("g/g.res"));
  EXPECT_EQ(run_trelk(dir_, {"g.inp"}), 0) << out() << file("stderr.txt");
  EXPECT_EQ(snapshot(path("outside")), (std::map<std::string, std::string>{{"kept.txt", "NOT THE RUN'S\n"}}));
  for (const char* f : {"g.sum", "g.log", "Names.dat", "g.stop", "g.mcv", "g.res"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("g") / f))) << f;
  EXPECT_NE(file("g/g.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
}

// The stop request of Ctrl-C is not written through a link planted under the stop file's
// name while the run goes: the run is held at the engine's first stop poll, and a link to
// a file outside the folder is put in the stop file's place. trelk says that the request
// is not written there and names the stop file; the file outside and the link are
// unchanged, and the run stops all the same, the request reaching the engine by trelk's
// own request file (it once went on to its end).
TEST_F(Cli, AStopRequestIsNotWrittenThroughALink) {
  fs::copy_file(kExample, path("held.inp"));
  put("private.txt", "NOT THE RUN'S\n");
  HeldRun run(path("hold"), "held.stop");
  ASSERT_TRUE(run.ok());
  const Proc p = start(dir_, {"held.inp"}, run.as());
  const bool held = run.held();
  bool refused = false;
  if (held) {
    fs::remove(path("held/held.stop"));
    fs::create_symlink(path("private.txt"), path("held/held.stop"));
    ::kill(p.pid, SIGINT);
    const std::string said = "trelk: the stop request is not written into the stop file ./held/held.stop: it is a "
                             "symbolic link of your own" + account_words(::geteuid()) +
                             ", which is not followed; it is left as it is, and the request reaches the "
                             "engine by trelk's own request file (TRELK_STOP_FD)\ntrelk: stop requested; the run ends "
                             "in order";
    refused = wait_until([&] { return file("stderr.txt").find(said) != std::string::npos; }, 10);
  }
  run.release();
  EXPECT_EQ(finish(p), 4) << out();
  ASSERT_TRUE(held) << "the run never reached its first stop poll";
  EXPECT_TRUE(refused) << file("stderr.txt");
  EXPECT_EQ(file("private.txt"), "NOT THE RUN'S\n");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path("held/held.stop"))));
}

// Started with standard output and error closed, trelk writes nothing into the files it
// opens (the lock file would otherwise take descriptor 1 or 2 and keep the listing and the
// progress lines for later runs); the run completes as ever. A listing that cannot be
// written (standard output on a full device) is said on standard error, and the exit
// status stays the run's.
TEST_F(Cli, ClosedOrFullConsoleDescriptors) {
  fs::copy_file(kExample, path("pile.inp"));
  As closed;
  closed.closed_out = closed.closed_err = true;
  EXPECT_EQ(finish(start(dir_, {"-d", "run", "pile.inp"}, closed)), 0);
  EXPECT_EQ(fs::file_size(path("run/trelk.lock")), 0u);
  EXPECT_NE(file("run/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
  std::string names = file("run/Names.dat");
  EXPECT_EQ(names.rfind("TRELK 1.0\n", 0), 0u) << names;

  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  As to_full;
  to_full.out = full;
  const Proc p = start(dir_, {"-d", "run2", "pile.inp"}, to_full);
  ::close(full);
  EXPECT_EQ(finish(p), 0);
  EXPECT_NE(file("stderr.txt").find("trelk: the listing of the run cannot be written to standard output: No space left "
                                    "on device\n"),
            std::string::npos)
      << file("stderr.txt");
}

// What trelk says where the runtime log cannot: an input name that holds a line end is
// refused before anything is made; a file error before the runtime log is open (the
// results file's name taken by a folder) or on a file system that is full from the start
// names the file; the reason of a cross section without torsional rigidity is printed.
TEST_F(Cli, ANameWithALineEndIsRefusedBeforeAnythingIsMade) {
  fs::copy_file(kExample, path("a\nb.inp"));
  EXPECT_EQ(run_trelk(dir_, {"a\nb.inp"}), 73);
  EXPECT_NE(file("stderr.txt").find("cannot be named in Names.dat: a name may not hold a line end\n"), std::string::npos)
      << file("stderr.txt");
  EXPECT_FALSE(fs::exists(path("a\nb")));
}

TEST_F(Cli, AFileErrorBeforeTheRuntimeLogNamesTheFile) {
  fs::copy_file(kExample, path("g.inp"));
  fs::create_directories(path("g/g.res"));
  EXPECT_EQ(run_trelk(dir_, {"g.inp"}), 102);
  EXPECT_NE(out().find("trelk: the results file ./g/g.res cannot be opened: it is a folder (status 102)\n"),
            std::string::npos)
      << out();
}

TEST_F(Cli, AFullFileSystemNamesTheFileThatCouldNotBeWritten) {
  fs::copy_file(kExample, path("g.inp"));
  fs::create_directories(path("mnt"));
  // Two pages: Names.dat and the stop file take them, nothing else fits.
  if (::mount("tmpfs", path("mnt").c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  const int code = run_trelk(dir_, {"-d", "mnt/run", "g.inp"});
  const std::string o = out();
  ::umount2(path("mnt").c_str(), MNT_DETACH);
  EXPECT_EQ(code, 102) << o;
  EXPECT_NE(o.find("trelk: the runtime log mnt/run/g.log and the other files of the run could not be written: No space "
                   "left on device (status 102)\n"),
            std::string::npos)
      << o;
}

TEST_F(Cli, ACrossSectionWithoutTorsionalRigiditySaysSo) {
  std::string in = read_file(kExample);
  const std::string gj = " 1.639E10 ";
  ASSERT_NE(in.find(gj), std::string::npos);
  in.replace(in.find(gj), gj.size(), " 0.0 ");
  put("gj.inp", in);
  EXPECT_EQ(run_trelk(dir_, {"gj.inp"}), 103);
  EXPECT_NE(out().find("     ERROR IN THE INPUT DATA FILE\n"), std::string::npos) << out();
  EXPECT_NE(out().find("\nthe runtime log ./gj/gj.log says:\n       ERROR!!!     GJ(TORSIONAL RIGIDITY) IS ZERO\n"),
            std::string::npos)
      << out();
}

// Runs fn in a child process as the user uid of group gid (umask 002, as in a group's
// project folder), who may search and read every folder on the way (as trelk started as
// another user may: the test's temporary folder may lie in one that others cannot
// enter); true when it returned true. Only system calls in fn.
bool as_member(uid_t uid, gid_t gid, const std::function<bool()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::umask(002);
    if (!become(As{uid, gid, 002})) ::_exit(2);
    ::_exit(fn() ? 0 : 1);
  }
  int ws = 0;
  return pid > 0 && ::waitpid(pid, &ws, 0) == pid && WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
}

// trelk's Names.dat is its own and no other user may write it, whatever the umask: it is
// made afresh (a Names.dat of another user's, left by that user's earlier run, is never
// rewritten in place, where that user could change it before the engine reads it). In a
// sticky folder, where it may not remove another user's file, trelk refuses before it
// changes anything; where it may, it replaces it. A FIFO under the name (left by an
// earlier run) is no file trelk writes in place either: it is replaced, or, where it may
// not be removed, refused before anything is removed (trelk once removed an earlier run's
// files, then failed on it).
TEST_F(Cli, NamesDatIsMadeAfreshAndNoOtherUserMayWriteIt) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As runner{47111, group, 0};  // a umask that lets everybody write
  fs::copy_file(kExample, path("pile.inp"));
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO of the member's" : "the member's earlier Names.dat");
    const fs::path shared = path(fifo ? "fifo" : "file");
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 03777), 0);  // setgid and sticky
    ASSERT_TRUE(as_member(47112, group, [&] {
      const std::string n = (shared / "Names.dat").string();
      if (fifo) return ::mkfifo(n.c_str(), 0666) == 0;
      const int fd = ::open(n.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      return fd >= 0 && ::write(fd, "THE MEMBER'S\n", 13) == 13 && ::close(fd) == 0;
    }));
    put(shared.filename().string() + "/pile.res", "AN EARLIER RUN'S\n");  // the runner's own
    ASSERT_EQ(::chown((shared / "pile.res").c_str(), runner.uid, group), 0);
    const auto before = entries_of(shared);
    EXPECT_EQ(finish(start(dir_, {"-d", shared.filename().string(), "pile.inp"}, runner)), 73) << file("stderr.txt");
    EXPECT_NE(file("stderr.txt").find("trelk: cannot replace " + shared.filename().string() +
                                      "/Names.dat in the run folder: it is " +
                                      (fifo ? "a FIFO (named pipe)" : "a regular file") +
                                      " of another user (uid 47112), which the folder lets only its owner remove (Operation not "
                                      "permitted); nothing in the folder was changed. Have its owner remove it and "
                                      "run again, or run in another folder (-d DIR)\n"),
              std::string::npos)
        << file("stderr.txt");
    auto after = entries_of(shared);
    after.erase("trelk.lock");  // the lock, taken before anything else
    EXPECT_EQ(after, before);

    ASSERT_EQ(::chmod(shared.c_str(), 02777), 0);  // group members may remove each other's files
    EXPECT_EQ(finish(start(dir_, {"-d", shared.filename().string(), "pile.inp"}, runner)), 0) << out();
    struct stat st {};
    ASSERT_EQ(::lstat((shared / "Names.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, runner.uid);
    EXPECT_EQ(st.st_mode & 0777, 0644);
  }
}

// A FIFO under the name of a file that trelk writes itself, left in the run folder
// (Names.dat, the copied NAME.mcv), is no file it writes in place: it is checked with
// every other change before the first and replaced, and the run goes on (trelk once
// removed the earlier run's files first, then failed on the FIFO with 73 "No such device
// or address", the folder cleared).
TEST_F(Cli, AFifoUnderAFileTrelkWritesIsReplacedBeforeTheRun) {
  fs::copy_file(kExample, path("pile.inp"));
  put("pile.mcv", "THE DATA BESIDE THE INPUT\n");
  ASSERT_EQ(run_trelk(dir_, {"-d", "run", "pile.inp"}), 0) << out();
  for (const char* name : {"Names.dat", "pile.mcv"}) {
    SCOPED_TRACE(name);
    fs::remove(path(std::string("run/") + name));
    ASSERT_EQ(::mkfifo(path(std::string("run/") + name).c_str(), 0600), 0);
    EXPECT_EQ(finish(start(dir_, {"-d", "run", "pile.inp"}), 60), 0) << file("stderr.txt");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(std::string("run/") + name))));
    EXPECT_NE(file("run/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
  }
  EXPECT_EQ(file("run/pile.mcv"), "THE DATA BESIDE THE INPUT\n");
}

// A stop file that is a FIFO holds neither trelk nor the run, with a reader (a host that
// reads the requests as a pipe: trelk's "0" goes to it without waiting) and without one
// (trelk once waited for a reader before its run, and the engine's polls for a writer,
// for ever); Ctrl-C then puts its request into the pipe, where the engine's next poll
// finds it.
TEST_F(Cli, AStopFifoHoldsNothing) {
  fs::copy_file(kExample, path("pile.inp"));
  for (const bool reader : {true, false}) {
    SCOPED_TRACE(reader ? "with a reader" : "without a reader");
    const fs::path run = path(reader ? "read" : "unread");
    fs::create_directory(run);
    ASSERT_EQ(::mkfifo((run / "pile.stop").c_str(), 0600), 0);
    const int r = reader ? ::open((run / "pile.stop").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    const int code = finish(start(dir_, {"-d", run.filename().string(), "pile.inp"}), 60);
    if (r >= 0) ::close(r);
    EXPECT_EQ(code, 0) << out() << file("stderr.txt");
    EXPECT_TRUE(fs::is_fifo(run / "pile.stop"));
  }
  // Ctrl-C with nobody reading the FIFO: the request waits in the pipe for the poll.
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "unread", "pile.inp"}, held.as());
  const bool stopped = held.held();
  if (stopped) {
    ::kill(p.pid, SIGINT);
    EXPECT_TRUE(wait_until([&] { return file("stderr.txt").find("stop requested") != std::string::npos; }, 10))
        << file("stderr.txt");
  }
  held.release();
  EXPECT_EQ(finish(p, 60), 4) << out() << file("stderr.txt");
  ASSERT_TRUE(stopped);
}

// trelk's own reads follow nothing and wait for nothing: while the run goes (held at its
// first stop poll), a FIFO is put under the runtime log's name (the engine writes on into
// the log it opened) and a link to a private file under the progress file's. trelk shows
// no progress through the link, ends with the run, says that the log was replaced, and
// prints nothing of the private file (it once waited on the FIFO for ever, and showed the
// private file's first line as the progress).
TEST_F(Cli, ALogOrProgressFileReplacedDuringTheRunIsNotRead) {
  fs::copy_file(kExample, path("pile.inp"));
  put("private.txt", "THE PRIVATE LINE\n");
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  const bool stopped = held.held();
  if (stopped) {
    fs::remove(path("run/pile.log"));
    EXPECT_EQ(::mkfifo(path("run/pile.log").c_str(), 0600), 0);
    fs::remove(path("run/pile.prg"));
    fs::create_symlink(path("private.txt"), path("run/pile.prg"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few looks at the progress
  }
  held.release();
  EXPECT_EQ(finish(p, 60), 0) << out();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(file("stderr.txt").find("PRIVATE"), std::string::npos) << file("stderr.txt");
  EXPECT_EQ(out().find("PRIVATE"), std::string::npos) << out();
  EXPECT_NE(out().find("the runtime log run/pile.log was replaced during the run by a FIFO, which is not read"),
            std::string::npos)
      << out();
}

// The two lock takers take the locks of a run folder in one order, the folder first:
// trelk held between its two locks (at its opening of trelk.lock) holds the folder
// already, so an engine called by another host on the folder meanwhile is refused at once
// (107) having taken neither lock, and trelk then runs; a host's engine held there holds
// the folder too, and a trelk started meanwhile is refused at once (73), and the host's
// run completes. (trelk once took the lock file first and the engine the folder first: a
// host and a trelk starting together could each take one lock and refuse each other.)
TEST_F(Cli, TheTwoLockTakersTakeTheLocksInOneOrder) {
  fs::copy_file(kExample, path("pile.inp"));
  const fs::path run = path("run");
  // The folder of a run of trelk's, whose Names.dat the host's engine follows too.
  ASSERT_EQ(run_trelk(dir_, {"-d", "run", "pile.inp"}), 0);
  const auto folder_is_locked = [&] {
    const int fd = ::open(run.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    return locked;
  };
  As host;
  host.program = TRELK_HOST_CALL;
  for (const bool trelk_first : {true, false}) {
    SCOPED_TRACE(trelk_first ? "trelk first" : "the host's engine first");
    HeldRun held(path("hold"), "trelk.lock", 1, 'a');
    ASSERT_TRUE(held.ok());
    const Proc first = trelk_first ? start(dir_, {"-d", "run", "pile.inp"}, held.as())
                                   : start(dir_, {run.string()}, held.as(host));
    const bool between = held.held();
    EXPECT_TRUE(between && folder_is_locked()) << "held between its locks without the folder's";
    fs::create_directory(path("second"));
    const int second = trelk_first ? finish(start(path("second"), {run.string()}, host), 60)
                                   : finish(start(path("second"), {"-d", "../run", "../pile.inp"}), 60);
    EXPECT_EQ(second, trelk_first ? 107 : 73) << read_file(path("second/stdout.txt"));
    held.release();
    EXPECT_EQ(finish(first, 60), 0) << out();
    ASSERT_TRUE(between);
  }
}

// A host of its own (host_call.cc) that names in TRELK_INPUT_FD a number under which it
// holds no descriptor hands over no input: the engine's own descriptor of the input took
// that number and was compared with itself, so a file put under the input's name since the
// host looked (a decoy here) was read into the reports with status 0. Whatever number it
// names (those of its own files, which are not the input, among them), the run ends with
// 102 and nothing of the decoy reaches a file of the run; the runtime log says what the
// number names and that the host's number may be the fault (it once only told the user to
// copy the input into a folder of the user's own, which does not help).
TEST_F(Cli, AHostsInputNumberThatNamesNoOpenFileIsRefused) {
  fs::copy_file(kExample, path("pile.inp"));
  ASSERT_EQ(run_trelk(dir_, {"-d", "run", "pile.inp"}), 0);  // the run folder and its Names.dat
  const std::string text = read_file(kExample);
  put("pile.inp", "DECOY TITLE" + text.substr(text.find('\n')));
  for (int n = 3; n <= 12; ++n) {
    SCOPED_TRACE("TRELK_INPUT_FD=" + std::to_string(n));
    As host;
    host.program = TRELK_HOST_CALL;
    host.env.push_back("TRELK_INPUT_FD=" + std::to_string(n));
    EXPECT_EQ(finish(start(dir_, {path("run").string()}, host), 60), 102);
    for (const auto& [name, got] : snapshot(path("run"))) EXPECT_EQ(got.find("DECOY"), std::string::npos) << name;
    // The host's number is said to be the fault, with the step that mends it, and what the
    // number names: no open file, or one of the host's own (its standard output, here).
    const std::string log = file("run/pile.log"), number = "TRELK_INPUT_FD (" + std::to_string(n) + ")";
    EXPECT_TRUE(log.find("NOT READ: " + number + " NAMES NO OPEN FILE OF THE HOST'S") != std::string::npos ||
                log.find("NAMED IN " + number + ", WHICH IS /") != std::string::npos)
        << log;
    EXPECT_NE(log.find("THE HOST'S NUMBER IS AT FAULT"), std::string::npos) << log;
  }
}

// A host of two threads (host_call.cc): the first calls the engine in its folder a and is
// held at its first look at Names.dat; the second then changes the process's working
// directory to folder b and calls the engine too. The first call's folder was fixed when
// it began: the second is refused with the folder-busy status at once, having touched
// nothing in b, and the first, let go, runs a's Names.dat in a to completion.
TEST_F(Cli, ASecondHostThreadThatChangesFolderWhileTheFirstCallBeginsMovesNothing) {
  for (const char* sub : {"a", "b"}) {
    fs::create_directories(path(sub));
    write_file(path(sub) / "Names.dat", names_dat(default_names()));
    fs::copy_file(kExample, path(sub) / "in.dat");
  }
  fs::create_directories(path("host"));
  const auto names_in = [](const fs::path& d) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  As host;
  host.program = TRELK_HOST_CALL;
  HeldRun held(path("hold"), "Names.dat");
  ASSERT_TRUE(held.ok());
  const fs::path go = path("hold") / "go";
  const Proc p = start(path("host"), {path("a").string(), path("b").string(), go.string()}, held.as(host));
  const bool first_held = held.held();
  write_file(go, "");
  const bool second_returned =
      wait_until([&] { return read_file(path("host") / "stdout.txt").find("second=") != std::string::npos; }, 60);
  held.release();
  EXPECT_EQ(finish(p, 120), 0);
  ASSERT_TRUE(first_held) << "the first call never looked at its Names.dat";
  ASSERT_TRUE(second_returned);
  const std::string said = read_file(path("host") / "stdout.txt");
  EXPECT_NE(said.find("second=107\n"), std::string::npos) << said;
  EXPECT_NE(said.find("first=0\n"), std::string::npos) << said;
  EXPECT_EQ(names_in(path("b")), (std::vector<std::string>{"Names.dat", "in.dat"}));
  EXPECT_NE(read_file(path("a") / "out.log").find("ANALYSIS COMPLETED"), std::string::npos);
}

// A folder of the group 47110 with the mode given (setgid, group-writable, perhaps sticky),
// as a group's project folder is.
void group_folder(const fs::path& f, mode_t mode) {
  fs::create_directories(f);
  ASSERT_EQ(::chown(f.c_str(), 0, 47110), 0);
  ASSERT_EQ(::chmod(f.c_str(), mode), 0);
}

// A file with the text given, of the user and group given, with the mode given.
void owned_file(const fs::path& f, const std::string& text, uid_t uid, gid_t gid, mode_t mode) {
  write_file(f, text);
  ASSERT_EQ(::chown(f.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(f.c_str(), mode), 0);
}

// A private file of the user uid (0600) with the text given, in a folder of that user's
// that no other user may enter (0700), as a user's private data is kept.
void private_file(const fs::path& f, const std::string& text, uid_t uid, gid_t gid) {
  fs::create_directories(f.parent_path());
  owned_file(f, text, uid, gid, 0600);
  ASSERT_EQ(::chown(f.parent_path().c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(f.parent_path().c_str(), 0700), 0);
}

// True when the process pid has ended (a zombie not yet waited for, or gone).
bool has_ended(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t r = stat.rfind(')');
  return stat.empty() || (r != std::string::npos && r + 2 < stat.size() && stat[r + 2] == 'Z');
}

// Another member of a group-writable project folder (2775, umask 002) cannot point the
// runner's results at a file of the runner's: while the runner's trelk has written its
// Names.dat and its engine has not yet read it (held at the engine's first opening of
// Names.dat), the member renames another Names.dat over it, whose record 7 names a
// private file of the runner (0600, in a folder the member cannot enter): one of its own,
// or one of the runner's own that the member takes from another folder of the group,
// where the runner's earlier run (a host's, naming absolute paths) left it. The first is
// another user's; the second no other user may write, and yet it is not the list this run
// made: trelk names its Names.dat to the engine by its descriptor, and the engine follows
// that file alone. Either way the run ends with the status of a refused Names.dat having
// written nothing, trelk names Names.dat and what stood there, and the private file is as
// it was (the engine once wrote the results into it, and trelk said the run completed).
// The member may also put a link or a FIFO of its own there: trelk says what it is and
// whose.
enum class NamesKind { File, Link, Fifo };

struct NamesSwap {
  const char* name;
  bool members_own;
  const char* says;  // what trelk says stood under Names.dat
  NamesKind kind = NamesKind::File;
};

void PrintTo(const NamesSwap& c, std::ostream* os) { *os << c.name; }

class CliNamesSwap : public Cli, public ::testing::WithParamInterface<NamesSwap> {};

TEST_P(CliNamesSwap, TheEngineFollowsOnlyTheNamesDatTrelkMade) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const NamesSwap& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  fs::copy_file(kExample, path("pile.inp"));
  private_file(path("private/results.txt"), "THE RUNNER'S OWN\n", runner.uid, group);
  group_folder(path("shared"), 02775);
  group_folder(path("older"), 02775);
  // The other list: trelk's own, but for record 7.
  std::string planted = "TRELK 1.0\n\n\n\n" + fs::absolute(path("pile.inp")).string() + "\n";
  for (std::size_t i = 0; i < kExt.size(); ++i)
    planted += (i == 1 ? path("private/results.txt").string() : path("older/pile" + kExt[i]).string()) + "\n";
  owned_file(path("older/Names.dat"), planted, c.members_own ? 47112 : runner.uid, group,
             c.members_own ? 0664 : 0644);
  const std::string from = path("older/Names.dat").string(), to = path("shared/Names.dat").string();
  if (c.kind != NamesKind::File) {
    fs::rename(from, path("older/list.txt"));
    ASSERT_EQ(c.kind == NamesKind::Link ? ::symlink(path("older/list.txt").c_str(), from.c_str())
                                        : ::mkfifo(from.c_str(), 0644),
              0);
    ASSERT_EQ(::lchown(from.c_str(), 47112, group), 0);
  }

  HeldRun held(path("hold"), "Names.dat");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(runner));
  const bool stopped = held.held();
  const bool swapped = stopped && as_member(47112, group, [&] { return ::rename(from.c_str(), to.c_str()) == 0; });
  held.release();
  const int code = finish(p);
  ASSERT_TRUE(stopped) << "the engine never came to read Names.dat";
  ASSERT_TRUE(swapped) << "the member could not put the other Names.dat in place";
  EXPECT_EQ(code, 108) << out();
  EXPECT_EQ(file("private/results.txt"), "THE RUNNER'S OWN\n");
  EXPECT_NE(out().find(std::string("trelk: the run folder's Names.dat shared/Names.dat was replaced after trelk wrote "
                                   "it: ") +
                       c.says +
                       "; the engine follows only a Names.dat that is a regular file (not a symbolic link) of the user "
                       "it runs as, that other users may not write, and that its group may write only when the group "
                       "is that user's private group (it bears the user's name, is the user's primary group and no "
                       "other user's, and lists no other member); and, where the host names the Names.dat it wrote "
                       "(as trelk does), that very file, and wrote nothing. trelk writes Names.dat afresh at every "
                       "run: run again, and where another user changes the run folder meanwhile, choose a folder of "
                       "your own with -d (status 108)\n"),
            std::string::npos)
      << out();
  EXPECT_FALSE(fs::exists(path("shared/pile.log")));
  EXPECT_FALSE(fs::exists(path("older/pile.log")));
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, CliNamesSwap,
    ::testing::Values(NamesSwap{"TheMembersOwn", true, "it is the file of another user (uid 47112)"},
                      NamesSwap{"TheMembersLink", true, "it is a symbolic link of another user (uid 47112)",
                                NamesKind::Link},
                      NamesSwap{"TheMembersFifo", true, "it is a FIFO (named pipe) of another user (uid 47112)",
                                NamesKind::Fifo},
                      NamesSwap{"TheRunnersOwnFromAnotherFolder", false,
                                "it is a file of the same user, but not the one trelk made"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file renamed over the summary scratch file NAME.sms while the run goes (held at the
// engine's first stop poll) by another member of the group-writable folder: a private
// file of the runner's (0600, which the member may move in the folder but not read), or a
// file of the member's own with forged lines. Neither is the file the run wrote: the run
// ends with the file-error status, trelk prints the runtime log's line that names the
// file and why, and nothing of either reaches the summary NAME.sum, which the group reads
// (the engine once copied the private text, or the forged lines under "ANALYSIS
// COMPLETED", into it).
struct SwapCase {
  const char* name;
  bool members_own;
  const char* text;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class CliScratchSwap : public Cli, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(CliScratchSwap, NothingOfTheFileReachesTheSummary) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const SwapCase& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  fs::copy_file(kExample, path("pile.inp"));
  group_folder(path("shared"), 02775);
  const fs::path planted = path("shared/notes.txt");
  if (c.members_own) {
    owned_file(planted, c.text, 47112, group, 0644);
  } else {
    owned_file(planted, c.text, runner.uid, group, 0600);
  }
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(runner));
  const bool stopped = held.held();
  const std::string from = planted.string(), to = path("shared/pile.sms").string();
  const bool swapped = stopped && as_member(47112, group, [&] { return ::rename(from.c_str(), to.c_str()) == 0; });
  held.release();
  const int code = finish(p);
  ASSERT_TRUE(stopped) << "the run never reached its first stop poll";
  ASSERT_TRUE(swapped) << "the member could not rename the file over the scratch file";
  EXPECT_EQ(code, 102) << out();
  const std::string text = c.text;
  EXPECT_EQ(file("shared/pile.sum").find(text.substr(0, text.find('\n'))), std::string::npos) << file("shared/pile.sum");
  EXPECT_NE(out().find(std::string("THE SUMMARY SCRATCH FILE CANNOT BE OPENED: pile.sms (REPLACED OR REMOVED DURING THE "
                                   "RUN: THE RUN READS BACK ONLY THE FILE IT WROTE; THE FILE OF ") +
                       (c.members_own ? "ANOTHER USER, 47112" : "THE RUN'S USER, 47111") +
                       ", STANDS UNDER ITS NAME NOW; LEAVE THE RUN'S FILES AS THEY ARE WHILE IT RUNS, AND RUN AGAIN)\n"),
            std::string::npos)
      << out();
  EXPECT_EQ(file("shared/pile.sms"), text);
}

INSTANTIATE_TEST_SUITE_P(Swaps, CliScratchSwap,
                         ::testing::Values(SwapCase{"TheRunnersPrivateFile", false, "THE RUNNER'S PRIVATE TEXT\n"},
                                           SwapCase{"TheMembersForgedLines", true,
                                                    "   FORGED PILE-HEAD TABLE\n   1  0.0  0.0\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a sticky project folder (3775) another member makes NAME.sms of its own (0666) before
// the runner's run, which the runner's trelk may write but not remove, and appends a line
// to it when the run comes to read it back (held at that opening). trelk refuses the run
// before it changes anything (it once emptied the member's file in place, the engine used
// it as its scratch file, and the appended line reached the summary under "ANALYSIS
// COMPLETED"): the member's file is as it was and no summary is written.
TEST_F(Cli, AMembersScratchFileInAStickyFolderIsRefusedBeforeTheRun) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  fs::copy_file(kExample, path("pile.inp"));
  group_folder(path("shared"), 03775);
  owned_file(path("shared/pile.sms"), "THE MEMBER'S\n", 47112, group, 0666);
  HeldRun held(path("hold"), "pile.sms");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(runner));
  bool stopped = false;
  wait_until([&] { return (stopped = held.held(0)) || has_ended(p.pid); });
  if (stopped) {
    const std::string sms = path("shared/pile.sms").string();
    as_member(47112, group, [&] {
      const int fd = ::open(sms.c_str(), O_WRONLY | O_APPEND);
      return fd >= 0 && ::write(fd, "   FORGED LINE\n", 15) == 15 && ::close(fd) == 0;
    });
  }
  held.release();
  EXPECT_EQ(finish(p), 73) << out();
  EXPECT_FALSE(stopped) << "the run went on with the member's scratch file";
  EXPECT_NE(file("stderr.txt").find("trelk: cannot replace shared/pile.sms in the run folder: it is a regular file of "
                                    "another user (uid 47112), which the folder lets only its owner remove "
                                    "(Operation not permitted); nothing in the folder was changed. Have its owner "
                                    "remove it and run again, or run in another folder (-d DIR)\n"),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_EQ(file("shared/pile.sms").substr(0, 13), "THE MEMBER'S\n");
  EXPECT_EQ(file("shared/pile.sum").find("FORGED"), std::string::npos);
}

// The moment-curvature data beside the input is copied into the run folder only through
// links of the runner's own: another member of the group-writable folder links NAME.mcv
// beside the runner's input to a private file of the runner's (0600), and trelk refuses
// the run before it makes anything (it once copied the private file into a copy that the
// member could read). The runner's own data, private (0600), is copied (through a link of
// the runner's own too) into a copy no more readable than it; the runner's umask of 002
// once made the copy readable and writable by the whole group.
TEST_F(Cli, TheCopiedDataFollowsNoLinkOfAnotherUserAndIsNoMoreReadable) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  owned_file(path("shared/g4.inp"), read_file(kExample), runner.uid, group, 0644);
  private_file(path("private/secret.txt"), "THE RUNNER'S SECRET\n", runner.uid, group);
  const std::string secret = path("private/secret.txt").string(), link = path("shared/g4.mcv").string();
  ASSERT_TRUE(as_member(47112, group, [&] { return ::symlink(secret.c_str(), link.c_str()) == 0; }));
  EXPECT_EQ(finish(start(dir_, {"shared/g4.inp"}, runner)), 73) << out();
  EXPECT_NE(file("stderr.txt").find("trelk: the moment-curvature data shared/g4.mcv beside the input is a symbolic "
                                    "link of another user (uid 47112), which trelk does not follow; the data beside "
                                    "the input is taken only from a file or link of your own (the input is yours); "
                                    "nothing was changed."),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_FALSE(fs::exists(path("shared/g4")));

  // The runner's own data, then the same through a link of the runner's own.
  for (const bool own_link : {false, true}) {
    SCOPED_TRACE(own_link ? "through the runner's own link" : "the data itself");
    fs::remove(link);
    if (own_link) {
      owned_file(path("private/data.mcv"), "M-PHI OF THE RUNNER\n", runner.uid, group, 0600);
      fs::create_symlink(path("private/data.mcv"), link);
      ASSERT_EQ(::lchown(link.c_str(), runner.uid, group), 0);
    } else {
      owned_file(link, "M-PHI OF THE RUNNER\n", runner.uid, group, 0600);
    }
    EXPECT_EQ(finish(start(dir_, {"shared/g4.inp"}, runner)), 0) << out() << file("stderr.txt");
    struct stat st {};
    ASSERT_EQ(::lstat(path("shared/g4/g4.mcv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(file("shared/g4/g4.mcv"), "M-PHI OF THE RUNNER\n");
  }
}

// The files under the folder f (links not followed) whose text holds `text`, but for the
// file `but`.
std::vector<std::string> files_holding(const fs::path& f, const std::string& text, const fs::path& but) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(f, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || it->path() == but) continue;
    if (read_file(it->path()).find(text) != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

// The input is reached only through symbolic links of the runner's own or of the system's
// administrator: in a group-writable project folder without the sticky bit, another
// member puts a link of its own to the runner's private model (0600, in a folder the
// member cannot enter) in the place of the runner's input, or of a folder on the way to
// it, and trelk refuses the run with 73 before it makes anything, naming the link and its
// owner (it once ran the private model, and its title stood in every report, which the
// member reads). A link of root's, and a regular file of another user (a colleague's
// model), are inputs as before.
struct InputCase {
  const char* name;
  const char* link;   // made by `owner` in the test's folder, to `to` there (none: empty)
  const char* to;
  uid_t owner;
  const char* input;  // as given to trelk, from the test's folder
  int code;
  const char* says;   // what trelk says on standard error, when it refuses
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class CliInputLink : public Cli, public ::testing::WithParamInterface<InputCase> {};

TEST_P(CliInputLink, TheInputIsReachedOnlyThroughLinksOfTheRunnersOwnOrRoots) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const InputCase& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  std::string model = read_file(kExample);
  model.replace(0, model.find('\n'), "THE RUNNER'S PRIVATE MODEL");
  private_file(path("private/model.inp"), model, runner.uid, group);
  owned_file(path("shared/plain.inp"), read_file(kExample), runner.uid, group, 0644);
  owned_file(path("shared/colleague.inp"), read_file(kExample), 47112, group, 0644);
  if (*c.link != '\0') {
    const std::string to = path(c.to).string(), link = path(c.link).string();
    ASSERT_TRUE(as_member(c.owner, group, [&] { return ::symlink(to.c_str(), link.c_str()) == 0; }));
  }
  const int code = finish(start(dir_, {c.input}, runner));
  EXPECT_EQ(code, c.code) << out() << file("stderr.txt");
  if (c.code == 0) return;
  EXPECT_NE(file("stderr.txt").find(c.says), std::string::npos) << file("stderr.txt");
  EXPECT_EQ(files_holding(dir_, "PRIVATE MODEL", path("private/model.inp")), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(path("shared/cap")));
  EXPECT_FALSE(fs::exists(path("private/model")));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliInputLink,
    ::testing::Values(
        InputCase{"TheMembersLinkAsTheInput", "shared/cap.inp", "private/model.inp", 47112, "shared/cap.inp", 73,
                  "trelk: the input shared/cap.inp is a symbolic link of another user (uid 47112), which trelk does "
                  "not follow (it could lead to any file you may read, and the run's reports would show its text); "
                  "nothing was changed. Copy the input into a folder of your own and run the copy there\n"},
        InputCase{"TheMembersLinkToAFolderOnTheWay", "shared/proj", "private", 47112, "shared/proj/model.inp", 73,
                  "trelk: the input shared/proj/model.inp leads through shared/proj, a symbolic link of another user "
                  "(uid 47112), which trelk does not follow"},
        InputCase{"RootsLink", "shared/cap.inp", "shared/plain.inp", 0, "shared/cap.inp", 0, ""},
        InputCase{"TheRunnersOwnLinkToAColleaguesModel", "shared/cap.inp", "shared/colleague.inp", 47111,
                  "shared/cap.inp", 0, ""},
        InputCase{"AColleaguesModel", "", "", 0, "shared/colleague.inp", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The run folder, like the input, is reached only through symbolic links of the runner's
// own or of the system's administrator: in a group-writable project folder without the
// sticky bit, another member (the system's account "nobody", so that its name shows) puts
// a link of its own to a private folder of the runner's under the name of the runner's run
// folder (beside the input, or given with -d), or of a folder on the way to it (-d), and
// trelk refuses the run with 73 before it writes anything, naming the link and its owner
// (it once ran there: the runner's private results were replaced and every file of the
// run written into the private folder, the listing saying "run folder: shared/model"). The
// runner's own link and root's lead where they lead, as before.
enum class LinkOwner { Member, Runner, Root };

struct FolderLinkCase {
  const char* name;
  const char* link;  // made in the test's folder by its owner, to the private folder
  LinkOwner owner;
  const char* folder;  // given with -d; none: the default beside the input
  const char* written;  // where the run's files go in the private folder, when it runs
  const char* says;  // what trelk says when it refuses, %O its owner as trelk names it
};

void PrintTo(const FolderLinkCase& c, std::ostream* os) { *os << c.name; }

class CliRunFolderLink : public Cli, public ::testing::WithParamInterface<FolderLinkCase> {};

TEST_P(CliRunFolderLink, IsReachedOnlyThroughLinksOfTheRunnersOwnOrRoots) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const struct passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == ::geteuid()) GTEST_SKIP() << "no account 'nobody' to be the member";
  const FolderLinkCase& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  owned_file(path("shared/model.inp"), read_file(kExample), runner.uid, group, 0644);
  private_file(path("private/model.res"), "THE RUNNER'S PRIVATE RESULTS\n", runner.uid, group);
  const uid_t owner = c.owner == LinkOwner::Member ? nobody->pw_uid : c.owner == LinkOwner::Runner ? runner.uid : 0;
  const std::string to = path("private").string(), link = path(c.link).string();
  ASSERT_TRUE(as_member(owner, group, [&] { return ::symlink(to.c_str(), link.c_str()) == 0; }));
  const auto before = entries_of(path("private"));
  std::vector<std::string> args{"shared/model.inp"};
  if (*c.folder != '\0') args.insert(args.begin(), {"-d", c.folder});
  const int code = finish(start(dir_, args, runner));
  if (*c.says == '\0') {
    EXPECT_EQ(code, 0) << out() << file("stderr.txt");
    EXPECT_NE(file(std::string("private/") + c.written + "/model.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
    return;
  }
  EXPECT_EQ(code, 73) << out() << file("stderr.txt");
  std::string says = c.says;
  says.replace(says.find("%O"), 2, account_words(nobody->pw_uid));
  EXPECT_NE(file("stderr.txt").find(says + ", which trelk does not follow (it could lead to any folder you may write, "
                                            "and the run would write its files there); nothing was written. Remove the "
                                            "link (or have its owner remove it) and run again, or choose another run "
                                            "folder with -d\n"),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_EQ(entries_of(path("private")), before);
  EXPECT_EQ(out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CliRunFolderLink,
    ::testing::Values(
        FolderLinkCase{"TheMembersLinkAsTheFolderBesideTheInput", "shared/model", LinkOwner::Member, "", "",
                       "trelk: the run folder shared/model is a symbolic link of another user%O"},
        FolderLinkCase{"TheMembersLinkAsTheFolderOfD", "shared/out", LinkOwner::Member, "shared/out", "",
                       "trelk: the run folder shared/out is a symbolic link of another user%O"},
        FolderLinkCase{"TheMembersLinkOnTheWay", "shared/proj", LinkOwner::Member, "shared/proj/run/", "",
                       "trelk: the run folder shared/proj/run/ leads through shared/proj, a symbolic link of another "
                       "user%O"},
        FolderLinkCase{"TheRunnersOwnLinkBesideTheInput", "shared/model", LinkOwner::Runner, "", ".", ""},
        FolderLinkCase{"RootsLinkOnTheWay", "shared/proj", LinkOwner::Root, "shared/proj/run", "run", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What trelk decides on is what is read. The data beside the input is the runner's own
// when trelk looks at it; held after that look, before it reads the data, another member
// of the group-writable folder renames a file of its own over it: trelk never copies the
// member's text into the run folder (it once did, and the run ended 0). The input itself,
// swapped after trelk's look for the member's link to the runner's private model (held
// at the engine's opening of it): the engine reads nothing of it, and the run ends with
// the file-error status, the runtime log naming the file it found there (it once read the
// private model, and its title stood in every report).
TEST_F(Cli, WhatIsSwappedAfterTrelksLookIsNeverRead) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  owned_file(path("shared/g4.inp"), read_file(kExample), runner.uid, group, 0644);
  owned_file(path("shared/g4.mcv"), "M-PHI OF THE RUNNER\n", runner.uid, group, 0644);
  owned_file(path("shared/forged.txt"), "THE MEMBER'S FORGED DATA\n", 47112, group, 0644);
  {
    SCOPED_TRACE("the data beside the input");
    HeldRun held(path("hold"), "g4.mcv", 1, 'R');
    ASSERT_TRUE(held.ok());
    const Proc p = start(dir_, {"shared/g4.inp"}, held.as(runner));
    const bool stopped = held.held();
    const std::string from = path("shared/forged.txt").string(), to = path("shared/g4.mcv").string();
    const bool swapped = stopped && as_member(47112, group, [&] { return ::rename(from.c_str(), to.c_str()) == 0; });
    held.release();
    const int code = finish(p);
    ASSERT_TRUE(stopped) << "trelk never came to read the data";
    ASSERT_TRUE(swapped) << "the member could not rename its file over the data";
    EXPECT_EQ(code, 73) << out() << file("stderr.txt");
    EXPECT_NE(file("stderr.txt").find("trelk: cannot read the moment-curvature data shared/g4.mcv: it was replaced "
                                      "while trelk read it; nothing was changed\n"),
              std::string::npos)
        << file("stderr.txt");
    EXPECT_EQ(files_holding(path("shared/g4"), "FORGED", fs::path()), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("the input");
    fs::remove_all(path("shared/g4"));
    fs::remove(path("shared/g4.mcv"));
    std::string model = read_file(kExample);
    model.replace(0, model.find('\n'), "THE RUNNER'S PRIVATE MODEL");
    private_file(path("private/model.inp"), model, runner.uid, group);
    const std::string secret = path("private/model.inp").string(), link = path("shared/member.lnk").string();
    ASSERT_TRUE(as_member(47112, group, [&] { return ::symlink(secret.c_str(), link.c_str()) == 0; }));
    HeldRun held(path("hold"), "g4.inp", 1, 'R');
    ASSERT_TRUE(held.ok());
    const Proc p = start(dir_, {"shared/g4.inp"}, held.as(runner));
    const bool stopped = held.held();
    const std::string to = path("shared/g4.inp").string();
    const bool swapped = stopped && as_member(47112, group, [&] { return ::rename(link.c_str(), to.c_str()) == 0; });
    held.release();
    const int code = finish(p);
    ASSERT_TRUE(stopped) << "the engine never came to open the input";
    ASSERT_TRUE(swapped) << "the member could not rename its link over the input";
    EXPECT_EQ(code, 102) << out() << file("stderr.txt");
    EXPECT_EQ(files_holding(dir_, "PRIVATE MODEL", path("private/model.inp")), std::vector<std::string>{});
    EXPECT_NE(out().find("THE FILE CANNOT BE OPENED: " + fs::absolute(path("shared/g4.inp")).string() +
                         " (THE SYMBOLIC LINK OF ANOTHER USER, 47112, NOT THE INPUT THE HOST LOOKED AT AND NAMED IN "
                         "TRELK_INPUT_FD"),
              std::string::npos)
        << out();
  }
}

// A host that writes its own Names.dat with fopen under a umask of 002, the default of a
// user whose primary group is a group of its own (a user-private group), is followed: the
// file is writable by its group, and that group has no member but its owner. One in a
// shared group (the project's, whose members may write it) is refused with the status of
// a refused Names.dat, so that the host can tell its user why (both were refused with the
// file-error status, which every other file error gives too, and nothing said why). The
// accounts are the test's own: a password and a group file put in place of the system's
// for the host's process alone.
struct GroupCase {
  const char* name;
  gid_t gid;
  int status;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class CliUmask002 : public Cli, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CliUmask002, AHostsGroupWritableNamesDat) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run the host as another user";
  const GroupCase& c = GetParam();
  put("passwd", "root:x:0:0:root:/root:/bin/sh\nrunner:x:47111:47111::/nonexistent:/bin/sh\n"
                "member:x:47112:47110::/nonexistent:/bin/sh\n");
  put("group", "root:x:0:\nrunner:x:47111:\nproject:x:47110:runner,member\n");
  As host{47111, c.gid, 002};
  host.program = TRELK_HOST_CALL;
  host.passwd = path("passwd").string();
  host.group = path("group").string();
  // The host's accounts can be put in place here: trelk -h runs with them.
  {
    As probe = host;
    probe.program.clear();
    fs::create_directories(path("probe"));
    const int code = finish(start(path("probe"), {"-h"}, probe));
    if (code == 124) GTEST_SKIP() << "the test cannot put its own accounts in place of the system's here (no mount namespace)";
    ASSERT_EQ(code, 0) << "trelk -h with the test's accounts";
  }
  const fs::path run = path("run");
  fs::create_directories(run);
  ASSERT_EQ(::chown(run.c_str(), 47111, c.gid), 0);
  ASSERT_EQ(::chmod(run.c_str(), 0775), 0);
  std::string names = "HOST 1.0\n\n\n\n" + fs::absolute(kExample).string() + "\n";
  for (const std::string& e : kExt) names += "pile" + e + "\n";
  owned_file(run / "Names.dat", names, 47111, c.gid, 0664);  // fopen under umask 002
  EXPECT_EQ(finish(start(dir_, {run.string()}, host), 60), c.status);
  if (c.status == 0) {
    EXPECT_NE(file("run/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
  } else {
    EXPECT_FALSE(fs::exists(run / "pile.log"));
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, CliUmask002,
                         ::testing::Values(GroupCase{"TheOwnersOwnGroupRuns", 47111, 0},
                                           GroupCase{"ASharedGroupIsRefused", 47110, 108}),
                         [](const auto& info) { return std::string(info.param.name); });

// A regular file renamed over the runtime log while the run goes (held at its first stop
// poll), with an end message of its own, is not the run's log: trelk says that another
// file stands in its place and reads nothing of it, lists the run's own end message (from
// the file trelk made for the log, which the engine went on writing), and does not offer
// the file under the log's name as the run's. (trelk once listed such a file as the run's,
// however large: a 200 MB one took 10 s and 553 MB.)
TEST_F(Cli, ALogReplacedByARegularFileIsSaidAndNotRead) {
  fs::copy_file(kExample, path("pile.inp"));
  put("forged.log", "NOT THE RUN'S LOG\n     \n     ANALYSIS FORGED\n");
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  const bool stopped = held.held();
  const bool renamed = stopped && ::rename(path("forged.log").c_str(), path("run/pile.log").c_str()) == 0;
  held.release();
  EXPECT_EQ(finish(p), 0) << out();
  ASSERT_TRUE(stopped) << "the run never reached its first stop poll";
  ASSERT_TRUE(renamed);
  const std::string o = out();
  EXPECT_EQ(o.rfind("trelk: the runtime log run/pile.log was replaced during the run by another regular file, which is "
                    "not read; what follows is from the log the run wrote\n     ANALYSIS COMPLETED\n",
                    0),
            0u)
      << o;
  EXPECT_EQ(o.find("FORGED"), std::string::npos) << o;
  EXPECT_EQ(o.find("NOT THE RUN'S"), std::string::npos) << o;
  EXPECT_EQ(o.find("  run/pile.log "), std::string::npos) << o;  // not listed among the files written
  EXPECT_EQ(file("run/pile.log"), "NOT THE RUN'S LOG\n     \n     ANALYSIS FORGED\n");
}

// Another member's file renamed over the runtime log that trelk made, before the engine
// opens it (the run held at that opening), in a group-writable project folder without the
// sticky bit: the engine, which never writes into another user's file, removes it and
// makes its log afresh, the runner's own and whole. trelk says what happened, shows the
// log's end as for any run and lists the log among the files written, and shows nothing
// of the member's file (it once said that the log was replaced by another regular file,
// which is not read, showed no end message and listed no log).
TEST_F(Cli, ALogReplacedBeforeTheEngineOpensItIsTheRunsOwnAndShown) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  owned_file(path("shared/pile.inp"), read_file(kExample), runner.uid, group, 0644);
  owned_file(path("shared/member.log"), "THE MEMBER'S LOG\n     \n     ANALYSIS FORGED\n", 47112, group, 0664);
  // trelk's making of the log is its first opening, the engine's the second.
  HeldRun held(path("hold"), "pile.log", 2, 'a');
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"shared/pile.inp"}, held.as(runner));
  const bool stopped = held.held();
  const std::string from = path("shared/member.log").string(), to = path("shared/pile/pile.log").string();
  const bool renamed = stopped && as_member(47112, group, [&] { return ::rename(from.c_str(), to.c_str()) == 0; });
  held.release();
  EXPECT_EQ(finish(p), 0) << out() << file("stderr.txt");
  ASSERT_TRUE(stopped) << "the engine never came to open the log";
  ASSERT_TRUE(renamed) << "the member could not rename its file over the log";
  const std::string o = out();
  EXPECT_EQ(o.find("trelk: another file was put under the name of the runtime log shared/pile/pile.log after trelk made "
                   "it, before the engine opened it; the engine wrote its whole log afresh in its place, a file of "
                   "your own, and what follows is from it\n     ANALYSIS COMPLETED\n"),
            0u)
      << o;
  EXPECT_EQ(o.find("FORGED"), std::string::npos) << o;
  EXPECT_EQ(o.find("MEMBER"), std::string::npos) << o;
  EXPECT_NE(o.find("\n  shared/pile/pile.log "), std::string::npos) << o;  // listed among the files written
  struct stat st {};
  ASSERT_EQ(::lstat(to.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, runner.uid);
  EXPECT_NE(file("shared/pile/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
}

// A stop asked for after the engine's last poll (here while the end of run reads the
// summary scratch back) comes too late: the run completes with status 0. trelk says so,
// not that the run ends in order on the request, and takes the request back, so that the
// stop file holds none for a later run or a host that reads it (trelk once said "stop
// requested; the run ends in order" and left 1 in the stop file).
TEST_F(Cli, AStopAfterTheLastPollIsSaidAndLeavesNoRequest) {
  fs::copy_file(kExample, path("pile.inp"));
  HeldRun held(path("hold"), "pile.sms");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  const bool stopped = held.held();
  bool sent = false;
  if (stopped) {
    ::kill(p.pid, SIGINT);
    sent = wait_until([&] { return file("stderr.txt").find("stop requested") != std::string::npos; }, 10);
  }
  held.release();
  EXPECT_EQ(finish(p), 0) << out() << file("stderr.txt");
  ASSERT_TRUE(stopped) << "the run never read its summary scratch back";
  EXPECT_TRUE(sent) << file("stderr.txt");
  EXPECT_NE(file("stderr.txt").find("trelk: the run completed before it saw the stop request\n"), std::string::npos)
      << file("stderr.txt");
  EXPECT_EQ(file("run/pile.stop"), "0\n");
  EXPECT_NE(out().find("     ANALYSIS COMPLETED\n"), std::string::npos) << out();
}

// Data the run reads that trelk did not copy: with no NAME.mcv beside the input, another
// member of the group-writable project folder puts one under that name in the run folder
// before the runner's run: a link to a private file of the runner's (0600, in a folder the
// member cannot enter), or a file of the member's own (0666). The input has a nonlinear
// cross section, so the engine echoes the moment-curvature data it reads. Nothing of
// either is read. The member's link goes where the folder lets members remove each other's
// files (the run then reads an empty file of its own), and refuses the run before anything
// changes in a sticky folder; the member's file, which may be the member's only copy of its
// data, is kept in either folder, and the run ends with the file error where the echo comes
// to read it. (trelk once kept both, and the private file's lines were echoed into the
// input echo, readable by the member, with status 0; then it removed the member's file.)
struct ForeignData {
  const char* name;
  bool link;    // the member's link to the runner's private file, else the member's own file
  bool sticky;  // the folder lets only a file's owner remove it
};

void PrintTo(const ForeignData& c, std::ostream* os) { *os << c.name; }

class CliForeignData : public Cli, public ::testing::WithParamInterface<ForeignData> {};

TEST_P(CliForeignData, NothingOfItIsRead) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const ForeignData& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 022};
  fs::copy_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat", path("hs.inp"));
  private_file(path("private/secret.txt"), "THE RUNNER'S SECRET\n", runner.uid, group);
  group_folder(path("shared"), c.sticky ? 03777 : 02777);
  const std::string secret = path("private/secret.txt").string(), mcv = path("shared/hs.mcv").string();
  ASSERT_TRUE(as_member(47112, group, [&] {
    if (c.link) return ::symlink(secret.c_str(), mcv.c_str()) == 0;
    const int fd = ::open(mcv.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::write(fd, "THE MEMBER'S M-PHI\n", 19) == 19 && ::close(fd) == 0;
  }));
  const auto before = entries_of(path("shared"));
  const int code = finish(start(dir_, {"-d", "shared", "hs.inp"}, runner));
  EXPECT_EQ(file("private/secret.txt"), "THE RUNNER'S SECRET\n");
  if (c.link && c.sticky) {
    EXPECT_EQ(code, 73) << out() << file("stderr.txt");
    EXPECT_NE(file("stderr.txt").find("trelk: cannot replace shared/hs.mcv in the run folder: it is a symbolic link "
                                      "of another user (uid 47112), which the folder lets only its owner remove "
                                      "(Operation not permitted); nothing in the folder was changed. Have its owner "
                                      "remove it and run again, or run in another folder (-d DIR)\n"),
              std::string::npos)
        << file("stderr.txt");
    auto after = entries_of(path("shared"));
    after.erase("trelk.lock");  // the lock, taken before anything else
    EXPECT_EQ(after, before);
    return;
  }
  EXPECT_EQ(code, c.link ? 0 : 102) << out() << file("stderr.txt");
  const std::string echo = file("shared/hs.ech");
  EXPECT_NE(echo.find("INTERNALLY GENERATED MOMENT CURVATURE"), std::string::npos);
  for (const auto& [name, text] : snapshot(path("shared"))) {
    EXPECT_EQ(text.find("THE RUNNER'S SECRET"), std::string::npos) << name;
    if (name != "hs.mcv") {
      EXPECT_EQ(text.find("THE MEMBER'S M-PHI"), std::string::npos) << name;
    }
  }
  struct stat st {};
  ASSERT_EQ(::lstat(mcv.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  if (c.link) {
    EXPECT_EQ(st.st_uid, runner.uid);
  } else {
    EXPECT_EQ(st.st_uid, 47112u);
    EXPECT_EQ(file("shared/hs.mcv"), "THE MEMBER'S M-PHI\n");
    EXPECT_NE(file("shared/hs.log").find("THE MOMENT-CURVATURE FILE IS NOT READ: hs.mcv (THE FILE OF ANOTHER USER, "),
              std::string::npos)
        << file("shared/hs.log");
  }
}

INSTANTIATE_TEST_SUITE_P(Members, CliForeignData,
                         ::testing::Values(ForeignData{"ALinkToAPrivateFile", true, false},
                                           ForeignData{"AFileOfTheMembers", false, false},
                                           ForeignData{"ALinkInAStickyFolder", true, true},
                                           ForeignData{"AFileInAStickyFolder", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Data beside the input where the run folder is the input's own folder: the member's file
// (0644, readable by the runner) or link put beside the runner's input in the group's
// project folder is the run folder's NAME.mcv, a name of the run, and trelk refuses the run
// before it changes anything, naming it and its owner. (trelk once read the member's file
// as the runner's data, echoed it, and ended 0.)
TEST_F(Cli, AMembersDataBesideTheInputInTheRunFolderIsRefused) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As runner{47111, group, 022};
  group_folder(path("shared"), 02777);
  fs::copy_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat", path("shared/hs.inp"));
  ASSERT_EQ(::chown(path("shared/hs.inp").c_str(), runner.uid, group), 0);
  private_file(path("private/secret.txt"), "THE RUNNER'S SECRET\n", runner.uid, group);
  const std::string secret = path("private/secret.txt").string(), mcv = path("shared/hs.mcv").string();
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "the member's link to a private file" : "the member's file");
    ASSERT_TRUE(as_member(47112, group, [&] {
      if (link) return ::symlink(secret.c_str(), mcv.c_str()) == 0;
      const int fd = ::open(mcv.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      return fd >= 0 && ::write(fd, "THE MEMBER'S M-PHI\n", 19) == 19 && ::close(fd) == 0;
    }));
    auto before = entries_of(path("shared"));
    before.erase("trelk.lock");  // the lock, taken before anything else
    const int code = finish(start(dir_, {"-d", "shared", "shared/hs.inp"}, runner));
    EXPECT_EQ(code, 73) << out() << file("stderr.txt");
    EXPECT_NE(file("stderr.txt").find(std::string("trelk: the moment-curvature data shared/hs.mcv beside the input is ") +
                                      (link ? "a symbolic link" : "a regular file") + " of another user (uid 47112)"),
              std::string::npos)
        << file("stderr.txt");
    auto after = entries_of(path("shared"));
    after.erase("trelk.lock");
    EXPECT_EQ(after, before);
    EXPECT_EQ(file("private/secret.txt"), "THE RUNNER'S SECRET\n");
    ASSERT_TRUE(as_member(47112, group, [&] { return ::unlink(mcv.c_str()) == 0; }));
  }
}

// The files of the cap-slab stage are names of the run too: another member of the project
// folder makes a file of its own (0666) under one of them before the runner's run (the
// slab model, the slab listing, step data and log of the input's name, of a load case or
// combination, the slab solution's files), or links the slab model to a private file of
// the runner's. In a sticky folder trelk refuses the run before it changes anything
// (the engine once wrote the runner's slab listing into the member's file, and followed
// the link); where members may remove each other's files it removes the member's, and
// nothing is written into it (the member keeps a second name of the file to look). The
// member's slab model itself, a regular file, is the exception: it is kept in either
// folder, neither removed nor read, and a run that solves no slab (this input) goes on
// beside it and says nothing of it.
struct SlabName {
  const char* name;
  bool link;
};

void PrintTo(const SlabName& c, std::ostream* os) { *os << c.name << (c.link ? " (a link)" : ""); }

class CliSlabNames : public Cli, public ::testing::WithParamInterface<SlabName> {};

TEST_P(CliSlabNames, AMembersFileIsRefusedOrRemovedBeforeTheRun) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const SlabName& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 077};
  fs::copy_file(kExample, path("pile.inp"));
  private_file(path("private/secret.txt"), "THE RUNNER'S SECRET\n", runner.uid, group);
  fs::create_directories(path("member"));
  ASSERT_EQ(::chown(path("member").c_str(), 47112, group), 0);
  group_folder(path("shared"), 03777);
  const std::string planted = path("shared/" + std::string(c.name)).string(), kept = path("member/kept").string(),
                    secret = path("private/secret.txt").string();
  ASSERT_TRUE(as_member(47112, group, [&] {
    if (c.link) return ::symlink(secret.c_str(), planted.c_str()) == 0;
    const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::write(fd, "THE MEMBER'S\n", 13) == 13 && ::close(fd) == 0 &&
           ::link(planted.c_str(), kept.c_str()) == 0;
  }));
  const std::string n = c.name;
  const bool model = !c.link && (n.ends_with(".sfe") || n.ends_with(".skw"));
  const auto members_model_kept = [&] {
    struct stat st {};
    return ::lstat(planted.c_str(), &st) == 0 && st.st_uid == 47112 && read_file(planted) == "THE MEMBER'S\n";
  };
  const auto before = entries_of(path("shared"));
  if (model) {
    EXPECT_EQ(finish(start(dir_, {"-d", "shared", "pile.inp"}, runner)), 0) << out() << file("stderr.txt");
    EXPECT_TRUE(members_model_kept());
  } else {
    EXPECT_EQ(finish(start(dir_, {"-d", "shared", "pile.inp"}, runner)), 73) << out() << file("stderr.txt");
    EXPECT_NE(file("stderr.txt").find("trelk: cannot replace " + std::string("shared/") + c.name + " in the run folder: " +
                                      (c.link ? "it is a symbolic link" : "it is a regular file") +
                                      " of another user (uid 47112), which the folder lets only its owner remove "
                                      "(Operation not permitted); nothing in the folder was changed. Have its owner "
                                      "remove it and run again, or run in another folder (-d DIR)\n"),
              std::string::npos)
        << file("stderr.txt");
    auto after = entries_of(path("shared"));
    after.erase("trelk.lock");  // the lock, taken before anything else
    EXPECT_EQ(after, before);
  }

  ASSERT_EQ(::chmod(path("shared").c_str(), 02777), 0);  // members may remove each other's files
  EXPECT_EQ(finish(start(dir_, {"-d", "shared", "pile.inp"}, runner)), 0) << out() << file("stderr.txt");
  if (model) {
    EXPECT_TRUE(members_model_kept());
    EXPECT_EQ(file("stderr.txt").find(n), std::string::npos) << file("stderr.txt");
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted))) << "the member's file stayed in the run folder";
  }
  EXPECT_EQ(file("private/secret.txt"), "THE RUNNER'S SECRET\n");
  if (!c.link) {
    EXPECT_EQ(file("member/kept"), "THE MEMBER'S\n");
  }
  EXPECT_NE(file("shared/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliSlabNames,
    ::testing::Values(SlabName{"pile.sfe", false}, SlabName{"pile.skw", false}, SlabName{"pile.slt", false},
                      SlabName{"pile.sst", false}, SlabName{"pile.slg", false}, SlabName{"pile-case1.slt", false},
                      SlabName{"pile-comb2.sfe", false}, SlabName{"gslab.dat", false}, SlabName{"fort2", false},
                      SlabName{"fort3", false}, SlabName{"fort4", false}, SlabName{"fort.9", false},
                      SlabName{"pile-case2.sst", false}, SlabName{"pile-comb1.skw", false},
                      SlabName{"pile.sfe", true}, SlabName{"pile-case1.slg", true}, SlabName{"pile-comb1.sfe", true}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n + (info.param.link ? "_link" : "");
    });

// The file `from` copied into a new file `to` of the user uid of group gid (the user's own,
// 0644), with system calls only; true when it is done.
bool copy_as(uid_t uid, gid_t gid, const fs::path& from, const fs::path& to) {
  const std::string a = from.string(), b = to.string();
  return as_member(uid, gid, [&] {
    const int in = ::open(a.c_str(), O_RDONLY);
    const int out = ::open(b.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    char buf[4096];
    bool ok = in >= 0 && out >= 0;
    for (ssize_t n; ok && (n = ::read(in, buf, sizeof buf)) != 0;) ok = n > 0 && ::write(out, buf, n) == n;
    if (in >= 0) ::close(in);
    return out >= 0 && ::close(out) == 0 && ok;
  });
}

// A colleague's slab model in the shared run folder is neither removed nor read. After the
// member's model-writing run (the cap-slab option 2) of an input named as the runner's, the
// runner's solving run ends with the file error, the member's model kept as it was, and
// trelk names it and its owner with advice that works and keeps the member's file: followed
// (a copy under that name in a run folder of the runner's own), the runner's run solves the
// model, and the member's model stands as it was. The runner's model-writing run replaces
// the member's model with its own where the folder lets it, and trelk says so without
// advice to copy it; in a sticky folder the engine may not replace it, and trelk says what
// stands there, whose, and the step of a writing run, which, followed (the member removes
// it), lets the run write its model. (trelk once removed the member's model before every
// run; then its advice in a group folder, a copy renamed to that name, took the member's
// file, and a model-writing run in a sticky folder was given the solving run's advice.)
struct OthersModelCase {
  const char* name;
  bool sticky;
};

void PrintTo(const OthersModelCase& c, std::ostream* os) { *os << c.name; }

class CliOthersModel : public Cli, public ::testing::WithParamInterface<OthersModelCase> {};

TEST_P(CliOthersModel, IsKeptAndTheAdviceWorks) {
  uid_t member_uid = 0;
  if (const std::string why = no_member(member_uid); !why.empty()) GTEST_SKIP() << why;
  const OthersModelCase& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002}, member{member_uid, group, 002};
  const std::string writes = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "cap_slab_model.inp");
  const std::string solves = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "cap_slab.inp");
  for (const char* f : {"m", "write", "solve"}) fs::create_directories(path(f));
  owned_file(path("m/pile.inp"), writes, member.uid, group, 0644);
  owned_file(path("write/pile.inp"), writes, runner.uid, group, 0644);
  owned_file(path("solve/pile.inp"), solves, runner.uid, group, 0644);
  group_folder(path("shared/run"), c.sticky ? 03775 : 02775);
  const fs::path sfe = path("shared/run/pile.sfe");
  // The member's model in the run folder: written there by the member's run, or, in the
  // sticky folder (where the member's other files would refuse the runner's run), the
  // member's own copy of one written elsewhere.
  const auto members_model = [&] {
    if (!c.sticky) return finish(start(dir_, {"-d", "shared/run", "m/pile.inp"}, member)) == 0;
    if (run_trelk(dir_, {"-d", "gen", "m/pile.inp"}) != 0) return false;
    fs::remove(sfe);
    return copy_as(member.uid, group, path("gen/pile.sfe"), sfe);
  };
  ASSERT_TRUE(members_model()) << out() << file("stderr.txt");
  const std::string model = read_file(sfe);
  ASSERT_FALSE(model.empty());
  const auto kept = [&] {
    struct stat st {};
    return ::lstat(sfe.c_str(), &st) == 0 && st.st_uid == member.uid && read_file(sfe) == model;
  };
  const std::string whose = "a regular file of another user" + account_words(member.uid);

  // The runner's solving run: refused by the engine, the model kept, the way on said.
  EXPECT_EQ(finish(start(dir_, {"-d", "shared/run", "solve/pile.inp"}, runner)), 102) << out() << file("stderr.txt");
  EXPECT_TRUE(kept());
  EXPECT_NE(file("stderr.txt").find("trelk: shared/run/pile.sfe in the run folder is " + whose +
                                    "; the run reads no slab model of another user, and trelk left it as it is. To "
                                    "solve that model, copy it under this name into a run folder of your own and run "
                                    "there (-d DIR); to write your own model (the cap-slab option 2, control value 4), "
                                    "run in a run folder of your own (-d DIR), or have its owner remove it and run "
                                    "again\n"),
            std::string::npos)
      << file("stderr.txt");

  // The advice followed: the member's model stays as it was.
  const fs::path mine = path("mine");
  fs::create_directories(mine);
  ASSERT_EQ(::chown(mine.c_str(), runner.uid, group), 0);
  ASSERT_TRUE(copy_as(runner.uid, group, sfe, mine / "pile.sfe"));
  EXPECT_EQ(finish(start(dir_, {"-d", mine.string(), "solve/pile.inp"}, runner)), 0) << out() << file("stderr.txt");
  EXPECT_NE(read_file(mine / "pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(mine / "pile.slt"));
  EXPECT_TRUE(kept());

  // The runner's model-writing run over the member's model.
  ASSERT_TRUE(members_model()) << out() << file("stderr.txt");
  const int code = finish(start(dir_, {"-d", "shared/run", "write/pile.inp"}, runner));
  struct stat st {};
  if (c.sticky) {
    EXPECT_EQ(code, 102) << out() << file("stderr.txt");
    EXPECT_TRUE(kept());
    EXPECT_NE(file("stderr.txt").find("trelk: shared/run/pile.sfe in the run folder is " + whose +
                                      ", which the folder lets only its owner remove: the run writes its slab model "
                                      "(the cap-slab option 2, control value 4) under this name and could not replace "
                                      "it, and trelk left it as it is. Have its owner remove it and run again, or run "
                                      "in a run folder of your own (-d DIR)\n"),
              std::string::npos)
        << file("stderr.txt");
    EXPECT_EQ(file("stderr.txt").find("To solve that model"), std::string::npos) << file("stderr.txt");
    // The step followed: the run writes its model.
    const std::string name = sfe.string();
    ASSERT_TRUE(as_member(member.uid, group, [&] { return ::unlink(name.c_str()) == 0; }));
    EXPECT_EQ(finish(start(dir_, {"-d", "shared/run", "write/pile.inp"}, runner)), 0) << out() << file("stderr.txt");
    ASSERT_EQ(::lstat(sfe.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, runner.uid);
    return;
  }
  EXPECT_EQ(code, 0) << out() << file("stderr.txt");
  ASSERT_EQ(::lstat(sfe.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, runner.uid);
  EXPECT_NE(file("stderr.txt").find("trelk: the run wrote its slab model shared/run/pile.sfe in the place of " + whose +
                                    "\n"),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_EQ(file("stderr.txt").find("copy"), std::string::npos) << file("stderr.txt");
}

INSTANTIATE_TEST_SUITE_P(Folders, CliOthersModel,
                         ::testing::Values(OthersModelCase{"AGroupFolder", false},
                                           OthersModelCase{"AStickyFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands under a report's name once trelk has cleared the folder, put there before the
// engine opens the file (the run held at that opening): a link to a file outside the
// folder, or, in a sticky project folder under a umask of 077, a file of another member's
// own that the runner may write (0666). The engine writes into neither and ends the run
// with the file-error status, and the file it met is named with what it is by the engine's
// runtime log, which trelk shows: the link as a link (the engine once wrote no word of a
// report opened before the log, and trelk named the summary file, which the engine never
// came to), the member's file with its owner; trelk lists the member's file nowhere among
// the files of the run.
struct Planted {
  const char* name;
  bool other_user;  // the member's file (needs a second user), else a link
  const char* says;  // what trelk's output holds
};

void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }

class CliPlanted : public Cli, public ::testing::WithParamInterface<Planted> {};

TEST_P(CliPlanted, TheFileMetIsNamedAndNothingIsWrittenIntoIt) {
  const Planted& c = GetParam();
  if (c.other_user && !can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as another user";
  const gid_t group = 47110;
  fs::copy_file(kExample, path("pile.inp"));
  fs::create_directories(path("outside"));
  put("outside/kept.txt", "NOT THE RUN'S\n");
  As as;
  if (c.other_user) {
    as = As{47111, group, 077};
    group_folder(path("shared"), 03777);
  } else {
    fs::create_directories(path("shared"));
  }
  HeldRun held(path("hold"), "pile.res", 1, 'a');
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(as));
  const bool stopped = held.held();
  const std::string res = path("shared/pile.res").string(), kept = path("outside/kept.txt").string();
  bool planted = false;
  if (stopped && c.other_user) {
    planted = as_member(47112, group, [&] {
      const int fd = ::open(res.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      const char text[] = "THE MEMBER'S TEXT\n";
      return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::write(fd, text, sizeof text - 1) == sizeof text - 1 &&
             ::close(fd) == 0;
    });
  } else if (stopped) {
    planted = ::symlink(kept.c_str(), res.c_str()) == 0;
  }
  held.release();
  const int code = finish(p);
  ASSERT_TRUE(stopped) << "the engine never came to open the results file";
  ASSERT_TRUE(planted);
  EXPECT_EQ(code, 102) << out() << file("stderr.txt");
  EXPECT_NE(out().find(c.says), std::string::npos) << out();
  if (!c.other_user) {
    EXPECT_NE(out().find("): THE RUN WRITES NOTHING THROUGH A LINK; REMOVE THE SYMBOLIC LINK AND RUN AGAIN)\n"),
              std::string::npos)
        << out();
  }
  EXPECT_EQ(file("outside/kept.txt"), "NOT THE RUN'S\n");
  if (c.other_user) {
    EXPECT_EQ(file("shared/pile.res"), "THE MEMBER'S TEXT\n") << "the run wrote into the member's file";
    // Nor is the member's file listed among the files of the run.
    EXPECT_EQ(out().find("shared/pile.res "), std::string::npos) << out();
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, CliPlanted,
                         ::testing::Values(Planted{"ALink", false,
                                                   "THE FILE CANNOT BE OPENED: pile.res (THE SYMBOLIC LINK OF THE "
                                                   "RUN'S USER, "},
                                           Planted{"AMembersFile", true,
                                                   "THE FILE CANNOT BE OPENED: pile.res (THE FILE OF ANOTHER USER, "
                                                   "47112, WHICH THE RUN MAY NOT REMOVE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A progress file of another member put in a sticky project folder after trelk has cleared
// it (the run held at an opening that comes before its first progress record), under a
// umask of 077: the engine may not remove it, skips every progress record and ends with its
// status; trelk neither shows the member's text as the run's progress nor lets the missing
// records pass unsaid: the runtime log's warning, which names the file, its owner and why,
// is among those trelk shows.
TEST_F(Cli, AMembersProgressFilePlantedAfterTheClearingIsSaidAndNotShown) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as another user";
  const gid_t group = 47110;
  fs::copy_file(kExample, path("pile.inp"));
  const As as{47111, group, 077};
  group_folder(path("shared"), 03777);
  HeldRun held(path("hold"), "pile.ltr", 1, 'a');
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(as));
  const bool stopped = held.held();
  const std::string prg = path("shared/pile.prg").string();
  const bool planted = stopped && as_member(47112, group, [&] {
    const int fd = ::open(prg.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    const char text[] = " - THE MEMBER'S RECORD\n";
    return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::write(fd, text, sizeof text - 1) == sizeof text - 1 &&
           ::close(fd) == 0;
  });
  held.release();
  const int code = finish(p);
  ASSERT_TRUE(stopped) << "the engine never came to open the load-transfer file";
  ASSERT_TRUE(planted);
  EXPECT_EQ(code, 0) << out() << file("stderr.txt");
  const std::string all = out() + file("stderr.txt");
  EXPECT_NE(all.find("THE PROGRESS FILE pile.prg IS NOT WRITTEN: THE RUN GOES ON WITHOUT PROGRESS RECORDS (THE "
                     "FILE OF ANOTHER USER, 47112, WHICH THE RUN MAY NOT REMOVE"),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find("THE MEMBER'S RECORD"), std::string::npos) << all;
  EXPECT_EQ(file("shared/pile.prg"), " - THE MEMBER'S RECORD\n");
}

// A run folder that exists but that the user may not write holds no run of the user's:
// trelk says that the folder cannot be written, what it is and whose, and the step that
// lets the run go on: another user's folder (0755) is opened by its owner, a folder of the
// user's own closed to writing (0555) by the user, and another folder serves either way;
// whether or not a lock file stands there that the user may read (trelk once said that the
// lock could not be taken, "so another run could not be kept out", or, with a lock file
// there, took the lock and only then found the folder closed; then it said the bare
// "Permission denied" with no owner and no step but -d DIR).
TEST_F(Cli, ARunFolderThatCannotBeWrittenIsSaidAsSuch) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as another user";
  const As runner{47111, 47110, 022};
  fs::copy_file(kExample, path("pile.inp"));
  const struct {
    const char* folder;
    uid_t owner;
    const char* says;  // after "it is a folder of "
  } cases[] = {{"closed", 0,
                ", which you may not write (Permission denied); nothing in it was changed. Have its owner give you "
                "write permission on it and run again, or run in another folder (-d DIR)\n"},
               {"mine", runner.uid,
                ", which you may not write (Permission denied); nothing in it was changed. Give yourself write "
                "permission on it (chmod u+w mine) and run again, or run in another folder (-d DIR)\n"}};
  for (const auto& c : cases) {
    fs::create_directories(path(c.folder));
    ASSERT_EQ(::chown(path(c.folder).c_str(), c.owner, runner.gid), 0);
    ASSERT_EQ(::chmod(path(c.folder).c_str(), c.owner == 0 ? 0755 : 0555), 0);
    for (const bool lock_file : {false, true}) {
      SCOPED_TRACE(std::string(c.folder) + (lock_file ? ", with a lock file there" : ", an empty folder"));
      if (lock_file) put(std::string(c.folder) + "/trelk.lock", "");
      const auto before = entries_of(path(c.folder));
      EXPECT_EQ(finish(start(dir_, {"-d", c.folder, "pile.inp"}, runner)), 73) << file("stderr.txt");
      EXPECT_EQ(file("stderr.txt"), std::string("trelk: the run folder ") + c.folder +
                                        " cannot be written: it is a folder of " +
                                        (c.owner == 0 ? "another user" : "your own") + account_words(c.owner) + c.says);
      EXPECT_EQ(entries_of(path(c.folder)), before);
    }
  }
}

// Ctrl-C once another member has put a file of its own (0666, 18 bytes) under the stop
// file's name, after trelk's clearing (the run held at the engine's first stop poll): in
// the group's setgid folder the member removes the runner's stop file and makes its own;
// in a sticky folder of the member's own the runner may not remove it back. trelk never
// writes into the member's file (it once cut its 18 bytes to "1\n"): where the folder lets
// it, it removes the file and makes its own with the request (the member keeps a second
// name of its file to look); where it may not, it leaves the file as it is and says so.
// Either way the run stops in order with status 4.
struct MembersStop {
  const char* name;
  bool sticky;        // the member's own sticky folder: the runner may not remove its file
  const char* says;   // what trelk says of the stop file
};

void PrintTo(const MembersStop& c, std::ostream* os) { *os << c.name; }

class CliMembersStopFile : public Cli, public ::testing::WithParamInterface<MembersStop> {};

TEST_P(CliMembersStopFile, CtrlCStopsTheRunAndLeavesTheMembersFileWhole) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const MembersStop& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 022};
  const std::string text = "THE MEMBER'S TEXT\n";  // 18 bytes
  fs::copy_file(kExample, path("pile.inp"));
  group_folder(path("shared"), c.sticky ? 03777 : 02777);
  if (c.sticky) {
    ASSERT_EQ(::chown(path("shared").c_str(), 47112, group), 0);
  }
  fs::create_directories(path("member"));
  ASSERT_EQ(::chown(path("member").c_str(), 47112, group), 0);
  HeldRun held(path("hold"), "pile.stop");
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "shared", "pile.inp"}, held.as(runner));
  const bool stopped = held.held();
  const std::string stop = path("shared/pile.stop").string(), kept = path("member/kept").string();
  const bool planted = stopped && as_member(47112, group, [&] {
    if (::unlink(stop.c_str()) != 0) return false;
    const int fd = ::open(stop.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::write(fd, text.data(), text.size()) == 18 && ::close(fd) == 0 &&
           ::link(stop.c_str(), kept.c_str()) == 0;
  });
  bool asked = false;
  if (planted) {
    ::kill(p.pid, SIGINT);
    asked = wait_until([&] { return file("stderr.txt").find("stop requested") != std::string::npos; }, 10);
  }
  held.release();
  const int code = finish(p);
  ASSERT_TRUE(stopped) << "the run never reached its first stop poll";
  ASSERT_TRUE(planted) << "the member could not put its file in place";
  EXPECT_TRUE(asked) << file("stderr.txt");
  EXPECT_EQ(code, 4) << out() << file("stderr.txt");
  EXPECT_NE(file("stderr.txt").find(c.says), std::string::npos) << file("stderr.txt");
  EXPECT_NE(file("stderr.txt").find("trelk: stop requested; the run ends in order (Ctrl-C again to kill)\n"),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_NE(file("shared/pile.log").find("*** ANALYSIS STOPPED BY USER ***"), std::string::npos) << file("shared/pile.log");
  EXPECT_EQ(file("member/kept"), text) << "trelk wrote into the member's file";
  struct stat st {};
  ASSERT_EQ(::lstat(stop.c_str(), &st), 0);
  if (c.sticky) {
    EXPECT_EQ(st.st_uid, 47112u);
    EXPECT_EQ(file("shared/pile.stop"), text);
  } else {
    EXPECT_EQ(st.st_uid, runner.uid);
    EXPECT_EQ(file("shared/pile.stop"), "1\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CliMembersStopFile,
    ::testing::Values(MembersStop{"TheGroupsFolder", false,
                                  "trelk: the stop file shared/pile.stop was the file of another user (uid 47112): "
                                  "trelk removed it and wrote the request into a file of its own\n"},
                      MembersStop{"TheMembersStickyFolder", true,
                                  "trelk: the stop request is not written into the stop file shared/pile.stop: it is "
                                  "the file of another user (uid 47112), which trelk may not remove (the folder lets "
                                  "only a file's owner remove it); it is left as it is, and the request reaches the "
                                  "engine by trelk's own request file (TRELK_STOP_FD)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// trelk.lock replaced after trelk has locked the folder and cleared it, before the engine
// takes the lock (the run held at the engine's opening of the lock file), by a FIFO, by a
// link (the runner's own or another user's) or by another regular file of the runner's:
// the engine cannot lock it and ends with the folder-busy status having written nothing,
// and trelk names the lock file, what stands there and whose it is (by the name of the
// system's accounts, here the test's own), the engine's rule in words that fit it, and
// what to do (it once said that another run held the folder, which none did, naming no
// file; then it named no owner, and gave a regular file the words of a FIFO).
enum class Swap { Fifo, Link, File };

struct LockSwap {
  const char* name;
  Swap swap;
  bool member;  // the member's (an account of the system, "nobody"), else the runner's own
  const char* what;  // before the owner's words
  const char* after;  // after them
};

void PrintTo(const LockSwap& c, std::ostream* os) { *os << c.name; }

class CliLockSwap : public Cli, public ::testing::WithParamInterface<LockSwap> {};


TEST_P(CliLockSwap, TheLockFileAndWhatStandsThereAreNamed) {
  const LockSwap& c = GetParam();
  const struct passwd* nobody = ::getpwnam("nobody");
  if (c.member && !can_switch_users()) GTEST_SKIP() << "a link or FIFO of another user needs root to be made here";
  if (c.member && (nobody == nullptr || nobody->pw_uid == ::geteuid()))
    GTEST_SKIP() << "no account 'nobody' to own the member's lock file by name";
  const uid_t owner = c.member ? nobody->pw_uid : ::geteuid();
  const gid_t group = c.member ? nobody->pw_gid : ::getegid();
  fs::copy_file(kExample, path("pile.inp"));
  put("outside.txt", "NOT THE RUN'S\n");
  // trelk's own opening of the lock file is the first, the engine's the second.
  HeldRun held(path("hold"), "trelk.lock", 2, 'a');
  ASSERT_TRUE(held.ok());
  const Proc p = start(dir_, {"-d", "run", "pile.inp"}, held.as());
  const bool stopped = held.held();
  bool swapped = false;
  if (stopped) {
    const std::string lock = path("run/trelk.lock").string();
    fs::remove(lock);
    switch (c.swap) {
      case Swap::Fifo:
        swapped = ::mkfifo(lock.c_str(), 0600) == 0;
        break;
      case Swap::Link:
        swapped = ::symlink(path("outside.txt").c_str(), lock.c_str()) == 0;
        break;
      case Swap::File: {
        const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        swapped = fd >= 0 && ::close(fd) == 0;
        break;
      }
    }
    if (c.member) swapped = swapped && ::lchown(lock.c_str(), owner, group) == 0;
  }
  held.release();
  const int code = finish(p, 60);
  ASSERT_TRUE(stopped) << "the engine never came to open the lock file";
  ASSERT_TRUE(swapped);
  EXPECT_EQ(code, 107) << out();
  const std::string rule = c.swap == Swap::File ? "the engine runs only under the lock of the file that trelk locked, "
                                                  "which no longer stands under that name, so it read nothing and "
                                                  "wrote only why into the runtime log"
                                                : "the engine takes the lock only on a regular file that it may read, "
                                                  "so it read and wrote nothing";
  const std::string what =
      std::string(c.what) + (c.member ? " of another user" : " of your own") + account_words(owner) + c.after;
  EXPECT_NE(out().find("trelk: the run folder's lock file run/trelk.lock was replaced after trelk locked the folder: " +
                       what + "; " + rule +
                       " (status 107). Remove run/trelk.lock (or have its owner remove it) and run again\n"),
            std::string::npos)
      << out();
  EXPECT_EQ(out().find("another run"), std::string::npos) << out();
  EXPECT_EQ(file("outside.txt"), "NOT THE RUN'S\n");
  // A regular file the engine could lock: it held the folder then (trelk its own lock of the
  // folder itself, the engine the file's), and wrote why into the runtime log and nothing
  // else; anything else it could not lock, and wrote nothing.
  if (c.swap == Swap::File) {
    EXPECT_NE(file("run/pile.log").find("     **** RUN FOLDER LOCK ****\n     THE LOCK THE HOST NAMES IS NOT THE RUN "
                                        "FOLDER'S: TRELK_LOCK_FD ("),
              std::string::npos)
        << file("run/pile.log");
  } else {
    EXPECT_FALSE(fs::exists(path("run/pile.log")));
  }
  for (const char* ext : {".ech", ".res", ".sum", ".sta"})
    EXPECT_FALSE(fs::exists(path(std::string("run/pile") + ext))) << ext;
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, CliLockSwap,
    ::testing::Values(LockSwap{"AFifo", Swap::Fifo, false, "it is a FIFO (named pipe)", ""},
                      LockSwap{"ALink", Swap::Link, false, "it is a symbolic link", ", which is not followed"},
                      LockSwap{"AMembersFifo", Swap::Fifo, true, "it is a FIFO (named pipe)", ""},
                      LockSwap{"AMembersLink", Swap::Link, true, "it is a symbolic link", ", which is not followed"},
                      LockSwap{"AFile", Swap::File, false, "it is another file than the one trelk locked, a regular file",
                               ""},
                      LockSwap{"AMembersFile", Swap::File, true,
                               "it is another file than the one trelk locked, a regular file", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The moment-curvature data beside the input follows one rule wherever the run folder is
// (beside the input, or the input's own folder, -d naming it): it is taken when it is the
// runner's own or a file of the input's owner, and refused otherwise, naming the file and
// its owner, with advice that leads to a run that works, which the test follows: the input
// and the data copied into a folder of the runner's own (the run echoes the data), or the
// input alone (the run echoes none). In a setgid project folder (2777) another member
// (47112) puts hs.mcv (0644) beside an input of the runner's, or beside an input of its
// own that the runner runs. The input has nonlinear cross sections, so the engine echoes
// the data it reads. (trelk once copied the member's file beside the runner's input into
// a run folder elsewhere as the runner's data without a word, and refused the same file in
// the input's own folder, advising -d DIR, which took it.)
struct BesideCase {
  const char* name;
  bool members_input;  // the input is the member's (the data then the input's owner's)
  bool in_place;       // the run folder is the input's own folder
  bool sticky;         // the project folder lets only a file's owner remove it
  bool taken;
  const char* says;    // what trelk says when it refuses
};

void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

class CliDataBesideTheInput : public Cli, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(CliDataBesideTheInput, TakenWhenTheRunnersOrTheInputOwnersElseRefusedWithAWayOn) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const BesideCase& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 022};
  const std::string data = "THE MEMBER'S M-PHI\n";
  const std::string echoed = "  INTERNALLY GENERATED MOMENT CURVATURE\n\nTHE MEMBER'S M-PHI";  // as the echo copies it
  const std::string input = read_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat");
  group_folder(path("shared"), c.sticky ? 03777 : 02777);
  owned_file(path("shared/hs.inp"), input, c.members_input ? 47112 : runner.uid, group, 0644);
  owned_file(path("shared/hs.mcv"), data, 47112, group, 0644);
  const std::vector<std::string> args = c.in_place ? std::vector<std::string>{"-d", "shared", "shared/hs.inp"}
                                                   : std::vector<std::string>{"shared/hs.inp"};
  const fs::path echo = c.in_place ? path("shared/hs.ech") : path("shared/hs/hs.ech");
  auto before = entries_of(path("shared"));
  const int code = finish(start(dir_, args, runner));
  if (c.taken) {
    EXPECT_EQ(code, 0) << out() << file("stderr.txt");
    EXPECT_NE(read_file(echo).find(echoed), std::string::npos)
        << read_file(echo);
    // The data the run read is a file of the runner's own with the member's text.
    struct stat st {};
    ASSERT_EQ(::lstat((echo.parent_path() / "hs.mcv").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, runner.uid);
    EXPECT_EQ(read_file(echo.parent_path() / "hs.mcv"), data);
    return;
  }
  EXPECT_EQ(code, 73) << out() << file("stderr.txt");
  EXPECT_NE(file("stderr.txt").find(c.says), std::string::npos) << file("stderr.txt");
  auto after = entries_of(path("shared"));
  after.erase("trelk.lock");  // the lock, taken before anything else (in the input's own folder)
  before.erase("trelk.lock");
  EXPECT_EQ(after, before);

  // The advice followed, as the runner.
  const std::string said = file("stderr.txt");
  if (said.find("-d DIR runs it in another folder") != std::string::npos) {
    fs::create_directories(path("mine"));  // a folder of the runner's own
    ASSERT_EQ(::chown(path("mine").c_str(), runner.uid, group), 0);
    EXPECT_EQ(finish(start(dir_, {"-d", "mine", "shared/hs.inp"}, runner)), 0) << file("stderr.txt");
    EXPECT_NE(file("mine/hs.ech").find(echoed), std::string::npos);
    return;
  }
  ASSERT_NE(said.find("To run with this data, copy the input and the data into a folder of your own and run the copy "
                      "there; to run without it, copy the input alone"),
            std::string::npos)
      << said;
  for (const bool with : {true, false}) {
    SCOPED_TRACE(with ? "the input and the data copied" : "the input alone copied");
    const fs::path own = path(with ? "with" : "without");
    fs::create_directories(own);
    ASSERT_EQ(::chown(own.c_str(), runner.uid, group), 0);
    owned_file(own / "hs.inp", input, runner.uid, group, 0644);
    if (with) owned_file(own / "hs.mcv", data, runner.uid, group, 0644);
    EXPECT_EQ(finish(start(dir_, {(own / "hs.inp").string()}, runner)), 0) << file("stderr.txt");
    const std::string copied_echo = read_file(own / "hs" / "hs.ech");
    EXPECT_NE(copied_echo.find("  INTERNALLY GENERATED MOMENT CURVATURE\n"), std::string::npos);
    EXPECT_EQ(copied_echo.find(echoed) != std::string::npos, with) << copied_echo;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, CliDataBesideTheInput,
    ::testing::Values(
        BesideCase{"TheMembersBesideTheRunnersInputElsewhere", false, false, false, false,
                   "trelk: the moment-curvature data shared/hs.mcv beside the input is a regular file of another user "
                   "(uid 47112); the data beside the input is taken only from a file or link of your own (the input is "
                   "yours); nothing was changed."},
        BesideCase{"TheMembersBesideTheRunnersInputInPlace", false, true, false, false,
                   "trelk: the moment-curvature data shared/hs.mcv beside the input is a regular file of another user "
                   "(uid "
                   "47112); the data beside the input is taken only from a file or link of your own (the input is "
                   "yours); nothing was changed."},
        BesideCase{"TheInputOwnersElsewhere", true, false, false, true, ""},
        BesideCase{"TheInputOwnersInPlace", true, true, false, true, ""},
        BesideCase{"TheInputOwnersInPlaceInAStickyFolder", true, true, true, false,
                   "trelk: cannot replace shared/hs.mcv in the run folder: it is a regular file of another user (uid "
                   "47112), which the folder lets only its owner remove (Operation not permitted); nothing in the "
                   "folder was changed. The run reads the data of the input's owner from a copy of your own: -d DIR runs it in "
                   "another folder, into which trelk copies it\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Each refusal of a run in a folder that two users of one group share names the file, what
// stands there, whose it is (by the name of the system's accounts, and its number) and
// what to do, as trelk or the runtime log says it: another user's moment-curvature data
// beside the input (once named by its number alone), another user's report in a sticky
// run folder (once with no way on), another user's file, link or FIFO put under the stop
// file's name between trelk's clearing and its making of the file (once "File exists"),
// the input swapped after trelk's look for another user's link or FIFO (once named as "A
// FILE OF USER" the owner of the file the link led to), and another user's link put under
// the warning scratch file of a cap-slab solution (once the bare "CANNOT BE OPENED"),
// another user's file put under the runtime log's name in a sticky run folder between
// trelk's clearing and its making of the log (once "File exists", with no owner and no way
// on), the input removed after trelk's look, before the engine read it (once "cannot be
// read: No such file or directory"), and a run folder of another user that the runner may
// not write (once the bare "Permission denied"). The member is the system's account
// "nobody", so that its name shows.
enum class Plant {
  McvBeside,
  StickyReport,
  StopFile,
  StopLink,
  StopFifo,
  InputLink,
  InputFifo,
  SlabWrnLink,
  StickyLog,
  InputRemoved,
  MembersFolder
};

struct RefusalCase {
  const char* name;
  Plant planted;
  int code;
  const char* what;  // what stands there and whose: %O the owner as trelk names it, %E as the log does
  const char* todo;  // what to do, said after it
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CliRefusalTable : public Cli, public ::testing::WithParamInterface<RefusalCase> {};

std::string with_owner(std::string s, uid_t uid) {
  const struct passwd* pw = ::getpwuid(uid);
  const std::string name = pw != nullptr ? pw->pw_name : std::string();
  const std::string trelk_words = account_words(uid);
  const std::string log_words = name.empty() ? std::to_string(uid) : name + " (" + std::to_string(uid) + ")";
  for (std::size_t at; (at = s.find("%O")) != std::string::npos;) s.replace(at, 2, trelk_words);
  for (std::size_t at; (at = s.find("%E")) != std::string::npos;) s.replace(at, 2, log_words);
  return s;
}

TEST_P(CliRefusalTable, NamesTheFileWhatStandsThereWhoseAndWhatToDo) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const struct passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == ::geteuid()) GTEST_SKIP() << "no account 'nobody' to be the member";
  const RefusalCase& c = GetParam();
  const uid_t member = nobody->pw_uid;
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  const fs::path run = path("shared/pile");
  const std::string slab = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "slab" / "fixtures" / "slab_two_cases.inp");
  const std::string write = "\n2 3 0 2 0 ", solve = "\n2 3 0 1 0 ";
  std::string input = c.planted == Plant::SlabWrnLink ? slab : read_file(kExample);
  owned_file(path("shared/pile.inp"), input, runner.uid, group, 0644);
  owned_file(path("shared/other.inp"), read_file(kExample), runner.uid, group, 0644);
  const auto member_does = [&](const std::function<bool()>& fn) { return as_member(member, group, fn); };
  const std::string stop = (run / "pile.stop").string(), in = path("shared/pile.inp").string();
  const std::string lnk = path("shared/member.lnk").string(), fifo = path("shared/member.fifo").string();
  const std::string wrn = (run / "pile.wrn").string(), other = path("shared/other.inp").string();
  std::string hold;  // where the run is held for the member to act; none: the member acted before
  std::function<bool()> plant;
  switch (c.planted) {
    case Plant::McvBeside:
      owned_file(path("shared/pile.mcv"), "THE MEMBER'S M-PHI\n", member, group, 0644);
      break;
    case Plant::StickyReport:
      group_folder(run, 03777);
      owned_file(run / "pile.res", "THE MEMBER'S RESULTS\n", member, group, 0644);
      break;
    case Plant::StopFile:
      hold = "pile.stop:2:a";  // trelk's making of the file, once it found none
      plant = [&] {
        const int fd = ::open(stop.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::close(fd) == 0;
      };
      break;
    case Plant::StopLink:
      hold = "pile.stop:2:a";
      plant = [&] { return ::symlink(in.c_str(), stop.c_str()) == 0; };
      break;
    case Plant::StopFifo:
      hold = "pile.stop:2:a";
      plant = [&] { return ::mkfifo(stop.c_str(), 0644) == 0; };
      break;
    case Plant::InputLink: {
      // The member's link to another file of the runner's: named as the member's link.
      ASSERT_TRUE(member_does([&] { return ::symlink(other.c_str(), lnk.c_str()) == 0; }));
      hold = "pile.inp:1:R";  // the engine's reading of the input
      plant = [&] { return ::rename(lnk.c_str(), in.c_str()) == 0; };
      break;
    }
    case Plant::InputFifo:
      ASSERT_TRUE(member_does([&] { return ::mkfifo(fifo.c_str(), 0644) == 0; }));
      hold = "pile.inp:1:R";
      plant = [&] { return ::rename(fifo.c_str(), in.c_str()) == 0; };
      break;
    case Plant::StickyLog:
      group_folder(run, 03777);
      hold = "pile.log:1:a";  // trelk's making of the runtime log, once it cleared the folder
      plant = [&] {
        const int fd = ::open((run / "pile.log").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::close(fd) == 0;
      };
      break;
    case Plant::InputRemoved:
      hold = "pile.inp:1:R";
      plant = [&] { return ::unlink(in.c_str()) == 0; };
      break;
    case Plant::MembersFolder:
      fs::create_directories(run);
      ASSERT_EQ(::chown(run.c_str(), member, group), 0);
      ASSERT_EQ(::chmod(run.c_str(), 0755), 0);
      break;
    case Plant::SlabWrnLink: {
      // The slab model written by a first run of the runner's, solved by the second.
      ASSERT_EQ(finish(start(dir_, {"shared/pile.inp"}, runner)), 0) << out();
      const std::size_t at = input.find(write);
      ASSERT_NE(at, std::string::npos);
      input.replace(at, write.size(), solve);
      owned_file(path("shared/pile.inp"), input, runner.uid, group, 0644);
      hold = "pile.wrn:1:a";  // the slab solution's opening of the warning scratch file
      plant = [&] {
        ::unlink(wrn.c_str());
        return ::symlink(other.c_str(), wrn.c_str()) == 0;
      };
      break;
    }
  }
  int code = 0;
  if (hold.empty()) {
    code = finish(start(dir_, {"shared/pile.inp"}, runner));
  } else {
    const std::size_t c1 = hold.find(':');
    HeldRun held(path("hold"), hold.substr(0, c1), hold[c1 + 1] - '0', hold.back());
    ASSERT_TRUE(held.ok());
    const Proc p = start(dir_, {"shared/pile.inp"}, held.as(runner));
    const bool stopped = held.held();
    const bool planted = stopped && member_does(plant);
    held.release();
    code = finish(p);
    ASSERT_TRUE(stopped) << "the run never came to " << hold;
    ASSERT_TRUE(planted) << "the member could not act";
  }
  EXPECT_EQ(code, c.code) << out() << file("stderr.txt");
  const std::string said = file("stderr.txt") + out() + (fs::exists(run / "pile.log") ? file("shared/pile/pile.log") : "");
  const std::string what = with_owner(c.what, member);
  const std::size_t at = said.find(what);
  ASSERT_NE(at, std::string::npos) << what << "\n---\n" << said;
  EXPECT_NE(said.find(c.todo, at + what.size()), std::string::npos) << c.todo << "\n---\n" << said;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliRefusalTable,
    ::testing::Values(
        RefusalCase{"DataBesideTheInput", Plant::McvBeside, 73,
                    "trelk: the moment-curvature data shared/pile.mcv beside the input is a regular file of another "
                    "user%O; ",
                    "To run with this data, copy the input and the data into a folder of your own and run the copy "
                    "there; to run without it, copy the input alone\n"},
        RefusalCase{"AReportInAStickyRunFolder", Plant::StickyReport, 73,
                    "trelk: cannot replace shared/pile/pile.res in the run folder: it is a regular file of another "
                    "user%O, which the folder lets only its owner remove (",
                    "; nothing in the folder was changed. Have its owner remove it and run again, or run in another "
                    "folder (-d DIR)\n"},
        RefusalCase{"AFileUnderTheStopFile", Plant::StopFile, 73,
                    "trelk: cannot write shared/pile/pile.stop into the run folder: it is a regular file of another "
                    "user%O",
                    ". Remove it (or have its owner remove it) and run again\n"},
        RefusalCase{"ALinkUnderTheStopFile", Plant::StopLink, 73,
                    "trelk: cannot write shared/pile/pile.stop into the run folder: it is a symbolic link of another "
                    "user%O, which is not followed",
                    ". Remove it (or have its owner remove it) and run again\n"},
        RefusalCase{"AFifoUnderTheStopFile", Plant::StopFifo, 73,
                    "trelk: cannot write shared/pile/pile.stop into the run folder: it is a FIFO (named pipe) of "
                    "another user%O",
                    ". Remove it (or have its owner remove it) and run again\n"},
        RefusalCase{"ALinkForTheInput", Plant::InputLink, 102,
                    " (THE SYMBOLIC LINK OF ANOTHER USER, %E, NOT THE INPUT THE HOST LOOKED AT AND NAMED IN "
                    "TRELK_INPUT_FD",
                    "COPY THE INPUT INTO A FOLDER OF YOUR OWN AND RUN AGAIN)"},
        RefusalCase{"AFifoForTheInput", Plant::InputFifo, 102,
                    " (THE FIFO OF ANOTHER USER, %E, NOT THE INPUT THE HOST LOOKED AT AND NAMED IN TRELK_INPUT_FD",
                    "COPY THE INPUT INTO A FOLDER OF YOUR OWN AND RUN AGAIN)"},
        RefusalCase{"ALinkUnderTheSlabsWarningFile", Plant::SlabWrnLink, 102,
                    "THE WARNING SCRATCH FILE CANNOT BE OPENED: pile.wrn (THE SYMBOLIC LINK OF ANOTHER USER, %E: ",
                    "REMOVE THE SYMBOLIC LINK, OR HAVE ITS OWNER REMOVE IT, AND RUN AGAIN)"},
        RefusalCase{"AFileUnderTheLogInAStickyRunFolder", Plant::StickyLog, 73,
                    "trelk: cannot write shared/pile/pile.log into the run folder: it is a regular file of another "
                    "user%O",
                    ", which the folder lets only its owner remove. Have its owner remove it and run again, or run in "
                    "another folder (-d DIR)\n"},
        RefusalCase{"TheInputRemovedDuringTheRun", Plant::InputRemoved, 102,
                    "trelk: the input file shared/pile.inp was removed during the run, after trelk looked at it: "
                    "nothing stands under its name now",
                    ", and the engine read nothing of it. Put the input back under its name and run again"},
        RefusalCase{"ARunFolderOfAnotherUser", Plant::MembersFolder, 73,
                    "trelk: the run folder shared/pile cannot be written: it is a folder of another user%O, which you "
                    "may not write (",
                    "; nothing in it was changed. Have its owner give you write permission on it and run again, or run "
                    "in another folder (-d DIR)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A colleague's moment-curvature data in the run folder (NAME.mcv of another member of the
// group, 0644) is kept like a colleague's slab model: never read and never removed. A run
// that reads such data (an input with nonlinear cross sections) ends with the file error
// where its echo comes to read it, and trelk names the file, what it is, whose (by the name
// of the system's accounts and its number) and the step, which, followed (a copy under that
// name in a run folder of the runner's own), gives a run that echoes that data, the
// member's file standing as it was. A run that reads none goes ahead and leaves it, and so
// does a run that ends before it reads any (its input broken off); nothing is said of it
// then, nor where only the input's title holds the echo's heading of the data read,
// however it is spelled. An empty file holds no data (the file the engine made in the
// member's run of an input that read none): it is replaced as any file of an earlier run,
// and nothing is said of it. The member's link to data of its own goes (the run reads an
// empty file of its own in its place), said with where it led, and the step, followed (a
// copy of what it led to under that name), gives a run that echoes that data. (trelk once
// removed the member's data, said so only where the run read such data, and advised a
// copy of the file it had removed; a run that read none removed it without a word.)
struct OthersDataCase {
  const char* name;
  const char* input;  // under the source folder
  std::size_t bytes;  // of it kept (0: all)
  const char* title;  // in place of its first line; null: as it stands
  const char* data;   // the member's data
  bool link;          // the member's link to a file of its own holding the data, else its file
  int code;
  bool kept;          // the member's file stands as it was after the run
  bool said;          // trelk says what stands there and the step, which the test follows
};

void PrintTo(const OthersDataCase& c, std::ostream* os) { *os << c.name; }

class CliOthersData : public Cli, public ::testing::WithParamInterface<OthersDataCase> {};

TEST_P(CliOthersData, IsKeptAndTheAdviceWorks) {
  uid_t member_uid = 0;
  if (const std::string why = no_member(member_uid); !why.empty()) GTEST_SKIP() << why;
  const OthersDataCase& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  group_folder(path("shared/hs"), 02775);
  std::string input = read_file(fs::path(TRELK_SOURCE_DIR) / c.input);
  if (c.bytes > 0) input.resize(c.bytes);
  if (c.title != nullptr) input.replace(0, input.find('\n'), c.title);
  owned_file(path("shared/hs.inp"), input, runner.uid, group, 0644);
  const fs::path mcv = path("shared/hs/hs.mcv"), members = path("member/data.mcv");
  fs::create_directories(path("member"));
  owned_file(members, c.data, member_uid, group, 0644);
  if (c.link) {
    const std::string from = members.string(), at = mcv.string();
    ASSERT_TRUE(as_member(member_uid, group, [&] { return ::symlink(from.c_str(), at.c_str()) == 0; }));
  } else {
    owned_file(mcv, c.data, member_uid, group, 0644);
  }
  EXPECT_EQ(finish(start(dir_, {"shared/hs.inp"}, runner)), c.code) << out() << file("stderr.txt");
  const std::string said = file("stderr.txt");
  const std::string who = account_words(member_uid);
  const std::string words =
      c.link ? "trelk: shared/hs/hs.mcv in the run folder was a symbolic link of another user" + who + ", to " +
                   members.string() +
                   ", which the run does not follow: trelk removed it (what it led to is as it was), and the run read "
                   "an empty file of its own in its place. To run with that data, copy what it led to (" +
                   members.string() + ") into a file of your own under this name and run again\n"
             : "trelk: shared/hs/hs.mcv in the run folder is a regular file of another user" + who +
                   "; the run reads no moment-curvature data of another user, and trelk left it as it is. To run with "
                   "that data, copy it under this name into a run folder of your own and run there (-d DIR); to run "
                   "without it, run in a run folder of your own (-d DIR), or have its owner remove it and run again\n";
  if (c.said) {
    EXPECT_NE(said.find(words), std::string::npos) << said;
  } else {
    EXPECT_EQ(said.find("hs.mcv"), std::string::npos) << said;
  }
  // Nothing of the member's data was read, and the member's file is kept or, empty,
  // replaced; the link is gone, what it led to as it was.
  const std::string echo = fs::exists(path("shared/hs/hs.ech")) ? file("shared/hs/hs.ech") : std::string();
  if (*c.data != '\0') {
    EXPECT_EQ(echo.find(c.data), std::string::npos);
  }
  EXPECT_EQ(read_file(members), c.data);
  struct stat st {};
  ASSERT_EQ(::lstat(mcv.c_str(), &st), 0);
  if (c.kept) {
    EXPECT_EQ(st.st_uid, member_uid);
    EXPECT_EQ(read_file(mcv), c.data);
  } else {
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, runner.uid);
  }
  if (!c.said) return;

  // The step followed: the data under its name in a file of the runner's own (a run
  // folder of the runner's own, where the member's file is kept).
  fs::path folder = path("shared/hs");
  std::vector<std::string> args{"shared/hs.inp"};
  if (c.link) {
    ASSERT_TRUE(as_member(runner.uid, group, [&] { return ::unlink(mcv.c_str()) == 0; }));
    ASSERT_TRUE(copy_as(runner.uid, group, members, mcv));
  } else {
    folder = path("mine");
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), runner.uid, group), 0);
    ASSERT_TRUE(copy_as(runner.uid, group, mcv, folder / "hs.mcv"));
    args = {"-d", "mine", "shared/hs.inp"};
  }
  EXPECT_EQ(finish(start(dir_, args, runner)), 0) << out() << file("stderr.txt");
  EXPECT_NE(read_file(folder / "hs.ech").find("       INTERNALLY GENERATED MOMENT CURVATURE\n\n" + std::string(c.data)),
            std::string::npos)
      << read_file(folder / "hs.ech");
  if (!c.link) {
    ASSERT_EQ(::lstat(mcv.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, member_uid);
    EXPECT_EQ(read_file(mcv), c.data);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliOthersData,
    ::testing::Values(
        OthersDataCase{"ReadsMomentCurvatureData", "tests/run/fixtures/hinges_sections_group4.dat", 0, nullptr,
                       "THE MEMBER'S M-PHI \n", false, 102, true, true},
        OthersDataCase{"ReadsNone", "examples/group4.inp", 0, nullptr, "THE MEMBER'S M-PHI \n", false, 0, true, false},
        OthersDataCase{"EndsBeforeItReadsAny", "tests/run/fixtures/hinges_sections_group4.dat", 400, nullptr,
                       "THE MEMBER'S M-PHI \n", false, 103, true, false},
        OthersDataCase{"AnEmptyFileReadsSuchData", "tests/run/fixtures/hinges_sections_group4.dat", 0, nullptr, "",
                       false, 0, false, false},
        OthersDataCase{"AnEmptyFileEndsBeforeItReadsAny", "tests/run/fixtures/hinges_sections_group4.dat", 400, nullptr,
                       "", false, 103, false, false},
        OthersDataCase{"ATitleThatIsTheHeadingReadsNone", "examples/group4.inp", 0,
                       "  INTERNALLY GENERATED MOMENT CURVATURE", "THE MEMBER'S M-PHI \n", false, 0, true, false},
        OthersDataCase{"ATitleThatHoldsTheHeadingReadsNone", "examples/group4.inp", 0,
                       "GROUP4: INTERNALLY GENERATED MOMENT CURVATURE", "THE MEMBER'S M-PHI \n", false, 0, true, false},
        OthersDataCase{"ALinkToTheMembersDataReadsSuchData", "tests/run/fixtures/hinges_sections_group4.dat", 0, nullptr,
                       "THE MEMBER'S M-PHI \n", true, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A sticky project folder (3775) that holds a colleague's earlier run of an input of the
// runner's name, a run that wrote its slab model (its reports, scratch and slab files,
// Names.dat, the stop file, an empty NAME.mcv, and the models): the runner's run of the
// same kind is refused with 73 in one refusal, nothing changed, that names every file of
// the colleague's in the way with their owner, why and the step, and, on a line of their
// own, the colleague's slab models, which a solving run leaves and a run that writes its
// model could not replace; under a colleague's umask of 077 its lock file, which the
// runner cannot read and so cannot lock, is named in the same refusal, on a line of its
// own and not counted among the files it cannot replace. The colleague removes every file
// it names, one round, and the runner's run then writes its model. (trelk once named one
// file per refusal: the folder took a round for each of its 22 files, and one more for a
// lock file that could not be locked; then it counted the lock file among the files, "it
// is a file, a regular file ...".)
class CliOneRound : public Cli, public ::testing::WithParamInterface<mode_t> {};

TEST_P(CliOneRound, AStickyFolderHoldingAColleaguesRunIsClearedInOneRound) {
  uid_t member_uid = 0;
  if (const std::string why = no_member(member_uid); !why.empty()) GTEST_SKIP() << why;
  const mode_t mask = GetParam();
  const gid_t group = 47110;
  As runner{47111, group, 002};
  const As member{member_uid, group, mask};
  const bool lock = mask == 077;  // the lock file unreadable to the runner: in the way too
  if (lock) {
    // The runner without the right to read every file (or it could lock any), running a
    // copy of trelk in the test's folder.
    runner.read_all = false;
    ASSERT_TRUE(trelk_for_another_user(dir_, runner));
    if (const std::string why = cannot_run_as(dir_, runner); !why.empty()) GTEST_SKIP() << why;
  }
  const std::string writes = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "cap_slab_model.inp");
  for (const char* f : {"m", "w"}) fs::create_directories(path(f));
  owned_file(path("m/pile.inp"), writes, member.uid, group, 0644);
  owned_file(path("w/pile.inp"), writes, runner.uid, group, 0644);
  group_folder(path("shared"), 03775);
  ASSERT_EQ(finish(start(dir_, {"-d", "shared", "m/pile.inp"}, member)), 0) << out() << file("stderr.txt");
  auto members = entries_owned(path("shared"), member.uid);
  ASSERT_GE(members.size(), 22u);
  auto before = entries_of(path("shared"));

  EXPECT_EQ(finish(start(dir_, {"-d", "shared", "w/pile.inp"}, runner)), 73) << out();
  const std::string said = file("stderr.txt");
  const std::string who = "another user" + account_words(member.uid);
  const std::size_t n = members.size() - 2;  // but the two models (and the lock file, on a line of its own)
  EXPECT_TRUE(said.starts_with("trelk: cannot replace " + std::to_string(n) +
                               " files in the run folder shared; nothing in the folder was changed. What stands there, "
                               "and the step that clears it:\n"))
      << said;
  const std::string files_head = "  " + std::to_string(members.size() - 2) + " files of " + who +
                                 ", which the folder lets only their owner remove (Operation not permitted): ";
  const std::string models_head = "  and 2 slab models of " + who +
                                  ", which a solving run leaves as they are and a run that writes its model (the "
                                  "cap-slab option 2) could not replace: ";
  const std::string files = line_starting(said, files_head), models = line_starting(said, models_head);
  ASSERT_FALSE(files.empty()) << said;
  ASSERT_FALSE(models.empty()) << said;
  EXPECT_TRUE(files.ends_with("; have their owner remove them")) << files;
  EXPECT_TRUE(models.ends_with("; for such a run, have their owner remove them too")) << models;
  EXPECT_TRUE(said.ends_with("\nThen run again, or run in another folder (-d DIR)\n")) << said;
  auto named = names_listed(files, files_head);
  for (const std::string& m : names_listed(models, models_head)) named.push_back(m);
  if (lock) {
    EXPECT_NE(said.find("\n  the lock file, whose lock cannot be taken (it is a regular file of " + who +
                        ", which the user may not read): trelk.lock; have its owner remove it\n"),
              std::string::npos)
        << said;
    named.push_back("trelk.lock");
    members.push_back("trelk.lock");
  }
  std::sort(named.begin(), named.end());
  std::sort(members.begin(), members.end());
  EXPECT_EQ(named, members);
  auto after = entries_of(path("shared"));
  EXPECT_EQ(after, before);

  // One round: the colleague removes what the refusal names, and the run goes (the runner
  // as every other test runs it: a folder of the test's on the way may be one that the
  // runner could not enter by itself).
  for (const std::string& f : named) {
    const std::string p = path("shared/" + f).string();
    ASSERT_TRUE(as_member(member.uid, group, [&] { return ::unlink(p.c_str()) == 0; })) << f;
  }
  const As runs{runner.uid, group, 002};
  EXPECT_EQ(finish(start(dir_, {"-d", "shared", "w/pile.inp"}, runs)), 0) << out() << file("stderr.txt");
  struct stat st {};
  ASSERT_EQ(::lstat(path("shared/pile.sfe").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, runner.uid);
  EXPECT_NE(file("shared/pile.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Umasks, CliOneRound, ::testing::Values(mode_t{002}, mode_t{077}),
                         [](const auto& info) { return info.param == 002 ? "umask002" : "umask077"; });

// A colleague's moment-curvature data (NAME.mcv holding data) kept in a sticky project
// folder (3775), which the run folder of an input that reads such data: beside a file of
// the colleague's that the runner may not remove (hs.res), the one refusal names the data
// too, on a line of its own, with the step of its own words, so that one round clears the
// folder: the colleague removes what it names, and the next run completes (trelk once named
// hs.res alone, and the next run ended on the data: a second round). So beside the
// colleague's lock file that the runner cannot read, and so cannot lock, which is no file
// that trelk cannot replace: the refusal then says that the lock cannot be taken (it once
// counted the lock file among such files, "it is a file, a regular file ..."). Where the runner may
// not read the data (the colleague's umask of 077), the refusal and the words after a run
// that ended on it say so, and the step to run with it is one that works: its owner copies
// it into a file that the runner may read, which the runner copies under its name into a
// run folder of its own (trelk once advised a copy of the file itself, which the runner
// cannot read). The runner runs without the right to read everything, in the test's folder
// shown at a folder of the system that every user may search (the engine opens the input
// by its full path).
struct DataRound {
  const char* name;
  const char* in_the_way;  // the colleague's file there too, in the way of every run (hs.res,
                           // trelk.lock of 0600), or none
  mode_t mode;             // of the colleague's hs.mcv (of the runner's group)
  int code;
};

void PrintTo(const DataRound& c, std::ostream* os) { *os << c.name; }

class CliDataRound : public Cli, public ::testing::WithParamInterface<DataRound> {};

TEST_P(CliDataRound, TheColleaguesDataIsNamedWithAStepThatWorks) {
  uid_t member_uid = 0;
  if (const std::string why = no_member(member_uid); !why.empty()) GTEST_SKIP() << why;
  const std::string view = view_folder();
  if (view.empty()) GTEST_SKIP() << "no empty folder /srv or /media that every user may search, to show the test's in";
  const DataRound& c = GetParam();
  const gid_t group = 47110;
  As runner{47111, group, 002};
  runner.read_all = false;
  runner.view = view;
  ASSERT_TRUE(trelk_for_another_user(dir_, runner));
  if (const std::string why = cannot_run_as(dir_, runner); !why.empty()) GTEST_SKIP() << why;
  const std::string data = "THE MEMBER'S M-PHI \n";
  fs::create_directories(path("w"));
  owned_file(path("w/hs.inp"), read_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat"),
             runner.uid, group, 0644);
  group_folder(path("shared"), 03775);
  owned_file(path("shared/hs.mcv"), data, member_uid, group, c.mode);
  const bool lock = c.in_the_way != nullptr && std::string(c.in_the_way) == "trelk.lock";
  if (c.in_the_way != nullptr)
    owned_file(path("shared") / c.in_the_way, lock ? "" : "THE MEMBER'S RESULTS\n", member_uid, group, lock ? 0600 : 0644);
  const auto before = entries_of(path("shared"));
  const std::vector<std::string> args{"-d", "shared", "w/hs.inp"};
  EXPECT_EQ(finish(start(dir_, args, runner)), c.code) << out() << file("stderr.txt");
  const std::string said = file("stderr.txt");
  const std::string who = "another user" + account_words(member_uid);
  const bool unreadable = (c.mode & 0040) == 0;
  const std::string with = unreadable ? "to run with that data, have its owner copy it into a file that you may read, "
                                        "and copy that under this name into a run folder of your own and run there "
                                        "(-d DIR)"
                                      : "to run with that data, copy it under this name into a run folder of your "
                                        "own and run there (-d DIR)";
  const std::string without = "; to run without it, run in a run folder of your own (-d DIR), or have its owner remove it";
  if (c.in_the_way != nullptr) {
    const std::string head =
        lock ? "trelk: the lock of the run folder shared cannot be taken; nothing in the folder was changed. What stands "
               "there, and the step that clears it:\n  the lock file, whose lock cannot be taken (it is a regular file "
               "of " + who + ", which the user may not read): trelk.lock; have its owner remove it\n"
             : "trelk: cannot replace 1 file in the run folder shared; nothing in the folder was changed. What stands "
               "there, and the step that clears it:\n  1 file of " + who +
                   ", which the folder lets only its owner remove (Operation not permitted): hs.res; have its owner "
                   "remove it\n";
    EXPECT_EQ(said, head + "  and the moment-curvature data of " + who +
                        ", which a run that reads moment-curvature data does not read (trelk leaves it as it is" +
                        (unreadable ? "; you may not read it" : "") + "): hs.mcv; for such a run, " + with + without +
                        " too\nThen run again, or run in another folder (-d DIR)\n");
    auto after = entries_of(path("shared"));
    if (!lock) after.erase("trelk.lock");  // the lock, taken before anything else
    EXPECT_EQ(after, before);
    // One round: the colleague removes what the refusal names, and the next run completes.
    for (const char* f : {c.in_the_way, "hs.mcv"}) {
      const std::string p = path(std::string("shared/") + f).string();
      ASSERT_TRUE(as_member(member_uid, group, [&] { return ::unlink(p.c_str()) == 0; })) << f;
    }
    EXPECT_EQ(finish(start(dir_, args, runner)), 0) << out() << file("stderr.txt");
    EXPECT_NE(file("shared/hs.log").find("     ANALYSIS COMPLETED\n"), std::string::npos);
    return;
  }
  EXPECT_NE(said.find("trelk: shared/hs.mcv in the run folder is a regular file of " + who +
                      (unreadable ? ", which you may not read" : "") +
                      "; the run reads no moment-curvature data of another user, and trelk left it as it is. T" +
                      with.substr(1) + without + " and run again\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(read_file(path("shared/hs.mcv")), data);
  // The step followed: the colleague copies the data into a file that the runner may
  // read, and the runner copies that under its name into a run folder of its own.
  fs::path from = path("shared/hs.mcv");
  if (unreadable) {
    group_folder(path("m"), 02775);
    ASSERT_TRUE(copy_as(member_uid, group, from, path("m/hs.mcv")));
    from = path("m/hs.mcv");
  }
  fs::create_directories(path("mine"));
  ASSERT_EQ(::chown(path("mine").c_str(), runner.uid, group), 0);
  ASSERT_TRUE(copy_as(runner.uid, group, from, path("mine/hs.mcv")));
  EXPECT_EQ(finish(start(dir_, {"-d", "mine", "w/hs.inp"}, runner)), 0) << out() << file("stderr.txt");
  EXPECT_NE(file("mine/hs.ech").find("       INTERNALLY GENERATED MOMENT CURVATURE\n\n" + data), std::string::npos)
      << file("mine/hs.ech");
  EXPECT_EQ(read_file(path("shared/hs.mcv")), data);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliDataRound,
                         ::testing::Values(DataRound{"BesideAFileInTheWay", "hs.res", 0644, 73},
                                           DataRound{"UnreadableBesideAFileInTheWay", "hs.res", 0600, 73},
                                           DataRound{"BesideALockFileThatCannotBeLocked", "trelk.lock", 0644, 73},
                                           DataRound{"UnreadableTheRunEndsOnIt", nullptr, 0600, 102}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runner's own symbolic link as the run folder, or on the way to it, that leads into a
// folder the runner may not search (another user's 0700 folder): said as the link that it
// is, where it leads, that it leads to no folder the runner may reach, and the step, as a
// link of the user's own that leads to no folder is; nothing is made (trelk once said only
// "cannot create the run folder r/lk: Permission denied"). The runner runs without the
// right to search every folder.
struct ClosedLink {
  const char* name;
  const char* folder;  // the run folder given with -d
  const char* says;    // %F the run folder, %L its words for the link, %T where the link leads, %O whose
};

void PrintTo(const ClosedLink& c, std::ostream* os) { *os << c.name; }

class CliClosedLink : public Cli, public ::testing::WithParamInterface<ClosedLink> {};

TEST_P(CliClosedLink, IsSaidAsALinkThatLeadsToNoFolder) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const ClosedLink& c = GetParam();
  As runner{47111, 47110, 022};
  runner.read_all = false;
  ASSERT_TRUE(trelk_for_another_user(dir_, runner));
  if (const std::string why = cannot_run_as(dir_, runner); !why.empty()) GTEST_SKIP() << why;
  fs::copy_file(kExample, path("g4.inp"));
  fs::create_directories(path("closed"));
  ASSERT_EQ(::chmod(path("closed").c_str(), 0700), 0);
  fs::create_directories(path("r"));
  ASSERT_EQ(::chown(path("r").c_str(), runner.uid, runner.gid), 0);
  const std::string target = path("closed/nope").string(), link = path("r/lk").string();
  ASSERT_TRUE(as_member(runner.uid, runner.gid, [&] { return ::symlink(target.c_str(), link.c_str()) == 0; }));
  const auto before = entries_of(path("r"));
  EXPECT_EQ(finish(start(dir_, {"-d", c.folder, "g4.inp"}, runner)), 73);
  std::string says = c.says;
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"%O", "your own" + account_words(runner.uid)}, {"%T", target}}) {
    for (std::size_t at; (at = says.find(key)) != std::string::npos;) says.replace(at, key.size(), value);
  }
  EXPECT_EQ(file("stderr.txt"), says);
  EXPECT_EQ(entries_of(path("r")), before);
  EXPECT_TRUE(fs::is_empty(path("closed")));
}

INSTANTIATE_TEST_SUITE_P(
    Links, CliClosedLink,
    ::testing::Values(
        ClosedLink{"TheRunFolder", "r/lk",
                   "trelk: the run folder r/lk is a symbolic link of %O, to %T, which leads to no folder that you may "
                   "reach (Permission denied: a folder on its way may not be searched by you); nothing was written. "
                   "Remove the link, or have the folders on its way opened to you, and run again, or choose another "
                   "run folder with -d\n"},
        ClosedLink{"OnTheWay", "r/lk/run",
                   "trelk: the run folder r/lk/run leads through r/lk, a symbolic link of %O, to %T, which leads to no "
                   "folder that you may reach (Permission denied: a folder on its way may not be searched by you); "
                   "nothing was written. Remove the link, or have the folders on its way opened to you, and run "
                   "again, or choose another run folder with -d\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What another member put under the name of the slab model that the runner's solving run
// reads, in the group's project folder (2775), is not read: trelk removes it and says what
// stood there, whose, and the step, which, followed (a model of the runner's own under that
// name: a copy of the model the member's link led to), solves that model, and what the link
// led to stays as it was. A FIFO of the member's (trelk once removed it without a word, the
// engine saying only that no model could be read there), and the member's link to its model
// elsewhere (the step once named no place to copy the model from).
struct ModelEntry {
  const char* name;
  bool link;  // the member's link to its model, else its FIFO
};

void PrintTo(const ModelEntry& c, std::ostream* os) { *os << c.name; }

class CliModelEntry : public Cli, public ::testing::WithParamInterface<ModelEntry> {};

TEST_P(CliModelEntry, IsRemovedAndSaidWithAStepThatWorks) {
  uid_t member_uid = 0;
  if (const std::string why = no_member(member_uid); !why.empty()) GTEST_SKIP() << why;
  const ModelEntry& c = GetParam();
  const gid_t group = 47110;
  const As runner{47111, group, 002}, member{member_uid, group, 002};
  fs::create_directories(path("solve"));
  owned_file(path("solve/pile.inp"), read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "cap_slab.inp"), runner.uid,
             group, 0644);
  group_folder(path("shared/run"), 02775);
  group_folder(path("m"), 02775);
  // The member's model, written by a run of the member's in a folder of its own.
  owned_file(path("m/pile.inp"), read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "cap_slab_model.inp"), member.uid,
             group, 0644);
  ASSERT_EQ(finish(start(dir_, {"-d", "m/run", "m/pile.inp"}, member)), 0) << out() << file("stderr.txt");
  const fs::path model = path("m/run/pile.sfe"), sfe = path("shared/run/pile.sfe");
  const std::string text = read_file(model);
  ASSERT_FALSE(text.empty());
  const std::string at = sfe.string(), to = model.string();
  ASSERT_TRUE(as_member(member.uid, group, [&] {
    return c.link ? ::symlink(to.c_str(), at.c_str()) == 0 : ::mkfifo(at.c_str(), 0644) == 0;
  }));
  EXPECT_EQ(finish(start(dir_, {"-d", "shared/run", "solve/pile.inp"}, runner)), 102) << out() << file("stderr.txt");
  const std::string who = "another user" + account_words(member.uid);
  const std::string says =
      c.link ? "trelk: shared/run/pile.sfe in the run folder was a symbolic link of " + who + ", to " + to +
                   ", which the run does not follow: trelk removed it (what it led to is as it was). To solve the "
                   "model it led to, copy that (" + to + ") into a file of your own under this name, or write your "
                   "own model with the cap-slab option 2 (control value 4), and run again\n"
             : "trelk: shared/run/pile.sfe in the run folder was a FIFO (named pipe) of " + who +
                   ", which the run does not read: trelk removed it. To solve a model under this name, copy the model "
                   "into a file of your own under this name, or write your own model with the cap-slab option 2 "
                   "(control value 4), and run again\n";
  EXPECT_NE(file("stderr.txt").find(says), std::string::npos) << file("stderr.txt");
  EXPECT_FALSE(fs::exists(fs::symlink_status(sfe)));
  EXPECT_EQ(read_file(model), text);

  // The step followed: the member's model copied under that name.
  ASSERT_TRUE(copy_as(runner.uid, group, model, sfe));
  EXPECT_EQ(finish(start(dir_, {"-d", "shared/run", "solve/pile.inp"}, runner)), 0) << out() << file("stderr.txt");
  EXPECT_TRUE(fs::exists(path("shared/run/pile.slt")));
  EXPECT_EQ(read_file(model), text);
}

INSTANTIATE_TEST_SUITE_P(Entries, CliModelEntry,
                         ::testing::Values(ModelEntry{"TheMembersFifo", false}, ModelEntry{"TheMembersLink", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runner's data beside the input is copied into the run folder under NAME.mcv; where
// another member's file there holds other data (its own, put into the group's project
// folder, 2775), trelk removes no one's data: the run is refused with 73 before anything
// changes, naming the file, whose, and the step, which, followed (a run folder of the
// runner's own), gives a run that echoes the runner's data, the member's file as it was.
// (trelk once removed the member's data without a word.)
TEST_F(Cli, AColleaguesOtherDataWhereTrelkCopiesTheRunnersIsKept) {
  uid_t member_uid = 0;
  if (const std::string why = no_member(member_uid); !why.empty()) GTEST_SKIP() << why;
  const gid_t group = 47110;
  const As runner{47111, group, 002};
  group_folder(path("shared"), 02775);
  group_folder(path("shared/hs"), 02775);
  fs::create_directories(path("r"));
  owned_file(path("r/hs.inp"), read_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat"),
             runner.uid, group, 0644);
  owned_file(path("r/hs.mcv"), "THE RUNNER'S M-PHI \n", runner.uid, group, 0644);
  owned_file(path("shared/hs/hs.mcv"), "THE MEMBER'S M-PHI \n", member_uid, group, 0644);
  const auto before = entries_of(path("shared/hs"));
  EXPECT_EQ(finish(start(dir_, {"-d", "shared/hs", "r/hs.inp"}, runner)), 73) << out() << file("stderr.txt");
  EXPECT_EQ(file("stderr.txt"),
            "trelk: cannot replace shared/hs/hs.mcv in the run folder: it is a regular file of another user" +
                account_words(member_uid) +
                ", which holds other moment-curvature data than the data beside the input (r/hs.mcv), and trelk "
                "removes no other user's data; nothing in the folder was changed. Run in a run folder of your own (-d "
                "DIR), into which trelk copies yours, or have its owner remove it and run again\n");
  auto after = entries_of(path("shared/hs"));
  after.erase("trelk.lock");  // the lock, taken before anything else
  EXPECT_EQ(after, before);

  fs::create_directories(path("mine"));
  ASSERT_EQ(::chown(path("mine").c_str(), runner.uid, group), 0);
  EXPECT_EQ(finish(start(dir_, {"-d", "mine", "r/hs.inp"}, runner)), 0) << out() << file("stderr.txt");
  EXPECT_NE(file("mine/hs.ech").find("THE RUNNER'S M-PHI \n"), std::string::npos);
  EXPECT_EQ(file("shared/hs/hs.mcv"), "THE MEMBER'S M-PHI \n");
}

// The small refusals of the run folder say what stands there, whose, and the step, and
// make nothing anywhere: the user's own link as the run folder, or on the way to it, that
// leads to no folder (trelk once said only that the folder could not be created, "No such
// file or directory"); a file as the run folder given with -d (once "exists and is not a
// folder", with no owner and no step); an empty DIR is a wrong use (64), as DIR left out is
// (trelk once ran in the folder beside the input).
struct SmallRefusal {
  const char* name;
  const char* link;  // a link of the user's own made in the test's folder w/ (name=target), or none
  std::vector<std::string> args;  // run in w/
  int code;
  const char* says;  // the whole of standard error, %O the user's own as trelk names it
};

void PrintTo(const SmallRefusal& c, std::ostream* os) { *os << c.name; }

class CliSmallRefusal : public Cli, public ::testing::WithParamInterface<SmallRefusal> {};

TEST_P(CliSmallRefusal, SaysWhatStandsThereWhoseAndTheStep) {
  const SmallRefusal& c = GetParam();
  fs::create_directories(path("w/in"));
  fs::copy_file(kExample, path("w/in/g4.inp"));
  put("w/afile", "A FILE, NOT A FOLDER\n");
  if (*c.link != '\0') {
    const std::string l = c.link;
    fs::create_symlink(l.substr(l.find('=') + 1), path("w/" + l.substr(0, l.find('='))));
  }
  const auto before = entries_of(path("w"));
  EXPECT_EQ(finish(start(path("w"), c.args)), c.code);
  std::string says = c.says;
  if (const std::size_t at = says.find("%O"); at != std::string::npos)
    says.replace(at, 2, "your own" + account_words(::geteuid()));
  auto after = entries_of(path("w"));
  after.erase("stdout.txt");
  after.erase("stderr.txt");
  EXPECT_EQ(after, before);
  EXPECT_EQ(read_file(path("w/stderr.txt")), says);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliSmallRefusal,
    ::testing::Values(
        SmallRefusal{"AnOwnLinkToNothingAsTheRunFolder", "in/g4=missing", {"in/g4.inp"}, 73,
                     "trelk: the run folder in/g4 is a symbolic link of %O, to missing, which leads to no folder (No "
                     "such file or directory); nothing was written. Make the folder it leads to, or remove the link, "
                     "and run again, or choose another run folder with -d\n"},
        SmallRefusal{"AnOwnLinkToNothingOnTheWay", "lk=nowhere", {"-d", "lk/run", "in/g4.inp"}, 73,
                     "trelk: the run folder lk/run leads through lk, a symbolic link of %O, to nowhere, which leads to "
                     "no folder (No such file or directory); nothing was written. Make the folder it leads to, or "
                     "remove the link, and run again, or choose another run folder with -d\n"},
        SmallRefusal{"AFileAsTheRunFolder", "", {"-d", "afile", "in/g4.inp"}, 73,
                     "trelk: the run folder afile is not a folder: it is a regular file of %O; nothing was changed. "
                     "Choose a run folder with -d DIR: a folder, or a name under which nothing stands (trelk makes the "
                     "folder)\n"},
        SmallRefusal{"AnEmptyFolderName", "", {"-d", "", "in/g4.inp"}, 64,
                     "trelk: -d needs a folder\nusage: trelk [-d DIR] [--] INPUT\ntrelk -h for help\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A user started in a folder that they may use but not reach from / (a folder above it may
// not be searched by them) reaches the input from there, but the engine opens it by its
// full path from the run folder, and can open nothing: trelk says so (it once blamed the
// input echo file, which "could not be created").
TEST_F(Cli, AnInputThatItsFullPathCannotReachIsSaidSo) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  As as{47111, 47110, 022};
  as.read_all = false;
  fs::create_directories(path("closed/r"));
  ASSERT_EQ(::chmod(path("closed").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(path("closed/r").c_str(), 0777), 0);
  fs::copy_file(kExample, path("closed/r/g4.inp"));
  ASSERT_TRUE(trelk_for_another_user(path("closed/r"), as));
  if (const std::string why = cannot_run_as(path("closed/r"), as); !why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(finish(start(path("closed/r"), {"g4.inp"}, as)), 102);
  // A refusal, on standard error as every refusal (it once stood on standard output).
  const std::string said = read_file(path("closed/r/stderr.txt"));
  EXPECT_EQ(read_file(path("closed/r/stdout.txt")).find("cannot be reached"), std::string::npos);
  EXPECT_NE(said.find("trelk: the input file g4.inp cannot be reached by its full path " +
                      path("closed/r/g4.inp").string() +
                      " (Permission denied), by which the engine opens it from the run folder: a folder on the way "
                      "may not be searched by you. Run trelk where you may reach the input from /, or copy the input "
                      "into a folder of your own, and run again"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("echo file"), std::string::npos) << said;
}

// Two users of one group take turns with one input that reads moment-curvature data (its
// nonlinear cross sections), in its run folder beside it in their shared project folder:
// with no data beside it, and with the input owner's data beside it, which each run copies
// into the run folder. Each run completes with the reports of a run alone, and none is told
// of the other's NAME.mcv: the empty file the engine made in the other's run (every run
// from the second on once said it removed the other's data, with advice to copy it), or the
// other's copy of the same data, which is nothing lost and is replaced.
TEST_F(Cli, TwoUsersTakingTurnsAreToldNothingOfAnEmptyFile) {
  if (!can_switch_users()) GTEST_SKIP() << "the test cannot run trelk as other users";
  const gid_t group = 47110;
  const As first{47111, group, 002}, second{47112, group, 002};
  const std::string input = read_file(fs::path(TRELK_SOURCE_DIR) / "tests/run/fixtures/hinges_sections_group4.dat");
  // The reports of a run, but for the timing lines, the date of the banner and the folder
  // it names.
  const auto reports = [&](const fs::path& folder) {
    auto files = without_timing(snapshot(folder));
    for (auto& [name, text] : files) {
      std::string kept;
      for (const std::string& l : trelk::testutil::lines_of(text))
        if (l.find("Date:") == std::string::npos && l.find("Path to file locations") == std::string::npos)
          kept += l + "\n";
      text = kept;
    }
    for (const char* f : {"Names.dat", "hs.stop", "hs.prg", "trelk.lock"}) files.erase(f);
    return files;
  };
  for (const std::string data : {"", "THE OWNER'S M-PHI \n"}) {
    SCOPED_TRACE(data.empty() ? "no data beside the input" : "the input owner's data beside it");
    for (const char* f : {"shared", "alone"}) fs::remove_all(path(f));
    group_folder(path("shared"), 02775);
    owned_file(path("shared/hs.inp"), input, first.uid, group, 0644);
    fs::create_directories(path("alone"));
    put("alone/hs.inp", input);
    if (!data.empty()) {
      owned_file(path("shared/hs.mcv"), data, first.uid, group, 0644);
      put("alone/hs.mcv", data);
    }
    ASSERT_EQ(run_trelk(dir_, {"alone/hs.inp"}), 0) << out();
    const auto want = reports(path("alone/hs"));
    for (int turn = 1; turn <= 4; ++turn) {
      SCOPED_TRACE("turn " + std::to_string(turn));
      const As& as = turn % 2 == 1 ? first : second;
      EXPECT_EQ(finish(start(dir_, {"shared/hs.inp"}, as)), 0) << out() << file("stderr.txt");
      EXPECT_EQ(file("stderr.txt").find("hs.mcv"), std::string::npos) << file("stderr.txt");
      const auto got = reports(path("shared/hs"));
      ASSERT_EQ(got.size(), want.size());
      for (const auto& [name, text] : want) EXPECT_TRUE(got.count(name) == 1 && got.at(name) == text) << name;
      struct stat st {};
      ASSERT_EQ(::lstat(path("shared/hs/hs.mcv").c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, as.uid);
      EXPECT_EQ(read_file(path("shared/hs/hs.mcv")), data);
    }
  }
}

}  // namespace
