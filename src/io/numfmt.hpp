// Edit descriptors for numbers, as a Fortran runtime writes them. Each routine writes
// exactly w characters to `out` (right-aligned; w asterisks when the value does not fit).
//
// Decisions taken here, once, for every report of the system:
// - Digits: every value is the correctly rounded decimal value of the double. An exact
//   decimal tie (0.125 to two decimals) rounds to even, as the C library and the Fortran
//   runtimes built on it do; values that only look like ties (2.675 is 2.67499999...)
//   round by their true value.
// - Negative zero prints as zero, without a sign: it comes out of harmless arithmetic
//   (a product of zero and a negative factor) and a "-0.0000" column would read as a small
//   negative value that is not there. A negative value that is not zero keeps its sign
//   even when it rounds to zero in its field ("-0.00"): it is a small negative value.
// - G of zero prints in the fixed form with d-1 decimals followed by the four blanks of
//   the exponent (G12.5 of 0 is "  0.0000    "), as the current Fortran standard and
//   its runtimes do, so that zeros line up with their neighbours in the fixed form.
// - G chooses between the fixed and the exponent form by the exact decimal value rounded
//   to d significant digits: the fixed form when the rounded value lies in
//   0.1 <= |r| < 10**d. A value whose double lies just below the rounding point of a
//   decade stays in the lower decade (G12.5 of 0.999995, whose double is
//   0.99999499999999996..., is " 0.99999    "). gfortran decides the same bound in
//   floating point and there takes the next decade ("  1.0000    "); the exact rule is
//   kept, as it is the one that agrees with the digits printed.
#pragma once

namespace trelk::io::num {

// Iw (m < 0) or Iw.m (at least m digits; Iw.0 of 0 is all blanks).
void put_int(char* out, int w, int m, long long v);
// Fw.d
void put_f(char* out, int w, int d, double x);
// Ew.d with scale factor k (kP); e > 0 is the Ee exponent width, 0 the default form.
// letter is the exponent letter: 'E', or 'D' for Dw.d (which is Ew.d otherwise); a
// three-digit exponent of the default form has no letter either way.
void put_e(char* out, int w, int d, int e, int k, double x, char letter = 'E');
// Gw.d with scale factor k (kP applies to the exponent form only).
void put_g(char* out, int w, int d, int e, int k, double x);

}  // namespace trelk::io::num
