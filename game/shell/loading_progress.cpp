/*
 * Turns the time since start into a bar fill and a percentage, both held at full once duration has
 * passed.
 */
#include "game/shell/loading_progress.h"

#include <algorithm>
#include <string>

namespace pp {

void LoadingProgress::start() {
    m_started = Time::time();
}

void LoadingProgress::update() {
    // A duration of 0 or less counts as done, which avoids the division.
    const float done = duration > 0.0f
                           ? std::clamp(static_cast<float>(Time::time() - m_started) / duration, 0.0f, 1.0f)
                           : 1.0f;
    if (Image* image = bar.get()) {
        image->set_fill_amount(done);
    }
    if (Text* label = percent.get()) {
        // The cast drops the fraction, so 0.999 shows as 99%.
        label->text = "Loading " + std::to_string(static_cast<int>(done * 100.0f)) + "%";
    }
}

}  // namespace pp
