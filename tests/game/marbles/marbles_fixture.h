#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/marbles/barpwr.h"
#include "game/marbles/lvl5cammove.h"
#include "game/marbles/lvl5marblectr.h"
#include "game/marbles/lvl5marbleinstant.h"
#include "scenes/marbles_scene.h"
#include "support/level_game.h"

namespace pp::testing {

// The marbles scene on its own (scene 6), with a fixed seed and 60 frames per second.
class MarblesTest : public ::testing::Test, public LevelGame {
  protected:
    explicit MarblesTest(std::uint64_t seed = 7) : LevelGame(1) {
        engine.random().reseed(seed);
        load_alone(
            engine, 6, "marbles", [](Engine& e) { build_marbles_scene(e); }, 5);
        frames(1);
    }

    // Plays frames until `done` holds, for at most `limit` seconds; says whether it held.
    template <class F>
    bool run_until(F done, double limit) {
        for (double left = limit; !done(); left -= k_dt) {
            if (left <= 0.0)
                return false;
            frames(1);
        }
        return true;
    }
    void start_level() { press("btnstartlvl5"); }

    // Puts the marker at `x` on its track and throws at once.
    void throw_at(float x) {
        bar().rec->set_anchored_position(Vec2{x, bar().rec->anchored_position().y});
        bar().multicoins();
    }
    // Throws from `x` and waits for the turn to come back (a new marble waiting).
    void throw_and_wait(float x) {
        const int before = spawner().i;
        throw_at(x);
        ASSERT_TRUE(
            run_until([&] { return spawner().i == before + 1 || spawner().win || spawner().lose; }, 8.0));
    }
    static constexpr float k_left = 100.0f;
    static constexpr float k_straight = 330.0f;
    static constexpr float k_right = 600.0f;

    barpwr& bar() { return *engine.find_object_of_type<barpwr>(); }
    lvl5marbleinstant& spawner() { return *engine.find_object_of_type<lvl5marbleinstant>(); }
    lvl5cammove& cam() { return *engine.find_object_of_type<lvl5cammove>(); }
    std::vector<lvl5marblectr*> marbles() { return engine.find_objects_of_type<lvl5marblectr>(); }
    lvl5marblectr& last_marble() { return *marbles().back(); }
    static Rigidbody& body(lvl5marblectr& m) { return *m.get_component<Rigidbody>(); }
    GameObject* waiting() { return GameObject::find_one_with_tag("marble"); }
    Image& fill() { return *bar().get_component<Image>(); }

    int count_log(const std::string& text) {
        int n = 0;
        for (const auto& t : engine.log().texts(LogLevel::Info)) {
            n += t == text;
        }
        return n;
    }
};

}  // namespace pp::testing
