/* A host program built against the installed library: it calls the entry point with a
   wrong first argument, which the engine refuses before it touches any file. */
#include <stdio.h>

#include <trelk.h>

int main(void) {
  const int status = ITRELK(0, TRELK_HOST_KEY2);
  printf("ITRELK status %d\n", status);
  return status == TRELK_STATUS_BAD_FIRST ? 0 : 1;
}
