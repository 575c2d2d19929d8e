/*
 * Feeds key presses and releases to an Input and checks which edges and held states it reports,
 * and how many keys it still keeps a record of. Pushed events are read after begin_frame. Inside a
 * fixed step the edges come from a latch that lasts until consume_fixed_edges, so a key can be
 * dropped once it is neither held nor waiting there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"

namespace pp {
namespace {

InputEvent key_event(const std::string& name, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = name;
    e.down = down;
    return e;
}

// A script may name any number of keys; a frame must only walk those held or just changed.
TEST(InputKeys, KeysNeitherHeldNorLatchedAreForgotten) {
    Input in;
    for (int i = 0; i < 20000; ++i) {
        in.push(key_event("k" + std::to_string(i), true));
        in.push(key_event("k" + std::to_string(i), false));
    }
    in.push(key_event("w", true));
    in.begin_frame();
    EXPECT_TRUE(in.key_down("k7"));
    EXPECT_TRUE(in.key_up("k7"));
    EXPECT_FALSE(in.key("k7"));
    in.set_in_fixed_step(true);
    EXPECT_TRUE(in.key_down("k19999"));
    in.consume_fixed_edges();
    in.set_in_fixed_step(false);

    // The frame edges and the latched ones are both spent by now, so of 20001 names only the held
    // "w" stays.
    in.begin_frame();
    EXPECT_EQ(in.tracked_key_count(), 1u);
    EXPECT_TRUE(in.key("w"));
    EXPECT_FALSE(in.key_down("w"));
    EXPECT_FALSE(in.key_down("k7"));

    in.push(key_event("w", false));
    in.begin_frame();
    EXPECT_TRUE(in.key_up("w"));
    // The release is latched for physics too, so it has to be consumed before the count can reach
    // zero.
    in.consume_fixed_edges();
    in.begin_frame();
    EXPECT_EQ(in.tracked_key_count(), 0u);
}

TEST(InputKeys, ATapOfAKeyInAFrameWithoutAPhysicsStepReachesTheNextStep) {
    Input in;
    in.push(key_event("space", true));
    in.push(key_event("space", false));
    in.begin_frame();  // a short frame: no physics step
    in.begin_frame();
    EXPECT_FALSE(in.key_down("space"));
    in.set_in_fixed_step(true);
    EXPECT_TRUE(in.key_down("space"));
    EXPECT_TRUE(in.key_up("space"));
    in.consume_fixed_edges();
    EXPECT_FALSE(in.key_down("space"));
    in.set_in_fixed_step(false);
    in.begin_frame();
    EXPECT_EQ(in.tracked_key_count(), 0u);
}

TEST(InputKeys, AReleaseOfAKeyNeverPressedChangesNothing) {
    Input in;
    in.push(key_event("q", false));
    in.begin_frame();
    EXPECT_FALSE(in.key_up("q"));
    EXPECT_EQ(in.tracked_key_count(), 0u);
}

}  // namespace
}  // namespace pp
