/*
 * Turns the state of the chosen candy into sound by polling it each frame, without writing
 * anything back to it. The scratch follows the needle's movement, the creak marks the moment a
 * warning begins, and the crack is heard once, when the candy's centre is hidden. The clips are
 * synthesised in code on first use.
 */
#include "game/dalgona/CandySounds.h"

#include <vector>

#include "engine/audio/synth.h"
#include "game/dalgona/Level_5_controller.h"

namespace pp {

ClipPtr CandySounds::scratch_clip() {
    using synth::Note;
    using synth::Wave;
    // The static local renders the clip on the first call; later calls share the same one.
    static const ClipPtr clip = [] {
        // Short gritty ticks at an uneven pace, with a thin squeak under them; it loops.
        std::vector<Note> n;
        // The gaps between ticks vary from 0.04 to 0.07, which keeps the loop from sounding like a
        // steady beat.
        const float at[] = {0.0f, 0.045f, 0.11f, 0.15f, 0.21f, 0.26f, 0.33f};
        for (const float t : at) {
            n.push_back(Note{t, 0.03f, 3000.0f, 0.0f, Wave::Noise, 0.22f, 0.002f, 0.02f});
        }
        n.push_back(Note{0.0f, 0.36f, 1900.0f, 2100.0f, Wave::Sine, 0.03f, 0.05f, 0.05f, 0.4f});
        return synth::render("needle_scratch", 0.36f, n, 5u);
    }();
    return clip;
}

ClipPtr CandySounds::crack_clip() {
    using synth::Note;
    using synth::Wave;
    static const ClipPtr clip = [] {
        std::vector<Note> n{Note{0.0f, 0.12f, 2500.0f, 0.0f, Wave::Noise, 0.7f, 0.001f, 0.1f},
                            Note{0.05f, 0.1f, 1800.0f, 0.0f, Wave::Noise, 0.4f, 0.001f, 0.08f},
                            Note{0.0f, 0.3f, 160.0f, 70.0f, Wave::Sine, 0.5f, 0.001f, 0.25f}};
        return synth::render("candy_crack", 0.4f, n, 9u);
    }();
    return clip;
}

ClipPtr CandySounds::warn_clip() {
    using synth::Note;
    using synth::Wave;
    static const ClipPtr clip = [] {
        // A sugar creak: a falling rasp over a low groan, then two dry ticks.
        std::vector<Note> n{Note{0.0f, 0.22f, 900.0f, 500.0f, Wave::Square, 0.18f, 0.005f, 0.08f},
                            Note{0.0f, 0.3f, 120.0f, 90.0f, Wave::Sine, 0.35f, 0.01f, 0.15f},
                            Note{0.2f, 0.03f, 3500.0f, 0.0f, Wave::Noise, 0.3f, 0.001f, 0.02f},
                            Note{0.27f, 0.03f, 3200.0f, 0.0f, Wave::Noise, 0.25f, 0.001f, 0.02f}};
        return synth::render("candy_creak", 0.32f, n, 11u);
    }();
    return clip;
}

void CandySounds::update() {
    const Level_5_controller* controller = Level_5_controller::Instance.get();
    const Level_5_Control_Dalgona* c = controller ? controller->control_dalgona_chosen.get() : nullptr;
    // Until a box has been chosen there is no candy to listen to.
    if (!c) {
        return;
    }
    const bool carving = c->dot_path && c->dot_path->is_playing() && !c->dot_path->is_complete();
    // Acts only when the source disagrees with the needle, so a running loop isn't started again
    // every frame.
    if (AudioSource* s = scratch.get(); s && carving != s->is_playing()) {
        if (carving) {
            s->play();
        } else {
            s->stop();
        }
    }
    if (c->warning() && !m_warned) {
        if (AudioSource* s = warn.get()) {
            s->play();
        }
    }
    // Stored every frame, so a warning that ends and comes back creaks again.
    m_warned = c->warning();
    const GameObject* centre = c->dalgona_center.get();
    // The losing sequence hides the centre at once, so the crack comes well before the result
    // panel. The flag is never cleared, which limits it to one crack.
    if (!m_cracked && centre && !centre->active_self()) {
        m_cracked = true;
        if (AudioSource* s = crack.get()) {
            s->play();
        }
    }
}

}  // namespace pp
