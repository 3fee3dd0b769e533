// Small soil profiles and pile types built directly in a run context, and the two report
// channels the soil lookups write their warnings to, opened on files of a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/tables.hpp"
#include "run/context.hpp"

namespace soiltest {

inline constexpr int kRuntimeFile = 10;
inline constexpr int kResultsFile = 16;

struct Layer {
  double top, bot;
  int code;
};

// Layers from the top; both curves get two points per layer at the layer's top and bottom.
inline void set_profile(trelk::RunContext& ctx, const std::vector<Layer>& layers) {
  auto& sl = ctx.soillayers;
  auto& sc = ctx.soilcurves;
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

// Point values of one curve column, point 1 first.
inline void set_column(trelk::model::FixedArray<double, 1, trelk::model::kMaxSoilPoints>& col,
                       const std::vector<double>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) col(static_cast<int>(i) + 1) = v[i];
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream is(text);
  while (std::getline(is, line)) out.push_back(line);
  return out;
}

// A run context with the results and runtime files open in a fresh folder.
class SoilFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "soilXXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    ASSERT_EQ(ctx.units.open(kResultsFile, dir_ + "/results.out", trelk::io::Access::Write), 0);
    ASSERT_EQ(ctx.units.open(kRuntimeFile, dir_ + "/runtime.out", trelk::io::Access::Write), 0);
  }
  // Closes both files and returns their contents.
  std::string results() {
    ctx.units.close(kResultsFile);
    return read_file(dir_ + "/results.out");
  }
  std::string runtime() {
    ctx.units.close(kRuntimeFile);
    return read_file(dir_ + "/runtime.out");
  }

  trelk::RunContext ctx;
  std::string dir_;
};

}  // namespace soiltest
