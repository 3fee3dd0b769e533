#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "common/golden.hpp"
#include "core/status.hpp"
#include "report/spatial/envewr.hpp"
#include "report_fixture.hpp"
#include "run/inputedit.hpp"
#include "common/refusal_words.hpp"

using namespace trelk;
using namespace trelk::report;

namespace {

using testutil::lines_of;

std::string fixture(const std::string& name) {
  return testutil::read_file(std::string(TRELK_SOURCE_DIR) + "/tests/report/spatial/fixtures/" + name);
}

// The number a printed field stands for (blanks dropped, an E put before an exponent sign
// that has no letter).
double printed_value(const std::string& field) {
  std::string t;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !t.empty() && t.back() != 'E' && t.back() != 'e') t.push_back('E');
    t.push_back(c);
  }
  return std::strtod(t.c_str(), nullptr);
}

int count(const std::string& text, const std::string& what) {
  int k = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++k;
  return k;
}

// A 3-1-2 rotation of the pile axes: R maps pile-axis components to global ones.
struct Rot {
  double m[3][3];
  Rot(double a, double b, double c) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    const double A[3][3] = {{ca, -sa, 0}, {sa, ca, 0}, {0, 0, 1}};
    const double B[3][3] = {{1, 0, 0}, {0, cb, -sb}, {0, sb, cb}};
    const double C[3][3] = {{cc, 0, sc}, {0, 1, 0}, {-sc, 0, cc}};
    double AB[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) AB[i][j] += A[i][k] * B[k][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        m[i][j] = 0.0;
        for (int k = 0; k < 3; ++k) m[i][j] += AB[i][k] * C[k][j];
      }
  }
  void apply(const double* x, double* y) const {
    for (int i = 0; i < 3; ++i) y[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  }
};

class Envewr : public testreport::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 19}, ".txt"));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ".txt");
    ctx->run.units.close(13);  // the report opens it itself by its name
    ctx->run.ompctl.THRLIMIT = 0;
    ctx->run.anlctl.axvarflag = 1;
    ctx->state.casecount.caseno = 1;
    ctx->state.casecount.combno = 0;
    for (int q = 1; q <= 25; ++q) {
      edit_input(*ctx).caseset.lcase(1).resultsel(q) = 1;
      edit_input(*ctx).runcount.envcasesel(q) = 1;
      edit_input(*ctx).runcount.envcombsel(q) = 1;
    }
  }

  // n piles of one type of `inc` increments of length h. Pile i's head values are those
  // of pile-axis vectors turned to global axes by a rotation that depends on i, so each
  // pair of triples has the same length in both systems; node values depend on pile,
  // node and quantity. The envelope arrays get the current values scaled by 0.5 (min)
  // and 2 (max).
  void build(int n, int inc, double h) {
    auto& a = ctx->run.arrays;
    ctx->run.numconst.npiles = n;
    ctx->tables.piletypes.PTNINC(1) = inc;
    ctx->tables.piletypes.PTINCLEN(1) = h;
    for (int i = 1; i <= n; ++i) {
      a.PILEPROP(i) = 1;
      a.PILELSUSER(i) = 0;
      const Rot r(0.3 * i, 0.2 - 0.05 * i, 0.7);
      const double ld[6] = {0.01 * i, -0.125, 0.0375, 1.5e-3, -2.5e-4 * i, 7.5e-4};
      const double lf[6] = {125000.0 * i, -4500.0, 2250.0, 3.0e5, -1.25e6, 8.0e5 + i};
      double gd[6], gf[6];
      r.apply(ld, gd);
      r.apply(ld + 3, gd + 3);
      r.apply(lf, gf);
      r.apply(lf + 3, gf + 3);
      for (int k = 1; k <= 6; ++k) {
        a.PHEADVAL1(i, k) = ld[k - 1];
        a.PHEADVAL1(i, 6 + k) = lf[k - 1];
        a.PHEADVAL2(i, k) = gd[k - 1];
        a.PHEADVAL2(i, 6 + k) = gf[k - 1];
      }
      a.PHEADVAL2(i, 13) = 2500.0 + i;
      a.PHEADVAL1(i, 13) = -1.0;  // never printed: the stress is the global one
      for (int s = 4; s <= inc + 4; ++s)
        for (int q = 1; q <= 29; ++q) a.NODERES(i, s, q) = (q <= 8 ? 1e-3 : 100.0) * (q + 0.5 * s) * (i % 2 ? 1 : -1);
      for (int k = 1; k <= 13; ++k) {
        a.PHEADMIN2(i, k) = 0.5 * a.PHEADVAL2(i, k);
        a.PHEADMIN1(i, k) = 0.5 * a.PHEADVAL1(i, k);
        a.PHEADMAX2(i, k) = 2.0 * a.PHEADVAL2(i, k);
        a.PHEADMAX1(i, k) = 2.0 * a.PHEADVAL1(i, k);
      }
      for (int s = 1; s <= model::kNodeSlots; ++s)
        for (int q = 1; q <= 29; ++q) {
          a.NODERESA(i, s, q) = 0.5 * a.NODERES(i, s, q);
          a.NODERESB(i, s, q) = 2.0 * a.NODERES(i, s, q);
        }
    }
    for (int k = 1; k <= 6; ++k) {
      ctx->state.capenv.CAPPMAX(k) = 1000.0 * k;
      ctx->state.capenv.CAPPMIN(k) = -1500.0 * k;
      ctx->state.capenv.CAPUMAX(k) = 0.01 * k;
      ctx->state.capenv.CAPUMIN(k) = -0.02 * k;
    }
  }

  std::string scratch() { return testutil::read_file(testutil::channel_path(dir_, 13, ".txt")); }
};

// Per print option and series: what RESULTSFILE receives of each pile, and that the
// other files are written in full whatever the option.
struct PrintCase {
  int series, kind, printopt, step;
  int headtables, alongtables, depthrows;  // per pile
};

class EnvewrPrint : public Envewr, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(EnvewrPrint, TablesByPrintOption) {
  const PrintCase c = GetParam();
  units(1, 1);
  build(3, 10, 12.0);
  if (c.series == 0) {
    ctx->state.reportwords.PRINTOPT = c.printopt;
    ctx->state.reportwords.PRINTSTEP = c.step;
  } else if (c.series == 1) {
    edit_input(*ctx).runcount.envcaseprint = c.printopt;
    edit_input(*ctx).runcount.envcasestep = c.step;
  } else {
    edit_input(*ctx).runcount.envcombprint = c.printopt;
    edit_input(*ctx).runcount.envcombstep = c.step;
    ctx->state.casecount.combno = 2;
  }
  ENVEWR(*ctx, c.series, c.kind);
  EXPECT_EQ(ctx->state.reportwords.status, 0);

  const std::string r16 = text(16), r14 = text(14);
  if (c.series == 0 && c.printopt == 0) { EXPECT_EQ(r16, ""); }
  EXPECT_EQ(count(r16, "THE GLOBAL STRUCTURAL COORDINATE SYSTEM"), 3 * c.headtables);
  EXPECT_EQ(count(r16, "       ---------------------------------------\n"), 2 * 3 * c.headtables);
  EXPECT_EQ(count(r16, "* EFFECTS FOR LATERALLY LOADED PILE *"), 3 * c.alongtables);
  // Depth rows: the lines after the row of asterisks of a heading, up to the next
  // heading or pile table (which start with empty lines).
  int rows = 0;
  bool in_rows = false;
  for (const auto& l : lines_of(r16)) {
    if (l.find("**********") != std::string::npos) {
      in_rows = true;
      continue;
    }
    if (l.empty()) in_rows = false;
    if (in_rows) ++rows;
  }
  EXPECT_EQ(rows, 3 * c.alongtables * c.depthrows);

  // RESULTTABLES: the TABLE M record and every pile's block with 11 node records.
  EXPECT_EQ(count(r14, "\n* TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n") +
                (r14.rfind("* TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n", 0) == 0 ? 1 : 0),
            1);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(count(r14, "* PILE GROUP *     " + std::to_string(i) + "\n"), 1);
  EXPECT_EQ(count(r14, "       * PILE TOP DISP. AND REACT. GLOBAL\n"), 3);
  EXPECT_EQ(count(r14, "       * PILE TOP DISP. AND REACT. LOCAL\n"), 3);
  EXPECT_EQ(count(r14, "        * EFFECTS FOR LATERALLY LOADED PILE *   \n"), 3);
  // The summary tables are complete whatever the print option: the last table's extreme
  // lines end SUMMARYFILE and SUMMARYSCR, each pile has its row in the maximum table.
  const std::string r18 = text(18), r30 = text(30);
  const std::size_t maxat = r18.find("       * MAXIMUM VALUES AND LOCATIONS *\n");
  ASSERT_NE(maxat, std::string::npos);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(count(r18.substr(maxat), "\n        " + std::to_string(i) + " "), 1);
  EXPECT_NE(lines_of(r18).back().find("Pile N.  "), std::string::npos);
  const auto scr = lines_of(r30);
  ASSERT_GE(scr.size(), 2u);
  EXPECT_EQ(scr[scr.size() - 2].rfind("      Max. ", 0), 0u);
  // PILESCRATCH: eight rows per pile, the blocks in pile order.
  const auto sl = lines_of(scratch());
  ASSERT_EQ(sl.size(), 24u);
  for (int i = 1; i <= 3; ++i) {
    for (int r = 0; r < 4; ++r) EXPECT_EQ(sl[8 * (i - 1) + r].substr(5, 6), "     " + std::to_string(i));
    EXPECT_EQ(sl[8 * (i - 1) + 4].substr(1, 8), "       " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, EnvewrPrint,
    ::testing::Values(
        // series 0: option 0 nothing, 1 both tables (every node of interval 1), 2 both
        // tables every m-th node (nodes 0, 4, 8 of 10).
        PrintCase{0, 0, 0, 1, 0, 0, 0}, PrintCase{0, 0, 1, 2, 1, 1, 6}, PrintCase{0, 0, 2, 4, 1, 1, 3},
        // load-case envelopes as series 0
        PrintCase{1, 1, 0, 2, 0, 0, 0}, PrintCase{1, 2, 1, 2, 1, 1, 6}, PrintCase{1, 1, 2, 20, 1, 1, 2},
        // combination envelopes: option 1 the pile-head table alone
        PrintCase{2, 1, 0, 2, 0, 0, 0}, PrintCase{2, 2, 1, 2, 1, 0, 0}, PrintCase{2, 1, 2, 2, 1, 1, 6}));

// The four envelope reports leave the markers 1, 2, 1, 2 in STATUSFILE, each with its
// envelope line and the line of completion.
TEST_F(Envewr, FourEnvelopeMarkersInOrder) {
  units(2, 0);
  build(2, 4, 0.5);
  ENVEWR(*ctx, 1, 1);
  ENVEWR(*ctx, 1, 2);
  ctx->state.casecount.combno = 1;
  ENVEWR(*ctx, 2, 1);
  ENVEWR(*ctx, 2, 2);
  EXPECT_EQ(text(19),
            "LOAD CASE ENV : 1\n"
            "      MINIMUM ENVELOPE\n"
            "    1 CALCULATED AND PRINTED\n"
            "LOAD CASE ENV : 2\n"
            "      MAXIMUM ENVELOPE\n"
            "    1 CALCULATED AND PRINTED\n"
            "LOAD COMB. ENV : 1\n"
            "      MINIMUM ENVELOPE\n"
            "    1 CALCULATED AND PRINTED\n"
            "LOAD COMB. ENV : 2\n"
            "      MAXIMUM ENVELOPE\n"
            "    1 CALCULATED AND PRINTED\n");
  const std::string r14 = text(14);
  EXPECT_EQ(count(r14, "LOAD CASE ENV : 1\n"), 1);
  EXPECT_EQ(count(r14, "LOAD COMB. ENV : 2\n"), 1);
  const std::string r18 = text(18);
  EXPECT_EQ(count(r18, "\n\n\n     LOAD COMB. ENV : 1\n     COMB. NAME     : MINIMUM ENVELOPE\n"), 1);
  EXPECT_EQ(count(r18, "* TABLE M *   COMPUTATION ON INDIVIDUAL PILE"), 4);
  EXPECT_EQ(count(text(30), "\n     * TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n"), 4);
}

// Golden envelope heading and TABLE L, checked by hand against the templates: the
// maximum over the load cases in US customary units with kips. RESULTSFILE shows the cap
// loads in kips (1000 lb -> 1.0000 kip), SUMMARYFILE the same with 4 digits in 19
// columns, RESULTTABLES the pounds as stored with 8 digits.
TEST_F(Envewr, GoldenEnvelopeHeadingAndTableL) {
  units(1, 1);
  build(0, 4, 12.0);
  ENVEWR(*ctx, 1, 2);
  EXPECT_EQ(text(16), fixture("envewr_env_results.txt"));
  EXPECT_TRUE(golden::matches("report/spatial/fixtures/envewr_env_summary.txt", text(18)));
  EXPECT_EQ(text(14), fixture("envewr_env_tables.txt"));
  // SUMMARYSCR: the TABLE M heading, then the summary tables of no piles.
  EXPECT_TRUE(golden::matches("report/spatial/fixtures/envewr_env_summaryscr.txt", text(30)));
  EXPECT_EQ(scratch(), "");  // no piles: an empty scratch file
}

// Golden pile tables of one pile in SI, print option 2 with node interval 2 (nodes 0, 2,
// 4 of 4), checked by hand against the templates.
TEST_F(Envewr, GoldenPileTables) {
  units(2, 0);
  build(1, 4, 0.5);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->state.reportwords.PRINTSTEP = 2;
  ENVEWR(*ctx, 0, 0);
  EXPECT_EQ(text(16), fixture("envewr_pile_results.txt"));
  EXPECT_EQ(text(14), fixture("envewr_pile_tables.txt"));
}

// Forces, moments, displacements and rotations have the same length in global and in
// pile axes in every PILESCRATCH block and every RESULTTABLES block.
TEST_F(Envewr, MagnitudesAgreeBetweenAxisSystems) {
  units(1, 0);
  build(4, 6, 12.0);
  for (int kind = 0; kind <= 2; ++kind) {
    ENVEWR(*ctx, kind == 0 ? 0 : 1, kind);
    const auto sl = lines_of(scratch());
    ASSERT_EQ(sl.size(), 32u);
    auto norm3 = [](const std::vector<double>& v, int from) {
      return std::sqrt(v[from] * v[from] + v[from + 1] * v[from + 1] + v[from + 2] * v[from + 2]);
    };
    for (int i = 0; i < 4; ++i) {
      for (int r = 0; r < 2; ++r) {  // displacements (R1, R3), forces (R2, R4)
        std::vector<double> g, l;
        for (int k = 0; k < 6; ++k) {
          const std::size_t at = static_cast<std::size_t>(17 + 14 * k);
          g.push_back(printed_value(sl[8 * i + r].substr(at, 12)));
          l.push_back(printed_value(sl[8 * i + r + 2].substr(at, 12)));
        }
        for (int t = 0; t < 6; t += 3) EXPECT_NEAR(norm3(g, t), norm3(l, t), 2e-4 * norm3(l, t)) << kind << i << r;
      }
    }
    // RESULTTABLES: record 3 (global) and 5 (local) of every block.
    const auto tl = lines_of(text(14));
    int blocks = 0;
    for (std::size_t j = 0; j < tl.size(); ++j) {
      if (tl[j].rfind("* PILE GROUP *", 0) != 0) continue;
      ++blocks;
      const std::string& G = tl[j + 2];
      const std::string& L = tl[j + 4];
      std::vector<double> g, l;
      for (int k = 0; k < 6; ++k) {
        g.push_back(printed_value(G.substr(static_cast<std::size_t>(5 + 17 * k), 15)));
        l.push_back(printed_value(L.substr(static_cast<std::size_t>(5 + 17 * k), 15)));
      }
      for (int k = 0; k < 6; ++k) {
        g.push_back(printed_value(G.substr(static_cast<std::size_t>(112 + 17 * k), 15)));
        l.push_back(printed_value(L.substr(static_cast<std::size_t>(112 + 17 * k), 15)));
      }
      for (int t = 0; t < 12; t += 3) EXPECT_NEAR(norm3(g, t), norm3(l, t), 2e-7 * norm3(l, t)) << kind << t;
      EXPECT_EQ(G.substr(214, 15), L.substr(214, 15));  // the same stress in both
    }
    EXPECT_EQ(blocks, 4);
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {14}, ".txt"));
  }
}

// The files are byte-identical with one thread, with two and with the default count.
TEST_F(Envewr, SameFilesWithAnyThreadCount) {
  units(1, 1);
  build(40, 30, 12.0);
  ctx->state.reportwords.PRINTOPT = 2;
  ctx->state.reportwords.PRINTSTEP = 3;
  struct Run {
    int procs;  // 0: the threading run time's count
    int team;   // team size the rule must choose (0: not checked)
  };
  std::vector<std::vector<std::string>> out;
  for (const Run r : {Run{1, 1}, Run{3, 2}, Run{0, 0}}) {
    ctx->seams.procs = r.procs ? std::function<int()>([p = r.procs] { return p; }) : std::function<int()>();
    const std::string ext = ".p" + std::to_string(r.procs);
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {14, 16, 18, 19, 30}, ext));
    ctx->run.filenames.records(17) = testutil::channel_path(dir_, 13, ext);
    ENVEWR(*ctx, 0, 0);
    ENVEWR(*ctx, 1, 1);
    if (r.team) { EXPECT_EQ(ctx->run.threadctl.nthreads, r.team); }
    ctx->run.units.close_all();
    std::vector<std::string> files;
    for (int ch : {13, 14, 16, 18, 19, 30}) files.push_back(testutil::read_file(testutil::channel_path(dir_, ch, ext)));
    EXPECT_GT(files[0].size(), 1000u);
    EXPECT_GT(files[2].size(), 1000u);
    // The summary tables of both reports, the along-pile maxima last.
    EXPECT_EQ(count(files[3], "       * MAXIMUM VALUES AND LOCATIONS *\n"), 2);
    EXPECT_EQ(count(files[5], "      Max. "), 2);
    out.push_back(files);
  }
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(out[0], out[2]);
  EXPECT_GE(ctx->run.ompctl.NTHREADSMAX, 2);  // two threads did run
}

// The wall time of the pile regions goes to PRTTIME, added to what it held.
TEST_F(Envewr, RegionTimeAddedToPrintTime) {
  units(2, 0);
  build(5, 2, 0.5);
  double now = 0.0;
  ctx->seams.clock = [&now] { return now += 0.25; };  // each reading a quarter second later
  ctx->run.ompctl.PRTTIME = 10.0;
  ENVEWR(*ctx, 0, 0);
  EXPECT_DOUBLE_EQ(ctx->run.ompctl.PRTTIME, 10.0 + 0.25);
}

// A scratch file that cannot be opened, or that takes no byte: the file-error status for
// the caller, the message in RUNTIMEFILE, and no later table.
TEST_F(Envewr, ScratchFailureEndsTheReport) {
  struct Case {
    std::string path;
    const char* what;
  };
  const std::vector<Case> cases = {{dir_ + "/no/such/folder/scratch.txt", "OPENED"}, {"", "OPENED"}};
  for (const Case& c : cases) {
    units(2, 0);
    build(2, 4, 0.5);
    ctx->state.reportwords.status = 0;
    ctx->state.reportwords.PRINTOPT = 2;
    ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10, 14, 16}, ".txt"));
    ctx->run.filenames.records(17) = c.path;
    ENVEWR(*ctx, 0, 0);
    EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError) << c.path;
    const std::string rt = text(10);
    EXPECT_NE(rt.find("     **** FILE ERROR ****\n"), std::string::npos);
    EXPECT_NE(rt.find(std::string("     THE PILE SCRATCH FILE CANNOT BE ") + c.what + ": " + c.path + "\n"),
              std::string::npos);
    EXPECT_EQ(text(14), "* TABLE M *   COMPUTATION ON INDIVIDUAL PILE\n");
    EXPECT_EQ(text(16), "");
  }
}

// A scratch file that takes nothing more (a full disk: here the units' bound on that
// file) is said when it is written; a device under its name (/dev/full) is refused where
// it is opened.
TEST_F(Envewr, ScratchWriteFailureIsReported) {
  units(2, 0);
  build(2, 4, 0.5);
  const std::string full = dir_ + "/full.txt";
  ctx->run.filenames.records(17) = full;
  ctx->run.units.limit_writes(0, full);
  ENVEWR(*ctx, 0, 0);
  ctx->run.units.limit_writes(-1);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_NE(text(10).find("     THE PILE SCRATCH FILE CANNOT BE WRITTEN: " + full + "\n"), std::string::npos) << text(10);
  EXPECT_FALSE(ctx->run.units.is_open(13));

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ctx->state.reportwords.status = 0;
  ASSERT_TRUE(testutil::open_channels(*ctx, dir_, {10}, ".txt"));
  ctx->run.filenames.records(17) = "/dev/full";
  ENVEWR(*ctx, 0, 0);
  EXPECT_EQ(ctx->state.reportwords.status, kStatusFileError);
  EXPECT_NE(text(10).find("     THE PILE SCRATCH FILE CANNOT BE OPENED: /dev/full" + testutil::device_refusal() + "\n"), std::string::npos)
      << text(10);
  EXPECT_FALSE(ctx->run.units.is_open(13));
}

}  // namespace

namespace {

// US customary units with the force-unit switch: the pile-head forces, moments and stress
// of RESULTSFILE and PILESCRATCH are in kips, those of RESULTTABLES in pounds as stored;
// displacements are never converted.
TEST_F(Envewr, KipsInResultsAndScratchPoundsInTables) {
  units(1, 1);
  build(1, 4, 12.0);
  ctx->state.reportwords.PRINTOPT = 1;
  ENVEWR(*ctx, 0, 0);
  const auto r16 = lines_of(text(16));
  const auto r14 = lines_of(text(14));
  const auto r13 = lines_of(scratch());
  std::size_t j = 0;
  while (j < r16.size() && r16[j].find(" FOR. X,KIP") == std::string::npos) ++j;
  ASSERT_LT(j + 1, r16.size());
  std::size_t d = 0;
  while (d < r16.size() && r16[d].find(" DISP. X,IN") == std::string::npos) ++d;
  ASSERT_LT(d + 1, r16.size());
  ASSERT_GE(r14.size(), 4u);
  const std::string& G = r14[3];  // TABLE M, PILE GROUP, GLOBAL heading, global record
  for (int k = 0; k < 6; ++k) {
    const double kip = printed_value(r16[j + 1].substr(static_cast<std::size_t>(3 + 13 * k), 13));
    const double lb = printed_value(G.substr(static_cast<std::size_t>(112 + 17 * k), 15));
    EXPECT_NEAR(kip * 1000.0, lb, 1e-3 * std::fabs(lb)) << k;
    const double sk = printed_value(r13[1].substr(static_cast<std::size_t>(17 + 14 * k), 12));
    EXPECT_NEAR(sk * 1000.0, lb, 1e-4 * std::fabs(lb)) << k;
    const double din = printed_value(r16[d + 1].substr(static_cast<std::size_t>(3 + 13 * k), 13));
    const double dtab = printed_value(G.substr(static_cast<std::size_t>(5 + 17 * k), 15));
    EXPECT_NEAR(din, dtab, 1e-3 * std::fabs(dtab)) << k;
  }
  EXPECT_EQ(G.substr(214, 15), "     2501.00000");
  EXPECT_NE(text(16).find("          2.5010 \n"), std::string::npos);  // the stress in kips
}

}  // namespace
