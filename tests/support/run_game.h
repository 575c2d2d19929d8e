#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        std::vector<char*> argv;
        std::string bin = PP_GAME_BINARY;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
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

}  // namespace pp::testing
