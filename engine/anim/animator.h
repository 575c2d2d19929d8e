#pragma once

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace pp {

// Plays a controller's states on its object: by name, or through bool parameters and the
// controller's transitions. Works headless (states, time, parameters, events); in a window it
// also poses the objects its clips name. Stops while disabled.
class Animator : public Component {
  public:
    Animator() = default;
    explicit Animator(ControllerPtr controller) : m_controller(std::move(controller)) {}
    ~Animator() override;

    // Playback rate (0 freezes the pose).
    float speed = 1.0f;

    void set_controller(ControllerPtr controller);
    const ControllerPtr& controller() const { return m_controller; }
    // Swaps in replacement clips (a standing pose); null goes back to the controller's own.
    void set_override(OverridePtr overrides);
    const OverridePtr& override_set() const { return m_override; }

    // Plays a state; a state already playing goes on from where it is. An unknown state logs a
    // warning and changes nothing.
    void play(std::string_view state);
    // Plays a state from a normalised time (1 is one length of its clip); layers other than the
    // base layer (0, or -1 for "the default") log a warning and change nothing.
    void play(std::string_view state, int layer, float normalized_time);
    void set_bool(std::string_view parameter, bool value);
    bool get_bool(std::string_view parameter) const;
    bool has_state(std::string_view state) const;
    bool has_parameter(std::string_view parameter) const;

    // The current state's name (empty without a controller).
    std::string_view current_state() const;
    bool is_in_state(std::string_view state) const { return current_state() == state; }
    // Seconds since the current state started, scaled by the playback speeds.
    float state_time() const { return m_time; }
    // State time over the clip's length: past 1 a looping clip has gone round, a one-shot one
    // holds its last pose.
    float normalized_time() const;
    // The clip the current state plays now (with the override applied).
    const AnimationClip* current_clip() const;

    // Calls `handler` whenever the named event of a clip is passed. Returns an id for removal.
    int add_event_handler(std::string event, std::function<void()> handler);
    void remove_event_handler(int id);

    // Advances time, transitions and events (the animation system calls it each frame).
    void advance(float dt);
    // Poses the objects the clips name (the animation system calls it in a window).
    void apply_pose();
    // Finds the posed objects again (after adding or renaming children).
    void rebind() { m_bound = false; }

  protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    struct BoundObject {
        Ref<GameObject> object;
        Vec3 rest_position{0.0f};
        Quat rest_rotation{quat_identity};
    };
    struct Binding {
        std::string name;
        std::vector<BoundObject> objects;
    };
    struct TrackMap {
        const AnimationClip* clip = nullptr;
        std::vector<int> track_of_binding;
    };

    void ensure_started();
    void enter(int state, float time, float blend);
    void evaluate_transitions();
    void warn(const std::string& text) const;
    const AnimationClipPtr* clip_of(int state) const;
    void bind();
    const std::vector<int>& tracks_for(const AnimationClip& clip);

    ControllerPtr m_controller;
    OverridePtr m_override;
    int m_state = -1;
    // Whether looking the current state up by its name finds it (and not an earlier namesake).
    bool m_state_found_first = false;
    float m_time = 0.0f;
    std::vector<char> m_params;
    bool m_dirty = true;
    bool m_started = false;

    // Cross-fade from the previous pose.
    [[maybe_unused]] const AnimationClip* m_prev_clip = nullptr;
    AnimationClipPtr m_prev_clip_hold;
    float m_prev_time = 0.0f;
    float m_blend = 0.0f;
    float m_blend_length = 0.0f;

    struct Handler {
        int id;
        std::string event;
        std::function<void()> fn;
    };
    std::vector<Handler> m_handlers;
    int m_next_handler = 1;

    bool m_bound = false;
    std::vector<Binding> m_bindings;
    std::vector<TrackMap> m_track_maps;
    bool m_registered = false;
};

}  // namespace pp
