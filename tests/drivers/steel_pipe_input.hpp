// Input data files of small groups of 610 mm steel pipes (12.7 mm wall, 30 m unless said,
// two increments a metre, fixed heads, SI units) in one soil layer from the surface to 40 m (effective unit weight 8 kN/m3,
// cohesion 30 kPa at the top and 60 kPa at 40 m, e50 from the soft-clay default), for
// whole runs: the spatial model (one row per pile) or the planar one (rows that may stand
// for several piles), one load case of one concentrated load at the origin, optionally
// with a soil movement along Y or Z over a depth range, and the analysis kind and load
// levels of a stiffness estimation. The tests run it through RUNANALYSIS in a RunFolder
// and read the cap values back from the compact result tables.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/run_numbers.hpp"

namespace steel_pipe_input {

struct Input {
  int model = 3;        // 2 planar, 3 spatial
  int code = 1;         // soil-model code of the layer
  double length = 30.0;  // of the piles (m), a whole number of half metres
  int grpopt = 0;       // group-factor option (control value 8)
  int beyond = 0;       // beyond the end of a curve (control value 19): 1 capacity reached
  // The p- and y-multipliers of every pile row along Y and along Z (group-factor options 2
  // and 4 mix them).
  double pmy = 1.0, ymy = 1.0, pmz = 1.0, ymz = 1.0;
  double fx = 0.0, fy = 0.0, fz = 0.0, mx = 0.0;  // the load at the origin (kN, kN m)
  double captol = 1e-5, piletol = 1e-7, first_step = 1.0;
  // Soil movement: along Y (sy) or Z (sz), uniform from depth top to depth bottom (m).
  double sy = 0.0, sz = 0.0, top = 0.0, bottom = 0.0;
  int kind = 0;                  // analysis kind (11: stiffness at load levels)
  std::vector<double> levels;    // the level list of an estimation
  // Pile heads (Y, Z); a planar row takes Y and stands for nrow piles.
  std::vector<std::pair<double, double>> heads{{0.0, 0.0}};
  int nrow = 1;
};

using run_numbers::num;

inline std::string text(const Input& in) {
  const bool spatial = in.model == 3;
  const bool moves = in.sy != 0.0 || in.sz != 0.0;
  std::ostringstream s;
  s << "STEEL PIPES 610 MM, 30 M, FIXED HEADS, ONE CLAY LAYER\nSI UNITS\n";
  s << "SECTION 1\n2 " << in.model << " 0 0 0 0 0 " << in.grpopt << " 0 0 0 0 0 0 0 0 0 0 " << in.beyond
    << " 0 0 0 0 0\n";
  s << "SECTION 2\n5.0 5.0 1.5 0.0 0.0 0\n";
  s << "SECTION 3\n1 0 0 1 0\n0 0 0 1 0 100 100\n";
  s << num(in.captol) << " " << num(in.piletol) << " " << num(in.first_step) << " 0.01\nCASE ONE\n";
  s << "1 " << in.kind << " 0 0 0 0 0 0\n2 1 1.0 0 0.0 0.0 0 0 0 0 0\n0\n25*1\n";
  s << "1\n" << num(in.fx) << " " << num(in.fy) << " 0.0 " << num(in.fz) << " 0.0 " << num(in.mx)
    << " 0.0 0.0 0.0\n0\n";
  s << in.levels.size() << "\n";
  for (double l : in.levels) s << num(l) << "\n";
  s << "0\n";
  if (moves) {
    s << "1\n0 0 1 " << in.heads.size() << " 1 " << (in.sy != 0.0 ? 1 : 0) << " 1.0 " << (in.sz != 0.0 ? 1 : 0)
      << " 1.0\n";
  } else {
    s << "0\n";
  }
  s << "SECTION 4\n0 0 0 1 0\nSECTION 5\n0\n";
  const double sm = in.sy != 0.0 ? in.sy : in.sz;
  if (moves) {
    s << "SECTION 6\n1\n2\n" << num(in.top) << " " << num(sm) << "\n" << num(in.bottom) << " " << num(sm) << "\n";
  } else {
    s << "SECTION 6\n0\n";
  }
  s << "SECTION 7\n" << in.heads.size() << "\n";
  for (const auto& [y, z] : in.heads) {
    if (spatial) {
      s << "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 " << num(in.pmy) << " " << num(in.ymy) << " " << num(in.pmz) << " "
        << num(in.ymz) << " 1.0\n0.0 " << num(y) << " " << num(z) << " 0.0 90.0 0.0 0.0\n";
    } else {
      s << "2 " << in.nrow << " 1 0 0 0 1\n0.0 2.0 1.0 1.0 1.0\n0.0 " << num(y) << " 0.0 0.0\n";
    }
  }
  s << "SECTION 8\n1\n1 1\n" << static_cast<int>(2.0 * in.length + 0.5) << " " << num(in.length) << " 1\n0.0 "
    << num(in.length) << " 1\n";
  s << "SECTION 9\n1\n0 0 1 0\nSTEEL PIPE 610 X 12.7\n610.0 584.6 0.0 0.0 0.0 0.0 0.0 0.0\n";
  s << "77.0E6 23831.0 1.0633E9 1.0633E9 0.0 1.6375E5 1563.0 2470.0 200.0E6 0.0 1916.0 0 1563.0 2470.0 0\n";
  s << "0 0 0.0 0 0 0\nNONE\n";
  s << "SECTION 10\n1\n1 " << in.code << "\n0.0 40.0\n2 9\n";
  s << "8.0 30.0 30.0 20000.0 0.0 0.0 0.5 30.0 1000.0\n8.0 60.0 30.0 20000.0 0.0 0.0 0.5 30.0 1000.0\n";
  s << "SECTION 13\n1\n1\n";
  if (spatial) s << "SECTION 14\n1\n1\n";
  s << "SECTION 17\n0\nSECTION 18\n0\nSECTION 19\n0\n";
  return s.str();
}

// The numbers of the line after the last line of text that holds key.
inline std::vector<double> after_last(const std::string& text, const std::string& key) {
  return run_numbers::numbers_after(text, text.rfind(key));
}

// The cap displacement at the origin of the last analysis in the compact result tables
// (3 planar, 6 spatial values).
inline std::vector<double> cap_disp(const std::string& tab) {
  return after_last(tab, "* DISPLACEMENT OF PILE CAP AT ORIGIN *");
}

// The rows after every "PILE TOP DISP. AND REACT. GLOBAL" heading of the compact tables:
// per pile (group or planar row) its head displacements, then its head reactions (FX, FY,
// FZ, MX, MY, MZ in the spatial model).
inline std::vector<std::vector<double>> pile_tops(const std::string& tab) {
  std::vector<std::vector<double>> rows;
  const std::string key = "* PILE TOP DISP. AND REACT. GLOBAL";
  for (auto at = tab.find(key); at != std::string::npos; at = tab.find(key, at + 1))
    rows.push_back(run_numbers::numbers_after(tab, at));
  return rows;
}

}  // namespace steel_pipe_input
