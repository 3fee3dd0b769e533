// Text of the run's files as trelk reads them and shows them on the console.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trelk::cli {

namespace fs = std::filesystem;

// The whole content of a file; empty when it cannot be read.
std::string read_all(const fs::path& p);
// The lines of a text, without their line ends (a carriage return before one included).
std::vector<std::string> split_lines(const std::string& s);
// The text without its leading and trailing blanks and tabs.
std::string trim(const std::string& s);
// Text of the run's files as the console may show it: every control character and every
// byte that is not part of a well-formed UTF-8 character written as \xHH.
std::string visible(const std::string& s);

}  // namespace trelk::cli
