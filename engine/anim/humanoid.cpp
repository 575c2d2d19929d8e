/*
 * Builds the humanoid animation clips from joint poses written as numbers, and wires them into one
 * controller. Poses start from a relaxed default, make() turns timed poses into a clip, and
 * build_clips() files the clips in a map by name. The map, the controller and the five standing
 * overrides are function-local statics: the first call builds them and later calls share the same
 * objects. The controller and the overrides fetch clips through get(), so using either one first
 * builds the whole map. Clip names are therefore the link between the poses and the states, and
 * must match exactly.
 */
#include "engine/anim/humanoid.h"

#include <map>
#include <memory>
#include <utility>

namespace pp::humanoid {

namespace {

// Joint angles in degrees (applied z, then x, then y) and the hips' offset from rest.
// Conventions in the left-handed body frame (x right, y up, z forward): a negative x swings a
// leg or an arm forward; a positive x bends a knee; a negative x bends an elbow; a negative z
// lifts the left arm out to the side and a positive z the right one; a positive x leans the
// spine or nods the head forward.
struct Pose {
    // Measured from the hips' rest position, not from the ground: -0.80 lowers the body by that
    // much, and zero leaves it at standing height.
    Vec3 hips_offset{0.0f};
    Vec3 hips{0.0f};
    Vec3 spine{0.0f};
    Vec3 head{0.0f};
    // The arms do not rest at zero: they hang 5 degrees out from the sides with the elbows bent by
    // 8. A pose that sets no arms gets this, and one that needs a straight elbow, such as win_low
    // or aim, has to write the zeros itself.
    Vec3 arm_l{0.0f, 0.0f, -5.0f};
    Vec3 forearm_l{-8.0f, 0.0f, 0.0f};
    Vec3 arm_r{0.0f, 0.0f, 5.0f};
    Vec3 forearm_r{-8.0f, 0.0f, 0.0f};
    Vec3 leg_l{0.0f};
    Vec3 shin_l{0.0f};
    Vec3 leg_r{0.0f};
    Vec3 shin_r{0.0f};
};

// Reflects a rotation in the plane between left and right. Turning about x (forward and back)
// looks the same in a mirror, while turns about y and z reverse: a left arm lifted by {0, 0, -60}
// becomes a right arm at {0, 0, 60}.
Vec3 flip(const Vec3& e) {
    return {e.x, -e.y, -e.z};
}

// The same pose with left and right swapped.
Pose mirror(const Pose& p) {
    // Each limb takes the flipped angles of the opposite one, and the hips' sideways offset
    // changes sign. In run_a the right leg is forward at -38, so in mirror(run_a) the left one is.
    // A joint added to Pose needs a line here and in make() too.
    Pose m;
    m.hips_offset = {-p.hips_offset.x, p.hips_offset.y, p.hips_offset.z};
    m.hips = flip(p.hips);
    m.spine = flip(p.spine);
    m.head = flip(p.head);
    m.arm_l = flip(p.arm_r);
    m.forearm_l = flip(p.forearm_r);
    m.arm_r = flip(p.arm_l);
    m.forearm_r = flip(p.forearm_l);
    m.leg_l = flip(p.leg_r);
    m.shin_l = flip(p.shin_r);
    m.leg_r = flip(p.leg_l);
    m.shin_r = flip(p.shin_l);
    return m;
}

// Makes a clip by writing every joint of each pose at that pose's time. A joint that a pose leaves
// alone is still keyed, at its default, so each clip drives the whole body. Callers list keys in
// rising time, starting at 0 and not going past the length.
std::shared_ptr<AnimationClip> make(std::string name, float length, bool loop,
                                    std::initializer_list<std::pair<float, Pose>> keys) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    for (const auto& [t, p] : keys) {
        // The hips are the one joint that is moved as well as turned. The tracks name rig joints
        // only, so hops and falls shift the body while the character's own object stays where it
        // is.
        c->offset(k_hips, t, p.hips_offset);
        c->rotate(k_hips, t, p.hips);
        c->rotate(k_spine, t, p.spine);
        c->rotate(k_head, t, p.head);
        c->rotate(k_arm_l, t, p.arm_l);
        c->rotate(k_forearm_l, t, p.forearm_l);
        c->rotate(k_arm_r, t, p.arm_r);
        c->rotate(k_forearm_r, t, p.forearm_r);
        c->rotate(k_leg_l, t, p.leg_l);
        c->rotate(k_shin_l, t, p.shin_l);
        c->rotate(k_leg_r, t, p.leg_r);
        c->rotate(k_shin_r, t, p.shin_r);
    }
    return c;
}

Pose stand() {
    return Pose{};
}

// Fighting stance that the three kicks start from and return to: elbows bent by 115 in front of
// the body, left foot forward and right foot back by 8 degrees each, knees soft and the hips
// slightly lowered to match.
Pose guard() {
    Pose p;
    p.arm_l = {-45.0f, 0.0f, 10.0f};
    p.forearm_l = {-115.0f, 0.0f, 0.0f};
    p.arm_r = {-45.0f, 0.0f, -10.0f};
    p.forearm_r = {-115.0f, 0.0f, 0.0f};
    p.leg_l = {-8.0f, 0.0f, -4.0f};
    p.leg_r = {8.0f, 0.0f, 4.0f};
    p.shin_l = {12.0f, 0.0f, 0.0f};
    p.shin_r = {12.0f, 0.0f, 0.0f};
    p.hips_offset = {0.0f, -0.02f, 0.0f};
    return p;
}

using ClipMap = std::map<std::string, AnimationClipPtr, std::less<>>;

// Builds all the clips once for clips(). Many poses are copies of an earlier one with a few joints
// changed, so an edit to a base pose also reaches the poses derived from it.
ClipMap build_clips() {
    ClipMap m;
    // std::move is only a cast here: c is emptied inside the assignment, after c->name has been
    // read for the key. A second clip with the same name would replace the first. Keys are
    // case-sensitive, which keeps "jump" and "Jump" apart.
    auto put = [&](std::shared_ptr<AnimationClip> c) { m[c->name] = std::move(c); };

    // --- locomotion ---
    Pose run_a;
    // Full stride: right leg forward at -38, left leg trailing at 35 with its knee bent, and the
    // left arm forward against the right leg. In run_b the left leg swings through with its knee
    // folded to 105 while the hips rise.
    run_a.spine = {12, 0, 0};
    run_a.hips = {0, 6, 0};
    run_a.leg_r = {-38, 0, 0};
    run_a.shin_r = {15, 0, 0};
    run_a.leg_l = {35, 0, 0};
    run_a.shin_l = {65, 0, 0};
    run_a.arm_l = {-50, 0, -8};
    run_a.forearm_l = {-75, 0, 0};
    run_a.arm_r = {40, 0, 8};
    run_a.forearm_r = {-55, 0, 0};
    Pose run_b;
    run_b.hips_offset = {0, 0.05f, 0};
    run_b.spine = {12, 0, 0};
    run_b.leg_r = {5, 0, 0};
    run_b.shin_r = {25, 0, 0};
    run_b.leg_l = {-30, 0, 0};
    run_b.shin_l = {105, 0, 0};
    run_b.arm_l = {-10, 0, -8};
    run_b.forearm_l = {-85, 0, 0};
    run_b.arm_r = {10, 0, 8};
    run_b.forearm_r = {-75, 0, 0};
    // Two poses make a whole cycle: the second half is the first with the sides swapped, one step
    // per 0.3 s. No key stands at 0.6, since the loop comes back to run_a there. Changing the
    // length means moving the keys in proportion, or the two steps become uneven.
    put(make("run", 0.6f, true,
             {{0.0f, run_a}, {0.15f, run_b}, {0.3f, mirror(run_a)}, {0.45f, mirror(run_b)}}));

    // The racers' sprint: longer strides, a deeper lean, fists pumping higher.
    Pose sprint_a = run_a;
    // Whatever is not set here comes from the run: sprint_a keeps its hip turn of 6 and the right
    // elbow at -55, and sprint_b keeps all of run_b's arm angles. The head tips back by 12 against
    // the deeper lean of 22, to keep the face up.
    sprint_a.spine = {22, 0, 0};
    sprint_a.head = {-12, 0, 0};
    sprint_a.leg_r = {-55, 0, 0};
    sprint_a.leg_l = {45, 0, 0};
    sprint_a.shin_l = {85, 0, 0};
    sprint_a.arm_l = {-75, 0, -6};
    sprint_a.forearm_l = {-95, 0, 0};
    sprint_a.arm_r = {55, 0, 6};
    Pose sprint_b = run_b;
    sprint_b.spine = {22, 0, 0};
    sprint_b.head = {-12, 0, 0};
    sprint_b.hips_offset = {0, 0.07f, 0};
    sprint_b.leg_l = {-45, 0, 0};
    sprint_b.shin_l = {120, 0, 0};
    put(make("sprint", 0.5f, true,
             {{0.0f, sprint_a}, {0.125f, sprint_b}, {0.25f, mirror(sprint_a)}, {0.375f, mirror(sprint_b)}}));

    // Same four-key scheme as the run with smaller angles: the legs swing 22 forward and 18 back,
    // and one step takes 0.5 s. The spine leans by only 3.
    Pose walk_a;
    walk_a.spine = {3, 0, 0};
    walk_a.leg_r = {-22, 0, 0};
    walk_a.shin_r = {5, 0, 0};
    walk_a.leg_l = {18, 0, 0};
    walk_a.shin_l = {25, 0, 0};
    walk_a.arm_l = {-20, 0, -5};
    walk_a.forearm_l = {-18, 0, 0};
    walk_a.arm_r = {18, 0, 5};
    walk_a.forearm_r = {-10, 0, 0};
    Pose walk_b;
    walk_b.hips_offset = {0, 0.02f, 0};
    walk_b.spine = {3, 0, 0};
    walk_b.leg_r = {0, 0, 0};
    walk_b.shin_r = {5, 0, 0};
    walk_b.leg_l = {-12, 0, 0};
    walk_b.shin_l = {42, 0, 0};
    put(make("walk", 1.0f, true,
             {{0.0f, walk_a}, {0.25f, walk_b}, {0.5f, mirror(walk_a)}, {0.75f, mirror(walk_b)}}));

    // --- standing ---
    Pose breathe = stand();
    breathe.spine = {2, 0, 0};
    breathe.head = {-3, 0, 0};
    breathe.arm_l = {0, 0, -8};
    breathe.arm_r = {0, 0, 8};
    breathe.hips_offset = {0, -0.006f, 0};
    // A slow sway between two nearly equal poses. This clip's name is what standing_overrides()
    // replaces, so renaming it means changing the name there and in the controller's table.
    put(make("stand", 3.0f, true, {{0.0f, stand()}, {1.5f, breathe}}));

    Pose clasp;  // hands clasped in front
    clasp.arm_l = {-22, 0, 20};
    clasp.forearm_l = {-60, 0, 0};
    clasp.arm_r = {-22, 0, -20};
    clasp.forearm_r = {-60, 0, 0};
    Pose clasp_b = clasp;
    clasp_b.head = {6, 0, 5};
    clasp_b.spine = {3, 0, 0};
    put(make("idle1", 3.0f, true, {{0.0f, clasp}, {1.5f, clasp_b}}));

    Pose akimbo;  // hands on hips
    // The upper arms go out by 50 degrees and the forearms turn back by 100 about the same axis,
    // so the lower arms point inwards by about 50 and the hands meet the hips.
    akimbo.arm_l = {10, 0, -50};
    akimbo.forearm_l = {0, 0, 100};
    akimbo.arm_r = {10, 0, 50};
    akimbo.forearm_r = {0, 0, -100};
    akimbo.hips = {0, 0, 3};
    akimbo.hips_offset = {0.02f, 0, 0};
    akimbo.leg_r = {0, 0, 6};
    Pose akimbo_b = akimbo;
    akimbo_b.head = {-4, 12, 0};
    put(make("idle2", 2.5f, true, {{0.0f, akimbo}, {1.25f, akimbo_b}}));

    Pose crossed;  // arms crossed
    // The turns about y bring the forearms across the chest. Left and right have opposite signs,
    // as flip() would give, so both arms fold inwards.
    crossed.arm_l = {-35, 30, 0};
    crossed.forearm_l = {-95, 55, 0};
    crossed.arm_r = {-35, -30, 0};
    crossed.forearm_r = {-95, -55, 0};
    crossed.head = {-6, 0, 0};
    crossed.leg_l = {0, 0, -5};
    crossed.leg_r = {0, 0, 5};
    Pose crossed_b = crossed;
    crossed_b.head = {-2, -10, 0};
    put(make("idle3", 3.0f, true, {{0.0f, crossed}, {1.5f, crossed_b}}));

    Pose look = stand();  // looking around
    Pose look_l = look;
    look_l.head = {0, -50, 0};
    look_l.spine = {0, -12, 0};
    Pose look_r = look;
    look_r.head = {0, 50, 0};
    look_r.spine = {0, 12, 0};
    put(make("idle4", 4.0f, true, {{0.0f, look}, {1.0f, look_l}, {2.0f, look}, {3.0f, look_r}}));

    Pose behind;  // hands behind the back, weight going from foot to foot
    behind.arm_l = {38, 0, 12};
    behind.forearm_l = {-40, 0, 0};
    behind.arm_r = {38, 0, -12};
    behind.forearm_r = {-40, 0, 0};
    // The hips tilt by 4 and the spine by -4, so the upper body stays roughly upright while the
    // weight shifts. The arms are symmetrical, so mirror() leaves them alone and only the hips,
    // their offset and the spine change sides.
    behind.hips = {0, 0, 4};
    behind.hips_offset = {0.035f, 0, 0};
    behind.spine = {-4, 0, -4};
    put(make("idle5", 2.4f, true, {{0.0f, behind}, {1.2f, mirror(behind)}}));

    Pose balance;  // wobbling on glass
    balance.arm_l = {0, 0, -80};
    balance.forearm_l = {-10, 0, 0};
    balance.arm_r = {0, 0, 80};
    balance.forearm_r = {-10, 0, 0};
    balance.leg_l = {-15, 0, -4};
    balance.leg_r = {-15, 0, 4};
    balance.shin_l = {30, 0, 0};
    balance.shin_r = {30, 0, 0};
    balance.hips_offset = {0, -0.05f, 0};
    balance.spine = {10, 0, 0};
    balance.head = {25, 0, 0};
    Pose balance_b = balance;
    // One arm dips to 60 while the other rises to 95 and the hips tilt by 6. The mirrored key tips
    // the body the other way, and the level pose is keyed in between, giving one wobble to each
    // side in 2 s.
    balance_b.hips = {0, 0, 6};
    balance_b.arm_l = {0, 0, -60};
    balance_b.arm_r = {0, 0, 95};
    put(make("idle_glass", 2.0f, true,
             {{0.0f, balance}, {0.5f, balance_b}, {1.0f, balance}, {1.5f, mirror(balance_b)}}));

    // --- kicks ---
    Pose g = guard();
    // The knee does the striking: from chamber to k1_out the thigh rises only from -80 to -95
    // while the shin opens from 100 to 0. The chamber is keyed again at 0.4 so the leg folds
    // before it comes down, and the clip ends in the stance it began with.
    Pose k1_chamber = g;
    k1_chamber.leg_r = {-80, 0, 0};
    k1_chamber.shin_r = {100, 0, 0};
    k1_chamber.spine = {-5, 0, 0};
    Pose k1_out = g;
    k1_out.leg_r = {-95, 0, 0};
    k1_out.shin_r = {0, 0, 0};
    k1_out.spine = {-20, 0, 0};
    k1_out.leg_l = {5, 0, 0};
    k1_out.shin_l = {10, 0, 0};
    put(make("kick1", 0.55f, false,
             {{0.0f, g}, {0.12f, k1_chamber}, {0.25f, k1_out}, {0.4f, k1_chamber}, {0.55f, g}}));

    Pose k2_chamber = g;
    // Kicks with the left leg lifted sideways to 85 while the hips are turned. The spine's -25
    // about z leans the body to the right, away from the raised leg, as a counterweight.
    k2_chamber.hips = {0, -70, 0};
    k2_chamber.leg_l = {-40, 0, -60};
    k2_chamber.shin_l = {90, 0, 0};
    Pose k2_out = g;
    k2_out.hips = {0, -75, 0};
    k2_out.leg_l = {-10, 0, -85};
    k2_out.shin_l = {0, 0, 0};
    k2_out.spine = {0, 0, -25};
    k2_out.arm_r = {0, 0, 60};
    put(make("kick2", 0.6f, false,
             {{0.0f, g}, {0.12f, k2_chamber}, {0.26f, k2_out}, {0.45f, k2_chamber}, {0.6f, g}}));

    Pose k3_turn = g;
    // The counterpart with the right leg, hips turned the other way and the spine leaning left.
    // k3_back is the turn pose with the hips already part of the way home, going 95, 40, 0 on the
    // return, so the body unwinds as the leg folds.
    k3_turn.hips = {0, 60, 0};
    k3_turn.leg_r = {-50, 0, 45};
    k3_turn.shin_r = {110, 0, 0};
    Pose k3_out = g;
    k3_out.hips = {0, 95, 0};
    k3_out.leg_r = {-60, 0, 85};
    k3_out.shin_r = {10, 0, 0};
    k3_out.spine = {0, 0, 20};
    k3_out.arm_l = {0, 0, -70};
    Pose k3_back = k3_turn;
    k3_back.hips = {0, 40, 0};
    put(make("kick3", 0.6f, false,
             {{0.0f, g}, {0.15f, k3_turn}, {0.3f, k3_out}, {0.45f, k3_back}, {0.6f, g}}));

    // --- falls (one-shot, holding the last pose on the ground) ---
    Pose d1a;
    // Knees buckle and the arms fly up, then the hips tip to -88, which lays the body on its back.
    // The hips must sink by 0.80 as well: the tilt alone would leave the body lying in the air at
    // hip height. The last key draws up the right knee.
    d1a.hips = {-20, 0, 0};
    d1a.hips_offset = {0, -0.15f, 0};
    d1a.leg_l = {-30, 0, 0};
    d1a.shin_l = {50, 0, 0};
    d1a.leg_r = {-30, 0, 0};
    d1a.shin_r = {50, 0, 0};
    d1a.arm_l = {-100, 0, -40};
    d1a.arm_r = {-100, 0, 40};
    d1a.head = {-20, 0, 0};
    Pose d1b;
    d1b.hips = {-88, 0, 0};
    d1b.hips_offset = {0, -0.80f, 0};
    d1b.leg_l = {-5, 0, -6};
    d1b.shin_l = {10, 0, 0};
    d1b.leg_r = {-5, 0, 6};
    d1b.shin_r = {10, 0, 0};
    d1b.arm_l = {0, 0, -100};
    d1b.arm_r = {0, 0, 100};
    d1b.head = {-5, 20, 0};
    Pose d1c = d1b;
    d1c.leg_r = {-30, 0, 6};
    d1c.shin_r = {45, 0, 0};
    put(make("die1", 1.3f, false, {{0.0f, stand()}, {0.3f, d1a}, {0.75f, d1b}, {1.3f, d1c}}));

    Pose d2a;
    // Folds forward first, then tips to +88, face down with the arms stretched past the head. The
    // final pose is keyed at both 0.8 and 1.2, so the body lies still for the last 0.4 s.
    d2a.spine = {30, 0, 0};
    d2a.hips = {20, 0, 0};
    d2a.hips_offset = {0, -0.2f, 0};
    d2a.leg_l = {-40, 0, 0};
    d2a.shin_l = {70, 0, 0};
    d2a.leg_r = {-40, 0, 0};
    d2a.shin_r = {70, 0, 0};
    d2a.arm_l = {-70, 0, 0};
    d2a.arm_r = {-70, 0, 0};
    Pose d2b;
    d2b.hips = {88, 0, 0};
    d2b.hips_offset = {0, -0.82f, 0};
    d2b.leg_l = {-8, 0, -5};
    d2b.shin_l = {15, 0, 0};
    d2b.leg_r = {-8, 0, 5};
    d2b.shin_r = {25, 0, 0};
    d2b.arm_l = {-170, 0, 20};
    d2b.arm_r = {-170, 0, -20};
    d2b.head = {-30, 60, 0};
    put(make("die2", 1.2f, false, {{0.0f, stand()}, {0.3f, d2a}, {0.8f, d2b}, {1.2f, d2b}}));

    Pose d3a;  // down on the knees
    // Shins folded back by 90 under nearly upright thighs make the kneeling pose, and the hips
    // drop by 0.45 to bring the knees down. The pose is keyed at 0.4 and 0.7 to hold it briefly
    // before the body topples.
    d3a.hips_offset = {0, -0.45f, 0};
    d3a.leg_l = {-5, 0, -4};
    d3a.leg_r = {-5, 0, 4};
    d3a.shin_l = {90, 0, 0};
    d3a.shin_r = {90, 0, 0};
    d3a.spine = {22, 0, 0};
    d3a.head = {30, 0, 0};
    d3a.arm_l = {-10, 0, -3};
    d3a.arm_r = {-10, 0, 3};
    Pose d3b = d3a;  // then over to the left
    d3b.hips = {0, 0, 80};
    d3b.hips_offset = {-0.3f, -0.78f, 0};
    d3b.arm_r = {0, 0, 60};
    d3b.head = {10, 0, -20};
    put(make("die3", 1.6f, false, {{0.0f, stand()}, {0.4f, d3a}, {0.7f, d3a}, {1.1f, d3b}, {1.6f, d3b}}));

    Pose d4a;  // spun round by the hit
    // The hips' turn about y grows from 120 to 150 while they tip back to -80, so the body keeps
    // spinning as it goes down.
    d4a.hips = {-15, 120, 0};
    d4a.hips_offset = {0, -0.1f, 0};
    d4a.arm_r = {-150, 0, 20};
    d4a.arm_l = {0, 0, -70};
    Pose d4b;
    d4b.hips = {-80, 150, 25};
    d4b.hips_offset = {0, -0.78f, 0};
    d4b.arm_r = {-160, 0, 30};
    d4b.arm_l = {0, 0, -90};
    d4b.leg_l = {-40, 0, 0};
    d4b.shin_l = {60, 0, 0};
    put(make("die4", 1.4f, false, {{0.0f, stand()}, {0.35f, d4a}, {0.9f, d4b}, {1.4f, d4b}}));

    Pose dy_a;  // hand to the chest, knees giving way
    dy_a.arm_r = {-70, 0, -30};
    dy_a.forearm_r = {-100, 0, 0};
    dy_a.spine = {25, 0, 0};
    dy_a.head = {20, 0, 0};
    dy_a.hips_offset = {0, -0.15f, 0};
    dy_a.leg_l = {-25, 0, 0};
    dy_a.shin_l = {45, 0, 0};
    dy_a.leg_r = {-25, 0, 0};
    dy_a.shin_r = {45, 0, 0};
    // As a copy of dy_a this keeps the right arm's angles, so the hand stays at the chest while
    // the body goes over.
    Pose dy_b = dy_a;  // down on the right side
    dy_b.hips = {15, 0, -85};
    dy_b.hips_offset = {0.25f, -0.8f, 0};
    dy_b.leg_l = {-50, 0, 0};
    dy_b.shin_l = {80, 0, 0};
    dy_b.leg_r = {-35, 0, 0};
    dy_b.shin_r = {70, 0, 0};
    dy_b.arm_l = {-30, 0, -30};
    put(make("dying", 1.3f, false, {{0.0f, stand()}, {0.35f, dy_a}, {0.9f, dy_b}, {1.3f, dy_b}}));

    // --- joy ---
    Pose win_low;
    // Bent knees and lowered hips are the bottom of each hop. win_high lifts the hips to 0.3 and
    // folds the knees to 90, so the feet leave the ground. The zero forearms straighten the raised
    // arms.
    win_low.hips_offset = {0, -0.08f, 0};
    win_low.leg_l = {-25, 0, 0};
    win_low.shin_l = {45, 0, 0};
    win_low.leg_r = {-25, 0, 0};
    win_low.shin_r = {45, 0, 0};
    win_low.arm_l = {0, 0, -150};
    win_low.arm_r = {0, 0, 150};
    win_low.forearm_l = {0, 0, 0};
    win_low.forearm_r = {0, 0, 0};
    Pose win_high = win_low;
    win_high.hips_offset = {0, 0.3f, 0};
    win_high.leg_l = {-45, 0, 0};
    win_high.shin_l = {90, 0, 0};
    win_high.leg_r = {-45, 0, 0};
    win_high.shin_r = {90, 0, 0};
    win_high.arm_l = {0, 0, -172};
    win_high.arm_r = {0, 0, 172};
    win_high.head = {-15, 0, 0};
    put(make("win", 0.7f, true, {{0.0f, win_low}, {0.35f, win_high}}));

    Pose cheer;  // fist pumping
    cheer.arm_r = {-170, 0, 5};
    cheer.forearm_r = {-10, 0, 0};
    cheer.arm_l = {-60, 0, 10};
    cheer.forearm_l = {-95, 0, 0};
    cheer.head = {-15, 0, 0};
    Pose cheer_b = cheer;
    // The pump comes from the right arm dropping from -170 to -125 while its elbow closes from -10
    // to -75. The knees bend as the hips rise by 0.07, adding a small bounce.
    cheer_b.arm_r = {-125, 0, 5};
    cheer_b.forearm_r = {-75, 0, 0};
    cheer_b.arm_l = {-85, 0, 10};
    cheer_b.hips_offset = {0, 0.07f, 0};
    cheer_b.leg_l = {-10, 0, 0};
    cheer_b.shin_l = {20, 0, 0};
    cheer_b.leg_r = {-10, 0, 0};
    cheer_b.shin_r = {20, 0, 0};
    put(make("happy", 0.5f, true, {{0.0f, cheer}, {0.25f, cheer_b}}));

    Pose vee;  // arms up in a V, looking up
    vee.arm_l = {-20, 0, -135};
    vee.arm_r = {-20, 0, 135};
    vee.forearm_l = {-30, 0, 0};
    vee.forearm_r = {-30, 0, 0};
    vee.head = {-22, 0, 0};
    vee.spine = {-8, 0, 0};
    vee.leg_l = {0, 0, -8};
    vee.leg_r = {0, 0, 8};
    Pose vee_b = vee;
    vee_b.arm_l = {-20, 0, -152};
    vee_b.arm_r = {-20, 0, 152};
    vee_b.hips = {0, 0, 3};
    put(make("vectory", 1.2f, true, {{0.0f, vee}, {0.6f, vee_b}}));

    Pose cry;  // hands over the face, shoulders shaking
    cry.arm_l = {-118, 0, 25};
    cry.forearm_l = {-120, 0, 0};
    cry.arm_r = {-118, 0, -25};
    cry.forearm_r = {-120, 0, 0};
    cry.head = {30, 0, 0};
    cry.spine = {15, 0, 0};
    Pose cry_b = cry;
    // The sob is 6 degrees deep: the spine and the head each nod 6 further, and the arms come down
    // by 6, from -118 to -112, so the hands follow the face.
    cry_b.spine = {21, 0, 0};
    cry_b.head = {36, 0, 0};
    cry_b.arm_l = {-112, 0, 25};
    cry_b.arm_r = {-112, 0, -25};
    cry_b.hips_offset = {0, -0.012f, 0};
    put(make("cry", 0.5f, true, {{0.0f, cry}, {0.25f, cry_b}}));

    // --- falling through the air, jumping ---
    // Falling: tipped over backwards, arms thrown out to the sides and legs kicking, unlike the
    // arms-up cheer and the tucked jump.
    Pose flail;
    flail.hips = {-35, 0, 0};
    flail.arm_l = {-25, 0, -100};
    flail.arm_r = {20, 0, 115};
    flail.forearm_l = {-45, 0, 0};
    flail.forearm_r = {-15, 0, 0};
    flail.leg_l = {-65, 0, -12};
    flail.shin_l = {85, 0, 0};
    flail.leg_r = {15, 0, 12};
    flail.shin_r = {25, 0, 0};
    flail.spine = {-25, 0, 0};
    flail.head = {-35, 0, 0};
    // The flail is lopsided on purpose of motion: mirroring it at half the length swaps the high
    // and low arm and the leading leg, so one pose is enough for the kicking.
    put(make("fall", 0.45f, true, {{0.0f, flail}, {0.225f, mirror(flail)}}));

    Pose crouch;
    // The hips sink by 0.22 to go with the bent knees, then rise through 0.12 at launch to 0.3 in
    // the tuck. land sets no offset and is back at standing height, with the arms still forward
    // rather than in the standing pose.
    crouch.hips_offset = {0, -0.22f, 0};
    crouch.leg_l = {-45, 0, 0};
    crouch.shin_l = {90, 0, 0};
    crouch.leg_r = {-45, 0, 0};
    crouch.shin_r = {90, 0, 0};
    crouch.spine = {25, 0, 0};
    crouch.arm_l = {45, 0, -5};
    crouch.arm_r = {45, 0, 5};
    Pose launch;
    launch.leg_l = {10, 0, 0};
    launch.shin_l = {10, 0, 0};
    launch.leg_r = {10, 0, 0};
    launch.shin_r = {10, 0, 0};
    // Arms swung forward, not up: the jump reads apart from the cheer and the fall.
    launch.arm_l = {-95, 0, -10};
    launch.arm_r = {-95, 0, 10};
    launch.forearm_l = {-20, 0, 0};
    launch.forearm_r = {-20, 0, 0};
    launch.hips_offset = {0, 0.12f, 0};
    launch.head = {-10, 0, 0};
    Pose tuck;
    tuck.leg_l = {-70, 0, 0};
    tuck.shin_l = {110, 0, 0};
    tuck.leg_r = {-70, 0, 0};
    tuck.shin_r = {110, 0, 0};
    // Knees pulled up and hugged.
    tuck.arm_l = {-45, 0, -15};
    tuck.arm_r = {-45, 0, 15};
    tuck.forearm_l = {-95, 0, 0};
    tuck.forearm_r = {-95, 0, 0};
    tuck.hips_offset = {0, 0.3f, 0};
    tuck.spine = {30, 0, 0};
    Pose land;
    land.leg_l = {-30, 0, 0};
    land.shin_l = {30, 0, 0};
    land.leg_r = {-30, 0, 0};
    land.shin_r = {30, 0, 0};
    land.arm_l = {-60, 0, -30};
    land.arm_r = {-60, 0, 30};
    auto jump = make("jump", 0.9f, false,
                     {{0.0f, stand()}, {0.18f, crouch}, {0.35f, launch}, {0.6f, tuck}, {0.9f, land}});
    put(jump);
    // The glass jumpers' leap: arms flung wide, legs split, and "JumpEnd" at the end.
    Pose spread = launch;
    // The elbows, head and the hips' rise of 0.12 come from launch. The clip below keys this pose
    // at 0.4 and again at 1.0, so it is held for the rest of the leap.
    spread.arm_l = {-40, 0, -110};
    spread.arm_r = {-40, 0, 110};
    spread.leg_l = {-50, 0, 0};
    spread.shin_l = {20, 0, 0};
    spread.leg_r = {40, 0, 0};
    spread.shin_r = {50, 0, 0};
    spread.spine = {-10, 0, 0};
    auto leap = make("Jump", 1.0f, false, {{0.0f, stand()}, {0.2f, crouch}, {0.4f, spread}, {1.0f, spread}});
    // Tied to the clip's length rather than to a number, so the event stays at the end if the
    // duration is changed.
    leap->event(leap->length, "JumpEnd");
    put(leap);

    // --- the guard with a pistol, aiming ---
    Pose aim;
    // The right arm points level and straight ahead: -90 at the shoulder, and an explicit zero to
    // remove the elbow's default bend. The head turns by 8 against the spine's -10, so the face
    // stays close to forward. aim_b only lifts the arm by 3 and eases the spine's turn.
    aim.arm_r = {-90, 0, 0};
    aim.forearm_r = {0, 0, 0};
    aim.arm_l = {-80, 35, 0};
    aim.forearm_l = {-30, 0, 0};
    aim.spine = {0, -10, 0};
    aim.head = {5, 8, 0};
    aim.leg_l = {-12, 0, -8};
    aim.leg_r = {12, 0, 8};
    aim.shin_l = {10, 0, 0};
    Pose aim_b = aim;
    aim_b.arm_r = {-93, 0, 0};
    aim_b.spine = {0, -7, 0};
    put(make("pistol", 1.5f, true, {{0.0f, aim}, {0.75f, aim_b}}));
    return m;
}

// Built on the first call, and the language makes that initialisation happen once even when
// threads arrive together. Being local to the function, it is also ready for callers that run
// during static initialisation.
const ClipMap& clips() {
    static const ClipMap m = build_clips();
    return m;
}

// ClipMap's std::less<> lets find() compare the string_view directly, without building a
// std::string. An unknown name gives null instead of adding an entry.
AnimationClipPtr get(std::string_view name) {
    const auto it = clips().find(name);
    return it == clips().end() ? nullptr : it->second;
}

}  // namespace

AnimationClipPtr clip(std::string_view name) {
    return get(name);
}

// Hands out the same controller on every call, so a change made to it through one holder would
// reach all of them.
ControllerPtr controller() {
    static const ControllerPtr c = [] {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->name = "humanoid";
        ctl->default_state = "Idle";
        // Pairs of state name and clip name. The clip must be spelled as it was in make(), case
        // included, because get() returns null for anything else and the state would be added with
        // that null.
        const std::pair<const char*, const char*> by_name[] = {
            {"run", "run"},       {"idle1", "idle1"}, {"idle2", "idle2"},
            {"idle3", "idle3"},   {"idle4", "idle4"}, {"idle5", "idle5"},
            {"kick1", "kick1"},   {"kick2", "kick2"}, {"kick3", "kick3"},
            {"die1", "die1"},     {"die2", "die2"},   {"die3", "die3"},
            {"die4", "die4"},     {"win", "win"},     {"happy", "happy"},
            {"fall", "fall"},     {"jump", "jump"},   {"idle_glass", "idle_glass"},
            {"pistol", "pistol"},
        };
        for (const auto& [state, clip_name] : by_name) {
            ctl->add_state(state, get(clip_name));
        }
        // States driven by bool parameters, highest priority first.
        const std::pair<const char*, const char*> by_bool[] = {
            {"Dying", "dying"}, {"Vectory", "vectory"}, {"Jump", "Jump"},  {"Walk", "walk"},
            {"Run", "sprint"},  {"Cry", "cry"},         {"Idle", "stand"},
        };
        for (const auto& [state, clip_name] : by_bool) {
            ctl->add_state(state, get(clip_name));
        }
        for (const auto& [state, clip_name] : by_bool) {
            ctl->add_bool(state);
        }
        // One string serves as both the state and the bool that leads to it. The transitions are
        // added in the table's order, which sets the priority: with "Walk" and "Run" both true,
        // "Walk" is taken. "Idle" is last, so it yields to the other six.
        for (const auto& [state, clip_name] : by_bool) {
            ctl->add_transition(AnimatorTransition{"", state, {{state, true}}, 0.2f});
        }
        return ControllerPtr(ctl);
    }();
    return c;
}

std::vector<std::string> state_names() {
    std::vector<std::string> out;
    // controller() returns a temporary pointer, but its static copy keeps the controller alive
    // while the loop runs.
    for (const AnimatorState& s : controller()->states()) {
        out.push_back(s.name);
    }
    return out;
}

// Lists the bools taken from by_bool, the only parameters that controller() adds.
std::vector<std::string> parameter_names() {
    std::vector<std::string> out;
    for (const auto& [name, v] : controller()->parameters()) {
        out.push_back(name);
    }
    return out;
}

const std::vector<OverridePtr>& standing_overrides() {
    static const std::vector<OverridePtr> sets = [] {
        std::vector<OverridePtr> v;
        // Builds "standing1" with "idle1" up to "standing5" with "idle5". The count must match the
        // numbered idle clips, since get() gives null for a number without one.
        for (int i = 1; i <= 5; ++i) {
            auto o = std::make_shared<AnimatorOverride>();
            o->name = "standing" + std::to_string(i);
            // The key is the clip's name, "stand", not the state's name, "Idle".
            o->clips.emplace_back("stand", get("idle" + std::to_string(i)));
            v.push_back(o);
        }
        return v;
    }();
    return sets;
}

}  // namespace pp::humanoid
