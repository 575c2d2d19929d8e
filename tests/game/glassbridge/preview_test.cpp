/*
 * Checks the opening preview of the glass bridge, where panels 2 * step and 2 * step + 1 form a
 * pair. The timed tests follow one timeline from engine time 0: seven turns of ctr().tm seconds, a
 * second with the safe panels lit together, then about a second of camera movement until
 * show_start. In their checks look() is 2 for a lit panel, 1 for an offered one and 0 otherwise.
 * The last two tests set the bridge up differently, one over many seeds and one with an additional
 * pair.
 */
#include <set>

#include "glassbridge_fixture.h"

namespace pp {
namespace {

using testing::GlassBridgeTest;

using Preview = GlassBridgeTest;

TEST_F(Preview, EveryPairHasOneSafePanelAndTheSafeOnesAreListedInStepOrder) {
    ASSERT_EQ(ctr().list_glasses.size(), 14u);
    ASSERT_EQ(ctr().list_true_glasses.size(), 7u);
    for (int step = 0; step < 7; ++step) {
        EXPECT_NE(glass(2 * step).type, glass(2 * step + 1).type) << "step " << step;
        EXPECT_EQ(ctr().list_true_glasses[static_cast<std::size_t>(step)].get(),
                  glass(safe_of(step)).get_component<MeshRenderer>())
            << "step " << step;
    }
}

TEST_F(Preview, LightsTheSafePanelsOneAtATimeThenAllTogetherForASecond) {
    const float tm = ctr().tm;
    // The clock is subtracted from an absolute target time, so small frame errors do not add up
    // over the turns. For j = 2 the target is 2.5 * tm, half a turn away from either change of
    // light.
    for (int j = 0; j < 7; ++j) {
        // The middle of panel j's turn.
        simulate((j + 0.5) * tm - engine.unscaled_time());
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(look(i), i == safe_of(j) ? 2 : 0) << "turn " << j << ", panel " << i;
        }
    }
    simulate(7 * tm + 0.5 - engine.unscaled_time());
    for (int i = 0; i < 14; ++i) {
        // i / 2 turns a panel into its step: panels 6 and 7 both give step 3, and the one equal to
        // safe_of(3) must be lit.
        EXPECT_EQ(look(i), i == safe_of(i / 2) ? 2 : 0) << "panel " << i;
    }
    EXPECT_FALSE(ctr().show_start);
    simulate(7 * tm + 1.1 - engine.unscaled_time());
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(look(i), 0) << "panel " << i;
    }
}

TEST_F(Preview, EndsWithTheCameraBehindThePlayerTheStartPanelAndTheFirstPairOffered) {
    const float end = 7 * ctr().tm + 1.0f;
    simulate(end + 0.5);
    EXPECT_FALSE(ctr().show_start) << "the camera is still on its way";
    EXPECT_FALSE(shown(ctr().Level_4_start_panel));
    ASSERT_TRUE(run_until([&] { return ctr().show_start; }, 1.0));
    EXPECT_NEAR(engine.unscaled_time(), end + 1.0, 0.05);
    EXPECT_TRUE(shown(ctr().Level_4_start_panel));
    EXPECT_LT(glm::distance(camera_object().transform().position(), ctr().cam_pos_1->transform().position()),
              0.01f);
    EXPECT_TRUE(follow().is_active);
    EXPECT_EQ(ctr().actual_step, 1);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(glass(i).is_active, i < 2) << "panel " << i;
        EXPECT_EQ(look(i), i < 2 ? 1 : 0) << "panel " << i;
    }
    EXPECT_EQ(ctr().anim->current_state(), "idle_glass");
    // The countdown waits for the start button.
    EXPECT_FALSE(countdown().active);
    EXPECT_EQ(ui().timershow->text, "30");
}

TEST_F(Preview, TapsBeforeTheStartButtonChangeNothing) {
    const Vec3 at = player().transform().position();
    // Through the preview and the camera move.
    for (int k = 0; k < 16; ++k) {
        tap_world(Vec3{k % 2 == 0 ? -1.0f : 1.0f, 0.0f, 2.2f});
        simulate(0.4);
    }
    ASSERT_TRUE(ctr().show_start);
    // One of these two is safe and the other is not, so a tap that got through would show as a
    // step or as a shattered panel.
    for (int i = 0; i < 2; ++i) {
        tap_glass(i);
        simulate(0.8);
    }
    EXPECT_EQ(player().transform().position(), at);
    EXPECT_EQ(ctr().actual_step, 1);
    EXPECT_TRUE(ctr().game_run);
    EXPECT_EQ(count_shattered(), 0);
}

// The draw of each pair is even: over many seeds each side is safe about half the time.
TEST(PreviewDraw, EachSideOfAPairIsSafeInAboutHalfTheDraws) {
    int left_safe = 0;
    int pairs = 0;
    std::set<std::vector<int>> layouts;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        // The test runner does not drive this object: TestBody() is there because the base leaves
        // it pure, and SetUp() is not called, so the draw must be done by the end of the
        // constructor. The using line makes glass() callable from the loop.
        struct Run : testing::GlassBridgeTest {
            explicit Run(std::uint64_t s) : GlassBridgeTest(s) {}
            void TestBody() override {}
            using GlassBridgeTest::glass;
        } run(seed);
        std::vector<int> layout;
        for (int step = 0; step < 7; ++step) {
            const bool left = run.glass(2 * step).type == glass_type::true_glass;
            left_safe += left ? 1 : 0;
            layout.push_back(left ? 0 : 1);
            ++pairs;
        }
        layouts.insert(layout);
    }
    // 30 seeds of 7 pairs make 210, and integer division gives the bounds 73 and 136, so 74 to 135
    // pass.
    EXPECT_GT(left_safe, pairs * 35 / 100);
    EXPECT_LT(left_safe, pairs * 65 / 100);
    // Seven pairs allow 128 layouts, so a few of the 30 seeds may agree.
    EXPECT_GT(layouts.size(), 25u) << "seeds should give different bridges";
}

}  // namespace
}  // namespace pp

namespace pp {
namespace {

// A bridge listed with an eighth pair: two more panels built like the others, added before the
// first frame.
class LongBridge : public testing::GlassBridgeTest {
  protected:
    LongBridge() : GlassBridgeTest(5, false) {
        engine.begin_batch();
        for (int side = 0; side < 2; ++side) {
            GameObject& g = engine.create_object("glass_7_extra");
            g.set_layer(ctr().list_glasses.front()->game_object().layer());
            g.transform().set_position(Vec3{side == 0 ? -1.0f : 1.0f, 0.48f, 19.0f});
            const auto* model = ctr().list_glasses.front()->get_component<MeshRenderer>();
            g.add_component<MeshRenderer>(model->mesh(), model->shared_material());
            auto& glass = g.add_component<Level_4_Glass>();
            glass.pref_pos_jump = ctr().list_glasses.front()->pref_pos_jump;
            // Left is pushed before right, so x = -1 becomes index 14 and x = 1 index 15, as
            // glass(14) and glass(15) expect.
            ctr().list_glasses.push_back(glass);
        }
        engine.end_batch();
        frames(1);
    }
};

TEST_F(LongBridge, EveryPairIsDrawnAndPreviewedButOnlySevenAreOffered) {
    ASSERT_EQ(ctr().list_glasses.size(), 16u);
    EXPECT_NE(glass(14).type, glass(15).type);
    ASSERT_EQ(ctr().list_true_glasses.size(), 8u);
    // The eighth safe panel has its turn in the preview.
    simulate(7.5 * ctr().tm - engine.unscaled_time());
    EXPECT_EQ(look(safe_of(7)), 2);
    start_level();
    // Seven crossings reach the finish although eight safe panels are listed, so the number of
    // steps does not follow the length of the list.
    for (int k = 0; k < 7; ++k) {
        cross_step();
    }
    EXPECT_TRUE(ctr().active_finish);
    EXPECT_EQ(ctr().actual_step, 7);
    EXPECT_FALSE(glass(14).is_active);
    EXPECT_FALSE(glass(15).is_active);
}

}  // namespace
}  // namespace pp
