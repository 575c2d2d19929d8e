#pragma once

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pp {

// The marbles power bar: the fill sweeps up and down while the level waits for a throw, and the
// throw control (`multicoins`) fires the waiting marble straight or pulled to a side, depending on
// where the marker stands.
class barpwr : public Component {
  public:
    // Width of the marker's track in reference units: the marker's x is fill × this.
    static constexpr float k_track = 660.0f;
    // The middle of the green band, and the sideways force of a straight throw for each unit the
    // marker stands off it: within about 18 units of the line the marble finds the hole.
    static constexpr float k_aim = 330.0f;
    static constexpr float k_lean = 4.5f;

    float powertime = 1.0f;
    float timeat = 0.0f;
    bool starttime = false;  // declared; nothing uses it
    bool backtoback = false;
    bool stop = false;
    Ref<RectTransform> rec;
    Ref<Text> coins;                          // declared; nothing uses it
    Ref<GameObject> coinspanel, rewardpanel;  // declared; nothing uses them
    Ref<ParticleSystem> effect;               // declared; nothing uses it

    // The throw.
    void multicoins();

  protected:
    void start() override;
    void update() override;

  private:
    Ref<Image> img;
    [[maybe_unused]] int t = 0;  // declared; nothing uses it
    Ref<Rigidbody> rig;
};

}  // namespace pp
