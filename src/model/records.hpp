// The shared records of one run (the small fixed-size ones; the large per-pile tables
// are the model arrays of ModelArrays). A RunContext holds one of each, value-initialised,
// so every call starts from nothing. Fields are added by the stages that own them.
#pragma once

#include <string>

#include "model/array.hpp"

namespace trelk::model {

// Analysis control: control-record values, titles and the per-case analysis words.
struct Anlctl {
  FixedArray<int, 1, 24> ctl;  // the 24 control values as read (CONTROLREC)
  std::string endword = "END ";  // the word just before title 1
  std::string title1, title2;    // 80 characters each
  int model = 0;                 // 2 planar, 3 spatial (control value 2)
  int loadkind = 1;              // loading kind of the current case: 1 static, 0 cyclic
  double ncycles = 0.0;          // number of load cycles of the current case
  double capdefl = 0.0;          // cap-deflection word used at cap level
  int PYUSETS = 0;               // number of user p-y curve sets, copied for the echo
  int RFLSETS = 0;               // number of sets of reduction factors along depth, copied for the echo

  int axvarflag = 0;                // AXVARFLAG: 1 when the case includes the axial load along the piles

  // The control values by name (control record, 1 to 24); ctl(N) stays for the reader.
  int unit_system_ctl() const { return ctl(1); }      // 1 unit system (model/codes.hpp unitsys)
  int model_ctl() const { return ctl(2); }            // 2 model: 2 planar, 3 spatial
  int embedded_cap_ctl() const { return ctl(3); }     // 3 embedded cap: > 0 embedded, 2 / 3+ record forms
  int cap_slab_ctl() const { return ctl(4); }         // 4 cap slab option
  int user_py_ctl() const { return ctl(5); }          // 5 lateral curves: 1 the user curves
  int user_axial_ctl() const { return ctl(6); }       // 6 axial curves: 1 user load-displacement curves
  int user_torque_ctl() const { return ctl(7); }      // 7 torque curves: 1 user torque-rotation curves
  int group_factor_ctl() const { return ctl(8); }     // 8 group reduction factors, 0 to 4
  int nonlinear_ei_ctl() const { return ctl(9); }     // 9 nonlinear flexural rigidity when > 0
  int nonsymmetric_ctl() const { return ctl(10); }    // 10 non-symmetric nonlinear sections: 1
  int axial_factor_col_ctl() const { return ctl(11); }  // 11 axial-load factor column of the echo
  int py_print_ctl() const { return ctl(12); }        // 12 p-y print requests: 1
  int mean_diameter_ctl() const { return ctl(14); }   // 14 diameter for group factors: 1 the mean
  int batter_ctl() const { return ctl(15); }          // 15 depths adjusted for batter piles: 1
  int eqdepth_ctl() const { return ctl(16); }         // 16 equivalent depth of layered soil: not 0
  int eqdepth_same_ctl() const { return ctl(17); }    // 17 no equivalent depth below the same model: 1
  int gen_curves_note_ctl() const { return ctl(18); }  // 18 note of generated curves in the echo
  int beyond_curve_rule_ctl() const { return ctl(19); }  // 19 rule past the last curve point: 1 the second
  int kips_ctl() const { return ctl(20); }            // 20 forces reported in kips: 1 (US units)
  int reduction_ctl() const { return ctl(21); }       // 21 reduction factors along depth: 1
  int soil_movement_ctl() const { return ctl(22); }   // 22 soil-movement profile: 1
  int curve_file_ctl() const { return ctl(23); }      // 23 curve file: 1
  int curve_form_ctl() const { return ctl(24); }      // 24 curve-file form: 0 text, otherwise unformatted
};

// Numeric constants and model scalars.
struct Numconst {
  double pi = 0.0;        // the PI word (see the input reader, the echo and the curve writers)
  double tol14 = 1e-14;
  double tol6 = 1e-6;
  double tol5 = 1e-5;
  double grpfac1 = 1.0, grpfac2 = 1.0;  // the two group-factor values
  int grpopt = 0;      // group-factor option (control value 8)
  int unitsys = 0;     // 1 US customary, 2 SI, 3 consistent
  int npiles = 0;      // pile count
  int nrow3d = 0, nrow2d = 0;
  int nlayers = 0;
  int nlsgen = 0, ntrgen = 0;
  int transmode = 0;   // transformation-mode word (set to 1 by OPENFILES)
};

// Run timing and thread control.
struct Ompctl {
  double ELAPSED = 0.0, CASETIME = 0.0, CASEMARK = 0.0;
  double PARTIME = 0.0, SERTIME = 0.0, PRTTIME = 0.0;
  int THRLIMIT = 0, NPROCS = 1, NTHREADS = 1, NTHREADSMAX = 1, ANLKIND = 0;
};

}  // namespace trelk::model
