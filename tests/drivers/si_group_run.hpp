// A 2 x 2 group of 610 mm steel pipes (12.7 mm wall, 18 m, 72 increments unless said, fixed heads,
// spacing 1.524 m) under a rigid 3 x 3 x 1.5 m cap in soft clay over sand, in SI units, as
// an input data file for a whole run: the spatial model (four pile rows) or the planar one
// (two rows of two piles, 1.524 m apart in Z), one load case at the cap origin. The tests
// run it through RUNANALYSIS and read the cap values back from RESULTTABLES.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "drivers/run_numbers.hpp"
#include "run/driver.hpp"
#include "run/run_fixture.hpp"

namespace sigroup {

namespace fs = std::filesystem;
using trelk::testing_run::default_names;
using trelk::testing_run::names_dat;
using trelk::testing_run::snapshot;
using trelk::testutil::write_file;

struct Input {
  int model = 3;            // 2 planar, 3 spatial
  int capopt = 0;           // control value 3, the embedded cap
  std::string caprec;       // the embedded-cap record of section 2 (control value 3 of 2 or more)
  double fx = 0.0, fy = 0.0, fz = 0.0, mz = 0.0;  // the load at the origin (kN, kN m)
  double captol = 1e-5, piletol = 1e-7;
  double ground = 0.0;      // ground line relative to the pile heads (negative above them)
  int kind = 0;             // analysis kind of the case (1: flexibility estimation)
  std::vector<double> levels;  // the load levels of a flexibility estimation
  int increments = 72;      // of the piles
  double first_step = 0.25; // the first load step (fraction of the load)
};

using run_numbers::num;

inline std::string text(const Input& in) {
  const bool spatial = in.model == 3;
  std::ostringstream s;
  s << "SI 2X2 GROUP OF 610 MM STEEL PIPES, 18 M, SOFT CLAY OVER SAND\nTEST\n";
  s << "SECTION 1\n2 " << in.model << " " << in.capopt << " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s << "SECTION 2\n3.0 3.0 1.5 0.0 0.0 0\n";
  if (!in.caprec.empty()) s << in.caprec << "\n";
  s << "SECTION 3\n1 0 0 1 0\n0 0 0 1 0 100 100\n";
  s << num(in.captol) << " " << num(in.piletol) << " " << num(in.first_step) << " 0.01\nCASE ONE\n";
  s << "1 " << in.kind << " 1 0 0 0 0 0\n2 5 1.0 0 0.0 0.0 0 0 0 0 0\n0\n1 1 23*0\n1\n";
  // The concentrated load: X, Y and the moment about Z first (spatial: then Z, MY, MX).
  if (spatial) {
    s << num(in.fx) << " " << num(in.fy) << " " << num(in.mz) << " " << num(in.fz) << " 0 0 0 0 0\n";
  } else {
    s << num(in.fx) << " " << num(in.fy) << " " << num(in.mz) << " 0 0 0 0 0 0\n";
  }
  s << "0\n" << in.levels.size() << "\n";
  for (double l : in.levels) s << num(l) << "\n";
  s << "0\n0\n";
  s << "SECTION 4\n0 0 0 1 0\nSECTION 5\n0\nSECTION 6\n0\nSECTION 7\n";
  const double h = 0.762;
  if (spatial) {
    s << "4\n";
    for (const auto& [y, z] : {std::pair{-h, -h}, std::pair{h, -h}, std::pair{h, h}, std::pair{-h, h}}) {
      s << "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n";
      s << "0.0 " << num(y) << " " << num(z) << " 0.0 90.0 0.0 " << num(in.ground) << "\n";
    }
  } else {
    s << "2\n";
    for (double y : {-h, h}) {
      s << "2 2 1 0 0 0 1\n0.0 " << num(2 * h) << " 1.0 1.0 1.0\n";
      s << "0.0 " << num(y) << " 0.0 " << num(in.ground) << "\n";
    }
  }
  s << "SECTION 8\n1\n1 1\n" << in.increments << " 18.0 1\n0.0 18.0 1\n";
  s << "SECTION 9\n1\n0 0 1 0\nSTEEL PIPE 610 X 12.7\n610.0 584.6 0.0 0.0 0.0 0.0 0.0 0.0\n";
  s << "7.7E7 23830.0 1.0633E9 1.0633E9 0.0 1.637E5 1564.0 2466.0 2.0E8 0.0 1916.0 0 1564.0 2466.0 0\n";
  s << "0 0 0.0 0 0 0\nNONE\n";
  const double top = in.ground < 0.0 ? in.ground : 0.0;
  s << "SECTION 10\n2\n1 1\n" << num(top) << " 6.0\n2 9\n";
  s << "8.0 40.0 0.0 0.0 0.0 0.02 0.5 20.0 180.0\n8.0 60.0 0.0 0.0 0.0 0.02 0.5 30.0 270.0\n";
  s << "2 4\n6.0 30.0\n2 9\n10.0 0.0 35.0 24000.0 0.0 0.0 0.0 60.0 4000.0\n";
  s << "10.0 0.0 35.0 24000.0 0.0 0.0 0.0 90.0 6000.0\n";
  s << "SECTION 13\n1\n1\n";
  if (spatial) s << "SECTION 14\n1\n1\n";
  s << "SECTION 17\n0\nSECTION 18\n0\nSECTION 19\n0\n";
  return s.str();
}

// Every file of one run of the input in the folder dir.
inline std::map<std::string, std::string> run(const fs::path& dir, const Input& in, int& status) {
  fs::create_directories(dir);
  write_file(dir / "Names.dat", names_dat(default_names()));
  write_file(dir / "in.dat", text(in));
  auto ctx = std::make_unique<trelk::RunContext>();
  ctx->run.workdir = dir.string();
  ctx->seams.clock = [] { return 1000.0; };
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mday = 1;
  ctx->seams.fixed_time = t;
  status = -1;
  trelk::run::RUNANALYSIS(*ctx, status);
  return snapshot(dir);
}

// The numbers of the line after the first line of text that holds key.
inline std::vector<double> after(const std::string& text, const std::string& key) {
  return run_numbers::numbers_after(text, text.find(key));
}

// The cap values of the last analysis in RESULTTABLES: load and displacement at the origin
// (3 planar, 6 spatial values), and the passive resistance row of an embedded cap.
inline std::vector<double> cap_load(const std::string& tab) {
  return after(tab.substr(tab.rfind("* TABLE L *")), "* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *");
}
inline std::vector<double> cap_disp(const std::string& tab) {
  return after(tab.substr(tab.rfind("* TABLE L *")), "* DISPLACEMENT OF PILE CAP AT ORIGIN *");
}
inline std::vector<double> passive(const std::string& tab) { return after(tab, "* PASSIVE RESISTANCE IN PILE CAP *"); }

// The status lines of the status file after the heading of the load case.
inline std::string status_lines(const std::string& sta) {
  const auto at = sta.find("LOAD CASE :     1\n");
  return at == std::string::npos ? sta : sta.substr(at + 18);
}

}  // namespace sigroup
