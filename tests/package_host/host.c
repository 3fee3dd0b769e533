/* A host program built against the installed library: it calls the entry point with a
   wrong first argument, which the engine refuses before it touches any file; given a
   folder, it also takes that folder's run lock as a host that holds the lock itself does
   (trelk_lockfile.h, installed beside trelk.h), and a second taker is then refused. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <trelk.h>
#include <trelk_lockfile.h>

int main(int argc, char** argv) {
  const int status = ITRELK(0, TRELK_HOST_KEY2);
  printf("ITRELK status %d\n", status);
  if (status != TRELK_STATUS_BAD_FIRST) return 1;
  if (argc > 1) {
    struct trelk_folder_lock first, second;
    const int a = trelk_open_run_folder(argv[1]);
    const int b = trelk_open_run_folder(argv[1]);
    if (a < 0 || b < 0) return 1;
    if (trelk_lock_run_folder(a, NULL, NULL, NULL, NULL, &first) != TRELK_LOCK_HELD) return 1;
    if (trelk_lock_run_folder(b, NULL, NULL, NULL, NULL, &second) != TRELK_LOCK_BUSY) return 1;
    printf("run lock of %s held, a second taker refused\n", argv[1]);
    close(first.file_fd);
    close(a);
    close(b);
  }
  return 0;
}
