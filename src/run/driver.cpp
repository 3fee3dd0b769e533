#include "run/driver.hpp"

#include <omp.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/context.hpp"
#include "core/status.hpp"
#include "core/timing.hpp"
#include "drivers/loadrun.hpp"
#include "echo/echo.hpp"
#include "io/format.hpp"
#include "model/modelarrays.hpp"
#include "run/convunits.hpp"
#include "run/endrun.hpp"
#include "run/files.hpp"
#include "run/readinput.hpp"
#include "trelk.h"

namespace trelk::run {

int itrelk(int first, int second) {
  if (first != TRELK_HOST_KEY1) return kStatusBadFirstArg;
  if (second != TRELK_HOST_KEY2) return kStatusBadSecondArg;
  // Nothing may cross the C boundary. The C++ library running out of memory (or asked
  // for more than it can ever allocate) is an allocation failure; any other exception,
  // handed on by a parallel loop once it has ended, is a fault of the engine. The context
  // closes whatever is still open when it goes.
  try {
    // The call's folder is fixed first, before anything is allocated or looked at: a
    // thread of the host that changes the working directory from now on moves nothing of
    // this call, and a second call of the process is refused here, whatever its folder
    // holds.
    // What the host hands over by descriptor is decided on before that: the folder's
    // descriptor is the engine's first opening, and could take a number that the host
    // names without holding it.
    Handover handed;
    handed.take();
    FolderLock entry;
    if (entry.enter(".") != FolderLock::Outcome::Entered) return kStatusFolderBusy;
    auto ctx = std::make_unique<RunContext>();
    ctx->run.folderlock.adopt(entry);
    ctx->run.handover = std::move(handed);
    int status = 0;
    RUNANALYSIS(*ctx, status);
    return status;
  } catch (const std::bad_alloc&) {
    return kStatusAllocFail;
  } catch (const std::length_error&) {
    return kStatusAllocFail;
  } catch (...) {
    return kStatusInternalError;
  }
}

void RUNANALYSIS(RunContext& ctx, int& status) {
  status = 0;

  model::Ompctl& o = ctx.run.ompctl;
  o.ELAPSED = wall_clock(ctx);
  o.CASEMARK = 0.0;
  o.PARTIME = 0.0;
  o.SERTIME = 0.0;
  o.PRTTIME = 0.0;

  // The host's hand-over is decided on and the folder fixed and the process's record
  // entered before anything else (the entry point has done so already): a second call of
  // the process ends here, and the call's Names.dat is looked at through the folder it
  // opened.
  if (!ctx.run.handover.taken()) ctx.run.handover.take();
  if (!ctx.run.folderlock.entered() &&
      ctx.run.folderlock.enter(ctx.run.workdir) != FolderLock::Outcome::Entered) {
    status = kStatusFolderBusy;
    return;
  }

  // An allocation failure returns at once: no file has been touched.
  model::ALLOCMODEL(ctx, status);
  if (status > 0) {
    ctx.run.folderlock.release();
    return;
  }

  // A fault of the engine (a malformed format template, an index outside its array) ends
  // the run in order with the internal-error status and its end message; memory that runs
  // out ends it with the allocation-failure status and its end message.
  try {
    OPENFILES(ctx, status);

    if (status == 0) READINPUT(ctx, status);

    o.NPROCS = omp_get_num_procs();
    o.NTHREADS = 1;
    o.NTHREADSMAX = 1;

    if (status == 0) CONVUNITS(ctx);

    if (status == 0) echo::ECHOINPUT(ctx, status);

    if (status == 0) {
      int request = ctx.run.anlctl.py_print_ctl();
      analysis::LOADRUN(ctx, request, status);
    }
  } catch (const std::bad_alloc&) {
    status = kStatusAllocFail;
  } catch (const std::length_error&) {
    status = kStatusAllocFail;  // asked for more than can ever be allocated
  } catch (const std::exception& e) {
    status = kStatusInternalError;  // also an exception a parallel loop handed on
    try {
      ctx.run.fault = e.what();  // for the runtime file, under the end message
    } catch (const std::bad_alloc&) {
      ctx.run.fault.clear();  // the status stands without its text
    }
  }

  // Whatever the status: elapsed time, end message and closing, freeing.
  o.ELAPSED = wall_clock(ctx) - o.ELAPSED;
  ENDMSG(ctx, status);
  // A stage that returned early on a failure may have left a file of its own open.
  ctx.run.units.close_all();
  model::FREEMODEL(ctx, status);
  ctx.run.handover.release();
  ctx.run.folderlock.release();
}

}  // namespace trelk::run
