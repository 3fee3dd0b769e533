/*
 * Looks up the report name of a load-type code, falling back to the special name outside the
 * table, and returns it blank-padded to the fixed length.
 */
#include "kernels/loadtype.hpp"

#include <array>
#include <string_view>

namespace trelk::analysis {

namespace {

constexpr std::array<std::string_view, 12> kNames = {
    "Dead, DL",   "Live, LL",   "Seismic, EQ",   "Impact, IM", "Wind, WN", "Water, WT",
    "Ice, IC",    "Soils, Hsl", "Roof Live, Lr", "Rain, Rn",   "Snow, Sn", "Temperature, Tm",
};
constexpr std::string_view kSpecial = "Special, Sp";

}  // namespace

std::string LOADTYPENAME(int code) {
  const std::string_view name =
      (code >= 0 && code < static_cast<int>(kNames.size())) ? kNames[static_cast<std::size_t>(code)] : kSpecial;
  std::string out(name);
  // Every name here is shorter than 32 characters, so resize only pads.
  out.resize(kLoadTypeNameLength, ' ');
  return out;
}

}  // namespace trelk::analysis
