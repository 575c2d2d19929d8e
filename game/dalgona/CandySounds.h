#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "game/dalgona/Level_5_Control_Dalgona.h"

namespace pp {

// The chosen candy's noises: the needle scratching while it runs along the outline, a creak as a
// danger begins, and a crack when the centre shatters. One for the scene, so the hidden candies carry no
// sound of their own.
class CandySounds : public Component {
  public:
    Ref<AudioSource> scratch;  // looping
    Ref<AudioSource> crack;
    Ref<AudioSource> warn;

    // Synthesised clips, made once.
    static ClipPtr scratch_clip();
    static ClipPtr crack_clip();
    static ClipPtr warn_clip();

  protected:
    void update() override;

  private:
    bool m_cracked = false;
    bool m_warned = false;
};

}  // namespace pp
