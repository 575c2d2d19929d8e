// Window frame time on software GL: a field of animated contestants and a glass bridge drawn at
// 540 × 960 into an offscreen framebuffer, a whole frame each iteration (update, pose, draw,
// glFinish). Reports the median and 99th-percentile frame in milliseconds, and the CPU of all
// threads per frame. For the budget of DESIGN.md run it on two cores:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/default/bench/render_scene
// To see where the time goes, NOGLASS, NOGROUND and NOSHADOW (set to anything) leave that part
// out; PP_BENCH_PICTURE=PREFIX keeps the last frame as PREFIX_N.png and PP_BENCH_TIMES=FILE
// writes every frame's time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/anim/humanoid.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl/offscreen.h"
#include "engine/render/image.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace {

using namespace pp;

constexpr int k_width = 540;
constexpr int k_height = 960;

double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3);
}

std::unique_ptr<Engine> build(int characters) {
    EngineOptions o;
    o.seed = 1;
    o.headless = false;
    auto e = std::make_unique<Engine>(std::move(o));
    e->set_screen_size({static_cast<float>(k_width), static_cast<float>(k_height)});
    GameObject& cam = e->create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 9, -14});
    cam.transform().look_at({0, 0, 10});
    cam.add_component<Camera>().field_of_view = 60.0f;
    GameObject& sun = e->create_object("sun");
    sun.transform().set_euler_angles({50, 30, 0});
    sun.add_component<Light>();
    e->create_object("environment").add_component<Environment>();
    GameObject& ground = e->create_object("ground");
    ground.set_active(std::getenv("NOGROUND") == nullptr);
    ground.add_component<MeshRenderer>(Mesh::plane(80, 120), Material::create({0.86f, 0.76f, 0.55f, 1}));
    // The crowd on the field, all moving.
    const char* states[] = {"run",   "idle1", "idle2", "idle3", "idle4",
                            "idle5", "kick1", "happy", "win",   "fall"};
    const int columns = characters <= 200 ? 20 : 40;
    for (int i = 0; i < characters; ++i) {
        GameObject& c = e->create_object("contestant");
        c.transform().set_position({(static_cast<float>(i % columns) - columns / 2.0f) * 1.1f, 0,
                                    static_cast<float>(i / columns) * 1.6f});
        c.transform().set_euler_angles({0, 180, 0});
        GameObject& body = build_character(*e, c, CharacterLook::contestant(i));
        if (std::getenv("NOSHADOW")) {
            body.get_component<BlobShadow>()->set_enabled(false);
        }
        Animator* a = c.get_component<Animator>();
        a->play(states[i % 10], 0, static_cast<float>(i % 7) / 7.0f);
        a->speed = 0.9f + 0.2f * static_cast<float>(i % 5) / 4.0f;
    }
    // Fourteen glass panels: seven pairs, in front of the crowd.
    const MaterialPtr glass = Material::create({0.75f, 0.92f, 1.0f, 0.45f}, BlendMode::Transparent, "glass");
    for (int i = 0; i < (std::getenv("NOGLASS") ? 0 : 14); ++i) {
        GameObject& panel = e->create_object("panel");
        panel.transform().set_position(
            {(i % 2 == 0 ? -1.2f : 1.2f), 2.5f, -6.0f + 1.8f * static_cast<float>(i / 2)});
        panel.add_component<MeshRenderer>(Mesh::glass_panel(2.0f, 1.6f), glass);
    }
    return e;
}

void BM_WindowFrame(benchmark::State& state) {
    std::string why;
    static std::unique_ptr<OffscreenGl> gl = OffscreenGl::create(k_width, k_height, &why);
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->bind();
    auto e = build(static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i) {  // upload meshes, settle the cross-fades
        e->frame(1.0 / 60.0);
        e->render();
    }
    gl->finish();
    std::vector<double> ms;
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        e->frame(1.0 / 60.0);
        e->render();
        gl->finish();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // CPU of every thread (ours and the rasteriser's) per frame: steadier than wall time on a
    // busy machine, and the floor of the wall time is this over the cores.
    state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / static_cast<double>(ms.size());
    if (const char* path = std::getenv("PP_BENCH_TIMES")) {
        if (FILE* f = std::fopen(path, "w")) {
            for (const double v : ms) {
                std::fprintf(f, "%.3f\n", v);
            }
            std::fclose(f);
        }
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    if (const char* path = std::getenv("PP_BENCH_PICTURE")) {
        const std::string file = std::string(path) + "_" + std::to_string(state.range(0)) + ".png";
        if (!write_png(file, gl->capture())) {
            state.SkipWithError("cannot write the picture");
        }
    }
    const RenderStats s = e->system<RenderSystem>().last_stats();
    state.counters["draws"] = static_cast<double>(s.draw_calls);
    state.counters["tris"] = static_cast<double>(s.triangles);
    state.counters["culled"] = static_cast<double>(s.culled);
    e.reset();
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
