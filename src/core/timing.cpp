/*
 * Turns the run's wall clock and thread counts into lines of the runtime file. wall_clock reads
 * the test clock from the seams when one is set, otherwise the threading run time's timer.
 * time_line chooses its form by the size of the duration and splits it into whole units.
 * TIMEREPORT writes the run's elapsed time, and TIMEREPORT2 a case's time, after deriving SERTIME.
 */
#include "core/timing.hpp"

#include <omp.h>

#include <cmath>

#include "core/context.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"

namespace trelk::run {

namespace fch = model::fch;

namespace {

// Whole units of a non-negative or negative duration, truncated towards zero; values
// beyond any printable field are held at a bound (the field then shows asterisks).
long long whole(double x) {
  // A value that is not a number prints as 0 instead of going through an undefined conversion.
  if (std::isnan(x)) return 0;
  // 1e17 lies well inside the range of long long, so the cast below is always defined.
  constexpr double kBound = 1e17;
  if (x > kBound) x = kBound;
  if (x < -kBound) x = -kBound;
  return static_cast<long long>(std::trunc(x));
}

}  // namespace

double wall_clock(RunContext& ctx) {
  if (ctx.seams.clock) return ctx.seams.clock();
  return omp_get_wtime();
}

std::string time_line(double t) {
  static const io::Format kMs("('     Execution Time    :',I5,' ms')");
  static const io::Format kSec("('     Execution Time    :',I5,' sec',I5,' ms')");
  static const io::Format kMin("('     Execution Time    :',I5,' min',I5,' sec',I5,' ms')");
  static const io::Format kHr("('     Execution Time    :',I8,' hr',I5,' min',I5,' sec',I5,' ms')");
  // The negated test also sends negative values and values that are not a number to the ms form;
  // for example, 0.25 s gives 250 ms.
  if (!(t >= 1.0)) return io::format_to_string(kMs, whole(t * 1000.0));
  const long long s = whole(t);
  // For example, t = 75.5 gives s = 75 and ms = 500, then m = 1: "1 min 15 sec 500 ms".
  const long long ms = whole((t - static_cast<double>(s)) * 1000.0);
  if (t < 60.0) return io::format_to_string(kSec, s, ms);
  const long long m = s / 60;
  if (t < 3600.0) return io::format_to_string(kMin, m, s % 60, ms);
  // For example, t = 3725 gives m = 62: 1 hr, 2 min, 5 sec, 0 ms.
  return io::format_to_string(kHr, m / 60, m % 60, s % 60, ms);
}

std::string processor_line(int threads, int procs) {
  static const io::Format kProc("('     Number Processors :',I3,'/',I2)");
  return io::format_to_string(kProc, threads, procs);
}

void TIMEREPORT(RunContext& ctx) {
  io::Units& u = ctx.run.units;
  u.write_line(fch::RUNTIMEFILE, time_line(ctx.run.ompctl.ELAPSED));
  u.write_line(fch::RUNTIMEFILE, processor_line(ctx.run.ompctl.NTHREADSMAX, ctx.run.ompctl.NPROCS));
}

void TIMEREPORT2(RunContext& ctx, int& selector) {
  // Selector 0 (the only one in use) asks for the case report.
  static const io::Format kSerial("('     Serial processing :',F10.3,' sec')");
  static const io::Format kParal("('     Paral. processing :',F10.3,' sec')");
  static const io::Format kPrint("('     Print. processing :',F10.3,' sec')");
  model::Ompctl& o = ctx.run.ompctl;
  io::Units& u = ctx.run.units;
  u.write_line(fch::RUNTIMEFILE, time_line(o.CASETIME));
  u.write_line(fch::RUNTIMEFILE, processor_line(o.NTHREADS, o.NPROCS));
  // SERTIME is stored in ompctl before it is written, so the value stays there after the report.
  o.SERTIME = o.CASETIME - o.PARTIME - o.PRTTIME;
  io::write(u, fch::RUNTIMEFILE, kSerial, o.SERTIME);
  io::write(u, fch::RUNTIMEFILE, kParal, o.PARTIME);
  io::write(u, fch::RUNTIMEFILE, kPrint, o.PRTTIME);
}

}  // namespace trelk::run
