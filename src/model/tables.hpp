// The soil profile and pile-type tables of a run.
//
// The input echo fills them once, in internal units, before any analysis; afterwards the
// soil and section lookups (and the axial and torsional load-transfer routines) only read
// them, from every thread of the parallel pile loops. Every index starts at 1.
//
// SOILLAYERS   the layers: count, top and bottom coordinate (depth, downwards) and the
//              soil-model code of each layer.
// SOILCURVES   two piecewise-linear curves over depth with two points per layer (top and
//              bottom, in layer order): layer k holds points 2k-1 and 2k, so where one
//              layer ends and the next begins two consecutive points share one depth.
// PILETYPES    per pile type: kind, length, sections, increments, increment length.
// PSECTTABLES  per pile type and section: start and end distance from the pile head, the
//              properties that vary linearly within a section (a top and a bottom value)
//              and the properties that hold for the whole section.
#pragma once

#include "model/array.hpp"

namespace trelk::model {

inline constexpr int kMaxSoilLayers = 40;                  // layers of the soil tables
inline constexpr int kMaxSoilPoints = 2 * kMaxSoilLayers;  // points of each soil curve
inline constexpr int kMaxPileTypes = 102;                  // the input types, then the embedded-cap member's type
inline constexpr int kMaxSections = 20;                    // sections per pile type

struct Soillayers {
  int NLAYER = 0;  // layer count, at most 40
  // Top coordinate of every layer; one slot more than the layer limit for the top of a
  // virtual layer below the deepest one.
  FixedArray<double, 1, kMaxSoilLayers + 1> XTOP;
  FixedArray<double, 1, kMaxSoilLayers> XBOT;  // bottom coordinate of every layer
  FixedArray<int, 1, kMaxSoilLayers> KSOIL;    // soil-model code as given (1 to 14)
};

struct Soilcurves {
  // Unit-weight curve: SCWNPTS = 2 x NLAYER points.
  int SCWNPTS = 0;
  FixedArray<double, 1, kMaxSoilPoints> SCWDEPTH;  // depths
  FixedArray<double, 1, kMaxSoilPoints> SCGAMMA;   // effective unit weight

  // Strength curve: SCNPTS = 2 x NLAYER points; a column that does not apply to a
  // layer's soil model holds 0 there.
  int SCNPTS = 0;
  FixedArray<double, 1, kMaxSoilPoints> SCDEPTH;  // depths
  FixedArray<double, 1, kMaxSoilPoints> SCCOHES;  // cohesion (rock: uniaxial compressive strength)
  FixedArray<double, 1, kMaxSoilPoints> SCPHI;    // friction angle, radians
  FixedArray<double, 1, kMaxSoilPoints> SCE50;    // strain at 50 % stress (weak rock: KRM)
  FixedArray<double, 1, kMaxSoilPoints> SCKPY;    // modulus of subgrade reaction k
  FixedArray<double, 1, kMaxSoilPoints> SCEROCK;  // rock-mass modulus
  FixedArray<double, 1, kMaxSoilPoints> SCJRQD;   // J factor or RQD, by soil model
  FixedArray<double, 1, kMaxSoilPoints> SCFMAX;   // maximum unit side friction
  FixedArray<double, 1, kMaxSoilPoints> SCQMAX;   // maximum unit tip resistance
};

struct Piletypes {
  FixedArray<int, 1, kMaxPileTypes> PTKIND;        // 1 driven pile, 2 drilled shaft (0 embedded-cap member)
  FixedArray<double, 1, kMaxPileTypes> PTLENGTH;   // pile length L
  FixedArray<int, 1, kMaxPileTypes> PTNSECT;       // number of sections, at most 20
  FixedArray<int, 1, kMaxPileTypes> PTNINC;        // number of increments n (nodes 1..n+1)
  FixedArray<double, 1, kMaxPileTypes> PTINCLEN;   // increment length h = L / n
};

// A property given at the top (start) and the bottom (end) of every section of every
// pile type, indexed (pile type, section).
struct SectPair {
  FixedArray2<double, kMaxPileTypes, kMaxSections> top;
  FixedArray2<double, kMaxPileTypes, kMaxSections> bot;
};

struct Psecttables {
  // Distances of the section's start and end from the pile head, along the axis. SECFROM
  // has one more slot for the end marker after the last section (1.2 times the length).
  FixedArray2<double, kMaxPileTypes, kMaxSections + 1> SECFROM;
  FixedArray2<double, kMaxPileTypes, kMaxSections> SECTO;

  // One value per section.
  FixedArray2<int, kMaxPileTypes, kMaxSections> SECXSEC;    // cross-section number
  FixedArray2<int, kMaxPileTypes, kMaxSections> SECTAPER;   // shape word (>1: non-round section)
  FixedArray2<int, kMaxPileTypes, kMaxSections> SECNONLIN;  // no-stress flag
  FixedArray2<int, kMaxPileTypes, kMaxSections> SECEPFLAG;  // elastic-plastic flag
  FixedArray2<int, kMaxPileTypes, kMaxSections> SECMCTAB1;  // moment-curvature table, first axis (0 none)
  FixedArray2<int, kMaxPileTypes, kMaxSections> SECMCTAB2;  // moment-curvature table, second axis (0 none)
  FixedArray2<double, kMaxPileTypes, kMaxSections> SECDEPTH1;  // section depth, first plane (never filled: 0)
  FixedArray2<double, kMaxPileTypes, kMaxSections> SECDEPTH2;  // section depth, second plane (never filled: 0)

  // Top and bottom values, linear within the section.
  SectPair SECE;      // modulus of elasticity (the section value is the top one)
  SectPair SECDIAM;   // width or diameter
  SectPair SECPERIM;  // perimeter
  SectPair SECAREA;   // cross-section area
  SectPair SECMOI1;   // moment of inertia, first bending plane
  SectPair SECMOI2;   // moment of inertia, second bending plane
  SectPair SECEI1;    // flexural rigidity, first plane
  SectPair SECEI2;    // flexural rigidity, second plane
  SectPair SECGJ;     // torsional rigidity GJ (the further spatial property of the curve file)
  SectPair SECMPL;    // plastic moment, planar model
  SectPair SECLIMB;   // second capacity value, planar model
  SectPair SECMPL1;   // plastic moment, first axis
  SectPair SECMPL2;   // plastic moment, second axis
  SectPair SECLIMB1;  // second capacity value, first axis
  SectPair SECLIMB2;  // second capacity value, second axis
  SectPair SECCURV1;  // curvature at the plastic moment, first axis
  SectPair SECCURV2;  // curvature at the plastic moment, second axis
};

}  // namespace trelk::model
