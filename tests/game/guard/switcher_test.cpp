/*
 * Follows the way from one guard day to the next and checks which scene is active and what is
 * stored under "Day". A test enters a scene, marks its day as won, lets time pass and presses a
 * button by name; frames run after the press before anything is read. One engine serves the whole
 * test, so the stored day carries over from scene to scene.
 */
#include <gtest/gtest.h>

#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/guard/GameManager.h"
#include "game/guard/GameManager_2.h"
#include "game/guard/GameManager_3.h"
#include "game/guard/SceneManagment.h"
#include "scenes/scene_list.h"

namespace pp {
namespace {

// The game's own scene list, entered at a guard day; each day is won by hand and left forward.
class GuardSwitcher : public ::testing::Test {
  protected:
    GuardSwitcher() {
        register_scenes(engine.scene_list());
        engine.settings().set_int("firsttime", 1);
    }
    void enter(const char* scene) {
        ASSERT_TRUE(engine.load_scene(scene));
        engine.frame(k_dt);
        engine.frame(k_dt);
    }
    void win_the_day() {
        GuardDay* day = engine.find_object_of_type<GuardDay>();
        ASSERT_NE(day, nullptr);
        day->Succes = true;
        // Longer than the 1.5 s the first day waits before its success panel shows.
        engine.simulate(1.6, k_dt);
    }
    void press(const std::string& name, int times = 1) {
        std::string why;
        // No frame runs between presses, so two of them land in the same frame.
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        }
        engine.frame(k_dt);
        engine.frame(k_dt);
    }
    std::string scene() { return engine.active_scene().name(); }
    // Looked up on each call, since a scene change replaces the day object.
    std::string day_label() { return engine.find_object_of_type<GuardDay>()->Day->text; }

    static constexpr double k_dt = 1.0 / 60.0;
    Engine engine;
};

TEST_F(GuardSwitcher, TheThirdDayLeftForwardCountsADayAndLeadsBackToTheFirst) {
    enter("guard_day1");
    EXPECT_EQ(day_label(), "Day 1 of 3");
    win_the_day();
    press("NextScene");
    EXPECT_EQ(scene(), "guard_day2");
    EXPECT_EQ(engine.settings().get_int("Day"), 0);
    win_the_day();
    press("NextScene");
    EXPECT_EQ(scene(), "guard_day3");
    EXPECT_EQ(engine.settings().get_int("Day"), 0);
    win_the_day();
    press("NextScene");
    EXPECT_EQ(scene(), "guard_day1");
    // Only leaving the third day adds one; the label shows the stored day plus one, 1 + 1 = round
    // 2.
    EXPECT_EQ(engine.settings().get_int("Day"), 1);
    EXPECT_EQ(day_label(), "Day 1 of 3 \u00b7 round 2");
}

// Two taps in one frame on the third day's button count one day; trying again reloads the day and
// counts none.
TEST_F(GuardSwitcher, ADoubleTapCountsOneDayAndTryingAgainCountsNone) {
    enter("guard_day3");
    win_the_day();
    press("ReloadScene");
    EXPECT_EQ(scene(), "guard_day3");
    // The win set by hand is gone after the reload, so the day has to be won again below.
    EXPECT_FALSE(engine.find_object_of_type<GuardDay>()->Succes);
    EXPECT_EQ(engine.settings().get_int("Day"), 0);
    win_the_day();
    press("NextScene", 2);
    EXPECT_EQ(engine.settings().get_int("Day"), 1);
    EXPECT_EQ(scene(), "guard_day1");
}

}  // namespace
}  // namespace pp
