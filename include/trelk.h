/* TRELK pile-group analysis engine: the one entry point of the shared library. */
#ifndef TRELK_H
#define TRELK_H

#ifdef __cplusplus
extern "C" {
#endif

/* The two values agreed with the host; ITRELK runs only when called with both. */
#define TRELK_HOST_KEY1 20161
#define TRELK_HOST_KEY2 7

/* One complete run in the working directory, driven by Names.dat there.
   Returns 0 when the run completed, 4 when the host asked for a stop, 2 or 1 for a
   wrong first or second argument (nothing runs), and otherwise the run status whose
   end message is in the runtime file. */
int ITRELK(int first, int second);

#ifdef __cplusplus
}
#endif

#endif
