#include "core/long_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Checked against the compiler's own operators, on the edges of both paths
// (32-bit operands, the bit loop) and of the sign handling.
TEST(LongDivision, MatchesTheOperators) {
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t values[] = {1,
                                    2,
                                    3,
                                    7,
                                    10,
                                    1000,
                                    0xFFFFFFFFu,
                                    0x100000000u,
                                    0x100000001u,
                                    0x123456789ABCDEFu,
                                    0x7FFFFFFFFFFFFFFFu,
                                    0x8000000000000000u,
                                    0x8000000000000001u,
                                    0xFFFFFFFF00000000u,
                                    max - 1,
                                    max};
    for (std::uint64_t n : values) {
        for (std::uint64_t d : values) {
            std::uint64_t rest = 1;
            EXPECT_EQ(divide_unsigned(n, d, &rest), n / d) << n << " / " << d;
            EXPECT_EQ(rest, n % d) << n << " % " << d;
            // Both signs of each; negated as unsigned, as the smallest value has
            // no positive counterpart.
            for (std::uint64_t ua : {n, 0 - n}) {
                for (std::uint64_t ub : {d, 0 - d}) {
                    const auto a = static_cast<std::int64_t>(ua);
                    const auto b = static_cast<std::int64_t>(ub);
                    if (b == -1 && a == std::numeric_limits<std::int64_t>::min())
                        continue;
                    std::int64_t signed_rest = 1;
                    EXPECT_EQ(divide_signed(a, b, &signed_rest), a / b) << a << " / " << b;
                    EXPECT_EQ(signed_rest, a % b) << a << " % " << b;
                }
            }
        }
    }
    EXPECT_EQ(divide_unsigned(0, 5, nullptr), 0u);
    EXPECT_EQ(divide_signed(-0x10000000000, 1000, nullptr), -0x10000000000 / 1000);
}

} // namespace
