#pragma once

#include <optional>
#include <string_view>

namespace pp {

// The standard ease curves (Tweeny's easing set under the usual names).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int k_ease_count = static_cast<int>(Ease::InOutBounce) + 1;

// The eased progress for a linear progress t. t is held in [0, 1]; the ends map exactly to 0
// and 1, so a finished tween lands on its end value. Back and elastic curves overshoot between.
float evaluate_ease(Ease ease, float t);

std::string_view ease_name(Ease ease);
std::optional<Ease> ease_from_name(std::string_view name);

}  // namespace pp
