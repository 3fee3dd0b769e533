/*
 * Checks the default soil parameters: E50 strains for soft and stiff clay chosen by cohesion class
 * and units, stiff-clay k by class and loading, the friction term added for clay, the sand fits by
 * friction angle and unit weight, and the selectors that decide whether an input value or a
 * default is used. Every function returns through reference arguments, so tests preset them to
 * marker values to see whether they were written. Expected values are compared exactly after
 * single-precision rounding with sp.
 */
#include "soil/soildefaults.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "io/single_precision.hpp"

using trelk::sp;
using namespace trelk::soil;

namespace soildefaults_test {

// The clay-with-friction and sand functions take the friction angle in radians, so every angle
// below goes through rad.
constexpr double kPi = 3.141592653589793;
double rad(double deg) { return deg * kPi / 180.0; }

// Unit codes as passed to the functions; with CU the table functions leave their output as it was.
// Loading 1 is static and 0 cyclic, and any other loading value also leaves the output alone.
constexpr int US = 1, SI = 2, CU = 3;
constexpr int kStatic = 1, kCyclic = 0;

// One lookup: unit code, cohesion and the expected E50 before rounding to single precision.
struct ClassCase {
  int units;
  double c;
  double expect;
};


TEST(SoilDefaults, SoftClayE50ByClass) {
  const ClassCase cases[] = {
      {US, -1.0, 0.02},         {US, 0.0, 0.02},  {US, 3.0, 0.02},    {US, sp(3.472222), 0.01},  // bound: upper class
      {US, 7.0, 0.005},         {US, 14.0, 0.005}, {US, 27.7, 0.005}, {US, 30.0, 0.004},
      {SI, 23.0, 0.02},         {SI, 24.0, 0.01},  {SI, 100.0, 0.005}, {SI, 200.0, 0.004},
      {CU, 0.0, 0.001},         {CU, 500.0, 0.001}, {CU, -1.0, 0.02},  // negative c: first class
  };
  // Outputs start at -9 so a class that writes nothing would fail; E50DEFAULT must give the same
  // value as E50CLAYDEF.
  for (const auto& k : cases) {
    double e50 = -9.0, e50b = -9.0;
    E50CLAYDEF(k.c, e50, k.units);
    E50DEFAULT(k.c, e50b, k.units);
    EXPECT_EQ(e50, sp(k.expect)) << k.units << " " << k.c;
    EXPECT_EQ(e50b, e50);
  }
  double e50 = 0.0;
  E50CLAYDEF(1.0, e50, US);
  // The exact bits show the result is the float 0.02 widened to double, not the double literal
  // 0.02.
  EXPECT_EQ(e50, 0.019999999552965164);  // the single-precision value
}

TEST(SoilDefaults, StiffClayE50ByClass) {
  const ClassCase cases[] = {
      {US, 5.0, 0.011},  {US, sp(6.944445), 0.007}, {US, 14.0, 0.005}, {US, 28.0, 0.004},
      {SI, 40.0, 0.011}, {SI, 50.0, 0.007},         {SI, 100.0, 0.005}, {SI, 192.0, 0.004},
  };
  for (const auto& k : cases) {
    double e50 = -9.0;
    E50STIFFDEF(k.c, e50, k.units);
    EXPECT_EQ(e50, sp(k.expect)) << k.units << " " << k.c;
  }
  // Preset to 0.123 to show that CU writes nothing.
  double e50 = 0.123;
  E50STIFFDEF(10.0, e50, CU);
  EXPECT_EQ(e50, 0.123);  // no value in consistent units
}

TEST(SoilDefaults, StiffClayKByClassAndLoading) {
  struct Case {
    int units, loading;
    double c, expect;
  } cases[] = {
      {US, kStatic, 5.0, 250},          {US, kStatic, 7.0, 500},           {US, kStatic, 20.0, 1000},
      {US, kStatic, 30.0, 2000},        {US, kCyclic, 5.0, 100},           {US, kCyclic, 20.0, 400},
      {US, kCyclic, 30.0, 800},         {SI, kStatic, 60.0, 135723.5625},  {SI, kCyclic, 60.0, 54289.421875},
      {SI, kStatic, 10.0, 67861.78125}, {SI, kCyclic, 200.0, 217157.6875}, {SI, kStatic, 150.0, 271447.125},
  };
  for (const auto& k : cases) {
    double v = -1.0;
    KSTIFFDEF(k.c, v, k.units, k.loading);
    EXPECT_EQ(v, k.expect) << k.units << " " << k.loading << " " << k.c;
  }
  double v = 42.0;
  KSTIFFDEF(20.0, v, CU, kStatic);
  EXPECT_EQ(v, 42.0);
  KSTIFFDEF(20.0, v, US, 2);
  EXPECT_EQ(v, 42.0);
}

TEST(SoilDefaults, ClayWithFrictionAddsToTheStiffClayK) {
  double k = 0.0;
  // The first addend of each expected value equals the KSTIFFDEF value for the same cohesion,
  // units and loading in the test above, so the friction term is added on top of it.
  KCLAYDEF(0.05, 5.0, rad(32.0), k, US, kStatic);
  EXPECT_EQ(k, 250.0 + 90.0);
  KCLAYDEF(0.04, 20.0, rad(40.0), k, US, kCyclic);
  EXPECT_EQ(k, 400.0 + 125.0);
  // At gamma exactly 0.045 the lighter column is used, so that limit is inclusive.
  KCLAYDEF(0.045, 5.0, rad(25.0), k, US, kStatic);  // at the unit-weight limit: the lighter column
  EXPECT_EQ(k, 250.0 + 20.0);
  KCLAYDEF(18.0, 60.0, rad(25.0), k, SI, kStatic);
  EXPECT_EQ(k, 135723.5625 + 6786.18017578125);
  KCLAYDEF(10.0, 60.0, rad(33.0), k, SI, kCyclic);
  EXPECT_EQ(k, 54289.421875 + 16286.830078125);
  k = 7.0;
  KCLAYDEF(0.05, 5.0, rad(25.0), k, CU, kStatic);
  EXPECT_EQ(k, 7.0);
}

TEST(SoilDefaults, SandFits) {
  double k = -1.0;
  // Hand values of the fits at 30 degrees, wet (gamma <= 0.045) and dry.
  KSANDFIT(rad(30.0), 0.04, k, US);
  EXPECT_NEAR(k, 34.544917, 1e-5);
  KSANDFIT(rad(30.0), 0.05, k, US);
  EXPECT_NEAR(k, 47.694004, 1e-5);
  KSANDFIT(rad(20.0), 0.04, k, US);
  // Below 27.6423 degrees the expected value is proportional to the angle.
  EXPECT_NEAR(k, 10.206726 * 20.0 / 27.6423, 1e-5);
  KSANDFIT(rad(50.0), 0.04, k, US);
  EXPECT_EQ(k, sp(228.76556));
  KSANDFIT(rad(50.0), 0.05, k, US);
  EXPECT_EQ(k, sp(394.71298));
  // Each SI expectation is the matching US value times 271.44714, with 12 and 13 as the two unit
  // weights; the tolerance allows for single-precision rounding.
  KSANDFIT(rad(30.0), 12.0, k, SI);
  EXPECT_NEAR(k, 34.544917 * 271.44714, 3e-3);
  KSANDFIT(rad(30.0), 13.0, k, SI);
  EXPECT_NEAR(k, 47.694004 * 271.44714, 3e-3);
  KSANDFIT(rad(46.0), 12.0, k, SI);
  EXPECT_EQ(k, sp(62097.758));
  KSANDFIT(rad(46.0), 13.0, k, SI);
  EXPECT_EQ(k, sp(107143.71));
  k = 3.0;
  KSANDFIT(rad(30.0), 0.04, k, CU);
  EXPECT_EQ(k, 3.0);
}

// Values just below and just above 27.6423 and 45 degrees must agree, and the fit must grow from
// 27.6423 through 30 and 40 to 45, for both units and both unit-weight columns.
TEST(SoilDefaults, SandFitsJoinTheirStraightPiecesAndPlateaus) {
  for (int units : {US, SI}) {
    for (double gamma : {units == US ? 0.04 : 12.0, units == US ? 0.05 : 13.0}) {
      double below = 0, at = 0, top = 0, above = 0;
      KSANDFIT(rad(27.6423 - 1e-7), gamma, below, units);
      KSANDFIT(rad(27.6423 + 1e-7), gamma, at, units);
      KSANDFIT(rad(45.0 - 1e-9), gamma, top, units);
      KSANDFIT(rad(45.0 + 1e-9), gamma, above, units);
      EXPECT_NEAR(below / at, 1.0, 1e-5) << units << " " << gamma;
      EXPECT_NEAR(top / above, 1.0, 1e-6) << units << " " << gamma;
      // and the fit grows with the angle in between
      double k30 = 0, k40 = 0;
      KSANDFIT(rad(30.0), gamma, k30, units);
      KSANDFIT(rad(40.0), gamma, k40, units);
      EXPECT_LT(at, k30);
      EXPECT_LT(k30, k40);
      EXPECT_LT(k40, top);
    }
  }
}

TEST(SoilDefaults, E50InEffect) {
  double out = 0.0;
  int flag = -1;
  // A nonzero input E50 is used as given and clears the flag for every code listed.
  for (int code : {1, 2, 4, 9}) {
    E50INDEF(5.0, 0.007, out, US, code, flag);
    EXPECT_EQ(out, 0.007);
    EXPECT_EQ(flag, 0);
  }
  E50INDEF(5.0, 0.0, out, US, 1, flag);
  EXPECT_EQ(out, sp(0.01));
  EXPECT_EQ(flag, 1);
  E50INDEF(5.0, 0.0, out, US, 3, flag);
  EXPECT_EQ(out, sp(0.011));
  // A nonzero input is used as given here too, yet the flag is still 1.
  E50INDEF(5.0, -0.5, out, US, 4, flag);  // no table for sand: the input value stays
  EXPECT_EQ(out, -0.5);
  EXPECT_EQ(flag, 1);

  double e = 9.0;
  for (int code : {1, 7, 13, 14}) {
    // E50SELECT gives the soft-clay value to codes 1, 7, 13 and 14 and the stiff-clay value to 2,
    // 3 and 10; e is reset to 9 so each code is checked on its own.
    E50SELECT(2.0, e, code, US);
    EXPECT_EQ(e, sp(0.02));
    e = 9.0;
  }
  for (int code : {2, 3, 10}) {
    E50SELECT(2.0, e, code, US);
    EXPECT_EQ(e, sp(0.011));
    e = 9.0;
  }
  for (int code : {4, 5, 6, 8, 9, 11, 12, 0, 15}) {
    E50SELECT(2.0, e, code, US);
    EXPECT_EQ(e, 9.0);
  }
}

TEST(SoilDefaults, KInEffect) {
  double k = 0, k2 = 0;
  int flag = -1, two = -1;
  // An input k of 0 gives the static default in k and the cyclic default in k2.
  KDEFAULT(60.0, 0.0, 18.0, 0.0, k, k2, SI, 2, flag, two);
  EXPECT_EQ(k, 135723.5625);
  EXPECT_EQ(k2, 54289.421875);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(two, 1);

  for (int code : {10, 14}) {
    // An input of -1 is treated like 0: the static and cyclic stiff-clay defaults are used.
    KDEFAULT(5.0, 0.0, 0.05, -1.0, k, k2, US, code, flag, two);
    EXPECT_EQ(k, 250.0);
    EXPECT_EQ(k2, 100.0);
    EXPECT_EQ(two, 1);
  }
  // Code 7 adds the same friction term, 90, to both the static value 250 and the cyclic value 100.
  KDEFAULT(5.0, rad(32.0), 0.05, 0.0, k, k2, US, 7, flag, two);
  EXPECT_EQ(k, 340.0);
  EXPECT_EQ(k2, 190.0);
  EXPECT_EQ(two, 1);

  KDEFAULT(0.0, rad(30.0), 0.05, 0.0, k, k2, US, 8, flag, two);
  EXPECT_NEAR(k, 47.694004, 1e-5);
  EXPECT_EQ(k2, 0.0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(two, 0);

  KDEFAULT(5.0, 0.0, 0.05, 0.0, k, k2, US, 1, flag, two);  // no default for soft clay
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(k2, 0.0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(two, 0);

  KDEFAULT(5.0, 0.0, 0.05, 0.0, k, k2, CU, 2, flag, two);  // no table in consistent units
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(k2, 0.0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(two, 1);

  // A nonzero input k is copied to both outputs and clears both flags.
  KDEFAULT(5.0, 0.0, 0.05, 123.0, k, k2, US, 2, flag, two);
  EXPECT_EQ(k, 123.0);
  EXPECT_EQ(k2, 123.0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(two, 0);
}

}  // namespace soildefaults_test
