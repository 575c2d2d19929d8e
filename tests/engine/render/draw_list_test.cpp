/*
 * Checks what the render system would draw, without drawing it. The fixture sets up an engine with
 * a main camera, the tests add components, and list() builds a fresh draw list for that camera.
 * Objects end up in separate lists for opaque, transparent, skinned, outline and shadow items, and
 * the tests compare their order, counts and values. Because each list is built from the present
 * state, a changed material or switch shows at once, while particles and destroyed objects need
 * the engine to run a frame first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/character.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace pp {
namespace {

// Tests place their objects relative to this camera, which stands 2 up at z = -10 and looks along
// +z until a test moves it.
class DrawListTest : public ::testing::Test {
  protected:
    DrawListTest() : engine(options()) {
        GameObject& g = engine.create_object("Main Camera");
        g.set_tag("MainCamera");
        g.transform().set_position({0, 2, -10});
        cam = &g.add_component<Camera>();
    }
    static EngineOptions options() {
        EngineOptions o;
        o.seed = 4;
        return o;
    }
    // Adds a box that shares the given material with whoever else holds it. The engine owns the
    // renderer.
    MeshRenderer& add(const std::string& name, const Vec3& p, MaterialPtr m) {
        GameObject& g = engine.create_object(name);
        g.transform().set_position(p);
        return g.add_component<MeshRenderer>(Mesh::unit_box(), std::move(m));
    }
    // Builds the list without running a frame, so no time passes between two calls.
    DrawList list() {
        DrawList l;
        engine.system<RenderSystem>().build_draw_list(*cam, l);
        return l;
    }
    // Object names in list order, which lets a test compare the drawing order as plain text.
    static std::vector<std::string> names(const std::vector<DrawItem>& items) {
        std::vector<std::string> out;
        for (const DrawItem& i : items) {
            out.push_back(i.source->game_object().name());
        }
        return out;
    }
    // Finds an item by the component it came from, or null if that component isn't drawn. The
    // pointer leads into the given list, so a result taken from a temporary list() is good only to
    // the end of that expression.
    static const DrawItem* find(const std::vector<DrawItem>& items, const Component* c) {
        for (const DrawItem& i : items) {
            if (i.source == c) {
                return &i;
            }
        }
        return nullptr;
    }
    Engine engine;
    // Not owned: the camera belongs to its game object in the engine.
    Camera* cam = nullptr;
};

TEST_F(DrawListTest, TransparentItemsComeBackToFrontAfterTheCameraMoves) {
    const MaterialPtr glass = Material::create({0.8f, 0.9f, 1, 0.4f}, BlendMode::Transparent);
    // Added out of depth order on purpose. From z = -10 the distances along the view are 10, 20
    // and 15, so far, middle, near can come only from sorting.
    add("near", {0, 0, 0}, glass);
    add("far", {0, 0, 10}, glass);
    add("middle", {0.5f, 0, 5}, glass);
    // An opaque item goes into a list of its own and takes no part in the blending order.
    add("wall", {0, 0, 20}, Material::create({1, 1, 1, 1}));
    DrawList l = list();
    EXPECT_EQ(names(l.transparent), (std::vector<std::string>{"far", "middle", "near"}));
    EXPECT_EQ(names(l.opaque), (std::vector<std::string>{"wall"}));
    // From the far side the order turns round.
    cam->transform().set_position({0, 2, 30});
    // The camera has to turn as well as move, or everything would be behind it and culled. From z
    // = 30 the depths are 30, 20 and 25.
    cam->transform().set_euler_angles({0, 180, 0});
    l = list();
    EXPECT_EQ(names(l.transparent), (std::vector<std::string>{"near", "middle", "far"}));
}

TEST_F(DrawListTest, SwappingSharedMaterialsAndOwnCopiesOfThem) {
    // The bridge's three shared materials: plain, selectable, highlighted.
    const MaterialPtr plain = Material::create({1, 1, 1, 0.5f}, BlendMode::Transparent, "plain");
    const MaterialPtr selectable = Material::create({1, 1, 0, 0.6f}, BlendMode::Transparent, "selectable");
    const MaterialPtr highlight = Material::create({0, 1, 0, 0.7f}, BlendMode::Transparent, "highlight");
    MeshRenderer& a = add("a", {-1, 0, 0}, plain);
    MeshRenderer& b = add("b", {1, 0, 0}, plain);
    // Changes which material this renderer points to; the material itself and the other renderer
    // stay as they were.
    a.set_material(highlight);
    EXPECT_EQ(find(list().transparent, &a)->color, (Color{0, 1, 0, 0.7f}));
    EXPECT_EQ(find(list().transparent, &b)->color, (Color{1, 1, 1, 0.5f}));
    b.set_material(selectable);
    a.set_material(selectable);
    // The same object, not just equal colours, which is why the next change reaches both boxes.
    EXPECT_EQ(a.shared_material(), b.shared_material());
    // A change to the shared material shows on both.
    selectable->set_color("_Color", {1, 0.5f, 0, 0.6f});
    EXPECT_EQ(find(list().transparent, &a)->color, (Color{1, 0.5f, 0, 0.6f}));
    EXPECT_EQ(find(list().transparent, &b)->color, (Color{1, 0.5f, 0, 0.6f}));
    // The renderer's own material is a copy: changing it leaves the shared one alone.
    a.material().set_color("_Color", {0, 1, 0, 1});
    // A second call returns the same copy, so the colour just set can be read back.
    EXPECT_EQ(a.material().get_color("_Color"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(selectable->get_color("_Color"), (Color{1, 0.5f, 0, 0.6f}));
    EXPECT_EQ(find(list().transparent, &b)->color, (Color{1, 0.5f, 0, 0.6f}));
    // Now opaque: alpha 1 on a transparent material still blends; it stays in the glass list.
    EXPECT_NE(find(list().transparent, &a), nullptr);
    // The blend mode picks the list, not the alpha value.
    a.material().blend = BlendMode::Opaque;
    EXPECT_NE(find(list().opaque, &a), nullptr);
    // Assigning a shared material again drops the copy.
    a.set_material(plain);
    EXPECT_EQ(a.shared_material(), plain);
}

TEST_F(DrawListTest, ColorPropertyIsTheMainColourAndUnknownPropertiesWarn) {
    Material m({0.2f, 0.3f, 0.4f, 1.0f});
    EXPECT_EQ(m.get_color("_Color"), (Color{0.2f, 0.3f, 0.4f, 1.0f}));
    m.set_color("_Color", {0, 1, 0, 120.0f / 255.0f});
    EXPECT_EQ(m.color, (Color{0, 1, 0, 120.0f / 255.0f}));
    // A known property besides the main colour: it can be set and read back without a warning.
    m.set_color("_EmissionColor", {1, 0, 0, 1});
    EXPECT_EQ(m.get_color("_EmissionColor"), (Color{1, 0, 0, 1}));
    // An unknown name reads as transparent black. The count below is exactly one, so this read
    // warns and the calls before it don't.
    EXPECT_EQ(m.get_color("_Nope"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(engine.log().texts(LogLevel::Warning).size(), 1u);
}

TEST_F(DrawListTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    MeshRenderer& r = add("box", {0, 0, 0}, Material::create({1, 0, 0, 1}));
    EXPECT_EQ(list().opaque.size(), 1u);
    // Drawing needs both the component enabled and its object active, so each switch is turned off
    // by itself.
    r.set_enabled(false);
    EXPECT_TRUE(list().opaque.empty());
    r.set_enabled(true);
    r.game_object().set_active(false);
    EXPECT_TRUE(list().opaque.empty());
    r.game_object().set_active(true);
    EXPECT_EQ(list().opaque.size(), 1u);
    // The list is checked after a frame has run. From here on the renderer reference must not be
    // used.
    engine.destroy(r.game_object());
    engine.frame(1.0 / 60.0);
    EXPECT_TRUE(list().opaque.empty());
}

// The camera looks along +z from z = -10: one box is behind it, one is 200 to the side at a depth
// of 20, and one is straight ahead.
TEST_F(DrawListTest, ObjectsOutsideTheViewAreCulled) {
    add("behind", {0, 0, -20}, Material::create({1, 0, 0, 1}));
    add("far left", {-200, 0, 10}, Material::create({1, 0, 0, 1}));
    add("seen", {0, 0, 10}, Material::create({1, 0, 0, 1}));
    const DrawList l = list();
    EXPECT_EQ(names(l.opaque), (std::vector<std::string>{"seen"}));
    // Left-out objects are counted, not just dropped.
    EXPECT_EQ(l.culled, 2u);
}

// The outline sits on the parent but also covers the mesh of its child, so one outline gives two
// items.
TEST_F(DrawListTest, OutlineSwitchAddsTheObjectsMeshesToTheOutlinePass) {
    GameObject& racer = engine.create_object("racer");
    GameObject& part = engine.create_object("part", &racer);
    part.add_component<MeshRenderer>(Mesh::unit_sphere(), Material::create({1, 1, 1, 1}));
    racer.add_component<MeshRenderer>(Mesh::unit_box(), Material::create({1, 1, 1, 1}));
    Outline& loser = racer.add_component<Outline>();
    loser.set_enabled(false);
    EXPECT_TRUE(list().outlines.empty());
    loser.set_enabled(true);
    DrawList l = list();
    ASSERT_EQ(l.outlines.size(), 2u);
    EXPECT_EQ(l.outlines[0].color, loser.color);
    // A second outline on the same object (the winners' mark) draws too.
    Outline& winner = racer.add_component<Outline>();
    winner.color = {0, 1, 0, 1};
    // Two outlines over two meshes make 2 × 2 = 4 items.
    EXPECT_EQ(list().outlines.size(), 4u);
    loser.set_enabled(false);
    winner.set_enabled(false);
    EXPECT_TRUE(list().outlines.empty());
}

// A character counts as one item that points into arrays shared by the whole list: first_bone and
// first_color mark where its own entries begin.
TEST_F(DrawListTest, CharactersAreOneSkinnedItemWithTheirBonesAndColours) {
    GameObject& near_one = engine.create_object("near");
    near_one.transform().set_position({0, 0, -5});
    build_character(engine, near_one, CharacterLook::contestant(1));
    GameObject& far_one = engine.create_object("far");
    // About 70 from the camera against 5 for the near one, far enough for the simpler mesh.
    far_one.transform().set_position({0, 0, 60});
    build_character(engine, far_one, CharacterLook::contestant(2));
    DrawList l = list();
    ASSERT_EQ(l.skinned.size(), 2u);
    // Eleven bones for each of the two characters.
    EXPECT_EQ(l.bone_matrices.size(), 22u);
    EXPECT_EQ(l.slot_colors.size(), 2 * k_skin_color_slots);
    const SkinnedItem& a = l.skinned[0];
    const SkinnedItem& b = l.skinned[1];
    // Offset 1 within a character's colours is the top.
    EXPECT_EQ(l.slot_colors[a.first_color + 1], CharacterLook::contestant(1).top);
    // The hips bone sits 0.92 up (times the body's height) over the character's feet.
    EXPECT_NEAR(l.bone_matrices[a.first_bone][3].z, -5.0f, 1e-4f);
    // Column 3 of a matrix holds the translation. The limit is below 0.92 to leave room for bodies
    // of different heights.
    EXPECT_GT(l.bone_matrices[a.first_bone][3].y, 0.7f);
    // Seen from afar, the cheaper mesh.
    EXPECT_NE(a.mesh, b.mesh);
    EXPECT_LT(b.mesh->triangle_count(), a.mesh->triangle_count());
    // An outline covers the skinned mesh too, and hiding the body hides it from both lists.
    near_one.add_component<Outline>();
    l = list();
    ASSERT_EQ(l.outlines.size(), 1u);
    // An outline names its skinned item by index into the skinned list, here the near character.
    EXPECT_EQ(l.outlines[0].skinned, 0);
    // The first child carries the body. With it inactive, the far character is the one item left.
    near_one.transform().child(0)->set_active(false);
    l = list();
    EXPECT_EQ(l.skinned.size(), 1u);
    EXPECT_TRUE(l.outlines.empty());
}

// The fixture leaves the headless option at its default. Calling render() must then do nothing
// harmful, and no backend may appear.
TEST_F(DrawListTest, HeadlessRunsMakeNoRenderer) {
    add("box", {0, 0, 0}, Material::create({1, 0, 0, 1}));
    engine.frame(1.0 / 60.0);
    engine.render();
    EXPECT_EQ(engine.system<RenderSystem>().backend(), nullptr);
}

TEST_F(DrawListTest, LineIsABarBetweenItsPointsAndHidesWhenDisabled) {
    GameObject& g = engine.create_object("laser");
    LineRenderer& line = g.add_component<LineRenderer>();
    line.set_position(0, {0, 5, 0});
    line.set_position(1, {0, 5, 8});
    // The line has fewer points than this index asks for; the checks below show that its two ends
    // are unchanged.
    line.set_position(7, {9, 9, 9});  // out of range: ignored
    DrawList l = list();
    const DrawItem* bar = find(l.opaque, &line);
    ASSERT_NE(bar, nullptr);
    // The box is stretched along its z axis, so the length of that matrix column is the length of
    // the bar: from z = 0 to z = 8.
    EXPECT_NEAR(glm::length(Vec3(bar->model[2])), 8.0f, 1e-4f);
    // The bar is centred between its ends, at z = 4.
    EXPECT_NEAR(bar->model[3].z, 4.0f, 1e-4f);
    EXPECT_EQ(bar->emission, 1.0f);
    EXPECT_EQ(line.get_position(1), Vec3(0, 5, 8));
    line.set_enabled(false);
    EXPECT_EQ(find(list().opaque, &line), nullptr);
}

TEST_F(DrawListTest, BlobShadowsSitOnTheGround) {
    GameObject& g = engine.create_object("jumper");
    g.transform().set_position({0, 3, 0});
    BlobShadow& s = g.add_component<BlobShadow>();
    // Without a ground height the shadow uses the object's own height plus 0.02, so 3 becomes
    // 3.02.
    EXPECT_NEAR(list().shadows.at(0).position.y, 3.02f, 1e-4f);
    s.ground_y = 0.0f;
    // With the ground at 0 the shadow drops to 0.02 and shrinks, since the object is now 3 above
    // it.
    const ShadowItem item = list().shadows.at(0);
    EXPECT_NEAR(item.position.y, 0.02f, 1e-4f);
    EXPECT_LT(item.radius, s.radius) << "smaller when high above the ground";
}

TEST_F(DrawListTest, LightingComesFromTheFirstLightAndEnvironment) {
    GameObject& sun = engine.create_object("sun");
    // Light travels along the object's forward direction, and a pitch of 90° points that straight
    // down.
    sun.transform().set_euler_angles({90, 0, 0});
    Light& light = sun.add_component<Light>();
    light.intensity = 0.5f;
    GameObject& env_object = engine.create_object("environment");
    Environment& env = env_object.add_component<Environment>();
    env.fog = false;
    const FrameLighting l = engine.system<RenderSystem>().lighting();
    EXPECT_NEAR(l.light_direction.y, -1.0f, 1e-5f);
    EXPECT_EQ(l.light_intensity, 0.5f);
    EXPECT_FALSE(l.fog);
}

// Adds effects to the same scene, so particles can be looked up in the draw list like other
// objects.
class ParticleTest : public DrawListTest {
  protected:
    // The settings are filled in after the component is added but before the first frame. A burst
    // on awake happens in that frame and so uses them.
    ParticleSystem& effect(ParticleSettings settings, GameObject* parent = nullptr) {
        GameObject& g = engine.create_object("effect", parent);
        ParticleSystem& p = g.add_component<ParticleSystem>();
        p.settings = std::move(settings);
        return p;
    }
};

TEST_F(ParticleTest, PlayOnAwakeBurstsOnceThenTheParticlesFallAndDie) {
    ParticleSettings s = ParticleSettings::blood();
    ParticleSystem& p = effect(s);
    EXPECT_EQ(p.particle_count(), 0u);
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(p.particle_count(), static_cast<std::size_t>(s.burst_count));
    EXPECT_TRUE(p.is_playing());
    engine.simulate(0.5);
    // Starts very high, so the check below also fails if no particle is left to look at.
    float lowest = 1e9f;
    for (const Particle& q : p.particles()) {
        lowest = std::min(lowest, q.velocity.y);
    }
    EXPECT_LT(lowest, 0.0f) << "gravity pulls them down";
    // Each living particle is one item of its own, and all of them are in view here.
    EXPECT_EQ(list().opaque.size(), p.particle_count());
    // Longer than the longest lifetime, so even the last particle has died, and with it the
    // playing state.
    engine.simulate(s.lifetime_max + 0.1);
    EXPECT_EQ(p.particle_count(), 0u);
    EXPECT_FALSE(p.is_playing());
}

TEST_F(ParticleTest, PlayBurstsAgainAndPlaysChildEffects) {
    ParticleSettings quiet = ParticleSettings::confetti();
    // With the automatic start off in both effects, the counts below come from play() alone.
    quiet.play_on_awake = false;
    ParticleSystem& parent = effect(quiet);
    ParticleSettings sparks = ParticleSettings::hit_sparks();
    sparks.play_on_awake = false;
    ParticleSystem& child = effect(sparks, &parent.game_object());
    engine.frame(1.0 / 60.0);
    EXPECT_FALSE(parent.is_playing());
    parent.play();
    EXPECT_EQ(parent.particle_count(), static_cast<std::size_t>(quiet.burst_count));
    EXPECT_EQ(child.particle_count(), static_cast<std::size_t>(sparks.burst_count));
    parent.play();
    // A second burst adds to the first instead of replacing it; no frame runs between the two, so
    // none have died.
    EXPECT_EQ(parent.particle_count(), 2u * static_cast<std::size_t>(quiet.burst_count));
    // Passing true removes the living particles at once, those of the child effect included.
    parent.stop(true);
    EXPECT_EQ(parent.particle_count() + child.particle_count(), 0u);
}

TEST_F(ParticleTest, GlassShardsAreTransparentAndEachEffectHasItsOwnRandomStream) {
    // Takes one number here and one from the twin below, so both generators stand at the same
    // place before the effect starts.
    const double before = engine.random().value();
    (void)before;
    EngineOptions o;
    // Must equal the fixture's seed, or the two generators would never agree.
    o.seed = 4;
    Engine twin(o);
    twin.random().value();
    ParticleSystem& p = effect(ParticleSettings::glass_shards());
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(list().transparent.size(), p.particle_count());
    // Throwing particles draws nothing from the game's generator.
    EXPECT_EQ(engine.random().value(), twin.random().value());
}

}  // namespace
}  // namespace pp
