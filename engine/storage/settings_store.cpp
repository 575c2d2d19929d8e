#include "engine/storage/settings_store.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <system_error>

#include "engine/core/log.h"

namespace pp {

namespace {

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A name beside the store that no file holds yet.
std::filesystem::path aside_name(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + timestamp();
    std::filesystem::path candidate = base;
    for (int n = 2; std::filesystem::exists(candidate); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open_in_memory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& data_dir, Log& log) {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->m_log = &log;
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    const std::filesystem::path file = data_dir / k_file_name;
    std::string error;
    if (ec) {
        log.error("cannot create the data folder " + data_dir.string() + " (" + ec.message() +
                  "): settings are kept in memory for this run only");
        return store;
    }
    if (store->open_file(file, error)) {
        return store;
    }
    store->close();
    // A folder we cannot write to, versus a file that is not a valid store.
    const bool file_exists = std::filesystem::exists(file, ec);
    if (!file_exists) {
        log.error("cannot create the settings store " + file.string() + " (" + error +
                  "): settings are kept in memory for this run only");
        return store;
    }
    const std::filesystem::path aside = aside_name(file);
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        log.error("the settings store " + file.string() + " is damaged (" + error +
                  ") and cannot be moved aside (" + ec.message() +
                  "): settings are kept in memory for this run only");
        return store;
    }
    // Journal files belong to the damaged store; keep them beside it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path side = file.string() + suffix;
        if (std::filesystem::exists(side, ec)) {
            std::filesystem::rename(side, aside.string() + suffix, ec);
        }
    }
    std::string second_error;
    if (!store->open_file(file, second_error)) {
        store->close();
        log.error("the settings store " + file.string() + " was damaged (" + error + ") and was kept as " +
                  aside.string() + "; a fresh store cannot be created (" + second_error +
                  "): settings are kept in memory for this run only");
        return store;
    }
    log.error("the settings store " + file.string() + " was damaged (" + error + "); it was kept as " +
              aside.string() + " and a fresh store was started");
    return store;
}

bool SettingsStore::open_file(const std::filesystem::path& file, std::string& error) {
    m_path = file;
    if (sqlite3_open_v2(file.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // Every acknowledged write must survive a crash: WAL with a sync at each commit.
    if (!exec(m_db, "PRAGMA journal_mode=WAL;", error) || !exec(m_db, "PRAGMA synchronous=FULL;", error)) {
        return false;
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    const int rc = sqlite3_step(check);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool ok = verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
    if (!ok) {
        error = verdict ? reinterpret_cast<const char*>(verdict) : sqlite3_errmsg(m_db);
    }
    sqlite3_finalize(check);
    if (!ok) {
        return false;
    }
    if (!exec(m_db,
              "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, "
              "int_value INTEGER, text_value TEXT);",
              error)) {
        return false;
    }
    if (!load_all(error)) {
        return false;
    }
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO settings (key, int_value, text_value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value, "
                           "text_value = excluded.text_value;",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "DELETE FROM settings WHERE key = ?1;", -1, &m_delete, nullptr) !=
            SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

bool SettingsStore::load_all(std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, int_value, text_value FROM settings;", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    m_values.clear();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int key_len = sqlite3_column_bytes(stmt, 0);
        Value v;
        if (sqlite3_column_type(stmt, 2) == SQLITE_TEXT) {
            v.is_int = false;
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            v.text.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
        } else {
            v.int_value = static_cast<std::int32_t>(sqlite3_column_int64(stmt, 1));
        }
        m_values[std::string(k ? k : "", static_cast<std::size_t>(key_len))] = std::move(v);
    }
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    return true;
}

void SettingsStore::close() {
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_upsert = m_delete = nullptr;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_values.clear();
}

SettingsStore::~SettingsStore() {
    close();
}

void SettingsStore::report_failure(const char* what) {
    ++m_failed_writes;
    if (m_log) {
        m_log->error(std::string("settings store: ") + what + " failed: " + sqlite3_errmsg(m_db));
    }
}

void SettingsStore::write(std::string_view key, const Value& value) {
    m_values[std::string(key)] = value;
    if (!m_db) {
        return;
    }
    sqlite3_reset(m_upsert);
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value.is_int) {
        sqlite3_bind_int64(m_upsert, 2, value.int_value);
        sqlite3_bind_null(m_upsert, 3);
    } else {
        sqlite3_bind_null(m_upsert, 2);
        sqlite3_bind_text(m_upsert, 3, value.text.data(), static_cast<int>(value.text.size()),
                          SQLITE_TRANSIENT);
    }
    if (sqlite3_step(m_upsert) != SQLITE_DONE) {
        report_failure("a write");
    }
    sqlite3_reset(m_upsert);
}

void SettingsStore::erase(std::string_view key) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        m_values.erase(it);
    }
    if (!m_db) {
        return;
    }
    sqlite3_reset(m_delete);
    sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m_delete) != SQLITE_DONE) {
        report_failure("a delete");
    }
    sqlite3_reset(m_delete);
}

std::int32_t SettingsStore::get_int(std::string_view key) const {
    const auto it = m_values.find(key);
    return it != m_values.end() && it->second.is_int ? it->second.int_value : 0;
}

std::string SettingsStore::get_string(std::string_view key) const {
    const auto it = m_values.find(key);
    return it != m_values.end() && !it->second.is_int ? it->second.text : std::string();
}

void SettingsStore::set_int(std::string_view key, std::int32_t value) {
    write(key, Value{true, value, {}});
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    write(key, Value{false, 0, std::string(value)});
}

bool SettingsStore::has_key(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void SettingsStore::delete_key(std::string_view key) {
    erase(key);
}

void SettingsStore::delete_all() {
    std::vector<std::string> keys;
    for (const auto& [k, v] : m_values) {
        keys.push_back(k);
    }
    for (const auto& k : keys) {
        erase(k);
    }
}

std::vector<std::pair<std::string, std::string>> SettingsStore::entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [k, v] : m_values) {
        out.emplace_back(k, v.is_int ? std::to_string(v.int_value) : v.text);
    }
    return out;
}

}  // namespace pp
