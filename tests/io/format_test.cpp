#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/format.hpp"
#include "io/numfmt.hpp"
#include "io/single_precision.hpp"

using namespace trelk::io;

namespace {

struct Case {
  const char* tmpl;
  std::vector<Item> items;
  const char* want;
};

std::string fmt(const char* t, const std::vector<Item>& items) {
  Format f(t);
  return format_to_string(f, items.data(), items.size());
}

}  // namespace

TEST(Format, TemplatesPrintExactly) {
  const std::vector<Case> cases = {
      // G under 1P: fixed form with four trailing blanks inside 0.1..10^d, else 1PE.
      {"(1P,G15.8)", {0.25}, " 0.25000000    "},
      {"(1P,G15.8)", {-0.05}, "-5.00000000E-02"},
      {"(1P,G15.8)", {1e200}, " 1.00000000+200"},
      {"(1P,G15.8)", {-1e-200}, "-1.00000000-200"},
      {"(G12.5)", {12345.6}, "  12346.    "},
      {"(G12.5)", {123456.0}, " 0.12346E+06"},
      {"(G12.5)", {0.099999999}, " 0.10000    "},  // rounds to 0.1: fixed form
      {"(G12.5)", {9.99996}, "  10.000    "},     // rounds up a decade: one decimal less
      {"(1P,G12.4)", {99999.5}, "  1.0000E+05"},
      {"(G12.5)", {0.0}, "  0.0000    "},
      {"(1P,G12.5)", {-0.0}, "  0.0000    "},
      {"(G10.3)", {1234.5}, " 0.123E+04"},
      // I
      {"(I2.2)", {5}, "05"},
      {"(I5.3)", {-7}, " -007"},
      {"(I5.0)", {0}, "     "},
      {"(I3)", {-100}, "***"},
      {"(I3)", {-99}, "-99"},
      {"(I12)", {-2147483647LL - 1}, " -2147483648"},
      // F: leading zero only when there is room; ties of exact binary values to even.
      {"(F5.2)", {0.125}, " 0.12"},
      {"(F5.2)", {0.375}, " 0.38"},
      {"(F5.2)", {2.675}, " 2.67"},  // 2.67499999999999982236431605997495353221893310546875
      {"(F4.2)", {0.5}, "0.50"},
      {"(F3.2)", {0.5}, ".50"},
      {"(F4.2)", {-0.5}, "-.50"},
      {"(F3.2)", {-0.5}, "***"},
      {"(F5.2)", {-0.001}, "-0.00"},
      {"(F5.2)", {-0.0}, " 0.00"},
      {"(F3.0)", {0.3}, " 0."},
      {"(F5.0)", {2.5}, "   2."},
      {"(F5.0)", {3.5}, "   4."},
      {"(F10.0)", {1e6}, "  1000000."},
      {"(F10.3)", {1e7}, "**********"},
      {"(F45.1)", {1e40}, "  10000000000000000303786028427003666890752.0"},
      {"(F8.3)", {999.9996}, "1000.000"},
      // E, with and without 1P; three-digit exponents drop the E.
      {"(E12.4)", {1.0}, "  0.1000E+01"},
      {"(E10.4)", {1.0}, "0.1000E+01"},
      {"(E9.4)", {1.0}, ".1000E+01"},
      {"(E8.4)", {1.0}, "********"},
      {"(E12.4)", {0.0}, "  0.0000E+00"},
      {"(1PE12.4)", {1e200}, "  1.0000+200"},
      {"(1PE12.4)", {-0.0005}, " -5.0000E-04"},
      {"(1PE12.4)", {1e-300}, "  1.0000-300"},
      {"(E10.2)", {0.1e101}, "  0.10+101"},
      {"(E12.4E3)", {1e-300}, " 0.1000E-299"},
      {"(E12.4E1)", {1e-5}, "   0.1000E-4"},
      {"(E12.4E1)", {1e-10}, "   0.1000E-9"},
      {"(E12.4E1)", {1e-11}, "************"},
      {"(1PE13.5)", {4.9406564584124654e-324}, "  4.94066-324"},
      {"(1PE12.4)", {9.99995}, "  1.0000E+01"},  // 9.99995000000000011653...
      {"(1PE12.4)", {5.00005}, "  5.0000E+00"},  // 5.00004999999999988347...
      {"(1PE12.4)", {9.99996}, "  1.0000E+01"},
      {"(D12.4)", {1.0}, "  0.1000D+01"},
      // A: short texts right-aligned, long ones cut; plain A takes the whole text.
      {"(A3,'|',A5,'|',A)", {"abcdef", "ab", " xy "}, "abc|   ab| xy "},
      // X: blanks only before more text on the line.
      {"(5X,'x',3X)", {}, "     x"},
      {"(I3,4X)", {1}, "  1"},
      // Literals: both quote kinds, a doubled quote is one quote.
      {"('IT''S',\"A \"\"B\"\"\",2X,'C')", {}, "IT'SA \"B\"  C"},
      // Slash: a leading one gives an empty line first; a trailing one an empty line after.
      {"(/,5X,'LOAD : ',I3)", {4}, "\n     LOAD :   4"},
      {"(/,/,'A',/)", {}, "\n\nA\n"},
      {"(//'A'/'B')", {}, "\n\nA\nB"},
      {"(2/'A')", {}, "\n\nA"},
      // Repeat counts on descriptors and groups.
      {"(5X,3I5)", {1, 2, 3}, "         1    2    3"},
      {"(2(I2,'/'),I1)", {1, 2, 3}, " 1/ 2/3"},
      {"(2(I2,2(A1)))", {1, "a", "b", 2, "c", "d"}, " 1ab 2cd"},
      // Output stops at the first data descriptor without an item; literals before it
      // are written.
      {"(I5,' KIPS',I5,' FT')", {7}, "    7 KIPS"},
      {"('TEXT',I5,'MORE')", {}, "TEXT"},
      {"(I5)", {}, ""},
      // The template is reused from its start, on a new line, while items remain.
      {"('N=',I2)", {1, 2, 3}, "N= 1\nN= 2\nN= 3"},
      {"(5X,I6,6X,1P,2(G12.5,2X))", {1, 1.0, 2.0, 2, 3.0},
       "          1        1.0000        2.0000    \n          2        3.0000    "},
      // The scale factor lasts to the end of the write and over its reuse.
      {"(E10.3,1P,E10.3)", {1.0, 1.0, 2.0}, " 0.100E+01 1.000E+00\n 2.000E+00"},
      {"(1PE10.3,0PE10.3)", {1.0, 1.0}, " 1.000E+00 0.100E+01"},
      // Blanks inside a template are ignored; lower case descriptors are accepted.
      {"( 1x , i3 , f6.2 )", {5, 1.5}, "   5  1.50"},
      // A value too wide for its field fills it with asterisks; A text under I likewise.
      {"(F6.2,I2,G8.2)", {12345.0, 123, 1e5}, "********0.10E+06"},
      {"(I4)", {"x"}, "****"},
      // Integers under a real descriptor and reals under I.
      {"(F6.1,I4)", {3, 7.9}, "   3.0   7"},
      // Infinity and NaN.
      {"(F10.2,F4.2,E10.3)", {INFINITY, -INFINITY, NAN}, "  Infinity-Inf       NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt(c.tmpl, c.items), c.want) << c.tmpl;
}

TEST(Format, TrailingBackslashLeavesTheLineOpen) {
  Format f("(5X,'SCALE FACTOR : ',\\)");
  std::string open;
  std::vector<std::string> lines;
  bool leaves = false;
  f.apply(nullptr, 0, open, lines, leaves);
  EXPECT_TRUE(leaves);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(open, "     SCALE FACTOR : ");
  Format g("(F6.2,/,'X')");
  const Item it[] = {1.5};
  g.apply(it, 1, open, lines, leaves);
  EXPECT_FALSE(leaves);
  EXPECT_EQ(lines, (std::vector<std::string>{"     SCALE FACTOR :   1.50", "X"}));
  EXPECT_EQ(open, "");
  Format d("(/,5X,'USER DEFINED TORQUE-ROTATION CURVE',$)");
  EXPECT_EQ(format_to_string(d), "\n     USER DEFINED TORQUE-ROTATION CURVE");
}

TEST(Format, MalformedTemplatesAreRefused) {
  for (const char* t : {"(I5", "(Q5)", "(F5)", "(I0)", "('abc)", "(E10.3E0)", "(0(I2))", "(I5))"}) {
    EXPECT_THROW(Format f(t), std::invalid_argument) << t;
  }
}

TEST(Format, CopiesAreIndependent) {
  Format a("(I3)");
  Format b("(F6.2)");
  b = a;
  Format c(b);
  EXPECT_EQ(format_to_string(c, 42), " 42");
  EXPECT_EQ(format_to_string(b, 7), "  7");
}

// The digits of F and E agree with the C library's correctly rounded printing over values
// of every magnitude, exact decimal ties and their neighbours included.
TEST(Format, DigitsAgreeWithCorrectlyRoundedPrinting) {
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> ex(-40, 40), dd(0, 12), coin(0, 1), kind(0, 3);
  std::vector<double> xs;
  for (int i = 0; i < 40000; ++i) {
    double x;
    switch (kind(rng)) {
      case 0: x = mant(rng) * std::pow(10.0, ex(rng)); break;
      case 1: {  // exact binary values with short decimal expansions: ties
        x = std::ldexp(static_cast<double>(rng() % 100000), -static_cast<int>(rng() % 12));
        break;
      }
      case 2: {  // decimal midpoints as the nearest double, and their neighbours
        int d = dd(rng);
        double m = (static_cast<double>(rng() % 100000) + 0.5) / std::pow(10.0, d);
        x = coin(rng) ? std::nextafter(m, 0.0) : (coin(rng) ? m : std::nextafter(m, 1e300));
        break;
      }
      default: x = std::bit_cast<double>(rng() & 0x7fefffffffffffffULL); break;
    }
    xs.push_back(coin(rng) ? -x : x);
  }
  char want[600], got[600];
  for (double x : xs) {
    if (x == 0.0) continue;
    const int d = dd(rng);
    // Fixed form, for values whose field stays reasonable.
    if (std::fabs(x) < 1e30) {
      std::snprintf(want, sizeof want, d == 0 ? "%.*f." : "%.*f", d, x);
      const int w = 60;
      num::put_f(got, w, d, x);
      std::string g(got, w);
      g.erase(0, g.find_first_not_of(' '));
      ASSERT_EQ(g, want) << "F" << w << "." << d << " of " << x;
    }
    // Exponent form: 1P gives d+1 significant digits.
    std::snprintf(want, sizeof want, "%.*e", d, x);
    num::put_e(got, 40, d, 0, 1, x);
    std::string g(got, 40);
    g.erase(0, g.find_first_not_of(' '));
    std::string w2(want);
    std::string gm = g.substr(0, g.find_first_of("E+-", 1));
    std::string wm = w2.substr(0, w2.find('e'));
    if (d == 0) wm += '.';
    ASSERT_EQ(gm, wm) << "1PE40." << d << " of " << x;
    const int gexp = std::stoi(g.substr(gm.size() + (g[gm.size()] == 'E' ? 1 : 0)));
    ASSERT_EQ(gexp, std::stoi(w2.substr(w2.find('e') + 1))) << x;
  }
}

TEST(Single, ConstantsEnterAsTheirSinglePrecisionValue) {
  EXPECT_EQ(trelk::sp(0.72), 0.7200000286102295);
  EXPECT_EQ(trelk::sp(3.14159), 3.141590118408203);
  EXPECT_EQ(trelk::sp(0.5), 0.5);
}
