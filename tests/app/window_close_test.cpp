/*
 * Starts the game in a real window as a child process, asks it to quit with SIGTERM, and checks
 * its exit status, output and stored settings. A second, headless run on the same data folder then
 * shows that the values outlived the first process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/run_game.h"

namespace pp {
namespace {

// Closing the window (the desktop's close button, or a terminate signal, which SDL turns into
// the same quit request) ends the run normally: exit 0, the end-of-run output, the store kept.
TEST(WindowClose, ClosingTheWindowEndsTheRunCleanlyWithTheStoreIntact) {
    if (!testing::own_display()) {
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
    testing::TempDir dir;
    const std::string out_path = (dir.path() / "out.txt").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The redirected standard output survives the exec, so the game writes into the file.
        dup2(fd, 1);
        std::string bin = PP_GAME_BINARY;
        std::vector<std::string> args{bin,           "--scene",        "0",          "--data",
                                      dir.str(),     "--set-string",   "probe=kept", "--set",
                                      "probe_int=7", "--dump-settings"};
        // These pointers lead into the strings of args, which must stay unchanged until the exec.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // Reached only when the exec fails; it leaves without running the test program's own exit
        // handlers.
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of closing";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out_path);
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(out.find("probe=kept\n"), std::string::npos) << out;

    // Sets no values itself, so both can come only from the store.
    const auto again = testing::run_game(
        {"--headless", "--scene", "0", "--data", dir.str(), "--seconds", "0", "--dump-settings"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(again.has_line("probe=kept")) << again.out;
    EXPECT_TRUE(again.has_line("probe_int=7")) << again.out;
    EXPECT_EQ(again.err.find("ERROR"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace pp
