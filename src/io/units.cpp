#include "io/units.hpp"
