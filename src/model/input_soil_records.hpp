// Records of input sections 10 to 22 as the input reader leaves them: the soil layers as
// read, the p-y print requests, the user p-y curves, the user axial and torque curves,
// the moment-curvature input, the reduction factors along depth, the soil-movement
// profile and the curve-file selections. The lists of generated load-settlement and
// torque-rotation curves (sections 13 and 14) are the model arrays LSGENLIST and
// TRGENLIST; their lengths are words of NUMCONST.
//
// Every count read from the input is checked against the extents below before anything
// is stored; a count above its extent is an input error. Counts of 0 or less are stored
// as 0 (they read nothing). Tables sized by a count are 1-based lists of that size.
#pragma once

#include <cassert>
#include <string>
#include <vector>

#include "model/array.hpp"

namespace trelk::model {

// Extents of the input tables of sections 10 to 22 (see also the README limits list).
inline constexpr int kInSoilLayers = 20;     // soil layers as read (section 10)
inline constexpr int kInSoilPoints = 10;       // property points per layer (normally 2)
inline constexpr int kInSoilValues = 20;       // values per property point (normally 9)
inline constexpr int kInPyRequests = 50;       // p-y print requests (section 11)
inline constexpr int kInPyReqDefl = 50;        // deflections of one print request
inline constexpr int kInPySets = 50;       // user p-y curve sets (section 12)
inline constexpr int kInPyCurves = 20;     // curves per user p-y set
inline constexpr int kInPyPoints = 50;     // points per user p-y curve
inline constexpr int kInGenList = 2500;        // entries of each generated-curve list (sections 13, 14)
inline constexpr int kInAxCurves = 50;     // user load-displacement / torque-rotation curves (15, 16)
inline constexpr int kInAxPoints = 50;     // points per user load-displacement / torque-rotation curve
inline constexpr int kInMcUserSets = 50;       // user moment-curvature sets (section 17)
inline constexpr int kInMcSectionSets = 100;   // moment-curvature sets of the cross sections (18, 19)
inline constexpr int kInMcCurves = 20;         // curves (axial-load levels) per moment-curvature set
inline constexpr int kInMcPoints = 100;        // points per moment-curvature curve
inline constexpr int kInRflSets = 100;         // sets of reduction factors along depth (section 20)
inline constexpr int kInRflPoints = 50;        // rows per set of reduction factors
inline constexpr int kInSoilMovePoints = 25;   // points of the soil-movement profile (section 21)
inline constexpr int kInSoilMoveSlots = 28;       // slots of the profile columns (25 used at most)
inline constexpr int kInCurveFileDefl = 50;    // deflections of the curve-file list (section 22)
inline constexpr int kInCurveFileSegs = 200;   // NCF: curve-file segments per pile (section 22)
inline constexpr int kInCurveFilePoints = 50;     // point rows of one half-segment curve of the curve file

// A 1-based list whose size is a count read from the input.
template <typename T>
class InputList {
 public:
  void resize(int n) { v_.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, T{}); }
  int size() const { return static_cast<int>(v_.size()); }
  T& operator()(int i) {
    assert(i >= 1 && i <= size());
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= size());
    return v_[static_cast<std::size_t>(i - 1)];
  }

 private:
  std::vector<T> v_;
};

// ---- Section 10: soil layers as read (SOILINPUT) -------------------------------------

// Values of a property point, by position: 1 effective unit weight, 2 cohesion (rock
// strength, maximum stress transfer), 3 friction angle in degrees, 4 k, 5 rock-mass
// modulus, 6 e50 (KRM), 7 J or RQD, 8 ultimate unit side friction, 9 ultimate unit tip
// resistance. Point 1 is the top of the layer, point 2 its bottom.
struct SoilLayerIn {
  int number = 0;   // layer number as given (never used)
  int code = 0;     // soil-model code
  double xtop = 0.0, xbot = 0.0;  // X at the top and at the bottom of the layer
  int npts = 0;     // property points m
  int nvals = 0;    // values per point v
  FixedArray2<double, kInSoilPoints, kInSoilValues> val;  // val(point, value)
};

struct Soilinput {
  int nlayers = 0;  // also the layer count of NUMCONST
  FixedArray<SoilLayerIn, 1, kInSoilLayers> layer;
};

// ---- Section 11: p-y print requests (PYREQUESTS) -------------------------------------

struct PyRequest {
  int pile = 0;        // pile ("PILE GROUP")
  double depth = 0.0;  // depth of the printed curve ("DEPTH")
  int npts = 0;        // number q of deflections given
  FixedArray<double, 1, kInPyReqDefl> defl;  // the q deflections
};

struct Pyrequests {
  int nreq = 0;
  FixedArray<PyRequest, 1, kInPyRequests> req;
};

// ---- Section 12: user p-y curves (USERCURVES) ----------------------------------------

struct UserPyCurve {
  double x = 0.0;  // position of the curve ("DISTANCE FROM ORIGIN (X-COORD.)")
  int npts = 0;
  InputList<double> y;  // deflection of each point
  InputList<double> p;  // soil resistance of each point
};

struct UserPySet {
  int number = 0;   // set number as given (never used)
  int ncurves = 0;  // "NUM OF CURVES"
  InputList<UserPyCurve> curve;
};

struct Usercurves {
  int nsets = 0;
  InputList<UserPySet> set;
};

// ---- Sections 15 and 16: user axial and torque curves (AXTQCURVES) -------------------

struct UserLsCurve {
  int number = 0;  // curve number as given (never used)
  int npts = 0;
  InputList<double> load;  // axial load of each point
  InputList<double> disp;  // displacement of each point
};

struct UserTrCurve {
  int number = 0;  // curve number as given (never used)
  int npts = 0;
  InputList<double> torque;  // torsional moment of each point
  InputList<double> rot;     // rotation angle of each point (radians)
};

struct Axtqcurves {
  int nls = 0;  // user load-displacement curves (section 15)
  InputList<UserLsCurve> ls;
  int ntr = 0;  // user torque-rotation curves (section 16)
  InputList<UserTrCurve> tr;
};

// ---- Sections 17 to 19: moment-curvature input (MCURVES) -----------------------------

struct McUserCurve {
  double axial = 0.0;  // axial load of the curve ("AXIAL LOAD")
  int first = 0;       // first integer of the point-count record (not used)
  int npts = 0;
  InputList<double> mom;   // moment of each point
  InputList<double> curv;  // curvature of each point
};

struct McUserSet {
  int number = 0;  // set number as given (never used)
  int ncurves = 0;
  InputList<McUserCurve> curve;
};

// A curve of the moment-curvature data of a cross section (sections 18 and 19): its
// real records (r3 only when control value 10 is 1), in section 19 its integer records
// (i2 only when control value 10 is 1), and its points. The builder of the moment-
// curvature sets gives these values their roles.
struct McSectionCurve {
  double r1 = 0.0;  // the axial load of the curve
  double r2 = 0.0;
  double r3 = 0.0;
  int i1 = 0, i2 = 0;  // section 19 only
  int first = 0;       // first integer of the point-count record (not used)
  int npts = 0;
  InputList<double> mom;
  InputList<double> curv;
};

struct McSectionSet {
  int number = 0;  // first integer of the set record (not used)
  int ncurves = 0;
  InputList<McSectionCurve> curve;
};

// The sets of one of sections 18 and 19: set i belongs to cross section i; dir(1) holds
// the first bending direction, dir(2) the second (spatial model only).
struct McSectionData {
  int nsets = 0;
  InputList<McSectionSet> dir1;
  InputList<McSectionSet> dir2;
  InputList<McSectionSet>& dir(int d) { return d == 1 ? dir1 : dir2; }
  const InputList<McSectionSet>& dir(int d) const { return d == 1 ? dir1 : dir2; }
};

struct Mcurves {
  int nusersets = 0;  // section 17
  InputList<McUserSet> user;
  McSectionData sec18;  // moment-curvature curves of the cross sections
  McSectionData sec19;  // further curves of the nonlinear sections
};

// ---- Section 20: reduction factors along depth (REDFACTORS) ---------------------------

struct RflSet {
  int number = 0;  // set number as given (never used)
  int npts = 0;
  FixedArray<double, 1, kInRflPoints> depth;
  FixedArray<double, 1, kInRflPoints> pfac;  // "P-FACTOR"
  FixedArray<double, 1, kInRflPoints> yfac;  // "Y-FACTOR"
};

struct Redfactors {
  int nsets = 0;
  InputList<RflSet> set;
};

// ---- Section 21: soil-movement profile (SOILMOVE, PILEGLOBALS) ------------------------

// The point count of the profile is PILEGLOBALS' nsmv. Columns: the depths and the two
// movements as read, the case-level movements (the input values times the case's scale
// factor, rewritten before every cap analysis; the reader stores the input values) and
// the working movements (the case-level values times the current load level, rewritten
// by the cap analyses; the reader stores the input values).
struct Soilmove {
  FixedArray<double, 1, kInSoilMoveSlots> depth;
  FixedArray<double, 1, kInSoilMoveSlots> movy, movz;    // as read ("MOVE Y-DIR", "MOVE Z-DIR")
};

struct Pileglobals {
  int nsmv = 0;         // points of the soil-movement profile (0: no soil movement)
};

// ---- Section 22: curve-file selections and words (CURVEFILE) --------------------------

struct Curvefile {
  int sw = 0;     // curve-file switch (control value 23)
  int form = 0;   // 0 formatted records, otherwise unformatted (control value 24)
  int npts = 0;   // point count of an axial or torsional spring (19, set with the control record)
  int ncf = 0;    // NCF: equal segments per pile
  int dlsw = 0;   // deflection-list switch (1: the list follows)
  int nd = 0;     // deflections in the list
  FixedArray<double, 1, kInCurveFileDefl> defl;
  int wlsw = 0;   // switch of the second list (read and not used)
  int nw = 0;     // count of the second list
};

}  // namespace trelk::model
