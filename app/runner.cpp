#include "app/runner.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "app/dump.h"
#include "app/input_recorder.h"
#include "app/input_script.h"
#include "app/options.h"
#include "app/window_loop.h"
#include "engine/core/read_file.h"
#include "engine/storage/settings_store.h"
#include "scenes/scene_list.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace pp {

namespace {

// Scripts are written by hand or by the soak tool; a million events fit well under this.
constexpr std::size_t k_max_script_bytes = 16 * 1024 * 1024;

int fail(const std::string& message) {
    std::fprintf(stderr, "playground-peril: %s\n", message.c_str());
    return 2;
}

std::filesystem::path default_data_dir() {
#ifdef __EMSCRIPTEN__
    // The page mounts the browser's own storage (IndexedDB) here before the game starts.
    return "/data";
#endif
    char* pref = SDL_GetPrefPath("PlaygroundPeril", "playground-peril");
    if (!pref) {
        return std::filesystem::path(".") / "playground-peril-data";
    }
    std::filesystem::path p = pref;
    SDL_free(pref);
    return p;
}

// Finds an unwritable picture path before the run rather than after it. A file that was not
// there is removed again, so a refused run leaves nothing behind.
bool check_writable(const std::string& path, std::string& error) {
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write the screenshot " + quote_text(path) + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!existed) {
        ::unlink(path.c_str());
    }
    return true;
}

std::uint64_t pick_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

void (*g_before_window_closes)() = nullptr;

// Runs the hook when it goes out of scope: declared between the window and the engine, that is
// after the engine's end and before the window's.
struct BeforeWindowCloses {
    BeforeWindowCloses() = default;
    BeforeWindowCloses(const BeforeWindowCloses&) = delete;
    BeforeWindowCloses& operator=(const BeforeWindowCloses&) = delete;
    ~BeforeWindowCloses() {
        if (g_before_window_closes) {
            g_before_window_closes();
        }
    }
};

std::optional<int> resolve_scene(const SceneList& list, const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    int n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc{} && ptr == text.data() + text.size()) {
        if (list.at(n)) {
            return n;
        }
        return std::nullopt;
    }
    return list.index_of(text);
}

int run_headless(Engine& engine, const Options& o, ScriptPlayer* script) {
    const double dt = 1.0 / static_cast<double>(o.fps);
    std::string error;
    // A recorded session replays its own frames; --seconds may ask for more after them.
    if (script) {
        for (const double recorded : script->frames()) {
            if (o.seconds_given && engine.unscaled_time() + 1e-9 >= o.seconds) {
                return 0;
            }
            if (!script->feed(engine, engine.unscaled_time() + recorded, error)) {
                return fail(error);
            }
            engine.frame(recorded);
        }
        if (!script->frames().empty() && !o.seconds_given) {
            return 0;
        }
    }
    const double left = o.seconds - engine.unscaled_time();
    const auto frames =
        static_cast<long long>(std::llround(std::max(left, 0.0) * static_cast<double>(o.fps)));
    for (long long k = 0; k < frames; ++k) {
        if (script && !script->feed(engine, engine.unscaled_time() + dt, error)) {
            return fail(error);
        }
        engine.frame(dt);
    }
    return 0;
}

}  // namespace

void set_before_window_closes(void (*hook)()) {
    g_before_window_closes = hook;
}

namespace {

// Everything one run of the program holds, in the order it is made; it goes in the reverse
// order: the recorder, the engine, the hook, then the window.
struct ProgramRun {
    Options o;
    std::unique_ptr<ScriptPlayer> script;
    std::unique_ptr<WindowSession> window;
    std::unique_ptr<BeforeWindowCloses> before_window_closes;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<InputRecorder> recorder;
    std::unique_ptr<CrashRecording> crash;
};

// Checks the command line and makes the run up to its first frame. Returns the exit status
// instead when the program ends before any frame (a bad option, --help, --list-scenes).
std::optional<int> start_program(const std::vector<std::string>& args, ProgramRun& run) {
    std::string error;
    const auto parsed = parse_options(args, error);
    if (!parsed) {
        return fail(error + " (see --help)");
    }
    run.o = *parsed;
    const Options& o = run.o;
    if (o.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }

    // Everything that can be wrong with the command line is checked before the store is touched.
    if (!o.input_file.empty()) {
        std::string text;
        if (!read_file_limited(o.input_file, k_max_script_bytes, text, error)) {
            return fail("input file: " + error);
        }
        run.script = ScriptPlayer::parse(text, o.input_file, error);
        if (!run.script) {
            return fail(error);
        }
    }
    ScriptPlayer* script = run.script.get();
    EngineOptions eo;
    if (!o.config_file.empty() && !eo.config.load_file(o.config_file, error)) {
        return fail(error);
    }
    SceneList scenes;
    register_scenes(scenes);
    // A recording starts where it was made unless asked otherwise.
    const std::string scene_text =
        o.scene.empty() && script && script->scene() ? std::to_string(*script->scene()) : o.scene;
    const auto start_scene = resolve_scene(scenes, scene_text);
    if (!start_scene) {
        return fail("no scene " + quote_text(scene_text) + " in the scene list (see --list-scenes)");
    }
    if (o.list_scenes) {
        for (int i = 0; i < scenes.count(); ++i) {
            std::printf("%d %s\n", i, scenes.at(i)->name.c_str());
        }
        return 0;
    }
    if (o.headless && !o.record_file.empty()) {
        return fail("--record keeps a window session's input: leave out --headless");
    }
    if (o.headless && !o.screenshot.empty()) {
        return fail("--screenshot draws in a window: leave out --headless (use xvfb-run without a display)");
    }
    if (!o.screenshot.empty() && !check_writable(o.screenshot, error)) {
        return fail(error);
    }

    // A run without --seed still gets a known seed (a recording's own, or one picked now), so it can
    // be played again.
    const std::uint64_t seed = o.seed ? *o.seed : script && script->seed() ? *script->seed() : pick_seed();
    eo.seed = seed;
    eo.headless = o.headless;
    eo.data_dir = o.data_dir.empty() ? default_data_dir() : std::filesystem::path(o.data_dir);
    // The window closes after the engine (its member comes first), so GL objects of the engine's
    // systems go while their context still exists. It opens before the engine makes any.
    const auto open_window = [&] {
        if (!o.headless) {
            run.window = WindowSession::open(o, error);
            if (!run.window) {
                std::fprintf(
                    stderr,
                    "playground-peril: %s (run with --headless, or under xvfb-run without a display)\n",
                    error.c_str());
                return false;
            }
        }
        return true;
    };
#ifndef __EMSCRIPTEN__
    if (!open_window()) {
        return 1;
    }
#endif
    run.before_window_closes = std::make_unique<BeforeWindowCloses>();
    run.engine = std::make_unique<Engine>(std::move(eo));
#ifdef __EMSCRIPTEN__
    // A page's first WebGL context waits for the browser's graphics to start, which they do
    // meanwhile by themselves: the store is opened first, inside that wait.
    if (!open_window()) {
        return 1;
    }
#endif
    WindowSession* window = run.window.get();
    Engine& engine = *run.engine;
    // Both sinks print the start-up lines (the store's) that came before them.
    engine.log().set_console(stderr);
    if (o.trace) {
        engine.log().set_trace(stdout);
    }
    engine.log().event("seed " + std::to_string(seed));
    engine.scene_list() = scenes;
    engine.set_debug_keys(o.debug_keys_given               ? o.debug_keys
                          : script && script->debug_keys() ? *script->debug_keys()
                                                           : o.headless);
    engine.set_screen_size(Vec2{static_cast<float>(o.width), static_cast<float>(o.height)});
    if (script && script->has_store()) {
        // A recording replays from the store it was made with, and leaves the replayer's own alone.
        engine.set_settings(SettingsStore::open_in_memory(&engine.log()));
        for (const ScriptEvent& e : script->store()) {
            if (e.kind == ScriptEvent::Kind::StoreInt) {
                engine.settings().set_int(e.name, e.number);
            } else {
                engine.settings().set_string(e.name, e.text);
            }
        }
    }
    for (const auto& [key, value] : o.set_ints) {
        engine.settings().set_int(key, value);
    }
    for (const auto& [key, value] : o.set_strings) {
        engine.settings().set_string(key, value);
    }

    if (window) {
        window->attach(engine);
    }
    // Every window session keeps its input, so an error or a crash leaves a replayable script.
    if (window) {
        run.recorder = std::make_unique<InputRecorder>(engine, engine.random().seed(), *start_scene);
        run.crash = std::make_unique<CrashRecording>(engine, *run.recorder, engine.data_dir());
        window->set_recorder(run.recorder.get(), run.crash.get());
    }
    engine.load_scene_now(*start_scene);
    return std::nullopt;
}

// What a run leaves after its last frame: its recording, the dumps.
int finish_program(ProgramRun& run, int status) {
    const Options& o = run.o;
    Engine& engine = *run.engine;
    std::string error;
    if (run.recorder && !o.record_file.empty() && !run.recorder->write(o.record_file, error)) {
        std::fprintf(stderr, "playground-peril: %s\n", error.c_str());
        status = status == 0 ? 1 : status;
    }

    if (o.dump) {
        std::printf("%s\n", dump_scenes(engine).dump(2).c_str());
    }
    if (o.dump_settings) {
        for (const auto& [key, value] : engine.settings().entries()) {
            std::printf("%s=%s\n", escape_text(key).c_str(), escape_text(value).c_str());
        }
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int run_program(const std::vector<std::string>& args) {
    ProgramRun run;
    if (const auto early = start_program(args, run)) {
        return *early;
    }
    int status = 0;
    if (run.o.headless) {
        status = run_headless(*run.engine, run.o, run.script.get());
    } else {
        status = run.window->run(*run.engine, run.o, run.script.get());
    }
    return finish_program(run, status);
}

#ifdef __EMSCRIPTEN__
namespace {

std::unique_ptr<ProgramRun> g_browser_run;
void (*g_browser_ended)(int) = nullptr;

void browser_frame() {
    ProgramRun& run = *g_browser_run;
    const std::optional<int> status = run.window->step();
    if (!status) {
        return;
    }
    emscripten_cancel_main_loop();
    int result = run.window->end(*status, run.o);
    result = finish_program(run, result);
    g_browser_run.reset();
    if (g_browser_ended) {
        g_browser_ended(result);
    }
}

}  // namespace

void start_program_in_browser(const std::vector<std::string>& args, void (*ended)(int status)) {
    g_browser_ended = ended;
    g_browser_run = std::make_unique<ProgramRun>();
    if (const auto early = start_program(args, *g_browser_run)) {
        g_browser_run.reset();
        ended(*early);
        return;
    }
    if (g_browser_run->o.headless) {
        g_browser_run.reset();
        ended(fail("--headless is not available in the browser"));
        return;
    }
    g_browser_run->window->begin(*g_browser_run->engine, g_browser_run->o, g_browser_run->script.get());
    // The browser's animation frames drive the loop; this call returns at once.
    emscripten_set_main_loop(browser_frame, 0, false);
}
#endif

}  // namespace pp
