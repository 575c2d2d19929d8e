/*
 * Drives one voice of the engine's audio device from a component's clip and settings. The
 * component keeps just a voice number, where 0 means none yet; voice() creates it on first need
 * and later calls reuse it. Disabling stops the sound but keeps the voice, and the destructor
 * hands it back.
 */
#include "engine/audio/audio_source.h"

#include <cstdio>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"

namespace pp {

AudioSource::~AudioSource() {
    if (m_voice != 0) {
        // The engine is looked up here, not reached through the game object; with none current,
        // the voice is not handed back.
        if (Engine* e = Engine::current_or_null()) {
            e->audio().destroy_voice(m_voice);
        }
    }
}

int AudioSource::voice() {
    if (m_voice == 0) {
        m_voice = game_object().engine().audio().create_voice();
    }
    return m_voice;
}

void AudioSource::awake() {
    voice();
}

void AudioSource::on_enable() {
    if (play_on_awake && clip) {
        play();
    }
}

void AudioSource::on_disable() {
    if (m_voice != 0) {
        game_object().engine().audio().stop(m_voice);
    }
}

void AudioSource::play() {
    if (!clip) {
        return;
    }
    Engine& e = game_object().engine();
    // Reads the public volume field, so a value assigned to it directly is heard from the next
    // play.
    e.audio().play(voice(), clip, volume, m_pitch, loop);
    char text[160];
    std::snprintf(text, sizeof text, "sound %s %.2f", clip->name.c_str(), static_cast<double>(m_pitch));
    e.log().event(text);
}

void AudioSource::stop() {
    if (m_voice != 0) {
        game_object().engine().audio().stop(m_voice);
    }
}

bool AudioSource::is_playing() const {
    return m_voice != 0 && game_object().engine().audio().is_playing(m_voice);
}

void AudioSource::set_pitch(float pitch) {
    m_pitch = pitch;
    if (m_voice != 0) {
        game_object().engine().audio().set_pitch(m_voice, pitch);
    }
}

void AudioSource::set_volume(float v) {
    volume = v;
    if (m_voice != 0) {
        game_object().engine().audio().set_volume(m_voice, v);
    }
}

}  // namespace pp
