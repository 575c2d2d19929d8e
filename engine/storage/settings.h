/*
 * Forwards each call to the settings store of whatever engine is current at that moment, so no
 * store is held here and nothing is cached. A missing key reads as 0 or an empty string; has_key
 * tells it from a stored 0.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"

namespace pp {

// Game-side access to the current run's settings store.
struct Settings {
    static int get_int(std::string_view key) { return Engine::current().settings().get_int(key); }
    static void set_int(std::string_view key, int value) { Engine::current().settings().set_int(key, value); }
    static std::string get_string(std::string_view key) {
        return Engine::current().settings().get_string(key);
    }
    static void set_string(std::string_view key, std::string_view value) {
        Engine::current().settings().set_string(key, value);
    }
    static bool has_key(std::string_view key) { return Engine::current().settings().has_key(key); }
    static void delete_key(std::string_view key) { Engine::current().settings().delete_key(key); }
};

}  // namespace pp
