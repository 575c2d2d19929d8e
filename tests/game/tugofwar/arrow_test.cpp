#include <ostream>
#include <vector>

#include "tugofwar_fixture.h"

namespace pp {
namespace {

using testing::TugOfWarTest;

// The arrow of the scene, with the marker held still on a stop far from the arrow unless a test
// sets it going.
class Arrow : public TugOfWarTest {
  protected:
    // The level has to be started before the arrow is looked up and changed. A max_time of 1000
    // seconds keeps the stop timer from switching during a test, and can_move = false keeps the
    // marker where place_marker puts it.
    void SetUp() override {
        start_level();
        a = &arrow();
        a->max_time = 1000.0f;
        a->can_move = false;
        place_marker(200.0f);
    }
    float x() const { return a->transform().local_position().x; }
    void set_x(float v) { a->transform().set_local_position(Vec3{v, 0.0f, 0.0f}); }
    void place_marker(float v) { a->target->transform().set_local_position(Vec3{v, 0.0f, 0.0f}); }
    float marker_x() const { return a->target->transform().local_position().x; }
    using TugOfWarTest::pointer;
    void pointer(InputEvent::Kind kind) { pointer(kind, Vec2{270.0f, 300.0f}); }
    // Replaces the marker's stops with stops at these x.
    void set_stops(const std::vector<float>& xs) {
        a->list_target_positions.clear();
        // The stops become children of the arrow's own parent, so their x values are in the same
        // local space as the arrow's.
        GameObject* bar = a->transform().parent();
        for (float v : xs) {
            GameObject& stop = engine.create_object("test_stop", bar);
            stop.transform().set_local_position(Vec3{v, 0.0f, 0.0f});
            a->list_target_positions.push_back(stop);
        }
        // Index and timer start over with the new list; an old index could lie past its end, and
        // an old timer would shorten the first stay.
        a->actual_pos = 0;
        a->timer = 0.0f;
    }

    Level_3_Arrow* a = nullptr;
};

TEST_F(Arrow, ATapPushesOnceAndTheArrowDriftsBackWhetherHeldOrNot) {
    set_x(0.0f);
    pointer(InputEvent::Kind::PointerDown);
    frames(1);
    const float push = a->arrow_forward_speed;
    EXPECT_NEAR(x(), push - a->arrow_back_speed / 60.0f, 1e-3f);
    // Still held: half a second of drift, no further push.
    frames(30);
    EXPECT_NEAR(x(), push - 31.0f / 60.0f * a->arrow_back_speed, 1e-3f);
    pointer(InputEvent::Kind::PointerUp);
    frames(1);
    EXPECT_NEAR(x(), push - 32.0f / 60.0f * a->arrow_back_speed, 1e-3f);
}

class ArrowFrameTime : public Arrow, public ::testing::WithParamInterface<int> {};

// Two taps half a second apart, then a second in all: the arrow ends at the same place at any
// frame rate.
TEST_P(ArrowFrameTime, TapsPushTheSameAmountAtAnyFrameRate) {
    set_x(-100.0f);
    const int fps = GetParam();
    const double dt = 1.0 / fps;
    for (int frame = 0; frame < fps; ++frame) {
        if (frame == 0 || frame == fps / 2) {
            pointer(InputEvent::Kind::PointerDown);
        } else if (frame == 1 || frame == fps / 2 + 1) {
            pointer(InputEvent::Kind::PointerUp);
        }
        engine.frame(dt);
    }
    EXPECT_NEAR(x(), -100.0f + 2.0f * 40.0f - a->arrow_back_speed, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, ArrowFrameTime, ::testing::Values(5, 30, 60, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

TEST_F(Arrow, TheArrowNeverLeavesItsRange) {
    bool reached = false;
    for (int k = 0; k < 40; ++k) {
        tap();  // the press's frame
        ASSERT_LE(x(), a->max_dist_arrow);
        // Held at the end by the push, less the drift of its own frame.
        reached = reached || x() >= a->max_dist_arrow - a->arrow_back_speed / 60.0f - 1e-3f;
        frames(1);
    }
    EXPECT_TRUE(reached);
    simulate(6.0);
    EXPECT_EQ(x(), a->min_dist_arrow);
    EXPECT_FLOAT_EQ(a->filled_bg->fill_amount(), 0.0f);
}

TEST_F(Arrow, TheFillIsTheArrowsDistanceFromTheBarsStartOverFiveHundred) {
    // Without drift the arrow is still at the x set here when the fill is computed. With the bar's
    // start at -250, for example, x = 0 would fill 0.5 and x = -150 would fill 0.2.
    a->arrow_back_speed = 0.0f;
    set_x(0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(a->filled_bg->fill_amount(),
                    (0.0f - a->pos_min_arrow->transform().local_position().x) / 500.0f);
    set_x(-150.0f);
    frames(1);
    EXPECT_FLOAT_EQ(a->filled_bg->fill_amount(),
                    (-150.0f - a->pos_min_arrow->transform().local_position().x) / 500.0f);
}

struct ZoneCase {
    const char* name;
    float offset;  // in half-widths of the zone from its centre, plus a nudge
    float nudge;
    bool inside;
    friend void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }
};

class ArrowZone : public Arrow, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ArrowZone, InsideBetweenTheZonesEdgesBothIncluded) {
    const ZoneCase& c = GetParam();
    a->arrow_back_speed = 0.0f;
    const float t = 40.0f;
    place_marker(t);
    set_x(t + c.offset * a->dist_between_arrows + c.nudge);
    frames(1);
    EXPECT_EQ(ctl().can_pull, c.inside);
    EXPECT_EQ(shown(a->white_bg->game_object()), c.inside);
    EXPECT_EQ(shown(a->red_bg->game_object()), !c.inside);
    // Past the zone another tap only pushes the arrow further off: the call is to wait.
    if (!c.inside) {
        EXPECT_EQ(a->red_label->text, c.offset > 0.0f ? "WAIT" : "TAP!");
    }
    const Color want = a->clrs[c.inside ? 1 : 0];
    EXPECT_EQ(a->filled_bg->color.r, want.r);
    EXPECT_EQ(a->filled_bg->color.g, want.g);
}

INSTANTIATE_TEST_SUITE_P(Edges, ArrowZone,
                         ::testing::Values(ZoneCase{"Centre", 0.0f, 0.0f, true},
                                           ZoneCase{"OnTheLowEdge", -1.0f, 0.0f, true},
                                           ZoneCase{"OnTheHighEdge", 1.0f, 0.0f, true},
                                           ZoneCase{"JustBelow", -1.0f, -0.01f, false},
                                           ZoneCase{"JustAbove", 1.0f, 0.01f, false},
                                           ZoneCase{"FarBelow", -3.0f, 0.0f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Arrow, WithFiveStopsTheMarkerVisitsTheFirstFourInTurnAndNeverTheLast) {
    set_stops({-100.0f, -50.0f, 0.0f, 50.0f, 100.0f});
    a->max_time = 0.5f;
    // Fast enough to cover about 167 units in a frame, so the marker reaches a stop well within
    // its half-second stay. It also brings the marker below 100 in the first frame, although SetUp
    // left it at 200.
    a->speed_target = 10000.0f;
    a->can_move = true;
    std::vector<int> order{a->actual_pos};
    for (int f = 0; f < 300; ++f) {
        frames(1);
        if (a->actual_pos != order.back()) {
            order.push_back(a->actual_pos);
        }
        ASSERT_LT(marker_x(), 100.0f);
    }
    // Five seconds at half a second per stop give more switches than needed; two full rounds and
    // the return to stop 0 are compared.
    order.resize(9);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
}

TEST_F(Arrow, AShortStayTurnsTheMarkerTowardTheNextStopBeforeItArrives) {
    set_stops({0.0f, 200.0f, -200.0f});
    place_marker(0.0f);
    a->max_time = 0.5f;
    // Half a second at 100 units per second covers about 50 of the 200 units to stop 1, hence the
    // bounds of 40 and 200 on the highest point. With three stops the index goes 0, 1, 0, since
    // the last stop is left out.
    a->speed_target = 100.0f;
    a->can_move = true;
    float highest = 0.0f;
    ASSERT_TRUE(run_until([&] { return a->actual_pos == 1; }, 1.0));
    ASSERT_TRUE(run_until(
        [&] {
            highest = std::max(highest, marker_x());
            return a->actual_pos == 0;
        },
        1.0));
    EXPECT_GT(highest, 40.0f);
    EXPECT_LT(highest, 200.0f);
    // Back toward the first stop, without having reached the second.
    const float turned_at = marker_x();
    frames(10);
    EXPECT_LT(marker_x(), turned_at);
}

TEST_F(Arrow, WithinTwoHundredthsOfItsStopTheMarkerSnapsOntoItInTheBarsPlane) {
    set_stops({30.0f, 90.0f});
    // 0.015 away in x but 5 away in z: the depth does not count toward the snap distance, and the
    // snap sets it back to 0.
    a->target->transform().set_local_position(Vec3{30.015f, 0.0f, 5.0f});
    a->max_time = 10.0f;
    a->can_move = true;
    frames(1);
    EXPECT_EQ(a->target->transform().local_position(), (Vec3{30.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(a->can_move);
}

TEST_F(Arrow, AMarkerThatStartsRestingWaitsForTheFirstSwitch) {
    set_stops({100.0f, -100.0f});
    place_marker(0.0f);
    a->max_time = 1.0f;
    a->speed_target = 100.0f;
    a->can_move = false;
    simulate(0.95);
    EXPECT_EQ(marker_x(), 0.0f);
    // Two stops wrap at once: the switch goes back to stop 0, and the marker sets off.
    ASSERT_TRUE(run_until([&] { return a->can_move; }, 0.2));
    EXPECT_EQ(a->actual_pos, 0);
    frames(6);
    EXPECT_GT(marker_x(), 5.0f);
}

TEST_F(TugOfWarTest, TheArrowDoesNothingBeforeTheStartAndAfterTheDecision) {
    Level_3_Arrow* hidden = nullptr;
    // The arrow is still hidden at this point, so it is searched for among all objects.
    for (GameObject* g : engine.all_objects()) {
        if (auto* found = g->get_component<Level_3_Arrow>()) {
            hidden = found;
        }
    }
    ASSERT_NE(hidden, nullptr);
    auto taps_leave_it = [&] {
        // Compared exactly, so drifting back would fail the check just as a push would.
        const Vec3 before = hidden->transform().local_position();
        for (int k = 0; k < 5; ++k) {
            tap();
            frames(1);
        }
        return hidden->transform().local_position() == before;
    };
    EXPECT_TRUE(taps_leave_it());
    EXPECT_FALSE(ctl().can_pull);
    // Lost at the opponents' limit (the arrow rests outside the zone): the panel goes 0.6 s later.
    start_level();
    switch_dead_zone(false);
    place_rope(ctl().max_dist_rope_enemy - 0.001f);
    simulate(1.0);
    ASSERT_FALSE(ctl().game_run);
    ASSERT_FALSE(shown(ctl().panel_arrow));
    EXPECT_TRUE(taps_leave_it());
}

}  // namespace
}  // namespace pp
