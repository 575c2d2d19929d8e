/*
 * Builds characters and a doll in a simulated engine, drives their Animator by state name or by
 * bool parameter, and checks the joint transforms that result. Pose checks reduce a body to a
 * Signature and compare two of these by their largest difference, in degrees. The fixture advances
 * time in steps of a sixtieth of a second and keeps only the last built body in a field, so a test
 * with several bodies copies that pointer before it builds the next. The final two tests work
 * without the fixture and check the look chosen for an index and the skinned mesh that a build
 * yields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/anim/humanoid.h"
#include "engine/core/engine.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace pp {
namespace {

// The order matters: signatures pair rotations by index, and the mesh test compares this list with
// the skin's bones position by position.
const std::vector<std::string> k_joints = {
    std::string(humanoid::k_hips),      std::string(humanoid::k_spine),     std::string(humanoid::k_head),
    std::string(humanoid::k_arm_l),     std::string(humanoid::k_forearm_l), std::string(humanoid::k_arm_r),
    std::string(humanoid::k_forearm_r), std::string(humanoid::k_leg_l),     std::string(humanoid::k_shin_l),
    std::string(humanoid::k_leg_r),     std::string(humanoid::k_shin_r),
};

// The states and parameters the game's levels name.
const std::vector<std::string> k_played = {"run",   "idle1", "idle2", "idle3",      "idle4", "idle5", "kick1",
                                           "kick2", "kick3", "die1",  "die2",       "die3",  "die4",  "win",
                                           "happy", "fall",  "jump",  "idle_glass", "pistol"};
// Each name is looked up both as a state and as a parameter, so its spelling has to match the
// controller's, "Vectory" included.
const std::vector<std::string> k_flags = {"Walk", "Jump", "Idle", "Run", "Cry", "Vectory", "Dying"};

// A pose reduced to numbers that can be compared. The values are local to each joint's parent, so
// where a character stands in the world does not count.
struct Signature {
    // One entry per name in k_joints. difference() walks the first list and indexes the second, so
    // both must have the same length.
    std::vector<Quat> rotations;
    Vec3 hips{0.0f};
};

// Depth-first search that includes the root itself; the first match in child order wins, and null
// means no match. When two bodies hang under one character, start at the wanted body, since a
// search from the character finds the first body's joints.
GameObject* find_child(GameObject& root, const std::string& name) {
    if (root.name() == name) {
        return &root;
    }
    for (GameObject* c : root.transform().children()) {
        if (GameObject* f = find_child(*c, name)) {
            return f;
        }
    }
    return nullptr;
}

Signature signature(GameObject& body) {
    Signature s;
    for (const std::string& j : k_joints) {
        GameObject* g = find_child(body, j);
        // EXPECT_NE does not end the function, so a missing joint is reported and then stored as
        // an identity rotation, which keeps the list aligned with k_joints.
        EXPECT_NE(g, nullptr) << j;
        s.rotations.push_back(g ? g->transform().local_rotation() : quat_identity);
    }
    s.hips = find_child(body, std::string(humanoid::k_hips))->transform().local_position();
    return s;
}

// The largest joint turn between two poses in degrees, or a hips move counted 100° per unit.
float difference(const Signature& a, const Signature& b) {
    // Scaled so that one number covers both kinds of change: hips that move 0.08 units count as 8,
    // the level two poses must exceed to pass as different.
    float d = glm::length(a.hips - b.hips) * 100.0f;
    for (std::size_t i = 0; i < a.rotations.size(); ++i) {
        // A quaternion and its negative are the same rotation, hence the absolute value. Rounding
        // can push the product of two unit quaternions slightly above 1, where acos would give
        // NaN, hence the cap.
        const float dot = std::min(1.0f, std::abs(glm::dot(a.rotations[i], b.rotations[i])));
        // The dot product is the cosine of half the angle between the rotations: 0.7071 gives 45°
        // from acos, doubled to a turn of 90°.
        d = std::max(d, 2.0f * std::acos(dot) * 57.2957795f);
    }
    return d;
}

class HumanoidTest : public ::testing::Test {
  protected:
    // Posing is switched on before any body is built, because the tests read the joint transforms.
    HumanoidTest() : engine(options()) { engine.system<AnimationSystem>().set_posing(true); }
    static EngineOptions options() {
        EngineOptions o;
        o.seed = 9;
        return o;
    }
    // Returns the character's root, which carries the Animator, and leaves the posed body in
    // `body`. The next call overwrites that field.
    GameObject& character(int look = 0) {
        GameObject& root = engine.create_object("contestant");
        body = &build_character(engine, root, CharacterLook::contestant(look));
        return root;
    }
    // Small fixed steps let transitions and events happen at repeatable times; 0.2 s is about 12
    // frames.
    void run(double seconds) { engine.simulate(seconds, 1.0 / 60.0); }
    Engine engine;
    GameObject* body = nullptr;
};

TEST_F(HumanoidTest, ControllerHoldsEveryNamedStateAndParameter) {
    const ControllerPtr c = humanoid::controller();
    for (const std::string& s : k_played) {
        EXPECT_GE(c->state_index(s), 0) << s;
    }
    for (const std::string& p : k_flags) {
        EXPECT_GE(c->state_index(p), 0) << p;
        EXPECT_GE(c->parameter_index(p), 0) << p;
    }
    EXPECT_EQ(c->states()[static_cast<std::size_t>(c->default_state_index())].name, "Idle");
}

// All bodies live in one engine and are sampled at the same moment. Names differing only in case,
// such as "run" and "Run", are separate entries and must look different too.
TEST_F(HumanoidTest, EveryStateLooksDifferent) {
    std::vector<std::pair<std::string, GameObject*>> bodies;
    for (const std::string& s : k_played) {
        // The number of bodies so far serves as the look index: the 19 played states take 0 to 18
        // and the 7 flags take 19 to 25.
        GameObject& root = character(static_cast<int>(bodies.size()));
        root.get_component<Animator>()->play(s);
        bodies.emplace_back(s, body);
    }
    for (const std::string& p : k_flags) {
        GameObject& root = character(static_cast<int>(bodies.size()));
        // These states are reached through their parameter instead of play(), so the transition
        // has to show within the 0.4 s simulated below.
        root.get_component<Animator>()->set_bool(p, true);
        bodies.emplace_back(p, body);
    }
    run(0.4);
    std::vector<Signature> sigs;
    for (auto& [name, b] : bodies) {
        sigs.push_back(signature(*b));
    }
    for (std::size_t i = 0; i < sigs.size(); ++i) {
        // Starting at i + 1 visits each pair once and never compares a body with itself; 26 bodies
        // give 325 pairs.
        for (std::size_t j = i + 1; j < sigs.size(); ++j) {
            EXPECT_GT(difference(sigs[i], sigs[j]), 8.0f)
                << "\"" << bodies[i].first << "\" and \"" << bodies[j].first << "\" look alike";
        }
    }
}

// How far an upper arm points up: 1 straight up, 0 level, -1 hanging down; the higher arm counts.
float arm_raise(GameObject& body) {
    float best = -1.0f;
    for (const auto& [arm, forearm] : {std::pair{humanoid::k_arm_l, humanoid::k_forearm_l},
                                       std::pair{humanoid::k_arm_r, humanoid::k_forearm_r}}) {
        // Positions are compared instead of joint angles, so a turn of the torso that carries the
        // arm along counts as well.
        const Vec3 shoulder = find_child(body, std::string(arm))->transform().position();
        const Vec3 elbow = find_child(body, std::string(forearm))->transform().position();
        // This is the sine of the arm's angle above level: an elbow 0.15 higher on an arm 0.3 long
        // gives 0.5, which is 30°. The small floor avoids a division by zero when both joints
        // coincide.
        best = std::max(best, (elbow.y - shoulder.y) / std::max(glm::length(elbow - shoulder), 1e-4f));
    }
    return best;
}

// A fall, a cheer and a jump are told apart at a glance: only the cheer throws an arm up; the fall
// flings them out to the sides and the jump swings them forward and hugs the knees.
TEST_F(HumanoidTest, OnlyTheCheerRaisesAnArmTheFallAndTheJumpDoNot) {
    const char* states[] = {"happy", "fall", "jump"};
    GameObject* bodies[3] = {};
    for (int k = 0; k < 3; ++k) {
        GameObject& root = character(k);
        root.get_component<Animator>()->play(states[k]);
        bodies[k] = body;
    }
    // Sampling every 0.1 s up to 0.8 s makes the rule hold throughout the motion, not just in one
    // chosen frame.
    for (int step = 1; step <= 8; ++step) {
        run(0.1);
        EXPECT_GT(arm_raise(*bodies[0]), 0.5f) << "happy at " << 0.1 * step << " s";
        EXPECT_LT(arm_raise(*bodies[1]), 0.5f) << "fall at " << 0.1 * step << " s";
        EXPECT_LT(arm_raise(*bodies[2]), 0.5f) << "jump at " << 0.1 * step << " s";
    }
}

TEST_F(HumanoidTest, CyclesRunAtTheControllersSpeed) {
    GameObject& a = character(1);
    GameObject* body_a = body;
    GameObject& b = character(2);
    GameObject* body_b = body;
    GameObject& frozen = character(3);
    GameObject* body_frozen = body;
    Animator& anim_a = *a.get_component<Animator>();
    Animator& anim_b = *b.get_component<Animator>();
    Animator& anim_frozen = *frozen.get_component<Animator>();
    for (Animator* an : {&anim_a, &anim_b, &anim_frozen}) {
        an->play("run");
    }
    // Set before the first frame, so 0.2 s of simulation takes this body as far through the cycle
    // as the first body gets in 0.4 s. The two have different looks, so the comparison also needs
    // the pose not to depend on the look.
    anim_b.speed = 2.0f;
    run(0.2);
    // Stopped only after 0.2 s at normal speed, so the pose that must hold is one from inside the
    // cycle and not the starting pose.
    anim_frozen.speed = 0.0f;
    const Signature frozen_then = signature(*body_frozen);
    const Signature b_at_04 = signature(*body_b);  // 0.4 s of cycle at double speed
    run(0.2);
    EXPECT_LT(difference(signature(*body_a), b_at_04), 1.0f) << "0.4 s at speed 1 equals 0.2 s at speed 2";
    EXPECT_LT(difference(signature(*body_frozen), frozen_then), 0.1f);
    // Gives the two checks above their meaning: a cycle that never moved would pass both of them.
    EXPECT_GT(difference(signature(*body_a), frozen_then), 10.0f);
}

TEST_F(HumanoidTest, OneAnimatorPosesEveryBodyUnderIt) {
    GameObject& root = character(4);
    GameObject* first = body;
    GameObject* second = &build_character(engine, root, CharacterLook::contestant(5));
    // Building a second body under the same root must not add a second Animator, or two of them
    // would compete for one character.
    EXPECT_EQ(root.get_components<Animator>().size(), 1u);
    // The second body misses the first 0.3 s of the animation and has to match the first body
    // within 0.1 s of being shown again.
    second->set_active(false);
    root.get_component<Animator>()->play("happy");
    run(0.3);
    second->set_active(true);
    run(0.1);
    EXPECT_LT(difference(signature(*first), signature(*second)), 0.1f);
    // The comparison pose has every joint unrotated and the hips at height 0.92. It rules out that
    // the two bodies agree merely because neither was posed.
    EXPECT_GT(difference(signature(*first),
                         Signature{std::vector<Quat>(k_joints.size(), quat_identity), {0, 0.92f, 0}}),
              20.0f);
}

TEST_F(HumanoidTest, StandingOverridesGiveFiveDifferentPoses) {
    const auto& sets = humanoid::standing_overrides();
    ASSERT_EQ(sets.size(), 5u);
    std::vector<GameObject*> bodies;
    // The loop runs one past the last set, so the sixth body keeps the plain "Idle" pose and each
    // override must differ from that as well as from the others.
    for (std::size_t i = 0; i <= sets.size(); ++i) {
        GameObject& root = character(static_cast<int>(i));
        auto* a = root.get_component<Animator>();
        a->set_bool("Idle", true);
        if (i < sets.size()) {
            a->set_override(sets[i]);
        }
        bodies.push_back(body);
    }
    run(0.5);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        for (std::size_t j = i + 1; j < bodies.size(); ++j) {
            EXPECT_GT(difference(signature(*bodies[i]), signature(*bodies[j])), 8.0f) << i << " vs " << j;
        }
    }
}

TEST_F(HumanoidTest, JumpRaisesJumpEndOnceAtItsEnd) {
    GameObject& root = character();
    auto* a = root.get_component<Animator>();
    int ends = 0;
    // The handler itself clears "Jump" and sets "Idle", so the state is left from inside the event
    // call.
    a->add_event_handler("JumpEnd", [&] {
        ++ends;
        a->set_bool("Jump", false);
        a->set_bool("Idle", true);
    });
    a->set_bool("Jump", true);
    // The two runs bracket the event: none by 0.9 s, exactly one by 1.1 s. The later 2 s show that
    // it does not repeat after the state has changed.
    run(0.9);
    EXPECT_EQ(ends, 0);
    run(0.2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(a->current_state(), "Idle");
    run(2.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(HumanoidTest, DyingShowsOverCryingAndVictoryOverRunning) {
    GameObject& root = character();
    auto* a = root.get_component<Animator>();
    a->set_bool("Cry", true);
    run(0.1);
    EXPECT_EQ(a->current_state(), "Cry");
    a->set_bool("Dying", true);
    run(0.5);
    EXPECT_EQ(a->current_state(), "Dying");
    // "Cry" is never cleared, so from here on four parameters are true at once and the state shown
    // depends on their priority alone.
    a->set_bool("Run", true);
    a->set_bool("Vectory", true);
    run(0.1);
    EXPECT_EQ(a->current_state(), "Dying");
    // "Cry", "Run" and "Vectory" are all still set, so this result places "Vectory" above both of
    // the others.
    a->set_bool("Dying", false);
    run(0.1);
    EXPECT_EQ(a->current_state(), "Vectory");
}

TEST_F(HumanoidTest, DollHeadTurnsAwayOnBackwardAndBackOnForward) {
    GameObject& root = engine.create_object("doll");
    const DollParts d = build_doll(engine, root);
    ASSERT_NE(d.head, nullptr);
    auto* a = d.head->get_component<Animator>();
    ASSERT_NE(a, nullptr);
    // The Animator sits on the head object but turns this child, so the angles are read from the
    // child.
    GameObject* face = find_child(*d.head, "doll_face");
    ASSERT_NE(face, nullptr);
    a->set_bool("Backward", true);
    run(1.0);
    EXPECT_NEAR(face->transform().local_euler_angles().y, 180.0f, 0.5f);
    a->set_bool("Backward", false);
    a->set_bool("Forward", true);
    run(0.35);
    const float halfway = face->transform().local_euler_angles().y;
    // The angle may come back as 350 where -10 is meant; taking the smaller of it and its
    // complement gives the distance from facing forward, here 10.
    EXPECT_GT(std::min(halfway, 360.0f - halfway), 20.0f) << "turns over time, not at once";
    run(1.0);
    const float y = face->transform().local_euler_angles().y;
    EXPECT_LT(std::min(y, 360.0f - y), 0.5f);
    // The head object itself stays put: the laser ends there.
    EXPECT_EQ(d.head->transform().local_rotation(), quat_identity);
}

TEST(CharacterLookTest, ContestantLooksAreStableAndVaried) {
    std::set<std::tuple<float, float, float>> tops;
    std::set<int> bodies;
    for (int i = 0; i < 30; ++i) {
        const CharacterLook a = CharacterLook::contestant(i);
        const CharacterLook b = CharacterLook::contestant(i);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.body, b.body);
        // The colour is stored as a tuple of its channels because a set needs ordered elements.
        tops.insert({a.top.r, a.top.g, a.top.b});
        bodies.insert(static_cast<int>(a.body));
    }
    EXPECT_GE(tops.size(), 7u);
    // The body shapes must number exactly five over 30 indices, while the top colours only have a
    // lower bound.
    EXPECT_EQ(bodies.size(), 5u);
}

TEST(CharacterBuildTest, OneSkinnedMeshOnElevenJointsWithAShadowAndAnAnimator) {
    EngineOptions o;
    o.seed = 1;
    Engine engine(o);
    GameObject& root = engine.create_object("guard");
    GameObject& body = build_character(engine, root, CharacterLook::guard(MaskSymbol::Square, true));
    EXPECT_NE(root.get_component<Animator>(), nullptr);
    EXPECT_NE(body.get_component<BlobShadow>(), nullptr);
    EXPECT_TRUE(root.get_components_in_children<MeshRenderer>().empty())
        << "one mesh, not a renderer per limb";
    auto* skin = body.get_component<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    // This has to stop the test on a mismatch, because the loop below indexes the bones by the
    // length of k_joints.
    ASSERT_EQ(skin->bones().size(), k_joints.size());
    for (std::size_t i = 0; i < k_joints.size(); ++i) {
        EXPECT_EQ(skin->bones()[i]->name(), k_joints[i]);
        const int parent = skin->bone_parents()[i];
        // With this order a single forward pass can compute each parent before its children. For
        // bone 0 the check demands a negative parent index, which marks it as the root.
        EXPECT_LT(parent, static_cast<int>(i)) << "parents come first";
    }
    const Mesh& mesh = *skin->mesh();
    EXPECT_EQ(mesh.bone_count, static_cast<int>(k_joints.size()));
    std::set<std::uint32_t> slots;
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_LT(v.bone, k_joints.size());
        slots.insert(v.slot);
    }
    EXPECT_TRUE(slots.count(6)) << "the mask's white sign";
    EXPECT_TRUE(slots.count(7)) << "the pistol";
    ASSERT_NE(skin->far_mesh(), nullptr);
    // The far mesh must have fewer than three quarters of the triangles: for a mesh of 1000, at
    // most 749.
    EXPECT_LT(skin->far_mesh()->triangle_count(), mesh.triangle_count() * 3 / 4);
    // A contestant of the same shape shares the mesh; only the colours differ.
    GameObject& other = engine.create_object("twin");
    CharacterLook same = CharacterLook::guard(MaskSymbol::Square, true);
    same.top = {0, 0, 1, 1};
    auto* twin = build_character(engine, other, same).get_component<SkinnedMeshRenderer>();
    ASSERT_NE(twin, nullptr);
    // The meshes are compared by pointer, so an equal copy would fail; both characters must refer
    // to the same object.
    EXPECT_EQ(twin->mesh(), skin->mesh());
    EXPECT_NE(twin->colors, skin->colors);
}

}  // namespace
}  // namespace pp
