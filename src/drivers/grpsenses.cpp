#include "drivers/grpsenses.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "analysis/nodescale.hpp"
#include "core/context.hpp"
#include "drivers/loadsteps.hpp"
#include "drivers/reportmark.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;

double sense(double v) { return v < 0.0 ? -1.0 : 1.0; }

// A lateral movement at or below this size says nothing of a sense: the cap tolerance
// (relative) times the size of the cap's translation, the floor of the sense rule.
double movement_floor(const RunContext& ctx, CapVecIn u) {
  return ctx.state.capctl.CAPTOL * std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
}

// The senses in force at the level the loop reached agree with the cap's movement there.
bool senses_agree(const RunContext& ctx, const CapLoopState& st) {
  const model::GrpSense& g = ctx.state.grpsense;
  const bool full = st.SSTOP == kStepsConverged;
  if (full ? g.late : g.reached_late) return true;
  const double* s = full ? g.sense : g.reached;
  const double floor = movement_floor(ctx, st.u);
  for (int d = 0; d < 2; ++d) {
    const double m = st.u[static_cast<std::size_t>(d + 1)];
    if (std::fabs(m) > floor && sense(m) != s[d]) return false;
  }
  return true;
}

// The last analysis agrees with its fixed treatment.
bool treatment_agrees(const RunContext& ctx, const CapLoopState& st, const std::array<double, 2>& treat) {
  const double floor = movement_floor(ctx, st.u);
  for (int d = 0; d < 2; ++d) {
    const double m = st.u[static_cast<std::size_t>(d + 1)];
    if (treat[static_cast<std::size_t>(d)] == 0.0) {
      if (leading_row_sense(ctx, st.u, d) != 0.0) return false;
    } else if (std::fabs(m) > floor && sense(m) != treat[static_cast<std::size_t>(d)]) {
      return false;
    }
  }
  return true;
}

const char* treatment_word(double t) {
  if (t == 0.0) return "NO LEADING ROW";
  return t > 0.0 ? "POSITIVE SENSE" : "NEGATIVE SENSE";
}

// The directions without a leading row, as the note names them.
std::string mean_directions(const std::array<double, 2>& treat) {
  if (treat[0] == 0.0 && treat[1] == 0.0) return "Y AND Z";
  return treat[0] == 0.0 ? "Y" : "Z";
}

// The analysis repeated from its start with the treatment fixed: the load, the prescribed
// point displacements and the loads and soil movements at the nodes handed back at their
// entry values, then the entry and load-step loop again.
bool repeat(RunContext& ctx, CapLoopState& st, const std::array<double, 2>& treat, int kind, int& status,
            std::span<double, 6> load, std::span<const double, 6> ptload, std::span<double, 6> ptdisp,
            std::span<const double, 3> ptcoord, std::span<const int, 6> dofflags, const CapGroup& group) {
  static const io::Format line(
      "(/,5X,'GROUP FACTORS (OPTION 1) FIXED FOR A REPEATED ANALYSIS, ALONG Y: ',A,', ALONG Z: ',A)");
  // The analysis that ran is thrown away: its words go from the reports.
  discard_pass(ctx, st.words, "WITH THE GROUP FACTORS (OPTION 1) FIXED", st.START);
  io::write(ctx.run.units, fch::RUNTIMEFILE, line, std::string(treatment_word(treat[0])),
            std::string(treatment_word(treat[1])));
  std::copy(st.L0.begin(), st.L0.end(), load.begin());
  std::copy(st.D0.begin(), st.D0.end(), ptdisp.begin());
  // The loop's entry keeps the node values as the values of the full load.
  NODESCALE(ctx, 1.0);
  NODESCALE2(ctx, 1.0);
  model::GrpSense& g = ctx.state.grpsense;
  g.fixed = true;
  g.treat[0] = treat[0];
  g.treat[1] = treat[1];
  return capsolve_loop(ctx, st, kind, status, load, ptload, ptdisp, ptcoord, dofflags, group);
}

}  // namespace

double leading_row_sense(const RunContext& ctx, CapVecIn u, int d) {
  const double m = u[static_cast<std::size_t>(d + 1)];
  if (!(std::fabs(m) > movement_floor(ctx, u))) return 0.0;
  const auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  for (int p = 1; p <= n; ++p) {
    const double x = A.PILEX(p), y = A.PILEY(p), z = A.PILEZ(p);
    // The head's movement along the direction: the translation plus (rotation x position).
    const double h = d == 0 ? m + u[5] * x - u[3] * z : m + u[3] * y - u[4] * x;
    if (!(h * m > 0.0)) return 0.0;
  }
  return sense(m);
}

bool settle_group_senses(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> load,
                         std::span<const double, 6> ptload, std::span<double, 6> ptdisp,
                         std::span<const double, 3> ptcoord, std::span<const int, 6> dofflags, const CapGroup& group) {
  static const io::Format disagree("(/,5X,'GROUP FACTORS (OPTION 1): THE SENSES IN FORCE DISAGREE WITH THE CAP MOVEMENT')");
  static const io::Format note(
      "(/,5X,'** NOTE **  GROUP FACTORS (OPTION 1): NO LEADING ROW ALONG ',A,/,5X,'            EACH PILE TAKES THE "
      "MEAN OF ITS FACTORS FOR THE TWO SENSES')");
  static const io::Format warning(
      "(/,/,5X,'** WARNING **  ','GROUP FACTORS (OPTION 1): NO CAP MOVEMENT AGREES WITH THE SENSES OF ITS FACTORS',/)");
  if (ctx.run.numconst.grpopt != 1 || no_step_converged(st) || senses_agree(ctx, st)) return true;

  // The treatment stays fixed only for the repeated analyses of this call.
  struct Release {
    model::GrpSense& g;
    ~Release() { g.fixed = false; }
  } release{ctx.state.grpsense};

  auto& u = ctx.run.units;
  io::write(u, fch::RUNTIMEFILE, disagree);
  std::array<double, 2> treat{0.0, 0.0};
  if (!repeat(ctx, st, treat, kind, status, load, ptload, ptdisp, ptcoord, dofflags, group)) return false;
  if (no_step_converged(st)) return true;
  const std::array<double, 2> rows{leading_row_sense(ctx, st.u, 0), leading_row_sense(ctx, st.u, 1)};
  if (rows != treat) {
    treat = rows;
    if (!repeat(ctx, st, treat, kind, status, load, ptload, ptdisp, ptcoord, dofflags, group)) return false;
    if (no_step_converged(st)) return true;
  }

  if (!treatment_agrees(ctx, st, treat)) {
    // No consistent state: reported as an analysis without a converged level.
    io::write(u, fch::RUNTIMEFILE, warning);
    if (ctx.state.pilecase.anlkind <= 0 && ctx.state.pilecase.levelpts <= 0) {
      io::write(u, fch::RESULTSFILE, warning);
      io::write(u, fch::SUMMARYFILE, warning);
    }
    u.flush(fch::RUNTIMEFILE);
    st.SSTOP = kStepsSmallest;
    st.step = 1;
    return true;
  }
  if (treat[0] == 0.0 || treat[1] == 0.0) io::write(u, fch::RUNTIMEFILE, note, mean_directions(treat));
  u.flush(fch::RUNTIMEFILE);
  return true;
}

}  // namespace trelk::analysis
