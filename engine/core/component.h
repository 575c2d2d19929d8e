#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace pp {

class GameObject;
class Transform;
class Collider;
struct Collision;

// A behaviour attached to a game object. The engine calls the moments below in the order of
// DESIGN.md: awake at creation, on_enable when enabled, start before the first step, then
// fixed_update / update / late_update, and the contact and pause moments.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject& game_object() const { return *m_game_object; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool is_active_and_enabled() const { return m_live && !m_destroying; }

    template <class T>
    T* get_component() const;

    // Starts a timed routine owned by this component: it runs to its first wait at once and is
    // stopped without resuming when the object is deactivated or destroyed.
    RoutineRef start_coroutine(Routine routine);
    // Calls a member after a delay in scaled seconds, like a one-step routine.
    template <class F>
    RoutineRef invoke(F fn, float delay_seconds);
    void stop_all_coroutines();

  protected:
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    // The defaults note that they are not overridden, so the engine stops calling them.
    virtual void update() { m_no_update = true; }
    virtual void late_update() { m_no_late_update = true; }
    virtual void fixed_update() { m_no_fixed_update = true; }
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_collision_stay(const Collision&) { m_no_collision_stay = true; }
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_application_pause(bool /*paused*/) {}

  private:
    friend class GameObject;
    friend class Engine;
    friend class ContactDispatch;
    GameObject* m_game_object = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;  // between on_enable and on_disable
    bool m_destroying = false;
    bool m_start_queued = false;
    bool m_unregistered = false;  // left the engine's lists; freed with its object
    bool m_no_update = false;
    bool m_no_late_update = false;
    bool m_no_fixed_update = false;
    bool m_no_collision_stay = false;
    int m_routines = 0;  // routines started by this component that have not ended
};

// Delivers contact and pause moments; used by the physics and platform layers.
class ContactDispatch {
  public:
    static void collision_enter(Component& c, const Collision& col) {
        if (c.is_active_and_enabled())
            c.on_collision_enter(col);
    }
    static void collision_stay(Component& c, const Collision& col) {
        if (c.is_active_and_enabled())
            c.on_collision_stay(col);
    }
    // False once the component has shown it does nothing with a lasting contact, so the physics
    // need not describe one to it.
    static bool hears_stay(const Component& c) { return !c.m_no_collision_stay; }
    static void trigger_enter(Component& c, Collider& other) {
        if (c.is_active_and_enabled())
            c.on_trigger_enter(other);
    }
    static void application_pause(Component& c, bool paused) {
        if (c.is_active_and_enabled())
            c.on_application_pause(paused);
    }
};

}  // namespace pp
