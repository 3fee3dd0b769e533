#include "console.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "folder.hpp"
#include "shared/logtexts.hpp"
#include "text.hpp"
#include "trelk.h"

namespace trelk::cli {

namespace {

volatile sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

// The progress record in the fewest columns, for the live status line: the fixed words
// shortened ("- ANALYSIS FOR LOAD CASE" to "CASE", "ITERATION:" to "ITER", ...) and runs
// of blanks closed, so that the step and iteration numbers fit a narrow terminal. Only a
// shortening: a word not found here is shown as the engine wrote it.
std::string compact_progress(const std::string& text) {
  static const std::pair<const char*, const char*> kShort[] = {
      {"- ANALYSIS FOR LOAD CASE", "CASE"}, {"- ANALYSIS FOR LOAD COMB.", "COMB"},
      {"- ANALYSIS FOR LOAD COMB", "COMB"}, {"- ANALYSIS", "ANALYSIS"},
      {" proc.)", ")"},                     {"ITERATION:", "ITER"},
      {"TCUR:", "TCUR"},                      {"STEP:", "STEP"},
      {"POINT:", "POINT"},                  {"DOF:", "DOF"},
      {" | ", " "},
  };
  std::string s = text;
  for (const auto& [from, to] : kShort) {
    const std::string f = from;
    for (std::size_t at = s.find(f); at != std::string::npos; at = s.find(f, at + std::strlen(to)))
      s.replace(at, f.size(), to);
  }
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '(' || out.back() == '/')) continue;
    if ((c == '/' || c == ')') && !out.empty() && out.back() == ' ') out.pop_back();
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The notices of the runtime log that trelk shows while the run goes, as the engine writes
// them: an analysis that takes very many load steps says so before its first step, and a
// user at the console should not learn it only after the run, hours later. The log is
// read on from where the last look ended, at most kChunk bytes a look, so that a long log
// costs only what it grows by; each notice is shown once. It is the run's own log, read
// through the descriptor trelk holds on the file it made for it (log_fd), whatever stands
// under its name; where trelk made none, it is read as every file of the run is (in the
// folder trelk locked, through its descriptor dir; a regular file only, without following
// a link and without waiting), so that a FIFO or a link put in the log's place during the
// run neither holds trelk nor shows another file.
class LogNotices {
 public:
  LogNotices(int log_fd, int dir, fs::path log) : log_fd_(log_fd), dir_(dir), log_(std::move(log)) {}

  // The notices written since the last look, without the log's warning mark.
  std::vector<std::string> fresh() {
    static constexpr std::streamoff kChunk = 1 << 20;
    // As the engine writes it (the texts shared/logtexts.hpp names for both).
    static constexpr const char* kMark = TRELK_TEXT_WARNING_MARK "  " TRELK_TEXT_MANY_STEPS;
    std::vector<std::string> out;
    const int fd = log_fd_ >= 0 ? ::fcntl(log_fd_, F_DUPFD_CLOEXEC, 3)
                   : dir_ >= 0  ? ::openat(dir_, log_.filename().c_str(), kReadFlags)
                                : ::open(log_.c_str(), kReadFlags);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return out;
    }
    const std::streamoff size = st.st_size;
    if (size < offset_) {  // a log started afresh
      offset_ = 0;
      partial_.clear();
    }
    if (size <= offset_) {
      ::close(fd);
      return out;
    }
    std::string buf(static_cast<std::size_t>(std::min(size - offset_, kChunk)), '\0');
    const ssize_t got = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(offset_));
    ::close(fd);
    buf.resize(got > 0 ? static_cast<std::size_t>(got) : 0u);
    offset_ += static_cast<std::streamoff>(buf.size());
    partial_ += buf;
    std::size_t from = 0;
    for (std::size_t nl; (nl = partial_.find('\n', from)) != std::string::npos; from = nl + 1) {
      const std::string line = trim(partial_.substr(from, nl - from));
      if (line.rfind(kMark, 0) != 0) continue;
      std::string text = trim(line.substr(std::strlen(TRELK_TEXT_WARNING_MARK)));
      if (!text.empty() && text.back() == ';') text.pop_back();
      if (seen_.insert(text).second) out.push_back(text);
    }
    partial_.erase(0, from);
    if (partial_.size() > static_cast<std::size_t>(kChunk)) partial_.clear();  // no notice is that long
    return out;
  }

 private:
  int log_fd_;
  int dir_;
  fs::path log_;
  std::streamoff offset_ = 0;
  std::string partial_;
  std::set<std::string> seen_;
};

int terminal_width() {
  winsize w{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 10) return w.ws_col;
  return 80;
}

}  // namespace

void usage(std::FILE* out) {
  std::fputs(kUsageLine, out);
  std::fprintf(out,
               "\n"
               "Runs the pile-group analysis of the input data file INPUT.\n"
               "\n"
               "The run folder (by default beside INPUT, named after it without its\n"
               "extension; NAME.run when INPUT has none) receives Names.dat and every\n"
               "file of the run, named after INPUT with one extension per kind\n"
               "(.ech echo, .res results, .sum summary, .log runtime log, ...).\n"
               "A moment-curvature file NAME.mcv beside INPUT, yours or the input\n"
               "owner's, is copied in.\n"
               "\n"
               "While the run goes the latest progress record is shown; Ctrl-C (or\n"
               "SIGTERM) asks the engine to stop (it ends in order with status 4); a\n"
               "second one kills.\n"
               "A console or terminal that closes does not end the run.\n"
               "At the end the end message, the reason of an error as the runtime log\n"
               "NAME.log gives it, how many warnings the log holds and the first three\n"
               "different ones (each once, with how often and where it stands), the load\n"
               "cases and combinations that did not reach their whole load, the load\n"
               "cases with a stiffness point whose target deflection was not reached, those\n"
               "the input asks not to analyse and, after a stop or an error, those not\n"
               "started (from the status file NAME.sta) and the report files written are\n"
               "printed.\n"
               "\n"
               "One run at a time in a run folder. Its locks, a folder shared by several\n"
               "users, links and FIFOs under the names of the run: README.md, \"Run\n"
               "folders: locks, shared folders, links and FIFOs\".\n"
               "\n"
               "options:\n"
               "  -d DIR   use DIR as the run folder (also -dDIR)\n"
               "  -h       show this help (also --help)\n"
               "  --       end of the options (for an INPUT whose name starts with -)\n"
               "\n"
               "exit status: the status of the run, whose end message is in NAME.log:\n"
               "  0        completed (some load cases may still be listed as not completed)\n"
               "  4        stopped on request (Ctrl-C)\n"
               "  3, 13, 21 to 36\n"
               "           an analysis error: the end message and the log say which\n"
               "  101      the engine ran out of memory\n"
               "  102      a file of the run cannot be opened, read or written\n"
               "  103      an error in the input data file (the log names the line)\n"
               "  104      an iterative march did not settle\n"
               "  105      an internal error of the engine (a fault to report)\n"
               "  106      the finite-element solution of the cap slab failed (NAME.slt)\n"
               "  107      another run holds the run folder, or what was put in the place\n"
               "           of its lock file trelk.lock cannot be locked (trelk names it)\n"
               "  108      Names.dat was not followed: another user could have written it\n"
               "           or put it in its place (it is not the file trelk made)\n"
               "(README.md, \"The host program trelk\", says more); and trelk's own:\n"
               "  64       wrong usage\n"
               "  66       INPUT missing or not a regular file\n"
               "  73       the run folder cannot be prepared, or another run is using it;\n"
               "           or INPUT is reached through another user's symbolic link\n");
}

std::string progress_text(const std::string& content) {
  std::string out;
  for (const std::string& l : split_lines(content)) {
    const std::string t = trim(l);
    if (t.empty()) continue;
    if (!out.empty()) out += " | ";
    out += t;
  }
  return out;
}

// The live status line in at most width columns: the elapsed time and the compact
// record; when even that is too wide, the time goes first, then the record's start, so
// that its end (the step and the iteration) stays in view.
std::string status_line(double secs, const std::string& text, std::size_t width) {
  char head[32];
  std::snprintf(head, sizeof head, "[%.1f s] ", secs);
  const std::string record = compact_progress(text);
  if (std::strlen(head) + record.size() <= width) return head + record;
  if (record.size() <= width) return record;
  return record.substr(record.size() - width);
}

void install_signals() {
  // Ctrl-C asks the engine to stop, and so does SIGTERM (a batch system ends a job with
  // it before it kills it): the run ends in order with its end message and listing;
  // SA_RESETHAND makes a second one end the program.
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A console that goes away (a pipe into `head`) must not end the run: writes to it then
  // fail, and trelk stops writing to it, lets the run end whole and exits with its status.
  signal(SIGPIPE, SIG_IGN);
  // Nor a terminal that closes (its window closed, an ssh session dropped): the hang-up is
  // ignored as the closed pipe is, the console's writes fail and stop, and the run ends
  // whole with its status.
  signal(SIGHUP, SIG_IGN);
}

int run_engine(const Run& run) {
  // The engine works in the run folder, the one trelk locked (entered through its
  // descriptor, whatever its path leads to now); it runs on its own thread, which never
  // takes the interrupt, while this one watches the progress and the keyboard.
  const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if ((run.folder_fd >= 0 ? ::fchdir(run.folder_fd) : ::chdir(run.folder.c_str())) != 0) {
    std::fprintf(stderr, "trelk: cannot enter the run folder %s\n", visible(run.folder.string()).c_str());
    if (here >= 0) ::close(here);
    return -1;
  }
  const fs::path progress_here = run.file_of(13).filename();
  const fs::path stop_here = run.file_of(18).filename();
  LogNotices notices(run.log_fd, run.folder_fd, run.file_of(10).filename());

  // trelk's own request file, a file in memory that no other process can reach, handed to
  // the engine (TRELK_STOP_FD), which reads it at every poll beside the stop file: Ctrl-C
  // stops the run even where the stop file may not be written (another user's file
  // under its name that trelk may not remove). -1 when it cannot be made: then the stop
  // file alone carries the request.
  const int held_request = ::memfd_create("trelk stop request", MFD_CLOEXEC);
  if (held_request >= 0) {
    ::setenv(TRELK_STOP_FD_VARIABLE, std::to_string(held_request).c_str(), 1);
  } else {
    ::unsetenv(TRELK_STOP_FD_VARIABLE);
  }

  // The engine thread says when it is done, so that the display loop, which looks at the
  // progress file at its own pace, returns as soon as the engine does.
  std::atomic<bool> done{false};
  std::mutex done_mutex;
  std::condition_variable done_cv;
  int status = 0;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  std::thread engine([&] {
    status = ITRELK(TRELK_HOST_KEY1, TRELK_HOST_KEY2);
    {
      std::lock_guard<std::mutex> lock(done_mutex);
      done = true;
    }
    done_cv.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  const bool live = isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  std::string shown;
  bool stop_sent = false;
  int stop_pipe = -1;  // a FIFO stop file that holds trelk's request until the engine reads it
  bool line_open = false;
  for (;;) {
    const bool finished = done.load();
    // A stop asked for once the engine has returned comes too late for any poll: it is
    // said below, and nothing goes into the stop file.
    if (g_interrupted && !stop_sent && !finished) {
      // Once: the request goes into trelk's own request file, and into the stop file by
      // the rule of every file the run writes (never through a link planted in its place,
      // never into another user's file); where the stop file cannot take it, the request
      // file alone carries it, and trelk says so.
      stop_sent = true;
      const bool held = held_request >= 0 && ::pwrite(held_request, "1\n", 2, 0) == 2;
      const StopWrite sent = put_stop_request(run.folder_fd, stop_here, "1\n", &stop_pipe);
      if (line_open) std::fputc('\n', stderr);
      line_open = false;
      const std::string stop_name = visible(run.file_of(18).string());
      if (sent.written) {
        if (!sent.removed.empty())
          std::fprintf(stderr, "trelk: the stop file %s%s: trelk removed it and wrote the request into a file of its own\n",
                       stop_name.c_str(), sent.removed.c_str());
        std::fprintf(stderr, "trelk: stop requested; the run ends in order (Ctrl-C again to kill)\n");
      } else if (held) {
        std::fprintf(stderr,
                     "trelk: the stop request is not written into the stop file %s: %s; it is left as it is, and "
                     "the request reaches the engine by trelk's own request file (TRELK_STOP_FD)\n",
                     stop_name.c_str(), sent.why.c_str());
        std::fprintf(stderr, "trelk: stop requested; the run ends in order (Ctrl-C again to kill)\n");
      } else {
        std::fprintf(stderr,
                     "trelk: the stop request cannot be written into the stop file %s: %s; the run goes on "
                     "(Ctrl-C again to kill)\n",
                     stop_name.c_str(), sent.why.c_str());
      }
    }
    // Read without following a link and without waiting: a link or a FIFO put under the
    // name during the run shows nothing.
    const std::string text = visible(progress_text(read_all(run.folder_fd, progress_here)));
    if (!text.empty() && text != shown && !std::ferror(stderr)) {
      shown = text;
      if (live) {
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string line = status_line(secs, text, static_cast<std::size_t>(terminal_width() - 1));
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        line_open = true;
      } else {
        std::fprintf(stderr, "progress: %s\n", text.c_str());
      }
      std::fflush(stderr);
    }
    if (!finished && !std::ferror(stderr)) {
      for (const std::string& n : notices.fresh()) {
        if (line_open) std::fputc('\n', stderr);
        line_open = false;
        if (live) shown.clear();  // the status line again below the notice
        std::fprintf(stderr, "trelk: the runtime log says: %s\n", visible(n).c_str());
        std::fflush(stderr);
      }
    }
    if (finished) break;
    std::unique_lock<std::mutex> lock(done_mutex);
    done_cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load(); });
  }
  engine.join();
  if (stop_pipe >= 0) ::close(stop_pipe);  // a request no poll read goes with the pipe
  if (held_request >= 0) ::close(held_request);
  ::unsetenv(TRELK_STOP_FD_VARIABLE);
  if (line_open) std::fputc('\n', stderr);
  if (g_interrupted && status != TRELK_STATUS_STOPPED) {
    // The stop came after the engine's last poll (or once it had returned): the run went
    // on to its end, which the listing gives. The request is taken back, so that the stop
    // file holds none for the next run or a host that reads it.
    if (stop_sent) {
      const StopWrite back = put_stop_request(run.folder_fd, stop_here, "0\n");
      if (!back.written) {
        std::fprintf(stderr, "trelk: the stop request could not be taken back from the stop file %s: %s\n",
                     visible(run.file_of(18).string()).c_str(), back.why.c_str());
      } else if (!back.removed.empty()) {
        std::fprintf(stderr, "trelk: the stop file %s%s: trelk removed it and wrote 0 into a file of its own\n",
                     visible(run.file_of(18).string()).c_str(), back.removed.c_str());
      }
    }
    if (status == TRELK_STATUS_COMPLETED) {
      std::fprintf(stderr, "trelk: the run completed before it saw the stop request\n");
    } else {
      std::fprintf(stderr, "trelk: the run ended (status %d) before it saw the stop request\n", status);
    }
  }
  if (here >= 0) {
    if (::fchdir(here) != 0) { /* the listing reads through the folder's descriptor */ }
    ::close(here);
  }
  return status;
}

}  // namespace trelk::cli
