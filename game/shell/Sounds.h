#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"

namespace pp {

// One entry of the sound table: the name callers use, and the source made for it.
class Sounds {
  public:
    inline static Sounds* Instance = nullptr;  // declared; nothing uses it
    std::string name;
    float volume = 1.0f;
    ClipPtr clip;
    float pitch = 1.0f;
    Ref<AudioSource> audio;
};

}  // namespace pp
