/* TRELK pile-group analysis engine: the one entry point of the shared library. */
#ifndef TRELK_H
#define TRELK_H

#ifdef __cplusplus
extern "C" {
#endif

/* The two values agreed with the host; ITRELK runs only when called with both. */
#define TRELK_HOST_KEY1 20161
#define TRELK_HOST_KEY2 7

/* The statuses a host sees from ITRELK (the end message of every other status is in
   the runtime file). */
#define TRELK_STATUS_COMPLETED 0      /* the run completed */
#define TRELK_STATUS_BAD_SECOND 1     /* wrong second argument: nothing runs */
#define TRELK_STATUS_BAD_FIRST 2      /* wrong first argument: nothing runs */
#define TRELK_STATUS_STOPPED 4        /* the host asked for a stop; the run ended in order */
#define TRELK_STATUS_ALLOC_FAIL 101   /* memory ran out (the model arrays or any later allocation) */
#define TRELK_STATUS_FILE_ERROR 102   /* Names.dat or a file of the run cannot be read, opened or written
                                         (Names.dat missing or short; a scratch file of another user, or
                                         one replaced during the run; a report of another user that the
                                         run may not remove; moment-curvature data or a slab model of
                                         another user; an input data file that is not the one the host
                                         named in TRELK_INPUT_FD, or a variable that names no open file;
                                         a request file named in TRELK_STOP_FD that no stop poll can read:
                                         the runtime file names it, with its owner and what to do) */
#define TRELK_STATUS_INPUT_ERROR 103  /* an error in the input data file */
#define TRELK_STATUS_NO_SETTLE 104    /* an iterative march did not settle within its bound */
#define TRELK_STATUS_INTERNAL 105     /* an internal error of the engine (a fault of its code) */
#define TRELK_STATUS_SLAB_FAILED 106  /* the finite-element solution of the cap slab failed */
#define TRELK_STATUS_FOLDER_BUSY 107  /* another run holds the run folder, another call of this
                                         process runs, or the folder's lock cannot be taken:
                                         nothing was read or written; or the host names in
                                         TRELK_LOCK_FD a lock of another file than the folder's lock
                                         file: nothing of the input was read, and the runtime file
                                         says why (below) */
#define TRELK_STATUS_NAMES_REFUSED 108 /* Names.dat is not followed, as another user could have
                                          written it or put it in its place (the rule below):
                                          nothing was opened or written, not even a runtime file */

/* The run-folder lock and its hand-over to the engine.
   A run keeps every other run out of its folder (the working directory, where Names.dat
   is) for the whole call; a call that finds the folder busy returns
   TRELK_STATUS_FOLDER_BUSY at once, having written nothing.
   - Which file: TRELK_LOCK_FILE in the run folder, created when missing (0666 less the
     umask); the engine also locks the run folder itself for the call, so that removing
     the file during a run lets no other run in.
   - Which lock: an exclusive flock (LOCK_EX) on an open file of TRELK_LOCK_FILE. A host
     that holds it itself across its calls (to keep its preparations and its reading of
     the results out of other runs' way) names the descriptor it holds it on, as a
     decimal number, in the environment variable TRELK_LOCK_FD_VARIABLE while it calls
     ITRELK; the run then goes on under the host's lock and leaves it held, and only under
     it: where the descriptor holds the exclusive lock of another file than the lock file
     under the name (another folder's lock file, or the folder's own removed, or replaced
     by another file, since the host locked it), the call is refused with
     TRELK_STATUS_FOLDER_BUSY, having read nothing of the input; where it could take the
     folder's locks itself, so that no other run is in the folder, it writes why into the
     runtime file (record 10 of Names.dat) before it drops them, under the heading
     "**** RUN FOLDER LOCK ****": the variable and its number, the file whose lock the
     descriptor holds and its owner, what stands under TRELK_LOCK_FILE in the run folder
     and its owner, and what to do (lock that file and name its descriptor, or leave the
     variable unset). The engine
     reads the host's hold without touching it (a shared lock does not count: the call is
     then refused, and the shared lock stays as it was). Without the variable the host's
     own lock refuses its call, as another run's would. A host may also hold the
     exclusive flock of the run folder itself, taking it before the file's lock, the one
     order of every run; one held by an open file of the calling process is taken as the
     host's. trelk_lockfile.h, installed beside this header, takes both in that order
     (trelk_lock_run_folder).
   - One call at a time in a process: the working directory is the process's, not a
     thread's, so while a call runs a second call of the same process, from any thread
     and in any folder, is refused with TRELK_STATUS_FOLDER_BUSY, whether or not the
     variable is set, and whatever that folder holds (a missing or refused Names.dat
     included). A call opens its folder (the working directory when it is called) and
     enters the process's record before it allocates or looks at anything, reads Names.dat
     through that folder and opens every file of its run with a relative name through it,
     so that a thread that changes the working directory once the call has begun moves
     none of them. */
#define TRELK_LOCK_FILE "trelk.lock"
#define TRELK_LOCK_FD_VARIABLE "TRELK_LOCK_FD"

/* Names.dat, and the hand-over of the host's own.
   Names.dat (in the working directory) is followed only when no other user could have
   written it or put it in its place: a regular file (not a symbolic link), of the user
   the call runs as, that others may not write, and that its group may write only when
   the group is the owner's own (a user-private group: it bears the owner's name, is the
   owner's primary group, lists no other member, and no other user of /etc/passwd has it
   as primary group, so that a host running under a umask of 002 is followed); any other
   is refused with TRELK_STATUS_NAMES_REFUSED before any file of the run is opened.
   In a folder that others may write, another user can rename a Names.dat of the host's
   own user, made elsewhere, over the host's: a host that keeps the descriptor of the
   Names.dat it wrote open through the call and names it, as a decimal number, in the
   environment variable TRELK_NAMES_FD_VARIABLE has the engine follow that very file and
   no other (any other, or a variable that names no open file, is refused with
   TRELK_STATUS_NAMES_REFUSED). README.md, "Run folders", says the whole.
   The numbers in TRELK_NAMES_FD_VARIABLE, TRELK_INPUT_FD_VARIABLE and
   TRELK_STOP_FD_VARIABLE are looked at when the call begins, before the engine opens
   anything of its own (the engine keeps a descriptor of its own on each file they name):
   "names no open file" is said of the host's descriptors at that moment, whatever the
   engine's own openings take that number for later. */
#define TRELK_NAMES_FD_VARIABLE "TRELK_NAMES_FD"

/* The host's own stop request.
   The stop file (record 18 of Names.dat) stands in the run folder, where in a folder that
   others may write another user's file may take its place, which the host must not
   write into. A host that wants its stop request to reach the run whatever stands under
   that name holds a regular file of its own open through the call (trelk: a file in
   memory, memfd_create) and names its descriptor, as a decimal number, in the
   environment variable TRELK_STOP_FD_VARIABLE while it calls ITRELK: every stop poll
   then reads that file too, from its start, as it reads the stop file (only the integer
   1 is a request), and a request in either stops the run with status 4. A variable whose
   file no poll could read (it names no open file when the call begins, or holds no
   descriptor number, or names a file that is not a regular file, or one open only for
   writing or only by its path, O_PATH) ends the call with TRELK_STATUS_FILE_ERROR before
   anything of the run is opened but the runtime file, which says why and what to do: the
   host would otherwise wait for its stop in vain. */
#define TRELK_STOP_FD_VARIABLE "TRELK_STOP_FD"

/* The input data file the host looked at.
   The input data file (record 5 of Names.dat) is read by its name, which in a folder that
   others may write another user can take for a file or link of that user's between the
   host's look at the input and the engine's opening of it. A host that holds the input it
   checked open through the call (a descriptor of any kind, O_PATH included: only its
   identity is looked at) and names that descriptor, as a decimal number, in the
   environment variable TRELK_INPUT_FD_VARIABLE has the engine read that very file: an
   input whose name then leads to any other file (or a variable that names no open file)
   ends the run with TRELK_STATUS_FILE_ERROR before anything of it is read, the runtime
   file naming the file found there and its owner, and what the descriptor names where it
   is not the input; a number under which the host holds no descriptor when it calls is
   such a variable (decided before the engine opens anything, above), and the runtime file
   then says that the host's number is at fault. Without the variable the input is read
   by its name, as it stands. trelk names the input by the path it took to it, as the
   system finds the file. */
#define TRELK_INPUT_FD_VARIABLE "TRELK_INPUT_FD"

/* The files of a run and other users.
   A run never writes into another user's file: a regular file or FIFO of another user
   under the name of a file it writes (a report, the progress file, a cap-slab file) is
   removed and made afresh where the folder has no sticky bit and the user may remove it;
   otherwise the run ends with TRELK_STATUS_FILE_ERROR before anything is put into it, the
   runtime file naming the file and its owner (a progress record is skipped instead, and
   the runtime file says once, with a warning, that the progress file is not written and
   why; so it does for a symbolic link under the progress file's name). The
   moment-curvature data (record 27 of Names.dat) and the slab model of a solving run are
   read only from the user's own file, or where a symbolic link of the user's own leads;
   another user's file, link or FIFO ends the run with TRELK_STATUS_FILE_ERROR, nothing of
   it read, the runtime file saying how to go on. README.md, "Run folders", says the whole;
   in a folder that only its user may write nothing of this happens. */

/* One complete run in the working directory, driven by Names.dat there (above).
   Returns 0 when the run completed, 4 when the host asked for a stop, 2 or 1 for a
   wrong first or second argument (nothing runs), and otherwise the run status whose
   end message is in the runtime file. */
int ITRELK(int first, int second);

#ifdef __cplusplus
}
#endif

#endif
