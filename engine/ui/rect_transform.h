#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vec.h"

namespace pp {

// Layout of a user-interface element inside its parent's rectangle, in reference units
// (the canvas is 1080 × 1920). The anchored position is the pivot's offset from the anchor point
// and is the object's local position (x, y): moving one moves the other.
class RectTransform : public Component {
  public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size_delta{100.0f, 100.0f};

    Vec2 anchored_position() const {
        const Vec3& p = transform().local_position();
        return {p.x, p.y};
    }
    void set_anchored_position(const Vec2& p) {
        const Vec3 old = transform().local_position();
        transform().set_local_position(Vec3{p.x, p.y, old.z});
    }
};

}  // namespace pp
