#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace pp::test {

// An engine with a given deployment config, stepped at 60 frames per second.
inline std::unique_ptr<Engine> make_engine(const nlohmann::json& config = nlohmann::json::object()) {
    EngineOptions o;
    o.seed = 1;
    o.config = Config(config);
    return std::make_unique<Engine>(std::move(o));
}

inline void frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) {
        e.frame(1.0 / 60.0);
    }
}

inline bool press(Engine& e, const std::string& name) {
    std::string why;
    return e.system<UiSystem>().press(name, why);
}

// The plain and error lines of the log from index `from` on (events left out).
inline std::vector<std::string> log_texts(const Engine& e, std::size_t from = 0) {
    std::vector<std::string> out;
    const auto lines = const_cast<Engine&>(e).log().lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].level == LogLevel::Info || lines[i].level == LogLevel::Error) {
            out.push_back(lines[i].text);
        }
    }
    return out;
}

inline std::size_t log_size(const Engine& e) {
    return const_cast<Engine&>(e).log().lines().size();
}

}  // namespace pp::test
