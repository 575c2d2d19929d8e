/*
 * Describes each game sound as a short list of synthesised notes and builds the shared table that
 * pairs names with clips and volumes. The make functions only fill in recipes, which is cheap; the
 * mixing is handed to a background worker in one go. The table is built on the first call and
 * later calls return a copy of it. A recipe's position in the list is its only link to the
 * finished clip, so the order must stay the same from the entries through to the clips.
 */
#include "game/shell/sound_bank.h"

#include "engine/audio/synth.h"

namespace pp {

namespace {

using synth::ClipRecipe;
using synth::midi;
using synth::Note;
using synth::Wave;

// Fills in the noise seed for sounds that don't choose one. The strings and vectors come in by
// value so that they can be moved into the recipe.
ClipRecipe recipe(std::string name, float length, std::vector<Note> notes, unsigned noise_seed = 1) {
    return ClipRecipe{std::move(name), length, std::move(notes), noise_seed};
}

ClipRecipe make_click() {
    return recipe("click", 0.06f, {Note{0.0f, 0.05f, 1800.0f, 900.0f, Wave::Square, 0.35f, 0.001f, 0.03f}});
}

// Four rising notes start 0.12 s apart and last 0.16 s, so neighbours overlap by 0.04 s. The last
// ends at 0.36 + 0.16 = 0.52 s, inside the 0.65 s clip.
ClipRecipe make_start() {
    std::vector<Note> n;
    const int tune[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        n.push_back(Note{0.12f * static_cast<float>(i), 0.16f, midi(tune[i]), 0.0f, Wave::Triangle, 0.45f});
    }
    return recipe("start", 0.65f, n);
}

// The doll's song: a playground chant of our own, one phrase of exactly 4.7 s at pitch 1.
ClipRecipe make_enem() {
    struct Step {
        int note;
        float beats;
    };
    // The lengths add up to 12 beats. Adding or lengthening a step makes every beat shorter rather
    // than the clip longer.
    const Step phrase[] = {{69, 1},    {72, 1}, {72, 0.5f}, {74, 0.5f}, {72, 1},    {69, 1},    {67, 0.5f},
                           {69, 0.5f}, {72, 1}, {74, 1},    {76, 1},    {74, 0.5f}, {72, 0.5f}, {69, 2}};
    float total_beats = 0.0f;
    for (const Step& s : phrase) {
        total_beats += s.beats;
    }
    // With 12 beats this is 4.5 / 12 = 0.375 s a beat. The last note starts at beat 10, or 3.75 s,
    // and ends near 4.46 s.
    const float beat = 4.5f / total_beats;  // leaves a short tail inside the 4.7 s
    std::vector<Note> n;
    float t = 0.0f;
    for (const Step& s : phrase) {
        const float d = s.beats * beat;
        // Sounding for 95% of its slot leaves a small gap, so that repeated notes are heard apart.
        n.push_back(Note{t, d * 0.95f, midi(s.note), 0.0f, Wave::Triangle, 0.42f, 0.01f, 0.06f, 0.15f});
        // The same melody an octave higher and much quieter, to brighten the tone.
        n.push_back(Note{t, d * 0.9f, midi(s.note + 12), 0.0f, Wave::Sine, 0.12f, 0.01f, 0.05f});
        t += d;
    }
    // A soft bass on every second beat.
    for (float b = 0.0f; b < total_beats; b += 2.0f) {
        // The loop gives six bass notes, at beats 0, 2, 4, 6, 8 and 10, all on the same pitch.
        n.push_back(Note{b * beat, beat * 0.8f, midi(45), 0.0f, Wave::Sine, 0.3f, 0.01f, 0.1f});
    }
    return recipe("enem", 4.7f, n);
}

ClipRecipe make_red() {
    return recipe("red", 0.8f,
                  {Note{0.0f, 0.75f, 220.0f, 180.0f, Wave::Square, 0.4f, 0.01f, 0.1f},
                   Note{0.0f, 0.75f, 110.0f, 90.0f, Wave::Saw, 0.25f, 0.01f, 0.1f}});
}

// Two halves of 0.7 s, the second with the first's frequencies swapped: 600 to 900, then 900 to
// 600. Together they fill the 1.4 s exactly.
ClipRecipe make_search() {
    return recipe("search", 1.4f,
                  {Note{0.0f, 0.7f, 600.0f, 900.0f, Wave::Sine, 0.3f, 0.05f, 0.1f, 0.3f},
                   Note{0.7f, 0.7f, 900.0f, 600.0f, Wave::Sine, 0.3f, 0.05f, 0.2f, 0.3f}});
}

// Both shots share this shape, a noise burst over a low body tone, and differ in body frequency
// and noise seed. A body of 160 Hz is paired with 64 Hz, one of 120 Hz with 48 Hz.
ClipRecipe make_fire(const char* name, float body_hz, unsigned seed) {
    return recipe(name, 0.45f,
                  {Note{0.0f, 0.3f, 1.0f, 0.0f, Wave::Noise, 0.9f, 0.001f, 0.28f},
                   Note{0.0f, 0.35f, body_hz, body_hz * 0.4f, Wave::Sine, 0.8f, 0.001f, 0.3f}},
                  seed);
}

ClipRecipe make_hit1() {
    return recipe("hit1", 0.5f,
                  {Note{0.0f, 0.35f, 900.0f, 500.0f, Wave::Triangle, 0.35f, 0.005f, 0.2f, 0.4f},
                   Note{0.0f, 0.2f, 1.0f, 0.0f, Wave::Noise, 0.3f, 0.001f, 0.18f},
                   Note{0.0f, 0.3f, 120.0f, 60.0f, Wave::Sine, 0.6f, 0.001f, 0.25f}},
                  7u);
}

ClipRecipe make_hit2() {
    return recipe("hit2", 0.4f,
                  {Note{0.0f, 0.15f, 1.0f, 0.0f, Wave::Noise, 0.4f, 0.001f, 0.14f},
                   Note{0.0f, 0.35f, 140.0f, 50.0f, Wave::Sine, 0.8f, 0.001f, 0.3f}},
                  11u);
}

// Three notes a semitone apart step down, each 0.28 s long in a 0.3 s slot. The fourth is held for
// 0.7 s, is given a lower second pitch and ends at 1.6 s, just inside the clip.
ClipRecipe make_lose() {
    std::vector<Note> n;
    const int tune[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const float d = i == 3 ? 0.7f : 0.28f;
        n.push_back(Note{0.3f * static_cast<float>(i), d, midi(tune[i]), i == 3 ? midi(62) : 0.0f, Wave::Saw,
                         0.3f, 0.02f, 0.1f, i == 3 ? 0.3f : 0.0f});
    }
    return recipe("lose", 1.7f, n);
}

ClipRecipe make_win() {
    std::vector<Note> n;
    const int tune[] = {72, 76, 79, 84, 79, 84};
    // Start times are listed by hand because the rhythm is uneven: the fourth note ends at 0.6 s
    // and the fifth waits until 0.7 s. The held last note ends at 1.45 s of 1.5 s.
    const float at[] = {0.0f, 0.15f, 0.3f, 0.45f, 0.7f, 0.85f};
    for (int i = 0; i < 6; ++i) {
        const float d = i == 5 ? 0.6f : 0.15f;
        n.push_back(Note{at[i], d, midi(tune[i]), 0.0f, Wave::Square, 0.25f, 0.005f, 0.05f});
        // Doubles each melody note an octave below at equal strength.
        n.push_back(Note{at[i], d, midi(tune[i] - 12), 0.0f, Wave::Triangle, 0.25f, 0.005f, 0.05f});
    }
    return recipe("win", 1.5f, n);
}

ClipRecipe make_collect() {
    return recipe("collect_cube", 0.12f,
                  {Note{0.0f, 0.1f, midi(88), midi(91), Wave::Sine, 0.4f, 0.002f, 0.05f}});
}

// A bright bell ping for each star of the win effect; it is replayed a step higher per star.
ClipRecipe make_star() {
    return recipe("star", 0.45f,
                  {Note{0.0f, 0.4f, midi(84), 0.0f, Wave::Sine, 0.45f, 0.002f, 0.35f},
                   Note{0.0f, 0.25f, midi(96), 0.0f, Wave::Triangle, 0.15f, 0.002f, 0.2f}});
}

// Pitch starts at 1 for every table entry, so a clip's tuning comes from its recipe alone; only
// name, clip and volume vary.
Sounds entry(const char* name, ClipPtr clip, float volume) {
    Sounds s;
    s.name = name;
    s.clip = std::move(clip);
    s.volume = volume;
    s.pitch = 1.0f;
    return s;
}

}  // namespace

std::vector<Sounds> make_sound_table() {
    // A static local is initialised once, even if several threads call at the same time, so the
    // clips are not mixed again for later callers.
    static const std::vector<Sounds> table = [] {
        // Mixing every clip takes longer than the first frame may; the worker mixes them while
        // the game starts, and a sound played before its clip is done waits for it.
        struct Entry {
            const char* name;
            ClipRecipe recipe;
            float volume;
        };
        std::vector<Entry> entries{{"click", make_click(), 0.6f},
                                   {"start", make_start(), 0.8f},
                                   {"enem", make_enem(), 1.0f},
                                   {"red", make_red(), 0.9f},
                                   {"search", make_search(), 0.8f},
                                   {"fire1", make_fire("fire1", 160.0f, 3u), 0.6f},
                                   {"fire2", make_fire("fire2", 120.0f, 5u), 0.6f},
                                   {"hit1", make_hit1(), 0.9f},
                                   {"hit2", make_hit2(), 0.9f},
                                   {"lose", make_lose(), 1.0f},
                                   {"win", make_win(), 1.0f},
                                   {"collect_cube", make_collect(), 0.8f},
                                   {"star", make_star(), 0.8f}};
        std::vector<ClipRecipe> recipes;
        for (Entry& e : entries) {
            // Only the recipe is moved out; the entry's name and volume are still needed below.
            recipes.push_back(std::move(e.recipe));
        }
        const std::vector<ClipPtr> clips = synth::render_in_background(std::move(recipes));
        std::vector<Sounds> t;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Clip i belongs to entry i because the recipes were queued in entry order. Skipping
            // or sorting recipes above would give sounds the wrong names.
            t.push_back(entry(entries[i].name, clips[i], entries[i].volume));
        }
        return t;
    }();
    return table;
}

}  // namespace pp
