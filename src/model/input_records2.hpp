// Old name of model/input_soil_records.hpp, kept for code written against it.
#pragma once
#include "model/input_soil_records.hpp"
