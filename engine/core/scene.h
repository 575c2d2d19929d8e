#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pp {

class Engine;
class GameObject;

// A loaded scene: its build index and name. Objects know their scene; the persistent scene
// holds the objects kept across scene loads.
class Scene {
  public:
    Scene(int build_index, std::string name, bool persistent)
        : m_build_index(build_index), m_name(std::move(name)), m_persistent(persistent) {}
    int build_index() const { return m_build_index; }
    const std::string& name() const { return m_name; }
    bool persistent() const { return m_persistent; }

  private:
    int m_build_index;
    std::string m_name;
    bool m_persistent;
};

// Builds the objects of a scene, wiring references and setting editor values.
using SceneBuilder = std::function<void(Engine&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

// The build order of the scenes: a scene's number is its index here.
class SceneList {
  public:
    int add(std::string name, SceneBuilder build) {
        m_entries.push_back(SceneEntry{std::move(name), std::move(build)});
        return static_cast<int>(m_entries.size()) - 1;
    }
    int count() const { return static_cast<int>(m_entries.size()); }
    const SceneEntry* at(int index) const {
        return index >= 0 && index < count() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
    }
    std::optional<int> index_of(std::string_view name) const {
        for (int i = 0; i < count(); ++i) {
            if (m_entries[static_cast<std::size_t>(i)].name == name) {
                return i;
            }
        }
        return std::nullopt;
    }
    const std::vector<SceneEntry>& entries() const { return m_entries; }

  private:
    std::vector<SceneEntry> m_entries;
};

}  // namespace pp
