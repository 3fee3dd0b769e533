// The words by which the runtime log names what stood under a refused name, whose it was
// and what to do, as the tests of the stages that open files expect them.
#pragma once

#include <unistd.h>

#include <string>

#include "core/fileopen.hpp"

namespace trelk::testutil {

// "THE KIND OF THE RUN'S USER, NAME (UID)", or "... OF ANOTHER USER, ..." for an owner
// other than the process's user.
inline std::string refused_what(const std::string& kind, uid_t uid) {
  return "THE " + kind + (uid == ::geteuid() ? " OF THE RUN'S USER, " : " OF ANOTHER USER, ") +
         trelk::run::user_name(uid);
}

// A device of the system (root's: /dev/null, /dev/full) under the name of a scratch file.
inline std::string device_refusal() {
  return " (" + refused_what("DEVICE", 0) +
         ", NOT A REGULAR FILE: THE RUN KEEPS WHAT IT READS BACK ONLY IN REGULAR FILES; GIVE THE FILE ANOTHER NAME, OR "
         "RUN IN ANOTHER FOLDER)";
}

// A symbolic link of the process's user under the name of a file the run writes.
inline std::string own_link_refusal() {
  return " (" + refused_what("SYMBOLIC LINK", ::geteuid()) +
         ": THE RUN WRITES NOTHING THROUGH A LINK; REMOVE THE SYMBOLIC LINK AND RUN AGAIN)";
}

// A folder of the process's user under the name of a file of the run.
inline std::string own_folder_refusal() {
  return " (" + refused_what("FOLDER", ::geteuid()) + ": IS A DIRECTORY; GIVE THE FILE ANOTHER NAME, OR RUN IN ANOTHER FOLDER)";
}

}  // namespace trelk::testutil
