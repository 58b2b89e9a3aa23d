#pragma once

#include <cstdint>

namespace cdf {

// A field number as the tools take it from the command line; 0 or below
// selects no field.
using FieldNumber = std::int16_t;

// Reads an argument the way the DOS tools did: leading white space, one
// optional sign, decimal digits accumulated in 32 bits with wrap-around,
// the low 16 bits kept. An argument without digits gives 0.
FieldNumber column_number(const char* argument);

} // namespace cdf
