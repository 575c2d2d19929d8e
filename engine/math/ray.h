#pragma once

#include "engine/math/vec.h"

namespace pp {

// A half-line from an origin along a direction (not necessarily normalised).
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 point_at(float distance) const { return origin + glm::normalize(direction) * distance; }
};

}  // namespace pp
