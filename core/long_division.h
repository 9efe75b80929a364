// 64-bit division by shifting and subtracting.
//
// The 32-bit stub divides 64-bit numbers (dates, number words, percentages of
// large sizes) through these instead of the compiler's support library, whose
// five division routines take four times the space; the stub names them after
// the library's entry points (installer/division_runtime_i686.cpp).
#pragma once

#include <cstdint>

// n / d, and n % d into *remainder when it is not null. d must not be 0.
std::uint64_t divide_unsigned(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder);

// n / d rounded toward zero, and the remainder with the sign of n, as the
// language's own operators. d must not be 0 (and not -1 with n the smallest
// value).
std::int64_t divide_signed(std::int64_t n, std::int64_t d, std::int64_t* remainder);
