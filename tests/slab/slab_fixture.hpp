// A slab solution read from a small input text, as the finite-element driver reads it:
// the input on its channel, the listing and the log on theirs; the title, control and
// time records read first, the arrays sized from the counts, then the input reader.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "slab/records.hpp"
#include "slab/slabctl.hpp"
#include "slab/slabinput.hpp"

namespace trelk::slabtest {

// The text of a fixture file of tests/slab/fixtures.
inline std::string fixture(const std::string& name) {
  return testutil::read_file(std::string(TRELK_SOURCE_DIR) + "/tests/slab/fixtures/" + name);
}

// The lines of a text joined back with line ends, for the messages of failed checks.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The text with its line i (from 0) replaced by the given lines (none: removed).
inline std::string with_line(const std::string& text, std::size_t i, const std::vector<std::string>& repl) {
  std::vector<std::string> lines = testutil::lines_of(text);
  EXPECT_LT(i, lines.size());
  if (i >= lines.size()) return text;
  lines.erase(lines.begin() + static_cast<long>(i));
  lines.insert(lines.begin() + static_cast<long>(i), repl.begin(), repl.end());
  return joined(lines);
}
inline std::string with_line(const std::string& text, std::size_t i, const std::string& repl) {
  return with_line(text, i, std::vector<std::string>{repl});
}
// The text with the given lines inserted before its line i (from 0; the line count
// appends them).
inline std::string with_lines_at(const std::string& text, std::size_t i, const std::vector<std::string>& add) {
  std::vector<std::string> lines = testutil::lines_of(text);
  if (i > lines.size()) i = lines.size();
  lines.insert(lines.begin() + static_cast<long>(i), add.begin(), add.end());
  return joined(lines);
}
// The first n lines of the text.
inline std::string first_lines(const std::string& text, std::size_t n) {
  std::vector<std::string> lines = testutil::lines_of(text);
  if (n < lines.size()) lines.resize(n);
  return joined(lines);
}

struct SlabRead {
  std::string dir;
  std::unique_ptr<RunContext> owned;
  RunContext& ctx;
  slab::Slabsolution sol;
  bool head_ok = false;  // title, control and time records read, arrays allocated
  bool ok = false;       // and the input reader succeeded
  std::string list, log;

  // Reads the input text in a run context of its own; npiles is the pile count of the
  // run's pile-group model.
  explicit SlabRead(const std::string& input, int npiles = 10) : SlabRead(nullptr, input, npiles) {}
  // The same in a run context shared by many readings (a new context costs tens of
  // milliseconds, which the long tables of broken inputs would pay a thousand times).
  SlabRead(RunContext& shared, const std::string& input, int npiles = 10) : SlabRead(&shared, input, npiles) {}
  ~SlabRead() { testutil::remove_dir(dir); }

  std::vector<std::string> list_lines() const { return testutil::lines_of(list); }
  long long diag(int k) const { return sol.DIAGCOUNT(k); }
  bool list_has(const std::string& text) const { return list.find(text) != std::string::npos; }

 private:
  SlabRead(RunContext* shared, const std::string& input, int npiles)
      : owned(shared ? nullptr : std::make_unique<RunContext>()), ctx(shared ? *shared : *owned) {
    dir = testutil::make_temp_dir("trelk_slab_");
    const std::string in = dir + "/slab.inp";
    testutil::write_file(in, input);
    ctx.run.numconst.npiles = npiles;
    EXPECT_EQ(ctx.run.units.open(slab::sch::INPUT, in, io::Access::Read), 0);
    EXPECT_EQ(ctx.run.units.open(slab::sch::SLABLIST, dir + "/slab.lst", io::Access::Write), 0);
    EXPECT_EQ(ctx.run.units.open(slab::sch::SLABLOG, dir + "/slab.log", io::Access::Write), 0);
    head_ok = slab::read_slab_head(ctx, sol) && slab::allocate_slab_arrays(ctx, sol);
    ok = head_ok && slab::SLABINPUT(ctx, sol);
    ctx.run.units.close(slab::sch::INPUT);
    ctx.run.units.close(slab::sch::SLABLIST);
    ctx.run.units.close(slab::sch::SLABLOG);
    list = testutil::read_file(dir + "/slab.lst");
    log = testutil::read_file(dir + "/slab.log");
  }
};

// A mesh of 8-node elements laid out as the slab model writer lays out the cap: ny by nz
// elements over a rectangle of ny by nz units, rows of nodes running along x, the next
// row one half unit further in y; corners first and then mid-sides, counter-clockwise.
struct Quad8Mesh {
  std::vector<std::pair<double, double>> nodes;
  std::vector<std::vector<int>> elems;
};

inline Quad8Mesh quad8_mesh(int ny, int nz, double x0 = 0.0) {
  Quad8Mesh m;
  for (int r = 0; r <= 2 * nz; ++r) {
    const double y = 0.5 * r;
    if (r % 2 == 0) {
      for (int i = 0; i <= 2 * ny; ++i) m.nodes.emplace_back(x0 + 0.5 * i, y);
    } else {
      for (int i = 0; i <= ny; ++i) m.nodes.emplace_back(x0 + 1.0 * i, y);
    }
  }
  for (int j = 1; j <= nz; ++j) {
    for (int i = 1; i <= ny; ++i) {
      const int b = 1 + (j - 1) * (3 * ny + 2) + 2 * (i - 1);
      const int t = b + 3 * ny + 2;
      const int mid = (j - 1) * (3 * ny + 2) + 2 * ny + 1 + i;
      m.elems.push_back({b, b + 2, t + 2, t, b + 1, mid + 1, t + 1, mid});
    }
  }
  return m;
}

// The input text of such a mesh, its first node at (x0, 0), with one material and no
// loads, springs or piles.
inline std::string quad8_input(int ny, int nz, double x0 = 0.0) {
  const Quad8Mesh m = quad8_mesh(ny, nz, x0);
  std::ostringstream o;
  o << " MESH\n" << m.nodes.size() << ' ' << m.elems.size() << " 1 8 2 0 0 0 0 0 0 0 0 0 0 1\n";
  o << "1.0 0.0 1.0 0.1 10 0.001\n";
  for (std::size_t e = 0; e < m.elems.size(); ++e) {
    o << e + 1 << ' ' << e + 1 << " 1";
    for (int n : m.elems[e]) o << ' ' << n;
    o << '\n';
  }
  for (std::size_t n = 0; n < m.nodes.size(); ++n) {
    o << n + 1 << ' ' << n + 1 << ' ' << m.nodes[n].first << ' ' << m.nodes[n].second << '\n';
  }
  o << "1 3.0E+06 0.2 1.5\n";
  return o.str();
}

}  // namespace trelk::slabtest
