/*
 * Plays the dalgona level from the choice of a box to the end of the countdown, using pointer
 * events, button presses and stepped frames, and reads the result from visible objects, texts, log
 * lines and started sounds. Choosing a box sets the controller's chosen candy, which candy()
 * dereferences, so a test must open a box before it asks for the candy. The two closing camera
 * moves are also run alone, straight from Level_5_cam. The last test leaves the fixture aside and
 * builds its own engine with the full scene list, to arrive here from the level before.
 */
#include <cmath>

#include "dalgona_fixture.h"
#include "scenes/scene_list.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::DalgonaTest;

TEST_F(DalgonaTest, TapsThatMissEveryBoxChangeNothing) {
    const Vec3 cam_at = camera_object().transform().position();
    for (const Vec2 at : {Vec2{10.0f, 950.0f}, Vec2{270.0f, 20.0f}, Vec2{530.0f, 500.0f}}) {
        tap_pixels(at);
    }
    // A camera move started by a stray tap would be complete after this second, as it is when a
    // box is really chosen, so the exact position check below would catch it.
    simulate(1.0);
    EXPECT_TRUE(controller().active);
    EXPECT_EQ(controller().control_dalgona_chosen, nullptr);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(shown(box(k)));
    }
    EXPECT_TRUE(shown(named("txt_choose_case")));
    EXPECT_EQ(camera_object().transform().position(), cam_at);
}

TEST_F(DalgonaTest, ChoosingABoxShowsItsCandyMovesTheCameraThenTheLidThenShowsTheCountdown) {
    Level_5_boxControl& chosen = box_control(2);
    const Vec3 cam_to = chosen.cam_pos->transform().position();
    const Vec3 lid_to = chosen.cover_pos_to_move->transform().position();
    const Vec3 lid_from = chosen.box_cover->transform().position();
    const Quat turned = camera_object().transform().rotation();
    // The press makes the choice, not the release: the finger lands in the next frame and the time
    // is read before the lift. All delays below count from that moment.
    hold(screen_point(box(2).transform().position()));
    frames(1);
    const double chose = engine.time();
    lift();
    EXPECT_FALSE(controller().active);
    EXPECT_EQ(controller().control_dalgona_chosen.get(), chosen.get_active_dalgona());
    EXPECT_TRUE(shown(chosen.get_active_dalgona()->game_object()));
    for (const int k : {1, 3, 4}) {
        EXPECT_FALSE(shown(box(k))) << k;
    }
    EXPECT_TRUE(shown(box(2)));
    EXPECT_FALSE(shown(named("txt_choose_case")));
    // The other candies of the chosen box stay hidden.
    for (const auto& c : chosen.list_control_dalgona) {
        EXPECT_EQ(shown(c->game_object()), c.get() == chosen.get_active_dalgona());
    }
    // Sixty frame times can add up to just under one second. The small tolerance accepts the
    // sixtieth frame, so the lid is looked at before it has moved far.
    ASSERT_TRUE(run_until([&] { return engine.time() - chose >= 1.0 - 1e-6; }, 2.0));
    EXPECT_LT(distance(camera_object().transform().position(), cam_to), 1e-3f);
    // The move to the box only shifts the camera; its rotation must stay exactly as it was.
    EXPECT_EQ(camera_object().transform().rotation(), turned);
    EXPECT_LT(distance(chosen.box_cover->transform().position(), lid_from), 0.1f);
    EXPECT_FALSE(shown(timer_panel()));
    ASSERT_TRUE(run_until([&] { return shown(timer_panel()); }, 1.0));
    // One second for the camera and about 0.6 s for the lid make 1.6 s; the margin is a little
    // under two frames.
    EXPECT_NEAR(engine.time() - chose, 1.6, 0.03);
    EXPECT_LT(distance(chosen.box_cover->transform().position(), lid_to), 1e-3f);
    // The countdown panel opens with its guide and start button; carving waits for the button.
    EXPECT_TRUE(shown(countdown().guide));
    EXPECT_TRUE(shown(countdown().btn_start));
    EXPECT_FALSE(candy().active);
    // The countdown registers itself in its first frame, before its button can be pressed.
    frames(1);
    EXPECT_EQ(Level_5_timer::instance.get(), &countdown());
}

TEST_F(DalgonaTest, FurtherTapsAfterTheChoiceAreIgnored) {
    open_box(1);
    Level_5_Control_Dalgona* first = controller().control_dalgona_chosen.get();
    // Even a box brought back into view cannot be chosen now.
    box(3).set_active(true);
    tap_box(3);
    simulate(2.0);
    EXPECT_EQ(controller().control_dalgona_chosen.get(), first);
    EXPECT_TRUE(shown(box(1)));
    EXPECT_FALSE(shown(box_control(3).get_active_dalgona()->game_object()));
}

TEST_F(DalgonaTest, StartGameOnTheControllerEnablesTheChosenCandy) {
    open_box(4);
    // Calls the controller directly instead of pressing the button. The button starts both the
    // candy and the countdown, while this call must leave the countdown idle.
    controller().start_game();
    EXPECT_TRUE(candy().active);
    EXPECT_FALSE(countdown().active);
}

TEST_F(DalgonaTest, TheCountdownWaitsForTheStartButtonThenCountsOncePerMaxTime) {
    open_box(1);
    simulate(2.0);
    EXPECT_EQ(text_of("text_timer"), "40");
    EXPECT_EQ(countdown().total_time, 40.0f);
    press("btn_start_game");
    EXPECT_TRUE(countdown().active);
    EXPECT_FALSE(shown(countdown().btn_start));
    EXPECT_FALSE(shown(countdown().guide));
    // 0.95 s is 57 frames, too few for the first count. The 0.1 s after it brings the total to 63,
    // past the 60 to 62 frames that a count takes.
    simulate(0.95);
    EXPECT_EQ(text_of("text_timer"), "40");
    simulate(0.1);
    EXPECT_EQ(text_of("text_timer"), "39");
    // A count takes a frame or two more than its second: sixty frame times add up to just under one.
    simulate(4.2);
    // About 315 frames have now run. Five counts of at most 62 frames need 310 and a sixth would
    // need at least 360, so the text stands at 40 - 5 = 35.
    EXPECT_EQ(text_of("text_timer"), "35");
}

TEST(DalgonaCountText, ShowsTheShortestDecimal) {
    EXPECT_EQ(Level_5_timer::count_text(40.0f), "40");
    EXPECT_EQ(Level_5_timer::count_text(0.0f), "0");
    EXPECT_EQ(Level_5_timer::count_text(2.5f), "2.5");
    EXPECT_EQ(Level_5_timer::count_text(-1.0f), "-1");
}

TEST_F(DalgonaTest, AStartingCountOfZeroEndsTheLevelInTheFirstFrameAfterStart) {
    open_box(1);
    // Must be set before the button is pressed. The press alone does not end the level; the
    // countdown finds the zero in its next frame and logs the loss once, without counting on to
    // -1.
    countdown().total_time = 0.0f;
    press("btn_start_game");
    EXPECT_EQ(engine.log().count("lose timeout"), 0u);
    frames(1);
    EXPECT_EQ(engine.log().count("lose timeout"), 1u);
    EXPECT_EQ(text_of("text_timer"), "0");
    EXPECT_FALSE(countdown().active);
}

TEST_F(DalgonaTest, ATimeOutTurnsToTheEnemyAtOnceAndShowsBothLosePanelsWithTheLoseSoundLater) {
    open_box(1);
    countdown().total_time = 2.0f;
    press("btn_start_game");
    ASSERT_TRUE(run_until([&] { return engine.log().count("lose timeout") > 0; }, 3.0));
    const double out = engine.time();
    EXPECT_EQ(text_of("text_timer"), "0");
    EXPECT_FALSE(shown(named("player")));
    // Taken right at the time-out: three frames later the camera must have left this spot,
    // although the lose panel is still seconds away.
    const Vec3 cam_at = camera_object().transform().position();
    frames(3);
    EXPECT_NE(camera_object().transform().position(), cam_at);
    // At 3.4 s the panels must not have changed yet. The lose panel then appears at about 3.5 s,
    // and the countdown panel is gone by the same frame.
    ASSERT_TRUE(run_until([&] { return engine.time() - out >= 3.4; }, 4.0));
    EXPECT_FALSE(shown(ui().losepanel));
    EXPECT_TRUE(shown(timer_panel()));
    ASSERT_TRUE(run_until([&] { return shown(ui().losepanel); }, 0.2));
    EXPECT_NEAR(engine.time() - out, 3.5, 0.03);
    EXPECT_FALSE(shown(timer_panel()));
    // One more second gives a wrongly repeated lose sound time to show up in the list.
    simulate(1.0);
    // A time-out sounds like any other loss, once, with its panel.
    const auto lose = starts("lose");
    ASSERT_EQ(lose.size(), 1u);
    EXPECT_NEAR(lose[0].time - out, 3.5, 0.03);
    EXPECT_TRUE(starts("win").empty());
    // The camera ends on the enemy figure, which draws its pistol.
    Level_5_cam& cam = *engine.find_object_of_type<Level_5_cam>();
    EXPECT_LT(distance(camera_object().transform().position(), cam.lose_cam_pos->transform().position()),
              1e-3f);
    EXPECT_TRUE(cam.anim_enemy->is_in_state("pistol"));
    EXPECT_FALSE(candy().active) << "out of time, the needle stops for good";
}

// A level ends once: strokes after the time-out, on the lose panel too, carve nothing and win
// nothing, and only the lose panel shows.
TEST_F(DalgonaTest, ATimeOutStopsTheCarvingAndNoLaterStrokeWins) {
    start_carving(1);
    countdown().total_time = 3.0f;
    // Carves in strokes that end when the candy's timer reaches 2, with 15 frames of rest between
    // them, until the count runs out. The 60 s bound ends the loop if the time-out never comes.
    while (engine.log().count("lose timeout") == 0 && engine.unscaled_time() < 60.0) {
        hold();
        run_until([&] { return candy().timer >= 2.0f || engine.log().count("lose timeout") > 0; }, 2.5);
        lift();
        frames(15);
    }
    ASSERT_EQ(engine.log().count("lose timeout"), 1u);
    const int carved = candy().actual_part;
    const Vec3 needle_at = candy().needle->transform().position();
    // Twelve strokes with their rests last about 27 s, well beyond the 3.5 s before the lose
    // panel, so the later ones are made with that panel showing.
    for (int k = 0; k < 12; ++k) {
        hold();
        simulate(2.0);
        lift();
        frames(15);
    }
    EXPECT_EQ(candy().actual_part, carved);
    EXPECT_LT(distance(candy().needle->transform().position(), needle_at), 0.2f);
    EXPECT_EQ(engine.log().count("you won"), 0u);
    EXPECT_TRUE(starts("win").empty());
    EXPECT_TRUE(shown(ui().losepanel));
    EXPECT_FALSE(shown(ui().winpanel));
}

// One row of the table below: the camera move to call, the object whose pose the camera must
// reach, the figure left in view, the one hidden, and the animator state the visible figure ends
// in. The name becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct ResultMove {
    const char* name;
    void (Level_5_cam::*move)();
    const char* pose;
    const char* stays;
    const char* hidden;
    const char* state;
};

// DalgonaTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class DalgonaResultMove : public DalgonaTest, public ::testing::WithParamInterface<ResultMove> {};

TEST_P(DalgonaResultMove, MovesOverASecondTurnsInHalfAndEndsOnTheFigure) {
    const ResultMove& m = GetParam();
    Level_5_cam& cam = *engine.find_object_of_type<Level_5_cam>();
    GameObject& pose = *named(m.pose);
    (cam.*m.move)();
    EXPECT_FALSE(shown(named(m.hidden)));
    EXPECT_TRUE(shown(named(m.stays)));
    // Just past half a second: the turn is complete while the camera is still travelling, and the
    // figure has not begun its final state.
    simulate(0.52);
    // A quaternion and its negative are the same rotation, so the dot product is compared without
    // its sign.
    EXPECT_GT(std::abs(glm::dot(camera_object().transform().rotation(), pose.transform().rotation())),
              1.0f - 1e-5f);
    EXPECT_GT(distance(camera_object().transform().position(), pose.transform().position()), 0.1f);
    Animator& figure = *named(m.stays)->get_component<Animator>();
    EXPECT_FALSE(figure.is_in_state(m.state));
    simulate(0.5);
    EXPECT_LT(distance(camera_object().transform().position(), pose.transform().position()), 1e-3f);
    EXPECT_TRUE(figure.is_in_state(m.state));
}

INSTANTIATE_TEST_SUITE_P(Moves, DalgonaResultMove,
                         ::testing::Values(ResultMove{"Win", &Level_5_cam::win_move, "win_cam_pos", "player",
                                                      "enemy", "happy"},
                                           ResultMove{"Lose", &Level_5_cam::lose_move, "lose_cam_pos",
                                                      "enemy", "player", "pistol"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp

namespace pp {
namespace {

TEST(DalgonaReached, ThePreviousLevelsNextLevelButtonLeadsHere) {
    Engine e(testing::EngineTest::options(3));
    // These instances are static and outlive an engine, so what an earlier test left in them is
    // cleared before the scenes load.
    SoundManager::instance.reset();
    UiManager::instance.reset();
    register_scenes(e.scene_list());
    e.settings().set_int("firsttime", 0);
    // The stored level is one below the scene index here: 3 goes with scene 4, and after the
    // button 4 goes with scene 5. The label shows the stored value plus one, hence Level 5.
    e.settings().set_int("level", 3);
    e.load_scene_now(4);
    e.frame(1.0 / 60.0);
    ASSERT_NE(UiManager::instance.get(), nullptr);
    UiManager::instance->nextlvl();
    // The button's scene change is not expected to be done at once; two frames are allowed for it
    // before the new scene is examined.
    e.frame(1.0 / 60.0);
    e.frame(1.0 / 60.0);
    EXPECT_EQ(e.active_scene_index(), 5);
    EXPECT_EQ(e.settings().get_int("level"), 4);
    EXPECT_NE(e.find_object_of_type<Level_5_controller>(), nullptr);
    EXPECT_EQ(e.find_by_name("LevelText")->get_component<Text>()->text, "Level 5");
}

}  // namespace
}  // namespace pp
