#include "runfiles.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "text.hpp"

namespace trelk::cli {

bool input_record(const Run& r, std::string& name) {
  std::error_code ec;
  const fs::path abs = fs::absolute(r.input, ec);
  name = abs.lexically_normal().string();
  if (name.size() <= kNameLength) return true;
  name = fs::relative(abs, fs::absolute(r.folder), ec).string();
  return !ec && !name.empty() && name.size() <= kNameLength;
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
