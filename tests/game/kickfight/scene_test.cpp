/*
 * Checks the kick-fight scene as it is built, then what shows and sounds when health or kicking
 * changes: bars, body jolts, thuds and the kick button. Those tests write a health image, a
 * transform or an input directly, run a frame or more, and read what the frames made of it. The
 * fixture gives each test its own scene, with the first clock tick already played. The last test
 * runs long fights under several seeds and keeps the worst positions reached.
 */
#include <set>

#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "game/kickfight/KickButton.h"
#include "kickfight_fixture.h"

namespace pp {
namespace {

using testing::KickFightTest;

TEST_F(KickFightTest, TheArenaHoldsTheShellThePlayerAndTwelveDistinctFightersAtFullHealth) {
    EXPECT_EQ(engine.active_scene_index(), 2);
    EXPECT_FLOAT_EQ(ui().t, 65.0f);
    for (const char* name : {"btnstart2", "kicking", "joystick", "looseobj", "wineffet", "winpanel",
                             "losepanel", "nextlvl", "btn_retry", "timershow", "howto"}) {
        int found = 0;
        for (GameObject* g : engine.all_objects()) {
            // The comparison adds 0 or 1, so the count exposes a duplicate name as well as a
            // missing one.
            found += g->name() == name;
        }
        EXPECT_EQ(found, 1) << name;
    }
    EXPECT_TRUE(ui().bloodeefect);
    EXPECT_NE(player().img.get(), nullptr);
    EXPECT_EQ(player().img.get(), HealthBar::image_of(player().game_object()));
    EXPECT_TRUE(player().game_object().compare_tag("Player"));
    EXPECT_NE(player().thisRigidbody.get(), nullptr);
    // Equal names collapse in the set, so a size of 12 at the end means twelve different names.
    std::set<std::string> names;
    for (lvl2playerAi* ai : fighters()) {
        GameObject& g = ai->game_object();
        EXPECT_TRUE(g.compare_tag("Player"));
        names.insert(g.name());
        // Stops the test here on null, because the next line dereferences the image.
        ASSERT_NE(ai->img.get(), nullptr) << g.name();
        EXPECT_EQ(ai->img->fill_amount(), 1.0f);
        const NavMeshAgent* agent = g.get_component<NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_GE(agent->radius(), 0.35f);
        EXPECT_LE(agent->radius(), 0.4f);
        EXPECT_LE(agent->stopping_distance(), 1.0f);
        EXPECT_TRUE(agent->is_on_nav_mesh()) << g.name();
        EXPECT_EQ(state(*ai).substr(0, 4), "idle");
    }
    EXPECT_EQ(names.size(), 12u);
    // The fighters carry the same tag as the player, so the search finds 12 + 1 objects; the tag
    // alone does not tell them apart.
    EXPECT_EQ(GameObject::find_with_tag("Player").size(), 13u);
}

TEST_F(KickFightTest, NothingMovesBeforeTheStartButton) {
    std::vector<Vec3> before;
    for (lvl2playerAi* ai : fighters()) {
        before.push_back(ai->transform().position());
    }
    simulate(3.0);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The fighters are looked up again on each pass, so index i pairs with the saved position
        // only while the search keeps its order and count.
        EXPECT_LT(glm::distance(before[i], fighters()[i]->transform().position()), 1e-3f);
    }
    EXPECT_EQ(ui().t, 65.0f);
}

TEST_F(KickFightTest, TheKickButtonShowsWhileKickingIsOn) {
    start_level();
    const KickButton* look = engine.find_object_of_type<KickButton>();
    ASSERT_NE(look, nullptr);
    frames(1);
    EXPECT_FALSE(look->shows_kicking());
    EXPECT_EQ(look->caption->text, "KICK");
    press("kicking");
    frames(1);
    EXPECT_TRUE(look->shows_kicking());
    EXPECT_EQ(look->caption->text, "KICKING");
    stick(1.0f, 0.0f);
    // Two frames last about 0.033 s, longer than one 0.02 s physics step, so at least one step
    // sees the stick and ends the kicking.
    frames(2);
    EXPECT_FALSE(look->shows_kicking());
}

// The bar over a head draws the health image's fill, faces the camera, and empties out of sight.
TEST_F(KickFightTest, TheBarOverTheHeadShowsTheHealthFacingTheCamera) {
    GameObject& f = fighter("fighter2").game_object();
    GameObject& bar = *f.transform().child(1);
    GameObject& fill = *bar.transform().child(1)->transform().child(0);
    set_health(fighter("fighter2"), 0.5f);
    frames(1);
    const float full = bar.get_component<HealthBar>()->width;
    EXPECT_NEAR(fill.transform().local_scale().x, 0.5f * full, 1e-4f);
    // Scaling works about the centre, so the fill must also shift: at half health its centre is at
    // -0.25 and its half width 0.25, which keeps the left end at -0.5 of the full width.
    EXPECT_NEAR(fill.transform().local_position().x, -0.25f * full, 1e-4f);  // grows from the left end
    const Vec3 to_camera = Camera::main()->transform().forward();
    EXPECT_GT(glm::dot(bar.transform().forward(), to_camera), 0.999f);
    EXPECT_TRUE(fill.active_self());
    set_health(fighter("fighter2"), 0.0f);
    frames(1);
    // An empty bar switches its fill object off instead of leaving it drawn at zero width.
    EXPECT_FALSE(fill.active_self());
}

// What the bar and the body are set to follows every change of what they are set from: the camera
// turning, the fighter turning, the body turned by something else, the fill's renderer replaced.
TEST_F(KickFightTest, TheBarAndTheBodyFollowEveryChangeOfWhatTheyAreSetFrom) {
    GameObject& f = fighter("fighter2").game_object();
    GameObject& bar = *f.transform().child(1);
    GameObject& body = *f.transform().child(0);
    GameObject& fill = *bar.transform().child(1)->transform().child(0);
    frames(3);
    // Reads both directions anew at each call; a dot product above 0.9999 allows less than one
    // degree between them.
    auto faces_camera = [&] {
        return glm::dot(bar.transform().forward(), Camera::main()->transform().forward()) > 0.9999f;
    };
    const Quat upright = body.transform().local_rotation();
    ASSERT_TRUE(faces_camera());

    Transform& cam = Camera::main()->transform();
    cam.set_euler_angles(cam.euler_angles() + Vec3{-20.0f, 15.0f, 0.0f});
    frames(1);
    EXPECT_TRUE(faces_camera()) << "camera turned";
    // The bar is a child of the fighter and turns along with it, so its local rotation has to
    // change to keep facing the camera.
    f.transform().set_euler_angles(f.transform().euler_angles() + Vec3{0.0f, 70.0f, 0.0f});
    frames(1);
    EXPECT_TRUE(faces_camera()) << "fighter turned";
    bar.transform().set_local_rotation(quat_from_euler(Vec3{0.0f, 45.0f, 0.0f}));
    frames(1);
    EXPECT_TRUE(faces_camera()) << "bar turned";

    body.transform().set_local_euler_angles(Vec3{30.0f, 0.0f, 0.0f});
    frames(1);
    // Exact equality holds because the rest rotation is put back whole within one frame, not eased
    // towards.
    EXPECT_EQ(body.transform().local_rotation(), upright) << "body turned";
    // A drop from 1.0 to 0.9 counts as a hit and tilts the body. Four frames later it must be over
    // 2.5 degrees off the fighter's forward, and 30 frames after that exactly at rest again.
    set_health(fighter("fighter2"), 0.9f);
    frames(4);
    EXPECT_LT(glm::dot(body.transform().forward(), f.transform().forward()), 0.999f) << "jolted";
    frames(30);
    EXPECT_EQ(body.transform().local_rotation(), upright) << "jolt over";

    set_health(fighter("fighter2"), 0.2f);
    frames(1);
    // Copied by value, so the colour outlives the renderer destroyed on the next line.
    const Color reddish = fill.get_component<MeshRenderer>()->material().color;
    engine.destroy(*fill.get_component<MeshRenderer>());
    // Runs a frame while the fill has no renderer, which the bar must get through before the new
    // one arrives.
    frames(1);
    // The new material starts blue, so it can match the low-health colour only if the bar paints
    // it again.
    auto& fresh =
        fill.add_component<MeshRenderer>(Mesh::unit_box(), Material::create(Color{0.0f, 0.0f, 1.0f, 1.0f}));
    frames(1);
    EXPECT_EQ(fresh.material().color, reddish) << "renderer replaced";
}

// Every hit thuds: loud on the player and for the player's kicks, soft between computer fighters.
TEST_F(KickFightTest, HitsThudLouderWhenThePlayerIsInThem) {
    auto last_thud = [&] {
        // No volume is negative, so -1 fails the checks below when no thud has started; otherwise
        // the last match in the history wins.
        float volume = -1.0f;
        for (const auto& r : audio().history()) {
            if (r.started && r.clip == "kick")
                volume = r.volume;
        }
        return volume;
    };
    frames(1);
    set_health(fighter("fighter5"), 0.98f);
    frames(1);
    EXPECT_NEAR(last_thud(), 0.3f, 1e-4f);
    // A fighter's thud goes by the size of the drop: 0.1, what one player's kick takes, is loud,
    // while 0.02 and 0.01 are soft. On the player even 0.01 is loud.
    set_health(fighter("fighter5"), 0.88f);
    frames(1);
    EXPECT_NEAR(last_thud(), 1.0f, 1e-4f);
    set_health(fighter("fighter5"), 0.87f);
    frames(1);
    EXPECT_NEAR(last_thud(), 0.3f, 1e-4f);
    set_health(player(), 0.99f);
    frames(1);
    EXPECT_NEAR(last_thud(), 1.0f, 1e-4f);
    const int before = plays("kick");
    frames(10);
    EXPECT_EQ(plays("kick"), before);  // nothing without a hit
}

TEST_F(KickFightTest, TheSpaceKeyKicksLikeTheButton) {
    start_level();
    InputEvent down;
    down.kind = InputEvent::Kind::Key;
    down.key = "space";
    down.down = true;
    engine.input().push(down);
    frames(1);
    ticks(2);  // the step that takes the key, then the tick after it
    EXPECT_TRUE(player().stay);
}

// A whole fight with a player who stands still: every fighter stays on the sand inside the walls,
// whatever the crowd does, and the player is never shoved about.
class WholeFight : public KickFightTest, public ::testing::WithParamInterface<int> {
  protected:
    // The test parameter becomes the fixture's random seed, so each instance plays a different but
    // repeatable fight.
    WholeFight() : KickFightTest(12, static_cast<std::uint64_t>(GetParam())) {}
};

TEST_P(WholeFight, NoFighterLeavesTheArenaOrSinks) {
    start_level();
    const Vec3 start = player().transform().position();
    float worst_out = 0.0f;
    float low = 0.0f;
    float high = 0.0f;
    // 2400 frames make 40 seconds, less than the 65 on the countdown, so time does not run out
    // during the loop.
    for (int i = 0; i < 60 * 40; ++i) {
        frames(1);
        // Searched again every frame because beaten fighters are destroyed during the fight, and a
        // kept pointer would dangle.
        for (GameObject* g : GameObject::find_with_tag("Player")) {
            const Vec3 p = g->transform().position();
            // Holds the largest overshoot past the walls at 9 and 12. Starting from 0, it ignores
            // positions inside: x = 8.5 gives -0.5 and changes nothing, x = -9.2 gives 0.2 and
            // fails the test.
            worst_out = std::max({worst_out, std::fabs(p.x) - 9.0f, std::fabs(p.z) - 12.0f});
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    }
    EXPECT_LE(worst_out, 0.0f);
    EXPECT_GT(low, -0.05f);  // the mesh lies a fraction of a cell above the sand
    EXPECT_LT(high, 0.05f);
    // Compares only the first and last positions, so a shove that was undone in between would not
    // show.
    EXPECT_LT(glm::distance(start, player().transform().position()), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeFight, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             // Gives the instances readable names, Seed1 to Seed3; GoogleTest
                             // needs them unique and free of punctuation.
                             return "Seed" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace pp
