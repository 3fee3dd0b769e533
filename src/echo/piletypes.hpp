// The pile types and the section tables (PILETYPES, PSECTTABLES) filled by the input
// echo, in the steps ECHOTYPES runs them; TABLE E is written between them.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::echo {

// Input pile types 1..NT: length, increments, sections, kind, increment length; per
// section its cross section and ends; the end marker after the last section.
void FILLPILETYPES(RunContext& ctx);

// The embedded-cap member's type NT + 1, set up in every run: one section from 0 to the
// cap thickness, as wide as the cap width of the analysis.
void MEMBERTYPE(RunContext& ctx);

// Numbers of the moment-curvature tables of the nonlinear cross sections (after the sets
// of the input, in cross-section order, first axis before second), their copy into the
// sections, and the Young modulus of every section.
void MCTABNUMBERS(RunContext& ctx);

// The section properties of every input pile type from its cross sections, then the
// moments of inertia of the member's type. Refuses (input-error status, a message in the
// runtime file) a cross section used by an input pile type whose Young modulus or moment
// of inertia is 0 or less.
void FILLSECTIONS(RunContext& ctx, int& status);

}  // namespace trelk::echo

namespace trelk::echo {

// TABLE E: heading, the table of pile types and the table of pile sections (the member's
// type is not listed).
void ECHOTYPETABLE(RunContext& ctx);

// TABLE E: "* PILE CROSS SECTIONS *", the description of every cross section.
void ECHOXSECTS(RunContext& ctx);

// TABLE E: the table of cross-section properties (elastic and nonlinear sections).
void ECHOXPROPS(RunContext& ctx);

}  // namespace trelk::echo
