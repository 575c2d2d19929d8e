/*
 * Plays the running part of the final duel through simulated pointer input and checks the start
 * tap, speed, steering limits, food, camera and gate. The fixture has already loaded the scene and
 * run one frame, and the runner then stands still until a first press. Tests read positions and
 * health bars from the live objects, and some move food or set a bar by hand to reach a situation
 * at once. Movement advances in fixed steps of 0.02 s while frames come 60 a second, so the timing
 * checks allow for a frame without a step.
 */
#include <cmath>
#include <set>

#include "engine/anim/animator.h"
#include "engine/ui/text.h"
#include "finalduel_fixture.h"

namespace pp {
namespace {

using testing::FinalDuelTest;
namespace fd = finalduel;

using TrackRun = FinalDuelTest;

float x_of(const endplayerctr& p) {
    return p.transform().position().x;
}

TEST_F(TrackRun, WaitsForTheFirstTapWhichStartsTheRunAndHidesTheStartPanel) {
    ASSERT_TRUE(shown(ui().startpanel));
    // Nothing on the start panel takes the tap: the runner itself starts at the first press.
    EXPECT_EQ(object("tap_to_start"), nullptr);
    ASSERT_NE(object("tap_hint"), nullptr);
    EXPECT_EQ(object("tap_hint")->get_component<Text>()->text, "Tap to start");
    EXPECT_NE(object("instructions")->get_component<Text>()->text.find("KICK"), std::string::npos);
    EXPECT_EQ(ui().startcount, false);
    EXPECT_EQ(Application::target_frame_rate(), 60);
    // Two seconds without input must leave the runner exactly at its starting point, so the
    // position is compared without a tolerance.
    simulate(2.0);
    EXPECT_EQ(player().transform().position(), Vec3(fd::k_track_x, 0.0f, 0.0f));
    EXPECT_FALSE(player().gamerun);
    start_run();
    EXPECT_FALSE(shown(ui().startpanel));
    EXPECT_TRUE(shown(ui().gameplaypanel));
    Animator& anim = *player().get_component<Animator>();
    EXPECT_EQ(anim.current_state(), "run");
    EXPECT_FLOAT_EQ(anim.speed, 1.2f);
    EXPECT_FALSE(ui().startcount) << "the duel has no countdown";
}

TEST_F(TrackRun, RunsForwardAtItsOwnSpeedWithoutBeingHeld) {
    start_run();
    const float z0 = player().transform().position().z;
    // Distance is checked against the fixed steps that really ran, not against the two seconds. At
    // 8 units a second a single step is 0.16 units, so being one step out would already break the
    // 0.001 tolerance.
    const auto steps0 = engine.fixed_step_count();
    simulate(2.0);
    const auto steps = static_cast<float>(engine.fixed_step_count() - steps0);
    EXPECT_NEAR(player().transform().position().z - z0, fd::k_run_speed * 0.02f * steps, 1e-3f);
    EXPECT_FLOAT_EQ(x_of(player()), fd::k_track_x);
}

// One row of the steering table. The sign of pixels gives the direction; equal bounds, as for the
// pointer held still, ask for an exact position.
struct DragCase {
    const char* name;
    float pixels;  // how far the pointer is dragged to the right
    float low;     // where the runner ends, within these bounds
    float high;
};

class Steering : public FinalDuelTest, public ::testing::WithParamInterface<DragCase> {};

// There is no start_run here: the press that starts the run stays down and becomes the drag.
TEST_P(Steering, FollowsTheDragWithinTheTrack) {
    const DragCase& c = GetParam();
    down(270.0f);
    frames(1);
    const float x0 = x_of(player());
    // A steady drag of 10 pixels a frame, then the pointer held still for half a second.
    const int n = static_cast<int>(std::abs(c.pixels) / 10.0f);
    // Each position is measured from the press at 270. For -100 pixels n is 10 and the pointer
    // visits 260, 250 and so on to 170; for 0 the loop is skipped. The limits are checked after
    // every frame, so an overshoot that is corrected later also fails.
    for (int i = 1; i <= n; ++i) {
        move(270.0f + std::copysign(10.0f * static_cast<float>(i), c.pixels));
        frames(1);
        EXPECT_GE(x_of(player()), -4.5f);
        EXPECT_LE(x_of(player()), 3.0f);
    }
    // A frame is shorter than a fixed step and may contain none, so two more frames make sure the
    // last move has been applied before the position is read.
    frames(2);
    const float settled = x_of(player());
    simulate(0.5);
    EXPECT_FLOAT_EQ(x_of(player()), settled) << "a pointer held still steers nowhere";
    // At 0.0196 units a pixel, 400 pixels would be 7.84 units, more than the 7.5 between -4.5 and
    // 3.0, so both far drags have to run into a limit.
    EXPECT_GE(settled, c.low);
    EXPECT_LE(settled, c.high);
    EXPECT_TRUE(c.pixels != 0.0f || settled == x0);
}

// One pixel of drag moves the runner 0.02 × 7 × min(1, 7 × 0.02) = 0.0196 units.
INSTANTIATE_TEST_SUITE_P(Table, Steering,
                         ::testing::Values(DragCase{"HeldStill", 0.0f, fd::k_track_x, fd::k_track_x},
                                           DragCase{"RightByAHundredPixels", 100.0f, 1.20f, 1.22f},
                                           DragCase{"LeftByAHundredPixels", -100.0f, -2.72f, -2.70f},
                                           DragCase{"FarRightStopsAtThree", 400.0f, 2.8f, 3.0f},
                                           DragCase{"FarLeftStopsAtMinusFourAndAHalf", -400.0f, -4.5f,
                                                    -4.3f}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TrackRun, ADragAfterLiftingTheFingerStartsFromWhereTheFingerLandsAgain) {
    start_run();
    const float x0 = x_of(player());
    // Lands far to the right: a new press does not count as a drag.
    down(500.0f);
    // Had the jump from 270 to 500 counted as a drag, its 230 pixels would have moved the runner
    // about 4.5 units.
    frames(3);
    EXPECT_FLOAT_EQ(x_of(player()), x0);
}

// The item is moved sideways into the runner's path and keeps its own distance, so the run itself
// brings about the contact. One item adds 0.05 to a bar whose full value is 1.
TEST_F(TrackRun, EatingFoodRaisesTheBarByAFifthAndRemovesIt) {
    start_run();
    GameObject* apple = food().front();
    // The reference turns empty once the item is destroyed, which is what the wait below looks
    // for. The raw pointer must not be used after that.
    const Ref<GameObject> ref = *apple;
    Vec3 p = apple->transform().position();
    p.x = x_of(player());
    apple->transform().set_position(p);
    const float before = player_health().fill_amount();
    EXPECT_FLOAT_EQ(before, fd::k_player_start_health);
    ASSERT_TRUE(run_until([&] { return !ref; }, 3.0));
    EXPECT_NEAR(player_health().fill_amount(), before + 0.05f, 1e-5f);
    EXPECT_EQ(food().size(), static_cast<std::size_t>(fd::k_food_count - 1));
    // The apple is gone and pushed nothing: the runner goes on straight at its speed.
    EXPECT_FLOAT_EQ(x_of(player()), p.x);
    EXPECT_FLOAT_EQ(player().transform().position().y, 0.0f);
}

TEST_F(TrackRun, FoodNeverFillsTheBarBeyondFull) {
    start_run();
    // A single item would already give 0.98 + 0.05 = 1.03, so the cap is tested from the first one
    // on.
    player_health().set_fill_amount(0.98f);
    for (GameObject* apple : food()) {
        Vec3 p = apple->transform().position();
        p.x = x_of(player());
        apple->transform().set_position(p);
    }
    simulate(11.0);
    EXPECT_TRUE(food().empty());
    EXPECT_FLOAT_EQ(player_health().fill_amount(), 1.0f);
}

TEST_F(TrackRun, FoodMissedStaysOnTheTrack) {
    start_run();
    for (GameObject* apple : food()) {
        Vec3 p = apple->transform().position();
        // Every item goes 1.5 units to the side of the runner it already lay on, far enough for
        // the runner to pass without touching it.
        p.x = x_of(player()) + (p.x < x_of(player()) ? -1.5f : 1.5f);
        apple->transform().set_position(p);
    }
    // The same 11 seconds are enough to eat every item when they lie in the runner's path, so a
    // full count here means they were missed, not that they were never reached.
    simulate(11.0);
    EXPECT_EQ(food().size(), static_cast<std::size_t>(fd::k_food_count));
    EXPECT_FLOAT_EQ(player_health().fill_amount(), fd::k_player_start_health);
}

class FoodPlacement : public FinalDuelTest, public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    // The seed must reach the base constructor, which builds the scene. GetParam can be called
    // this early because it is static and gtest sets the parameter before it creates the fixture.
    FoodPlacement() : FinalDuelTest(GetParam()) {}
};

TEST_P(FoodPlacement, EachItemLandsSomewhereAcrossTheTrackAtItsOwnDistance) {
    const auto items = food();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(fd::k_food_count));
    std::set<float> xs;
    // The expected distance depends on the index, so this relies on the tag search returning the
    // items in order from the nearest to the farthest.
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Vec3 p = items[k]->transform().position();
        EXPECT_GE(p.x, -4.5f);
        EXPECT_LE(p.x, 2.0f);
        EXPECT_FLOAT_EQ(p.z, fd::k_first_food_z + fd::k_food_spacing * static_cast<float>(k));
        xs.insert(p.x);
    }
    // Some places may coincide by chance, so half of them being different is enough; a fixed
    // column would give a single value.
    EXPECT_GT(xs.size(), items.size() / 2) << "the places are drawn, not fixed";
}

INSTANTIATE_TEST_SUITE_P(Seeds, FoodPlacement, ::testing::Values(1u, 2u, 3u),
                         [](const auto& param_info) { return "Seed" + std::to_string(param_info.param); });

TEST_F(TrackRun, TheRunCameraTrailsTheRunnerAtItsStartingOffset) {
    GameObject& cam = *object("endcamfollow");
    // Measured before the first tap, while the runner stands still and the camera has no lag.
    const Vec3 offset = cam.transform().position() - player().transform().position();
    start_run();
    // Each fixed step closes a tenth of the gap, so after the 200 steps of four seconds the lag
    // has long reached its steady value.
    simulate(4.0);
    const Vec3 now = cam.transform().position() - player().transform().position();
    EXPECT_NEAR(now.x, offset.x, 1e-4f);
    EXPECT_NEAR(now.y, offset.y, 1e-4f);
    // Easing at 5 per second, it trails by v × 0.02 × (1 − 0.1) / 0.1 = 1.44 units at 8 units a second.
    EXPECT_NEAR(now.z, offset.z - 1.44f, 0.05f);
}

TEST_F(TrackRun, TheGateEndsTheRunAndHealthAtZeroEndsNothingBeforeIt) {
    start_run();
    // Both bars are emptied during the run, and for three seconds neither side may win, lose or
    // die. Only then does the test wait for the gate.
    player_health().set_fill_amount(0.0f);
    boss_health().set_fill_amount(0.0f);
    simulate(3.0);
    EXPECT_FALSE(player().winlevel);
    EXPECT_FALSE(player().is_dead());
    EXPECT_FALSE(player().has_won());
    EXPECT_FALSE(boss().die);
    EXPECT_EQ(plays("win") + plays("lose"), 0);
    ASSERT_TRUE(run_until([&] { return player().winlevel; }, 12.0));
    // Read in the frame in which the flag changes. The tolerance of 0.2 leaves room for one fixed
    // step of 0.16 units.
    const float z = player().transform().position().z;
    // The runner's box reaches into the gate's box.
    EXPECT_NEAR(z, fd::k_arena_z - 0.75f, 0.2f);
}

}  // namespace
}  // namespace pp
