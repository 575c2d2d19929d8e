/*
 * Steps a real engine with one animated object and checks state choice, clock, events and posing
 * against a small hand-built controller. Each test gets a fresh engine, so warnings and bools
 * never carry over between tests. Requests go in through play() or set_bool(); bools take effect
 * when a later frame evaluates the transitions, while play() changes the state at once. Expected
 * times are frame counts times the fixed step, so changing the step or a clip length shifts most
 * of the numbers below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace pp {
namespace {

// A sixteenth is exact in binary, so summed frames carry no rounding error: eight frames give
// exactly 0.5 s and land on an event at 0.5 instead of just short of it.
constexpr double k_dt = 1.0 / 16.0;

// A small controller: two states played by name, two driven by bools, a clip-end event.
ControllerPtr test_controller() {
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "stand";
    idle->length = 2.0f;
    // A single key holds its angle for the whole clip, so any moment of "stand" or "wave" gives
    // the same arm rotation and tests need not aim at a certain time.
    idle->rotate("arm", 0.0f, {0, 0, 0});
    auto wave = std::make_shared<AnimationClip>();
    wave->name = "wave";
    wave->length = 1.0f;
    wave->rotate("arm", 0.0f, {0, 0, 90});
    wave->event(0.5f, "Halfway");
    auto hop = std::make_shared<AnimationClip>();
    hop->name = "hop";
    hop->length = 0.5f;
    hop->loop = false;
    // The empty path addresses the animated object itself rather than a named child. The last key
    // and the "HopEnd" event both sit at the clip's full length.
    hop->offset("", 0.0f, {0, 0, 0}).offset("", 0.5f, {0, 1, 0});
    hop->event(0.5f, "HopEnd");
    auto fall = std::make_shared<AnimationClip>();
    fall->name = "fall";
    fall->length = 1.0f;
    fall->loop = false;
    auto ctl = std::make_shared<AnimatorController>();
    ctl->default_state = "Idle";
    ctl->add_state("Idle", idle).add_state("wave", wave).add_state("Hop", hop).add_state("Fall", fall);
    ctl->add_bool("Fall").add_bool("Hop").add_bool("Idle");
    // An empty source name makes these transitions apply from whatever state is current. Their
    // order is their priority: with "Fall" and "Hop" both true, "Fall" wins. "Idle" also needs
    // "Hop" false, so setting "Idle" alone doesn't end a hop.
    ctl->add_transition({"", "Fall", {{"Fall", true}}, 0.1f});
    ctl->add_transition({"", "Hop", {{"Hop", true}}, 0.1f});
    ctl->add_transition({"", "Idle", {{"Idle", true}, {"Hop", false}}, 0.1f});
    return ctl;
}

class AnimatorTest : public ::testing::Test {
  protected:
    AnimatorTest() : engine(options()) {
        GameObject& g = engine.create_object("contestant");
        arm = &engine.create_object("arm", &g);
        animator = &g.add_component<Animator>(test_controller());
    }
    static EngineOptions options() {
        EngineOptions o;
        o.seed = 5;
        return o;
    }
    // Sixteen frames make one second of engine time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(k_dt);
        }
    }
    // Counts the warnings logged since the engine was built, so a test that expects a second one
    // compares with 2.
    std::size_t warnings() { return engine.log().texts(LogLevel::Warning).size(); }

    Engine engine;
    GameObject* arm = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlaysStatesByName) {
    EXPECT_EQ(animator->current_state(), "Idle");
    animator->play("wave");
    EXPECT_EQ(animator->current_state(), "wave");
    frames(4);
    EXPECT_NEAR(animator->state_time(), 0.25f, 1e-6f);
    // Playing the state that already plays goes on from where it is.
    animator->play("wave");
    EXPECT_NEAR(animator->state_time(), 0.25f, 1e-6f);
}

TEST_F(AnimatorTest, UnknownStateOrLayerWarnsAndChangesNothing) {
    animator->play("wave");
    frames(2);
    animator->play("moonwalk");
    EXPECT_EQ(warnings(), 1u);
    EXPECT_NE(engine.log().texts(LogLevel::Warning)[0].find("moonwalk"), std::string::npos);
    // "Idle" does exist, so this second warning can come only from the layer number.
    animator->play("Idle", 3, 0.0f);
    EXPECT_EQ(warnings(), 2u);
    EXPECT_EQ(animator->current_state(), "wave");
    EXPECT_NEAR(animator->state_time(), 0.125f, 1e-6f);
}

TEST_F(AnimatorTest, NormalisedStartTimeRestartsAtThatPointOfTheCycle) {
    // The start time counts clip lengths. "wave" lasts 1 s, so 2.25 turns are also 2.25 s: the
    // state's clock keeps the whole turns and wrap_time() reduces them to 0.25 within the clip.
    animator->play("wave", -1, 2.25f);
    EXPECT_NEAR(animator->state_time(), 2.25f, 1e-6f);
    EXPECT_NEAR(animator->current_clip()->wrap_time(animator->state_time()), 0.25f, 1e-6f);
    animator->play("wave", 0, 0.5f);
    EXPECT_NEAR(animator->normalized_time(), 0.5f, 1e-6f);
    // Minus infinity means: go on if playing, else from the start.
    animator->play("wave", 0, -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(animator->normalized_time(), 0.5f, 1e-6f);
}

TEST_F(AnimatorTest, SpeedScalesTimeAndZeroOrDisabledFreezes) {
    animator->play("wave");
    animator->speed = 2.0f;
    // Two frames at double speed: 2 * 1/16 * 2 = 0.25 s.
    frames(2);
    EXPECT_NEAR(animator->state_time(), 0.25f, 1e-6f);
    animator->speed = 0.0f;
    frames(4);
    EXPECT_NEAR(animator->state_time(), 0.25f, 1e-6f);
    animator->speed = 1.0f;
    animator->set_enabled(false);
    frames(4);
    EXPECT_NEAR(animator->state_time(), 0.25f, 1e-6f);
    animator->set_enabled(true);
    // Time resumes from the frozen 0.25 s and adds 4/16, giving 0.5 s; the frames spent disabled
    // are not caught up.
    frames(4);
    EXPECT_NEAR(animator->state_time(), 0.5f, 1e-6f);
}

TEST_F(AnimatorTest, BoolParametersDriveTransitionsByPriority) {
    EXPECT_FALSE(animator->get_bool("Idle"));
    EXPECT_FALSE(animator->get_bool("Hop"));
    animator->set_bool("Hop", true);
    frames(1);
    EXPECT_EQ(animator->current_state(), "Hop");
    // A higher transition wins and keeps winning while its condition holds.
    animator->set_bool("Fall", true);
    frames(3);
    EXPECT_EQ(animator->current_state(), "Fall");
    animator->set_bool("Fall", false);
    // Needed because the "Idle" transition demands "Hop" to be false.
    animator->set_bool("Hop", false);
    animator->set_bool("Idle", true);
    frames(1);
    EXPECT_EQ(animator->current_state(), "Idle");
    // A transition from any state also takes over a state played by name while it holds.
    animator->play("wave");
    // "Idle" is still true from above, so play() holds only until this frame checks the
    // transitions.
    frames(1);
    EXPECT_EQ(animator->current_state(), "Idle");
    animator->set_bool("Jump", true);
    EXPECT_FALSE(animator->get_bool("Jump"));
    EXPECT_EQ(warnings(), 2u) << "unknown parameters warn on set and on get";
}

TEST_F(AnimatorTest, ClipEndEventFiresOnceAndLoopEventsEachTurn) {
    int hop_end = 0;
    int halfway = 0;
    animator->add_event_handler("HopEnd", [&] {
        ++hop_end;
        // The handler's writes take effect like any other (the glass jumpers' "JumpEnd").
        animator->set_bool("Hop", false);
        animator->set_bool("Idle", true);
    });
    animator->add_event_handler("Halfway", [&] { ++halfway; });
    animator->set_bool("Hop", true);
    frames(1);
    ASSERT_EQ(animator->current_state(), "Hop");
    // The transition's frame already advances the new state.
    EXPECT_NEAR(animator->state_time(), k_dt, 1e-6f);
    frames(6);  // 0.4375 s of a 0.5 s clip
    EXPECT_EQ(hop_end, 0);
    // The eighth frame reaches 8/16 = 0.5 s, the exact end of the clip where the event sits.
    frames(1);
    EXPECT_EQ(hop_end, 1);
    // Ten more frames would reveal a second firing, either from the clamped clip or from the state
    // being entered again.
    frames(10);
    EXPECT_EQ(hop_end, 1);
    EXPECT_EQ(animator->current_state(), "Idle");

    // Left true, this bool would pull the animator out of "wave" on the next frame, before the
    // event at 0.5 s.
    animator->set_bool("Idle", false);
    animator->play("wave");
    frames(8);  // 0.5 s: passes the event once
    EXPECT_EQ(halfway, 1);
    // The clock goes from 0.5 to 2.5 s and meets the event at 1.5 and 2.5, which brings the count
    // to 3.
    frames(32);  // two more turns of 1 s
    EXPECT_EQ(halfway, 3);
}

TEST_F(AnimatorTest, OverrideReplacesTheStandingClipButKeepsStateAndParameters) {
    auto sit = std::make_shared<AnimationClip>();
    sit->name = "sit";
    sit->rotate("arm", 0.0f, {0, 0, 45});
    auto set = std::make_shared<AnimatorOverride>();
    // The key is the clip's name, "stand", not the name of the state that plays it, "Idle".
    set->clips.emplace_back("stand", sit);
    frames(3);
    animator->set_override(set);
    EXPECT_EQ(animator->current_state(), "Idle");
    EXPECT_EQ(animator->current_clip()->name, "sit");
    EXPECT_NEAR(animator->state_time(), 3 * k_dt, 1e-6f);
    // Other states keep their clips.
    animator->play("wave");
    EXPECT_EQ(animator->current_clip()->name, "wave");
    animator->set_override(nullptr);
    animator->play("Idle");
    EXPECT_EQ(animator->current_clip()->name, "stand");
}

TEST_F(AnimatorTest, PosesNamedChildrenOnlyWhenPosingIsOn) {
    auto& system = engine.system<AnimationSystem>();
    EXPECT_FALSE(system.posing()) << "headless runs do not pose";
    animator->play("wave");
    frames(2);
    EXPECT_EQ(arm->transform().local_rotation(), quat_identity);
    system.set_posing(true);
    // The clock ran during the two unposed frames as well; switching posing on just starts writing
    // the result to the transforms.
    frames(10);  // past the cross-fade
    EXPECT_NEAR(arm->transform().local_euler_angles().z, 90.0f, 1e-3f);
}

TEST_F(AnimatorTest, RootMotionIsAnOffsetFromWhereTheObjectRests) {
    engine.system<AnimationSystem>().set_posing(true);
    GameObject& g = animator->game_object();
    g.transform().set_position({3, 0, 0});
    animator->set_bool("Hop", true);
    // 12/16 = 0.75 s is past the 0.5 s clip, which doesn't loop and so holds its last key at y =
    // 1. The offset adds to the resting place {3, 0, 0}, giving {3, 1, 0}, and doesn't pile up
    // over frames.
    frames(12);
    EXPECT_NEAR(g.transform().position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(g.transform().position().y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace pp
