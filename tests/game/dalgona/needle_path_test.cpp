#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/dalgona/Level_5_Control_Dalgona.h"
#include "scenes/dalgona_candy.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

// One held stroke with no limit, on a candy alone: the needle must reach every check point in
// order, each when its share of the outline has been run, and win at the last.
class DalgonaNeedlePath : public ::testing::TestWithParam<CandyShape> {};

TEST_P(DalgonaNeedlePath, PassesEveryCheckPointInOrderWhenItsShareOfTheOutlineIsRun) {
    Engine e(testing::EngineTest::options());
    DalgonaCandyOptions o;
    o.shape = GetParam();
    o.max_time = 1000.0f;
    e.begin_batch();
    GameObject& seat = e.create_object("seat");
    seat.transform().set_position(Vec3{-3.0f, 0.16f, 3.0f});
    Level_5_Control_Dalgona& candy = build_dalgona_candy(e, seat, o);
    e.end_batch();
    candy.game_object().set_active(true);
    candy.active = true;
    InputEvent down;
    down.kind = InputEvent::Kind::PointerDown;
    down.pointer = -1;
    e.input().push(down);

    const int count = static_cast<int>(candy.list_dalgona_part_pos.size());
    ASSERT_GE(count, o.check_points - 2);
    ASSERT_LE(count, o.check_points);
    std::vector<float> taken;
    std::vector<std::pair<float, Vec3>> track;  // run time, tip's rig
    int part = 0;
    bool won = false;
    // Round once, and a moment more: the path goes on to its end after the win.
    for (int frame = 0; frame < 60 * 60 && (!won || frame % 60 != 0); ++frame) {
        e.frame(1.0 / 60.0);
        const float run = candy.dot_path->elapsed();
        for (; part < candy.actual_part; ++part) {
            taken.push_back(run);
        }
        if (!won && !candy.active) {
            taken.push_back(run);
            won = true;
        }
        track.emplace_back(run, candy.dot_path->transform().position());
    }
    ASSERT_EQ(static_cast<int>(taken.size()), count) << "the needle did not get round";
    EXPECT_EQ(e.log().count("you won"), 1u);
    // When the needle gets to each check point: nearest after it got to the one before.
    std::size_t from = 0;
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const Vec3 point = candy.list_dalgona_part_pos[k]->transform().position();
        std::size_t at = from;
        for (std::size_t i = from; i < track.size(); ++i) {
            if (distance(track[i].second, point) < distance(track[at].second, point)) {
                at = i;
            }
        }
        EXPECT_LT(distance(track[at].second, point), 0.02f) << "check point " << k << " is off the path";
        // Reach is 0.2 at 0.5 a second: taken at most 0.4 s (and the zigzag) before getting there.
        EXPECT_GT(taken[k], track[at].first - 0.5f) << "check point " << k;
        EXPECT_LT(taken[k], track[at].first + 0.05f) << "check point " << k;
        from = at + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DalgonaNeedlePath,
                         ::testing::Values(CandyShape::Circle, CandyShape::Triangle, CandyShape::Star,
                                           CandyShape::Umbrella),
                         [](const auto& p) { return std::string(candy_shape_name(p.param)); });

}  // namespace
}  // namespace pp

namespace pp {
namespace {

TEST(DalgonaPathAnimation, PlaysPausesResumesAndStaysAtTheEnd) {
    Engine e(testing::EngineTest::options());
    GameObject& g = e.create_object("mover");
    auto& path = g.add_component<PathAnimation>();
    path.waypoints = {Vec3{1.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 1.0f}};
    path.duration = 2.0f;
    path.pause();  // before any play: nothing to pause
    e.simulate(0.5);
    EXPECT_EQ(g.transform().position(), Vec3{0.0f});
    path.play();
    e.simulate(0.5);
    EXPECT_NEAR(g.transform().position().x, 0.5f, 0.02f);
    path.pause();
    EXPECT_FALSE(path.is_playing());
    const Vec3 held = g.transform().position();
    e.simulate(1.0);
    EXPECT_EQ(g.transform().position(), held);
    path.play();
    e.simulate(0.5);
    EXPECT_NEAR(distance(g.transform().position(), Vec3{1.0f, 0.0f, 0.0f}), 0.0f, 0.02f);
    e.simulate(1.5);
    EXPECT_TRUE(path.is_complete());
    EXPECT_LT(distance(g.transform().position(), Vec3{1.0f, 0.0f, 1.0f}), 1e-4f);
    path.play();
    e.simulate(0.5);
    EXPECT_LT(distance(g.transform().position(), Vec3{1.0f, 0.0f, 1.0f}), 1e-4f);
}

}  // namespace
}  // namespace pp
