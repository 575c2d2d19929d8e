#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace pp {

// Plays one clip at a volume and pitch. Playing while it plays restarts the clip; the pitch stays
// until changed.
class AudioSource : public Component {
  public:
    ClipPtr clip;
    float volume = 1.0f;
    bool loop = false;
    bool play_on_awake = true;

    ~AudioSource() override;
    void play();
    void stop();
    bool is_playing() const;
    float pitch() const { return m_pitch; }
    void set_pitch(float pitch);
    void set_volume(float v);

  protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    int voice();
    float m_pitch = 1.0f;
    int m_voice = 0;
};

}  // namespace pp
