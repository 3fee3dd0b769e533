// Column-print helpers: report writers build a table row piece by piece on a channel's
// unfinished line (a real, an integer, blanks, a short text) and end it with PRTEOL.
// FMTREAL, FMTBLANK and FMTSTR do the same into a caller's character buffer.
//
// Texts are taken at their fixed lengths (a shorter argument is padded with blanks, a
// longer one cut). Every call appends as one piece; a row built by several calls from
// inside a parallel loop needs the channel's line lock (ctx.run.units.lock(ch)) or a channel
// of its own.
#pragma once

#include <string>
#include <string_view>

#include "core/context.hpp"

namespace trelk::report {

// x in w columns with d digits: 0 in fixed form when x is 0 or below 1e-50; the
// scientific form (one digit before the point) when |x| <= 10^(1-d) or |x| >= 10^d;
// otherwise the fixed form with d-h decimals, h the decimal exponent of x, unless that
// exponent is below -2 (scientific form again).
void PRTREAL(RunContext& ctx, int ch, int w, int d, double x);
void PRTINT(RunContext& ctx, int ch, int w, int v);
void PRTBLANK(RunContext& ctx, int ch, int n);          // n blanks; nothing when n < 1
void PRTSTR10(RunContext& ctx, int ch, std::string_view text);   // blank, 10 characters, blank
void PRTSTR6(RunContext& ctx, int ch, std::string_view text);    // blank, 6 characters, blank
void PRTSTR256(RunContext& ctx, int ch, std::string_view text);  // blank, 256 characters, blank
void PRTSTR1(RunContext& ctx, int ch, std::string_view text);    // 1 character
void PRTSTR2(RunContext& ctx, int ch, std::string_view text);    // 2 characters
void PRTSTR3(RunContext& ctx, int ch, std::string_view text);    // 3 characters
void PRTCHARS(RunContext& ctx, int ch, std::string_view text);   // up to its last non-blank
void PRTEOL(RunContext& ctx, int ch);                            // a blank, then ends the line

// Buffer forms: characters go to positions p+1, p+2, ... (1-based; buf[p] onwards) and p
// grows by their number. The buffer grows with blanks when it is too short.
void FMTREAL(std::string& buf, int w, int d, double x, int& p);  // small-value bound 10^(3-d)
void FMTBLANK(std::string& buf, int n, int& p);                  // nothing when n < 1
void FMTSTR(std::string& buf, std::string_view text, int n, int& p);

// The field of PRTREAL (small_exp = 1 - d) or FMTREAL (small_exp = 3 - d): w characters.
std::string real_field(int w, int d, double x, int small_exp);

// x in Fw.d where it fits its w characters; a finite value too large for them in
// Ew.(w-7), the exponent form that holds any double in w >= 8 characters (F12.5 of
// -7.8935e20 would be twelve asterisks, E12.5 is "-0.78935E+21"), so that a field shows
// the value it stands for, however large. A value that is not finite is written as Fw.d
// writes it ("Infinity", "-Infinity", "NaN", right-aligned).
std::string fixed_or_exp(int w, int d, double x);

}  // namespace trelk::report
