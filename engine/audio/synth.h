#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace pp::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One voice of a synthesised clip: a tone (or noise) with an attack/release envelope and an
// optional glide to another frequency.
struct Note {
    float start = 0.0f;     // seconds
    float duration = 0.1f;  // seconds, release included
    float freq = 440.0f;    // Hz
    float glide_to = 0.0f;  // Hz at the end; 0 keeps the pitch
    Wave wave = Wave::Sine;
    float gain = 0.5f;
    float attack = 0.005f;
    float release = 0.05f;
    float vibrato = 0.0f;  // depth in semitones, at 6 Hz
};

constexpr int k_rate = 22050;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float midi(int note);
// Mixes the notes into a clip of exactly `length` seconds, soft-limited into [-1, 1].
ClipPtr render(std::string name, float length, const std::vector<Note>& notes, unsigned noise_seed = 1);

// What render() takes, for clips made later.
struct ClipRecipe {
    std::string name;
    float length = 0.0f;
    std::vector<Note> notes;
    unsigned noise_seed = 1;
};
// The clips at once, their samples mixed one after another on a worker thread (in a browser,
// when first played or by mix_one_waiting()): a clip's length and name are there straight away
// and its samples equal render()'s. Keeps start-up short.
std::vector<ClipPtr> render_in_background(std::vector<ClipRecipe> recipes);
// Mixes one clip that still waits for its samples; false when none does. A browser calls it
// between frames; where a worker mixes them it has nothing to do.
bool mix_one_waiting();

}  // namespace pp::synth
