#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/openal_audio_device.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "support/run_game.h"
#include "wave_recording.h"

namespace pp {
namespace {

using testing::read_wave;
using testing::record_through_wave_driver;
using testing::Recording;
using testing::TempDir;
using testing::wave_driver_config;

// A gunshot as loud as a clip gets: noise and a falling tone, each near full scale.
ClipPtr shot(unsigned seed) {
    return synth::render("shot", 0.45f,
                         {synth::Note{0.0f, 0.3f, 1.0f, 0.0f, synth::Wave::Noise, 0.9f, 0.001f, 0.28f},
                          synth::Note{0.0f, 0.35f, 160.0f, 64.0f, synth::Wave::Sine, 0.8f, 0.001f, 0.3f}},
                         seed);
}

struct MixCase {
    const char* name;
    int voices;  // shots started together
};

// A volley: every voice starts at once at full volume, as a red light's shots do.
class OpenAlHeadroomTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(OpenAlHeadroomTest, OverlappingSoundsNeverClip) {
    TempDir dir;
    const std::string wav = (dir.path() / "volley.wav").string();
    const int voices = GetParam().voices;
    const int status = record_through_wave_driver(
        dir.write("alsoft.conf", wave_driver_config(wav)), [voices](OpenAlAudioDevice& device) {
            std::vector<int> ids;
            for (int k = 0; k < voices; ++k) {
                ids.push_back(device.create_voice());
            }
            for (int k = 0; k < voices; ++k) {
                device.play(ids[static_cast<std::size_t>(k)], shot(static_cast<unsigned>(k + 1)), 1.0f, 1.0f,
                            false);
            }
            // Until the last voice ends (a few seconds at most).
            for (int wait = 0; wait < 1500; ++wait) {
                if (std::none_of(ids.begin(), ids.end(), [&](int id) { return device.is_playing(id); })) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return 0;
        });
    if (status == 3) {
        GTEST_SKIP() << "OpenAL Soft's wave driver could not be opened";
    }
    ASSERT_EQ(status, 0);
    Recording rec;
    std::string error;
    ASSERT_TRUE(read_wave(wav, rec, error)) << error;
    float peak = 0.0f;
    int pinned = 0;
    for (const float s : rec.samples) {
        peak = std::max(peak, std::abs(s));
        pinned += std::abs(s) >= 0.999f ? 1 : 0;
    }
    RecordProperty("peak", std::to_string(peak));
    EXPECT_EQ(pinned, 0) << "samples at full scale; the peak is " << peak;
    // Still a shot, not a whisper.
    EXPECT_GT(peak, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Volleys, OpenAlHeadroomTest,
                         ::testing::Values(MixCase{"OneShot", 1}, MixCase{"FourShots", 4},
                                           MixCase{"TwentyShots", 20}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp

namespace pp {
namespace {

// A machine without a sound card: the device cannot open. The player learns it from one warning
// of ours, and standard error gets none of ALSA's or OpenAL Soft's own error lines.
TEST(OpenAlOpen, WithoutASoundCardOneQuietLineAndNoDevice) {
    testing::TempDir dir;
    const std::string conf =
        dir.write("alsoft.conf", "[general]\ndrivers=alsa\n[alsa]\ndevice=pp-no-such-card\n");
    const std::string err = (dir.path() / "stderr.txt").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("ALSOFT_LOGLEVEL");
        Log log;
        const bool opened = OpenAlAudioDevice::open(log) != nullptr;
        const std::size_t said = log.count("no sound device could be opened: the game plays without sound");
        std::fprintf(stderr, "# opened=%d warnings=%zu lines=%zu\n", opened ? 1 : 0, said,
                     log.lines().size());
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
    EXPECT_EQ(text.find("AL lib"), std::string::npos) << text;
    EXPECT_NE(text.find("# opened=0 warnings=1 lines=1"), std::string::npos) << text;
}

}  // namespace
}  // namespace pp
