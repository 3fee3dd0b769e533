// A host of its own for the tests of the host program: calls the engine once in the run
// folder given (whose Names.dat the test wrote) and exits with the run's status, so that
// a test can start an engine beside trelk in a process of its own (and hold it with
// hold_preload.cc).
#include <unistd.h>

#include "trelk.h"

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) return 125;
  return ITRELK(TRELK_HOST_KEY1, TRELK_HOST_KEY2) & 0xff;
}
