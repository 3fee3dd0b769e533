// A fresh temporary directory per test, removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/fixture_util.hpp"

namespace trelk::testing_io {

class TempDir {
 public:
  TempDir() {
    dir_ = testutil::make_temp_dir("trelk_io_");
  }
  ~TempDir() { testutil::remove_dir(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

inline std::string slurp(const std::string& path) { return testutil::read_file(path); }
inline void spit(const std::string& path, const std::string& text) { testutil::write_file(path, text); }

}  // namespace trelk::testing_io
