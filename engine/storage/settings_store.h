#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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
// Only a file that SQLite finds is not a store, or is corrupt, is set aside (kept beside, never
// deleted) and a fresh store started. Any other failure to open (a full disk, a read-only folder,
// an I/O error) moves no file: what can be read is loaded, read-only if need be, and the run goes
// on in memory. A write that fails during a run stays pending and is written again once the store
// takes writes again. Each case gives one error line saying what happened and why.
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
    // Writes that failed at the database. The first failure of an outage is logged as an error line.
    int failed_writes() const { return m_failed_writes; }
    // Writes kept in memory that the file does not hold yet.
    std::size_t pending_writes() const { return m_pending.size(); }
    // Tries the pending writes again (the engine calls this now and then; every write does too).
    // True when nothing is pending any more.
    bool retry_pending();

  private:
    struct Value {
        bool is_int = true;
        std::int32_t int_value = 0;
        std::string text;
    };
    SettingsStore() = default;
    // Opens the file for writing; on failure `damaged` tells a file that is not a valid store from
    // one that cannot be opened for another reason.
    [[nodiscard]] bool open_file(const std::filesystem::path& file, std::string& error, bool& damaged);
    // Loads what a file holds without writing anything beside it.
    [[nodiscard]] bool read_only_load(const std::filesystem::path& file, std::string& error);
    [[nodiscard]] bool load_all(std::string& error);
    void close();
    void write(std::string_view key, const Value& value);
    void erase(std::string_view key);
    // Queues a change (no value: a delete) and writes what is pending; an outage is logged once.
    void commit(std::string_view key, std::optional<Value> value);
    // Writes every pending change in one transaction; false, leaving them pending, on failure.
    bool flush(std::string& error);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::filesystem::path m_path;
    std::map<std::string, Value, std::less<>> m_values;  // mirror of the file, for reads
    // Changes the file does not hold yet (no value: a delete), written in key order.
    std::map<std::string, std::optional<Value>, std::less<>> m_pending;
    Log* m_log = nullptr;
    int m_failed_writes = 0;
    bool m_outage_reported = false;
};

}  // namespace pp
