// A reader of the curve file for the tests: the same items from the formatted text or from
// the unformatted records, and the spring blocks parsed into nodes and points.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace curvetest {

// Reads the records in order; the caller says what each record holds.
class CurveReader {
 public:
  CurveReader(const std::string& bytes, bool unformatted) : unf_(unformatted) {
    if (!unformatted) {
      std::string line;
      std::istringstream is(bytes);
      while (std::getline(is, line)) lines_.push_back(line);
      return;
    }
    std::size_t p = 0;
    while (p + 4 <= bytes.size()) {
      std::uint32_t n = 0;
      std::memcpy(&n, bytes.data() + p, 4);
      p += 4;
      if (p + n + 4 > bytes.size()) {
        ADD_FAILURE() << "truncated record";
        break;
      }
      recs_.emplace_back(bytes.data() + p, bytes.data() + p + n);
      p += n;
      std::uint32_t m = 0;
      std::memcpy(&m, bytes.data() + p, 4);
      p += 4;
      EXPECT_EQ(n, m) << "record frame";
    }
  }

  std::size_t count() const { return unf_ ? recs_.size() : lines_.size(); }
  bool done() const { return next_ >= count(); }
  std::string line(std::size_t i) const { return lines_.at(i); }

  // The next record as numbers; layout: 'i' a 4-byte integer, 'd' an 8-byte real (for
  // the formatted form only the count of items is checked).
  std::vector<double> next(const std::string& layout) {
    std::vector<double> v;
    if (done()) {
      ADD_FAILURE() << "no record left, expected " << layout;
      return std::vector<double>(layout.size(), 0.0);
    }
    if (!unf_) {
      std::istringstream is(lines_[next_++]);
      double x;
      while (is >> x) v.push_back(x);
    } else {
      const std::string& r = recs_[next_++];
      std::size_t p = 0;
      for (char c : layout) {
        if (c == 'i') {
          std::int32_t k = 0;
          if (p + 4 <= r.size()) std::memcpy(&k, r.data() + p, 4);
          p += 4;
          v.push_back(k);
        } else {
          double d = 0.0;
          if (p + 8 <= r.size()) std::memcpy(&d, r.data() + p, 8);
          p += 8;
          v.push_back(d);
        }
      }
      EXPECT_EQ(p, r.size()) << "record length for layout " << layout;
    }
    EXPECT_EQ(v.size(), layout.size()) << "items for layout " << layout;
    v.resize(layout.size(), 0.0);
    return v;
  }

 private:
  bool unf_;
  std::vector<std::string> lines_;
  std::vector<std::string> recs_;
  std::size_t next_ = 0;
};

struct Point {
  int k;
  double x, y;
};

struct Node {
  int j = 0;
  double X = 0.0;
  int insoil = 0, npts = 0, kind = 0;
  std::vector<Point> pts;
};

struct Block {
  int pile = 0, nodes = 0, kind = 0;
  std::vector<Node> node;
};

// A spring block: header (pile, nodes, kind), per node its header, its count (three items
// for the lateral springs, two for the axial and torsional) and its points.
inline Block read_springs(CurveReader& r, bool lateral) {
  Block b;
  const auto h = r.next("iii");
  b.pile = static_cast<int>(h[0]);
  b.nodes = static_cast<int>(h[1]);
  b.kind = static_cast<int>(h[2]);
  for (int j = 1; j <= b.nodes; ++j) {
    Node nd;
    const auto nh = r.next("id");
    nd.j = static_cast<int>(nh[0]);
    nd.X = nh[1];
    const auto c = r.next(lateral ? "iii" : "ii");
    nd.insoil = static_cast<int>(c[0]);
    nd.npts = static_cast<int>(c[1]);
    if (lateral) nd.kind = static_cast<int>(c[2]);
    if (nd.insoil == 1) {
      for (int k = 1; k <= nd.npts; ++k) {
        const auto p = r.next("idd");
        nd.pts.push_back({static_cast<int>(p[0]), p[1], p[2]});
      }
    }
    b.node.push_back(nd);
  }
  return b;
}

// A geometry block: header, 4 (planar) or 5 (spatial) value records, NCF segments.
struct Geometry {
  int pile = 0, ncf = 0, kind = 0;
  std::vector<std::vector<double>> values;  // the value records
  std::vector<double> xm;                   // segment midpoints
  std::vector<std::vector<double>> sect;    // section values per segment
};

inline Geometry read_geometry(CurveReader& r, bool spatial) {
  Geometry g;
  const auto h = r.next("iii");
  g.pile = static_cast<int>(h[0]);
  g.ncf = static_cast<int>(h[1]);
  g.kind = static_cast<int>(h[2]);
  if (spatial) {
    for (const char* l : {"d", "ddd", "ddd", "ddd", "ddd"}) g.values.push_back(r.next(l));
  } else {
    for (const char* l : {"d", "dd", "dd", "dd"}) g.values.push_back(r.next(l));
  }
  for (int j = 1; j <= g.ncf; ++j) {
    g.xm.push_back(r.next("id")[1]);
    g.sect.push_back(r.next(spatial ? "dddddd" : "dddd"));
  }
  return g;
}

}  // namespace curvetest
