#pragma once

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

// The text of the first label so named in a dump, depth first; empty if there is none.
inline std::string dump_text(const nlohmann::json& node, const std::string& name) {
    if (node.is_object()) {
        if (node.value("name", "") == name && node.contains("text")) {
            return node["text"];
        }
        for (const char* key : {"scenes", "objects", "children"}) {
            if (node.contains(key)) {
                if (std::string t = dump_text(node[key], name); !t.empty()) {
                    return t;
                }
            }
        }
    } else if (node.is_array()) {
        for (const auto& n : node) {
            if (std::string t = dump_text(n, name); !t.empty()) {
                return t;
            }
        }
    }
    return "";
}

}  // namespace pp::testing
