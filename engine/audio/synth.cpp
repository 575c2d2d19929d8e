/*
 * Builds sound clips from lists of notes: each note's oscillator, glide, vibrato and envelope are
 * added into one float buffer, which tanh then squashes. render() does this on the calling thread,
 * while render_in_background() returns clips that already have name, rate and expected sample
 * count, with the samples arriving through each clip's pending future. Natively one detached
 * thread fills them in recipe order. Under Emscripten each mix is a deferred future, run by
 * whoever waits on it first or by mix_one_waiting().
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>

namespace pp::synth {

namespace {
constexpr float k_two_pi = 6.28318530717958647692f;

// Phase counts cycles, not radians, and only its fraction matters, so callers may let it grow.
// Noise ignores the phase and steps the generator state passed in, which makes it repeatable for a
// given seed.
float wave_sample(Wave w, float phase, std::uint32_t& noise) {
    const float p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(k_two_pi * p);
        case Wave::Square:
            return p < 0.5f ? 0.8f : -0.8f;
        case Wave::Triangle:
            // Falls from 1 at p = 0 through 0 at p = 0.25 to -1 at p = 0.5, then climbs back.
            return 4.0f * std::abs(p - 0.5f) - 1.0f;
        case Wave::Saw:
            return 2.0f * p - 1.0f;
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^23 span 0 to just under 2, so the result lies in [-1,
            // 1).
            return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
    return 0.0f;
}
}  // namespace

float midi(int note) {
    // Twelve steps double the frequency: note 81 gives 880 Hz and note 57 gives 220 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

namespace {

std::size_t sample_total(float length) {
    // Both waiting_clip() and mix() size by this, so the count promised beforehand equals the
    // count delivered. Half a second gives 11025 samples.
    return static_cast<std::size_t>(std::lround(length * static_cast<float>(k_rate)));
}

void mix(AudioClip& clip, float length, const std::vector<Note>& notes, unsigned noise_seed) {
    AudioClip* out = &clip;
    const std::size_t total = sample_total(length);
    out->samples.assign(total, 0.0f);
    // One generator state runs through all notes in turn, so reordering noise notes changes how
    // they sound.
    std::uint32_t noise = noise_seed;
    for (const Note& n : notes) {
        // A negative start is moved to 0, which shifts the whole note and does not cut its
        // beginning.
        const auto first = static_cast<std::size_t>(std::max(0.0f, n.start) * static_cast<float>(k_rate));
        const auto count = static_cast<std::size_t>(n.duration * static_cast<float>(k_rate));
        float phase = 0.0f;
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(k_rate);
            const float u = n.duration > 0.0f ? t / n.duration : 1.0f;
            // The glide is geometric, so equal times cover equal musical intervals: from 440 to
            // 880 Hz it passes about 622 Hz halfway.
            float f = n.glide_to > 0.0f ? n.freq * std::pow(n.glide_to / n.freq, u) : n.freq;
            if (n.vibrato > 0.0f) {
                f *= std::pow(2.0f, n.vibrato * std::sin(k_two_pi * 6.0f * t) / 12.0f);
            }
            // Phase is summed sample by sample and not computed as f * t, because a changing
            // frequency would otherwise make the wave jump.
            phase += f / static_cast<float>(k_rate);
            float env = 1.0f;
            if (n.attack > 0.0f && t < n.attack) {
                env = t / n.attack;
            }
            const float left = n.duration - t;
            if (n.release > 0.0f && left < n.release) {
                // Taking the smaller value lets attack and release overlap in a very short note
                // without a jump in level.
                env = std::min(env, left / n.release);
            }
            out->samples[first + i] += n.gain * env * wave_sample(n.wave, phase, noise);
        }
    }
    for (float& s : out->samples) {
        // Overlapping notes may add up past 1; tanh bends them back, 0.5 becoming about 0.46 and
        // 2.0 about 0.96.
        s = std::tanh(s);
    }
}

}  // namespace

ClipPtr render(std::string name, float length, const std::vector<Note>& notes, unsigned noise_seed) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sample_rate = k_rate;
    mix(*clip, length, notes, noise_seed);
    return clip;
}

namespace {

// A clip whose name and length are known, its samples still to be mixed.
std::shared_ptr<AudioClip> waiting_clip(const ClipRecipe& r) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = r.name;
    clip->sample_rate = k_rate;
    clip->pending_count = sample_total(r.length);
    return clip;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// Clips whose mixing waits: a page has no worker threads, and mixing them all before the first
// frame would hold the picture up. A clip is mixed when first played, or between frames.
std::vector<std::weak_ptr<const AudioClip>>& unmixed() {
    // Weak entries, so waiting in this queue does not keep a dropped clip alive.
    static std::vector<std::weak_ptr<const AudioClip>> clips;
    return clips;
}

}  // namespace

std::vector<ClipPtr> render_in_background(std::vector<ClipRecipe> recipes) {
    std::vector<ClipPtr> clips;
    for (ClipRecipe& r : recipes) {
        auto clip = waiting_clip(r);
        // The clip owns its pending mix, so the mix may point back at it.
        clip->pending = std::async(std::launch::deferred, [c = clip.get(), recipe = std::move(r)] {
                            mix(*c, recipe.length, recipe.notes, recipe.noise_seed);
                        }).share();
        unmixed().push_back(clip);
        clips.push_back(clip);
    }
    return clips;
}

bool mix_one_waiting() {
    auto& waiting = unmixed();
    while (!waiting.empty()) {
        const ClipPtr clip = waiting.front().lock();
        waiting.erase(waiting.begin());
        // A clip already mixed by being played no longer reports deferred, so it is dropped and
        // the search goes on. At most one clip is mixed per call.
        if (clip && clip->pending.wait_for(std::chrono::seconds(0)) == std::future_status::deferred) {
            clip->pending.wait();
            return true;
        }
    }
    return false;
}
#else
std::vector<ClipPtr> render_in_background(std::vector<ClipRecipe> recipes) {
    struct Job {
        std::shared_ptr<AudioClip> clip;
        ClipRecipe recipe;
        std::promise<void> done;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    std::vector<ClipPtr> clips;
    for (ClipRecipe& r : recipes) {
        auto clip = waiting_clip(r);
        Job job{clip, std::move(r), {}};
        // The future is taken before the job moves into the list; moving a promise keeps its
        // shared state, so the clip stays connected.
        clip->pending = job.done.get_future().share();
        clips.push_back(clip);
        jobs->push_back(std::move(job));
    }
    // The worker owns its jobs; the clips wait on their own promise only.
    std::thread([jobs] {
        for (Job& j : *jobs) {
            mix(*j.clip, j.recipe.length, j.recipe.notes, j.recipe.noise_seed);
            // Set clip by clip, so early clips are ready while later ones are still being mixed.
            j.done.set_value();
        }
    }).detach();
    return clips;
}

bool mix_one_waiting() {
    return false;  // the worker mixes them all
}
#endif

}  // namespace pp::synth
