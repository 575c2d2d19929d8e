// Every scene of the scene list headless for 60 simulated seconds at 60 frames a second, one row
// each: times faster than real time, physics bodies and colliders, live objects at the end. Time
// is the main thread's processor time, so a busy machine skews the figures less than wall time. The red-light
// level runs a second time with a crowd of 1 000 to show the large-crowd budget beside the rest.
// Every level is started the way a player starts it and its own benchmark does (the start button,
// the candy chosen, the first tap, the red-light runner set running, the guard's day begun), so a
// row is the level in play with its crowd and not its opening waiting for a tap.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/guard/GameManager.h"
#include "game/redlight/PlayerController.h"
#include "scenes/redlight_scene.h"
#include "scenes/scene_list.h"

namespace {

using namespace pp;

struct Row {
    std::string name;
    double times_real = 0.0;
    double ms_per_frame = 0.0;
    std::size_t bodies = 0;
    std::size_t colliders = 0;
    std::size_t objects = 0;
};

constexpr double k_seconds = 60.0;
constexpr double k_dt = 1.0 / 60.0;

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void tap(Engine& engine, const Vec2& at) {
    for (const auto kind : {InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp}) {
        InputEvent e;
        e.kind = kind;
        e.pointer = -1;
        e.position = at;
        engine.input().push(e);
        engine.frame(k_dt);
    }
}

// A refused start would leave the row measuring the level's opening; it is said, not hidden.
void press(Engine& engine, const std::string& scene, const std::string& button) {
    std::string refused;
    if (!engine.system<UiSystem>().press(button, refused)) {
        std::fprintf(stderr, "%s: %s was not pressed: %s\n", scene.c_str(), button.c_str(), refused.c_str());
    }
    engine.frame(k_dt);
}

void start_level(Engine& engine, const std::string& scene) {
    if (scene == "kickfight") {
        press(engine, scene, "btnstart2");
    } else if (scene == "tugofwar") {
        press(engine, scene, "btn_start");
    } else if (scene == "glassbridge") {
        engine.simulate(7.0, k_dt);  // the bridge's preview comes before its start button
        press(engine, scene, "btn_start");
    } else if (scene == "dalgona") {
        if (GameObject* box = engine.find_by_name("box1")) {
            const Vec3 at = Camera::main(engine)->world_to_screen_point(box->transform().position());
            tap(engine, Vec2{at.x, at.y});
        }
        engine.simulate(2.0, k_dt);
        press(engine, scene, "btn_start_game");
    } else if (scene == "marbles") {
        press(engine, scene, "btnstartlvl5");
    } else if (scene == "finalduel") {
        tap(engine, Vec2{270.0f, 300.0f});
    }
}

Row run(const std::string& name, const std::function<void(SceneList&)>& scenes, int index) {
    EngineOptions o;
    o.seed = 1;
    Engine engine(o);
    scenes(engine.scene_list());
    // Straight into play, past the first-time tutorial.
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(index);
    engine.frame(k_dt);
    if (auto* runner = engine.find_object_of_type<PlayerController>()) {
        runner->GmRun = true;
    }
    if (auto* guard = engine.find_object_of_type<GameManager>()) {
        guard->TapToStart();
    }
    start_level(engine, name);
    const double start = thread_seconds();
    engine.simulate(k_seconds, k_dt);
    const double wall = thread_seconds() - start;
    Row r;
    r.name = name;
    r.times_real = k_seconds / wall;
    r.ms_per_frame = wall * 1000.0 / (k_seconds / k_dt);
    const auto& physics = engine.system<PhysicsWorld>();
    r.bodies = physics.body_count();
    r.colliders = physics.collider_count();
    r.objects = engine.all_objects().size();
    return r;
}

void print(const std::vector<Row>& rows) {
    std::printf("%-16s %12s %10s %8s %10s %8s\n", "scene", "x real time", "ms/frame", "bodies", "colliders",
                "objects");
    for (const Row& r : rows) {
        std::printf("%-16s %12.0f %10.4f %8zu %10zu %8zu\n", r.name.c_str(), r.times_real, r.ms_per_frame,
                    r.bodies, r.colliders, r.objects);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Scene names given on the command line run alone, each as often as it is named (to profile
    // one scene); with none, every scene runs once.
    std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    std::vector<Row> rows;
    SceneList list;
    register_scenes(list);
    for (int i = 0; i < list.count(); ++i) {
        const std::string& name = list.at(i)->name;
        for (const std::string& o : only.empty() ? std::vector<std::string>{name} : only) {
            if (o == name) {
                rows.push_back(run(name, register_scenes, i));
            }
        }
    }
    if (!wanted("redlight_x1000")) {
        print(rows);
        return 0;
    }
    rows.push_back(run(
        "redlight_x1000",
        [](SceneList& l) {
            l.add("boot", [](Engine&) {});
            l.add("redlight", [](Engine& e) {
                RedLightOptions r;
                r.contestants = 1000;
                build_redlight_scene(e, r);
            });
        },
        1));
    print(rows);
    return 0;
}
