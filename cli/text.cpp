#include "text.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace trelk::cli {

std::string whose(uid_t uid) { return (uid == ::geteuid() ? "your own" : "another user") + account_words(uid); }

std::string account_words(uid_t uid) {
  const std::string number = "uid " + std::to_string(static_cast<unsigned long>(uid));
  std::string name;
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  for (std::vector<char> buf(static_cast<std::size_t>(hint > 0 ? hint : 4096)); buf.size() <= (1u << 20);
       buf.resize(buf.size() * 2)) {
    struct passwd pw {};
    struct passwd* got = nullptr;
    const int err = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &got);
    if (err == 0 && got != nullptr) name = pw.pw_name;
    if (err != ERANGE) break;
  }
  return name.empty() ? " (" + number + ")" : ", " + name + " (" + number + ")";
}

std::string what_and_whose(const struct stat& st) {
  const char* what = S_ISLNK(st.st_mode)    ? "a symbolic link"
                     : S_ISFIFO(st.st_mode) ? "a FIFO (named pipe)"
                     : S_ISDIR(st.st_mode)  ? "a folder"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISREG(st.st_mode)  ? "a regular file"
                                            : "a device";
  return std::string(what) + " of " + whose(st.st_uid);
}

std::string read_all(int dir, const fs::path& p) {
  const int fd = dir >= 0 ? ::openat(dir, p.filename().c_str(), kReadFlags) : ::open(p.c_str(), kReadFlags);
  if (fd < 0) return std::string();
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

void each_line(int fd, const std::function<bool(const std::string&)>& each) {
  if (fd < 0) return;
  char buf[65536];
  std::string line;
  bool cut = false;  // the rest of a line longer than kLineMax is passed over
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r' && !cut) line.pop_back();
        if (!each(line)) return;
        line.clear();
        cut = false;
      } else if (line.size() < kLineMax) {
        line.push_back(c);
      } else {
        cut = true;
      }
    }
  }
  if (!line.empty()) each(line);
}

bool stat_in(int dir, const fs::path& p, struct stat& st) {
  return dir >= 0 ? ::fstatat(dir, p.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                  : ::lstat(p.c_str(), &st) == 0;
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Text of the run's files (the input's lines as the runtime log quotes them, case names)
// as the console may show it: every control character and every byte that is not part
// of a well-formed UTF-8 character is written as \xHH, so that no input can move the
// cursor, retitle or clear the terminal, or dump raw bytes on it. Well-formed characters
// (accents, symbols) pass unchanged, C1 controls (U+0080 to U+009F) excepted; the files
// keep the text as read.
std::string visible(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of a well-formed sequence starting here (0 when it is not one): no
    // overlong form, no surrogate, nothing above U+10FFFF.
    std::size_t len = 0;
    const auto cont = [&](std::size_t k) { return i + k < n && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    const unsigned char c1 = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0;
    if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      len = 2;
      if (c == 0xC2 && c1 < 0xA0) len = 0;  // a C1 control
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      len = 3;
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) len = 0;
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      len = 4;
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) len = 0;
    }
    if (len == 0) {
      escape(c);
      ++i;
      continue;
    }
    out.append(s, i, len);
    i += len;
  }
  return out;
}

}  // namespace trelk::cli
