/*
 * Builds small scenes in the fixture's engine, renders them off screen and judges the result by
 * reading pixels back. A test adds a camera, lights and objects, may step time with frames(), then
 * takes an RgbaImage from draw() and saves it under a name with keep(). Expected places come from
 * world_to_screen_point, expected colours from count_near and pixel, and differences between two
 * pictures from changed_share. Tests that compare two scenes call fresh_engine() in between, after
 * which pointers and references into the earlier engine must be fetched anew; the images are
 * separate and stay usable.
 */
#include "gl_fixture.h"

#include "engine/anim/animator.h"
#include "engine/anim/character.h"
#include "engine/render/particle_system.h"

namespace pp {
namespace {

using test::GlSceneTest;

// Full emission and no fog keep the drawn colour close to c in scenes that add no sun, so a test
// can compare pixels with the colour it passed in.
MaterialPtr glowing(const Color& c, BlendMode blend = BlendMode::Opaque) {
    MaterialPtr m = Material::create(c, blend);
    m->emission = 1.0f;
    m->receive_fog = false;
    return m;
}

TEST_F(GlSceneTest, PositiveXIsOnTheRightOfTheScreen) {
    add_camera({0, 0, -10}, {0, 0, 0});
    GameObject& red = engine->create_object("red");
    red.transform().set_position({2, 0, 0});
    red.add_component<MeshRenderer>(Mesh::unit_box(), glowing({1, 0, 0, 1}));
    GameObject& blue = engine->create_object("blue");
    blue.transform().set_position({-2, 0, 0});
    blue.add_component<MeshRenderer>(Mesh::unit_box(), glowing({0, 0, 1, 1}));
    const RgbaImage img = draw();
    keep(img, "handedness");
    const Vec3 red_px = Camera::main(*engine)->world_to_screen_point({2, 0, 0});
    EXPECT_GT(red_px.x, k_width / 2.0f);
    // Screen points count y upwards from the bottom while image rows count down from the top,
    // hence k_height - 1 - y here and in the other tests that look up a projected point.
    const Color right = pixel(img, static_cast<int>(red_px.x), k_height - 1 - static_cast<int>(red_px.y));
    EXPECT_GT(right.r, 0.9f);
    EXPECT_LT(right.b, 0.1f);
    // The boxes sit at x = 2 and x = -2 around a centred camera, so the mirrored column must land
    // on the blue one.
    const Color left =
        pixel(img, k_width - 1 - static_cast<int>(red_px.x), k_height - 1 - static_cast<int>(red_px.y));
    EXPECT_GT(left.b, 0.9f);
}

TEST_F(GlSceneTest, GlassBlendsBackToFrontOverWhatIsBehind) {
    add_camera({0, 0, -10}, {0, 0, 0});
    // Opaque, behind both panels and 20 units wide, so it also fills the corner pixel that is read
    // at the end.
    add_mesh("wall", Mesh::unit_box(), glowing({1, 1, 1, 1}), {0, 0, 5})
        .transform()
        .set_local_scale({20, 20, 1});
    GameObject& front = engine->create_object("front");
    front.transform().set_position({0, 0, 0});
    front.transform().set_local_scale({3, 3, 0.1f});
    // Created first so that drawing in creation order would get it wrong.
    front.add_component<MeshRenderer>(Mesh::unit_box(), glowing({1, 0, 0, 0.5f}, BlendMode::Transparent));
    GameObject& back = engine->create_object("back");
    back.transform().set_position({0, 0, 2});
    back.transform().set_local_scale({3, 3, 0.1f});
    back.add_component<MeshRenderer>(Mesh::unit_box(), glowing({0, 0, 1, 0.5f}, BlendMode::Transparent));
    const RgbaImage img = draw();
    keep(img, "glass_order");
    // Worked through at the centre: white (1, 1, 1) under half blue becomes (0.5, 0.5, 1), and
    // half red over that gives (0.75, 0.25, 0.5).
    const Color c = pixel(img, k_width / 2, k_height / 2);
    // Back panel over white, then the front one (the other order gives red 0.5, blue 0.75).
    EXPECT_NEAR(c.r, 0.75f, 0.03f);
    EXPECT_NEAR(c.b, 0.5f, 0.03f);
    // Green comes to 0.25 in either order, so this shows that both panels were blended, while red
    // and blue show the order.
    EXPECT_NEAR(c.g, 0.25f, 0.03f);
    // Outside the panels the wall is untouched.
    EXPECT_GT(pixel(img, 3, 3).g, 0.97f);
}

TEST_F(GlSceneTest, OutlineShowsThroughTheCrowdOnlyWhileSwitchedOn) {
    add_camera({0, 1.2f, -6}, {0, 1.0f, 0});
    add_sun();
    GameObject& racer = engine->create_object("racer");
    racer.transform().set_euler_angles({0, 180, 0});
    build_character(*engine, racer, CharacterLook::contestant(3));
    // Magenta appears nowhere else in the scene, so pixels near it can be counted as outline.
    Outline& outline = racer.add_component<Outline>();
    outline.color = {1, 0, 1, 1};
    outline.width = 5.0f;
    // A wall of people in front: here one big box hides the racer completely.
    add_mesh("crowd", Mesh::unit_box(), {0.4f, 0.4f, 0.45f, 1}, {0, 1, -2})
        .transform()
        .set_local_scale({3, 3, 0.5f});
    frames(2);
    const RgbaImage on = draw();
    keep(on, "outline_on");
    // The scene stays as it is and only the component is disabled, so the magenta that disappears
    // can be put down to the outline alone.
    outline.set_enabled(false);
    frames(1);
    const RgbaImage off = draw();
    keep(off, "outline_off");
    EXPECT_GT(count_near(on, {1, 0, 1, 1}), 200);
    EXPECT_EQ(count_near(off, {1, 0, 1, 1}), 0);
}

// Three characters side by side, looked at from the front.
void stage(GlSceneTest& t, Engine& e, const char* left, const char* middle, const char* right) {
    (void)t;
    GameObject& cam = e.create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 1.4f, -5.5f});
    cam.transform().look_at({0, 0.9f, 0});
    cam.add_component<Camera>();
    GameObject& sun = e.create_object("sun");
    sun.transform().set_euler_angles({50, 30, 0});
    sun.add_component<Light>();
    GameObject& ground = e.create_object("ground");
    ground.add_component<MeshRenderer>(Mesh::plane(40, 40), Material::create({0.85f, 0.78f, 0.62f, 1}));
    const char* states[] = {left, middle, right};
    for (int i = 0; i < 3; ++i) {
        GameObject& c = e.create_object("contestant");
        // Places the three at x = -1.3, 0 and 1.3, one to each third of the picture, which the
        // caller's bands rely on.
        c.transform().set_position({-1.3f + 1.3f * static_cast<float>(i), 0, 0});
        c.transform().set_euler_angles({0, 180, 0});
        // The look depends on the position alone, never on the state, so two stagings differ in
        // pose and not in clothing or build.
        build_character(e, c, CharacterLook::contestant(40 + i));
        // Relies on build_character having put an Animator on the object itself. The state starts
        // before any frame has run, so equal frame counts leave equal states at the same moment.
        c.get_component<Animator>()->play(states[i]);
    }
}

TEST_F(GlSceneTest, ThreeCharactersInDifferentStatesDifferWhereThePosesDiffer) {
    stage(*this, *engine, "idle3", "idle3", "idle3");
    frames(30);
    const RgbaImage same = draw();
    keep(same, "three_idle");
    fresh_engine();
    stage(*this, *engine, "idle3", "die2", "win");
    // As many frames as in the first run: the left character's idle has to be at the same point
    // for its third to match almost exactly.
    frames(30);
    const RgbaImage posed = draw();
    keep(posed, "three_states");
    const int band = k_width / 3;
    // The last 20 columns before the middle third are left out, since the falling figure next door
    // could reach into them.
    EXPECT_LT(changed_share(same, posed, 0, band - 20), 0.002f) << "the left one kept its pose";
    EXPECT_GT(changed_share(same, posed, band, 2 * band), 0.03f) << "the middle one fell";
    EXPECT_GT(changed_share(same, posed, 2 * band, k_width), 0.03f) << "the right one jumps for joy";
}

TEST_F(GlSceneTest, AWideScreenKeepsRoundThingsRound) {
    std::string why;
    auto wide = OffscreenGl::create(480, 270, &why);
    ASSERT_TRUE(wide) << why;
    fresh_engine();
    // Has to agree with the size of the target made above, or the picture's proportions would not
    // be those of the surface it is drawn on.
    engine->set_screen_size({480, 270});
    add_camera({0, 0, -5}, {0, 0, 0});
    add_mesh("ball", Mesh::sphere(0.5f, 32, 16), glowing({1, 1, 1, 1}), {0, 0, 0});
    Camera::main(*engine)->background = {0, 0, 0, 1};
    // Must come before render(), which draws into whatever target is current; the picture is then
    // captured from this same target.
    wide->bind();
    engine->render();
    const RgbaImage img = wide->capture();
    keep(img, "wide_ball");
    // The bounds start inside out, so a picture without a ball leaves max_x at -1 and min_x at 480
    // and stops at the ASSERT below instead of comparing meaningless extents.
    int min_x = img.width, max_x = -1, min_y = img.height, max_y = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Half brightness parts the white ball from the black background, and one channel is
            // enough because both are grey.
            if (img.at(x, y)[0] > 128) {
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
        }
    }
    ASSERT_GT(max_x, min_x);
    // Two pixels allow for rounding at the edges. A projection that ignored the 16:9 shape would
    // stretch the ball to about 1.78 times its height, far beyond that.
    EXPECT_NEAR(max_x - min_x, max_y - min_y, 2);
    // The wide target was made current above, so the fixture's own is put back for whatever draws
    // next.
    s_gl->bind();
}

TEST_F(GlSceneTest, DollParticlesAndLaserAllReachTheScreen) {
    add_camera({0, 3, -9}, {0, 2.5f, 2});
    add_sun();
    add_mesh("ground", Mesh::plane(60, 60), {0.62f, 0.80f, 0.45f, 1}, {0, 0, 0});
    GameObject& doll = engine->create_object("doll");
    doll.transform().set_position({0, 0, 6});
    doll.transform().set_euler_angles({0, 180, 0});
    build_doll(*engine, doll, 5.0f);
    GameObject& laser = engine->create_object("laser");
    LineRenderer& line = laser.add_component<LineRenderer>();
    line.color = {1, 0, 0, 1};
    line.width = 0.06f;
    line.set_position(0, {-2, 0.5f, 0});
    // Runs from near the ground on the left up to the doll's x and z at height 4.2, crossing open
    // picture where its red can be counted.
    line.set_position(1, {0, 4.2f, 6});
    GameObject& confetti = engine->create_object("confetti");
    confetti.transform().set_position({2, 0.2f, 0});
    confetti.add_component<ParticleSystem>().settings = ParticleSettings::confetti();
    GameObject& glass = engine->create_object("shards");
    glass.transform().set_position({-2, 2, 2});
    glass.add_component<ParticleSystem>().settings = ParticleSettings::glass_shards();
    frames(20);
    const RgbaImage img = draw();
    keep(img, "doll_effects");
    // A wide tolerance, because sunlight and shade move the dress away from its plain colour; the
    // laser below gets a tighter one.
    EXPECT_GT(count_near(img, {1, 0.52f, 0.08f, 1}, 90), 500) << "the orange dress";
    EXPECT_GT(count_near(img, {1, 0, 0, 1}, 30), 40) << "the laser";
    const RenderStats stats = engine->system<RenderSystem>().last_stats();
    // The statistics are those of the last render, so they are read straight after draw(). The
    // lower bound catches a scene that was mostly skipped, the upper one a renderer that issues a
    // call for every small piece.
    EXPECT_GT(stats.draw_calls, 3u);
    EXPECT_LT(stats.draw_calls, 40u) << "instancing keeps the draw calls few";
}

// Each character's bones take 33 of a bone-texture row's 1024 texels (three a bone): a crowd this
// size reads bones from three rows, one body's bone straddling the first two, and every body
// must still stand where its object is.
TEST_F(GlSceneTest, ACrowdWhoseBonesFillSeveralRowsDrawsEveryBodyInItsPlace) {
    // Looks almost straight down. The small step in z keeps the view direction from being parallel
    // to the up axis, where a look-at rotation is undefined.
    add_camera({0, 24, -0.01f}, {0, 0, 0});
    add_sun();
    // With a black background and no ground, any pixel that is not nearly black belongs to a body.
    Camera::main(*engine)->background = {0, 0, 0, 1};
    std::vector<Vec3> places;
    // 64 bodies of 33 texels need 2112, just more than the 2048 of two rows. A grid of 8 by 7
    // would need 1848 and no longer reach the third row. Packed in order, body 31 (from 0) starts
    // at texel 1023, the last of the first row.
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            // 1.5 units apart and centred on the origin: column 0 stands at -5.25, column 7 at
            // 5.25.
            const Vec3 at{-5.25f + 1.5f * static_cast<float>(col), 0,
                          -5.25f + 1.5f * static_cast<float>(row)};
            GameObject& c = engine->create_object("contestant");
            c.transform().set_position(at);
            build_character(*engine, c, CharacterLook::contestant(row * 8 + col));
            places.push_back(at);
        }
    }
    frames(2);
    const RgbaImage img = draw();
    keep(img, "crowd_rows");
    int missing = 0;
    for (const Vec3& at : places) {
        // Seen from above, the head hides the middle of the body.
        const Vec3 px = Camera::main(*engine)->world_to_screen_point(at + Vec3{0, 1.0f, 0});
        const std::uint8_t* p = img.at(static_cast<int>(px.x), k_height - 1 - static_cast<int>(px.y));
        // Three channels that add up to less than 30 of 765 count as background; the stray check
        // below uses the same limit.
        missing += p[0] + p[1] + p[2] < 30 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0) << "of " << places.size() << " bodies";
    // And nothing of a body strays from its place: bones read from the wrong texels throw
    // limbs across the picture while the head may still sit where it should.
    std::vector<Vec2> on_screen;
    for (const Vec3& at : places) {
        const Vec3 px = Camera::main(*engine)->world_to_screen_point(at);
        on_screen.emplace_back(px.x, static_cast<float>(k_height - 1) - px.y);
    }
    // Places 0 and 1 are neighbours in one row, so half their distance makes circles that touch
    // without overlapping; a lit pixel outside all of them is far from every body.
    const float reach = 0.5f * glm::distance(on_screen[0], on_screen[1]);
    int lit = 0;
    int stray = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = img.at(x, y);
            if (p[0] + p[1] + p[2] < 30) {
                continue;
            }
            ++lit;
            bool near = false;
            for (const Vec2& c : on_screen) {
                near = near || glm::distance(c, Vec2(static_cast<float>(x), static_cast<float>(y))) < reach;
            }
            stray += near ? 0 : 1;
        }
    }
    // At least 20 lit pixels a body on average, so that the share of strays below is not taken
    // from a nearly empty picture.
    EXPECT_GT(lit, 64 * 20);
    EXPECT_LT(stray, lit / 100) << "of " << lit << " lit pixels lie away from every body";
    EXPECT_GT(engine->system<RenderSystem>().last_stats().triangles, 64u * 100u);
}

// The world drawn small takes a corner of a target kept at the screen's size. After a frame at a
// larger scale, the rest of the target holds that frame's picture: a smaller world must show
// none of it, and must look exactly as when drawn at that scale first.
TEST_F(GlSceneTest, AWorldDrawnSmallAfterALargerScaleLooksAsWhenDrawnSmallFirst) {
    // Captures by reference, so a call after fresh_engine() fills the new engine. Only the
    // background varies between calls.
    auto build = [&](const Color& background) {
        add_camera({0, 2, -6}, {0, 1, 0});
        add_sun();
        Camera::main(*engine)->background = background;
        add_mesh("box", Mesh::unit_box(), {0.9f, 0.2f, 0.1f, 1}, {0.5f, 1, 0});
        add_mesh("ball", Mesh::sphere(0.6f, 16, 8), {0.1f, 0.4f, 0.9f, 1}, {-1, 0.5f, 1});
    };
    // A pointer rather than a reference, because it has to be aimed at the second engine's system
    // later.
    RenderSystem* render = &engine->system<RenderSystem>();
    build({0.1f, 0.1f, 0.1f, 1});
    render->set_world_scale(0.5f);
    const RgbaImage first = draw();
    keep(first, "scale_half_first");

    fresh_engine();
    render = &engine->system<RenderSystem>();
    build({1, 1, 1, 1});
    render->set_world_scale(0.8f);
    const RgbaImage larger = draw();
    // Back to the first run's grey with the scene otherwise unchanged, so any white in the next
    // picture can only be left over from the larger frame.
    Camera::main(*engine)->background = {0.1f, 0.1f, 0.1f, 1};
    render->set_world_scale(0.5f);
    const RgbaImage after = draw();
    keep(after, "scale_half_after");

    ASSERT_EQ(first.pixels.size(), after.pixels.size());
    // Guards the comparison that follows: had the frame in between looked like the first, equal
    // pictures would prove nothing about leftovers.
    EXPECT_GT(changed_share(first, larger, 0, k_width), 0.5f) << "the white frame between differs";
    EXPECT_EQ(changed_share(first, after, 0, k_width), 0.0f);
    // The raw bytes are compared as well, which leaves no room for a tolerance.
    EXPECT_TRUE(first.pixels == after.pixels) << "the same scale gives the same picture";
    EXPECT_EQ(count_near(after, {1, 1, 1, 1}, 30), 0) << "nothing of the white frame shows";
}

}  // namespace
}  // namespace pp
