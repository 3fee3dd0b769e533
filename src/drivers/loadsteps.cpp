#include "drivers/loadsteps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "analysis/capresolution.hpp"
#include "analysis/nodescale.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "drivers/capsolve_end.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"
#include "shared/logtexts.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;

// The level that ends the step loop after a failure on the smallest step.
const double kPastFullLoad = sp(1.1);

// SOLVSTAT after a singular cap tangent: its warning was written when it occurred.
constexpr int kSolvSingular = 2;

// The warning that ends the analysis on the smallest step, chosen by SOLVSTAT: to the
// results report for an ordinary analysis and a pushover point (no stiffness estimation;
// a point's ending moves it under the point's heading, after its partial mark), always to
// the runtime file.
void smallest_step_warning(RunContext& ctx) {
  static const io::Format no_closure("(/,/,5X,'** WARNING **  ','NO CLOSURE ON LATERAL PILE ANALYSIS    ',/)");
  static const io::Format short_curves(
      "(/,/,5X,'** WARNING **  ','P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)',/)");
  static const io::Format no_convergence(
      "(/,/,5X,'** WARNING **  ','PILE CAP DISPL DOES NOT CONVERGE AFTER,',I5,2X,'ITERATIONS',/)");
  const int sv = ctx.state.pilestatus.solvstat;
  if (sv == kSolvSingular) return;
  const bool results = ctx.state.pilecase.anlkind <= 0;
  for (int ch : {fch::RESULTSFILE, fch::RUNTIMEFILE}) {
    if (ch == fch::RESULTSFILE && !results) continue;
    if (sv == 1) {
      io::write(ctx.run.units, ch, no_closure);
    } else if (sv == kSolveStatusShortUserCurves) {
      io::write(ctx.run.units, ch, short_curves);
    } else {
      io::write(ctx.run.units, ch, no_convergence, ctx.state.capctl.CAPITMAX);
    }
  }
  ctx.run.units.flush(fch::RESULTSFILE);
  ctx.run.units.flush(fch::RUNTIMEFILE);
}

// The warning of a first load step below the smallest one, which the loop raises to the
// smallest (at most the whole load), on one channel.
void first_step_warning(RunContext& ctx, int ch) {
  static const io::Format raised(
      "(/,/,5X,'** WARNING **  ','THE FIRST LOAD STEP',1P,E11.3,' IS BELOW THE SMALLEST LOAD STEP',/,5X,15X,"
      "'THE LOAD STEPS START WITH',E11.3,/)");
  const double first = ctx.state.capctl.STEPFIRST;
  const double smallest = ctx.state.capctl.STEPMIN;
  if (!(first < smallest)) return;
  io::write(ctx.run.units, ch, raised, first, std::min(smallest, 1.0));
  ctx.run.units.flush(ch);
}

// The first load step: STEPFIRST, or STEPMIN (at most the whole load) when STEPFIRST is
// below it, so that no step of the loop is smaller than STEPMIN.
double first_step(const RunContext& ctx) {
  const double first = ctx.state.capctl.STEPFIRST;
  const double smallest = ctx.state.capctl.STEPMIN;
  return first < smallest ? std::min(smallest, 1.0) : first;
}

// An analysis of at least this many load steps says so before its first step.
constexpr double kManySteps = 10000.0;

// Before the first step, to the runtime file: the least number of load steps the analysis
// takes when it is large (kManySteps or more). A step is never enlarged, so the loop makes
// at least 1 / (first step) steps to the full load (the last one cut to end on it), each
// with its iterations in the runtime file and the iteration trace, which nothing bounds:
// a first step of 1e-6 takes a million steps.
void many_steps_warning(RunContext& ctx) {
  static const io::Format many(
      "(/,5X,'" TRELK_TEXT_WARNING_MARK "  ','" TRELK_TEXT_MANY_STEPS "',I11,' LOAD STEPS: ITS FIRST LOAD STEP',1P,E11.3,"
      "' IS NEVER ENLARGED;',/,5X,15X,'EACH STEP WRITES ITS ITERATIONS TO THIS FILE AND TO THE ITERATION TRACE',/)");
  const double dt = first_step(ctx);
  if (!(dt > 0.0)) return;
  // 1 / dt with the rounding of the quotient taken off, so that a step of 1e-6 counts a
  // million steps, not one more.
  const double steps = std::ceil((1.0 / dt) * (1.0 - 1e-12));
  if (steps < kManySteps) return;
  const double shown = std::min(steps, 2147483647.0);
  io::write(ctx.run.units, fch::RUNTIMEFILE, many, static_cast<int>(shown), dt);
  ctx.run.units.flush(fch::RUNTIMEFILE);
}

// True when a step of size dt from the level `from` reaches a higher level: a step below
// the resolution of the level would repeat the level for ever.
bool raises(double from, double dt) { return from + dt > from; }

// The warning scratch file as the last force evaluation left it, every line of it (held
// false when it cannot be read back).
struct ScratchFile {
  std::vector<std::string> lines;
  bool held = true;
};

ScratchFile scratch_file(RunContext& ctx) {
  ScratchFile f;
  auto& u = ctx.run.units;
  if (run::open_file(ctx, fch::WARNSCRATCH, model::frec::WARNSCRATCH, io::Access::ReadOwn) != 0) {
    f.held = false;
    return f;
  }
  for (std::string line; u.read_line(fch::WARNSCRATCH, line);) f.lines.push_back(line);
  if (u.read_failed(fch::WARNSCRATCH)) f.held = false;
  u.close(fch::WARNSCRATCH);
  return f;
}

// The pile failures of the last force evaluation. The scratch file is read only when a
// counter is set (the usual run has none).
PileFailures pile_warnings(RunContext& ctx) {
  PileFailures w;
  int any = 0;
  for (int k = 1; k <= 3; ++k) {
    w.counts[static_cast<std::size_t>(k - 1)] = ctx.state.pilestatus.failcount(k);
    any += std::max(ctx.state.pilestatus.failcount(k), 0);
  }
  if (any == 0) return w;
  ScratchFile f = scratch_file(ctx);
  w.lines = std::move(f.lines);
  w.held = f.held;
  return w;
}

// The warning scratch file written again with lines, as read back before (held false:
// they could not be read back, which fails as well). False with the file-error status
// when the file cannot be written.
bool rewrite_scratch_file(RunContext& ctx, const std::vector<std::string>& lines, bool held, int& status) {
  const std::string path = run::file_path(ctx, model::frec::WARNSCRATCH);
  if (!held) {
    cap_file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE READ BACK: " + path, status);
    return false;
  }
  auto& u = ctx.run.units;
  if (run::open_file(ctx, fch::WARNSCRATCH, model::frec::WARNSCRATCH, io::Access::Write) != 0) {
    cap_file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE OPENED: " + path + run::refusal_of(ctx, path), status);
    return false;
  }
  for (const std::string& line : lines) u.write_line(fch::WARNSCRATCH, line);
  if (!u.close(fch::WARNSCRATCH)) {
    cap_file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE WRITTEN: " + path, status);
    return false;
  }
  return true;
}

// The pile failures of the level reached put back for the endings, in place of those of
// the rejected attempt that ended the loop: the counters, and the scratch file rewritten
// with the kept records. False with the file-error status when the file cannot be
// written or the kept records could not be read.
bool put_back_pile_warnings(RunContext& ctx, const PileFailures& w, int& status) {
  int any = 0;
  for (int k = 1; k <= 3; ++k) {
    ctx.state.pilestatus.failcount(k) = w.counts[static_cast<std::size_t>(k - 1)];
    any += std::max(w.counts[static_cast<std::size_t>(k - 1)], 0);
  }
  if (any == 0) return true;
  return rewrite_scratch_file(ctx, w.lines, w.held, status);
}

// A line of the warning scratch file without the blanks that fill it out.
std::string unfilled(const std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// The pile warnings of `w`, three lines each (an empty line, the warning with the pile,
// its values), each line unfilled; as many as its counters count, as the endings copy them.
std::vector<std::vector<std::string>> warning_records(const PileFailures& w) {
  std::vector<std::vector<std::string>> out;
  if (!w.held) return out;
  std::size_t n = 0;
  for (int c : w.counts) n += static_cast<std::size_t>(std::max(c, 0));
  for (std::size_t r = 0; r < n && 3 * r + 3 <= w.lines.size(); ++r)
    out.push_back({unfilled(w.lines[3 * r]), unfilled(w.lines[3 * r + 1]), unfilled(w.lines[3 * r + 2])});
  return out;
}

// After an end on the smallest step: the piles that the attempt which ended the loop took
// beyond the ends of their axial or torsional curves, as its first force evaluation to do
// so found them, named with their records: they are what stopped the analysis, and the
// reports of the level reached need not show them (no pile need have passed an end there:
// a pile that plunges drops its load at once, and the iteration above that level fails;
// its later iterates may run far off). A pile whose record is the same at the level
// reached (the attempt's first iteration starts from that level's displacement) is not
// named again here: the endings name the piles of the level reached right after this
// warning, and a third line says so. To the runtime file, and where the warning of the
// end on the smallest step goes, the results report. Nothing when no pile passed an end in
// that attempt, or when its records could not be read back.
void beyond_the_level_warning(RunContext& ctx, const PileFailures& w, double level, const PileFailures& reached) {
  static const io::Format head(
      "(/,5X,'** WARNING **  ','THE LAST LOAD STEP TRIED, TO',F8.2,' % OF THE LOAD, TOOK PILES BEYOND THE END OF ',"
      "'THEIR CURVES',/,5X,15X,'(FOUND IN ITS ITERATION',I5,'); THE ANALYSIS STOPS BELOW THAT LEVEL')");
  static const io::Format named_below(
      "(5X,15X,'PILES ALREADY BEYOND THEIR CURVES AT THE LEVEL REACHED ARE NAMED BELOW, WITH THE FAILURES OF THAT ',"
      "'LEVEL')");
  if (!w.any() || !w.held || w.lines.empty()) return;
  const std::vector<std::vector<std::string>> said = warning_records(reached);
  std::vector<std::string> lines;
  bool repeated = false;
  for (std::size_t k = 0; k < w.lines.size(); k += 3) {
    std::vector<std::string> rec;
    for (std::size_t i = k; i < std::min(k + 3, w.lines.size()); ++i) rec.push_back(unfilled(w.lines[i]));
    if (std::find(said.begin(), said.end(), rec) != said.end()) {
      repeated = true;
      continue;
    }
    lines.insert(lines.end(), rec.begin(), rec.end());
  }
  const bool results = ctx.state.pilecase.anlkind <= 0;
  for (int ch : {fch::RESULTSFILE, fch::RUNTIMEFILE}) {
    if (ch == fch::RESULTSFILE && !results) continue;
    io::write(ctx.run.units, ch, head, 100.0 * level, w.iteration);
    if (repeated) io::write(ctx.run.units, ch, named_below);
    for (const std::string& line : lines) ctx.run.units.write_line(ch, line);
    ctx.run.units.flush(ch);
  }
}

// How one pass of the load steps ended, for the end on the smallest step that the caller
// writes: the pile failures of the level reached, whether the endings need them put back
// (the loop ended on a failed attempt), and whether the swing guard halved an increment
// in any step of the pass.
struct PassEnd {
  PileFailures reached;  // the pile failures of the level reached (none before a step converged)
  bool put_back = false;
  bool halved = false;
  PileFailures beyond;        // put_back: the first pile failures of the attempt that ended the loop
  double beyond_level = 0.0;  // the level that attempt aimed at
};

// One pass of the load steps from the first step, the swing guard on or off. False when
// the analysis ends at once (an abort, a refused step). An end on the smallest step sets
// SSTOP and TCUR; its warning and the pile failures of the level reached are left to the
// caller.
bool step_pass(RunContext& ctx, LoadSteps& ls, StepModel& model, bool guarded, PassEnd& out) {
  const double tol14 = ctx.run.numconst.tol14;
  ++ctx.state.steppasses;
  out = PassEnd{};
  const ReportMark words = ls.words;
  ls = LoadSteps{};
  ls.words = words;
  ls.DT = first_step(ctx);
  // A raised first step is said in the results report of an ordinary analysis by every
  // pass (the words of a pass thrown away go with it), in the runtime log once.
  if (ctx.state.pilecase.anlkind <= 0 && ctx.state.pilecase.levelpts <= 0) first_step_warning(ctx, fch::RESULTSFILE);
  ls.TCUR = ls.DT;
  while (ls.TCUR <= 1.0) {
    ++ls.step;
    ls.first_beyond = PileFailures{};
    StepEnd end = model.run_step(ls, guarded);
    if (guarded && model.swing_halved()) {
      out.halved = true;
      if (end == StepEnd::Failed) {
        // A step that fails after the guard halved an increment is run once more, from
        // the same level, as the plain iteration runs it, before it is halved.
        model.back_to_converged();
        ls.first_beyond = PileFailures{};
        end = model.run_step(ls, false);
      }
    }
    if (end == StepEnd::Abort) return false;
    if (end == StepEnd::Converged) {
      model.keep_converged();
      out.reached = pile_warnings(ctx);
      ls.START = ls.TCUR;
      if (ls.START < 1.0 && !raises(ls.START, ls.DT)) {
        // The step no longer moves the level on: the end on the smallest step.
        ls.TCUR = kPastFullLoad;
        ls.SSTOP = kStepsSmallest;
        return model.step_done(ls);
      }
      ls.TCUR = ls.TCUR + ls.DT;
      // The last step ends exactly on the full load.
      ls.clipped = ls.TCUR > 1.0 && ls.START - 1.0 < -tol14;
      if (ls.clipped) ls.TCUR = 1.0;
      ls.SSTOP = kStepsConverged;
    } else {
      // Halved and retried from the last converged level. The step that was cut to end
      // on the full load is halved as it was run (START to 1.0), so that the retried level
      // lies above the converged one.
      ls.DT = ls.clipped ? (ls.TCUR - ls.START) * 0.5 : ls.DT * 0.5;
      model.back_to_converged();
      if (ls.DT >= ctx.state.capctl.STEPMIN && raises(ls.START, ls.DT)) {
        --ls.step;
        ls.TCUR = ls.clipped ? ls.START + ls.DT : ls.TCUR - ls.DT;
        ls.clipped = false;
      } else {
        // The endings report the pile failures of the state they report: the level
        // reached, not the attempt that failed (whose piles may have run far off). The
        // piles that this last attempt took beyond the ends of their curves are named
        // apart, as what stopped the analysis.
        out.beyond = ls.first_beyond;
        out.beyond_level = ls.TCUR;
        ls.TCUR = kPastFullLoad;
        ls.SSTOP = kStepsSmallest;
        out.put_back = true;
      }
    }
    if (!model.step_done(ls)) return false;
  }
  return true;
}

// A pass of the load steps set aside whole, to stand as it ended should the pass run after
// it reach less: where its steps ended and how (ls, its PassEnd), and what it left in the
// run besides its model's state: the pile failures and the solver status of its last
// force evaluation with the warning scratch file, the cap-deflection word (read by the
// curves of an embedded cap), the loads along the piles at the levels of its last
// iteration, and its words in the results and summary reports (taken out of them).
struct PassAside {
  LoadSteps ls;
  PassEnd end;
  model::Pilestatus pilestatus;
  ScratchFile scratch;
  double capdefl = 0.0;
  LoadsInUse loads;
  ReportMark::Words words;
};

PassAside set_pass_aside(RunContext& ctx, const LoadSteps& ls, const PassEnd& end, StepModel& model) {
  model.set_pass_aside();
  PassAside p;
  p.ls = ls;
  p.end = end;
  p.pilestatus = ctx.state.pilestatus;
  p.scratch = scratch_file(ctx);
  p.capdefl = ctx.run.anlctl.capdefl;
  p.loads = loads_in_use(ctx);
  p.words = ls.words.set_aside(ctx);
  return p;
}

// The pass set aside put back in place of the one run since (whose words are taken back
// from the reports). False with the file-error status when the warning scratch file
// cannot be written again, or could not be read back while its counters name piles.
bool put_pass_back(RunContext& ctx, const PassAside& p, LoadSteps& ls, PassEnd& end, StepModel& model,
                   int& status) {
  model.put_pass_back();
  ls = p.ls;
  end = p.end;
  ctx.state.pilestatus = p.pilestatus;
  ctx.run.anlctl.capdefl = p.capdefl;
  put_back_loads(ctx, p.loads);
  ls.words.put_back(ctx, p.words);
  // A scratch file that could not be read back matters only where its counters name piles.
  const auto& fc = p.pilestatus.failcount;
  if (!p.scratch.held && fc(1) <= 0 && fc(2) <= 0 && fc(3) <= 0) return true;
  return rewrite_scratch_file(ctx, p.scratch.lines, p.scratch.held, status);
}

}  // namespace

bool run_load_steps(RunContext& ctx, LoadSteps& ls, StepModel& model, int& status) {
  first_step_warning(ctx, fch::RUNTIMEFILE);
  many_steps_warning(ctx);
  ls.words = ReportMark::take(ctx);
  PassEnd end;
  if (!step_pass(ctx, ls, model, true, end)) return false;
  if (ls.SSTOP == kStepsSmallest && end.halved) {
    // The guard may not lower the level reached: a pass that ends short after the guard
    // halved an increment is run again with the guard off, and the plain pass stands
    // when it reaches at least as far; otherwise the guarded pass, set aside meanwhile,
    // stands as it ended, so that its state is the one reported. The words of the pass
    // that does not stand go from the reports.
    const double guarded_level = ls.START;
    const PassAside guarded = set_pass_aside(ctx, ls, end, model);
    pass_note(ctx,
              "THE LOAD STEPS START AGAIN WITHOUT THE SWING GUARD: IT HALVED AN INCREMENT AND THE STEPS ENDED BELOW "
              "THE FULL LOAD",
              guarded_level);
    model.restart();
    if (!step_pass(ctx, ls, model, false, end)) return false;
    if (ls.SSTOP == kStepsSmallest && ls.START < guarded_level) {
      pass_note(ctx, "THE PASS WITH THE SWING GUARD STANDS, TAKEN BACK AS IT ENDED: WITHOUT IT THE STEPS REACHED LESS",
                ls.START);
      if (!put_pass_back(ctx, guarded, ls, end, model, status)) return false;
    }
  }
  if (ls.SSTOP != kStepsSmallest) return true;
  smallest_step_warning(ctx);
  if (end.put_back) beyond_the_level_warning(ctx, end.beyond, end.beyond_level, end.reached);
  return !end.put_back || put_back_pile_warnings(ctx, end.reached, status);
}

bool SwingGuard::check(std::span<double> dU, std::span<const double> R, bool comparable) {
  // Nearly opposite: the cosine of the angle between the increments at most -0.9; of
  // comparable size: within a factor of 1.5; the residual fallen by less than a tenth.
  constexpr double kReversed = -0.9;
  constexpr double kSizeRatio = 1.5;
  constexpr double kFall = 0.9;
  const std::size_t n = std::min(dU.size(), prev_.size());
  double dot = 0.0, a2 = 0.0, b2 = 0.0, r2 = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    dot += dU[k] * prev_[k];
    a2 += dU[k] * dU[k];
    b2 += prev_[k] * prev_[k];
  }
  for (double r : R) r2 += r * r;
  const double a = std::sqrt(a2), b = std::sqrt(b2), r = std::sqrt(r2);
  const bool swings = on_ && held_ && comparable && a > 0.0 && b > 0.0 && dot <= kReversed * a * b &&
                      a <= kSizeRatio * b && b <= kSizeRatio * a && r >= kFall * prevR_;
  if (swings) {
    for (std::size_t k = 0; k < n; ++k) dU[k] *= 0.5;
    halved_ = true;
  }
  prev_ = {};
  std::copy_n(dU.begin(), n, prev_.begin());
  prevR_ = r;
  held_ = true;
  return swings;
}

void note_pile_failures(RunContext& ctx, LoadSteps& ls, int iteration) {
  if (ls.first_beyond.any()) return;
  const auto& fc = ctx.state.pilestatus.failcount;
  if (fc(1) <= 0 && fc(2) <= 0 && fc(3) <= 0) return;
  ls.first_beyond = pile_warnings(ctx);
  ls.first_beyond.iteration = iteration;
}

void StepBalance::start(std::span<const double> R, std::span<const double> load, double extent) {
  extent_ = extent;
  scale_ = std::max(cap_force_size(load, extent), cap_force_size(R, extent));
}

double StepBalance::size(std::span<const double> R) const { return cap_force_size(R, extent_); }

double StepBalance::unresolved(std::span<const double> K, std::size_t n, double disp, double rot) const {
  // Spatial: translations 1 to 3, rotations 4 to 6; planar: translations 1 and 2, the
  // rotation 3.
  const std::size_t nt = n == 6 ? 3 : 2;
  std::array<double, 6> r{};
  for (std::size_t c = 0; c < n; ++c) {
    const double f = c < nt ? disp : rot;
    for (std::size_t k = 0; k < n; ++k) r[k] += std::fabs(K[c * n + k]) * f;
  }
  return size(std::span<const double>(r.data(), n));
}

bool StepBalance::holds(std::span<const double> R, double tol, std::span<const double> K, double disp,
                        double rot) const {
  return size(R) <= tol * scale_ + unresolved(K, R.size(), disp, rot);
}

void StepBalance::widen(std::span<const double> v) { scale_ = std::max(scale_, size(v)); }

void point_forces(std::span<const double> B, std::span<const double> lambda, std::span<double> out) {
  const std::size_t n = out.size(), m = 2 * n;
  for (std::size_t r = 0; r < n; ++r) {
    double f = 0.0;
    for (std::size_t k = 0; k < n; ++k) f += B[(n + k) * m + r] * lambda[k];
    out[r] = f;
  }
}

void unbalanced_step_note(RunContext& ctx, double residual, double scale) {
  static const io::Format note(
      "(5X,'          ',4X,'- THE INCREMENTS PASS, THE STATE DOES NOT CARRY THE LOAD: OUT OF BALANCE ',E13.5,"
      "', LOAD ',E13.5)");
  io::write(ctx.run.units, fch::RUNTIMEFILE, note, residual, scale);
}

void singular_tangent_warning(RunContext& ctx) {
  static const io::Format to_results("(5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO',/)");
  static const io::Format to_runtime("(/,/,5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO',/)");
  io::write(ctx.run.units, fch::RESULTSFILE, to_results);
  io::write(ctx.run.units, fch::RUNTIMEFILE, to_runtime);
  ctx.run.units.flush(fch::RESULTSFILE);
  ctx.run.units.flush(fch::RUNTIMEFILE);
}

}  // namespace trelk::analysis
