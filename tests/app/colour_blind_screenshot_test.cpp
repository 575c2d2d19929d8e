#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/screenshot.h"
#include "support/run_game.h"

namespace pp {
namespace {

struct Rgb {
    int r, g, b;
};

constexpr Rgb to_rgb(float r, float g, float b) {
    return Rgb{static_cast<int>(r * 255.0f + 0.5f), static_cast<int>(g * 255.0f + 0.5f),
               static_cast<int>(b * 255.0f + 0.5f)};
}

// The palette's two safe colours: orange for stop, blue for go.
constexpr Rgb k_safe_stop = to_rgb(0.96f, 0.55f, 0.08f);
constexpr Rgb k_safe_go = to_rgb(0.15f, 0.45f, 0.98f);

// Pixels within `tolerance` of `c` on each channel, in the top `share` of the picture (the
// interface's bar; the lit world below has shirts of every colour).
int count_near(const Picture& pic, Rgb c, double share, int tolerance) {
    int n = 0;
    const int rows = static_cast<int>(pic.height * share);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const std::uint8_t* p = pic.at(x, y);
            n += std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
                         std::abs(p[2] - c.b) <= tolerance
                     ? 1
                     : 0;
        }
    }
    return n;
}

struct PaletteCase {
    const char* name;
    int scene;
    const char* script;
    double at;
    Rgb shown;  // the level's own stop or go colour, flat on the interface
    Rgb safe;   // what the colour-blind-safe palette draws instead
    double share = 0.12;
    int tolerance = 2;  // more in the world, where light and glow move the colour a little
};

const PaletteCase k_cases[] = {
    // The red light's gauge over the green phase, then the STOP lamp and its banner.
    {"RedLightGauge", 1, "0.5 press Okay\n", 3.0, to_rgb(0.9f, 0.15f, 0.2f), k_safe_stop},
    {"RedLightStopLamp", 1, "0.5 press Okay\n", 7.0, to_rgb(0.95f, 0.15f, 0.15f), k_safe_stop},
    {"RedLightGoLamp", 1, "0.5 press Okay\n", 14.0, to_rgb(0.15f, 0.85f, 0.3f), k_safe_go},
    // The safe glass of the guard's second day glows for a second after the start.
    {"GuardDay2SafeGlass", 9, "0.5 press TapToStart\n", 1.0, to_rgb(0.0f, 1.0f, 0.0f), k_safe_go, 1.0, 12},
    {"TugOfWarBar", 3, "0.5 press btn_start\n", 3.0, to_rgb(0.85f, 0.12f, 0.18f), k_safe_stop, 1.0},
};

class ColourBlindPalette : public ::testing::TestWithParam<PaletteCase> {};

// The same moment drawn with the setting off and on: the level's red or green is there only
// without it, the safe colour only with it.
TEST_P(ColourBlindPalette, TheSettingRedrawsTheSignalColours) {
    if (!testing::own_display()) {
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    }
    const PaletteCase& c = GetParam();
    testing::TempDir dir;
    const std::string script = dir.write("script.txt", c.script);
    Picture pics[2];
    for (int safe = 0; safe < 2; ++safe) {
        const std::string png = (dir.path() / ("shot" + std::to_string(safe) + ".png")).string();
        const auto r =
            testing::run_game({"--scene", std::to_string(c.scene), "--seed", "3", "--data",
                               (dir.path() / std::to_string(safe)).string(), "--set",
                               "pp.settings.safe_colours=" + std::to_string(safe), "--input", script,
                               "--screenshot", png, "--at", std::to_string(c.at), "--size", "540x960"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string error;
        ASSERT_TRUE(read_png(png, pics[safe], error)) << error;
    }
    EXPECT_GT(count_near(pics[0], c.shown, c.share, c.tolerance), 300)
        << "the level's own colour with the setting off";
    EXPECT_LT(count_near(pics[0], c.safe, c.share, c.tolerance), 30) << "no safe colour with the setting off";
    EXPECT_LT(count_near(pics[1], c.shown, c.share, c.tolerance), 30)
        << "the level's own colour is gone with the setting on";
    EXPECT_GT(count_near(pics[1], c.safe, c.share, c.tolerance), 300) << "the safe colour in its place";
}

INSTANTIATE_TEST_SUITE_P(Levels, ColourBlindPalette, ::testing::ValuesIn(k_cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
