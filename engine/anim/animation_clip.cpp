/*
 * Builds keyframed clips and samples them. The builder calls find or create a track by target name
 * and insert keys in time order, and sampling relies on that order to search for the two keys
 * around a moment. A caller first turns playback time into clip time with wrap_time(), then
 * samples rotation and offset separately, since a track may have keys of only one kind. The
 * results are a local rotation and an offset, and applying them to an object is left to the
 * caller.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace pp {

namespace {

// Smoothstep: the rate of change is zero at both ends, so motion slows into each key. A fraction
// of 0.25 becomes 0.0625 × 2.5 = 0.156, while 0, 0.5 and 1 stay as they are.
float shape(float f, bool smooth) {
    return smooth ? f * f * (3.0f - 2.0f * f) : f;
}

// Finds the keys around `t` and the fraction between them; wraps past the last key in loops.
template <class Key>
bool bracket(const std::vector<Key>& keys, float t, float length, bool loop, std::size_t& a, std::size_t& b,
             float& f) {
    // With no keys, a, b and f are left untouched, so callers must check the result before they
    // index with them.
    if (keys.empty()) {
        return false;
    }
    if (keys.size() == 1 || t <= keys.front().time) {
        if (loop && keys.size() > 1 && t < keys.front().time) {
            // Between the last key and the first one of the next turn.
            a = keys.size() - 1;
            b = 0;
            // The gap across the loop's seam. With keys at 0.2 and 0.8 in a clip of length 1 it is
            // 0.4, and t = 0.1 gives (0.1 + 1 - 0.8) / 0.4 = 0.75.
            const float span = keys.front().time + length - keys.back().time;
            f = span > 0.0f ? (t + length - keys.back().time) / span : 0.0f;
            return true;
        }
        a = b = 0;
        f = 0.0f;
        return true;
    }
    if (t >= keys.back().time) {
        a = keys.size() - 1;
        if (loop) {
            b = 0;
            const float span = keys.front().time + length - keys.back().time;
            // The other side of the same seam: t = 0.9 gives 0.1 / 0.4 = 0.25. A key at 0 and one
            // at the full length leave no gap, and the test avoids dividing by zero.
            f = span > 0.0f ? (t - keys.back().time) / span : 0.0f;
        } else {
            b = a;
            f = 0.0f;
        }
        return true;
    }
    // Here t lies strictly between the first and last key times, so the first later key exists and
    // has one before it.
    const auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    b = static_cast<std::size_t>(it - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    f = span > 0.0f ? (t - keys[a].time) / span : 0.0f;
    return true;
}

// Keeps the times sorted and unique: a key at exactly the same time replaces the old one.
template <class Key>
void insert_sorted(std::vector<Key>& keys, Key k) {
    const auto it =
        std::lower_bound(keys.begin(), keys.end(), k.time, [](const Key& x, float v) { return x.time < v; });
    if (it != keys.end() && it->time == k.time) {
        *it = k;
    } else {
        keys.insert(it, k);
    }
}

}  // namespace

TransformTrack& AnimationClip::track(std::string_view target) {
    for (TransformTrack& t : tracks) {
        if (t.target == target) {
            return t;
        }
    }
    // May move the whole vector, so a reference from an earlier track() call must not be kept
    // across one that adds a target.
    tracks.push_back(TransformTrack{std::string(target), {}, {}});
    return tracks.back();
}

const TransformTrack* AnimationClip::find_track(std::string_view target) const {
    for (const TransformTrack& t : tracks) {
        if (t.target == target) {
            return &t;
        }
    }
    return nullptr;
}

AnimationClip& AnimationClip::rotate(std::string_view target, float time, const Vec3& euler_degrees) {
    insert_sorted(track(target).rotations, RotationKey{time, quat_from_euler(euler_degrees)});
    return *this;
}

AnimationClip& AnimationClip::offset(std::string_view target, float time, const Vec3& position_offset) {
    insert_sorted(track(target).positions, PositionKey{time, position_offset});
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string event_name) {
    events.push_back(AnimationEvent{time, std::move(event_name)});
    // The stable sort leaves events of equal time in the order they were added.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return *this;
}

float AnimationClip::wrap_time(float seconds) const {
    if (length <= 0.0f) {
        return 0.0f;
    }
    if (!loop) {
        return std::clamp(seconds, 0.0f, length);
    }
    // fmod keeps the sign of its input, so backward playback needs the shift: -0.5 in a clip of
    // length 2 becomes 1.5. Exactly one length wraps to 0.
    float t = std::fmod(seconds, length);
    if (t < 0.0f) {
        t += length;
    }
    return t;
}

bool AnimationClip::sample_rotation(const TransformTrack& tr, float t, Quat& out) const {
    std::size_t a = 0;
    std::size_t b = 0;
    float f = 0.0f;
    if (!bracket(tr.rotations, t, length, loop, a, b, f)) {
        return false;
    }
    // Equal indices mean that a single key is held, so there is nothing to blend.
    out = a == b ? tr.rotations[a].rotation
                 : slerp(tr.rotations[a].rotation, tr.rotations[b].rotation, shape(f, smooth));
    return true;
}

bool AnimationClip::sample_offset(const TransformTrack& tr, float t, Vec3& out) const {
    std::size_t a = 0;
    std::size_t b = 0;
    float f = 0.0f;
    if (!bracket(tr.positions, t, length, loop, a, b, f)) {
        return false;
    }
    const float s = shape(f, smooth);
    out = tr.positions[a].offset + (tr.positions[b].offset - tr.positions[a].offset) * s;
    return true;
}

}  // namespace pp
