/*
 * Keeps settings as key and value pairs in memory and saves each change to one SQLite file. `open`
 * judges the file with `inspect`, then opens it, makes a new one, or moves a bad one aside first;
 * on failure it still returns a store, with `m_db` null, that works from memory alone. Reads look
 * only at `m_values`, which `load_all` fills. A change goes into `m_values`, then through `commit`
 * into `m_pending`, and `flush` writes everything pending. What a failed write leaves in
 * `m_pending` goes out with a later change or from `retry_pending`.
 */
#include "engine/storage/settings_store.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace pp {

namespace {

// UTC rather than local time, in digits and one hyphen, so the text can be part of a file name. It
// has one-second steps, so two calls can give the same name; `aside_name` deals with that.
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

// A name beside the store that no file holds yet, saying why the file was set aside.
std::filesystem::path aside_name(const std::filesystem::path& file, const char* why) {
    const std::string base = file.string() + "." + why + "-" + timestamp();
    std::filesystem::path candidate = base;
    std::error_code ec;
    // `symlink_status` looks at the name itself, so a link that leads nowhere still counts as
    // taken. The first name tried has no number, the next ends in "-2", then "-3".
    for (int n = 2;
         std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found;
         ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

// What SQLite appends to a database's name for its side files. They are found by name alone, so
// they have to move together with the database.
constexpr const char* k_side_suffixes[] = {"-wal", "-shm", "-journal"};

// A file name as an SQLite URI: the characters a URI gives a meaning to are escaped.
std::string file_uri(const std::filesystem::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    // The cast matters: a byte of 0x80 or more may be negative as a plain char and would index
    // outside `hex`. A space (0x20) becomes "%20" and "?" (0x3f) becomes "%3F"; slashes stay, so
    // the path keeps its parts.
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

// Runs one or more statements whose rows nobody needs. `error` is written only on failure, and the
// message SQLite allocated is copied before it is freed.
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

// No database is opened, so `m_db` stays null and `commit` returns at once: settings last as long
// as the object.
std::unique_ptr<SettingsStore> SettingsStore::open_in_memory(Log* log) {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->m_log = log;
    return store;
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& data_dir, Log& log) {
    namespace fs = std::filesystem;
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->m_log = &log;
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    const fs::path file = data_dir / k_file_name;
    store->m_path = file;
    std::string error;
    if (ec) {
        log.error("cannot create the data folder " + shown(data_dir) + " (" + ec.message() +
                  "): progress is not being saved in this run");
        return store;
    }
    // A link could point anywhere, also out of the data folder: it is neither followed nor touched.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path name = file.string() + suffix;
        // This has to come before the `fs::status` call below, which follows links and would
        // report on the target instead.
        if (fs::is_symlink(fs::symlink_status(name, ec))) {
            log.error("the settings store " + shown(name) +
                      " is a symbolic link, which is not followed: progress is not being saved in this "
                      "run (put the store itself there, or point --data at the folder the link leads to)");
            return store;
        }
    }
    const fs::file_type type = fs::status(file, ec).type();
    if (type != fs::file_type::regular && type != fs::file_type::not_found) {
        // A folder, a pipe or a device: opening one could block, and nothing of it is a store.
        log.error("the settings store " + shown(file) +
                  " is not a regular file: it is left alone and progress is not being saved in this run");
        return store;
    }
    std::string why;
    const FileState state = inspect(file, why);
    if (state == FileState::Missing) {
        if (!create_fresh(file, error) || !store->open_file(file, error)) {
            // `open_file` can fail with the connection open and the rows already loaded. Both are
            // undone, so the run starts on defaults and `commit` sees no database.
            store->close();
            store->m_values.clear();
            log.error("cannot create the settings store " + shown(file) + " (" + error +
                      "): progress is not being saved in this run");
        }
        return store;
    }
    // An unreadable file gets the normal open too, since the cause may be a passing one such as a
    // lock. It is never moved aside, because nothing has shown its content to be bad.
    if (state == FileState::Ours || state == FileState::Unreadable) {
        if (store->open_file(file, error)) {
            return store;
        }
        store->close();
        store->m_values.clear();
        // No space, no permission, an I/O error: the file is fine, so nothing is moved and the
        // next launch with the cause gone finds the progress.
        std::string read_error;
        // `read_only_load` closes its connection again, so `m_db` is null afterwards: the loaded
        // values can be read and changed in memory, and no write is attempted.
        if (store->read_only_load(file, read_error)) {
            log.error("the settings store " + shown(file) + " cannot be written (" + error +
                      "): its settings were read, but progress is not being saved in this run");
        } else {
            // A load that broke off midway may have left some rows behind; half a set of settings
            // would be worse than defaults.
            store->m_values.clear();
            log.error("the settings store " + shown(file) + " cannot be opened (" + error + "; reading it: " +
                      read_error + "): the run starts on defaults and progress is not being saved");
        }
        return store;
    }
    // Only Empty, Foreign and Damaged get this far, so the last branch means Damaged. The word
    // becomes part of the name the file is kept under.
    const char* kind = state == FileState::Empty     ? "empty"
                       : state == FileState::Foreign ? "foreign"
                                                     : "damaged";
    const std::string what = state == FileState::Empty     ? "is empty, so the progress it held is gone"
                             : state == FileState::Foreign ? "is not this game's store (" + why + ")"
                                                           : "is damaged (" + why + ")";
    const fs::path aside = aside_name(file, kind);
    // The move has to succeed before a fresh store is made, because the rename at the end of
    // `create_fresh` would replace whatever still has this name.
    fs::rename(file, aside, ec);
    if (ec) {
        log.error("the settings store " + shown(file) + " " + what + " and cannot be moved aside (" +
                  ec.message() + "): progress is not being saved in this run");
        return store;
    }
    // Journal files belong to the old file; keep them beside it.
    for (const char* suffix : k_side_suffixes) {
        const fs::path side = file.string() + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) {
            // The suffix goes after the whole new name, so SQLite still matches the journal to its
            // database if the kept file is opened later.
            fs::rename(side, aside.string() + suffix, ec);
        }
    }
    if (!create_fresh(file, error) || !store->open_file(file, error)) {
        store->close();
        store->m_values.clear();
        log.error("the settings store " + shown(file) + " " + what + "; it was kept as " + shown(aside) +
                  ", but a fresh store cannot be created (" + error +
                  "): progress is not being saved in this run");
        return store;
    }
    // Logged as an error although the run now saves normally: the player's earlier progress is no
    // longer in use.
    log.error("the settings store " + shown(file) + " " + what + "; it was kept as " + shown(aside) +
              " and a fresh store was started");
    return store;
}

// Sorts the file into one of the states `open` acts on. The checks run from the cheapest to the
// most specific, and `why` is filled whenever SQLite or the content decides against the file.
SettingsStore::FileState SettingsStore::inspect(const std::filesystem::path& file, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found) {
        return FileState::Missing;
    }
    // Tested before SQLite sees the file, because SQLite accepts a file of zero bytes as a valid
    // database with no tables and every later check would pass.
    if (fs::file_size(file, ec) == 0 && !ec) {
        return FileState::Empty;
    }
    // A store closed cleanly has no journal beside it; read as immutable, SQLite then creates no
    // side file. A journal left by a crash holds the last writes (or what undoes a torn one), so
    // that file is read the usual way.
    const bool has_journal =
        fs::exists(file.string() + "-wal", ec) || fs::exists(file.string() + "-journal", ec);
    const std::string name = file_uri(file) + (has_journal ? "?mode=ro" : "?mode=ro&immutable=1");
    sqlite3* db = nullptr;
    // Ours is the starting assumption; only a call of `verdict` changes it.
    FileState state = FileState::Ours;
    auto verdict = [&](FileState s, std::string text) {
        state = s;
        why = std::move(text);
    };
    auto sqlite_failed = [&] {
        // The low byte is the primary result code; extended codes add detail above it. A read
        // error of 266 gives 266 & 255 = 10, the general I/O error, which counts as Unreadable and
        // so leaves the file where it is.
        const int code = sqlite3_errcode(db) & 0xff;
        verdict(code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? FileState::Damaged : FileState::Unreadable,
                sqlite3_errmsg(db));
    };
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, to carry the message,
        // and it must be closed as well. It is null only when there was no memory for it.
        if (db) {
            sqlite_failed();
        } else {
            verdict(FileState::Unreadable, "out of memory");
        }
        sqlite3_close_v2(db);
        return state;
    }
    // True only when every row was read and `row` accepted each one. That lets the checks below be
    // chained with &&, so a later one cannot overwrite the verdict of an earlier one.
    auto query = [&](const char* sql, const std::function<bool(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite_failed();
            return false;
        }
        int rc = SQLITE_OK;
        bool go_on = true;
        while (go_on && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            go_on = row(stmt);
        }
        // When `row` stopped the loop, `rc` is still SQLITE_ROW and `row` has given its own
        // verdict; only a stop by SQLite itself is reported here.
        if (go_on && rc != SQLITE_DONE) {
            sqlite_failed();
        }
        sqlite3_finalize(stmt);
        return go_on && rc == SQLITE_DONE;
    };
    auto text = [](sqlite3_stmt* stmt, int column) {
        // SQL NULL comes back as a null pointer, which std::string must not be built from.
        const unsigned char* t = sqlite3_column_text(stmt, column);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    const bool checked = query("PRAGMA quick_check;", [&](sqlite3_stmt* stmt) {
        const std::string result = text(stmt, 0);
        if (result != "ok") {
            verdict(FileState::Damaged, result.empty() ? "the integrity check gave no verdict" : result);
            return false;
        }
        return true;
    });
    if (checked) {
        query("PRAGMA user_version;",
              [&](sqlite3_stmt* stmt) {
                  const auto version = sqlite3_column_int64(stmt, 0);
                  // Zero is what SQLite reports for a database that never set a version, so such a
                  // file is left to the table checks below.
                  if (version != 0 && version != k_schema_version) {
                      verdict(FileState::Foreign, "its version is " + std::to_string(version) +
                                                      ", this game's is " + std::to_string(k_schema_version));
                      return false;
                  }
                  return true;
              }) &&
            query("SELECT type, name FROM sqlite_master;",
                  [&](sqlite3_stmt* stmt) {
                      const std::string type = text(stmt, 0);
                      const std::string object = text(stmt, 1);
                      // SQLite makes the index itself for the TEXT primary key, so it belongs to
                      // every such table. A database without any table passes too, and `open_file`
                      // then adds the table.
                      if ((type == "table" && object == "settings") ||
                          (type == "index" && object == "sqlite_autoindex_settings_1")) {
                          return true;
                      }
                      verdict(FileState::Foreign, "it holds the " + type + " " + quote_text(object));
                      return false;
                  }) &&
            query("PRAGMA table_info(settings);", [&](sqlite3_stmt* stmt) {
                // Column 1 of each row is the name of a table column. If the table does not exist
                // there are no rows, which counts as accepted.
                const std::string column = text(stmt, 1);
                if (column != "key" && column != "int_value" && column != "text_value") {
                    verdict(FileState::Foreign, "its settings table has the column " + quote_text(column));
                    return false;
                }
                return true;
            });
    }
    sqlite3_close_v2(db);
    return state;
}

// Builds the store under a temporary name and renames it once complete, so a crash midway leaves
// no half-made file under the real name.
bool SettingsStore::create_fresh(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path building = file.string() + ".new";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(building.string() + suffix, ec);  // a start that was cut short; never a store
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(
                  building.c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
                  nullptr) == SQLITE_OK;
    if (!ok) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
    }
    // Made in SQLite's default journal, which syncs the file at the commit: once closed, the file
    // alone is the store. Its journal mode is open_file's to set, as for any store.
    ok = ok && exec(db,
                    ("PRAGMA synchronous=FULL; PRAGMA user_version=" + std::to_string(k_schema_version) +
                     "; CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, "
                     "int_value INTEGER, text_value TEXT);")
                        .c_str(),
                    error);
    // Closed before the rename, so no connection is left working under the old name. The test of
    // `ok` keeps an earlier error message from being replaced.
    if (sqlite3_close_v2(db) != SQLITE_OK && ok) {
        error = "cannot close the new store";
        ok = false;
    }
    if (ok) {
        // On POSIX systems a rename within one folder is atomic: the name leads to the whole new
        // file or to what was there before.
        fs::rename(building, file, ec);
        if (ec) {
            error = ec.message();
            ok = false;
        }
    }
    if (!ok) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            fs::remove(building.string() + suffix, ec);
        }
        return false;
    }
    // The new name is durable once the folder is synced.
    const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened for syncing does not count as a failure, since the store
    // itself is already in place.
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Opens the file for writing, loads it and prepares the statements `flush` uses. When it returns
// false, `m_db` and `m_values` may be partly set, and the caller has to call `close` and clear the
// values.
bool SettingsStore::open_file(const std::filesystem::path& file, std::string& error) {
    m_path = file;
    auto failed = [&](const std::string& why) {
        error = why;
        return false;
    };
    // The file was looked at already: it exists and is a store (or could not be read).
    if (sqlite3_open_v2(file.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        return failed(m_db ? sqlite3_errmsg(m_db) : "out of memory");
    }
    // Waits up to two seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // SQLite quietly falls back to a read-only connection when the file may not be written, so a
    // successful open alone does not prove that changes can be saved.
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
    if (!exec(m_db,
              "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, "
              "int_value INTEGER, text_value TEXT);",
              error)) {
        return failed(error);
    }
    if (!load_all(error)) {
        return failed(error);
    }
    // Prepared once and reused for each write; the table must exist by now or preparing fails. The
    // update sets both value columns, so a key that changes from an integer to a string does not
    // keep its old integer.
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
        // The message above is copied first, as it belongs to the connection. Closing after each
        // attempt lets the second one reuse `m_db`, and leaves it null at the end.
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
    // An immutable read ignores the write-ahead log, so with a log that holds data it would bring
    // back older values. The error of the first attempt then stands.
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
        // Taken after `sqlite3_column_text`, so it is the length of the UTF-8 text. Using it
        // instead of a terminator keeps keys and values that contain a zero byte whole.
        const int key_len = sqlite3_column_bytes(stmt, 0);
        Value v;
        // The text column decides the kind: a row with text is a string, even an empty one, and
        // any other row is read as an integer, where NULL gives 0.
        if (sqlite3_column_type(stmt, 2) == SQLITE_TEXT) {
            v.is_int = false;
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            v.text.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
        } else {
            v.int_value = sqlite3_column_int64(stmt, 1);
        }
        m_values[std::string(k ? k : "", static_cast<std::size_t>(key_len))] = std::move(v);
    }
    // The loop also ends on an error, and then `m_values` holds only the rows read so far; callers
    // clear it.
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    return true;
}

// Can be called repeatedly, as happens when a failed open is followed by the destructor: SQLite
// accepts null here, and the pointers are reset. Statements go first because they belong to the
// connection.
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

// Writes all pending changes or none. On failure `m_pending` is left as it was, so the same call
// can be made again. With changes pending, `m_db` must be open; both callers check that.
bool SettingsStore::flush(std::string& error) {
    if (m_pending.empty()) {
        return true;
    }
    // A single statement is a transaction of its own, so only two or more changes need an explicit
    // one. IMMEDIATE takes the write lock at the start, so a lock held elsewhere shows before
    // anything is changed.
    const bool batch = m_pending.size() > 1;
    if (batch && !exec(m_db, "BEGIN IMMEDIATE;", error)) {
        return false;
    }
    for (const auto& [key, value] : m_pending) {
        sqlite3_stmt* stmt = value ? m_upsert : m_delete;
        // SQLite refuses new bindings on a statement that has run and was not reset. A reset keeps
        // the old bindings, so each parameter the statement uses is bound again for every change.
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value && value->is_int) {
            // Exactly one of the two value columns is filled; `load_all` tells integers from
            // strings by that.
            sqlite3_bind_int64(stmt, 2, value->int_value);
            sqlite3_bind_null(stmt, 3);
        } else if (value) {
            sqlite3_bind_null(stmt, 2);
            sqlite3_bind_text(stmt, 3, value->text.data(), static_cast<int>(value->text.size()),
                              SQLITE_TRANSIENT);
        }
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        if (!done) {
            // Copied before the ROLLBACK below, which would replace the connection's message.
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
    // A failed commit can leave the transaction open, and the next BEGIN would then fail, so it is
    // rolled back.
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
    // Only an outage that was reported gets this message, so ordinary writes stay out of the log.
    if (m_outage_reported && m_log) {
        m_log->info("settings store: writes reach " + shown(m_path) + " again; " + std::to_string(saved) +
                    " pending change(s) saved");
    }
    m_outage_reported = false;
    return true;
}

// True means nothing is left to write. Unlike `commit`, a failure here is neither counted nor
// logged.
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

void SettingsStore::end_batch() {
    // Batches nest and only the outermost end writes: after two begins, the first end takes the
    // depth from 2 to 1 and the second from 1 to 0, which flushes. An end without a begin does
    // nothing. With `queue` false, the empty key is not used.
    if (m_batch_depth > 0 && --m_batch_depth == 0) {
        commit({}, std::nullopt, false);
    }
}

void SettingsStore::commit(std::string_view key, std::optional<Value> value, bool queue) {
    // Without a database nothing is queued, so `m_pending` does not grow through a run that cannot
    // save.
    if (!m_db) {
        return;
    }
    if (queue) {
        // One entry per key, and the latest change wins: setting a key to 1, 2 and 3 within a
        // batch writes only 3. An empty value stands for a deletion.
        m_pending.insert_or_assign(std::string(key), std::move(value));
    }
    if (m_batch_depth > 0 || m_pending.empty()) {
        return;
    }
    std::string error;
    if (flush(error)) {
        return;
    }
    // The changes stay pending, so the next one takes them along: if A fails and B follows, both
    // are written in one transaction.
    ++m_failed_writes;
    // One message per outage, however many writes fail; `flush` clears the flag once a write
    // succeeds.
    if (!m_outage_reported && m_log) {
        m_log->error("settings store " + shown(m_path) + ": a write failed (" + error +
                     "): the new value is kept in memory and written again when the store takes writes");
    }
    m_outage_reported = true;
}

void SettingsStore::write(std::string_view key, const Value& value) {
    // Memory is changed first, so a read gives the new value even inside a batch or while the disk
    // refuses writes.
    m_values.insert_or_assign(std::string(key), value);
    commit(key, value);
}

void SettingsStore::erase(std::string_view key) {
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        m_values.erase(it);
    }
    // Queued even if the key is not in memory; deleting a row that does not exist succeeds in SQL.
    commit(key, std::nullopt);
}

std::int32_t SettingsStore::get_int(std::string_view key) const {
    // Stored integers have 64 bits, so the full 32-bit range still acts as a limit: 3000000000
    // reads as 2147483647, with a warning.
    return get_int_in(key, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max());
}

std::int32_t SettingsStore::get_int_in(std::string_view key, std::int32_t min, std::int32_t max) const {
    const auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.is_int) {
        // A missing key or a string counts as 0, moved into the range without a warning: for 1 to
        // 5 the result is 1. `min` must not be above `max`, as `std::clamp` requires.
        return std::clamp<std::int32_t>(0, min, max);
    }
    const std::int64_t stored = it->second.int_value;
    // Clamped in 64 bits before narrowing. For a range of 0 to 100, a stored 3000000000 gives 100;
    // narrowed first it would wrap to -1294967296 and give 0.
    const auto used = static_cast<std::int32_t>(std::clamp<std::int64_t>(stored, min, max));
    // Warns once per key for the life of the store, even if a later read uses another range. The
    // stored value itself is not changed.
    if (used != stored && m_log && !m_range_warned[std::string(key)]) {
        m_range_warned[std::string(key)] = true;
        m_log->warning("the stored setting " + quote_text(key) + " holds " + std::to_string(stored) +
                       ", outside " + std::to_string(min) + " to " + std::to_string(max) + ": " +
                       std::to_string(used) + " is used until the game writes it");
    }
    return used;
}

std::string SettingsStore::get_string(std::string_view key) const {
    const auto it = m_values.find(key);
    // An integer under this key gives an empty string, not its digits.
    return it != m_values.end() && !it->second.is_int ? it->second.text : std::string();
}

void SettingsStore::set_int(std::string_view key, std::int32_t value) {
    write(key, Value{true, value, {}});
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    write(key, Value{false, 0, std::string(value)});
}

// The integer as stored, neither clamped nor narrowed; unlike `get_int`, it tells a missing key or
// a string from a stored 0.
std::optional<std::int64_t> SettingsStore::stored_int(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.is_int) {
        return std::nullopt;
    }
    return it->second.int_value;
}

bool SettingsStore::has_key(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void SettingsStore::delete_key(std::string_view key) {
    erase(key);
}

void SettingsStore::delete_all() {
    // The keys are copied first because `erase` removes entries from `m_values`, which would
    // invalidate a loop running over it. Outside a batch each key is committed separately.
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
        // The kind is lost here: the integer 5 and the string "5" give the same text.
        out.emplace_back(k, v.is_int ? std::to_string(v.int_value) : v.text);
    }
    return out;
}

}  // namespace pp
