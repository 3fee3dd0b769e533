#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/fieldread.hpp"
#include "io/numfmt.hpp"

using namespace trelk::io;

namespace {

struct RealCase {
  const char* text;  // the whole line; the field is its columns 1 to 12 unless a case says otherwise
  double want;
};

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// The number a printed field stands for, by the C library: the field without blanks, with
// an E put before an exponent sign that has no letter.
double printed_value(const std::string& field) {
  std::string t;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !t.empty() && t.back() != 'E' && t.back() != 'e') t.push_back('E');
    t.push_back(c);
  }
  return std::strtod(t.c_str(), nullptr);
}

}  // namespace

TEST(FieldRead, RealForms) {
  const std::vector<RealCase> cases = {
      {"            ", 0.0},
      {"", 0.0},                          // columns beyond the line are blanks
      {" 1.23450E+05", 123450.0},
      {" 1.23450-100", 1.2345e-100},      // exponent without its letter
      {"-0.12345+101", -0.12345e101},
      {" 0.10000-202", 0.1e-202},
      {"  1.5D2", 150.0},                 // D exponent
      {"  1.5d-2", 0.015},
      {" 2.5e+03", 2500.0},
      {"1.0Q3", 1000.0},
      {"  25.000    ", 25.0},             // G fixed form with its trailing blanks
      {" -99999.    ", -99999.0},
      {"     .5", 0.5},
      {"      7.", 7.0},
      {"  -0.0000   ", -0.0},
      {"  +3", 3.0},
      {" 1 2 . 5 E 1", 125.0},            // blanks anywhere are ignored
      {"0.00000E+00", 0.0},
      {"4.94066-324", 4.94066e-324},      // subnormal
      {"1.79769+308", 1.79769e308},
      {"1.0E-400", 0.0},                  // too small for a double: zero
      {"-1.0E-400", -0.0},
      {"0.17977+309", std::numeric_limits<double>::infinity()},  // rounds beyond the largest double
      {"-1.0+400", -std::numeric_limits<double>::infinity()},
      {"9E999999999", std::numeric_limits<double>::infinity()},
      {"000000000001", 1.0},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"   -Infinity", -std::numeric_limits<double>::infinity()},
      {"Inf", std::numeric_limits<double>::infinity()},
  };
  for (const RealCase& c : cases) {
    double v = -777.0;
    ASSERT_TRUE(read_real_field(c.text, 1, 12, v)) << "[" << c.text << "]";
    EXPECT_TRUE(same(v, c.want)) << "[" << c.text << "] read " << v;
  }
}

TEST(FieldRead, MalformedFieldsAreErrorsAndLeaveTheValue) {
  const char* bad[] = {"1.0E",  "1.0E+", "-",     "+",     ".",       "E5",   "1.2.3", "1.0E5.0",
                       "12a",   "--1",   "1.0+",  "1.0E+-3", "NaNx", "Infinit", "1.0+4x0", "E+05"};
  for (const char* t : bad) {
    double v = 42.0;
    EXPECT_FALSE(read_real_field(t, 1, 12, v)) << "[" << t << "]";
    EXPECT_EQ(v, 42.0) << "[" << t << "]";
  }
  double v = 1.0;
  EXPECT_FALSE(read_real_field("123", 0, 3, v));  // columns start at 1
  EXPECT_FALSE(read_real_field("123", 3, 2, v));
}

// A field is exactly its columns: the neighbours do not leak in.
TEST(FieldRead, ColumnsSelectTheField) {
  const std::string line = "     12345-1.50000E+02XYZ";
  int pile = 0;
  ASSERT_TRUE(read_int_field(line, 6, 10, pile));
  EXPECT_EQ(pile, 12345);
  double v = 0.0;
  ASSERT_TRUE(read_real_field(line, 11, 22, v));
  EXPECT_EQ(v, -150.0);
  EXPECT_FALSE(read_real_field(line, 11, 23, v));
  ASSERT_TRUE(read_real_field(line, 30, 40, v));  // beyond the line: blanks
  EXPECT_EQ(v, 0.0);
}

// d of Fw.d: a field without a point gets one d digits from the right.
TEST(FieldRead, ImpliedDecimals) {
  double v = 0.0;
  ASSERT_TRUE(read_real_field("12345", 1, 5, v, 4));
  EXPECT_EQ(v, 1.2345);
  ASSERT_TRUE(read_real_field("12345E2", 1, 7, v, 4));
  EXPECT_EQ(v, 123.45);
  ASSERT_TRUE(read_real_field("1.5", 1, 3, v, 4));
  EXPECT_EQ(v, 1.5);
}

TEST(FieldRead, Integers) {
  struct Case {
    const char* text;
    bool ok;
    int want;
  };
  const std::vector<Case> cases = {
      {"      ", true, 0},          {"    42", true, 42},        {"  -7  ", true, -7},
      {" 1 0 ", true, 10},          {"+2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},     {"99999999999999", false, 0}, {"4.0", false, 0},
      {"-", false, 0},              {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    int v = 555;
    EXPECT_EQ(read_int_field(c.text, 1, 14, v), c.ok) << "[" << c.text << "]";
    EXPECT_EQ(v, c.ok ? c.want : 555) << "[" << c.text << "]";
  }
}

// Every field the result rows print reads back as the number printed: E12.5, 1PG12.5,
// F11.4 and 1PG16.8 over the whole range of doubles, exponents beyond 99 included, and
// values that print as zero.
TEST(FieldRead, ReadsBackEveryPrintedForm) {
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  std::uniform_int_distribution<int> ex(-320, 307);
  std::vector<double> values = {0.0, -0.0, 1e-60, -1e-300, 5e-324, 1.7976931348623157e308, 99999.5, 0.1};
  for (int i = 0; i < 20000; ++i) values.push_back(mant(rng) * std::pow(10.0, ex(rng)));
  for (int i = 0; i < 2000; ++i) values.push_back(mant(rng) * std::pow(10.0, ex(rng) % 7));

  char buf[32];
  for (double x : values) {
    struct Form {
      int w;
      char kind;
    };
    for (const Form f : {Form{12, 'E'}, Form{12, 'G'}, Form{16, 'g'}, Form{11, 'F'}}) {
      switch (f.kind) {
        case 'E': num::put_e(buf, 12, 5, 0, 0, x); break;
        case 'G': num::put_g(buf, 12, 5, 0, 1, x); break;
        case 'g': num::put_g(buf, 16, 8, 0, 1, x); break;
        default: num::put_f(buf, 11, 4, x); break;
      }
      const std::string field(buf, static_cast<std::size_t>(f.w));
      if (field.find('*') != std::string::npos) continue;  // did not fit its field
      double v = 0.0;
      ASSERT_TRUE(read_real_field(field, 1, f.w, v)) << "[" << field << "]";
      ASSERT_EQ(v, printed_value(field)) << "[" << field << "] of " << x;
    }
  }
}
