/*
 * Checks that a frozen engine holds game time, updates, physics steps, coroutines, tweens and
 * sounds still, while a system that asks for it keeps running. Ticker counts the moments it gets;
 * MenuProbe counts its frames and keeps the last dt. One test compares counters before, during and
 * after a freeze. The other runs two whole worlds, one frozen in the middle, and expects the same
 * end state apart from unscaled time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// Counts every moment the world gives it and runs a routine that steps once per game second.
class Ticker : public Component {
  public:
    int updates = 0;
    int fixed_updates = 0;
    int routine_steps = 0;
    std::vector<double> routine_times;

    void start() override { start_coroutine(tick()); }
    void update() override { ++updates; }
    void fixed_update() override { ++fixed_updates; }
    Routine tick() {
        // Never ends by itself: each pass waits one second of game time, then notes when it woke.
        for (;;) {
            co_await wait_seconds(1.0f);
            ++routine_steps;
            routine_times.push_back(Time::time());
        }
    }
};

// A system that asks to run while frozen, like the pause menu that unfreezes the world.
class MenuProbe : public EngineSystem {
  public:
    explicit MenuProbe(Engine& /*engine*/) {}
    bool runs_while_frozen() const override { return true; }
    void frame_update(float dt) override {
        ++frames;
        last_dt = dt;
    }
    int frames = 0;
    // Starts at -1, so the 0 the test expects can only come from a frame_update call.
    float last_dt = -1.0f;
};

ClipPtr tone(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    // One value per sample at 44100 a second: 3 s make 132300 samples.
    clip->samples.assign(static_cast<std::size_t>(seconds * 44100.0f), 0.25f);
    return clip;
}

class FreezeTest : public EngineTest {
  protected:
    void SetUp() override {
        build([&] {
            GameObject& g = engine.create_object("ticker");
            ticker = &g.add_component<Ticker>();
            mover = &engine.create_object("mover");
            sound = &g.add_component<AudioSource>();
            sound->clip = tone(3.0f);
            // The test starts the sound itself, so its playing time counts from a known moment.
            sound->play_on_awake = false;
        });
        // Asked for here so the probe is in the engine before a test counts its frames.
        engine.system<MenuProbe>();
        frames(1);
    }
    Ticker* ticker = nullptr;
    GameObject* mover = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(FreezeTest, AFrozenWorldPassesNoGameTimeAndRunsNothingButTheMenu) {
    tween_move(*mover, {10, 0, 0}, 4.0f);
    sound->play();
    // Stops part-way through everything: the 4 s tween, the 3 s sound and the routine's second
    // wait.
    simulate(1.5);
    const double time = engine.time();
    const int updates = ticker->updates;
    const int fixed = ticker->fixed_updates;
    const int steps = ticker->routine_steps;
    const Vec3 at = mover->transform().position();
    const int menu_frames = engine.system<MenuProbe>().frames;

    engine.set_frozen(true);
    EXPECT_TRUE(engine.audio().frozen());
    simulate(10.0);  // longer than the tween and the sound
    EXPECT_EQ(engine.time(), time);
    EXPECT_EQ(engine.delta_time(), 0.0f);
    EXPECT_EQ(ticker->updates, updates);
    EXPECT_EQ(ticker->fixed_updates, fixed);
    EXPECT_EQ(ticker->routine_steps, steps);
    EXPECT_EQ(mover->transform().position(), at);
    EXPECT_TRUE(sound->is_playing()) << "a held sound has not run out";
    // 10 s at 60 frames a second: the menu still gets all 600 frames.
    EXPECT_EQ(engine.system<MenuProbe>().frames, menu_frames + 600);
    EXPECT_EQ(engine.system<MenuProbe>().last_dt, 0.0f);
    // The time scale is the game's own and stays as it was.
    EXPECT_EQ(engine.time_scale(), 1.0f);

    engine.set_frozen(false);
    EXPECT_FALSE(engine.audio().frozen());
    simulate(1.0);
    EXPECT_NEAR(engine.time(), time + 1.0, 1e-6);
    EXPECT_GT(ticker->updates, updates);
    EXPECT_GT(ticker->fixed_updates, fixed);
    EXPECT_GT(mover->transform().position().x, at.x);
    EXPECT_TRUE(sound->is_playing()) << "3 s of sound, 2.5 s of it played";
    // 2.5 s plus 0.6 s is past the clip's 3 s.
    simulate(0.6);
    EXPECT_FALSE(sound->is_playing());
}

// The same frames with ten seconds frozen in the middle end in the same state, the unfrozen
// part shifted by the pause.
TEST(FreezeShift, AWorldFrozenInTheMiddleEndsLikeOneNeverFrozen) {
    struct Run {
        std::vector<double> routine_times;
        int updates = 0;
        int fixed_updates = 0;
        Vec3 at;
        double time = 0.0;
        double unscaled = 0.0;
    };
    // With 0 frozen frames the same code runs without a freeze. The Run is filled with copies
    // because the engine and its objects end with the lambda.
    auto run = [](int frozen_frames) {
        Engine engine(EngineTest::options(5));
        engine.begin_batch();
        Ticker& ticker = engine.create_object("ticker").add_component<Ticker>();
        GameObject& mover = engine.create_object("mover");
        engine.end_batch();
        tween_move(mover, {10, 0, 0}, 6.0f).set_ease(Ease::InOutQuad);
        // 300 frames are 5 s, so the 6 s tween is still moving when the freeze begins.
        for (int k = 0; k < 300; ++k) {
            engine.frame(1.0 / 60.0);
        }
        engine.set_frozen(frozen_frames > 0);
        for (int k = 0; k < frozen_frames; ++k) {
            engine.frame(1.0 / 60.0);
        }
        engine.set_frozen(false);
        for (int k = 0; k < 300; ++k) {
            engine.frame(1.0 / 60.0);
        }
        return Run{ticker.routine_times,         ticker.updates, ticker.fixed_updates,
                   mover.transform().position(), engine.time(),  engine.unscaled_time()};
    };
    const Run plain = run(0);
    const Run paused = run(600);
    // Compared exactly: a freeze may not add even a rounding error to game time.
    EXPECT_EQ(paused.routine_times, plain.routine_times);
    EXPECT_EQ(paused.updates, plain.updates);
    EXPECT_EQ(paused.fixed_updates, plain.fixed_updates);
    EXPECT_EQ(paused.at, plain.at);
    EXPECT_EQ(paused.time, plain.time);
    // Unscaled time runs on through the 600 frozen frames, 10 s more; the tolerance covers the
    // rounding of the sums.
    EXPECT_NEAR(paused.unscaled - plain.unscaled, 10.0, 1e-9);
}

}  // namespace
}  // namespace pp
