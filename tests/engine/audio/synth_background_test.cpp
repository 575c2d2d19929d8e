/*
 * Checks that clips rendered in the background come out equal to the same recipes rendered
 * directly, and that a clip stays usable after the list it came in is gone. The tests build the
 * recipe list anew for each use, so equal results rest on the notes and the noise seed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/synth.h"

namespace pp {
namespace {

using synth::ClipRecipe;
using synth::Note;
using synth::Wave;

std::vector<ClipRecipe> recipes() {
    return {ClipRecipe{"tone", 0.5f, {Note{0.0f, 0.4f, 440.0f, 220.0f, Wave::Square, 0.5f}}, 1u},
            ClipRecipe{"noise", 0.25f, {Note{0.0f, 0.2f, 1.0f, 0.0f, Wave::Noise, 0.9f, 0.001f, 0.1f}}, 9u},
            ClipRecipe{"chord",
                       1.3f,
                       {Note{0.0f, 1.0f, 262.0f, 0.0f, Wave::Triangle, 0.4f, 0.01f, 0.1f, 0.2f},
                        Note{0.2f, 1.0f, 330.0f, 0.0f, Wave::Saw, 0.4f}},
                       1u}};
}

TEST(SynthBackground, ClipsKnowTheirNameAndLengthAtOnceAndSoundLikeRenderedOnes) {
    const std::vector<ClipPtr> later = synth::render_in_background(recipes());
    const std::vector<ClipRecipe> r = recipes();
    ASSERT_EQ(later.size(), r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        // The length is asked before the samples exist (a player checks it as it starts a sound).
        EXPECT_EQ(later[i]->name, r[i].name);
        // One sample's time is allowed, since a length in seconds need not be a whole number of
        // samples.
        EXPECT_NEAR(later[i]->length(), r[i].length, 1.0f / synth::k_rate) << r[i].name;
        const ClipPtr now = synth::render(r[i].name, r[i].length, r[i].notes, r[i].noise_seed);
        EXPECT_EQ(later[i]->length(), now->length()) << r[i].name;
        EXPECT_EQ(later[i]->sample_rate, now->sample_rate);
        EXPECT_EQ(later[i]->pcm(), now->pcm()) << r[i].name << " differs from the clip made at once";
    }
}

TEST(SynthBackground, AClipOutlivesEverythingElseThatWasMadeWithIt) {
    ClipPtr kept;
    {
        const std::vector<ClipPtr> clips = synth::render_in_background(recipes());
        kept = clips.back();
    }
    // The last recipe is the 1.3 s chord. Adding 0.5 before the cast rounds its sample count to
    // the nearest whole one.
    EXPECT_EQ(kept->pcm().size(), static_cast<std::size_t>(1.3f * synth::k_rate + 0.5f));
}

}  // namespace
}  // namespace pp
