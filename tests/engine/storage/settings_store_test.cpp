/*
 * Tests the settings store, mostly on real files. Values have to survive closing and reopening as
 * well as the killing of the writing process, and a damaged file has to be kept aside while a new
 * store takes over. The usual path is to write in an inner block, whose end closes the store, and
 * then to open the same folder again. TempDir, Log and store are declared in that order, so the
 * store is destroyed first and the folder is removed last.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace pp {
namespace {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so it needs an array of its own and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pp-store-XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SettingsStore, ValuesPersistAcrossReopeningAndMissingKeysReadZero) {
    TempDir dir;
    Log log;
    {
        auto store = SettingsStore::open(dir.path(), log);
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(store->get_int("level"), 0);
        EXPECT_EQ(store->get_string("rate"), "");
        EXPECT_FALSE(store->has_key("level"));
        store->set_int("level", 3);
        store->set_int("live", -2);
        store->set_string("rate", "false");
        store->set_int("gone", 1);
        store->delete_key("gone");
        store->set_int("max", INT32_MAX);
        store->set_int("min", INT32_MIN);
    }
    auto store = SettingsStore::open(dir.path(), log);
    EXPECT_EQ(store->get_int("level"), 3);
    EXPECT_EQ(store->get_int("live"), -2);
    EXPECT_EQ(store->get_string("rate"), "false");
    EXPECT_FALSE(store->has_key("gone"));
    EXPECT_EQ(store->get_int("max"), INT32_MAX);
    EXPECT_EQ(store->get_int("min"), INT32_MIN);
    // Reads across kinds answer like a missing key.
    EXPECT_EQ(store->get_int("rate"), 0);
    EXPECT_EQ(store->get_string("level"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsStore, AKeyChangesKindWhenWrittenAgain) {
    auto store = SettingsStore::open_in_memory();
    store->set_string("k", "text");
    // The second write replaces the text, so one entry is left and reading it as a string answers
    // like a missing key.
    store->set_int("k", 5);
    EXPECT_EQ(store->get_int("k"), 5);
    EXPECT_EQ(store->get_string("k"), "");
    const auto e = store->entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].second, "5");
}

TEST(SettingsStore, KeysAndValuesOfAnyContentComeBackExactly) {
    TempDir dir;
    Log log;
    // Quotes and statement text have to be stored as plain data. The two strings with a zero byte
    // are given their lengths, 10 and 3, because the constructor would otherwise stop at that
    // byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"it's", "a 'quoted' \"value\""},
        {"'); DROP TABLE settings; --", "still here"},
        {"ключ", "значение ✓ 日本語"},
        {std::string(10000, 'k'), std::string(100000, 'v')},
        {std::string("nul\0inside", 10), std::string("a\0b", 3)},
        {"", "empty key"},
        {"empty value", ""},
    };
    {
        auto store = SettingsStore::open(dir.path(), log);
        for (const auto& [k, v] : cases) {
            store->set_string(k, v);
        }
    }
    auto store = SettingsStore::open(dir.path(), log);
    for (const auto& [k, v] : cases) {
        EXPECT_TRUE(store->has_key(k)) << k.substr(0, 20);
        EXPECT_EQ(store->get_string(k), v) << k.substr(0, 20);
    }
    EXPECT_EQ(store->entries().size(), cases.size());
}

TEST(SettingsStore, EntriesAreSortedByKey) {
    auto store = SettingsStore::open_in_memory();
    store->set_int("skin1", 0);
    store->set_int("coin", 4);
    store->set_string("rate", "false");
    const auto e = store->entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], (std::pair<std::string, std::string>{"coin", "4"}));
    EXPECT_EQ(e[1].first, "rate");
    EXPECT_EQ(e[2].first, "skin1");
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsKeptAsideAndAFreshStoreStartsWithOneErrorLine) {
    TempDir dir;
    Log log;
    const fs::path file = dir.path() / SettingsStore::k_file_name;
    {
        auto store = SettingsStore::open(dir.path(), log);
        // The values alone come to 200 * 200 = 40000 bytes, which gives the scribbling below many
        // pages to hit.
        for (int i = 0; i < 200; ++i) {
            store->set_string("key" + std::to_string(i), std::string(200, 'x'));
        }
    }
    GetParam().apply(file);
    // Taken after the damage and before reopening, to prove below that the file set aside was not
    // altered.
    const std::string damaged_bytes = read_file(file);

    auto store = SettingsStore::open(dir.path(), log);
    ASSERT_TRUE(store->persistent());
    EXPECT_FALSE(store->has_key("key1"));
    store->set_int("level", 2);
    EXPECT_EQ(store->get_int("level"), 2);

    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The old file is kept, never deleted, under the name the error line gives.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string n = entry.path().filename().string();
        // Side files ending in -wal and -shm may carry the same mark in their names, so they are
        // left out of the count.
        if (n.find(".damaged-") != std::string::npos && n.find("-wal") == std::string::npos &&
            n.find("-shm") == std::string::npos) {
            aside.push_back(entry.path());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
    EXPECT_EQ(read_file(aside[0]), damaged_bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore,
                         ::testing::Values(Damage{"NotADatabase",
                                                  [](const fs::path& f) {
                                                      // The write-ahead log goes too, so no good pages are
                                                      // left beside the replaced file; if there is none,
                                                      // remove just returns false.
                                                      fs::remove(f.string() + "-wal");
                                                      std::ofstream(f, std::ios::binary | std::ios::trunc)
                                                          << "this is no store at all";
                                                  }},
                                           Damage{"ScribbledPages",
                                                  [](const fs::path& f) {
                                                      // Checkpointed on close, so the pages are in the main
                                                      // file.
                                                      std::fstream io(
                                                          f, std::ios::binary | std::ios::in | std::ios::out);
                                                      std::mt19937 rng(5);
                                                      // Starts after the first 4096 bytes, so the head of
                                                      // the file stays intact and the damage has to be
                                                      // found further in. Every 97th byte up to 49152 is
                                                      // overwritten, 465 in all, and the fixed seed makes
                                                      // them the same on each run.
                                                      for (std::streamoff at = 4096; at < 4096 * 12;
                                                           at += 97) {
                                                          io.seekp(at);
                                                          io.put(static_cast<char>(rng()));
                                                      }
                                                  }},
                                           Damage{"TruncatedHeader",
                                                  [](const fs::path& f) {
                                                      // Read before the stream is opened, since trunc
                                                      // empties the file.
                                                      const std::string bytes = read_file(f);
                                                      std::ofstream(f, std::ios::binary | std::ios::trunc)
                                                          << bytes.substr(0, 60);
                                                  }}),
                         [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST(SettingsStore, AnUnwritableFolderGivesAnInMemoryStoreWithOneErrorLine) {
    TempDir dir;
    // A folder below a regular file cannot be made, even by root.
    std::ofstream(dir.path() / "plain-file") << "x";
    Log log;
    auto store = SettingsStore::open(dir.path() / "plain-file" / "data", log);
    EXPECT_FALSE(store->persistent());
    store->set_int("level", 4);
    EXPECT_EQ(store->get_int("level"), 4);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
}

// A child process writes in a loop and acknowledges each write through a pipe once the call has
// returned; it is killed at a random moment. Every acknowledged write must be in the store.
TEST(SettingsStore, NoAcknowledgedWriteIsLostWhenTheWriterIsKilled) {
    // One folder serves all rounds, so later ones open a store that earlier kills have left
    // behind; the round number in the keys keeps their writes apart.
    TempDir dir;
    std::mt19937 rng(2024);
    int total_acked = 0;
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log log;
            auto store = SettingsStore::open(dir.path(), log);
            for (int i = 0;; ++i) {
                const std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
                store->set_int(key, i);
                store->set_string("last", key);
                // Sent only after both writes have returned. A single int fits in one atomic pipe
                // write, so a kill cannot leave half a number behind.
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                    // _exit skips the exit handlers and unflushed buffers that fork copied from
                    // the parent.
                    _exit(1);
                }
            }
        }
        // Otherwise the parent would hold a write end itself, and the read loop below would wait
        // forever instead of meeting the end of the pipe.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 120));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so it cannot still be writing when the store is
        // reopened.
        waitpid(pid, &status, 0);
        // Stays -1 when the kill comes before the first acknowledgement; the check loop is then
        // empty and the total grows by 0.
        int acked = -1;
        // Numbers arrive in order, so the last one read is the highest, and those already in the
        // pipe outlive their writer.
        for (int i; read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i);) {
            acked = i;
        }
        close(fds[0]);

        Log log;
        auto store = SettingsStore::open(dir.path(), log);
        ASSERT_TRUE(store->persistent()) << "round " << round;
        ASSERT_TRUE(log.texts(LogLevel::Error).empty()) << "round " << round;
        // A write after the last acknowledged one may or may not have landed, so it is not
        // checked.
        for (int i = 0; i <= acked; ++i) {
            ASSERT_EQ(store->get_int("r" + std::to_string(round) + "-" + std::to_string(i)), i)
                << "round " << round << " write " << i << " of " << acked;
        }
        total_acked += acked + 1;
    }
    EXPECT_GT(total_acked, 12);  // the writer got going in the rounds
}

}  // namespace
}  // namespace pp
