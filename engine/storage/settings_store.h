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
// folder. A key never written reads as 0 (or ""); every write is durable when the call returns,
// and the writes of a batch are durable together or not at all.
// A file is looked at read-only before anything is written beside it. One that is corrupt, empty
// (the progress it held is gone) or not this game's store (another program's tables, a version
// this game does not know) is set aside under a name of its own (kept beside, never deleted) and
// a fresh store takes its place. A store name that is a symbolic link is never followed: the run
// goes on in memory. Any other failure to open (a full disk, a read-only folder, an I/O error)
// moves no file: what can be read is loaded, read-only if need be, and the run goes on in memory.
// A write that fails during a run stays pending and is written again once the store takes writes
// again. Each case gives one error line saying what happened and why.
class SettingsStore {
  public:
    static constexpr const char* k_file_name = "settings.sqlite3";

    // Opens or creates the store in `data_dir`. Never fails: see the class comment.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& data_dir, Log& log);
    // `log`, when given, gets the warnings of out-of-range reads.
    static std::unique_ptr<SettingsStore> open_in_memory(Log* log = nullptr);
    // The schema version a fresh store is given; a file with another (but 0, the first) is foreign.
    static constexpr int k_schema_version = 1;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // An integer read of a string key, or of a missing key, gives 0. A stored number beyond 32 bits
    // reads as the nearest 32-bit one.
    std::int32_t get_int(std::string_view key) const;
    // An integer read held within [min, max]: a stored value outside gives the nearest bound and one
    // warning line per key and run. The stored value stays until the key is written.
    std::int32_t get_int_in(std::string_view key, std::int32_t min, std::int32_t max) const;
    // A string read of an integer key, or of a missing key, gives "".
    std::string get_string(std::string_view key) const;
    void set_int(std::string_view key, std::int32_t value);
    void set_string(std::string_view key, std::string_view value);
    bool has_key(std::string_view key) const;
    // An integer key's value as stored (it may be past 32 bits), without any warning; nothing for a
    // string key or a missing one.
    std::optional<std::int64_t> stored_int(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    // Changes between begin_batch and the matching end_batch reach the file in one transaction;
    // batches nest, the outermost one writes. Reads see the changes at once.
    void begin_batch() { ++m_batch_depth; }
    void end_batch();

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
        std::int64_t int_value = 0;  // as stored: a foreign writer may have gone past 32 bits
        std::string text;
    };
    SettingsStore() = default;
    enum class FileState { Missing, Empty, Ours, Foreign, Damaged, Unreadable };
    // Looks at an existing file without writing anything beside it; `why` says what was found.
    static FileState inspect(const std::filesystem::path& file, std::string& why);
    // Makes a new, empty store under `file` atomically: it appears whole or not at all.
    [[nodiscard]] static bool create_fresh(const std::filesystem::path& file, std::string& error);
    // Opens a store file that inspect() passed for writing.
    [[nodiscard]] bool open_file(const std::filesystem::path& file, std::string& error);
    // Loads what a file holds without writing anything beside it.
    [[nodiscard]] bool read_only_load(const std::filesystem::path& file, std::string& error);
    [[nodiscard]] bool load_all(std::string& error);
    void close();
    void write(std::string_view key, const Value& value);
    void erase(std::string_view key);
    // Queues a change (no value: a delete) and writes what is pending; an outage is logged once.
    // Outside a batch, also writes what is pending (`queue` false: only that).
    void commit(std::string_view key, std::optional<Value> value, bool queue = true);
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
    int m_batch_depth = 0;
    mutable std::map<std::string, bool, std::less<>> m_range_warned;
    bool m_outage_reported = false;
};

}  // namespace pp
