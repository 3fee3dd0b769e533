// Default soil parameters: the strain at 50 % stress (e50) of clays and the modulus of
// subgrade reaction k, for input that leaves them blank (0 or less).
//
// The defaults depend on the soil model, the cohesion class, the friction angle and unit
// weight of frictional soils, the loading kind and the unit system. Inputs: c the cohesion
// in internal stress units (lb/in2 or kPa); phi the friction angle in radians; gamma the
// mean effective unit weight in internal units; units the unit system (1 US customary,
// 2 SI, 3 consistent units); loading 1 static, 0 cyclic. An output is left as it was where
// a table has no value (a unit system or loading kind it does not cover).
//
// The routines keep no state and read nothing but their arguments.
#pragma once

namespace trelk::soil {

// Soft-clay e50 table (500 lb/ft2 class step): 0.02, 0.01, 0.005, 0.005, 0.004; 0.001 in
// the unit systems without a class step.
void E50CLAYDEF(double c, double& e50, int units);
// The same table, for the axial and torsional load-transfer routines.
void E50DEFAULT(double c, double& e50, int units);
// Stiff-clay e50 table (1000 lb/ft2 class step): 0.011, 0.007, 0.005, 0.004.
void E50STIFFDEF(double c, double& e50, int units);
// Stiff-clay k table (1000 lb/ft2 class step), by loading kind.
void KSTIFFDEF(double c, double& k, int units, int loading);
// k of a soil with cohesion and friction: the stiff-clay k plus the friction addition.
void KCLAYDEF(double gamma, double c, double phi, double& k, int units, int loading);
// k of sand from the friction angle and the unit weight (fits for wet and dry sand).
void KSANDFIT(double phi, double gamma, double& k, int units);

// e50 by soil-model code: soft-clay table for codes 1, 7, 13, 14; stiff-clay table for
// codes 2, 3, 10; other codes leave e50 as it was.
void E50SELECT(double c, double& e50, int code, int units);

// e50 in effect: the input value when it is positive (flag 0), otherwise the default of
// E50SELECT (flag 1).
void E50INDEF(double c, double e50_in, double& e50_out, int units, int code, int& is_default);

// k in effect: the input value when it is positive (both flags 0); otherwise (flag 1) by
// code: 2, 10, 14 the stiff-clay k static and cyclic; 7 KCLAYDEF static and cyclic (both
// with two_values 1); 4, 8 the sand k; other codes keep the input value.
void KDEFAULT(double c, double phi, double gamma, double k_in, double& k_out, double& k_out2, int units, int code,
              int& is_default, int& two_values);

}  // namespace trelk::soil
