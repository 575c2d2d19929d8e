/*
 * Checks the easing curves and their names. One suite runs over each enum value for exact ends,
 * clamping and the name round trip; another compares chosen points with values worked out from the
 * formulas; the last looks at overall shape, meaning overshoot, range and monotony.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace pp {
namespace {

constexpr float k_pi = 3.14159265358979f;

// The parameter is a plain int cast to Ease, so the enum values must run without gaps from 0 to
// k_ease_count - 1.
class EveryEase : public ::testing::TestWithParam<int> {};

TEST_P(EveryEase, EndsAreExactAndNamesRoundTrip) {
    const auto ease = static_cast<Ease>(GetParam());
    // Compared without tolerance: a curve that rounds to 0.9999999 at its end would leave a tween
    // just short of its target.
    EXPECT_EQ(evaluate_ease(ease, 0.0f), 0.0f);
    EXPECT_EQ(evaluate_ease(ease, 1.0f), 1.0f);
    // Outside the range the progress is held at the ends.
    EXPECT_EQ(evaluate_ease(ease, -0.5f), 0.0f);
    EXPECT_EQ(evaluate_ease(ease, 1.5f), 1.0f);
    const auto back = ease_from_name(ease_name(ease));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, ease);
}

INSTANTIATE_TEST_SUITE_P(Ease, EveryEase, ::testing::Range(0, k_ease_count),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(ease_name(static_cast<Ease>(p.param)));
                         });

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

class EaseValues : public ::testing::TestWithParam<EasePoint> {};

TEST_P(EaseValues, MatchTheStandardCurves) {
    const EasePoint& p = GetParam();
    EXPECT_NEAR(evaluate_ease(p.ease, p.t), p.expected, 1e-4f) << ease_name(p.ease) << " at " << p.t;
}

// Worked points: InOutQuad at 0.25 is 2 * 0.25² = 0.125, and at 0.75 it is 1 - 2 * 0.25² = 0.875.
// OutCirc at 0.5 is sqrt(1 - 0.5²). OutBounce first touches 1 at t = 1 / 2.75.
INSTANTIATE_TEST_SUITE_P(
    Ease, EaseValues,
    ::testing::Values(
        EasePoint{Ease::Linear, 0.3f, 0.3f}, EasePoint{Ease::InQuad, 0.5f, 0.25f},
        EasePoint{Ease::OutQuad, 0.5f, 0.75f}, EasePoint{Ease::InOutQuad, 0.25f, 0.125f},
        EasePoint{Ease::InOutQuad, 0.75f, 0.875f}, EasePoint{Ease::InCubic, 0.5f, 0.125f},
        EasePoint{Ease::OutCubic, 0.5f, 0.875f}, EasePoint{Ease::InQuart, 0.5f, 0.0625f},
        EasePoint{Ease::InQuint, 0.5f, 0.03125f}, EasePoint{Ease::InSine, 0.5f, 1.0f - std::cos(k_pi / 4.0f)},
        EasePoint{Ease::OutSine, 0.5f, std::sin(k_pi / 4.0f)}, EasePoint{Ease::InOutSine, 0.5f, 0.5f},
        EasePoint{Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
        EasePoint{Ease::OutCirc, 0.5f, std::sqrt(0.75f)}, EasePoint{Ease::OutBounce, 1.0f / 2.75f, 1.0f}),
    [](const ::testing::TestParamInfo<EasePoint>& p) {
        // The time in thousandths keeps names unique where an ease appears twice, as in
        // InOutQuadAt250 and InOutQuadAt750.
        return std::string(ease_name(p.param.ease)) + "At" +
               std::to_string(static_cast<int>(p.param.t * 1000.0f));
    });

TEST(EaseShapes, BackAndElasticOvershootWhileTheOthersStayInRange) {
    EXPECT_LT(evaluate_ease(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(evaluate_ease(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_GT(evaluate_ease(Ease::OutElastic, 0.1f), 1.0f);
    for (const Ease e : {Ease::Linear, Ease::InOutSine, Ease::OutQuad, Ease::InOutCubic, Ease::OutExpo,
                         Ease::InOutCirc, Ease::OutBounce}) {
        float previous = 0.0f;
        for (int i = 1; i <= 100; ++i) {
            const float v = evaluate_ease(e, static_cast<float>(i) / 100.0f);
            EXPECT_GE(v, -1e-6f) << ease_name(e);
            EXPECT_LE(v, 1.0f + 1e-6f) << ease_name(e);
            // A bounce falls back after each touch, so it must stay in range but need not rise
            // steadily.
            if (e != Ease::OutBounce) {
                EXPECT_GE(v, previous - 1e-6f) << ease_name(e) << " is not monotone at " << i;
            }
            previous = v;
        }
    }
}

TEST(EaseNames, UnknownNameIsNone) {
    EXPECT_FALSE(ease_from_name("Wobbly").has_value());
}

}  // namespace
}  // namespace pp
