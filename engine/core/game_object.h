#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace pp {

class Scene;
class Engine;

// The tag every object starts with.
inline constexpr std::string_view k_untagged = "Untagged";

// A scene object: name, tag, layer, active flag, transform and components.
class GameObject : public Object {
  public:
    // Creates an object in the scene being built, or else in the active scene.
    static GameObject& create(std::string name = "GameObject", GameObject* parent = nullptr);
    // All active objects with this tag, in creation order.
    static std::vector<GameObject*> find_with_tag(std::string_view tag);
    // The first active object with this tag, or null.
    static GameObject* find_one_with_tag(std::string_view tag);
    // The first active object with this name, or null.
    static GameObject* find(std::string_view name);

    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void set_layer(int layer);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    bool active_self() const { return m_active_self; }
    bool active_in_hierarchy() const { return m_active_in_hierarchy; }
    void set_active(bool active);
    bool is_destroying() const { return m_destroying; }

    Scene* scene() const { return m_scene; }
    Engine& engine() const { return *m_engine; }

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        // Moments the type leaves as the engine's empty ones are never run: a component that
        // starts disabled would otherwise be looked at every frame without ever finding out.
        ref.m_no_update = ref.m_no_update || keeps_update<T>;
        ref.m_no_late_update = ref.m_no_late_update || keeps_late_update<T>;
        ref.m_no_fixed_update = ref.m_no_fixed_update || keeps_fixed_update<T>;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* get_component() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Searches this object, then its descendants depth first.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (T* t = get_component<T>()) {
            return t;
        }
        for (GameObject* child : m_transform.children()) {
            if (!include_inactive && !child->active_self()) {
                continue;
            }
            if (T* t = child->get_component_in_children<T>(include_inactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

  private:
    // Whether T inherits the moment from Component itself (an override anywhere reads as its own).
    template <class T>
    static constexpr bool keeps_update = requires {
        requires std::is_same_v<decltype(&T::update), void (Component::*)()>;
    };
    template <class T>
    static constexpr bool keeps_late_update = requires {
        requires std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
    };
    template <class T>
    static constexpr bool keeps_fixed_update = requires {
        requires std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
    };
    friend class Engine;
    friend class Transform;
    GameObject(Engine& engine, Scene& scene, std::string name);
    void attach(std::unique_ptr<Component> component);
    void on_parent_changed();
    void refresh_active_in_hierarchy();
    void deliver_activity_change(bool was_active);
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (GameObject* child : m_transform.children()) {
            if (include_inactive || child->active_self()) {
                child->collect_in_children<T>(out, include_inactive);
            }
        }
    }

    Engine* m_engine;
    Scene* m_scene;
    std::string m_name;
    std::string m_tag{k_untagged};
    std::uint64_t m_serial = 0;  // creation order, for the engine's tag lists
    int m_layer = 0;
    bool m_active_self = true;
    bool m_active_in_hierarchy = true;
    bool m_destroying = false;
    bool m_pending_free = false;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::get_component() const {
    return m_game_object->get_component<T>();
}

}  // namespace pp
