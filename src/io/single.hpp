// Old name of io/single_precision.hpp, kept for code written against it.
#pragma once
#include "io/single_precision.hpp"
