/*
 * Implements tags, layers, component ownership and the activity state that decides which
 * components run. Activity is kept twice: as the object's own flag and as a cached result that
 * also covers its ancestors. Switching the flag or the parent saves the cached value, refreshes it
 * down the subtree, then has the engine wake or silence that subtree if the value flipped.
 * Components reach the engine through their owning object, so they must be attached before they
 * use it.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"

namespace pp {

GameObject::GameObject(Engine& engine, Scene& scene, std::string name)
    : m_engine(&engine), m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

GameObject::~GameObject() {
    // Components go in reverse order of addition.
    while (!m_components.empty()) {
        m_components.pop_back();
    }
    m_engine->retag(*this, m_tag, k_untagged);
}

void GameObject::set_tag(std::string tag) {
    if (tag == m_tag) {
        return;
    }
    // The engine gets both tags as views, so this runs while m_tag still holds the old text and
    // before the new one is moved away.
    m_engine->retag(*this, m_tag, tag);
    m_tag = std::move(tag);
}

GameObject& GameObject::create(std::string name, GameObject* parent) {
    return Engine::current().create_object(std::move(name), parent);
}

std::vector<GameObject*> GameObject::find_with_tag(std::string_view tag) {
    return Engine::current().find_with_tag(tag);
}

GameObject* GameObject::find_one_with_tag(std::string_view tag) {
    const auto all = Engine::current().find_with_tag(tag);
    return all.empty() ? nullptr : all.front();
}

GameObject* GameObject::find(std::string_view name) {
    return Engine::current().find_by_name(name);
}

void GameObject::set_layer(int layer) {
    // Clamps to 0..31: -3 becomes 0 and 40 becomes 31.
    m_layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
    Transform::note_edit();
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The owner is set and the component stored before the engine hears of it, so registration can
    // already reach the object through it.
    c.m_game_object = this;
    m_components.push_back(std::move(component));
    m_engine->register_component(c);
}

void GameObject::set_active(bool active) {
    if (active == m_active_self) {
        return;
    }
    const bool was = m_active_in_hierarchy;
    m_active_self = active;
    refresh_active_in_hierarchy();
    // Activating an object under an inactive parent leaves the cached value false on both sides,
    // so nothing is delivered.
    deliver_activity_change(was);
}

void GameObject::deliver_activity_change(bool was_active) {
    if (m_destroying) {
        return;
    }
    if (!was_active && m_active_in_hierarchy) {
        m_engine->activate_subtree(*this);
    } else if (was_active && !m_active_in_hierarchy) {
        m_engine->deactivate_subtree(*this);
    }
}

void GameObject::refresh_active_in_hierarchy() {
    const GameObject* parent = m_transform.parent();
    // Parents are written before their children, because each child reads its parent's cached
    // value.
    m_active_in_hierarchy = m_active_self && (!parent || parent->m_active_in_hierarchy);
    for (GameObject* child : m_transform.children()) {
        child->refresh_active_in_hierarchy();
    }
}

void GameObject::on_parent_changed() {
    const bool was = m_active_in_hierarchy;
    refresh_active_in_hierarchy();
    // A subtree takes the scene of its new parent; an object left without a parent keeps its
    // scene.
    if (GameObject* parent = m_transform.parent()) {
        m_scene = parent->m_scene;
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->m_scene = m_scene;
            for (GameObject* c : g->m_transform.children()) {
                stack.push_back(c);
            }
        }
    }
    // Delivered last, so that callbacks find the new scene set on the whole subtree.
    deliver_activity_change(was);
}

// --- Component ------------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const {
    return m_game_object->transform();
}

const std::string& Component::name() const {
    return m_game_object->name();
}

const std::string& Component::tag() const {
    return m_game_object->tag();
}

void Component::set_enabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    // The flag is stored even when no callback can run yet.
    if (m_destroying || !m_game_object->active_in_hierarchy()) {
        return;
    }
    Engine& e = m_game_object->engine();
    if (enabled) {
        e.wake(*this);
    } else if (m_live) {
        // Only a live component gets on_disable, and it no longer counts as live when that runs.
        m_live = false;
        on_disable();
    }
}

RoutineRef Component::start_coroutine(Routine routine) {
    return m_game_object->engine().start_routine(*this, std::move(routine));
}

void Component::stop_all_coroutines() {
    m_game_object->engine().stop_routines_of(*this);
}

}  // namespace pp
