// Differential test of the formatter against the Fortran runtime of this machine: a
// Fortran program built from a table of templates writes a few thousand random values of
// every magnitude; our formatter must write the same bytes.
//
// Where the system fixes a form that the compiler's runtime does not share, the table
// leaves the case out and says so:
// - negative zero: we print it without a sign, gfortran (by default) with one; no exact
//   -0.0 is drawn (format_test covers it);
// - G at a decade bound: we choose the form by the exactly rounded value, gfortran by a
//   floating-point comparison; they differ only for a double within rounding noise of
//   the bound (G12.5 of 0.999995, see io/numfmt.hpp and the test below). The decade
//   values drawn here lie a relative 1e-9 or more from the bound, on both sides;
// - reuse of a template with more items than descriptors: we restart at the template's
//   start, the Fortran rule restarts at its last top-level group; templates with groups are
//   given exactly as many items as they have descriptors (format_test covers the reuse).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/format.hpp"
#include "tmpdir.hpp"

using namespace trelk::io;
using trelk::testing_io::slurp;
using trelk::testing_io::TempDir;

namespace {

struct Tmpl {
  const char* fmt;    // the template
  const char* kinds;  // one letter per item: i integer, r real, t text
};

// Templates of the kinds the reports use: I, F, E, G with and without 1P, A, X, /, groups.
const Tmpl kTemplates[] = {
    {"(I6)", "i"},
    {"(I2.2,I5.3,I12)", "iii"},
    {"(5X,3I5)", "iii"},
    {"(F10.3)", "r"},
    {"(F8.0,F14.6)", "rr"},
    {"(F6.2,2X,F4.1)", "rr"},
    {"(F20.10)", "r"},
    {"(E12.4)", "r"},
    {"(E10.3,E15.7)", "rr"},
    {"(E9.3)", "r"},
    {"(1PE12.4)", "r"},
    {"(1P,E13.5,E10.2)", "rr"},
    {"(1PE9.2)", "r"},
    {"(E14.4E3)", "r"},
    {"(G12.5)", "r"},
    {"(G10.3,G14.6)", "rr"},
    {"(1P,G12.5)", "r"},
    {"(1P,G15.8)", "r"},
    {"(G12.4,1PG12.4)", "rr"},
    {"(G14.6E3)", "r"},
    {"(5X,I6,6X,1P,6(G12.5,2X))", "irrrrrr"},
    {"(/,5X,'LENGTH,YY    ( ',A2,' ) = ',1P,G12.4)", "tr"},
    {"(A,2X,A5,A10,'|')", "ttt"},
    {"('N=',I3,2X,F7.2)", "iririr"},  // reused from the start: no groups
    {"(I5,' KIPS',I5,' FT')", "i"},      // stops at the second I
    {"(/,/,5X,'* THE LOADING IS CYCLIC *',/,/,5X,'NO. OF CYCLES =',F10.0)", "r"},
    {"(3X,'A',2X,F9.4,4X)", "r"},
    {"(F12.4,/,1PE12.4,/)", "rr"},
    {"(2(I3,1X,E11.4),'|')", "irir"},
    {"(8X,'CURVE',I3,6X,'        AXIAL LOAD ',3X,E10.3,A4)", "irt"},
    {"(D12.4)", "r"},
    {"(1P,D13.5,D10.2)", "rr"},
    {"(2(D11.3,1X))", "rr"},
    {"(G9.2,G11.4,G13.6)", "rrr"},
};

// Values at the decade bounds of G with d significant digits: 10**k (1 - 5 * 10**-(d+1)),
// moved a relative 1e-9 or 1e-7 below or above it, for d = 2 to 8 and k = -2 to 9, and
// the powers of ten themselves.
std::vector<double> decade_values() {
  std::vector<double> v;
  for (int d = 2; d <= 8; ++d) {
    for (int k = -2; k <= 9; ++k) {
      const double bound = std::pow(10.0, k) * (1.0 - 5.0 * std::pow(10.0, -(d + 1)));
      for (double rel : {-1e-7, -1e-9, 1e-9, 1e-7}) v.push_back(bound * (1.0 + rel));
      v.push_back(std::pow(10.0, k));
    }
  }
  return v;
}

const char* const kTexts[] = {"AB      ", "IN      ", "LBS-IN  ", "METRES  ", "ABCDEFGH", "        "};

double random_real(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> kind(0, 9), ex(-40, 40), wide(-320, 307), d(0, 9);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  double x;
  switch (kind(rng)) {
    case 0: x = mant(rng) * std::pow(10.0, wide(rng)); break;
    case 1: x = std::ldexp(static_cast<double>(rng() % 200000), -static_cast<int>(rng() % 14)); break;  // ties
    case 2: {  // decimal midpoints and their neighbours
      double m = (static_cast<double>(rng() % 100000) + 0.5) / std::pow(10.0, d(rng));
      int s = static_cast<int>(rng() % 3);
      x = s == 0 ? m : std::nextafter(m, s == 1 ? 0.0 : 1e300);
      break;
    }
    case 3: {  // near the bounds of G: 0.1 and powers of ten, rounded to a few digits
      static const double b[] = {0.1, 1.0, 10.0, 100.0, 1000.0, 1e4, 1e5, 1e6, 1e7, 1e8};
      double base = b[rng() % 10];
      double eps = std::pow(10.0, -static_cast<int>(rng() % 10)) * base;
      x = base - eps * (0.45 + 0.1 * mant(rng) / 10.0);
      break;
    }
    case 4: x = static_cast<double>(static_cast<int>(rng() % 2000001) - 1000000); break;
    case 5: x = 0.0; break;
    case 6: x = std::bit_cast<double>(rng() % 0x000fffffffffffffULL + 1); break;  // subnormal
    default: x = mant(rng) * std::pow(10.0, ex(rng)); break;
  }
  if (rng() % 2 && x != 0.0) x = -x;
  return x;
}

long long random_int(std::mt19937_64& rng) {
  static const long long mag[] = {9, 99, 999, 99999, 9999999, 2147483647LL};
  long long m = mag[rng() % 6];
  long long v = static_cast<long long>(rng() % static_cast<unsigned long long>(m + 1));
  return rng() % 2 ? -v : v;
}

bool have_gfortran() { return std::system("command -v gfortran >/dev/null 2>&1") == 0; }

// The generated Fortran program: reads "template number, then the raw items" per case,
// writes each case and a marker line.
std::string fortran_program() {
  std::ostringstream f;
  f << "program fmtdiff\n"
       "  implicit none\n"
       "  integer :: k, ios, i\n"
       "  integer(8) :: b(16)\n"
       "  real(8) :: r(16)\n"
       "  integer :: n(16)\n"
       "  character(len=8) :: txt(6)\n"
       "  txt = [character(len=8) :: ";
  for (int i = 0; i < 6; ++i) f << (i ? ", " : "") << "'" << kTexts[i] << "'";
  f << "]\n"
       "  open(10, file='values.txt', status='old')\n"
       "  open(11, file='fortran.txt', status='replace')\n"
       "  do\n"
       "    read(10, *, iostat=ios) k\n"
       "    if (ios /= 0) exit\n"
       "    select case (k)\n";
  int t = 0;
  for (const Tmpl& tm : kTemplates) {
    const std::string kinds = tm.kinds;
    f << "    case (" << t++ << ")\n";
    f << "      read(10, *) b(1:" << kinds.size() << ")\n";
    f << "      do i = 1, " << kinds.size() << "\n"
      << "        r(i) = transfer(b(i), 1d0)\n"
      << "        n(i) = int(max(min(b(i), 2147483647_8), -2147483647_8), 4)\n"
      << "      end do\n";
    std::string fmt = tm.fmt;
    f << "      write(11, \"" << fmt << "\") ";
    for (std::size_t j = 0; j < kinds.size(); ++j) {
      if (j) f << ", ";
      const int idx = static_cast<int>(j) + 1;
      if (kinds[j] == 'i') f << "n(" << idx << ")";
      if (kinds[j] == 'r') f << "r(" << idx << ")";
      if (kinds[j] == 't') f << "txt(n(" << idx << "))";
    }
    f << "\n";
  }
  f << "    end select\n"
       "    write(11, '(A)') '@@'\n"
       "  end do\n"
       "  close(11)\n"
       "end program fmtdiff\n";
  return f.str();
}

}  // namespace

TEST(GfortranDiff, FormatterMatchesTheFortranRuntime) {
  if (!have_gfortran()) {
    GTEST_SKIP() << "SKIPPED: gfortran is not installed, so the formatter is not compared with the "
                    "Fortran runtime (scripts/deps and .ci/run install it)";
  }
  TempDir tmp;
  {
    std::ofstream p(tmp.path("fmtdiff.f90"));
    p << fortran_program();
  }
  const std::string compile = "cd '" + tmp.path("") + "' && gfortran -O0 -o fmtdiff fmtdiff.f90 2> compile.log";
  ASSERT_EQ(std::system(compile.c_str()), 0) << slurp(tmp.path("compile.log"));

  std::mt19937_64 rng(20240611);
  std::ostringstream values, expect;
  struct Row {
    int t;
    std::vector<Item> items;
    std::string shown;
  };
  std::vector<Row> rows;
  constexpr int kRowsPerTemplate = 150;
  const int nt = static_cast<int>(sizeof kTemplates / sizeof kTemplates[0]);
  int nvalues = 0;
  for (int t = 0; t < nt; ++t) {
    const Format f(kTemplates[t].fmt);
    const std::string kinds = kTemplates[t].kinds;
    for (int k = 0; k < kRowsPerTemplate; ++k) {
      Row row{t, {}, {}};
      values << t << "\n";
      std::ostringstream shown;
      shown.precision(17);
      for (char c : kinds) {
        if (c == 'r') {
          const double x = random_real(rng);
          values << std::bit_cast<long long>(x) << " ";
          row.items.emplace_back(x);
          shown << x << " ";
        } else if (c == 'i') {
          const long long v = random_int(rng);
          values << v << " ";
          row.items.emplace_back(v);
          shown << v << " ";
        } else {
          const int idx = static_cast<int>(rng() % 6);
          values << (idx + 1) << " ";
          row.items.emplace_back(std::string_view(kTexts[idx]));
          shown << "'" << kTexts[idx] << "' ";
        }
        ++nvalues;
      }
      values << "\n";
      row.shown = shown.str();
      expect << format_to_string(f, row.items.data(), row.items.size()) << "\n@@\n";
      rows.push_back(std::move(row));
    }
    // Templates of reals only also get every decade value, in each of their fields.
    if (kinds.find_first_not_of('r') == std::string::npos) {
      for (double x : decade_values()) {
        for (int sign : {1, -1}) {
          Row row{t, {}, {}};
          values << t << "\n";
          std::ostringstream shown;
          shown.precision(17);
          for (std::size_t j = 0; j < kinds.size(); ++j) {
            values << std::bit_cast<long long>(sign * x) << " ";
            row.items.emplace_back(sign * x);
            shown << sign * x << " ";
          }
          values << "\n";
          row.shown = shown.str();
          expect << format_to_string(f, row.items.data(), row.items.size()) << "\n@@\n";
          rows.push_back(std::move(row));
        }
      }
    }
  }
  {
    std::ofstream v(tmp.path("values.txt"));
    v << values.str();
  }
  const std::string run = "cd '" + tmp.path("") + "' && ./fmtdiff";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string got = slurp(tmp.path("fortran.txt"));
  const std::string want = expect.str();

  // Compare case by case, naming the template and the values of the first differences.
  auto split = [](const std::string& s) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (true) {
      std::size_t e = s.find("@@\n", pos);
      if (e == std::string::npos) break;
      out.push_back(s.substr(pos, e - pos));
      pos = e + 3;
    }
    return out;
  };
  const auto g = split(got), w = split(want);
  ASSERT_EQ(g.size(), w.size());
  int bad = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (g[i] != w[i] && ++bad <= 20) {
      ADD_FAILURE() << kTemplates[rows[i].t].fmt << " of " << rows[i].shown << "\n  gfortran: [" << g[i]
                    << "]\n  ours:     [" << w[i] << "]";
    }
  }
  EXPECT_EQ(bad, 0) << "cases differing from gfortran, of " << w.size();
  EXPECT_GT(nvalues, 3000);
}

// The one intended difference at a decade bound, and the D descriptor, by hand (these run
// without gfortran).
TEST(GfortranDiff, DecadeBoundKeepsTheExactRuleAndDWritesD) {
  // 0.999995 is stored as 0.99999499999999996...: rounded to 5 digits it is 0.99999, so G
  // keeps the decade of 0.1 (gfortran writes "  1.0000    ").
  EXPECT_EQ(format_to_string(Format("(G12.5)"), 0.999995), " 0.99999    ");
  // The next double above the bound rounds to 1.0000: the fixed form with 4 decimals.
  EXPECT_EQ(format_to_string(Format("(G12.5)"), std::nextafter(0.999995, 2.0)), "  1.0000    ");
  // 99999.5 is an exact tie: to even, 100000, beyond the fixed form.
  EXPECT_EQ(format_to_string(Format("(G12.5)"), 99999.5), " 0.10000E+06");
  EXPECT_EQ(format_to_string(Format("(D12.4)"), 1234.6), "  0.1235D+04");
  EXPECT_EQ(format_to_string(Format("(1PD12.4)"), -1234.6), " -1.2346D+03");
  EXPECT_EQ(format_to_string(Format("(D12.4)"), 1.0e200), "  0.1000+201");
  EXPECT_EQ(format_to_string(Format("(2D11.3)"), 0.0, -0.5), "  0.000D+00 -0.500D+00");
}
