// The rules of the engine that a host program states to its user in the engine's own
// words: trelk prints them where it explains a run the engine refused. Kept below the
// engine's folders and trelk's, so that a change of the engine's rule changes the words
// that state it in the same place; string literals, including nothing, not installed.
#pragma once

// Which Names.dat the engine follows: one that no other user could have written or put in
// its place (a user-private group is the group of the convention under which a umask of
// 002 is the default).
#define TRELK_TEXT_NAMES_RULE                                                                                  \
  "the engine follows only a Names.dat that is a regular file (not a symbolic link) of the user it runs as, " \
  "that other users may not write, and that its group may write only when the group is that user's private " \
  "group (it bears the user's name, is the user's primary group and no other user's, and lists no other "     \
  "member); and, where the host names the Names.dat it wrote (as trelk does), that very file"
