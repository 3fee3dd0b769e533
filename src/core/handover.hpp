// The descriptors a host names to a call in the variables of trelk.h (named_descriptor),
// and the files it hands over by them: its Names.dat (TRELK_NAMES_FD), the input it looked
// at (TRELK_INPUT_FD) and its own stop request file (TRELK_STOP_FD).
// What each variable names is decided once, at the call's start, before the engine opens
// anything of its own: a number under which the host holds no descriptor would otherwise
// be taken by the engine's next opening (its folder, its lock file, Names.dat, the input),
// and the engine would compare a file of its own with itself, or read a stop request out
// of it. The host's lock file (TRELK_LOCK_FD) is read where the lock is taken
// (core/folderlock.hpp): a descriptor of the engine's own there holds no lock, so it never
// passes for the host's.
#pragma once

namespace trelk::run {

// The descriptor that the host names, as a decimal number, in the environment variable
// `variable` (TRELK_NAMES_FD_VARIABLE, TRELK_LOCK_FD_VARIABLE, TRELK_STOP_FD_VARIABLE and
// TRELK_INPUT_FD_VARIABLE of trelk.h): -1 when the variable is unset or empty, -2 when it
// holds anything but a descriptor number. Whether the descriptor is open, and on what, is
// the caller's to check; for the three files handed over, before the engine opens any
// descriptor of its own (Handover::take).
int named_descriptor(const char* variable);

// One variable's hand-over: the host's descriptor as the engine holds it (a duplicate of
// its own, close-on-exec, on the host's open file), when the variable names an open one.
struct HandedFile {
  bool named = false;  // the variable is set (not empty)
  // The number the variable names, as the refusals of a descriptor that cannot serve say
  // it; -2 when it holds anything but a descriptor number, -1 when it is not set.
  int number = -1;
  // The engine's duplicate; -1 when the variable names no open file (or holds no
  // descriptor number): what it hands over is then refused, never taken from wherever
  // that number leads later.
  int fd = -1;
};

class Handover {
 public:
  Handover() = default;
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;
  Handover(Handover&& other) noexcept { *this = static_cast<Handover&&>(other); }
  Handover& operator=(Handover&& other) noexcept;
  ~Handover() { release(); }

  // Reads the three variables and duplicates each descriptor that is open, all of them
  // looked at before the first duplicate is made (a duplicate takes a free number, which a
  // later variable may name). Once per call, first of all.
  void take();
  bool taken() const { return taken_; }
  // Closes the duplicates, at the end of the call: the next call on the same context
  // takes its own.
  void release();

  const HandedFile& names() const { return names_; }
  const HandedFile& input() const { return input_; }
  const HandedFile& stop() const { return stop_; }

 private:
  bool taken_ = false;
  HandedFile names_, input_, stop_;
};

}  // namespace trelk::run
