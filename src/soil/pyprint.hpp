// The printed p-y curve report: the curves the input asks for at given piles and depths,
// printed after every analysis.
//
// PYPRINT takes the print requests one by one. It decides first, for all of them, the
// outcome code of each request (below); then per request it places node 1 of the pile at
// the requested depth, marks the one soil layer the frame visits and writes either a
// short note saying why no curve is generated, or a curve header, the title of the soil
// model and the curve itself: PYCURVE in report mode, whose builder writes its parameter
// lines, the column heading and the points. The readable report goes to ECHOFILE, a
// machine-readable copy to PLOTFILE.
//
// Outcome codes (PyRequest::outcome):
//   0  none of the others: a curve, or a note of the soil profile (top, bottom, user set,
//      user layer)
//   1  embedded cap, depth within the cap thickness above the pile head: cap-level curve
//   2  as 1, but a request before it already has code 1 and the embedded-cap option is 1
//   3  at or above the ground line (depth below it at most 1e-6)
//   4  below the pile tip
//   5  embedded cap, at or above the cap top
//   6  no embedded cap, at or above the pile head
// 3, 4 and then 5 or 6 are tested in this order, a later test that holds replacing the
// earlier code; 1 and 2 go, in request order, to the requests still at 0.
//
// A depth exactly on a layer boundary: the marking takes the first layer whose bottom is
// below the depth (the lower layer), while the soil-model title and the user-layer test
// take the first layer that holds it (the upper one). A request below the bottom of every
// layer always ends with a note; it marks no layer.
//
// A builder that fails sets the status word and the report goes on: later requests write
// their notes and headers, and their builders return at once without points.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

inline constexpr int kPyOutcomeCurve = 0;
inline constexpr int kPyOutcomeCap = 1;
inline constexpr int kPyOutcomeCapAgain = 2;
inline constexpr int kPyOutcomeAboveGround = 3;
inline constexpr int kPyOutcomeBelowTip = 4;
inline constexpr int kPyOutcomeAboveCap = 5;
inline constexpr int kPyOutcomeAbovePile = 6;

// The outcome codes of every request, written into ctx.input.pyrequests (see above).
void pyprint_outcomes(RunContext& ctx);

// The title of a soil-model code in the report ("SOFT CLAY CRITERIA", ...); empty for the
// codes without one (5 and every code outside 1 to 14).
const char* pycurve_title(int code);

// The report. Sets the layer count the frame visits and the curve-output flag (1, for the
// rest of the run).
void PYPRINT(RunContext& ctx, int& status);

}  // namespace trelk::soil
