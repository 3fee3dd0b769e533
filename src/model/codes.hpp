// The codes of the model that the input gives as numbers: the soil-model code of a layer
// and the unit system. Compare against these names, never against the numbers.
#pragma once

namespace trelk::model {

// Soil-model code of a layer (KSOIL). The input reader keeps a value outside 1 to 14 as
// kSoftClay (such a layer is built as soft clay) and warns of it.
namespace soilcode {
enum Code : int {
  kSoftClay = 1,           // soft clay
  kStiffClayWater = 2,     // stiff clay with free water
  kStiffClay = 3,          // stiff clay without free water
  kSand = 4,               // sand
  kUserCurves = 5,         // user-defined p-y curves
  kVuggyLimestone = 6,     // vuggy limestone (strong rock)
  kSilt = 7,               // silt (cemented c-phi soil)
  kApiSand = 8,            // API sand
  kWeakRock = 9,           // weak rock
  kStiffClayK = 10,        // stiff clay without free water, with an initial k
  kLiquefiedSand = 11,     // liquefied sand
  kElastic = 12,           // elastic subgrade
  kSoftClayJ = 13,         // soft clay with a user-defined J
  kSoftClayK = 14,         // modified soft clay with an initial k
};
inline constexpr int kFirst = kSoftClay;
inline constexpr int kLast = kSoftClayK;
}  // namespace soilcode

// Unit system (control value 1, the unit-system word of NUMCONST).
namespace unitsys {
enum System : int {
  kUS = 1,          // US customary units: inches and pounds inside, feet for geometry
  kSI = 2,          // SI units: metres and kilonewtons inside
  kConsistent = 3,  // consistent units: computed as US customary, without the kip switch
};
}  // namespace unitsys

}  // namespace trelk::model
