// Frames as the player sees them: the game in a real window, a scripted run, and the time from
// one presented picture to the next. Each window size runs in its own child process with the
// game's window loop unchanged; the loop stamps every frame when its buffer swap returns
// (steady clock) and writes those stamps with where the frame's time went, and this tool reads
// them back. The first second (uploads, the level's opening) is left out. The game is pinned to
// two cores and the X server is left on the others:
//   xvfb-run -a -s "-screen 0 1280x2048x24" taskset -c 0,1 env LP_NUM_THREADS=2 ALSOFT_DRIVERS=null
//   build/default/bench/frames_window --scene redlight --seconds 30
//
// Options: --scene N|NAME (default redlight), --seconds S (30), --sizes WxH,WxH (540x960,1080x1920),
// --input FILE (a script; the scenes below have their own), --runs N (1), --render-scale auto|S,
// --keep DIR (keep each run's frame file there). Prints one table row per size and run: frames
// measured, frames per second, the intervals' p50/p90/p99/worst in ms, the share over 17.5 ms,
// and the mean of each part of a frame.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"

namespace {

// Runs through each level in a way that keeps its world busy on screen.
const char* builtin_script(const std::string& scene) {
    if (scene == "1" || scene == "redlight") {
        // Run on green, stand on red, reach the finish.
        return "0.5 press Okay\n0.82 stick 0 1\n5.25 stick 0 0\n12.58 stick 0 1\n15.95 stick 0 0\n"
               "22.15 stick 0 1\n24.95 stick 0 0\n30.78 stick 0 1\n33.17 stick 0 0\n38.8 stick 0 1\n"
               "40.85 stick 0 0\n";
    }
    if (scene == "4" || scene == "glassbridge") {
        // Start after the preview and step left every 0.9 s, wherever that leads.
        return "7.2 press btn_start\n7.3 tap 0.34 0.56\n8.2 tap 0.34 0.515\n9.1 tap 0.34 0.515\n"
               "10.0 tap 0.34 0.515\n10.9 tap 0.34 0.515\n11.8 tap 0.34 0.515\n12.7 tap 0.34 0.515\n";
    }
    if (scene == "8" || scene == "guard_day1") {
        // Start the day, then hold the scope open and sweep it across the field.
        return "0.5 press TapToStart\n1.0 down 0.5 0.5\n3.0 move 0.3 0.5\n6.0 move 0.7 0.55\n"
               "9.0 move 0.5 0.45\n12.0 move 0.35 0.6\n15.0 move 0.65 0.5\n18.0 up 0.5 0.5\n";
    }
    return nullptr;
}

struct Interval {
    double ms = 0.0;
    double update = 0.0;
    double draw = 0.0;
    double finish = 0.0;
    double wait = 0.0;
    double swap = 0.0;
    double scale = 1.0;
};

std::vector<Interval> read_frames(const std::string& path) {
    std::vector<Interval> out;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Interval i;
        if (s >> i.ms >> i.update >> i.draw >> i.finish >> i.wait >> i.swap >> i.scale) {
            out.push_back(i);
        }
    }
    return out;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

template <class F>
double mean_of(const std::vector<Interval>& v, F f) {
    double sum = 0.0;
    for (const Interval& i : v) {
        sum += f(i);
    }
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// An interval this long is a frame the player sees as late (a tenth over the 60 fps period and
// some; the timer's own jitter stays well under it).
constexpr double k_late_ms = 17.5;

int run_child(const std::vector<std::string>& args) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        // The game's own messages would break up the table.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(3);
        }
        _exit(pp::run_program(args));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "redlight";
    std::string seconds = "30";
    std::string sizes = "540x960,1080x1920";
    std::string input;
    std::string scale;  // the game's own choice
    std::string keep;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "frames_window: %s needs a value\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--scene") {
            scene = v;
        } else if (a == "--seconds") {
            seconds = v;
        } else if (a == "--sizes") {
            sizes = v;
        } else if (a == "--input") {
            input = v;
        } else if (a == "--render-scale") {
            scale = v;
        } else if (a == "--keep") {
            keep = v;
        } else if (a == "--runs") {
            runs = std::max(1, std::atoi(v.c_str()));
        } else {
            std::fprintf(stderr, "frames_window: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    char pattern[] = "/tmp/frames_window.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("frames_window: mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    if (input.empty()) {
        if (const char* s = builtin_script(scene)) {
            input = (dir / "script.txt").string();
            std::ofstream(input) << s;
        }
    }
    std::printf("scene %s, %s s, world scale %s, script %s\n", scene.c_str(), seconds.c_str(),
                scale.empty() ? "as the game chooses" : scale.c_str(),
                input.empty() ? "none" : input.c_str());
    std::printf("%-10s %6s %6s %7s %7s %7s %7s %6s | %6s %6s %6s %6s %6s %5s\n", "size", "frames", "fps",
                "p50", "p90", "p99", "worst", ">17.5", "update", "draw", "finish", "wait", "swap", "scale");
    int failures = 0;
    std::stringstream list(sizes);
    std::string size;
    while (std::getline(list, size, ',')) {
        for (int run = 0; run < runs; ++run) {
            const std::string times =
                (dir / ("frames_" + size + "_" + std::to_string(run) + ".txt")).string();
            const std::string data = (dir / ("data_" + size + "_" + std::to_string(run))).string();
            std::vector<std::string> args = {"--scene", scene, "--seconds", seconds, "--seed",        "1",
                                             "--data",  data,  "--size",    size,    "--frame-times", times};
            if (!scale.empty()) {
                args.insert(args.end(), {"--render-scale", scale});
            }
            if (!input.empty()) {
                args.insert(args.end(), {"--input", input});
            }
            const int status = run_child(args);
            std::vector<Interval> frames = read_frames(times);
            if (status != 0 || frames.size() < 120) {
                std::printf("%-10s the game stopped with status %d after %zu frames\n", size.c_str(), status,
                            frames.size());
                ++failures;
                continue;
            }
            frames.erase(frames.begin(), frames.begin() + 60);
            std::vector<double> ms;
            double total = 0.0;
            int late = 0;
            for (const Interval& f : frames) {
                ms.push_back(f.ms);
                total += f.ms;
                late += f.ms > k_late_ms ? 1 : 0;
            }
            std::printf(
                "%-10s %6zu %6.1f %7.2f %7.2f %7.2f %7.2f %5.1f%% | %6.2f %6.2f %6.2f %6.2f %6.2f %5.2f\n",
                size.c_str(), frames.size(), 1e3 * static_cast<double>(frames.size()) / total,
                quantile(ms, 0.5), quantile(ms, 0.9), quantile(ms, 0.99), quantile(ms, 1.0),
                100.0 * late / static_cast<double>(frames.size()),
                mean_of(frames, [](const Interval& i) { return i.update; }),
                mean_of(frames, [](const Interval& i) { return i.draw; }),
                mean_of(frames, [](const Interval& i) { return i.finish; }),
                mean_of(frames, [](const Interval& i) { return i.wait; }),
                mean_of(frames, [](const Interval& i) { return i.swap; }),
                mean_of(frames, [](const Interval& i) { return i.scale; }));
            std::fflush(stdout);
            if (!keep.empty()) {
                std::error_code ec;
                std::filesystem::create_directories(keep, ec);
                std::filesystem::copy_file(
                    times, std::filesystem::path(keep) / std::filesystem::path(times).filename(),
                    std::filesystem::copy_options::overwrite_existing, ec);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}
