#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pp::testing {

// The --dump JSON in a run's output: from its opening line "{" to its closing line "}".
inline nlohmann::json dump_of(const std::string& out) {
    const auto start = out.find("{\n");
    const auto end = out.find("\n}\n", start);
    if (start == std::string::npos || end == std::string::npos) {
        return nlohmann::json();
    }
    return nlohmann::json::parse(out.substr(start, end + 2 - start), nullptr, false);
}

// The first object in a dump, depth first, for which `match` holds; null if there is none.
template <class Match>
const nlohmann::json* dump_find_if(const nlohmann::json& node, const Match& match) {
    if (node.is_object()) {
        if (match(node)) {
            return &node;
        }
        for (const char* key : {"scenes", "objects", "children"}) {
            if (node.contains(key)) {
                if (const nlohmann::json* found = dump_find_if(node[key], match)) {
                    return found;
                }
            }
        }
    } else if (node.is_array()) {
        for (const auto& n : node) {
            if (const nlohmann::json* found = dump_find_if(n, match)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The first object so named that has `field`.
inline const nlohmann::json* dump_find(const nlohmann::json& node, const std::string& name,
                                       const char* field) {
    return dump_find_if(
        node, [&](const nlohmann::json& n) { return n.value("name", "") == name && n.contains(field); });
}

// The text of the first label so named with any text; empty if there is none.
inline std::string dump_text(const nlohmann::json& node, const std::string& name) {
    const nlohmann::json* found = dump_find_if(node, [&](const nlohmann::json& n) {
        return n.value("name", "") == name && n.contains("text") && !n["text"].get<std::string>().empty();
    });
    return found ? (*found)["text"].get<std::string>() : "";
}

// Whether the first object so named is active.
inline std::optional<bool> dump_active(const nlohmann::json& node, const std::string& name) {
    const nlohmann::json* found = dump_find(node, name, "active");
    return found ? std::optional<bool>((*found)["active"].get<bool>()) : std::nullopt;
}

// The world position of the first object so named.
inline std::optional<std::array<double, 3>> dump_position(const nlohmann::json& node,
                                                          const std::string& name) {
    const nlohmann::json* found = dump_find(node, name, "position");
    if (!found) {
        return std::nullopt;
    }
    const auto& p = (*found)["position"];
    return std::array<double, 3>{p[0], p[1], p[2]};
}

}  // namespace pp::testing
