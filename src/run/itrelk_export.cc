// The exported C entry point of libtrelk.so; everything else of the engine stays hidden.
#include "trelk.h"

#include "run/driver.hpp"

extern "C" __attribute__((visibility("default"))) int ITRELK(int first, int second) {
  return trelk::run::itrelk(first, second);
}
