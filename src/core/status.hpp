// Every status value the engine sets, in one table: the run statuses of the end message
// (0 to 36, raised by the stages that detect the failures), the engine's own failures
// (101 and up) and the solver statuses of a pile solution. The values a host sees are
// also in the public header (include/trelk.h), from which they are taken here.
//
// Stages name the values by the constants below; never write a status number as a
// literal. A new status gets its constant here with a one-line meaning, and a row in
// kStatusTable.
#pragma once

#include <string_view>

#include "trelk.h"

namespace trelk {

// ---- Run statuses of the end-message table
inline constexpr int kStatusOk = TRELK_STATUS_COMPLETED;  // 0: the run completed
inline constexpr int kStatusPileBelowLayers = 3;          // a pile reaches below the deepest soil layer (spatial)
inline constexpr int kStatusStopped = TRELK_STATUS_STOPPED;  // 4: the host asked for a stop
inline constexpr int kStatusReserved12 = 12;              // reserved: no stage sets it
inline constexpr int kStatusPileBelowLayers2D = 13;       // as 3, in the planar model
inline constexpr int kStatusZeroDeterminant = 14;         // reserved: stiffness matrix with zero determinant
inline constexpr int kStatusWeakRockZeroStrength = 21;    // weak rock with zero strength
inline constexpr int kStatusBeyondUnitWeight = 22;        // depth beyond the input curve of unit weight
inline constexpr int kStatusBeyondCohesion = 23;          // depth beyond the input curve of cohesion
inline constexpr int kStatusBeyondPhi = 24;               // depth beyond the input curve of friction angle
inline constexpr int kStatusBeyondSideFriction = 25;      // depth beyond the input curve of side friction
inline constexpr int kStatusBeyondTipResistance = 26;     // depth beyond the input curve of tip resistance
inline constexpr int kStatusBeyondBphi = 27;              // depth beyond the friction-angle curve of the strength data
inline constexpr int kStatusSiltZeroPhi = 28;             // silt with zero friction angle
inline constexpr int kStatusSiltSlope = 29;               // silt with a slope steeper than its friction angle
inline constexpr int kStatusSandZeroPhi = 30;             // sand with zero friction angle
inline constexpr int kStatusSandSlope = 31;               // reserved: sand slope steeper than its friction angle
inline constexpr int kStatusLsE50Zero = 32;               // load-settlement curve with zero e50
inline constexpr int kStatusLsCohesionZero = 33;          // load-settlement curve with zero cohesion
inline constexpr int kStatusTrE50Zero = 34;               // torque curve with zero e50
inline constexpr int kStatusTrCohesionZero = 35;          // torque curve with zero cohesion
inline constexpr int kStatusAxialForceConvergence = 36;   // reserved: axial forces along a pile did not converge

// ---- The engine's own failures (outside the end-message table)
inline constexpr int kStatusAllocFail = TRELK_STATUS_ALLOC_FAIL;    // 101: memory ran out (the model arrays or any later allocation)
inline constexpr int kStatusFileError = TRELK_STATUS_FILE_ERROR;    // 102: Names.dat or a file of the set cannot be read, opened or written
inline constexpr int kStatusInputError = TRELK_STATUS_INPUT_ERROR;  // 103: the input data file cannot be parsed or breaks a limit
inline constexpr int kStatusNoSettle = TRELK_STATUS_NO_SETTLE;      // 104: an iterative march did not settle within its bound
inline constexpr int kStatusInternalError = TRELK_STATUS_INTERNAL;  // 105: an internal error of the engine (a malformed format template, an exception of the engine's own)
inline constexpr int kStatusSlabFailed = TRELK_STATUS_SLAB_FAILED;  // 106: the finite-element solution of the cap slab failed (see its listing)
inline constexpr int kStatusFolderBusy = TRELK_STATUS_FOLDER_BUSY;  // 107: another run holds the run folder, another call of the process runs, or the lock cannot be taken (nothing read or written)
inline constexpr int kStatusNamesRefused = TRELK_STATUS_NAMES_REFUSED;  // 108: Names.dat not followed: another user could have written it or put it in its place (nothing opened)

// ---- Arguments of the entry point (nothing runs)
inline constexpr int kStatusBadSecondArg = TRELK_STATUS_BAD_SECOND;  // 1: wrong second argument
inline constexpr int kStatusBadFirstArg = TRELK_STATUS_BAD_FIRST;    // 2: wrong first argument

// ---- Solver statuses of one pile solution (the SOLVSTAT word), not run statuses
inline constexpr int kSolveStatusOk = 0;                  // the solution converged
inline constexpr int kSolveStatusAxialNoConvergence = 4;  // the axial distribution did not converge
inline constexpr int kSolveStatusShortUserCurves = 5;     // a user p-y curve set ends above the pile tip

// One row of the status table.
struct StatusInfo {
  int code;
  std::string_view name;     // the constant's name
  std::string_view meaning;
};

inline constexpr StatusInfo kStatusTable[] = {
    {kStatusOk, "kStatusOk", "the run completed"},
    {kStatusBadSecondArg, "kStatusBadSecondArg", "wrong second argument of the entry point"},
    {kStatusBadFirstArg, "kStatusBadFirstArg", "wrong first argument of the entry point"},
    {kStatusPileBelowLayers, "kStatusPileBelowLayers", "a pile reaches below the bottom of the deepest soil layer"},
    {kStatusStopped, "kStatusStopped", "the host asked for a stop"},
    {kStatusReserved12, "kStatusReserved12", "reserved: no stage sets it"},
    {kStatusPileBelowLayers2D, "kStatusPileBelowLayers2D", "a pile reaches below the deepest soil layer (planar model)"},
    {kStatusZeroDeterminant, "kStatusZeroDeterminant", "reserved: the stiffness matrix has a zero determinant"},
    {kStatusWeakRockZeroStrength, "kStatusWeakRockZeroStrength", "weak rock with zero strength"},
    {kStatusBeyondUnitWeight, "kStatusBeyondUnitWeight", "a depth beyond the input curve of unit weight"},
    {kStatusBeyondCohesion, "kStatusBeyondCohesion", "a depth beyond the input curve of cohesion"},
    {kStatusBeyondPhi, "kStatusBeyondPhi", "a depth beyond the input curve of friction angle"},
    {kStatusBeyondSideFriction, "kStatusBeyondSideFriction", "a depth beyond the input curve of side friction"},
    {kStatusBeyondTipResistance, "kStatusBeyondTipResistance", "a depth beyond the input curve of tip resistance"},
    {kStatusBeyondBphi, "kStatusBeyondBphi", "a depth beyond the friction-angle curve of the strength data"},
    {kStatusSiltZeroPhi, "kStatusSiltZeroPhi", "silt with zero friction angle"},
    {kStatusSiltSlope, "kStatusSiltSlope", "silt with a slope steeper than its friction angle"},
    {kStatusSandZeroPhi, "kStatusSandZeroPhi", "sand with zero friction angle"},
    {kStatusSandSlope, "kStatusSandSlope", "reserved: sand with a slope steeper than its friction angle"},
    {kStatusLsE50Zero, "kStatusLsE50Zero", "a load-settlement curve with zero e50"},
    {kStatusLsCohesionZero, "kStatusLsCohesionZero", "a load-settlement curve with zero cohesion"},
    {kStatusTrE50Zero, "kStatusTrE50Zero", "a torque curve with zero e50"},
    {kStatusTrCohesionZero, "kStatusTrCohesionZero", "a torque curve with zero cohesion"},
    {kStatusAxialForceConvergence, "kStatusAxialForceConvergence", "reserved: axial forces along a pile did not converge"},
    {kStatusAllocFail, "kStatusAllocFail", "memory ran out (the model arrays or any later allocation)"},
    {kStatusFileError, "kStatusFileError", "Names.dat or a file of the run cannot be read, opened or written"},
    {kStatusInputError, "kStatusInputError", "an error in the input data file"},
    {kStatusNoSettle, "kStatusNoSettle", "an iterative march did not settle within its bound"},
    {kStatusInternalError, "kStatusInternalError", "an internal error of the engine (a malformed format template)"},
    {kStatusSlabFailed, "kStatusSlabFailed", "the finite-element solution of the cap slab failed (see its listing file)"},
    {kStatusFolderBusy, "kStatusFolderBusy", "another run holds the run folder, another call of the process runs, or the lock cannot be taken: nothing was read or written"},
    {kStatusNamesRefused, "kStatusNamesRefused", "Names.dat is not followed: another user could have written it or put it in its place"},
};

// The row of a run status, or nullptr when the value is not in the table.
constexpr const StatusInfo* status_info(int code) {
  for (const StatusInfo& s : kStatusTable) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

}  // namespace trelk
