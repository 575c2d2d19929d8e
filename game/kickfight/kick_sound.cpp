/*
 * Builds the kick's clip in code from a sine note and a noise note, rendering it anew on each
 * call.
 */
#include "game/kickfight/kick_sound.h"

#include "engine/audio/synth.h"

namespace pp {

ClipPtr make_kick_thud() {
    using synth::Note;
    using synth::Wave;
    return synth::render("kick", 0.16f,
                         {Note{0.0f, 0.14f, 150.0f, 55.0f, Wave::Sine, 0.7f, 0.002f, 0.08f},
                          Note{0.0f, 0.05f, 1.0f, 0.0f, Wave::Noise, 0.25f, 0.001f, 0.03f}});
}

}  // namespace pp
