#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"

namespace pp {

struct RotationKey {
    float time = 0.0f;
    Quat rotation{quat_identity};
};

struct PositionKey {
    float time = 0.0f;
    Vec3 offset{0.0f};  // added to the target's resting local position
};

// The motion of one object under the animated one, found by its name (empty: the animated
// object itself). Rotations are local; positions are offsets from where the object rests.
struct TransformTrack {
    std::string target;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;
};

// A named moment in a clip (seconds from its start); the animator raises it when playback
// passes it (an event at the very end fires when a one-shot clip reaches its end).
struct AnimationEvent {
    float time = 0.0f;
    std::string name;
};

// A clip of keyframed transforms. Looping clips run from their last key back to the first.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = true;
    // Eases in and out between keys instead of moving at a constant rate.
    bool smooth = true;
    std::vector<TransformTrack> tracks;
    std::vector<AnimationEvent> events;

    TransformTrack& track(std::string_view target);
    const TransformTrack* find_track(std::string_view target) const;
    // Adds a key for Euler angles in degrees (z, then x, then y, as the engine applies them).
    AnimationClip& rotate(std::string_view target, float time, const Vec3& euler_degrees);
    AnimationClip& offset(std::string_view target, float time, const Vec3& position_offset);
    AnimationClip& event(float time, std::string event_name);

    // Clip time in [0, length] for a playback time in seconds.
    float wrap_time(float seconds) const;
    // Samples a track at clip time `t`; false where the track has no keys of that kind.
    bool sample_rotation(const TransformTrack& track, float t, Quat& out) const;
    bool sample_offset(const TransformTrack& track, float t, Vec3& out) const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace pp
