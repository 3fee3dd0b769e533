// Every format template of the engine, built once. The templates are function-local
// statics, built at their first use, so a typo in one that only a rare report line uses
// would otherwise surface in a user's run (or, inside a parallel pile loop, end the
// process). The test reads every `io::Format name(...)` of src/ and builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/format.hpp"

namespace fs = std::filesystem;
using trelk::io::Format;
using trelk::io::FormatError;

namespace {

struct Found {
  std::string where;  // file:line
  std::string text;   // the template, its literals joined
};

using Macros = std::map<std::string, std::string>;

// The C++ string literals that follow position i (adjacent literals are one string, a
// name of a macro defined as a literal in the file or in src/shared/ stands for it), up to
// the closing parenthesis. False when the argument is not made of literals only.
bool literal_argument(const std::string& s, std::size_t i, const Macros& macros, std::string& out) {
  out.clear();
  bool any = false;
  for (;;) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) return false;
    if (s[i] == ')') return any;
    if (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_') {
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      const auto m = macros.find(s.substr(i, j - i));
      if (m == macros.end()) return false;
      out += m->second;
      i = j;
      any = true;
      continue;
    }
    if (s[i] != '"') return false;
    ++i;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\' && i + 1 < s.size()) {
        ++i;
        out += s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i];
      } else {
        out += s[i];
      }
      ++i;
    }
    ++i;
    any = true;
  }
}

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The macros of a text that stand for one string literal.
void literal_macros(const std::string& s, Macros& macros) {
  const std::regex def(R"re(#define\s+(\w+)\s+"((?:[^"\\]|\\.)*)"\s*$)re", std::regex::multiline);
  for (std::sregex_iterator m(s.begin(), s.end(), def), end; m != end; ++m) macros[(*m)[1]] = (*m)[2];
}

std::vector<Found> engine_templates(std::vector<std::string>& not_literal) {
  std::vector<Found> out;
  const std::regex decl(R"(io::Format\s+(\w+)\s*\()");
  // The texts that the engine shares with trelk (src/shared/), which templates take in.
  Macros shared;
  for (const auto& e : fs::directory_iterator(fs::path(TRELK_SOURCE_DIR) / "src" / "shared")) {
    if (e.is_regular_file() && e.path().extension() == ".hpp") literal_macros(text_of(e.path()), shared);
  }
  for (const auto& e : fs::recursive_directory_iterator(fs::path(TRELK_SOURCE_DIR) / "src")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".hpp") continue;
    const std::string s = text_of(e.path());
    Macros macros = shared;
    literal_macros(s, macros);
    for (std::sregex_iterator it(s.begin(), s.end(), decl), end; it != end; ++it) {
      const std::size_t at = static_cast<std::size_t>(it->position(0));
      const int line = 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(at), '\n'));
      const std::string where = e.path().lexically_relative(TRELK_SOURCE_DIR).string() + ":" + std::to_string(line);
      std::string text;
      if (literal_argument(s, at + static_cast<std::size_t>(it->length(0)), macros, text)) {
        out.push_back({where, text});
      } else {
        not_literal.push_back(where);
      }
    }
  }
  return out;
}

}  // namespace

TEST(EngineTemplates, EveryTemplateBuilds) {
  std::vector<std::string> not_literal;
  const std::vector<Found> all = engine_templates(not_literal);
  ASSERT_FALSE(all.empty()) << "no template found under " << TRELK_SOURCE_DIR << "/src";
  for (const Found& f : all) {
    EXPECT_NO_THROW(Format{f.text}) << f.where << ": " << f.text;
  }
  // A template made at run time cannot be checked here; keep every template a literal.
  EXPECT_TRUE(not_literal.empty()) << not_literal.front() << " builds a template from something other than literals";
}

TEST(EngineTemplates, MalformedTemplateThrowsFormatError) {
  for (const char* t : {"(I6", "(F8)", "(3Q)", "(1X,'open)"}) {
    EXPECT_THROW(Format{t}, FormatError) << t;
  }
}
