#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/ui_system.h"
#include "redlight_fixture.h"

namespace pp {
namespace {

using testing::RedLightTest;

// The runner alone on the field, for what happens at the finish line.
class FinishLine : public RedLightTest {
  protected:
    FinishLine() : RedLightTest(0) {}
    float line_z() { return engine.find_by_name("finishline")->transform().position().z; }
    float line_depth() { return engine.find_by_name("finishline")->transform().local_scale().z; }
    void place(float z) { runner().transform().set_position(Vec3{0.0f, 0.0f, z}); }
};

TEST_F(FinishLine, StandingOnThePaintedLineWins) {
    start_level();
    place(line_z() - 0.1f);
    frames(3);
    EXPECT_TRUE(runner().win);
    EXPECT_EQ(starts("win").size(), 1u);
}

TEST_F(FinishLine, ARunnerShortOfThePaintedLineHasNotWon) {
    start_level();
    // The runner's box reaches 0.25 m ahead of its centre: this one stops 0.1 m short of the paint.
    place(line_z() - 0.5f * line_depth() - 0.35f);
    frames(30);
    EXPECT_FALSE(runner().win);
}

TEST_F(FinishLine, ACaughtRunnerWhoReachesTheLineBeforeTheShotOnlyLoses) {
    start_level();
    ASSERT_TRUE(run_until([&] { return doll().animcor; }, 12.0));
    simulate(doll().reaction_time + 0.05);  // past the moment to react
    place(line_z() - 1.2f);
    stick(0.0f, 1.0f);  // caught now, and over the line within the half second before the shot
    simulate(0.45);
    ASSERT_TRUE(runner().die);
    // It ran on into the line (which stops it).
    EXPECT_GT(runner().transform().position().z, line_z() - 0.5f * line_depth() - 0.3f);
    simulate(6.0);
    EXPECT_FALSE(runner().win);
    EXPECT_TRUE(starts("win").empty());
    EXPECT_EQ(starts("lose").size(), 1u);
    EXPECT_FALSE(shown(ui().wineffet));
    EXPECT_FALSE(shown(ui().winpanel));
    EXPECT_TRUE(shown(ui().losepanel));
}

TEST_F(FinishLine, ARunnerWhoHasWonIsNeverCaught) {
    start_level();
    place(line_z());
    frames(2);
    ASSERT_TRUE(runner().win);
    // The win stops the countdown, so no time-out comes either.
    stick(1.0f, 0.0f);
    simulate(10.0);
    EXPECT_FALSE(runner().die);
    EXPECT_EQ(shots(), 0);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_FALSE(shown(ui().losepanel));
}

// The whole crowd around the runner.
class Crowd : public RedLightTest {};

TEST_F(Crowd, TheRunnerIsNeverStoppedBehindTheContestantInFront) {
    start_level();
    const float start = runner().transform().position().z;
    stick(0.0f, 1.0f);
    // 3 s of the first 5 s green: the front row runs at 2.8 to 3.4 m/s, the runner at 4.
    simulate(3.0);
    EXPECT_NEAR(runner().transform().position().z - start, 12.0f, 0.4f);
    EXPECT_NEAR(runner().transform().position().x, 0.0f, 1e-3f);
}

TEST_F(Crowd, NobodyWearsTheRunnersColourAndTheRunnerIsMarked) {
    auto clothes = [](GameObject& g) {
        for (GameObject* child : g.transform().children()) {
            if (const auto* skin = child->get_component<SkinnedMeshRenderer>()) {
                return std::pair{skin->colors[1], skin->colors[2]};
            }
        }
        ADD_FAILURE() << g.name() << " has no body";
        return std::pair{Color{}, Color{}};
    };
    const auto [top, bottom] = clothes(runner().game_object());
    auto far_from = [](const Color& a, const Color& b) {
        return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b) > 0.25f;
    };
    int contestants = 0;
    for (aiplayer* ai : engine.find_objects_of_type<aiplayer>()) {
        const auto [t, b] = clothes(ai->game_object());
        for (const Color& c : {t, b}) {
            EXPECT_TRUE(far_from(c, top) && far_from(c, bottom))
                << ai->game_object().name() << " dresses like the runner";
        }
        ++contestants;
    }
    EXPECT_EQ(contestants, 45);
    GameObject* marker = engine.find_by_name("player_marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->transform().is_child_of(runner().game_object()));
    EXPECT_TRUE(marker->active_in_hierarchy());
    // It stays on once the runner is shot.
    start_level();
    stick(0.0f, 1.0f);
    ASSERT_TRUE(run_until([&] { return runner().chwya; }, 12.0));
    simulate(1.0);
    EXPECT_TRUE(marker->active_in_hierarchy());
}

// The level-flow buttons of the win and lose panels act once, however fast they are tapped.
class FlowButtons : public RedLightTest {
  protected:
    FlowButtons() : RedLightTest(0) {}
    void double_tap(const std::string& name) {
        std::string why;
        ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        frames(1);
    }
};

TEST_F(FlowButtons, TwoTapsInOneFrameOnNextLevelGoOnOneLevel) {
    engine.settings().set_int("level", 1);
    ui().winpanel->set_active(true);
    double_tap("nextlvl");
    EXPECT_EQ(engine.settings().get_int("level"), 2);
}

TEST_F(FlowButtons, TwoTapsInOneFrameOnRetrySpendOneTry) {
    ui().losepanel->set_active(true);
    double_tap("btn_retry");
    EXPECT_EQ(engine.settings().get_int("live"), 1);
}

TEST_F(FlowButtons, NextLevelCalledAgainBeforeTheSceneChangesDoesNothing) {
    engine.settings().set_int("level", 2);
    ui().nextlvl();
    ui().nextlvl();
    ui().btn_retry();
    EXPECT_EQ(engine.settings().get_int("level"), 3);
    EXPECT_EQ(engine.settings().get_int("live"), 0);
}

}  // namespace
}  // namespace pp
