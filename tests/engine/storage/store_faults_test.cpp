/*
 * Checks what the settings store does when its disk is full or its files are read-only: it must
 * still open, serve reads and hold new values in memory, log one error line, and leave the files
 * on disk as they were. Each test gets its own temporary folder from the fixture. The full disk is
 * a switch on FaultVfs set through static calls, so it acts on stores that are already open as
 * well as on later ones. The usual path is to write, turn the fault on, change values, turn it
 * off, and then open another store on the same folder to see what really reached the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"
#include "support/fault_vfs.h"

namespace pp {
namespace {

namespace fs = std::filesystem;
using pp::testing::FaultVfs;

// Reads raw bytes, whitespace included, so two results can be compared byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StoreFaults : public ::testing::Test {
  protected:
    StoreFaults() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/pp-faults-XXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    ~StoreFaults() override {
        // The error_code overloads keep the destructor from throwing. Owner rights are added back
        // first because entries cannot be removed from a folder without write permission, and a
        // read-only test may end early on a failed assertion.
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    const fs::path& dir() const { return m_dir; }
    fs::path file() const { return m_dir / SettingsStore::k_file_name; }

    // The folder's file names, sorted: a fault must neither move nor add a file.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            out.push_back(e.path().filename().string());
        }
        // directory_iterator promises no order, hence the sort.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The store is closed when this returns, so callers can snapshot the file straight away. It is
    // declared after the log and therefore destroyed before it. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void write_progress(int level) {
        Log log;
        auto store = SettingsStore::open(m_dir, log);
        ASSERT_TRUE(store->persistent());
        store->set_int("level", level);
        store->set_string("rate", "false");
    }

    // Lives from before the test body until after it, so the stores opened by a test fall within
    // its lifetime. Tests reach it only through the static functions of its class.
    FaultVfs m_vfs;

  private:
    fs::path m_dir;
};

TEST_F(StoreFaults, AFullDiskAtLaunchKeepsTheStoreInPlaceReadsItAndTheNextLaunchFindsTheProgress) {
    write_progress(3);
    const std::string before = read_file(file());

    // Turned on before the store is opened, so that opening itself meets the full disk.
    FaultVfs::set_full(true);
    {
        Log log;
        auto store = SettingsStore::open(dir(), log);
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->get_int("level"), 3);
        EXPECT_EQ(store->get_string("rate"), "false");
        const auto errors = log.texts(LogLevel::Error);
        // Fatal on a mismatch, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("progress is not being saved"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("full"), std::string::npos) << errors[0];
        store->set_int("level", 4);  // played on in memory
        EXPECT_EQ(store->get_int("level"), 4);
    }
    // Guards against an empty pass: if no write had been refused, the checks above would prove
    // nothing about a full disk.
    EXPECT_GT(FaultVfs::refused(), 0) << "the disk was never full for the store";
    FaultVfs::set_full(false);
    // Nothing was set aside, and the store is byte for byte what it was.
    for (const auto& n : names()) {
        EXPECT_EQ(n.find(".damaged"), std::string::npos) << n;
    }
    EXPECT_EQ(read_file(file()), before);

    Log log;
    auto store = SettingsStore::open(dir(), log);
    EXPECT_TRUE(store->persistent());
    // 3 and not 4: the value set during the outage lived only in the first store's memory.
    EXPECT_EQ(store->get_int("level"), 3);
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(StoreFaults, AWriteThatFailsStaysPendingWithOneErrorLineAndIsWrittenOnceTheDiskHasRoom) {
    Log log;
    auto store = SettingsStore::open(dir(), log);
    ASSERT_TRUE(store->persistent());
    store->set_int("level", 2);
    // Stored while there is still room, so that deleting it later is a change the disk has yet to
    // receive.
    store->set_int("gone", 1);

    FaultVfs::set_full(true);
    store->set_int("level", 3);
    store->set_int("coin", 5);
    store->delete_key("gone");
    EXPECT_EQ(store->get_int("level"), 3);
    EXPECT_FALSE(store->has_key("gone"));
    // One pending entry for each changed key: level, coin and gone. A delete counts as a write.
    EXPECT_EQ(store->pending_writes(), 3u);
    EXPECT_EQ(store->failed_writes(), 3);
    EXPECT_FALSE(store->retry_pending());
    ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u) << "one line per outage, not per write";

    FaultVfs::set_full(false);
    EXPECT_TRUE(store->retry_pending());
    EXPECT_EQ(store->pending_writes(), 0u);

    // A second store on the same folder sees the file, not the memory of the first, which is still
    // open.
    Log other_log;
    auto reader = SettingsStore::open(dir(), other_log);
    EXPECT_EQ(reader->get_int("level"), 3);
    EXPECT_EQ(reader->get_int("coin"), 5);
    EXPECT_FALSE(reader->has_key("gone"));

    // A second outage is reported again.
    FaultVfs::set_full(true);
    store->set_int("level", 6);
    FaultVfs::set_full(false);
    // One line from the first outage and one from this. The successful retry in between ended the
    // first outage, so the next failure is news again.
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 2u);
}

TEST_F(StoreFaults, PendingWritesAreWrittenWhenTheStoreCloses) {
    {
        Log log;
        auto store = SettingsStore::open(dir(), log);
        FaultVfs::set_full(true);
        store->set_int("level", 5);
        // There is room again before the scope ends and nobody calls retry_pending, so closing the
        // store has to write the 5.
        FaultVfs::set_full(false);
    }
    Log log;
    EXPECT_EQ(SettingsStore::open(dir(), log)->get_int("level"), 5);
}

TEST_F(StoreFaults, TheEngineRetriesPendingWritesWhileTheGameRuns) {
    EngineOptions options;
    options.seed = 1;
    options.data_dir = dir();
    Engine engine(std::move(options));
    FaultVfs::set_full(true);
    engine.settings().set_int("level", 7);
    engine.simulate(0.5);
    FaultVfs::set_full(false);
    // Still 1 after half a second, since any retry made in that time met the full disk.
    EXPECT_EQ(engine.settings().pending_writes(), 1u);
    engine.simulate(1.5);
    EXPECT_EQ(engine.settings().pending_writes(), 0u);
    // The engine is still alive here, so the value on disk comes from its retry and not from
    // closing its store.
    Log log;
    EXPECT_EQ(SettingsStore::open(dir(), log)->get_int("level"), 7);
}

// Permissions bind only a user other than root: as root the check runs in a child that becomes
// "nobody" first.
struct Lock {
    // Used as the suffix of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    bool folder;  // the folder read-only; otherwise only the store file
};

class ReadOnlyStore : public StoreFaults, public ::testing::WithParamInterface<Lock> {};

TEST_P(ReadOnlyStore, IsReadAndSaysThatProgressIsNotSaved) {
    write_progress(3);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A folder needs its execute bits for files in it to be opened, so the read-only folder keeps
    // them. In the other case the folder is opened to all, because mkdtemp makes it private to its
    // owner and the child may run as another user.
    const fs::perms folder = GetParam().folder
                                 ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                 : fs::perms::all;
    fs::permissions(dir(), folder);

    // Dropping root cannot be undone, so it happens in a child. The child leaves through _exit,
    // which skips the fixture's destructor; otherwise it would delete the folder the parent still
    // checks.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(10);
        }
        Log log;
        auto store = SettingsStore::open(dir(), log);
        if (store->persistent()) {
            _exit(11);
        }
        if (store->get_int("level") != 3) {
            _exit(12);
        }
        const auto errors = log.texts(LogLevel::Error);
        if (errors.size() != 1 || errors[0].find("progress is not being saved") == std::string::npos) {
            _exit(13);
        }
        store->set_int("level", 4);
        _exit(store->get_int("level") == 4 ? 0 : 14);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no user switch, 11 claimed to write, 12 lost the level, "
                                         "13 wrong error lines, 14 lost the value in memory";
    fs::permissions(dir(), fs::perms::owner_all);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    // A reader may leave its -shm beside the store, but nothing is moved or set aside.
    for (const auto& n : names()) {
        EXPECT_EQ(n.find(".damaged"), std::string::npos) << n;
    }
    EXPECT_TRUE(fs::exists(file()));
    Log log;
    // The child's 4 never left its memory, so the file still says 3.
    EXPECT_EQ(SettingsStore::open(dir(), log)->get_int("level"), 3);
}

INSTANTIATE_TEST_SUITE_P(Locks, ReadOnlyStore,
                         ::testing::Values(Lock{"ReadOnlyFolder", true}, Lock{"ReadOnlyFile", false}),
                         [](const ::testing::TestParamInfo<Lock>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
