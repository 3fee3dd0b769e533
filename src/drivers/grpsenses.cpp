#include "drivers/grpsenses.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/context.hpp"
#include "drivers/loadsteps.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;

const char* treatment_word(double t) {
  if (t == 0.0) return "NO LEADING ROW";
  return t > 0.0 ? "POSITIVE SENSE" : "NEGATIVE SENSE";
}

// The directions without a leading row, as the note names them.
std::string mean_directions(const Treatment& treat) {
  if (treat[0] == 0.0 && treat[1] == 0.0) return "Y AND Z";
  return treat[0] == 0.0 ? "Y" : "Z";
}

// The treatment in force at the end of an analysis: the fixed one of a repeated analysis;
// for the first, the senses the iterations decided at the level reached (those of the last
// iteration after a full load, of the last converged step after an end on the smallest
// step), positive where the pure-torsion rule set them.
Treatment in_force(const RunContext& ctx, const CapLoopState& st) {
  const model::GrpSense& g = ctx.state.grpsense;
  if (g.analysis.fixed) return {g.analysis.treat[0], g.analysis.treat[1]};
  const bool full = st.SSTOP == kStepsConverged;
  if (full ? g.step.late : g.reached.late) return {1.0, 1.0};
  const double* s = full ? g.step.sense : g.reached.sense;
  return {s[0], s[1]};
}

}  // namespace

EndState end_state(const RunContext& ctx, CapVecIn u) {
  const auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  std::vector<HeadPos> heads;
  heads.reserve(static_cast<std::size_t>(n));
  for (int p = 1; p <= n; ++p) heads.push_back(HeadPos{A.PILEX(p), A.PILEY(p), A.PILEZ(p)});
  const double floor = movement_floor(ctx.state.capctl.CAPTOL, u);
  return {heads_move(u, 0, heads, floor), heads_move(u, 1, heads, floor)};
}

GroupTreatments::~GroupTreatments() { ctx_.state.grpsense.analysis = {}; }

TreatmentVerdict GroupTreatments::after_analysis(const CapLoopState& st) {
  static const io::Format disagree("(/,5X,'GROUP FACTORS (OPTION 1): THE SENSES IN FORCE DISAGREE WITH THE CAP MOVEMENT')");
  static const io::Format fixed(
      "(/,5X,'GROUP FACTORS (OPTION 1) FIXED FOR A REPEATED ANALYSIS, ALONG Y: ',A,', ALONG Z: ',A)");
  static const io::Format stands("(/,5X,'GROUP FACTORS (OPTION 1) OF THE ANALYSIS THAT STANDS, ALONG Y: ',A,', ALONG Z: ',A)");
  static const io::Format note(
      "(/,5X,'** NOTE **  GROUP FACTORS (OPTION 1): NO LEADING ROW ALONG ',A,/,5X,'            EACH PILE TAKES THE "
      "MEAN OF ITS FACTORS FOR THE TWO SENSES')");
  static const io::Format warning(
      "(/,/,5X,'** WARNING **  ','GROUP FACTORS (OPTION 1): NO CAP MOVEMENT AGREES WITH THE SENSES OF ITS FACTORS',/)");
  // An analysis without a converged level has no state to check: its endings report it.
  if (no_step_converged(st)) return TreatmentVerdict::Stands;

  auto& u = ctx_.run.units;
  const Treatment now = in_force(ctx_, st);
  const EndState ends = end_state(ctx_, st.u);
  if (treatment_agrees(now, ends)) {
    // Under a twist (a torsion moment in the load, or a repeated analysis) the log says
    // which treatment stands, and names the directions without a leading row.
    if (!tried_.empty() || st.L0[3] != 0.0) {
      io::write(u, fch::RUNTIMEFILE, stands, std::string(treatment_word(now[0])), std::string(treatment_word(now[1])));
      if (now[0] == 0.0 || now[1] == 0.0) io::write(u, fch::RUNTIMEFILE, note, mean_directions(now));
      u.flush(fch::RUNTIMEFILE);
    }
    return TreatmentVerdict::Stands;
  }

  const std::optional<Treatment> next = next_treatment(now, ends, tried_);
  if (!next) {
    io::write(u, fch::RUNTIMEFILE, warning);
    if (ctx_.state.pilecase.anlkind <= 0 && ctx_.state.pilecase.levelpts <= 0) {
      io::write(u, fch::RESULTSFILE, warning);
      io::write(u, fch::SUMMARYFILE, warning);
    }
    u.flush(fch::RUNTIMEFILE);
    return TreatmentVerdict::NoConsistentState;
  }
  if (tried_.empty()) io::write(u, fch::RUNTIMEFILE, disagree);
  io::write(u, fch::RUNTIMEFILE, fixed, std::string(treatment_word((*next)[0])),
            std::string(treatment_word((*next)[1])));
  u.flush(fch::RUNTIMEFILE);
  tried_.push_back(*next);
  model::GrpSense& g = ctx_.state.grpsense;
  g.analysis.fixed = true;
  g.analysis.treat[0] = (*next)[0];
  g.analysis.treat[1] = (*next)[1];
  g.iteration = {};
  return TreatmentVerdict::Repeat;
}

}  // namespace trelk::analysis
