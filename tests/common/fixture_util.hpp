// Helpers shared by the test fixtures: reading and writing whole files, splitting text
// into lines, a fresh temporary folder, report channels opened on files of a folder, and
// the depth part of a layered soil profile built directly in a run context.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "io/units.hpp"

namespace trelk::testutil {

// The whole content of a file, byte for byte ("" when it cannot be read).
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Writes text to a file, replacing what was there.
// A Names.dat is written as a host writes its own: writable by its owner alone, whatever
// the umask of the test (the engine follows no Names.dat that other users may write).
inline void write_file(const std::filesystem::path& path, const std::string& text) {
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
  }
  if (path.filename() == "Names.dat") {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove, ec);
  }
}

// The lines of a text without their line ends; a last line without one counts too.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream is(text);
  while (std::getline(is, line)) out.push_back(line);
  return out;
}

// The lines of a text that end in a line end, without them; text after the last line
// end is left out.
inline std::vector<std::string> ended_lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t a = 0, b;
  while ((b = text.find('\n', a)) != std::string::npos) {
    v.push_back(text.substr(a, b - a));
    a = b + 1;
  }
  return v;
}

// A new, empty folder under the test temporary folder, named prefix plus a unique
// suffix; "" when it cannot be made.
inline std::string make_temp_dir(const std::string& prefix) {
  std::string tmpl = ::testing::TempDir() + prefix + "XXXXXX";
  const char* d = ::mkdtemp(tmpl.data());
  return d ? std::string(d) : std::string();
}

// Removes a folder and everything in it, quietly.
inline void remove_dir(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// Removes a folder and everything in it when the guard goes out of scope, however the
// test leaves the scope (a failed ASSERT returns early).
class DirRemover {
 public:
  explicit DirRemover(std::string dir) : dir_(std::move(dir)) {}
  DirRemover(const DirRemover&) = delete;
  DirRemover& operator=(const DirRemover&) = delete;
  ~DirRemover() { remove_dir(dir_); }

 private:
  std::string dir_;
};

// The file of a channel in a folder: dir/ch<channel><ext>.
inline std::string channel_path(const std::string& dir, int ch, const std::string& ext) {
  return dir + "/ch" + std::to_string(ch) + ext;
}

// Opens each channel for writing on its file in dir; false when one fails to open.
inline bool open_channels(RunContext& ctx, const std::string& dir, std::initializer_list<int> channels,
                          const std::string& ext) {
  for (int ch : channels) {
    if (ctx.run.units.open(ch, channel_path(dir, ch, ext), io::Access::Write) != 0) return false;
  }
  return true;
}

// The layers of a soil profile (anything with top, bot and code), from the top: layer
// count, layer tops, bottoms and soil-model codes, and the depths of both soil curves,
// which get two points per layer at the layer's top and bottom.
template <class Layer>
void set_layer_depths(RunContext& ctx, const std::vector<Layer>& layers) {
  auto& sl = ctx.tables.soillayers;
  auto& sc = ctx.tables.soilcurves;
  const int n = static_cast<int>(layers.size());
  sl.NLAYER = n;
  sc.SCNPTS = sc.SCWNPTS = 2 * n;
  for (int i = 1; i <= n; ++i) {
    const Layer& l = layers[i - 1];
    sl.XTOP(i) = l.top;
    sl.XBOT(i) = l.bot;
    sl.KSOIL(i) = l.code;
    sc.SCDEPTH(2 * i - 1) = sc.SCWDEPTH(2 * i - 1) = l.top;
    sc.SCDEPTH(2 * i) = sc.SCWDEPTH(2 * i) = l.bot;
  }
}

// Calls put(k, layer) for both soil-curve points k of every layer (2i - 1 at the top of
// layer i, 2i at its bottom), to fill the value columns of layers with constant values.
template <class Layer, class Put>
void for_each_soil_point(const std::vector<Layer>& layers, Put&& put) {
  for (int i = 1; i <= static_cast<int>(layers.size()); ++i) {
    for (int k : {2 * i - 1, 2 * i}) put(k, layers[i - 1]);
  }
}

}  // namespace trelk::testutil
