// The compiler's 64-bit division entry points for the 32-bit stub.
//
// GCC calls these for every 64-bit / and % on i686. The support library's own
// take about 1.8 KiB; these take a small fraction of that and are fast where the
// stub divides (operands that fit 32 bits). This file is compiled without
// link-time optimisation: the calls to these names only appear after it, when the
// optimiser could already have dropped definitions it saw no use of.
#include <cstdint>

#include "core/long_division.h"

extern "C" {

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return divide_unsigned(n, d, nullptr); }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
    std::uint64_t rest = 0;
    divide_unsigned(n, d, &rest);
    return rest;
}

std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
    return divide_unsigned(n, d, remainder);
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) { return divide_signed(n, d, nullptr); }

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
    std::int64_t rest = 0;
    divide_signed(n, d, &rest);
    return rest;
}

std::int64_t __divmoddi4(std::int64_t n, std::int64_t d, std::int64_t* remainder) {
    return divide_signed(n, d, remainder);
}

} // extern "C"
