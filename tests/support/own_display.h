#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace pp::testing {

// Gives this test process an X server of its own (Xvfb), started on first use: tests then run side
// by side, each window alone on its screen, with no other test's window taking its focus or its
// pointer. The server lives as long as the process: a shell keeps it and ends it when the pipe
// from this process closes, at exit or at a crash alike. Without Xvfb the display the suite was
// started with (if any) is used. True when DISPLAY then names a server.
inline bool own_display() {
    static std::mutex mutex;
    static bool started = false;
    std::lock_guard lock(mutex);
    if (started) {
        return true;
    }
    int life[2];
    int number[2];
    if (pipe2(life, O_CLOEXEC) != 0) {
        return std::getenv("DISPLAY") != nullptr;
    }
    if (pipe2(number, O_CLOEXEC) != 0) {
        close(life[0]);
        close(life[1]);
        return std::getenv("DISPLAY") != nullptr;
    }
    // Xvfb picks a free display itself and writes its number to fd 3; the shell drops its copy of
    // that pipe so a server that fails to start shows as an end of file.
    static const char* const script =
        "exec >/dev/null 2>&1; command -v Xvfb >/dev/null || exit 1; "
        "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null & x=$!; "
        "exec 3>&-; read -r _; kill $x; wait $x";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(life[0], 0);
        dup2(number[1], 3);
        execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(life[0]);
    close(number[1]);
    std::string text;
    if (pid > 0) {
        pollfd p{number[0], POLLIN, 0};
        char buf[16];
        while (text.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
            const ssize_t n = read(number[0], buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(number[0]);
    if (text.find('\n') == std::string::npos) {
        close(life[1]);  // the shell, if any, ends
        if (pid > 0) {
            waitpid(pid, nullptr, 0);
        }
        return std::getenv("DISPLAY") != nullptr;
    }
    // life[1] stays open, and out of every child the tests start, until the process ends.
    setenv("DISPLAY", (":" + text.substr(0, text.find('\n'))).c_str(), 1);
    unsetenv("XAUTHORITY");
    started = true;
    return true;
}

}  // namespace pp::testing
