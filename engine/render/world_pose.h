#pragma once

#include "engine/core/transform.h"
#include "engine/math/vec.h"

namespace pp {

// A world pose built the way Transform composes positions (scale per axis, no shear).
struct WorldPose {
    Vec3 position{0.0f};
    Quat rotation{quat_identity};
    Vec3 scale{1.0f};

    // This pose's child with the given local pose.
    WorldPose child(const Transform& local) const {
        WorldPose p;
        p.position = position + rotation * (scale * local.local_position());
        p.rotation = rotation * local.local_rotation();
        p.scale = scale * local.local_scale();
        return p;
    }
    Mat4 matrix() const {
        Mat4 m = glm::mat4_cast(glm::normalize(rotation));
        m[0] *= scale.x;
        m[1] *= scale.y;
        m[2] *= scale.z;
        m[3] = Vec4(position, 1.0f);
        return m;
    }
};

// Walks up once, then composes from the root down.
inline WorldPose world_pose_of(const Transform& t) {
    const Transform* chain[64];
    int n = 0;
    for (const Transform* c = &t; c && n < 64; c = c->parent_transform()) {
        chain[n++] = c;
    }
    WorldPose p;
    for (int i = n - 1; i >= 0; --i) {
        p = p.child(*chain[i]);
    }
    return p;
}

}  // namespace pp
