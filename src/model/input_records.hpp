// Records of the input sections 2 to 9 that are not model arrays: the pile cap, the
// embedded-cap and cap-slab values, the load cases and combinations with their loads and
// settings, the run counters, the pile properties and the cross sections. They hold the
// values as read; the unit conversion scales them in place before the echo.
//
// Every table is 1-based and of fixed extent (the input limits below); the input reader
// refuses a count beyond an extent before it writes, so no entry beyond it is ever
// touched. The large tables live on the heap so that a context may sit on the stack.
#pragma once

#include <cassert>
#include <string>
#include <vector>

#include "model/array.hpp"

namespace trelk::model {

// Input limits of sections 2 to 9.
struct InputLimits {
  static constexpr int kCases = 100;          // load cases
  static constexpr int kCombs = 100;          // load combinations
  static constexpr int kConLoads = 100;       // concentrated loads of a case
  static constexpr int kDLoads = 100;         // distributed-load entries of a case
  static constexpr int kSMoves = 100;         // soil-movement entries of a case
  static constexpr int kLevels = 24;          // values of a case's level list
  static constexpr int kPushFactors = 25;     // pushover load factors of a case
  static constexpr int kCombTerms = 100;      // cases of a combination
  static constexpr int kSets = 2500;          // distributed-load sets, soil-movement sets
  static constexpr int kSetPoints = 201;      // points of a set
  static constexpr int kPileRows = 2500;      // pile rows (2499 with an embedded cap)
  static constexpr int kPileTypes = 50;       // pile properties
  static constexpr int kSections = 20;        // sections of a pile property
  static constexpr int kIncrements = 200;     // increments of a pile (nodes 0 to 200)
  static constexpr int kCrossSections = 100;  // cross sections
  static constexpr int kRebars = 100;         // individually placed rebars of a cross section
  static constexpr int kStrands = 100;        // individually placed strands of a cross section
  static constexpr int kSteelValues = 100;    // the counted list of the last nonlinear block
  static constexpr int kSelections = 25;      // integers of a result selection
};

// A 1-based table of N records on the heap, value-initialised.
template <typename T, int N>
class RecTable {
 public:
  RecTable() : v_(N) {}
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v_[static_cast<std::size_t>(i - 1)];
  }
  static constexpr int extent() { return N; }

 private:
  std::vector<T> v_;
};

// ---------------------------------------------------------------------------------------
// Section 2: the pile cap.

// Cap dimensions, in the long length unit of the input until converted.
struct Caprec {
  double capleny = 0.0;    // "LENGTH,YY": cap length along Y
  double capwidz = 0.0;    // "WIDTH, ZZ": cap width along Z
  double capthkx = 0.0;    // "THICKNESS,XX": cap thickness along X
  double capeqdiam = 0.0;  // "EQ. DIAMETER": equivalent diameter of the cap
  double capreal5 = 0.0;   // fifth value of the cap record, never used
};

// CAPPASSIN: passive resistance of an embedded cap.
struct Cappassin {
  int springs = 0;      // 0 equivalent lateral load, otherwise equivalent lateral springs
  int nincr = 2;        // increments of the passive-resistance curve
  int soilmodel = 0;    // 0 soil layers, 1 hyperbolic from the soil parameters, else the three values
  double k50 = 0.0;     // initial stiffness K50 (internal units, never converted)
  double fult = 0.0;    // ultimate resistance F ULT
  double ymax = 0.0;    // deflection at the ultimate resistance Y MAX

  // True when the passive resistance of an embedded cap (embedded-cap option > 0, whatever
  // record form gave the choice) is taken as an equivalent lateral load: the p-y curves then
  // keep every pile's resistance at cap level for it.
  bool equivalent_load(int embedded_option) const { return embedded_option > 0 && springs == 0; }
};

// CAPMODE: the cap-slab option (control value 4) and the slab values, as read.
struct Capmode {
  int slabopt = 0;
  double slabgeom1 = 0.0, slabgeom2 = 0.0;  // enter the slab geometry
  int slabdiv1 = 0, slabdiv2 = 0;           // subdivision of the slab
  double slabfile1 = 0.0, slabfile2 = 0.0;  // written into the slab model file
};

// ---------------------------------------------------------------------------------------
// Sections 3 and 4: load cases and load combinations.

// RUNCOUNT: case and combination counts and the envelope requests.
struct Runcount {
  int ncases = 0;   // number of load cases
  int ncombs = 0;   // number of load combinations
  int runword = 0;  // 2 during the analysis

  int ENVCASESW = 0;     // > 0: envelopes over the load cases
  int envcaseprint = 0;  // print option of that envelope: 0, 1 or 2
  int envcasestep = 0;   // node interval of its results along the piles
  int envcase5 = 0;      // fifth value of the head record, never used
  FixedArray<int, 1, InputLimits::kSelections> envcasesel;  // result tables of the envelope

  int ENVCOMBSW = 0;     // the same for the load combinations
  int envcombprint = 0;
  int envcombstep = 0;
  int envcomb5 = 0;
  FixedArray<int, 1, InputLimits::kSelections> envcombsel;
};

// One concentrated load, its nine values in record order: vertical force X, force Y,
// moment about Z, force Z, moment about Y, moment about X, then the X, Y and Z
// coordinates of the point of application. The planar model uses fx, fy, mz, x and y.
struct Conload {
  double fx = 0.0, fy = 0.0, mz = 0.0, fz = 0.0, my = 0.0, mx = 0.0;
  double x = 0.0, y = 0.0, z = 0.0;
};

// One distributed-load or soil-movement entry, in record order.
struct Dload {
  int unused1 = 0;
  int AXIS = 0;      // distributed loads: 0 pile axes, 1 global; soil movement: 1 pile axes, else global
  int INI_PILE = 0;  // first pile
  int END_PILE = 0;  // last pile (0: the first pile only)
  int INC_PILE = 0;  // pile increment
  int SET_Y = 0;     // set of the Y direction (0 or less: none)
  double FACTOR_Y = 0.0;
  int SET_Z = 0;     // set of the Z direction (spatial model)
  double FACTOR_Z = 0.0;
};

// Specified displacements or loads at a point of definition. Degrees of freedom in input
// order: 1 X (vertical), 2 Y, 3 rotation about Z, 4 Z, 5 rotation about Y, 6 rotation
// about X. flag 0: the displacement is given; 1: the load is given.
struct Ptdef {
  FixedArray<int, 1, 6> flag;
  FixedArray<double, 1, 6> disp;
  FixedArray<double, 1, 6> load;
  double x = 0.0, y = 0.0, z = 0.0;  // "- LOCATION"
};

// CASESET entry of one load case: the integer settings and counts, the level list and the
// pushover data.
struct CaseSettings {
  int set1a = 0, set1b = 0;  // record A values 1 and 2, never used
  int thrlimit = 0;          // user limit of the number of threads, 0 automatic
  int loadkind = 0;          // 1 static, 0 cyclic
  double ncycles = 0.0;      // number of cycles (read as an integer)
  int capitmax = 0;          // iteration limit of the cap analysis
  int pitermax = 0;          // iteration limit of the lateral pile solution

  int loadtype = 0;   // load type code
  int anlkind = 0;    // 0 ordinary, 1-10 flexibility estimation, 11+ stiffness at levels
  int repopt1 = 0, repopt2 = 0;  // options of the stiffness-estimation report
  int set4e = 0, set4f = 0;      // record C values 5 and 6, never used
  int axglobal = 0;   // 1: axial component of global distributed loads at the pile head

  int printopt = 0;   // 0 cap, 1 cap and pile heads, 2 also along the piles
  int printstep = 0;  // node interval of the results along the piles
  int alttolsw = 0;   // not 0: the alternative cap tolerances apply
  int axvarflag = 0;  // > 0: variation of the axial load included
  int notanalysed = 0;  // 1: the case is not analysed
  int eiprevit = 0;   // > 0: flexural rigidity of the previous iteration
  int pushsw = 0;     // > 0: pushover data present

  int unused6 = 0;    // record 6, never used
  FixedArray<int, 1, InputLimits::kSelections> resultsel;  // result selection of the case

  int nconc = 0;    // number of concentrated loads
  int ndload = 0;   // number of distributed loads
  int nsmove = 0;   // number of soil-movement entries
  int nlevels = 0;  // number of values of the level list
  FixedArray<double, 1, InputLimits::kLevels> levels;
  int npush = 0;    // number of pushover load factors
  FixedArray<double, 1, InputLimits::kPushFactors> pushfactors;
  FixedArray<int, 1, 8> keepflags;  // pushover control of the case
};

// CASESET entry of one load combination.
struct CombSettings {
  int set1a = 0, set1b = 0;
  int thrlimit = 0;
  int loadkind = 0;
  double ncycles = 0.0;
  int capitmax = 0;
  int pitermax = 0;

  int printopt = 0;
  int printstep = 0;
  int alttolsw = 0;
  int axvarflag = 0;
  int notanalysed = 0;
  int eiprevit = 0;

  int unused6 = 0;
  FixedArray<int, 1, InputLimits::kSelections> resultsel;

  int nterms = 0;  // number of cases in the combination
};

struct Caseset {
  RecTable<CaseSettings, InputLimits::kCases> lcase;
  RecTable<CombSettings, InputLimits::kCombs> lcomb;
};

// LOADINPUT entry of one load case: name, real settings and the load tables.
struct CaseLoads {
  std::string name;      // "CASE NAME", 80 characters
  double captol = 0.0;   // tolerance on the cap movement
  double piletol = 0.0;  // tolerance on the pile deflections
  double stepfirst = 0.0;  // factor of the first load increment
  double stepmin = 0.0;    // smallest load increment factor
  double scale = 0.0;      // "SCALE FACTOR"
  double captoldsp = 0.0;  // alternative tolerance on the cap deflection
  double captolrot = 0.0;  // alternative tolerance on the cap rotation
  FixedArray<Conload, 1, InputLimits::kConLoads> conload;
  int CASEPTDEF = 0;       // 1: specified displacements or loads follow
  Ptdef ptdef;
  FixedArray<Dload, 1, InputLimits::kDLoads> dload;
  FixedArray<Dload, 1, InputLimits::kSMoves> smove;
};

struct CombTerm {
  int caseno = 0;       // "LOAD NUMBER"
  double factor = 0.0;  // "LOAD FACTOR"
};

// LOADINPUT entry of one load combination.
struct CombLoads {
  std::string name;  // "COMB. NAME", 80 characters
  double captol = 0.0, piletol = 0.0, stepfirst = 0.0, stepmin = 0.0;
  double bendrf = 0.0;   // "BENDING RF"
  double shearrf = 0.0;  // "SHEAR RF"
  double captoldsp = 0.0, captolrot = 0.0;
  FixedArray<CombTerm, 1, InputLimits::kCombTerms> term;
};

struct Loadinput {
  RecTable<CaseLoads, InputLimits::kCases> lcase;
  RecTable<CombLoads, InputLimits::kCombs> lcomb;
};

// Numbers of sets of section 5 and 6; their points are the model arrays DLDSETN / DLDSET
// and SMVSETN / SMVSET.
struct Loadsets {
  int ndldsets = 0;
  int nsmvsets = 0;
};

// ---------------------------------------------------------------------------------------
// Sections 8 and 9: pile properties and cross sections.

// One pile property (pile type) as read.
struct PileType {
  int propno = 0;     // property number of the record, never used (types go by order)
  int nsect = 0;      // "SECTS"
  int ninc = 0;       // "INC": number of increments
  double length = 0.0;  // "LENGTH"
  int kind = 0;       // "PILE TYPE": 1 driven pile, 2 drilled shaft
  FixedArray<double, 1, InputLimits::kSections> secfrom;  // "FROM": start along the pile from its head
  FixedArray<double, 0, InputLimits::kSections> secto;    // "TO"; entry 0 is 0.0
  FixedArray<int, 1, InputLimits::kSections> secxsec;     // "CROSS SECT"
};

// ARRANGEINPUT: the pile properties of section 8, and the count of cross sections.
struct Arrangeinput {
  int ntypes = 0;
  int nxsect = 0;
  RecTable<PileType, InputLimits::kPileTypes> type;
};

// An individually placed rebar or strand.
struct Bar {
  int id = 0;
  double area = 0.0;
  double c1 = 0.0, c2 = 0.0;  // the two coordinates
  double diam = 0.0;
};

// One cross section as read.
//
// Top and bottom values hold the dimensions and properties of an elastic section (records
// 3 to 6; the bottom takes the top values unless the section is tapered). A nonlinear
// section stores its record 3 in the same fields: equivalent diameter in dim(1); area,
// moments of inertia about z and y, GJ, plastic moment about z, shear capacity and the
// equivalent Young modulus in prop(2), prop(3), prop(4), prop(6), prop(7), prop(8) and
// prop(9); the perimeter in perim; the bottom equals the top.
struct CrossSection {
  int unused1 = 0, unused2 = 0;  // record 1 values 1 and 2
  int shape = 0;   // "CROSS SECTION TYPE" of an elastic section: 0 general ... 5 AISC
  int nonlin = 0;  // 0 elastic, 1 nonlinear (the reader keeps every other value as 1)
  std::string name;  // "SECTION NAME", 80 characters

  // Dimensions: 1 equivalent (outside) diameter, 2 internal diameter, 3 external width,
  // 4 external depth, 5 internal width, 6 internal depth, 7 flange thickness, 8 web thickness.
  FixedArray<double, 1, 8> dimtop, dimbot;
  // Properties: 1 shear modulus, 2 area, 3 moment of inertia about z, 4 about y, 5 further
  // value, 6 torsional rigidity GJ, 7 plastic moment about z (Mn), 8 shear capacity (Vn),
  // 9 Young modulus, 10 further value.
  FixedArray<double, 1, 10> proptop, propbot;
  double perimtop = 0.0, perimbot = 0.0;  // "PERIM"
  int specmcap = 0;  // not 0: elastic with specified moment capacity
  double mn2top = 0.0, vn2top = 0.0;  // plastic moment and shear capacity about y
  double mn2bot = 0.0, vn2bot = 0.0;
  int tapered = 0;   // not 0: tapered section

  // Elastic record 7 (integer, integer, real, integer, integer, integer) and record 8.
  int aiscfam = 0;     // value 1: AISC family code
  int opt7b = 0;       // value 2
  double aiscwall = 0.0;  // value 3: wall thickness of an AISC pipe
  int aiscdflag = 0;   // value 4: AISC diameter flag
  int opt7e = 0, opt7f = 0;  // values 5 and 6
  std::string name2;   // second name line (the AISC section name)

  // Nonlinear records 4 to 12, as read.
  int nltype = 0;                      // record 4: shape of the nonlinear section, 1 to 10
  FixedArray<double, 1, 10> nldim;     // record 4: its ten dimensions
  FixedArray<double, 1, 6> nlmat;      // record 5: length, fc, two material values, Es, Fy of the steel section
  FixedArray<int, 1, 4> nlopt;         // record 5: four integer options
  std::string nlname;                  // record 6: name line
  FixedArray<int, 1, 5> reinfi;        // record 7: five integers (5th: number of rebars)
  FixedArray<double, 1, 5> reinfr;     // record 7: area, bar diameter, cover, Es, Fy of the reinforcement
  int reinfi6 = 0;                     // record 7: the closing integer
  FixedArray<int, 1, 6> confi;         // record 8: six integers (confined section)
  FixedArray<double, 1, 4> confr;      // record 8: area, diameter, spacing, Fy of the transverse reinforcement
  int nrebars = 0;                     // rebars given one by one
  FixedArray<Bar, 1, InputLimits::kRebars> rebar;
  FixedArray<int, 1, 5> strandi;       // record 10: five integers (5th: number of strands)
  FixedArray<double, 1, 5> strandr;    // record 10: area, diameter, cover, Fu, force after losses
  int nstrands = 0;                    // strands given one by one
  FixedArray<Bar, 1, InputLimits::kStrands> strand;
  FixedArray<int, 1, 3> steeli;        // record 12: three integers (1st: count of the list)
  FixedArray<double, 1, 2> steelr;     // record 12: two reals
  int nsteelv = 0;                     // length of the counted list
  FixedArray<double, 1, InputLimits::kSteelValues> steelv;
  // Closing record: eight integers, three reals, an integer, three reals, an integer.
  FixedArray<int, 1, 8> lasti;
  FixedArray<double, 1, 3> lastr1;
  int lasti9 = 0;
  FixedArray<double, 1, 3> lastr2;
  int lasti10 = 0;
};

// PSECTINPUT: the cross sections of section 9.
struct Psectinput {
  int nxsect = 0;
  RecTable<CrossSection, InputLimits::kCrossSections> xsect;
};

}  // namespace trelk::model
