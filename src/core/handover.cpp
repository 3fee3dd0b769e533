/*
 * Fixes at a call's start which host descriptors the engine holds: each variable becomes a number,
 * an open one is duplicated close-on-exec, and release closes the duplicates and resets every
 * HandedFile.
 */
#include "core/handover.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "trelk.h"

namespace trelk::run {

int named_descriptor(const char* variable) {
  const char* named = std::getenv(variable);
  if (named == nullptr || *named == '\0') return -1;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(named, &end, 10);
  // errno is cleared first so an out-of-range value is caught: "7x", "-3" or an overflow all give
  // -2, kept apart from -1 for unset.
  if (errno != 0 || *end != '\0' || v < 0 || v > 1000000000L) return -2;
  return static_cast<int>(v);
}

Handover& Handover::operator=(Handover&& other) noexcept {
  if (this != &other) {
    release();
    taken_ = other.taken_;
    names_ = other.names_;
    input_ = other.input_;
    stop_ = other.stop_;
    // The source is emptied so its destructor closes none of the moved duplicates.
    other.names_ = other.input_ = other.stop_ = HandedFile{};
    other.taken_ = false;
  }
  return *this;
}

void Handover::take() {
  release();
  taken_ = true;
  HandedFile* const files[] = {&names_, &input_, &stop_};
  const char* const variables[] = {TRELK_NAMES_FD_VARIABLE, TRELK_INPUT_FD_VARIABLE, TRELK_STOP_FD_VARIABLE};
  int numbers[3];
  bool open[3];
  for (int i = 0; i < 3; ++i) {
    numbers[i] = named_descriptor(variables[i]);
    files[i]->named = numbers[i] != -1;
    files[i]->number = numbers[i];
    // All three are tested before any duplicate is made, since a duplicate takes the lowest free
    // number from 3 up, which a later variable may name.
    open[i] = numbers[i] >= 0 && ::fcntl(numbers[i], F_GETFD) >= 0;
  }
  for (int i = 0; i < 3; ++i) {
    if (!open[i]) continue;
    // No descriptor left for the duplicate (the process's table full): nothing is handed
    // over, and what needed the file is refused as for a variable that names none.
    files[i]->fd = ::fcntl(numbers[i], F_DUPFD_CLOEXEC, 3);
  }
}

void Handover::release() {
  for (HandedFile* f : {&names_, &input_, &stop_}) {
    if (f->fd >= 0) ::close(f->fd);
    *f = HandedFile{};
  }
  taken_ = false;
}

}  // namespace trelk::run
