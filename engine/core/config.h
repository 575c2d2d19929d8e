#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pp {

// Deployment settings (ad unit ids, service keys, stand-in behaviour) from one JSON file.
// Keys are dotted paths ("ads.interstitial_unit"); a missing key gives the caller's default.
class Config {
  public:
    Config() = default;
    explicit Config(nlohmann::json root) : m_root(std::move(root)) {}

    // A deployment file is a few kilobytes; anything past this is not one.
    static constexpr std::size_t k_max_file_bytes = 1024 * 1024;

    // Reads a JSON file of at most k_max_file_bytes; on failure returns false and a reason, leaving the
    // config unchanged.
    [[nodiscard]] bool load_file(const std::filesystem::path& path, std::string& error);
    // Parses JSON text; on failure returns false and a reason, leaving the config unchanged.
    [[nodiscard]] bool load_text(std::string_view text, std::string& error);

    std::string get_string(std::string_view path, std::string_view fallback) const;
    long long get_int(std::string_view path, long long fallback) const;
    double get_double(std::string_view path, double fallback) const;
    bool get_bool(std::string_view path, bool fallback) const;
    bool has(std::string_view path) const { return find(path) != nullptr; }
    // Sets a value at a dotted path, creating the objects on the way.
    void set(std::string_view path, nlohmann::json value);
    const nlohmann::json& root() const { return m_root; }

  private:
    const nlohmann::json* find(std::string_view path) const;
    nlohmann::json m_root = nlohmann::json::object();
};

}  // namespace pp
