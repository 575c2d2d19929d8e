/*
 * Turns linear progress into eased progress and maps curves to text names and back. evaluate_ease
 * settles the two ends itself and passes what lies strictly between them to run, which picks the
 * Tweeny curve. The name functions share one table indexed by the enum's numeric value, so the
 * enum and the table have to change together. Nothing here keeps state between calls.
 */
#include "engine/tween/ease.h"

#include <array>

#include "engine/tween/tweeny_easing.h"

namespace pp {

namespace {

using E = tweeny::easing;

// Entry i names the enumerator with value i, so the order must match Ease exactly. A surplus name
// fails to compile, but a swapped pair or a missing name (which leaves an empty last entry)
// compiles silently.
constexpr std::array<std::string_view, k_ease_count> k_names = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce",
};

// Each curve runs from 0 to 1, so the result is a fraction the caller can scale to its own range:
// InQuad at t = 0.5 gives 0.25.
float run(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint:
            return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint:
            return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint:
            return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc:
            return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc:
            return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc:
            return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return E::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return E::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutElastic:
            return E::elasticInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce:
            return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // Reached only by a value outside the enumerators, which then behaves as linear, in step with
    // the name ease_name gives it.
    return t;
}

}  // namespace

float evaluate_ease(Ease ease, float t) {
    // Tweeny's exponential curves stop 2^-10 short of their ends; pin both ends.
    if (!(t > 0.0f)) {
        // The negated test also catches NaN, which fails every comparison and would otherwise
        // reach the curves.
        return 0.0f;
    }
    // Progress past the end is held too: without this, InQuad at 1.5 would give 2.25.
    if (t >= 1.0f) {
        return 1.0f;
    }
    return run(ease, t);
}

std::string_view ease_name(Ease ease) {
    // A negative value wraps to a huge index, so the single upper bound check below rejects it as
    // well.
    const auto i = static_cast<std::size_t>(ease);
    return i < k_names.size() ? k_names[i] : std::string_view{"Linear"};
}

// The match is exact, case included: "OutQuad" is found at index 5 and becomes Ease::OutQuad,
// while "outquad" gives nullopt. Unlike ease_name, it does not fall back to linear, so the caller
// can tell an unknown name from "Linear".
std::optional<Ease> ease_from_name(std::string_view name) {
    for (std::size_t i = 0; i < k_names.size(); ++i) {
        if (k_names[i] == name) {
            return static_cast<Ease>(i);
        }
    }
    return std::nullopt;
}

}  // namespace pp
