#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

// Kinematic bodies that stand still fall asleep like dynamic ones, and bounds of bodies moved by
// code are brought up to date late: none of it may lose a contact, a hit or a push.
class RestingBodies : public PhysicsTest {
  protected:
    // A kinematic mover far to the left, and a second object to meet it at the origin.
    GameObject& mover_at(const Vec3& at) {
        GameObject& m = make_box("mover", at, Vec3{1.0f});
        make_body(m).set_kinematic(true);
        return m;
    }
};

// What stands at the origin for the long-resting mover to walk into.
enum class Target { DynamicHeldInPlace, Trigger, LooseDynamic };

struct WakeCase {
    const char* name;
    Target target;
};

class WakesWhenMoved : public RestingBodies, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakesWhenMoved, AMoverThatStoodStillForSecondsStillMeetsWhatItWalksInto) {
    GameObject* mover = nullptr;
    GameObject* target = nullptr;
    ContactRecorder* rec = nullptr;
    build([&] {
        mover = &mover_at(Vec3{-4.0f, 0.0f, 0.0f});
        rec = &mover->add_component<ContactRecorder>();
        target = &make_box("target", Vec3{0.0f}, Vec3{1.0f});
        if (GetParam().target == Target::Trigger) {
            target->get_component<BoxCollider>()->set_trigger(true);
        } else {
            Rigidbody& rb = make_body(*target);
            rb.set_use_gravity(false);
            if (GetParam().target == Target::DynamicHeldInPlace) {
                rb.set_constraints(RigidbodyConstraints::FreezeAll);
            }
        }
    });
    steps(300);  // 6 s standing still: long past the time a body needs to fall asleep
    const bool trigger = GetParam().target == Target::Trigger;
    EXPECT_TRUE(rec->enters.empty());
    EXPECT_TRUE(rec->trigger_entries.empty());
    for (int i = 1; i <= 40; ++i) {
        mover->transform().set_position(Vec3{-4.0f + 0.1f * static_cast<float>(i), 0.0f, 0.0f});
        steps(1);
    }
    if (trigger) {
        EXPECT_EQ(rec->trigger_entries.size(), 1u);
    } else {
        ASSERT_EQ(rec->enters.size(), 1u);
        EXPECT_EQ(rec->enters[0].other, "target");
    }
    if (GetParam().target == Target::LooseDynamic) {
        // The mover reached the origin and pushed the loose box on ahead of it.
        EXPECT_GT(target->transform().position().x, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WakesWhenMoved,
                         ::testing::Values(WakeCase{"DynamicHeldInPlace", Target::DynamicHeldInPlace},
                                           WakeCase{"Trigger", Target::Trigger},
                                           WakeCase{"LooseDynamic", Target::LooseDynamic}),
                         [](const auto& p) { return std::string(p.param.name); });

// Winners standing in the finish: a kinematic body asleep inside a body held in place on every
// axis, which a second kinematic body keeps awake by moving about inside it.
TEST_F(RestingBodies, ASleeperInAHeldBodyKeepsItsContactUntilTheHeldBodyIsMoved) {
    GameObject* sleeper = nullptr;
    GameObject* walker = nullptr;
    GameObject* held = nullptr;
    ContactRecorder* rec = nullptr;
    build([&] {
        sleeper = &mover_at(Vec3{-1.0f, 0.0f, 0.0f});
        rec = &sleeper->add_component<ContactRecorder>();
        walker = &make_box("walker", Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.5f});
        make_body(*walker).set_kinematic(true);
        held = &make_box("held", Vec3{0.0f}, Vec3{4.0f});
        Rigidbody& rb = make_body(*held);
        rb.set_use_gravity(false);
        rb.set_constraints(RigidbodyConstraints::FreezeAll);
    });
    auto walk = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const float x = 1.0f + 0.2f * static_cast<float>(engine.fixed_step_count() % 2);
            walker->transform().set_position(Vec3{x, 0.0f, 0.0f});
            steps(1);
        }
    };
    walk(300);  // 6 s: the sleeper has long been asleep
    ASSERT_EQ(rec->enters.size(), 1u);
    ASSERT_EQ(rec->stays.size(), 299u);
    const auto& first = rec->enters[0].collision.contacts;
    const auto& last = rec->stays.back().collision.contacts;
    ASSERT_EQ(first.size(), last.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].point, last[i].point);
        EXPECT_EQ(first[i].separation, last[i].separation);
    }
    EXPECT_FALSE(held->get_component<Rigidbody>()->is_sleeping());
    // Put by code just clear of the sleeper (their bounds still overlap), still held: the contact
    // ends with the move.
    held->transform().set_position(Vec3{0.0f, 0.0f, 2.54f});
    walk(1);
    const std::size_t stays = rec->stays.size();
    walk(10);
    EXPECT_EQ(rec->stays.size(), stays);
}

TEST_F(RestingBodies, ARayRightAfterAMoveSeesTheBodyWhereItWasPut) {
    GameObject* mover = nullptr;
    build([&] { mover = &mover_at(Vec3{-4.0f, 0.0f, 0.0f}); });
    steps(200);
    // Moved within a frame, with no step between the move and the rays.
    mover->transform().set_position(Vec3{0.0f, 0.0f, 5.0f});
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(Ray{Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}}, hit));
    EXPECT_EQ(hit.game_object, mover);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Where it stood before is empty now.
    EXPECT_FALSE(world().raycast(Ray{Vec3{-4.0f, 0.0f, -3.0f}, Vec3{0.0f, 0.0f, 1.0f}}, hit, 6.0f));
}

TEST_F(RestingBodies, AFastBodyStopsOnAThinWallPutInItsWayThatVeryFrame) {
    GameObject* wall = nullptr;
    GameObject* ball = nullptr;
    ContactRecorder* rec = nullptr;
    build([&] {
        wall = &make_box("wall", Vec3{0.0f, 0.0f, -50.0f}, Vec3{4.0f, 4.0f, 0.05f});
        make_body(*wall).set_kinematic(true);
        ball = &engine.create_object("ball");
        ball->transform().set_position(Vec3{0.0f, 0.0f, -3.0f});
        ball->add_component<SphereCollider>().set_radius(0.1f);
        Rigidbody& rb = make_body(*ball);
        rb.set_use_gravity(false);
        rec = &ball->add_component<ContactRecorder>();
    });
    steps(200);  // the wall sleeps far away
    wall->transform().set_position(Vec3{0.0f, 0.0f, 0.0f});
    // 60 m/s: 1.2 m a step, far more than the wall is thick.
    ball->get_component<Rigidbody>()->set_velocity(Vec3{0.0f, 0.0f, 60.0f});
    steps(10);
    ASSERT_FALSE(rec->enters.empty());
    EXPECT_EQ(rec->enters[0].other, "wall");
    EXPECT_LT(ball->transform().position().z, 0.0f);
}

// A component that wants to hear when a contact begins, and nothing more.
class EnterOnly : public Component {
  public:
    int enters = 0;

  protected:
    void on_collision_enter(const Collision&) override { ++enters; }
};

TEST_F(RestingBodies, LastingContactsReachEveryListenerBesideComponentsThatIgnoreThem) {
    GameObject* box = nullptr;
    EnterOnly* enter_only = nullptr;
    ContactRecorder* early = nullptr;
    build([&] {
        make_ground();
        box = &make_box("box", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f});
        make_body(*box);
        enter_only = &box->add_component<EnterOnly>();
        early = &box->add_component<ContactRecorder>();
    });
    steps(20);
    EXPECT_EQ(enter_only->enters, 1);
    ASSERT_EQ(early->enters.size(), 1u);
    EXPECT_EQ(early->stays.size(), 19u);
    // A listener that arrives later, after many lasting contacts nobody else cared about.
    ContactRecorder& late = box->add_component<ContactRecorder>();
    steps(5);
    EXPECT_EQ(late.stays.size(), 5u);
    EXPECT_EQ(early->stays.size(), 24u);
    ASSERT_FALSE(late.stays.back().collision.contacts.empty());
    EXPECT_GT(late.stays.back().collision.contacts[0].normal.y, 0.9f);
}

TEST_F(RestingBodies, AnObjectWhoseComponentsIgnoreLastingContactsStillHearsTheFirst) {
    EnterOnly* enter_only = nullptr;
    build([&] {
        make_ground();
        GameObject& box = make_box("box", Vec3{0.0f, 2.0f, 0.0f}, Vec3{1.0f});
        make_body(box);
        enter_only = &box.add_component<EnterOnly>();
    });
    steps(100);
    EXPECT_EQ(enter_only->enters, 1);
}

}  // namespace
}  // namespace pp::testing
