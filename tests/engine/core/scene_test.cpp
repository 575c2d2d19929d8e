/*
 * Checks how scenes are loaded, what survives a load and how prefab copies are set up. The fixture
 * registers two scenes by builder function, and each builder creates a Keeper plus one object
 * whose name tells which scene is present. load_scene_now() switches before it returns, while
 * load_scene() only records a request that is carried out at the end of the frame, so those tests
 * run a frame before they look. Ref handles are used to watch objects that a load may destroy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// A class-wide singleton that keeps its object across loads; a later copy destroys itself.
class Keeper : public Component {
  public:
    // Shared by the whole test process, so it outlives a single test and the fixture has to clear
    // it.
    inline static Ref<Keeper> instance;
    int starts = 0;
    int value = 0;

  protected:
    void awake() override {
        if (instance) {
            // The early return leaves instance pointing at the first keeper, and the duplicate is
            // not marked to survive loads.
            destroy(game_object());
            return;
        }
        instance = this;
        dont_destroy_on_load(game_object());
    }
    void start() override { ++starts; }
};

// Loads another scene from its update, the way a button does.
class Loader : public Component {
  public:
    // A negative value means no scene is wanted; the test sets it to 1 once the scene is running.
    int target = -1;
    int updates_after_request = 0;
    bool requested = false;

  protected:
    void update() override {
        if (requested) {
            ++updates_after_request;
        }
        // The flag lets the request go out once, even if update() runs again before the load takes
        // place.
        if (target >= 0 && !requested) {
            requested = true;
            SceneManager::load_scene(target);
        }
    }
};

class SceneTest : public EngineTest {
  protected:
    SceneTest() {
        // Without this, a keeper left from an earlier test could make this test's first keeper
        // take itself for a duplicate.
        Keeper::instance.reset();
        // A scene's index is its place in this list, so "first" is 0 and "second" is 1. The tests
        // use these numbers directly.
        engine.scene_list().add("first", [](Engine& e) {
            auto& k = e.create_object("keeper").add_component<Keeper>();
            k.value = 1;
            e.create_object("first-only");
        });
        engine.scene_list().add("second", [](Engine& e) {
            auto& k = e.create_object("keeper").add_component<Keeper>();
            k.value = 2;
            e.create_object("second-only");
        });
    }
};

TEST_F(SceneTest, LoadsHappenAtTheEndOfTheFrameThatRequestedThem) {
    engine.load_scene_now(0);
    Loader* loader = nullptr;
    build([&] { loader = &engine.create_object("loader").add_component<Loader>(); });
    loader->target = 1;
    // The load destroys the loader, after which the raw pointer dangles. The Ref turns false
    // instead, so it is the one to test after the frame.
    Ref<Loader> ref = loader;
    engine.frame(0.01);
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_EQ(engine.active_scene().name(), "second");
    EXPECT_FALSE(ref);  // the loader belonged to the first scene
    EXPECT_NE(engine.find_by_name("second-only"), nullptr);
    EXPECT_EQ(engine.find_by_name("first-only"), nullptr);
    EXPECT_TRUE(engine.log().contains("scene 1 second"));
}

TEST_F(SceneTest, KeptObjectsSurviveLoadsAndALaterSingletonIsGoneBeforeItsFirstFrame) {
    engine.load_scene_now(0);
    engine.frame(0.01);
    Ref<Keeper> first = Keeper::instance;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 1);
    // The second scene builds a Keeper with value 2, but the first one holds instance, so the new
    // one destroys itself.
    engine.load_scene_now(1);
    // Only the first keeper is left, before any frame ran in the new scene.
    EXPECT_EQ(engine.find_objects_of_type<Keeper>().size(), 1u);
    EXPECT_EQ(Keeper::instance, first);
    engine.frame(0.01);
    EXPECT_EQ(first->value, 1);
    // Two frames and a load have passed, yet start() ran once: being carried into another scene
    // does not start a component again.
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->game_object().scene(), &engine.persistent_scene());
}

TEST_F(SceneTest, LoadingByNameAndUnknownScenes) {
    engine.load_scene_now(0);
    EXPECT_TRUE(engine.load_scene("second"));
    engine.frame(0.01);
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_FALSE(engine.load_scene("nowhere"));
    EXPECT_FALSE(engine.load_scene(7));
    engine.frame(0.01);
    EXPECT_EQ(engine.active_scene_index(), 1);
    // One error for the unknown name and one for index 7, which is past the two registered scenes.
    // Neither refusal changes the active scene.
    EXPECT_EQ(engine.log().texts(LogLevel::Error).size(), 2u);
}

TEST_F(SceneTest, ReloadingTheActiveSceneBuildsItAfresh) {
    engine.load_scene_now(1);
    Ref<GameObject> before = engine.find_by_name("second-only");
    // Asking for the scene that is already active is not skipped; the old objects go and the
    // builder runs again.
    engine.load_scene(engine.active_scene_index());
    engine.frame(0.01);
    EXPECT_FALSE(before);
    EXPECT_NE(engine.find_by_name("second-only"), nullptr);
}

TEST_F(SceneTest, PrefabCopiesWakeAfterTheyAreBuiltAndTakeTheirParent) {
    engine.load_scene_now(0);
    struct Probe : Component {
        int seen = -1;
        int wired = 0;
        // Records what awake() could see: -1 would mean it never ran, 0 that it ran inside
        // add_component() before the builder set wired, and 7 that it waited for the builder to
        // finish.
        void awake() override { seen = wired; }
    };
    const Prefab blood{"blood", [](Engine& e) -> GameObject& {
                           GameObject& g = e.create_object("blood");
                           g.add_component<Probe>().wired = 7;
                           e.create_object("drop", &g);
                           return g;
                       }};
    GameObject& runner = engine.create_object("runner");
    runner.transform().set_position(Vec3{1, 0, 2});
    GameObject& copy = engine.instantiate(blood, &runner);
    copy.transform().set_local_position(Vec3{0, 1.3f, 0});
    EXPECT_EQ(copy.get_component<Probe>()->seen, 7);
    EXPECT_EQ(copy.transform().parent(), &runner);
    EXPECT_EQ(copy.transform().child_count(), 1);
    // The parent at (1, 0, 2) has no turn, so the local offset (0, 1.3, 0) simply adds up to (1,
    // 1.3, 2).
    const Vec3 p = copy.transform().position();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.3f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
}

}  // namespace
}  // namespace pp
