// Heading of a stiffness estimation at points and the degree-of-freedom sections of a
// flexibility estimation.
#include "capstiff/stfheads.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "capstiff/channels.hpp"
#include "core/context.hpp"
#include "io/format.hpp"
#include "model/pointrecs.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

namespace {

// The load and displacement units of the heading on one channel.
void load_disp_units(RunContext& ctx, int ch, bool planar) {
  // The unit texts come from the run's unit table; a moment's load unit is built as force text,
  // dash text and length text (A3,A1,A2), so its column is wider than a force's.
  const auto& u = ctx.tables.unitnames;
  const std::string& F = u.UFORCEK3;
  const std::string& L = u.ULEN2;
  const std::string& R = u.URAD;
  const std::string& D = u.UDASH;
  // Planar has three columns (two forces, then the moment about Z); spatial has six (three forces,
  // then three moments).
  if (planar) {
    static const io::Format load("(2X,' LOAD',3X,6X,A3,6X,6X,A3,6X,4X,A3,A1,A2,5X)");
    static const io::Format disp("(2X,' DISP',3X,6X,A2,7X,6X,A2,7X,6X,A3,6X)");
    io::write(ctx.run.units, ch, load, F, F, F, D, L);
    io::write(ctx.run.units, ch, disp, L, L, R);
  } else {
    static const io::Format load(
        "(2X,' LOAD',3X,6X,A3,6X,6X,A3,6X,6X,A3,6X,4X,A3,A1,A2,5X,4X,A3,A1,A2,5X,4X,A3,A1,A2,5X)");
    static const io::Format disp("(2X,' DISP',3X,6X,A2,7X,6X,A2,7X,6X,A2,7X,6X,A3,6X,6X,A3,6X,6X,A3,6X)");
    io::write(ctx.run.units, ch, load, F, F, F, F, D, L, F, D, L, F, D, L);
    io::write(ctx.run.units, ch, disp, L, L, L, R, R, R);
  }
}

// The table of stiffness units of the heading on one channel.
void stiffness_units(RunContext& ctx, int ch, bool planar) {
  const auto& u = ctx.tables.unitnames;
  const std::string& F = u.UFORCEK3;
  const std::string& L = u.ULEN2;
  const std::string& R = u.URAD;
  const std::string& D = u.UDASH;
  const std::string& S = u.USLASH;
  static const io::Format head("(/,4X,'UNITS, STIFFNESS')");
  // One I11 column label per degree of freedom; the planar call passes only 1..3, so the repeat
  // stops early.
  static const io::Format dofs("(2X,'  DOF',6(I11,4X))");
  io::write(ctx.run.units, ch, head);
  if (planar) {
    io::write(ctx.run.units, ch, dofs, 1, 2, 3);
    static const io::Format trans("(2X,I5,3X,4X,A3,A1,A2,9X,A3,A1,A2,9X,A3,A1,A3)");
    static const io::Format rot("(2X,I5,3X,6X,A3,12X,A3,8X,A3,A1,A2,A1,A3)");
    // Translational rows print force per length in their first columns and force per radian in the
    // last rotational ones.
    for (int i = 1; i <= 2; ++i) io::write(ctx.run.units, ch, trans, i, F, S, L, F, S, L, F, S, R);
    // The rotational row prints bare force texts in the translational columns and
    // force-dash-length per radian in the rotational column.
    io::write(ctx.run.units, ch, rot, 3, F, F, F, D, L, S, R);
  } else {
    io::write(ctx.run.units, ch, dofs, 1, 2, 3, 4, 5, 6);
    static const io::Format trans(
        "(2X,I5,3X,4X,A3,A1,A2,9X,A3,A1,A2,9X,A3,A1,A2,9X,A3,A1,A3,8X,A3,A1,A3,8X,A3,A1,A3)");
    static const io::Format rot(
        "(2X,I5,3X,6X,A3,12X,A3,12X,A3,8X,A3,A1,A2,A1,A3,5X,A3,A1,A2,A1,A3,5X,A3,A1,A2,A1,A3)");
    for (int i = 1; i <= 3; ++i) {
      io::write(ctx.run.units, ch, trans, i, F, S, L, F, S, L, F, S, L, F, S, R, F, S, R, F, S, R);
    }
    for (int i = 4; i <= 6; ++i) {
      io::write(ctx.run.units, ch, rot, i, F, F, F, F, D, L, S, R, F, D, L, S, R, F, D, L, S, R);
    }
  }
}

// Labels of a degree of freedom: on the reports and on RESULTTABLES.
struct DofLabel {
  const char* report;
  const char* table;
};

// d must lie in 1..6; CAPSTFDOF checks d against ndof (at most 6) before calling, so the table
// index d-1 stays in range.
DofLabel dof_label(int d, bool planar) {
  static constexpr DofLabel kLabels[6] = {
      {"DOF   : 1 (FORCE X)", "CAP FLEX., 1, FORCE X"},   {"DOF   : 2 (FORCE Y)", "CAP FLEX., 2, FORCE Y"},
      {"DOF   : 3 (FORCE Z)", "CAP FLEX., 3, FORCE Z"},   {"DOF   : 4 (MOMENT X)", "CAP FLEX., 4, MOMENT X"},
      {"DOF   : 5 (MOMENT Y)", "CAP FLEX., 5, MOMENT Y"}, {"DOF   : 6 (MOMENT Z)", "CAP FLEX., 6, MOMENT Z"}};
  // The third degree of freedom of the planar model is the rotation about Z.
  if (planar && d == 3) return {"DOF   : 3 (MOMENT Z)", "CAP FLEX., 3, MOMENT Z"};
  // For example, spatial d = 4 gives "DOF   : 4 (MOMENT X)".
  return kLabels[d - 1];
}

}  // namespace

void CAPSTFHEAD(RunContext& ctx, const int& basis, const int& model) {
  const bool planar = model == 2;
  io::Units& u = ctx.run.units;

  static const io::Format title2("(/,/,5X,'* PILE CAP STIFFNESS ESTIMATION *')");
  static const io::Format title0("(5X,'* PILE CAP STIFFNESS ESTIMATION *')");
  static const io::Format title1("(/,5X,'* PILE CAP STIFFNESS ESTIMATION *')");
  // The reports get two blank lines before the title, RESULTTABLES none and RUNTIMEFILE one.
  io::write(u, kResultsFile, title2);
  io::write(u, kSummaryFile, title2);
  io::write(u, kResultTables, title0);
  io::write(u, kRuntimeFile, title1);
  // The flush puts the heading on the runtime file before the point analyses that follow write
  // there.
  u.flush(kRuntimeFile);

  static const io::Format total("(5X,'- BASED ON TOTAL APPLIED LOAD  ')");
  static const io::Format target("(5X,'- BASED ON TARGET DEFLECTION   ')");
  // Only 0 selects the total-load line; every other basis value prints the target-deflection line.
  const io::Format& based = basis == 0 ? total : target;
  io::write(u, kResultsFile, based);
  io::write(u, kSummaryFile, based);

  static const io::Format units("(/,4X,'UNITS, LOAD AND DISP')");
  io::write(u, kResultsFile, units);
  io::write(u, kSummaryFile, units);

  load_disp_units(ctx, kResultsFile, planar);
  load_disp_units(ctx, kSummaryFile, planar);
  stiffness_units(ctx, kResultsFile, planar);
  stiffness_units(ctx, kSummaryFile, planar);
}

void CAPSTFDOF(RunContext& ctx, const int& mode, const int& d, const int& model, const int& npts, const int& ndof,
               std::span<const double> load, int& skip) {
  // skip is cleared first so that every early return leaves it at 0.
  skip = 0;
  if (mode != 2) return;
  // A degree of freedom the model does not have, or one the load vector does not hold,
  // has no section.
  if (ndof < 1 || ndof > 6 || d < 1 || d > ndof || load.size() < static_cast<std::size_t>(d)) return;
  const bool planar = model == 2;
  io::Units& u = ctx.run.units;
  const DofLabel label = dof_label(d, planar);

  static const io::Format blank_label("(/,5X,A)");
  static const io::Format plain_label("(5X,A)");
  io::write(u, kResultsFile, blank_label, label.report);
  io::write(u, kSummaryFile, blank_label, label.report);
  io::write(u, kResultTables, plain_label, label.table);

  // Written as a negated comparison so a NaN load also leaves here and is not skipped. For
  // example, a load of 1e-13 is below kSkipForce and is skipped, while 1e-6 returns with the label
  // written.
  if (!(std::fabs(load[static_cast<std::size_t>(d - 1)]) < kSkipForce)) return;

  static const io::Format not_considered(
      "(/,'             DOF NOT CONSIDERED',' SINCE APPLIED FORCE AT CAP IS ZERO')");
  io::write(u, kResultsFile, not_considered);
  io::write(u, kSummaryFile, not_considered);

  static const io::Format dof_point("(6X,'DOF : ',I5,' POINT : ',I5)");
  // Each point of the skipped degree of freedom gets its own status pair, so STATUSFILE still
  // accounts for all npts runs.
  for (int i = 1; i <= npts; ++i) {
    io::write(u, kStatusFile, dof_point, d, i);
    u.write_line(kStatusFile, "    5 ANALYSIS SKIPPPED APPLIED FORCE AT CAP IS ZERO");
  }

  // The point-file record template, written out so that every template stays a literal.
  static_assert(std::string_view(model::kPointRecFormat) == "(5X,I5,2X,1P,7(G18.8,3X))");
  static const io::Format record("(5X,I5,2X,1P,7(G18.8,3X))");
  static const io::Format row_start("(5X,I5,2X,\\)");
  // Slot 0 holds the point index and slots 1..ndof the values; only the first ndof+1 items are
  // written.
  std::array<io::Item, 7> items{0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  for (int i = 1; i <= npts; ++i) {
    items[0] = io::Item(i);
    // A unit vector at d. For example, ndof 3, d 2 gives (i, 0, 1, 0). The report flags a 1.0
    // diagonal read back as a component that was not estimated.
    for (int k = 1; k <= ndof; ++k) items[static_cast<std::size_t>(k)] = io::Item(k == d ? 1.0 : 0.0);
    io::write(u, kStiffPoints, record, items.data(), static_cast<std::size_t>(ndof) + 1);
    // The negated point index marks the RESULTTABLES row as a placeholder with a zero value.
    io::write(u, kResultTables, row_start, -i);
    report::PRTBLANK(ctx, kResultTables, 2);
    report::PRTREAL(ctx, kResultTables, 18, 8, 0.0);
    report::PRTEOL(ctx, kResultTables);
  }
  // skip becomes 1 only after every point's records and rows have been written.
  skip = 1;
}

}  // namespace trelk::capstiff
