// Fixed-column numeric fields: reading back the text tables that the engine writes
// itself (the per-pile result rows, the equivalent-stiffness file).
//
// A field is the text in columns first to last (1-based, both included) of a line, read
// as a formatted input item: columns beyond the end of the line count as blanks; blanks
// anywhere in the field are ignored; a field of blanks only is 0. A real is a sign, digits
// with at most one decimal point, and an optional exponent: a letter E, D or Q (either
// case) with an optional sign and digits, or a sign and digits alone ("1.23450-100", the
// form an exponent of three digits takes in an E field). "NaN" and "Inf"/"Infinity" with
// an optional sign read as themselves, as they are printed. An integer is a sign and
// digits.
//
// A real reads as the nearest double: one beyond the largest double as infinity (the
// largest double printed with 5 digits, 0.17977+309, is such a number), one too small
// for a double as zero, with its sign. A field that does not parse, or an integer beyond
// 32 bits, is an error: the function returns false and leaves the value unchanged, so
// that the caller can report the line. Nothing is allocated.
#pragma once

#include <string_view>

namespace trelk::io {

// The real in columns first..last. decimals (d of Fw.d, Ew.d) places the decimal point
// of a field that has none d digits from the right of its mantissa; 0 leaves it at the end.
bool read_real_field(std::string_view line, int first, int last, double& value, int decimals = 0);

// The integer in columns first..last.
bool read_int_field(std::string_view line, int first, int last, int& value);

}  // namespace trelk::io
