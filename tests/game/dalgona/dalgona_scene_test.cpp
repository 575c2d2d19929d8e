/*
 * Checks how the dalgona level is set up before any carving: what is visible at the start, which
 * candy each box holds, and whether the heads-up display builds a start button. The first test
 * uses the loaded scene from the shared fixture. The others create an engine inside the test,
 * since they need many seeds, a single hand-built box, or just the display.
 */
#include <set>

#include "dalgona_fixture.h"
#include "engine/ui/button.h"
#include "scenes/dalgona_candy.h"
#include "scenes/level_hud.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::DalgonaTest;
using testing::EngineTest;

// Counts the object itself and everything below it, so 0 means there is no button anywhere in that
// part of the tree.
int buttons_under(const GameObject& g) {
    int n = g.get_component<Button>() ? 1 : 0;
    for (const GameObject* child : g.transform().children()) {
        n += buttons_under(*child);
    }
    return n;
}

TEST_F(DalgonaTest, OpensOnClosedBoxesWithEveryCandyHiddenAndIntact) {
    EXPECT_TRUE(controller().active);
    EXPECT_TRUE(shown(named("txt_choose_case")));
    EXPECT_FALSE(shown(timer_panel()));
    EXPECT_FALSE(countdown().active);
    EXPECT_FALSE(shown(ui().winpanel));
    EXPECT_FALSE(shown(ui().losepanel));
    // The shell's start panel gives way to the level's own, and carries no start button of its own.
    EXPECT_FALSE(shown(ui().startpanel));
    EXPECT_EQ(buttons_under(*ui().startpanel), 0);
    for (int k = 1; k <= 4; ++k) {
        Level_5_boxControl& b = box_control(k);
        EXPECT_TRUE(shown(box(k))) << k;
        ASSERT_EQ(b.list_control_dalgona.size(), 4u);
        for (const auto& c : b.list_control_dalgona) {
            EXPECT_FALSE(shown(c->game_object()));
            EXPECT_FALSE(c->active);
            EXPECT_EQ(c->actual_part, 0);
            ASSERT_GE(c->list_dalgona_part_pos.size(), 1u);
            // The three lists are read with the same index, so a candy with lists of different
            // lengths would crack the wrong segment or run past the end.
            ASSERT_EQ(c->dalgona_parts.size(), c->list_dalgona_part_pos.size());
            ASSERT_EQ(c->dalgona_break_parts.size(), c->list_dalgona_part_pos.size());
            for (std::size_t i = 0; i < c->dalgona_parts.size(); ++i) {
                // The candy is hidden as a whole, so nothing in it is visible yet; active_self()
                // reads the part's own switch, which decides what appears once the box is opened.
                EXPECT_TRUE(c->dalgona_parts[i]->active_self());
                EXPECT_FALSE(c->dalgona_break_parts[i]->active_self());
            }
            EXPECT_TRUE(c->dalgona_center->active_self());
            EXPECT_FALSE(c->dalgona_center_break_parts.empty());
            for (const auto& piece : c->dalgona_center_break_parts) {
                EXPECT_FALSE(piece->active_self());
            }
        }
    }
}

TEST(DalgonaBoxes, EachBoxDrawsItsOwnCandyFromItsList) {
    std::set<std::string> seen;
    bool boxes_differ = false;
    // 20 seeds with four boxes give 80 draws, plenty for each of the four shapes to come up. The
    // seeds are fixed, so the outcome repeats from run to run.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Engine e(EngineTest::options(seed));
        testing::load_dalgona(e);
        std::set<std::string> in_this_run;
        for (int k = 1; k <= 4; ++k) {
            Level_5_boxControl& b =
                *e.find_by_name("box" + std::to_string(k))->get_component<Level_5_boxControl>();
            Level_5_Control_Dalgona* drawn = b.get_active_dalgona();
            ASSERT_NE(drawn, nullptr);
            bool listed = false;
            for (const auto& c : b.list_control_dalgona) {
                listed = listed || c.get() == drawn;
            }
            EXPECT_TRUE(listed);
            seen.insert(drawn->name());
            in_this_run.insert(drawn->name());
        }
        // Four boxes may hold the same candy in one run, so it is enough that one of the seeds
        // gives different ones.
        boxes_differ = boxes_differ || in_this_run.size() > 1;
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(boxes_differ);
}

TEST(DalgonaBoxes, ABoxWithOneCandidateAlwaysHoldsIt) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        Engine e(EngineTest::options(seed));
        Level_5_boxControl* box = nullptr;
        Level_5_Control_Dalgona* only = nullptr;
        e.begin_batch();
        GameObject& g = e.create_object("box");
        box = &g.add_component<Level_5_boxControl>();
        DalgonaCandyOptions o;
        o.shape = CandyShape::Star;
        only = &build_dalgona_candy(e, g, o);
        // The only candidate is listed inside the batch, before the first frame runs, so the box
        // has something to draw from when it chooses.
        box->list_control_dalgona.push_back(*only);
        e.end_batch();
        e.frame(1.0 / 60.0);
        EXPECT_EQ(box->get_active_dalgona(), only);
        box->show_dagona();
        // Looks at the whole chain of parents, so the candy has to be really visible and not
        // merely switched on under a hidden object.
        EXPECT_TRUE(only->game_object().active_in_hierarchy());
    }
}

// Clearing the name is how a level asks for no start button. The named case keeps the default
// options and guards against the button vanishing for the other levels.
TEST(DalgonaHud, AnOwnPanelStartWithoutANameBuildsNoButtonAndTheDefaultStillDoes) {
    for (const bool named : {true, false}) {
        Engine e(EngineTest::options());
        e.begin_batch();
        LevelHudOptions o;
        o.start = LevelStart::OwnPanel;
        if (!named) {
            o.start_button.clear();
        }
        const LevelHud hud = build_level_hud(e, o);
        e.end_batch();
        EXPECT_EQ(buttons_under(*hud.startpanel), named ? 1 : 0);
        // The pointer test and the flag must agree: btn_start exists in the named case and is
        // absent in the other.
        EXPECT_EQ(e.find_by_name("btn_start") != nullptr, named);
    }
}

}  // namespace
}  // namespace pp
