#include "core/long_division.h"

std::uint64_t divide_unsigned(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
    std::uint64_t quotient = 0;
    std::uint64_t rest = 0;
    if ((n >> 32) == 0 && (d >> 32) == 0) {
        // Both fit the processor's own division, which is nearly every case.
        const auto n32 = static_cast<std::uint32_t>(n);
        const auto d32 = static_cast<std::uint32_t>(d);
        quotient = n32 / d32;
        rest = n32 % d32;
    } else {
        for (int bit = 63; bit >= 0; --bit) {
            // rest < d before the shift; with a d above 2^63 the shift can carry
            // out of 64 bits, and then rest is certainly at least d (the
            // subtraction below wraps to the right value).
            const bool carry = (rest >> 63) != 0;
            rest = (rest << 1) | ((n >> bit) & 1);
            quotient <<= 1;
            if (carry || rest >= d) {
                rest -= d;
                quotient |= 1;
            }
        }
    }
    if (remainder != nullptr)
        *remainder = rest;
    return quotient;
}

std::int64_t divide_signed(std::int64_t n, std::int64_t d, std::int64_t* remainder) {
    const bool negative_n = n < 0;
    const bool negative_d = d < 0;
    // Magnitudes as unsigned, which also holds the smallest value's.
    const std::uint64_t un = negative_n ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::uint64_t ud = negative_d ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
    std::uint64_t rest = 0;
    std::uint64_t quotient = divide_unsigned(un, ud, &rest);
    if (negative_n != negative_d)
        quotient = 0 - quotient;
    if (negative_n)
        rest = 0 - rest;
    if (remainder != nullptr)
        *remainder = static_cast<std::int64_t>(rest);
    return static_cast<std::int64_t>(quotient);
}
