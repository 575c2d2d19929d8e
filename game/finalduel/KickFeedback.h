#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"

namespace pp {

// Makes a landed kick felt: whenever the fighter's health bar drops, a thud plays and sparks fly
// from the fighter's chest. It only watches the bar; the fight itself does not depend on it.
class KickFeedback : public Component {
  public:
    Ref<Image> health;
    Ref<AudioSource> thud;
    Ref<ParticleSystem> sparks;

  protected:
    void start() override;
    void late_update() override;

  private:
    float m_last = 0.0f;
};

// The thud: a short low knock over a slap of noise, made once per process.
ClipPtr kick_clip();

}  // namespace pp
