// Writing a FIFO or a device without ever hanging, and never into the void.
//
// The rule: no write of a run waits for ever, and the run is never its own reader. A FIFO
// is held by a descriptor that neither reads nor writes it (O_PATH) and gets its write
// end only once a process reads it (fifo_writer), reopened through that descriptor so that
// a name changed meanwhile leads nowhere else; a write waits for room at most the pipe
// wait each time the file takes nothing (write_without_hanging), and the SIGPIPE of a
// write whose reader has gone is held back from the host process (the write then fails
// with kNoReader). Internal to the io layer.
#pragma once

#include <cstddef>
#include <string>

namespace trelk::io {

// Writes n bytes of data to the descriptor fd, which does not wait, waiting for room at
// most wait_ms each time it takes nothing (wait_ms 0: never). The bytes written; why, when
// they are fewer: kNoReader (the pipe's reader has gone), kTookNothing (the wait ran out)
// or 0 (any other error).
std::size_t write_without_hanging(int fd, const char* data, std::size_t n, long wait_ms, int* why = nullptr);

// The write end of the FIFO that `held` holds (a descriptor that neither reads nor writes
// it), opened without waiting; once a process reads the FIFO, waiting for one at most
// wait_ms (0: not at all). The descriptor, or -1 with errno set (ENXIO: no process reads
// it). The FIFO is reopened through its descriptor, so that a name changed meanwhile
// leads nowhere else; without /proc, by its name in the folder base, and only when that
// is still the FIFO held.
int fifo_writer(int held, int base, const std::string& path, long wait_ms);

}  // namespace trelk::io
