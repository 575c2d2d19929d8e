/*
 * Plays the game binary once per scene and seed, each time in a child process fed with a random
 * script, and judges the run by its exit status, stderr and trace. run_soak gets the scenes from
 * start_scenes and calls run_one for each pair; run_one writes the script from make_script, starts
 * the child and returns a RunResult, which run_soak adds to its totals. Runs go one after another
 * and share only the work folder, where each pair has its own subfolder. The seed fixes both the
 * script and the game's --seed, so a failure can be played again.
 */
#include "tools/soak/soak.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace pp::soak {

namespace {

namespace fs = std::filesystem;

// status is the exit code, or 128 plus the signal number. signalled tells the two apart: 139 can
// be a death by signal 11 or a plain exit with 139.
struct Child {
    int status = -1;
    bool signalled = false;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Waits for the child to end and reads its output back from files in dir, which must exist. A
// second call with the same dir overwrites those files, so earlier output survives just in the
// returned Child. Status 126 means that the output files could not be opened, 127 that the binary
// could not be started.
Child run_child(const std::string& binary, const std::vector<std::string>& args, const fs::path& dir) {
    Child c;
    const fs::path out_path = dir / "stdout.txt";
    const fs::path err_path = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(out_path.c_str(), "w", stdout);
        std::FILE* err = std::freopen(err_path.c_str(), "w", stderr);
        if (!out || !err) {
            _exit(126);
        }
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        std::string bin = binary;
        argv.push_back(bin.data());
        for (auto& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    c.signalled = WIFSIGNALED(status);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    c.out = slurp(out_path);
    c.err = slurp(err_path);
    return c;
}

// The marker is 10 characters long, so at + 10 is where the number starts: "[1.50] # scene 3"
// gives 3. A scene entered twice is listed twice.
std::vector<int> scenes_in(const std::string& trace) {
    std::vector<int> out;
    std::istringstream lines(trace);
    for (std::string l; std::getline(lines, l);) {
        const auto at = l.find("] # scene ");
        if (at != std::string::npos) {
            out.push_back(std::atoi(l.c_str() + at + 10));
        }
    }
    return out;
}

// Cuts out the whole line around the first match: in "a\nb ERR\nc" the needle "ERR" is found at 4,
// the line breaks around it are at 1 and 7, and the result is "b ERR".
std::string first_line_with(const std::string& text, const std::string& needle) {
    const auto at = text.find(needle);
    if (at == std::string::npos) {
        return {};
    }
    const auto start = text.rfind('\n', at);
    const auto end = text.find('\n', at);
    return text.substr(
        start == std::string::npos ? 0 : start + 1,
        (end == std::string::npos ? text.size() : end) - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

// Each event uses up numbers from the one generator, so adding, removing or reordering a draw
// changes the rest of the script for every seed. Steps are 0.05 to 0.75 s apart, 0.4 s on average:
// a 60 s script has about 150.
std::string make_script(std::uint64_t seed, double seconds) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto frac = [&] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.3f", unit(rng));
        return std::string(buf);
    };
    static const char* k_keys[] = {"w",    "a",     "s",     "d", "up",     "down",
                                   "left", "right", "space", "n", "escape", "q"};
    std::ostringstream script;
    script << "# random play, seed " << seed << "\n";
    std::vector<std::string> held;
    bool paused = false;
    char stamp[32];
    for (double t = 0.2; t < seconds; t += 0.05 + unit(rng) * 0.7) {
        std::snprintf(stamp, sizeof stamp, "%.3f", t);
        const double pick = unit(rng);
        if (pick < 0.30) {
            script << stamp << " tap " << frac() << " " << frac() << "\n";
        } else if (pick < 0.40) {
            // Buttons sit in the lower middle of the portrait screen: tap there more often.
            script << stamp << " tap " << 0.3 + unit(rng) * 0.4 << " " << 0.2 + unit(rng) * 0.3 << "\n";
        } else if (pick < 0.60) {
            const double h = unit(rng) * 2.0 - 1.0;
            // Leans towards positive values: 0.7 of the draws lie in 0 to 1 and the others in -1
            // to 1. Each axis is then set to exactly 0 in a fifth of the cases.
            const double v = unit(rng) < 0.7 ? unit(rng) : unit(rng) * 2.0 - 1.0;
            script << stamp << " stick " << (unit(rng) < 0.2 ? 0.0 : h) << " " << (unit(rng) < 0.2 ? 0.0 : v)
                   << "\n";
        } else if (pick < 0.72) {
            script << stamp << " down " << frac() << " " << frac() << "\n";
            script << stamp << " move " << frac() << " " << frac() << "\n";
            // The release comes 0.02 to 0.32 s after the press and can be later than the next
            // step, which may be just 0.05 s away.
            std::snprintf(stamp, sizeof stamp, "%.3f", t + 0.02 + unit(rng) * 0.3);
            script << stamp << " up " << frac() << " " << frac() << "\n";
        } else if (pick < 0.86) {
            const std::string key = k_keys[rng() % std::size(k_keys)];
            const auto it = std::find(held.begin(), held.end(), key);
            // A drawn key changes state, so it stays down until it is drawn again, and ups and
            // downs alternate for each key.
            if (it == held.end()) {
                held.push_back(key);
                script << stamp << " key " << key << " down\n";
            } else {
                held.erase(it);
                script << stamp << " key " << key << " up\n";
            }
        } else if (pick < 0.92) {
            script << stamp << " rclick\n";
        } else {
            script << stamp << (paused ? " resume\n" : " pause\n");
            paused = !paused;
        }
    }
    return script.str();
}

RunResult run_one(const SoakOptions& o, std::uint64_t seed, const std::string& scene) {
    RunResult r;
    r.seed = seed;
    r.scene = scene;
    const fs::path dir = fs::path(o.work_dir) / ("seed-" + std::to_string(seed) + "-scene-" + scene);
    std::error_code ec;
    // Leftovers of an earlier soak in the same work folder would give the game a filled store, and
    // the run would no longer depend on the seed alone.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "data", ec);
    const fs::path script = dir / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the child opens it.
    std::ofstream(script) << make_script(seed, o.seconds);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", o.seconds);
    const auto args = [&](const fs::path& data) {
        return std::vector<std::string>{"--headless",         "--scene",   scene,           "--seed",
                                        std::to_string(seed), "--seconds", seconds,         "--data",
                                        data.string(),        "--input",   script.string(), "--trace"};
    };
    const Child c = run_child(o.binary, args(dir / "data"), dir);
    r.scenes_reached = scenes_in(c.out);
    // The command names the script in the work folder, so that folder has to outlive the soak for
    // the command to work.
    auto fail = [&](const std::string& why) {
        r.problem = why + " (replay: " + o.binary + " --headless --scene " + scene + " --seed " +
                    std::to_string(seed) + " --seconds " + seconds + " --input " + script.string() + ")";
        return r;
    };
    // Has to come before the status check, because a killed child has a non-zero status as well.
    if (c.signalled) {
        return fail("killed by signal " + std::to_string(c.status - 128));
    }
    if (c.status != 0) {
        return fail("exit status " + std::to_string(c.status) + ": " + first_line_with(c.err, ""));
    }
    // Looked for even after exit status 0, since a sanitizer can report an error and let the
    // program go on.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
        if (c.err.find(report) != std::string::npos) {
            return fail("sanitizer: " + first_line_with(c.err, report));
        }
    }
    // Error lines are the game saying something went wrong in a way it handled (an ad that cannot
    // show, a refused address): counted for the report, not a failure.
    std::istringstream lines(c.out);
    for (std::string l; std::getline(lines, l);) {
        if (const auto at = l.find("] ERROR "); at != std::string::npos) {
            // Drops the time stamp: "[1.25] ERROR no ad" becomes "ERROR no ad", so the same
            // message from different moments counts as one in run_soak's set.
            r.error_lines.push_back(l.substr(at + 2));
        }
    }
    if (r.scenes_reached.empty()) {
        return fail("no scene became active");
    }
    if (o.replay_check) {
        // The same seed and script from an empty store again: the run must be the same run.
        fs::create_directories(dir / "replay-data", ec);
        const Child again = run_child(o.binary, args(dir / "replay-data"), dir);
        // Both runs differ in their --data folder alone, so a trace that printed this path would
        // count as a difference.
        if (again.out != c.out) {
            return fail("the replay with the same seed and script gave another trace");
        }
    }
    r.ok = true;
    return r;
}

std::vector<std::string> start_scenes(const SoakOptions& o) {
    if (o.scenes != std::vector<std::string>{"all"}) {
        return o.scenes;
    }
    // Every scene the binary lists, so new levels are soaked without a change here.
    std::error_code ec;
    const fs::path dir = fs::path(o.work_dir) / "list-scenes";
    fs::create_directories(dir, ec);
    const Child c = run_child(o.binary, {"--list-scenes"}, dir);
    std::vector<std::string> scenes;
    std::istringstream lines(c.out);
    for (std::string l; std::getline(lines, l);) {
        const auto space = l.find(' ');
        // A listed line counts if digits come before its first space: "3 Intro" gives "3". The
        // space > 0 test is needed because all_of holds for an empty range, which a line starting
        // with a space would give.
        if (space != std::string::npos && space > 0 &&
            std::all_of(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(space),
                        [](char ch) { return ch >= '0' && ch <= '9'; })) {
            scenes.push_back(l.substr(0, space));
        }
    }
    return scenes;
}

// Returns the number of failed runs, or 1 if there is no scene to play, so an empty list cannot
// pass as a success. With first_seed 10 and 3 seeds, each scene is played with 10, 11 and 12.
int run_soak(const SoakOptions& o, std::FILE* out) {
    int passed = 0;
    int failed = 0;
    std::vector<int> reached(16, 0);
    std::set<std::string> errors;
    const std::vector<std::string> scenes = start_scenes(o);
    if (scenes.empty()) {
        std::fprintf(out, "FAILED: %s --list-scenes lists no scene\n", o.binary.c_str());
        return 1;
    }
    for (const std::string& scene : scenes) {
        for (int i = 0; i < o.seeds; ++i) {
            const RunResult r = run_one(o, o.first_seed + static_cast<std::uint64_t>(i), scene);
            if (r.ok) {
                ++passed;
            } else {
                ++failed;
                std::fprintf(out, "FAILED seed %llu scene %s: %s\n", static_cast<unsigned long long>(r.seed),
                             scene.c_str(), r.problem.c_str());
            }
            for (const auto& e : r.error_lines) {
                errors.insert(e);
            }
            // Failed runs add their arrivals too. Scene numbers outside 0 to 15 are skipped, which
            // keeps the index within reached.
            for (const int s : r.scenes_reached) {
                if (s >= 0 && s < static_cast<int>(reached.size())) {
                    ++reached[static_cast<std::size_t>(s)];
                }
            }
        }
    }
    std::fprintf(out, "scene arrivals:");
    for (std::size_t s = 0; s < reached.size(); ++s) {
        if (reached[s] > 0) {
            std::fprintf(out, " %zu:%d", s, reached[s]);
        }
    }
    std::fprintf(out, "\n");
    for (const auto& e : errors) {
        std::fprintf(out, "error line seen: %s\n", e.c_str());
    }
    std::fprintf(out, "%d passed, %d failed\n", passed, failed);
    return failed;
}

}  // namespace pp::soak
