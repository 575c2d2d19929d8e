#include "engine/storage/settings_store.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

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

// A path as a message shows it: on one line, whatever the command line gave.
std::string shown(const std::filesystem::path& p) {
    return escape_text(p.string(), 400);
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

// A file name as an SQLite URI: the characters a URI gives a meaning to are escaped.
std::string file_uri(const std::filesystem::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (const char ch : file.string()) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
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
        log.error("cannot create the data folder " + shown(data_dir) + " (" + ec.message() +
                  "): progress is not being saved in this run");
        return store;
    }
    bool damaged = false;
    if (store->open_file(file, error, damaged)) {
        return store;
    }
    store->close();
    store->m_values.clear();
    const bool file_exists = std::filesystem::exists(file, ec);
    if (!file_exists) {
        log.error("cannot create the settings store " + shown(file) + " (" + error +
                  "): progress is not being saved in this run");
        return store;
    }
    if (!damaged) {
        // No space, no permission, an I/O error: the file is fine, so nothing is moved and the
        // next launch with the cause gone finds the progress.
        std::string read_error;
        if (store->read_only_load(file, read_error)) {
            log.error("the settings store " + shown(file) + " cannot be written (" + error +
                      "): its settings were read, but progress is not being saved in this run");
        } else {
            store->m_values.clear();
            log.error("the settings store " + shown(file) + " cannot be opened (" + error + "; reading it: " +
                      read_error + "): the run starts on defaults and progress is not being saved");
        }
        return store;
    }
    const std::filesystem::path aside = aside_name(file);
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        log.error("the settings store " + shown(file) + " is damaged (" + error +
                  ") and cannot be moved aside (" + ec.message() +
                  "): progress is not being saved in this run");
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
    bool second_damaged = false;
    if (!store->open_file(file, second_error, second_damaged)) {
        store->close();
        store->m_values.clear();
        log.error("the settings store " + shown(file) + " was damaged (" + error + ") and was kept as " +
                  shown(aside) + "; a fresh store cannot be created (" + second_error +
                  "): progress is not being saved in this run");
        return store;
    }
    log.error("the settings store " + shown(file) + " was damaged (" + error + "); it was kept as " +
              shown(aside) + " and a fresh store was started");
    return store;
}

bool SettingsStore::open_file(const std::filesystem::path& file, std::string& error, bool& damaged) {
    m_path = file;
    damaged = false;
    // Only SQLite's own verdict makes a file damaged; every other failure is the machine's.
    auto failed = [&](const std::string& why) {
        error = why;
        const int code = m_db ? (sqlite3_errcode(m_db) & 0xff) : SQLITE_NOMEM;
        damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        return false;
    };
    if (sqlite3_open_v2(file.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        return failed(m_db ? sqlite3_errmsg(m_db) : "out of memory");
    }
    sqlite3_busy_timeout(m_db, 2000);
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A browser's files live in the page's memory, which has no shared memory for a WAL: a
    // rollback journal, and the page copies the folder to IndexedDB after each commit.
    if (!exec(m_db, "PRAGMA journal_mode=DELETE;", error) || !exec(m_db, "PRAGMA synchronous=FULL;", error)) {
        return failed(error);
    }
#else
    // Every acknowledged write must survive a crash: WAL with a sync at each commit.
    if (!exec(m_db, "PRAGMA journal_mode=WAL;", error) || !exec(m_db, "PRAGMA synchronous=FULL;", error)) {
        return failed(error);
    }
#endif
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) {
        return failed(sqlite3_errmsg(m_db));
    }
    const int rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(check);
        return failed(sqlite3_errmsg(m_db));
    }
    const unsigned char* verdict = sqlite3_column_text(check, 0);
    const bool ok = verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
    if (!ok) {
        error = verdict ? reinterpret_cast<const char*>(verdict) : "the integrity check gave no verdict";
        damaged = true;
    }
    sqlite3_finalize(check);
    if (!ok) {
        return false;
    }
    if (!exec(m_db,
              "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, "
              "int_value INTEGER, text_value TEXT);",
              error)) {
        return failed(error);
    }
    if (!load_all(error)) {
        return failed(error);
    }
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO settings (key, int_value, text_value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value, "
                           "text_value = excluded.text_value;",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "DELETE FROM settings WHERE key = ?1;", -1, &m_delete, nullptr) !=
            SQLITE_OK) {
        return failed(sqlite3_errmsg(m_db));
    }
    return true;
}

bool SettingsStore::read_only_load(const std::filesystem::path& file, std::string& error) {
    const auto attempt = [&](const std::string& name, int flags) {
        bool ok = sqlite3_open_v2(name.c_str(), &m_db, flags | SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                                  nullptr) == SQLITE_OK;
        if (ok) {
            ok = load_all(error);
        } else {
            error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        }
        close();
        return ok;
    };
    if (attempt(file.string(), 0)) {
        return true;
    }
    // A WAL store in a folder that takes no new files cannot even be read the usual way. Without a
    // write-ahead log beside it the file alone holds everything, and SQLite reads it as immutable.
    std::error_code ec;
    const std::filesystem::path wal = file.string() + "-wal";
    if (std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0) {
        return false;
    }
    return attempt(file_uri(file) + "?immutable=1", SQLITE_OPEN_URI);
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
}

SettingsStore::~SettingsStore() {
    // A last try, so an outage that ended before the exit loses nothing.
    retry_pending();
    close();
}

bool SettingsStore::flush(std::string& error) {
    if (m_pending.empty()) {
        return true;
    }
    const bool batch = m_pending.size() > 1;
    if (batch && !exec(m_db, "BEGIN IMMEDIATE;", error)) {
        return false;
    }
    for (const auto& [key, value] : m_pending) {
        sqlite3_stmt* stmt = value ? m_upsert : m_delete;
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value && value->is_int) {
            sqlite3_bind_int64(stmt, 2, value->int_value);
            sqlite3_bind_null(stmt, 3);
        } else if (value) {
            sqlite3_bind_null(stmt, 2);
            sqlite3_bind_text(stmt, 3, value->text.data(), static_cast<int>(value->text.size()),
                              SQLITE_TRANSIENT);
        }
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        if (!done) {
            error = sqlite3_errmsg(m_db);
        }
        sqlite3_reset(stmt);
        if (!done) {
            if (batch) {
                std::string ignored;
                (void)exec(m_db, "ROLLBACK;", ignored);
            }
            return false;
        }
    }
    if (batch && !exec(m_db, "COMMIT;", error)) {
        std::string ignored;
        (void)exec(m_db, "ROLLBACK;", ignored);
        return false;
    }
    const std::size_t saved = m_pending.size();
    m_pending.clear();
#ifdef __EMSCRIPTEN__
    // Written to the page's copy of the folder; the page now writes it through to IndexedDB.
    EM_ASM({
        if (Module.ppPersist) {
            Module.ppPersist();
        }
    });
#endif
    if (m_outage_reported && m_log) {
        m_log->info("settings store: writes reach " + shown(m_path) + " again; " + std::to_string(saved) +
                    " pending change(s) saved");
    }
    m_outage_reported = false;
    return true;
}

bool SettingsStore::retry_pending() {
    if (m_pending.empty()) {
        return true;
    }
    if (!m_db) {
        return false;
    }
    std::string error;
    return flush(error);
}

void SettingsStore::commit(std::string_view key, std::optional<Value> value) {
    if (!m_db) {
        return;
    }
    m_pending.insert_or_assign(std::string(key), std::move(value));
    std::string error;
    if (flush(error)) {
        return;
    }
    ++m_failed_writes;
    if (!m_outage_reported && m_log) {
        m_log->error("settings store " + shown(m_path) + ": a write failed (" + error +
                     "): the new value is kept in memory and written again when the store takes writes");
    }
    m_outage_reported = true;
}

void SettingsStore::write(std::string_view key, const Value& value) {
    m_values.insert_or_assign(std::string(key), value);
    commit(key, value);
}

void SettingsStore::erase(std::string_view key) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        m_values.erase(it);
    }
    commit(key, std::nullopt);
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
