// Pile-section properties at a point of a pile.
//
// Every lookup takes the pile index, its pile type and x, the coordinate of the point along
// the pile axis in the frame of the node coordinates; the distance from the pile head is
// a = x - PILEHEADX(pile). The lookups read PILETYPES and PSECTTABLES, which are complete
// before the analysis, change nothing and set no status: they are safe on any thread.
//
// Three rules choose the section and the value:
//  - interpolated: above the first section the top value of section 1, below the last
//    section the bottom value of the last; otherwise the first section whose end is at or
//    below a, linear between its top and bottom values;
//  - end rule (one value per section): the section chosen as for the interpolated values;
//  - next-start rule (one value per section): the first section whose successor starts
//    further down the pile than a, the section after the last one starting at 1.2 times
//    the pile length.
// At a point exactly on a boundary between sections s and s+1 the end rule gives s and the
// next-start rule s+1; in a gap between two sections the end rule gives the lower section
// and the next-start rule the upper one.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

// Interpolated properties.
double PSECTDIAM(RunContext& ctx, int pile, int type, double x);    // width or diameter (a result below
                                                                    // 1e-5 gives the last section's top value)
double PSECTMOI1(RunContext& ctx, int pile, int type, double x);    // moment of inertia, first plane
double PSECTMOI2(RunContext& ctx, int pile, int type, double x);    // moment of inertia, second plane
double PSECTAREA(RunContext& ctx, int pile, int type, double x);    // cross-section area
double PSECTPROP3D(RunContext& ctx, int pile, int type, double x);  // torsional rigidity GJ (spatial curve file)
double PSECTEI1(RunContext& ctx, int pile, int type, double x);     // flexural rigidity, first plane
double PSECTEI2(RunContext& ctx, int pile, int type, double x);     // flexural rigidity, second plane
double PSECTMPL(RunContext& ctx, int pile, int type, double x);     // plastic moment, planar model
double PSECTLIMB(RunContext& ctx, int pile, int type, double x);    // second capacity value, planar model
double PSECTMPL1(RunContext& ctx, int pile, int type, double x);    // plastic moment, first axis
double PSECTLIMB1(RunContext& ctx, int pile, int type, double x);   // second capacity value, first axis
double PSECTMPL2(RunContext& ctx, int pile, int type, double x);    // plastic moment, second axis
double PSECTLIMB2(RunContext& ctx, int pile, int type, double x);   // second capacity value, second axis
double PSECTCURV1(RunContext& ctx, int pile, int type, double x);   // curvature at the plastic moment, first axis
double PSECTCURV2(RunContext& ctx, int pile, int type, double x);   // the same, second axis

// Section values, end rule.
double PSECTDEPTH1(RunContext& ctx, int pile, int type, double x);  // section depth, first plane
double PSECTDEPTH2(RunContext& ctx, int pile, int type, double x);  // section depth, second plane
int PSECTSHAPE(RunContext& ctx, int pile, int type, double x);      // shape code (>1: non-round section)
int PSECTNOSTR(RunContext& ctx, int pile, int type, double x);      // non-zero: no combined stress reported

// Section values, next-start rule.
double PSECTSTEP(RunContext& ctx, int pile, int type, double x);    // modulus of elasticity (top value)
int PSECTMCTAB1(RunContext& ctx, int pile, int type, double x);     // moment-curvature table, first axis (0 none)
int PSECTMCTAB2(RunContext& ctx, int pile, int type, double x);     // moment-curvature table, second axis (0 none)
int PSECTEPFLAG(RunContext& ctx, int pile, int type, double x);     // elastic-plastic secant rigidity flag

}  // namespace trelk::soil
