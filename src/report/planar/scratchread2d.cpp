/*
 * Reads PILESCRATCH back. SCRATCHSCAN2D walks eight rows per pile for n piles and hands the rows
 * picked by a bit mask to a callback. The callback parses them with the fixed-column readers here
 * into an Extremes2D.
 */
#include "report/planar/scratchread2d.hpp"

#include "io/fieldread.hpp"
#include "report/shared/channels.hpp"
#include "report/shared/scratchfile.hpp"

namespace trelk::report {

namespace {
constexpr int kRowsPerPile = 8;
}

bool read_head_row2d(std::string_view line, int count, int& pile, EnvVals& value) {
  if (count > 6) count = 6;  // the reading template holds six values
  if (!io::read_int_field(line, 6, 11, pile)) return false;
  for (int k = 1; k <= count; ++k)
    if (!io::read_real_field(line, 18 + 14 * (k - 1), 29 + 14 * (k - 1), value(k), 4)) return false;
  return true;
}

bool read_node_row2d(std::string_view line, int& pile, EnvVals& value) {
  if (!io::read_int_field(line, 1, 9, pile)) return false;
  for (int q = 1; q <= kEnvQuantities; ++q)
    if (!io::read_real_field(line, 14 + 14 * (q - 1), 25 + 14 * (q - 1), value(q), 5)) return false;
  return true;
}

bool read_depth_row2d(std::string_view line, std::string& label, EnvVals& depth) {
  // The label is characters 6 to 10; a line of five characters or fewer gives a blank label.
  label = line.size() > 5 ? std::string(line.substr(5, 5)) : std::string();
  label.resize(5, ' ');
  for (int q = 1; q <= kEnvQuantities; ++q)
    if (!io::read_real_field(line, 15 + 14 * (q - 1), 25 + 14 * (q - 1), depth(q), 4)) return false;
  return true;
}

void Extremes2D::clear(const RunContext& ctx) {
  for (int i = 1; i <= kEnvQuantities; ++i) {
    value(i) = depth(i) = vmin(i) = vmax(i) = depmin(i) = depmax(i) = 0.0;
    locmin(i) = locmax(i) = 1;
  }
  std::string unit = ctx.tables.unitnames.ULARGE2;
  unit.resize(2, ' ');
  label = "x(" + unit + ")";
}

int SCRATCHSCAN2D(RunContext& ctx, int n, unsigned need,
                  const std::function<bool(int i, int r, std::string_view line)>& use) {
  std::string path;
  if (!open_scratch(ctx, io::Access::Read, path)) return ctx.state.reportwords.status;
  std::string line;
  for (int i = 1; i <= n; ++i) {
    for (int r = 1; r <= kRowsPerPile; ++r) {
      // Every row is read, needed or not, to keep the file in step. Bit r of need (bit 0 unused)
      // sends row r to use. A failed read or a false from use ends the scan with the read error.
      if (!ctx.run.units.read_line(kPileScratch, line) || ((need >> r) & 1u && !use(i, r, line))) {
        scratch_error(ctx, path, "READ");
        return ctx.state.reportwords.status;
      }
    }
  }
  ctx.run.units.close(kPileScratch);
  return 0;
}

}  // namespace trelk::report
