#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"

namespace pp {

// The glassy click of a marble striking the sand, the rim or another marble, louder for a harder
// knock. Soft touches (rolling, settling) make no sound.
class MarbleClack : public Component {
  public:
    Ref<AudioSource> source;
    float min_speed = 0.6f;   // m/s of approach below which a touch is silent
    float full_speed = 4.0f;  // m/s of approach at full volume

    // The clip, synthesised once: two bright partials that die away in a few hundredths of a second.
    static ClipPtr clip();

  protected:
    void fixed_update() override;
    void on_collision_enter(const Collision& collision) override;

  private:
    // The body's velocity before the step: the report comes after the contact has stopped it.
    Vec3 m_before{0.0f};
};

}  // namespace pp
