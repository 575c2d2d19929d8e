#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/own_display.h"

namespace pp::testing {

struct GameRun {
    int status = -1;
    std::string out;
    std::string err;
    // The stdout lines, without line ends.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::string line;
        for (char c : out) {
            if (c == '\n') {
                v.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) {
            v.push_back(line);
        }
        return v;
    }
    bool has_line(const std::string& l) const {
        for (const auto& x : lines()) {
            if (x == l)
                return true;
        }
        return false;
    }
    // A trace line "[SECONDS] text" whose text is `text`; returns its seconds, or -1.
    double trace_time(const std::string& text) const {
        for (const auto& x : lines()) {
            const auto close = x.find("] ");
            if (x.size() > 2 && x[0] == '[' && close != std::string::npos && x.substr(close + 2) == text) {
                return std::atof(x.c_str() + 1);
            }
        }
        return -1.0;
    }
};

// A scratch folder removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/pp-test-XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    // Writes a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        const auto p = m_path / name;
        std::ofstream(p) << content;
        return p.string();
    }

  private:
    std::filesystem::path m_path;
};

// Runs the game binary with arguments and collects its exit status and output.
inline GameRun run_game(const std::vector<std::string>& args) {
    GameRun r;
    char out_name[] = "/tmp/pp-out-XXXXXX";
    char err_name[] = "/tmp/pp-err-XXXXXX";
    const int out_fd = mkstemp(out_name);
    const int err_fd = mkstemp(err_name);
    // A window goes to this process's own X server, alone on its screen.
    if (std::getenv("DISPLAY") && std::find(args.begin(), args.end(), "--headless") == args.end()) {
        own_display();
    }
    // Built before the fork: tests run games from several threads at once, and a child of a
    // threaded process that allocates before exec can block for ever on a lock another thread held.
    std::string bin = PP_GAME_BINARY;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    argv.push_back(bin.data());
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto slurp = [](const char* name) {
        std::ifstream in(name);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    r.out = slurp(out_name);
    r.err = slurp(err_name);
    close(out_fd);
    close(err_fd);
    std::remove(out_name);
    std::remove(err_name);
    return r;
}

// The arguments of a traced headless run of scene `scene` for `seconds` with `seed`, its data kept
// in `data_dir`.
inline std::vector<std::string> headless_args(int scene, std::uint64_t seed, double seconds,
                                              const std::string& data_dir) {
    return {"--headless",
            "--scene",
            std::to_string(scene),
            "--seed",
            std::to_string(seed),
            "--seconds",
            std::to_string(seconds),
            "--data",
            data_dir,
            "--trace"};
}

// Plays scene `scene` headless and traced, its data in `data`, from the player's `script` (none
// when empty), with `extra` arguments after.
inline GameRun play_scene(const TempDir& data, int scene, std::uint64_t seed, double seconds,
                          const std::string& script, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = headless_args(scene, seed, seconds, data.str());
    if (!script.empty()) {
        args.push_back("--input");
        args.push_back(data.write("script.txt", script));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return run_game(args);
}

}  // namespace pp::testing
