/*
 * Checks that saved progress survives a launch on a full or read-only disk. SmallDisk mounts a
 * real tmpfs, and a DiskFault row supplies the steps that break it and mend it. The test launches
 * the game three times on one data folder: to save progress, to run with the fault in place, and
 * to read the progress back once the fault is cleared. Mounting needs privileges, so the test
 * skips where it is refused.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/run_game.h"

namespace pp {
namespace {

namespace fs = std::filesystem;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// A small tmpfs of the test's own, so the game meets a really full or really read-only disk.
class SmallDisk {
  public:
    explicit SmallDisk(const fs::path& at) : m_at(at) {
        fs::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0) {
            m_mounted = true;
        } else {
            // errno is turned into text at once, before a later call can change it.
            m_why = std::strerror(errno);
        }
    }
    // MNT_DETACH takes the mount out of the tree even if something still has a file open on it.
    ~SmallDisk() {
        if (m_mounted) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    const std::string& why() const { return m_why; }

    void fill() {
        std::ofstream out(m_at / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Each block is flushed so that a full disk shows up in the stream's state and ends the
        // loop. At 1 MiB, fewer than about 256 blocks of 4096 bytes fit.
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    void free_space() { fs::remove(m_at / "filler"); }
    bool set_read_only(bool read_only) {
        // A remount replaces the flags, so nosuid and nodev are given again; the files on the disk
        // stay.
        const unsigned long flags =
            MS_REMOUNT | MS_NOSUID | MS_NODEV | (read_only ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
        return ::mount("tmpfs", m_at.c_str(), "tmpfs", flags, "size=1m,mode=0755") == 0;
    }

  private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_why;
};

std::size_t error_lines(const std::string& text) {
    std::size_t n = 0;
    for (auto at = text.find("] ERROR "); at != std::string::npos; at = text.find("] ERROR ", at + 1)) {
        ++n;
    }
    return n;
}

struct DiskFault {
    const char* name;
    // Both steps return whether they worked, so a fault that could not be set fails the test
    // instead of passing unnoticed.
    std::function<bool(SmallDisk&)> apply;
    std::function<bool(SmallDisk&)> clear;
};

class StoreOnABadDisk : public ::testing::TestWithParam<DiskFault> {};

TEST_P(StoreOnABadDisk, ALaunchReadsTheProgressSavesNothingAndTheNextLaunchFindsIt) {
    TempDir root;
    // Declared after root, so it is destroyed first and the disk is unmounted before its parent
    // folder goes.
    SmallDisk disk(root.path() / "disk");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why()
                     << "; it takes root): the same cases run on a fault-injecting SQLite VFS in "
                        "test_engine_storage";
    }
    const std::string data = (root.path() / "disk" / "data").string();
    // A returning player on the fourth level.
    const GameRun first = run_game(
        {"--headless", "--seconds", "0", "--data", data, "--set", "firsttime=0", "--set", "level=3"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(GetParam().apply(disk));

    const GameRun bad = run_game({"--headless", "--seconds", "2", "--data", data, "--dump-settings"});
    EXPECT_EQ(bad.status, 0) << bad.err;
    EXPECT_TRUE(bad.has_line("level=3")) << bad.out;
    // Exactly one error line: the player is told, but not again for each setting.
    EXPECT_EQ(error_lines(bad.err), 1u) << bad.err;
    EXPECT_NE(bad.err.find("progress is not being saved"), std::string::npos) << bad.err;
    ASSERT_TRUE(GetParam().clear(disk));
    // The fault lies in the disk, not in the data, so no file may carry the ".damaged" mark.
    for (const auto& e : fs::directory_iterator(data)) {
        EXPECT_EQ(e.path().filename().string().find(".damaged"), std::string::npos) << e.path();
    }

    const GameRun after = run_game({"--headless", "--seconds", "0", "--data", data, "--dump-settings"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(after.has_line("level=3")) << after.out;
    EXPECT_EQ(error_lines(after.err), 0u) << after.err;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreOnABadDisk,
    ::testing::Values(DiskFault{"FullDisk",
                                [](SmallDisk& d) {
                                    // Filling and freeing report nothing, so these steps return
                                    // true; the read-only steps return the result of the remount.
                                    d.fill();
                                    return true;
                                },
                                [](SmallDisk& d) {
                                    d.free_space();
                                    return true;
                                }},
                      DiskFault{"ReadOnlyDisk", [](SmallDisk& d) { return d.set_read_only(true); },
                                [](SmallDisk& d) { return d.set_read_only(false); }}),
    [](const ::testing::TestParamInfo<DiskFault>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
