/*
 * Builds small scenes of box floors and walls, has the engine make a navigation mesh from them,
 * and checks both what the mesh answers and how agents walk on it. Scenes are filled inside build
 * or by a scene load, and agents then move as frames run, writing their positions to their
 * transforms. Path lengths are checked against the corners that find_path returns, so the agent's
 * own figure is compared with a separate measurement. Log warnings are counted as well, since bad
 * requests must be reported once and not every frame. The last test runs a whole crowd twice in
 * engines of its own and compares the positions bit by bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace pp::testing {
namespace {

// Leaves height out, because the mesh may lie up to a cell above or below the floor and that error
// would otherwise count as distance.
float flat(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A 20 × 20 m floor whose top is at y = 0, with helpers for walls and agents.
class Navigation : public EngineTest {
  protected:
    NavMeshWorld& nav() { return engine.system<NavMeshWorld>(); }

    GameObject& floor() {
        GameObject& g = engine.create_object("floor");
        g.transform().set_position(Vec3{0.0f, -0.5f, 0.0f});
        // The floor ends at 10 on each side. The mesh stops about an agent radius earlier, near
        // 9.6, so a goal at 9 is on it while a point at 9.9 is not.
        g.add_component<BoxCollider>().set_size(Vec3{20.0f, 1.0f, 20.0f});
        g.add_component<NavMeshSource>();
        return g;
    }
    // The caller gives the centre, so a wall standing on the floor needs a centre height of half
    // its size. As a source that is not walkable it cuts a hole in the mesh and offers no walkable
    // top.
    GameObject& wall(const Vec3& center, const Vec3& size) {
        GameObject& g = engine.create_object("wall");
        g.transform().set_position(center);
        g.add_component<BoxCollider>().set_size(size);
        g.add_component<NavMeshSource>().set_walkable(false);
        return g;
    }
    // The numbers are fixed here because checks depend on them: the radius of 0.35 sets how close
    // two agents may come, and the speed sets how many frames a walk needs.
    NavMeshAgent& agent(const std::string& name, const Vec3& at) {
        GameObject& g = engine.create_object(name);
        g.transform().set_position(at);
        NavMeshAgent& a = g.add_component<NavMeshAgent>();
        a.set_radius(0.35f);
        a.set_speed(3.5f);
        a.set_acceleration(20.0f);
        return a;
    }
    // Counts messages, not occurrences: a warning that holds the text twice still adds one. Tests
    // compare the result with 1 to show that a repeated mistake is reported a single time.
    std::size_t warnings_containing(const std::string& text) {
        std::size_t n = 0;
        for (const std::string& w : engine.log().texts(LogLevel::Warning)) {
            n += w.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

TEST_F(Navigation, MeshIsBuiltFromTheWalkableSourcesAndKeepsClearOfObstacles) {
    build([&] {
        floor();
        wall(Vec3{0.0f, 1.0f, 0.0f}, Vec3{2.0f, 2.0f, 2.0f});
    });
    frames(1);
    ASSERT_TRUE(nav().has_mesh());
    EXPECT_GT(nav().polygon_count(), 0);
    Vec3 p;
    // The query starts 3 m above the floor, so the search has to reach down that far and still
    // leave x and z alone.
    ASSERT_TRUE(nav().sample_position(Vec3{5.0f, 3.0f, 5.0f}, p));
    EXPECT_NEAR(p.y, 0.0f, 0.15f);
    EXPECT_NEAR(flat(p, Vec3{5.0f, 0.0f, 5.0f}), 0.0f, 1e-3f);
    // The centre of the obstacle is not walkable: its nearest walkable point lies outside it, at
    // least the agent radius from its side.
    ASSERT_TRUE(nav().sample_position(Vec3{0.0f, 0.0f, 0.2f}, p));
    // The wall reaches 1.0 from its centre along x and z, so the larger of the two offsets tells
    // whether a point is outside the square. Asking for 0.3 beyond it is a little less than the
    // agent radius and leaves room for the rounding of the mesh.
    EXPECT_GE(std::max(std::fabs(p.x), std::fabs(p.z)), 1.0f + 0.3f);
    // And not on its top either, even though the top is flat.
    EXPECT_NEAR(p.y, 0.0f, 0.15f);
}

// A point on the mesh, on a polygon or on the edges where several meet, is placed where it stands,
// from the floor or from within a step above it; a point beside the mesh goes to its edge.
TEST_F(Navigation, PointsOnAndBesideTheMeshArePlacedWhereTheyStandOrAtTheEdge) {
    build([&] {
        floor();
        wall(Vec3{0.0f, 1.0f, 0.0f}, Vec3{2.0f, 2.0f, 2.0f});
        wall(Vec3{4.0f, 1.0f, -3.0f}, Vec3{1.0f, 2.0f, 3.0f});
    });
    frames(1);
    // Several polygons are needed, or the grid below would not meet the edges between them.
    ASSERT_GT(nav().polygon_count(), 4);
    int on_mesh = 0;
    // Steps of 0.5 are exact in a float, so each axis has 37 values and the grid 1369 points. The
    // walls take out 7 × 7 = 49 and 5 × 9 = 45 of them, which leaves 1275 for the count at the
    // end.
    for (float x = -9.0f; x <= 9.0f; x += 0.5f) {
        for (float z = -9.0f; z <= 9.0f; z += 0.5f) {
            // Each limit is half the wall's size plus 0.6, enough to skip the strip around the
            // wall that the agent radius takes from the mesh.
            const bool near_a_wall = (std::fabs(x) < 1.6f && std::fabs(z) < 1.6f) ||
                                     (std::fabs(x - 4.0f) < 1.1f && std::fabs(z + 3.0f) < 2.1f);
            if (near_a_wall) {
                continue;
            }
            Vec3 placed;
            ASSERT_TRUE(nav().sample_position(Vec3{x, 0.0f, z}, placed)) << x << ", " << z;
            // Compared exactly: a point already on the mesh must come back with its own x and z,
            // not with values computed anew from a polygon.
            EXPECT_EQ(placed.x, x);
            EXPECT_EQ(placed.z, z);
            EXPECT_NEAR(placed.y, 0.0f, 0.15f);  // within a cell of the floor
            Vec3 from_above;
            ASSERT_TRUE(nav().sample_position(Vec3{x, 0.3f, z}, from_above));
            EXPECT_EQ(from_above, placed) << x << ", " << z;
            ++on_mesh;
        }
    }
    EXPECT_GT(on_mesh, 1000);
    // The points lie 0.1 inside the floor's rim (twice) and 0.1 outside the wall's face. With a
    // margin near 0.4 the mesh begins about 0.3 further on, which is what the two limits enclose.
    for (const Vec3& beside : {Vec3{9.9f, 0.0f, 2.0f}, Vec3{-3.0f, 0.0f, -9.9f}, Vec3{0.0f, 0.0f, 1.1f}}) {
        Vec3 placed;
        ASSERT_TRUE(nav().sample_position(beside, placed));
        const float gap = flat(placed, beside);
        EXPECT_GT(gap, 0.2f) << beside.x << ", " << beside.z;
        EXPECT_LT(gap, 0.6f) << beside.x << ", " << beside.z;
    }
}

TEST_F(Navigation, SceneLoadBuildsTheMeshBeforeTheFirstFrame) {
    const int index = engine.scene_list().add("arena", [this](Engine&) { floor(); });
    // No frame is run after this, so a mesh found by the next line can only come from the load
    // itself.
    engine.load_scene_now(index);
    EXPECT_TRUE(nav().has_mesh());
}

TEST_F(Navigation, NextSceneWithoutSourcesDropsTheMeshQuietly) {
    const int arena = engine.scene_list().add("arena", [this](Engine&) { floor(); });
    const int field = engine.scene_list().add("field", [this](Engine&) { engine.create_object("nothing"); });
    engine.load_scene_now(arena);
    ASSERT_TRUE(nav().has_mesh());
    engine.load_scene_now(field);
    // Two frames give a late rebuild the chance to bring the old mesh back or to complain. A scene
    // with no sources at all must stay silent, unlike one that has sources but nothing to walk on.
    frames(2);
    EXPECT_FALSE(nav().has_mesh());
    EXPECT_TRUE(engine.log().texts(LogLevel::Warning).empty());
}

TEST_F(Navigation, AgentWalksAroundAnObstacleToItsDestinationAndStops) {
    NavMeshAgent* a = nullptr;
    build([&] {
        floor();
        // The wall covers z from -6 to 6 on a floor that ends at 10, so there is a gap to walk
        // through at both ends. The way round is about 17.5 m against 12 m straight across.
        wall(Vec3{0.0f, 1.0f, 0.0f}, Vec3{1.0f, 2.0f, 12.0f});  // a wall across the way
        a = &agent("walker", Vec3{-6.0f, 0.0f, 0.0f});
    });
    frames(1);
    const Vec3 target{6.0f, 0.0f, 0.0f};
    ASSERT_TRUE(a->set_destination(target));
    frames(1);
    // The path goes round the wall's end, so it is clearly longer than the straight line.
    EXPECT_GT(a->remaining_distance(), flat(a->transform().position(), target) + 2.0f);
    bool went_through = false;
    for (int i = 0; i < 60 * 12; ++i) {
        frames(1);
        const Vec3 p = a->transform().position();
        // Looked at after every frame, because the final position alone could not tell a walk
        // round the wall from one through it.
        went_through = went_through || (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 6.0f);
    }
    EXPECT_FALSE(went_through);
    EXPECT_LT(flat(a->transform().position(), target), 0.3f);
    EXPECT_LT(a->remaining_distance(), 0.3f);
    EXPECT_LT(glm::length(a->velocity()), 0.05f);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.15f);
}

TEST_F(Navigation, RemainingDistanceFallsToWithinTheStoppingDistance) {
    NavMeshAgent* a = nullptr;
    build([&] {
        floor();
        // Blocks x from -4 to 4, so the way to the goal is longer than the straight 13 m and the
        // distance has to keep falling while corners are passed.
        wall(Vec3{0.0f, 1.0f, 2.0f}, Vec3{8.0f, 2.0f, 1.0f});
        a = &agent("walker", Vec3{0.0f, 0.0f, -6.0f});
        a->set_stopping_distance(1.5f);
        a->set_destination(Vec3{0.0f, 0.0f, 7.0f});  // before the mesh exists: kept until it does
    });
    // Starting from infinity keeps the first reading from counting as a rise.
    float last = std::numeric_limits<float>::infinity();
    int rises = 0;
    frames(2);
    const float first = a->remaining_distance();
    EXPECT_GT(first, 13.0f);
    for (int i = 0; i < 60 * 10; ++i) {
        frames(1);
        const float now = a->remaining_distance();
        // The margin of 0.05 lets small steering corrections pass; a jump in the length, such as a
        // corner counted twice, would exceed it.
        if (now > last + 0.05f) {
            ++rises;
        }
        last = now;
    }
    EXPECT_EQ(rises, 0);
    EXPECT_LE(last, 1.5f);
    EXPECT_GT(last, 0.5f);  // it stopped short, at about the stopping distance
    const Vec3 stopped_at = a->transform().position();
    frames(60);
    EXPECT_LT(flat(a->transform().position(), stopped_at), 0.05f);
}

TEST_F(Navigation, ChasingAMovingTargetKeepsAnExactRemainingDistance) {
    NavMeshAgent* chaser = nullptr;
    GameObject* quarry = nullptr;
    build([&] {
        floor();
        wall(Vec3{0.0f, 1.0f, 0.0f}, Vec3{6.0f, 2.0f, 1.0f});
        chaser = &agent("chaser", Vec3{0.0f, 0.0f, -5.0f});
        chaser->set_speed(2.0f);
        quarry = &engine.create_object("quarry");
    });
    frames(1);
    std::vector<Vec3> corners;
    for (int i = 0; i < 120; ++i) {
        const float t = static_cast<float>(i) / 60.0f;
        // The quarry crosses behind the wall from x = -3 to about 1 at 2 m/s, so the path changes
        // while the chaser is on its way.
        quarry->transform().set_position(Vec3{-3.0f + 2.0f * t, 0.0f, 5.0f});
        chaser->set_destination(quarry->transform().position());  // every frame, as the fighters do
        // Measured from the same two positions the agent has at this moment, before the frame
        // moves it. Doing this after the frame would compare two different situations.
        ASSERT_TRUE(nav().find_path(chaser->transform().position(), quarry->transform().position(), corners));
        float length = 0.0f;
        for (std::size_t k = 1; k < corners.size(); ++k) {
            length += glm::distance(corners[k - 1], corners[k]);
        }
        EXPECT_NEAR(chaser->remaining_distance(), length, 0.3f) << "frame " << i;
        frames(1);
    }
}

// The quick answer from the straight line must agree with measuring the path, round a wall
// (the path much longer than the line), straight ahead (the two equal), and near the end.
TEST_F(Navigation, RemainingDistanceOverAgreesWithTheMeasuredPath) {
    NavMeshAgent* a = nullptr;
    build([&] {
        floor();
        wall(Vec3{0.0f, 1.0f, 0.0f}, Vec3{8.0f, 2.0f, 1.0f});
        a = &agent("walker", Vec3{1.0f, 0.0f, -4.0f});
    });
    EXPECT_FALSE(a->remaining_distance_over(0.0f));  // no destination yet
    frames(1);
    // The third goal is only about 1.1 m from the second, so its run begins near the end and is
    // spent mostly on very short distances.
    const Vec3 goals[] = {Vec3{-1.0f, 0.0f, 5.0f}, Vec3{8.0f, 0.0f, -4.0f}, Vec3{8.5f, 0.0f, -3.0f}};
    for (const Vec3& goal : goals) {
        a->set_destination(goal);
        for (int i = 0; i < 60 * 6; ++i) {
            frames(1);
            const float left = a->remaining_distance();
            // The probes close in on the exact distance from both sides, because the answer must
            // be a strict "greater than": false at left itself, true at the next float below it.
            // Once left is 0, nextafter gives 0 again and the expected answer is false there too.
            const float probes[] = {0.0f, 0.5f,         1.0f,       left * 0.5f, std::nextafter(left, 0.0f),
                                    left, left + 1e-6f, left * 2.0f};
            for (const float d : probes) {
                EXPECT_EQ(a->remaining_distance_over(d), left > d) << "frame " << i << " over " << d;
            }
        }
    }
}

// A path length asked for again with nothing changed is remembered; each change that moves the
// agent, its destination or the mesh must give the length of the path as it is then.
TEST_F(Navigation, RemainingDistanceFollowsEveryChangeAfterItWasAskedFor) {
    NavMeshAgent* a = nullptr;
    GameObject* block = nullptr;
    build([&] {
        floor();
        block = &wall(Vec3{0.0f, 1.0f, 0.0f}, Vec3{8.0f, 2.0f, 1.0f});
        a = &agent("walker", Vec3{1.0f, 0.0f, -4.0f});
        a->set_destination(Vec3{-1.0f, 0.0f, 5.0f});
    });
    frames(2);
    // Measures the path afresh from where the agent and its destination are now, so a remembered
    // length that is out of date shows up as a difference.
    auto path_length = [&] {
        std::vector<Vec3> corners;
        EXPECT_TRUE(nav().find_path(a->transform().position(), a->destination(), corners));
        float length = 0.0f;
        for (std::size_t k = 1; k < corners.size(); ++k) {
            length += glm::distance(corners[k - 1], corners[k]);
        }
        return length;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool visible;  // the length changes by far more than the measuring's rounding
    };
    // The order matters, as the steps run one after another on the same agent. It is stopped in
    // the second step and stays so until "walking again", so the target changes between them are
    // seen without any walking mixed in.
    const Step steps[] = {
        {"walking on", [&] { frames(20); }, true},
        {"standing", [&] { a->set_stopped(true), frames(30); }, false},
        {"same target again",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 a->set_destination(a->destination());
             }
         },
         false},
        {"target moved a little",
         [&] {
             a->set_destination(a->destination() + Vec3{0.0f, 0.0f, 2.0f});
         },
         true},
        {"target moved far",
         [&] {
             a->set_destination(Vec3{7.0f, 0.0f, -7.0f});
         },
         true},
        {"far target planned", [&] { frames(1); }, false},
        {"walking again", [&] { a->set_stopped(false), frames(20); }, true},
        {"warped",
         [&] {
             a->warp(Vec3{0.0f, 0.0f, 7.0f}), frames(1);
         },
         true},
        {"path reset and set again",
         [&] {
             a->reset_path(), a->set_destination(Vec3{0.0f, 0.0f, -9.0f}), frames(2);
         },
         true},
        {"wall gone", [&] { block->set_active(false), frames(2); }, true},
    };
    float before = a->remaining_distance();
    for (const Step& step : steps) {
        // Reads again with nothing done since the last reading, and compares exactly, before the
        // step changes anything.
        EXPECT_EQ(a->remaining_distance(), before) << step.what;  // asked twice, nothing changed
        step.change();
        const float now = a->remaining_distance();
        EXPECT_NEAR(now, path_length(), 1e-3f) << step.what;
        if (step.visible) {
            EXPECT_GT(std::fabs(now - before), 0.5f) << step.what;
        }
        before = now;
    }
    a->reset_path();
    EXPECT_EQ(a->remaining_distance(), 0.0f);
}

// A destination asked for again is placed on the mesh as it is now: once the obstacle over it
// is gone and the mesh rebuilt, the same point (kept from before, or asked for again) is reached.
TEST_F(Navigation, SameDestinationAfterTheMeshChangesIsPlacedOnTheNewMesh) {
    NavMeshAgent* a = nullptr;
    GameObject* block = nullptr;
    build([&] {
        floor();
        // Covers x from -2 to 2 and z from 3 to 7, with the goal at its centre. While it stands,
        // the goal can only be placed beside it, at least 2.3 from the middle on one axis.
        block = &wall(Vec3{0.0f, 0.6f, 5.0f}, Vec3{4.0f, 1.2f, 4.0f});
        a = &agent("walker", Vec3{0.0f, 0.0f, -6.0f});
    });
    const Vec3 goal{0.0f, 0.0f, 5.0f};
    frames(1);
    a->set_destination(goal);
    const Vec3 beside = a->destination();
    EXPECT_GE(std::max(std::fabs(beside.x), std::fabs(beside.z - 5.0f)), 2.0f + 0.3f);
    a->set_destination(goal);  // unchanged: the same place
    EXPECT_EQ(a->destination(), beside);

    // Kept so that the check below can prove the mesh was really rebuilt; otherwise the
    // destination tests could pass for the wrong reason.
    const int polygons = nav().polygon_count();
    block->set_active(false);
    frames(1);  // rebuilt, and the kept destination placed again
    ASSERT_NE(nav().polygon_count(), polygons);
    ASSERT_TRUE(a->has_destination());
    EXPECT_LT(flat(a->destination(), goal), 1e-3f);
    a->set_destination(goal);
    EXPECT_LT(flat(a->destination(), goal), 1e-3f);
    frames(60 * 8);
    EXPECT_LT(a->remaining_distance(), 0.3f);
    EXPECT_LT(flat(a->transform().position(), goal), 0.3f);
}

TEST_F(Navigation, AgentsAvoidEachOther) {
    NavMeshAgent* a = nullptr;
    NavMeshAgent* b = nullptr;
    build([&] {
        floor();
        a = &agent("a", Vec3{-6.0f, 0.0f, 0.0f});
        // The 0.05 offset in z keeps the two from meeting exactly head on, where neither side
        // would be the nearer one to pass on.
        b = &agent("b", Vec3{6.0f, 0.0f, 0.05f});
        a->set_destination(Vec3{6.0f, 0.0f, 0.0f});
        b->set_destination(Vec3{-6.0f, 0.0f, 0.0f});
    });
    float closest = 100.0f;
    for (int i = 0; i < 60 * 10; ++i) {
        frames(1);
        closest = std::min(closest, flat(a->transform().position(), b->transform().position()));
    }
    // Two agents just touch at 0.7. The limit of 0.5 allows a slight squeeze, while walking
    // through each other would bring the distance near 0.
    EXPECT_GT(closest, 0.5f);  // radii 0.35 each: they sidestep instead of walking through
    EXPECT_LT(a->remaining_distance(), 0.3f);
    EXPECT_LT(b->remaining_distance(), 0.3f);
}

TEST_F(Navigation, AgentMovedByCodeCarriesOnFromThere) {
    NavMeshAgent* a = nullptr;
    build([&] {
        floor();
        a = &agent("walker", Vec3{-6.0f, 0.0f, -6.0f});
        a->set_destination(Vec3{6.0f, 0.0f, -6.0f});
    });
    frames(30);
    a->transform().set_position(Vec3{-6.0f, 0.0f, 6.0f});
    frames(1);
    // Still near z = 6, so the agent took over the new place and did not pull the transform back
    // to its old path at z = -6. The destination must survive the move as well.
    EXPECT_GT(a->transform().position().z, 5.0f);
    frames(60 * 8);
    EXPECT_LT(flat(a->transform().position(), Vec3{6.0f, 0.0f, -6.0f}), 0.3f);
}

TEST_F(Navigation, OffMeshDestinationGoesToTheNearestPointWithOneWarning) {
    NavMeshAgent* a = nullptr;
    build([&] {
        floor();
        a = &agent("walker", Vec3{0.0f});
    });
    frames(1);
    // The same bad request ten times over, as a script asking every frame would make it; the
    // warning must still come once.
    for (int i = 0; i < 10; ++i) {
        a->set_destination(Vec3{30.0f, 0.0f, 0.0f});
        frames(1);
    }
    EXPECT_EQ(warnings_containing("off the navigation mesh"), 1u);
    EXPECT_NEAR(a->destination().x, 10.0f - 0.4f, 0.25f);  // the mesh edge, an agent radius in
    frames(60 * 5);
    EXPECT_NEAR(a->transform().position().x, a->destination().x, 0.3f);
    // Refused outright, unlike the point off the mesh: with no number there is no nearest point to
    // go to.
    EXPECT_FALSE(a->set_destination(Vec3{std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_EQ(warnings_containing("not a number"), 1u);
}

TEST_F(Navigation, WithoutWalkableGeometryAgentsStandStillAndSaySo) {
    NavMeshAgent* a = nullptr;
    build([&] {
        wall(Vec3{0.0f}, Vec3{1.0f});
        a = &agent("walker", Vec3{3.0f, 0.0f, 0.0f});
        a->set_destination(Vec3{5.0f, 0.0f, 0.0f});
    });
    frames(30);
    EXPECT_FALSE(nav().has_mesh());
    // Two separate messages are expected, one about the scene's geometry and one about the agent
    // that wants to walk, and neither may repeat over the 30 frames.
    EXPECT_EQ(warnings_containing("no walkable geometry"), 1u);
    EXPECT_EQ(warnings_containing("no navigation mesh to walk on"), 1u);
    // Exact equality: without a mesh the transform must not be written, not even to put the agent
    // on some height.
    EXPECT_EQ(a->transform().position(), Vec3(3.0f, 0.0f, 0.0f));
}

TEST_F(Navigation, AgentFacesTheWayItWalks) {
    NavMeshAgent* a = nullptr;
    build([&] {
        floor();
        a = &agent("walker", Vec3{0.0f, 0.0f, -5.0f});
        a->set_destination(Vec3{0.0f, 0.0f, 5.0f});
        // Starts turned sideways to its path, so the result has to come from the walking. A
        // forward z above 0.95 means it points within about 18 degrees of the way.
        a->transform().set_euler_angles(Vec3{0.0f, 90.0f, 0.0f});
    });
    frames(60);
    const Vec3 f = a->transform().forward();
    EXPECT_GT(f.z, 0.95f);
}

// Remembers the names of the objects that touched it.
class Toucher : public Component {
  public:
    // One entry per contact that begins, repeats included, so the test can count how often the
    // same object was reported.
    std::vector<std::string> touched;

  protected:
    void on_collision_enter(const Collision& c) override { touched.push_back(c.game_object->name()); }
};

TEST_F(Navigation, AgentCarriesItsKinematicBodyIntoAPlayer) {
    NavMeshAgent* fighter = nullptr;
    Toucher* player = nullptr;
    build([&] {
        floor();
        fighter = &agent("fighter", Vec3{-5.0f, 0.0f, 0.0f});
        fighter->game_object().add_component<CapsuleCollider>().set_center(Vec3{0.0f, 1.0f, 0.0f});
        fighter->game_object().add_component<Rigidbody>().set_kinematic(true);
        GameObject& p = engine.create_object("player");
        p.transform().set_position(Vec3{2.0f, 0.0f, 0.0f});
        p.add_component<CapsuleCollider>().set_center(Vec3{0.0f, 1.0f, 0.0f});
        // Without this the push could tip the capsule over; frozen, it shows as movement along x.
        p.add_component<Rigidbody>().set_constraints(RigidbodyConstraints::FreezeRotation);
        player = &p.add_component<Toucher>();
        fighter->set_destination(Vec3{5.0f, 0.0f, 0.0f});
    });
    frames(60 * 4);
    // Exactly one: while the fighter keeps pushing, the contact goes on and must not be reported
    // as new. The floor's own contact is left out by the name.
    EXPECT_EQ(std::count(player->touched.begin(), player->touched.end(), "fighter"), 1);
    // The kinematic fighter shoved the player along its way.
    EXPECT_GT(player->game_object().transform().position().x, 2.5f);
}

// Makes its own engine so that two runs share no state. Twelve fighters stand 30 degrees apart on
// a circle of radius 10, and each chases the one five places further on. All are both hunter and
// target, so a tiny difference anywhere would spread through the crowd over 300 frames.
std::vector<std::uint32_t> crowd_run() {
    Engine engine(EngineTest::options(3));
    std::vector<NavMeshAgent*> agents;
    engine.begin_batch();
    GameObject& f = engine.create_object("floor");
    f.transform().set_position(Vec3{0.0f, -0.5f, 0.0f});
    f.add_component<BoxCollider>().set_size(Vec3{40.0f, 1.0f, 40.0f});
    f.add_component<NavMeshSource>();
    for (int i = 0; i < 12; ++i) {
        GameObject& g = engine.create_object("fighter" + std::to_string(i));
        const float angle = static_cast<float>(i) * 0.5236f;
        g.transform().set_position(Vec3{10.0f * std::cos(angle), 0.0f, 10.0f * std::sin(angle)});
        agents.push_back(&g.add_component<NavMeshAgent>());
    }
    engine.end_batch();
    for (int frame = 0; frame < 300; ++frame) {
        for (std::size_t i = 0; i < agents.size(); ++i) {
            agents[i]->set_destination(agents[(i + 5) % agents.size()]->transform().position());
        }
        engine.frame(1.0 / 60.0);
    }
    std::vector<std::uint32_t> bits;
    for (NavMeshAgent* a : agents) {
        const Vec3 p = a->transform().position();
        for (const float v : {p.x, p.y, p.z}) {
            std::uint32_t u = 0;
            // Copies the bits because comparing floats would call 0.0 and -0.0 equal and a NaN
            // different from itself.
            std::memcpy(&u, &v, sizeof u);
            bits.push_back(u);
        }
    }
    return bits;
}

TEST(NavigationDeterminism, SameInputGivesBitIdenticalPositions) {
    EXPECT_EQ(crowd_run(), crowd_run());
}

}  // namespace
}  // namespace pp::testing
