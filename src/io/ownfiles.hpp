// Whose files a run opens: the scratch files it keeps for itself, the files it writes and
// the files it reads as the user's own.
//
// The rule: a file the run keeps for itself and reads back is its own, a regular file made
// afresh with mode 0600 at its first opening in the run and recorded (OwnFile) with a
// descriptor kept on it, every later opening taking only that file (open_scratch,
// open_own: kReplaced otherwise, kNotOwn for another user's); a file the run writes is made
// by the run or is the user's own, another user's never written in place but removed and
// made afresh where the folder has no sticky bit and the user may remove it, refused
// otherwise (open_not_others: kOthersToWrite); a file read as the user's own is the user's
// file or where a link of the user's own leads (open_mine: kOthersToRead). Internal to the
// io layer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace trelk::io {

struct WriteLedger;

// A scratch file that the table made for its run: its name as opened, the file it made
// there (device and inode) and a descriptor kept open on it, so that the file cannot go
// and its inode number serve another file while the run may still read it back.
struct OwnFile {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  int kept = -1;
};

// -1 with errno set to err: the answer of an opening refused.
int refused(int err);

// Takes O_NONBLOCK off the descriptor fd, so that its reads and writes wait again; false
// with errno set when the system refuses.
bool set_blocking(int fd);

// Keeps the owner and kind of a file of another user (st) that an opening refuses, for
// the message that names them; -1 with errno set to err. The caller does not hold the
// ledger's lock.
int refused_others(WriteLedger& ledger, const struct stat& st, int err);

// The folder of path: its part before the last slash, "." for a name without one.
std::string folder_of(const std::string& path);

// A regular file or FIFO of another user: what a run never writes into.
bool of_others(const struct stat& st);

// Removes the file of another user (st) under path (in the folder base), so that the run
// makes its own afresh: only in a folder without the sticky bit, and where the user may
// remove it. 0 when it is gone; -1 with errno set otherwise: kOthersToWrite when it may
// not be removed, or the system's reason.
int remove_others(int base, const std::string& path, const struct stat& st, WriteLedger& ledger);

// Opens for reading what stands under path (in the folder base) when the name is the
// user's own: a regular file or FIFO of the user's, opened without following a link, or
// a symbolic link of the user's, whose target is opened as the link says (a relative one
// from the link's folder), the link read once, so that what it leads to is what the user
// made it lead to. Nothing of another user under the name is opened: -1 with errno set
// to kOthersToRead; ENOENT when nothing stands under the name or a link leads nowhere;
// otherwise the system's reason. The descriptor does not wait (O_NONBLOCK).
int open_mine(int base, const std::string& path, WriteLedger& ledger);

// Opens the scratch file path (in the folder base) for writing, empty: at its first
// opening in the run made afresh, mode 0600, and recorded as the run's own in the ledger;
// at a later one the file recorded, when the name still leads to it. -1 with errno set
// (ELOOP, EISDIR, kNotRegular, kNotOwn, kReplaced, or the system's reason).
int open_scratch(int base, const std::string& path, WriteLedger& ledger);

// Opens path (in the folder base) to read back what the run wrote: the scratch file the
// ledger recorded under the name, or, where it recorded none, a regular file of the
// user's own. -1 with errno set (ELOOP, EISDIR, kNotRegular, kNotOwn, kReplaced, or the
// system's reason).
int open_own(int base, const std::string& path, WriteLedger& ledger);

// Opens path (in the folder base) to write by open_it(), never into a file of another
// user: one under the name is first removed (remove_others), and one put there between
// that look and the opening is closed untouched and looked at again. open_it returns the
// descriptor or -1 with errno set.
template <class OpenIt>
int open_not_others(int base, const std::string& path, WriteLedger& ledger, OpenIt open_it) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat st {};
    if (::fstatat(base, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && of_others(st)) {
      if (remove_others(base, path, st, ledger) != 0) return -1;
      continue;
    }
    const int fd = open_it();
    if (fd < 0) return -1;
    if (::fstat(fd, &st) == 0 && of_others(st)) {
      ::close(fd);
      continue;
    }
    return fd;
  }
  return refused(EAGAIN);  // a name that keeps turning into another user's file
}

}  // namespace trelk::io
