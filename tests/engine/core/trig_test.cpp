/*
 * Compares the engine's float trigonometry with the C library's double versions, and checks that
 * the C names resolve to the engine's code. Random sweeps from fixed seeds measure error through
 * one float-distance helper, so a failing input comes back on the next run. Special values such as
 * signed zeros, infinities, NaN and domain ends are tested one by one. The last two tests look at
 * linking: first where the dynamic loader finds each name, then whether ordinary std calls give
 * the engine's results.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/math/trig.h"

namespace pp {
namespace {

// Distance in representable floats (both finite, same sign or zero).
std::int64_t ulps(float a, float b) {
    // Turns a float's bits into an integer that rises with its value, so neighbouring floats
    // differ by 1: 1.0f is 0x3f800000 and the next float up 0x3f800001. Negative floats have the
    // sign bit set, so their magnitude bits are taken and negated, and both zeros map to 0.
    auto key = [](float f) {
        const auto i = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(f));
        return i < 0 ? -(i & 0x7fffffff) : i;
    };
    // The keys are 64-bit because two large floats of opposite sign lie further apart than 32 bits
    // can hold.
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// One function to sweep, with inputs drawn uniformly between lo and hi.
struct TrigCase {
    const char* name;
    float (*ours)(float);
    double (*reference)(double);
    float lo;
    float hi;
};

class TrigAccuracy : public ::testing::TestWithParam<TrigCase> {};

// Within a float step of the double-precision C library's answer everywhere, and equal to it
// nearly always.
TEST_P(TrigAccuracy, MatchesTheDoublePrecisionAnswerToTheLastBit) {
    const TrigCase& c = GetParam();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pick(c.lo, c.hi);
    std::int64_t worst = 0;
    int off = 0;
    constexpr int n = 200000;
    for (int i = 0; i < n; ++i) {
        const float x = pick(rng);
        const float got = c.ours(x);
        // The reference is worked out in double and rounded to float once, at the end.
        const auto want = static_cast<float>(c.reference(x));
        const std::int64_t d = ulps(got, want);
        worst = std::max(worst, d);
        off += d != 0 ? 1 : 0;
        ASSERT_LE(d, 1) << c.name << "(" << x << ") = " << got << ", not " << want;
    }
    // The assertion above limits each miss to one step; this limits how many there are, to fewer
    // than 200 in 200000.
    EXPECT_LT(off, n / 1000) << c.name;
}

// The lambdas pick the double overloads and convert to plain function pointers. The tan range
// stops short of the pole at pi/2, about 1.5708.
INSTANTIATE_TEST_SUITE_P(
    Functions, TrigAccuracy,
    ::testing::Values(TrigCase{"sin", trig::sin, [](double x) { return std::sin(x); }, -40.0f, 40.0f},
                      TrigCase{"sin_far", trig::sin, [](double x) { return std::sin(x); }, 1e4f, 4e5f},
                      TrigCase{"cos", trig::cos, [](double x) { return std::cos(x); }, -40.0f, 40.0f},
                      TrigCase{"tan", trig::tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
                      TrigCase{"asin", trig::asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
                      TrigCase{"acos", trig::acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
                      TrigCase{"atan", trig::atan, [](double x) { return std::atan(x); }, -50.0f, 50.0f},
                      TrigCase{"atan_small", trig::atan, [](double x) { return std::atan(x); }, -0.01f,
                               0.01f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Trig, Atan2CoversEveryQuadrantAndTheEdges) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> pick(-20.0f, 20.0f);
    for (int i = 0; i < 100000; ++i) {
        const float y = pick(rng);
        const float x = pick(rng);
        ASSERT_LE(ulps(trig::atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x}))), 1)
            << "atan2(" << y << ", " << x << ")";
    }
    const float inf = std::numeric_limits<float>::infinity();
    const auto pi = static_cast<float>(M_PI);
    EXPECT_EQ(trig::atan2(0.0f, 1.0f), 0.0f);
    // A plain comparison would not do here, since -0.0f equals 0.0f.
    EXPECT_TRUE(std::signbit(trig::atan2(-0.0f, 1.0f)));
    EXPECT_EQ(trig::atan2(0.0f, -1.0f), pi);
    EXPECT_EQ(trig::atan2(-0.0f, -0.0f), -pi);
    EXPECT_EQ(trig::atan2(1.0f, 0.0f), pi / 2);
    EXPECT_EQ(trig::atan2(-1.0f, 0.0f), -pi / 2);
    EXPECT_EQ(trig::atan2(inf, inf), pi / 4);
    // Multiplied in double and rounded once. The halves and quarters of pi above are exact in
    // float, but a multiple of three may round differently.
    EXPECT_EQ(trig::atan2(-inf, -inf), static_cast<float>(-3.0 * M_PI / 4.0));
    EXPECT_EQ(trig::atan2(2.0f, -inf), pi);
    EXPECT_EQ(trig::atan2(inf, 3.0f), pi / 2);
    EXPECT_TRUE(std::isnan(trig::atan2(std::nanf(""), 1.0f)));
}

TEST(Trig, EdgesAndOutsideTheDomain) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::signbit(trig::sin(-0.0f)));
    EXPECT_EQ(trig::cos(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(trig::sin(inf)));
    EXPECT_TRUE(std::isnan(trig::cos(-inf)));
    EXPECT_TRUE(std::isnan(trig::tan(std::nanf(""))));
    // Close to the largest float, so only a finite result within [-1, 1] is asked for, not
    // accuracy.
    EXPECT_TRUE(std::isfinite(trig::sin(3e38f)));
    EXPECT_LE(std::abs(trig::sin(3e38f)), 1.0f);
    EXPECT_EQ(trig::asin(1.0f), static_cast<float>(M_PI / 2));
    EXPECT_EQ(trig::asin(-1.0f), static_cast<float>(-M_PI / 2));
    EXPECT_EQ(trig::acos(1.0f), 0.0f);
    EXPECT_EQ(trig::acos(-1.0f), static_cast<float>(M_PI));
    EXPECT_TRUE(std::isnan(trig::asin(1.0001f)));
    EXPECT_TRUE(std::isnan(trig::acos(-1.5f)));
    EXPECT_EQ(trig::atan(inf), static_cast<float>(M_PI / 2));
    EXPECT_TRUE(std::signbit(trig::atan(-0.0f)));
    float s = 0.0f;
    float c = 0.0f;
    trig::sincos(2.5f, &s, &c);
    EXPECT_EQ(s, trig::sin(2.5f));
    EXPECT_EQ(c, trig::cos(2.5f));
}

// The shared physics libraries look the C names up at load time: they find the program's.
TEST(Trig, SharedLibrariesFindTheProgramsOwnFunctions) {
    for (const char* name : {"sinf", "cosf", "sincosf", "tanf", "asinf", "acosf", "atanf", "atan2f"}) {
        void* found = dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(found, nullptr) << name;
        // dladdr names the loaded file that holds an address. Each C name must come from the same
        // file as trig::sin.
        Dl_info where{};
        ASSERT_NE(dladdr(found, &where), 0) << name;
        Dl_info ours{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&trig::sin), &ours), 0);
        EXPECT_STREQ(where.dli_fname, ours.dli_fname) << name << " comes from " << where.dli_fname;
    }
}

// Opaque to the optimiser, so the calls below are real calls at run time.
volatile float g_angle = 0.0f;

// What the rest of the program calls by the C library's names (and what the compiler makes of
// a sine and a cosine of one angle) is the engine's own.
TEST(Trig, TheProgramsCLibraryNamesAreTheseFunctions) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pick(-7.0f, 7.0f);
    for (int i = 0; i < 20000; ++i) {
        g_angle = pick(rng);
        const float a = g_angle;
        const float s = std::sin(a);
        const float c = std::cos(a);
        // Comparing bits also tells -0 from +0, which the float comparisons below do not.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(trig::sin(a))) << a;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(c), std::bit_cast<std::uint32_t>(trig::cos(a))) << a;
        ASSERT_EQ(std::tan(a), trig::tan(a)) << a;
        // Brings the angle into [-1, 1] for asin and acos, so 3.5 becomes 0.5. Outside it both
        // would give NaN, which never equals itself.
        const float u = a / 7.0f;
        ASSERT_EQ(std::asin(u), trig::asin(u)) << u;
        ASSERT_EQ(std::acos(u), trig::acos(u)) << u;
        ASSERT_EQ(std::atan(a), trig::atan(a)) << a;
        ASSERT_EQ(std::atan2(a, u), trig::atan2(a, u)) << a;
    }
}

}  // namespace
}  // namespace pp
