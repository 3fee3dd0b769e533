// The curve file (CURVEDATA, channel 28): the pile geometry and the lateral springs of
// every pile, for plotting, and the record writer and node-spring helpers that the axial
// and torsional springs of the file share.
//
// Every pile is cut into NCF equal segments (h = L / NCF) with nodes j = 1..NCF + 1 at
// X(j) = PILEX + (j - 1) h; segment j has its midpoint at xm(j) = X(j) + h / 2. These are
// coordinates of the vertical axis: the batter of the pile does not enter them.
//
// PLOTGEOM writes the geometry block: header (i, NCF, 0), the length, the head
// coordinates, the rows of the direction-cosine matrix of the pile axes (planar: 2 rows
// of 2, spatial: 3 rows of 3) and per segment its header (j, xm) and the section values
// at its midpoint (planar: width, area, I1, E; spatial: width, area, I1, I2, E, GJ).
//
// PYPLOT writes the lateral springs: header (i, NCF + 1, 1), then per node its header
// (j, X(j)), its count (in-soil flag, 2n - 1 points or 0, curve kind) and its points,
// mirrored about the spring's first point. A node's spring lumps the half-segment curves
// (the p-y curve at the segment midpoint, resistances times h / 2) of the segments above
// and below it. n is the count of the curve file's deflection list, or 17 (the builders'
// own ladders) without a list.
//
// A half segment whose midpoint lies in no soil layer, or in a layer of user p-y curves
// (which have no curve-file mode), has no curve and counts as not in soil. A node whose
// spring has no in-soil half curve (the tip, when the last segment is not in soil) writes
// the not-in-soil count and no points. After a builder failure the later half curves hold
// zeros: every later builder returns at once, before storing any point.
#pragma once

#include <initializer_list>

#include "io/format.hpp"
#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

// One record of the curve file: formatted through fmt when the curve-file form word is 0,
// otherwise one unformatted record of the same items (integers as 4-byte integers, reals
// as 8-byte reals, in order).
void CURVEREC(RunContext& ctx, const io::Format& fmt, std::initializer_list<io::Item> items);

// The record layouts of the curve file.
const io::Format& curve_fmt_header();  // (3I10): block headers and node counts
const io::Format& curve_fmt_values();  // (1P,10X,6(1X,G15.8)): value records
const io::Format& curve_fmt_node();    // (I10,F10.4): segment and node headers
const io::Format& curve_fmt_point();   // (1P,I10,2(1X,G15.8)): spring points

// A curve of up to 50 points (x, y), point 1 first, x increasing.
struct SpringCurve {
  int n = 0;
  model::FixedArray<double, 1, 50> x;
  model::FixedArray<double, 1, 50> y;
};

// The curve b read at x: the straight line through the first point k >= 2 whose x is at
// least x (point n when none is) and the point before it.
double spring_value_at(const SpringCurve& b, double x);

// The sum of two curves of the same number of points, on the points of the one whose last
// x is smaller (first when both are equal); the other is read there by spring_value_at.
void spring_sum(const SpringCurve& first, const SpringCurve& second, SpringCurve& out);

// The 2n - 1 mirrored points of a spring: points n down to 2 negated, then points 1 to n.
void write_mirrored(RunContext& ctx, const SpringCurve& s);

void PLOTGEOM(RunContext& ctx, int pile, int& status);
void PYPLOT(RunContext& ctx, int pile, int& status);

}  // namespace trelk::soil
