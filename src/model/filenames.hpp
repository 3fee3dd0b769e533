// FILENAMES: the 28 records of Names.dat as read (a version text, three reserved records
// and 24 file names in a fixed order, see model/channels.hpp).
#pragma once

#include <string>

#include "model/array.hpp"

namespace trelk::model {

// Each record is kept at its fixed length (12 for records 1 and 4, 256 for the others;
// cut when longer, padded with blanks).
struct Filenames {
  static constexpr int kRecords = 28;
  static constexpr int kNameLength = 256;
  static constexpr int kShortLength = 12;
  FixedArray<std::string, 1, kRecords> records;
  bool loaded = false;  // all 28 records were read

  static int length(int r) { return (r == 1 || r == 4) ? kShortLength : kNameLength; }
  // Record r without its trailing blanks (empty before Names.dat has been read).
  std::string name(int r) const {
    if (r < 1 || r > kRecords) return std::string();
    const std::string& s = records(r);
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
  }
};

}  // namespace trelk::model
