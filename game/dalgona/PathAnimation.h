#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace pp {

// Moves its object along waypoints (world positions) at an even speed, from where the object
// stands when first played. Playing again resumes from where it paused; once the end is reached it
// stays there.
class PathAnimation : public Component {
  public:
    std::vector<Vec3> waypoints;
    float duration = 1.0f;
    Ease ease = Ease::Linear;
    PathType path_type = PathType::Linear;

    void play();
    void pause();
    bool is_playing() const { return m_tween.is_playing(); }
    bool is_complete() const { return m_tween.is_complete(); }
    // Seconds played so far.
    float elapsed() const { return m_tween.elapsed(); }

  private:
    Tween m_tween;
};

}  // namespace pp
