// Start to first frame and resident memory. The game binary is run as a player would start it
// and timed from fork to its first buffer swap; a second measure times a one-frame screenshot run
// from fork to exit (closing down included); the child's peak resident memory comes from the kernel.
// In-process variants split the time into window and GL start-up, and the boot scene's load and first frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/openal_audio_device.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/ui/ui_renderer.h"
#include "scenes/scene_list.h"

namespace {

using namespace pp;

std::string game_binary() {
    if (const char* p = std::getenv("PP_GAME_BINARY")) {
        return p;
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "app" / "playground-peril").string();
}

// This process's resident memory split as the kernel counts it: all of it, and the part that is
// not file-backed (libraries such as Mesa's LLVM are file pages a real GPU driver would not need).
void memory_counters(benchmark::State& state) {
    std::FILE* f = std::fopen("/proc/self/smaps_rollup", "r");
    if (!f) {
        return;
    }
    char line[256];
    long rss = 0;
    long anon = 0;
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, "Rss: %ld kB", &rss);
        std::sscanf(line, "Anonymous: %ld kB", &anon);
    }
    std::fclose(f);
    state.counters["rss_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["anon_MB"] = static_cast<double>(anon) / 1024.0;
}

struct ChildRun {
    int status = -1;
    double seconds = 0.0;
    long max_rss_kb = 0;
    long max_pss_kb = 0;
};

// Proportional set size: shared library pages count in part, by how many processes map them.
long pss_kb(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        return 0;
    }
    char line[256];
    long pss = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "Pss: %ld kB", &pss) == 1) {
            break;
        }
    }
    std::fclose(f);
    return pss;
}

// With `sample_pss` the child's proportional set size is read every 50 ms while it runs.
ChildRun run_child(const std::vector<std::string>& args, bool sample_pss = false) {
    ChildRun r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> copy = args;
        std::string bin = game_binary();
        std::vector<char*> argv{bin.data()};
        for (auto& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (sample_pss) {
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            r.max_pss_kb = std::max(r.max_pss_kb, pss_kb(pid));
            usleep(50000);
        }
    } else {
        wait4(pid, &status, 0, &usage);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.max_rss_kb = usage.ru_maxrss;
    return r;
}

// Runs the game as a child process each iteration, timing it and keeping its peak memory.
void measure_child(benchmark::State& state, const std::vector<std::string>& args, const char* failure,
                   bool sample_pss = false) {
    char tmpl[] = "/tmp/pp-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::vector<std::string> with_data = {"--data", dir};
    with_data.insert(with_data.end(), args.begin(), args.end());
    long rss = 0;
    long pss = 0;
    for (auto _ : state) {
        const ChildRun r = run_child(with_data, sample_pss);
        if (r.status != 0) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(r.seconds);
        rss = std::max(rss, r.max_rss_kb);
        pss = std::max(pss, r.max_pss_kb);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
    if (sample_pss) {
        state.counters["peak_pss_MB"] = static_cast<double>(pss) / 1024.0;
    }
    std::filesystem::remove_all(dir);
}

// Start to the first presented frame: the game runs with a probe preloaded that notes the time of
// its first buffer swap and ends it there.
void BM_ProcessStartToFirstSwap(benchmark::State& state) {
    char tmpl[] = "/tmp/pp-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string stamp = dir + "/first_swap";
    std::error_code ec;
    const auto probe =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "libfirst_swap_probe.so";
    for (auto _ : state) {
        std::filesystem::remove(stamp, ec);
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("LD_PRELOAD", probe.c_str(), 1);
            setenv("PP_FIRST_SWAP_FILE", stamp.c_str(), 1);
            std::string bin = game_binary();
            std::string data = "--data";
            std::string seconds = "--seconds";
            std::string limit = "5";  // should the probe not load
            std::vector<char*> argv{bin.data(),     data.data(),  const_cast<char*>(dir.c_str()),
                                    seconds.data(), limit.data(), nullptr};
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        long long sec = 0;
        long nsec = 0;
        std::FILE* f = std::fopen(stamp.c_str(), "r");
        const bool read = f && std::fscanf(f, "%lld %ld", &sec, &nsec) == 2;
        if (f) {
            std::fclose(f);
        }
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game presented no frame (no display or GL, or the probe did not load)");
            break;
        }
        state.SetIterationTime(static_cast<double>(sec - start.tv_sec) +
                               static_cast<double>(nsec - start.tv_nsec) * 1e-9);
    }
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProcessStartToFirstSwap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    measure_child(state, {"--scene", "0", "--screenshot", "/dev/null", "--at", "0"},
                  "the game did not draw its first frame (no display or GL?)");
}
BENCHMARK(BM_ProcessStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The red-light level played for ten seconds in the window, every frame drawn: peak memory once
// scenes, sounds, labels and the driver's shaders are all loaded, resident and proportional.
void BM_ProcessResidentMemoryPlaying(benchmark::State& state) {
    const std::string script = (std::filesystem::temp_directory_path() / "pp-bench-memory-run.txt").string();
    if (std::FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs("0.5 press Okay\n0.8 stick 0 1\n5 stick 0 0\n", f);
        std::fclose(f);
    }
    measure_child(state, {"--scene", "1", "--seconds", "10", "--input", script},
                  "the game did not run (no display or GL?)", true);
    std::filesystem::remove(script);
}
BENCHMARK(BM_ProcessResidentMemoryPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowAndGlStartup(benchmark::State& state) {
    for (auto _ : state) {
        WindowOptions wo;
        wo.vsync = false;
        wo.allow_offscreen = true;
        std::string error;
        auto w = Window::open(wo, error);
        if (!w) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(w->drawable_size());
    }
}
BENCHMARK(BM_WindowAndGlStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BootSceneFirstFrameDrawn(benchmark::State& state) {
    WindowOptions wo;
    wo.vsync = false;
    wo.allow_offscreen = true;
    std::string error;
    auto w = Window::open(wo, error);
    if (!w) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        EngineOptions eo;
        eo.seed = 1;
        eo.headless = false;
        Engine e(std::move(eo));
        register_scenes(e.scene_list());
        e.set_audio(make_window_audio(e.log()));
        e.set_screen_size(w->drawable_size());
        e.system<UiRenderer>();
        e.load_scene_now(0);
        e.frame(1.0 / 60.0);
        w->begin_frame(Color{0, 0, 0, 1});
        e.render();
        int width = 0;
        int height = 0;
        benchmark::DoNotOptimize(w->read_pixels(width, height));  // waits for the GPU
        memory_counters(state);
    }
}
BENCHMARK(BM_BootSceneFirstFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
