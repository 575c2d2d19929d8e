// The heap the game itself holds while red light plays headless (no GL driver in the process):
// bytes in use from malloc, which Bullet, SQLite and our own containers all draw on, after the
// level is built and after 20 and 60 seconds of play, with its usual crowd and with 1 000.
#include <malloc.h>

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"
#include "game/redlight/PlayerController.h"
#include "scenes/redlight_scene.h"

namespace {

using namespace pp;

double heap_mb() {
    const struct mallinfo2 m = mallinfo2();
    // Large blocks come straight from mmap and are counted apart.
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void run(int contestants) {
    const double before = heap_mb();
    EngineOptions o;
    o.seed = 1;
    Engine engine(o);
    engine.scene_list().add("boot", [](Engine&) {});
    engine.scene_list().add("redlight", [contestants](Engine& e) {
        RedLightOptions r;
        r.contestants = contestants;
        build_redlight_scene(e, r);
    });
    engine.settings().set_int("firsttime", 0);
    engine.load_scene_now(1);
    engine.frame(1.0 / 60.0);
    const double built = heap_mb() - before;
    engine.find_object_of_type<PlayerController>()->GmRun = true;
    engine.simulate(20.0);
    const double at20 = heap_mb() - before;
    engine.simulate(40.0);
    const double at60 = heap_mb() - before;
    std::printf("%-12d %10.2f %10.2f %10.2f\n", contestants, built, at20, at60);
}

}  // namespace

int main() {
    std::printf("%-12s %10s %10s %10s\n", "contestants", "built MB", "20 s MB", "60 s MB");
    run(45);
    run(1000);
    return 0;
}
