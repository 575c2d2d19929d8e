/*
 * Plays a short sine tone on an OpenAL voice inside a child process, has it recorded to a wave
 * file, and measures that file afterwards. The parent gets only an exit status back from the
 * child, so length and pitch are judged from the recorded samples alone. PlayCase varies the
 * pitch, a replay and a stop; audible_part turns the samples into a Sound, which the test holds
 * against the case's limits. The file is read after the child has exited, once the device is
 * closed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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
using testing::Recording;

struct Sound {
    double start = 0.0;  // seconds of the first and last audible sample
    double length = 0.0;
    double frequency = 0.0;
};

Sound audible_part(const Recording& r) {
    const float threshold = 0.02f;
    std::size_t first = r.samples.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < r.samples.size(); ++i) {
        if (std::abs(r.samples[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    }
    Sound s;
    if (first >= r.samples.size()) {
        return s;
    }
    s.start = static_cast<double>(first) / r.rate;
    s.length = static_cast<double>(last - first) / r.rate;
    int crossings = 0;
    for (std::size_t i = first + 1; i <= last; ++i) {
        // A sine crosses zero twice per cycle, hence the 2.0 below: 440 Hz for 0.4 s gives about
        // 352 crossings, and 352 / 0.8 is 440.
        crossings += (r.samples[i - 1] < 0.0f) != (r.samples[i] < 0.0f);
    }
    s.frequency = s.length > 0.0 ? crossings / (2.0 * s.length) : 0.0;
    return s;
}

struct PlayCase {
    const char* name;
    float pitch;
    float replay_after;  // seconds; 0: played once
    float stop_after;    // seconds; 0: plays to its end
    // Audible seconds expected. Replays and stops happen after real-time waits, which a busy
    // machine can stretch, so those cases allow more on the long side.
    double min_length;
    double max_length;
};

// A 0.4 s tone of 440 Hz, played through OpenAL Soft's wave driver in a child process (the
// driver is chosen once per process, before the first device opens).
class OpenAlWaveTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(OpenAlWaveTest, ThePlayedClipIsHeardForItsLengthAtItsPitch) {
    const PlayCase c = GetParam();
    testing::TempDir dir;
    const std::string wav = (dir.path() / "out.wav").string();
    const int status = testing::record_through_wave_driver(
        dir.write("alsoft.conf", testing::wave_driver_config(wav)), [&c](OpenAlAudioDevice& device) {
            const ClipPtr clip = synth::render(
                "tone", 0.4f,
                {synth::Note{0.0f, 0.4f, 440.0f, 0.0f, synth::Wave::Sine, 0.6f, 0.002f, 0.002f, 0.0f}});
            const int voice = device.create_voice();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // some silence first
            device.play(voice, clip, 1.0f, c.pitch, false);
            const auto started = std::chrono::steady_clock::now();
            auto since = [&] {
                return std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
            };
            bool replayed = false;
            while (since() < 3.0f) {
                // replayed keeps this to one restart. At 0.15 s the first play is still sounding,
                // so a restart gives about 0.15 + 0.4 = 0.55 s in all, inside the case's 0.5 to
                // 0.8.
                if (c.replay_after > 0.0f && !replayed && since() >= c.replay_after) {
                    device.play(voice, clip, 1.0f, c.pitch, false);
                    replayed = true;
                }
                if (c.stop_after > 0.0f && since() >= c.stop_after) {
                    device.stop(voice);
                }
                // A case with a replay may not leave before it has happened, even if the voice is
                // already silent.
                if (!device.is_playing(voice) && (c.replay_after == 0.0f || replayed)) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const bool ended = !device.is_playing(voice);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));  // some silence after
            // 4 stands apart from 3, which the recording helper returns when the driver cannot be
            // opened.
            return ended ? 0 : 4;
        });
    ASSERT_GE(status, 0) << "the recording child did not exit";
    if (status == 3) {
        GTEST_SKIP() << "OpenAL Soft's wave driver could not be opened";
    }
    ASSERT_EQ(status, 0) << "the voice kept playing past its clip";
    Recording rec;
    std::string error;
    ASSERT_TRUE(read_wave(wav, rec, error)) << error;
    const Sound s = audible_part(rec);
    RecordProperty("audible_seconds", std::to_string(s.length));
    RecordProperty("frequency", std::to_string(s.frequency));
    EXPECT_GT(s.start, 0.05) << "silence before the sound started";
    EXPECT_GE(s.length, c.min_length);
    EXPECT_LE(s.length, c.max_length);
    // Pitch scales the frequency: at pitch 2 the target is 880 Hz, give or take 35.2.
    EXPECT_NEAR(s.frequency, 440.0 * c.pitch, 440.0 * c.pitch * 0.04);
}

INSTANTIATE_TEST_SUITE_P(Plays, OpenAlWaveTest,
                         ::testing::Values(PlayCase{"PitchOne", 1.0f, 0.0f, 0.0f, 0.38, 0.42},
                                           PlayCase{"PitchTwo", 2.0f, 0.0f, 0.0f, 0.18, 0.22},
                                           PlayCase{"PitchHalf", 0.5f, 0.0f, 0.0f, 0.78, 0.82},
                                           PlayCase{"PlayAgainRestarts", 1.0f, 0.15f, 0.0f, 0.5, 0.8},
                                           PlayCase{"StopCutsItShort", 1.0f, 0.0f, 0.1f, 0.07, 0.3}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pp
