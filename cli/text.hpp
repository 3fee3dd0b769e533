// Text of the run's files as trelk reads them and shows them on the console.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trelk::cli {

namespace fs = std::filesystem;

// How trelk opens a file of the run to read it, and only when it is one: never through a
// link, never waiting on a FIFO or device under its name, never becoming the controlling
// terminal.
inline constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// True when the statuses a and b are of one file (its device and inode).
inline bool same_entry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The whole content of the file p of the run folder open on dir (by its name there; p
// itself when dir is -1): a regular file of the user's own only, opened without following
// a link and without waiting (a FIFO or a link under the name is no file of the run, nor
// is another user's file, which the engine never writes: one planted under the name, such
// as a progress file the run skipped, is not read); empty when it cannot be read.
std::string read_all(int dir, const fs::path& p);
// True when the folder whose status is folder lets only the owner of its entry st remove
// it, for this user: a sticky folder (the system's administrator, the folder's owner and
// the entry's owner remove any entry of it).
inline bool only_owner_removes(const struct stat& folder, const struct stat& st) {
  const uid_t me = ::geteuid();
  return (folder.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me && folder.st_uid != me;
}
// The entry p of the run folder open on dir (p itself when dir is -1), a link not
// followed; false when there is none.
bool stat_in(int dir, const fs::path& p, struct stat& st);
// The longest line that each_line hands over; a longer one is cut to it.
inline constexpr std::size_t kLineMax = 4096;
// Hands each line of the regular file open on fd to each, in order from the file's start,
// without its line end (a carriage return before one dropped) and cut to kLineMax bytes;
// stops early when each returns false. The file is read in blocks at given offsets (the
// descriptor's own position is left alone), so that the memory it takes is one block and
// one line, however long the file.
void each_line(int fd, const std::function<bool(const std::string&)>& each);
// The lines of a text, without their line ends (a carriage return before one included).
std::vector<std::string> split_lines(const std::string& s);
// Whose a file of the owner uid is, as trelk says it: "another user, NAME (uid N)", or
// "your own, NAME (uid N)" for the user's own; without the name where the system's
// accounts know none.
std::string whose(uid_t uid);
// The user uid as whose names it, after "another user" or "your own": ", NAME (uid N)", or
// " (uid N)" where the system's accounts know no name.
std::string account_words(uid_t uid);
// What the entry st is and whose, as trelk says it: "a symbolic link of another user,
// NAME (uid N)", "a FIFO (named pipe) of your own, NAME (uid N)", "a regular file of ...",
// "a folder of ...", "a device of ...", "a socket of ...".
std::string what_and_whose(const struct stat& st);
// The text without its leading and trailing blanks and tabs.
std::string trim(const std::string& s);
// Text of the run's files as the console may show it: every control character and every
// byte that is not part of a well-formed UTF-8 character written as \xHH.
std::string visible(const std::string& s);

}  // namespace trelk::cli
