/*
 * Checks the stored progress of the game: the first-run defaults, the level and tries the boot
 * starts from, the debug keys, and how out-of-range values are read. Most tests run on a small
 * chain of scenes, in which loading a scene creates a gamemanager and a frame lets its components
 * act on the store. The "firsttime" key decides whether a manager writes the defaults, so tests
 * that prepare their own values store it first. The launch test uses a store on disk instead and
 * cuts its writes short at successive points.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "game/shell/gamemanager.h"
#include "game/shell/livechance.h"
#include "game/shell/startmygame.h"
#include "support/engine_fixture.h"
#include "support/fault_vfs.h"

namespace pp {
namespace {

using testing::EngineTest;

// The whole store after a first run. Tests compare it as a complete map, so a missing key, a
// changed value or an extra key fails them.
const std::map<std::string, std::string> k_first_run = {
    {"count", "1"},     {"coin", "0"},        {"level", "0"},     {"playerCounter", "0"}, {"live", "0"},
    {"firsttime", "0"}, {"pourcentage", "0"}, {"activSkin", "0"}, {"skin0", "1"},         {"skin1", "0"},
    {"skin2", "0"},     {"skin3", "0"},       {"skin4", "0"},     {"skin5", "0"},         {"skin6", "0"},
    {"skin7", "0"},     {"skin8", "0"},
};

// Copies the entries into a sorted map, so that comparisons don't depend on the order in which the
// store lists them.
std::map<std::string, std::string> stored(Engine& e) {
    std::map<std::string, std::string> m;
    for (const auto& [k, v] : e.settings().entries()) {
        m[k] = v;
    }
    return m;
}

// Scenes of a small chain: 0 a boot with startmygame, 1..7 levels with a gamemanager whose
// LevelsContenu holds `contents` objects, and a tries label.
class ShellTest : public EngineTest {
  protected:
    // Read each time a level scene is built, so it must be set before the load that should see it.
    int contents = 0;

    ShellTest() {
        // A scene's index is its place in the order of adding, so the boot has to be added first
        // to be scene 0.
        engine.scene_list().add("boot", [](Engine& e) {
            e.create_object("gamemanager").add_component<gamemanager>();
            e.create_object("startgameobj").add_component<startmygame>();
        });
        for (int i = 1; i <= 7; ++i) {
            engine.scene_list().add("level" + std::to_string(i), [this](Engine& e) {
                auto& gm = e.create_object("gamemanager").add_component<gamemanager>();
                for (int c = 0; c < contents; ++c) {
                    GameObject& content = e.create_object("content" + std::to_string(c));
                    // Starts inactive, so an active one later can only have been switched on by
                    // the manager.
                    content.set_active(false);
                    gm.LevelsContenu.push_back(content);
                }
                GameObject& tries = e.create_object("livechance");
                tries.add_component<livechance>();
                e.create_object("label", &tries).add_component<Text>();
            });
        }
    }
    std::string tries_label() {
        GameObject* g = engine.find_by_name("label");
        return g ? g->get_component<Text>()->text : "(none)";
    }
    // Press and release go into separate frames, so the key is up again before the next call and a
    // second press counts as a new one.
    void press_key(const char* key) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = key;
        e.down = true;
        engine.input().push(e);
        engine.frame(1.0 / 60);
        e.down = false;
        engine.input().push(e);
        engine.frame(1.0 / 60);
    }
};

TEST_F(ShellTest, FirstLaunchWritesTheDefaultsOnceAndASecondManagerWritesNothing) {
    engine.load_scene_now(1);
    EXPECT_EQ(stored(engine), k_first_run);
    // Any value other than the default 0 would do: a second manager that wrote the defaults again
    // would put it back to 0.
    engine.settings().set_int("coin", 40);
    engine.load_scene_now(2);
    EXPECT_EQ(engine.settings().get_int("coin"), 40);
}

TEST_F(ShellTest, ADeletedFirstRunMarkerBringsBackEveryDefault) {
    engine.load_scene_now(1);
    // Moves two values off their defaults, so that the comparison can only succeed if they are
    // rewritten.
    engine.settings().set_int("level", 5);
    engine.settings().set_int("skin3", 1);
    engine.settings().delete_key("firsttime");
    engine.load_scene_now(1);
    EXPECT_EQ(stored(engine), k_first_run);
}

struct BootCase {
    int stored_level;
    int scene;
    int level_after;
};

class BootLevels : public ShellTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(BootLevels, TheBootLoadsTheSceneOfTheStoredLevelAndClearsTheLostTries) {
    const BootCase c = GetParam();
    engine.settings().set_int("firsttime", 0);  // not a first run
    engine.settings().set_int("level", c.stored_level);
    engine.settings().set_int("live", 2);
    engine.load_scene_now(0);
    // One frame is enough for the boot to pick its scene and for that scene to become active.
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.active_scene_index(), c.scene);
    EXPECT_EQ(engine.settings().get_int("level"), c.level_after);
    EXPECT_EQ(engine.settings().get_int("live"), 0);
    engine.frame(1.0 / 60);
    // The boot wrote "live" 0 before the level's tries label started.
    EXPECT_EQ(tries_label(), "3");
}

INSTANTIATE_TEST_SUITE_P(Table, BootLevels,
                         ::testing::Values(BootCase{0, 1, 0}, BootCase{3, 4, 3}, BootCase{6, 7, 6},
                                           BootCase{7, 1, 0}, BootCase{12, 1, 0},
                                           // A level below 0 is never written by the game: it
                                           // leads to the first level, and is left as it is.
                                           BootCase{-3, 1, -3}),
                         [](const ::testing::TestParamInfo<BootCase>& p) {
                             // A test name can't hold a minus sign, so -3 becomes "LevelMinus3".
                             const int level = p.param.stored_level;
                             return (level < 0 ? "LevelMinus" : "Level") + std::to_string(std::abs(level));
                         });

TEST_F(ShellTest, TriesLabelShowsThreeMinusLostTriesAndLevelZeroClearsThem) {
    // The label is 3 minus the stored "live": at level 3 with 2 lost tries it reads "1". At level
    // 0 the same 2 is cleared first, so the label reads "3" and the store holds 0.
    const struct {
        int level;
        int live;
        const char* label;
        int live_after;
    } cases[] = {{0, 2, "3", 0}, {3, 2, "1", 2}, {3, 1, "2", 1}, {5, 0, "3", 0}};
    for (const auto& c : cases) {
        engine.settings().set_int("firsttime", 0);
        engine.settings().set_int("level", c.level);
        engine.settings().set_int("live", c.live);
        engine.load_scene_now(c.level + 1);
        engine.frame(1.0 / 60);
        EXPECT_EQ(tries_label(), c.label) << "level " << c.level << " live " << c.live;
        EXPECT_EQ(engine.settings().get_int("live"), c.live_after);
    }
}

TEST_F(ShellTest, LevelContentOfTheStoredIndexIsActivated) {
    contents = 3;
    // With three content objects, levels 0 and 2 are valid indices. 3 is the first past the end
    // and 7 is well past it; both must leave every object inactive.
    for (int level : {0, 2, 3, 7}) {
        engine.settings().set_int("firsttime", 0);
        engine.settings().set_int("level", level);
        engine.load_scene_now(1);
        engine.frame(1.0 / 60);
        for (int c = 0; c < 3; ++c) {
            GameObject* content = nullptr;
            for (GameObject* g : engine.all_objects()) {
                if (g->name() == "content" + std::to_string(c))
                    content = g;
            }
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(content->active_self(), c == level) << "level " << level << " content " << c;
        }
    }
}

TEST_F(ShellTest, KeyNRaisesTheLevelAndReloadsOnlyWhileItHasContent) {
    // An empty LevelsContenu: raised, no reload.
    engine.load_scene_now(1);
    // The label belongs to the scene, and a Ref turns false once its object is destroyed. That
    // makes it the sign of a reload, which the scene index could not show because the same scene
    // comes back.
    Ref<GameObject> label = engine.find_by_name("label");
    press_key("n");
    EXPECT_EQ(engine.settings().get_int("level"), 1);
    EXPECT_TRUE(label);
    // With two content objects: level 1 → 2 is past the end, no reload; 0 → 1 reloads.
    contents = 2;
    // The first part left the level at 1. From 0, the first press gives 1, which has content, and
    // the second gives 2, which is the size of the list.
    engine.settings().set_int("level", 0);
    engine.load_scene_now(1);
    label = engine.find_by_name("label");
    press_key("n");
    EXPECT_EQ(engine.settings().get_int("level"), 1);
    EXPECT_FALSE(label);  // reloaded
    // The old Ref died with the reload, so the second press needs one to the new label.
    label = engine.find_by_name("label");
    press_key("n");
    EXPECT_EQ(engine.settings().get_int("level"), 2);
    EXPECT_TRUE(label);
}

TEST_F(ShellTest, KeyAResetsAndTheReloadedManagerWritesTheDefaultsAgain) {
    engine.load_scene_now(3);
    engine.settings().set_int("level", 4);
    engine.settings().set_int("coin", 9);
    engine.settings().set_int("playerCounter", 12);
    // "menu" is not among the first-run keys, so it must come through the reset with its 7, while
    // the other changed values return to their defaults.
    engine.settings().set_int("menu", 7);
    engine.settings().set_int("skin5", 1);
    press_key("a");
    EXPECT_EQ(engine.active_scene_index(), 3);  // the active scene reloaded
    auto expected = k_first_run;
    expected["menu"] = "7";
    EXPECT_EQ(stored(engine), expected);
}

TEST_F(ShellTest, DebugKeysDoNothingWhenTurnedOff) {
    engine.set_debug_keys(false);
    engine.load_scene_now(1);
    engine.settings().set_int("level", 4);
    press_key("a");
    press_key("n");
    // A working "n" would have left 5 here, and a working "a" would have left 0.
    EXPECT_EQ(engine.settings().get_int("level"), 4);
}

TEST_F(ShellTest, LevelToLoadUsesTheStoredSceneNumberOrTheFirstLevel) {
    engine.load_scene_now(5);
    gamemanager::instance->LevelToLoad();
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.active_scene_index(), 1);
    // "Level" with a capital is a different key from "level". It is not among the defaults, so the
    // call above found none and went to scene 1; now it names the scene number itself, with no one
    // added.
    engine.settings().set_int("Level", 6);
    gamemanager::instance->LevelToLoad();
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.active_scene_index(), 6);
}

TEST_F(ShellTest, StoreOperationsAnswerTheSameAfterTheManagersSceneIsGone) {
    engine.load_scene_now(1);
    // Turns false when scene 0 replaces scene 1. The skin calls below are static and need no
    // manager object, only the store.
    Ref<gamemanager> first = gamemanager::instance;
    engine.load_scene_now(0);
    EXPECT_FALSE(first);
    gamemanager::setskin(4, 1);
    EXPECT_EQ(gamemanager::getskin(4), 1);
    EXPECT_EQ(engine.settings().get_int("skin4"), 1);
}

// A first launch cut short after any durable write: the store holds all first-run values or none,
// and the next launch ends with every one of them.
TEST(FirstLaunch, CutShortAfterAnyWriteLeavesAllFirstRunValuesOrNoneAndTheNextLaunchHasThemAll) {
    // mkdtemp writes the final name into this array, so it can't be a pointer to a string literal.
    char tmpl[] = "/tmp/pp-firstrun-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    testing::FaultVfs vfs;
    int whole = 0;
    // Each round lets one more sync through before the writes fail, and starts from an emptied
    // directory so that it is a real first launch.
    for (int syncs = 1; syncs <= 12; ++syncs) {
        std::filesystem::remove_all(dir);
        auto launch = [&] {
            EngineOptions o = testing::EngineDriver::options();
            o.data_dir = dir;
            auto e = std::make_unique<Engine>(std::move(o));
            e->scene_list().add("level1",
                                [](Engine& en) { en.create_object("gm").add_component<gamemanager>(); });
            e->load_scene_now(0);
            return e;
        };
        // The fault is set before the engine exists and lifted only after it is destroyed, so the
        // store's opening, the manager's writes and the shutdown all fall under it.
        testing::FaultVfs::fail_after_syncs(syncs);
        launch().reset();
        testing::FaultVfs::set_full(false);
        {
            // Opens the store without an engine, so no manager can fill in missing values before
            // they are checked. The block closes it before the relaunch opens the same directory.
            Log log;
            auto left = SettingsStore::open(dir, log);
            std::map<std::string, std::string> m;
            for (const auto& [k, v] : left->entries()) {
                m[k] = v;
            }
            EXPECT_TRUE(m.empty() || m == k_first_run)
                << "cut after sync " << syncs << ": " << m.size() << " keys";
            // Counts the rounds that kept everything. If every cut left an empty store, the check
            // above would pass without having seen the defaults land.
            whole += m == k_first_run ? 1 : 0;
        }
        auto e = launch();
        EXPECT_EQ(stored(*e), k_first_run) << "relaunch after a cut at sync " << syncs;
    }
    EXPECT_GT(whole, 0);  // some cut came after the values landed
    std::filesystem::remove_all(dir);
}

// One stored value outside its range and what comes of it. Only the named key is set, so the other
// one reads as 0.
struct RangeCase {
    const char* name;
    const char* key;
    std::int32_t stored;
    int boot_scene;  // the scene the boot goes to
    int read_level;  // what getLevel gives
    int read_live;
};

class StoredRanges : public ShellTest, public ::testing::WithParamInterface<RangeCase> {};

// A value no game would store is read as the nearest sound one, with one warning, and stays in the
// store as it was until the game writes the key.
TEST_P(StoredRanges, AreHeldToTheNearestSoundValueWithOneWarningAndLeftAsStored) {
    const RangeCase& c = GetParam();
    engine.settings().set_int("firsttime", 0);
    engine.settings().set_int(c.key, c.stored);
    EXPECT_EQ(gamemanager::getLevel(), c.read_level);
    EXPECT_EQ(gamemanager::getlive(), c.read_live);
    // Read a second time to show that the warning comes once and not with each read.
    EXPECT_EQ(gamemanager::getLevel(), c.read_level);
    EXPECT_EQ(engine.settings().get_int(c.key), c.stored);
    const auto warnings = engine.log().texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(std::string("\"") + c.key + "\" holds " + std::to_string(c.stored)),
              std::string::npos)
        << warnings[0];
    // The boot goes through the same stored values, and the count at the end must still be one
    // warning.
    engine.load_scene_now(0);
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.active_scene_index(), c.boot_scene);
    EXPECT_EQ(engine.log().texts(LogLevel::Warning).size(), 1u);
}

// Levels are held to 0 to 7 and lost tries to 0 to 3. INT_MAX therefore reads as 7, which the boot
// wraps to scene 1, and 40 lost tries read as 3.
INSTANTIATE_TEST_SUITE_P(Table, StoredRanges,
                         ::testing::Values(RangeCase{"NegativeLevel", "level", -5, 1, 0, 0},
                                           RangeCase{"LevelAtTheTopOfTheIntegers", "level", INT_MAX, 1, 7, 0},
                                           RangeCase{"LevelAtTheBottom", "level", INT_MIN, 1, 0, 0},
                                           RangeCase{"LostTriesPastARun", "live", 40, 1, 0, 3},
                                           RangeCase{"NegativeLostTries", "live", -3, 1, 0, 0}),
                         [](const ::testing::TestParamInfo<RangeCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ShellTest, AStoredLevelPastTheLastHasNoWarningAndTheNextSceneChangeWraps) {
    // 7 is one past the last level's index, 6, yet still within the accepted range, so it is read
    // unchanged. The boot table above shows it leading to scene 1 with level 0.
    engine.settings().set_int("level", 7);
    EXPECT_EQ(gamemanager::getLevel(), 7);
    EXPECT_TRUE(engine.log().texts(LogLevel::Warning).empty());
}

}  // namespace
}  // namespace pp
