#pragma once

#include <functional>
#include <string>

namespace pp {

class Engine;
class GameObject;

// An object template: a function that builds a fresh object tree. Engine::instantiate runs it
// and only then wakes the new components, so their fields are wired before awake, as for a
// scene object.
struct Prefab {
    std::string name;
    std::function<GameObject&(Engine&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace pp
