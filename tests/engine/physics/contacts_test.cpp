/*
 * Checks which contact and trigger reports the physics world sends, to which side and in which
 * step, and how far bodies move as a result. A test creates its objects inside the callback given
 * to build(), keeps pointers to the bodies and ContactRecorders it needs, moves time on with
 * steps(), then reads the recorded lists and the final positions. Changes made between two steps()
 * calls, such as a new layer rule or a moved object, are judged by what the following steps
 * report. Two parameterised suites run one scene through a table of scripts and with contact
 * response on and off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"

namespace pp::testing {
namespace {

class Contacts : public PhysicsTest {};

TEST_F(Contacts, SolidContactEntersOnceThenStaysEachStep) {
    ContactRecorder* box_rec = nullptr;
    ContactRecorder* ground_rec = nullptr;
    build([&] {
        GameObject& ground = make_ground();
        ground.set_tag("ground");
        ground_rec = &ground.add_component<ContactRecorder>();
        // Half the height is 0.5, so the bottom starts at 0.1 and the box has to fall before it
        // touches. That puts the entering step after the first one and lets the test tie the stays
        // to it.
        GameObject& box = make_box("box", Vec3{0.0f, 0.6f, 0.0f}, Vec3{1.0f});
        make_body(box);
        box_rec = &box.add_component<ContactRecorder>();
    });
    steps(40);
    // An assertion rather than an expectation, because the lines below index element 0 and would
    // read past the end of an empty list.
    ASSERT_EQ(box_rec->enters.size(), 1u);
    EXPECT_EQ(box_rec->enters[0].other, "ground");
    EXPECT_EQ(box_rec->enters[0].collision.game_object->tag(), "ground");
    // The ground has a collider but no body, so the box is given a null rigidbody and has to
    // identify the other side by its object.
    EXPECT_EQ(box_rec->enters[0].collision.rigidbody, nullptr);
    ASSERT_FALSE(box_rec->enters[0].collision.contacts.empty());
    // The normal tells the box which way it is pushed: up, off the ground.
    EXPECT_GT(box_rec->enters[0].collision.contacts[0].normal.y, 0.9f);

    // Static geometry hears of the contact too, with the body as the other side.
    ASSERT_EQ(ground_rec->enters.size(), 1u);
    EXPECT_EQ(ground_rec->enters[0].other, "box");
    EXPECT_NE(ground_rec->enters[0].collision.rigidbody, nullptr);
    // The same contact seen from the ground: the normal is turned round for the receiver, so what
    // is about +1 for the box is about -1 here.
    EXPECT_LT(ground_rec->enters[0].collision.contacts[0].normal.y, -0.9f);

    // Stay in every step after the entering one, none in the entering step itself.
    const std::uint64_t entered = box_rec->enters[0].step;
    ASSERT_FALSE(box_rec->stays.empty());
    for (std::size_t i = 0; i < box_rec->stays.size(); ++i) {
        // If the enter came in step 7, the stays must read 8, 9, 10 and so on. A skipped step, a
        // doubled report or a stay in step 7 itself breaks the sequence.
        EXPECT_EQ(box_rec->stays[i].step, entered + 1 + i);
    }
    // The step counter moves on after the step's reports.
    EXPECT_EQ(box_rec->stays.back().step + 1, engine.fixed_step_count());
}

TEST_F(Contacts, RestingBodyKeepsStayingWhenItFallsAsleep) {
    ContactRecorder* rec = nullptr;
    Rigidbody* rb = nullptr;
    build([&] {
        make_ground();
        // Placed with its bottom exactly at the ground's top, so contact begins in the very first
        // step. The stay count at the end depends on this.
        GameObject& box = make_box("box", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f});
        rb = &make_body(box);
        rec = &box.add_component<ContactRecorder>();
    });
    steps(250);  // 5 s: long enough for the body to sleep
    EXPECT_TRUE(rb->is_sleeping());
    EXPECT_EQ(rec->enters.size(), 1u);
    // 250 steps less the entering one leave 249 stays, so the reports have to go on through the
    // steps the body spends asleep.
    EXPECT_EQ(rec->stays.size(), 249u);
}

TEST_F(Contacts, TriggerReportsOneEntryPerEntryToBothSides) {
    ContactRecorder* zone_rec = nullptr;
    ContactRecorder* mover_rec = nullptr;
    GameObject* mover = nullptr;
    build([&] {
        GameObject& zone = make_box("zone", Vec3{0.0f}, Vec3{2.0f});
        zone.get_component<BoxCollider>()->set_trigger(true);
        zone_rec = &zone.add_component<ContactRecorder>();
        mover = &make_box("mover", Vec3{-5.0f, 0.0f, 0.0f}, Vec3{0.5f});
        // The zone has no body, so the mover brings the only one in the pair. It is kinematic
        // because the loop below places it by hand, and gravity must not pull it off that line.
        make_body(*mover).set_kinematic(true);
        mover_rec = &mover->add_component<ContactRecorder>();
    });
    // In, stay inside for a while, out, and in again.
    for (int pass = 0; pass < 2; ++pass) {
        // Zone and mover overlap while the centre is within 1 + 0.25 = 1.25 of the middle. Step i
        // = 18 gives -1.4, still outside; i = 19 gives -1.2, the entry; i = 32 gives 1.4, out
        // again; i = 50 ends at 5. The second pass starts with a jump from 5 back to -5, which
        // must not count as an entry.
        for (int i = 0; i <= 50; ++i) {
            mover->transform().set_position(Vec3{-5.0f + 0.2f * static_cast<float>(i), 0.0f, 0.0f});
            steps(1);
        }
        steps(10);  // resting inside... no new entry
    }
    EXPECT_EQ(zone_rec->trigger_entries.size(), 2u);
    ASSERT_EQ(mover_rec->trigger_entries.size(), 2u);
    EXPECT_EQ(mover_rec->trigger_entries[0].other, "zone");
    EXPECT_EQ(zone_rec->trigger_entries[0].other, "mover");
    // A trigger is never a solid contact.
    EXPECT_TRUE(zone_rec->enters.empty());
    // Trigger overlaps go to a list of their own, so the enter and stay lists remain empty even
    // though the mover spends many steps inside.
    EXPECT_TRUE(mover_rec->stays.empty());
}

// A kinematic body standing in a trigger long enough to fall asleep, and what may bring the
// pair's contact into question: either side moving out by a hair (their bounds still overlap) and
// back, or the pair being ruled apart, moved out and ruled together again.
struct SettledTriggerStep {
    // Only Rest advances the simulation. The other kinds change state that the next Rest picks up,
    // so a script has to end with a Rest for its last change to show in the count.
    enum Kind { Rest, MoveWalker, MoveZone, Rule, WalkerLayer } kind;
    float value;  // steps to rest, x to move to, 1/0 for the rule, or the layer
};

struct SettledTriggerCase {
    const char* name;
    std::vector<SettledTriggerStep> script;
    // The total over the whole test, including the entry made while the scene settles before the
    // script starts. A script that causes no new entry therefore has 1 here, not 0.
    std::size_t entries;
};

class SettledTrigger : public PhysicsTest, public ::testing::WithParamInterface<SettledTriggerCase> {};

TEST_P(SettledTrigger, IsTestedAgainWhenEitherSideMovesOrTheRulesChange) {
    ContactRecorder* walker_rec = nullptr;
    GameObject* walker = nullptr;
    GameObject* zone = nullptr;
    build([&] {
        // The zone spans x -1 to 1, the walker 0.25 either side of its middle.
        zone = &make_box("zone", Vec3{0.0f}, Vec3{2.0f});
        zone->get_component<BoxCollider>()->set_trigger(true);
        zone->set_layer(3);
        walker = &make_box("walker", Vec3{0.0f}, Vec3{0.5f});
        walker->set_layer(5);
        make_body(*walker).set_kinematic(true);
        walker_rec = &walker->add_component<ContactRecorder>();
    });
    // Prepares layer 6 as one the zone ignores. The script that moves the walker to layer 6
    // thereby separates the pair through a layer change alone, with the rule for 3 and 5
    // untouched.
    world().set_layer_collision(3, 6, false);
    // Three seconds at rest let the walker fall asleep inside the zone, so the script starts from
    // a settled pair whose one entry is already recorded.
    steps(150);
    ASSERT_EQ(walker_rec->trigger_entries.size(), 1u);
    for (const SettledTriggerStep& s : GetParam().script) {
        switch (s.kind) {
            case SettledTriggerStep::Rest:
                steps(static_cast<int>(s.value));
                break;
            case SettledTriggerStep::MoveWalker:
                // Takes effect in the next Rest. No step runs between two changes in a row, so the
                // world sees just their combined result.
                walker->transform().set_position(Vec3{s.value, 0.0f, 0.0f});
                break;
            case SettledTriggerStep::MoveZone:
                zone->transform().set_position(Vec3{s.value, 0.0f, 0.0f});
                break;
            case SettledTriggerStep::Rule:
                world().set_layer_collision(3, 5, s.value != 0.0f);
                break;
            case SettledTriggerStep::WalkerLayer:
                walker->set_layer(static_cast<int>(s.value));
                break;
        }
    }
    EXPECT_EQ(walker_rec->trigger_entries.size(), GetParam().entries);
}

using S = SettledTriggerStep;
// The sides touch at a centre distance of 1 + 0.25 = 1.25, so 1.26 leaves a gap of 0.01. Going out
// to 1.26 and back to 0 gives a second entry, whichever side moves. Ruling the pair together again
// while the walker stands at 1.26 adds none, since nothing overlaps; the entry comes only once it
// returns to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SettledTrigger,
    ::testing::Values(
        SettledTriggerCase{"StaysInside", {{S::Rest, 300}}, 1},
        SettledTriggerCase{"WalkerStepsOutAndBack",
                           {{S::MoveWalker, 1.26f}, {S::Rest, 150}, {S::MoveWalker, 0.0f}, {S::Rest, 20}},
                           2},
        SettledTriggerCase{"ZoneMovesOffAndBack",
                           {{S::MoveZone, -1.26f}, {S::Rest, 150}, {S::MoveZone, 0.0f}, {S::Rest, 20}},
                           2},
        SettledTriggerCase{
            "RuledApartWhileTheWalkerStepsOut",
            {{S::Rule, 0}, {S::Rest, 5}, {S::MoveWalker, 1.26f}, {S::Rest, 150}, {S::Rule, 1}, {S::Rest, 20}},
            1},
        SettledTriggerCase{"RuledApartStepsOutAndComesBack",
                           {{S::Rule, 0},
                            {S::Rest, 5},
                            {S::MoveWalker, 1.26f},
                            {S::Rest, 150},
                            {S::Rule, 1},
                            {S::Rest, 20},
                            {S::MoveWalker, 0.0f},
                            {S::Rest, 20}},
                           2},
        SettledTriggerCase{"LayerChangedWhileTheWalkerStepsOut",
                           {{S::WalkerLayer, 6},
                            {S::Rest, 5},
                            {S::MoveWalker, 1.26f},
                            {S::Rest, 150},
                            {S::WalkerLayer, 5},
                            {S::Rest, 20}},
                           1}),
    [](const auto& p) { return std::string(p.param.name); });

// A kinematic body without contact response walks into a resting dynamic one: both hear of
// the contact, enter then stay, and the dynamic one is not shoved; with response it is.
class ContactResponse : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ContactResponse, DecidesWhetherAKinematicMoverPushesButNotWhetherItReports) {
    const bool response = GetParam();
    ContactRecorder* standing_rec = nullptr;
    ContactRecorder* mover_rec = nullptr;
    GameObject* mover = nullptr;
    GameObject* standing = nullptr;
    build([&] {
        standing = &make_box("standing", Vec3{0.0f}, Vec3{1.0f});
        Rigidbody& rb = make_body(*standing);
        // There is no ground in this scene. Without gravity the box stays where it is, so a change
        // in its x can only come from the mover.
        rb.set_use_gravity(false);
        standing_rec = &standing->add_component<ContactRecorder>();
        mover = &make_box("mover", Vec3{-3.0f, 0.0f, 0.0f}, Vec3{1.0f});
        Rigidbody& k = make_body(*mover);
        k.set_kinematic(true);
        k.set_contact_response(response);
        mover_rec = &mover->add_component<ContactRecorder>();
    });
    // Two unit boxes touch at a centre distance of 1. At i = 33 the mover is at -1.02, at i = 34
    // it is at -0.96 and overlaps, and it ends at -0.6. That leaves seven steps in contact: one to
    // enter and the rest to stay.
    for (int i = 0; i <= 40; ++i) {
        mover->transform().set_position(Vec3{-3.0f + 0.06f * static_cast<float>(i), 0.0f, 0.0f});
        steps(1);
    }
    ASSERT_EQ(standing_rec->enters.size(), 1u);
    EXPECT_EQ(standing_rec->enters[0].other, "mover");
    EXPECT_FALSE(standing_rec->stays.empty());
    EXPECT_EQ(mover_rec->enters.size(), 1u);
    if (response) {
        // With its centre at -0.6 the mover's front face is at -0.1, so a box pushed clear of it
        // sits near 0.4. The bound of 0.3 leaves some room for remaining overlap.
        EXPECT_GT(standing->transform().position().x, 0.3f);
    } else {
        // The boxes finish 0.4 deep in each other, yet the standing one must not have drifted,
        // while the enter and stay checks above hold just the same.
        EXPECT_NEAR(standing->transform().position().x, 0.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, ContactResponse, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("Pushes") : std::string("PassesThrough");
                         });

TEST_F(Contacts, BodyFallsThroughATriggerAndLandsOnTheGround) {
    Rigidbody* rb = nullptr;
    ContactRecorder* zone_rec = nullptr;
    build([&] {
        make_ground();
        // Spans y 1.5 to 2.5. The box starts with its bottom at 3.75, so it has to cross the whole
        // zone before it reaches the ground.
        GameObject& zone = make_box("zone", Vec3{0.0f, 2.0f, 0.0f}, Vec3{4.0f, 1.0f, 4.0f});
        zone.get_component<BoxCollider>()->set_trigger(true);
        zone_rec = &zone.add_component<ContactRecorder>();
        rb = &make_body(make_box("box", Vec3{0.0f, 4.0f, 0.0f}, Vec3{0.5f}));
    });
    steps(150);
    EXPECT_EQ(zone_rec->trigger_entries.size(), 1u);
    EXPECT_NEAR(rb->game_object().transform().position().y, 0.25f, 0.05f);
}

TEST_F(Contacts, ColliderSwitchedToTriggerStopsBlocking) {
    Rigidbody* rb = nullptr;
    BoxCollider* floor = nullptr;
    build([&] {
        // A second floor with its top at -10. A unit box that gets through the upper ground comes
        // to rest with its centre at -9.5, which tells falling through apart from merely sinking
        // in.
        make_box("deep", Vec3{0.0f, -10.5f, 0.0f}, Vec3{40.0f, 1.0f, 40.0f});
        floor = make_ground().get_component<BoxCollider>();
        rb = &make_body(make_box("box", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f}));
    });
    steps(50);
    EXPECT_NEAR(rb->game_object().transform().position().y, 0.5f, 0.02f);
    // Switched while the box is already resting on it, so the existing contact has to let go and
    // the body has to start falling again from rest.
    floor->set_trigger(true);
    steps(150);
    EXPECT_NEAR(rb->game_object().transform().position().y, -9.5f, 0.05f);
}

TEST_F(Contacts, DisabledColliderNeitherBlocksNorReports) {
    Rigidbody* rb = nullptr;
    BoxCollider* floor = nullptr;
    ContactRecorder* rec = nullptr;
    build([&] {
        make_box("deep", Vec3{0.0f, -10.5f, 0.0f}, Vec3{40.0f, 1.0f, 40.0f});
        floor = make_ground().get_component<BoxCollider>();
        GameObject& box = make_box("box", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f});
        rb = &make_body(box);
        rec = &box.add_component<ContactRecorder>();
    });
    // Done before the first step, so the box never gets to touch the upper ground. Its first and
    // only enter must come from the deep floor.
    floor->set_enabled(false);
    steps(150);
    EXPECT_NEAR(rb->game_object().transform().position().y, -9.5f, 0.05f);
    ASSERT_EQ(rec->enters.size(), 1u);
    EXPECT_EQ(rec->enters[0].other, "deep");
}

TEST_F(Contacts, KinematicAndStaticGeometryReportNothingToEachOther) {
    ContactRecorder* rec = nullptr;
    build([&] {
        make_ground();
        // The bottom is at -0.1, a tenth inside the ground. The overlap is real, so the empty
        // lists show that the pairing is left out and not that the boxes missed each other.
        GameObject& k = make_box("kinematic", Vec3{0.0f, 0.4f, 0.0f}, Vec3{1.0f});
        make_body(k).set_kinematic(true);
        rec = &k.add_component<ContactRecorder>();
    });
    steps(20);
    EXPECT_TRUE(rec->enters.empty());
    EXPECT_TRUE(rec->stays.empty());
}

TEST_F(Contacts, BodyMadeDynamicAgainEntersAgain) {
    Rigidbody* rb = nullptr;
    ContactRecorder* rec = nullptr;
    build([&] {
        make_ground();
        GameObject& box = make_box("box", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f});
        rb = &make_body(box);
        rec = &box.add_component<ContactRecorder>();
    });
    steps(5);
    ASSERT_EQ(rec->enters.size(), 1u);
    rb->set_kinematic(true);  // a racer standing on a glass
    steps(5);
    // Counted after five kinematic steps, so the test demands that the stays have stopped by then
    // without fixing the exact step in which they stop.
    const std::size_t stays_while_dynamic = rec->stays.size();
    steps(5);
    EXPECT_EQ(rec->stays.size(), stays_while_dynamic);
    // Going kinematic ended the contact, so the same unmoved box now begins a new one: a second
    // enter, not a continued run of stays.
    rb->set_kinematic(false);
    steps(2);
    EXPECT_EQ(rec->enters.size(), 2u);
}

TEST_F(Contacts, ReportOnAChildColliderReachesTheBodyObjectToo) {
    ContactRecorder* body_rec = nullptr;
    ContactRecorder* child_rec = nullptr;
    build([&] {
        make_ground();
        GameObject& root = engine.create_object("root");
        root.transform().set_position(Vec3{0.0f, 1.0f, 0.0f});
        // The body sits on the root, which has no collider of its own. The shape that touches the
        // ground belongs to the child, so one contact has to reach the recorders on both objects,
        // once each.
        make_body(root);
        body_rec = &root.add_component<ContactRecorder>();
        GameObject& foot = make_box("foot", Vec3{0.0f, 0.5f, 0.0f}, Vec3{0.5f}, &root);
        // Puts the foot's centre at 1.0 - 0.5 = 0.5 and its bottom at 0.25, so the pair falls a
        // quarter before it lands.
        foot.transform().set_local_position(Vec3{0.0f, -0.5f, 0.0f});
        child_rec = &foot.add_component<ContactRecorder>();
    });
    steps(60);
    EXPECT_EQ(body_rec->enters.size(), 1u);
    EXPECT_EQ(child_rec->enters.size(), 1u);
    // The foot rests on the ground, so the body's object sits half a foot plus an offset above it.
    EXPECT_NEAR(engine.find_by_name("root")->transform().position().y, 0.75f, 0.05f);
}

TEST_F(Contacts, ReportThatSwitchesOffTheOtherColliderIsSafe) {
    ContactRecorder* rec = nullptr;
    Rigidbody* rb = nullptr;
    build([&] {
        make_box("deep", Vec3{0.0f, -10.5f, 0.0f}, Vec3{40.0f, 1.0f, 40.0f});
        GameObject& food = make_ground();
        food.set_tag("food");
        GameObject& box = make_box("box", Vec3{0.0f, 0.6f, 0.0f}, Vec3{1.0f});
        rb = &make_body(box);
        rec = &box.add_component<ContactRecorder>();
        // Eats what it touches, like the runner's food pick-up.
        rec->on_enter = [this](const Collision& c) {
            // The other side is destroyed in the middle of its own contact report. The deep floor
            // does not carry the tag, so it survives the box's later landing and can catch it.
            if (c.game_object->compare_tag("food")) {
                engine.destroy(*c.game_object);
            }
        };
    });
    steps(200);
    EXPECT_EQ(engine.find_by_name("ground"), nullptr);
    EXPECT_NEAR(rb->game_object().transform().position().y, -9.5f, 0.05f);
}

TEST_F(Contacts, LayersSwitchedApartDoNotCollide) {
    Rigidbody* rb = nullptr;
    build([&] {
        make_box("deep", Vec3{0.0f, -10.5f, 0.0f}, Vec3{40.0f, 1.0f, 40.0f});
        make_ground().set_layer(3);
        GameObject& box = make_box("box", Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f});
        box.set_layer(5);
        rb = &make_body(box);
    });
    world().set_layer_collision(3, 5, false);
    // Set as (3, 5) and asked as (5, 3): the rule must hold whichever layer is named first.
    EXPECT_FALSE(world().layers_collide(5, 3));
    steps(150);
    EXPECT_NEAR(rb->game_object().transform().position().y, -9.5f, 0.05f);
}

}  // namespace
}  // namespace pp::testing

namespace pp::testing {
namespace {

// The glass jumper: a fast fall onto a thin static panel, made kinematic on its first contact.
TEST_F(Contacts, FastBodyLandsOnAThinPanelAndEntersOnlyWhenItTouches) {
    Rigidbody* rb = nullptr;
    ContactRecorder* rec = nullptr;
    build([&] {
        GameObject& glass = make_box("glass", Vec3{0.0f, 0.0f, 0.0f}, Vec3{2.0f, 0.05f, 2.0f});
        glass.set_tag("Glass");
        GameObject& racer = engine.create_object("racer");
        racer.transform().set_position(Vec3{0.0f, 0.5f, 0.0f});
        CapsuleCollider& cap = racer.add_component<CapsuleCollider>();
        cap.set_radius(0.3f);
        cap.set_height(1.8f);
        // Half the height of 1.8 is 0.9, so the capsule's lowest point is the object's own origin.
        // That is why the object's y can be read as the height of the feet.
        cap.set_center(Vec3{0.0f, 0.9f, 0.0f});
        rb = &make_body(racer);
        // Keeps the capsule upright. If it tipped over, the origin would no longer be its lowest
        // point.
        rb->set_constraints(RigidbodyConstraints::FreezeRotation);
        rec = &racer.add_component<ContactRecorder>();
        rec->on_enter = [&rb](const Collision& c) {
            if (c.game_object->compare_tag("Glass")) {
                rb->set_kinematic(true);
            }
        };
    });
    // Rising takes 30 / 18, about 1.67 s, so the whole flight lasts some 3.3 s or 167 steps,
    // within the loop's limit of 250. At 30 m/s the racer drops 0.6 m per step, twelve times the
    // panel's thickness, so it could jump the panel between two steps.
    world().set_gravity(Vec3{0.0f, -18.0f, 0.0f});
    rb->set_velocity(Vec3{0.0f, 30.0f, 0.0f});  // up 25 m and back down at 30 m/s
    float feet_at_enter = -1.0f;
    for (int i = 0; i < 250 && rec->enters.empty(); ++i) {
        steps(1);
        // Read after the step. The loop ends as soon as an enter is recorded, so the value kept is
        // the height at the end of the entering step.
        feet_at_enter = rb->game_object().transform().position().y;
    }
    ASSERT_EQ(rec->enters.size(), 1u);
    // The panel's top is at 0.025: the racer's feet touch it, not hover a step's fall above it.
    EXPECT_NEAR(feet_at_enter, 0.025f, 0.05f);
    steps(20);
    // Kinematic since the report, the racer must neither fall on nor be pushed out of the panel,
    // hence the much tighter tolerance than for the landing itself.
    EXPECT_NEAR(rb->game_object().transform().position().y, feet_at_enter, 1e-6f);
}

}  // namespace
}  // namespace pp::testing
