/*
 * Drives the pause menu by pressing its buttons by name or by calling PauseMenu directly, then
 * reads the effect on engine time, audio, haptics, scene and stored settings. In the fixture's
 * tests open_level comes first, since it makes the engine that later taps and frames use. A tap
 * also runs one frame, so the expectations after it see its effect. A parameterised test measures
 * the menu's buttons against the controls of play, and the last tests build engines of their own
 * to check how settings are stored and read back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/platform/haptics.h"
#include "engine/render/signal_palette.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "game/shell/PauseMenu.h"
#include "game/shell/boot_fixture.h"
#include "support/run_game.h"

namespace pp {
namespace {

// Counts into an integer that belongs to the test, because the device itself is handed over to
// Haptics as a unique_ptr.
class CountingHaptics : public HapticDevice {
  public:
    explicit CountingHaptics(int& pulses) : m_pulses(pulses) {}
    bool pulse(HapticKind /*kind*/) override {
        ++m_pulses;
        return true;
    }
    const char* name() const override { return "counting"; }

  private:
    int& m_pulses;
};

class PauseMenuRun : public test::ShellRun {
  protected:
    // Jumps straight to the scene without playing the ones before it, then runs two frames before
    // the test touches anything.
    void open_level(int scene) {
        make();
        e->load_scene_now(scene);
        frames(2);
    }
    bool panel_open() {
        GameObject* p = e->find_by_name("pausepanel");
        return p && p->active_in_hierarchy();
    }
    void tap(const std::string& name) {
        ASSERT_TRUE(press(name)) << name;
        frames(1);
    }
    void TearDown() override {
        // Haptics is reached through static calls, so a device or history left here would carry
        // over into the next test.
        Haptics::set_device(nullptr);
        Haptics::clear_history();
    }
};

TEST_F(PauseMenuRun, TheButtonOpensTheMenuAndResumeClosesIt) {
    open_level(1);
    EXPECT_FALSE(panel_open());
    tap("btn_pause");
    EXPECT_TRUE(panel_open());
    EXPECT_TRUE(engine().frozen());
    // Read once the menu is open, so exact equality 60 frames later shows that the clock stands
    // still rather than slows down.
    const double time = engine().time();
    frames(60);
    EXPECT_EQ(engine().time(), time);
    tap("pause_resume");
    EXPECT_FALSE(panel_open());
    EXPECT_FALSE(engine().frozen());
    frames(60);
    // At 60 frames a second, 60 frames add 1.0 s; the bound of 0.9 leaves some slack.
    EXPECT_GT(engine().time(), time + 0.9);
}

TEST_F(PauseMenuRun, HapticsOffSendsNoPulseAndOnAgainDoes) {
    int pulses = 0;
    open_level(1);
    Haptics::set_device(std::make_unique<CountingHaptics>(pulses));
    Haptics::clear_history();
    tap("btn_pause");
    tap("pause_haptics");
    EXPECT_EQ(text_of("pause_haptics_text"), "Vibration: off");
    Haptics::success();
    Haptics::failure();
    // The count also covers the tap that opened the menu while haptics were still on, so that tap
    // must not pulse either.
    EXPECT_EQ(pulses, 0);
    EXPECT_TRUE(Haptics::history().empty());
    EXPECT_FALSE(engine().log().contains("haptic"));

    tap("pause_haptics");
    EXPECT_EQ(text_of("pause_haptics_text"), "Vibration: on");
    Haptics::success();
    // Exactly one, so turning the setting back on must not send a pulse of its own.
    EXPECT_EQ(pulses, 1);
    EXPECT_EQ(Haptics::history().size(), 1u);
}

TEST_F(PauseMenuRun, SoundAndVolumeReachTheDeviceFromTheNextFrame) {
    open_level(1);
    tap("btn_pause");
    EXPECT_FLOAT_EQ(engine().audio().master_volume(), 1.0f);
    tap("pause_volume_down");
    tap("pause_volume_down");
    // Each press is a step of ten points, 100 to 90 to 80, and the device gets the result as 0.8.
    EXPECT_EQ(text_of("pause_volume_text"), "Volume 80%");
    EXPECT_FLOAT_EQ(engine().audio().master_volume(), 0.8f);
    tap("pause_sound");
    EXPECT_EQ(text_of("pause_sound_text"), "Sound: off");
    EXPECT_FLOAT_EQ(engine().audio().master_volume(), 0.0f);
    // The frozen device stays frozen whatever the volume does.
    EXPECT_TRUE(engine().audio().frozen());
    tap("pause_volume_up");
    EXPECT_EQ(text_of("pause_volume_text"), "Volume 90%");
    EXPECT_FLOAT_EQ(engine().audio().master_volume(), 0.0f) << "muted is muted at any volume";
    tap("pause_sound");
    // Muting keeps the chosen volume: it went from 80 to 90 while the sound was off, and the
    // device gets 0.9 once it is back on.
    EXPECT_FLOAT_EQ(engine().audio().master_volume(), 0.9f);
}

TEST_F(PauseMenuRun, LeaveAsksOnceThenGoesBackToTheBootKeepingTheProgress) {
    open_level(2);
    store().set_int("level", 1);
    tap("btn_pause");
    tap("pause_leave");
    frames(2);
    EXPECT_EQ(engine().active_scene_index(), 2) << "Leave asks before it throws the level away";
    EXPECT_TRUE(panel_open());
    tap("pause_leave_no");
    frames(2);
    EXPECT_EQ(engine().active_scene_index(), 2);
    EXPECT_TRUE(panel_open()) << "staying keeps the menu up";
    EXPECT_TRUE(engine().frozen());
    tap("pause_leave");
    tap("pause_leave_yes");
    frames(2);
    EXPECT_EQ(engine().active_scene_index(), 0);
    EXPECT_FALSE(engine().frozen());
    EXPECT_EQ(store().get_int("level"), 1);
}

// Over the controls a player works in play, the menu puts nothing but Resume: a player still
// hammering KICK, Throw or the stick when the menu comes up lands on no setting and never on Leave.
struct ControlCase {
    const char* name;
    int scene;
    const char* control;
};

// PauseMenuRun already derives from gtest's Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PauseMenuOverControls : public PauseMenuRun, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(PauseMenuOverControls, NothingButResumeLiesOverAControlOfPlay) {
    const ControlCase& c = GetParam();
    open_level(c.scene);
    GameObject* control = nullptr;
    for (GameObject* g : e->all_objects()) {
        if (g->name() == c.control) {
            control = g;
        }
    }
    ASSERT_NE(control, nullptr) << c.control;
    // As in play: the control and every panel above it shown.
    for (GameObject* g = control; g; g = g->transform().parent()) {
        g->set_active(true);
    }
    PauseMenu& menu = e->system<PauseMenu>();
    menu.open();
    // The menu and its leave question are put up together, so one pass over the elements covers
    // the buttons of both.
    menu.ask_leave();
    frames(1);
    const auto under = ui_screen_rect(*e, *control);
    ASSERT_TRUE(under.has_value());
    int buttons = 0;
    for (const UiElement& el : e->system<UiSystem>().elements()) {
        GameObject* g = el.object;
        // rfind at position 0 is a prefix test: pause_leave gives 0 and is measured, btn_pause
        // gives npos and is skipped.
        if (!g->get_component<Button>() || g->name().rfind("pause_", 0) != 0 || g->name() == "pause_resume") {
            continue;
        }
        ++buttons;
        const bool apart = el.rect.max.x <= under->min.x || el.rect.min.x >= under->max.x ||
                           el.rect.max.y <= under->min.y || el.rect.min.y >= under->max.y;
        EXPECT_TRUE(apart) << g->name() << " lies over " << c.control << ": " << el.rect.min.x << ","
                           << el.rect.min.y << " " << el.rect.max.x << "," << el.rect.max.y << " vs "
                           << under->min.x << "," << under->min.y << " " << under->max.x << ","
                           << under->max.y;
    }
    // Keeps the test from passing on nothing: had no menu button been found, the loop would have
    // compared nothing and succeeded.
    EXPECT_GE(buttons, 8) << "the menu and its question are up";
}

INSTANTIATE_TEST_SUITE_P(Controls, PauseMenuOverControls,
                         ::testing::Values(ControlCase{"RedLightStick", 1, "joystick"},
                                           ControlCase{"KickFightStick", 2, "joystick"},
                                           ControlCase{"KickFightKick", 2, "kicking"},
                                           ControlCase{"MarblesThrow", 6, "multicoins"},
                                           ControlCase{"FinalDuelKick", 7, "kicking"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The settings live in a real store file and come back in the next run of the game.
TEST(PauseSettings, KeptAcrossRunsUnderKeysOfTheirOwn) {
    testing::TempDir dir;
    {
        // The enclosing block destroys this engine before the second one opens the same directory.
        EngineOptions o;
        o.seed = 1;
        o.data_dir = dir.path();
        Engine e(std::move(o));
        PauseMenu& menu = e.system<PauseMenu>();
        menu.toggle_sound();
        menu.set_volume(35);
        menu.toggle_haptics();
        menu.toggle_safe_colours();
        e.frame(1.0 / 60.0);
        for (const auto& [key, value] : e.settings().entries()) {
            EXPECT_EQ(key.rfind("pp.settings.", 0), 0u) << key << " is not one of ours";
        }
    }
    EngineOptions o;
    o.seed = 1;
    o.data_dir = dir.path();
    Engine e(std::move(o));
    const PlayerSettings& s = e.system<PauseMenu>().settings();
    // The four values set in the first run. The master volume below is 0 although 35 is stored,
    // because the sound is off.
    EXPECT_FALSE(s.sound);
    EXPECT_EQ(s.volume, 35);
    EXPECT_FALSE(s.haptics);
    EXPECT_TRUE(s.safe_colours);
    // Applied as soon as the menu exists, before any frame.
    EXPECT_EQ(e.audio().master_volume(), 0.0f);
    EXPECT_FALSE(Haptics::enabled());
    EXPECT_TRUE(e.system<SignalPalette>().safe());
}

// A stored value out of range (an old build, a hand-edited file) is brought back into it.
TEST(PauseSettings, AStoredVolumeOutOfRangeIsClamped) {
    struct Case {
        int stored;
        int volume;
    };
    for (const Case c : {Case{-20, 0}, Case{250, 100}, Case{55, 55}}) {
        EngineOptions o;
        o.seed = 1;
        Engine e(std::move(o));
        // Stored before this test first asks for the menu, so a menu that reads its settings when
        // created meets the raw value.
        e.settings().set_int(PlayerSettings::k_volume, c.stored);
        EXPECT_EQ(e.system<PauseMenu>().settings().volume, c.volume) << c.stored;
    }
}

}  // namespace
}  // namespace pp
