// Soil parameters that no curve can be built from, refused once the input is read and
// before any curve is built. Each soil model adds the values it cannot work with.
#include <algorithm>
#include <string>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "model/codes.hpp"
#include "run/files.hpp"
#include "run/input.hpp"
#include "shared/logtexts.hpp"
#include "soil/grpfactors.hpp"

namespace trelk::run {

namespace {

namespace soilcode = model::soilcode;

// A value in the messages: one digit, four decimals and the exponent (-5.0000E+00), by
// the engine's own formatter, so that the host's locale never changes a byte.
std::string sci4(double x) {
  static const io::Format f("(1PE12.4)");
  std::string s = io::format_to_string(f, x);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// A refused soil value: the same record as the other input checks, in the runtime file.
void refuse_soil(RunContext& ctx, const std::string& what, int& status) {
  ctx.run.units.write_line(fch::RUNTIMEFILE, "");
  ctx.run.units.write_line(fch::RUNTIMEFILE, "     " TRELK_TEXT_INPUT_ERROR);
  ctx.run.units.write_line(fch::RUNTIMEFILE, "     " + what);
  ctx.run.units.flush(fch::RUNTIMEFILE);
  status = kStatusInputError;
}

// Sand (4), silt (7) and API sand (8) in consistent units: there is no default k, and a
// zero or negative k gives no initial modulus (API sand: no reference deflection).
void check_sand_family_k(RunContext& ctx, int& status) {
  if (ctx.run.anlctl.unit_system_ctl() != model::unitsys::kConsistent) return;
  const auto& si = ctx.input.soilinput;
  const int nl = std::clamp(si.nlayers, 0, model::kInSoilLayers);
  for (int i = 1; i <= nl; ++i) {
    const auto& L = si.layer(i);
    if (L.code != soilcode::kSand && L.code != soilcode::kSilt && L.code != soilcode::kApiSand) continue;
    const int np = std::clamp(L.npts, 0, model::kInSoilPoints);
    for (int k = 1; k <= np; ++k) {
      const double kv = L.nvals >= 4 ? L.val(k, 4) : 0.0;
      if (kv > 0.0) continue;
      const std::string num = sci4(kv);
      refuse_soil(ctx,
                  "SECTION 10 (SOIL LAYERS): LAYER " + std::to_string(i) + " (SOIL MODEL " +
                      std::to_string(L.code) + ") HAS K = " + num + " AT POINT " + std::to_string(k) +
                      "; K MUST BE GREATER THAN 0 IN CONSISTENT UNITS",
                  status);
      return;
    }
  }
}

// Weak rock (9) takes its strain factor krm from the e50 column, which has no default:
// krm = 0 gives yrm = krm b = 0 and a curve without its ultimate resistance.
void check_weakrock_krm(RunContext& ctx, int& status) {
  const auto& si = ctx.input.soilinput;
  const int nl = std::clamp(si.nlayers, 0, model::kInSoilLayers);
  for (int i = 1; i <= nl; ++i) {
    const auto& L = si.layer(i);
    if (L.code != soilcode::kWeakRock) continue;
    const int np = std::clamp(L.npts, 0, model::kInSoilPoints);
    const std::string layer = "SECTION 10 (SOIL LAYERS): LAYER " + std::to_string(i) + " (WEAK ROCK, SOIL MODEL 9)";
    if (np < 1) {
      refuse_soil(ctx, layer + " HAS NO PROPERTY POINTS; KRM MUST BE GREATER THAN 0", status);
      return;
    }
    for (int k = 1; k <= np; ++k) {
      const double krm = L.nvals >= 6 ? L.val(k, 6) : 0.0;
      if (krm > 0.0) continue;
      const std::string num = sci4(krm);
      refuse_soil(ctx, layer + " HAS KRM = " + num + " AT POINT " + std::to_string(k) + "; KRM MUST BE GREATER THAN 0",
                  status);
      return;
    }
  }
}

// Stiff clay (codes 2, 3, 10) and soft clay with initial k (code 14) in consistent units:
// there is no default e50 or k, and a curve cannot be built from e50 <= 0 (y50 <= 0) or
// k <= 0 (no initial modulus). Every property point of the layer is checked, the top and
// the bottom at least (a value not given is 0).
void check_clay_e50_k(RunContext& ctx, int& status) {
  if (ctx.run.anlctl.unit_system_ctl() != model::unitsys::kConsistent) return;
  const auto& si = ctx.input.soilinput;
  const int nl = std::clamp(si.nlayers, 0, model::kInSoilLayers);
  for (int i = 1; i <= nl; ++i) {
    const auto& L = si.layer(i);
    const bool need_e50 = L.code == soilcode::kStiffClayWater || L.code == soilcode::kStiffClay || L.code == soilcode::kStiffClayK;
    const bool need_k = L.code == soilcode::kStiffClayWater || L.code == soilcode::kStiffClayK || L.code == soilcode::kSoftClayK;
    if (!need_e50 && !need_k) continue;
    const int np = std::clamp(std::max(L.npts, 2), 1, model::kInSoilPoints);
    for (int k = 1; k <= np; ++k) {
      const bool given = k <= L.npts;
      const struct {
        bool need;
        int col;
        const char* name;
      } vals[] = {{need_e50, 6, "E50"}, {need_k, 4, "K"}};
      for (const auto& v : vals) {
        if (!v.need) continue;
        const double x = (given && L.nvals >= v.col) ? L.val(k, v.col) : 0.0;
        if (x > 0.0) continue;
        const std::string num = sci4(x);
        refuse_soil(ctx,
                    "SECTION 10 (SOIL LAYERS): LAYER " + std::to_string(i) + " (SOIL MODEL " +
                        std::to_string(L.code) + ") HAS " + v.name + " = " + num + " AT POINT " + std::to_string(k) +
                        "; " + v.name + " MUST BE GREATER THAN 0 IN CONSISTENT UNITS",
                    status);
        return;
      }
    }
  }
}

}  // namespace

void check_soil_models(RunContext& ctx, int& status) {
  check_sand_family_k(ctx, status);
  if (status != 0) return;
  check_weakrock_krm(ctx, status);
  if (status != 0) return;
  check_clay_e50_k(ctx, status);
  if (status != 0) return;
  // Group factors: the planar rows may stand for so many piles that the factors cannot be had.
  soil::GRPROWCHECK(ctx, status);
  if (status != 0) return;
}

}  // namespace trelk::run
