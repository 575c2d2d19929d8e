#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pp {

class Log;

// The persistent settings: 32-bit integers and strings by key, in one SQLite file under the data
// folder. A key never written reads as 0 (or ""); every write is durable when the call returns.
// A damaged file is set aside and a fresh store started; an unwritable folder gives an in-memory
// store. Either way one error line says what happened.
class SettingsStore {
  public:
    static constexpr const char* k_file_name = "settings.sqlite3";

    // Opens or creates the store in `data_dir`. Never fails: see the class comment.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& data_dir, Log& log);
    static std::unique_ptr<SettingsStore> open_in_memory();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // An integer read of a string key, or of a missing key, gives 0.
    std::int32_t get_int(std::string_view key) const;
    // A string read of an integer key, or of a missing key, gives "".
    std::string get_string(std::string_view key) const;
    void set_int(std::string_view key, std::int32_t value);
    void set_string(std::string_view key, std::string_view value);
    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    // Every key with its value as text (integers in decimal), sorted by key.
    std::vector<std::pair<std::string, std::string>> entries() const;
    // True when writes reach a file (not the in-memory fallback).
    bool persistent() const { return m_db != nullptr; }
    const std::filesystem::path& path() const { return m_path; }
    // Writes that failed at the database (each also logged once as an error line).
    int failed_writes() const { return m_failed_writes; }

  private:
    struct Value {
        bool is_int = true;
        std::int32_t int_value = 0;
        std::string text;
    };
    SettingsStore() = default;
    [[nodiscard]] bool open_file(const std::filesystem::path& file, std::string& error);
    [[nodiscard]] bool load_all(std::string& error);
    void close();
    void write(std::string_view key, const Value& value);
    void erase(std::string_view key);
    void report_failure(const char* what);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::filesystem::path m_path;
    std::map<std::string, Value, std::less<>> m_values;  // mirror of the file, for reads
    Log* m_log = nullptr;
    int m_failed_writes = 0;
};

}  // namespace pp
