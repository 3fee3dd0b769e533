// A host of its own for the tests of the host program: calls the engine once in the run
// folder given (whose Names.dat the test wrote) and exits with the run's status, so that
// a test can start an engine beside trelk in a process of its own (and hold it with
// hold_preload.cc).
//
// With three arguments, FIRST SECOND GO, it is a host of two threads: the first changes
// to FIRST and calls the engine; once the file GO exists (looked for every 10 ms, at most
// 60 s), the second changes the working directory to SECOND, which is the whole process's,
// and calls the engine while the first call may still run. It prints "second=S" as soon
// as the second call returns and "first=F" once the first has, then exits with 0.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "trelk.h"

int main(int argc, char** argv) {
  if (argc == 2) {
    if (::chdir(argv[1]) != 0) return 125;
    return ITRELK(TRELK_HOST_KEY1, TRELK_HOST_KEY2) & 0xff;
  }
  if (argc != 4 || ::chdir(argv[1]) != 0) return 125;
  int first = -1;
  std::thread t([&first] { first = ITRELK(TRELK_HOST_KEY1, TRELK_HOST_KEY2); });
  struct stat st {};
  for (int waited = 0; waited < 6000 && ::stat(argv[3], &st) != 0; ++waited) ::usleep(10000);
  int second = -1;
  if (::chdir(argv[2]) == 0) second = ITRELK(TRELK_HOST_KEY1, TRELK_HOST_KEY2);
  std::printf("second=%d\n", second);
  std::fflush(stdout);
  t.join();
  std::printf("first=%d\n", first);
  return 0;
}
