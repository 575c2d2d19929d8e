// Frames as the player sees them, the benchmark of record for the window: the game in a real
// window, a scripted run, and the time from one presented picture to the next. Each scene and
// window size runs in its own child process with the game's window loop unchanged; the loop reads
// the steady clock as each buffer swap returns and writes those stamps with where the frame's time
// went (our update, handing the frame to GL, the rasteriser finishing it, the wait for its turn,
// the swap), and this tool reads them back. The first second (uploads, the level's opening) is
// left out. The game is pinned to two cores (the idlest two, or --cores) with as many rasteriser
// threads (LP_NUM_THREADS), and the X server and this tool stay on the others:
//   xvfb-run -a -s "-screen 0 1280x2048x24" env ALSOFT_DRIVERS=null build/default/bench/frames_window
//
// Options: --scene all|N|NAME[,NAME...] (default all: every level and the guard days),
// --seconds S (30), --sizes WxH,WxH (540x960,1080x1920), --input FILE (a script for every scene;
// each scene has its own otherwise), --runs N (1), --render-scale auto|S, --cores auto|none|A,B,
// --keep DIR (keep each run's frame file there). Prints one table, a row per scene, size and run:
// frames measured, frames per second, the intervals' p50/p90/p99/worst in ms, the share over
// 17.5 ms, the count over 33 ms, the p99 of the intervals between swap calls (hand99), and the
// mean of each part of a frame; and the machine's load before and after.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"

namespace {

// A script that keeps each scene's world busy on screen for `seconds`: the start button, then
// what a player does there, repeated to the end.
std::string builtin_script(const std::string& scene, double seconds) {
    std::string s;
    char line[96];
    auto at = [&](double t, const char* what) {
        std::snprintf(line, sizeof line, "%.2f %s\n", t, what);
        s += line;
    };
    if (scene == "1" || scene == "redlight") {
        // Run on green, stand on red, reach the finish.
        return "0.5 press Okay\n0.82 stick 0 1\n5.25 stick 0 0\n12.58 stick 0 1\n15.95 stick 0 0\n"
               "22.15 stick 0 1\n24.95 stick 0 0\n30.78 stick 0 1\n33.17 stick 0 0\n38.8 stick 0 1\n"
               "40.85 stick 0 0\n";
    }
    if (scene == "2" || scene == "kickfight") {
        // Round the arena in a square, a side every two seconds, kicking at each corner.
        const char* legs[] = {"stick 0.7 0.7", "stick -0.7 0.7", "stick -0.7 -0.7", "stick 0.7 -0.7"};
        at(0.5, "press btnstart2");
        int k = 0;
        for (double t = 1.0; t < seconds; t += 2.0, ++k) {
            at(t, legs[k % 4]);
            at(t + 1.5, "stick 0 0");
            at(t + 1.55, "press kicking");
        }
        return s;
    }
    if (scene == "3" || scene == "tugofwar") {
        // The arrow tapped four times a second.
        at(0.5, "press btn_start");
        for (double t = 0.75; t < seconds; t += 0.25) {
            at(t, "tap 0.5 0.3");
        }
        return s;
    }
    if (scene == "4" || scene == "glassbridge") {
        // Start after the preview and step left every 0.9 s, wherever that leads.
        return "7.2 press btn_start\n7.3 tap 0.34 0.56\n8.2 tap 0.34 0.515\n9.1 tap 0.34 0.515\n"
               "10.0 tap 0.34 0.515\n10.9 tap 0.34 0.515\n11.8 tap 0.34 0.515\n12.7 tap 0.34 0.515\n";
    }
    if (scene == "5" || scene == "dalgona") {
        // Choose the first box, then carve in strokes of two seconds with short rests.
        at(0.5, "tap 0.31 0.54");
        at(2.5, "press btn_start_game");
        for (double t = 3.0; t < seconds; t += 2.3) {
            at(t, "down 0.5 0.3");
            at(t + 2.0, "up 0.5 0.3");
        }
        return s;
    }
    if (scene == "6" || scene == "marbles") {
        // A throw every three seconds.
        at(0.5, "press btnstartlvl5");
        for (double t = 1.5; t < seconds; t += 3.0) {
            at(t, "press multicoins");
        }
        return s;
    }
    if (scene == "7" || scene == "finalduel") {
        // The first tap starts the run; the finger then sways across the track, and kicks once
        // the duel comes.
        at(0.5, "tap 0.5 0.3");
        at(1.0, "down 0.5 0.3");
        for (double t = 1.1; t < 11.0; t += 0.1) {
            std::snprintf(line, sizeof line, "%.2f move %.3f 0.3\n", t, 0.5 + 0.25 * std::sin(t * 1.8));
            s += line;
        }
        at(11.0, "up 0.5 0.3");
        for (double t = 12.2; t < seconds; t += 0.5) {
            at(t, "press kicking");
        }
        return s;
    }
    if (scene.rfind("guard_day", 0) == 0 || scene == "8" || scene == "9" || scene == "10") {
        // Start the day, then hold the scope open and sweep it across the field.
        return "0.5 press TapToStart\n1.0 down 0.5 0.5\n3.0 move 0.3 0.5\n6.0 move 0.7 0.55\n"
               "9.0 move 0.5 0.45\n12.0 move 0.35 0.6\n15.0 move 0.65 0.5\n18.0 up 0.5 0.5\n";
    }
    return {};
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

// The cores the game runs on: the ones named, or the two that were idlest over a short look.
std::vector<int> choose_cores(const std::string& wanted, int count) {
    std::vector<int> cores;
    if (wanted != "auto") {
        std::stringstream list(wanted);
        std::string item;
        while (std::getline(list, item, ',')) {
            cores.push_back(std::atoi(item.c_str()));
        }
        return cores;
    }
    auto busy = [] {
        std::vector<std::pair<long long, long long>> out;  // busy, total jiffies per core
        std::ifstream in("/proc/stat");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("cpu", 0) != 0 || line.size() < 4 ||
                !std::isdigit(static_cast<unsigned char>(line[3]))) {
                continue;
            }
            std::istringstream s(line.substr(line.find(' ')));
            long long v[8] = {};
            for (long long& x : v) {
                s >> x;
            }
            const long long idle = v[3] + v[4];
            long long total = 0;
            for (long long x : v) {
                total += x;
            }
            out.emplace_back(total - idle, total);
        }
        return out;
    };
    const auto a = busy();
    usleep(500000);
    const auto b = busy();
    std::vector<std::pair<double, int>> load;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double total = static_cast<double>(b[i].second - a[i].second);
        load.emplace_back(total > 0 ? static_cast<double>(b[i].first - a[i].first) / total : 1.0,
                          static_cast<int>(i));
    }
    std::sort(load.begin(), load.end());
    for (int i = 0; i < count && i < static_cast<int>(load.size()); ++i) {
        cores.push_back(load[static_cast<std::size_t>(i)].second);
    }
    std::sort(cores.begin(), cores.end());
    return cores;
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    double five = 0.0;
    in >> one >> five;
    char out[64];
    std::snprintf(out, sizeof out, "%.2f (1 min) %.2f (5 min) on %ld cores", one, five,
                  sysconf(_SC_NPROCESSORS_ONLN));
    return out;
}

// The game runs in a child, pinned to `cores` with as many rasteriser threads, so that the X
// server and this tool stay on the other cores.
int run_child(const std::vector<std::string>& args, const std::vector<int>& cores) {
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
        if (!cores.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c : cores) {
                CPU_SET(c, &set);
            }
            if (sched_setaffinity(0, sizeof set, &set) != 0) {
                _exit(4);
            }
            setenv("LP_NUM_THREADS", std::to_string(cores.size()).c_str(), 0);
        }
        _exit(pp::run_program(args));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Every level and the guard days, in the order of the scene list.
const char* const k_all_scenes[] = {"redlight", "kickfight", "tugofwar",   "glassbridge", "dalgona",
                                    "marbles",  "finalduel", "guard_day1", "guard_day2",  "guard_day3"};

}  // namespace

int main(int argc, char** argv) {
    std::string scenes = "all";
    double seconds = 30.0;
    std::string sizes = "540x960,1080x1920";
    std::string input;
    std::string scale;  // the game's own choice
    std::string keep;
    std::string cores_spec = "auto";
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "frames_window: %s needs a value\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--scene") {
            scenes = v;
        } else if (a == "--seconds") {
            seconds = std::atof(v.c_str());
        } else if (a == "--sizes") {
            sizes = v;
        } else if (a == "--input") {
            input = v;
        } else if (a == "--render-scale") {
            scale = v;
        } else if (a == "--keep") {
            keep = v;
        } else if (a == "--cores") {
            cores_spec = v;
        } else if (a == "--runs") {
            runs = std::max(1, std::atoi(v.c_str()));
        } else {
            std::fprintf(stderr, "frames_window: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!(seconds > 2.0)) {
        std::fprintf(stderr, "frames_window: --seconds must be more than 2\n");
        return 2;
    }
    std::vector<std::string> scene_list;
    if (scenes == "all") {
        scene_list.assign(std::begin(k_all_scenes), std::end(k_all_scenes));
    } else {
        std::stringstream list(scenes);
        std::string item;
        while (std::getline(list, item, ',')) {
            scene_list.push_back(item);
        }
    }
    const std::vector<int> cores = cores_spec == "none" ? std::vector<int>{} : choose_cores(cores_spec, 2);
    char pattern[] = "/tmp/frames_window.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("frames_window: mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    std::string core_names;
    for (int c : cores) {
        core_names += (core_names.empty() ? "" : ",") + std::to_string(c);
    }
    std::printf(
        "frames swap to swap (the steady clock read as each buffer swap returns), %.0f s a run, "
        "the first second left out; world scale %s; game on cores %s; load %s\n",
        seconds, scale.empty() ? "as the game chooses" : scale.c_str(),
        core_names.empty() ? "any" : core_names.c_str(), load_average().c_str());
    std::printf("%-12s %-10s %6s %5s %6s %6s %6s %6s %6s %4s %6s | %6s %6s %6s %6s %6s %5s\n", "scene",
                "size", "frames", "fps", "p50", "p90", "p99", "worst", ">17.5", ">33", "hand99", "update",
                "draw", "finish", "wait", "swap", "scale");
    char seconds_text[32];
    std::snprintf(seconds_text, sizeof seconds_text, "%g", seconds);
    int failures = 0;
    for (const std::string& scene : scene_list) {
        std::string script = input;
        if (script.empty()) {
            const std::string text = builtin_script(scene, seconds);
            if (!text.empty()) {
                script = (dir / ("script_" + scene + ".txt")).string();
                std::ofstream(script) << text;
            }
        }
        std::stringstream list(sizes);
        std::string size;
        while (std::getline(list, size, ',')) {
            for (int run = 0; run < runs; ++run) {
                const std::string stem = scene + "_" + size + "_" + std::to_string(run);
                const std::string times = (dir / ("frames_" + stem + ".txt")).string();
                const std::string data = (dir / ("data_" + stem)).string();
                std::vector<std::string> args = {"--scene", scene, "--seconds",     seconds_text,
                                                 "--seed",  "1",   "--data",        data,
                                                 "--size",  size,  "--frame-times", times};
                if (!scale.empty()) {
                    args.insert(args.end(), {"--render-scale", scale});
                }
                if (!script.empty()) {
                    args.insert(args.end(), {"--input", script});
                }
                const int status = run_child(args, cores);
                std::vector<Interval> frames = read_frames(times);
                if (status != 0 || frames.size() < 120) {
                    std::printf("%-12s %-10s the game stopped with status %d after %zu frames\n",
                                scene.c_str(), size.c_str(), status, frames.size());
                    ++failures;
                    continue;
                }
                // When each picture was handed over (the swap called) rather than when the swap
                // came back: what the pacing controls, without the X server's copy time in it.
                std::vector<double> handed;
                for (std::size_t k = 61; k < frames.size(); ++k) {
                    handed.push_back(frames[k].ms - frames[k].swap + frames[k - 1].swap);
                }
                frames.erase(frames.begin(), frames.begin() + 60);
                std::vector<double> ms;
                double total = 0.0;
                int late = 0;
                int very_late = 0;
                for (const Interval& f : frames) {
                    ms.push_back(f.ms);
                    total += f.ms;
                    late += f.ms > k_late_ms ? 1 : 0;
                    very_late += f.ms > 33.0 ? 1 : 0;
                }
                std::printf(
                    "%-12s %-10s %6zu %5.1f %6.2f %6.2f %6.2f %6.2f %5.1f%% %4d %6.2f | %6.2f %6.2f %6.2f "
                    "%6.2f "
                    "%6.2f "
                    "%5.2f\n",
                    scene.c_str(), size.c_str(), frames.size(),
                    1e3 * static_cast<double>(frames.size()) / total, quantile(ms, 0.5), quantile(ms, 0.9),
                    quantile(ms, 0.99), quantile(ms, 1.0), 100.0 * late / static_cast<double>(frames.size()),
                    very_late, quantile(handed, 0.99),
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
    }
    std::printf("load at the end %s\n", load_average().c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}
