/*
 * Loads game scenes one at a time at phone screen sizes and checks, in pixels with y growing
 * upwards, that HUD elements keep clear of each other, of the player and of the bottom banner.
 * Tables of levels or days are crossed with screens, and each pair becomes one gtest parameter.
 * The fixtures' constructors set the size, load the scene and run a frame or two, so test bodies
 * begin with a laid-out scene. Checks for cover and framing return the offenders' names, so
 * comparing with an empty list prints the culprits.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "scenes/dalgona_scene.h"
#include "scenes/finalduel_scene.h"
#include "scenes/glassbridge_scene.h"
#include "scenes/guard_day1_scene.h"
#include "scenes/guard_day2_scene.h"
#include "scenes/guard_day3_scene.h"
#include "scenes/kickfight_scene.h"
#include "scenes/marbles_scene.h"
#include "scenes/redlight_scene.h"
#include "scenes/tugofwar_scene.h"
#include "services/ad_network.h"
#include "support/level_game.h"

namespace pp {
namespace {

using testing::LevelGame;

// One level as a player meets it: how it starts, who the player is, and its controls in play.
struct LevelCase {
    // Forms the first half of the gtest case name and is also handed to load_alone, so it must be
    // unique and hold nothing but letters, digits and underscores.
    const char* name;
    int scene;
    std::function<void(Engine&)> build;
    // Plays the level from its first frame into play.
    std::function<void(LevelGame&)> start;
    const char* player;  // null where the camera looks over the player's shoulder
    std::vector<const char*> controls;
};

struct ScreenCase {
    const char* name;
    Vec2 size;
};

struct LayoutCase {
    LevelCase level;
    ScreenCase screen;
};

// gtest finds PrintTo through the argument's namespace and uses it in failure messages; without it
// the case would come out as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.level.name << " at " << c.screen.name;
}

// A tap at a share of the screen, as a finger does it.
void tap_at(LevelGame& g, Vec2 share) {
    // Fractions of width and height let one table entry fit each screen size: {0.5, 0.3} on
    // 1080x1920 is the pixel (540, 576).
    g.tap_pixels(share * g.engine.screen_size());
}

std::vector<LevelCase> levels() {
    return {
        {"RedLight",
         1,
         [](Engine& e) { build_redlight_scene(e); },
         [](LevelGame& g) { g.press("Okay"); },
         "player",
         {"joystick"}},
        {"KickFight",
         2,
         [](Engine& e) { build_kickfight_scene(e); },
         [](LevelGame& g) { g.press("btnstart2"); },
         "player",
         {"joystick", "kicking"}},
        {"TugOfWar",
         3,
         [](Engine& e) { build_tugofwar_scene(e); },
         [](LevelGame& g) { g.press("btn_start"); },
         "player5",
         {}},
        {"GlassBridge",
         4,
         [](Engine& e) { build_glassbridge_scene(e); },
         [](LevelGame& g) {
             // The start panel comes after the preview.
             ASSERT_TRUE(g.run_until([&] { return LevelGame::shown(g.ui().startpanel); }, 15.0));
             // A failed ASSERT returns from this lambda alone, so after a timeout the button is
             // not pressed but the test body still runs on.
             g.press("btn_start");
         },
         "player",
         {}},
        {"Dalgona",
         5,
         [](Engine& e) { build_dalgona_scene(e); },
         [](LevelGame& g) {
             tap_at(g, Vec2{0.31f, 0.54f});
             g.simulate(2.0);
         },
         nullptr,
         {"btn_start_game"}},
        {"Marbles",
         6,
         [](Engine& e) { build_marbles_scene(e); },
         [](LevelGame& g) { g.press("btnstartlvl5"); },
         nullptr,
         {"multicoins"}},
        {"FinalDuel",
         7,
         [](Engine& e) { build_finalduel_scene(e); },
         [](LevelGame& g) {
             tap_at(g, Vec2{0.5f, 0.3f});
         },
         "player",
         {}},
    };
}

std::vector<LayoutCase> cases() {
    // All three screens have the same 9:16 shape, so they vary the scale of the layout and not its
    // proportions.
    const ScreenCase screens[] = {{"Phone540x960", {540.0f, 960.0f}},
                                  {"Phone720x1280", {720.0f, 1280.0f}},
                                  {"Phone1080x1920", {1080.0f, 1920.0f}}};
    std::vector<LayoutCase> out;
    for (const LevelCase& l : levels()) {
        for (const ScreenCase& s : screens) {
            out.push_back(LayoutCase{l, s});
        }
    }
    return out;
}

// Gives names such as RedLight_Phone540x960. The leading :: reaches gtest's namespace, as plain
// testing inside pp is the project's own.
std::string case_name(const ::testing::TestParamInfo<LayoutCase>& p) {
    return std::string(p.param.level.name) + "_" + p.param.screen.name;
}

// Every level's HUD on screens of three sizes: what the player must see and touch stays clear.
class LevelHudLayout : public ::testing::TestWithParam<LayoutCase>, public LevelGame {
  protected:
    LevelHudLayout() : LevelGame(5) {
        // The size is set ahead of loading, so the scene is at the size under test from its first
        // frame.
        engine.set_screen_size(GetParam().screen.size);
        testing::load_alone(engine, GetParam().level.scene, GetParam().level.name, GetParam().level.build,
                            GetParam().level.scene - 1);
        frames(2);
    }

    // Runs the level's own start steps, then gives the scene a second before anything is measured.
    // The constructor leaves this to the tests, because two of them look at the HUD before the
    // start.
    void start_level() {
        GetParam().level.start(*this);
        simulate(1.0);
    }

    std::optional<UiRect> rect(const std::string& name) {
        GameObject* g = engine.find_by_name(name);
        return g && g->active_in_hierarchy() ? ui_screen_rect(engine, *g) : std::nullopt;
    }
    static bool overlap(const UiRect& a, const UiRect& b) {
        // Strict comparisons let rectangles share an edge without overlapping: with x ranges 0 to
        // 100 and 100 to 150, the test 100 < 100 fails.
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
    static bool under(const GameObject& g, const std::string& ancestor) {
        // The walk begins at the object itself, so an element that bears the name counts as under
        // it.
        for (const GameObject* at = &g; at; at = at->transform().parent()) {
            if (at->name() == ancestor) {
                return true;
            }
        }
        return false;
    }
    // Height of the bottom banner in pixels, which is also the y of its top edge because y starts
    // at the bottom. The ad height is taken in units of a 1080x1920 layout and scaled by the
    // tighter axis: 540x960 gives min(0.5, 0.5) = 0.5, so a height of 100 would cover 50 px.
    float banner_top() const {
        const Vec2 s = GetParam().screen.size;
        const float scale = std::min(s.x / 1080.0f, s.y / 1920.0f);
        return static_cast<float>(
                   AdSize::anchored_adaptive_for_current_orientation(AdSize::k_full_width).height) *
               scale;
    }
    // What shows on the screen, shades of whole panels left out (they are meant to cover it all).
    std::vector<UiElement> shown_elements(const std::string& except) {
        const Vec2 screen = GetParam().screen.size;
        std::vector<UiElement> out;
        for (const UiElement& e : collect_ui_elements(engine)) {
            // The whole subtree of `except` is skipped, or the button's and the tag's own parts
            // would be reported as covering them.
            if (!e.object->active_in_hierarchy() || under(*e.object, except)) {
                continue;
            }
            const Text* t = e.object->get_component<Text>();
            const Image* i = e.object->get_component<Image>();
            // Text counts when it is not empty, an image when its alpha is above 0.05, since a
            // fainter one hides next to nothing.
            const bool shows = (t && !t->text.empty()) || (i && i->color.a > 0.05f);
            const Vec2 size = e.rect.size();
            // Size alone decides what is a shade: 540x960 is 518400 square pixels, so an element
            // of 259200 or more is dropped.
            if (shows && size.x * size.y < 0.5f * screen.x * screen.y) {
                out.push_back(e);
            }
        }
        return out;
    }
    std::vector<std::string> over_the_pause_button() {
        const auto pause = rect("btn_pause");
        // ASSERT cannot be used in a function that returns a value. With no button the list stays
        // empty, and it is this line that fails the test.
        EXPECT_TRUE(pause.has_value()) << "no pause button";
        std::vector<std::string> over;
        for (const UiElement& e : shown_elements("btn_pause")) {
            if (pause && overlap(e.rect, *pause)) {
                over.push_back(e.object->name());
            }
        }
        return over;
    }
    // The player's middle line from the ankles to the head, on the screen.
    std::vector<Vec2> player_on_screen() {
        std::vector<Vec2> out;
        const char* name = GetParam().level.player;
        GameObject* p = name ? engine.find_by_name(name) : nullptr;
        if (!p) {
            return out;
        }
        // Heights above the player's position, lowest first. The order matters, because the tag
        // check takes the last point as the head.
        for (const float h : {0.2f, 0.9f, 1.6f}) {
            const Vec3 s =
                Camera::main(engine)->world_to_screen_point(p->transform().position() + Vec3{0, h, 0});
            out.push_back(Vec2{s.x, s.y});
        }
        return out;
    }
    std::vector<std::string> over_the_player() {
        std::vector<std::string> over;
        const auto points = player_on_screen();
        for (const UiElement& e : shown_elements("you_tag_area")) {
            for (const Vec2& p : points) {
                if (e.rect.contains(p)) {
                    over.push_back(e.object->name());
                    break;
                }
            }
        }
        return over;
    }
};

TEST_P(LevelHudLayout, NothingCoversThePauseButtonFromTheStartToTheEndOfPlay) {
    EXPECT_EQ(over_the_pause_button(), std::vector<std::string>{}) << "at the start";
    start_level();
    EXPECT_EQ(over_the_pause_button(), std::vector<std::string>{}) << "in play";
    simulate(4.0);
    EXPECT_EQ(over_the_pause_button(), std::vector<std::string>{}) << "later in play";
}

TEST_P(LevelHudLayout, TheControlsStayOnTheScreenAboveTheBottomBanner) {
    const Vec2 screen = GetParam().screen.size;
    // ASSERT ends the lambda alone, so one missing control does not stop the checks of the rest.
    auto check = [&](const std::string& name) {
        const auto r = rect(name);
        ASSERT_TRUE(r.has_value()) << name << " is not shown";
        // The lower edge needs at least 4 px of room above the banner; the other three sides may
        // touch the edge of the screen.
        EXPECT_GE(r->min.y, banner_top() + 4.0f) << name << " reaches down to " << r->min.y << " px";
        EXPECT_GE(r->min.x, 0.0f) << name;
        EXPECT_LE(r->max.x, screen.x) << name;
        EXPECT_LE(r->max.y, screen.y) << name;
    };
    // Whatever starts the level, before it starts.
    for (const char* name : {"btnstart2", "btnstartlvl5", "tap_hint", "Okay"}) {
        // One list serves all levels, so a name that is not on the screen is passed over here,
        // while a missing control in play is a failure.
        if (rect(name)) {
            check(name);
        }
    }
    start_level();
    for (const char* name : GetParam().level.controls) {
        check(name);
    }
}

TEST_P(LevelHudLayout, ThePlayerIsInClearViewAndMarkedAsYou) {
    if (!GetParam().level.player) {
        // Dalgona and Marbles have a null player, so the test ends here for them and is reported
        // as skipped.
        GTEST_SKIP() << "the camera looks over the player's shoulder";
    }
    start_level();
    const Vec2 screen = GetParam().screen.size;
    const auto points = player_on_screen();
    ASSERT_FALSE(points.empty());
    for (const Vec2& p : points) {
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, screen.x);
        EXPECT_GT(p.y, banner_top()) << "the player is under the banner";
        EXPECT_LT(p.y, screen.y);
    }
    EXPECT_EQ(over_the_player(), std::vector<std::string>{});
    // The tag stands right over the head.
    const auto tag = rect("you_tag");
    ASSERT_TRUE(tag.has_value()) << "no YOU tag in play";
    const Vec2 head = points.back();
    // The tag may be off sideways by a tenth of the width, and its lower edge must lie above the
    // head by less than a quarter of the height: at 540x960, 54 px and 240 px.
    EXPECT_NEAR(tag->center().x, head.x, 0.1f * screen.x);
    EXPECT_GT(tag->min.y, head.y);
    EXPECT_LT(tag->min.y, head.y + 0.25f * screen.y);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelHudLayout, ::testing::ValuesIn(cases()), case_name);

// The tug of war's camera keeps both teams of nine in the picture wherever the rope has slid to.
class TugOfWarFraming : public ::testing::TestWithParam<ScreenCase>, public LevelGame {
  protected:
    TugOfWarFraming() : LevelGame(5) {
        engine.set_screen_size(GetParam().size);
        testing::load_alone(
            engine, 3, "tugofwar", [](Engine& e) { build_tugofwar_scene(e); }, 2);
        frames(2);
    }
    std::vector<std::string> off_screen() {
        std::vector<std::string> out;
        const Vec2 screen = GetParam().size;
        for (int i = 1; i <= 9; ++i) {
            for (const char* team : {"player", "enemy"}) {
                const std::string name = team + std::to_string(i);
                GameObject* g = engine.find_by_name(name);
                const Vec3 s = Camera::main(engine)->world_to_screen_point(g->transform().position() +
                                                                           Vec3{0.0f, 1.0f, 0.0f});
                // Depth is tested along with the pixels, because a point behind the camera can
                // still project to coordinates inside the screen.
                if (s.z <= 0.0f || s.x < 0.0f || s.x > screen.x || s.y < 0.0f || s.y > screen.y) {
                    out.push_back(name);
                }
            }
        }
        return out;
    }
};

TEST_P(TugOfWarFraming, BothTeamsStayInThePictureAsTheRopeSlides) {
    EXPECT_EQ(off_screen(), std::vector<std::string>{}) << "at the start";
    GameObject* rope = engine.find_by_name("Level_3_Conroller");
    ASSERT_NE(rope, nullptr);
    for (const float z : {-6.0f, 6.0f}) {
        rope->transform().set_position(Vec3{0.0f, 0.0f, z});
        // The rope jumps to its new place at once; three seconds let the scene respond before the
        // fighters are measured.
        simulate(3.0);
        EXPECT_EQ(off_screen(), std::vector<std::string>{}) << "with the rope at z = " << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TugOfWarFraming,
                         ::testing::Values(ScreenCase{"Phone540x960", {540.0f, 960.0f}},
                                           ScreenCase{"Phone1080x1920", {1080.0f, 1920.0f}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& p) {
                             return std::string(p.param.name);
                         });

// The guard days' tallies: the day label, the loser window or count, the waiting line and the
// pause button never share a pixel, on any screen.
struct GuardCase {
    const char* name;
    std::function<void(Engine&)> build;
    std::vector<const char*> tallies;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

// Finds an object under `root` by name, hidden ones too.
GameObject* find_under(GameObject* root, const std::string& name) {
    // A null root comes straight back as null, so a canvas that was not found ends in the caller's
    // assertion. The search is depth first and returns the first match, the root included.
    if (!root || root->name() == name) {
        return root;
    }
    for (GameObject* child : root->transform().children()) {
        if (GameObject* g = find_under(child, name)) {
            return g;
        }
    }
    return nullptr;
}

class GuardHudLayout : public ::testing::TestWithParam<std::tuple<GuardCase, ScreenCase>>, public LevelGame {
  protected:
    GuardHudLayout() : LevelGame(5) {
        engine.set_screen_size(std::get<1>(GetParam()).size);
        testing::load_alone(engine, 1, std::get<0>(GetParam()).name, std::get<0>(GetParam()).build);
        frames(1);
    }
};

TEST_P(GuardHudLayout, TheDayLabelTheTallyAndThePauseButtonKeepApart) {
    std::vector<std::pair<std::string, UiRect>> shown;
    std::vector<const char*> names = std::get<0>(GetParam()).tallies;
    names.insert(names.end(), {"Day", "btn_pause"});
    for (const char* name : names) {
        GameObject* g = find_under(engine.find_by_name("guardcanvas"), name);
        ASSERT_NE(g, nullptr) << name;
        g->set_active(true);  // all at once, as after a shot when the label comes back
        // Measured without asking whether it is active in the hierarchy: set_active turns on the
        // object itself and leaves its parents' own flags as they are.
        const auto r = ui_screen_rect(engine, *g);
        ASSERT_TRUE(r.has_value()) << name;
        shown.emplace_back(name, *r);
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        // Starting at a + 1 compares each pair once and never an element with itself: four names
        // make six pairs, the three of guard_day3 make three.
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            const UiRect& p = shown[a].second;
            const UiRect& q = shown[b].second;
            const bool overlap =
                p.min.x < q.max.x && q.min.x < p.max.x && p.min.y < q.max.y && q.min.y < p.max.y;
            EXPECT_FALSE(overlap) << shown[a].first << " and " << shown[b].first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Days, GuardHudLayout,
    ::testing::Combine(::testing::Values(GuardCase{"guard_day1",
                                                   [](Engine& e) { build_guard_day1_scene(e); },
                                                   {"RemainingWindow", "waiting_for_you"}},
                                         GuardCase{"guard_day2",
                                                   [](Engine& e) { build_guard_day2_scene(e); },
                                                   {"losers_left_back", "waiting_for_you"}},
                                         GuardCase{"guard_day3",
                                                   [](Engine& e) { build_guard_day3_scene(e); },
                                                   {"losers_left_back"}}),
                       ::testing::Values(ScreenCase{"Phone540x960", {540.0f, 960.0f}},
                                         ScreenCase{"Phone1080x1920", {1080.0f, 1920.0f}})),
    [](const ::testing::TestParamInfo<std::tuple<GuardCase, ScreenCase>>& p) {
        return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
    });

}  // namespace
}  // namespace pp
