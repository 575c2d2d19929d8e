/*
 * Compares a health bar's fill with the previous frame's and plays a thud and sparks on a drop;
 * the thud's clip is synthesized separately by kick_clip.
 */
#include "game/finalduel/KickFeedback.h"

#include "engine/audio/synth.h"

namespace pp {

void KickFeedback::start() {
    m_last = health ? health->fill_amount() : 0.0f;
}

void KickFeedback::late_update() {
    if (!health) {
        return;
    }
    const float now = health->fill_amount();
    if (now < m_last) {
        if (thud) {
            thud->play();
        }
        if (sparks) {
            sparks->play();
        }
    }
    // Stored on a rise too, so the next drop is measured from the latest level.
    m_last = now;
}

ClipPtr kick_clip() {
    using synth::Note;
    using synth::Wave;
    static const ClipPtr clip =
        synth::render("kick", 0.3f,
                      {Note{0.0f, 0.22f, 150.0f, 55.0f, Wave::Sine, 0.8f, 0.002f, 0.18f},
                       Note{0.0f, 0.08f, 1.0f, 0.0f, Wave::Noise, 0.35f, 0.001f, 0.07f},
                       Note{0.01f, 0.12f, 420.0f, 200.0f, Wave::Triangle, 0.2f, 0.002f, 0.1f}},
                      13u);
    return clip;
}

}  // namespace pp
