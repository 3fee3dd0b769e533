#include "runfiles.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>

#include "text.hpp"

namespace trelk::cli {

bool input_record(const Run& r, std::string& name) {
  std::error_code ec;
  // The input's path as the system found it holds no link on the way and no ".." but
  // leading ones, which the working directory (a path without links) takes as the system
  // does: dropping them as text names the same file.
  const fs::path abs = fs::absolute(r.input_found, ec).lexically_normal();
  name = abs.string();
  if (name.size() <= kNameLength) return true;
  // Relative to the run folder as the system finds it (its links resolved too; the
  // input's own last entry, a link of the user's perhaps, is named as it stands).
  const fs::path folder = fs::weakly_canonical(fs::absolute(r.folder, ec), ec);
  if (ec) return false;
  name = abs.lexically_relative(folder).string();
  return !name.empty() && name.size() <= kNameLength;
}

std::string name_fault(const std::string& s) {
  if (s.empty()) return "a name may not be empty";
  if (s.find('\n') != std::string::npos || s.find('\r') != std::string::npos) return "a name may not hold a line end";
  if (s.back() == ' ') return "a name may not end with a blank";
  if (s.size() > kNameLength) return "at most " + std::to_string(kNameLength) + " characters";
  return std::string();
}

bool may_write_in(int dir, const fs::path& name) {
  const std::string n = dir >= 0 ? name.filename().string() : name.string();
  return ::faccessat(dir >= 0 ? dir : AT_FDCWD, n.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool same_file(int dir, const fs::path& name, const fs::path& other) {
  struct stat a {}, b {};
  const std::string n = dir >= 0 ? name.filename().string() : name.string();
  return ::fstatat(dir >= 0 ? dir : AT_FDCWD, n.c_str(), &a, 0) == 0 && ::stat(other.c_str(), &b) == 0 &&
         same_entry(a, b);
}

namespace {

// A descriptor closed when it goes.
struct Held {
  int fd = -1;
  Held() = default;
  explicit Held(int f) : fd(f) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { reset(-1); }
  void reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// The parts of a path, an empty one dropped; a path that ends with "/" ends with "."
// (it must lead to a folder).
void parts_of(const std::string& s, std::deque<std::string>& into, bool front) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= s.size()) {
    std::size_t end = s.find('/', at);
    if (end == std::string::npos) end = s.size();
    if (end > at) parts.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  if (!s.empty() && s.back() == '/') parts.push_back(".");
  if (front) {
    into.insert(into.begin(), parts.begin(), parts.end());
  } else {
    into.insert(into.end(), parts.begin(), parts.end());
  }
}

}  // namespace

Reached reach(const fs::path& p, bool (*may_follow)(uid_t), bool to_read) {
  Reached r;
  const std::string text = p.string();
  if (text.empty()) {
    r.err = ENOENT;
    return r;
  }
  constexpr int kLook = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  Held cur(::open(text[0] == '/' ? "/" : ".", kLook | O_DIRECTORY));
  if (cur.fd < 0) {
    r.err = errno;
    return r;
  }
  fs::path shown = text[0] == '/' ? fs::path("/") : fs::path();
  std::deque<std::string> rest;
  parts_of(text, rest, false);
  // The parts of p itself still to come: the last of them is its own entry.
  std::size_t own = rest.size();
  int links = 0;
  if (rest.empty()) rest.push_back(".");  // "/" itself
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    // The parts of a link's target come before those of p still to come.
    const bool original = rest.size() + 1 == own;
    if (original) --own;
    const bool entry = original && own == 0;
    Held next(::openat(cur.fd, name.c_str(), kLook));
    struct stat st {};
    if (next.fd < 0 || ::fstat(next.fd, &st) != 0) {
      r.err = errno;
      return r;
    }
    // Where the walk stands, as the system found it: each link on the way replaced by
    // its target, and ".." taken from there (the parent of the folder reached, not of the
    // name as written).
    const fs::path here = name == ".." ? (shown.empty() || shown.filename() == ".." ? shown / ".." : shown.parent_path())
                          : name == "."  ? shown
                                         : shown / name;
    if (entry) {
      r.has_entry = true;
      r.entry = st;
      r.where = here;
    }
    if (S_ISLNK(st.st_mode)) {
      if (!may_follow(st.st_uid)) {
        r.link = here;
        r.link_owner = st.st_uid;
        return r;
      }
      if (++links > 40) {
        r.err = ELOOP;
        return r;
      }
      // The target of the very link looked at (read through its descriptor).
      std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      for (;;) {
        const ssize_t n = ::readlinkat(next.fd, "", to.data(), to.size());
        if (n < 0) {
          r.err = errno;
          return r;
        }
        if (static_cast<std::size_t>(n) < to.size()) {
          to.resize(static_cast<std::size_t>(n));
          break;
        }
        to.resize(to.size() * 2);
      }
      if (to.empty()) {
        r.err = ENOENT;
        return r;
      }
      if (to[0] == '/') {
        cur.reset(::open("/", kLook | O_DIRECTORY));
        if (cur.fd < 0) {
          r.err = errno;
          return r;
        }
        shown = "/";
      }
      parts_of(to, rest, true);
      continue;
    }
    if (!rest.empty()) {
      if (!S_ISDIR(st.st_mode)) {
        r.err = ENOTDIR;
        return r;
      }
      cur.reset(next.release());
      shown = here;
      continue;
    }
    // The file the path leads to, held by the descriptor it was looked at through; a
    // regular file, when asked, is opened for reading in the folder held, never through a
    // link, and only as the very file looked at (another one put under its name meanwhile
    // is not read).
    r.found = true;
    r.st = st;
    r.look = next.release();
    if (to_read && S_ISREG(st.st_mode)) {
      Held fd(::openat(cur.fd, name.c_str(), kReadFlags));
      struct stat got {};
      if (fd.fd < 0 || ::fstat(fd.fd, &got) != 0) {
        r.err = errno == ELOOP ? EAGAIN : errno;
      } else if (!same_entry(got, st)) {
        r.err = EAGAIN;
      } else {
        r.st = got;
        r.fd = fd.release();
      }
    }
    return r;
  }
  r.err = ENOENT;
  return r;
}

Reached make_folder(const fs::path& p, bool (*may_follow)(uid_t)) {
  Reached r = reach(p, may_follow, false);
  if (r.found || !r.link.empty() || r.err != ENOENT) return r;
  // A part is missing: the folder that holds it first, then the part in that folder, as
  // held (a trailing "/" names the folder itself).
  std::string text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const fs::path path(text);
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return r;
  Reached up = make_folder(path.has_parent_path() ? path.parent_path() : fs::path("."), may_follow);
  Held held(up.look);
  up.look = -1;
  if (!up.found) return up;
  if (!S_ISDIR(up.st.st_mode)) {
    r.err = ENOTDIR;
    return r;
  }
  if (::mkdirat(held.fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
    r.err = errno;
    return r;
  }
  return reach(p, may_follow, false);
}

bool follows_links_of(uid_t uid) { return uid == ::geteuid() || uid == 0; }

bool slab_file(const std::string& stem, const std::string& name, std::array<long, 3>& key) {
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
  const std::string rest = name.substr(stem.size());
  for (long k = 0; k < static_cast<long>(std::size(kSlabKinds)); ++k) {
    const std::string ext = kSlabKinds[k].ext;
    if (rest.size() < ext.size() || rest.compare(rest.size() - ext.size(), ext.size(), ext) != 0) continue;
    const std::string tag = rest.substr(0, rest.size() - ext.size());
    if (tag.empty()) {
      key = {0, 0, k};
      return true;
    }
    for (const auto& [word, group] : {std::pair<const char*, long>{"-case", 1}, std::pair<const char*, long>{"-comb", 2}}) {
      const std::string w = word;
      const std::string num = tag.substr(std::min(tag.size(), w.size()));
      if (tag.rfind(w, 0) == 0 && !num.empty() && num.size() <= 6 &&
          num.find_first_not_of("0123456789") == std::string::npos) {
        key = {group, std::stol(num), k};
        return true;
      }
    }
  }
  return false;
}

std::vector<fs::path> slab_entries(int dir, const fs::path& folder, const std::string& stem) {
  std::vector<fs::path> out;
  const int d = dir >= 0 ? ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* list = d >= 0 ? ::fdopendir(d) : nullptr;
  if (list == nullptr) {
    if (d >= 0) ::close(d);
    return out;
  }
  while (const dirent* e = ::readdir(list)) {
    std::array<long, 3> key{};
    if (slab_file(stem, e->d_name, key)) out.push_back(folder / e->d_name);
  }
  ::closedir(list);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace trelk::cli
