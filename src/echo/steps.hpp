// The steps of the input echo, each a routine of its own. The table steps take the status
// word: a step that calls a curve generator passes on its failure, and the echo ends
// there.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::echo {

// The heading of the report: title, analysis type, run-mode lines, unit system.
void ECHOHEAD(RunContext& ctx);

// TABLE B, the pile cap, when the cap is embedded or has a size.
void ECHOTABLEB(RunContext& ctx);

// The cap width of the analysis (RunContext::capanl), from the cap as given.
void CAPWIDTH(RunContext& ctx);

// TABLE C: load cases, combinations and load sets.
void ECHOTABLEC(RunContext& ctx, int& status);

// TABLE D and the per-pile model with the embedded-cap member: ECHOPILES for the spatial
// model (any model word but 2), ECHOPILES2D for the planar model; ECHOARRANGE picks one.
void ECHOARRANGE(RunContext& ctx, int& status);
void ECHOPILES(RunContext& ctx);
void ECHOPILES2D(RunContext& ctx);

// The pile-type and section tables and TABLE E.
void ECHOTYPES(RunContext& ctx, int& status);

// The soil tables and TABLE F (also the ground line of the embedded-cap member):
// FILLSOIL fills the soil tables from the soil input, TABLEF writes TABLE F (a failing
// lookup of the unit-resistance estimates sets status and ends it); ECHOSOIL does both.
void ECHOSOIL(RunContext& ctx, int& status);
void FILLSOIL(RunContext& ctx);
void TABLEF(RunContext& ctx, int& status);

// TABLE G, H and I: input p-y curves, input and generated load-settlement and
// torque-rotation curves.
void ECHOCURVES(RunContext& ctx, int& status);

// TABLE J: moment-curvature sets.
void ECHOMCSETS(RunContext& ctx, int& status);

// TABLE J1, J2 and K: reduction factors along depth, soil movement, reduction factors for
// closely spaced piles.
void ECHOREDFAC(RunContext& ctx, int& status);

}  // namespace trelk::echo
