/*
 * Runs UiManager's countdown in a small hand-built scene and checks its labels, its ticks and the
 * start buttons. build makes a fresh engine, stores the level and loads the scene; a start button
 * then sets startcount, and from there frames lower t, write its whole seconds to timershow and
 * play "click" once a second until t falls below zero. The tests watch this through the label
 * texts and the count of click lines in the log. The last test stands apart and checks which
 * manager becomes UiManager::instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "game/shell/sound_bank.h"

namespace pp {
namespace {

// A level scene reduced to what the countdown touches: the sound manager, the store and the
// manager's labels and panels.
class Countdown : public ::testing::Test {
  protected:
    // Settings are written before the scene loads, because the level label and the "stored level"
    // log line come from them. A test may call this more than once; references taken before a
    // further call belong to the ended engine.
    void build(int stored_level, float t = 65.0f) {
        e.reset();  // engines nest: the old one must end before the next begins
        e = std::make_unique<Engine>(EngineOptions{});
        e->settings().set_int("firsttime", 0);
        e->settings().set_int("level", stored_level);
        e->scene_list().add("level", [this, t](Engine& en) {
            en.create_object("SoundManager").add_component<SoundManager>().sounds = make_sound_table();
            en.create_object("gamemanager").add_component<gamemanager>();
            GameObject& g = en.create_object("UiManager");
            UiManager& ui = g.add_component<UiManager>();
            ui.t = t;
            auto label = [&en](const char* name, const char* text) -> Text& {
                Text& l = en.create_object(name).add_component<Text>();
                l.text = text;
                return l;
            };
            ui.LevelText = label("LevelText", "Level");
            ui.timershow = label("timershow", "scene timer");
            ui.txtpr = label("txtpr", "scene text");
            ui.startpanel = en.create_object("startpanel");
            GameObject& play = en.create_object("gameplaypanel");
            play.set_active(false);
            ui.gameplaypanel = play;
            ui.tutorial = en.create_object("tutorial");
            // Empty until the scene has been loaded, so ui() needs a build first.
            m_ui = ui;
        });
        e->load_scene_now(0);
        e->frame(1.0 / 60.0);
    }
    // A reference cannot be empty, so after reporting the failure the process aborts instead of
    // returning.
    template <class T>
    static T& live(const Ref<T>& ref) {
        T* p = ref.get();
        if (!p) {
            ADD_FAILURE() << "a scene object is missing";
            std::abort();
        }
        return *p;
    }
    static bool active(const Ref<GameObject>& g) { return live(g).active_self(); }
    UiManager& ui() { return live(m_ui); }
    // A missing object or label gives "<no label>", so a comparison fails with a readable value
    // instead of a crash.
    std::string text(const char* name) {
        GameObject* g = e->find_by_name(name);
        Text* t = g ? g->get_component<Text>() : nullptr;
        return t ? t->text : std::string("<no label>");
    }
    // Counts the start button's click and the ticks alike, as both log "click" at pitch 1.00.
    // Tests take the count after the press to tell them apart.
    std::size_t clicks() const { return e->log().count("sound click 1.00"); }

    std::unique_ptr<Engine> e;
    Ref<UiManager> m_ui;
};

TEST_F(Countdown, WaitsForTheStartButton) {
    build(2);
    for (int i = 0; i < 120; ++i) {
        e->frame(1.0 / 60.0);
    }
    EXPECT_EQ(ui().t, 65.0f);
    EXPECT_EQ(text("timershow"), "scene timer");
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(Countdown, ShowsWholeSecondsTicksEachSecondAndStopsAtZero) {
    build(2);
    ui().btnstartlvl5();
    EXPECT_EQ(clicks(), 1u) << "the start button clicks once";
    e->frame(1.0 / 60.0);
    // 65 less one frame is about 64.98, and cutting off the fraction gives 64.
    EXPECT_EQ(text("timershow"), "64") << "the truncated value from the first counted frame";

    // One frame has already run. last_tick at 0 stands for the button press, so the first gap is
    // measured from there too.
    int frame = 1;
    int last_tick = 0;
    int ticks = 0;
    std::size_t seen = clicks();
    while (ui().t > -3.0f) {
        e->frame(1.0 / 60.0);
        ++frame;
        const float t = ui().t;
        // Below zero the label must stay at "0"; plain truncation would give "-1" from t = -1 on.
        const std::string expected = t >= 0.0f ? std::to_string(static_cast<int>(std::trunc(t))) : "0";
        ASSERT_EQ(text("timershow"), expected) << "at t = " << t;
        if (clicks() != seen) {
            seen = clicks();
            ++ticks;
            ASSERT_GE(t, 0.0f) << "a tick after time ran out";
            const int gap = frame - last_tick;
            ASSERT_TRUE(gap == 60 || gap == 61) << "ticks " << gap << " frames apart at t = " << t;
            last_tick = frame;
        }
    }
    // One tick per second of the 65, less the drift of restarting the tick timer at each tick.
    EXPECT_GE(ticks, 63);
    EXPECT_LE(ticks, 65);
    EXPECT_EQ(text("timershow"), "0");
}

TEST_F(Countdown, TicksEverySixtiethFrameWithoutDrifting) {
    build(2);
    ui().btnstartlvl5();
    std::size_t seen = clicks();
    std::vector<int> ticks;
    // Runs one second more than the 65, so a tick after zero would be seen as well. The first tick
    // is due on frame 60, the 64th on frame 3840.
    for (int frame = 1; frame <= 66 * 60; ++frame) {
        e->frame(1.0 / 60.0);
        if (clicks() != seen) {
            seen = clicks();
            ticks.push_back(frame);
        }
    }
    // On each whole second of the 65 (the last may fall a hair below 0 and not tick).
    ASSERT_GE(ticks.size(), 64u);
    ASSERT_LE(ticks.size(), 65u);
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        EXPECT_EQ(ticks[k], 60 * static_cast<int>(k + 1)) << "tick " << k + 1;
    }
}

TEST_F(Countdown, StopsWhereItWasWhenStartcountIsCleared) {
    build(2);
    ui().btnstartlvl5();
    // 150 frames are 2.5 s, and 65 - 2.5 = 62.5 is cut to the 62 expected below.
    for (int i = 0; i < 150; ++i) {
        e->frame(1.0 / 60.0);
    }
    ui().startcount = false;
    const float t = ui().t;
    const std::size_t ticks = clicks();
    for (int i = 0; i < 300; ++i) {
        e->frame(1.0 / 60.0);
    }
    EXPECT_EQ(ui().t, t);
    EXPECT_EQ(text("timershow"), "62");
    EXPECT_EQ(clicks(), ticks);
}

TEST_F(Countdown, ALevelWithNoTimeLeftNeverTicks) {
    // Time runs out around frame 30, before the first tick would be due at frame 60.
    build(2, 0.5f);
    ui().btnstartlvl5();
    const std::size_t start_click = clicks();
    for (int i = 0; i < 180; ++i) {
        e->frame(1.0 / 60.0);
    }
    EXPECT_EQ(clicks(), start_click);
    EXPECT_EQ(text("timershow"), "0");
}

struct SecondLabel {
    int level;
    // True where txtpr is expected to show the same seconds as timershow.
    bool follows;
};

class CountdownSecondLabel : public Countdown, public ::testing::WithParamInterface<SecondLabel> {};

TEST_P(CountdownSecondLabel, IsWrittenOnlyOnTheFirstLevel) {
    build(GetParam().level);
    ui().btnstartlvl5();
    for (int i = 0; i < 90; ++i) {
        e->frame(1.0 / 60.0);
    }
    // 90 frames are 1.5 s, so 63.5 is left and shows as 63.
    EXPECT_EQ(text("timershow"), "63");
    EXPECT_EQ(text("txtpr"), GetParam().follows ? "63" : "scene text");
}

INSTANTIATE_TEST_SUITE_P(Levels, CountdownSecondLabel,
                         ::testing::Values(SecondLabel{0, true}, SecondLabel{1, false},
                                           SecondLabel{6, false}),
                         [](const ::testing::TestParamInfo<SecondLabel>& p) {
                             return "Level" + std::to_string(p.param.level);
                         });

struct LevelLabel {
    int level;
    const char* text;
};

class UiManagerLevelLabel : public Countdown, public ::testing::WithParamInterface<LevelLabel> {};

// Level 4 in the store reads "Level 5" on the label, while the log keeps 4. Both are there after
// build, with no button pressed.
TEST_P(UiManagerLevelLabel, CountsFromOneAndLogsTheIndex) {
    build(GetParam().level);
    EXPECT_EQ(text("LevelText"), GetParam().text);
    EXPECT_TRUE(e->log().contains("stored level " + std::to_string(GetParam().level)));
}

INSTANTIATE_TEST_SUITE_P(Levels, UiManagerLevelLabel,
                         ::testing::Values(LevelLabel{0, "Level 1"}, LevelLabel{4, "Level 5"},
                                           LevelLabel{6, "Level 7"}),
                         [](const ::testing::TestParamInfo<LevelLabel>& p) {
                             return "Level" + std::to_string(p.param.level);
                         });

TEST_F(Countdown, StartButtonsSwapThePanelsAndStartTheCountdown) {
    using Op = void (UiManager::*)();
    for (const Op op :
         {&UiManager::Okay, &UiManager::btnstart, &UiManager::btnstart2, &UiManager::btnstartlvl5}) {
        build(1);
        // Fetched after build, since the rebuilt scene brings its own manager. "start" is played
        // before the button so that there is something to stop.
        SoundManager& sound = live(SoundManager::instance);
        sound.Play("start");
        (ui().*op)();
        EXPECT_TRUE(ui().startcount);
        EXPECT_FALSE(active(ui().startpanel));
        EXPECT_TRUE(active(ui().gameplaypanel));
        EXPECT_EQ(clicks(), 1u);
        const bool red_light = op == &UiManager::Okay || op == &UiManager::btnstart;
        EXPECT_EQ(active(ui().tutorial), !red_light) << "only the red-light start hides the tutorial";
        // The red-light start leaves "start" alone; the others stop it.
        bool start_playing = false;
        for (const Sounds& s : sound.sounds) {
            if (s.name == "start") {
                start_playing = live(s.audio).is_playing();
            }
        }
        EXPECT_EQ(start_playing, red_light);
    }
}

TEST(UiManagerRegistration, TheFirstLiveManagerOfAScene) {
    Engine e{EngineOptions{}};
    UiManager& first = e.create_object("a").add_component<UiManager>();
    UiManager& second = e.create_object("b").add_component<UiManager>();
    EXPECT_EQ(UiManager::instance.get(), &first);
    (void)second;
    e.destroy(first.game_object());
    e.frame(1.0 / 60.0);
    // The second is still alive but does not move up when the first goes; the empty place is taken
    // by the next manager added.
    UiManager& third = e.create_object("c").add_component<UiManager>();
    EXPECT_EQ(UiManager::instance.get(), &third);
}

}  // namespace
}  // namespace pp
