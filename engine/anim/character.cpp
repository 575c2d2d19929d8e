#include "engine/anim/character.h"

#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/core/engine.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"

namespace pp {

namespace {

std::uint64_t mix(std::uint64_t x) {
    // splitmix64: nearby indices land far apart.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

template <std::size_t N>
const Color& pick(const Color (&list)[N], std::uint64_t bits) {
    return list[bits % N];
}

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

const MeshPtr& tri_prism() {
    static const MeshPtr m = Mesh::frustum(0.5f, 0.5f, 1.0f, 3);
    return m;
}

void add_mask_symbol(Engine& e, GameObject& head, MaskSymbol symbol) {
    static const MaterialPtr white = solid({0.97f, 0.97f, 0.97f, 1.0f}, "mask_symbol");
    const Vec3 at{0.0f, 0.17f, 0.138f};
    switch (symbol) {
        case MaskSymbol::None:
            break;
        case MaskSymbol::Circle:
            part(e, head, "mask_circle", Mesh::unit_cylinder(), white, at, {0.09f, 0.01f, 0.09f}, {90, 0, 0});
            break;
        case MaskSymbol::Triangle:
            part(e, head, "mask_triangle", tri_prism(), white, at, {0.11f, 0.01f, 0.11f}, {90, 0, 0});
            break;
        case MaskSymbol::Square:
            part(e, head, "mask_square", Mesh::unit_box(), white, at, {0.08f, 0.08f, 0.01f});
            break;
    }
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
    const std::uint64_t h = mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(index)));
    CharacterLook l;
    l.body = static_cast<BodyType>(h % 5);
    l.hair = static_cast<HairStyle>((h >> 4) % 6);
    l.top = pick(tops, h >> 8);
    l.bottom = ((h >> 14) % 3 == 0) ? l.top : pick(bottoms, h >> 16);
    l.skin = pick(skins, h >> 22);
    l.hair_color = pick(hairs, h >> 28);
    l.shoes = pick(shoes, h >> 34);
    return l;
}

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

GameObject& build_character(Engine& e, GameObject& parent, const CharacterLook& look) {
    float w = 1.0f;  // thickness
    float s = 1.0f;  // height
    switch (look.body) {
        case BodyType::Regular:
            break;
        case BodyType::Slim:
            w = 0.84f;
            s = 1.02f;
            break;
        case BodyType::Stocky:
            w = 1.25f;
            s = 0.95f;
            break;
        case BodyType::Tall:
            w = 0.95f;
            s = 1.1f;
            break;
        case BodyType::Short:
            w = 1.0f;
            s = 0.86f;
            break;
    }
    const MaterialPtr skin = solid(look.skin, "skin");
    const MaterialPtr top = solid(look.top, "top");
    const MaterialPtr bottom = solid(look.bottom, "bottom");
    const MaterialPtr shoes = solid(look.shoes, "shoes");
    const MaterialPtr hair = solid(look.hair_color, "hair");
    static const MaterialPtr eyes = solid({0.05f, 0.05f, 0.07f, 1.0f}, "eyes");
    const MeshPtr& box = Mesh::unit_box();
    const MeshPtr& ball = Mesh::unit_sphere();
    const MeshPtr& limb = Mesh::unit_capsule();

    GameObject& body = e.create_object("body", &parent);
    body.transform().set_local_scale(Vec3{s});

    GameObject& hips = joint(e, body, humanoid::k_hips, {0.0f, 0.92f, 0.0f});
    part(e, hips, "pelvis", box, bottom, {0.0f, 0.02f, 0.0f}, {0.34f * w, 0.18f, 0.22f * w});
    GameObject& spine = joint(e, hips, humanoid::k_spine, {0.0f, 0.06f, 0.0f});
    part(e, spine, "torso", box, top, {0.0f, 0.27f, 0.0f}, {0.40f * w, 0.52f, 0.24f * w});
    GameObject& head = joint(e, spine, humanoid::k_head, {0.0f, 0.54f, 0.0f});
    part(e, head, "neck", Mesh::unit_cylinder(), skin, {0.0f, 0.03f, 0.0f}, {0.1f, 0.1f, 0.1f});
    part(e, head, "head", ball, skin, {0.0f, 0.17f, 0.0f}, {0.26f, 0.29f, 0.27f});
    if (look.mask == MaskSymbol::None) {
        part(e, head, "eye_l", box, eyes, {-0.055f, 0.19f, 0.125f}, {0.035f, 0.045f, 0.02f});
        part(e, head, "eye_r", box, eyes, {0.055f, 0.19f, 0.125f}, {0.035f, 0.045f, 0.02f});
    } else {
        // The hood round the mask.
        part(e, head, "hood", ball, top, {0.0f, 0.19f, -0.03f}, {0.30f, 0.33f, 0.29f});
        add_mask_symbol(e, head, look.mask);
    }
    switch (look.hair) {
        case HairStyle::Short:
            part(e, head, "hair", ball, hair, {0.0f, 0.24f, -0.02f}, {0.28f, 0.18f, 0.29f});
            break;
        case HairStyle::Long:
            part(e, head, "hair", ball, hair, {0.0f, 0.24f, -0.02f}, {0.285f, 0.19f, 0.295f});
            part(e, head, "hair_back", box, hair, {0.0f, 0.08f, -0.09f}, {0.27f, 0.32f, 0.09f});
            break;
        case HairStyle::Ponytail:
            part(e, head, "hair", ball, hair, {0.0f, 0.24f, -0.02f}, {0.28f, 0.18f, 0.29f});
            part(e, head, "ponytail", limb, hair, {0.0f, 0.13f, -0.16f}, {0.08f, 0.1f, 0.08f}, {-25, 0, 0});
            break;
        case HairStyle::Bun:
            part(e, head, "hair", ball, hair, {0.0f, 0.24f, -0.02f}, {0.28f, 0.18f, 0.29f});
            part(e, head, "bun", ball, hair, {0.0f, 0.33f, -0.08f}, {0.13f, 0.13f, 0.13f});
            break;
        case HairStyle::Buzz:
            part(e, head, "hair", ball, hair, {0.0f, 0.22f, -0.01f}, {0.27f, 0.2f, 0.28f});
            break;
        case HairStyle::Bald:
            break;
    }

    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        GameObject& arm = joint(e, spine, side == 0 ? humanoid::k_arm_l : humanoid::k_arm_r,
                                {x * (0.205f * w + 0.045f), 0.49f, 0.0f});
        part(e, arm, "upper_arm", limb, top, {0.0f, -0.14f, 0.0f}, {0.11f * w, 0.16f, 0.11f * w});
        GameObject& fore =
            joint(e, arm, side == 0 ? humanoid::k_forearm_l : humanoid::k_forearm_r, {0.0f, -0.29f, 0.0f});
        part(e, fore, "forearm", limb, skin, {0.0f, -0.13f, 0.0f}, {0.095f * w, 0.14f, 0.095f * w});
        part(e, fore, "hand", ball, skin, {0.0f, -0.29f, 0.0f}, {0.11f, 0.12f, 0.11f});
        if (look.pistol && side == 1) {
            static const MaterialPtr metal = solid({0.1f, 0.1f, 0.12f, 1.0f}, "pistol");
            // Barrel along the forearm, grip across it.
            part(e, fore, "pistol", box, metal, {0.0f, -0.36f, 0.03f}, {0.045f, 0.2f, 0.06f});
            part(e, fore, "pistol_grip", box, metal, {0.0f, -0.3f, 0.07f}, {0.04f, 0.05f, 0.09f});
        }
        GameObject& leg =
            joint(e, hips, side == 0 ? humanoid::k_leg_l : humanoid::k_leg_r, {x * 0.1f * w, -0.02f, 0.0f});
        part(e, leg, "thigh", limb, bottom, {0.0f, -0.22f, 0.0f}, {0.15f * w, 0.24f, 0.15f * w});
        GameObject& shin =
            joint(e, leg, side == 0 ? humanoid::k_shin_l : humanoid::k_shin_r, {0.0f, -0.44f, 0.0f});
        part(e, shin, "shin", limb, bottom, {0.0f, -0.21f, 0.0f}, {0.13f * w, 0.23f, 0.13f * w});
        part(e, shin, "foot", box, shoes, {0.0f, -0.44f, 0.05f}, {0.11f * w, 0.08f, 0.24f});
    }
    auto& shadow = body.add_component<BlobShadow>();
    shadow.radius = 0.42f * w;

    if (Animator* a = parent.get_component<Animator>()) {
        a->rebind();
    } else {
        parent.add_component<Animator>(humanoid::controller());
    }
    return body;
}

ControllerPtr doll_head_controller() {
    static const ControllerPtr c = [] {
        auto forward = std::make_shared<AnimationClip>();
        forward->name = "head_forward";
        forward->length = 1.0f;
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
    head.add_component<Animator>(doll_head_controller());
    auto& shadow = body.add_component<BlobShadow>();
    shadow.radius = 0.4f;
    return d;
}

}  // namespace pp
