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
    // A read held within [min, max]; a stored value outside gives the nearest bound and one warning.
    static int get_int_in(std::string_view key, int min, int max) {
        return Engine::current().settings().get_int_in(key, min, max);
    }
    // The writes made while a Batch lives reach the store together or not at all.
    class Batch {
      public:
        Batch() : m_store(Engine::current().settings()) { m_store.begin_batch(); }
        ~Batch() { m_store.end_batch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        SettingsStore& m_store;
    };
    static bool has_key(std::string_view key) { return Engine::current().settings().has_key(key); }
    static void delete_key(std::string_view key) { Engine::current().settings().delete_key(key); }
};

}  // namespace pp
