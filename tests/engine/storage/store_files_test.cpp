/*
 * Exercises how SettingsStore treats what it finds in its folder: foreign databases, an empty
 * file, links, a pipe, and numbers too large for an int. StoreFolder gives each test a temporary
 * root with a data folder inside; a test prepares that folder with raw SQLite or file calls, opens
 * the store with a Log, and then checks the values, the logged lines and the files left behind.
 * Stores are often opened in an inner scope so that they are closed before the folder is inspected
 * or opened again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace pp {
namespace {

namespace fs = std::filesystem;

class StoreFolder : public ::testing::Test {
  protected:
    StoreFolder() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/pp-storefiles-XXXXXX";
        m_root = mkdtemp(tmpl);
        fs::create_directories(dir());
    }
    ~StoreFolder() override {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path dir() const { return m_root / "data"; }
    // Beside the data folder but still under the temporary root, so whatever a test puts there is
    // removed with the rest.
    fs::path outside() const { return m_root; }
    fs::path file() const { return dir() / SettingsStore::k_file_name; }
    // Reads in binary so that comparisons are exact. A file that cannot be opened gives an empty
    // string.
    static std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir())) {
            out.push_back(e.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted to be comparable with a
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A database made by someone else, in SQLite's default (rollback) journal mode.
    void make_database(const fs::path& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Closed before returning, so the store under test meets a finished file that no other
        // connection holds.
        sqlite3_close(db);
    }

  private:
    fs::path m_root;
};

// --- files that are not this game's store ------------------------------------------------------

struct Foreign {
    // Becomes the end of the test's name, where GoogleTest accepts no spaces or punctuation.
    const char* name;
    const char* sql;
    const char* reason;  // part of the one error line
};

class ForeignStore : public StoreFolder, public ::testing::WithParamInterface<Foreign> {};

TEST_P(ForeignStore, IsLeftUntouchedSetAsideWithOneLineAndAFreshStoreTakesItsPlace) {
    make_database(file(), GetParam().sql);
    // Taken before the store opens, as the reference for the byte comparison at the end.
    const std::string original = bytes(file());
    {
        // The scope closes the store before the folder is listed. The log is declared first so
        // that it outlives the store that was given it.
        Log log;
        auto store = SettingsStore::open(dir(), log);
        ASSERT_TRUE(store->persistent());
        EXPECT_TRUE(store->entries().empty());
        store->set_int("level", 3);
        const auto errors = log.texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("is not this game's store"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("a fresh store was started"), std::string::npos) << errors[0];
        // Counts lines of every level, so an extra warning or notice beside the one error fails
        // too.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Byte for byte as it was, under a name of its own, and nothing was created beside it.
    std::vector<std::string> aside;
    for (const auto& n : names()) {
        if (n.find(".foreign-") != std::string::npos) {
            aside.push_back(n);
        }
    }
    // A journal file that SQLite had made beside the renamed database would carry the same marker
    // in its name and raise this count.
    ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(names());
    EXPECT_EQ(aside[0].find("-wal"), std::string::npos);
    EXPECT_EQ(aside[0].find("-shm"), std::string::npos);
    EXPECT_EQ(bytes(dir() / aside[0]), original);
    // The next launch finds the new store and says nothing.
    Log log;
    auto store = SettingsStore::open(dir(), log);
    // The 3 was written in the first scope, which shows that the fresh store really reached the
    // disk under the usual name.
    EXPECT_EQ(store->get_int("level"), 3);
    EXPECT_TRUE(log.lines().empty());
}

// The cases come ever closer to the real layout: another table, the right table with a wrong
// column, the right layout with a version of 7, and the right layout with additions. The last
// one's trigger needs a table to write to, and it is that table the error names.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignStore,
    ::testing::Values(
        Foreign{"AnotherProgramsTable", "CREATE TABLE accounts (id INTEGER, name TEXT);",
                "the table \"accounts\""},
        Foreign{"AnOlderLayout", "CREATE TABLE settings (key TEXT PRIMARY KEY, value BLOB);",
                "the column \"value\""},
        Foreign{"ANewerVersion",
                "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT);"
                "PRAGMA user_version=7;",
                "its version is 7"},
        Foreign{"AnExtraTrigger",
                "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT);"
                "CREATE TABLE log (k TEXT);"
                "CREATE TRIGGER t AFTER INSERT ON settings BEGIN INSERT INTO log VALUES (new.key); END;",
                "the table \"log\""}),
    [](const ::testing::TestParamInfo<Foreign>& p) { return std::string(p.param.name); });

TEST_F(StoreFolder, AStoreOfTheFirstLayoutWithoutAVersionIsStillThisGamesStore) {
    // No user_version is set, and SQLite then reports 0. That must be accepted, unlike the 7 among
    // the foreign cases.
    make_database(file(),
                  "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT);"
                  "INSERT INTO settings VALUES ('level', 4, NULL);");
    Log log;
    auto store = SettingsStore::open(dir(), log);
    EXPECT_EQ(store->get_int("level"), 4);
    EXPECT_TRUE(log.lines().empty());
}

// --- an empty file ----------------------------------------------------------------------------

TEST_F(StoreFolder, AnEmptyStoreSaysTheProgressIsGoneAndAFreshOneIsStarted) {
    {
        Log log;
        auto store = SettingsStore::open(dir(), log);
        store->set_int("level", 5);
    }
    // SQLite takes a zero-length file for a valid database without tables, so opening it raises no
    // error by itself; the store has to notice the loss on its own.
    std::ofstream(file(), std::ios::binary | std::ios::trunc).close();
    Log log;
    auto store = SettingsStore::open(dir(), log);
    ASSERT_TRUE(store->persistent());
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is empty, so the progress it held is gone"), std::string::npos) << errors[0];
    // The line also carries the marker of the name under which the empty file was set aside.
    EXPECT_NE(errors[0].find(".empty-"), std::string::npos) << errors[0];
    store->set_int("level", 1);
    EXPECT_EQ(store->get_int("level"), 1);
}

TEST_F(StoreFolder, AFreshStoreIsNeverLeftEmptyOrHalfMade) {
    Log log;
    { auto store = SettingsStore::open(dir(), log); }
    // Made whole under another name and then renamed: no empty file and no leftover is seen.
    EXPECT_GT(fs::file_size(file()), 0u);
    // An exact list, so a leftover temporary file or a journal still there after closing would
    // fail the test.
    EXPECT_EQ(names(), std::vector<std::string>{SettingsStore::k_file_name});
    { auto store = SettingsStore::open(dir(), log); }
    // One log serves both launches: neither making the store nor finding it again may say
    // anything.
    EXPECT_TRUE(log.lines().empty());
}

// --- symbolic links ---------------------------------------------------------------------------

struct Link {
    const char* name;
    const char* link_name;  // the name in the data folder that is a link
    bool target_exists;
};

class LinkedStore : public StoreFolder, public ::testing::WithParamInterface<Link> {};

TEST_P(LinkedStore, IsNotFollowedAndTheRunGoesOnInMemoryWithOneLine) {
    const fs::path target = outside() / "elsewhere.sqlite3";
    if (GetParam().target_exists) {
        make_database(target,
                      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
                      "text_value TEXT); INSERT INTO settings VALUES ('level', 2, NULL);");
    }
    // Read before the store opens, to show later that nothing was written through the link.
    const std::string before = GetParam().target_exists ? bytes(target) : "";
    // Creating a link does not require its target, so the same call makes the dangling cases.
    fs::create_symlink(target, dir() / GetParam().link_name);
    Log log;
    {
        auto store = SettingsStore::open(dir(), log);
        EXPECT_FALSE(store->persistent());
        store->set_int("level", 6);
        // The value is kept for this run although nothing is persistent, so the game can go on.
        EXPECT_EQ(store->get_int("level"), 6);
    }
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is a symbolic link, which is not followed"), std::string::npos) << errors[0];
    // For a dangling link this is the important check: creating a file through the link would have
    // brought the target into being.
    EXPECT_EQ(fs::exists(target), GetParam().target_exists);
    if (GetParam().target_exists) {
        EXPECT_EQ(bytes(target), before);
    }
    // Looks at the link itself and not its target, so a store that replaced the link with a real
    // file would fail here.
    EXPECT_TRUE(fs::is_symlink(dir() / GetParam().link_name));
}

// SQLite names its write-ahead log after the database with -wal added, so the literal in the third
// case has to follow k_file_name if that changes. In that case the store's own name is absent and
// only the log's name is a link.
INSTANTIATE_TEST_SUITE_P(Kinds, LinkedStore,
                         ::testing::Values(Link{"DanglingOutOfTheFolder", SettingsStore::k_file_name, false},
                                           Link{"ToAStoreElsewhere", SettingsStore::k_file_name, true},
                                           Link{"ALogPlantedBesideIt", "settings.sqlite3-wal", false}),
                         [](const ::testing::TestParamInfo<Link>& p) { return std::string(p.param.name); });

TEST_F(StoreFolder, AStoreNameThatIsAPipeIsLeftAloneWithOneLineAndNothingWaitsForIt) {
    // Opening a pipe for reading normally blocks until a writer appears, so a store that opened it
    // before checking the file type would hang this test.
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    Log log;
    auto store = SettingsStore::open(dir(), log);
    EXPECT_FALSE(store->persistent());
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is not a regular file"), std::string::npos) << errors[0];
    EXPECT_EQ(names(), std::vector<std::string>{SettingsStore::k_file_name});
}

// --- numbers past 32 bits -----------------------------------------------------------------------

TEST_F(StoreFolder, ANumberPast32BitsReadsAsTheNearestBoundNotItsLowBits) {
    {
        // Lets the store create its own table and the row for level; closing it then leaves the
        // file to the raw connection below.
        Log log;
        auto store = SettingsStore::open(dir(), log);
        store->set_int("level", 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1, a believable level within 0 to 7. Cutting
    // the number short would therefore go unnoticed; its negative would likewise turn into -1.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE settings SET int_value = 4294967297 WHERE key = 'level';"
                           "INSERT INTO settings VALUES ('low', -4294967297, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Log log;
    auto store = SettingsStore::open(dir(), log);
    // The order of reads matters: the first one for a key produces its warning, and the text
    // checked below names the bounds 0 to 7 given here. The plain read that follows clamps to
    // INT_MAX without a second line.
    EXPECT_EQ(store->get_int_in("level", 0, 7), 7);
    EXPECT_EQ(store->get_int("level"), INT_MAX);
    EXPECT_EQ(store->get_int("low"), INT_MIN);
    const auto warnings = log.texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);  // one per key, however often it is read
    EXPECT_NE(warnings[0].find("\"level\" holds 4294967297, outside 0 to 7: 7 is used"), std::string::npos)
        << warnings[0];
    // Kept as stored until written.
    EXPECT_EQ(store->entries().front(), (std::pair<std::string, std::string>{"level", "4294967297"}));
    // An ordinary write replaces the oversized number, after which the ranged read returns the
    // value itself.
    store->set_int("level", 2);
    EXPECT_EQ(store->get_int_in("level", 0, 7), 2);
}

TEST_F(StoreFolder, ABatchReachesTheFileInOneTransaction) {
    Log log;
    auto store = SettingsStore::open(dir(), log);
    store->begin_batch();
    // Batches nest: two begins need two ends, and only the outer end writes.
    store->begin_batch();
    for (int i = 0; i < 20; ++i) {
        store->set_int("k" + std::to_string(i), i);
    }
    store->end_batch();
    EXPECT_EQ(store->get_int("k19"), 19);  // reads see it at once
    {
        Log other_log;
        // A second store on the same folder sees only what has been committed to the file, which
        // tells buffered values from written ones.
        auto other = SettingsStore::open(dir(), other_log);
        EXPECT_FALSE(other->has_key("k0"));  // the inner end writes nothing
    }
    // Closes the outer batch, so a store opened from here on must find all 20 keys.
    store->end_batch();
    Log other_log;
    auto other = SettingsStore::open(dir(), other_log);
    EXPECT_EQ(other->get_int("k19"), 19);
    EXPECT_EQ(other->entries().size(), 20u);
}

}  // namespace
}  // namespace pp
