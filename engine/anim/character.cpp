/*
 * Builds jointed characters and a doll out of simple shapes, and chooses how the characters look.
 * A look is either derived from an index or fixed for a guard; build_character turns it into a
 * chain of joint objects, one skinned mesh near and one far, a colour list and an animator. Meshes
 * are cached by shape while colours stay with each character, so the bone and slot numbers baked
 * into a mesh must agree with the joint and colour lists built for it. The doll instead uses a
 * separate rendered object for each part, and only its head is animated, by a small two-state
 * controller.
 */
#include "engine/anim/character.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/core/engine.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace pp {

namespace {

// Has no state of its own, so an index gives the same bits, and hence the same look, on every
// call.
std::uint64_t mix(std::uint64_t x) {
    // splitmix64: nearby indices land far apart.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The remainder keeps the position inside the list whatever the bits are: with 10 colours, bits
// ending in decimal 7 pick entry 7.
template <std::size_t N>
const Color& pick(const Color (&list)[N], std::uint64_t bits) {
    return list[bits % N];
}

// A joint is a bare pivot with no renderer and no scale, so turning it carries its children along
// without distorting them.
GameObject& joint(Engine& e, GameObject& parent, std::string_view name, const Vec3& position) {
    GameObject& g = e.create_object(std::string(name), &parent);
    g.transform().set_local_position(position);
    return g;
}

GameObject& part(Engine& e, GameObject& parent, const char* name, const MeshPtr& mesh,
                 const MaterialPtr& material, const Vec3& position, const Vec3& scale,
                 const Vec3& euler = Vec3{0.0f}) {
    GameObject& g = e.create_object(name, &parent);
    g.transform().set_local_position(position);
    g.transform().set_local_scale(scale);
    if (euler != Vec3{0.0f}) {
        g.transform().set_local_euler_angles(euler);
    }
    g.add_component<MeshRenderer>(mesh, material);
    return g;
}

MaterialPtr solid(const Color& c, const char* name) {
    return Material::create(c, BlendMode::Opaque, name);
}

// A frustum with equal radii and three sides is a triangular prism; the triangle on the mask is a
// thin slice of it.
const MeshPtr& tri_prism() {
    static const MeshPtr m = Mesh::frustum(0.5f, 0.5f, 1.0f, 3);
    return m;
}

}  // namespace

CharacterLook CharacterLook::contestant(int index) {
    static const Color tops[] = {
        {0.10f, 0.62f, 0.50f, 1}, {0.92f, 0.16f, 0.22f, 1}, {0.16f, 0.42f, 0.96f, 1},
        {1.00f, 0.80f, 0.12f, 1}, {0.62f, 0.26f, 0.88f, 1}, {1.00f, 0.50f, 0.10f, 1},
        {1.00f, 0.42f, 0.72f, 1}, {0.52f, 0.86f, 0.20f, 1}, {0.10f, 0.76f, 0.92f, 1},
        {0.96f, 0.96f, 0.96f, 1},
    };
    static const Color bottoms[] = {
        {0.10f, 0.55f, 0.44f, 1}, {0.14f, 0.18f, 0.40f, 1}, {0.20f, 0.20f, 0.24f, 1},
        {0.85f, 0.20f, 0.30f, 1}, {0.25f, 0.55f, 0.95f, 1}, {0.95f, 0.85f, 0.70f, 1},
        {0.50f, 0.22f, 0.70f, 1},
    };
    static const Color skins[] = {
        {0.98f, 0.82f, 0.68f, 1}, {0.93f, 0.72f, 0.55f, 1}, {0.80f, 0.58f, 0.42f, 1},
        {0.62f, 0.42f, 0.28f, 1}, {0.45f, 0.30f, 0.20f, 1},
    };
    static const Color hairs[] = {
        {0.08f, 0.06f, 0.05f, 1}, {0.25f, 0.14f, 0.08f, 1}, {0.45f, 0.28f, 0.14f, 1},
        {0.92f, 0.78f, 0.42f, 1}, {0.72f, 0.28f, 0.10f, 1}, {0.95f, 0.35f, 0.60f, 1},
    };
    static const Color shoes[] = {
        {0.96f, 0.96f, 0.96f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.90f, 0.20f, 0.20f, 1}};
    // Every choice below is cut from this one hash at a different shift, so that body, hair and
    // colours vary largely apart from each other.
    const std::uint64_t h = mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(index)));
    CharacterLook l;
    // The divisors here and on the next line must match the number of body types and hair styles;
    // a larger one would cast to a value the enum does not name, and a smaller one would leave
    // some never chosen.
    l.body = static_cast<BodyType>(h % 5);
    l.hair = static_cast<HairStyle>((h >> 4) % 6);
    l.top = pick(tops, h >> 8);
    // About one look in three wears a single colour from top to bottom; the others draw from the
    // separate list.
    l.bottom = ((h >> 14) % 3 == 0) ? l.top : pick(bottoms, h >> 16);
    l.skin = pick(skins, h >> 22);
    l.hair_color = pick(hairs, h >> 28);
    l.shoes = pick(shoes, h >> 34);
    return l;
}

// A guard has no bare variant: asking for no symbol gives the circle, so body_mesh adds the hood.
// Bald keeps hair geometry from poking through it.
CharacterLook CharacterLook::guard(MaskSymbol symbol, bool with_pistol) {
    CharacterLook l;
    l.body = BodyType::Tall;
    l.hair = HairStyle::Bald;
    l.top = {0.93f, 0.24f, 0.45f, 1.0f};
    l.bottom = l.top;
    l.shoes = {0.08f, 0.08f, 0.09f, 1.0f};
    l.skin = {0.08f, 0.08f, 0.09f, 1.0f};  // gloves and mask
    l.mask = symbol == MaskSymbol::None ? MaskSymbol::Circle : symbol;
    l.pistol = with_pistol;
    return l;
}

namespace {

// Bones of the body, parents first; the mesh's vertices name them by index.
enum Bone : std::uint32_t {
    b_hips,
    b_spine,
    b_head,
    b_arm_l,
    b_forearm_l,
    b_arm_r,
    b_forearm_r,
    b_leg_l,
    b_shin_l,
    b_leg_r,
    b_shin_r,
    k_bone_count
};
// Indexed by Bone, so it must change together with the enum. Each entry is smaller than its own
// index (b_shin_r, 10, hangs on b_leg_r, 9), which lets build_character create the joints in one
// pass.
const int k_bone_parent[k_bone_count] = {-1,      b_hips, b_spine, b_spine, b_arm_l, b_spine,
                                         b_arm_r, b_hips, b_leg_l, b_hips,  b_leg_r};

// Colour slots of the body's mesh.
enum Slot : std::uint32_t { s_skin, s_top, s_bottom, s_shoes, s_hair, s_eyes, s_white, s_metal };

// Affects the torso, the limbs and the spacing of shoulders and hips, but not the size of the
// head. It is baked into the mesh, unlike the height.
float width_of(BodyType b) {
    switch (b) {
        case BodyType::Regular:
            return 1.0f;
        case BodyType::Slim:
            return 0.84f;
        case BodyType::Stocky:
            return 1.25f;
        case BodyType::Tall:
            return 0.95f;
        case BodyType::Short:
            return 1.0f;
    }
    return 1.0f;
}

// Applied as a uniform scale of the whole body, so it multiplies the width as well: Tall comes out
// 0.95 × 1.1 = 1.045 times the regular width.
float height_of(BodyType b) {
    switch (b) {
        case BodyType::Regular:
            return 1.0f;
        case BodyType::Slim:
            return 1.02f;
        case BodyType::Stocky:
            return 0.95f;
        case BodyType::Tall:
            return 1.1f;
        case BodyType::Short:
            return 0.86f;
    }
    return 1.0f;
}

// Where each joint sits on its parent.
Vec3 joint_position(Bone b, float w) {
    // Offsets are relative to the parent joint and unscaled. Down one leg they add up to 0.92 -
    // 0.02 - 0.44 = 0.46 for the knee, and the shoe's centre another 0.44 lower, at 0.02 above the
    // body's origin.
    switch (b) {
        case b_hips:
            return {0.0f, 0.92f, 0.0f};
        case b_spine:
            return {0.0f, 0.06f, 0.0f};
        case b_head:
            return {0.0f, 0.54f, 0.0f};
        case b_arm_l:
            // Follows the torso's half width of 0.2 × w. At w = 1 the shoulder is 0.25 out and the
            // arm's radius is 0.055, so the arm's inner side at 0.195 just meets the torso's side
            // at 0.20.
            return {-(0.205f * w + 0.045f), 0.49f, 0.0f};
        case b_arm_r:
            return {0.205f * w + 0.045f, 0.49f, 0.0f};
        case b_forearm_l:
        case b_forearm_r:
            return {0.0f, -0.29f, 0.0f};
        case b_leg_l:
            return {-0.1f * w, -0.02f, 0.0f};
        case b_leg_r:
            return {0.1f * w, -0.02f, 0.0f};
        case b_shin_l:
        case b_shin_r:
            return {0.0f, -0.44f, 0.0f};
        case k_bone_count:
            break;
    }
    return Vec3{0.0f};
}

// The animator poses objects by the names in its clips, so the joints take the shared humanoid
// names rather than names of their own.
std::string_view joint_name(Bone b) {
    switch (b) {
        case b_hips:
            return humanoid::k_hips;
        case b_spine:
            return humanoid::k_spine;
        case b_head:
            return humanoid::k_head;
        case b_arm_l:
            return humanoid::k_arm_l;
        case b_forearm_l:
            return humanoid::k_forearm_l;
        case b_arm_r:
            return humanoid::k_arm_r;
        case b_forearm_r:
            return humanoid::k_forearm_r;
        case b_leg_l:
            return humanoid::k_leg_l;
        case b_shin_l:
            return humanoid::k_shin_l;
        case b_leg_r:
            return humanoid::k_leg_r;
        case b_shin_r:
            return humanoid::k_shin_r;
        case k_bone_count:
            break;
    }
    return {};
}

// Adds one piece that follows a single bone rigidly. Position and scale are in that bone's space,
// with the joint as origin.
void add(Mesh& m, const Mesh& unit, Bone bone, Slot slot, const Vec3& position, const Vec3& scale,
         const Vec3& euler = Vec3{0.0f}) {
    // Read from right to left: the piece is scaled along its own axes, then turned, then moved. In
    // another order a turned piece would be sheared or swung away from its place.
    const Mat4 t = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(quat_from_euler(euler)) *
                   glm::scale(Mat4(1.0f), scale);
    m.append(unit, t, bone, slot);
}

// Cheap shapes for bodies seen from afar: square limbs, a coarser ball.
const MeshPtr& far_limb() {
    // Four sides turned to face the axes, a little narrower at the bottom; unit height like
    // the capsule's body (the capsule is 2 tall with radius 0.5).
    static const MeshPtr m = [] {
        // Corners 0.7 from the axis put the flat sides at 0.7 × cos 45° ≈ 0.495, close to the
        // capsule's radius of 0.5, so the same scales fit both the near and the far limb.
        auto f = Mesh::frustum(0.62f, 0.7f, 2.0f, 4);
        auto r = std::make_shared<Mesh>("far_limb");
        r->append(*f, glm::mat4_cast(quat_from_euler({0, 45, 0})));
        r->changed();
        return r;
    }();
    return m;
}

const MeshPtr& far_ball() {
    static const MeshPtr m = Mesh::sphere(0.5f, 6, 3);
    return m;
}

// The body's mesh for a shape of look; looks that differ only in colour share one.
std::shared_ptr<const Mesh> body_mesh(const CharacterLook& look, bool far) {
    static std::map<std::tuple<int, int, int, bool, bool>, std::shared_ptr<const Mesh>> cache;
    // Every field of the look that changes geometry has to be in the key; one left out would hand
    // a character the mesh of another shape. Colours are absent because vertices carry only slot
    // numbers. Entries stay for the life of the program.
    const auto key = std::make_tuple(static_cast<int>(look.body), static_cast<int>(look.hair),
                                     static_cast<int>(look.mask), look.pistol, far);
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    const float w = width_of(look.body);
    const Mesh& box = *Mesh::unit_box();
    // The far shapes have the same unit size as the near ones, so everything below is placed once
    // for both levels of detail.
    const Mesh& ball = far ? *far_ball() : *Mesh::unit_sphere();
    const Mesh& limb = far ? *far_limb() : *Mesh::unit_capsule();
    auto m = std::make_shared<Mesh>(far ? "body_far" : "body");
    add(*m, box, b_hips, s_bottom, {0.0f, 0.02f, 0.0f}, {0.34f * w, 0.18f, 0.22f * w});
    add(*m, box, b_spine, s_top, {0.0f, 0.27f, 0.0f}, {0.40f * w, 0.52f, 0.24f * w});
    add(*m, ball, b_head, s_skin, {0.0f, 0.17f, 0.0f}, {0.26f, 0.29f, 0.27f});
    // Eyes and the mask's sign are too small to see from afar.
    if (look.mask == MaskSymbol::None) {
        if (!far) {
            add(*m, box, b_head, s_eyes, {-0.055f, 0.19f, 0.125f}, {0.035f, 0.045f, 0.02f});
            add(*m, box, b_head, s_eyes, {0.055f, 0.19f, 0.125f}, {0.035f, 0.045f, 0.02f});
        }
    } else {
        // The hood round the mask.
        add(*m, ball, b_head, s_top, {0.0f, 0.19f, -0.03f}, {0.30f, 0.33f, 0.29f});
        // Just in front of the head's foremost point at 0.135, so the sign is not buried in the
        // ball.
        const Vec3 at{0.0f, 0.17f, 0.138f};
        // Only the sign is dropped from afar; the hood above stays, because it changes the outline
        // and colour of the head.
        switch (far ? MaskSymbol::None : look.mask) {
            case MaskSymbol::None:
                break;
            case MaskSymbol::Circle:
                // The cylinder stands along y and is flattened to 0.01 on that axis first; the
                // quarter turn about x then makes its flat side face forward. The triangle is
                // handled the same way, while the square is simply a box thin in z.
                add(*m, *Mesh::unit_cylinder(), b_head, s_white, at, {0.09f, 0.01f, 0.09f}, {90, 0, 0});
                break;
            case MaskSymbol::Triangle:
                add(*m, *tri_prism(), b_head, s_white, at, {0.11f, 0.01f, 0.11f}, {90, 0, 0});
                break;
            case MaskSymbol::Square:
                add(*m, box, b_head, s_white, at, {0.08f, 0.08f, 0.01f});
                break;
        }
    }
    // The hair caps are wider than the head but set slightly back and up, which leaves the face
    // clear. For Short the top is 0.24 + 0.09 = 0.33 against the head's 0.315; for Buzz it is
    // 0.32, a much thinner layer.
    switch (look.hair) {
        case HairStyle::Short:
            add(*m, ball, b_head, s_hair, {0.0f, 0.24f, -0.02f}, {0.28f, 0.18f, 0.29f});
            break;
        case HairStyle::Long:
            add(*m, ball, b_head, s_hair, {0.0f, 0.24f, -0.02f}, {0.285f, 0.19f, 0.295f});
            add(*m, box, b_head, s_hair, {0.0f, 0.08f, -0.09f}, {0.27f, 0.32f, 0.09f});
            break;
        case HairStyle::Ponytail:
            add(*m, ball, b_head, s_hair, {0.0f, 0.24f, -0.02f}, {0.28f, 0.18f, 0.29f});
            add(*m, limb, b_head, s_hair, {0.0f, 0.13f, -0.16f}, {0.08f, 0.1f, 0.08f}, {-25, 0, 0});
            break;
        case HairStyle::Bun:
            add(*m, ball, b_head, s_hair, {0.0f, 0.24f, -0.02f}, {0.28f, 0.18f, 0.29f});
            add(*m, ball, b_head, s_hair, {0.0f, 0.33f, -0.08f}, {0.13f, 0.13f, 0.13f});
            break;
        case HairStyle::Buzz:
            add(*m, ball, b_head, s_hair, {0.0f, 0.22f, -0.01f}, {0.27f, 0.2f, 0.28f});
            break;
        case HairStyle::Bald:
            break;
    }
    for (int side = 0; side < 2; ++side) {
        const Bone arm = side == 0 ? b_arm_l : b_arm_r;
        const Bone fore = side == 0 ? b_forearm_l : b_forearm_r;
        const Bone leg = side == 0 ? b_leg_l : b_leg_r;
        const Bone shin = side == 0 ? b_shin_l : b_shin_r;
        // The limb shape is 2 tall, so a y scale of 0.16 spans 0.32: from 0.02 above the shoulder
        // to 0.30 below it, just past the elbow at 0.29. The thigh overlaps the knee likewise, so
        // that no gap opens when a joint bends.
        add(*m, limb, arm, s_top, {0.0f, -0.14f, 0.0f}, {0.11f * w, 0.16f, 0.11f * w});
        // Forearm and hand use the skin slot, which is how a guard's dark skin colour becomes
        // gloves.
        add(*m, limb, fore, s_skin, {0.0f, -0.13f, 0.0f}, {0.095f * w, 0.14f, 0.095f * w});
        add(*m, box, fore, s_skin, {0.0f, -0.3f, 0.0f}, {0.085f, 0.1f, 0.085f});
        // Side 1 is the right arm, and being fixed to the forearm bone the pistol needs no object
        // of its own.
        if (look.pistol && side == 1) {
            // Barrel along the forearm, grip across it.
            add(*m, box, fore, s_metal, {0.0f, -0.36f, 0.03f}, {0.045f, 0.2f, 0.06f});
            add(*m, box, fore, s_metal, {0.0f, -0.3f, 0.07f}, {0.04f, 0.05f, 0.09f});
        }
        add(*m, limb, leg, s_bottom, {0.0f, -0.22f, 0.0f}, {0.15f * w, 0.24f, 0.15f * w});
        add(*m, limb, shin, s_bottom, {0.0f, -0.21f, 0.0f}, {0.13f * w, 0.23f, 0.13f * w});
        add(*m, box, shin, s_shoes, {0.0f, -0.44f, 0.05f}, {0.11f * w, 0.08f, 0.24f});
    }
    // Covers the whole skeleton, whichever pieces were added, and so matches the bone list
    // build_character passes to the renderer.
    m->bone_count = k_bone_count;
    m->changed();
    cache[key] = m;
    return m;
}

}  // namespace

// Creates a "body" child under the given object and returns it. The animator sits on the parent,
// not on the returned body.
GameObject& build_character(Engine& e, GameObject& parent, const CharacterLook& look) {
    const float w = width_of(look.body);
    GameObject& body = e.create_object("body", &parent);
    // Scaling here rather than in the mesh lets joints and skin grow together from the body's
    // origin, so bodies of different height keep their feet at the same level.
    body.transform().set_local_scale(Vec3{height_of(look.body)});

    std::vector<GameObject*> bones(k_bone_count, nullptr);
    for (std::uint32_t b = 0; b < k_bone_count; ++b) {
        const int p = k_bone_parent[b];
        // Safe to dereference because a parent's index is lower than its child's, so its joint was
        // made in an earlier turn of the loop; only the hips hang directly on the body.
        GameObject& on = p < 0 ? body : *bones[static_cast<std::size_t>(p)];
        bones[b] = &joint(e, on, joint_name(static_cast<Bone>(b)), joint_position(static_cast<Bone>(b), w));
    }
    auto& skin = body.add_component<SkinnedMeshRenderer>();
    // Both meshes name bones by the same indices, so one set of joints drives either of them.
    skin.set_mesh(body_mesh(look, false));
    skin.set_far_mesh(body_mesh(look, true));
    skin.set_bones(bones, std::vector<int>(std::begin(k_bone_parent), std::end(k_bone_parent)));
    // The order is that of Slot: skin, top, bottom, shoes, hair, eyes, white, metal. The mesh
    // looks colours up by position, so swapping two entries would, for example, paint the shoes as
    // hair.
    skin.colors = {look.skin,
                   look.top,
                   look.bottom,
                   look.shoes,
                   look.hair_color,
                   Color{0.05f, 0.05f, 0.07f, 1.0f},
                   Color{0.97f, 0.97f, 0.97f, 1.0f},
                   Color{0.1f, 0.1f, 0.12f, 1.0f}};
    auto& shadow = body.add_component<BlobShadow>();
    // Dividing by the height offsets the body's scale: Tall gives 0.42 × 0.95 / 1.1 ≈ 0.363, which
    // times 1.1 is 0.399 again.
    shadow.radius = 0.42f * w / height_of(look.body);

    // An animator already on the parent keeps its controller and is only told to look for its
    // objects again, since the joints were created just now.
    if (Animator* a = parent.get_component<Animator>()) {
        a->rebind();
    } else {
        parent.add_component<Animator>(humanoid::controller());
    }
    return body;
}

// Built on the first call and then shared by every doll, as it holds no playing state; each
// Animator keeps its own time and parameters.
ControllerPtr doll_head_controller() {
    static const ControllerPtr c = [] {
        auto forward = std::make_shared<AnimationClip>();
        forward->name = "head_forward";
        forward->length = 1.0f;
        // A single key at time 0 makes the clip a held pose, so its length of one second does not
        // affect what is seen.
        forward->rotate("doll_face", 0.0f, {0, 0, 0});
        auto backward = std::make_shared<AnimationClip>();
        backward->name = "head_backward";
        backward->length = 1.0f;
        backward->rotate("doll_face", 0.0f, {0, 180, 0});
        auto ctl = std::make_shared<AnimatorController>();
        ctl->name = "doll_head";
        ctl->default_state = "Forward";
        ctl->add_state("Forward", forward).add_state("Backward", backward);
        ctl->add_bool("Forward").add_bool("Backward");
        // The turn itself is the cross-fade between the two held poses.
        ctl->add_transition(AnimatorTransition{"", "Forward", {{"Forward", true}}, 0.7f});
        ctl->add_transition(AnimatorTransition{"", "Backward", {{"Backward", true}}, 0.7f});
        return ControllerPtr(ctl);
    }();
    return c;
}

DollParts build_doll(Engine& e, GameObject& parent, float height) {
    // The parts below are laid out for a height of 1.8 and scaled together: a height of 3.6 gives
    // k = 2.
    const float k = height / 1.8f;
    const MaterialPtr skin = solid({0.98f, 0.84f, 0.72f, 1.0f}, "doll_skin");
    const MaterialPtr dress = solid({1.0f, 0.52f, 0.08f, 1.0f}, "doll_dress");
    const MaterialPtr shirt = solid({1.0f, 0.86f, 0.2f, 1.0f}, "doll_shirt");
    const MaterialPtr socks = solid({0.97f, 0.97f, 0.95f, 1.0f}, "doll_socks");
    const MaterialPtr shoes = solid({0.2f, 0.32f, 0.18f, 1.0f}, "doll_shoes");
    const MaterialPtr hair = solid({0.07f, 0.05f, 0.05f, 1.0f}, "doll_hair");
    const MaterialPtr dark = solid({0.05f, 0.04f, 0.04f, 1.0f}, "doll_eyes");
    const MaterialPtr cheeks = solid({1.0f, 0.55f, 0.55f, 1.0f}, "doll_cheeks");
    const MeshPtr& box = Mesh::unit_box();
    const MeshPtr& ball = Mesh::unit_sphere();
    const MeshPtr& limb = Mesh::unit_capsule();
    static const MeshPtr skirt = Mesh::frustum(0.5f, 0.26f, 1.0f, 12);

    DollParts d;
    GameObject& body = e.create_object("doll_body", &parent);
    body.transform().set_local_scale(Vec3{k});
    d.body = &body;
    // The two sides mirror each other: x changes sign, and so does the arm's tilt about z.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.09f : 0.09f;
        part(e, body, "doll_leg", limb, socks, {x, 0.3f, 0.0f}, {0.1f, 0.27f, 0.1f});
        part(e, body, "doll_shoe", box, shoes, {x, 0.04f, 0.03f}, {0.12f, 0.08f, 0.22f});
        part(e, body, "doll_arm", limb, skin, {side == 0 ? -0.25f : 0.25f, 0.85f, 0.0f},
             {0.09f, 0.22f, 0.09f}, {0, 0, side == 0 ? -12.0f : 12.0f});
    }
    part(e, body, "doll_skirt", skirt, dress, {0.0f, 0.72f, 0.0f}, {0.62f, 0.46f, 0.5f});
    part(e, body, "doll_shirt", box, shirt, {0.0f, 1.04f, 0.0f}, {0.36f, 0.24f, 0.24f});

    GameObject& head = e.create_object("DollHead", &body);
    head.transform().set_local_position({0.0f, 1.18f, 0.0f});
    d.head = &head;
    // The name must equal the one in the head clips, or the turn would find nothing to pose. All
    // parts of the head hang under this pivot and so turn as one, while the placement of DollHead
    // itself is left alone.
    GameObject& face = joint(e, head, "doll_face", Vec3{0.0f});
    part(e, face, "doll_head", ball, skin, {0.0f, 0.22f, 0.0f}, {0.44f, 0.46f, 0.44f});
    part(e, face, "doll_hair", ball, hair, {0.0f, 0.27f, -0.04f}, {0.47f, 0.44f, 0.45f});
    part(e, face, "doll_fringe", box, hair, {0.0f, 0.39f, 0.15f}, {0.34f, 0.1f, 0.12f});
    part(e, face, "doll_tail_l", ball, hair, {-0.25f, 0.3f, -0.05f}, {0.14f, 0.2f, 0.14f});
    part(e, face, "doll_tail_r", ball, hair, {0.25f, 0.3f, -0.05f}, {0.14f, 0.2f, 0.14f});
    part(e, face, "doll_eye_l", ball, dark, {-0.08f, 0.25f, 0.2f}, {0.07f, 0.09f, 0.04f});
    part(e, face, "doll_eye_r", ball, dark, {0.08f, 0.25f, 0.2f}, {0.07f, 0.09f, 0.04f});
    part(e, face, "doll_cheek_l", ball, cheeks, {-0.13f, 0.17f, 0.18f}, {0.06f, 0.04f, 0.03f});
    part(e, face, "doll_cheek_r", ball, cheeks, {0.13f, 0.17f, 0.18f}, {0.06f, 0.04f, 0.03f});
    part(e, face, "doll_mouth", box, dark, {0.0f, 0.12f, 0.21f}, {0.06f, 0.015f, 0.02f});
    // The animator sits on the object returned as d.head, so a caller turns the head by setting
    // "Forward" and "Backward" there.
    head.add_component<Animator>(doll_head_controller());
    auto& shadow = body.add_component<BlobShadow>();
    shadow.radius = 0.4f;
    return d;
}

}  // namespace pp
