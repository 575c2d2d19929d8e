/*
 * Runs the game as a player would from the command line and judges it by its exit status, its
 * error text and the files it leaves behind. The subjects are the per-frame timing file, the scale
 * at which the world is drawn, and the refusal of bad values for either option. Tests that open a
 * window skip themselves when there is no display, while the option and renderer-name tables run
 * anywhere.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "app/window_loop.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::run_game;
using testing::TempDir;

bool has_display() {
    // Either source is enough, and a WAYLAND_DISPLAY that is set but empty still counts, since
    // only a null pointer reads as absent.
    return testing::own_display() || std::getenv("WAYLAND_DISPLAY");
}

// Share of pixels that differ by more than a few levels.
double changed_share(const Picture& a, const Picture& b) {
    int changed = 0;
    // The bounds come from the first picture alone, so the caller must have checked that both have
    // the same, non-zero size.
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            // The three channel differences are summed before the comparison: 4 + 4 + 4 = 12 does
            // not count as changed, 5 + 4 + 4 = 13 does.
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 12 ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / static_cast<double>(a.width * a.height);
}

struct FrameLine {
    // One row of the file in header order: six times in milliseconds, then the world scale at
    // index 6.
    double values[7] = {};
};

std::vector<FrameLine> read_frame_times(const std::string& path, std::string& header) {
    std::ifstream in(path);
    // A file that did not open gives an empty result here without a failure; the caller's checks
    // on header and row count catch it.
    std::getline(in, header);
    std::vector<FrameLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        FrameLine f;
        for (double& v : f.values) {
            s >> v;
        }
        // Exactly seven numbers pass: a missing one fails the stream, while an eighth or a
        // trailing space leaves it short of its end.
        EXPECT_TRUE(s && s.eof()) << "a malformed line: " << line;
        lines.push_back(f);
    }
    return lines;
}

TEST(FrameTimes, EveryShownFrameIsRecordedWithWhereItsTimeWent) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    TempDir dir;
    const std::string file = dir.str() + "/frames.txt";
    const auto r = run_game({"--scene", "0", "--seconds", "1", "--data", dir.str() + "/data", "--frame-times",
                             file, "--render-scale", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string header;
    const std::vector<FrameLine> frames = read_frame_times(file, header);
    EXPECT_EQ(header, "interval_ms update_ms draw_ms finish_ms wait_ms swap_ms world_scale");
    // A second of game time is 60 frames at the most (the first frame's time is measured, not fixed).
    ASSERT_GE(frames.size(), 5u);
    EXPECT_LE(frames.size(), 61u);
    EXPECT_EQ(frames.front().values[0], 0.0);  // nothing before the first
    for (const FrameLine& f : frames) {
        // Stops before index 6, which is a scale and not a time.
        for (int k = 0; k < 6; ++k) {
            EXPECT_GE(f.values[k], 0.0);
        }
        EXPECT_DOUBLE_EQ(f.values[6], 0.5);
    }
    // Each interval is the swap-to-swap time: at least the parts of the later frame after its start.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double* v = frames[i].values;
        // The update time v[1] is left out of the sum. The slack is 0.01 ms, so parts adding up to
        // 16.670 pass with an interval of 16.665. The first frame is skipped because its interval
        // is 0.
        EXPECT_GE(v[0] + 0.01, v[2] + v[3] + v[4] + v[5]) << "frame " << i;
    }
}

TEST(FrameTimes, AFileThatCannotBeWrittenIsAnError) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    TempDir dir;
    const auto r = run_game({"--scene", "0", "--seconds", "0.2", "--data", dir.str() + "/data",
                             "--frame-times", dir.str() + "/no/such/folder/frames.txt"});
    // A failed write ends with status 1, distinct from the 2 given for refused options.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the frame times to"), std::string::npos) << r.err;
}

struct BadOption {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class FrameOptions : public ::testing::TestWithParam<BadOption> {};

TEST_P(FrameOptions, AreRefusedWithAReason) {
    TempDir dir;
    std::vector<std::string> args = {"--data", dir.str()};
    // The case's arguments go last, so that a lone --render-scale really ends the command line and
    // has no value to take.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto r = run_game(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Bad, FrameOptions,
    ::testing::Values(
        BadOption{"ScaleAboveOne", {"--render-scale", "1.5"}, "--render-scale needs auto or"},
        BadOption{"ScaleTooSmall", {"--render-scale", "0.1"}, "--render-scale needs auto or"},
        BadOption{"ScaleNotANumber", {"--render-scale", "half"}, "--render-scale needs auto or"},
        BadOption{"ScaleWithoutValue", {"--render-scale"}, "needs a value"},
        BadOption{"FrameTimesHeadless", {"--headless", "--frame-times", "f.txt"}, "are for a window"},
        BadOption{"ScaleHeadless", {"--headless", "--render-scale", "auto"}, "are for a window"}),
    [](const ::testing::TestParamInfo<BadOption>& c) { return std::string(c.param.name); });

struct RendererName {
    const char* name;
    const char* gl_renderer;
    bool software;
};

class SoftwareRenderers : public ::testing::TestWithParam<RendererName> {};

TEST_P(SoftwareRenderers, AreToldFromGpusByTheirNames) {
    EXPECT_EQ(software_renderer(GetParam().gl_renderer), GetParam().software) << GetParam().gl_renderer;
}

// ANGLE appears in both a software and a hardware name, so that word alone must not decide. A
// masked name that reveals nothing counts as hardware.
INSTANTIATE_TEST_SUITE_P(
    Names, SoftwareRenderers,
    ::testing::Values(
        RendererName{"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        RendererName{
            "ChromiumSwiftShader",
            "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
            true},
        RendererName{"IntelThroughAngle",
                     "ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)", false},
        RendererName{"PhoneGpu", "Mali-G78", false}, RendererName{"MaskedWebGl", "WebKit WebGL", false}),
    [](const ::testing::TestParamInfo<RendererName>& c) { return std::string(c.param.name); });

// A picture taken with the world drawn at half size is still the whole screen, and the same
// picture as at the full size but for the softer edges of the world.
TEST(FrameTimes, AScreenshotAtHalfWorldScaleIsFullSizeAndLooksTheSame) {
    if (!has_display()) {
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    TempDir dir;
    Picture pics[2];
    const char* scales[2] = {"1", "0.5"};
    for (int i = 0; i < 2; ++i) {
        const std::string png = dir.str() + "/shot" + std::to_string(i) + ".png";
        // Each run has its own data folder and the same seed, so nothing saved by the first can
        // alter the second and the scale is the only intended difference.
        const auto r = run_game(
            {"--scene", "1", "--seed", "1", "--data", dir.str() + "/d" + std::to_string(i), "--size",
             "1080x1920", "--render-scale", scales[i], "--screenshot", png, "--at", "0.5", "--seconds", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string error;
        ASSERT_TRUE(read_png(png, pics[i], error)) << error;
        ASSERT_EQ(pics[i].width, 1080);
        ASSERT_EQ(pics[i].height, 1920);
    }
    const double changed = changed_share(pics[0], pics[1]);
    EXPECT_GT(changed, 0.0) << "the scale was not applied to the picture";
    // Of 1080 x 1920 = 2,073,600 pixels, fewer than 311,040 may differ.
    EXPECT_LT(changed, 0.15);
}

}  // namespace
}  // namespace pp
