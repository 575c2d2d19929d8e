#pragma once

#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "game/shell/Sounds.h"

namespace pp {

// Plays every named sound of the contestant chain through one persistent manager. A second
// manager destroys itself at creation.
class SoundManager : public Component {
  public:
    inline static Ref<SoundManager> instance;
    std::vector<Sounds> sounds;
    bool adIsplay = false;
    float timer = 0.0f;
    bool still_pitch = false;

    void Play(std::string_view name);
    void stop(std::string_view name);
    void sPlay(std::string_view name, float pitch);

    // Plays, stops or re-pitches through the live manager; nothing happens without one.
    static void play_sound(std::string_view name);
    static void stop_sound(std::string_view name);

  protected:
    void awake() override;
    void start() override;
    void update() override;

  private:
    Sounds* find(std::string_view name);
};

}  // namespace pp
