/*
 * Drives a guard day by hand and reads what the tally displays. The scene holds just a day, a
 * tally and the objects the tally is wired to; the test sets the day's fields directly, runs one
 * frame and then checks the text and the active flags. No crowd is created, so the counts are the
 * ones the test sets.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/guard/GuardDay.h"
#include "game/guard/LosersLeft.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

// The tally of a guard day: the count of losers left while the day is played, and the waiting line
// while any of them stands.
class LosersLeftTally : public ::testing::Test, public testing::EngineDriver {
  protected:
    LosersLeftTally() {
        build([&] {
            day = &engine.create_object("day").add_component<GuardDay>();
            box = &engine.create_object("box");
            count = &engine.create_object("count", box).add_component<Text>();
            waiting = &engine.create_object("waiting");
            LosersLeft& tally = engine.create_object("tally").add_component<LosersLeft>();
            tally.day = *day;
            tally.count = *count;
            tally.box = *box;
            tally.waiting = *waiting;
        });
        frames(1);
    }
    // Null until the build callback has filled them in.
    GuardDay* day = nullptr;
    GameObject* box = nullptr;
    Text* count = nullptr;
    GameObject* waiting = nullptr;
};

TEST_F(LosersLeftTally, ShowsTheCountInPlayAndTheWaitingLineOnlyWhileALoserStands) {
    EXPECT_FALSE(box->active_self()) << "before the start";
    EXPECT_FALSE(waiting->active_self());
    day->GameStart = true;
    frames(1);
    EXPECT_TRUE(box->active_self());
    EXPECT_EQ(count->text, "Losers left: 0");
    EXPECT_FALSE(waiting->active_self());
    day->LosersCount = 2;
    frames(1);
    EXPECT_EQ(count->text, "Losers left: 2");
    EXPECT_TRUE(waiting->active_self());
    // Two counted hits take the tally from 2 to 0, which hides the waiting line again.
    day->count_hit(true);
    day->count_hit(true);
    frames(1);
    EXPECT_EQ(count->text, "Losers left: 0");
    EXPECT_FALSE(waiting->active_self());
    // With one loser still standing, the line can be hidden only because the day has failed.
    day->LosersCount = 1;
    day->Failed = true;
    frames(1);
    EXPECT_FALSE(box->active_self()) << "the day is over";
    EXPECT_FALSE(waiting->active_self());
}

}  // namespace
}  // namespace pp
