/*
 * Simulates playback with arithmetic on the clock that update() supplies. A voice stores when it
 * started and at what pitch, and is_playing() works out from these whether the clip has run out,
 * so nothing has to tick per voice. Starts and stops are also logged in the history with the
 * device's own time.
 */
#include "engine/audio/audio_device.h"

namespace pp {

int NullAudioDevice::create_voice() {
    const int id = m_next++;
    m_voices[id] = Voice{};
    return id;
}

void NullAudioDevice::update(double now) {
    if (m_frozen) {
        // Frozen at 10 s and last updated at 13 s, this holds 3 s; an unfrozen update at 14 s then
        // sets the clock to 11 s.
        m_held = now - m_now;
    } else {
        m_now = now - m_held;
    }
}

void NullAudioDevice::destroy_voice(int voice) {
    m_voices.erase(voice);
}

void NullAudioDevice::play(int voice, const ClipPtr& clip, float volume, float pitch, bool loop) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || !clip) {
        return;
    }
    Voice& v = it->second;
    v.clip = clip;
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    v.playing = true;
    v.start = m_now;
    v.played_before_pitch = 0.0;
    m_history.push_back(Record{m_now, clip->name, pitch, volume, true});
}

void NullAudioDevice::stop(int voice) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return;
    }
    // Asked before the flag is cleared, so stopping a clip that has already run out adds no
    // record.
    if (is_playing(voice)) {
        m_history.push_back(Record{m_now, it->second.clip ? it->second.clip->name : "", it->second.pitch,
                                   it->second.volume, false});
    }
    it->second.playing = false;
}

double NullAudioDevice::clip_position(const Voice& v) const {
    return v.played_before_pitch + (m_now - v.start) * static_cast<double>(v.pitch);
}

void NullAudioDevice::set_pitch(int voice, float pitch) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return;
    }
    Voice& v = it->second;
    if (v.playing) {
        // Keep the clip position continuous across the change.
        v.played_before_pitch = clip_position(v);
        v.start = m_now;
    }
    v.pitch = pitch;
}

void NullAudioDevice::set_volume(int voice, float volume) {
    auto it = m_voices.find(voice);
    if (it != m_voices.end()) {
        it->second.volume = volume;
    }
}

bool NullAudioDevice::is_playing(int voice) const {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return false;
    }
    const Voice& v = it->second;
    if (!v.playing || !v.clip) {
        return false;
    }
    if (v.loop) {
        return true;
    }
    if (v.pitch <= 0.0f) {
        return true;  // a paused clip never ends
    }
    return clip_position(v) < static_cast<double>(v.clip->length());
}

}  // namespace pp
