/*
 * Gives each table entry its own audio source and plays entries by name, with quick repeats of
 * "collect_cube" climbing in pitch. awake has to make the sources first, since Play skips an entry
 * without one. Play and update share timer and still_pitch: Play opens or extends the climb,
 * update counts its age and ends it.
 */
#include "game/shell/SoundManager.h"

namespace pp {

void SoundManager::awake() {
    // A second manager returns before it makes any sources, so instance keeps pointing at the
    // first.
    if (instance && instance.get() != this) {
        destroy(game_object());
        return;
    }
    instance = this;
    dont_destroy_on_load(game_object());
    for (Sounds& s : sounds) {
        AudioSource& source = game_object().add_component<AudioSource>();
        s.audio = source;
        source.clip = s.clip;
        source.play_on_awake = true;
        source.set_volume(s.volume);
        source.set_pitch(s.pitch);
    }
}

void SoundManager::start() {
    Time::set_time_scale(1.0f);
}

void SoundManager::update() {
    if (timer <= 1.0f && still_pitch) {
        timer += Time::delta_time();
    } else {
        timer = 0.0f;
        still_pitch = false;
    }
}

Sounds* SoundManager::find(std::string_view name) {
    for (Sounds& s : sounds) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

void SoundManager::Play(std::string_view name) {
    Sounds* s = find(name);
    if (!s || !s->audio) {
        return;
    }
    AudioSource& source = *s->audio;
    if (still_pitch) {
        if (name == "collect_cube") {
            // A repeat restarts the one-second window and adds 0.01, so the third in a run plays
            // at 1.02.
            timer = 0.0f;
            source.set_pitch(source.pitch() + 0.01f);
        }
        source.play();
        return;
    }
    if (name == "collect_cube") {
        source.set_pitch(1.0f);
        still_pitch = true;
    }
    source.play();
}

void SoundManager::stop(std::string_view name) {
    Sounds* s = find(name);
    if (s && s->audio) {
        s->audio->stop();
    }
}

void SoundManager::sPlay(std::string_view name, float pitch) {
    Sounds* s = find(name);
    if (!s || !s->audio) {
        return;
    }
    // The pitch stays on the source, so a later Play of this name keeps it unless Play sets its
    // own.
    s->audio->set_pitch(pitch);
    s->audio->play();
}

void SoundManager::play_sound(std::string_view name) {
    if (instance) {
        instance->Play(name);
    }
}

void SoundManager::stop_sound(std::string_view name) {
    if (instance) {
        instance->stop(name);
    }
}

}  // namespace pp
