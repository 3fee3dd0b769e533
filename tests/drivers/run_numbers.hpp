// Numbers into the input data files of whole runs and back out of their reports.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace run_numbers {

// A value as an input field, to nine significant digits.
inline std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// The numbers of the line that follows the line holding position at of text (none when
// at is npos).
inline std::vector<double> numbers_after(const std::string& text, std::string::size_type at) {
  std::vector<double> v;
  if (at == std::string::npos) return v;
  const auto b = text.find('\n', at) + 1;
  std::istringstream row(text.substr(b, text.find('\n', b) - b));
  for (double x; row >> x;) v.push_back(x);
  return v;
}

}  // namespace run_numbers
