#include "slab/grouppiles.hpp"

#include <cmath>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "kernels/piletrans.hpp"
#include "model/channels.hpp"
#include "pile/pileevents.hpp"
#include "pile/pileresp.hpp"

namespace trelk::slab {

struct GroupPileResponse::Work {
  pile::PileRespScratch scratch;
  pile::PileEvents events;
  pile::PileEvents kept;  // what of `events` is handed on
  std::array<double, 36> F{}, T{}, R{}, RT{}, K{};
  std::array<double, 6> head{}, reac{};
};

GroupPileResponse::GroupPileResponse(RunContext& ctx) : ctx_(ctx), w_(std::make_unique<Work>()) {
  resp_.stiffness = [this](int p, std::span<const double, 6> ug, int iter, std::span<double, 36> kg) {
    return stiffness(p, ug, iter, kg);
  };
  resp_.force = [this](int p, std::span<const double, 6> ug, std::span<double, 6> fg) { return force(p, ug, fg); };
  resp_.closed_force = [this](int p, std::span<const double, 6> ug, double share, std::span<double, 6> fg) {
    return closed_force(p, ug, share, fg);
  };
  resp_.attempt = [this] { written_.clear(); };
  resp_.report = [this] { begin_report(); };
  resp_.refine = [this] { return refine(); };
  resp_.unrefine = [this] { closetol_ = 0.0; };
  // The lateral solution closes where its deflections change by less than the pile
  // tolerance: never at a tolerance of 0 or less.
  resp_.closes_none = [this] { return !(ctx_.state.pilecase.piletol > 0.0); };
}

namespace {

// The closure tolerance of the lateral solutions for one evaluation, put back after it.
class ClosureScope {
 public:
  ClosureScope(RunContext& ctx, double closetol) : pc_(ctx.state.pilecase), kept_(pc_.closetol) {
    pc_.closetol = closetol;
  }
  ~ClosureScope() { pc_.closetol = kept_; }
  ClosureScope(const ClosureScope&) = delete;
  ClosureScope& operator=(const ClosureScope&) = delete;

 private:
  model::Pilecase& pc_;
  double kept_;
};

}  // namespace

bool GroupPileResponse::refine() {
  const double tol = ctx_.state.pilecase.piletol;
  if (closetol_ > 0.0 || !(tol > 0.0) || !std::isfinite(tol)) return false;
  closetol_ = kFineClosure * tol;
  return true;
}

GroupPileResponse::~GroupPileResponse() {
  std::string why;
  (void)end_report(why);
}

void GroupPileResponse::begin_report() {
  std::string why;
  (void)end_report(why);
  report_error_.clear();
  for (int k = pile::kFailBearing; k <= pile::kFailTorsion; ++k) ctx_.state.pilestatus.failcount(k) = 0;
  ctx_.state.pilestatus.solvstat = 0;
  // A refusal names what stood under the name, whose it was and what to do, as the
  // rigid cap's stages say it.
  if (const int err = run::open_file(ctx_, model::fch::WARNSCRATCH, model::frec::WARNSCRATCH, io::Access::Write);
      err != 0) {
    report_error_ = "THE WARNING SCRATCH FILE CANNOT BE OPENED: " + run::file_path(ctx_, model::frec::WARNSCRATCH) +
                    run::open_refusal(ctx_, err);
    return;
  }
  ctx_.state.pilecall.inforce = 1;
  reporting_ = true;
}

bool GroupPileResponse::end_report(std::string& why) {
  if (reporting_) {
    ctx_.state.pilecall.inforce = 0;
    reporting_ = false;
    const bool lost = ctx_.run.units.write_failed(model::fch::WARNSCRATCH);
    if (!ctx_.run.units.close(model::fch::WARNSCRATCH) || lost)
      report_error_ = "THE WARNING SCRATCH FILE CANNOT BE WRITTEN: " + run::file_path(ctx_, model::frec::WARNSCRATCH);
  }
  why = report_error_;
  return why.empty();
}

int GroupPileResponse::stiffness(int p, std::span<const double, 6> ug, int iter, std::span<double, 36> kg) {
  for (double& k : kg) k = 0.0;
  // The input reader refuses more pile points than piles; anything else is a fault.
  if (p < 1 || p > ctx_.run.numconst.npiles) return finish(p, kStatusInternalError);
  Work& w = *w_;
  ctx_.run.sink.begin_loop(ctx_.run.numconst.npiles);
  ctx_.run.sink.set_pile(p);
  w.events.reset(p);
  int st = 0;
  analysis::PILETRANS(ctx_, p, w.F, w.T, w.R, w.RT);
  for (std::size_t i = 0; i < 6; ++i) w.head[i] = ug[i];
  const ClosureScope closure(ctx_, closetol_);
  // Step mode 1: the fixed steps; the head displacement serves as the reference.
  pile::PILEKNUM(ctx_, p, w.K, w.head, w.head, iter, 1, w.R, w.RT, st, w.events, w.scratch,
                 ctx_.state.pilecall);
  for (std::size_t i = 0; i < 36; ++i) kg[i] = w.K[i];
  return finish(p, st);
}

int GroupPileResponse::force(int p, std::span<const double, 6> ug, std::span<double, 6> fg) {
  for (double& f : fg) f = 0.0;
  if (p < 1 || p > ctx_.run.numconst.npiles) return finish(p, kStatusInternalError);
  Work& w = *w_;
  ctx_.run.sink.begin_loop(ctx_.run.numconst.npiles);
  ctx_.run.sink.set_pile(p);
  w.events.reset(p);
  int st = 0;
  analysis::PILETRANS(ctx_, p, w.F, w.T, w.R, w.RT);
  for (std::size_t i = 0; i < 6; ++i) w.head[i] = ug[i];
  const ClosureScope closure(ctx_, closetol_);
  pile::PILERESP(ctx_, p, w.reac, w.head, w.R, w.RT, st, w.events, w.scratch, ctx_.state.pilecall);
  for (std::size_t i = 0; i < 6; ++i) fg[i] = w.reac[i];
  return finish(p, st);
}

int GroupPileResponse::closed_force(int p, std::span<const double, 6> ug, double share, std::span<double, 6> fg) {
  for (double& f : fg) f = 0.0;
  if (p < 1 || p > ctx_.run.numconst.npiles) return kStatusInternalError;
  const double tol = ctx_.state.pilecase.piletol;
  if (!(tol > 0.0) || !std::isfinite(tol) || !(share > 0.0)) return kStatusInternalError;
  Work& w = *w_;
  // The pile's records go to a loop of its own that is dropped; its events are never
  // handed on, the call is not the iteration's own force evaluation (no failure counted)
  // and keeps no node results.
  ctx_.run.sink.begin_loop(ctx_.run.numconst.npiles);
  ctx_.run.sink.set_pile(p);
  w.events.reset(p);
  model::PileCall call = ctx_.state.pilecall;
  call.inforce = 0;
  call.storemode = 0;
  int st = 0;
  analysis::PILETRANS(ctx_, p, w.F, w.T, w.R, w.RT);
  for (std::size_t i = 0; i < 6; ++i) w.head[i] = ug[i];
  {
    const ClosureScope closure(ctx_, share * (closetol_ > 0.0 ? closetol_ : tol));
    pile::PILERESP(ctx_, p, w.reac, w.head, w.R, w.RT, st, w.events, w.scratch, call);
  }
  ctx_.run.sink.drop_loop();
  w.events.reset(p);
  for (std::size_t i = 0; i < 6; ++i) fg[i] = w.reac[i];
  return st;
}

// Hands the pile's records, counts and statuses to the run, as a group loop does after
// its parallel loop, and returns the pile's status.
int GroupPileResponse::finish(int p, int st) {
  int status = 0;
  if (ctx_.run.sink.in_loop()) {
    Work& w = *w_;
    w.events.raise_status(st);
    ctx_.run.sink.flush_pile(ctx_.run.units, p);
    const int sv = ctx_.run.sink.solver_status_of(p);
    if (pile::solver_status_replaces(ctx_.state.pilestatus.solvstat, sv)) ctx_.state.pilestatus.solvstat = sv;
    status = ctx_.run.sink.status_of(p);
    // The pile's events less the warnings it has written in this attempt already.
    w.kept.reset(p);
    for (int i = 1; i <= w.events.record_count(); ++i) {
      const int ch = w.events.record_channel(i);
      const std::string_view text = w.events.record_text(i);
      if (written_.emplace(p, ch, std::string(text)).second) w.kept.add_record(ch, text);
    }
    w.kept.raise_status(w.events.status());
    w.kept.raise_solver_status(w.events.solver_status());
    for (int k = pile::kFailBearing; k <= pile::kFailTorsion; ++k)
      for (int n = 0; n < w.events.failures(k); ++n) w.kept.count_failure(k);
    pile::FLUSHPILE(ctx_, w.kept, status);
    ctx_.run.sink.end_loop(ctx_.run.units);
  } else {
    status = st;
  }
  if (status != 0 && first_status_ == 0) first_status_ = status;
  return status;
}

}  // namespace trelk::slab
