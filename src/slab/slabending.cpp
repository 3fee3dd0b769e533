#include "slab/slabending.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/context.hpp"
#include "shared/logtexts.hpp"

namespace trelk::slab {

namespace {

// The lines of a reason at the end of the listing: at most this wide, broken at blanks.
constexpr std::size_t kReasonWidth = 116;

std::vector<std::string> wrapped(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (text.size() - at > kReasonWidth) {
    std::size_t cut = text.rfind(' ', at + kReasonWidth);
    if (cut == std::string::npos || cut <= at) cut = at + kReasonWidth;
    lines.push_back(text.substr(at, cut - at));
    at = cut < text.size() && text[cut] == ' ' ? cut + 1 : cut;
  }
  lines.push_back(text.substr(at));
  return lines;
}

// What every advice that names a value of the slab model adds to "IN A SLAB MODEL WRITTEN
// AGAIN": the solving run solves the model as it was written, so a value changed in the
// input takes effect only in a model written again.
#define TRELK_WRITE_AGAIN_BEFORE "WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) BEFORE IT IS SOLVED"

// What to do about a solution none of whose increments converged, after its reason: such
// a slab is too soft for its load, or its load is beyond what its piles carry (it runs
// away, or its iteration diverges, from its first steps). The rigid cap tells the two
// apart: the level its piles carry. The rigid cap is the whole change of the input:
// control value 4 = 0 leaves section 2 without its slab record, which the reader would
// otherwise take for the header of section 3. Measured on 26 slabs 0.3 and 1.2 m thick of
// E = 100 to 1e4 kPa on four to sixteen piles in soft and stiff clay at the pile tolerance
// 1e-7 m, none of whose increments converged: the rigid cap carried the whole load of each;
// a modulus a hundred times higher converged 25 of them (ten times higher left some without
// an increment, as did twice the thickness and a tenth of the load), a thousand times
// higher all 26; first steps a quarter as large converged none. Under 30,000 kN a slab of
// 300 kPa converged none where the rigid cap carried part of the load, and a thousand times
// stiffer under that part it misses nothing. The modulus, the load and the first step are
// values of the slab model: each takes effect in a model written again. Lines of the
// listing, the modulus (the model's, its first material) filled in.
std::vector<std::string> no_increment_remedy(double modulus) {
  char text[900];
  std::snprintf(text, sizeof text,
                "THE SLAB IS TOO SOFT FOR ITS LOAD, OR THE LOAD IS BEYOND WHAT ITS PILES CARRY: SOLVE THE CASE WITH THE "
                "RIGID CAP (CONTROL VALUE 4 = 0, AND THE SLAB RECORD OF SECTION 2 REMOVED) FOR THE LEVEL ITS PILES CARRY; "
                "THEN MAKE THE SLAB FAR STIFFER (ITS MODULUS SLABE A THOUSAND TIMES HIGHER, %.6G IN PLACE OF %.6G) AND THE "
                "LOAD NO LARGER THAN THAT LEVEL, IN A SLAB MODEL WRITTEN AGAIN " TRELK_WRITE_AGAIN_BEFORE "; A SMALLER "
                "FIRST LOAD STEP (SETTINGS B OF THE CASE) GIVES AT MOST A PARTIAL SOLUTION AT A LOW LEVEL",
                1000.0 * modulus, modulus);
  // The remedy promises no full load: a slab a thousand times stiffer on piles in clay
  // converged where the rigid cap carried the whole load, but stopped below it.
  std::vector<std::string> lines = wrapped(text);
  lines.push_back("THE STIFFER SLAB MAY STILL STOP BELOW THE LEVEL THE RIGID CAP CARRIES: ITS OWN ENDING THEN SAYS WHAT TO DO");
  return lines;
}

// The cause in place of that remedy where no pile solution closes (a pile tolerance of 0
// or less): each lateral solution ends at its iteration limit, and the slab converges on
// none of those forces whatever its stiffness, load or steps (examples/cap_slab.inp with
// the pile tolerance 0 ended so with the rigid cap, a slab ten times stiffer and twice as
// thick, a tenth of the load and a smaller first step alike; with 1e-5 m it completes).
// The pile tolerance is the pile-group model's, which the solving run takes from its own
// input. Said also under a solution that stopped below the full load.
constexpr const char* kNoClosureCause[] = {
    "THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) IS 0 OR LESS, WHICH CLOSES NO PILE SOLUTION: EACH ENDS AT ITS",
    "ITERATION LIMIT (NO CLOSURE OF A LLP), AND THE SLAB CONVERGES ON NONE OF THEIR FORCES, WHATEVER ITS STIFFNESS, LOAD",
    "OR STEPS; GIVE THE PILE TOLERANCE A LENGTH ABOVE 0 (1E-5 M IN THE EXAMPLES)"};

std::string attempt_line(const char* head, int step, double time, double dt) {
  char line[128];
  std::snprintf(line, sizeof line, "%s" TRELK_TEXT_SLAB_LAST_ATTEMPT "STEP %d TO TIME %.4f (INCREMENT %.4f):", head,
                step, time, dt);
  return line;
}

// The largest share of its component's size (the load's scale, the moments at the lever
// arm) by which sum misses load.
double miss_ratio(const std::array<double, 6>& sum, const std::array<double, 6>& load, double extent) {
  const double arm = extent > 0.0 ? extent : 1.0;
  const double scale = load_scale(load, arm);
  if (!(scale > 0.0)) return 0.0;
  double q = 0.0;
  for (std::size_t i = 0; i < 6; ++i) q = std::max(q, std::fabs(sum[i] - load[i]) / (scale * (i < 3 ? 1.0 : arm)));
  return q;
}

// How many times as far as its pile heads the slab of a state moves (0 where they do not move).
double moves_of(const ReportedState& st) { return st.headmove > 0.0 ? st.slabmove / st.headmove : 0.0; }

}  // namespace

double load_scale(const std::array<double, 6>& load, double arm) {
  double scale = 0.0;
  for (std::size_t i = 0; i < 6; ++i) scale = std::max(scale, std::fabs(load[i]) / (i < 3 ? 1.0 : arm));
  return std::isfinite(scale) ? scale : 0.0;
}

std::vector<std::string> no_increment_reason(int step, double time, double dt, const std::string& ended,
                                             bool unclosed, double modulus) {
  std::vector<std::string> out = {attempt_line("NO INCREMENT CONVERGED. ", step, time, dt), ended,
                                  "error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"};
  if (unclosed) {
    out.insert(out.end(), std::begin(kNoClosureCause), std::end(kNoClosureCause));
  } else {
    const std::vector<std::string> remedy = no_increment_remedy(modulus);
    out.insert(out.end(), remedy.begin(), remedy.end());
  }
  return out;
}

std::vector<std::string> stopped_reason(int step, double time, double dt, const std::string& ended, bool unclosed,
                                        const ReportedState* st) {
  std::vector<std::string> out = {attempt_line("", step, time, dt), ended};
  if (unclosed) {
    out.insert(out.end(), std::begin(kNoClosureCause), std::end(kNoClosureCause));
    return out;
  }
  if (!st) return out;
  // Steps that stopped below the full load with a state that misses nothing: the piles
  // carry no more, or the slab is too soft for more. The rigid cap tells the two apart; a
  // slab stiffer by the state's own figure moves less beside its pile heads and carries on
  // towards the level of the rigid cap (the docs' soft slab 0.15 m thick on soft clay,
  // stopped at 91.80 %, completes ten times stiffer). Smaller steps do not raise the level:
  // the steps already halved below the smallest increment there.
  const double f = stiffer_factor(*st, 1.0);
  char text[1100];
  std::snprintf(text, sizeof text,
                "THE STEPS STOPPED AT %.2f %% OF THE LOAD WITH THE PILE FORCES BALANCING IT: SOLVE THE CASE WITH THE RIGID "
                "CAP (CONTROL VALUE 4 = 0, AND THE SLAB RECORD OF SECTION 2 REMOVED) FOR THE LEVEL ITS PILES CARRY. WHERE "
                "IT CARRIES MORE, THE SLAB IS TOO SOFT FOR THE REST (IT MOVES %.3G TIMES AS FAR AS ITS PILE HEADS): MAKE "
                "IT STIFFER, ITS MODULUS SLABE %.6G TIMES HIGHER (%.6G IN PLACE OF %.6G), IN A SLAB MODEL WRITTEN AGAIN "
                TRELK_WRITE_AGAIN_BEFORE "; IT MAY STOP AGAIN BELOW THAT LEVEL, AND ITS OWN ENDING THEN SAYS WHAT TO DO "
                "NEXT. WHERE THE RIGID CAP CARRIES NO MORE, THE LOAD IS BEYOND WHAT THE PILES CARRY. SMALLER LOAD STEPS "
                "(SETTINGS B OF THE CASE) DO NOT RAISE THE LEVEL: THE STEPS HALVED BELOW THE SMALLEST ONE THERE",
                100.0 * st->level, moves_of(*st), f, f * st->modulus, st->modulus);
  const std::vector<std::string> more = wrapped(text);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

double largest_translation(const model::Array<double, 1>& u, int npoin) {
  double m = 0.0;
  for (int n = 1; n <= npoin; ++n) {
    const long i = 6L * (n - 1);
    m = std::max(m, std::hypot(u(i + 1), u(i + 2), u(i + 3)));
  }
  return m;
}

double stiffer_factor(const ReportedState& st, double miss_multiple) {
  const double bending = (moves_of(st) - 1.0) / (kStiffMove - 1.0);
  double f = std::max({10.0, 10.0 * miss_multiple, std::isfinite(bending) ? bending : 0.0});
  const double digit = std::pow(10.0, std::floor(std::log10(f)));
  f = std::ceil(f / digit * (1.0 - 1e-12)) * digit;
  return f;
}

bool piles_beyond_curves(const RunContext& ctx, const SlabPileResponse* piles) {
  if (!piles || !piles->report) return false;
  const auto& count = ctx.state.pilestatus.failcount;
  for (int k = count.lower(); k <= count.upper(); ++k)
    if (count(k) > 0) return true;
  return false;
}

bool misses(const std::array<double, 6>& sum, const std::array<double, 6>& load, double extent) {
  return miss_ratio(sum, load, extent) > kMissShare;
}

namespace {

bool far_softer(const ReportedState& st) { return st.headmove > 0.0 && st.slabmove > kFarSofter * st.headmove; }


}  // namespace

MissCause miss_cause(const ReportedState& st) {
  if (far_softer(st)) return MissCause::SlabTest;
  if (!st.fine && (!st.finer_known || miss_ratio(st.sum, st.load, st.extent) <= miss_ratio(st.finer, st.sum, st.extent)))
    return MissCause::Jump;
  return st.plunged ? MissCause::Plunge : MissCause::SlabTest;
}

std::vector<std::string> miss_words(const ReportedState& st) {
  static const char* const kNames[6] = {"FX", "FY", "FZ", "MX", "MY", "MZ"};
  const double arm = st.extent > 0.0 ? st.extent : 1.0;
  const double scale = load_scale(st.load, arm);
  if (!(scale > 0.0)) return {};
  std::string missed;
  for (std::size_t i = 0; i < 6; ++i) {
    const double size = scale * (i < 3 ? 1.0 : arm);
    const double miss = st.sum[i] - st.load[i];
    if (std::fabs(miss) <= kMissShare * size) continue;
    // A component of the load that is round-off of the assembly beside its scale is 0.
    const double own = std::fabs(st.load[i]) <= 1e-12 * size ? 0.0 : st.load[i];
    char text[112];
    std::snprintf(text, sizeof text, "%s%s %.6G AGAINST %.6G (MISS %.3G)", missed.empty() ? "" : "; ", kNames[i],
                  st.sum[i], own, miss);
    missed += text;
  }
  if (missed.empty()) return {};
  const std::string head = "** WARNING **  " TRELK_TEXT_SLAB_MISS " BY MORE THAN 1E-3 OF ITS LARGEST FORCE: " + missed;
  const std::string note = "               (SUM AGAINST LOAD, THE MOMENTS AS FORCES AT THE MESH'S LARGEST EXTENT): ";
  const std::string more = "               ";
  char text[900];
  const double q = miss_ratio(st.sum, st.load, st.extent) / kMissShare;
  // A far stiffer slab: the miss of the slab's test falls in proportion to the slab's
  // modulus, by the factor the state gives (stiffer_factor), never below the hundred that
  // removed every such miss of the matrix of 1,287 slabs. The stiffer slab is solved afresh
  // and may stop at another level, where a miss of its own may stand, or stop below the
  // load without one (whose ending then gives its own figure).
  const double f = std::max(100.0, stiffer_factor(st, q));
  std::snprintf(text, sizeof text,
                "A FAR STIFFER SLAB MAKES IT SMALLER IN PROPORTION: ITS MODULUS SLABE %.6G TIMES HIGHER (%.6G IN PLACE OF "
                "%.6G: THE SLAB MOVES %.3G TIMES AS FAR AS ITS PILE HEADS, SO STIFFER ABOUT TEN TIMES AT MOST), IN A SLAB "
                "MODEL WRITTEN AGAIN " TRELK_WRITE_AGAIN_BEFORE " (THE MODULUS IS THE MODEL'S); IT MAY REACH ANOTHER "
                "LEVEL, WHERE A MISS MAY REMAIN: ITS OWN WARNING THEN GIVES THE FIGURE OF A SECOND ROUND",
                f, f * st.modulus, st.modulus, moves_of(st));
  const std::string stiffer = text;
  switch (miss_cause(st)) {
    case MissCause::Plunge: {
      // The miss of the slab's test falls with the increment that reached the state; ten
      // times more than its share over 1e-3, as the model file holds a step (four decimals,
      // kSmallestHeldStep at least). The smallest step no larger than the model's, nor
      // than a quarter of the first, so that a failed attempt is halved and not the end.
      const double step = std::floor(1e4 * st.increment / (10.0 * std::max(q, 1.0))) / 1e4;
      const std::string cause = note + "A PILE BEYOND THE END OF ITS CURVE MOVED THE SLAB SO FAR THAT ITS CONVERGENCE "
                                       "TEST, RELATIVE TO THAT MOVEMENT, PASSED A STATE OUT OF BALANCE BEYOND ANY JUMP OF "
                                       "A PILE'S FORCE";
      if (!(step >= 1e-4)) return {head, cause, more + stiffer};
      const double smallest = std::max(1e-4, std::floor(1e4 * std::min(st.smallest > 0.0 ? st.smallest : step,
                                                                        0.25 * step)) / 1e4);
      std::snprintf(text, sizeof text,
                    "TAKE SMALLER LOAD STEPS: A FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) OF %.4f (THE STATE'S "
                    "INCREMENT WAS %.4f) AND A SMALLEST ONE (VALUE 4) OF %.4f, IN A SLAB MODEL WRITTEN AGAIN "
                    TRELK_WRITE_AGAIN_BEFORE " (THE STEPS ARE THE MODEL'S); NEVER BELOW 0.0001, THE SMALLEST STEP THE "
                    "MODEL HOLDS. IT COSTS SOME %.0f STEPS TO THE LEVEL NOW REACHED (%.2f %%), AND THE PLUNGING PILE MAY "
                    "STOP THE SMALLER STEPS BELOW THAT LEVEL: THEN A STIFFER SLAB IS THE OTHER WAY",
                    step, st.increment, smallest, std::ceil(st.level / step - 1e-9), 100.0 * st.level);
      return {head, cause, more + text};
    }
    case MissCause::SlabTest: {
      const double moves = moves_of(st);
      std::string test = st.fine ? "ON PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE TOLERANCE, WHOSE FORCES HARDLY "
                                   "JUMP, THE SLAB'S CONVERGENCE TEST, "
                                 : "THE SLAB'S CONVERGENCE TEST, ";
      if (far_softer(st))
        std::snprintf(text, sizeof text,
                      "RELATIVE TO THE MOVEMENT OF A SLAB FAR SOFTER THAN ITS PILES (IT MOVES %.3G TIMES AS FAR AS THEIR "
                      "HEADS), PASSED A STATE OUT OF BALANCE",
                      moves);
      else
        std::snprintf(text, sizeof text,
                      "RELATIVE TO THE SLAB'S MOVEMENT (%.3G TIMES THAT OF ITS PILE HEADS), PASSED A STATE OUT OF BALANCE%s",
                      moves, st.fine ? "" : " BEYOND ANY JUMP OF A PILE'S FORCE");
      return {head, note + test + text,
              more + "NO SETTING OF THE CASE IS SURE TO REMOVE SUCH A MISS (A FINER PILE TOLERANCE OR OTHER LOAD STEPS "
                     "ONLY MOVE WHERE THE SLAB COMES TO REST, OR LOSE THE SOLUTION); " + stiffer};
    }
    case MissCause::Jump:
      break;
  }
  std::string tighten = "TIGHTEN THE PILE TOLERANCE (SETTINGS B OF THE CASE, VALUE 2) TENFOLD";
  if (st.piletol > 0.0) {
    std::snprintf(text, sizeof text, ", FROM %.6G TO %.6G OR FINER", st.piletol, 0.1 * st.piletol);
    tighten += text;
  }
  return {head,
          note + "THE SLAB'S ITERATION CAME TO REST OUT OF BALANCE, AS AT A JUMP OF A PILE'S FORCE" +
              (st.finer_known ? ": THE MISS LIES WITHIN WHAT THE STATE'S PILE FORCES MOVE BY WHERE THEIR SOLUTIONS "
                                "CLOSE A THOUSAND TIMES FINER"
                              : ""),
          more + tighten + ", WHICH MAKES THE JUMPS SMALLER; THE PILE TOLERANCE IS THE INPUT'S, NOT THE SLAB MODEL'S, "
                           "AND TAKES EFFECT AS IT STANDS"};
}

}  // namespace trelk::slab
