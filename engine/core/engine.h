#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"

namespace pp {

class SettingsStore;
class AudioDevice;

// A part of the engine that runs at fixed points of the frame (physics, tweens, animation,
// agents, rendering). Created on first use through Engine::system<T>().
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // Lower runs first within each hook.
    virtual int order() const { return 0; }
    // After the components' fixed_update, once per physics step.
    virtual void fixed_step(float /*dt*/) {}
    // After timed routines resumed, with the scaled frame time (tweens, agents, animation).
    virtual void frame_update(float /*dt*/) {}
    // After late_update.
    virtual void late_frame(float /*dt*/) {}
    // A scene finished loading and its objects are awake.
    virtual void scene_loaded(int /*build_index*/) {}
    // Draws a frame (window only).
    virtual void render() {}
    // Whether frame_update still runs while the world is frozen (the menu that unfreezes it).
    virtual bool runs_while_frozen() const { return false; }
};

struct EngineOptions {
    std::optional<std::uint64_t> seed;  // none: seeded from the clock
    std::filesystem::path data_dir;     // empty: the settings store lives in memory
    Config config;
    bool headless = true;
};

// One run of the game: objects, scenes, time, routines, input, log, random, settings, audio.
// There is one current engine per process; the static facades (Time, SceneManager, Debug ...)
// reach it.
class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The newest live engine, kept at hand: game code asks for it many times a frame.
    static Engine& current() {
        assert(s_current && "no engine is running: create an Engine before using the game API");
        return *s_current;
    }
    static Engine* current_or_null() { return s_current; }

    // --- frame ---
    // Runs one frame: input, physics steps, update, routines, systems, late update, destroys,
    // a requested scene load. `dt` is the unscaled frame time in seconds.
    void frame(double dt);
    // Runs frames of `dt` until `seconds` of unscaled time have passed.
    void simulate(double seconds, double dt = 1.0 / 60.0);
    void render();
    // Delivers the app's pause (true) or resume (false) moment to every live component and to
    // the listeners (outside services that follow the app state).
    void set_paused(bool paused);
    bool paused() const { return m_paused; }
    int add_pause_listener(std::function<void(bool)> listener);
    void remove_pause_listener(int id);
    // What holds the world still. Each holds it on its own: a menu that closes under a
    // full-screen ad leaves the world held until the ad closes too.
    enum class Hold : unsigned { Menu = 1u, Overlay = 2u };
    // While frozen a frame passes no game time, runs no physics step, update, routine or tween,
    // and holds every sound where it is; only the systems that run while frozen (the user
    // interface) and a requested scene load still happen. The time scale is untouched. The game
    // reads no input meanwhile, and finds on thawing what changed (see Input::hold).
    void set_frozen(Hold by, bool frozen);
    // The player's pause.
    void set_frozen(bool frozen) { set_frozen(Hold::Menu, frozen); }
    bool frozen() const { return m_frozen != 0u; }
    bool frozen_by(Hold by) const { return (m_frozen & static_cast<unsigned>(by)) != 0u; }

    // --- time ---
    double time() const { return m_time; }  // scaled seconds since start
    double unscaled_time() const { return m_unscaled_time; }
    float delta_time() const { return m_in_fixed ? fixed_delta_time() : m_delta; }
    float unscaled_delta_time() const { return m_unscaled_delta; }
    static constexpr float fixed_delta_time() { return 0.02f; }
    float time_scale() const { return m_time_scale; }
    void set_time_scale(float scale) { m_time_scale = scale < 0.0f ? 0.0f : scale; }
    int target_frame_rate() const { return m_target_frame_rate; }
    void set_target_frame_rate(int fps) { m_target_frame_rate = fps; }
    std::uint64_t frame_count() const { return m_frame; }
    std::uint64_t fixed_step_count() const { return m_fixed_steps; }
    bool in_fixed_step() const { return m_in_fixed; }
    // Scaled seconds from the end of the physics step's span (the one running, else the last one)
    // to the end of the frame: with an event's age it places the event among the steps.
    double time_after_fixed_step() const { return m_fixed_accumulator; }
    bool headless() const { return m_options.headless; }
    bool debug_keys() const { return m_debug_keys; }
    void set_debug_keys(bool on) { m_debug_keys = on; }
    // The drawable size in pixels (headless runs use the default window size).
    Vec2 screen_size() const { return m_screen_size; }
    void set_screen_size(const Vec2& size) { m_screen_size = size; }

    // --- objects ---
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // Marks an object for removal at the end of the frame, or after a delay in scaled seconds.
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component);
    void dont_destroy_on_load(GameObject& object);
    GameObject& instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    GameObject& instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    // Creates objects with deferred awake: wire them, then end_batch wakes them in order.
    void begin_batch() { ++m_batch_depth; }
    void end_batch();

    // The first component of exactly or derived from T on an active object, in creation order.
    template <class T>
    T* find_object_of_type() const;
    template <class T>
    std::vector<T*> find_objects_of_type() const;
    std::vector<GameObject*> find_with_tag(std::string_view tag) const;
    GameObject* find_by_name(std::string_view name) const;
    // Every object alive (creation order), including those marked for removal.
    std::vector<GameObject*> all_objects() const;
    std::vector<GameObject*> root_objects(const Scene& scene) const;

    // --- scenes ---
    SceneList& scene_list() { return m_scene_list; }
    // Requests a load by number or name; it happens at the end of the frame. False if unknown.
    bool load_scene(int build_index);
    bool load_scene(std::string_view name);
    // Loads at once (start-up and tests).
    void load_scene_now(int build_index);
    Scene& active_scene() { return *m_active_scene; }
    int active_scene_index() const { return m_active_scene ? m_active_scene->build_index() : -1; }
    Scene& persistent_scene() { return *m_persistent_scene; }
    std::vector<Scene*> loaded_scenes();
    bool scene_load_pending() const { return m_pending_load.has_value(); }

    // --- services ---
    Input& input() { return m_input; }
    Log& log() { return m_log; }
    RandomGenerator& random() { return m_random; }
    SettingsStore& settings() { return *m_settings; }
    void set_settings(std::unique_ptr<SettingsStore> store);
    AudioDevice& audio() { return *m_audio; }
    void set_audio(std::unique_ptr<AudioDevice> device);
    Config& config() { return m_options.config; }
    const std::filesystem::path& data_dir() const { return m_options.data_dir; }

    template <class T>
    T& system();
    template <class T>
    T* find_system() const;

    // --- routines ---
    RoutineRef start_routine(Component& owner, Routine routine);
    void stop_routines_of(const Component& owner);
    void stop_routine(const RoutineRef& ref);
    std::size_t running_routine_count() const;
    void set_wait(Routine::Handle h, RoutineWait wait);

  private:
    static inline Engine* s_current = nullptr;
    friend class GameObject;
    friend class Component;

    struct RoutineEntry {
        Routine::Handle handle;
        ObjectId owner;
        std::shared_ptr<RoutineStatus> status;
        bool executing = false;
        bool aborted = false;
    };
    struct DelayedDestroy {
        ObjectId object;
        double due;
    };

    void register_object(GameObject& object);
    void register_component(Component& component);
    void wake(Component& c);
    void activate_subtree(GameObject& object);
    void deactivate_subtree(GameObject& object);
    void run_pending_starts();
    void resume_routines();
    bool routine_ready(const RoutineEntry& e) const;
    void step_routine(RoutineEntry& e);
    void finish_entry(RoutineEntry& e, RoutineState state);
    void flush_destroyed();
    void destroy_now(GameObject& object);
    std::vector<GameObject*> mark_destroying(GameObject& object);
    void unregister_component(Component* c);
    void release_destroyed();
    void run_moment(std::vector<Component*>& list, bool Component::*unused, void (Component::*moment)());
    void drop_unregistered();
    void collect_subtree(GameObject& object, std::vector<GameObject*>& out);
    void frozen_frame();
    void perform_scene_load(int build_index);
    void unload_scene_objects();
    void compact();
    EngineSystem* find_system_raw(std::type_index type) const;
    void add_system(std::type_index type, std::unique_ptr<EngineSystem> system);
    // The systems in order, as they stand when asked: a system created during a loop over them
    // joins the next loop.
    std::shared_ptr<const std::vector<EngineSystem*>> sorted_systems() const { return m_sorted_systems; }
    // The components that a query for T needs to look at: one type's list, every component when
    // several types match, or none.
    template <class T>
    const std::vector<Component*>* lists_of_type() const;

    EngineOptions m_options;
    Input m_input;
    Log m_log;
    RandomGenerator m_random;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AudioDevice> m_audio;
    SceneList m_scene_list;

    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_active_scene = nullptr;
    Scene* m_persistent_scene = nullptr;
    std::optional<int> m_pending_load;

    // Every tagged object under its tag, in creation order, so that finding a tag walks only
    // its own objects; the untagged are found by walking them all. Declared before the objects,
    // which leave their lists as they go.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> m_tagged;
    std::uint64_t m_next_serial = 0;
    friend class GameObject;
    void retag(GameObject& g, std::string_view from, std::string_view to);
    std::vector<std::unique_ptr<GameObject>> m_objects;  // creation order
    std::vector<Component*> m_components;                // creation order; null once removed
    // Components asked for each moment, in creation order; those that keep the engine's default
    // moment drop out after their first call.
    std::vector<Component*> m_update_list;
    std::vector<Component*> m_fixed_list;
    std::vector<Component*> m_late_list;
    std::unordered_map<std::type_index, std::vector<Component*>> m_by_type;
    std::vector<Component*> m_start_queue;
    std::vector<ObjectId> m_marked;
    std::vector<GameObject*> m_free_list;  // destroyed this frame, children before parents
    std::vector<DelayedDestroy> m_delayed;
    std::vector<Component*> m_batch_components;
    int m_batch_depth = 0;
    bool m_needs_compact = false;

    std::vector<std::unique_ptr<RoutineEntry>> m_routines;
    // Each frame's due waits and the places they take, kept to spare allocations.
    std::vector<std::pair<double, RoutineEntry*>> m_resume_due;
    std::vector<std::size_t> m_resume_slots;
    RoutineEntry* m_running_routine = nullptr;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> m_systems;
    std::shared_ptr<const std::vector<EngineSystem*>> m_sorted_systems =
        std::make_shared<const std::vector<EngineSystem*>>();

    double m_time = 0.0;
    double m_unscaled_time = 0.0;
    double m_fixed_accumulator = 0.0;
    float m_delta = 0.0f;
    float m_unscaled_delta = 0.0f;
    float m_time_scale = 1.0f;
    int m_target_frame_rate = -1;
    std::uint64_t m_frame = 0;
    std::uint64_t m_fixed_steps = 0;
    bool m_in_fixed = false;
    bool m_debug_keys = true;
    bool m_paused = false;
    unsigned m_frozen = 0u;  // Hold bits
    std::vector<std::pair<int, std::function<void(bool)>>> m_pause_listeners;
    int m_next_listener = 1;
    Vec2 m_screen_size{540.0f, 960.0f};
    double m_next_store_retry = 0.0;
    // The log's clock, readable from a worker thread.
    std::atomic<double> m_log_time{0.0};
};

template <class T>
const std::vector<Component*>* Engine::lists_of_type() const {
    // Every component in one list has the same type, so one test per type finds the lists that
    // can hold a T; a query then walks those, not every component there is.
    const std::vector<Component*>* found = nullptr;
    int matching = 0;
    for (const auto& [type, list] : m_by_type) {
        const auto first = std::find_if(list.begin(), list.end(), [](const Component* c) { return c; });
        if (first != list.end() && dynamic_cast<T*>(*first)) {
            found = &list;
            ++matching;
        }
    }
    // Lists of several types are walked together in creation order.
    return matching > 1 ? &m_components : found;
}

template <class T>
T* Engine::find_object_of_type() const {
    const auto it = m_by_type.find(std::type_index(typeid(T)));
    if (it != m_by_type.end()) {
        for (Component* c : it->second) {
            if (c && c->game_object().active_in_hierarchy() && !c->game_object().is_destroying()) {
                return static_cast<T*>(c);
            }
        }
    }
    // Base-class queries, or none of the type itself active.
    const std::vector<Component*>* source = lists_of_type<T>();
    if (!source) {
        return nullptr;
    }
    for (Component* c : *source) {
        if (!c || !c->game_object().active_in_hierarchy() || c->game_object().is_destroying()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::find_objects_of_type() const {
    std::vector<T*> out;
    const std::vector<Component*>* source = lists_of_type<T>();
    if (!source) {
        return out;
    }
    for (Component* c : *source) {
        if (!c || !c->game_object().active_in_hierarchy() || c->game_object().is_destroying()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c)) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
T& Engine::system() {
    if (EngineSystem* s = find_system_raw(std::type_index(typeid(T)))) {
        return static_cast<T&>(*s);
    }
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    add_system(std::type_index(typeid(T)), std::move(owned));
    return ref;
}

template <class T>
T* Engine::find_system() const {
    return static_cast<T*>(find_system_raw(std::type_index(typeid(T))));
}

template <class F>
RoutineRef Component::invoke(F fn, float delay_seconds) {
    struct Local {
        static Routine run(F f, float delay) {
            co_await wait_seconds(delay);
            f();
        }
    };
    return start_coroutine(Local::run(std::move(fn), delay_seconds));
}

// Static facades for game code, in the engine's house style.
struct Time {
    static float delta_time() { return Engine::current().delta_time(); }
    static double time() { return Engine::current().time(); }
    static float fixed_delta_time() { return Engine::fixed_delta_time(); }
    static float time_scale() { return Engine::current().time_scale(); }
    static void set_time_scale(float s) { Engine::current().set_time_scale(s); }
};

struct Application {
    static void set_target_frame_rate(int fps) { Engine::current().set_target_frame_rate(fps); }
    static int target_frame_rate() { return Engine::current().target_frame_rate(); }
};

struct SceneManager {
    static bool load_scene(int build_index) { return Engine::current().load_scene(build_index); }
    static bool load_scene(std::string_view name) { return Engine::current().load_scene(name); }
    static int active_scene_index() { return Engine::current().active_scene_index(); }
};

struct Debug {
    static void log(std::string_view text) { Engine::current().log().info(text); }
    static void log_warning(std::string_view text) { Engine::current().log().warning(text); }
    static void log_error(std::string_view text) { Engine::current().log().error(text); }
};

struct Random {
    static int range(int a, int b) { return Engine::current().random().range(a, b); }
    static float range(float a, float b) { return Engine::current().random().range(a, b); }
    static float value() { return Engine::current().random().value(); }
};

inline void destroy(GameObject& object, float delay = 0.0f) {
    Engine::current().destroy(object, delay);
}
inline void dont_destroy_on_load(GameObject& object) {
    Engine::current().dont_destroy_on_load(object);
}
template <class T>
T* find_object_of_type() {
    return Engine::current().find_object_of_type<T>();
}
inline GameObject& instantiate(const Prefab& prefab, GameObject* parent = nullptr) {
    return Engine::current().instantiate(prefab, parent);
}
inline GameObject& instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                               GameObject* parent = nullptr) {
    return Engine::current().instantiate(prefab, position, rotation, parent);
}

}  // namespace pp
