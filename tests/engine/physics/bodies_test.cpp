/*
 * Checks how rigid bodies turn forces, gravity, drag, constraints and moved transforms into
 * motion. Changes are made between steps and read back after the next one. A dynamic body drives
 * its transform, while a kinematic one follows it, and several tests switch between the two. The
 * expected numbers rest on a fixed step of 0.02 s, so 50 steps make one second. The last test runs
 * a seeded pile of bodies in engines of its own and compares the poses bit by bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

class Bodies : public PhysicsTest {
  protected:
    // A free body in empty space, without gravity, so only what a test gives it moves it.
    Rigidbody& floating(float mass = 1.0f, const Vec3& at = Vec3{0.0f}) {
        Rigidbody* rb = nullptr;
        build([&] {
            rb = &make_body(make_box("body", at, Vec3{1.0f}), mass);
            rb->set_use_gravity(false);
        });
        return *rb;
    }
};

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    float expected_speed;  // after one step, for a push of 10 along x
};

class ForceModes : public Bodies, public ::testing::WithParamInterface<ForceCase> {};

// The body first takes one step without a push, so the change measured afterwards is due to the
// push alone.
TEST_P(ForceModes, OnePushChangesTheVelocityByTheRule) {
    const ForceCase& c = GetParam();
    Rigidbody& rb = floating(c.mass);
    steps(1);
    rb.add_force(Vec3{10.0f, 0.0f, 0.0f}, c.mode);
    // Nothing happens before the step...
    EXPECT_FLOAT_EQ(rb.velocity().x, 0.0f);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, c.expected_speed, 1e-5f);
    // ...and the push is spent in that one step.
    steps(3);
    EXPECT_NEAR(rb.velocity().x, c.expected_speed, 1e-5f);
}

// A force is divided by the mass and lasts one step: 10 / 2 × 0.02 = 0.1. An impulse is divided by
// the mass only, giving 10 / 2 = 5. An acceleration ignores the mass but counts the time, 10 ×
// 0.02 = 0.2, and a velocity change ignores both.
INSTANTIATE_TEST_SUITE_P(Table, ForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 1.0f, 0.2f},
                                           ForceCase{"ForceOnTwoKilograms", ForceMode::Force, 2.0f, 0.1f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 1.0f, 10.0f},
                                           ForceCase{"ImpulseOnTwoKilograms", ForceMode::Impulse, 2.0f, 5.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 2.0f,
                                                     10.0f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 2.0f, 0.2f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Bodies, ForcesOfOneFrameAddUp) {
    Rigidbody& rb = floating();
    rb.add_force(Vec3{0.0f, 0.0f, 50.0f});
    rb.add_force(Vec3{0.0f, 0.0f, 50.0f});
    rb.add_force(Vec3{0.0f, 0.0f, 1.0f}, ForceMode::Impulse);
    steps(1);
    // The two forces give (50 + 50) × 0.02 = 2 and the impulse adds 1, so modes may be mixed
    // before one step.
    EXPECT_NEAR(rb.velocity().z, 3.0f, 1e-5f);
}

TEST_F(Bodies, LinearDragDividesTheVelocityEachStep) {
    Rigidbody& rb = floating();
    rb.set_velocity(Vec3{8.0f, 0.0f, 0.0f});
    rb.set_drag(50.0f);
    const float dt = Engine::fixed_delta_time();
    float expected = 8.0f;
    for (int i = 0; i < 5; ++i) {
        steps(1);
        // With a drag of 50 the divisor is 1 + 50 × 0.02 = 2, so the speed halves at each step: 8,
        // 4, 2, 1, 0.5, 0.25. Dividing keeps even a huge drag from turning the velocity round.
        expected /= 1.0f + 50.0f * dt;
        EXPECT_NEAR(rb.velocity().x, expected, 1e-5f) << "step " << i;
    }
}

TEST_F(Bodies, GravityPullsAndCanBeSwitchedPerBodyAndForTheWorld) {
    Rigidbody* falling = nullptr;
    Rigidbody* floaty = nullptr;
    build([&] {
        falling = &make_body(make_box("falling", Vec3{0.0f, 100.0f, 0.0f}, Vec3{1.0f}));
        floaty = &make_body(make_box("floaty", Vec3{5.0f, 100.0f, 0.0f}, Vec3{1.0f}));
        floaty->set_use_gravity(false);
    });
    steps(50);
    EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
    EXPECT_FLOAT_EQ(floaty->velocity().y, 0.0f);
    EXPECT_FLOAT_EQ(floaty->game_object().transform().position().y, 100.0f);

    // The glass jumpers' launch: a new world gravity, and the body subject to it again.
    world().set_gravity(Vec3{0.0f, -18.0f, 0.0f});
    floaty->set_use_gravity(true);
    floaty->set_velocity(Vec3{0.0f, 30.0f, 0.0f});
    // Another second: the launched body goes from 30 to 12, and the falling one adds 18 to the
    // 9.81 it already had, so the new gravity reaches bodies that exist.
    steps(50);
    EXPECT_NEAR(floaty->velocity().y, 30.0f - 18.0f, 1e-3f);
    EXPECT_NEAR(falling->velocity().y, -9.81f - 18.0f, 1e-3f);

    // Loading a scene puts the default gravity back, so a value set in one scene does not carry
    // over to the next.
    world().scene_loaded(1);
    EXPECT_EQ(world().gravity(), PhysicsWorld::k_default_gravity);
}

TEST_F(Bodies, KinematicSwitchChangesWhoDrivesTheTransform) {
    Rigidbody* rb = nullptr;
    build([&] {
        rb = &make_body(make_box("member", Vec3{0.0f, 10.0f, 0.0f}, Vec3{1.0f}));
        rb->set_kinematic(true);
    });
    steps(25);
    Transform& t = rb->game_object().transform();
    EXPECT_FLOAT_EQ(t.position().y, 10.0f);  // kinematic: not simulated
    t.set_position(Vec3{3.0f, 10.0f, 0.0f});
    steps(1);
    EXPECT_FLOAT_EQ(rb->position().x, 3.0f);  // follows its transform

    rb->set_kinematic(false);
    // An impulse of 27 on a mass of 1 gives 27 m/s, and given right after the switch it must not
    // be lost.
    rb->add_force(Vec3{0.0f, 0.0f, 27.0f}, ForceMode::Impulse);
    steps(25);
    // Half a second of falling is a little over 1.2 m, from 10 to below 9.
    EXPECT_LT(t.position().y, 9.0f);  // dynamic: falls and drives its transform
    EXPECT_NEAR(rb->velocity().z, 27.0f, 1e-4f);

    // Going back to kinematic clears the velocity, so the body stays where it is and does not
    // coast on.
    rb->set_kinematic(true);
    const Vec3 held = t.position();
    steps(25);
    EXPECT_EQ(t.position(), held);
    EXPECT_EQ(rb->velocity(), Vec3{0.0f});
}

// A body released and launched in the same frame (a jumper leaving its glass) flies off with the
// velocity it was given.
TEST_F(Bodies, AVelocitySetRightAfterASwitchToDynamicHolds) {
    Rigidbody* rb = nullptr;
    build([&] {
        rb = &make_body(make_box("jumper", Vec3{0.0f, 10.0f, 0.0f}, Vec3{1.0f}));
        rb->set_kinematic(true);
        rb->set_use_gravity(false);
    });
    steps(5);
    rb->set_kinematic(false);
    // Set before any step has run since the switch, so carrying out the switch must not reset it.
    // At 30 m/s one step covers 0.6 m, hence the height above 10.5.
    rb->set_velocity(Vec3{1.0f, 30.0f, 2.0f});
    steps(1);
    EXPECT_NEAR(rb->velocity().y, 30.0f, 1e-4f);
    EXPECT_GT(rb->game_object().transform().position().y, 10.5f);
    // The other way round still stops it.
    rb->set_velocity(Vec3{0.0f, 5.0f, 0.0f});
    // Here the order is reversed, and the kinematic state wins over the velocity set just before
    // it.
    rb->set_kinematic(true);
    steps(1);
    EXPECT_EQ(rb->velocity(), Vec3{0.0f});
}

TEST_F(Bodies, KinematicBodyPushesADynamicOne) {
    Rigidbody* pusher = nullptr;
    Rigidbody* crate = nullptr;
    build([&] {
        make_ground();
        pusher = &make_body(make_box("pusher", Vec3{-2.0f, 0.5f, 0.0f}, Vec3{1.0f}));
        pusher->set_kinematic(true);
        crate = &make_body(make_box("crate", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f}));
    });
    for (int i = 0; i < 100; ++i) {
        // Small moves of 0.05, or 2.5 m/s, let the solver push the crate; a single large move
        // could put the pusher inside or past it. After 100 steps it has gone from -2 to 3, and
        // the crate must still be in front.
        pusher->game_object().transform().translate(Vec3{0.05f, 0.0f, 0.0f});
        steps(1);
    }
    EXPECT_GT(crate->game_object().transform().position().x, 2.0f);
    EXPECT_GT(crate->game_object().transform().position().x, pusher->game_object().transform().position().x);
}

// A kinematic body's velocities are what its last step's move gives: a turn shows as a spin about
// the turning axis and a body that holds its heading, wherever it points, shows none.
struct KinematicPhase {
    const char* what;
    Vec3 step_move;   // per step, in world space
    float step_turn;  // degrees about y per step
    Vec3 velocity;    // expected after the phase
    float spin;       // expected about y, radians per second
};

TEST_F(Bodies, KinematicVelocitiesFollowEachStepsMove) {
    Rigidbody* rb = nullptr;
    build([&] {
        rb = &make_body(make_box("walker", Vec3{0.0f}, Vec3{1.0f}));
        rb->set_kinematic(true);
        rb->set_use_gravity(false);
    });
    steps(1);  // the body joins the world standing where it was made
    const float dt = Engine::fixed_delta_time();
    const float turn = 2.0f;  // degrees per step
    const float spin = glm::radians(turn) / dt;
    // Velocities are the move divided by 0.02: 0.05 gives 2.5 and -0.04 gives -2. Two degrees per
    // step make about 1.745 radians per second. The rotation is carried from phase to phase, so
    // the walking and standing ones run at headings other than the starting one.
    const KinematicPhase phases[] = {
        {"walks", Vec3{0.0f, 0.0f, 0.05f}, 0.0f, Vec3{0.0f, 0.0f, 2.5f}, 0.0f},
        {"turns left", Vec3{0.0f}, turn, Vec3{0.0f}, spin},
        {"holds the new heading", Vec3{0.0f}, 0.0f, Vec3{0.0f}, 0.0f},
        {"walks and turns right", Vec3{0.02f, 0.0f, 0.0f}, -turn, Vec3{1.0f, 0.0f, 0.0f}, -spin},
        {"walks on its heading", Vec3{0.0f, 0.0f, -0.04f}, 0.0f, Vec3{0.0f, 0.0f, -2.0f}, 0.0f},
        {"turns left again", Vec3{0.0f}, turn, Vec3{0.0f}, spin},
        {"stands", Vec3{0.0f}, 0.0f, Vec3{0.0f}, 0.0f},
    };
    Transform& t = rb->game_object().transform();
    for (const KinematicPhase& p : phases) {
        SCOPED_TRACE(p.what);
        // Checked from the first step of a phase, so nothing of the previous phase's velocity may
        // linger.
        for (int i = 0; i < 10; ++i) {
            t.set_position(t.position() + p.step_move);
            // Multiplied from the left, which turns about the world's y axis whatever the present
            // rotation is.
            t.set_rotation(quat_angle_axis(p.step_turn, vec3::up) * t.rotation());
            steps(1);
            EXPECT_NEAR(rb->velocity().x, p.velocity.x, 1e-3f);
            EXPECT_NEAR(rb->velocity().z, p.velocity.z, 1e-3f);
            EXPECT_NEAR(rb->angular_velocity().y, p.spin, 1e-3f);
            EXPECT_NEAR(rb->angular_velocity().x, 0.0f, 1e-3f);
            EXPECT_NEAR(rb->angular_velocity().z, 0.0f, 1e-3f);
        }
    }
}

TEST_F(Bodies, FrozenAxesHoldAndClearingThemReleasesTheBody) {
    Rigidbody& rb = floating();
    rb.set_use_gravity(true);
    rb.set_constraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb.set_velocity(Vec3{1.0f, 5.0f, 0.0f});
    // A strong spin that the frozen rotation must swallow, just as the frozen y axis swallows
    // gravity and the 5 m/s upwards. The free x axis still moves its 1 m in a second.
    rb.add_torque(Vec3{0.0f, 0.0f, 100.0f}, ForceMode::Impulse);
    steps(50);
    Transform& t = rb.game_object().transform();
    EXPECT_FLOAT_EQ(t.position().y, 0.0f);
    EXPECT_NEAR(t.position().x, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(rb.velocity().y, 0.0f);
    EXPECT_NEAR(glm::dot(t.rotation(), quat_identity), 1.0f, 1e-6f);

    // A shot glass jumper: all constraints cleared, it falls and may tumble.
    rb.set_constraints(RigidbodyConstraints::None);
    rb.add_torque(Vec3{0.0f, 0.0f, 1.0f}, ForceMode::VelocityChange);
    steps(50);
    EXPECT_LT(t.position().y, -4.0f);
    // One second at 1 rad/s turns the box by about 1 radian, and the dot product is then cos(0.5),
    // about 0.88. The absolute value is needed because q and -q are the same rotation.
    EXPECT_LT(std::fabs(glm::dot(t.rotation(), quat_identity)), 0.99f);
}

TEST_F(Bodies, MovingTheTransformTeleportsADynamicBodyAndKeepsItsVelocity) {
    Rigidbody& rb = floating();
    rb.set_velocity(Vec3{0.0f, 0.0f, 2.0f});
    steps(10);
    rb.game_object().transform().set_position(Vec3{50.0f, 0.0f, 0.0f});
    steps(1);
    // Exactly 50, so the step has not simulated the way there. Read as motion, the jump would have
    // been 2500 m/s in x.
    EXPECT_FLOAT_EQ(rb.position().x, 50.0f);
    EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-5f);
}

TEST_F(Bodies, ParentMovedByCodeCarriesKinematicChildren) {
    GameObject* rope = nullptr;
    Rigidbody* member = nullptr;
    build([&] {
        rope = &engine.create_object("rope");
        GameObject& m = make_box("member", Vec3{0.0f, 1.0f, -3.0f}, Vec3{0.5f, 1.8f, 0.5f}, rope);
        m.transform().set_local_position(Vec3{0.0f, 1.0f, -3.0f});
        member = &make_body(m);
        member->set_kinematic(true);
    });
    for (int i = 0; i < 10; ++i) {
        // Only the parent is moved; the member's own local position never changes. Ten moves of
        // 0.5 take it from z = -3 to 2.
        rope->transform().translate(Vec3{0.0f, 0.0f, 0.5f});
        steps(1);
    }
    EXPECT_NEAR(member->position().z, 2.0f, 1e-5f);
    // The body is where a ray sees it.
    RaycastHit hit;
    // Fired along x at z = 2, so it would miss a shape left behind at any of the early positions.
    ASSERT_TRUE(world().raycast(Ray{Vec3{5.0f, 1.0f, 2.0f}, Vec3{-1.0f, 0.0f, 0.0f}}, hit));
    EXPECT_EQ(hit.game_object, &member->game_object());
}

TEST_F(Bodies, ChildCollidersMoveWithTheirParents) {
    GameObject* platform = nullptr;
    Rigidbody* body = nullptr;
    build([&] {
        // Static geometry under a plain object, and a body whose only shape is on a child.
        platform = &engine.create_object("platform");
        make_box("deck", Vec3{0.0f}, Vec3{4.0f, 0.2f, 4.0f}, platform);
        GameObject& root = engine.create_object("root");
        root.transform().set_position(Vec3{0.0f, 20.0f, 0.0f});
        body = &make_body(root);
        GameObject& shell = make_box("shell", Vec3{0.0f}, Vec3{1.0f}, &root);
        shell.transform().set_local_position(Vec3{2.0f, 0.0f, 0.0f});
    });
    platform->transform().set_position(Vec3{10.0f, 0.0f, 0.0f});
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(Ray{Vec3{10.0f, 5.0f, 0.0f}, Vec3{0.0f, -1.0f, 0.0f}}, hit));
    EXPECT_EQ(hit.game_object->name(), "deck");
    // The ray reaches from y = 5 down to -0.5 and would meet the deck's top at 0.1 if the shape
    // had stayed at its old place.
    EXPECT_FALSE(world().raycast(Ray{Vec3{0.0f, 5.0f, 0.0f}, Vec3{0.0f, -1.0f, 0.0f}}, hit, 5.5f));

    steps(25);
    const float y = body->game_object().transform().position().y;
    ASSERT_TRUE(world().raycast(Ray{Vec3{2.0f, 50.0f, 0.0f}, Vec3{0.0f, -1.0f, 0.0f}}, hit));
    // The hit names the child that owns the shape, while its rigidbody is the one on the parent.
    EXPECT_EQ(hit.game_object->name(), "shell");
    EXPECT_EQ(hit.rigidbody, body);
    // The root falls without turning, so the shell's top stays half its size above the root's
    // height.
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

TEST_F(Bodies, FastSmallBodyDoesNotPassThroughAThinWall) {
    Rigidbody* marble = nullptr;
    build([&] {
        make_box("wall", Vec3{0.0f, 0.0f, 3.0f}, Vec3{4.0f, 4.0f, 0.05f});
        GameObject& g = engine.create_object("marble");
        g.add_component<SphereCollider>().set_radius(0.1f);
        marble = &make_body(g, 0.1f);
        marble->set_use_gravity(false);
    });
    marble->set_velocity(Vec3{0.0f, 0.0f, 60.0f});  // 1.2 m per step against a 5 cm wall
    // Long enough for 36 m of free flight, so a marble that slipped through would be far behind
    // the wall.
    steps(30);
    EXPECT_LT(marble->game_object().transform().position().z, 3.0f);
}

TEST_F(Bodies, FastBodySlidingOnTheGroundIsNotHeldBack) {
    Rigidbody* puck = nullptr;
    build([&] {
        // Friction is taken off both surfaces, so a shortfall in distance can only come from the
        // way fast bodies are handled. That handling must stop a body at a wall but not at the
        // ground it already touches.
        make_ground().get_component<BoxCollider>()->set_friction(0.0f);
        GameObject& g = make_box("puck", Vec3{-15.0f, 0.1f, 0.0f}, Vec3{0.4f, 0.2f, 0.4f});
        g.get_component<BoxCollider>()->set_friction(0.0f);
        puck = &make_body(g);
        puck->set_constraints(RigidbodyConstraints::FreezeRotation);
    });
    // Lets the puck settle first, so it starts its slide in contact.
    steps(10);
    puck->set_velocity(Vec3{20.0f, 0.0f, 0.0f});
    steps(50);  // one second
    EXPECT_NEAR(puck->game_object().transform().position().x, -15.0f + 20.0f, 0.5f);
    EXPECT_NEAR(puck->game_object().transform().position().y, 0.1f, 0.02f);
}

// A pile of boxes pushed about by seeded random impulses, read back as raw bits.
std::vector<std::uint32_t> pile_run(std::uint64_t seed) {
    Engine engine(EngineTest::options(seed));
    std::vector<Rigidbody*> bodies;
    engine.begin_batch();
    GameObject& ground = engine.create_object("ground");
    ground.transform().set_position(Vec3{0.0f, -0.5f, 0.0f});
    ground.add_component<BoxCollider>().set_size(Vec3{40.0f, 1.0f, 40.0f});
    for (int i = 0; i < 30; ++i) {
        GameObject& g = engine.create_object("box");
        // Six layers of five, 1.1 apart. Within a layer the shapes are 1 m wide but only 0.3
        // apart, so they start overlapping and the solver is busy from the first step.
        g.transform().set_position(Vec3{0.3f * static_cast<float>(i % 5),
                                        0.6f + 1.1f * static_cast<float>(i / 5),
                                        0.2f * static_cast<float>(i % 3)});
        if (i % 2 == 0) {
            g.add_component<BoxCollider>().set_size(Vec3{1.0f});
        } else {
            g.add_component<SphereCollider>().set_radius(0.5f);
        }
        bodies.push_back(&g.add_component<Rigidbody>());
    }
    engine.end_batch();
    for (int f = 0; f < 180; ++f) {
        if (f % 20 == 0) {
            // The result is used as an index, and the 30 bodies allow 0 to 29.
            Rigidbody* rb = bodies[static_cast<std::size_t>(engine.random().range(0, 30))];
            // The braces fix the order of the two random draws, x before z; as plain function
            // arguments their order would be left to the compiler.
            rb->add_force(Vec3{engine.random().range(-5.0f, 5.0f), 3.0f, engine.random().range(-5.0f, 5.0f)},
                          ForceMode::Impulse);
        }
        // A frame is shorter than a step of 0.02, so some frames run no step. The 180 frames make
        // 3 seconds, and a push comes every 20 of them, nine in all.
        engine.frame(1.0 / 60.0);
    }
    std::vector<std::uint32_t> bits;
    for (Rigidbody* rb : bodies) {
        const Vec3 p = rb->game_object().transform().position();
        const Quat q = rb->game_object().transform().rotation();
        for (const float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            std::uint32_t u = 0;
            std::memcpy(&u, &f, sizeof u);
            bits.push_back(u);
        }
    }
    return bits;
}

TEST(PhysicsDeterminism, SameSeedAndInputGiveBitIdenticalPoses) {
    const auto first = pile_run(7);
    const auto second = pile_run(7);
    EXPECT_EQ(first, second);
    // Without this the test would also pass if the pushes never moved anything.
    EXPECT_NE(first, pile_run(8));  // the seed does reach the result
}

}  // namespace
}  // namespace pp::testing
