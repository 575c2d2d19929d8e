/*
 * Compares the number helpers with the standard library's conversions. Formatting is checked on
 * chosen edge values and on many pseudo-random floats, parsing on a table of accepted and refused
 * texts. For parsing, the helper must agree both with the table and with the library.
 */
#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace pp {
namespace {

// The desktop's C++ library has the floating-point conversions the helper stands in for: the
// helper must agree with them exactly, since both targets show and read numbers through it.
std::string library_shortest(float v) {
    char buf[64];
    // to_chars writes no terminating zero, so the string is built from the returned end pointer.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("error");
}

TEST(NumberText, ShortestAgreesWithToCharsOnEveryKindOfFloat) {
    // Covers both zeros, the largest float, the smallest normal one and the smallest subnormal
    // one. Comparing text keeps 0 and -0 apart, which comparing numbers would not.
    for (const float v : {0.0f,       -0.0f,   1.0f,   -1.0f,         30.0f,           0.5f,
                          12.25f,     0.1f,    1e6f,   1e7f,          123456.0f,       1234567.0f,
                          1e-5f,      0.0001f, 0.001f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
                          59.999996f, 100.0f,  1e5f,   0.3f}) {
        EXPECT_EQ(shortest_text(v), library_shortest(v)) << v;
    }
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> timer(0.0f, 120.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const float t = timer(rng);
        ASSERT_EQ(shortest_text(t), library_shortest(t)) << t;
        // Random bit patterns spread over all exponents and can yield infinities and NaNs, which
        // the timer range cannot. The failure message prints the bits because they identify the
        // float exactly.
        std::uint32_t b = bits(rng);
        float any = 0.0f;
        std::memcpy(&any, &b, sizeof any);
        ASSERT_EQ(shortest_text(any), library_shortest(any)) << b;
    }
}

struct ParseCase {
    const char* text;
    bool ok;
};

class NumberTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(NumberTextParse, ReadsWhatFromCharsReadsAndNothingElse) {
    const ParseCase& c = GetParam();
    const std::string text = c.text;
    // No case parses to -7, so an output that still holds it was not written.
    double mine = -7.0;
    double theirs = -7.0;
    const bool ok = parse_finite_double(text, mine);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), theirs);
    // from_chars accepts a valid beginning, so "5s" reads as 5 and stops at the "s"; the end
    // pointer exposes that. It also reads "inf" and "nan", which the finite check turns away.
    const bool library_ok = ec == std::errc{} && ptr == text.data() + text.size() && std::isfinite(theirs);
    EXPECT_EQ(ok, c.ok) << text;
    EXPECT_EQ(ok, library_ok) << text;
    if (ok) {
        EXPECT_EQ(mine, theirs) << text;
    } else {
        EXPECT_EQ(mine, -7.0) << "a refused text leaves the number alone: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NumberTextParse,
    ::testing::Values(ParseCase{"0", true}, ParseCase{"60", true}, ParseCase{"-2.5", true},
                      ParseCase{"1.", true}, ParseCase{".5", true}, ParseCase{"1e3", true},
                      ParseCase{"1E-3", true}, ParseCase{"2.5e+2", true}, ParseCase{"0.1", true},
                      ParseCase{"", false}, ParseCase{"-", false}, ParseCase{".", false},
                      ParseCase{"+1", false}, ParseCase{" 1", false}, ParseCase{"1 ", false},
                      ParseCase{"0x10", false}, ParseCase{"1e", false}, ParseCase{"1e+", false},
                      ParseCase{"inf", false}, ParseCase{"nan", false}, ParseCase{"1e999", false},
                      ParseCase{"--1", false}, ParseCase{"1.2.3", false}, ParseCase{"5s", false}));

}  // namespace
}  // namespace pp
