#include "runfiles.hpp"

#include <fcntl.h>
#include <unistd.h>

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

bool may_write(const fs::path& p) { return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

bool may_write_in(int dir, const fs::path& name) {
  return dir < 0 ? may_write(name) : ::faccessat(dir, name.filename().c_str(), W_OK, AT_EACCESS) == 0;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  if (!ea && !eb && ca == cb) return true;
  std::error_code ee;
  return fs::equivalent(a, b, ee) && !ee;
}

}  // namespace trelk::cli
